/*
 * Derives one gain per sample for all channels from a high-passed copy of the input, working in
 * chunks of up to 64 samples. prepare sizes the detector storage and sets the level coefficient,
 * configure supplies the speeds and the curve for both ends of the next block, and process filters
 * the copies before followGain reads them. The mean square and the reduction live in members, so
 * they run on across chunks and blocks until reset clears them. The first chunk after a reset goes
 * through startFrom, which seeds both.
 */
#include "dsp/SnapCompressor.h"

#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>

namespace brulator::dsp
{

namespace
{
    constexpr double detectorCutoffHz = 120.0;
    constexpr float kneeWidthDb = 3.0f;
    constexpr float floorDb = -100.0f;

    // The share of its old value that a follower keeps per sample: 0.01 s at 48 kHz gives
    // exp(-1/480), about 0.998. A time of zero gives 0, so the follower lands on its input at
    // once.
    float onePoleCoefficient (double seconds, double sampleRate) noexcept
    {
        return seconds > 0.0 ? (float) std::exp (-1.0 / (seconds * sampleRate)) : 0.0f;
    }
} // namespace

void SnapCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    const auto highPass = biquad::highPass (sampleRate, detectorCutoffHz);
    detectorFilters.clear();
    // At least one filter, even for a spec without channels. This count also caps the channels
    // that process reads and scales; further channels of a block pass unchanged.
    detectorFilters.resize ((size_t) juce::jmax (1, (int) spec.numChannels));
    // Laid out channel after channel: the copy for channel ch starts at ch * detectorChunk.
    detectorSignal.assign (detectorFilters.size() * detectorChunk, 0.0f);

    for (auto& filter : detectorFilters)
    {
        biquad::prepare (filter);
        biquad::assign (filter, highPass);
    }

    levelCoef = onePoleCoefficient (0.01, sampleRate);
    speedsForSnap.forget(); // they belong to the rate
    reset();
}

// The curves and speed coefficients stay, so a reset needs no new configure before the next block.
void SnapCompressor::reset() noexcept
{
    for (auto& filter : detectorFilters)
        filter.reset();

    reduction = 0.0f;
    meanSquare = 0.0f;
    blockMinimum = 0.0f;
    fresh = true;
}

void SnapCompressor::startFrom (size_t length, size_t numChannels) noexcept
{
    // From no reduction at all the gain would let the first milliseconds through with the full
    // make-up; the detector's first chunk tells where the reduction stands.
    float sum = 0.0f, loudest = 0.0f;

    for (size_t i = 0; i < length; ++i)
    {
        float peak = 0.0f;

        for (size_t ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (detectorSignal[ch * detectorChunk + i]));

        sum += peak * peak;
        loudest = juce::jmax (loudest, peak);
    }

    meanSquare = length > 0 ? sum / (float) length : 0.0f;
    // The same level rule as in followGain, which then runs over this chunk again from the seeded
    // values. The start curve is used because that is where the block's first sample stands.
    const float level = juce::jmax (1.2f * std::sqrt (meanSquare), loudest);
    const float levelDb = level > 0.0f ? juce::jmax (floorDb, 20.0f * std::log10 (level)) : floorDb;
    reduction = targetReductionDb (levelDb, startCurve.thresholdDb, startCurve.ratio);
    fresh = false;
}

void SnapCompressor::configure (const Settings& settings) noexcept
{
    // With the same brule at both ends the steps in process come out as zero, so the curve is in
    // force from the first sample.
    configure (settings, settings.brule);
}

void SnapCompressor::configure (const Settings& settings, float startBrule) noexcept
{
    const float s = juce::jlimit (0.0f, 1.0f, settings.snap);

    const auto speeds = speedsForSnap.get (s, [this] (float snap) noexcept
    {
        // Attack runs from 2 ms at snap 0 to 0.1 ms at snap 1, release from 90 ms to 25 ms. At
        // snap 0.6 they are 0.86 ms and 51 ms.
        return std::array<float, 2> { onePoleCoefficient (0.002 - 0.0019 * snap, sampleRate),
                                      onePoleCoefficient (0.09 - 0.065 * snap, sampleRate) };
    });
    attackCoef = speeds[0];
    releaseCoef = speeds[1];
    startCurve = startCurveFor.get (startBrule, curveFor);
    endCurve = endCurveFor.get (settings.brule, curveFor);
}

