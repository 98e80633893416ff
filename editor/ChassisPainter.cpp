/*
 * Paints the editor's chassis in two groups: static layers (background, grain, frames, fixed
 * captions) rendered into a cached image, and live layers (readouts, switch captions, version
 * notice) drawn over it at each paint. paint describes the wanted image with a CacheKey; on a
 * mismatch it fetches or renders a new one through AssetCache and cuts it into tiles, unless the
 * frame allows the old image to be stretched. Apart from the background, the layers are laid out
 * in canvas units, 1200 wide, which the frame's canvasTransform maps to the window. Whatever a
 * static layer depends on must be in the key, or an outdated image stays on screen.
 */
#include "editor/ChassisPainter.h"

#include "dsp/ApproximatelyEqual.h"
#include "ui/AssetCache.h"
#include "ui/Decorations.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <cstdint>
#include <cstring>

namespace brulator
{

namespace
{
    namespace layout = ui::layout;
    using ui::TypeRole;

    const ui::ThemeManager::Colours& colours() { return ui::ThemeManager::getInstance().color; }

    /** The colour with its alpha multiplied by k, rounded and capped at 255. */
    juce::Colour times (juce::Colour c, float k)
    {
        // An alpha of 200 with k = 0.38 gives 76. The cast selects the withAlpha overload that
        // takes 0 to 255; the float one expects 0 to 1.
        return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * k)));
    }

    juce::Colour black (int alpha) { return juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) alpha); }

    // Lightens by shrinking each channel's distance to 255 by 1.07: 0 becomes 16 and 255 stays.
    // The given alpha replaces the colour's own.
    juce::Colour lifted (juce::Colour c, int alpha)
    {
        const auto up = [] (juce::uint8 v) { return (juce::uint8) (255.0 - (255.0 - v) / 1.07); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), (juce::uint8) alpha);
    }

    // The darker counterpart of lifted: dividing by 1.1 and dropping the fraction turns 100 into
    // 90. Here too the given alpha replaces the old one.
    juce::Colour sunk (juce::Colour c, int alpha)
    {
        const auto down = [] (juce::uint8 v) { return (juce::uint8) (v / 1.1); };
        return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), (juce::uint8) alpha);
    }

    bool hasArea (juce::Rectangle<int> r) { return r.getWidth() > 0 && r.getHeight() > 0; }

    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, juce::Colour colour,
               TypeRole role, juce::Justification justification)
    {
        g.setColour (colour);
        ui::drawTrackedText (g, s, area.toFloat(), role, justification);
    }

    // Height in canvas units, before canvasTransform. Grain and window outline both take it, so
    // they end at the same edge.
    int canvasHeightOf (const ChassisPainter::Frame& frame) { return frame.simpleMode ? 460 : 748; }
} // namespace

// The two literals are joined at compile time, so the macro has to expand to a string literal.
juce::String ChassisPainter::versionText() { return "v" BRULATOR_VERSION_STRING; }

juce::String ChassisPainter::noticeText (const juce::String& latestVersion)
{
    // The two dots count towards the limit: a limit of 12 would keep 10 characters and add "..".
    // trimEnd drops a space that would otherwise stand before the dots, so the result can be
    // shorter than the limit.
    const auto version = latestVersion.length() > maxNoticeVersionLength
                             ? latestVersion.substring (0, maxNoticeVersionLength - 2).trimEnd() + ".."
                             : latestVersion;
    return "VERSION " + version + " AVAILABLE";
}

// The order is fixed: paintPanelFrames pairs these titles with its rectangles by index and treats
// some indices specially. The list is built once, on the first call, and shared by reference.
const juce::StringArray& ChassisPainter::panelTitles()
{
    static const juce::StringArray titles { "FREQUENCY TARGET", "BRULE ENGINE", "MODULATION", "SCATTER",
                                            "PITCH / TIME", "STEREO", "MIX", "LOW CUT", "FREQUENCY TARGET",
                                            "OUTPUT" };
    return titles;
}

