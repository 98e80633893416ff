#include "SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using brulator::dsp::AutoGain;
using brulator::test::toDb;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    /** Input noise, repeatable, at a fixed RMS. */
    struct Noise
    {
        explicit Noise (float amp) : amplitude (amp) {}

        void fill (juce::AudioBuffer<float>& buffer)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
        }

        float amplitude;
        juce::Random random { 1234 };
    };

    /** Runs `seconds` of blocks: `makeInput` fills the input, the wet path is the input times
        `wetGain`; returns the last wet block. */
    juce::AudioBuffer<float> run (AutoGain& autoGain, double seconds, std::function<void (juce::AudioBuffer<float>&)> makeInput,
                                  float wetGain, bool enabled, int channels = 2)
    {
        juce::AudioBuffer<float> input (channels, blockSize), wet (channels, blockSize);
        const int blocks = (int) std::ceil (seconds * sampleRate / blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            makeInput (input);
            autoGain.measureInput (juce::dsp::AudioBlock<const float> (input));

            wet.makeCopyOf (input, true);
            wet.applyGain (wetGain);
            autoGain.process (juce::dsp::AudioBlock<float> (wet), { enabled });
        }

        return wet;
    }

    AutoGain prepared (int channels = 2, double rate = sampleRate)
    {
        AutoGain autoGain;
        autoGain.prepare ({ rate, 512, (juce::uint32) channels });
        return autoGain;
    }
} // namespace

TEST (AutoGain, BoostedWetSignalIsBroughtBackToTheInputLoudness)
{
    for (float boostDb : { 12.0f, -9.0f, 3.0f })
    {
        auto autoGain = prepared();
        Noise noise (0.05f);
        const auto fill = [&noise] (juce::AudioBuffer<float>& b) { noise.fill (b); };

        const auto out = run (autoGain, 3.0, fill, juce::Decibels::decibelsToGain (boostDb), true);
        EXPECT_NEAR (autoGain.getCorrectionDb(), -boostDb, 0.25f) << boostDb;

        // The corrected wet block is as loud as the noise that went in.
        const float inputRms = 0.05f / std::sqrt (3.0f);
        EXPECT_NEAR (toDb (out.getRMSLevel (0, 0, blockSize) / inputRms), 0.0f, 0.6f) << boostDb;
    }
}

TEST (AutoGain, CorrectionIsLimitedToEighteenDecibels)
{
    for (float boostDb : { 30.0f, -30.0f })
    {
        auto autoGain = prepared();
        Noise noise (0.02f);
        run (autoGain, 3.0, [&noise] (juce::AudioBuffer<float>& b) { noise.fill (b); },
             juce::Decibels::decibelsToGain (boostDb), true);
        EXPECT_NEAR (autoGain.getCorrectionDb(), boostDb > 0 ? -18.0f : 18.0f, 1.0e-3f) << boostDb;
    }
}

TEST (AutoGain, NearSilenceNeverMovesTheCorrection)
{
    Noise noise (0.05f);
    const auto fill = [&noise] (juce::AudioBuffer<float>& b) { noise.fill (b); };
    const auto silent = [] (juce::AudioBuffer<float>& b) { b.clear(); };

    // A silent input with a loud wet path, and a loud input with a silent wet path.
    auto silentInput = prepared();
    juce::AudioBuffer<float> input (2, blockSize), wet (2, blockSize);

    for (int b = 0; b < 400; ++b)
    {
        input.clear();
        silentInput.measureInput (juce::dsp::AudioBlock<const float> (input));
        noise.fill (wet);
        silentInput.process (juce::dsp::AudioBlock<float> (wet), { true });
    }

    EXPECT_EQ (silentInput.getCorrectionDb(), 0.0f);

    auto silentWet = prepared();
    run (silentWet, 2.0, fill, 0.0f, true);
    EXPECT_EQ (silentWet.getCorrectionDb(), 0.0f);

    // Once settled, a long pause on both sides keeps the correction where it was.
    auto settled = prepared();
    run (settled, 3.0, fill, 4.0f, true);
    const float before = settled.getCorrectionDb();
    run (settled, 10.0, silent, 4.0f, true);
    EXPECT_NEAR (settled.getCorrectionDb(), before, 0.05f);
}

