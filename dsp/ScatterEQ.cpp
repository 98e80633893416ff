/*
 * Derives five peaking filters from an integer seed and an amount, then runs audio through them in
 * place. process() stores the seed and amount it is given; a change in either marks the bands
 * dirty, and rebuild() redraws them through drawBand() before any sample is filtered. prepare()
 * has to come first, since it sizes the per-channel filters that the other methods walk over.
 */
#include "dsp/ScatterEQ.h"

#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>

namespace brulator::dsp
{

float ScatterEQ::unitDraw (std::uint32_t key) noexcept
{
    auto x = key;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    x *= 0xC2B2AE3Du;
    // Both mixed parts fit in 24 bits, so the value converts to float exactly and stays below 1:
    // at most 16777215 / 16777216.
    return (float) ((x & 0xFFFFFFu) ^ (x >> 16)) * (1.0f / 16777216.0f);
}

ScatterEQ::Draw ScatterEQ::drawBand (int seedValue, int bandIndex, float amountValue) noexcept
{
    const auto key = (std::uint32_t) seedValue * 0x9E3779B1u + (std::uint32_t) bandIndex * 0x91C35F65u;
    const auto r1 = unitDraw (key);
    const auto r2 = unitDraw (key + 0x85EBCA77u);
    const auto r3 = unitDraw (key + 0x0BD794EEu);

    Draw draw;
    // With r1 = 0.5, band 2 lands on 80 × 10^(2.5 / 2.5) = 800 Hz. r2 sets gain and Q together: r2
    // = 0.5 at full amount gives about ±9.1 dB and a Q of 1.85.
    draw.frequency = (float) (80.0 * std::pow (10.0, (bandIndex + (double) r1) / 2.5));
    draw.gainDb = (float) (std::pow ((double) r2, 1.4) * (r3 < 0.5f ? -24.0 : 24.0) * amountValue);
    draw.q = 0.7f + 2.3f * r2;
    return draw;
}

void ScatterEQ::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    for (auto& band : bands)
    {
        band.filters.resize ((size_t) spec.numChannels);

        for (auto& filter : band.filters)
            biquad::prepare (filter);
    }

    reset();
    // Runs whatever the dirty flag says, because a new rate or new filters need coefficients even
    // when seed and amount stand still.
    rebuild();
}

void ScatterEQ::reset() noexcept
{
    for (auto& band : bands)
        for (auto& filter : band.filters)
            filter.reset();
}

void ScatterEQ::rebuild() noexcept
{
    for (int i = 0; i < numBands; ++i)
    {
        const auto draw = drawBand (seed, i, amount);
        auto& band = bands[(size_t) i];
        band.frequency = draw.frequency;
        band.gain = draw.gainDb;

        const auto coefficients = biquad::peaking (sampleRate, draw.frequency, draw.q, draw.gainDb);

        for (auto& filter : band.filters)
            biquad::assign (filter, coefficients);
    }

    dirty = false;
}

void ScatterEQ::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    if (settings.seed != seed)
    {
        seed = settings.seed;
        dirty = true;
    }

    const auto newAmount = settings.on ? juce::jlimit (0.0f, 1.0f, settings.amountPercent * 0.01f) : 0.0f;

    // Compared with the amount last taken, not the last block's, so a slow drift still adds up to
    // a rebuild.
    if (std::abs (newAmount - amount) > 0.0001f)
    {
        amount = newAmount;
        dirty = true;
    }

    if (dirty)
        rebuild();

    if (amount <= 0.0001f)
        return;

    const auto numSamples = (int) block.getNumSamples();
    const auto numChannels = std::min (block.getNumChannels(), bands.front().filters.size());
    size_t ch = 0;

    // A stereo pair runs through all the bands at once.
    for (; ch + 1 < numChannels; ch += 2)
    {
        biquad::Filter* left[numBands];
        biquad::Filter* right[numBands];

        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            left[b] = &bands[b].filters[ch];
            right[b] = &bands[b].filters[ch + 1];
        }

        auto* l = block.getChannelPointer (ch);
        auto* r = block.getChannelPointer (ch + 1);
        biquad::Filter::processPairCascade (left, right, l, r, numSamples, [l, r] (int i, float a, float b) noexcept
        {
            l[i] = a;
            r[i] = b;
        });
    }

    for (; ch < numChannels; ++ch)
        for (auto& band : bands)
            biquad::process (band.filters[ch], block.getChannelPointer (ch), numSamples);
}

} // namespace brulator::dsp