bool ChassisPainter::CacheKey::operator== (const CacheKey& o) const noexcept
{
    // Floats are compared exactly, so even the smallest change of transform or pixel scale counts
    // as another image. A field added to the key needs adding here and in textOf as well.
    const auto& t = transform;
    const auto& u = o.transform;
    return area == o.area && t.mat00 == u.mat00 && t.mat01 == u.mat01 && t.mat02 == u.mat02 && t.mat10 == u.mat10
        && t.mat11 == u.mat11 && t.mat12 == u.mat12 && pixelScale == o.pixelScale && fineGrain == o.fineGrain
        && simpleMode == o.simpleMode && tokenGeneration == o.tokenGeneration;
}

ChassisPainter::CacheKey ChassisPainter::keyOf (const Frame& frame, float pixelScale)
{
    // The window's position is dropped, since moving it changes no pixel. Of frame.scale only the
    // side of 1.25 matters, because paintGrain picks its tile by the same test; the two thresholds
    // have to stay equal.
    return { frame.editorArea.withZeroOrigin(), frame.canvasTransform, pixelScale, frame.scale > 1.25f, frame.simpleMode,
             ui::ThemeManager::getInstance().tokenGeneration };
}

juce::String ChassisPainter::textOf (const CacheKey& k)
{
    // Writes a float's exact bits in hex, 1.0 as 3f800000, so that two nearly equal scales can't
    // share one text as they might after decimal rounding. memcpy reads the bits without breaking
    // the aliasing rules.
    const auto bits = [] (float f)
    {
        std::uint32_t b = 0;
        std::memcpy (&b, &f, sizeof (b));
        return juce::String::toHexString ((juce::int64) b);
    };

    const auto& t = k.transform;
    return "chassis/" + juce::String (k.area.getWidth()) + "x" + juce::String (k.area.getHeight()) + "/"
         + bits (t.mat00) + "," + bits (t.mat01) + "," + bits (t.mat02) + "," + bits (t.mat10) + "," + bits (t.mat11) + ","
         + bits (t.mat12) + "/" + bits (k.pixelScale) + "/" + (k.fineGrain ? "f" : "c") + (k.simpleMode ? "s" : "n") + "/"
         + juce::String (k.tokenGeneration);
}

void ChassisPainter::paint (juce::Graphics& g, const Frame& frame)
{
    // The cache holds one image pixel per pixel of the window, whatever scale the host adds.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto key = keyOf (frame, pixelScale);
    // A 1200-unit-wide window at a pixel scale of 1.5 needs an image 1800 pixels wide.
    const auto width = juce::roundToInt ((float) frame.editorArea.getWidth() * pixelScale);
    const auto height = juce::roundToInt ((float) frame.editorArea.getHeight() * pixelScale);

    // An empty window has nothing to draw, and an image needs at least one pixel each way.
    if (width < 1 || height < 1)
        return;

    const auto kept = cache.isValid() && key == cacheKey;

    // Stretching can only make up for a different size or scale. Another mode or theme generation
    // means different content, so those two must still match. cacheKey keeps describing the old
    // image, and the first paint without stretchKept therefore renders a sharp one.
    if (! kept && frame.stretchKept && cache.isValid() && cacheKey.simpleMode == key.simpleMode
        && cacheKey.tokenGeneration == key.tokenGeneration)
    {
        // The layers kept for the size before, carried through the canvas to this one.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Image pixels go to the old window's units, back to the canvas, then to the new window.
        // With an old pixel scale of 2 and canvas scales of 1 before and 1.5 now, pixel 200 goes
        // to 100, stays 100 and lands at 150.
        g.drawImageTransformed (cache, juce::AffineTransform::scale (1.0f / cacheKey.pixelScale)
                                           .followedBy (cacheKey.transform.inverted())
                                           .followedBy (frame.canvasTransform));
        paintLiveLayers (g, frame);
        return;
    }

    if (! kept)
    {
        // The key's text is the image's name in the shared cache, so it has to cover all that the
        // lambda draws from, including the width and height, which follow from the area and pixel
        // scale.
        cache = ui::AssetCache::getInstance().kept (textOf (key), [&]
        {
            juce::Image image (juce::Image::RGB, width, height, true);
            juce::Graphics cg (image);
            // Lets the static layers draw in window units while filling the image's physical
            // pixels.
            cg.addTransform (juce::AffineTransform::scale (pixelScale));
            paintStaticLayers (cg, frame);
            return image;
        });
        // Image, key and tiles change together: drawCache draws the tiles and never looks at the
        // image, so without cutTiles it would go on showing the previous chassis.
        cacheKey = key;
        cutTiles();
    }

    drawCache (g, pixelScale);
    paintLiveLayers (g, frame);
}

