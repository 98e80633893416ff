/*
 * Draws the whole dial back to front from one set of precomputed values. paint() first stores the
 * output grid and the stretch flag, which the helpers then read, and draws four steady runs of
 * layers through HeroLayerCache, with the pieces that follow the motion phases drawn afresh
 * between them. Sprite frames, glows and tinted images are held as pixels between paints and
 * dropped at the end of a paint once a kept run already contains them. motionRegions() relies on
 * what the last paint left behind: it looks through the kept glass run for the pixels where motion
 * can show, so that an ambient step repaints little more than those.
 */
#include "panels/HeroPainter.h"

#include "dsp/ApproximatelyEqual.h"
#include "ui/AssetCache.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace brulator::ui
{

namespace
{
    // Lengths multiplied by u are design units, while bare numbers are logical pixels: 250 units
    // make 107.8 pixels. The two are mixed freely below, so check which one a number is before
    // changing it.
    constexpr float u = HeroPaintValues::unit;
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // The mascot's cell and the bezel's square, around the disc's centre.
    constexpr float mascotCell = 188.0f;
    // Half of this, 138, is written out in glassArea and bezelAndValue, and half of the mascot's
    // cell, 94, in mascotCellOf and placeholder. A new size has to be matched there, or the
    // picture moves off the centre.
    constexpr float bezelSize = 276.0f;

    // Alpha counts from 0 to 255 here, unlike the 0 to 1 of the helpers below: black (148) covers
    // about 58 %.
    juce::Colour black (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }

    // The colour with its alpha replaced: none at or below 0, full at or above 1.
    juce::Colour withAlpha (juce::Colour c, float alpha) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }

    // The colour with its own alpha scaled.
    juce::Colour scaledAlpha (juce::Colour c, float factor) { return c.withMultipliedAlpha (juce::jmax (0.0f, factor)); }

    juce::Rectangle<float> square (juce::Point<float> topLeft, float size) { return { topLeft.x, topLeft.y, size, size }; }

    // Takes a diameter, not a radius; the stroke widths and areas worked out below depend on that.
    juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
    {
        return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    }

    juce::Path ellipsePath (juce::Rectangle<float> area)
    {
        juce::Path path;
        path.addEllipse (area);
        return path;
    }

    // Angles are degrees clockwise from 12 o'clock, so -132 to 132 runs over the top and leaves a
    // gap of 96 degrees at the bottom.
    juce::Path arc (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees)
    {
        juce::Path path;
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (fromDegrees),
                            juce::degreesToRadians (toDegrees), true);
        return path;
    }

    // Rounds toward minus infinity, so 1.34 gives 0.34 and -0.25 gives 0.75.
    float fraction (float x) { return x - std::floor (x); }

    // A float's exact bits as text, for the keys of kept pixels.
    juce::String bitsOf (float x)
    {
        // The bytes are copied because reading a float through an integer pointer is undefined.
        // Values that differ in a single bit get different text, so pixels made for one strength
        // are not reused for a near neighbour.
        std::uint32_t bits = 0;
        std::memcpy (&bits, &x, sizeof (bits));
        return juce::String::toHexString ((juce::int64) bits);
    }

    // Draws the frame into its area's place on the image's pixels, `factor` times larger than
    // wanted, then halves it down step by step: one resampling pass from a much larger source
    // would skip most of its pixels. The frame is drawn in the image's own pixels, so that the
    // sheet picks its density by the size it is drawn at; it lands on whole pixels there.
    juce::Image renderFrame (const SpriteSheet& sheet, int frame, juce::Rectangle<float> area,
                             juce::Rectangle<int> pixels, const juce::AffineTransform& toImage)
    {
        const auto width = pixels.getWidth(), height = pixels.getHeight();
        const auto target = area.transformedBy (toImage);
        const auto drawnWidth = juce::jmax (1, juce::roundToInt (target.getWidth()));
        // The density is asked for by the final width and not by the enlarged one, so the cell
        // measured next belongs to the image wanted at this output size.
        const auto source = sheet.resolveImage ((float) drawnWidth / (float) juce::jmax (1, sheet.frameWidth));
        // An image that did not load is 0 pixels wide, which leaves the factor below at 1.
        const auto cellWidth = source.getWidth() / juce::jmax (sheet.columns, 1);
        int factor = 1;

        // Doubles while the enlarged frame still fits in the source cell. With a drawn width of
        // 188 and a cell of 1024, 376 and 752 fit but 1504 does not, so the factor is 4. The one
        // direct resampling then goes from 1024 to 752, a reduction of less than half. The width
        // of at least 1 above is what lets this loop end when the target is tiny.
        while (drawnWidth * factor * 2 <= cellWidth)
            factor *= 2;

        // Covers the full pixel area and not just the frame, so memory grows with the square of
        // the factor. It starts out transparent, since the frame need not fill it.
        juce::Image image (juce::Image::ARGB, width * factor, height * factor, true);

        {
            juce::Graphics g (image);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            sheet.drawFrameInternal (g, frame, target * (float) factor, 1.0f, false);
        }

        // A factor of 4 goes from 4 times the size to 2 and then to 1. The factor is even at each
        // pass, so the divisions are exact and the result has the very size the caller asked for.
        for (; factor > 1; factor /= 2)
            image = image.rescaled (width * factor / 2, height * factor / 2, juce::Graphics::highResamplingQuality);

        return image;
    }

    // What drawing the mask in fill-alpha mode with this brush lays down, as an image over the
    // same pixels: the brush's colour wherever the mask has alpha, scaled by that alpha, laid
    // over the mask itself when overMask is set. The brush is given in the mask's pixel
    // coordinates. Made once per brush and drawn as a plain image, this costs far less than
    // clipping to the image's alpha on every paint.
    juce::Image maskedBrush (const juce::Image& mask, const juce::ColourGradient& brush, bool overMask)
    {
        // The rows are read below as PixelARGB, which fits no other format.
        jassert (mask.getFormat() == juce::Image::ARGB);
        juce::Image result (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), true);
        juce::HeapBlock<juce::PixelARGB> table;
        // No transform is needed, as the brush is already in the mask's pixels. The table's
        // colours are premultiplied, like the pixels they are written to.
        const auto entries = brush.createLookupTable (juce::AffineTransform(), table);
        const auto from = brush.point1, axis = brush.point2 - brush.point1;
        const auto length = axis.getDistanceFromOrigin();
        const auto lengthSquared = axis.x * axis.x + axis.y * axis.y;

        // A brush without length has no direction and would divide by zero below. The result then
        // stays fully transparent, with overMask set as well.
        if (entries < 1 || length <= 0.0f)
            return result;

        const juce::Image::BitmapData source (mask, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < source.height; ++y)
        {
            const auto* in = reinterpret_cast<const juce::PixelARGB*> (source.getLinePointer (y));
            auto* out = reinterpret_cast<juce::PixelARGB*> (target.getLinePointer (y));

            for (int x = 0; x < source.width; ++x)
            {
                const auto alpha = in[x].getAlpha();

                // The result was cleared when it was made, so pixels outside the mask are right
                // without being written.
                if (alpha == 0)
                    continue;

                // Measured from the pixel's middle, hence the half.
                const juce::Point<float> offset ((float) x + 0.5f - from.x, (float) y + 0.5f - from.y);
                // A radial brush goes by the distance from its first point, a linear one by the
                // offset projected on its axis. For an axis of (0, 100) starting at 0, row 24
                // gives 24.5 * 100 / 10000 = 0.245.
                const auto position = brush.isRadial ? offset.getDistanceFromOrigin() / length
                                                     : (offset.x * axis.x + offset.y * axis.y) / lengthSquared;
                // Positions before the first point or past the second take the end colours, as a
                // gradient fill does. In a table of 256 entries, 0.245 picks entry 62.
                auto pixel = table[juce::jlimit (0, entries - 1, juce::roundToInt (position * (float) (entries - 1)))];
                // Scales the colour channels together with the alpha, which premultiplied pixels
                // need.
                pixel.multiplyAlpha ((int) alpha);

                if (overMask)
                {
                    // The mask's own pixel goes down first and the brush is laid over it. The
                    // brush already carries the mask's alpha, so the tint fades out along the
                    // mask's soft edges.
                    out[x] = in[x];
                    out[x].blend (pixel);
                }
                else
                {
                    out[x] = pixel;
                }
            }
        }

        return result;
    }

    // A sheet counts as loaded when it has frames and its image resolves at scale 1. A false
    // answer sends the mascot to its placeholder and the bezel to a plain arc.
    bool sheetLoads (const SpriteSheet& sheet)
    {
        return sheet.frameCount > 0 && sheet.resolveImage (1.0f).isValid();
    }
} // namespace

