#include "dsp/AutoGain.h"

#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brulator::dsp
{

namespace
{
    // As a gain factor, about 7.9 upward and 0.13 downward.
    constexpr float maxCorrectionDb = 18.0f;
    // Corresponds to -70 dB RMS, since 10 * log10 (1e-7) = -70.
    constexpr float silentMeanSquare = 1.0e-7f;

    // A mean square of 0.01 is an RMS of 0.1, or -20 dB, and returns -20.691. The inner floor
    // keeps the logarithm finite for a zero input. The constant offset cancels when two results
    // are subtracted.
    float loudness (float meanSquare) noexcept
    {
        const float rmsDb = 20.0f * std::log10 (std::sqrt (juce::jmax (meanSquare, 1.0e-20f)));
        return juce::jmax (rmsDb, -100.0f) - 0.691f;
    }

    bool audible (float in, float out) noexcept
    {
        return in > silentMeanSquare && out > silentMeanSquare;
    }

    float correctionFor (float in, float out) noexcept
    {
        const float differenceDb = juce::jlimit (-maxCorrectionDb, maxCorrectionDb, loudness (in) - loudness (out));
        return std::pow (10.0f, differenceDb / 20.0f);
    }

    // The loudness pre-filter: a +4 dB high shelf around 1.68 kHz, then a 38 Hz high-pass. At
    // rates too low for those corners each is held at 0.45 x the rate, where it stays stable.
    std::array<double, 6> shelfCoefficients (double sampleRate) noexcept
    {
        // The corner as an angle in radians per sample, about 0.22 at 48 kHz. The limit takes over
        // at rates below roughly 3.7 kHz.
        const double w = std::min (10568.157 / sampleRate, 0.9 * juce::MathConstants<double>::pi);
        // The shelf's gain is 1 at DC and a * a, about 1.585 or 4 dB, at the top of the spectrum.
        const double a = 1.2589141, sqrtA = 1.1220134, q = 0.70717525;
        const double alpha = std::sin (w) / (2.0 * q), cosW = std::cos (w);

        // In the order b0, b1, b2, a0, a1, a2. a0 is not 1 here; Filter::setCoefficients divides
        // the others by it.
        return { a * ((a + 1.0) + (a - 1.0) * cosW + 2.0 * sqrtA * alpha),
                 -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW),
                 a * ((a + 1.0) + (a - 1.0) * cosW - 2.0 * sqrtA * alpha),
                 (a + 1.0) - (a - 1.0) * cosW + 2.0 * sqrtA * alpha,
                 2.0 * ((a - 1.0) - (a + 1.0) * cosW),
                 (a + 1.0) - (a - 1.0) * cosW - 2.0 * sqrtA * alpha };
    }

    std::array<double, 6> highPassCoefficients (double sampleRate) noexcept
    {
        // This is half the corner's angle, as the tangent form needs, so the limit of 0.45 pi is
        // the same 0.45 x the rate as the shelf's 0.9 pi. It also keeps the tangent away from its
        // pole at pi / 2.
        const double k = std::tan (std::min (119.80612 / sampleRate, 0.45 * juce::MathConstants<double>::pi));
        const double invQ = 1.9986926;
        const double c = 1.0 / (1.0 + k * invQ + k * k);

        // Already divided by a0, hence the 1.0. The numerator c * (1, -2, 1) sums to zero, so a
        // constant offset adds nothing to the measured loudness once the filter has settled.
        return { c, -2.0 * c, c, 1.0, 2.0 * c * (k * k - 1.0), c * (1.0 - k * invQ + k * k) };
    }
} // namespace

void AutoGain::WeightedDetector::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto channels = (size_t) juce::jmax (1, (int) spec.numChannels);
    const auto shelf = shelfCoefficients (spec.sampleRate);
    const auto highPass = highPassCoefficients (spec.sampleRate);

    shelfFilters.clear();
    shelfFilters.resize (channels);
    highPassFilters.clear();
    highPassFilters.resize (channels);
    stepSums.assign (channels, 0.0);
    pending.assign (channels * (size_t) stepLength, 0.0f);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        biquad::prepare (shelfFilters[ch]);
        biquad::assign (shelfFilters[ch], shelf);
        biquad::prepare (highPassFilters[ch]);
        biquad::assign (highPassFilters[ch], highPass);
    }

    reset();
}

