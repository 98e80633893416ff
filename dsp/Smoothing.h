#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace brulator::dsp
{

/** Equal within float rounding: the difference is at most FLT_MIN, or at most FLT_EPSILON
    relative to the larger magnitude. (JUCE 7's approximatelyEqual is wrong for negatives.) */
inline bool approximatelyEqual (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= FLT_MIN || difference <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
}

/** Starts a ramp only for a target that really differs: JUCE 7 restarts the full ramp for any
    target that is not bit-identical, which would stall a ramp fed the same value each block. */
inline void setRampTarget (juce::SmoothedValue<float>& ramp, float target) noexcept
{
    if (! approximatelyEqual (ramp.getTargetValue(), target))
        ramp.setTargetValue (target);
}

} // namespace brulator::dsp
