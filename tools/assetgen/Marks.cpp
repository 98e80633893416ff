/*
 * Paints two brand images, a square emblem and a wide two-word name, each onto a transparent ARGB
 * image. Both are laid out in fixed units, 112 by 112 and 190 by 44, and scaled to pixels by a
 * transform, so the layout numbers don't depend on the output size. Layers go down back to front,
 * with a shadow or glow before the shape it belongs to. The name is built as glyph outlines first,
 * because its fit, baseline and gradients come from the measured bounds of those paths.
 */
#include "Art.h"

namespace art
{

namespace
{
    const juce::Colour ember300 (0xffffc052), ember500 (0xffff6d24), danger (0xffc42b12);

    // The first corner lies at angle 0, straight right of the centre, so the hexagon has flat top
    // and bottom edges. The facets in paintLogo step their corners the same way, which is what
    // keeps the outline on their outer edges.
    juce::Path hexagon (juce::Point<float> centre, float radius)
    {
        juce::Path p;

        for (int i = 0; i < 6; ++i)
        {
            const auto a = pi / 3.0f * (float) i;
            const juce::Point<float> v (centre.x + radius * std::cos (a), centre.y + radius * std::sin (a));
            i == 0 ? p.startNewSubPath (v) : p.lineTo (v);
        }

        p.closeSubPath();
        return p;
    }

    // Text laid out glyph by glyph with extra advance, as the editor's labels are.
    juce::Path trackedText (const juce::Font& font, const juce::String& text, float x, float baseline, float tracking)
    {
        // Each character is placed as its own line of text, so the pen position x is advanced by
        // hand and pairs are not kerned. The tracking is also added after the last glyph, but it
        // leaves no trace in the path, whose bounds cover the outlines only.
        juce::GlyphArrangement glyphs;

        for (auto c : text)
        {
            const juce::String one = juce::String::charToString (c);
            glyphs.addLineOfText (font, one, x, baseline);
            x += font.getStringWidthFloat (one) + tracking;
        }

        juce::Path path;
        glyphs.createPath (path);
        return path;
    }

    juce::Image blurred (const juce::Image& source, float radius)
    {
        juce::Image out (juce::Image::ARGB, source.getWidth(), source.getHeight(), true);
        // The kernel needs an odd side to have a centre pixel, and it reaches two radii each way:
        // a radius of 3 gives 6 * 2 + 1 = 13.
        juce::ImageConvolutionKernel kernel (juce::roundToInt (radius * 2.0f) * 2 + 1);
        kernel.createGaussianBlur (radius);
        kernel.applyToImage (out, source, source.getBounds());
        return out;
    }
} // namespace

juce::Image paintLogo (int size)
{
    // The maker's mark: a hex bolt head on its washer, struck with an ember bolt.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) size / 112.0f));

    const juce::Point<float> c (56.0f, 56.0f);

    juce::ColourGradient washer (steel (0.78f), 16.0f, 10.0f, steel (0.2f), 96.0f, 104.0f, false);
    g.setGradientFill (washer);
    g.fillEllipse (4.0f, 4.0f, 104.0f, 104.0f);
    // The 1 unit stroke is inset by half its width, so its outer edge falls exactly on the
    // washer's edge at 4 and 108.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (4.5f, 4.5f, 103.0f, 103.0f, 1.0f);

    // Hex flanks: each facet shaded by how much it faces the light.
    const auto outer = 46.0f, inner = 37.0f;
    for (int i = 0; i < 6; ++i)
    {
        const auto a0 = pi / 3.0f * (float) i, a1 = pi / 3.0f * (float) (i + 1);
        const auto mid = (a0 + a1) * 0.5f;
        juce::Path facet;
        facet.startNewSubPath (c.x + outer * std::cos (a0), c.y + outer * std::sin (a0));
        facet.lineTo (c.x + outer * std::cos (a1), c.y + outer * std::sin (a1));
        facet.lineTo (c.x + inner * std::cos (a1), c.y + inner * std::sin (a1));
        facet.lineTo (c.x + inner * std::cos (a0), c.y + inner * std::sin (a0));
        facet.closeSubPath();

        // Light from the upper left: (-0.7, -0.7) in screen space.
        const auto lit = -(std::cos (mid) + std::sin (mid)) * 0.7071f;
        g.setColour (steel (0.46f + 0.34f * lit));
        g.fillPath (facet);
    }

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (hexagon (c, outer), juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered));