// Also drops the unfinished step. Resetting one detector of a pair alone would shift its step ends
// against the other's.
void AutoGain::WeightedDetector::reset() noexcept
{
    for (auto& filter : shelfFilters)
        filter.reset();

    for (auto& filter : highPassFilters)
        filter.reset();

    meanSquare = 0.0f;
    std::fill (stepSums.begin(), stepSums.end(), 0.0);
    stepFill = 0;
}

// Folds once per call, with the weight taken from the block's length: one call of 64 samples ages
// the old mean as much as two of 32. The step sums and stepFill are not touched.
void AutoGain::WeightedDetector::accumulate (juce::dsp::AudioBlock<const float> block, float coef) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), shelfFilters.size());
    const auto numSamples = block.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return;

    // The block is read-only: it is weighted in short copies, which keeps the filters on their
    // block path rather than one call per sample.
    constexpr size_t chunk = 64;
    float weighted[chunk];
    double sum = 0.0;

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        const auto* data = block.getChannelPointer (ch);

        for (size_t start = 0; start < numSamples; start += chunk)
        {
            const auto length = juce::jmin (chunk, numSamples - start);
            std::copy (data + start, data + start + length, weighted);
            biquad::process (shelfFilters[ch], weighted, (int) length);
            biquad::process (highPassFilters[ch], weighted, (int) length);

            for (size_t i = 0; i < length; ++i)
                sum += (double) weighted[i] * weighted[i];
        }
    }

    const float k = std::pow (coef, (float) numSamples);
    meanSquare = k * meanSquare + (1.0f - k) * (float) (sum / (double) (numChannels * numSamples));
}

int AutoGain::WeightedDetector::accumulateSteps (juce::dsp::AudioBlock<const float> block, float stepCoef,
                                                 float* folds, int maxFolds) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), shelfFilters.size());
    const auto numSamples = block.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return 0;

    // A whole step inside the block is weighted where it stands; the part of a step that a
    // block boundary cuts waits in `pending` until the step is whole, so that a step costs one
    // run of the filters however the host cuts its blocks (the same operations in the same
    // order either way).
    int numFolds = 0;

    for (size_t start = 0; start < numSamples;)
    {
        const auto length = juce::jmin ((size_t) (stepLength - stepFill), numSamples - start);

        if (stepFill == 0 && length == (size_t) stepLength)
        {
            weighStep ([&block, start] (size_t ch) { return block.getChannelPointer (ch) + start; }, numChannels);
        }
        else
        {
            for (size_t ch = 0; ch < numChannels; ++ch)
                std::copy_n (block.getChannelPointer (ch) + start, length,
                             pending.data() + ch * (size_t) stepLength + (size_t) stepFill);

            if ((size_t) stepFill + length == (size_t) stepLength)
                weighStep ([this] (size_t ch) { return (const float*) pending.data() + ch * (size_t) stepLength; }, numChannels);
        }

        start += length;
        stepFill += (int) length;

        if (stepFill == stepLength)
        {
            double sum = 0.0;

            for (size_t channel = 0; channel < numChannels; ++channel)
                sum += std::exchange (stepSums[channel], 0.0);

            meanSquare = stepCoef * meanSquare
                       + (1.0f - stepCoef) * (float) (sum / (double) (numChannels * (size_t) stepLength));
            stepFill = 0;

            if (numFolds < maxFolds)
                folds[numFolds] = meanSquare;

            ++numFolds;
        }
    }

    return numFolds;
}

template <typename ChannelStart>
void AutoGain::WeightedDetector::weighStep (ChannelStart&& channel, size_t numChannels) noexcept
{
    size_t ch = 0;

    for (; ch + 1 < numChannels; ch += 2)
        weigh (ch, channel (ch), channel (ch + 1), (size_t) stepLength);

    for (; ch < numChannels; ++ch)
        weigh (ch, channel (ch), nullptr, (size_t) stepLength);
}

