/*
 * Writes a table row's value as readable text, reads such text back as a number, and gives the
 * host the unit that the text leaves out. The three functions share formOf, so the row's unit
 * decides both how a number is written and whether a "k" after it is understood. Switch and choice
 * rows are settled before their unit is looked at.
 */
#include "core/ValueText.h"

#include "core/ParamTable.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace brulator::params
{

namespace
{
    // How a numeric row's value is written, decided by its unit in this order.
    enum class Form
    {
        hertz,
        decibels,
        q,
        percent,
        plain
    };

    Form formOf (const ParamSpec& spec)
    {
        const juce::String suffix (juce::CharPointer_UTF8 (spec.suffix));

        if (suffix.containsIgnoreCase ("Hz"))
            return Form::hertz;

        if (suffix.containsIgnoreCase ("dB"))
            return Form::decibels;

        if (suffix.containsIgnoreCase ("Q"))
            return Form::q;

        if (suffix.contains ("%"))
            return Form::percent;

        return Form::plain;
    }

    bool inTable (int row) noexcept { return row >= 0 && row < numParams; }

    // Fixed notation of the exact double, correctly rounded, in the classic locale whatever
    // locale the host has set: what printf ("%.*f") gives in the "C" locale.
    juce::String fixed (double value, int decimals)
    {
        char buffer[64];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value,
                                           std::chars_format::fixed, decimals);

        // 64 characters hold any finite float at the decimals used here: at most a sign, 39
        // digits, the point and two decimals, 43 in all.
        if (result.ec != std::errc())
            return {};

        // std::to_chars writes no terminating zero, so the length has to be passed along.
        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }

    // Nearest whole number, ties to even, in double precision.
    juce::String whole (float value)
    {
        return juce::String ((juce::int64) std::nearbyint ((double) value));
    }
} // namespace

juce::String valueText (int row, float plainValue)
{
    if (! inTable (row))
        return {};

    const auto& spec = paramTable[(size_t) row];

    switch (spec.kind)
    {
        case ParamKind::Bool:
            return plainValue >= 0.5f ? "ON" : "OFF";

        case ParamKind::Choice:
        {
            const auto choices = getChoices (spec.choices);
            // The range test runs on the rounded double, before the cast to int, so NaN, infinity
            // and huge values end as empty text. 1.6 picks choice 2.
            const auto index = std::round ((double) plainValue);
            return index >= 0.0 && index < (double) choices.size() ? choices[(int) index] : juce::String();
        }

        case ParamKind::Float:
        case ParamKind::Int:
            break;
    }

    // Must come before the forms below, because whole() casts to an integer, which has no value
    // for NaN or infinity.
    if (! std::isfinite (plainValue))
        return {};

    switch (formOf (spec))
    {
        case Form::hertz:
            // 1234 becomes 1.234 and then "1.23 kHz"; 440.4 stays below the threshold and becomes
            // "440 Hz".
            return plainValue >= 1000.0f ? fixed ((double) plainValue / 1000.0, 2) + " kHz"
                                         : whole (plainValue) + " Hz";
        case Form::decibels: return fixed ((double) plainValue, 1) + " dB";
        case Form::q:        return fixed ((double) plainValue, 1) + " Q";
        case Form::percent:  return whole (plainValue) + " %";
        case Form::plain:    break;
    }

    return fixed ((double) plainValue, 2);
}

float valueFromText (int row, const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto number = trimmed.initialSectionContainingOnly ("+-0123456789.");
    const auto value = (float) number.getDoubleValue();

    // Without the digit test, "abc" or a lone "-" would read as 0. The finite test rejects a run
    // of digits too large for a float.
    if (! number.containsAnyOf ("0123456789") || ! std::isfinite (value))
        return std::numeric_limits<float>::quiet_NaN();

    if (inTable (row) && formOf (paramTable[(size_t) row]) == Form::hertz)
    {
        // The number is a prefix of the trimmed text, so its length is where the unit begins:
        // "1.2k" leaves "k" and gives 1200.
        const auto unit = trimmed.substring (number.length()).trimStart();

        if (unit.startsWithIgnoreCase ("k"))
            return value * 1000.0f;
    }

    return value;
}

juce::String hostLabel (int row)
{
    if (! inTable (row))
        return {};

    const auto& spec = paramTable[(size_t) row];
    return formOf (spec) == Form::plain ? juce::String (juce::CharPointer_UTF8 (spec.suffix)) : juce::String();
}

} // namespace brulator::params
