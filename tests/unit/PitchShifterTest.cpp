/*
 * Runs sines and noise through the pitch shifter and measures what comes out: the strength of
 * single tones, the overall level, or exact equality with the input. The shifter works in place
 * and takes its settings with each block, so a test can change them mid-stream by looking at how
 * much it has already processed. It must be prepared before the first block. Measurements of a
 * shifted signal start well after its beginning, because the fades and the level match need time
 * to settle.
 */
#include "SignalTools.h"
#include "dsp/PitchShifter.h"

#include <gtest/gtest.h>

using brulator::dsp::PitchShifter;
using namespace brulator::test;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    /** The input through a freshly prepared shifter, in host-sized blocks. */
    juce::AudioBuffer<float> shift (const juce::AudioBuffer<float>& input, float semitones, int mode,
                                    float blendPercent)
    {
        // The shifter overwrites its buffer, so it gets a copy and the caller keeps the input for
        // comparison. A new shifter for each call means no ring contents or level match carry over
        // from an earlier case.
        auto output = input;
        PitchShifter shifter;
        // Prepared for up to 512 samples while blocks hold at most 256, so the blocks are shorter
        // than the announced maximum, as a host may send them.
        shifter.prepare ({ sampleRate, 512, (juce::uint32) input.getNumChannels() });
        processInBlocks (output, blockSize, [&] (juce::AudioBuffer<float>& block)
                         { shifter.process (block, { semitones, mode, blendPercent }); });
        return output;
    }

    /** A sine, or white noise for a frequency of 0. */
    juce::AudioBuffer<float> signal (double frequency, double seconds, int channels = 1)
    {
        const auto length = (int) (seconds * sampleRate);
        return frequency > 0.0 ? makeSine (channels, length, 0.5f, frequency, sampleRate)
                               : makeNoise (channels, length, 0.5f, 7);
    }

    // Grain length of Tight mode in samples; a tone whose period divides it is shifted
    // without a phase jump at the grain wrap.
    const double tightGrainRate = sampleRate / (0.018 * sampleRate);
} // namespace

TEST (PitchShifter, RatioLawFallsLinearlyToAStandstillBelowAnOctaveDown)
{
    // Down to -12 semitones the ratio is 2 to the power of semitones / 12. Below that it falls in
    // a straight line: -18 is halfway from 0.5 to 0 and gives 0.25, where the power law would give
    // about 0.354. From -24 down it stays at 0 and never turns negative.
    const std::pair<float, float> cases[] {
        { 12.0f, 2.0f }, { 7.0f, 1.4983071f }, { 0.0f, 1.0f }, { -12.0f, 0.5f },
        { -18.0f, 0.25f }, { -24.0f, 0.0f }, { -30.0f, 0.0f },
    };

    for (auto [semitones, ratio] : cases)
        EXPECT_NEAR (PitchShifter::ratioForSemitones (semitones), ratio, 1.0e-5f) << semitones;
}

TEST (PitchShifter, RingHoldsTheLongestGrainTwiceAtEveryRate)
{
    // The sizes are powers of two, so a small step in rate can double the ring: 8192 samples last
    // about 186 ms at 44.1 kHz but only 171 ms at 48 kHz, where 16384 are used.
    const std::pair<double, int> cases[] { { 44100.0, 8192 }, { 48000.0, 16384 }, { 96000.0, 32768 } };

    for (auto [rate, size] : cases)
    {
        PitchShifter shifter;
        shifter.prepare ({ rate, 512, 2 });
        EXPECT_EQ (shifter.getBufferSize(), size) << rate;
        // Guards the access to the second channel below.
        ASSERT_EQ (shifter.getChannels().size(), 2u);
        EXPECT_EQ (shifter.getChannels()[1].buffer.size(), (size_t) size);
    }
}

TEST (PitchShifter, OctaveUpInTightModeDoublesAToneOnTheGrainGrid)
{
    // A Tight grain is about 864 samples, or 55.6 grains a second. Eight times that is 444.4 Hz, a
    // period of 108 samples that fits the grain eight times, so the doubled tone at 888.9 Hz stays
    // free of wrap clicks.
    const auto frequency = 8.0 * tightGrainRate;
    const auto output = shift (signal (frequency, 1.0), 12.0f, PitchShifter::tight, 100.0f);

    // Skip the fade-in and the ramps; measure a whole number of grains.
    const auto start = (int) (0.2 * sampleRate);
    // Forty grains last about 0.72 s, so the window ends near 0.92 s, inside the one-second
    // signal.
    const auto length = (int) (0.018 * sampleRate) * 40;
    const auto* out = output.getReadPointer (0) + start;

    const auto doubled = toneAmplitude (out, length, 2.0 * frequency, sampleRate);
    const auto original = toneAmplitude (out, length, frequency, sampleRate);
    // The input amplitude is 0.5, so most of it must arrive at the doubled frequency, while less
    // than a hundredth of that (-40 dB) may remain at the original one.
    EXPECT_GT (doubled, 0.35);
    EXPECT_LT (toDb (original / doubled), -40.0);
}

