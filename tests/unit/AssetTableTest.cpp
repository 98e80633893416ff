/*
 * Compares the embedded assets with a hand-written table of file names, resource names and pixel
 * sizes, then looks inside the images, icons, fonts and licence text. Each table row is looked up
 * two ways, by resource name in BrulatorAssets and by file name in the shared AssetCache, and both
 * must lead to the same bytes. Row order matters, because the first test compares the rows index
 * by index with the generated lists. The later tests read through the cache alone, so they depend
 * on file names only.
 */
#include "ui/AssetCache.h"
#include "ui/BrulatorAssets.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using brulator::ui::AssetCache;

namespace
{
    // One expected asset. A width of 0 also makes the decoding test skip the row, so an image
    // entered without its size would go unchecked.
    struct Entry
    {
        const char* fileName;
        const char* resourceName;
        int width, height; // pixels of a PNG, 0 otherwise
    };

    // A new asset has to go in at the position the generated list gives it, since appending it
    // elsewhere shifts every later comparison. The "@2x" rows are exactly double their base image,
    // as with 190 x 44 and 380 x 88.
    const Entry table[] {
        { "kelvarn-hex-bolt.png", "kelvarnhexbolt_png", 112, 112 },
        { "wordmark.png", "wordmark_png", 190, 44 },
        { "wordmark@2x.png", "wordmark2x_png", 380, 88 },
        { "check.svg", "check_svg", 0, 0 },
        { "chevron.svg", "chevron_svg", 0, 0 },
        { "close.svg", "close_svg", 0, 0 },
        { "icon_chaos.svg", "icon_chaos_svg", 0, 0 },
        { "icon_destroy.svg", "icon_destroy_svg", 0, 0 },
        { "icon_dice.svg", "icon_dice_svg", 0, 0 },
        { "icon_motion.svg", "icon_motion_svg", 0, 0 },
        { "icon_simple.svg", "icon_simple_svg", 0, 0 },
        { "info.svg", "info_svg", 0, 0 },
        { "power.svg", "power_svg", 0, 0 },
        { "reset.svg", "reset_svg", 0, 0 },
        { "settings.svg", "settings_svg", 0, 0 },
        { "hero_bezel-v2.png", "hero_bezelv2_png", 1254, 1254 },
        { "hero_bezel.png", "hero_bezel_png", 320, 320 },
        { "hero_bezel@2x.png", "hero_bezel2x_png", 640, 640 },
        { "overlay_flame.png", "overlay_flame_png", 1280, 1280 },
        { "overlay_flame@2x.png", "overlay_flame2x_png", 2560, 2560 },
        { "overlay_ghost.png", "overlay_ghost_png", 1920, 1280 },
        { "overlay_ghost@2x.png", "overlay_ghost2x_png", 3840, 2560 },
        { "overlay_shimmer.png", "overlay_shimmer_png", 1280, 1280 },
        { "overlay_shimmer@2x.png", "overlay_shimmer2x_png", 2560, 2560 },
        { "overlay_smoke.png", "overlay_smoke_png", 1920, 1280 },
        { "overlay_smoke@2x.png", "overlay_smoke2x_png", 3840, 2560 },
        { "gallix_brule_24.png", "gallix_brule_24_png", 1536, 1024 },
        { "gallix_brule_24@2x.png", "gallix_brule_242x_png", 3072, 2048 },
        { "tokens.json", "tokens_json", 0, 0 },
        { "chassis_grain.png", "chassis_grain_png", 64, 64 },
        { "chassis_grain@2x.png", "chassis_grain2x_png", 128, 128 },
        { "RobotoCondensed-Regular.ttf", "RobotoCondensedRegular_ttf", 0, 0 },
        { "RobotoCondensed-Medium.ttf", "RobotoCondensedMedium_ttf", 0, 0 },
        { "RobotoCondensed-SemiBold.ttf", "RobotoCondensedSemiBold_ttf", 0, 0 },
        { "RobotoCondensed-Black.ttf", "RobotoCondensedBlack_ttf", 0, 0 },
        { "RobotoMono-Regular.ttf", "RobotoMonoRegular_ttf", 0, 0 },
        { "OFL.txt", "OFL_txt", 0, 0 },
    };

    // Returns an empty string for a missing resource, so callers fail on their own parse or
    // content checks. The size is passed on explicitly, so the conversion does not look for a
    // terminating zero.
    juce::String textOf (const char* fileName)
    {
        int size = 0;
        const auto* data = AssetCache::getInstance().resource (fileName, size);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }
} // namespace

