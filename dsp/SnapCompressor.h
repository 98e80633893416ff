#pragma once

#include "dsp/Biquad.h"
#include "dsp/LastResult.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** Feed-forward, channel-linked compressor whose threshold, ratio and make-up follow the brule
    amount and whose speed follows Snap. The detector listens through a 120 Hz high-pass so the
    low end does not pump it. */
class SnapCompressor
{
public:
    /** The parameters of one block; both amounts are 0..1 (clamped). */
    struct Settings
    {
        float snap = 0.6f;
        float brule = 0.0f;
    };

    /** Sizes the detector filters for the channel count and clears them; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the detector filters and the gain state. The first block after it starts with
        the reduction that its first detector chunk calls for, not from none. */
    void reset() noexcept;

    /** Takes the settings at once: speed, ratio, threshold and make-up. */
    void configure (const Settings& settings) noexcept;

    /** Takes the settings for the next block, across which the ratio, threshold and make-up
        move from those of `startBrule` to those of `settings.brule`, so that a moving macro
        does not step the gain at the block's start. */
    void configure (const Settings& settings, float startBrule) noexcept;

    /** Takes the settings, then compresses the block in place. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    /** Compresses the block in place with the settings last taken, sample by sample, with one
        gain for all channels. Settings that move do so across this block; later blocks keep
        the end values. */
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    /** Static curve: target gain reduction in dB (<= 0) for a detector level in dB. */
    float targetReductionDb (float levelDb) const noexcept;

    /** Most negative reduction reached during the last processed block, in dB. */
    float getBlockMinimumDb() const noexcept { return blockMinimum; }

    float getRatio() const noexcept { return endCurve.ratio; }
    float getThresholdDb() const noexcept { return endCurve.thresholdDb; }
    float getMakeUpDb() const noexcept { return endCurve.makeUpDb; }

private:
    /** What the brule amount sets. */
    struct Curve
    {
        float ratio = 2.0f;
        float thresholdDb = 0.0f;
        float makeUpDb = 0.0f;
        float slope = -0.5f; // 1 / ratio − 1
    };

    static Curve curveFor (float brule) noexcept;
    static float targetReductionDb (float levelDb, float thresholdDb, float ratio) noexcept;

    /** The level detector and the gain for `length` samples from `start`, over the detector
        chunk; `slopeAt` gives the curve's slope (1 / ratio − 1) at a sample index. */
    template <size_t channelCount, typename SlopeAt>
    void followGain (juce::dsp::AudioBlock<float> block, size_t start, size_t length, float thresholdStep,
                     float makeUpStep, SlopeAt slopeAt) noexcept;

    /** Sets the level and the reduction from the first detector chunk after a reset. */
    void startFrom (size_t length, size_t numChannels) noexcept;

    /** The static curve's reduction in dB for a level `over` dB above the threshold. */
    static float reductionFor (float over, float slope) noexcept;

    static constexpr size_t detectorChunk = 64;

    std::vector<biquad::Filter> detectorFilters;
    std::vector<float> detectorSignal; // high-passed copy of one chunk, per channel
    double sampleRate = 44100.0;
    float attackCoef = 0.0f, releaseCoef = 0.0f, levelCoef = 0.0f;
    LastResult<std::array<float, 2>> speedsForSnap; // attack and release for the snap amount
    Curve startCurve, endCurve; // at the next block's start and end
    LastResult<Curve> startCurveFor, endCurveFor;
    float reduction = 0.0f, meanSquare = 0.0f, blockMinimum = 0.0f;
    bool fresh = true;
};

} // namespace brulator::dsp
