/*
 * Turns the LFO's rate and division choices into cycle lengths and into label text. One table
 * holds length and labels together, so the numbers and the text of a rate cannot drift apart. The
 * functions keep no state, and an out-of-range rate or division still gives a result.
 */
#include "dsp/LfoShapes.h"

#include <array>
#include <charconv>

namespace brulator::dsp::lfo
{

namespace
{
    struct RateRow
    {
        double quarterNotes;
        const char* longLabel;
        const char* shortLabel;
    };

    // Indexed directly by LfoRateId, so the rows must stay in the order of that enum.
    constexpr std::array<RateRow, params::numLfoRates> rateRows { {
        { 32.0,   "8 Bars", "8B" },
        { 16.0,   "4 Bars", "4B" },
        { 8.0,    "2 Bars", "2B" },
        { 4.0,    "1 Bar",  "1B" },
        { 2.0,    "1/2",    "1/2" },
        { 1.0,    "1/4",    "1/4" },
        { 0.5,    "1/8",    "1/8" },
        { 0.25,   "1/16",   "1/16" },
        { 0.125,  "1/32",   "1/32" },
        { 0.0625, "1/64",   "1/64" },
    } };

    // Labels clamp an out-of-range rate to the nearest row, whereas rateQuarterNotes() answers it
    // with one quarter note.
    const RateRow& clampedRow (int rate) noexcept
    {
        return rateRows[(size_t) juce::jlimit (0, (int) params::numLfoRates - 1, rate)];
    }

    const char* divisionSuffix (int division) noexcept
    {
        switch (division)
        {
            case params::divisionTriplet: return "T";
            case params::divisionDotted:  return ".";
            default:                      return "";
        }
    }
} // namespace

double rateQuarterNotes (int rate) noexcept
{
    if (rate < 0 || rate >= params::numLfoRates)
        return 1.0;

    return rateRows[(size_t) rate].quarterNotes;
}

double divisionFactor (int division) noexcept
{
    // Multiplies the length from rateQuarterNotes(): a dotted 1/8 lasts 0.5 * 1.5 = 0.75 quarter
    // notes.
    switch (division)
    {
        case params::divisionTriplet: return 0.6666667;
        case params::divisionDotted:  return 1.5;
        default:                      return 1.0;
    }
}

juce::String rateText (params::LfoRateId rate, params::LfoDivisionId division, float)
{
    return juce::String (clampedRow (rate).longLabel) + divisionSuffix (division);
}

juce::String shortRateText (params::LfoRateId rate, params::LfoDivisionId division, float freeRateHz)
{
    if (division == params::divisionFree)
    {
        if (freeRateHz < 10.0f)
            return juce::String (freeRateHz, 1) + "H";

        // General format, up to six significant digits: 12.5 Hz -> "12.5", 40 Hz -> "40".
        // to_chars ignores the locale a host may have set.
        char text[32];
        // to_chars writes no terminating zero, so the string is built from the length up to the
        // returned end pointer.
        const auto end = std::to_chars (text, text + sizeof (text), (double) freeRateHz,
                                        std::chars_format::general, 6).ptr;
        return juce::String (text, (size_t) (end - text)) + "H";
    }

    return juce::String (clampedRow (rate).shortLabel) + divisionSuffix (division);
}

} // namespace brulator::dsp::lfo
