/*
 * Checks an equaliser whose peaking bands are drawn from a seed, from the draw itself to the sound
 * that comes out. ScatterEQ::drawBand gives the bands for a seed, band index and amount without an
 * instance, and serves as the reference. An instance is prepared with a rate, block size and
 * channel count before it processes audio, and takes its on state, amount in percent and seed with
 * each block. Its output is then compared with a response calculated here, with another instance,
 * or with the untouched input.
 */
#include "SignalTools.h"
#include "dsp/ScatterEQ.h"

#include <gtest/gtest.h>

#include <complex>

using brulator::dsp::ScatterEQ;
using namespace brulator::test;

namespace
{
    constexpr double sampleRate = 48000.0;

    /** |H| of an RBJ peaking band at `frequency`, worked out here independently. */
    double peakingMagnitude (const ScatterEQ::Draw& band, double frequency, double rate)
    {
        // The same limit the EQ is expected to apply. At 16 kHz the ceiling is 7200 Hz, so seed
        // 1's top band, drawn at 7610 Hz, moves down to it.
        const auto f0 = juce::jlimit (20.0, 0.45 * rate, (double) band.frequency);
        // The square root of the linear gain, since the cookbook form applies it once above and
        // once below. For 20 dB, a is 3.162 and the gain at the centre is a * a = 10.
        const auto a = std::sqrt (std::pow (10.0, band.gainDb / 20.0));
        const auto w0 = juce::MathConstants<double>::twoPi * f0 / rate;
        const auto alpha = std::sin (w0) / (2.0 * band.q);
        // This is z to the power -1 on the unit circle, one sample of delay at `frequency`, so the
        // polynomials below read in rising delay.
        const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / rate);
        const auto num = (1.0 + alpha * a) + (-2.0 * std::cos (w0)) * z + (1.0 - alpha * a) * z * z;
        const auto den = (1.0 + alpha / a) + (-2.0 * std::cos (w0)) * z + (1.0 - alpha / a) * z * z;
        // Dividing by the leading coefficient is not needed: it would scale numerator and
        // denominator alike.
        return std::abs (num / den);
    }

    /** Gain of the prepared EQ for a sine, measured after the filters settled. */
    double measuredGain (ScatterEQ& eq, double frequency, bool on, float amountPercent, int seed,
                         double rate = sampleRate)
    {
        // Half a second of sound. The EQ comes in by reference and keeps its state, so a test can
        // call this repeatedly to follow one instance through changes of setting.
        auto buffer = makeSine (2, (int) rate / 2, 0.1f, frequency, rate);
        const auto input = buffer;
        processInBlocks (buffer, 512, [&] (juce::AudioBuffer<float>& block)
                         { eq.process (block, { on, amountPercent, seed }); });

        // Only the second half is measured: at 48 kHz the first 12000 samples are left for the
        // filters to settle.
        const auto start = buffer.getNumSamples() / 2;
        const auto length = buffer.getNumSamples() - start;
        // Both channels have to come out identical to the bit, which is why measuring channel 0 is
        // enough.
        EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (0), buffer.getReadPointer (1),
                                   sizeof (float) * (size_t) buffer.getNumSamples()));
        // The input is measured over the same window rather than taken as 0.1, so an error common
        // to both measurements cancels.
        return toneAmplitude (buffer.getReadPointer (0) + start, length, frequency, rate)
             / toneAmplitude (input.getReadPointer (0) + start, length, frequency, rate);
    }
} // namespace

