#include "SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>

using brulator::dsp::SnapCompressor;
using namespace brulator::test;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    juce::AudioBuffer<float> sine (int channels, int samples, double hz, float amplitude)
    {
        return makeSine (channels, samples, amplitude, hz, sampleRate);
    }

    float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int num)
    {
        return buffer.getRMSLevel (channel, start, num);
    }

    /** Runs the whole buffer through in blocks; returns the deepest block minimum seen. */
    float run (SnapCompressor& comp, juce::AudioBuffer<float>& buffer, int start = 0, int end = -1)
    {
        if (end < 0)
            end = buffer.getNumSamples();

        float deepest = 0.0f;
        juce::dsp::AudioBlock<float> whole (buffer);

        for (int pos = start; pos < end; pos += blockSize)
        {
            const int n = std::min (blockSize, end - pos);
            comp.process (whole.getSubBlock ((size_t) pos, (size_t) n));
            deepest = std::min (deepest, comp.getBlockMinimumDb());
        }

        return deepest;
    }

    SnapCompressor prepared (float snap, float brule, int channels = 2)
    {
        SnapCompressor comp;
        comp.prepare ({ sampleRate, 512, (juce::uint32) channels });
        comp.configure ({ snap, brule });
        return comp;
    }
} // namespace

TEST (SnapCompressor, SettingsFollowTheBruleAmount)
{
    struct Case { float brule; float ratio; float threshold; float makeUp; };
    const Case cases[] {
        { 0.0f, 2.0f, 0.0f, 0.0f },
        { 0.5f, 6.0f, -14.0f, (1.0f - 1.0f / 6.0f) * 14.0f * 0.92f },
        { 1.0f, 10.0f, -28.0f, 0.9f * 28.0f * 0.92f },
        { 1.7f, 10.0f, -28.0f, 0.9f * 28.0f * 0.92f }, // clamped
    };

    for (const auto& c : cases)
    {
        auto comp = prepared (0.6f, c.brule);
        EXPECT_FLOAT_EQ (comp.getRatio(), c.ratio) << c.brule;
        EXPECT_FLOAT_EQ (comp.getThresholdDb(), c.threshold) << c.brule;
        EXPECT_NEAR (comp.getMakeUpDb(), c.makeUp, 1.0e-4f) << c.brule;
    }

    EXPECT_NEAR (prepared (0.0f, 1.0f).getMakeUpDb(), 23.184f, 1.0e-3f);
}

