/*
 * Checks how tracked text is measured, placed, clipped and cached, then how two painted
 * decorations behave at their limits. The placement tests draw through a renderer that paints and
 * also records glyph origins, so positions are compared as numbers, while the clipping and
 * decoration tests compare pixels. Expected widths come from the theme's own fonts and tracking
 * values, so they follow a change of the tokens. The theme manager and the layout cache are shared
 * by the whole process: a test that changes a token puts it back, and the tests that count new
 * layouts clear the cache first.
 */
#include "PixelTestSupport.h"
#include "core/PluginProcessor.h"
#include "ui/Decorations.h"
#include "ui/TrackedText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace brulator;
using namespace brulator::ui;
using brulator::test::isBlank;

namespace
{
    constexpr TypeRole allRoles[] { TypeRole::preset, TypeRole::module, TypeRole::control, TypeRole::value, TypeRole::micro };

    struct DrawnGlyph
    {
        int glyph;
        float x;   // origin on the baseline
        float y;
    };

    // Renders for real, and notes where every glyph goes.
    struct GlyphRecorder : juce::LowLevelGraphicsSoftwareRenderer
    {
        explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            // mat02 and mat12 are the translation part of the transform, so they give the point
            // where the glyph's origin lands.
            glyphs.push_back ({ glyph, t.mat02, t.mat12 });
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
        }

