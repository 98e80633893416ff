/*
 * Holds the theme's colours, sizes, type, timings and shadows, and fills them from a JSON token
 * tree. loadTokens walks the tree section by section and overwrites what it finds, so a missing
 * section or key mostly leaves the earlier value in place. Tables of member pointers link JSON
 * keys and role enums to the same fields, which lets the loader and the index operators share
 * them. parseColour turns colour text into values for both the palette and the shadows, and font
 * builds a typeface from a loaded type role.
 */
#include "ui/ThemeManager.h"

#include "ui/AssetCache.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    using Colours = ThemeManager::Colours;

    // Token keys under "color", in ColourRole order.
    struct ColourKey
    {
        const char* name;
        // A pointer to member rather than an address, so one table serves any Colours object,
        // const or not.
        juce::Colour Colours::*member;
    };

    // The operators index this table by the enum's value, so a new role needs its row at the same
    // position. A row left out at the end would hold a null member pointer.
    const ColourKey colourKeys[numColourRoles] {
        { "canvas", &Colours::canvas },             { "canvasRaised", &Colours::canvasRaised },
        { "graphite900", &Colours::graphite900 },   { "graphite800", &Colours::graphite800 },
        { "graphite700", &Colours::graphite700 },   { "glass", &Colours::glass },
        { "glassHover", &Colours::glassHover },     { "edge", &Colours::edge },
        { "edgeTop", &Colours::edgeTop },           { "textPrimary", &Colours::textPrimary },
        { "textSecondary", &Colours::textSecondary }, { "textTertiary", &Colours::textTertiary },
        { "ember300", &Colours::ember300 },         { "ember400", &Colours::ember400 },
        { "ember500", &Colours::ember500 },         { "steel", &Colours::steel },
        { "purple", &Colours::purple },             { "warning", &Colours::warning },
        { "danger", &Colours::danger },             { "disabled", &Colours::disabled },
        { "bakeliteDeep", &Colours::bakeliteDeep }, { "bakeliteBase", &Colours::bakeliteBase },
        { "bakeliteLift", &Colours::bakeliteLift }, { "ceramicFace", &Colours::ceramicFace },
        { "ceramicShade", &Colours::ceramicShade }, { "controlWell", &Colours::controlWell },
    };

    // Must keep the same order as both TypeRole and typeKeys below, since one index is used for
    // all three.
    TypeSpec ThemeManager::Types::*const typeMembers[numTypeRoles] {
        &ThemeManager::Types::preset, &ThemeManager::Types::module, &ThemeManager::Types::control,
        &ThemeManager::Types::value, &ThemeManager::Types::micro
    };

    const char* const typeKeys[numTypeRoles] { "preset", "module", "control", "value", "micro" };

    // The member as an object, or null when it is absent or not an object.
    juce::DynamicObject* objectIn (juce::DynamicObject* parent, const char* name)
    {
        return parent != nullptr ? parent->getProperty (name).getDynamicObject() : nullptr;
    }

    bool has (juce::DynamicObject* object, const char* name)
    {
        return object != nullptr && object->hasProperty (name);
    }

    // Present members are converted whatever their type: null, objects and arrays read 0, a
    // string by its leading number.
    template <typename T>
    void read (juce::DynamicObject* object, const char* name, T& target)
    {
        if (has (object, name))
            target = static_cast<T> (object->getProperty (name));
    }

    // The file gives milliseconds and the theme keeps seconds: 180 becomes 0.18.
    void readSeconds (juce::DynamicObject* object, const char* name, double& target)
    {
        if (has (object, name))
            target = (double) object->getProperty (name) * 0.001;
    }

    float fractionFromPercent (const juce::var& value, float fallback)
    {
        // Takes the leading number of the text, so "18%" and a bare 18 both give 0.18. An absent
        // member has empty text and yields the fallback.
        const auto text = value.toString();
        return text.isEmpty() ? fallback : text.getFloatValue() * 0.01f;
    }

    ShadowLayer readShadowLayer (juce::DynamicObject& object)
    {
        // Members that are absent read as 0, and a missing colour as transparent black. The values
        // are given in the order of ShadowLayer's fields.
        return { (float) object.getProperty ("x"), (float) object.getProperty ("y"),
                 (float) object.getProperty ("blur"), (float) object.getProperty ("spread"),
                 ThemeManager::parseColour (object.getProperty ("color").toString()) };
    }

    // Maps 0..1 to 0..255, clamping outside it: 0.17 gives 43.35 and so 43, and 0.5 gives 127.5
    // and so 128.
    juce::uint8 alphaFromUnit (double alpha)
    {
        // "nan" reads as a number here; like any text without digits it is no alpha at all.
        if (! (alpha > 0.0)) return 0;
        if (alpha >= 1.0) return 255;

        // Halves go to the even neighbour.
        return (juce::uint8) std::nearbyint (alpha * 255.0);
    }
} // namespace

