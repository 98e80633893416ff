/*
 * Runs one peaking band over an audio block in place, with the same coefficients on every channel.
 * A block whose band stands still is filtered in one go and reuses the previous coefficients where
 * it can; a moving band is cut into short segments, each with coefficients of its own. The filters
 * must be sized by prepare() first, as the coefficients depend on its sample rate.
 */
#include "dsp/BoostFilter.h"

#include "dsp/LinearRamp.h"

#include <cstring>

namespace brulator::dsp
{

void BoostFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    filters.resize ((size_t) spec.numChannels);

    for (auto& filter : filters)
        biquad::prepare (filter);

    // The coefficients depend on the sample rate, which is not part of the remembered band, so a
    // new rate has to force a recalculation.
    standing = false;

    reset();
}

void BoostFilter::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

void BoostFilter::applyCoefficients (float frequencyHz, float q, float gainDb) noexcept
{
    // The filters are about to stop matching standingBand, also when this is called from outside
    // process().
    standing = false;

    // The 20 Hz floor gives way to the Nyquist limit at rates below 44.4 Hz, where it would put
    // the band's poles outside the unit circle.
    const auto upperLimit = (float) (0.45 * sampleRate);
    const auto f = std::min (juce::jlimit (20.0f, juce::jmax (20.0f, upperLimit), frequencyHz), upperLimit);

    const auto linearGain = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
    // The peak gain is A squared: +12 dB gives a linear gain of about 3.98 and A of about 2. The
    // floor keeps A above zero for the division by it below.
    const auto A = std::sqrt (juce::jmax (1.0e-15f, linearGain));

    const auto omega = juce::MathConstants<float>::twoPi * std::min (juce::jmax (2.0f, f), upperLimit) / (float) sampleRate;
    const auto alpha = std::sin (omega) / (2.0f * juce::jmax (q, 0.05f));
    const auto cosOmega = std::cos (omega);

    // Divided by a0 here rather than multiplied by its inverse, so that at 0 dB, where the b and
    // a terms are equal, the band is exactly pass-through.
    const auto a0 = 1.0f + alpha / A;
    const std::array<float, 6> values { (1.0f + alpha * A) / a0, -2.0f * cosOmega / a0, (1.0f - alpha * A) / a0,
                                        1.0f, -2.0f * cosOmega / a0, (1.0f - alpha / A) / a0 };

    for (auto& filter : filters)
        filter.setCoefficients (values);
}

void BoostFilter::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    const auto [startHz, endHz, startQ, endQ, startGainDb, endGainDb] = settings;
    const auto numSamples = block.getNumSamples();

    if (numSamples == 0)
        return;

    const auto still = approximatelyEqual (startHz, endHz) && approximatelyEqual (startGainDb, endGainDb)
                    && approximatelyEqual (startQ, endQ);

    if (still)
    {
        // The same band as the block before keeps the coefficients it has.
        const auto q = endQ;
        const std::array<float, 3> band { startHz, q, endGainDb };

        // A bitwise comparison, so even a tiny drift within the approximate equality above
        // refreshes the coefficients.
        if (! standing || std::memcmp (band.data(), standingBand.data(), sizeof (band)) != 0)
        {
            applyCoefficients (startHz, q, endGainDb);
            standingBand = band;
            // Set only after applyCoefficients(), which clears it.
            standing = true;
        }

        filterRange (block, 0, numSamples);
        return;
    }

    standing = false;

    for (size_t start = 0; start < numSamples; start += segmentLength)
    {
        const auto length = juce::jmin ((size_t) segmentLength, numSamples - start);
        // The segment's midpoint as a fraction of the block: 100 samples give lengths 32, 32, 32
        // and 4, and the last sits at (96 + 2) / 100 = 0.98.
        const auto position = ((float) start + (float) length * 0.5f) / (float) numSamples;
        applyCoefficients (startHz + position * (endHz - startHz), startQ + position * (endQ - startQ),
                           startGainDb + position * (endGainDb - startGainDb));
        filterRange (block, start, length);
    }
}

void BoostFilter::filterRange (juce::dsp::AudioBlock<float> block, size_t start, size_t length) noexcept
{
    // Channels beyond the prepared count pass through unfiltered.
    const auto channels = juce::jmin (block.getNumChannels(), filters.size());
    size_t ch = 0;

    // With three channels, 0 and 1 run as a pair and 2 is left to the loop below.
    for (; ch + 1 < channels; ch += 2)
        biquad::Filter::processPair (filters[ch], filters[ch + 1], block.getChannelPointer (ch) + start,
                                     block.getChannelPointer (ch + 1) + start, (int) length);

    for (; ch < channels; ++ch)
        filters[ch].process (block.getChannelPointer (ch) + start, (int) length);
}

} // namespace brulator::dsp