float AutoGain::WeightedDetector::getStepMeanSquare() const noexcept
{
    const auto numChannels = shelfFilters.size();

    if (stepFill == 0 || numChannels == 0)
        return 0.0f;

    // The waiting part of the step through copies of the filters: the step itself is weighted
    // once it is whole.
    double sum = 0.0;

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        auto shelf = shelfFilters[ch];
        auto highPass = highPassFilters[ch];
        const auto* samples = pending.data() + ch * (size_t) stepLength;

        for (int i = 0; i < stepFill; ++i)
        {
            const auto y = highPass.processSample (shelf.processSample (samples[i]));
            sum += (double) y * y;
        }
    }

    return (float) (sum / (double) (numChannels * (size_t) stepFill));
}

void AutoGain::WeightedDetector::weigh (size_t ch, const float* first, const float* second, size_t numSamples) noexcept
{
    if (second == nullptr)
    {
        // The filters' block runs, as a copy: the block itself is read-only.
        float weighted[(size_t) stepLength];
        const auto length = juce::jmin (numSamples, (size_t) stepLength);
        std::copy (first, first + length, weighted);
        biquad::process (shelfFilters[ch], weighted, (int) length);
        biquad::process (highPassFilters[ch], weighted, (int) length);

        // Adding straight onto the stored sum keeps one running order of additions, so a step
        // split between two calls gives the same double as an unbroken one.
        auto& sum = stepSums[ch];

        for (size_t i = 0; i < length; ++i)
            sum += (double) weighted[i] * weighted[i];

        return;
    }

    // Both channels through the shelf and the high-pass as one vector, and both sums in the
    // same loop: the same operations in the same order as the runs above, so the same sums.
    biquad::Filter* const left[] { &shelfFilters[ch], &highPassFilters[ch] };
    biquad::Filter* const right[] { &shelfFilters[ch + 1], &highPassFilters[ch + 1] };
    auto sumA = stepSums[ch], sumB = stepSums[ch + 1];

    // No copy is needed here: the cascade reads its inputs through const pointers and hands the
    // results to the lambda.
    biquad::Filter::processPairCascade (left, right, first, second, (int) numSamples, [&sumA, &sumB] (int, float a, float b) noexcept
    {
        sumA += (double) a * a;
        sumB += (double) b * b;
    });

    stepSums[ch] = sumA;
    stepSums[ch + 1] = sumB;
}

void AutoGain::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    inputDetector.prepare (spec);
    outputDetector.prepare (spec);
    coefficient = (float) std::exp (-1.0 / (juce::jmax (sampleRate, 1.0) * 0.4));
    stepCoefficient = std::pow (coefficient, (float) stepLength);
    gain.reset (sampleRate, 0.2);
    rampSteps = juce::jmax (1, (int) std::floor (0.2 * sampleRate));
    gain.setCurrentAndTargetValue (1.0f);
    measured = provisional = false;
    settlingSteps = 0;

    // A block of n samples ends at most n / stepLength + 1 steps.
    const auto maxFolds = (size_t) juce::jmax (1, (int) spec.maximumBlockSize) / (size_t) stepLength + 2;
    inputFolds.assign (maxFolds, 0.0f);
    outputFolds.assign (maxFolds, 0.0f);
    numInputFolds = 0;
}

void AutoGain::reset() noexcept
{
    inputDetector.reset();
    outputDetector.reset();
    gain.reset (rampSteps);
    gain.setCurrentAndTargetValue (1.0f);
    numInputFolds = 0;
    measured = provisional = false;
    settlingSteps = 0;
}

void AutoGain::measureInput (juce::dsp::AudioBlock<const float> block) noexcept
{
    // Limited to the buffer size because accumulateSteps also counts folds it had no room to
    // store.
    numInputFolds = juce::jmin ((int) inputFolds.size(),
                                inputDetector.accumulateSteps (block, stepCoefficient, inputFolds.data(), (int) inputFolds.size()));
}