TEST (ScatterEQ, SeedGivesTheSameBandsOnEveryMachine)
{
    // Worked out by hand from the hash, so a change to the draw cannot pass unnoticed.
    struct Expected { int seed; int band; float frequency; float gainDb; float q; };
    const Expected cases[] {
        { 1, 0, 154.1679f, -15.9681f, 2.41921f },
        { 1, 1, 293.8017f, -2.0239f, 1.09316f },
        { 1, 2, 826.4697f, 20.1273f, 2.72833f },
        { 1, 3, 2826.0783f, 15.7013f, 2.39864f },
        { 1, 4, 7610.2283f, 8.8581f, 1.82859f },
        { 42, 2, 1039.1640f, -21.5464f, 2.82948f },
        { 42, 4, 4773.0029f, 7.6920f, 1.72035f },
    };

    for (const auto& c : cases)
    {
        // Amount 1 gives the gains at full size, as the table lists them.
        const auto draw = ScatterEQ::drawBand (c.seed, c.band, 1.0f);
        EXPECT_NEAR (draw.frequency, c.frequency, 0.01f) << c.seed << "/" << c.band;
        EXPECT_NEAR (draw.gainDb, c.gainDb, 0.001f) << c.seed << "/" << c.band;
        EXPECT_NEAR (draw.q, c.q, 0.0001f) << c.seed << "/" << c.band;
    }
}

TEST (ScatterEQ, TwoInstancesWithTheSameSeedSoundTheSame)
{
    const auto noise = makeNoise (2, 48000, 0.5f, 3);

    auto a = noise, b = noise;
    ScatterEQ first, second;
    first.prepare ({ sampleRate, 512, 2 });
    second.prepare ({ sampleRate, 512, 2 });
    // The two runs use different block sizes, 480 and 333, so matching output also proves that the
    // result does not depend on how the audio is cut up.
    processInBlocks (a, 480, [&] (juce::AudioBuffer<float>& block) { first.process (block, { true, 80.0f, 777 }); });
    processInBlocks (b, 333, [&] (juce::AudioBuffer<float>& block) { second.process (block, { true, 80.0f, 777 }); });

    for (int i = 0; i < ScatterEQ::numBands; ++i)
    {
        EXPECT_EQ (first.getBands()[(size_t) i].frequency, second.getBands()[(size_t) i].frequency);
        EXPECT_EQ (first.getBands()[(size_t) i].gain, second.getBands()[(size_t) i].gain);
    }

    // Compares bits, not values within a tolerance: any difference in coefficients or filter state
    // would show.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (0, std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * 48000u)) << ch;

    // Another seed colours the same noise differently.
    auto c = noise;
    ScatterEQ third;
    third.prepare ({ sampleRate, 512, 2 });
    third.process (c, { true, 80.0f, 778 });
    EXPECT_NE (0, std::memcmp (a.getReadPointer (0), c.getReadPointer (0), sizeof (float) * 48000u));
}

TEST (ScatterEQ, EveryBandStaysInItsFifthOfTheRangeAndAmountScalesTheGain)
{
    // Every seventh seed from 1 to 9997, which keeps the test short while covering the whole span.
    for (int seed = 1; seed <= 9999; seed += 7)
    {
        for (int i = 0; i < ScatterEQ::numBands; ++i)
        {
            const auto full = ScatterEQ::drawBand (seed, i, 1.0f);
            const auto half = ScatterEQ::drawBand (seed, i, 0.5f);
            // The edges are evenly spaced in pitch, a factor of 10^0.4 apart: about 80, 201, 505,
            // 1268, 3185 and 8000 Hz. The factors 0.9999 and 1.0001 leave room for float rounding
            // at an edge.
            ASSERT_GE (full.frequency, 80.0f * std::pow (10.0f, i / 2.5f) * 0.9999f) << seed;
            ASSERT_LE (full.frequency, 80.0f * std::pow (10.0f, (i + 1) / 2.5f) * 1.0001f) << seed;
            ASSERT_LE (std::abs (full.gainDb), 24.0f) << seed;
            ASSERT_NEAR (half.gainDb, full.gainDb * 0.5f, 1.0e-5f) << seed;
            // Amount scales the gain and nothing else, so Q has to be exactly equal.
            ASSERT_EQ (half.q, full.q) << seed;
            ASSERT_GE (full.q, 0.7f);
            ASSERT_LE (full.q, 3.0f);
        }
    }
}

