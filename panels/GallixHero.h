#pragma once

#include "core/VisualState.h"
#include "ui/GlassPanel.h"
#include "ui/UIContext.h"

namespace brulator::ui
{

/** The large central dial for the macro "brule", with the mascot in its middle; everything it
    draws follows one displayed intensity.

    Message thread only.
*/
class GallixHero : public GlassPanel
{
public:
    GallixHero (UIContext& context, const VisualState& visualState);
    ~GallixHero() override;

    void paint (juce::Graphics&) override;
    bool animationTick (double dt) override;

private:
    UIContext* context;
    const VisualState* visualState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GallixHero)
};

} // namespace brulator::ui
