#include "ui/ValueReadout.h"

#include "core/ParamTable.h"

#include <charconv>
#include <cmath>

namespace brulator::ui
{

namespace
{
    // Fixed notation of the exact double, correctly rounded, in the classic locale whatever
    // locale the host has set: what printf ("%.*f") gives in the "C" locale.
    juce::String fixed (double value, int decimals)
    {
        char buffer[64];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value,
                                           std::chars_format::fixed, decimals);

        if (result.ec != std::errc())
            return {};

        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }

    // Nearest whole number, ties to even, in double precision.
    juce::String whole (float value)
    {
        return juce::String ((juce::int64) std::nearbyint ((double) value));
    }
} // namespace

juce::String ValueReadout::formatParameter (int row, const juce::RangedAudioParameter& parameter)
{
    if (row < 0 || row >= params::numParams)
        return {};

    const auto& spec = params::paramTable[(size_t) row];
    const auto normalised = parameter.getValue();

    switch (spec.kind)
    {
        case params::ParamKind::Bool:
            return normalised >= 0.5f ? "ON" : "OFF";

        case params::ParamKind::Choice:
        {
            const auto choices = params::getChoices (spec.choices);
            const auto index = std::round ((double) parameter.convertFrom0to1 (normalised));
            return index >= 0.0 && index < (double) choices.size() ? choices[(int) index] : juce::String();
        }

        case params::ParamKind::Float:
        case params::ParamKind::Int:
            break;
    }

    const auto value = parameter.convertFrom0to1 (normalised);
    const juce::String suffix (juce::CharPointer_UTF8 (spec.suffix));

    if (suffix.containsIgnoreCase ("Hz"))
        return value >= 1000.0f ? fixed ((double) value / 1000.0, 2) + " kHz" : whole (value) + " Hz";

    if (suffix.containsIgnoreCase ("dB"))
        return fixed ((double) value, 1) + " dB";

    if (suffix.containsIgnoreCase ("Q"))
        return fixed ((double) value, 1) + " Q";

    if (suffix.contains ("%"))
        return whole (value) + " %";

    return fixed ((double) value, 2);
}

} // namespace brulator::ui
