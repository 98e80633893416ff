#pragma once

#include "panels/HeroLayerCache.h"
#include "panels/HeroPaintValues.h"
#include "ui/SpriteSheet.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace brulator::ui
{

/** Paints the hero dial, layer by layer from the back disc to the value text, from one record
    of derived values.

    The sprite frames and the bezel are resampled once to the output's pixels and kept. While
    the intensity stands still, the runs of layers that follow nothing else are kept as pixels
    too (HeroLayerCache), and only the ambient motion between them is drawn afresh. Message
    thread only.
*/
class HeroPainter
{
public:
    HeroPainter (const SpriteSheet& mascot, const SpriteSheet& bezel);

    void paint (juce::Graphics& g, const HeroPaintValues& values, const juce::String& valueText);

    /** Whether the sheets' images load, as painting decides it. */
    bool hasMascot() const;
    bool hasBezel() const;

    /** Whether any run of layers is kept as pixels now. */
    bool keepsLayers() const;

private:
    // Sprite frames resampled to the output's pixels for one area of the hero.
    struct ScaledFrames
    {
        float scale = 0.0f;
        juce::Rectangle<float> area;
        std::vector<std::pair<int, juce::Image>> frames;   // most recently used last
    };

    // A gradient laid over a mask's alpha, kept for the mask's frame and the glow's strength.
    struct MaskedGlow
    {
        juce::Image image;
        float scale = 0.0f;
        juce::Rectangle<float> area;
        int frame = -1;
        float amount = -1.0f;
    };

    using Values = HeroPaintValues;

    static juce::Rectangle<float> mascotCellOf (const Values&);
    static juce::Rectangle<float> plateArea (const Values&);
    static juce::Rectangle<int> fixtureArea (const Values&);
    static juce::Rectangle<int> glassArea (const Values&);
    static std::array<juce::Point<float>, 2> rivetCentres (const Values&);

    void backDisc (juce::Graphics&, const Values&) const;
    void heatedPlate (juce::Graphics&, const Values&, float scale);
    juce::Image hotGlow (const Values&, float scale);
    void face (juce::Graphics&, const Values&) const;
    void flameRotor (juce::Graphics&, const Values&) const;
    void faceRingsAndSpokes (juce::Graphics&, const Values&) const;
    void rails (juce::Graphics&, const Values&) const;
    void glows (juce::Graphics&, const Values&, float scale) const;
    void heaterRows (juce::Graphics&, const Values&) const;
    void heaterHousing (juce::Graphics&, const Values&, float y, float threshold) const;
    void heaterElements (juce::Graphics&, const Values&, float y, float threshold, int row) const;
    void heatRing (juce::Graphics&, const Values&) const;
    void lamps (juce::Graphics&, const Values&) const;
    void lamp (juce::Graphics&, const Values&, juce::Point<float> centre, int index) const;
    void pedestal (juce::Graphics&, const Values&) const;
    void pedestalHotLine (juce::Graphics&, const Values&) const;
    void mascotLayer (juce::Graphics&, const Values&, float scale);
    void placeholder (juce::Graphics&, const Values&) const;
    void rivetBodies (juce::Graphics&, const Values&) const;
    void rivetNeedles (juce::Graphics&, const Values&) const;
    void hazeAndEmbers (juce::Graphics&, const Values&) const;
    void lowerShade (juce::Graphics&, const Values&) const;
    void glassGlint (juce::Graphics&, const Values&) const;
    void rimGlint (juce::Graphics&, const Values&) const;
    void bezelAndValue (juce::Graphics&, const Values&, float scale);
    void valueArc (juce::Graphics&, const Values&, float radius, float width, juce::Colour track) const;
    void valueTextLayer (juce::Graphics&, const Values&, const juce::String& valueText) const;

    // The frame drawn into area at the given pixel scale, resampled once and kept.
    juce::Image scaledFrame (const SpriteSheet&, ScaledFrames&, int frame, juce::Rectangle<float> area,
                             float scale, size_t keep);

    // The brush (in the hero's coordinates) laid over the mask's alpha, as drawing the mask in
    // fill-alpha mode would, and over the mask itself with overMask; made again only when the
    // frame or the strength changes.
    const juce::Image& maskedGlow (MaskedGlow&, const juce::Image& mask, juce::Rectangle<float> area, float scale,
                                   int frame, float amount, bool overMask,
                                   const std::function<juce::ColourGradient()>& brush);

    // A radial glow from the asset cache, size logical pixels square at topLeft.
    static void drawGlow (juce::Graphics&, int size, juce::Colour, juce::Point<int> topLeft, float opacity, float scale);

    // Draws a kept image over the logical area it was made for.
    static void drawScaled (juce::Graphics&, const juce::Image&, juce::Rectangle<float> area, float opacity);

    const SpriteSheet& mascot;
    const SpriteSheet& bezel;
    ScaledFrames mascotFrames, bezelFrames;
    MaskedGlow heatGlow, bezelTint;
    juce::Image hotGlowImage;
    float hotGlowScale = 0.0f;
    juce::Rectangle<int> hotGlowArea;
    HeroLayerCache plateLayers, fixtureLayers, mascotLayers, glassLayers;
    std::optional<HeroLayerCache::Key> lastKey;
};

} // namespace brulator::ui
