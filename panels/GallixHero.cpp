#include "panels/GallixHero.h"

namespace brulator::ui
{

GallixHero::GallixHero (UIContext& contextToUse, const VisualState& visualStateToRead)
    : GlassPanel (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead)
{
}

GallixHero::~GallixHero() = default;

void GallixHero::paint (juce::Graphics&) {}

bool GallixHero::animationTick (double) { return false; }

} // namespace brulator::ui