        std::vector<DrawnGlyph> glyphs;
    };

    // The picture is thrown away and only the glyph list comes back, in drawing order, which the
    // tests index as text order. Areas passed in should lie inside the 400 x 100 image, since text
    // that the clip cannot reach is not drawn and so not recorded.
    std::vector<DrawnGlyph> draw (const juce::String& text, juce::Rectangle<float> area, TypeRole role,
                                  juce::Justification justification)
    {
        juce::Image image (juce::Image::ARGB, 400, 100, true);
        GlyphRecorder recorder (image);
        juce::Graphics g (recorder);
        g.setColour (juce::Colours::white);
        drawTrackedText (g, text, area, role, justification);
        return recorder.glyphs;
    }

    // Measures the character alone, so neither tracking nor kerning with a neighbour is included.
    // Callers pass upper case because that is what gets drawn.
    float advance (TypeRole role, const juce::String& character)
    {
        return ThemeManager::getInstance().font (role).getStringWidthFloat (character);
    }

    // Changes one role's tracking for the length of a test.
    struct TrackingOverride
    {
        // The old value is read in the initialiser list, before the body overwrites it. The
        // destructor then restores it even when a failed ASSERT leaves the test early.
        TrackingOverride (TypeRole r, float tracking)
            : role (r), saved (ThemeManager::getInstance().type[r].tracking)
        {
            ThemeManager::getInstance().type[role].tracking = tracking;
        }

        ~TrackingOverride() { ThemeManager::getInstance().type[role].tracking = saved; }

        TypeRole role;
        float saved;
    };

    // The image starts fully transparent, so a paint function that draws nothing gives a blank
    // picture.
    juce::Image render (std::function<void (juce::Graphics&)> paint)
    {
        juce::Image image (juce::Image::ARGB, 120, 120, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    // Walks the size of a, so both pictures must be equally large, as those from render() are.
    // Colours must match exactly, with no tolerance.
    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
} // namespace

TEST (TrackedText, WidthIsAdvancesPlusTrackingBetweenCharacters)
{
    for (auto role : allRoles)
    {
        const auto tracking = ThemeManager::getInstance().type[role].tracking;
        // With no tracking, the check for a missing trailing gap would prove nothing and the
        // strict comparison at the end of the loop could not hold.
        ASSERT_GT (tracking, 0.0f);

        EXPECT_FLOAT_EQ (trackedTextWidth ("", role), 0.0f);
        EXPECT_FLOAT_EQ (trackedTextWidth ("w", role), advance (role, "W")) << "no tracking after the last character";
        // Two characters have one gap: advances of 10 and 9 with a tracking of 2 would give 21,
        // not 23.
        EXPECT_FLOAT_EQ (trackedTextWidth ("wa", role), advance (role, "W") + advance (role, "A") + tracking);
        EXPECT_FLOAT_EQ (trackedTextWidth ("Mix", role), trackedTextWidth ("MIX", role));
        // Three characters have two gaps, so the tracked width must exceed the font's own width
        // for the same string.
        EXPECT_GT (trackedTextWidth ("MIX", role), ThemeManager::getInstance().font (role).getStringWidthFloat ("MIX"));
    }
}

TEST (TrackedText, GlyphsStepByTheirOwnAdvancePlusTracking)
{
    const auto role = TypeRole::module;
    const auto tracking = ThemeManager::getInstance().type[role].tracking;
    // Pairs such as AV and TA are ones a font would usually kern closer together. Here each step
    // has to depend on the left character alone.
    const auto glyphs = draw ("AVATAR", { 10, 10, 300, 40 }, role, juce::Justification::left);
    ASSERT_EQ (glyphs.size(), 6u);

    const juce::String text ("AVATAR");

    // Starts at 1 because a step is measured back to the previous glyph: for i = 1 it is the
    // advance of the first A plus one tracking.
    for (int i = 1; i < 6; ++i)
        EXPECT_NEAR (glyphs[(size_t) i].x - glyphs[(size_t) i - 1].x,
                     advance (role, text.substring (i - 1, i)) + tracking, 1.0e-3f) << i;
}

TEST (TrackedText, JustificationPlacesTheTrackedWidthAndTheBaseline)
{
    const juce::Rectangle<float> area { 20, 15, 240, 40 };

    for (auto role : allRoles)
    {
        const auto font = ThemeManager::getInstance().font (role);
        // Measured in mixed case but drawn below in lower case. Both become FOCUS, which is why
        // the last advance is that of an upper-case S.
        const auto width = trackedTextWidth ("Focus", role);
        const auto lastAdvance = advance (role, "S");

        struct Case { juce::Justification justification; float left; float baseline; };
        // For vertical centring, the block of ascent plus descent is centred, which puts the
        // baseline at centre + (ascent - descent) / 2. With an ascent of 9 and a descent of 3,
        // this area's centre of 35 gives a baseline of 38. Top alignment adds the ascent to the
        // top edge, and bottom alignment takes the descent off the bottom edge.
        const Case cases[] {
            { juce::Justification::centredLeft, area.getX(),
              area.getCentreY() + (font.getAscent() - font.getDescent()) * 0.5f },
            { juce::Justification::topRight, area.getRight() - width, area.getY() + font.getAscent() },
            { juce::Justification::centredBottom, area.getCentreX() - width * 0.5f, area.getBottom() - font.getDescent() },
            { juce::Justification::centred, area.getCentreX() - width * 0.5f,
              area.getCentreY() + (font.getAscent() - font.getDescent()) * 0.5f },
        };

        for (const auto& c : cases)
        {
            const auto glyphs = draw ("focus", area, role, c.justification);
            ASSERT_EQ (glyphs.size(), 5u);
            EXPECT_NEAR (glyphs.front().x, c.left, 1.0e-3f) << (int) role << " " << c.justification.getFlags();
            // The last glyph's own advance must end exactly at the tracked width. A gap counted
            // after it would leave right-aligned text short of the edge.
            EXPECT_NEAR (glyphs.back().x + lastAdvance, c.left + width, 1.0e-3f) << (int) role;

            for (const auto& glyph : glyphs)
                EXPECT_NEAR (glyph.y, c.baseline, 1.0e-3f) << (int) role << " " << c.justification.getFlags();
        }
    }
}

TEST (TrackedText, DrawsUpperCaseAndNothingForEmptyText)
{
    const juce::Rectangle<float> area { 0, 0, 300, 40 };
    const auto lower = draw ("gain", area, TypeRole::control, juce::Justification::centred);
    const auto upper = draw ("GAIN", area, TypeRole::control, juce::Justification::centred);

    // Must stop the test on a mismatch, because the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ (lower.size(), upper.size());

    for (size_t i = 0; i < lower.size(); ++i)
        EXPECT_EQ (lower[i].glyph, upper[i].glyph) << i;

    EXPECT_TRUE (draw ("", area, TypeRole::control, juce::Justification::centred).empty());
}

TEST (TrackedText, UntrackedRoleIsPlainSingleLineText)
{
    const TrackingOverride untracked (TypeRole::micro, 0.0f);
    const auto font = ThemeManager::getInstance().font (TypeRole::micro);

    // Without tracking the width has to equal the font's measurement of the whole string, not a
    // sum of single advances.
    EXPECT_FLOAT_EQ (trackedTextWidth ("wave", TypeRole::micro), font.getStringWidthFloat ("WAVE"));

    const juce::Rectangle<float> area { 10, 10, 200, 30 };
    const auto glyphs = draw ("wave", area, TypeRole::micro, juce::Justification::centredRight);
    ASSERT_EQ (glyphs.size(), 4u);
    // The right edge is x = 210. Half a pixel is allowed here, where the tracked tests allow a
    // thousandth.
    EXPECT_NEAR (glyphs.back().x + font.getStringWidthFloat ("E"), area.getRight(), 0.5f);
}

TEST (TrackedText, APartialRepaintDrawsEveryGlyphPixelInsideItsClip)
{
    // Text is skipped where a repaint's rectangles cannot reach it. Each edge of a text's ink,
    // taken alone as a thin clip, must come out as the whole text paints it; the text may run
    // out of a box too small for it. The same for a role drawn untracked.
    const juce::Rectangle<float> box { 60, 20, 24, 14 };
    // The clip is set before the text is drawn, so drawTrackedText can see it and decide what to
    // skip. Without a clip the full reference picture comes out.
    const auto paint = [&] (TypeRole role, juce::Justification justification, std::optional<juce::Rectangle<int>> clip)
    {
        juce::Image image (juce::Image::ARGB, 200, 60, true);
        juce::Graphics g (image);

        if (clip.has_value())
            g.reduceClipRegion (*clip);

        g.setColour (juce::Colours::white);
        drawTrackedText (g, "Wgj 10K", box, role, justification);
        return image;
    };

    for (const auto untracked : { false, true })
    {
        const auto role = TypeRole::micro;
        ASSERT_NE (ThemeManager::getInstance().type[role].tracking, 0.0f);
        // The argument is read before the constructor changes anything, so the tracked pass writes
        // the same value back. The override ends with each pass, so the assertion above finds the
        // real tracking again on the next one.
        const TrackingOverride plain (role, untracked ? 0.0f : ThemeManager::getInstance().type[role].tracking);

        for (const auto justification : { juce::Justification::centred, juce::Justification::centredLeft,
                                          juce::Justification::centredRight, juce::Justification::topLeft,
                                          juce::Justification::bottomRight })
        {
            const auto whole = paint (role, justification, std::nullopt);
            juce::Rectangle<int> ink;

            // Scans the whole image rather than the box, since the ink may run outside it. The
            // first inked pixel starts the bounds and later ones extend them.
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    if (whole.getPixelAt (x, y).getAlpha() != 0)
                        ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

            ASSERT_FALSE (ink.isEmpty());

            // Four strips, each one pixel thick: top, bottom, left and right. With ink on rows 20
            // to 33, getBottom() is 34, so withTop (33) leaves just row 33.
            for (const auto& edge : { ink.withHeight (1), ink.withTop (ink.getBottom() - 1), ink.withWidth (1),
                                      ink.withLeft (ink.getRight() - 1) })
            {
                const auto part = paint (role, justification, edge);
                // Only the strip is compared, because the clipped picture is empty elsewhere by
                // design.
                EXPECT_EQ (test::largestDifference (whole.getClippedImage (edge), part.getClippedImage (edge)), 0)
                    << untracked << " " << (int) justification << " " << edge.toString();
            }
        }
    }
}

TEST (TrackedText, TextARepaintCannotReachIsNeitherLaidOutNorDrawn)
{
    // A repaint rows away from the text looks nothing up; one beside a tracked text's ink, on
    // its rows, lays it out to learn its width but draws no glyph.
    const juce::Rectangle<float> box { 60, 20, 80, 14 };
    const auto role = TypeRole::micro;
    ASSERT_NE (ThemeManager::getInstance().type[role].tracking, 0.0f);

    // laidOut is the cache size expected after the draw. The box covers rows 20 to 33: rows 70 to
    // 79 and 0 to 4 miss it, while the last clip shares its rows but starts at x = 180, to the
    // right of the ink.
    for (const auto& [clip, laidOut] : { std::pair<juce::Rectangle<int>, size_t> { { 0, 70, 200, 10 }, 0u },
                                         { { 0, 0, 200, 5 }, 0u },
                                         { { 180, 20, 20, 14 }, 1u } })
    {
        // Cleared for each clip, so that the count belongs to this draw alone.
        clearTrackedTextCache();
        juce::Image image (juce::Image::ARGB, 200, 80, true);
        GlyphRecorder recorder (image);
        juce::Graphics g (recorder);
        g.reduceClipRegion (clip);
        g.setColour (juce::Colours::white);
        drawTrackedText (g, "Wgj 10K", box, role, juce::Justification::centredLeft);

        EXPECT_TRUE (recorder.glyphs.empty()) << clip.toString();
        EXPECT_EQ (trackedTextCache().size(), laidOut) << clip.toString();
    }

    clearTrackedTextCache();
}

TEST (TrackedText, CacheKeepsOneLayoutPerRoleAndText)
{
    clearTrackedTextCache();
    auto& cache = trackedTextCache();

    // Both spellings must end in one entry, so the text is looked up by its upper-case form.
    trackedTextWidth ("Frequency Target", TypeRole::module);
    trackedTextWidth ("FREQUENCY TARGET", TypeRole::module);
    EXPECT_EQ (cache.size(), 1u);

    // The role is part of the key: the same text in another role has its own font and tracking.
    trackedTextWidth ("Frequency Target", TypeRole::micro);
    EXPECT_EQ (cache.size(), 2u);

    // A new load of the tokens makes every layout stale.
    auto& generation = ThemeManager::getInstance().tokenGeneration;
    // Two layouts exist at this point. The next lookup has to drop both before storing its own, so
    // the size becomes 1 rather than 3.
    ++generation;
    trackedTextWidth ("Frequency Target", TypeRole::micro);
    EXPECT_EQ (cache.size(), 1u);
    // Puts the shared counter back for later tests. The clear that follows removes the layout made
    // under the raised number.
    --generation;

    clearTrackedTextCache();
    EXPECT_EQ (cache.size(), 0u);
}

TEST (TrackedText, LayoutHandedOutSurvivesAClear)
{
    // The returned handle must keep the layout alive after the cache lets go of its own. SURVIVOR
    // has eight letters, hence eight glyphs below.
    auto layout = trackedTextCache().getTrackedLayout ("SURVIVOR", TypeRole::preset);
    const auto width = layout->width;
    clearTrackedTextCache();

    EXPECT_FLOAT_EQ (layout->width, width);
    EXPECT_EQ (layout->glyphs.getNumGlyphs(), 8);

    // Another thread empties the cache while this one keeps drawing from it.
    std::atomic<bool> done { false };
    std::thread clearer ([&] { while (! done) clearTrackedTextCache(); });

    // Nothing is asserted in the loop. The test passes when the draws finish without a crash while
    // layouts vanish from the cache between and during them.
    for (int i = 0; i < 2000; ++i)
        draw ("Scatter Amount", { 0, 0, 300, 40 }, TypeRole::control, juce::Justification::centred);

    // Has to come before join(), or the clearing thread would never leave its loop.
    done = true;
    clearer.join();
}

TEST (TrackedText, LastProcessorEmptiesTheCache)
{
    // The processor below must be both the first and the last one alive, otherwise its end would
    // not be the one that empties the cache.
    ASSERT_EQ (BrulatorProcessor::getLiveInstanceCount(), 0);
    {
        BrulatorProcessor processor;
        trackedTextWidth ("Output", TypeRole::control);
        // Shows that the cache held something, so the zero afterwards comes from the processor's
        // end.
        EXPECT_GT (trackedTextCache().size(), 0u);
    }
    EXPECT_EQ (trackedTextCache().size(), 0u);
}

TEST (InsetDisplay, CornerIsAtMostHalfTheHeightAndEmptyAreasDrawNothing)
{
    // The height of 30 allows a corner of at most 15. Asking for 40 must therefore match 15
    // exactly, while 6 lies under the cap and has to look different.
    const auto capped = render ([] (auto& g) { drawInsetDisplay (g, { 10, 10, 90, 30 }, 40.0f); });
    const auto half = render ([] (auto& g) { drawInsetDisplay (g, { 10, 10, 90, 30 }, 15.0f); });
    const auto smaller = render ([] (auto& g) { drawInsetDisplay (g, { 10, 10, 90, 30 }, 6.0f); });

    EXPECT_FALSE (isBlank (capped));
    EXPECT_TRUE (sameImages (capped, half));
    EXPECT_FALSE (sameImages (capped, smaller));

    EXPECT_TRUE (isBlank (render ([] (auto& g) { drawInsetDisplay (g, { 10, 10, 90, 0 }, 6.0f); })));
    EXPECT_TRUE (isBlank (render ([] (auto& g) { drawInsetDisplay (g, { 10, 10, 0, 30 }, 6.0f); })));
}

TEST (FocusRing, AmountFadesTheRingAndIsCappedAtOne)
{
    // The ring's frame is (16, 16, 80, 80), its corners rounded by 20.
    const juce::Rectangle<float> area { 20, 20, 72, 72 };
    const auto ember = ThemeManager::getInstance().color.ember500;

    EXPECT_TRUE (isBlank (render ([&] (auto& g) { drawFocusRing (g, area, 0.0f); })));
    EXPECT_TRUE (isBlank (render ([&] (auto& g) { drawFocusRing (g, area, -1.0f); })));

    const auto full = render ([&] (auto& g) { drawFocusRing (g, area, 1.0f); });
    // Amounts above 1 are cut to 1, so 2 gives the same picture, pixel for pixel.
    EXPECT_TRUE (sameImages (full, render ([&] (auto& g) { drawFocusRing (g, area, 2.0f); })));

    // In the top-left bracket's bar along the top, clear of the other bar and of the halo.
    const auto bracket = full.getPixelAt (20, 17);
    EXPECT_EQ (bracket.getAlpha(), ember.withMultipliedAlpha (0.85f).getAlpha());
    // The image stores colours multiplied by their alpha, and reading them back rounds, hence a
    // tolerance of 2.
    EXPECT_NEAR ((int) bracket.getRed(), (int) ember.getRed(), 2);
    EXPECT_NEAR ((int) bracket.getGreen(), (int) ember.getGreen(), 2);

    // The halo's 1 px line straddles y = 16 half in each row: together half the brackets' strength.
    const auto halo = full.getPixelAt (56, 15).getAlpha() + full.getPixelAt (56, 16).getAlpha();
    EXPECT_NEAR (halo, ember.withMultipliedAlpha (0.425f).getAlpha(), 3);
}
