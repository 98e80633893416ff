/*
 * Shifts pitch by writing each channel into a ring and reading it back through two taps whose
 * delays sweep at a rate set by the pitch ratio. process sets the ramp targets, settles any mode
 * change, and then either just fills the rings or works out shared amounts, delays and windows in
 * pieces of 64 samples for shiftChannel to apply per channel. The rings are filled even while the
 * effect is off, so that the taps find recent audio when it comes on. prepare must come first, as
 * it sizes the rings.
 */
#include "dsp/PitchShifter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brulator::dsp
{

namespace
{
    struct StretchMode
    {
        double grainSeconds;
        // Peak relative swing of the ratio: 0.0035 moves it by 0.35 % either way, and 0 leaves the
        // wow phase standing.
        float wowDepth;
        // Coefficient of a one-pole low-pass on the shifted signal; 0 bypasses it.
        float toneSmoothing;
        float windowExponent;
    };

    // Rows are indexed by PitchShifter::Mode, so their order must match it. The longest grain,
    // 0.09 s, is repeated in prepare, where it sizes the rings; a longer one here needs that
    // changed too.
    constexpr StretchMode stretchModes[] {
        { 0.018, 0.0f, 0.0f, 1.0f },    // Tight
        { 0.09, 0.0f, 0.0f, 1.0f },     // Wide
        { 0.09, 0.0035f, 0.4f, 1.0f },  // Tape
        { 0.006, 0.0f, 0.0f, 0.45f },   // Grit
    };

    const StretchMode& stretchMode (int index) noexcept
    {
        // The cast turns a negative index into a huge one, so a single comparison catches both
        // ends.
        return (unsigned) index < std::size (stretchModes) ? stretchModes[index] : stretchModes[0];
    }

    float wrapUnit (float phase) noexcept
    {
        phase -= std::floor (phase);
        // A tiny negative phase such as -1e-9 rounds to exactly 1 after the subtraction; it
        // becomes 0 to keep the range half-open.
        return phase >= 1.0f ? 0.0f : phase;
    }
} // namespace

float PitchShifter::ratioForSemitones (float semitones) noexcept
{
    if (semitones >= -12.0f)
        return std::exp2 (semitones / 12.0f);

    // Meets the exponential at 0.5 for -12 st, then gives 0.25 at -18 and 0 from -24 down.
    return 0.5f * (1.0f - std::min (1.0f, (-12.0f - semitones) / 12.0f));
}

void PitchShifter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    const auto numChannels = (int) spec.numChannels;

    // Room for the longest grain twice over, so both taps always read stored samples.
    const auto longest = 2 * (int) std::ceil (0.09 * sampleRate) + 3;
    // A power of two lets the ring index wrap with a mask: at 44.1 kHz about 7941 samples become
    // 8192.
    bufferSize = juce::nextPowerOfTwo (longest + 1);
    mask = bufferSize - 1;

    channels.assign ((size_t) std::max (0, numChannels), Channel {});

    for (auto& channel : channels)
        channel.buffer.assign ((size_t) bufferSize, 0.0f);

    activeRamp.reset (sampleRate, 0.02);
    blendRamp.reset (sampleRate, 0.02);
    ratioRamp.reset (sampleRate, 0.05);
    modeRamp.reset (sampleRate, 0.01);

    grainPhase = 0.0f;
    wowPhase = 0.0f;
    activeRamp.setCurrentAndTargetValue (0.0f);
    ratioRamp.setCurrentAndTargetValue (1.0f);
    modeRamp.setCurrentAndTargetValue (1.0f);
    fresh = true;
    standingOff = false;
}

void PitchShifter::reset() noexcept
{
    resetGrains();

    for (auto& channel : channels)
    {
        std::fill (channel.buffer.begin(), channel.buffer.end(), 0.0f);
        channel.writeIndex = 0;
        channel.toneState = 0.0f;
    }

    activeRamp.setCurrentAndTargetValue (0.0f);
    ratioRamp.setCurrentAndTargetValue (1.0f);
    modeRamp.setCurrentAndTargetValue (1.0f);
    fresh = true;
    standingOff = false;
}

// Leaves the rings and ramps alone, so the taps go on reading stored audio.
void PitchShifter::resetGrains() noexcept
{
    grainPhase = 0.0f;
    wowPhase = 0.0f;

    for (auto& channel : channels)
    {
        channel.inputMeanSquare = 0.0f;
        channel.outputMeanSquare = 0.0f;
        channel.matchGain = 1.0f;
    }
}

void PitchShifter::writeToRing (Channel& channel, const float* samples, int numSamples) const noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // Copies up to the ring's end, then wraps: with 8192 slots, 512 samples from index 8000 go
        // in as 192 and 320.
        const auto length = std::min (numSamples - done, bufferSize - channel.writeIndex);
        std::copy (samples + done, samples + done + length, channel.buffer.data() + channel.writeIndex);
        channel.writeIndex = (channel.writeIndex + length) & mask;
        done += length;
    }
}

