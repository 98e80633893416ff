#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace brulator::ui
{

// The colours of the design tokens, in the order of the token file's colour table.
enum class ColourRole
{
    canvas, canvasRaised, graphite900, graphite800, graphite700, glass, glassHover, edge, edgeTop,
    textPrimary, textSecondary, textTertiary, ember300, ember400, ember500, steel, purple, warning,
    danger, disabled, bakeliteDeep, bakeliteBase, bakeliteLift, ceramicFace, ceramicShade, controlWell
};

constexpr int numColourRoles = 26;

// The five text roles every label is drawn in.
enum class TypeRole { preset, module, control, value, micro };

constexpr int numTypeRoles = 5;

struct TypeSpec
{
    float size = 0.0f;       // font height, logical pixels
    int weight = 400;        // 100..900
    float tracking = 0.0f;   // extra advance after each character, logical pixels
    float lineHeight = 0.0f;
    bool mono = false;       // drawn in the monospace family
};

struct ShadowLayer
{
    float x = 0.0f, y = 0.0f, blur = 0.0f, spread = 0.0f;
    juce::Colour colour;
};

// The process-wide store of design tokens. Values are named by their token path:
// theme.color.ember500, theme.type.value, theme.motion.hover, theme.radius.panel. The built-in
// defaults are the values of the embedded "tokens.json"; loading it overwrites each default the
// file gives in an accepted form. Times are seconds, lengths logical pixels.
class ThemeManager
{
public:
    static ThemeManager& getInstance();

    // Defaults, then the embedded token file.
    ThemeManager();

    // Defaults, then the given parsed token document (a void value leaves the defaults).
    explicit ThemeManager (const juce::var& tokens);

    // Reads the embedded token file into the store.
    void loadTokens();

    // Reads a parsed token document: nothing unless its root is an object; a member that is
    // absent keeps its value, one that is present is converted whatever its type (null reads 0).
    void loadTokens (const juce::var& tokens);

    // "#RRGGBB", "#AARRGGBB" and "rgba(r, g, b, a)"; anything else is transparent black.
    static juce::Colour parseColour (const juce::String& text);

    // The font of a role: Roboto Condensed at the role's weight, or Roboto Mono regular for the
    // monospace role; the role's size is the font's height.
    juce::Font font (TypeRole role) const;

    struct Colours
    {
        juce::Colour canvas { 0xff10110f }, canvasRaised { 0xff1b1c19 };
        juce::Colour graphite900 { 0xff050606 }, graphite800 { 0xff111210 }, graphite700 { 0xff2b2b26 };
        juce::Colour glass { 0xf50f100f }, glassHover { 0xfa1f1f1c };
        juce::Colour edge { 0x38beb09a }, edgeTop { 0x6bf6e5ca };
        juce::Colour textPrimary { 0xffeaddc9 }, textSecondary { 0xffc7b69e }, textTertiary { 0xffa09280 };
        juce::Colour ember300 { 0xffffc052 }, ember400 { 0xffff8a3d }, ember500 { 0xffff6d24 };
        juce::Colour steel { 0xff8e8477 }, purple { 0xff8b5cf6 }, warning { 0xffffc247 };
        juce::Colour danger { 0xffc42b12 }, disabled { 0xff34322d };
        juce::Colour bakeliteDeep { 0xff040505 }, bakeliteBase { 0xff151613 }, bakeliteLift { 0xff3a3a34 };
        juce::Colour ceramicFace { 0xffddcaa8 }, ceramicShade { 0xff8c7453 }, controlWell { 0xff020303 };

        juce::Colour& operator[] (ColourRole role);
        const juce::Colour& operator[] (ColourRole role) const;
    };

    struct Types
    {
        TypeSpec preset { 22.0f, 900, 2.2f, 28.0f, false };
        TypeSpec module { 13.0f, 600, 1.3f, 16.0f, false };
        TypeSpec control { 11.0f, 600, 1.1f, 16.0f, false };
        TypeSpec value { 12.0f, 500, 0.4f, 16.0f, true };
        TypeSpec micro { 10.0f, 600, 1.0f, 12.0f, false };

        TypeSpec& operator[] (TypeRole role);
        const TypeSpec& operator[] (TypeRole role) const;
    };

    struct Shadows
    {
        std::vector<ShadowLayer> panel { { 0.0f, 24.0f, 64.0f, -20.0f, juce::Colour (0x8c000000) },
                                         { 0.0f, 8.0f, 24.0f, -10.0f, juce::Colour (0x9e000000) },
                                         { 0.0f, 2.0f, 4.0f, 0.0f, juce::Colour (0xa8000000) } };
        ShadowLayer activeGlow { 0.0f, 0.0f, 20.0f, -4.0f, juce::Colour (0x61ff6b1a) };
    };

    struct Meta
    {
        int baseGrid = 8;

        // The light's position as a fraction of the width and height.
        struct { float x = 0.18f, y = 0.08f; } lightSource;
    };

    // The spacing scale: space.1 ... space.8 of the token file.
    struct Space { int step1 = 8, step2 = 16, step3 = 24, step4 = 32, step6 = 48, step8 = 64; };

    struct Radii { float panel = 24.0f, button = 3.0f, meter = 12.0f, pill = 999.0f; };

    struct Motion { double instant = 0.08, hover = 0.16, press = 0.09, settle = 0.24, ambient = 3.6; };

    Colours color;
    Types type;
    Shadows shadow;
    Meta meta;
    Space space;
    Radii radius;
    Motion motion;

    // Values the token file does not carry.
    double breathingPeriod = 4.8;  // ambient breathing of glass panels
    double meterAttack = 0.035;    // output meter rise time constant
    double meterRelease = 0.42;    // output meter fall time constant
    double meterHold = 1.2;        // hold of the meter's peak mark
    double meterFall = 0.6;        // fall of the peak mark over the full scale
    bool reduceMotion = false;     // skip ambient motion
    int tokenGeneration = 0;       // successful loads; text layouts built for another are stale
};

} // namespace brulator::ui
