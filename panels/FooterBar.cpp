#include "panels/FooterBar.h"

namespace brulator::ui
{

FooterBar::FooterBar (UIContext& contextToUse, const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead)
{
}

FooterBar::~FooterBar() = default;

void FooterBar::paint (juce::Graphics&) {}

void FooterBar::resized() {}

bool FooterBar::animationTick (double) { return false; }

} // namespace brulator::ui
