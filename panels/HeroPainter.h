#pragma once

#include "panels/HeroLayerCache.h"
#include "panels/HeroPaintValues.h"
#include "ui/KeptImage.h"
#include "ui/PixelGrid.h"
#include "ui/SpriteSheet.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brulator::ui
{

/** Paints the hero dial, layer by layer from the back disc to the value text, from one record
    of derived values.

    The sprite frames in use, the bezel and the glows are resampled once to the output's pixels
    and kept, shared with other dials at the same pixel grid. While the intensity stands still,
    the runs of layers that follow nothing else are kept as pixels too (HeroLayerCache), and
    only the ambient motion between them is drawn afresh. Message thread only.
*/
class HeroPainter
{
public:
    HeroPainter (const SpriteSheet& mascot, const SpriteSheet& bezel);

    /** Paints onto whole output pixels at g's scale. */
    void paint (juce::Graphics& g, const HeroPaintValues& values, const juce::String& valueText);

    /** Paints through the dial's pixel grid; with stretch set (while the window is resized),
        pixels kept at another grid are drawn stretched instead of being made again. */
    void paint (juce::Graphics& g, const HeroPaintValues& values, const juce::String& valueText, const PixelGrid& grid,
                bool stretch);

    /** Starts decoding the sheets' images that painting at this output scale takes. */
    void prefetch (float outputScale) const;

    /** Everything the ambient motion moves, when nothing else changes: the glows' square, which
        holds the rotor, the heater rows, the hot line, the needles, the haze and the embers. */
    static juce::Rectangle<int> motionArea (const HeroPaintValues& values);

    /** How far from the dial's centre the ambient motion reaches: the glows' radius and their
        smoothed edge. */
    static constexpr float motionReach = 111.0f;

    /** What a step of the ambient motion alone changes, once the front layers are kept for
        these values at the grid of the last paint: the motion's reach less what those layers
        cover opaquely (the bezel's ring), in the dial's coordinates. False when they are not
        kept, so that nothing is known to cover the motion. */
    bool motionRegions (const HeroPaintValues& values, const juce::String& valueText, juce::RectangleList<int>& regions);

    /** Whether the sheets' images load, as painting decides it. */
    bool hasMascot() const;
    bool hasBezel() const;

    /** Whether any run of layers is kept as pixels now. */
    bool keepsLayers() const;

private:
    using Values = HeroPaintValues;

    static juce::Rectangle<float> mascotCellOf (const Values&);
    static juce::Rectangle<float> plateArea (const Values&);
    static juce::Rectangle<int> fixtureArea (const Values&);
    static juce::Rectangle<int> glassArea (const Values&);
    static std::array<juce::Point<float>, 2> rivetCentres (const Values&);

    void backDisc (juce::Graphics&, const Values&) const;
    void heatedPlate (juce::Graphics&, const Values&);
    void hotGlow (juce::Graphics&, const Values&);
    void face (juce::Graphics&, const Values&) const;
    void flameRotor (juce::Graphics&, const Values&) const;
    void faceRingsAndSpokes (juce::Graphics&, const Values&) const;
    void rails (juce::Graphics&, const Values&) const;
    void glows (juce::Graphics&, const Values&);
    void heaterRows (juce::Graphics&, const Values&) const;
    void heaterHousing (juce::Graphics&, const Values&, float y, float threshold) const;
    void heaterElements (juce::Graphics&, const Values&, float y, float threshold, int row) const;
    void heatRing (juce::Graphics&, const Values&) const;
    void lamps (juce::Graphics&, const Values&) const;
    void lamp (juce::Graphics&, const Values&, juce::Point<float> centre, int index) const;
    void pedestal (juce::Graphics&, const Values&) const;
    void pedestalHotLine (juce::Graphics&, const Values&) const;
    void mascotLayer (juce::Graphics&, const Values&);
    void placeholder (juce::Graphics&, const Values&) const;
    void rivetBodies (juce::Graphics&, const Values&) const;
    void rivetNeedles (juce::Graphics&, const Values&) const;
    void hazeAndEmbers (juce::Graphics&, const Values&) const;
    void lowerShade (juce::Graphics&, const Values&) const;
    void glassGlint (juce::Graphics&, const Values&) const;
    void rimGlint (juce::Graphics&, const Values&) const;
    void bezelAndValue (juce::Graphics&, const Values&);
    void valueArc (juce::Graphics&, const Values&, float radius, float width, juce::Colour track) const;
    void valueTextLayer (juce::Graphics&, const Values&, const juce::String& valueText) const;

    // A sprite frame resampled into an area over the output's pixels, kept in `kept`.
    const KeptImage& spriteFrame (const SpriteSheet&, KeptImage& kept, int frame, juce::Rectangle<float> area);

    // The mascot frame in use, kept among the frames this paint draws.
    const KeptImage& mascotFrame (int frame, juce::Rectangle<float> area);

    // The brush (in the hero's coordinates) laid over the mask's alpha, as drawing the mask in
    // fill-alpha mode would, and over the mask itself with overMask; made again only when the
    // key (the frame and the strength) changes.
    const KeptImage& maskedGlow (KeptImage& kept, const KeptImage& mask, const juce::String& key, bool overMask,
                                 const std::function<juce::ColourGradient()>& brush);

    // A radial glow from the asset cache, size logical pixels square at topLeft, kept over the
    // output's pixels in `kept` (no resampling in the frames that draw it).
    void drawGlow (juce::Graphics&, KeptImage& kept, int size, juce::Colour, juce::Point<int> topLeft, float opacity);

    // The same for a glow drawn once inside kept layers.
    void drawGlowOnce (juce::Graphics&, int size, juce::Colour, juce::Point<int> topLeft, float opacity) const;

    // Whether the pixels in `kept` may stand for this key and area now.
    bool usable (const KeptImage& kept, const juce::String& key, juce::Rectangle<float> area) const;

    const SpriteSheet& mascot;
    const SpriteSheet& bezel;

    // Where this paint lands, and whether kept pixels of another grid may stand in.
    PixelGrid grid;
    bool stretch = false;

    std::map<int, KeptImage> mascotFrames;   // the frames the last paint drew
    std::vector<int> framesDrawn;
    KeptImage bezelFrame, heatGlow, bezelTint, hotGlowImage;
    std::array<KeptImage, 3> glowImages;
    HeroLayerCache plateLayers, fixtureLayers, mascotLayers, glassLayers;
    std::optional<HeroLayerCache::Key> lastKey;

    // What the kept front layers leave open to the motion, for the image it was found in.
    struct OpenArea
    {
        juce::Image glass;
        PixelGrid grid;
        juce::Point<float> centre;
        juce::Rectangle<int> area;
    };

    OpenArea openArea;
    void findOpenArea (const KeptImage& glass, juce::Point<float> centre);
};

} // namespace brulator::ui
