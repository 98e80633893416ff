#include "panels/LfoPanel.h"

namespace brulator::ui
{

LfoPanel::LfoPanel (UIContext& contextToUse, const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead)
{
}

LfoPanel::~LfoPanel() = default;

void LfoPanel::paint (juce::Graphics&) {}

void LfoPanel::resized() {}

bool LfoPanel::animationTick (double) { return false; }

} // namespace brulator::ui
