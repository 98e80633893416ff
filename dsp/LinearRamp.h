#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace brulator::dsp
{

/** Equal within float rounding: |a − b| ≤ FLT_MIN, or ≤ FLT_EPSILON × max(|a|, |b|).
    (JUCE 7's approximatelyEqual is wrong for negative values.) */
inline bool approximatelyEqual (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= FLT_MIN || difference <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
}

/** The framework's linear smoother, except that a new target equal to the current one within
    float rounding leaves a running ramp alone instead of restarting it. */
class LinearRamp : public juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
public:
    using SmoothedValue::SmoothedValue;

    void setTargetValue (float newTarget) noexcept
    {
        if (! approximatelyEqual (newTarget, getTargetValue()))
            SmoothedValue::setTargetValue (newTarget);
    }
};

} // namespace brulator::dsp
