#include "panels/StereoPanel.h"

namespace brulator::ui
{

StereoPanel::StereoPanel (UIContext& contextToUse, const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead)
{
}

StereoPanel::~StereoPanel() = default;

void StereoPanel::paint (juce::Graphics&) {}

void StereoPanel::resized() {}

bool StereoPanel::animationTick (double) { return false; }

} // namespace brulator::ui