HeroPainter::HeroPainter (const SpriteSheet& mascotSheet, const SpriteSheet& bezelSheet)
    : mascot (mascotSheet), bezel (bezelSheet)
{
}

// Asks for the ratio renderFrame will ask for, up to its rounding, so that the image decoded ahead
// is the one drawn. For the mascot's frames of 256 pixels at an output scale of 2 that is 188 * 2
// / 256 = 1.47.
void HeroPainter::prefetch (float outputScale) const
{
    // The sheets pick their density by the width a frame is drawn at.
    mascot.prefetch (mascotCell * outputScale / (float) juce::jmax (1, mascot.frameWidth));
    bezel.prefetch (bezelSize * outputScale / (float) juce::jmax (1, bezel.frameWidth));
}

bool HeroPainter::hasMascot() const { return sheetLoads (mascot); }
bool HeroPainter::hasBezel() const { return sheetLoads (bezel); }

bool HeroPainter::keepsLayers() const
{
    // One kept run is enough for a yes; the answer does not tell which.
    for (auto* layers : { &plateLayers, &fixtureLayers, &mascotLayers, &glassLayers })
        if (layers->isKept())
            return true;

    return false;
}

// The layers run from the back disc to the value text. Within that order the pieces that
// flicker (the pedestal's hot edge, the rivets' needles) are drawn after their neighbours,
// which they do not touch, so that the steady pieces around them can be kept as one run.
void HeroPainter::paint (juce::Graphics& g, const Values& v, const juce::String& valueText)
{
    // Only the scale is taken from the context. The grid's offset keeps its default, so this
    // overload is for output that starts on a whole pixel, and kept pixels of another grid are not
    // stretched to fit.
    PixelGrid onWholePixels;
    onWholePixels.scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    paint (g, v, valueText, onWholePixels, false);
}

void HeroPainter::paint (juce::Graphics& g, const Values& v, const juce::String& valueText, const PixelGrid& outputGrid,
                         bool stretchKept)
{
    // Set before anything is drawn: usable() compares kept pixels against this grid and flag, and
    // mascotFrame() lists in framesDrawn what this paint uses. The grid also outlives the paint,
    // for motionRegions() to look up the glass with.
    grid = outputGrid;
    stretch = stretchKept;
    framesDrawn.clear();

    // Layers are kept once the intensity has stood still for a frame: while it moves, every
    // frame draws them anyway, and copying them as well would only add to that.
    const HeroLayerCache::Key key { v.intensity, v.width, v.height, {} };
    // With an intensity of 0.4 in three paints in a row, the first draws straight to the output,
    // the second fills the kept pixels and the third copies them. The key holds no text here, so a
    // new value text alone does not count as movement.
    const auto keep = lastKey.has_value() && lastKey->matches (key);
    lastKey = key;

    const auto cell = mascotCellOf (v);

    // Code in a kept run must not read ambientPhase or heatPhase: its picture would freeze at the
    // moment it was kept. It must also stay inside its area. Here the disc of 228 pixels with its
    // outline of 1 measures 229 across, which the circle of 230 takes in.
    plateLayers.draw (g, "plate", HeroLayerCache::aligned (circle (v.centre, 230.0f)), grid, key, keep, stretch,
                      [&] (juce::Graphics& layer)
    {
        backDisc (layer, v);
        heatedPlate (layer, v);
    });

    // The rings, spokes and rails do not follow the phases, but they lie over the turning flames
    // and under the breathing glows. Moving them into a kept run would change what covers what, so
    // they are drawn on each paint too.
    flameRotor (g, v);
    faceRingsAndSpokes (g, v);
    rails (g, v);
    glows (g, v);
    heaterRows (g, v);

    fixtureLayers.draw (g, "fixture", fixtureArea (v), grid, key, keep, stretch, [&] (juce::Graphics& layer)
    {
        heatRing (layer, v);
        lamps (layer, v);
        pedestal (layer, v);
    });

    pedestalHotLine (g, v);

    // The rivets share the mascot's area. The right one's centre lies 196 units or 84.5 pixels out
    // and its radius, shadow included, is 11 units or 4.7 pixels, so it ends at 89.3, inside the
    // cell's half width of 94.
    mascotLayers.draw (g, "mascot", HeroLayerCache::aligned (cell.expanded (2.0f)), grid, key, keep, stretch,
                       [&] (juce::Graphics& layer)
    {
        mascotLayer (layer, v);
        rivetBodies (layer, v);
    });

    rivetNeedles (g, v);
    hazeAndEmbers (g, v);

    // Only the glass run shows the value text. With the text in the shared key, a changed text
    // would throw away the other three runs as well.
    auto glassKey = key;
    glassKey.text = valueText;
    glassLayers.draw (g, "glass", glassArea (v), grid, glassKey, keep, stretch, [&] (juce::Graphics& layer)
    {
        lowerShade (layer, v);
        glassGlint (layer, v);
        rimGlint (layer, v);
        bezelAndValue (layer, v);
        valueTextLayer (layer, v, valueText);
    });

    // Only the pixels in use stay held: a frame made while the intensity swept past it, or what
    // a kept run of layers already shows, goes back to the shared cache, which keeps it a
    // little longer for the next sweep.
    for (auto it = mascotFrames.begin(); it != mascotFrames.end();)
        it = std::find (framesDrawn.begin(), framesDrawn.end(), it->first) == framesDrawn.end() ? mascotFrames.erase (it)
                                                                                            : std::next (it);

    // Checked after the drawing, because the draws above decide whether a run is kept.
    if (plateLayers.isKept())
        hotGlowImage.clear();

    if (mascotLayers.isKept())
        heatGlow.clear();

    if (glassLayers.isKept())
    {
        bezelFrame.clear();
        bezelTint.clear();
    }
    else
    {
        // The glass the open area was found in is kept no longer: nor is it held here.
        openArea = {};
    }
}

// The same cast to whole numbers as in glows(), which must not drift apart from it. A centre at x
// 160.6 puts the glows at 50, and this area then runs from 49 to 271, cut to the hero's own
// bounds.
juce::Rectangle<int> HeroPainter::motionArea (const Values& v)
{
    // The glows are drawn at whole pixels from the centre less 110; a pixel more on each side.
    const juce::Point<int> glowOrigin ((int) (v.centre.x - 110.0f), (int) (v.centre.y - 110.0f));
    return juce::Rectangle<int> (glowOrigin.x, glowOrigin.y, 220, 220).expanded (1)
        .getIntersection ({ 0, 0, v.width, v.height });
}

// Answers for the grid of the last paint. False means that no glass is kept for these values and
// nothing was added to the regions; true with nothing added means that the glass hides the motion
// completely.
bool HeroPainter::motionRegions (const Values& v, const juce::String& valueText, juce::RectangleList<int>& regions)
{
    // Name, area and key have to be those paint() gives the glass run, the value text included, or
    // the kept pixels are not found.
    const HeroLayerCache::Key glassKey { v.intensity, v.width, v.height, valueText };
    const auto* glass = glassLayers.keptFor ("glass", glassArea (v), grid, glassKey);

    // Nothing kept to look through: the open area was found in older pixels, which need not
    // stay held for it.
    if (glass == nullptr)
    {
        openArea = {};
        return false;
    }

    // Scanning pixels is costly, so the result is used again while the image, the grid and the
    // centre stay the same. Images compare by the pixel data they share, not by content, and
    // openArea holds on to its image, so a new one cannot turn up at the same address and pass for
    // it.
    if (openArea.glass != glass->getImage() || openArea.grid != grid || openArea.centre != v.centre)
        findOpenArea (*glass, v.centre);

    // One rectangle around it: every drawing of the dial is clipped to the repainted
    // rectangles one by one, so bands following the ring's round hole cost more than they save.
    const auto open = openArea.area.getIntersection (motionArea (v));

    if (! open.isEmpty())
        regions.add (open);

    return true;
}

