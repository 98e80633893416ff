// The boost band, the saturation curves and the DC blocker, measured on signals.

#include "SignalTools.h"

#include "dsp/BoostFilter.h"
#include "dsp/DcBlocker.h"
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

using namespace brulator;
using namespace brulator::test;

namespace
{
    // Runs a fresh filter over a copy of the input, so each call starts without history and two
    // calls can be compared sample by sample. Both frequencies are handed to every 512-sample
    // block, so a moving band repeats its travel in each block instead of crossing the buffer
    // once.
    juce::AudioBuffer<float> boosted (const juce::AudioBuffer<float>& input, double rate, float startHz, float endHz,
                                      float q, float gainDb)
    {
        dsp::BoostFilter filter;
        filter.prepare ({ rate, 512, (juce::uint32) input.getNumChannels() });
        auto output = input;
        juce::dsp::AudioBlock<float> block (output);

        // prepare() announced 512 samples, so the last block is cut to what is left: 48000 samples
        // give 93 full blocks and one of 384.
        for (size_t start = 0; start < block.getNumSamples(); start += 512)
            filter.process (block.getSubBlock (start, juce::jmin ((size_t) 512, block.getNumSamples() - start)),
                            { startHz, endHz, q, q, gainDb, gainDb });

        return output;
    }

    // Only the second half second is measured, after the filter's start-up has died away. It holds
    // whole cycles of the frequencies used here, 30 at 60 Hz and 500 at 1 kHz, so no cut cycle
    // skews the RMS ratio.
    double gainDbAt (double frequency, float centreHz, float q, float gainDb)
    {
        const auto input = makeSine (1, 48000, 0.1f, frequency, 48000.0);
        const auto output = boosted (input, 48000.0, centreHz, centreHz, q, gainDb);
        return 20.0 * std::log10 (rmsOf (output, 0, 24000, 24000) / rmsOf (input, 0, 24000, 24000));
    }

    // The curves as written, in double precision with the standard library.
    double referenceCurves (double x, const dsp::Saturation::Weights& w)
    {
        double y = 0.0;

        if (w.w1 > 0.0f)
            y += w.w1 * (std::tanh (x + 0.12) - std::tanh (0.12));

        if (w.w2 > 0.0f)
        {
            // The two sides differ: far above zero the blend tends to 0.5 + 0.5 = 1, far below it
            // to -0.5 - 0.5 × 0.85 = -0.925.
            const auto e = x > 0.0 ? 1.0 - std::exp (-x) : -0.85 * (1.0 - std::exp (0.7 * x));
            y += w.w2 * (0.5 * juce::jlimit (-1.0, 1.0, x) + 0.5 * e);
        }

        if (w.w3 > 0.0f)
        {
            // tanh holds the sine's argument within ±1.2π, so the curve folds back past its peak:
            // for large x it ends at sin (1.2π), about -0.588. The next line passes positive s at
            // 1.0 and negative s at 0.82 - 0.18 = 0.64, which gives about -0.376.
            const auto s = std::sin (1.2 * juce::MathConstants<double>::pi * std::tanh (x / 2.4));
            y += w.w3 * (0.82 * s + 0.18 * std::abs (s));
        }

        return y;
    }
} // namespace

TEST (BoostFilter, ZeroGainIsTransparentStandingOrMoving)
{
    const auto input = makeNoise (2, 8192, 0.5f);

    struct Case { float startHz, endHz, q; };
    for (const auto c : { Case { 1000.0f, 1000.0f, 4.0f }, Case { 80.0f, 12000.0f, 12.0f }, Case { 30000.0f, 20.0f, 0.01f } })
        EXPECT_EQ (maxDelayedError (boosted (input, 48000.0, c.startHz, c.endHz, c.q, 0.0f), input, 0), 0.0f)
            << c.startHz << " -> " << c.endHz;
}

