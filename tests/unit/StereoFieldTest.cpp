/*
 * Feeds synthetic stereo signals through a width, bass mono and correlation processor and compares
 * the output with values worked out from the input. The tests build left and right from a known
 * mid and side, run the pair in place, block by block, and split the result back into mid and
 * side. Each test prepares a processor of its own, because gliding settings, filter memory and the
 * correlation reading carry over from one block to the next. Where a setting may still be gliding,
 * the comparison starts after a settling stretch.
 */
#include "SignalTools.h"
#include "dsp/StereoField.h"

#include <gtest/gtest.h>

using brulator::dsp::StereoField;
using namespace brulator::test;

namespace
{
    constexpr double sampleRate = 48000.0;

    /** Left and right from a mid and a side signal. */
    juce::AudioBuffer<float> fromMidSide (const std::vector<float>& mid, const std::vector<float>& side)
    {
        juce::AudioBuffer<float> buffer (2, (int) mid.size());

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Left is mid plus side and right is mid minus side, so half the sum and half the
            // difference give both back. A mid of 0.25 and a side of 0.1 become 0.35 and 0.15.
            buffer.setSample (0, i, mid[(size_t) i] + side[(size_t) i]);
            buffer.setSample (1, i, mid[(size_t) i] - side[(size_t) i]);
        }

        return buffer;
    }

    std::vector<float> tone (double frequency, int length, float amplitude = 0.25f)
    {
        const auto sine = makeSine (1, length, amplitude, frequency, sampleRate);
        return { sine.getReadPointer (0), sine.getReadPointer (0) + length };
    }

    void run (StereoField& field, juce::AudioBuffer<float>& buffer, float width, float bassMono)
    {
        // The buffer is overwritten in place, so a test that needs the input afterwards has to
        // rebuild it or keep a copy.
        processInBlocks (buffer, 512, [&] (juce::AudioBuffer<float>& block) { field.process (block, { width, bassMono }); });
    }

    // Starts at `start`, so index 0 of the result is sample `start` of the buffer. Comparisons
    // with the input must add that offset.
    std::vector<float> midOf (const juce::AudioBuffer<float>& b, int start)
    {
        std::vector<float> m;
        for (int i = start; i < b.getNumSamples(); ++i)
            m.push_back ((b.getSample (0, i) + b.getSample (1, i)) * 0.5f);
        return m;
    }

    std::vector<float> sideOf (const juce::AudioBuffer<float>& b, int start)
    {
        std::vector<float> s;
        for (int i = start; i < b.getNumSamples(); ++i)
            s.push_back ((b.getSample (0, i) - b.getSample (1, i)) * 0.5f);
        return s;
    }
} // namespace

TEST (StereoField, WidthScalesTheSideAndLeavesTheMid)
{
    const auto length = (int) sampleRate / 2;
    const auto mid = tone (300.0, length);
    const auto side = tone (1700.0, length, 0.2f);
    // 0.03 s is 1440 samples, left out because a fresh field may still be moving towards the
    // requested width.
    const auto settled = (int) (0.03 * sampleRate);

    for (float width : { 0.0f, 50.0f, 100.0f, 200.0f })
    {
        StereoField field;
        field.prepare ({ sampleRate, 512, 2 });
        auto buffer = fromMidSide (mid, side);
        run (field, buffer, width, 0.0f);

        const auto outMid = midOf (buffer, settled);
        const auto outSide = sideOf (buffer, settled);

        for (size_t i = 0; i < outMid.size(); ++i)
        {
            ASSERT_NEAR (outMid[i], mid[i + (size_t) settled], 1.0e-6f) << width << " @" << i;
            // The width is a percentage on the side alone: the side's peak of 0.2 becomes 0.1 at
            // 50 and 0.4 at 200.
            ASSERT_NEAR (outSide[i], side[i + (size_t) settled] * width * 0.01f, 1.0e-6f) << width << " @" << i;
        }

        if (width == 0.0f)
        {
            // Exact equality, not a tolerance: at width 0 both channels must hold the same float,
            // with no residue of the side.
            for (int i = settled; i < length; ++i)
                ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
        }

        // Unity width passes the pair untouched, not through a rounding mid/side round trip.
        if (width == 100.0f)
        {
            const auto input = fromMidSide (mid, side);

            // Compares from sample 0 and not from `settled`, so a freshly prepared field must
            // already be at unity, without a ramp at the start.
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * (size_t) length));
        }
    }
}

TEST (StereoField, WidthZeroSilencesPureSideContent)
{
    const auto length = (int) sampleRate / 4;
    StereoField field;
    field.prepare ({ sampleRate, 512, 2 });
    auto buffer = fromMidSide (std::vector<float> ((size_t) length, 0.0f), tone (900.0, length));
    run (field, buffer, 0.0f, 0.0f);

    const auto settled = (int) (0.021 * sampleRate);
    EXPECT_LT (rmsOf (buffer, 0, settled, length - settled), 1.0e-7);
    EXPECT_LT (rmsOf (buffer, 1, settled, length - settled), 1.0e-7);
}

