#include "panels/SpectrumPanel.h"

namespace brulator::ui
{

SpectrumPanel::SpectrumPanel (UIContext& contextToUse, BrulatorProcessor& processorToUse,
                              const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      processor (&processorToUse),
      visualState (&visualStateToRead),
      keyReadout (contextToUse)
{
}

SpectrumPanel::~SpectrumPanel() = default;

void SpectrumPanel::paint (juce::Graphics&) {}

void SpectrumPanel::resized() {}

bool SpectrumPanel::animationTick (double) { return false; }

} // namespace brulator::ui
