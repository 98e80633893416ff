#pragma once

#include "ui/AnimationManager.h"

namespace brulator::ui
{

/** A component that the animation clock ticks for its whole life: it registers on construction
    and unregisters on destruction. Derived classes answer animationTick and, when they repaint
    only a part of themselves, animationRegion.
*/
class AnimatedComponent : public juce::Component,
                          public AnimationManager::Listener
{
public:
    explicit AnimatedComponent (AnimationManager& manager);
    ~AnimatedComponent() override;

    juce::Component* animationTarget() override { return this; }

protected:
    AnimationManager& animationManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedComponent)
};

} // namespace brulator::ui