void AutoGain::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    const auto numSamples = block.getNumSamples();
    const auto firstStepEnd = (size_t) (stepLength - outputDetector.getStepFill());
    const auto numFolds = outputDetector.accumulateSteps (block, stepCoefficient, outputFolds.data(), (int) outputFolds.size());
    const auto numInput = std::exchange (numInputFolds, 0);

    const auto inputFold = [&] (int k) { return k < numInput ? inputFolds[(size_t) k] : inputDetector.getMeanSquare(); };
    const auto outputFold = [&] (int k) { return k < (int) outputFolds.size() ? outputFolds[(size_t) k] : outputDetector.getMeanSquare(); };

    if (! settings.enabled)
    {
        // The correction leaves the way it comes, then the stage stands aside. Whatever it
        // measured meanwhile is no start any more: switched on later, it ramps in.
        provisional = false;
        gain.setTargetValue (1.0f);

        if (gain.isSmoothing())
            applyRamp (block, 0, numSamples);

        for (int k = 0; k < numFolds && ! measured; ++k)
            measured = audible (inputFold (k), outputFold (k));

        return;
    }

    // Samples up to the end of a step take the ramp toward the target set at the step before;
    // the target then follows the two measurements at that step's end.
    size_t start = 0;

    for (int k = 0; k < numFolds; ++k)
    {
        const auto end = juce::jmin (numSamples, firstStepEnd + (size_t) k * (size_t) stepLength);
        const auto in = inputFold (k), out = outputFold (k);

        if (! measured && audible (in, out))
            startFrom (correctionFor (in, out), (int) (end - start));

        applyRamp (block, start, end);
        start = end;

        if (settlingSteps > 0)
            countSettlingStep();

        followDifference (in, out);
    }

    if (! measured && start < numSamples)
    {
        // The block ends inside a step that has not told yet: until it does, its samples take
        // what it has measured so far.
        const auto in = inputDetector.getStepMeanSquare(), out = outputDetector.getStepMeanSquare();

        if (audible (in, out))
        {
            gain.setCurrentAndTargetValue (correctionFor (in, out));
            provisional = true;
        }
    }

    applyRamp (block, start, numSamples);
}

void AutoGain::startFrom (float correction, int samplesToStepEnd) noexcept
{
    // The output detector has already taken the whole block, so a step's measurement is known
    // before any of the step's samples in this block is scaled. After a provisional start the
    // gain moves on to it by the step's end.
    if (provisional)
    {
        gain.reset (juce::jmax (1, samplesToStepEnd));
        gain.setTargetValue (correction);
    }
    else
    {
        gain.setCurrentAndTargetValue (correction);
    }

    measured = true;
    provisional = false;
    settlingSteps = juce::jmax (1, (int) std::ceil (settleSeconds * sampleRate / stepLength));
}

void AutoGain::countSettlingStep() noexcept
{
    // Each step's ramp lasts exactly to the step's end, so there it has arrived and the ramp
    // length can change without a jump: one step while settling, the full ramp after.
    gain.reset (--settlingSteps > 0 ? stepLength : rampSteps);
}

void AutoGain::followDifference (float in, float out) noexcept
{
    // Near-silence on either side never moves the target.
    if (audible (in, out))
        gain.setTargetValue (correctionFor (in, out));
}

void AutoGain::applyRamp (juce::dsp::AudioBlock<float> block, size_t start, size_t end) noexcept
{
    const auto numChannels = block.getNumChannels();

    if (! gain.isSmoothing())
    {
        const auto g = gain.getTargetValue();

        for (size_t ch = 0; ch < numChannels; ++ch)
            for (size_t i = start; i < end; ++i)
                block.getChannelPointer (ch)[i] *= g;

        return;
    }

    // The ramp a piece at a time on a local copy that no sample store can touch, then every
    // channel over the piece.
    constexpr size_t piece = 64;
    float gains[piece];

    // Each gain is computed once per sample and shared by the channels; drawing values inside the
    // channel loop would advance the ramp once per channel.
    for (size_t from = start; from < end; from += piece)
    {
        const auto length = juce::jmin (piece, end - from);
        auto ramp = gain;

        for (size_t i = 0; i < length; ++i)
            gains[i] = ramp.getNextValue();

        // Stored back so that the next piece, or the next call, goes on from where this one
        // stopped.
        gain = ramp;

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = block.getChannelPointer (ch) + from;

            for (size_t i = 0; i < length; ++i)
                samples[i] *= gains[i];
        }
    }
}

float AutoGain::decibelsFor (float g) noexcept
{
    return g > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (g)) : -100.0f;
}

} // namespace brulator::dsp
