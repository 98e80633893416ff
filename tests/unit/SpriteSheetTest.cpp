/*
 * Draws frames of sprite sheets into transparent images and compares them with the cells of the
 * sheets, with other drawings or with nothing at all. Each sheet names an image, its cell size,
 * its grid and its frame count. Drawing limits the frame index, picks the normal image or its
 * "@2x" twin by the drawn scale, and fits the cell into the target area. The images come from the
 * shared asset cache, which the tests also read directly for their expected results.
 */
#include "PixelTestSupport.h"
#include "ui/AssetCache.h"
#include "ui/SpriteSheet.h"

#include <gtest/gtest.h>

using brulator::ui::AssetCache;
using brulator::ui::SpriteSheet;
using brulator::test::isBlank;
using brulator::test::largestDifference;

namespace
{
    // Cells of 256 x 256 in 6 columns and 4 rows, all 24 of them frames.
    const SpriteSheet mascot { "gallix_brule_24.png", 256, 256, 6, 4, 24 };

    juce::Image render (const SpriteSheet& sheet, int width, int height, int frame, juce::Rectangle<float> area,
                        float opacity = 1.0f, bool fillAlpha = false, juce::Colour brush = juce::Colours::black)
    {
        // Cleared to transparent, so pixels the sheet doesn't touch keep alpha 0. The blank checks
        // and the edge search rely on that.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (brush);
        sheet.drawFrameInternal (g, frame, area, opacity, fillAlpha);
        return image;
    }
} // namespace

TEST (SpriteSheet, FramesAreCutFromTheirCellAtBothDensities)
{
    const auto normal = AssetCache::getInstance().image ("gallix_brule_24.png");
    const auto dense = AssetCache::getInstance().image ("gallix_brule_24@2x.png");
    ASSERT_TRUE (normal.isValid() && dense.isValid());

    struct Case { int requested, drawn; };
    // Frames run row by row: 11 is the last cell of the second row and 12 the first of the third.
    // Indices outside the sheet clamp and don't wrap, so 100 gives 23, not 100 % 24 = 4.
    const Case cases[] { { 0, 0 }, { 7, 7 }, { 11, 11 }, { 12, 12 }, { 23, 23 }, { -3, 0 }, { 100, 23 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);

        // One image pixel per output pixel: the drawn frame is exactly its cell.
        const auto column = c.drawn % 6, row = c.drawn / 6;
        const auto atOne = render (mascot, 256, 256, c.requested, { 0.0f, 0.0f, 256.0f, 256.0f });
        EXPECT_LE (largestDifference (atOne, normal.getClippedImage ({ column * 256, row * 256, 256, 256 })), 1);

        // 512 px for a 256 px cell is a scale of 2, which selects the dense image.
        const auto atTwo = render (mascot, 512, 512, c.requested, { 0.0f, 0.0f, 512.0f, 512.0f });
        EXPECT_LE (largestDifference (atTwo, dense.getClippedImage ({ column * 512, row * 512, 512, 512 })), 1);
    }
}

TEST (SpriteSheet, TheDenseTwinIsUsedAboveOneAndAQuarter)
{
    auto& cache = AssetCache::getInstance();
    // Comparing two juce::Image objects tests whether they share the same pixel data, so this
    // shows which cached image was returned, not just one that looks alike.
    EXPECT_TRUE (mascot.resolveImage (1.0f) == cache.image ("gallix_brule_24.png"));
    // The limit itself still belongs to the normal image.
    EXPECT_TRUE (mascot.resolveImage (1.25f) == cache.image ("gallix_brule_24.png"));
    EXPECT_TRUE (mascot.resolveImage (1.2501f) == cache.image ("gallix_brule_24@2x.png"));

    // The bezel has no twin: the normal image serves every scale.
    const SpriteSheet bezel { "hero_bezel-v2.png", 240, 240, 1, 1, 1 };
    EXPECT_TRUE (bezel.resolveImage (3.0f) == cache.image ("hero_bezel-v2.png"));

    EXPECT_FALSE (SpriteSheet {}.resolveImage (2.0f).isValid());
    EXPECT_FALSE ((SpriteSheet { "missing.png", 10, 10, 1, 1, 1 }.resolveImage (2.0f).isValid()));

    // Through drawing: an area 320 wide stays on the normal image, 321 takes the twin. Scaled
    // down to a tiny area both look alike, so compare against each density drawn directly.
    const auto at320 = render (mascot, 320, 320, 5, { 0.0f, 0.0f, 320.0f, 320.0f });
    const auto at321 = render (mascot, 321, 321, 5, { 0.0f, 0.0f, 321.0f, 321.0f });
    const SpriteSheet normalOnly { "gallix_brule_24.png", 0, 0, 6, 4, 24 }; // scale 1: never the twin
    // Names the dense file as its own normal image, so the expected drawing doesn't depend on the
    // choice under test.
    const SpriteSheet denseOnly { "gallix_brule_24@2x.png", 0, 0, 6, 4, 24 };
    EXPECT_EQ (largestDifference (at320, render (normalOnly, 320, 320, 5, { 0.0f, 0.0f, 320.0f, 320.0f })), 0);
    EXPECT_EQ (largestDifference (at321, render (denseOnly, 321, 321, 5, { 0.0f, 0.0f, 321.0f, 321.0f })), 0);
}