void PitchShifter::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    const auto processed = std::min ((int) channels.size(), (int) block.getNumChannels());

    // Off and settled with the settings of the block before: every ramp stands where it is,
    // and only the rings take the audio.
    if (standingOff && std::memcmp (&settings, &lastSettings, sizeof (Settings)) == 0)
    {
        for (int ch = 0; ch < processed; ++ch)
            writeToRing (channels[(size_t) ch], block.getChannelPointer ((size_t) ch), numSamples);

        return;
    }

    lastSettings = settings;
    standingOff = false;
    ratio = ratioForTransposition.get (settings.semitones, ratioForSemitones);
    activeRamp.setTargetValue (std::abs (settings.semitones) >= 0.01f ? 1.0f : 0.0f);
    blendRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, settings.blendPercent * 0.01f));

    if (fresh)
    {
        activeRamp.setCurrentAndTargetValue (activeRamp.getTargetValue());
        blendRamp.setCurrentAndTargetValue (blendRamp.getTargetValue());
        ratioRamp.setCurrentAndTargetValue (ratio);
        modeRamp.setCurrentAndTargetValue (1.0f);
    }

    // With 256-sample blocks at 48 kHz the 480-sample fade-out ends inside the second block, and
    // the third one switches the mode.
    if (settings.mode != mode)
    {
        // Unheard (just started, or nothing shifted now) it changes at once; heard, only once
        // the shifted share has faded out.
        const auto silent = ! activeRamp.isSmoothing() && activeRamp.getCurrentValue() <= 0.0f;

        if (fresh || silent || (! modeRamp.isSmoothing() && modeRamp.getCurrentValue() <= 0.0f))
        {
            mode = settings.mode;
            grainPhase = 0.0f;
            modeRamp.setTargetValue (1.0f);
        }
        else
        {
            modeRamp.setTargetValue (0.0f);
        }
    }
    else
    {
        // Also cancels a dip under way when the setting returns to the playing mode.
        modeRamp.setTargetValue (1.0f);
    }

    // Cleared only here because the mode test above still needs it.
    fresh = false;

    if (processed <= 0 || bufferSize == 0)
        return;

    // Off for the whole block: the audio passes untouched and only fills the rings, and the
    // ramps move on as they would sample by sample.
    if (! activeRamp.isSmoothing() && activeRamp.getTargetValue() <= 0.0f)
    {
        ratioRamp.setTargetValue (ratio);

        for (int i = 0; i < numSamples && (blendRamp.isSmoothing() || ratioRamp.isSmoothing()); ++i)
        {
            blendRamp.getNextValue();
            ratioRamp.getNextValue();
        }

        modeRamp.skip (numSamples);

        for (int ch = 0; ch < processed; ++ch)
            writeToRing (channels[(size_t) ch], block.getChannelPointer ((size_t) ch), numSamples);

        // Every ramp must be at rest, or the shortcut at the top would freeze it midway.
        standingOff = ! blendRamp.isSmoothing() && ! ratioRamp.isSmoothing() && ! modeRamp.isSmoothing()
                   && mode == settings.mode;

        return;
    }

    const auto& row = stretchMode (mode);
    const auto grain = (float) std::max (16.0, row.grainSeconds * sampleRate);
    const auto wowDepth = row.wowDepth;
    const auto tone = row.toneSmoothing;
    const auto exponent = row.windowExponent;
    const auto wowStep = (float) (0.6 / sampleRate);
    // A tap also reads the sample one older than its whole delay, so this limit keeps both inside
    // the ring.
    const auto longestDelay = (float) (bufferSize - 2);
    ratioRamp.setTargetValue (ratio);

    // Every channel follows the same ramps and phases, so they are stepped once per sample and
    // the windows shared; only the rings, tone and level match are per channel. A piece at a
    // time, the shared values come first, then each channel runs with its state in registers.
    constexpr int piece = 64;
    float amounts[piece], delays1[piece], delays2[piece], windows1[piece], windows2[piece];

    for (int start = 0; start < numSamples; start += piece)
    {
        const auto length = std::min (piece, numSamples - start);

        const auto dipping = modeRamp.isSmoothing() || modeRamp.getCurrentValue() != 1.0f;

        for (int i = 0; i < length; ++i)
        {
            auto amount = activeRamp.getNextValue() * blendRamp.getNextValue();

            if (dipping)
                amount *= modeRamp.getNextValue();

            auto r = ratioRamp.getNextValue();
            amounts[i] = amount;

            // The ramps have already stepped, but both phases stand still and the delays and
            // windows stay unset; shiftChannel skips the same samples.
            if (amount <= 0.0f)
                continue;

            if (wowDepth > 0.0f)
                r *= 1.0f + wowDepth * std::sin (juce::MathConstants<float>::twoPi * wowPhase);

            // At ratio 2 the delay shrinks by one sample per sample, so a tap advances two and
            // sounds an octave up; at ratio 1 it stands still.
            grainPhase = wrapUnit (grainPhase - (r - 1.0f) / grain);

            delays1[i] = juce::jlimit (0.0f, longestDelay, grain * grainPhase);
            delays2[i] = juce::jlimit (0.0f, longestDelay,
                                       grain * (grainPhase < 0.5f ? grainPhase + 0.5f : grainPhase - 0.5f));

            // Each window is zero where its own tap jumps by a grain: the first at phase 0, the
            // second at 0.5. Their squares add up to 1.
            auto w1 = std::max (0.0f, std::sin (juce::MathConstants<float>::pi * grainPhase));
            auto w2 = std::abs (std::cos (juce::MathConstants<float>::pi * grainPhase));

            // An exponent below 1 flattens the windows and the norm restores the unit sum of
            // squares: at phase 0.1, 0.309 and 0.951 become about 0.52 and 0.86.
            if (exponent < 1.0f)
            {
                w1 = std::pow (w1, exponent);
                w2 = std::pow (w2, exponent);
                const auto norm = std::max (1.0e-6f, std::sqrt (w1 * w1 + w2 * w2));
                w1 /= norm;
                w2 /= norm;
            }

            windows1[i] = w1;
            windows2[i] = w2;

            if (wowDepth > 0.0f)
                wowPhase = wrapUnit (wowPhase + wowStep);
        }

        for (int ch = 0; ch < processed; ++ch)
            shiftChannel (channels[(size_t) ch], block.getChannelPointer ((size_t) ch) + start, length, amounts,
                          delays1, delays2, windows1, windows2, tone);
    }
}