TEST (AutoGain, OffRampsTheCorrectionOutThenLeavesTheWetSignalAlone)
{
    auto autoGain = prepared();
    Noise noise (0.05f);
    const auto fill = [&noise] (juce::AudioBuffer<float>& b) { noise.fill (b); };

    run (autoGain, 3.0, fill, 4.0f, true);
    ASSERT_NEAR (autoGain.getCorrectionDb(), -12.04f, 0.25f);
    const float settledGain = juce::Decibels::decibelsToGain (autoGain.getCorrectionDb());

    // Switched off: the correction does not vanish in one sample (a click of up to 18 dB) but
    // leaves in a straight line over 200 ms, the samples following the ramp ...
    juce::AudioBuffer<float> input (2, blockSize);
    noise.fill (input);
    autoGain.measureInput (juce::dsp::AudioBlock<const float> (input));
    auto wet = input;
    wet.applyGain (4.0f);
    const auto expected = wet;
    autoGain.process (juce::dsp::AudioBlock<float> (wet), { false });

    const auto rampStep = (1.0f - settledGain) / (float) (0.2 * sampleRate);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (wet.getSample (ch, i), expected.getSample (ch, i) * (settledGain + rampStep * (float) (i + 1)), 1.0e-5f)
                << ch << ", " << i;

    const int samplesOff = blockSize + (int) std::ceil (0.1 * sampleRate / blockSize) * blockSize;
    const float halfway = settledGain + (1.0f - settledGain) * (float) samplesOff / (float) (0.2 * sampleRate);
    run (autoGain, 0.1, fill, 4.0f, false);
    EXPECT_NEAR (juce::Decibels::decibelsToGain (autoGain.getCorrectionDb()), halfway, 1.0e-4f);
    run (autoGain, 0.1, fill, 4.0f, false);
    EXPECT_NEAR (autoGain.getCorrectionDb(), 0.0f, 1.0e-4f);

    // ... and once at unity the wet block passes untouched.
    noise.fill (input);
    autoGain.measureInput (juce::dsp::AudioBlock<const float> (input));
    wet = input;
    wet.applyGain (4.0f);
    const auto untouched = wet;
    autoGain.process (juce::dsp::AudioBlock<float> (wet), { false });

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (wet.getSample (ch, i), untouched.getSample (ch, i));

    // On again: starts near unity and ramps back to the correction (every block's new target
    // restarts the 200 ms ramp from where it is, so it closes in rather than arriving at once).
    run (autoGain, 0.1, fill, 4.0f, true);
    const float early = autoGain.getCorrectionDb();
    EXPECT_LT (early, -2.0f);
    EXPECT_GT (early, -8.0f);
    run (autoGain, 1.5, fill, 4.0f, true);
    EXPECT_NEAR (autoGain.getCorrectionDb(), -12.04f, 0.25f);
}

TEST (AutoGain, StartsAtTheMeasuredCorrectionNotAtUnity)
{
    // A wet path 12 dB louder than its input: starting from unity it would come out 12 dB too
    // loud for the first few hundred milliseconds. After a reset as after prepare, the first
    // step that is not silence sets the correction for its own samples.
    for (const auto afterReset : { false, true })
    {
        auto autoGain = prepared();
        Noise noise (0.05f);
        const auto fill = [&noise] (juce::AudioBuffer<float>& b) { noise.fill (b); };

        if (afterReset)
        {
            run (autoGain, 1.0, fill, 0.25f, true);
            ASSERT_NEAR (autoGain.getCorrectionDb(), 12.04f, 0.25f);
            autoGain.reset();
            EXPECT_EQ (autoGain.getCorrectionDb(), 0.0f);
            EXPECT_EQ (autoGain.getInputDetector().getMeanSquare(), 0.0f);
            EXPECT_EQ (autoGain.getOutputDetector().getMeanSquare(), 0.0f);
        }

        EXPECT_FALSE (autoGain.hasMeasured());

        // Silence first: it measures nothing and leaves the gain alone.
        run (autoGain, 0.05, [] (juce::AudioBuffer<float>& b) { b.clear(); }, 4.0f, true);
        EXPECT_EQ (autoGain.getCorrectionDb(), 0.0f);
        EXPECT_FALSE (autoGain.hasMeasured());

        juce::AudioBuffer<float> input (2, blockSize);
        noise.fill (input);
        autoGain.measureInput (juce::dsp::AudioBlock<const float> (input));
        auto wet = input;
        wet.applyGain (4.0f);
        autoGain.process (juce::dsp::AudioBlock<float> (wet), { true });
        EXPECT_TRUE (autoGain.hasMeasured());

        // The first sample already carries it, within the measurement's spread over one step.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (toDb (std::abs (wet.getSample (ch, 0) / (4.0f * input.getSample (ch, 0)))), -12.04, 1.5) << ch;

        // From there it settles on the correction without swinging past it by more than that.
        for (int step = 0; step < 50; ++step)
        {
            run (autoGain, 0.02, fill, 4.0f, true);
            EXPECT_NEAR (autoGain.getCorrectionDb(), -12.04f, 1.5f) << step;
        }

        EXPECT_NEAR (autoGain.getCorrectionDb(), -12.04f, 0.25f);
    }
}

