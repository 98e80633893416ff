/*
 * Enters a component in its animation manager on construction and takes it out again on
 * destruction.
 */
#include "ui/AnimatedComponent.h"

namespace brulator::ui
{

AnimatedComponent::AnimatedComponent (AnimationManager& manager)
    : animationManager (manager)
{
    animationManager.addListener (this);
}

AnimatedComponent::~AnimatedComponent()
{
    animationManager.removeListener (this);
}

} // namespace brulator::ui
