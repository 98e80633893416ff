#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

namespace brulator::params
{

/** The synced rates of the "lfoRate" choice list, in list order. */
enum LfoRateId : int
{
    rate8Bars = 0,
    rate4Bars,
    rate2Bars,
    rate1Bar,
    rateHalf,
    rateQuarter,
    rateEighth,
    rateSixteenth,
    rateThirtySecond,
    rateSixtyFourth,
    numLfoRates
};

/** The divisions of the "lfoDiv" choice list, in list order. */
enum LfoDivisionId : int
{
    divisionStraight = 0,
    divisionTriplet,
    divisionDotted,
    divisionFree,
    numLfoDivisions
};

} // namespace brulator::params

/** Shape evaluation and rate labels of the modulation LFO, shared by the audio thread and the
    LFO panel's preview so that both draw exactly the same wave. */
namespace brulator::dsp::lfo
{

enum Shape : int
{
    shapeSine = 0,
    shapeTriangle,
    shapeSawUp,
    shapeSawDown,
    shapeSquare,
    shapeSampleAndHold,
    numShapes
};

/** Held value of one cycle, in [-1, 1): a 32-bit integer hash of the cycle index, so that the
    same cycle always gives the same step wherever the transport starts. */
inline float sampleAndHold (std::int32_t cycle) noexcept
{
    auto x = static_cast<std::uint32_t> (cycle) * 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    const auto v = (x & 0xFFFFFFu) ^ (x >> 13);
    return static_cast<float> (static_cast<double> (v) * (1.0 / 8388608.0) - 1.0);
}

/** Value in -1..1 of a shape at a phase (reduced to its fractional part); the cycle index only
    matters for sample and hold. Unknown shapes give 0. */
inline float shapeValue (int shape, float phase, int cycle) noexcept
{
    const float f = phase - std::floor (phase);

    switch (shape)
    {
        case shapeSine:           return std::sin (juce::MathConstants<float>::twoPi * f);
        case shapeTriangle:
        {
            const float shifted = f + 0.25f;
            return 1.0f - 4.0f * std::abs (shifted - std::floor (shifted) - 0.5f);
        }
        case shapeSawUp:          return 2.0f * f - 1.0f;
        case shapeSawDown:        return 1.0f - 2.0f * f;
        case shapeSquare:         return f < 0.5f ? 1.0f : -1.0f;
        case shapeSampleAndHold:  return sampleAndHold (cycle);
        default:                  return 0.0f;
    }
}

/** Length of one cycle of a synced rate in quarter notes; a rate outside the table counts as
    one quarter note. */
double rateQuarterNotes (int rate) noexcept;

/** Cycle-length factor of a synced division (1 for Straight and anything unknown). */
double divisionFactor (int division) noexcept;

/** Long label of a rate, e.g. "1 Bar", "1/8T", "1/16." (the free rate is not shown). */
juce::String rateText (params::LfoRateId rate, params::LfoDivisionId division, float freeRateHz);

/** Compact label: "1B.", "1/8T", or for the Free division the rate in Hz, e.g. "2.0H". */
juce::String shortRateText (params::LfoRateId rate, params::LfoDivisionId division, float freeRateHz);

} // namespace brulator::dsp::lfo
