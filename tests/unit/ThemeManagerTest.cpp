/*
 * Checks how a ThemeManager turns design-token JSON into colours, type, spacing, shadows and
 * motion. Two sources meet here: the shared instance, filled from the embedded tokens.json, and
 * stores built on the spot by fromText(), with defaults() as the store that read nothing. The
 * first two tests tie the file and the built-in values together, the next two feed hand-written
 * texts to the colour parser and the loader, and the last compares the font of each role with an
 * embedded font file. tokenGeneration, 0 or 1 here, tells whether a store has read a document.
 */
#include "ui/AssetCache.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

using brulator::ui::ColourRole;
using brulator::ui::ThemeManager;
using brulator::ui::TypeRole;

namespace
{
    // JSON::parse yields a void var for text it cannot parse, so broken input reaches the
    // constructor just as an absent document would.
    ThemeManager fromText (const char* json)
    {
        return ThemeManager (juce::JSON::parse (juce::String (json)));
    }

    // A store built from a void var holds nothing but built-in values. It is made once and
    // returned by reference, so tests can keep references to it for their whole length.
    const ThemeManager& defaults()
    {
        static const ThemeManager store { juce::var() };
        return store;
    }

    void expectSameShadow (const brulator::ui::ShadowLayer& a, const brulator::ui::ShadowLayer& b)
    {
        EXPECT_FLOAT_EQ (a.x, b.x);
        EXPECT_FLOAT_EQ (a.y, b.y);
        EXPECT_FLOAT_EQ (a.blur, b.blur);
        EXPECT_FLOAT_EQ (a.spread, b.spread);
        EXPECT_EQ (a.colour.getARGB(), b.colour.getARGB());
    }

    // The width of a fixed text serves as a fingerprint of the face: at equal height, different
    // typefaces normally set this mix of letters, digits and blanks to different widths.
    float widthOf (const juce::Font& font)
    {
        return font.getStringWidthFloat ("VALUE 12.5 dB");
    }

    // Builds the font straight from the bytes of the named resource, past ThemeManager and its
    // choice of face, so a wrong choice there cannot repeat itself in the expected value.
    juce::Font embedded (const char* fileName, float height)
    {
        int size = 0;
        const auto* data = brulator::ui::AssetCache::getInstance().resource (fileName, size);
        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)).withHeight (height);
    }
} // namespace