void HeroPainter::findOpenArea (const KeptImage& glass, juce::Point<float> centre)
{
    // The glass layers are drawn last: under a pixel of theirs that is fully opaque nothing the
    // motion draws shows. In each row of output pixels within the motion's reach, what lies
    // between the first and the last pixel that is not opaque is open.
    openArea.glass = glass.getImage();
    openArea.grid = grid;
    openArea.centre = centre;

    const juce::Image::BitmapData pixels (openArea.glass, juce::Image::BitmapData::readOnly);
    // Where the image's first pixel lies among the output pixels; the scan below runs in output
    // pixels and subtracts this.
    const auto origin = glass.getPixels().getPosition();
    const auto argb = pixels.pixelFormat == juce::Image::ARGB;
    const auto opaque = [&] (int x, int y)
    {
        const auto ix = x - origin.x, iy = y - origin.y;

        // The glass paints nothing outside its image, so whatever lies there is open.
        if (ix < 0 || iy < 0 || ix >= pixels.width || iy >= pixels.height)
            return false;

        // ARGB pixels give their alpha byte directly, which is quicker than building a colour for
        // each. Only 255 counts as opaque, since at 254 a trace of the motion would still show.
        return (argb ? pixels.getPixelPointer (ix, iy)[juce::PixelARGB::indexA] : pixels.getPixelColour (ix, iy).getAlpha()) == 255;
    };

    const auto scale = grid.scale;
    // From logical to output pixels: scaled first, then moved by the grid's offset, which is in
    // output pixels. The conversion at the end undoes this in reverse order.
    const auto middle = centre * scale + grid.offset;
    const auto reach = motionReach * scale;
    // Starting from the opposite extremes lets the first open row set the bounds. If no row is
    // open, left stays greater than right and the area stays empty.
    auto left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
    auto top = left, bottom = right;

    for (auto y = (int) std::floor (middle.y - reach); y < (int) std::ceil (middle.y + reach); ++y)
    {
        // The row's nearest point to the centre decides how wide the reach is in it.
        const auto dy = juce::jmax (0.0f, (float) y - middle.y, middle.y - (float) (y + 1));

        // With the centre at 100.5, row 90 covers 90 to 91 and is 9.5 away; the row that holds the
        // centre is 0 away. Leaving out rows beyond the reach also keeps the root below from
        // taking a negative number.
        if (dy >= reach)
            continue;

        // Half the width of the circle at this height: a reach of 100 at a distance of 60 gives
        // 80. Both ends are rounded outward so that pixels partly inside count.
        const auto half = std::sqrt (reach * reach - dy * dy);
        const auto from = (int) std::floor (middle.x - half), to = (int) std::ceil (middle.x + half);
        auto first = from;

        while (first < to && opaque (first, y))
            ++first;

        // The whole row is opaque, so it must not widen the bounds.
        if (first == to)
            continue;

        auto last = to - 1;

        // Stops at first at the latest, which the scan from the left has already found open.
        while (last > first && opaque (last, y))
            --last;

        left = juce::jmin (left, first);
        // Right and bottom are exclusive, hence the 1 added here and to the row below.
        right = juce::jmax (right, last + 1);
        top = juce::jmin (top, y);
        bottom = juce::jmax (bottom, y + 1);
    }

    openArea.area = {};

    if (left < right)
    {
        const juce::Rectangle<float> device ((float) left, (float) top, (float) (right - left), (float) (bottom - top));
        // Back to logical pixels, rounded outward so that no open pixel is left out of the
        // repaint. At a scale of 1.5 and no offset, a left edge at 101 becomes 67.3 and then 67.
        openArea.area = ((device - grid.offset) / scale).getSmallestIntegerContainer();
    }
}

juce::Rectangle<float> HeroPainter::mascotCellOf (const Values& v)
{
    return { v.centre.x - 94.0f, v.centre.y - 94.0f, mascotCell, mascotCell };
}

// Has to enclose what heatRing, lamps and pedestal draw, strokes and shadows included. The ring's
// widest stroke is 13 pixels, so its outer diameter is 158 units plus 13, and 15 are allowed. The
// right lamp ends at 196 + 18 = 214 units plus a pixel, inside the 218 given. The 4 pixels added
// at the end also take in the pedestal's shadow, 2 pixels below its foot.
juce::Rectangle<int> HeroPainter::fixtureArea (const Values& v)
{
    const auto cx = v.centre.x, cy = v.centre.y;
    const auto ring = circle (v.faceCentre, 158.0f * u + 15.0f);
    const auto lampArea = juce::Rectangle<float>::leftTopRightBottom (cx - 210.0f * u, cy - 12.0f * u, cx + 218.0f * u, cy + 48.0f * u);
    const auto base = juce::Rectangle<float>::leftTopRightBottom (cx - 130.0f * u, cy + 56.0f * u, cx + 130.0f * u, cy + 168.0f * u);
    return HeroLayerCache::aligned (ring.getUnion (lampArea).getUnion (base).expanded (4.0f));
}

// Joins the bezel's square with the text strip at the bottom edge. The strip is computed as in
// valueTextLayer, with 4 pixels added above and below, so a change to the text's height belongs in
// both places. The shade and the glints lie within the bezel's square.
juce::Rectangle<int> HeroPainter::glassArea (const Values& v)
{
    const auto bezelArea = juce::Rectangle<float> (v.centre.x - 138.0f, v.centre.y - 138.0f, bezelSize, bezelSize);
    const auto strip = (float) juce::jmin (v.height, 16);
    const juce::Rectangle<float> text (0.0f, (float) v.height - strip - 4.0f, (float) v.width, strip + 8.0f);
    return HeroLayerCache::aligned (bezelArea.getUnion (text));
}

//==============================================================================
bool HeroPainter::usable (const KeptImage& kept, const juce::String& key, juce::Rectangle<float> area) const
{
    // Grid and stretch are those paint() stored, so the answer holds for the paint in progress.
    return kept.holds (key, area, grid, stretch);
}

// Returns the caller's own slot, filled again if it held another frame, area or grid. The
// reference is good for as long as that slot is.
const KeptImage& HeroPainter::spriteFrame (const SpriteSheet& sheet, KeptImage& kept, int index, juce::Rectangle<float> area)
{
    const auto key = sheet.fileName + "#" + juce::String (index);

    if (! usable (kept, key, area))
    {
        kept.keepMade (key, area, grid, [&] (juce::Rectangle<int> pixels, const juce::AffineTransform& toImage)
        {
            return renderFrame (sheet, index, area, pixels, toImage);
        }, true);
    }

    return kept;
}

const KeptImage& HeroPainter::mascotFrame (int index, juce::Rectangle<float> area)
{
    // The mask frame may be one that was drawn already, hence the check for duplicates. An index
    // missing from this list loses its pixels when the paint ends.
    if (std::find (framesDrawn.begin(), framesDrawn.end(), index) == framesDrawn.end())
        framesDrawn.push_back (index);

    // Indexing makes an empty slot for a frame met for the first time, and spriteFrame then fills
    // it.
    return spriteFrame (mascot, mascotFrames[index], index, area);
}

// Keeps the glow at full strength and applies the opacity while copying, so a breathing glow needs
// no new pixels from frame to frame. A different colour, place or grid does make them anew.
void HeroPainter::drawGlow (juce::Graphics& g, KeptImage& kept, int size, juce::Colour colour, juce::Point<int> topLeft,
                            float opacity)
{
    const auto area = juce::Rectangle<int> (topLeft.x, topLeft.y, size, size).toFloat();
    const auto key = "glow/" + juce::String::toHexString (colour.getARGB());

    if (! usable (kept, key, area))
        kept.keep (key, area, grid, [&] (juce::Graphics& offscreen) { drawGlowOnce (offscreen, size, colour, topLeft, 1.0f); });

    kept.draw (g, opacity);
}

