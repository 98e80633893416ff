#pragma once

#include "ui/UIContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brulator::ui
{

/** The layer over the whole canvas that the header's settings button opens: a dimmed canvas
    with a card holding the oversampling quality. Hidden until the owner shows it.

    Message thread only.
*/
class SettingsOverlay : public juce::Component
{
public:
    explicit SettingsOverlay (UIContext& context);
    ~SettingsOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    UIContext& context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};

} // namespace brulator::ui