TEST (SpriteSheet, FramesAreFittedAndCentred)
{
    // 256 x 256 cells into 300 x 200: 200 x 200 with 50 px on either side.
    const auto wide = render (mascot, 300, 200, 23, { 0.0f, 0.0f, 300.0f, 200.0f });
    const auto placed = render (mascot, 300, 200, 23, { 50.0f, 0.0f, 200.0f, 200.0f });
    EXPECT_EQ (largestDifference (wide, placed), 0);

    // Both start outside the image, so the first visible pixel sets them.
    int left = 300, right = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (wide.getPixelAt (x, y).getAlpha() != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }

    EXPECT_GE (left, 50);
    EXPECT_LT (right, 250);
}

TEST (SpriteSheet, OpacityGatesOrFadesAndTheMaskTakesTheBrush)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 128.0f, 128.0f };
    const auto full = render (mascot, 128, 128, 12, area, 1.0f);

    EXPECT_TRUE (isBlank (render (mascot, 128, 128, 12, area, 0.0f)));
    EXPECT_TRUE (isBlank (render (mascot, 128, 128, 12, area, -1.0f)));
    // Opacity above 1 counts as 1.
    EXPECT_EQ (largestDifference (render (mascot, 128, 128, 12, area, 1.7f), full), 0);

    const auto half = render (mascot, 128, 128, 12, area, 0.5f);
    // This pixel is opaque in the full drawing, so half opacity gives about 127.5.
    EXPECT_NEAR (half.getPixelAt (64, 66).getAlpha(), 128, 2);

    // Fill-alpha mode: the brush's colour through the frame's alpha; opacity only gates.
    const juce::Colour brush (0xff20c040);
    const auto masked = render (mascot, 128, 128, 12, area, 0.3f, true, brush);
    // 0.3 and 1 must match exactly: in this mode opacity decides whether to draw, not how
    // strongly.
    EXPECT_EQ (largestDifference (masked, render (mascot, 128, 128, 12, area, 1.0f, true, brush)), 0);

    for (int y = 0; y < 128; y += 3)
        for (int x = 0; x < 128; x += 3)
        {
            const auto p = masked.getPixelAt (x, y);
            EXPECT_NEAR (p.getAlpha(), full.getPixelAt (x, y).getAlpha(), 1) << x << "," << y;

            // JUCE keeps ARGB pixels multiplied by their alpha, so a translucent colour read back
            // can be off by rounding. Exact colours are compared only where the pixel is opaque.
            if (p.getAlpha() == 255)
            {
                EXPECT_EQ (p.getARGB(), brush.getARGB()) << x << "," << y;
            }
        }
}

TEST (SpriteSheet, SheetsWithoutFramesOrImagesDrawNothing)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 64.0f, 64.0f };

    EXPECT_TRUE (isBlank (render ({}, 64, 64, 0, area)));
    // With a frame count of 0 there is no frame to clamp to, so even index 0 must draw nothing,
    // though the image exists.
    EXPECT_TRUE (isBlank (render ({ "gallix_brule_24.png", 256, 256, 6, 4, 0 }, 64, 64, 0, area)));
    EXPECT_TRUE (isBlank (render ({ "missing.png", 256, 256, 6, 4, 24 }, 64, 64, 0, area)));
    // An area with a zero or negative side has no size to fit the cell into and leaves the image
    // untouched.
    EXPECT_TRUE (isBlank (render (mascot, 64, 64, 3, { 0.0f, 0.0f, 0.0f, 64.0f })));
    EXPECT_TRUE (isBlank (render (mascot, 64, 64, 3, { 0.0f, 0.0f, 64.0f, -4.0f })));

    // Grid sizes below one count as one: the whole image is the only cell.
    const SpriteSheet bezel { "hero_bezel-v2.png", 240, 240, 0, -2, 1 };
    // Both the 0 columns and the -2 rows become 1, which also keeps the grid arithmetic from
    // dividing by zero.
    EXPECT_FALSE (isBlank (render (bezel, 64, 64, 0, area)));
}
