#pragma once

#include "core/VisualState.h"
#include "ui/AnimatedComponent.h"
#include "ui/UIContext.h"

namespace brulator::ui
{

/** The content of the PITCH / TIME panel: pitch, stretch mode and blend of the pitch shifter.

    Message thread only.
*/
class ShapeStrip : public AnimatedComponent
{
public:
    ShapeStrip (UIContext& context, const VisualState& visualState);
    ~ShapeStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool animationTick (double dt) override;

private:
    UIContext* context;
    const VisualState* visualState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeStrip)
};

} // namespace brulator::ui