// GCC would otherwise pack the four running values into one vector and unpack it every sample,
// which chains them all together behind the level match's division and square root.
#if defined(__GNUC__) && ! defined(__clang__)
__attribute__ ((optimize ("no-tree-slp-vectorize")))
#endif
void PitchShifter::shiftChannel (Channel& channel, float* samples, int numSamples, const float* amounts,
                                 const float* delays1, const float* delays2, const float* windows1,
                                 const float* windows2, float tone) const noexcept
{
    auto* ring = channel.buffer.data();
    const auto ringMask = mask;
    auto w = channel.writeIndex;
    auto toneState = channel.toneState;
    auto inputMeanSquare = channel.inputMeanSquare;
    auto outputMeanSquare = channel.outputMeanSquare;
    auto matchGain = channel.matchGain;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        // Stored before the taps read, since a delay of 0 means this very sample.
        ring[w] = x;

        if (! (amounts[i] <= 0.0f))
        {
            const auto tap = [ring, w, ringMask] (float delay) noexcept
            {
                // Interpolates linearly: a delay of 3.25 takes 0.75 of the sample three back and
                // 0.25 of the one four back. The mask also wraps negative indices.
                const auto whole = (int) delay;
                const auto fraction = delay - (float) whole;
                const auto s0 = ring[(w - whole) & ringMask];
                const auto s1 = ring[(w - whole - 1) & ringMask];
                return s0 + (s1 - s0) * fraction;
            };

            auto wet = tap (delays1[i]) * windows1[i] + tap (delays2[i]) * windows2[i];

            if (tone > 0.0f)
            {
                toneState += (wet - toneState) * tone;
                wet = toneState;
            }

            // Averages over roughly 5000 samples, about 0.1 s at 48 kHz, so the gain follows
            // loudness and not single waves.
            inputMeanSquare += (x * x - inputMeanSquare) * 0.0002f;
            outputMeanSquare += (wet * wet - outputMeanSquare) * 0.0002f;

            // Near silence the gain holds its last value, which also keeps the division away from
            // zero.
            if (inputMeanSquare > 1.0e-10f && outputMeanSquare > 1.0e-10f)
            {
                // Mean squares of 0.04 in and 0.01 out ask for a gain of 2, approached over some
                // 20000 samples.
                const auto target = juce::jlimit (0.5f, 4.0f, std::sqrt (inputMeanSquare / outputMeanSquare));
                matchGain += (target - matchGain) * 0.00005f;
            }

            samples[i] = x + (wet * matchGain - x) * amounts[i];
        }

        w = (w + 1) & ringMask;
    }

    channel.writeIndex = w;
    channel.toneState = toneState;
    channel.inputMeanSquare = inputMeanSquare;
    channel.outputMeanSquare = outputMeanSquare;
    channel.matchGain = matchGain;
}

} // namespace brulator::dsp
