/*
 * Exercises the asset cache through its one shared instance: images, kept drawings, JSON, glows,
 * shadows and fonts are each requested, then requested again to see whether the same object comes
 * back. For juce::Image, == compares the shared pixel data and not the pixels, so equality here
 * means "not made twice" and inequality means "made anew". The instance outlives each test, so
 * entries left by an earlier test may still be there; a test that needs an empty start clears the
 * caches first. The last tests check what empties the cache: an explicit clear, and the end of the
 * last live processor.
 */
#include "core/PluginProcessor.h"
#include "ui/AssetCache.h"

#include <gtest/gtest.h>

using brulator::ui::AssetCache;

namespace
{
    AssetCache& cache() { return AssetCache::getInstance(); }

    // Builds a reference typeface straight from the embedded bytes, bypassing AssetCache::font, so
    // the tests have something independent to compare with. An unknown file name gives a null
    // pointer.
    juce::Typeface::Ptr embeddedFace (const char* fileName)
    {
        int size = 0;
        const auto* data = cache().resource (fileName, size);
        return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) size) : nullptr;
    }

    // Two fonts set the same face when they lay text out identically; style names alone prove
    // nothing, since an installed family may carry the same ones.
    float widthOf (const juce::Font& font)
    {
        // Wide and narrow letters are mixed so that different faces add up to different widths.
        // Width grows with font height, so only compare fonts of equal height.
        return font.getStringWidthFloat ("BRULE 0123 WIDE MMM iii");
    }

    // Returns the first family in list order that is installed, matching case exactly, or an empty
    // string when there is none. Callers must handle the empty result, as it depends on the
    // machine.
    juce::String installedFallback (const juce::StringArray& list)
    {
        const auto installed = juce::Font::findAllTypefaceNames();

        for (const auto& family : list)
            if (installed.contains (family, false))
                return family;

        return {};
    }
} // namespace

TEST (AssetCache, ImagesAreSharedAndFailuresAreRemembered)
{
    const auto first = cache().image ("chassis_grain.png");
    const auto second = cache().image ("chassis_grain.png");
    ASSERT_TRUE (first.isValid());
    EXPECT_TRUE (first == second) << "decoded twice";

    for (const char* notAnImage : { "missing.png", "tokens.json", "OFL.txt", "check.svg", "" })
    {
        // Asked twice on purpose: the second request must also fail, whatever the cache stored
        // after the first.
        EXPECT_FALSE (cache().image (notAnImage).isValid()) << notAnImage;
        EXPECT_FALSE (cache().image (notAnImage).isValid()) << notAnImage;
    }
}

TEST (AssetCache, KeptImagesAreSharedWhileHeldAndGoOnceLetGo)
{
    // Counts runs of the factory; a request served from the cache leaves it unchanged.
    int made = 0;
    const auto make = [&made]
    {
        ++made;
        return juce::Image (juce::Image::ARGB, 4, 4, true);
    };

    auto held = cache().kept ("test/held", make);
    EXPECT_TRUE (held == cache().kept ("test/held", make)) << "a second editor shares it";
    EXPECT_EQ (made, 1);

    // Let go, it goes when the next new image is made; one that lingers stays for its grace.
    held = {};
    // The count goes held 1, lingering 2, other 3, held again 4. The lingering image is let go
    // before the last two are made, and must survive both.
    auto lingering = cache().kept ("test/lingering", make, true);
    lingering = {};
    (void) cache().kept ("test/other", make);
    (void) cache().kept ("test/held", make);
    EXPECT_EQ (made, 4) << "made again once nobody held it";
    (void) cache().kept ("test/lingering", make, true);
    EXPECT_EQ (made, 4) << "a lingering one is still there";

    // Making one may ask for others (kept layers draw kept frames), which may look through what
    // is kept and drop what nobody holds: the one being made is not among it.
    const auto outer = cache().kept ("test/outer", [&]
    {
        // Re-enters kept() while the outer call is still running its factory. Every inner result
        // is dropped at once, so each is free to be swept when the next is made.
        for (int i = 0; i < 8; ++i)
            (void) cache().kept ("test/inner" + juce::String (i), make);

        return make();
    });
    EXPECT_TRUE (outer.isValid());
    EXPECT_TRUE (outer == cache().kept ("test/outer", make));
}

