#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace brulator::dsp
{

/** 2x, 4x or 8x oversampling with the framework's polyphase IIR half-band stages at maximum
    quality and integer latency: the framework's own filter design, computed operation for
    operation as its oversampler computes it (the same sums in the same order, the states
    snapped to zero after each call, the same fractional delay), so that the output has the
    same bits and the same latency.

    What differs is the cost of a call: a stage's states stay in registers across the block,
    and each stereo pair runs through both of a stage's all-pass paths as one four-lane
    vector, so that a short block pays little more than its samples.
*/
class HalfBandOversampler
{
public:
    /** Designs `numStages` stages (1 to 3) for `numChannels` channels and blocks of up to
        `maximumBlockSize` samples, and clears them; allocates. */
    void prepare (int numChannels, int numStages, int maximumBlockSize);

    /** Clears the filters' memory and the fractional delay. */
    void reset() noexcept;

    /** In host-rate samples, a whole number with the fractional delay; as the framework's
        oversampler of the same design reports it. */
    float getLatencyInSamples() const noexcept { return latency; }

    int getOversamplingFactor() const noexcept { return 1 << numStages; }

    /** Upsamples the block (at most the prepared channels and samples) and returns the
        oversampled block, which stays valid until the next call. Its channels lie one after
        the other in memory. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Downsamples the oversampled block that the last processSamplesUp returned into
        `output` (the same channels and samples as its input), with the fractional delay. */
    void processSamplesDown (const juce::dsp::AudioBlock<float>& output) noexcept;

    static constexpr int maxStages = 3;

    /** Runs one channel pair through one direction of a stage: coefficients and states of
        its paths, the pair's input and output channels, its sample count (at the input's
        rate), and for the way down the delayed path's last outputs and the fractional
        delay's memory (null where it does not run). */
    struct PairRun
    {
        const float* coefficients;
        float* states;
        const float* in0;
        const float* in1;
        float* out0;
        float* out1;
        int numSamples;
        float* delays;       // down: two, the pair's
        float* fractional;   // down, first stage: { alpha, input 0, output 0, input 1, output 1 }
    };

    using Kernel = void (*) (const PairRun&) noexcept;

private:
    /** One direction of a stage: the all-pass coefficients of its direct path, then those of
        its delayed path (which has as many or one fewer), and their states, four lanes for
        each channel pair: first channel direct and delayed, second channel direct and
        delayed. */
    struct Paths
    {
        void design (float transitionWidth, float stopbandDb, int numChannels, bool up, bool withFraction);
        void reset() noexcept;

        int numSections = 0;             // the direct path's length
        Kernel kernel = nullptr;
        std::vector<float> coefficients; // four lanes a section
        std::vector<float> states;       // four lanes a section, a channel pair after another
    };

    struct Stage
    {
        Paths up, down;
        std::vector<float> downDelays; // the delayed path's last output, a pair of channels after another
        std::vector<float> samples;    // this stage's oversampled output, a channel after another
        std::vector<float*> channels;  // into `samples`, for the block being processed
        std::vector<PairRun> upRuns, downRuns; // a channel pair's memory and where its channels lie
    };

    /** Points the stages' channels and every pair's runs at the layout of blocks of this
        length and channel count, all but the block's own channels. */
    void layOut (int channels, int numSamples) noexcept;

    std::array<Stage, maxStages> stages;
    int numStages = 0;
    int numChannels = 0;
    int numPairs = 0;
    int laidOutChannels = -1, laidOutSamples = -1; // the layout the runs point at
    std::vector<float> spare;      // what the unused half of an odd channel's pair writes
    std::vector<float> fractional; // per pair: alpha, then each channel's last input and output
    bool fractionalDelay = false;
    float latency = 0.0f;
};

} // namespace brulator::dsp