SnapCompressor::Curve SnapCompressor::curveFor (float brule) noexcept
{
    const float b = juce::jlimit (0.0f, 1.0f, brule);

    Curve curve;
    // The make-up gives back 92 % of the reduction that a 0 dB level would get. At brule 0.5 the
    // ratio is 6 and the threshold -14 dB, so 0 dB is reduced by 11.67 dB and the make-up is 10.73
    // dB. At brule 0 the ratio is still 2, with the threshold at 0 dB and no make-up.
    curve.ratio = 2.0f + 8.0f * b;
    curve.thresholdDb = -28.0f * b;
    curve.makeUpDb = (1.0f - 1.0f / curve.ratio) * curve.thresholdDb * -0.92f;
    curve.slope = 1.0f / curve.ratio - 1.0f;
    return curve;
}

float SnapCompressor::targetReductionDb (float levelDb) const noexcept
{
    // Reads the end curve, so while the settings move it answers for where the block arrives, not
    // for a sample on the way.
    return targetReductionDb (levelDb, endCurve.thresholdDb, endCurve.ratio);
}

template <size_t channelCount, typename SlopeAt>
void SnapCompressor::followGain (juce::dsp::AudioBlock<float> block, size_t start, size_t length, float thresholdStep,
                                 float makeUpStep, SlopeAt slopeAt) noexcept
{
    // A stereo pair is spelt out; any other count (0) loops over the block's channels.
    const auto numChannels = channelCount != 0 ? channelCount : juce::jmin (block.getNumChannels(), detectorFilters.size());
    float* channels[2] { block.getChannelPointer (0) + start,
                         numChannels > 1 ? block.getChannelPointer (1) + start : nullptr };

    // Locals, so that the running values stay in registers across the maths library's calls.
    auto ms = meanSquare, current = reduction, deepest = blockMinimum;
    const auto thresholdDb = startCurve.thresholdDb, makeUpDb = startCurve.makeUpDb;

    for (size_t i = 0; i < length; ++i)
    {
        float peak = 0.0f;

        for (size_t ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (detectorSignal[ch * detectorChunk + i]));

        ms = levelCoef * ms + (1.0f - levelCoef) * peak * peak;

        // The peak catches an onset before the 10 ms mean has risen; the scaled RMS holds the
        // level up between peaks. Silence skips the logarithm and counts as -100 dB.
        const float level = juce::jmax (1.2f * std::sqrt (ms), peak);
        const float levelDb = level > 0.0f ? juce::jmax (floorDb, 20.0f * std::log10 (level)) : floorDb;
        // Counted from the block's start, not the chunk's, because the steps are per sample of the
        // whole block.
        const float index = (float) (start + i);
        const float target = reductionFor (levelDb - (thresholdDb + index * thresholdStep), slopeAt (index));

        // Selected rather than branched on: which way it goes changes from sample to sample.
        const float coef = current <= target ? releaseCoef : attackCoef;
        // Reductions are negative, so moving from -6 towards -12 dB uses the attack and from -12
        // back towards -6 dB the release.
        current = coef * current + (1.0f - coef) * target;

        // A reduction of -6 dB with 10.73 dB of make-up totals 4.73 dB, a gain of about 1.72.
        const float totalDb = current + (makeUpDb + index * makeUpStep);
        const float gain = totalDb > floorDb ? std::pow (10.0f, totalDb / 20.0f) : 0.0f;

        if constexpr (channelCount == 2)
        {
            channels[0][i] *= gain;
            channels[1][i] *= gain;
        }
        else
        {
            for (size_t ch = 0; ch < numChannels; ++ch)
                block.getChannelPointer (ch)[start + i] *= gain;
        }

        deepest = juce::jmin (deepest, current);
    }

    meanSquare = ms;
    reduction = current;
    blockMinimum = deepest;
}