TEST (PitchShifter, LevelMatchBringsTheShiftedSignalToTheInputLevel)
{
    // Tones whose two taps add in phase (louder) or against each other, and noise through the
    // tape tone smoothing: all start 0.3 to 4 dB away from the input level.
    struct Case { float semitones; int mode; double frequency; };
    // The first two cases differ by half a cycle per grain, 8 against 8.5. The frequency of 0 in
    // the tape case selects noise.
    const Case cases[] {
        { 12.0f, PitchShifter::tight, 8.0 * tightGrainRate },
        { 12.0f, PitchShifter::tight, 8.5 * tightGrainRate },
        { -7.0f, PitchShifter::wide, 330.0 },
        { -5.0f, PitchShifter::tape, 0.0 },
        { 5.0f, PitchShifter::grit, 440.0 },
    };

    for (const auto& c : cases)
    {
        const auto input = signal (c.frequency, 8.0);
        const auto output = shift (input, c.semitones, c.mode, 100.0f);
        // The level match adapts slowly, so only the last three of the eight seconds count. The
        // tolerance of 0.1 dB is a level error of about 1.2 percent.
        const auto start = (int) (5.0 * sampleRate);
        const auto length = (int) (3.0 * sampleRate);
        const auto in = rmsOf (input, 0, start, length);
        const auto out = rmsOf (output, 0, start, length);
        EXPECT_NEAR (toDb (out / in), 0.0, 0.1) << c.mode << " " << c.semitones << " st";
    }
}

TEST (PitchShifter, StopHoldsTheTapsSoTheToneItselfVanishes)
{
    const auto frequency = 1000.0;
    const auto input = signal (frequency, 1.0);
    // At -24 semitones the ratio is 0, so the read position no longer moves through the recorded
    // signal within a grain.
    const auto output = shift (input, -24.0f, PitchShifter::tight, 100.0f);
    const auto start = (int) (0.2 * sampleRate);
    const auto length = (int) (0.5 * sampleRate);

    const auto in = toneAmplitude (input.getReadPointer (0) + start, length, frequency, sampleRate);
    const auto out = toneAmplitude (output.getReadPointer (0) + start, length, frequency, sampleRate);
    EXPECT_LT (toDb (out / in), -30.0);

    // What is left is held values: within a grain a tap repeats one stored sample, so the
    // output moves far slower than the 1 kHz input.
    const auto* out0 = output.getReadPointer (0) + start;
    // Sums of the absolute change from sample to sample, a measure of movement that needs no
    // assumption about the output's frequency. The loop starts at 1 because each step looks back
    // one sample.
    double step = 0, inStep = 0;

    for (int i = 1; i < length; ++i)
    {
        step += std::abs (out0[i] - out0[i - 1]);
        inStep += std::abs (input.getSample (0, start + i) - input.getSample (0, start + i - 1));
    }

    EXPECT_LT (step, inStep * 0.1);
}

TEST (PitchShifter, PassesTheInputUnchangedWhenNotShiftingOrNotBlended)
{
    struct Case { float semitones; float blend; };
    // A shift of 0.005 semitones counts as none, and a blend of 0 must pass the input whatever the
    // shift. The comparison is exact, so even a tiny delay or gain change would fail.
    const Case cases[] { { 0.0f, 100.0f }, { 0.005f, 100.0f }, { 12.0f, 0.0f }, { -24.0f, 0.0f } };

    for (const auto& c : cases)
    {
        const auto input = signal (523.0, 0.3, 2);
        const auto output = shift (input, c.semitones, PitchShifter::wide, c.blend);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i))
                    << c.semitones << " st, blend " << c.blend << ", sample " << i;
    }
}

TEST (PitchShifter, ReturningToZeroFadesOutThenPassesExactly)
{
    const auto total = (int) (0.5 * sampleRate);
    const auto input = makeSine (1, total, 0.5f, 440.0, sampleRate);
    auto output = input;

    PitchShifter shifter;
    shifter.prepare ({ sampleRate, 512, 1 });
    int processed = 0;
    processInBlocks (output, blockSize, [&] (juce::AudioBuffer<float>& block)
    {
        // The choice is made once per block from its first sample. With 24000 samples in all, the
        // block at 11776 is still shifted, and the one at 12032 is the first with 0 semitones.
        shifter.process (block, { processed < total / 2 ? 7.0f : 0.0f, PitchShifter::tight, 100.0f });
        processed += block.getNumSamples();
    });

    // Still shifted just after the switch (a 20 ms fade, not a cut) ...
    const auto switchAt = (total / 2 / blockSize + 1) * blockSize;
    EXPECT_NE (output.getSample (0, switchAt + 10), input.getSample (0, switchAt + 10));

    // ... and exact once the fade is over.
    for (int i = switchAt + (int) (0.021 * sampleRate); i < total; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i;
}

TEST (PitchShifter, TransportResetForgetsTheLevelMatchButKeepsTheRing)
{
    PitchShifter shifter;
    shifter.prepare ({ sampleRate, 512, 1 });
    auto tone = signal (8.0 * tightGrainRate, 1.0);
    processInBlocks (tone, blockSize, [&] (juce::AudioBuffer<float>& block)
                     { shifter.process (block, { 12.0f, PitchShifter::tight, 100.0f }); });

    const auto& channel = shifter.getChannels()[0];
    // If the gain had stayed at 1, the checks after the reset would prove nothing.
    ASSERT_NE (channel.matchGain, 1.0f);
    // A copy, whereas the channel is a reference that shows the state after each reset.
    const auto ringBefore = channel.buffer;
    const auto writeBefore = channel.writeIndex;

    shifter.resetGrains();
    EXPECT_EQ (channel.matchGain, 1.0f);
    EXPECT_EQ (channel.inputMeanSquare, 0.0f);
    EXPECT_EQ (channel.outputMeanSquare, 0.0f);
    EXPECT_EQ (channel.buffer, ringBefore);
    EXPECT_EQ (channel.writeIndex, writeBefore);

    // The full reset differs from the one above in clearing the ring and rewinding the write
    // position too.
    shifter.reset();
    EXPECT_EQ (channel.writeIndex, 0);
    EXPECT_EQ (std::count (channel.buffer.begin(), channel.buffer.end(), 0.0f), (long) channel.buffer.size());
}
