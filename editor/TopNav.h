#pragma once

#include "ui/AnimatedComponent.h"
#include "ui/GlassButton.h"
#include "ui/UIContext.h"

#include <functional>

namespace brulator::ui
{

/** The strip across the top of the canvas: wordmark, preset browsing, A/B compare, copy,
    randomise, simple mode and settings. It reaches the editor only through its two callbacks.

    Message thread only.
*/
class TopNav : public AnimatedComponent
{
public:
    TopNav (UIContext& context, BrulatorProcessor& processor);
    ~TopNav() override;

    /** Fired by the settings button. */
    std::function<void()> onSettings;

    /** Fired by the simple-mode toggle with its new state. */
    std::function<void (bool)> onSimpleModeChange;

    /** The simple-mode toggle; the editor sets its state (applyActive) when the mode changes. */
    GlassButton& getSimpleModeButton() noexcept { return simpleModeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The bar's buttons animate themselves; the bar never asks for a repaint. */
    bool animationTick (double) override { return false; }

private:
    BrulatorProcessor& processor;
    GlassButton simpleModeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopNav)
};

} // namespace brulator::ui