TEST (SnapCompressor, SoftKneeCurve)
{
    struct Case { float brule; float levelDb; float expected; };
    const Case cases[] {
        { 0.0f, 0.0f, -0.1875f },         // the middle of the 3 dB knee
        { 0.0f, -1.5f, 0.0f },
        { 0.0f, -1.6f, 0.0f },
        { 0.0f, -40.0f, 0.0f },
        { 0.0f, 1.5f, -0.75f },           // knee end meets the straight line
        { 0.0f, 10.0f, -5.0f },
        { 1.0f, -29.5f, 0.0f },
        { 1.0f, -8.0f, 20.0f * (0.1f - 1.0f) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (prepared (0.5f, c.brule).targetReductionDb (c.levelDb), c.expected, 1.0e-4f)
            << c.brule << " @ " << c.levelDb;
}

TEST (SnapCompressor, TransientBurstIsHeldDownHarderThanTheSteadyTone)
{
    auto comp = prepared (1.0f, 1.0f);

    // 0.5 s of a steady tone at -24 dBFS, then a 20 ms burst at -1 dBFS, then the tone again.
    const int steadyLength = 24000, burstLength = 960, tailLength = 24000;
    auto buffer = sine (2, steadyLength + burstLength + tailLength, 1000.0f, 0.063f);
    auto burst = sine (2, burstLength, 1000.0f, 0.89f);

    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, steadyLength, burst, ch, 0, burstLength);

    const auto input = buffer;

    const float steadyReduction = run (comp, buffer, 0, steadyLength);
    const float burstReduction = run (comp, buffer, steadyLength, steadyLength + burstLength);
    run (comp, buffer, steadyLength + burstLength, buffer.getNumSamples());

    EXPECT_LT (steadyReduction, -2.0f);
    EXPECT_LT (burstReduction, steadyReduction - 12.0f);

    // The burst, 23 dB above the tone at the input, comes out much closer to it ...
    const float steadyOut = rms (buffer, 0, steadyLength - 4800, 4800);
    const float burstOut = rms (buffer, 0, steadyLength + burstLength - 480, 480);
    EXPECT_LT ((float) toDb (burstOut / steadyOut), 23.0f - 12.0f);

    // ... and the gain recovers to its steady value after the release (25 ms at full Snap).
    const int end = buffer.getNumSamples();
    const float gainBefore = steadyOut / rms (input, 0, steadyLength - 4800, 4800);
    const float gainAfter = rms (buffer, 0, end - 4800, 4800) / rms (input, 0, end - 4800, 4800);
    EXPECT_NEAR ((float) toDb (gainAfter), (float) toDb (gainBefore), 0.2f);
}

TEST (SnapCompressor, HigherSnapGrabsAndLetsGoFaster)
{
    // Reduction 0.5 ms into a loud tone that follows silence (a start itself begins with the
    // reduction its first moment calls for).
    auto attack = [] (float snap)
    {
        auto comp = prepared (snap, 1.0f);
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        run (comp, silence);
        auto buffer = sine (2, 24, 2000.0f, 0.5f);
        return run (comp, buffer);
    };

    // Reduction 60 ms after 100 ms of the same tone stopped.
    auto release = [] (float snap)
    {
        auto comp = prepared (snap, 1.0f);
        auto buffer = sine (2, 4800, 2000.0f, 0.5f);
        run (comp, buffer);
        juce::AudioBuffer<float> silence (2, 2880);
        silence.clear();
        run (comp, silence);
        return comp.getBlockMinimumDb();
    };

    EXPECT_LT (attack (1.0f), attack (0.0f) - 6.0f);
    EXPECT_GT (release (1.0f), release (0.0f) + 3.0f);
}

TEST (SnapCompressor, StartsWithTheReductionItsFirstMomentCallsFor)
{
    // Right after a reset a loud tone is held from its first samples on: starting from no
    // reduction, the first milliseconds would pass with the whole make-up.
    auto comp = prepared (0.0f, 1.0f);
    auto buffer = sine (2, 4800, 2000.0f, 0.5f);
    const auto input = buffer;
    run (comp, buffer);

    const auto gainDb = [&] (int start, int length)
    {
        return toDb (rms (buffer, 0, start, length) / rms (input, 0, start, length));
    };

    const auto steady = gainDb (2400, 2400);
    EXPECT_LT (gainDb (0, 48), steady + 3.0);

    comp.reset();
    buffer = input;
    run (comp, buffer);
    EXPECT_LT (gainDb (0, 48), steady + 3.0);
}

TEST (SnapCompressor, SustainedSignalReadsAboveItsPeak)
{
    // A steady +-0.1 pattern at a quarter of the sample rate: the high-passed peak and RMS are
    // both 0.1, and the detector reads the RMS with 1.2x headroom.
    auto comp = prepared (0.5f, 1.0f, 1);
    juce::AudioBuffer<float> buffer (1, 48000);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, (i & 2) == 0 ? 0.1f : -0.1f);

    run (comp, buffer, 0, 43200);
    const float steady = run (comp, buffer, 43200, 48000);
    EXPECT_NEAR (steady, comp.targetReductionDb (20.0f * std::log10 (0.12f)), 0.1f);
}

TEST (SnapCompressor, LowEndBarelyMovesTheDetector)
{
    auto reductionFor = [] (float hz)
    {
        auto comp = prepared (0.5f, 1.0f);
        auto buffer = sine (2, 48000, hz, 0.25f);
        run (comp, buffer, 0, 24000);
        return run (comp, buffer, 24000, 48000);
    };

    const float mid = reductionFor (1000.0f);
    const float low = reductionFor (30.0f);

    EXPECT_LT (mid, -8.0f);
    EXPECT_GT (low, mid * 0.25f);
}

TEST (SnapCompressor, BothChannelsGetTheSameGainAtEverySample)
{
    auto comp = prepared (0.8f, 0.9f);
    juce::AudioBuffer<float> buffer (2, 9600);
    juce::Random random (7);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // A loud decaying burst on the left, quiet steady noise on the right.
        buffer.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-i / 2000.0f));
        buffer.setSample (1, i, (random.nextFloat() * 2.0f - 1.0f) * 0.01f);
    }

    const auto input = buffer;
    run (comp, buffer);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (std::abs (input.getSample (0, i)) < 1.0e-6f || std::abs (input.getSample (1, i)) < 1.0e-6f)
            continue;

        const float gl = buffer.getSample (0, i) / input.getSample (0, i);
        const float gr = buffer.getSample (1, i) / input.getSample (1, i);
        ASSERT_NEAR (gl, gr, 1.0e-4f * std::abs (gl)) << i;
    }
}

