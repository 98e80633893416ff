#pragma once

#include "ui/Layout.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace brulator
{

/** Everything of the editor that is neither a control nor a panel: background, light and grain,
    the frames of the header and the panels with their titles, the captions and readouts of the
    editor's own controls, the update notice, the header rule, the window outline, the dial end
    labels and the DRIVE and LISTEN captions.

    What stays the same from frame to frame (everything but the readouts, the lit captions and the
    notice) is painted once into an image at the window's pixel resolution and redrawn from it
    until the size, the transform, the mode or the theme changes; the live layers go on top. None
    of the live layers overlaps a cached one that is painted after it, so the result is the same
    as painting every layer in order. Editors of the same size share that image, and while the
    window is being resized the image of the previous size is stretched to the new one.

    Message thread only.
*/
class ChassisPainter
{
public:
    /** What one paint shows, gathered once by the editor before painting. */
    struct Frame
    {
        juce::Rectangle<int> editorArea;          // the editor's bounds, editor pixels
        juce::AffineTransform canvasTransform;    // canvas pixels to editor pixels
        float scale = 1.0f;                       // the applied scale; picks the grain tile
        bool simpleMode = false;
        bool scatterOn = false;
        bool deltaOn = false;
        juce::String keyLowText, keyHighText, senseText, scatterAmountText;
        bool hasLowCut = false;
        bool lowCutActive = false;                // 20 Hz and above
        juce::String lowCutText;
        bool updateAvailable = false;
        juce::String latestVersion;
        bool stretchKept = false;                 // the window is being resized: stretch the kept layers
    };

    /** The installed version, shown where the update notice goes while there is none. */
    static juce::String versionText();

    /** The update notice's text. A feed's version is shown up to this many characters, so that
        the text, which is drawn unclipped, stays inside the notice. */
    static constexpr int maxNoticeVersionLength = 20;
    static juce::String noticeText (const juce::String& latestVersion);

    /** The titles of the ten panel frames, in frame order. */
    static const juce::StringArray& panelTitles();

    /** Paints the whole chassis, the unchanging layers from the cache. */
    void paint (juce::Graphics& g, const Frame& frame);

    /** Forgets the cached layers; the next paint builds them again. */
    void invalidate() noexcept
    {
        cache = {};
        tiles.clear();
    }

    /** The layers that do not change while the frame's geometry, mode and theme stay. */
    static void paintStaticLayers (juce::Graphics& g, const Frame& frame);

    /** The readouts, the captions that light up and the update notice. */
    static void paintLiveLayers (juce::Graphics& g, const Frame& frame);

    /** A raised frame with its drop shadow, body, edge and inner light; canvas pixels. */
    static void paintFrame (juce::Graphics& g, juce::Rectangle<int> area, float cornerRadius);

    /** The two end texts of a dial's range and its caption between two short rules. */
    static void paintEndLabels (juce::Graphics& g, const ui::layout::main::Endpoints& ends,
                                juce::Rectangle<int> captionArea, const juce::String& caption);

    /** A value readout over a hairline at its foot; nothing for an empty area. */
    static void paintReadout (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                              juce::Colour colour);

private:
    struct CacheKey
    {
        juce::Rectangle<int> area;
        juce::AffineTransform transform;
        float pixelScale = 0.0f;
        bool fineGrain = false;
        bool simpleMode = false;
        int tokenGeneration = -1;

        bool operator== (const CacheKey& other) const noexcept;
    };

    static CacheKey keyOf (const Frame& frame, float pixelScale);
    void cutTiles();
    void drawCache (juce::Graphics& g, float pixelScale) const;
    static juce::String textOf (const CacheKey& key);

    static void paintBackground (juce::Graphics&, const Frame&);
    static void paintGrain (juce::Graphics&, const Frame&, int canvasHeight);
    static void paintPanelFrames (juce::Graphics&, const Frame&);
    static void paintCaptions (juce::Graphics&, const Frame&);
    static void paintReadouts (juce::Graphics&, const Frame&);
    static void paintSwitchCaptions (juce::Graphics&, const Frame&);
    static void paintNotice (juce::Graphics&, const Frame&);
    static void paintHeaderRule (juce::Graphics&);
    static void paintWindowOutline (juce::Graphics&, int canvasHeight);
    static void paintDialCaptions (juce::Graphics&, const Frame&);

    /** A part of the cache, and the output pixels it covers. */
    struct Tile
    {
        juce::Rectangle<int> pixels;
        juce::Image image;
    };

    CacheKey cacheKey;
    juce::Image cache;
    std::vector<Tile> tiles;
};

} // namespace brulator