    // The turned top face.
    juce::ColourGradient top (steel (0.84f), 34.0f, 30.0f, steel (0.3f), 80.0f, 86.0f, true);
    top.addColour (0.55, steel (0.55f));
    g.setGradientFill (top);
    // The disc passes through the facets' inner corners at radius 37 and covers their straight
    // inner edges, which come as near as 32. It stays inside the hexagon's flats at 46 * cos (30
    // degrees) = 39.8, so a ring of facet remains visible all round.
    g.fillEllipse (c.x - inner, c.y - inner, inner * 2.0f, inner * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (c.x - inner, c.y - inner, inner * 2.0f, inner * 2.0f, 1.0f);

    juce::Path bolt;
    bolt.startNewSubPath (61.0f, 27.0f);
    bolt.lineTo (41.0f, 59.0f);
    bolt.lineTo (54.0f, 59.0f);
    bolt.lineTo (48.0f, 86.0f);
    bolt.lineTo (72.0f, 50.0f);
    bolt.lineTo (59.0f, 50.0f);
    bolt.lineTo (66.0f, 27.0f);
    bolt.closeSubPath();

    // The gradient reaches zero alpha at radius 34, the radius of the ellipse it fills, so the
    // glow has no visible rim.
    juce::ColourGradient glow (ember500.withAlpha (0.5f), c.x, c.y, ember500.withAlpha (0.0f), c.x + 34.0f, c.y, true);
    g.setGradientFill (glow);
    g.fillEllipse (c.x - 34.0f, c.y - 34.0f, 68.0f, 68.0f);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (bolt, juce::AffineTransform::translation (1.2f, 1.6f));
    juce::ColourGradient boltFill (ember300, 0.0f, 27.0f, danger, 0.0f, 86.0f, false);
    boltFill.addColour (0.5, ember500);
    g.setGradientFill (boltFill);
    g.fillPath (bolt);
    g.setColour (juce::Colour (0xff3a0e04));
    g.strokePath (bolt, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered));

    return image;
}

juce::Image paintWordmark (float scale, const juce::File& resources)
{
    const auto width = juce::roundToInt (190.0f * scale), height = juce::roundToInt (44.0f * scale);
    juce::Image image (juce::Image::ARGB, width, height, true);

    const auto black = loadTypeface (resources, "RobotoCondensed-Black.ttf");
    const auto semiBold = loadTypeface (resources, "RobotoCondensed-SemiBold.ttf");

    // Without both typefaces the result is a valid, fully transparent image of the normal size,
    // not a null one.
    if (black == nullptr || semiBold == nullptr)
        return image;

    const auto small = trackedText (juce::Font (semiBold).withHeight (11.0f), "THE", 0.0f, 0.0f, 2.2f);
    auto large = trackedText (juce::Font (black).withHeight (38.0f), "BRULATOR", 0.0f, 0.0f, 1.4f);

    // Fit the name into what is left beside THE.
    const auto smallBounds = small.getBounds();
    // Keeps 2 units of margin at each end and 7 between the words. Were THE 18 units wide, the
    // room would be 161 and the name would start at 27, so it ends at 188 at the latest. The
    // squeeze only narrows, and a name that already fits keeps its width.
    const auto room = 190.0f - 4.0f - smallBounds.getWidth() - 7.0f;
    const auto largeBounds = large.getBounds();
    const auto squeeze = juce::jmin (1.0f, room / largeBounds.getWidth());
    const auto nameX = 2.0f + smallBounds.getWidth() + 7.0f;
    const auto baseline = 22.0f + largeBounds.getHeight() * 0.5f;
    // The left edge is moved to x = 0 before the squeeze, since scaling works about the origin and
    // would otherwise shift the name as well as narrow it.
    large.applyTransform (juce::AffineTransform::translation (-largeBounds.getX(), 0.0f)
                              .scaled (squeeze, 1.0f)
                              .translated (nameX, baseline));
    // THE sits against the top of the capitals.
    auto thePath = small;
    // Reads the bounds of the name after its transform, so this has to follow the placement above.
    thePath.applyTransform (juce::AffineTransform::translation (2.0f - smallBounds.getX(),
                                                                large.getBounds().getY() - smallBounds.getY()));

    const auto toPixels = juce::AffineTransform::scale (scale);
    const auto nameBounds = large.getBounds();

    // Heat glow under the letters.
    {
        juce::Image glowSource (juce::Image::ARGB, width, height, true);
        juce::Graphics gg (glowSource);
        gg.setColour (ember500.withAlpha (0.75f));
        gg.fillPath (large, toPixels);
        // The glow is made at pixel size, so the blur radius is multiplied by scale to look alike
        // at every output size. It is then drawn through a Graphics without the unit transform,
        // which would scale it a second time.
        const auto glow = blurred (glowSource, 3.0f * scale);

        juce::Graphics g (image);
        g.setOpacity (0.7f);
        g.drawImageAt (glow, 0, 0);
    }

    juce::Graphics g (image);
    g.addTransform (toPixels);

    // A heat line under the name, brightest in its middle.
    juce::ColourGradient line (ember500.withAlpha (0.0f), nameBounds.getX(), 0.0f,
                               ember500.withAlpha (0.0f), nameBounds.getRight(), 0.0f, false);
    line.addColour (0.35, ember300.withAlpha (0.9f));
    g.setGradientFill (line);
    g.fillRect (juce::Rectangle<float> (nameBounds.getX(), baseline + 3.5f, nameBounds.getWidth(), 1.2f));

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillPath (large, juce::AffineTransform::translation (0.0f, 1.2f));

    // The gradient spans the measured height of the letters, so they run through the whole palette
    // whatever the font's metrics are.
    juce::ColourGradient fill (ember300, 0.0f, nameBounds.getY(), danger, 0.0f, nameBounds.getBottom(), false);
    fill.addColour (0.55, ember500);
    g.setGradientFill (fill);
    g.fillPath (large);

    g.setColour (juce::Colour (0xffc7b69e));
    g.fillPath (thePath);

    return image;
}

} // namespace art