TEST (ThemeManager, BuiltInDefaultsAreTheTokenFile)
{
    const auto& theme = ThemeManager::getInstance();
    const auto& builtIn = defaults();
    // Generation 0 against 1 proves that the two stores have different origins. Without it, a
    // token file that failed to load would leave defaults on both sides and the comparisons below
    // would pass.
    EXPECT_EQ (builtIn.tokenGeneration, 0);
    EXPECT_EQ (theme.tokenGeneration, 1);

    // The cast relies on the roles being numbered from 0 without gaps; the index in the message is
    // the role's number.
    for (int i = 0; i < brulator::ui::numColourRoles; ++i)
        EXPECT_EQ (theme.color[(ColourRole) i].getARGB(), builtIn.color[(ColourRole) i].getARGB()) << "colour " << i;

    for (int i = 0; i < brulator::ui::numTypeRoles; ++i)
    {
        const auto& a = theme.type[(TypeRole) i];
        const auto& b = builtIn.type[(TypeRole) i];
        EXPECT_FLOAT_EQ (a.size, b.size) << i;
        EXPECT_EQ (a.weight, b.weight) << i;
        EXPECT_FLOAT_EQ (a.tracking, b.tracking) << i;
        EXPECT_FLOAT_EQ (a.lineHeight, b.lineHeight) << i;
        EXPECT_EQ (a.mono, b.mono) << i;
        // The line above would accept two stores that are wrong in the same way, so the flag is
        // also pinned to the value role alone.
        EXPECT_EQ (a.mono, (TypeRole) i == TypeRole::value) << i;
    }

    // Stops the test on unequal sizes, because the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ (theme.shadow.panel.size(), builtIn.shadow.panel.size());
    for (size_t i = 0; i < theme.shadow.panel.size(); ++i)
        expectSameShadow (theme.shadow.panel[i], builtIn.shadow.panel[i]);
    expectSameShadow (theme.shadow.activeGlow, builtIn.shadow.activeGlow);

    EXPECT_EQ (theme.meta.baseGrid, builtIn.meta.baseGrid);
    EXPECT_FLOAT_EQ (theme.meta.lightSource.x, builtIn.meta.lightSource.x);
    EXPECT_FLOAT_EQ (theme.meta.lightSource.y, builtIn.meta.lightSource.y);

    const int spaces[] { theme.space.step1, theme.space.step2, theme.space.step3, theme.space.step4, theme.space.step6, theme.space.step8 };
    const int builtInSpaces[] { builtIn.space.step1, builtIn.space.step2, builtIn.space.step3, builtIn.space.step4, builtIn.space.step6, builtIn.space.step8 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (spaces[i], builtInSpaces[i]) << i;

    EXPECT_FLOAT_EQ (theme.radius.panel, builtIn.radius.panel);
    EXPECT_FLOAT_EQ (theme.radius.button, builtIn.radius.button);
    EXPECT_FLOAT_EQ (theme.radius.meter, builtIn.radius.meter);
    EXPECT_FLOAT_EQ (theme.radius.pill, builtIn.radius.pill);

    EXPECT_DOUBLE_EQ (theme.motion.instant, builtIn.motion.instant);
    EXPECT_DOUBLE_EQ (theme.motion.hover, builtIn.motion.hover);
    EXPECT_DOUBLE_EQ (theme.motion.press, builtIn.motion.press);
    EXPECT_DOUBLE_EQ (theme.motion.settle, builtIn.motion.settle);
    EXPECT_DOUBLE_EQ (theme.motion.ambient, builtIn.motion.ambient);

    EXPECT_DOUBLE_EQ (theme.breathingPeriod, 4.8);
    EXPECT_DOUBLE_EQ (theme.meterAttack, 0.035);
    EXPECT_DOUBLE_EQ (theme.meterRelease, 0.42);
    EXPECT_DOUBLE_EQ (theme.meterHold, 1.2);
    EXPECT_DOUBLE_EQ (theme.meterFall, 0.6);
    EXPECT_FALSE (theme.reduceMotion);
}

TEST (ThemeManager, TheTokenFileCarriesEveryValueTheLoaderReads)
{
    // Equal defaults prove nothing if the file lacks a key: every key must be present in it.
    const auto tokens = brulator::ui::AssetCache::getInstance().json ("tokens.json");
    // Listed in the order of ColourRole, since the loop below uses one index for both name and
    // role. A new role needs its key at the same place here, or the names no longer line up.
    const char* colours[] { "canvas", "canvasRaised", "graphite900", "graphite800", "graphite700", "glass", "glassHover",
                            "edge", "edgeTop", "textPrimary", "textSecondary", "textTertiary", "ember300", "ember400",
                            "ember500", "steel", "purple", "warning", "danger", "disabled", "bakeliteDeep",
                            "bakeliteBase", "bakeliteLift", "ceramicFace", "ceramicShade", "controlWell" };

    for (int i = 0; i < brulator::ui::numColourRoles; ++i)
    {
        // Parses the file's own text directly. Going through a loaded store would hide a missing
        // key behind the built-in colour.
        const auto text = tokens["color"][colours[i]]["value"].toString();
        EXPECT_EQ (ThemeManager::parseColour (text).getARGB(), defaults().color[(ColourRole) i].getARGB()) << colours[i];
    }

    for (const char* role : { "preset", "module", "control", "value", "micro" })
        for (const char* field : { "size", "weight", "tracking", "lineHeight" })
            EXPECT_TRUE (tokens["type"].getDynamicObject()->getProperty (role).getDynamicObject()->hasProperty (field)) << role << "." << field;

    // From here on presence is enough, as the loaded values were already compared with the
    // built-in ones in the test before.
    for (const char* key : { "instant", "hover", "press", "settle", "ambient" })
        EXPECT_TRUE (tokens["motion"].getDynamicObject()->hasProperty (key)) << key;
    for (const char* key : { "1", "2", "3", "4", "6", "8" })
        EXPECT_TRUE (tokens["space"].getDynamicObject()->hasProperty (key)) << key;
    for (const char* key : { "panel", "button", "meter", "pill" })
        EXPECT_TRUE (tokens["radius"].getDynamicObject()->hasProperty (key)) << key;

    // Stored as text in percent. The loader divides by 100, so "18%" becomes 0.18, while a bare
    // 0.18 would become 0.0018.
    EXPECT_EQ (tokens["meta"]["lightSource"]["x"].toString(), "18%");
    EXPECT_EQ (tokens["meta"]["lightSource"]["y"].toString(), "8%");
    EXPECT_EQ (tokens["shadow"]["panel"].size(), 3);
    EXPECT_TRUE (tokens["shadow"]["activeGlow"].isObject());
}

TEST (ThemeManager, ColourTextsParseByTheAcceptedForms)
{
    struct Case { const char* text; juce::uint32 argb; };
    // Alpha is scaled by 255 and rounded: 0.96 gives 244.8, so 0xf5, and 0.5 gives 0x80. It is
    // held to 0..1, so 2 and inf are opaque, -1 and nan transparent. Channels are not clamped but
    // keep their low 8 bits: 300 - 256 = 44 = 0x2c. A channel takes its leading number, so "8px"
    // is 8 and "x9" is 0. Fewer than four parts give transparent black. Hex text is a plain
    // number, so "#FFF" is not widened and has alpha 0.
    const Case cases[] {
        { "  rgba(15,16,15,0.96) ", 0xf50f100f },
        { "rgba(0,0,0,.55)", 0x8c000000 },
        { "RGBA(1,2,3,1)", 0xff010203 },
        { "rgba(300,0,0,0.5)", 0x802c0000 },
        { "rgba( 7 , 8px, x9 , 2 )", 0xff070800 },
        { "rgba(1,,3,1)", 0xff010003 },
        { "rgba(1,2,3,-1)", 0x00010203 },
        { "rgba(1,2,3,nan)", 0x00010203 },
        { "rgba(1,2,3,inf)", 0xff010203 },
        { "rgba(1,2,3)", 0x00000000 },
        { "rgb(1,2,3)", 0x00000000 },
        { "red", 0x00000000 },
        { "", 0x00000000 },
        { "#FF6D24", 0xffff6d24 },
        { "#80FF6D24", 0x80ff6d24 },
        { "#FFF", 0x00000fff },
        { " #ff6d24 ", 0xffff6d24 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ThemeManager::parseColour (c.text).getARGB(), c.argb) << "'" << c.text << "'";
}

TEST (ThemeManager, MalformedOrUnusualTokensFollowTheReadingRules)
{
    struct Case
    {
        const char* json;
        // Looks at the fields its text touches and, in several cases, at a neighbour that must
        // keep its default.
        std::function<void (const ThemeManager&)> check;
    };

    const auto& d = defaults();
    // An absent key keeps its default. A present key is converted, so null, a list or an object
    // read as a number gives 0, and text gives its leading number. Durations are written in
    // milliseconds and held in seconds: 160 becomes 0.16.
    const Case cases[] {
        { R"j({"motion":{"hover":160}})j", [] (auto& t) { EXPECT_DOUBLE_EQ (t.motion.hover, 0.16); } },
        { R"j({"motion":{"press":120}})j", [&] (auto& t) { EXPECT_DOUBLE_EQ (t.motion.hover, d.motion.hover);
                                                         EXPECT_DOUBLE_EQ (t.motion.press, 0.12); } },
        { R"j({"motion":{"hover":null}})j", [] (auto& t) { EXPECT_DOUBLE_EQ (t.motion.hover, 0.0); } },
        { R"j({"motion":{"hover":"200ms"}})j", [] (auto& t) { EXPECT_DOUBLE_EQ (t.motion.hover, 0.2); } },
        { R"j({"meta":{"lightSource":{"x":"25%"}}})j", [] (auto& t) { EXPECT_FLOAT_EQ (t.meta.lightSource.x, 0.25f);
                                                                    EXPECT_FLOAT_EQ (t.meta.lightSource.y, 0.08f); } },
        { R"j({"meta":{"lightSource":{"x":"","y":"50%"}}})j", [] (auto& t) { EXPECT_FLOAT_EQ (t.meta.lightSource.x, 0.18f);
                                                                           EXPECT_FLOAT_EQ (t.meta.lightSource.y, 0.5f); } },
        { R"j({"meta":{"lightSource":{"x":0.18}}})j", [] (auto& t) { EXPECT_FLOAT_EQ (t.meta.lightSource.x, 0.0018f); } },
        { R"j({"meta":{"lightSource":"18%","baseGrid":"12"}})j", [] (auto& t) { EXPECT_FLOAT_EQ (t.meta.lightSource.x, 0.18f);
                                                                              // A lightSource that is text instead of an object is
                                                                              // passed over, so x stays 0.18, while the "12"
                                                                              // beside it is still read.
                                                                              EXPECT_EQ (t.meta.baseGrid, 12); } },
        { R"j({"color":{"ember500":{"value":"rgba(0,0,0,0)"}}})j", [] (auto& t) { EXPECT_EQ (t.color.ember500.getARGB(), 0u); } },
        { R"j({"color":{"ember500":{"value":"#00FFFFFF"}}})j", [&] (auto& t) { EXPECT_EQ (t.color.ember500, d.color.ember500); } },
        { R"j({"color":{"ember500":{"value":"red"},"canvas":{"value":"#010203"}}})j",
          [&] (auto& t) { EXPECT_EQ (t.color.ember500, d.color.ember500);
                          // An unusable colour falls back alone and the next key is still read.
                          // The two cases before show that transparent black survives when written
                          // as rgba(), whereas a transparent hex colour gives way to the default.
                          EXPECT_EQ (t.color.canvas.getARGB(), 0xff010203u); } },
        { R"j({"color":{"ember500":"#010203","steel":{"value":7}}})j",
          [&] (auto& t) { EXPECT_EQ (t.color.ember500, d.color.ember500);
                          // A colour has to be an object whose value is text; a bare string or the
                          // number 7 keeps the default.
                          EXPECT_EQ (t.color.steel, d.color.steel); } },
        { R"j({"radius":{"panel":"12px","pill":[1]}})j", [&] (auto& t) { EXPECT_FLOAT_EQ (t.radius.panel, 12.0f);
                                                                       EXPECT_FLOAT_EQ (t.radius.pill, 0.0f);
                                                                       EXPECT_FLOAT_EQ (t.radius.button, d.radius.button); } },
        { R"j({"space":{"1":10,"8":{}}})j", [] (auto& t) { EXPECT_EQ (t.space.step1, 10);
                                                         EXPECT_EQ (t.space.step8, 0);
                                                         EXPECT_EQ (t.space.step2, 16); } },
        { R"j({"type":{"module":{"size":null,"weight":"700"},"value":{"size":14}}})j",
          [] (auto& t) { EXPECT_FLOAT_EQ (t.type.module.size, 0.0f);
                         EXPECT_EQ (t.type.module.weight, 700);
                         EXPECT_FLOAT_EQ (t.type.module.tracking, 1.3f);
                         EXPECT_FLOAT_EQ (t.type.value.size, 14.0f);
                         // The flag comes with the role and survives a new size for it.
                         EXPECT_TRUE (t.type.value.mono);
                         EXPECT_FALSE (t.type.module.mono); } },
        { R"j({"shadow":{"panel":[]}})j", [&] (auto& t) { EXPECT_EQ (t.shadow.panel.size(), d.shadow.panel.size()); } },
        { R"j({"shadow":{"panel":["layer"]}})j", [&] (auto& t) { EXPECT_EQ (t.shadow.panel.size(), d.shadow.panel.size()); } },
        { R"j({"shadow":{"panel":[5,{"y":4}]}})j", [] (auto& t) {
              // The 5 is not an object and is dropped, which leaves one layer. That layer replaces
              // the built-in list, and its missing fields are 0 and transparent. With no usable
              // layer, as in the two cases above, the built-in list stays.
              ASSERT_EQ (t.shadow.panel.size(), 1u);
              expectSameShadow (t.shadow.panel[0], { 0.0f, 4.0f, 0.0f, 0.0f, juce::Colour() }); } },
        { R"j({"shadow":{"activeGlow":{"blur":"8","color":"rgba(255,0,0,0.5)"}}})j", [] (auto& t) {
              expectSameShadow (t.shadow.activeGlow, { 0.0f, 0.0f, 8.0f, 0.0f, juce::Colour (0x80ff0000) }); } },
    };

    for (const auto& c : cases)
    {
        // The checks fail inside lambdas that do not know their case, so this trace is what names
        // the JSON text.
        SCOPED_TRACE (c.json);
        const auto theme = fromText (c.json);
        // An object counts as a read document even if none of its values could be used.
        EXPECT_EQ (theme.tokenGeneration, 1);
        c.check (theme);
    }

    // A document that is not an object is not read at all.
    for (const char* notAnObject : { "not json {", "42", "\"text\"", "[1, 2]", "null", "" })
    {
        const auto theme = fromText (notAnObject);
        EXPECT_EQ (theme.tokenGeneration, 0) << notAnObject;
        EXPECT_EQ (theme.color.ember500, d.color.ember500) << notAnObject;
        EXPECT_DOUBLE_EQ (theme.motion.hover, d.motion.hover) << notAnObject;
        EXPECT_TRUE (theme.type.value.mono) << notAnObject;
    }
}

TEST (ThemeManager, RolesUseTheEmbeddedFaces)
{
    const auto& theme = ThemeManager::getInstance();

    struct Case { TypeRole role; const char* fileName; float height; };
    const Case cases[] {
        { TypeRole::preset, "RobotoCondensed-Black.ttf", 22.0f },
        { TypeRole::module, "RobotoCondensed-SemiBold.ttf", 13.0f },
        { TypeRole::control, "RobotoCondensed-SemiBold.ttf", 11.0f },
        { TypeRole::value, "RobotoMono-Regular.ttf", 12.0f }, // weight 500, but the mono face is regular
        { TypeRole::micro, "RobotoCondensed-SemiBold.ttf", 10.0f },
    };

    for (const auto& c : cases)
    {
        // A fallback face could have the right height too, so the width must also match the
        // embedded file.
        const auto font = theme.font (c.role);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << (int) c.role;
        EXPECT_FLOAT_EQ (widthOf (font), widthOf (embedded (c.fileName, c.height))) << (int) c.role;
    }
}