TEST (AssetTable, HoldsEveryFileUnderItsNameInTableOrder)
{
    // Has to be fatal: the loop below indexes the generated arrays by the table's length and would
    // run past their end if they were shorter.
    ASSERT_EQ (BrulatorAssets::namedResourceListSize, (int) std::size (table));

    for (int i = 0; i < (int) std::size (table); ++i)
    {
        const auto& entry = table[i];
        SCOPED_TRACE (entry.fileName);

        EXPECT_STREQ (BrulatorAssets::namedResourceList[i], entry.resourceName);
        EXPECT_STREQ (BrulatorAssets::originalFilenames[i], entry.fileName);
        EXPECT_STREQ (BrulatorAssets::getNamedResourceOriginalFilename (entry.resourceName), entry.fileName);

        // Starting at -1 exposes a lookup that never writes its size: byName must end up above 0
        // and byFile must equal it.
        int byName = -1, byFile = -1;
        const auto* data = BrulatorAssets::getNamedResource (entry.resourceName, byName);
        ASSERT_NE (data, nullptr);
        EXPECT_GT (byName, 0);
        // Pointers are compared, not contents, so the cache must hand out the embedded bytes
        // themselves and not a copy.
        EXPECT_EQ (AssetCache::getInstance().resource (entry.fileName, byFile), data);
        EXPECT_EQ (byFile, byName);
    }

    int size = 0;
    EXPECT_EQ (BrulatorAssets::getNamedResource ("tokens_json", size), BrulatorAssets::tokens_json);
    // The exact byte count of tokens.json; an edit that changes the file's length needs a new
    // number here.
    EXPECT_EQ (size, 3535);
}

TEST (AssetTable, NullEmptyUnknownOrCollidingNamesFindNothing)
{
    // Same hash as "tokens_json": the last two characters trade 1 x 31 for 31 x 1.
    const char* colliding = "tokens_jspO";
    int generatedSize = 0;
    // From "on" to "pO", the p adds 1 x 31 and the O (79 against 110) takes 31 away. The raw
    // lookup accepts the wrong name, which proves the collision is real; if the hash ever changed,
    // the colliding case below would no longer test anything.
    ASSERT_NE (BrulatorAssetBytes::getNamedResource (colliding, generatedSize), nullptr) << "not a collision";

    // The cast gives the braced list a single element type, which a bare nullptr beside string
    // literals would prevent.
    for (const char* name : { (const char*) nullptr, "", "tokens.json", "TOKENS_JSON", "missing_png", colliding })
    {
        // Starts at a nonzero value, so the failed lookup has to write the 0 itself.
        int size = 123;
        EXPECT_EQ (BrulatorAssets::getNamedResource (name, size), nullptr) << (name ? name : "null");
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BrulatorAssets::getNamedResourceOriginalFilename (name), nullptr);
    }

    // File names match exactly: other case, the resource name, a trailing space or a folder prefix
    // must all miss.
    for (const char* fileName : { "Tokens.json", "tokens_json", "", "tokens.json ", "resources/tokens.json" })
    {
        int size = 123;
        EXPECT_EQ (AssetCache::getInstance().resource (fileName, size), nullptr) << fileName;
        EXPECT_EQ (size, 0);
    }
}

TEST (AssetTable, ImagesDecodeToTheirListedPixelSize)
{
    for (const auto& entry : table)
    {
        if (entry.width == 0)
            continue;

        const auto image = AssetCache::getInstance().image (entry.fileName);
        ASSERT_TRUE (image.isValid()) << entry.fileName;
        EXPECT_EQ (image.getWidth(), entry.width) << entry.fileName;
        EXPECT_EQ (image.getHeight(), entry.height) << entry.fileName;
        EXPECT_TRUE (image.hasAlphaChannel()) << entry.fileName;
    }
}