TEST (StereoField, BassMonoCutsTheSideThreeDecibelsAtItsFrequencyAndSparesTheMid)
{
    struct Case { double frequency; double sideDb; };
    // The figures are those of a second-order Butterworth high-pass at 150 Hz. At the corner half
    // the power is left, 3.01 dB down. Two octaves below, at 37.5 Hz, the loss is 10 log10 (1 +
    // 4^4), or 24.1 dB. A decade above it is practically nothing.
    const Case cases[] { { 150.0, -3.0103 }, { 1500.0, 0.0 }, { 37.5, -24.1 } };
    const auto length = (int) sampleRate;
    const auto start = length / 2;

    for (const auto& c : cases)
    {
        StereoField field;
        field.prepare ({ sampleRate, 512, 2 });
        const auto mid = tone (c.frequency * 1.37, length);
        const auto side = tone (c.frequency, length);
        auto buffer = fromMidSide (mid, side);
        run (field, buffer, 100.0f, 150.0f);

        const auto outMid = midOf (buffer, start);
        const auto outSide = sideOf (buffer, start);
        const auto n = (int) outMid.size();
        // Input and output are measured over the same window, so an error from a window that holds
        // no whole number of cycles largely cancels in the ratio.
        EXPECT_NEAR (toDb (toneAmplitude (outSide.data(), n, c.frequency, sampleRate)
                           / toneAmplitude (side.data() + start, n, c.frequency, sampleRate)),
                     c.sideDb, 0.1) << c.frequency;

        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (outMid[(size_t) i], mid[(size_t) (start + i)], 1.0e-6f) << i;
    }
}

TEST (StereoField, BassMonoComingBackOnStartsFromFreshMemory)
{
    StereoField field;
    field.prepare ({ sampleRate, 512, 2 });
    auto block = makeNoise (2, 480, 0.5f, 4);
    field.process (block, { 100.0f, 200.0f });

    // Off for as long as it takes to fade out, then on again.
    for (int i = 0; i < 3; ++i)
    {
        // Cleared before each call because the previous one wrote its output into the same block.
        block.clear();
        field.process (block, { 100.0f, 0.0f });
    }

    block.clear();
    field.process (block, { 100.0f, 200.0f });

    // The input is silent, so a sample other than zero could only be the old noise ringing on in
    // the filter.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (block.getSample (ch, i), 0.0f) << ch << " @" << i;
}

TEST (StereoField, CorrelationOfIdenticalOppositeIndependentAndSilentChannels)
{
    const auto length = (int) sampleRate * 2;
    const auto noise = makeNoise (2, length, 0.5f, 5);

    struct Case { const char* name; float rightFactor; bool independent; float silence; float expected; bool valid; float tolerance; };
    const Case cases[] {
        { "identical", 1.0f, false, 1.0f, 1.0f, true, 1.0e-4f },
        { "opposite", -1.0f, false, 1.0f, -1.0f, true, 1.0e-4f },
        { "independent", 1.0f, true, 1.0f, 0.0f, true, 0.05f },
        { "silent", 1.0f, false, 0.0f, 1.0f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        StereoField field;
        field.prepare ({ sampleRate, 512, 2 });
        EXPECT_EQ (field.getCorrelation(), 1.0f);
        EXPECT_FALSE (field.isCorrelationValid());

        juce::AudioBuffer<float> buffer (2, length);

        for (int i = 0; i < length; ++i)
        {
            buffer.setSample (0, i, noise.getSample (0, i) * c.silence);
            // The independent case takes the right channel from the second noise channel. The
            // others reuse the first, scaled by 1 or -1, or silenced on both sides.
            buffer.setSample (1, i, noise.getSample (c.independent ? 1 : 0, i) * c.rightFactor * c.silence);
        }

        run (field, buffer, 100.0f, 0.0f);
        // Silence has a tolerance of 0: the reading must stay at exactly 1 and be marked not
        // valid, instead of coming from a division of zero by zero.
        EXPECT_NEAR (field.getCorrelation(), c.expected, c.tolerance) << c.name;
        EXPECT_EQ (field.isCorrelationValid(), c.valid) << c.name;
    }
}

TEST (StereoField, WidthZeroMakesAnyPairReadFullyCorrelated)
{
    StereoField field;
    field.prepare ({ sampleRate, 512, 2 });
    auto buffer = makeNoise (2, (int) sampleRate * 2, 0.5f, 6);
    run (field, buffer, 0.0f, 0.0f);
    EXPECT_TRUE (field.isCorrelationValid());
    // The input channels are unrelated noise, so a reading near 1 shows that the correlation is
    // taken after the width has been applied.
    EXPECT_NEAR (field.getCorrelation(), 1.0f, 1.0e-3f);
}

TEST (StereoField, MonoBufferIsOnlyMeasured)
{
    StereoField field;
    field.prepare ({ sampleRate, 512, 1 });
    juce::AudioBuffer<float> buffer (1, 4800);
    buffer.clear();
    field.process (buffer, { 0.0f, 300.0f });
    EXPECT_EQ (field.getCorrelation(), 1.0f);
    EXPECT_FALSE (field.isCorrelationValid());

    buffer = makeSine (1, 4800, 0.1f, 200.0, sampleRate);
    const auto input = buffer;
    field.process (buffer, { 0.0f, 300.0f });
    // Width 0 and a 300 Hz corner would both alter a stereo pair. With one channel there is no
    // side, so the samples must come back bit for bit.
    EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (0), input.getReadPointer (0), sizeof (float) * 4800u));
    EXPECT_EQ (field.getCorrelation(), 1.0f);
    EXPECT_TRUE (field.isCorrelationValid());

    field.reset();
    EXPECT_FALSE (field.isCorrelationValid());
}