void HeroPainter::drawGlowOnce (juce::Graphics& g, int size, juce::Colour colour, juce::Point<int> topLeft, float opacity) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    // For images only the current colour's alpha counts, as their opacity; white stands for no
    // colour of its own.
    g.setColour (withAlpha (juce::Colours::white, opacity));
    auto& cache = AssetCache::getInstance();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Unscaled in logical pixels. On a denser output the glow is made at the output's own size
    // instead of being stretched.
    if (std::abs (scale - 1.0f) < 1.0e-4f)
    {
        g.drawImageAt (cache.radialGlow (size, colour), topLeft.x, topLeft.y);
        return;
    }

    // At a scale of 1.5 a glow of size 26 is made 39 pixels wide and drawn at 26/39, so one image
    // pixel lands on one output pixel. Dividing by the image's real width keeps the logical size
    // exact even when the rounding changed it.
    const auto image = cache.radialGlow (juce::roundToInt ((float) size * scale), colour);
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) size / (float) image.getWidth())
                                       .translated ((float) topLeft.x, (float) topLeft.y));
}

// Lays a brush through the shape of an image that is already kept, and keeps the result. The brush
// comes as a function so that its gradient is built only when the pixels have to be made.
const KeptImage& HeroPainter::maskedGlow (KeptImage& kept, const KeptImage& mask, const juce::String& key, bool overMask,
                                          const std::function<juce::ColourGradient()>& brush)
{
    // The mask's width tells apart results made at different densities, and the suffix those that
    // contain the mask from those that do not. Whatever else changes the brush has to be in the
    // caller's key.
    const auto maskKey = key + "/over/" + juce::String::toHexString (mask.getImage().getWidth()) + (overMask ? "m" : "");

    // Compared with the mask's grid and not the painter's: during a resize the mask may be
    // stretched from an older grid, and the glow has to match its pixels.
    if (kept.holds (maskKey, mask.getArea(), mask.getGrid(), stretch))
        return kept;

    // Made at the mask's own pixels: the brush is given in the hero's coordinates.
    const auto& maskGrid = mask.getGrid();
    const auto toPixels = maskGrid.toImage (mask.getPixels());
    // Moving the two end points is enough, since the stops are fractions of the distance between
    // them.
    auto inPixels = brush();
    inPixels.point1 = inPixels.point1.transformedBy (toPixels);
    inPixels.point2 = inPixels.point2.transformedBy (toPixels);
    const auto& maskImage = mask.getImage();

    kept.keepMade (maskKey, mask.getArea(), maskGrid, [&] (juce::Rectangle<int>, const juce::AffineTransform&)
    {
        return maskedBrush (maskImage, inPixels, overMask);
    });

    return kept;
}

//==============================================================================
// 1. The dark disc everything sits on.
void HeroPainter::backDisc (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;
    // The heated plate on top has a radius of 107.8, so a rim about 6 pixels wide of this disc
    // stays visible around it.
    const auto disc = circle (v.centre, 228.0f);
    g.setGradientFill (juce::ColourGradient (colours.graphite900, v.centre.x, v.centre.y - 120.0f,
                                             colours.canvas, v.centre.x, v.centre.y + 120.0f, false));
    g.fillEllipse (disc);
    g.setColour (scaledAlpha (colours.edge, 0.13f));
    g.drawEllipse (disc, 1.0f);
}

//==============================================================================
// 2. The heated plate inside the disc: its fill and heat, the plate with its slots and screws,
//    and the face. Of all that sits inside the disc's circle only the plate's corners reach
//    its edge, so only the plate is drawn clipped to it; a clip costs on every shape inside it.
void HeroPainter::heatedPlate (juce::Graphics& g, const Values& v)
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto e = v.energy;
    const auto cx = v.centre.x, cy = v.centre.y, r = Values::discRadius;

    // Energy mixes the hot colours into the grey ones: nothing at 0, and at 1 the top edge takes
    // 42 % of the danger colour.
    juce::ColourGradient fill (colours.graphite800.interpolatedWith (colours.danger, 0.42f * e), cx, cy - r,
                               colours.graphite900.interpolatedWith (colours.ember500, 0.36f * e), cx, cy + r, false);
    fill.addColour (0.52, colours.canvas.interpolatedWith (colours.danger, 0.3f * e));
    g.setGradientFill (fill);
    g.fillEllipse (circle (v.centre, 2.0f * r));

    g.setColour (withAlpha (colours.ember500, 0.045f * e));
    // The disc's square measures 2 * 107.8125 = 215.625, and an inset of 5 on both sides leaves
    // 205.625. The other odd sizes follow the same rule: 213.625 for an inset of 1, 211.625 for 2
    // and 197.625 for 9.
    g.fillEllipse (square (v.origin.translated (5.0f, 5.0f), 205.625f));

    if (v.hot > 0.001f)
        hotGlow (g, v);

    const auto plate = plateArea (v);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The plate is about 142 by 170 pixels, so its corners lie some 111 from its middle,
        // beyond the disc's radius of 107.8. Without the clip they would stick out over the rim.
        g.reduceClipRegion (ellipsePath (circle (v.centre, 2.0f * r)));

        g.setColour (black (148));
        g.fillRoundedRectangle (plate.expanded (2.0f), 8.0f * u);

        juce::ColourGradient body (colours.graphite700.interpolatedWith (colours.danger, 0.35f * e), plate.getTopLeft(),
                                   colours.graphite900.interpolatedWith (colours.ember500, 0.28f * e), plate.getBottomRight(), false);
        body.addColour (0.48, colours.graphite800);
        g.setGradientFill (body);
        g.fillRoundedRectangle (plate, 7.0f * u);

        g.setColour (withAlpha (v.accent, 0.2f + 0.05f * e));
        g.drawRoundedRectangle (plate.reduced (1.0f), 6.0f * u, 1.0f);
    }

    // Two slots across the plate, as a dark line with a thin bright one a pixel above it, which
    // makes them look cut in.
    for (auto y : { cy - 50.0f * u, cy + 86.0f * u })
    {
        const auto left = plate.getX() + 5.0f, right = plate.getRight() - 5.0f;
        g.setColour (black (184));
        g.drawLine (left, y + 1.0f, right, y + 1.0f, 2.0f);
        g.setColour (v.accent.withAlpha ((juce::uint8) 36));
        g.drawLine (left, y, right, y, 0.8f);
    }

    // The screws sit 7 pixels in from the plate's corners, at most about 102 from the disc's
    // centre, so they fit inside the disc without the clip.
    g.setColour (black (194));

    for (auto corner : { plate.getTopLeft().translated (7.0f, 7.0f), plate.getTopRight().translated (-7.0f, 7.0f),
                         plate.getBottomLeft().translated (7.0f, -7.0f), plate.getBottomRight().translated (-7.0f, -7.0f) })
        g.fillEllipse (circle (corner, 4.0f));

    face (g, v);
}

// The glow of the hot plate keeps its shape; only its strength changes. It is drawn once at
// full strength and laid on with the strength as its opacity.
void HeroPainter::hotGlow (juce::Graphics& g, const Values& v)
{
    const auto area = HeroLayerCache::aligned (square (v.origin.translated (9.0f, 9.0f), 197.625f)).toFloat();
    // The brush is placed around the centre, so the centre is part of the key. The strength is
    // not, as it is applied when the pixels are copied, and the flame colour is fixed.
    const auto key = "hot/" + v.centre.toString();

    if (! usable (hotGlowImage, key, area))
    {
        hotGlowImage.keep (key, area, grid, [&v] (juce::Graphics& glow)
        {
            const juce::Colour flame (0xffff4a1c);
            const auto cx = v.centre.x, cy = v.centre.y;
            // Radial, around a point 107.8 - 34 = 73.8 pixels below the disc's centre. It fades to
            // nothing at 73.8 + 52 = 125.8 pixels from there.
            glow.setGradientFill (juce::ColourGradient (flame, cx, cy + Values::discRadius - 34.0f,
                                                        flame.withAlpha ((juce::uint8) 0), cx, cy - 52.0f, true));
            glow.fillEllipse (square (v.origin.translated (9.0f, 9.0f), 197.625f));
        });
    }

    // Going through a colour limits the strength to 0..1 and rounds it to the 255 steps of an
    // alpha: at hot 0.5 it is 0.09, or 23 of 255.
    hotGlowImage.draw (g, withAlpha (juce::Colours::white, 0.18f * v.hot).getFloatAlpha());
}