TEST (AssetCache, ImagesDecodedAheadAreTheImagesAskedFor)
{
    // Without this, an image left by an earlier test could answer the request and the decode ahead
    // would go untested.
    cache().clearCaches();
    cache().prefetch ("hero_bezel-v2.png");
    cache().prefetch ("hero_bezel-v2.png");   // once is enough
    cache().prefetch ("no_such_image.png");
    const auto ahead = cache().image ("hero_bezel-v2.png");
    ASSERT_TRUE (ahead.isValid());
    EXPECT_EQ (ahead.getWidth(), 1254);
    EXPECT_TRUE (ahead == cache().image ("hero_bezel-v2.png"));
    EXPECT_FALSE (cache().image ("no_such_image.png").isValid());

    // Emptied while a decode runs: it is waited for, and the next request decodes again.
    cache().prefetch ("gallix_brule_24.png");
    // Nothing forces the decode to be still running here, so the check below is on the outcome
    // alone and holds for either timing.
    cache().clearCaches();
    EXPECT_EQ (cache().image ("gallix_brule_24.png").getWidth(), 1536);
}

TEST (AssetCache, JsonParsesTheTokenFileAndNothingElse)
{
    const auto tokens = cache().json ("tokens.json");
    // Null for anything but a JSON object, so this also catches a parse that failed.
    ASSERT_NE (tokens.getDynamicObject(), nullptr);
    EXPECT_EQ (tokens["meta"]["lightSource"]["x"].toString(), "18%");

    for (const char* notJson : { "OFL.txt", "missing.json", "kelvarn-hex-bolt.png" })
        EXPECT_TRUE (cache().json (notJson).isVoid()) << notJson;
}

TEST (AssetCache, GlowSizesAreClampedAndKeyedByColour)
{
    const juce::Colour opaque (0xff102030), faint (0x0a102030);

    struct Case { int requested, expected; };
    // Sizes are held to 1..512: 2000 becomes 512, 0 and -40 become 1, and both limits pass
    // unchanged.
    for (const auto& c : { Case { 2000, 512 }, Case { 512, 512 }, Case { 64, 64 }, Case { 1, 1 }, Case { 0, 1 }, Case { -40, 1 } })
    {
        const auto glow = cache().radialGlow (c.requested, opaque);
        ASSERT_TRUE (glow.isValid()) << c.requested;
        EXPECT_EQ (glow.getWidth(), c.expected) << c.requested;
        EXPECT_EQ (glow.getHeight(), c.expected) << c.requested;
    }

    // The clamped size is what counts for sharing, so requests for 2000 and 512 get one image.
    EXPECT_TRUE (cache().radialGlow (2000, opaque) == cache().radialGlow (512, opaque));
    // These colours differ in alpha alone, so alpha has to be part of the key.
    EXPECT_FALSE (cache().radialGlow (64, opaque) == cache().radialGlow (64, faint));

    // Full colour in the middle, 42 % of its alpha near the 0.45 stop, nothing at the rim.
    const auto glow = cache().radialGlow (200, opaque);
    const auto centre = glow.getPixelAt (100, 100);
    EXPECT_NEAR (centre.getAlpha(), 255, 3);
    EXPECT_NEAR (centre.getRed(), 0x10, 2);
    EXPECT_NEAR (centre.getBlue(), 0x30, 2);
    // A 200 pixel glow has a radius of 100, so the 0.45 stop lies 45 pixels above the centre, at
    // (100, 55), where alpha should be about 107.
    EXPECT_NEAR (glow.getPixelAt (100, 100 - 45).getAlpha(), 0.42 * 255, 8);
    EXPECT_EQ (glow.getPixelAt (100, 0).getAlpha(), 0);
    // About 139 pixels from the centre, well outside the circle.
    EXPECT_EQ (glow.getPixelAt (2, 2).getAlpha(), 0);
}