float SnapCompressor::reductionFor (float over, float slope) noexcept
{
    // The same values as targetReductionDb's branches, chosen without branching.
    const float halfKnee = 0.5f * kneeWidthDb;
    const float intoKnee = over + halfKnee;
    // A parabola that meets both straight parts. With slope -0.5 it gives 0 at 1.5 dB below the
    // threshold, -0.1875 dB on it and -0.75 dB at 1.5 dB above, which is also over * slope there.
    const float inKnee = slope * intoKnee * intoKnee / (2.0f * kneeWidthDb);
    const float aboveKnee = over * slope;
    const float reductionDb = over >= halfKnee ? aboveKnee : inKnee;
    // This test has to override the parabola, which would turn back into reduction below the knee.
    return over <= -halfKnee ? 0.0f : reductionDb;
}

float SnapCompressor::targetReductionDb (float levelDb, float thresholdDb, float ratio) noexcept
{
    const float over = levelDb - thresholdDb;
    const float slope = 1.0f / ratio - 1.0f;
    const float halfKnee = 0.5f * kneeWidthDb;

    if (over <= -halfKnee)
        return 0.0f;

    if (over >= halfKnee)
        return over * slope;

    const float intoKnee = over + halfKnee;
    return slope * intoKnee * intoKnee / (2.0f * kneeWidthDb);
}

void SnapCompressor::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    configure (settings);
    process (block);
}

void SnapCompressor::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), detectorFilters.size());
    const auto numSamples = block.getNumSamples();

    blockMinimum = 0.0f;

    // Per sample, the curve moves from its start towards its end values; standing still, the
    // steps are zero and the values exactly those of the end.
    const float perSample = numSamples > 0 ? 1.0f / (float) numSamples : 0.0f;
    // The last sample stops one step short of the end, which the next block's first sample takes
    // up. From ratio 2 to 6 over 256 samples the step is 0.015625 and the last ratio about 5.98.
    const float ratioStep = (endCurve.ratio - startCurve.ratio) * perSample;
    const float thresholdStep = (endCurve.thresholdDb - startCurve.thresholdDb) * perSample;
    const float makeUpStep = (endCurve.makeUpDb - startCurve.makeUpDb) * perSample;

    // The detector filters run a chunk at a time into their own copies, then the gain follows
    // sample by sample.
    for (size_t start = 0; start < numSamples; start += detectorChunk)
    {
        const auto length = juce::jmin (detectorChunk, numSamples - start);

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            // Copied before followGain scales this chunk in place, so the detector hears the input
            // and not the compressed output.
            const auto* samples = block.getChannelPointer (ch) + start;
            std::copy (samples, samples + length, detectorSignal.data() + ch * detectorChunk);
        }

        size_t ch = 0;

        for (; ch + 1 < numChannels; ch += 2)
            biquad::Filter::processPair (detectorFilters[ch], detectorFilters[ch + 1], detectorSignal.data() + ch * detectorChunk,
                                         detectorSignal.data() + (ch + 1) * detectorChunk, (int) length);

        for (; ch < numChannels; ++ch)
            biquad::process (detectorFilters[ch], detectorSignal.data() + ch * detectorChunk, (int) length);

        // Has to follow the filtering, since startFrom reads the high-passed copies.
        if (fresh)
            startFrom (length, numChannels);

        if (ratioStep == 0.0f)
        {
            // A still ratio: one slope for every sample.
            const float slope = startCurve.slope;
            const auto slopeAt = [slope] (float) noexcept { return slope; };

            if (numChannels == 2)
                followGain<2> (block, start, length, thresholdStep, makeUpStep, slopeAt);
            else
                followGain<0> (block, start, length, thresholdStep, makeUpStep, slopeAt);
        }
        else
        {
            const auto startRatio = startCurve.ratio;
            const auto slopeAt = [startRatio, ratioStep] (float index) noexcept
            {
                // The ratio moves linearly but its reciprocal does not, so the slope is worked out
                // anew for each sample.
                return 1.0f / (startRatio + index * ratioStep) - 1.0f;
            };

            if (numChannels == 2)
                followGain<2> (block, start, length, thresholdStep, makeUpStep, slopeAt);
            else
                followGain<0> (block, start, length, thresholdStep, makeUpStep, slopeAt);
        }
    }

    // The move is done, so another process without a configure holds still. An empty block gets
    // here too and completes its move without a sample.
    startCurve = endCurve;
}

} // namespace brulator::dsp