juce::Colour& ThemeManager::Colours::operator[] (ColourRole role)
{
    // The role is not range-checked; it has to be below numColourRoles.
    return this->*colourKeys[(size_t) role].member;
}

const juce::Colour& ThemeManager::Colours::operator[] (ColourRole role) const
{
    return this->*colourKeys[(size_t) role].member;
}

TypeSpec& ThemeManager::Types::operator[] (TypeRole role)
{
    return this->*typeMembers[(size_t) role];
}

const TypeSpec& ThemeManager::Types::operator[] (TypeRole role) const
{
    return this->*typeMembers[(size_t) role];
}

ThemeManager& ThemeManager::getInstance()
{
    // Built on the first call, which is also when the token file is read.
    static ThemeManager instance;
    return instance;
}

ThemeManager::ThemeManager()
{
    loadTokens();
}

ThemeManager::ThemeManager (const juce::var& tokens)
{
    loadTokens (tokens);
}

void ThemeManager::loadTokens()
{
    loadTokens (AssetCache::getInstance().json ("tokens.json"));
}

void ThemeManager::loadTokens (const juce::var& tokens)
{
    auto* root = tokens.getDynamicObject();

    // Tokens that are not an object change nothing, and tokenGeneration stays as it was.
    if (root == nullptr)
        return;

    if (auto* colours = objectIn (root, "color"))
    {
        for (const auto& key : colourKeys)
        {
            if (auto* entry = objectIn (colours, key.name); has (entry, "value"))
            {
                // A fully clear colour therefore has to be written in the rgba form ending in
                // "0)", such as "rgba(0, 0, 0, 0)"; "#00000000" keeps the earlier colour.
                const auto text = entry->getProperty ("value").toString();
                const auto parsed = parseColour (text);

                // Transparent black is what a text that does not parse gives: only take it when
                // the text asked for it.
                if (parsed.getAlpha() != 0 || text.contains ("0)"))
                    color.*key.member = parsed;
            }
        }
    }

    if (auto* metaObject = objectIn (root, "meta"))
    {
        read (metaObject, "baseGrid", meta.baseGrid);

        if (auto* light = objectIn (metaObject, "lightSource"))
        {
            // Unlike the other sections, a lightSource without x or y sets these fixed fractions
            // instead of keeping the value from an earlier load.
            meta.lightSource.x = fractionFromPercent (light->getProperty ("x"), 0.18f);
            meta.lightSource.y = fractionFromPercent (light->getProperty ("y"), 0.08f);
        }
    }

    if (auto* spaceObject = objectIn (root, "space"))
    {
        read (spaceObject, "1", space.step1);
        read (spaceObject, "2", space.step2);
        read (spaceObject, "3", space.step3);
        read (spaceObject, "4", space.step4);
        read (spaceObject, "6", space.step6);
        read (spaceObject, "8", space.step8);
    }

    if (auto* radiusObject = objectIn (root, "radius"))
    {
        read (radiusObject, "panel", radius.panel);
        read (radiusObject, "button", radius.button);
        read (radiusObject, "meter", radius.meter);
        read (radiusObject, "pill", radius.pill);
    }

    if (auto* typeObject = objectIn (root, "type"))
    {
        for (int i = 0; i < numTypeRoles; ++i)
        {
            if (auto* roleObject = objectIn (typeObject, typeKeys[i]))
            {
                // A reference into type, so the reads below write straight to the theme.
                auto& spec = type.*typeMembers[i];
                read (roleObject, "size", spec.size);
                read (roleObject, "weight", spec.weight);
                read (roleObject, "tracking", spec.tracking);
                read (roleObject, "lineHeight", spec.lineHeight);
            }
        }
    }

    // Values are always set in the monospace family, whatever the file says.
    type.value.mono = true;

    if (auto* motionObject = objectIn (root, "motion"))
    {
        readSeconds (motionObject, "instant", motion.instant);
        readSeconds (motionObject, "hover", motion.hover);
        readSeconds (motionObject, "press", motion.press);
        readSeconds (motionObject, "settle", motion.settle);
        readSeconds (motionObject, "ambient", motion.ambient);
    }

    if (auto* shadowObject = objectIn (root, "shadow"))
    {
        if (const auto* layers = shadowObject->getProperty ("panel").getArray(); layers != nullptr && ! layers->isEmpty())
        {
            // Collected apart and moved in only when at least one element was an object; an array
            // of anything else leaves the current shadow whole.
            std::vector<ShadowLayer> panel;

            for (const auto& element : *layers)
                if (auto* layer = element.getDynamicObject())
                    panel.push_back (readShadowLayer (*layer));

            if (! panel.empty())
                shadow.panel = std::move (panel);
        }

        // Replaced as a whole: a member missing from the entry becomes 0 rather than keeping its
        // earlier value.
        if (auto* glow = objectIn (shadowObject, "activeGlow"))
            shadow.activeGlow = readShadowLayer (*glow);
    }

    // Counted up last, once the fields are written, and also when a load brought the same values
    // again. Comparing it with a remembered number tells whether tokens were loaded since.
    ++tokenGeneration;
}

