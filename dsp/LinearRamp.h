#pragma once

#include "dsp/ApproximatelyEqual.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace brulator::dsp
{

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
