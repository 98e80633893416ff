/*
 * Runs a high-pass over each channel and rebuilds its coefficients only when the frequency has
 * moved far enough. The frequency member records what the filters currently hold, and process()
 * measures every new setting against it.
 */
#include "dsp/LowCut.h"

#include "dsp/Biquad.h"

#include <cmath>

namespace brulator::dsp
{

void LowCut::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    filters.resize ((size_t) spec.numChannels);

    for (auto& filter : filters)
        biquad::prepare (filter);

    // Zero lies at least 20 Hz from a setting that switches the filter on, so the next active
    // block must build coefficients.
    frequency = 0.0f;
}

void LowCut::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

void LowCut::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    const auto frequencyHz = settings.frequencyHz;

    if (frequencyHz < 20.0f)
    {
        // Off: fresh memory for the next time it comes on, so it starts without a click.
        reset();
        return;
    }

    // The comparison is with the last rebuild, not the last block, so a slow drift adds up until
    // it reaches 0.25 Hz.
    if (std::abs (frequencyHz - frequency) >= 0.25f)
    {
        frequency = frequencyHz;
        const auto coefficients = biquad::highPass (sampleRate, frequency);

        for (auto& filter : filters)
            biquad::assign (filter, coefficients);
    }

    const auto channelsToRun = std::min (block.getNumChannels(), filters.size());
    const auto numSamples = (int) block.getNumSamples();
    size_t ch = 0;

    for (; ch + 1 < channelsToRun; ch += 2)
        biquad::Filter::processPair (filters[ch], filters[ch + 1], block.getChannelPointer (ch),
                                     block.getChannelPointer (ch + 1), numSamples);

    for (; ch < channelsToRun; ++ch)
        biquad::process (filters[ch], block.getChannelPointer (ch), numSamples);
}

} // namespace brulator::dsp
