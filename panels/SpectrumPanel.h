#pragma once

#include "core/VisualState.h"
#include "panels/KeyReadout.h"
#include "ui/AnimatedComponent.h"
#include "ui/UIContext.h"

namespace brulator::ui
{

/** The analyser display: input and output spectra, the boost band with its draggable marker,
    the key-range brackets and the notes of the strongest resonances. It owns the note readout
    and runs resonance detection and auto-snap on its tick.

    Message thread only.
*/
class SpectrumPanel : public AnimatedComponent,
                      public juce::SettableTooltipClient
{
public:
    SpectrumPanel (UIContext& context, BrulatorProcessor& processor, const VisualState& visualState);
    ~SpectrumPanel() override;

    /** The simple-mode layout: the plot fills the panel. The editor sets it and repaints. */
    bool expanded = false;

    /** The note readout, which the editor adds to its canvas and places. */
    KeyReadout& getKeyReadout() noexcept { return keyReadout; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool animationTick (double dt) override;

private:
    UIContext* context;
    BrulatorProcessor* processor;
    const VisualState* visualState;
    KeyReadout keyReadout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumPanel)
};

} // namespace brulator::ui
