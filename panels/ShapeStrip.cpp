#include "panels/ShapeStrip.h"

namespace brulator::ui
{

ShapeStrip::ShapeStrip (UIContext& contextToUse, const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead)
{
}

ShapeStrip::~ShapeStrip() = default;

void ShapeStrip::paint (juce::Graphics&) {}

void ShapeStrip::resized() {}

bool ShapeStrip::animationTick (double) { return false; }

} // namespace brulator::ui
