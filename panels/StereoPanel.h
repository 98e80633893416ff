#pragma once

#include "core/VisualState.h"
#include "ui/AnimatedComponent.h"
#include "ui/UIContext.h"

namespace brulator::ui
{

/** The content of the STEREO panel: width, bass mono and the output's correlation meter.

    Message thread only.
*/
class StereoPanel : public AnimatedComponent
{
public:
    StereoPanel (UIContext& context, const VisualState& visualState);
    ~StereoPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool animationTick (double dt) override;

private:
    UIContext* context;
    const VisualState* visualState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoPanel)
};

} // namespace brulator::ui
