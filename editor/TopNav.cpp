#include "editor/TopNav.h"

namespace brulator::ui
{

TopNav::TopNav (UIContext& context, BrulatorProcessor& processorToUse)
    : AnimatedComponent (context.animationManager),
      processor (processorToUse),
      simpleModeButton (context.animationManager)
{
    simpleModeButton.toggleMode = true;
    simpleModeButton.showIndicator = false;
    simpleModeButton.quiet = true;
    simpleModeButton.onClick = [this]
    {
        if (onSimpleModeChange)
            onSimpleModeChange (simpleModeButton.isActive());
    };
}

TopNav::~TopNav() = default;

void TopNav::paint (juce::Graphics&) {}

void TopNav::resized() {}

} // namespace brulator::ui