juce::Rectangle<float> HeroPainter::plateArea (const Values& v)
{
    return juce::Rectangle<float> (330.0f * u, 395.0f * u).withCentre (v.centre.translated (0.0f, 2.5f * u));
}

void HeroPainter::face (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto area = circle (v.faceCentre, Values::faceDiameter);

    // The gradient runs between corners of the bounding square, which lie outside the circle. What
    // shows is its middle part, from about 15 % to 85 %.
    juce::ColourGradient fill (colours.graphite700, area.getTopLeft(), colours.graphite900, area.getBottomRight(), false);
    fill.addColour (0.42, colours.graphite800);
    g.setGradientFill (fill);
    g.fillEllipse (area);

    g.setColour (withAlpha (v.accent, 0.28f + 0.06f * v.energy));
    g.drawEllipse (area.reduced (2.0f), 2.0f);
    g.setColour (black (184));
    g.drawEllipse (area.reduced (9.0f), 1.0f);
}

// Seven flame tongues turning with the heat phase.
void HeroPainter::flameRotor (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto f = v.faceCentre;
    const auto k = v.faceScale;
    const auto at = [&] (juce::Point<float> from, float distance, float radians) { return Values::along (from, distance, radians); };

    const juce::Graphics::ScopedSaveState saved (g);
    // Turns the drawing about the face's centre. A phase of 1 is a full turn and looks like 0, so
    // the phase can wrap without a jump.
    g.addTransform (juce::AffineTransform::rotation (v.heatPhase * twoPi, f.x, f.y));

    const auto fill = withAlpha (v.accent, 0.18f + 0.07f * v.energy);
    const auto edge = scaledAlpha (colours.edgeTop, 0.1f);

    for (int i = 0; i < 7; ++i)
    {
        // Tongue i points in direction a, and b is a quarter turn clockwise from it, along the
        // tongue's base.
        const auto a = (float) i * twoPi / 7.0f;
        const auto b = a + pi / 2.0f;
        const auto root = at (f, 24.0f * k, a);
        // The tip lies 0.27 radians ahead of the root, which bends the tongues clockwise. With k
        // about 0.515 it ends 34.5 pixels from the centre, within the face's radius of 39.7.
        const auto tip = at (f, 67.0f * k, a + 0.27f);

        juce::Path tongue;
        // Starts 7 k to one side of the root, curves out to the tip and comes back to the other
        // side, so the base is 14 k wide before the path closes.
        tongue.startNewSubPath (at (root, 7.0f * k, b));
        tongue.cubicTo (at (f, 44.0f * k, a - 0.16f), at (tip, 12.0f * k, b + 0.22f), tip);
        tongue.cubicTo (at (tip, 9.0f * k, b + pi), at (f, 36.0f * k, a + 0.22f), at (root, 7.0f * k, b + pi));
        tongue.closeSubPath();

        g.setColour (fill);
        g.fillPath (tongue);
        g.setColour (edge);
        g.strokePath (tongue, juce::PathStrokeType (0.8f));
    }
}

void HeroPainter::faceRingsAndSpokes (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto f = v.faceCentre;
    const auto k = v.faceScale;
    const auto area = circle (f, Values::faceDiameter);

    // The face's radius is 154 k / 2 = 77 k, so these insets give rings with radii of 64 k, 46 k
    // and 28 k. The dark copy a pixel lower goes first, as a shadow.
    for (auto inset : { 13.0f * k, 31.0f * k, 49.0f * k })
    {
        const auto ring = area.reduced (inset);
        g.setColour (black (173));
        g.drawEllipse (ring.translated (0.0f, 1.0f), 2.6f);
        g.setColour (withAlpha (v.accent, 0.22f + 0.05f * v.energy));
        g.drawEllipse (ring, 1.15f);
    }

    for (int i = 0; i < 8; ++i)
    {
        const auto a = juce::degreesToRadians (45.0f * (float) i);
        const juce::Line<float> spoke (Values::along (f, 18.0f * k, a), Values::along (f, 66.0f * k, a));
        g.setColour (black (158));
        g.drawLine (spoke.getStartX(), spoke.getStartY() + 1.0f, spoke.getEndX(), spoke.getEndY() + 1.0f, 2.4f);
        g.setColour (v.accent.withAlpha ((juce::uint8) 41));
        g.drawLine (spoke, 1.0f);
    }

    // Given as a diameter, so the hub reaches 12 k and the spokes, which start at 18 k, stay clear
    // of it.
    const auto hub = circle (f, 24.0f * k);
    g.setColour (black (209));
    g.fillEllipse (hub.getX() - 2.0f, hub.getY() + 1.0f, hub.getWidth() + 4.0f, hub.getHeight() + 4.0f);
    g.setColour (colours.graphite700);
    g.fillEllipse (hub);
    g.setColour (v.accent.withAlpha ((juce::uint8) 97));
    g.drawEllipse (hub.reduced (1.0f), 1.2f);
}

void HeroPainter::rails (juce::Graphics& g, const Values& v) const
{
    for (auto side : { -1.0f, 1.0f })
    {
        // The rail runs from 87 units above the centre to 93 below it. The lamps, 18 units below
        // the centre, are drawn later and cover part of it.
        const auto rail = juce::Rectangle<float> (6.0f * u, 180.0f * u)
                              .withCentre ({ v.centre.x + side * 192.0f * u, v.centre.y + 3.0f * u });
        g.setColour (black (184));
        g.fillRoundedRectangle (rail.expanded (1.0f), 3.0f);
        g.setColour (withAlpha (v.accent, 0.2f + 0.08f * v.energy));
        g.fillRoundedRectangle (rail, 3.0f);
    }
}

//==============================================================================
// 3. Three glows over the plate, breathing with the ambient phase.
void HeroPainter::glows (juce::Graphics& g, const Values& v)
{
    const auto& colours = ThemeManager::getInstance().color;
    // motionArea() repeats this position and the size of 220. If the two differ, a repaint of the
    // motion alone leaves old glow standing at the edges.
    const juce::Point<int> at ((int) (v.centre.x - 110.0f), (int) (v.centre.y - 110.0f));

    // As energy rises the red gives way to the ember colour: at energy 0 the weights are 0.24 and
    // 0 of the glow, at energy 1 they are 0.14 and 0.34. The third layer joins in with the hot
    // value.
    const std::pair<juce::Colour, float> layers[] {
        { colours.danger, ((1.0f - v.energy) * 0.1f + 0.14f) * v.glow },
        { colours.ember500, 0.34f * v.energy * v.glow },
        { colours.ember300, 0.14f * v.glow * v.hot },
    };

    for (size_t i = 0; i < std::size (layers); ++i)
    {
        const auto& [colour, opacity] = layers[i];

        // Skips a glow too faint to see. Its slot is tied to its index, so leaving one out does
        // not disturb the pixels of the others.
        if (opacity <= 0.001f)
            continue;

        drawGlow (g, glowImages[i], 220, colour, at, juce::jmin (1.0f, opacity));
    }
}

//==============================================================================
// 4. The heater rows above and below the mascot. They lie inside the disc's inner circle but
//    for the ends of the lower row's housing, which alone are drawn clipped to it.
void HeroPainter::heaterRows (juce::Graphics& g, const Values& v) const
{
    // The two rows share their drawing and differ in threshold: the upper one starts to warm at an
    // intensity of 0.02, the lower one at 0.25.
    const auto top = v.centre.y - 172.0f * u, bottom = v.centre.y + 190.0f * u;

    heaterHousing (g, v, top, 0.02f);
    heaterElements (g, v, top, 0.02f, 0);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (ellipsePath (square (v.origin.translated (2.0f, 2.0f), 211.625f)));
        heaterHousing (g, v, bottom, 0.25f);
    }

    heaterElements (g, v, bottom, 0.25f, 1);
}