juce::Colour ThemeManager::parseColour (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.startsWithIgnoreCase ("rgba"))
    {
        // "rgba(255, 128, 0, 0.5)" is cut to the four parts between the brackets. Colour channels
        // are whole numbers kept to their low 8 bits, so 256 wraps to 0, while the alpha is a
        // fraction from 0 to 1. Fewer than four parts fall through to the transparent result at
        // the end.
        const auto inside = trimmed.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        juce::StringArray parts;
        parts.addTokens (inside, ",", {});

        if (parts.size() >= 4)
        {
            auto channel = [&parts] (int i) { return (juce::uint8) (parts[i].getIntValue() & 0xff); };
            return juce::Colour (channel (0), channel (1), channel (2), alphaFromUnit (parts[3].getDoubleValue()));
        }
    }

    if (trimmed.startsWith ("#"))
    {
        const auto hex = trimmed.substring (1);
        // Six digits get an opaque alpha in front; eight are read with the alpha first, so
        // "#80ffffff" is half-transparent white. The three-digit short form is not expanded:
        // "#fff" comes out with alpha 0.
        return juce::Colour::fromString (hex.length() == 6 ? "ff" + hex : hex);
    }

    return {};
}

juce::Font ThemeManager::font (TypeRole role) const
{
    const auto& spec = type[role];

    // A monospace role uses weight 400 whatever its spec says. For both families, tracking and
    // lineHeight are not passed on here, so text drawn with the font alone does not show them.
    if (spec.mono)
        return AssetCache::font ("Roboto Mono", spec.size, 400, "RobotoMono");

    return AssetCache::font ("Roboto Condensed", spec.size, spec.weight, "RobotoCondensed");
}

} // namespace brulator::ui