TEST (AssetCache, PanelShadowsLeaveRoomAndFallBelowThePanel)
{
    const auto shadow = cache().panelShadow (280, 368, 24.0f);
    // The image adds 72 pixels on every side: 280 + 144 = 424 and 368 + 144 = 512.
    ASSERT_EQ (shadow.getWidth(), 424);
    ASSERT_EQ (shadow.getHeight(), 512);
    EXPECT_TRUE (shadow == cache().panelShadow (280, 368, 24.0f));
    EXPECT_FALSE (shadow == cache().panelShadow (280, 368, 12.0f));

    // Sizes below 1 count as 1, giving 1 + 144 = 145 each way and the same cached image as a 1 by
    // 1 panel.
    const auto tiny = cache().panelShadow (0, -5, 24.0f);
    EXPECT_EQ (tiny.getWidth(), 145);
    EXPECT_EQ (tiny.getHeight(), 145);
    EXPECT_TRUE (tiny == cache().panelShadow (1, 1, 24.0f));

    // The panel occupies (72, 72, 280, 368); its shadow is cast downwards.
    const int centreX = 72 + 140;
    EXPECT_GT (shadow.getPixelAt (centreX, 72 + 184).getAlpha(), 200);
    // Compares points 20 pixels outside the bottom and top edges, at y = 460 and y = 52; equal
    // alphas would mean a shadow with no downward offset.
    EXPECT_GT (shadow.getPixelAt (centreX, 72 + 368 + 20).getAlpha(), shadow.getPixelAt (centreX, 72 - 20).getAlpha());
    // The shadow must have faded out at the image's border, or it would end in a visible hard
    // edge.
    EXPECT_EQ (shadow.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (shadow.getPixelAt (centreX, 0).getAlpha(), 0);
    EXPECT_EQ (shadow.getPixelAt (0, shadow.getHeight() - 1).getAlpha(), 0);
}

TEST (AssetCache, FontsComeFromTheEmbeddedFaces)
{
    struct Case { int weight; const char* fileName; };
    // The weights sit at the band edges: 599 still takes Medium while 600 already takes SemiBold.
    const Case cases[] { { 100, "RobotoCondensed-Regular.ttf" }, { 400, "RobotoCondensed-Regular.ttf" },
                         { 500, "RobotoCondensed-Medium.ttf" },  { 599, "RobotoCondensed-Medium.ttf" },
                         { 600, "RobotoCondensed-SemiBold.ttf" }, { 700, "RobotoCondensed-SemiBold.ttf" },
                         { 800, "RobotoCondensed-Black.ttf" },   { 900, "RobotoCondensed-Black.ttf" } };

    for (const auto& c : cases)
    {
        const auto font = AssetCache::font ("Roboto Condensed", 13.0f, c.weight, "RobotoCondensed");
        const auto expected = juce::Font (embeddedFace (c.fileName)).withHeight (13.0f);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f) << c.weight;
        EXPECT_FLOAT_EQ (widthOf (font), widthOf (expected)) << c.weight;
        // Pointer equality across two heights shows that one loaded typeface serves both.
        EXPECT_EQ (font.getTypefacePtr(), AssetCache::font ("Roboto Condensed", 20.0f, c.weight, {}).getTypefacePtr())
            << "typeface loaded again at weight " << c.weight;
    }

    // Guards the width comparisons above: if two weights measured the same, a wrong face would go
    // unnoticed.
    EXPECT_NE (widthOf (AssetCache::font ("Roboto Condensed", 13.0f, 600, {})),
               widthOf (AssetCache::font ("Roboto Condensed", 13.0f, 900, {})));

    const auto mono = AssetCache::font ("Roboto Mono", 12.0f, 400, "RobotoMono");
    EXPECT_FLOAT_EQ (widthOf (mono), widthOf (juce::Font (embeddedFace ("RobotoMono-Regular.ttf")).withHeight (12.0f)));
}

