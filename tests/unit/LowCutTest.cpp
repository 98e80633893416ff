/*
 * Measures the low cut from outside: tones give its gain, noise shows that it leaves the signal
 * alone when off, and silence shows what it still remembers. Each test builds its own filter and
 * calls prepare before the first process. The cutoff travels with every process call, so sweeping,
 * switching off and coming back are plain sequences of blocks.
 */
#include "SignalTools.h"
#include "dsp/LowCut.h"

#include <gtest/gtest.h>

using brulator::dsp::LowCut;
using namespace brulator::test;

namespace
{
    constexpr double sampleRate = 48000.0;

    double gainAt (LowCut& lowCut, double frequency, float cutoff)
    {
        auto buffer = makeSine (2, (int) sampleRate, 0.25f, frequency, sampleRate);
        const auto input = buffer;
        processInBlocks (buffer, 512, [&] (juce::AudioBuffer<float>& block) { lowCut.process (block, { cutoff }); });

        // Measures only the second half of the one second tone, after the filter has settled. This
        // also lets one filter serve several tones in a row, as what remains of the previous tone
        // has died away by then.
        const auto start = buffer.getNumSamples() / 2;
        const auto length = buffer.getNumSamples() - start;
        const auto in = toneAmplitude (input.getReadPointer (0) + start, length, frequency, sampleRate);
        EXPECT_NEAR (toneAmplitude (buffer.getReadPointer (1) + start, length, frequency, sampleRate) / in,
                     toneAmplitude (buffer.getReadPointer (0) + start, length, frequency, sampleRate) / in, 1.0e-9);
        return toneAmplitude (buffer.getReadPointer (0) + start, length, frequency, sampleRate) / in;
    }
} // namespace

TEST (LowCut, IsThreeDecibelsDownAtItsFrequencyAndFlatAbove)
{
    for (float cutoff : { 20.0f, 80.0f, 400.0f })
    {
        LowCut lowCut;
        lowCut.prepare ({ sampleRate, 512, 2 });
        // Half the power is 10 * log10 (0.5) = -3.0103 dB.
        EXPECT_NEAR (toDb (gainAt (lowCut, cutoff, cutoff)), -3.0103, 0.02) << cutoff;
        EXPECT_NEAR (toDb (gainAt (lowCut, cutoff * 10.0, cutoff)), 0.0, 0.01) << cutoff;
        // Two octaves below the cutoff a first-order filter would reach only about -12 dB, so this
        // bound demands a steeper slope.
        EXPECT_LT (toDb (gainAt (lowCut, cutoff / 4.0, cutoff)), -23.0) << cutoff;
    }
}

TEST (LowCut, BelowTwentyHertzIsOffAndBitExact)
{
    for (float cutoff : { 0.0f, 19.9f })
    {
        LowCut lowCut;
        lowCut.prepare ({ sampleRate, 512, 2 });
        auto buffer = makeNoise (2, 4800, 0.5f);
        const auto input = buffer;
        lowCut.process (buffer, { cutoff });

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * 4800u));
    }
}

TEST (LowCut, SmallSweepStepsRebuildOnlyOnceAQuarterHertzAccumulates)
{
    LowCut lowCut;
    lowCut.prepare ({ sampleRate, 512, 1 });
    juce::AudioBuffer<float> block (1, 64);
    block.clear();

    // The distance counts from the frequency last built, not last requested: 100.2 is 0.2 away and
    // ignored, 100.4 is 0.4 away and built. Switching off with 19.0 leaves 100.8 in place, so
    // 100.9 needs no rebuild either.
    const std::pair<float, float> sweep[] {
        { 100.0f, 100.0f }, { 100.2f, 100.0f }, { 100.4f, 100.4f }, { 100.6f, 100.4f },
        { 100.8f, 100.8f }, { 19.0f, 100.8f }, { 100.9f, 100.8f }, { 101.1f, 101.1f },
    };

    for (auto [requested, built] : sweep)
    {
        lowCut.process (block, { requested });
        EXPECT_FLOAT_EQ (lowCut.getFrequency(), built) << requested;
    }
}

TEST (LowCut, ComingBackOnStartsFromFreshMemory)
{
    LowCut lowCut;
    lowCut.prepare ({ sampleRate, 512, 1 });

    auto block = makeNoise (1, 480, 0.5f, 2);
    lowCut.process (block, { 150.0f });

    // Off for as long as it takes to fade out, then on again at the same frequency: silence in,
    // silence out. Memory left from before would ring out here as a click.
    for (int i = 0; i < 3; ++i)
    {
        block.clear();
        lowCut.process (block, { 0.0f });
    }

    block.clear();
    // The frequency is the same as before the pause, so a rebuild for a new cutoff cannot be what
    // emptied the memory.
    lowCut.process (block, { 150.0f });

    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.0f) << i;
}