void HeroPainter::heaterHousing (juce::Graphics& g, const Values& v, float y, float threshold) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto housing = juce::Rectangle<float> (276.0f * u, 24.0f * u).withCentre ({ v.centre.x, y });

    g.setColour (black (194));
    g.fillRoundedRectangle (housing.expanded (1.0f), 5.0f * u);
    // The accent fill remains visible mainly as a rim, because the dark well drawn next covers all
    // but its outer 4 units.
    g.setColour (withAlpha (v.accent, 0.25f + 0.08f * v.energy));
    g.fillRoundedRectangle (housing, 5.0f * u);
    g.setColour (scaledAlpha (colours.controlWell, 0.88f));
    g.fillRoundedRectangle (housing.reduced (4.0f * u), 3.0f * u);
    g.setColour (scaledAlpha (colours.edgeTop, 0.13f));
    g.drawLine (housing.getX() + 7.0f * u, housing.getY() + 3.0f * u, housing.getRight() - 7.0f * u,
                housing.getY() + 3.0f * u, 0.8f);

    // Goes from cold to fully warm over 0.24 of intensity above the threshold. At 0.14 the upper
    // row is at 0.5 and the lower one still at 0. heaterElements repeats this formula, and both
    // have to agree for caps and cells to warm together.
    const auto warm = juce::jlimit (0.0f, 1.0f, (v.intensity - threshold) / 0.24f);

    for (auto capX : { housing.getX() - 2.0f * u, housing.getRight() + 2.0f * u })
    {
        const auto cap = juce::Rectangle<float> (24.0f * u, 28.0f * u).withCentre ({ capX, y });
        g.setColour (black (184));
        g.fillRoundedRectangle (cap.expanded (1.0f), 3.0f);
        g.setColour (scaledAlpha (colours.ceramicShade, 0.52f));
        g.fillRoundedRectangle (cap, 3.0f);
        g.setColour (scaledAlpha (colours.ceramicFace, 0.12f + 0.16f * warm));
        g.drawRoundedRectangle (cap.reduced (1.0f), 2.0f, 1.0f);
    }
}

// The glowing strip and its 32 cells, flickering with the ambient phase.
void HeroPainter::heaterElements (juce::Graphics& g, const Values& v, float y, float threshold, int row) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto cx = v.centre.x;
    const auto e = v.energy;
    const auto c = colours.danger.interpolatedWith (colours.ember500, e).interpolatedWith (colours.ember300, 0.72f * v.hot);
    const auto warm = juce::jlimit (0.0f, 1.0f, (v.intensity - threshold) / 0.24f);
    const auto floorGlow = row == 0 ? 0.045f : 0.012f;
    // The floor keeps a faint glow in a cold row, stronger in the upper one. At full energy and
    // warmth the value is (0.58 + 0.42) * 1 = 1.
    const auto lit = juce::jmax ((0.58f * e + 0.42f) * warm, floorGlow);
    // Swings between 0.8 and 1, three times per ambient turn, the lower row a quarter swing ahead.
    // The count has to stay whole, or the light would jump when the phase wraps.
    const auto wobble = 0.9f + 0.1f * std::sin (twoPi * 3.0f * v.ambientPhase + (float) row * pi / 2.0f);

    g.setColour (withAlpha (c, (0.15f * lit + 0.025f) * wobble));
    g.fillRoundedRectangle (cx - 128.0f * u - 2.0f, y - 4.0f * u - 3.0f, 256.0f * u + 4.0f, 8.0f * u + 6.0f, 4.0f);

    const auto gap = 2.8f * u;
    // 32 cells have 31 gaps between them: (256 - 31 * 2.8) / 32 = 5.29 units for a cell.
    const auto cellWidth = (256.0f * u - 31.0f * gap) / 32.0f;
    const auto cellColour = withAlpha (c, (0.82f * lit + 0.1f) * wobble);

    for (int i = 0; i < 32; ++i)
    {
        const juce::Rectangle<float> cell (cx - 128.0f * u + (float) i * (cellWidth + gap), y - 4.0f * u, cellWidth, 8.0f * u);
        g.setColour (black (158));
        // The dark edge adds 0.45 pixels to both sides of a cell, and two of them fit in the gap
        // of 1.2 pixels. A cell's edge therefore does not cover the lit cell drawn before it.
        g.fillRect (cell.expanded (0.45f));
        g.setColour (cellColour);
        g.fillRect (cell);
    }
}

// The ring of heat around the face.
void HeroPainter::heatRing (juce::Graphics& g, const Values& v) const
{
    const auto t = v.heatRing;

    if (t <= 0.001f)
        return;

    const auto c = juce::Colour (0xff6f160d).interpolatedWith (juce::Colour (0xffd94319), v.energy);
    const auto ring = circle (v.faceCentre, 158.0f * u);

    // From wide to narrow, so the strokes add up to a ring that is brightest in its middle.
    // fixtureArea allows for a width of 13; a wider stroke needs more room there.
    g.setColour (black (199));
    g.drawEllipse (ring, 12.0f);
    g.setColour (withAlpha (c, 0.11f * t));
    g.drawEllipse (ring, 13.0f);
    g.setColour (withAlpha (c, 0.24f * t));
    g.drawEllipse (ring, 8.0f);
    g.setColour (withAlpha (c, t * (0.68f * v.energy + 0.12f)));
    g.drawEllipse (ring, 2.4f);
}

//==============================================================================
// 5. Two indicator lamps on the rails; the right one is wider.
void HeroPainter::lamps (juce::Graphics& g, const Values& v) const
{
    // rivetCentres repeats both centres so that the rivets sit on the lenses. Move them together.
    lamp (g, v, v.centre.translated (-192.0f * u, 18.0f * u), 0);
    lamp (g, v, v.centre.translated (196.0f * u, 18.0f * u), 1);
}

void HeroPainter::lamp (juce::Graphics& g, const Values& v, juce::Point<float> centre, int index) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto box = index == 0 ? juce::Rectangle<float> (28.0f * u, 48.0f * u).withCentre (centre)
                                : juce::Rectangle<float> (36.0f * u, 56.0f * u).withCentre (centre);

    g.setColour (black (214));
    g.fillRoundedRectangle (box.expanded (1.0f), 4.0f * u);
    g.setColour (colours.graphite800);
    g.fillRoundedRectangle (box, 4.0f * u);
    g.setColour (v.accent.withAlpha ((juce::uint8) 76));
    g.drawRoundedRectangle (box.reduced (0.7f), 3.0f * u, 0.9f);

    // The lens is a few units larger than the 20 of the rivet's body at most, so the rivet drawn
    // later hides nearly all of it.
    const auto lens = circle (centre, (index == 0 ? 20.0f : 22.0f) * u);
    g.setColour (black (209));
    g.fillEllipse (lens);
    g.setColour (v.accent.withAlpha ((juce::uint8) 56));
    g.drawEllipse (lens.reduced (1.0f), 1.0f);

    if (index == 1)
    {
        g.setColour (scaledAlpha (colours.edgeTop, 0.2f));
        g.fillEllipse (circle (box.getTopLeft().translated (3.0f, 3.0f), 3.2f));
        g.fillEllipse (circle (box.getBottomRight().translated (-3.0f, -3.0f), 3.2f));
    }
}