void ChassisPainter::cutTiles()
{
    // In tiles, so that a paint draws only those the repaint reaches: the framework clips an
    // image to the repainted rectangles over the whole of the image, so a few small ones far
    // apart would cost the window's height in every frame. The image is opaque: tiles drawn
    // side by side copy the same pixels as the whole image.
    constexpr int tile = 256;
    tiles.clear();

    for (int y = 0; y < cache.getHeight(); y += tile)
    {
        for (int x = 0; x < cache.getWidth(); x += tile)
        {
            // Tiles at the right and bottom edges are cut to what remains: a width of 1800 gives
            // seven tiles of 256 and one of 8.
            const juce::Rectangle<int> pixels (x, y, juce::jmin (tile, cache.getWidth() - x), juce::jmin (tile, cache.getHeight() - y));
            // The clipped image refers to the cache's pixels instead of copying them, so the tiles
            // cost little memory.
            tiles.push_back ({ pixels, cache.getClippedImage (pixels) });
        }
    }
}

void ChassisPainter::drawCache (juce::Graphics& g, float pixelScale) const
{
    const auto unscaled = brulator::approximatelyEqual (pixelScale, 1.0f);
    const juce::Graphics::ScopedSaveState saved (g);

    // Whole output pixels either way: nearest pixels keep a tile's own rounding out of it.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    for (const auto& part : tiles)
    {
        // The clip is in window units, hence the division, and the result is rounded outwards so
        // that a partly touched tile is still drawn. At a scale of 1.5, pixels 256 to 512 span
        // 170.67 to 341.33 and are tested as 170 to 342.
        if (! g.clipRegionIntersects ((part.pixels.toFloat() / pixelScale).getSmallestIntegerContainer()))
            continue;

        const auto x = part.pixels.getX(), y = part.pixels.getY();

        if (unscaled)
            g.drawImageAt (part.image, x, y);
        else
            g.drawImageTransformed (part.image, juce::AffineTransform::translation ((float) x, (float) y).scaled (1.0f / pixelScale));
    }
}

// Each layer covers the ones before it, so the order matters. The background comes before the
// canvas transform because it fills the whole window, including margins the canvas may leave. Read
// only frame values that the CacheKey covers here; something like scatterOn belongs in
// paintLiveLayers, or its change would not show.
void ChassisPainter::paintStaticLayers (juce::Graphics& g, const Frame& frame)
{
    const auto h0 = canvasHeightOf (frame);

    paintBackground (g, frame);

    const juce::Graphics::ScopedSaveState canvasState (g);
    g.addTransform (frame.canvasTransform);

    paintGrain (g, frame, h0);
    paintFrame (g, { 4, 4, 1192, layout::header.getHeight() - 6 }, 8.0f);
    paintPanelFrames (g, frame);
    paintCaptions (g, frame);
    paintHeaderRule (g);
    paintWindowOutline (g, h0);
    paintDialCaptions (g, frame);
}

// Called after the cached image and after the stretched one alike, so these texts are drawn at the
// current size even while the chassis behind them is stretched. Changes to them need no new image.
void ChassisPainter::paintLiveLayers (juce::Graphics& g, const Frame& frame)
{
    const juce::Graphics::ScopedSaveState canvasState (g);
    g.addTransform (frame.canvasTransform);

    paintReadouts (g, frame);
    paintSwitchCaptions (g, frame);
    paintNotice (g, frame);
}

