#pragma once

#include "core/VisualState.h"
#include "ui/AnimatedComponent.h"
#include "ui/UIContext.h"

namespace brulator::ui
{

/** The content of the OUTPUT panel: auto gain with its correction, the output trim and the snap
    compressor's gain-reduction lamps.

    Message thread only.
*/
class FooterBar : public AnimatedComponent
{
public:
    FooterBar (UIContext& context, const VisualState& visualState);
    ~FooterBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool animationTick (double dt) override;

private:
    UIContext* context;
    const VisualState* visualState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};

} // namespace brulator::ui
