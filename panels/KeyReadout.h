#pragma once

#include "ui/UIContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brulator::ui
{

/** The note readout: the strongest resonance of the incoming signal as a note with its cents.
    A click puts Frequency on it. Owned by the spectrum panel, placed on the canvas by the
    editor.

    Message thread only.
*/
class KeyReadout : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    explicit KeyReadout (UIContext& context);
    ~KeyReadout() override;

    void paint (juce::Graphics&) override;

private:
    UIContext* context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyReadout)
};

} // namespace brulator::ui
