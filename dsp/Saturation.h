#pragma once

#include "dsp/DcBlocker.h"
#include "dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** The oversampled waveshaper of the brule macro: a drive gain and a blend of three curves that
    both follow the effective brule amount, ramped per oversampled sample. */
class Saturation
{
public:
    /** Blend of the three curves; w1² + w2² + w3² = 1. */
    struct Weights
    {
        float w1 = 1.0f;
        float w2 = 0.0f;
        float w3 = 0.0f;
    };

    static Weights weightsFor (float amount) noexcept;

    /** Linear drive gain for a brule amount 0..1: up to 30 dB, softened above 18 dB so that it
        never exceeds 21 dB. */
    static float driveGainFor (float brule) noexcept;

    /** Ramp lengths in oversampled steps (20 ms at 8x) and ramps set to `brule` at once.
        `maxOversampledBlock` is the longest oversampled block; allocates. */
    void prepare (double sampleRate, int maxOversampledBlock, float brule);

    /** Both ramps to `brule` without a ramp. */
    void reset (float brule) noexcept;

    /** Sets this block's targets, then shapes and DC-blocks every oversampled sample in place.
        The curve blend is the one at the block's start. */
    void process (const juce::dsp::AudioBlock<float>& oversampled, float brule, DcBlocker& dcBlocker) noexcept;

    LinearRamp driveAmountSmoother;
    LinearRamp driveGainSmoother;

private:
    std::vector<float> gains;
};

} // namespace brulator::dsp