void ChassisPainter::paintBackground (juce::Graphics& g, const Frame& frame)
{
    const auto& c = colours();
    const auto& light = ui::ThemeManager::getInstance().meta.lightSource;
    const auto area = frame.editorArea.withZeroOrigin().toFloat();

    // An opaque light covers the whole area by itself.
    if (! (c.canvas.isOpaque() && c.canvasRaised.isOpaque()))
    {
        g.setColour (c.canvas);
        g.fillRect (area);
    }

    // A radial gradient: the centre is the light source, given as a fraction of the window's size,
    // and the radius reaches to the bottom right corner. A light at (0.5, 0) sits in the middle of
    // the top edge. Beyond the radius the plain canvas colour continues.
    g.setGradientFill (juce::ColourGradient (c.canvasRaised, light.x * area.getWidth(), light.y * area.getHeight(),
                                             c.canvas, area.getWidth(), area.getHeight(), true));
    g.fillRect (area);
}

void ChassisPainter::paintGrain (juce::Graphics& g, const Frame& frame, int canvasHeight)
{
    // The finer tile above 1.25; either way one tile pixel per canvas pixel.
    const auto grain = ui::AssetCache::getInstance().image (frame.scale > 1.25f ? "chassis_grain@2x.png"
                                                                                : "chassis_grain.png");
    // Without the tile the chassis is simply painted without grain.
    if (! grain.isValid())
        return;

    // Grain is noise: repeating its pixels instead of blending them looks the same and, at
    // scales other than 1, costs a third as much.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setTiledImageFill (grain, 0, 0, 1.0f);
    g.fillRect (0, 0, 1200, canvasHeight);
}

void ChassisPainter::paintPanelFrames (juce::Graphics& g, const Frame& frame)
{
    const auto& c = colours();
    // Same order as panelTitles. The loop relies on the positions: 0 to 2 get the large centred
    // title, 2 is the modulation panel and 8 the spectrum. Inserting a panel means changing the
    // titles, these indices and the loop's count.
    const juce::Rectangle<int> frames[] { layout::panel::freqTarget, layout::panel::bruleEngine, layout::panel::modulation,
                                          layout::panel::scatter, layout::panel::pitchTime, layout::panel::stereo,
                                          layout::panel::mix, layout::panel::lowCut, layout::panel::graph,
                                          layout::panel::output };
    const auto& titles = panelTitles();

    for (int i = 0; i < 10; ++i)
    {
        auto area = frames[i];

        if (i < 3)
        {
            // Its place goes to the spectrum, so simple mode ends up with three frames: 0, 1 and
            // 8.
            if (i == 2 && frame.simpleMode)
                continue;

            paintFrame (g, area, 6.0f);
            text (g, titles[i], { area.getX() + 16, area.getY() + 14, area.getWidth() - 32, 16 },
                  times (c.ember400, 0.94f), TypeRole::module, juce::Justification::centred);
            continue;
        }

        if (frame.simpleMode)
        {
            // Simple mode keeps only the spectrum's frame, where the modulation panel was.
            if (i != 8)
                continue;

            area = layout::panel::modulation;
        }

        paintFrame (g, area, 6.0f);
        text (g, titles[i], { area.getX() + 16, area.getY() + 14, area.getWidth() - 32, 14 },
              times (c.textSecondary, 0.92f), TypeRole::micro, juce::Justification::centredLeft);
    }
}

void ChassisPainter::paintCaptions (juce::Graphics& g, const Frame& frame)
{
    const auto& c = colours();
    const std::pair<const char*, juce::Rectangle<int>> captions[] {
        { "AUTO SNAP", layout::detect::autoSnapLabel },
        { "RANGE LOW", layout::detect::keyLowLabel },
        { "RANGE HIGH", layout::detect::keyHighLabel },
        { "SENSE", layout::detect::senseLabel },
    };

    // An empty rectangle in the layout switches its caption off.
    for (const auto& [caption, area] : captions)
        if (hasArea (area))
            text (g, caption, area, c.textTertiary, TypeRole::micro, juce::Justification::centredLeft);

    if (! frame.simpleMode)
        text (g, "AMOUNT", layout::scatter::amountLabel, c.textTertiary, TypeRole::micro, juce::Justification::centredLeft);
}

