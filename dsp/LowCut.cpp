/*
 * High-passes the audio in place without steps when retuned or switched. process lets the glide
 * follow the requested frequency, then filters the whole block at once while nothing moves, or in
 * 32-sample segments while the frequency or the fade does. Channels share coefficients but keep
 * their own memory, and prepare must run first because it creates the filters.
 */
#include "dsp/LowCut.h"

#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>

namespace brulator::dsp
{

void LowCut::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    filters.resize ((size_t) spec.numChannels);

    for (auto& filter : filters)
        biquad::prepare (filter);

    // Zero matches no audible setting, so a first steady block at 80 Hz differs by more than 0.25
    // and rebuilds the coefficients for the new sample rate.
    frequency = 0.0f;
    cleared = true;
    state.prepare (sampleRate);
    fresh = true;
}

void LowCut::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();

    cleared = true;
    fresh = true;
}

void LowCut::setFrequency (float frequencyHz) noexcept
{
    frequency = frequencyHz;
    const auto coefficients = biquad::highPass (sampleRate, frequency);

    for (auto& filter : filters)
        biquad::assign (filter, coefficients);
}

void LowCut::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    const auto frequencyHz = settings.frequencyHz;

    // Off and at rest, its memory already cleared: nothing changes.
    if (cleared && ! fresh && frequencyHz < 20.0f && state.isOff())
        return;

    state.follow (frequencyHz, fresh);
    fresh = false;

    if (state.isOff())
    {
        // Off: fresh memory for the next time it comes on, so it starts without a click.
        for (auto& filter : filters)
            filter.reset();

        cleared = true;
        return;
    }

    const auto numSamples = block.getNumSamples();
    auto& glide = state.glide;
    auto& presence = state.presence;

    if (! glide.isSmoothing() && ! presence.isSmoothing())
    {
        if (std::abs (glide.getCurrentValue() - frequency) >= 0.25f)
            setFrequency (glide.getCurrentValue());

        filterRange (block, 0, numSamples, nullptr);
        return;
    }

    float shares[segmentLength];

    for (size_t start = 0; start < numSamples; start += segmentLength)
    {
        const auto length = juce::jmin ((size_t) segmentLength, numSamples - start);

        // One coefficient set serves a whole segment; a 100-sample block is cut into 32, 32, 32
        // and 4.
        if (glide.isSmoothing())
            setFrequency (state.segmentFrequency ((int) length));
        else if (std::abs (glide.getCurrentValue() - frequency) >= 0.25f)
            setFrequency (glide.getCurrentValue());

        // Read before the ramp is stepped: if it ends inside this segment, the remaining shares
        // hold its target and the segment still goes through the mix.
        const auto moving = presence.isSmoothing();

        if (! moving && presence.getCurrentValue() == 0.0f)
            continue; // faded out within the block: the rest passes plain

        for (size_t i = 0; moving && i < length; ++i)
            shares[i] = presence.getNextValue();

        filterRange (block, start, length, moving ? shares : nullptr);
    }
}

void LowCut::filterRange (juce::dsp::AudioBlock<float> block, size_t start, size_t length, const float* shares) noexcept
{
    const auto channelsToRun = std::min (block.getNumChannels(), filters.size());
    const auto numSamples = (int) length;
    // The memory now holds signal, so the next block that finds the filter off must clear it
    // rather than return early.
    cleared = false;

    if (shares == nullptr)
    {
        size_t ch = 0;

        for (; ch + 1 < channelsToRun; ch += 2)
            biquad::Filter::processPair (filters[ch], filters[ch + 1], block.getChannelPointer (ch) + start,
                                         block.getChannelPointer (ch + 1) + start, numSamples);

        for (; ch < channelsToRun; ++ch)
            biquad::process (filters[ch], block.getChannelPointer (ch) + start, numSamples);

        return;
    }

    // Holds one segment, so a call with shares must not exceed segmentLength.
    float plain[segmentLength];

    for (size_t ch = 0; ch < channelsToRun; ++ch)
    {
        auto* samples = block.getChannelPointer (ch) + start;
        std::copy (samples, samples + length, plain);
        biquad::process (filters[ch], samples, numSamples);

        // Only the filter's change is scaled: plain 0.5, filtered 0.1 and share 0.25 give 0.4.
        for (size_t i = 0; i < length; ++i)
            samples[i] = plain[i] + shares[i] * (samples[i] - plain[i]);
    }
}

} // namespace brulator::dsp