TEST (BoostFilter, LiftsTheCentreByTheGainAndLeavesDistantBandsAlone)
{
    EXPECT_NEAR (gainDbAt (1000.0, 1000.0f, 4.0f, 18.0f), 18.0, 0.05);
    EXPECT_NEAR (gainDbAt (1000.0, 1000.0f, 4.0f, 7.5f), 7.5, 0.05);
    // 60 Hz lies about four octaves below the centre and 16 kHz four above, where the skirts of
    // the bell have almost reached 0 dB, hence the wider tolerance.
    EXPECT_NEAR (gainDbAt (60.0, 1000.0f, 4.0f, 18.0f), 0.0, 0.2);
    EXPECT_NEAR (gainDbAt (16000.0, 1000.0f, 4.0f, 18.0f), 0.0, 0.2);
}

TEST (BoostFilter, HoldsFrequencyAndFocusInsideTheirLimits)
{
    const auto input = makeNoise (1, 4096, 0.5f);

    // Above 0.45 × rate the band sits at 0.45 × rate; below Q 0.05 it is as wide as Q 0.05.
    EXPECT_EQ (maxDelayedError (boosted (input, 48000.0, 30000.0f, 30000.0f, 4.0f, 18.0f),
                                boosted (input, 48000.0, 21600.0f, 21600.0f, 4.0f, 18.0f), 0), 0.0f);
    EXPECT_EQ (maxDelayedError (boosted (input, 48000.0, 1000.0f, 1000.0f, 0.001f, 18.0f),
                                boosted (input, 48000.0, 1000.0f, 1000.0f, 0.05f, 18.0f), 0), 0.0f);
}

TEST (Saturation, CurveBlendFollowsTheAmount)
{
    // Neighbouring curves cross-fade at equal power, so the squared weights of each case sum to 1:
    // 0.4, midway between 0.35 and 0.45, gives cos 45° = 0.7071 twice, and 1.0 gives 0.75 + 0.25.
    struct Case { float amount, w1, w2, w3; };
    const Case cases[] { { 0.0f, 1.0f, 0.0f, 0.0f },
                         { 0.35f, 1.0f, 0.0f, 0.0f },
                         { 0.4f, 0.70710678f, 0.70710678f, 0.0f },
                         { 0.45f, 0.0f, 1.0f, 0.0f },
                         { 1.0f, 0.0f, 0.8660254f, 0.5f } };

    for (const auto& c : cases)
    {
        const auto w = dsp::Saturation::weightsFor (c.amount);
        EXPECT_NEAR (w.w1, c.w1, 1.0e-6f) << c.amount;
        EXPECT_NEAR (w.w2, c.w2, 1.0e-6f) << c.amount;
        EXPECT_NEAR (w.w3, c.w3, 1.0e-6f) << c.amount;
        // The tolerance above would pass a leftover such as 1e-8, which would still switch the
        // curve on, so an unused w1 must be exactly zero or below.
        EXPECT_LE (w.w1, c.w1 > 0.0f ? 1.0f : 0.0f) << "a curve meant to be off must be skipped";
    }

    EXPECT_FLOAT_EQ (juce::Decibels::gainToDecibels (dsp::Saturation::driveGainFor (0.0f)), 0.0f);
    // The law 30 × amount^1.2 would reach 30 dB here; the expected value is about 21 dB, so the
    // top is bent over. At 0.5 the law still holds, at about 13.06 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (dsp::Saturation::driveGainFor (1.0f)), 18.0f + 3.0f * std::tanh (4.0f), 1.0e-4f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (dsp::Saturation::driveGainFor (0.5f)), 30.0f * std::pow (0.5f, 1.2f), 1.0e-4f);
}

