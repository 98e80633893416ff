#pragma once

#include "core/VisualState.h"
#include "panels/HeroPaintValues.h"
#include "panels/HeroPainter.h"
#include "ui/DialInput.h"
#include "ui/GlassPanel.h"
#include "ui/ParameterBinding.h"
#include "ui/SpriteSheet.h"
#include "ui/Tween.h"
#include "ui/UIContext.h"

#include <memory>

namespace brulator::ui
{

/** The large central dial for the macro "brule", with the mascot in its middle; everything it
    draws follows one displayed intensity.

    The intensity eases toward the parameter, or toward the modulated amount the audio thread
    reports while the LFO drives the macro. It takes the pointer and the keys as the knob does
    (vertical drag with the pointer hidden and Shift for fine control, wheel, double-click,
    arrow keys, the host's menu on a popup click, the accessibility slider), with a longer
    drag and one undo step per drag only. Ambient motion moves in whole steps of 1/12 s.

    Message thread only.
*/
class GallixHero : public GlassPanel
{
public:
    GallixHero (UIContext& context, const VisualState& visualState);
    ~GallixHero() override;

    /** Pixels of vertical drag for the whole range, normally and with Shift held. */
    static constexpr float dragPixelsPerRange = 260.0f;
    static constexpr float fineDragPixelsPerRange = 900.0f;

    /** The ambient motion advances in whole steps of this length. */
    static constexpr double motionStep = 1.0 / 12.0;

    /** The heat phase a new dial starts at. */
    static constexpr float initialHeatPhase = 0.38055557f;

    /** The two motion phases, advanced together. */
    struct Phases
    {
        float ambient = 0.0f;   // one turn per 3 s
        float heat = initialHeatPhase;
    };

    juce::RangedAudioParameter* getParameter() const noexcept { return binding->getParameter(); }
    const juce::String& getValueText() const noexcept { return valueText; }
    bool isDragging() const noexcept { return input->isDragging(); }

    /** The displayed intensity I. */
    float getIntensity() const noexcept { return display.current; }
    Phases getPhases() const noexcept { return phases; }

    /** What the next paint draws from, derived from the current size, intensity and phases. */
    HeroPaintValues paintValues() const;

    /** Starts decoding the images the dial draws at this scale, ahead of its first paint. */
    void prefetchImages (float scale) const { painter.prefetch (scale); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool animationTick (double dt) override;
    juce::Rectangle<int> animationRegion() override;

    /** A step of the ambient motion alone, once the front layers are kept: only what they leave
        open to the motion (inside the bezel's ring). */
    bool animationRegions (juce::RectangleList<int>& regions) override;

private:
    void parameterChanged();

    // The parameter's normalised value; a value that is not a number reads as the default.
    float normalisedValue() const;

    // Where the display heads: the modulated amount while the LFO drives the macro, else the
    // parameter as it eases.
    float displayTarget() const;

    UIContext* context;
    const VisualState* visualState;
    std::unique_ptr<ParameterBinding> binding;
    std::unique_ptr<DialInput> input;
    SpriteSheet mascot { "gallix_brule_24.png", 256, 256, 6, 4, 24 };
    SpriteSheet bezel { "hero_bezel-v2.png", 240, 240, 1, 1, 1 };
    Tween paramSmooth, display;
    Phases phases;
    double phaseClock = 0.0;
    bool onlyMotionMoved = false;   // the last tick moved the ambient motion and nothing else
    juce::String valueText;
    HeroPainter painter { mascot, bezel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GallixHero)
};

} // namespace brulator::ui