// The scatter and low-cut readouts stop at simple mode because their panels have no frame there.
// hasLowCut decides whether the low-cut text is drawn at all, lowCutActive only its colour.
void ChassisPainter::paintReadouts (juce::Graphics& g, const Frame& frame)
{
    const auto& c = colours();
    paintReadout (g, frame.keyLowText, layout::detect::keyLowReadout, c.ember400);
    paintReadout (g, frame.keyHighText, layout::detect::keyHighReadout, c.ember400);
    paintReadout (g, frame.senseText, layout::detect::senseReadout, c.ember400);

    if (frame.simpleMode)
        return;

    paintReadout (g, frame.scatterAmountText, layout::scatter::amountReadout,
                  frame.scatterOn ? c.ember400 : c.textSecondary);

    if (frame.hasLowCut)
        paintReadout (g, frame.lowCutText, layout::lowcut::readout, frame.lowCutActive ? c.ember400 : c.textSecondary);
}

// These captions take the colour of their switch's state, which the CacheKey doesn't hold, so they
// can't be part of the cached layers. LISTEN is shown in both modes, ON only with the scatter
// panel.
void ChassisPainter::paintSwitchCaptions (juce::Graphics& g, const Frame& frame)
{
    const auto& c = colours();

    if (! frame.simpleMode)
        text (g, "ON", layout::scatter::enableLabel, frame.scatterOn ? c.ember400 : c.textTertiary, TypeRole::micro,
              juce::Justification::centredLeft);

    text (g, "LISTEN", layout::main::deltaLabel, frame.deltaOn ? c.ember400 : c.textTertiary, TypeRole::control,
          juce::Justification::centred);
}

void ChassisPainter::paintNotice (juce::Graphics& g, const Frame& frame)
{
    const auto& c = colours();

    // Notice and version share one area, so exactly one of them is drawn.
    if (frame.updateAvailable)
        text (g, noticeText (frame.latestVersion), layout::main::updateNotice, times (c.ember400, 0.85f),
              TypeRole::micro, juce::Justification::centredLeft);
    else
        text (g, versionText(), layout::main::updateNotice, times (c.textTertiary, 0.55f), TypeRole::micro,
              juce::Justification::centredLeft);
}

void ChassisPainter::paintHeaderRule (juce::Graphics& g)
{
    const auto ember = colours().ember500;
    const auto y = (float) layout::header.getBottom();
    // Runs from left to right only, since both ends have the same y. The opacity falls from 38%
    // through 18% at x = 780 (0.65 × 1200) to 4% at the right edge.
    juce::ColourGradient rule (times (ember, 0.38f), 0.0f, y, times (ember, 0.04f), 1200.0f, y, false);
    rule.addColour (0.65, times (ember, 0.18f));
    g.setGradientFill (rule);
    // Half a unit up centres the one-unit rule on the header's bottom edge.
    g.fillRect (juce::Rectangle<float> (0.0f, y - 0.5f, 1200.0f, 1.0f));
}

void ChassisPainter::paintWindowOutline (juce::Graphics& g, int canvasHeight)
{
    const auto h = (float) canvasHeight;
    g.setColour (times (colours().edgeTop, 0.28f));
    // A stroke is centred on its path, so the half-unit inset puts this line exactly on the
    // outermost unit, 0 to 1. The dark line below covers 1.5 to 2.5, leaving half a unit between
    // them.
    g.drawRoundedRectangle (0.5f, 0.5f, 1199.0f, h - 1.0f, 3.0f, 1.0f);
    g.setColour (black (209));
    g.drawRoundedRectangle (2.0f, 2.0f, 1196.0f, h - 4.0f, 3.0f, 1.0f);
}

void ChassisPainter::paintDialCaptions (juce::Graphics& g, const Frame& frame)
{
    const auto& c = colours();
    namespace m = layout::main;

    paintEndLabels (g, m::frequencyEnds, m::frequencyLabel, "FREQUENCY");
    paintEndLabels (g, m::focusEnds, m::focusLabel, "FOCUS");
    paintEndLabels (g, m::snapEnds, m::snapLabel, "SNAP");

    if (! frame.simpleMode)
        paintEndLabels (g, m::mixEnds, m::mixLabel, {});

    text (g, "DRIVE", m::driveLabel, c.textSecondary, TypeRole::control, juce::Justification::centred);
}