TEST (ScatterEQ, MeasuredResponseIsTheCascadeOfTheFiveDrawnBands)
{
    struct Case { int seed; float amountPercent; double rate; };
    const Case cases[] { { 1, 100.0f, 48000.0 }, { 42, 60.0f, 44100.0 }, { 1, 100.0f, 16000.0 } };

    for (const auto& c : cases)
    {
        // Measures at the centre of each band in turn, where an error in its gain shows most
        // clearly.
        for (int i = 0; i < ScatterEQ::numBands; ++i)
        {
            // Below 17.8 kHz sampling the top band is held at 0.45 x the rate.
            const auto frequency = std::min ((double) ScatterEQ::drawBand (c.seed, i, 1.0f).frequency, 0.45 * c.rate);
            auto expected = 1.0;

            // Filters in series multiply their gains, so the expected value at one centre includes
            // the skirts of the other bands. Percent becomes the fraction drawBand takes.
            for (int band = 0; band < ScatterEQ::numBands; ++band)
                expected *= peakingMagnitude (ScatterEQ::drawBand (c.seed, band, c.amountPercent * 0.01f), frequency, c.rate);

            // A new instance for each frequency, so no setting or ringing carries over from the
            // previous sine.
            ScatterEQ eq;
            eq.prepare ({ c.rate, 512, 2 });
            EXPECT_NEAR (toDb (measuredGain (eq, frequency, true, c.amountPercent, c.seed, c.rate)), toDb (expected), 0.05)
                << "seed " << c.seed << " band " << i << " at " << c.rate;
        }
    }
}

TEST (ScatterEQ, OffOrNoAmountLeavesTheSignalBitExact)
{
    struct Case { bool on; float amountPercent; };
    // The last case is on, but at 0.01 %. A 24 dB band would then have 0.0024 dB left, still
    // enough to alter bits, so the EQ has to skip the filters for so small an amount.
    const Case cases[] { { false, 100.0f }, { false, 35.0f }, { true, 0.0f }, { true, 0.01f } };

    const auto noise = makeNoise (2, 9600, 0.5f, 11);

    for (const auto& c : cases)
    {
        ScatterEQ eq;
        eq.prepare ({ sampleRate, 512, 2 });
        auto buffer = noise;
        processInBlocks (buffer, 480, [&] (juce::AudioBuffer<float>& block) { eq.process (block, { c.on, c.amountPercent, 5 }); });

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (ch), noise.getReadPointer (ch), sizeof (float) * 9600u))
                << c.on << " " << c.amountPercent;
    }
}

TEST (ScatterEQ, SwitchingOnAgainRebuildsWithTheCurrentAmount)
{
    // One instance goes through all the steps below and is prepared only once, so their order
    // matters.
    ScatterEQ eq;
    eq.prepare ({ sampleRate, 512, 2 });
    const auto frequency = ScatterEQ::drawBand (9, 2, 1.0f).frequency;
    const auto on = measuredGain (eq, frequency, true, 100.0f, 9);

    // Automating the amount while off changes nothing, and the seed change is picked up too.
    EXPECT_NEAR (measuredGain (eq, frequency, false, 30.0f, 9), 1.0, 1.0e-6);
    // While off, the amount reads 0 and not the 30 % that was passed in.
    EXPECT_EQ (eq.getAmount(), 0.0f);
    // Back on, the gain matches the first measurement: neither the 30 % nor old filter state
    // lingers.
    EXPECT_NEAR (measuredGain (eq, frequency, true, 100.0f, 9), on, 1.0e-5);
    // The seed changes here while the EQ is on, with no new prepare().
    EXPECT_NE (toDb (measuredGain (eq, frequency, true, 100.0f, 10)), toDb (on));
    EXPECT_EQ (eq.getSeed(), 10);
}
