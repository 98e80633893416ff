#pragma once

#include "ui/AnimatedComponent.h"
#include "ui/KeptImage.h"
#include "ui/Tween.h"

namespace brulator::ui
{

/** The raised glass card: cached drop shadow, diagonal body, a slowly breathing light glow,
    satin edges and an optional upper-case title with a hairline. Hovering lifts it by 2 px.
    At rest, the shadow and the body come from an image kept over whole output pixels: a frame
    in which only the light breathes copies them and paints the glow, edges and title afresh.

    The panel ignores mouse clicks itself (its children still get them); a subclass that wants
    pointer events turns them back on. Message thread only.
*/
class GlassPanel : public AnimatedComponent
{
public:
    explicit GlassPanel (AnimationManager& manager);
    ~GlassPanel() override;

    /** The caption of the title row (not the accessibility title, which stays the component's
        own title property). */
    void setTitle (const juce::String& newTitle);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool animationTick (double dt) override;

    /** Whether a mouse entering starts the hover lift. */
    bool hoverEnabled = true;

    /** The breathing advances in whole steps of this length, whatever the clock's rate. */
    static constexpr double breathStep = 1.0 / 12.0;

protected:
    juce::String title;
    float titleWidth = 0.0f;
    Tween hover;
    double breathPhase = 0.25;
    double breathAccumulator = 0.0;
    float glowAlpha = 0.17f;
    float glowDrift = 0.0f;

private:
    /** What one paint draws from, computed once per frame. */
    struct Frame
    {
        float w = 0, h = 0;
        float hover = 0;   // 0 at rest, 1 lifted
        float radius = 0;
        float lift = 0;    // how far the body rises, in pixels
    };

    Frame makeFrame() const;

    // Layers, back to front
    void paintShadow (juce::Graphics&, const Frame&) const;
    void paintBody (juce::Graphics&, const Frame&) const;
    void paintGlow (juce::Graphics&, const Frame&) const;
    void paintEdge (juce::Graphics&, const Frame&) const;
    void paintTopLight (juce::Graphics&, const Frame&) const;
    void paintTitle (juce::Graphics&, const Frame&) const;

    /** The shadow and the body, which change only with the size, scale and hover, drawn from an
        image kept over whole output pixels. */
    void drawKeptBase (juce::Graphics&, const Frame&);

    /** What the kept base is painted for. */
    struct BaseInputs
    {
        int width = 0, height = 0;
        float hover = 0, radius = 0;
        juce::uint32 glass = 0, glassHover = 0;

        bool operator== (const BaseInputs&) const noexcept;
    };

    KeptImage keptBase;
    BaseInputs baseInputs;
    juce::String baseKey;   // made from baseInputs

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassPanel)
};

} // namespace brulator::ui