// Built from back to front: shadow, body, outline, then two inner strokes. The body is
// translucent, so the background and grain already painted show through; drawing the frame before
// them would hide it.
void ChassisPainter::paintFrame (juce::Graphics& g, juce::Rectangle<int> area, float r)
{
    const auto& c = colours();
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();
    // The half-unit inset keeps the one-unit outline inside the area. The lower limit of 0 stops a
    // very small area from giving a negative size.
    const juce::Rectangle<float> f (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

    g.setColour (black (189));
    // Shifted down by 1.25, so the shadow shows mostly below the body that is painted over it.
    g.fillRoundedRectangle (x, y + 1.25f, w, h, r + 0.5f);

    juce::ColourGradient body (lifted (c.canvasRaised, 209), f.getX(), f.getY(),
                               sunk (c.canvas, 224), f.getRight(), f.getBottom(), false);
    // The middle stop is the most see-through one: for an opaque canvasRaised its alpha is 194,
    // against 209 at the top left and 224 at the bottom right.
    body.addColour (0.48, times (c.canvasRaised, 0.76f));
    g.setGradientFill (body);
    g.fillRoundedRectangle (f, r);

    g.setColour (times (c.edge, 0.18f));
    g.drawRoundedRectangle (f, r, 1.0f);

    const juce::Rectangle<float> inner (x + 1.75f, y + 1.75f, juce::jmax (0.0f, w - 3.5f), juce::jmax (0.0f, h - 3.5f));
    // The inner rectangle lies 1.25 further in than the outline (1.75 against 0.5), so the radius
    // shrinks by the same 1.25 and the corners stay concentric.
    const auto innerRadius = juce::jmax (0.0f, r - 1.25f);

    g.setColour (times (c.edgeTop, 0.07f));
    g.strokePath (ui::halfRoundedRectangle (inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), innerRadius, true),
                  juce::PathStrokeType (1.0f));

    g.setColour (black (92));
    g.strokePath (ui::halfRoundedRectangle (inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), innerRadius, false),
                  juce::PathStrokeType (1.0f));
}

// Draws the two end labels, the centred caption and a short rule on either side of it. The
// caption's measured width places the rules, so it must be measured in the same type role as it is
// drawn in.
void ChassisPainter::paintEndLabels (juce::Graphics& g, const ui::layout::main::Endpoints& ends,
                                     juce::Rectangle<int> captionArea, const juce::String& caption)
{
    const auto& c = colours();
    text (g, ends.leftText, ends.left, c.textTertiary, TypeRole::micro, juce::Justification::centredLeft);
    text (g, ends.rightText, ends.right, c.textTertiary, TypeRole::micro, juce::Justification::centredRight);

    const auto tw = ui::trackedTextWidth (caption, TypeRole::control);
    text (g, caption, captionArea, c.textSecondary, TypeRole::control, juce::Justification::centred);

    const auto x = (float) captionArea.getX(), w = (float) captionArea.getWidth();
    const auto cx = x + w / 2.0f;
    const auto a = cx - tw / 2.0f - 8.0f;
    const auto b = cx + tw / 2.0f + 8.0f;
    // The room left beside the caption after an 8-unit gap, at most 24. A 120-unit area with 60
    // units of text leaves 60 - 30 - 8 = 22 on each side.
    const auto len = juce::jmin (a - x, x + w - b, 24.0f);

    // Also catches a negative length, when the caption fills its area. 80 units with 60 of text
    // leave 2, so no rules are drawn.
    if (len < 4.0f)
        return;

    const auto ruleY = (float) captionArea.getY() + (float) captionArea.getHeight() / 2.0f;
    g.setColour (times (c.edgeTop, 0.42f));
    g.fillRect (juce::Rectangle<float> (a - len, ruleY, len, 1.0f));
    g.fillRect (juce::Rectangle<float> (b, ruleY, len, 1.0f));
}

void ChassisPainter::paintReadout (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, juce::Colour colour)
{
    // Without this check an area of zero height would still get a hairline, because withTop would
    // make it one row high.
    if (! hasArea (area))
        return;

    // The hairline fills the readout's last pixel row, so it stays one crisp row at any scale.
    g.setColour (black (87));
    g.fillRect (area.withTop (area.getBottom() - 1));
    text (g, s, area, colour, TypeRole::value, juce::Justification::centred);
}

} // namespace brulator
