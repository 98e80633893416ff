#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** Keeps the processed wet signal about as loud as the input: both are measured through a
    loudness pre-filter, and the difference (limited to +-18 dB) is ramped onto the wet signal
    over 200 ms while the correction is on. Switched off, the correction ramps back to unity
    the same way before the stage stands aside.

    After a reset the correction does not start from unity, which would let a driven signal
    through many decibels too loud: the first step that is not silence sets it at once, for the
    samples it measured (a host block that ends inside it takes what the step has measured so
    far), and for a short while after that the correction follows every step's measurement
    within the step, until the running measurements have settled.

    The measurements fold and the correction's target moves on a fixed step of `stepLength`
    samples counted from the last reset, not once per host block, so the correction is the same
    whatever block sizes the host uses. */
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

        /** Weights the block and folds the mean square of every `stepLength` samples into the
            running one with `stepCoefficient` (the per-sample coefficient to the power of
            stepLength), counting samples across calls. A step that the block leaves unfinished
            carries on in the next call. The mean square after each fold is written to `folds`
            (at most `maxFolds` of them); returns the number of folds. */
        int accumulateSteps (juce::dsp::AudioBlock<const float> block, float stepCoefficient,
                             float* folds, int maxFolds) noexcept;

        /** Samples already in the step that the next call continues. */
        int getStepFill() const noexcept { return stepFill; }

        /** Mean square of the weighted samples of the unfinished step; 0 when it is empty. */
        float getStepMeanSquare() const noexcept;

        float getMeanSquare() const noexcept { return meanSquare; }

    private:
        /** Adds the weighted squares of `numSamples` samples of channel `ch` (and, with `second`,
            of channel ch + 1 at once) to their step sums, in sample order. */
        void weigh (size_t ch, const float* first, const float* second, size_t numSamples) noexcept;

        /** One whole step of every channel, its start in each channel given by `channel`. */
        template <typename ChannelStart>
        void weighStep (ChannelStart&& channel, size_t numChannels) noexcept;

        std::vector<biquad::Filter> shelfFilters, highPassFilters;
        float meanSquare = 0.0f;

        // Each channel's sum over the unfinished step, so that the sum is the same however the
        // blocks cut the step.
        std::vector<double> stepSums;
        int stepFill = 0;
        std::vector<float> pending; // the unfinished step's samples, channel after channel
    };

    /** Samples per measurement step. */
    static constexpr int stepLength = 64;

    /** The parameter of one block. */
    struct Settings
    {
        bool enabled = true;
    };

    /** Prepares both detectors for the rate and channel count, and room for the steps of the
        longest block; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears both detectors and returns the gain to unity at once. */
    void reset() noexcept;

    /** Measures the block as it arrives, before any processing. */
    void measureInput (juce::dsp::AudioBlock<const float> block) noexcept;

    /** Measures the processed block and, when enabled, applies the ramped correction to it. The
        block has as many samples as the last measureInput; at the end of each step the target
        follows the difference of the two measurements at that point. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    /** Current correction in dB (-100 when the gain is 0). */
    float getCorrectionDb() const noexcept { return decibelsFor (getGain()); }

    /** Current correction as a linear gain. */
    float getGain() const noexcept { return gain.getCurrentValue(); }

    /** A linear correction in dB, as getCorrectionDb gives it. */
    static float decibelsFor (float linearGain) noexcept;

    /** Whether a correction has been measured since the last reset. */
    bool hasMeasured() const noexcept { return measured; }

    /** How long the correction follows each step's measurement after the first one. */
    static constexpr double settleSeconds = 0.25;

    const WeightedDetector& getInputDetector() const noexcept { return inputDetector; }
    const WeightedDetector& getOutputDetector() const noexcept { return outputDetector; }

private:
    void followDifference (float inputMeanSquare, float outputMeanSquare) noexcept;

    /** The first step since the reset that was not silence sets the gain to its correction
        for its own samples, and the settling phase begins. */
    void startFrom (float correction, int samplesToStepEnd) noexcept;

    /** At a step's end while settling: the phase counts down, and ends with the normal ramp. */
    void countSettlingStep() noexcept;
    void applyRamp (juce::dsp::AudioBlock<float> block, size_t start, size_t end) noexcept;

    WeightedDetector inputDetector, outputDetector;
    double sampleRate = 44100.0;
    float coefficient = 0.0f;
    float stepCoefficient = 0.0f;
    LinearRamp gain { 1.0f };
    int rampSteps = 1;
    bool measured = false;    // a step that was not silence has set the gain since the reset
    bool provisional = false; // before that, the unfinished step's measurement so far holds it
    int settlingSteps = 0;    // steps left in which the gain follows each measurement within the step

    // The input's mean square at each step that ended in the block measureInput last took, and
    // the output's for the block being processed.
    std::vector<float> inputFolds, outputFolds;
    int numInputFolds = 0;
};

} // namespace brulator::dsp