TEST (SnapCompressor, QuietSignalAtFullBruleGetsTheWholeMakeUp)
{
    auto comp = prepared (0.5f, 1.0f, 1);
    auto buffer = sine (1, 24000, 1000.0f, 0.0005f); // about -66 dBFS
    const auto input = buffer;
    EXPECT_EQ (run (comp, buffer), 0.0f);
    EXPECT_NEAR ((float) toDb (rms (buffer, 0, 0, 24000) / rms (input, 0, 0, 24000)), comp.getMakeUpDb(), 1.0e-3f);
}

TEST (SnapCompressor, BlockMinimumIsZeroWithoutReductionAndResetClearsIt)
{
    auto comp = prepared (0.5f, 0.0f);
    auto quiet = sine (2, 4800, 1000.0f, 0.1f);
    EXPECT_EQ (run (comp, quiet), 0.0f);

    auto loud = sine (2, 4800, 1000.0f, 2.0f);
    EXPECT_LT (run (comp, loud), -0.5f);

    // The state carries across blocks until a reset.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    comp.process (juce::dsp::AudioBlock<float> (silence));
    EXPECT_LT (comp.getBlockMinimumDb(), -0.5f);

    comp.reset();
    EXPECT_EQ (comp.getBlockMinimumDb(), 0.0f);
    auto again = sine (2, blockSize, 1000.0f, 0.1f);
    const auto input = again;
    comp.process (juce::dsp::AudioBlock<float> (again));
    EXPECT_EQ (comp.getBlockMinimumDb(), 0.0f);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_FLOAT_EQ (again.getSample (0, i), input.getSample (0, i));
}

TEST (SnapCompressor, AttackAndReleaseTimesFollowSnap)
{
    // A steady level and a sudden change of the target (brule switched between blocks): the
    // reduction then moves with the bare attack or release time constant.
    struct Case { float snap; double attackSeconds; double releaseSeconds; };
    const Case cases[] { { 0.0f, 0.002, 0.09 }, { 0.5f, 0.00105, 0.0575 }, { 1.0f, 0.0001, 0.025 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "snap " << c.snap);
        SnapCompressor comp;
        comp.prepare ({ sampleRate, 512, (juce::uint32) 1 });

        // +-0.3 at a quarter of the sample rate, one sample per block so that the block minimum
        // is the reduction itself; the high-passed level stays put.
        juce::AudioBuffer<float> sample (1, 1);
        long long index = 0;
        const auto step = [&]
        {
            sample.setSample (0, 0, (index++ & 2) == 0 ? 0.3f : -0.3f);
            comp.process (juce::dsp::AudioBlock<float> (sample));
            return comp.getBlockMinimumDb();
        };

        // Samples until the reduction has covered 1 - 1/e of its way to `target`.
        const auto timeConstant = [&] (float target)
        {
            const float from = comp.getBlockMinimumDb();

            for (int i = 1; i <= 48000; ++i)
                if ((step() - from) / (target - from) >= 1.0f - std::exp (-1.0f))
                    return i;

            return -1;
        };

        // Settle with no reduction: at brule 0 the level sits below the knee.
        comp.configure ({ c.snap, 0.0f });

        for (int i = 0; i < 24000; ++i)
            ASSERT_EQ (step(), 0.0f);

        comp.configure ({ c.snap, 1.0f });
        const float deep = comp.targetReductionDb (20.0f * std::log10 (1.2f * 0.3f));
        ASSERT_LT (deep, -10.0f);
        EXPECT_NEAR (timeConstant (deep), c.attackSeconds * sampleRate, 1.0);

        for (int i = 0; i < 48000; ++i)
            step();

        ASSERT_NEAR (comp.getBlockMinimumDb(), deep, 0.05f);
        comp.configure ({ c.snap, 0.0f });
        EXPECT_NEAR (timeConstant (0.0f), c.releaseSeconds * sampleRate, 1.0);
    }
}
