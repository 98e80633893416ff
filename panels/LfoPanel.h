#pragma once

#include "core/VisualState.h"
#include "ui/AnimatedComponent.h"
#include "ui/UIContext.h"

namespace brulator::ui
{

/** The content of the MODULATION panel: the LFO's rate, division, shape and retrigger, its four
    destinations and a preview of the wave with the running phase.

    Message thread only.
*/
class LfoPanel : public AnimatedComponent
{
public:
    LfoPanel (UIContext& context, const VisualState& visualState);
    ~LfoPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool animationTick (double dt) override;

private:
    UIContext* context;
    const VisualState* visualState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPanel)
};

} // namespace brulator::ui