TEST (AssetCache, MissingFacesFallBackToInstalledFamiliesThenThePrefixThenDefault)
{
    // Order matters in both lists: the first installed entry is the expected answer, so they must
    // follow the order in which font() tries families.
    const juce::StringArray monospace { "Roboto Mono", "Geist Mono", "SF Mono", "SFMono-Regular", "Menlo",
                                        "Cascadia Mono", "Consolas", "DejaVu Sans Mono", "Liberation Mono" };
    const juce::StringArray sans { "Roboto Condensed", "Roboto", "Inter", "SF Pro Display", "SF Pro Text", "Helvetica Neue",
                                   "Segoe UI Variable Display", "Segoe UI", "Ubuntu", "DejaVu Sans", "Liberation Sans" };

    // "mono" in any case picks the monospace list; there is no embedded face for these names.
    const auto monoFallback = installedFallback (monospace);
    const auto monoFont = AssetCache::font ("Nowhere mOnO", 12.0f, 400, {});
    EXPECT_EQ (monoFont.getTypefaceName(), monoFallback.isNotEmpty() ? monoFallback : juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (monoFont.getHeight(), 12.0f);

    // A medium mono face is not embedded either.
    const auto mediumMono = AssetCache::font ("Roboto Mono", 12.0f, 500, "RobotoMono");
    // Weight 500 does not settle for the embedded Regular mono face; it goes on to the installed
    // families.
    EXPECT_EQ (mediumMono.getTypefaceName(), monoFallback.isNotEmpty() ? monoFallback : juce::Font::getDefaultSansSerifFontName());

    // The prefix is the last resort before the default: only when no sans family is installed.
    const auto sansFallback = installedFallback (sans);
    const auto sansFont = AssetCache::font ("Nowhere Sans", 11.0f, 600, "RobotoCondensed");

    if (sansFallback.isNotEmpty())
    {
        EXPECT_EQ (sansFont.getTypefaceName(), sansFallback);
        // The weight carries over to the installed family as a style name, 600 becoming SemiBold.
        EXPECT_EQ (sansFont.getTypefaceStyle(), "SemiBold");
    }
    else
    {
        EXPECT_FLOAT_EQ (widthOf (sansFont), widthOf (juce::Font (embeddedFace ("RobotoCondensed-SemiBold.ttf")).withHeight (11.0f)));
    }

    EXPECT_FLOAT_EQ (sansFont.getHeight(), 11.0f);
}

TEST (AssetCache, ClearingDropsImagesButKeepsTypefaces)
{
    // These copies are held across the clear to keep the old data alive. Otherwise a new object
    // could land at a freed address and compare equal to the old one.
    const auto image = cache().image ("kelvarn-hex-bolt.png");
    const auto glow = cache().radialGlow (64, juce::Colours::orange);
    const auto shadow = cache().panelShadow (100, 60, 24.0f);
    const auto tokens = cache().json ("tokens.json");
    const auto face = AssetCache::font ("Roboto Condensed", 13.0f, 600, "RobotoCondensed").getTypefacePtr();

    cache().clearCaches();

    const auto again = cache().image ("kelvarn-hex-bolt.png");
    ASSERT_TRUE (again.isValid());
    EXPECT_FALSE (again == image) << "image was not decoded again";
    EXPECT_FALSE (cache().radialGlow (64, juce::Colours::orange) == glow);
    EXPECT_FALSE (cache().panelShadow (100, 60, 24.0f) == shadow);
    EXPECT_NE (cache().json ("tokens.json").getDynamicObject(), tokens.getDynamicObject());
    // The typeface must be the very same object, so fonts already handed out and later ones go on
    // sharing it.
    EXPECT_EQ (AssetCache::font ("Roboto Condensed", 13.0f, 600, "RobotoCondensed").getTypefacePtr(), face);
}

TEST (AssetCache, TheLastProcessorEmptiesTheCaches)
{
    auto first = std::make_unique<brulator::BrulatorProcessor>();
    auto second = std::make_unique<brulator::BrulatorProcessor>();
    // Needs a count of exactly two: a processor left alive elsewhere in the process would keep the
    // caches from being emptied below.
    ASSERT_EQ (brulator::BrulatorProcessor::getLiveInstanceCount(), 2);

    const auto image = cache().image ("wordmark.png");
    second.reset();
    EXPECT_TRUE (cache().image ("wordmark.png") == image) << "emptied while a processor lives";

    first.reset();
    // The live count has now dropped to zero, so this request has to decode again.
    EXPECT_FALSE (cache().image ("wordmark.png") == image);
}