TEST (AutoGain, DetectorWeightsTheSpectrumAtEverySampleRate)
{
    // Gain of the pre-filter pair for a full-scale sine, relative to its plain mean square.
    struct Case { float hz; float weightDb; };
    const Case cases[] {
        { 20.0f, -13.32f }, { 100.0f, -1.18f }, { 997.0f, 0.43f }, { 5000.0f, 3.95f }, { 10000.0f, 4.0f },
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            AutoGain::WeightedDetector detector;
            detector.prepare ({ rate, 512, 1 });
            const float coefficient = (float) std::exp (-1.0 / (rate * 0.4));
            juce::AudioBuffer<float> block (1, blockSize);
            long long sample = 0;

            for (int b = 0; b < (int) (4.0 * rate / blockSize); ++b)
            {
                for (int i = 0; i < blockSize; ++i, ++sample)
                    block.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * c.hz * (double) sample / rate));

                detector.accumulate (juce::dsp::AudioBlock<const float> (block), coefficient);
            }

            EXPECT_NEAR (10.0f * std::log10 (detector.getMeanSquare() / 0.5f), c.weightDb, 0.1f) << rate << " Hz " << c.hz;
        }
    }
}

TEST (AutoGain, DetectorUsesOnlyTheChannelsItWasPreparedFor)
{
    AutoGain::WeightedDetector mono, stereo;
    mono.prepare ({ sampleRate, 512, 1 });
    stereo.prepare ({ sampleRate, 512, 2 });
    const float coefficient = 0.9999f;

    juce::AudioBuffer<float> block (2, blockSize);
    Noise noise (0.3f);

    for (int b = 0; b < 200; ++b)
    {
        noise.fill (block);
        block.clear (1, 0, blockSize);
        mono.accumulate (juce::dsp::AudioBlock<const float> (block), coefficient);
        stereo.accumulate (juce::dsp::AudioBlock<const float> (block), coefficient);
    }

    // The silent second channel halves the stereo mean square; the mono detector ignores it.
    EXPECT_NEAR (mono.getMeanSquare() / stereo.getMeanSquare(), 2.0f, 1.0e-3f);

    // An empty block changes nothing.
    const float before = mono.getMeanSquare();
    juce::AudioBuffer<float> empty (2, 0);
    mono.accumulate (juce::dsp::AudioBlock<const float> (empty), coefficient);
    EXPECT_EQ (mono.getMeanSquare(), before);
}

TEST (AutoGain, CorrectionDoesNotDependOnHowTheBlocksAreCut)
{
    // The same input, the wet path 9 dB up, cut into blocks of different sizes (uneven ones
    // among them); every output sample and the correction agree with one-step blocks to float
    // noise (single samples differ only where the framework's filters snap a tiny state to 0
    // at the end of a call).
    const int total = (int) (1.5 * sampleRate);
    Noise noise (0.05f);
    juce::AudioBuffer<float> input (2, total);
    noise.fill (input);

    const auto run = [&] (std::vector<int> sizes)
    {
        AutoGain autoGain;
        autoGain.prepare ({ sampleRate, 4096, 2 });
        juce::AudioBuffer<float> wet (2, total);
        wet.makeCopyOf (input, true);
        wet.applyGain (juce::Decibels::decibelsToGain (9.0f));

        for (int start = 0, n = 0; start < total; ++n)
        {
            const auto length = juce::jmin (sizes[(size_t) n % sizes.size()], total - start);
            const juce::dsp::AudioBlock<const float> in (juce::dsp::AudioBlock<const float> (input).getSubBlock ((size_t) start, (size_t) length));
            autoGain.measureInput (in);
            autoGain.process (juce::dsp::AudioBlock<float> (wet).getSubBlock ((size_t) start, (size_t) length), { true });
            start += length;
        }

        return std::make_pair (wet, autoGain.getCorrectionDb());
    };

    const auto [reference, correction] = run ({ AutoGain::stepLength });
    ASSERT_NEAR (correction, -9.0f, 0.3f);

    for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 100 }, { 512 }, { 4096 }, { 63, 1, 700, 65, 3 } })
    {
        const auto [wet, db] = run (sizes);
        float worst = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
                worst = std::max (worst, std::abs (wet.getSample (ch, i) - reference.getSample (ch, i)));

        EXPECT_LT (worst, 1.0e-5f) << sizes[0];
        EXPECT_NEAR (db, correction, 1.0e-4f) << sizes[0];
    }
}