TEST (Saturation, ShapesEverySampleAsTheCurvesDefine)
{
    // A sweep over the whole driven range, compared with the curves and the DC blocker computed
    // in double precision. The blocker runs as if at a very low rate, so that its pole is far
    // from 1 and float rounding in its recursion cannot build up over the sweep.
    for (const float brule : { 0.0f, 0.4f, 0.6f, 1.0f })
    {
        constexpr int numSamples = 16384;
        constexpr double rate = 48000.0;

        dsp::Saturation saturation;
        saturation.prepare ({ rate, (juce::uint32) numSamples, 1 });
        saturation.jumpTo (brule);
        dsp::DcBlocker dcBlocker;
        dcBlocker.prepare ({ 10.0, 512, 1 });

        const auto gain = (double) dsp::Saturation::driveGainFor (brule);
        const auto weights = dsp::Saturation::weightsFor (brule);

        juce::AudioBuffer<float> buffer (1, numSamples);
        // Dividing by the drive gain makes the driven signal run from -40 to 40 at every amount.
        for (int k = 0; k < numSamples; ++k)
            buffer.setSample (0, k, (float) ((-40.0 + 80.0 * k / (numSamples - 1)) / gain));

        const auto input = buffer;
        saturation.process (juce::dsp::AudioBlock<float> (buffer), { brule });
        dcBlocker.process (juce::dsp::AudioBlock<float> (buffer));

        // r is read from the blocker, so this test checks the recursion out = y - x1 + r × y1 and
        // leaves the pole's formula to the corner test.
        const double r = dcBlocker.getCoefficient();
        double x1 = 0.0, y1 = 0.0, worst = 0.0;

        for (int k = 0; k < numSamples; ++k)
        {
            const auto y = referenceCurves ((double) input.getSample (0, k) * (float) gain, weights);
            const auto out = (y - x1) + r * y1;
            x1 = y;
            y1 = out;
            worst = juce::jmax (worst, std::abs (out - buffer.getSample (0, k)));
        }

        EXPECT_LT (worst, 2.0e-6) << "brule " << brule;
    }
}

TEST (Saturation, DcBlockerCornerIsFiveHertzAtEightTimesTheRate)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        dsp::DcBlocker dcBlocker;
        dcBlocker.prepare ({ rate, 512, 1 });
        EXPECT_NEAR (dcBlocker.getCoefficient(), 1.0 - 10.0 * juce::MathConstants<double>::pi / (8.0 * rate), 1.0e-7);

        // An offset decays with the pole's time constant, 1 / (2π × 5 Hz) at eight times the rate.
        std::vector<float> samples ((size_t) (8 * rate), 1.0f);
        // A step of 1 leaves the blocker as r^n. At 44.1 kHz one time constant is 352800 / 31.4,
        // about sample 11229, and the end of the second is some 31 constants away, so practically
        // nothing is left there.
        dcBlocker.process (0, samples.data(), (int) samples.size());
        const auto afterOneTimeConstant = samples[(size_t) (8 * rate / (10.0 * juce::MathConstants<double>::pi))];
        EXPECT_NEAR (afterOneTimeConstant, std::exp (-1.0f), 0.01f);
        EXPECT_LT (std::abs (samples.back()), 1.0e-6f);
    }
}

TEST (Saturation, BruleZeroShapesSmallSignalsByTheFirstCurvesSlope)
{
    // Boost at 0 dB, drive at 0 dB, only the biased tanh: a quiet sine comes out scaled by its
    // slope at zero, 1 − tanh²(0.12).
    BrulatorProcessor processor;
    setParameters (processor, { { "brule", 0.0f }, { "autoGain", 0.0f } });

    const auto input = makeSine (2, 48000, 0.001f, 1000.0, 48000.0);
    const auto output = render::renderBuffer (processor, input, 48000.0, 512);
    // About 0.9857, so the tolerance of 0.002 still tells it from an unshaped 1.0.
    const auto slope = 1.0 - std::pow (std::tanh (0.12), 2.0);

    EXPECT_NEAR (rmsOf (output, 0, 24000, 24000) / rmsOf (input, 0, 24000, 24000), slope, 0.002);
}