//==============================================================================
// 6. The pedestal under the mascot and the mascot's shadow (the shadow lies clear of the
//    pedestal's hot edge, which is drawn on its own since it flickers).
void HeroPainter::pedestal (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto cx = v.centre.x, cy = v.centre.y;

    juce::Path base;
    base.startNewSubPath (cx - 130.0f * u, cy + 142.0f * u);
    base.lineTo (cx + 130.0f * u, cy + 142.0f * u);
    base.lineTo (cx + 118.0f * u, cy + 168.0f * u);
    base.lineTo (cx - 118.0f * u, cy + 168.0f * u);
    base.closeSubPath();

    g.setColour (black (189));
    // The shadow is the same shape 2 pixels lower, the part of the pedestal that reaches furthest
    // down.
    g.fillPath (base, juce::AffineTransform::translation (0.0f, 2.0f));
    g.setColour (scaledAlpha (colours.steel, 0.26f));
    g.fillPath (base);
    // The same path is filled a second time, which lays the heat over the steel as a tint. Some of
    // it remains at energy 0, with an alpha of 0.1.
    g.setColour (withAlpha (colours.ember500.interpolatedWith (colours.ember300, 0.72f * v.hot), 0.1f + 0.27f * v.energy));
    g.fillPath (base);
    g.setColour (scaledAlpha (colours.edgeTop, 0.32f));
    g.strokePath (base, juce::PathStrokeType (1.0f));

    g.setColour (black (140));
    // Spans 58 to 90 units below the centre, while the hot line lies at 146, so their order does
    // not matter.
    g.fillEllipse (juce::Rectangle<float> (240.0f * u, 32.0f * u).withCentre ({ cx, cy + 74.0f * u }));
}

void HeroPainter::pedestalHotLine (juce::Graphics& g, const Values& v) const
{
    const auto cx = v.centre.x, cy = v.centre.y;
    // Swings between 0.055 and 0.175, twice per ambient turn; again a whole count, so that the
    // wrap does not show. The energy scales it, so the line is dark on a cold dial.
    const auto flicker = (0.5f * std::sin (2.0f * twoPi * v.ambientPhase) + 0.5f) * 0.12f + 0.055f;
    g.setColour (scaledAlpha (ThemeManager::getInstance().color.ember300, v.energy * flicker));
    g.drawLine (cx - 96.0f * u, cy + 146.0f * u, cx + 96.0f * u, cy + 146.0f * u, 1.2f);
}

//==============================================================================
// 7. The mascot: its frame crossfaded by intensity, then a heat glow masked by the frame.
void HeroPainter::mascotLayer (juce::Graphics& g, const Values& v)
{
    const auto cell = mascotCellOf (v);

    if (! hasMascot())
    {
        placeholder (g, v);
        return;
    }

    mascotFrame (v.frame, cell).draw (g);

    // The first frame stays at full strength underneath. Fading it out at the same time would let
    // the background shine through halfway.
    if (v.crossfade)
        mascotFrame (v.nextFrame, cell).draw (g, v.frameMix);

    if (v.heatMask > 0.001f)
    {
        const auto& mask = mascotFrame (v.maskFrame, cell);
        // Frame and exact strength are both in the key, because the strength is baked into the
        // brush's colours. The glow is therefore made again whenever the intensity changes it.
        const auto key = "heat/" + juce::String (v.maskFrame) + "/" + bitsOf (v.heatMask);
        maskedGlow (heatGlow, mask, key, false, [&]
        {
            const auto q = v.heatMask;
            // Starts transparent 18 % down the cell of 188, which is 33.84 pixels, and grows to
            // 0.72 of the strength at its bottom edge, so the heat seems to come from below.
            juce::ColourGradient brush (juce::Colour (0x00ff7a22), v.centre.x, cell.getY() + 33.84f,
                                        withAlpha (juce::Colour (0xffff4a0a), 0.72f * q), v.centre.x, cell.getBottom(), false);
            brush.addColour (0.35, withAlpha (juce::Colour (0xffff7a22), 0.12f * q));
            brush.addColour (0.58, withAlpha (juce::Colour (0xffff5a12), 0.38f * q));
            return brush;
        }).draw (g);
    }
}

// Stands in for a mascot image that does not load.
void HeroPainter::placeholder (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto cx = v.centre.x, cy = v.centre.y;
    // 64 % of the cell, 120.32 pixels, and centred in it: (188 - 120.32) / 2 = 33.84.
    const auto disc = square ({ cx - 94.0f + 33.84f, cy - 94.0f + 33.84f }, 120.32f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a1d12).interpolatedWith (colours.ember500, v.clamped),
                                             disc.getCentre(), colours.graphite900,
                                             disc.getCentre().translated (60.16f, 0.0f), true));
    g.fillEllipse (disc);
    g.setColour (scaledAlpha (colours.edge, 0.2f));
    g.drawEllipse (disc, 1.0f);

    const juce::Rectangle<float> label (cx - 48.128f, cy - 17.0f, 96.256f, 34.0f);
    g.setColour (scaledAlpha (colours.canvas, 0.62f));
    g.fillRoundedRectangle (label, 8.0f);
    g.setColour (colours.textPrimary);
    drawTrackedText (g, "GALLIX", label.withHeight (17.0f), TypeRole::micro, juce::Justification::centred);
    g.setColour (colours.textTertiary);
    drawTrackedText (g, "SPRITE PENDING", label.withTrimmedTop (17.0f), TypeRole::micro, juce::Justification::centred);
}

//==============================================================================
// 8. Rivets over the lamps; their needles turn once per ambient cycle.
void HeroPainter::rivetBodies (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;
    // Most of the steel's colour is taken out, so the light and dark ends of the gradient read as
    // bare metal.
    const auto metal = colours.steel.withMultipliedSaturation (0.18f);

    for (auto centre : rivetCentres (v))
    {
        g.setColour (black (209));
        g.fillEllipse (circle (centre.translated (0.0f, 1.0f), 22.0f * u));

        const auto body = circle (centre, 20.0f * u);
        juce::ColourGradient fill (metal.withMultipliedBrightness (1.55f), centre.translated (-10.0f * u, -10.0f * u),
                                   metal.withMultipliedBrightness (0.48f), centre.translated (10.0f * u, 10.0f * u), false);
        fill.addColour (0.48, metal.withMultipliedBrightness (1.02f));
        g.setGradientFill (fill);
        g.fillEllipse (body);
        g.setColour (black (199));
        g.drawEllipse (body.reduced (0.5f), 1.0f);
    }
}

void HeroPainter::rivetNeedles (juce::Graphics& g, const Values& v) const
{
    // One step of 1/12 s moves the ambient phase by 1/36, so the needles turn by 10 degrees at a
    // time.
    const auto phi = v.ambientPhase * twoPi;
    g.setColour (scaledAlpha (ThemeManager::getInstance().color.ember300, 0.92f));

    // The needle runs from 2.5 to 7 units out, inside the rivet's radius of 10, and so needs
    // nothing redrawn around it.
    for (auto centre : rivetCentres (v))
        g.drawLine ({ Values::along (centre, 2.5f * u, phi), Values::along (centre, 7.0f * u, phi) }, 1.1f);
}

std::array<juce::Point<float>, 2> HeroPainter::rivetCentres (const Values& v)
{
    return { v.centre.translated (-192.0f * u, 18.0f * u), v.centre.translated (196.0f * u, 18.0f * u) };
}

//==============================================================================
// 9. Heat haze rising over the plate, and embers floating up from the mascot. The haze stays
//    well inside the disc; the embers rise to its edge and are clipped to it.
void HeroPainter::hazeAndEmbers (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;

    if (v.haze > 0.001f)
    {
        for (int j = 0; j < 5; ++j)
        {
            juce::Path strand;

            for (int m = 0; m < 13; ++m)
            {
                // Five strands 31 pixels apart, their points climbing 10 pixels at a time from
                // 73.8 below the centre to 46.2 above it. The shift of 0.62 from point to point
                // bends a strand into a wave, and the ambient phase makes that wave travel along
                // it.
                const juce::Point<float> p (v.origin.x + 40.0f + 31.0f * (float) j
                                                + 2.4f * std::sin (1.17f * (float) j + twoPi * v.ambientPhase + 0.62f * (float) m),
                                            v.centre.y + Values::discRadius - 34.0f - 10.0f * (float) m);

                if (m == 0)
                    strand.startNewSubPath (p);
                else
                    strand.lineTo (p);
            }

            // Strands 1 and 3 are about twice as strong as the others, 0.038 against 0.018.
            g.setColour (scaledAlpha (colours.edgeTop, (0.018f + 0.02f * (float) (j % 2)) * v.haze));
            g.strokePath (strand, juce::PathStrokeType (0.8f));
        }
    }

    if (v.embers > 0.001f)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (ellipsePath (square (v.origin.translated (1.0f, 1.0f), 213.625f)));
        // Fetched once and stretched for the three embers; their size and strength are applied
        // when drawing.
        const auto ember = AssetCache::getInstance().radialGlow (40, scaledAlpha (colours.textSecondary, 0.26f));

        for (int n = 0; n < 3; ++n)
        {
            // The embers share one path at different stages: at an ambient phase of 0.8 they stand
            // at 0.8, 0.14 and 0.48.
            const auto p = fraction (v.ambientPhase + 0.34f * (float) n);
            // The sine is 0 at both ends of the path, so an ember has faded out by the time it
            // jumps from the top back to the start.
            const auto opacity = 0.34f * v.embers * std::sin (pi * p);

            if (opacity <= 0.0f)
                continue;

            const auto width = 18.0f + 22.0f * p;
            // While rising 93 pixels an ember grows from 18 to 40 wide. It ends about 113 above
            // the centre, past the clip's radius of 106.8.
            const auto area = juce::Rectangle<float> (width, 0.72f * width)
                                  .withCentre ({ v.centre.x + 22.0f * std::sin (twoPi * p + (float) n),
                                                 v.centre.y + 18.0f * u - 28.0f - 93.0f * p });
            const juce::Graphics::ScopedSaveState emberState (g);
            g.setColour (withAlpha (juce::Colours::white, opacity));
            g.drawImage (ember, area, juce::RectanglePlacement::stretchToFit);
        }
    }
}

