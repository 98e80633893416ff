#pragma once

#include "dsp/LastResult.h"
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

    /** The parameter of one block: the effective brule amount 0..1. */
    struct Settings
    {
        float brule = 0.0f;
    };

    static Weights weightsFor (float amount) noexcept;

    /** Linear drive gain for a brule amount 0..1: up to 30 dB, softened above 18 dB so that it
        never exceeds 21 dB. */
    static float driveGainFor (float brule) noexcept;

    /** Ramp lengths in oversampled steps (20 ms at 8x) for the host rate of `spec`, and room
        for the longest oversampled block (eight times its block size); allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Both ramps to the last amount (0 before the first) without a ramp. */
    void reset() noexcept;

    /** Both ramps to `brule` without a ramp. */
    void jumpTo (float brule) noexcept;

    /** Takes over the ramps of `other`, so that this one carries on where it stands. */
    void continueFrom (const Saturation& other) noexcept;

    /** Sets this block's targets, then shapes every oversampled sample in place. While the
        amount's ramp moves, the curve blend follows it across the block, taken every
        `blendSegment` samples and moving linearly in between. */
    void process (juce::dsp::AudioBlock<float> oversampled, const Settings& settings) noexcept;

    LinearRamp driveAmountSmoother;
    LinearRamp driveGainSmoother;

    static constexpr int blendSegment = 64;

private:
    /** Shapes samples [start, start + length) of every channel with the blend moving linearly
        from `from` to `to`. */
    void shapeRange (juce::dsp::AudioBlock<float> oversampled, int start, int length, const Weights& from,
                     const Weights& to) const noexcept;

    std::vector<float> gains;
    size_t filledCount = 0; // how much of `gains` holds filledGain
    float filledGain = 0.0f;
    float amount = 0.0f;
    LastResult<float> driveGain;
    LastResult<Weights> standingWeights;
};

} // namespace brulator::dsp
