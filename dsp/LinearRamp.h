#pragma once

#include "dsp/ApproximatelyEqual.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace brulator::dsp
{

/** The framework's linear smoother, except that a new target equal to the current one within
    float rounding leaves a running ramp alone instead of restarting it, and that skipping
    along a ramp at rest touches nothing. */
class LinearRamp : public juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
public:
    using SmoothedValue::SmoothedValue;

    void setTargetValue (float newTarget) noexcept
    {
        // The same target again, the common case, needs no tolerance.
        if (newTarget != getTargetValue() && ! approximatelyEqual (newTarget, getTargetValue()))
            SmoothedValue::setTargetValue (newTarget);
    }

    /** At rest the value already stands on its target: nothing to write back. */
    float skip (int numSamples) noexcept
    {
        return isSmoothing() ? SmoothedValue::skip (numSamples) : getCurrentValue();
    }
};

} // namespace brulator::dsp