//==============================================================================
// 10-12. The shade over the lower half, the glass glint at the upper left and the rim glint.
void HeroPainter::lowerShade (juce::Graphics& g, const Values& v) const
{
    // Clear down to 16 pixels above the centre, then darker toward the disc's lower edge. Heat
    // lightens it from 0.24 to 0.175 so that the glow is not dulled.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, v.centre.x, v.centre.y - 16.0f,
                                             withAlpha (juce::Colours::black, 0.24f - 0.065f * v.energy),
                                             v.centre.x, v.centre.y + Values::discRadius, false));
    g.fillEllipse (square (v.origin.translated (1.0f, 1.0f), 213.625f));
}

void HeroPainter::glassGlint (juce::Graphics& g, const Values& v) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto e = v.energy;
    // Radial, around a point 130 units right of and 90 below the corner of the disc's square. It
    // fades out at the distance of the disc's centre, 86.25 pixels away.
    g.setGradientFill (juce::ColourGradient (withAlpha (colours.edgeTop.interpolatedWith (colours.ember300, 0.42f * e), 0.1f + 0.055f * e),
                                             v.origin.translated (56.0625f, 38.8125f),
                                             colours.edgeTop.withAlpha ((juce::uint8) 0), v.centre, true));
    g.fillEllipse (square (v.origin.translated (2.0f, 2.0f), 211.625f));
}

void HeroPainter::rimGlint (juce::Graphics& g, const Values& v) const
{
    g.setColour (scaledAlpha (ThemeManager::getInstance().color.edgeTop, 0.2f));
    // The radius is the disc's less 3. The arc goes clockwise from just past 6 o'clock to about 10
    // o'clock, up the left side.
    g.strokePath (arc (v.centre, 104.8125f, 204.0f, 304.0f), juce::PathStrokeType (1.0f));
}

//==============================================================================
// 13. The bezel, tinted by the heat, its rings, the value arc and its glowing tip.
void HeroPainter::bezelAndValue (juce::Graphics& g, const Values& v)
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto cx = v.centre.x, cy = v.centre.y;

    // Without the image there are no rings and no tint; the arc and the tip move out to a radius
    // of 118 and still show the value.
    if (! hasBezel())
    {
        valueArc (g, v, 118.0f, 5.0f, scaledAlpha (colours.steel, 0.3f));
        g.setColour (colours.textPrimary);
        g.fillEllipse (circle (Values::along (v.centre, 118.0f, v.angle), 9.0f));
        return;
    }

    const auto area = juce::Rectangle<float> (cx - 138.0f, cy - 138.0f, bezelSize, bezelSize);
    // Needed in both cases below: drawn as it is on a cold dial, and as the mask and base of the
    // tinted copy on a warm one.
    const auto& image = spriteFrame (bezel, bezelFrame, 0, area);
    const auto heat = v.heat;

    if (heat > 0.001f)
    {
        // The bezel with its tint laid over it, made once per heat.
        maskedGlow (bezelTint, image, "tint/" + bitsOf (heat), true, [&]
        {
            // The stops are fractions of 120 pixels from the centre: 0.7 lies at 84 and 0.87 at
            // 104.4.
            juce::ColourGradient brush (withAlpha (v.heatColour, 0.82f * heat), cx, cy,
                                        withAlpha (juce::Colour (0xffc9944b), 0.28f * heat), cx, cy - 120.0f, true);
            brush.addColour (0.7, withAlpha (v.heatColour, 0.76f * heat));
            brush.addColour (0.87, withAlpha (juce::Colour (0xffb64b2d), 0.54f * heat));
            return brush;
        }).draw (g);
    }
    else
    {
        image.draw (g);
    }

    // The corner of a square of 240 around the centre. An inset on both sides gives the sizes
    // below: 240 - 2 * 27.5 = 185, and 240 - 2 * 28.5 = 183.
    const juce::Point<float> q (cx - 120.0f, cy - 120.0f);
    g.setColour (scaledAlpha (colours.edgeTop, 0.54f));
    g.drawEllipse (square (q.translated (0.75f, 0.75f), 238.5f), 1.0f);
    g.setColour (black (224));
    g.drawEllipse (square (q.translated (27.5f, 27.5f), 185.0f), 1.4f);
    g.setColour (scaledAlpha (colours.edgeTop, 0.3f).interpolatedWith (v.heatColour, 0.88f * heat)
                     .withMultipliedAlpha (0.42f + 0.58f * heat));
    g.drawEllipse (square (q.translated (28.5f, 28.5f), 183.0f), 1.0f + 1.25f * heat);

    if (v.hot > 0.001f)
    {
        g.setColour (withAlpha (juce::Colour (0xffff4a1c), 0.34f * v.hot));
        g.drawEllipse (square (q.translated (30.1f, 30.1f), 179.8f), 3.2f);
    }

    valueArc (g, v, 93.0f, 6.0f, scaledAlpha (colours.canvas, 0.55f));

    const auto tip = Values::along (v.centre, 93.0f, v.angle);
    // Placed on whole logical pixels, up to a pixel off the round tip drawn over it. It needs no
    // kept image of its own, as it is drawn inside the glass run.
    drawGlowOnce (g, 26, juce::Colours::white.withAlpha ((juce::uint8) 140), { (int) tip.x - 13, (int) tip.y - 13 }, 1.0f);
    g.setColour (colours.ember300);
    g.fillEllipse (circle (tip, 10.0f));
}

void HeroPainter::valueArc (juce::Graphics& g, const Values& v, float radius, float width, juce::Colour track) const
{
    const juce::PathStrokeType stroke (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (track);
    g.strokePath (arc (v.centre, radius, -132.0f, 132.0f), stroke);

    // The stroke has round ends, so even an arc of almost no length would show as a dot at the
    // start of the track.
    if (v.intensity > 0.0005f)
    {
        g.setColour (ThemeManager::getInstance().color.ember400);
        // The angle comes in radians and is turned back to degrees for arc(). At an intensity of 1
        // it is 132 degrees, and the arc covers its track.
        g.strokePath (arc (v.centre, radius, -132.0f, juce::radiansToDegrees (v.angle)), stroke);
    }
}

//==============================================================================
// 14. The value under the dial.
void HeroPainter::valueTextLayer (juce::Graphics& g, const Values& v, const juce::String& valueText) const
{
    // A hero lower than 16 pixels gives the text its whole height. glassArea works out the same
    // strip.
    const auto strip = (float) juce::jmin (v.height, 16);
    g.setColour (ThemeManager::getInstance().color.ember400);
    drawTrackedText (g, valueText, { 0.0f, (float) v.height - strip, (float) v.width, strip }, TypeRole::value,
                     juce::Justification::centred);
}

} // namespace brulator::ui