TEST (AssetTable, ArtIsTransparentWhereTheDialShowsThrough)
{
    auto& cache = AssetCache::getInstance();

    // The bezel ring is a mask with a clear centre and an opaque ring.
    const auto bezel = cache.image ("hero_bezel-v2.png");
    // In a 1254-pixel square 627 is the centre, and 627 - 490 = 137 is a point on the ring
    // straight above it.
    EXPECT_EQ (bezel.getPixelAt (627, 627).getAlpha(), 0);
    EXPECT_EQ (bezel.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (bezel.getPixelAt (627, 627 - 490).getAlpha(), 255);

    // Each mascot frame is an opaque figure on transparency, centred in its cell.
    const auto mascot = cache.image ("gallix_brule_24.png");
    for (int frame = 0; frame < 24; ++frame)
    {
        // The sheet of 1536 x 1024 holds 6 columns and 4 rows of 256-pixel cells. Frame 13, for
        // example, starts at x = 1 x 256 and y = 2 x 256 = 512.
        const auto x = (frame % 6) * 256, y = (frame / 6) * 256;
        EXPECT_EQ (mascot.getPixelAt (x + 2, y + 2).getAlpha(), 0) << frame;
        EXPECT_EQ (mascot.getPixelAt (x + 128, y + 130).getAlpha(), 255) << frame;
    }

    // The grain is tiled at full opacity: only faint specks.
    const auto grain = cache.image ("chassis_grain.png");
    int transparent = 0, strongest = 0;
    for (int y = 0; y < grain.getHeight(); ++y)
        for (int x = 0; x < grain.getWidth(); ++x)
        {
            const int alpha = grain.getPixelAt (x, y).getAlpha();
            transparent += alpha == 0 ? 1 : 0;
            strongest = std::max (strongest, alpha);
        }
    // More than 2048 of the 64 x 64 = 4096 pixels must be fully clear. An image that failed to
    // load fails here too, because 0 is not greater than 0.
    EXPECT_GT (transparent, grain.getWidth() * grain.getHeight() / 2);
    EXPECT_LT (strongest, 32);
}

TEST (AssetTable, IconsDrawVisibleStrokesInTheirStyles)
{
    const char* glassStyle[] { "check.svg", "chevron.svg", "close.svg", "info.svg", "power.svg", "reset.svg", "settings.svg" };
    const char* blueLines[] { "icon_chaos.svg", "icon_destroy.svg", "icon_motion.svg" };
    const char* white[] { "icon_dice.svg", "icon_simple.svg" };

    // Draws an icon at twice its 24-unit view box onto a cleared image, so a 1.7 stroke becomes
    // 3.4 pixels wide and has fully opaque pixels inside. The checks are non-fatal because a fatal
    // one cannot be used in a lambda that returns a value; a failed parse returns the blank image,
    // which the opaque pixel count then rejects.
    auto render = [] (const char* fileName)
    {
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        const auto xml = juce::parseXML (textOf (fileName));
        EXPECT_NE (xml, nullptr) << fileName;

        if (xml != nullptr)
        {
            EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 24 24") << fileName;

            if (const auto drawable = juce::Drawable::createFromSVG (*xml))
            {
                juce::Graphics g (image);
                drawable->drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
            }
        }

        return image;
    };

    // Opaque pixels of the one stroke colour (give or take the rounding where strokes overlap),
    // so the button's recolouring of pure white reaches them.
    auto expectStrokesIn = [&] (const char* fileName, juce::Colour colour)
    {
        const auto image = render (fileName);
        int opaque = 0;

        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() == 255)
                {
                    ++opaque;
                    EXPECT_NEAR (p.getRed(), colour.getRed(), 1) << fileName << " at " << x << "," << y;
                    EXPECT_NEAR (p.getGreen(), colour.getGreen(), 1) << fileName << " at " << x << "," << y;
                    EXPECT_NEAR (p.getBlue(), colour.getBlue(), 1) << fileName << " at " << x << "," << y;
                }

        // Without this minimum a blank icon would pass, as the colour checks run only on opaque
        // pixels.
        EXPECT_GT (opaque, 40) << fileName;
    };

    for (auto* name : glassStyle)
    {
        expectStrokesIn (name, juce::Colours::white);
        const auto text = textOf (name);
        // The ids leave no trace in the rendered pixels, so they are looked for in the SVG source.
        EXPECT_TRUE (text.contains ("id=\"glass\"") && text.contains ("id=\"glassHover\"")) << name;
    }

    for (auto* name : blueLines)
    {
        // Red 169, green 216 and blue 255, each allowed to be off by 1.
        expectStrokesIn (name, juce::Colour (0xffa9d8ff));
        EXPECT_TRUE (textOf (name).contains ("stroke-width=\"1.7\"")) << name;
    }

    for (auto* name : white)
        expectStrokesIn (name, juce::Colours::white);
}

TEST (AssetTable, FontsAreTheStaticFacesWithTheirLicence)
{
    struct Face { const char* fileName; const char* family; const char* style; };
    const Face faces[] { { "RobotoCondensed-Regular.ttf", "Roboto Condensed", "Regular" },
                         { "RobotoCondensed-Medium.ttf", "Roboto Condensed", "Medium" },
                         { "RobotoCondensed-SemiBold.ttf", "Roboto Condensed", "SemiBold" },
                         { "RobotoCondensed-Black.ttf", "Roboto Condensed", "Black" },
                         { "RobotoMono-Regular.ttf", "Roboto Mono", "Regular" } };

    for (const auto& face : faces)
    {
        int size = 0;
        const auto* data = AssetCache::getInstance().resource (face.fileName, size);
        ASSERT_NE (data, nullptr) << face.fileName;

        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr) << face.fileName;
        // Family and style are read from the font data itself, so a different face stored under
        // the right file name is caught.
        EXPECT_EQ (typeface->getName(), face.family) << face.fileName;
        EXPECT_EQ (typeface->getStyle(), face.style) << face.fileName;
    }

    const auto licence = textOf ("OFL.txt");
    EXPECT_TRUE (licence.contains ("SIL OPEN FONT LICENSE Version 1.1"));
    EXPECT_TRUE (licence.contains ("Roboto Mono"));
}
