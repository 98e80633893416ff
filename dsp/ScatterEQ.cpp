/*
 * Filters a block through a row of peaking bands whose frequencies, gains and Qs are drawn from a
 * seed by hashing, with an amount that scales the gains. Each block's settings become ramp
 * targets, the ramp's value becomes `amount`, and rebuild() turns seed and amount into the
 * coefficients that filterRange() runs. `dirty` marks coefficients that lag behind the seed or
 * amount, `fresh` lets the first block after a reset skip the ramp, and `idle` says that no filter
 * memory is left to ring out.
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
    // The shifted part has only 16 bits, so the XOR stays below 2^24: the float holds it exactly
    // and the result stays below 1.
    return (float) ((x & 0xFFFFFFu) ^ (x >> 16)) * (1.0f / 16777216.0f);
}

ScatterEQ::Draw ScatterEQ::drawBand (int seedValue, int bandIndex, float amountValue) noexcept
{
    // Unsigned arithmetic, so that the products may wrap; the same seed and band draw the same
    // values every time.
    const auto key = (std::uint32_t) seedValue * 0x9E3779B1u + (std::uint32_t) bandIndex * 0x91C35F65u;
    const auto r1 = unitDraw (key);
    const auto r2 = unitDraw (key + 0x85EBCA77u);
    const auto r3 = unitDraw (key + 0x0BD794EEu);

    Draw draw;
    // Each band keeps to its own slot, 2.5 to the decade: band 0 falls between 80 and about 201
    // Hz, band 1 between there and about 505 Hz.
    draw.frequency = (float) (80.0 * std::pow (10.0, (bandIndex + (double) r1) / 2.5));
    // The power favours small gains: r2 = 0.5 gives about 9.1 dB at full amount, with a Q of 1.85.
    // Only the gain depends on the amount, so a moving amount never shifts a band's frequency or
    // width.
    draw.gainDb = (float) (std::pow ((double) r2, 1.4) * (r3 < 0.5f ? -24.0 : 24.0) * amountValue);
    draw.q = 0.7f + 2.3f * r2;
    return draw;
}

void ScatterEQ::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    amountRamp.reset (sampleRate, 0.02);
    amountRamp.setCurrentAndTargetValue (amount);

    for (auto& band : bands)
    {
        band.filters.resize ((size_t) spec.numChannels);

        for (auto& filter : band.filters)
            biquad::prepare (filter);
    }

    reset();
    rebuild();
}

void ScatterEQ::reset() noexcept
{
    for (auto& band : bands)
        for (auto& filter : band.filters)
            filter.reset();

    fresh = true;
    idle = true;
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
    // Off, flat and at rest with the same curve: it stands aside.
    if (idle && ! fresh && ! dirty && ! settings.on && settings.seed == seed && amount == 0.0f
        && ! amountRamp.isSmoothing() && amountRamp.getTargetValue() == 0.0f)
        return;

    // Off counts as amount 0, so switching off ramps down like any other change.
    const auto wantedAmount = settings.on ? juce::jlimit (0.0f, 1.0f, settings.amountPercent * 0.01f) : 0.0f;

    if (fresh)
    {
        fresh = false;
        amountRamp.setCurrentAndTargetValue (wantedAmount);

        if (settings.seed != seed)
        {
            seed = settings.seed;
            dirty = true;
        }
    }
    else if (settings.seed != seed)
    {
        // A new curve comes in only from flat bands.
        if (! amountRamp.isSmoothing() && amountRamp.getCurrentValue() <= 0.0001f)
        {
            seed = settings.seed;
            dirty = true;
            amountRamp.setTargetValue (wantedAmount);
        }
        else
        {
            // The old seed stays in place, so later blocks come back here until the bands are
            // flat.
            amountRamp.setTargetValue (0.0f);
        }
    }
    else if (std::abs (wantedAmount - amountRamp.getTargetValue()) > 0.0001f)
    {
        amountRamp.setTargetValue (wantedAmount);
    }

    const auto numSamples = block.getNumSamples();

    if (amountRamp.isSmoothing())
    {
        idle = false;

        for (size_t start = 0; start < numSamples; start += segmentLength)
        {
            const auto length = juce::jmin ((size_t) segmentLength, numSamples - start);
            const auto from = amountRamp.getCurrentValue();
            // The segment runs at the midpoint of its stretch of the ramp: from 0.2 to 0.3 it uses
            // 0.25.
            const auto next = 0.5f * (from + amountRamp.skip ((int) length));

            // Once the ramp has arrived, the same amount again draws the same bands.
            if (next != amount || dirty)
            {
                amount = next;
                rebuild();
            }

            filterRange (block, start, length);
        }

        return;
    }

    const auto standing = amountRamp.getCurrentValue();

    // A ramp's last midpoint can fall short of its target, which is made up here. Near zero even a
    // tiny difference counts, because standing aside needs `amount` to be exactly 0.
    if (std::abs (standing - amount) > 0.0001f || (standing != amount && standing <= 0.0001f))
    {
        amount = standing;
        dirty = true;
    }

    if (dirty)
        rebuild();

    if (amount <= 0.0001f)
    {
        // Flat, it stands aside once the memory that the curve left has died away in the flat
        // bands (to rounding's own level); cut off, that memory would click.
        if (! idle)
        {
            filterRange (block, 0, numSamples);
            idle = std::all_of (bands.begin(), bands.end(), [] (const Band& band)
            {
                return std::all_of (band.filters.begin(), band.filters.end(),
                                    [] (const biquad::Filter& f) { return f.isQuiet (1.0e-6f); });
            });

            if (idle)
                for (auto& band : bands)
                    for (auto& filter : band.filters)
                        filter.reset();
        }

        return;
    }

    idle = false;
    filterRange (block, 0, numSamples);
}

void ScatterEQ::filterRange (juce::dsp::AudioBlock<float> block, size_t start, size_t length) noexcept
{
    const auto numSamples = (int) length;
    // Channels beyond those prepared pass through unfiltered.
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

        auto* l = block.getChannelPointer (ch) + start;
        auto* r = block.getChannelPointer (ch + 1) + start;
        biquad::Filter::processPairCascade (left, right, l, r, numSamples, [l, r] (int i, float a, float b) noexcept
        {
            l[i] = a;
            r[i] = b;
        });
    }

    // Takes the channel left over from an odd count, such as mono, band after band.
    for (; ch < numChannels; ++ch)
        for (auto& band : bands)
            biquad::process (band.filters[ch], block.getChannelPointer (ch) + start, numSamples);
}

} // namespace brulator::dsp
