#pragma once

#include "dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** Keeps the processed wet signal about as loud as the input: both are measured through a
    loudness pre-filter, and the difference (limited to +-18 dB) is ramped onto the wet signal
    over 200 ms while the correction is on. */
class AutoGain
{
public:
    /** Loudness-weighted running mean square of a multichannel signal. */
    class WeightedDetector
    {
    public:
        /** Sizes and designs the filters for the rate and channel count; allocates. */
        void prepare (const juce::dsp::ProcessSpec& spec);

        /** Clears the filters and the mean square. */
        void reset() noexcept;

        /** Weights the block and folds its mean square into the running one; `coefficient` is
            the per-sample one-pole coefficient. */
        void accumulate (juce::dsp::AudioBlock<const float> block, float coefficient) noexcept;

        float getMeanSquare() const noexcept { return meanSquare; }

    private:
        std::vector<juce::dsp::IIR::Filter<float>> shelfFilters, highPassFilters;
        float meanSquare = 0.0f;
    };

    /** The parameter of one block. */
    struct Settings
    {
        bool enabled = true;
    };

    /** Prepares both detectors for the rate and channel count; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears both detectors and returns the gain to unity at once. */
    void reset() noexcept;

    /** Measures the block as it arrives, before any processing. */
    void measureInput (juce::dsp::AudioBlock<const float> block) noexcept;

    /** Measures the processed block and, when enabled, applies the ramped correction to it. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    /** Current correction in dB (-100 when the gain is 0). */
    float getCorrectionDb() const noexcept;

    const WeightedDetector& getInputDetector() const noexcept { return inputDetector; }
    const WeightedDetector& getOutputDetector() const noexcept { return outputDetector; }

private:
    WeightedDetector inputDetector, outputDetector;
    double sampleRate = 44100.0;
    float coefficient = 0.0f;
    LinearRamp gain { 1.0f };
};

} // namespace brulator::dsp
