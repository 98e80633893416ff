// Pitch, scatter, low cut, stereo field and the analysers measured through the real processor.

#include "SignalTools.h"
#include "core/Engine.h"
#include "dsp/ScatterEQ.h"

#include <gtest/gtest.h>

using namespace brulator;
using namespace brulator::test;

namespace
{
    constexpr double rate = 48000.0;
    // 10 ms per block at this rate.
    constexpr int blockSize = 480;

    /** Left and right built from a mid and a side sine. */
    juce::AudioBuffer<float> midSide (int numSamples, float midAmplitude, double midHz, float sideAmplitude, double sideHz)
    {
        const auto mid = makeSine (1, numSamples, midAmplitude, midHz, rate);
        const auto side = makeSine (1, numSamples, sideAmplitude, sideHz, rate);
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            // Left is mid plus side and right is mid minus side, so (L + R) / 2 gives back the mid
            // and (L - R) / 2 the side. The peak can reach the sum of both amplitudes.
            buffer.setSample (0, i, mid.getSample (0, i) + side.getSample (0, i));
            buffer.setSample (1, i, mid.getSample (0, i) - side.getSample (0, i));
        }

        return buffer;
    }

    // Amplitude of one frequency in the mid signal from start to the end. Callers pass a start
    // late enough to leave out latency, filter settling and parameter ramps.
    double midAmplitude (const juce::AudioBuffer<float>& b, int start, double frequency)
    {
        std::vector<float> mid;
        for (int i = start; i < b.getNumSamples(); ++i)
            mid.push_back ((b.getSample (0, i) + b.getSample (1, i)) * 0.5f);
        return toneAmplitude (mid.data(), (int) mid.size(), frequency, rate);
    }

    // The same for the side signal. Both channels are required.
    double sideAmplitude (const juce::AudioBuffer<float>& b, int start, double frequency)
    {
        std::vector<float> side;
        for (int i = start; i < b.getNumSamples(); ++i)
            side.push_back ((b.getSample (0, i) - b.getSample (1, i)) * 0.5f);
        return toneAmplitude (side.data(), (int) side.size(), frequency, rate);
    }

    /** Second-order Butterworth high-pass response in dB. */
    double highPassDb (double frequency, double cutoff)
    {
        // At the cutoff r is 1 and the gain 1 / sqrt (2), about -3 dB. For 50 Hz against 200 Hz r
        // is 0.0625, about -24.1 dB, and for 60 Hz it is 0.09, about -20.9 dB.
        const auto r = std::pow (frequency / cutoff, 2.0);
        return toDb (r / std::sqrt (1.0 + r * r));
    }

    struct TestPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            // A negative position stands for a host that reports none, so negative song positions
            // cannot be tested with this play head.
            if (ppq < 0.0)
                return {};

            PositionInfo info;
            info.setPpqPosition (ppq);
            return info;
        }

        double ppq = -1.0;
    };
} // namespace

TEST (ChainField, OctaveUpPitchReachesTheOutput)
{
    BrulatorProcessor processor;
    setParameters (processor, { { "brule", 0.0f }, { "pitch", 12.0f }, { "pitchMode", 0.0f }, { "pitchBlend", 100.0f } });

    // A tone on the Tight grain grid (18 ms grains) is shifted without grain-wrap jumps.
    const auto frequency = 8.0 / 0.018;
    // Eight cycles of this tone, about 444.4 Hz, fit one 18 ms grain exactly.
    const auto output = render::renderBuffer (processor, makeSine (2, (int) rate, 0.05f, frequency, rate), rate, blockSize);
    const auto start = (int) (0.3 * rate);
    // Thirty whole grains, about 0.54 s. Both tones complete a whole number of cycles in that
    // time, so the strong octave does not leak into the measurement of the original.
    const auto length = (int) (0.018 * rate) * 30;

    const auto doubled = toneAmplitude (output.getReadPointer (0) + start, length, 2.0 * frequency, rate);
    const auto original = toneAmplitude (output.getReadPointer (0) + start, length, frequency, rate);
    EXPECT_GT (doubled, 0.03);
    // -35 dB means that less than about 1/56 of the octave's level may remain at the original
    // pitch.
    EXPECT_LT (toDb (original / doubled), -35.0);
}

TEST (ChainField, OnlyABackwardsTransportJumpRestartsThePitchGrains)
{
    struct Step { double ppq; bool reset; };
    // Each position is judged against the one before. Standing still and a step back of 1.0e-10,
    // which is rounding, do not count as a jump. After -1.0, no position, there is nothing to
    // compare with, so 1.0 does not reset although it is lower than the earlier 2.0.
    const Step steps[] {
        { 4.0, false }, { 4.5, false }, { 4.5, false }, { 4.5 - 1.0e-10, false },
        { 2.0, true }, { -1.0, false }, { 1.0, false }, { 0.5, true },
    };

    // The engine itself, driven with the processor's parameters, so that the shifter's level
    // match can be read.
    BrulatorProcessor processor;
    setParameters (processor, { { "pitch", 7.0f }, { "pitchBlend", 100.0f } });
    VisualState visuals;
    Engine engine (processor.getParameterManager(), visuals);
    engine.prepare ({ rate, (juce::uint32) blockSize, 2 });
    TestPlayHead playHead;

    const auto process = [&] (juce::AudioBuffer<float>&& buffer)
    {
        // The transport is read from the play head again for each block, so changing ppq between
        // two calls is all it takes to simulate a jump.
        engine.process (juce::dsp::AudioBlock<float> (buffer), 2, dsp::SyncedLFO::Transport::fromPlayHead (&playHead));
    };

    // Reading exactly 1 is the sign of a restart, since the level match returns to unity only
    // then.
    const auto matchGain = [&] { return engine.getPitchShifter().getChannels()[0].matchGain; };

    for (const auto& step : steps)
    {
        // Long enough for the level match to move away from unity before every step.
        for (int i = 0; i < 40; ++i)
            process (makeSine (2, blockSize, 0.3f, 440.0, rate));

        // If the gain were still 1 here, the check after the step could not tell a reset from no
        // reset.
        ASSERT_NE (matchGain(), 1.0f);
        playHead.ppq = step.ppq;
        // A single silent sample delivers the new position. It is too short and too quiet to move
        // the gain away from 1 again after a reset.
        process (makeSine (2, 1, 0.0f, 440.0, rate));
        EXPECT_EQ (matchGain() == 1.0f, step.reset) << step.ppq;
    }
}

TEST (ChainField, ScatterInTheChainIsExactlyTheDrawnCurve)
{
    constexpr int seed = 4242;
    // The tone sits on the frequency that band 1 draws for this seed, where the curve can be
    // expected to differ clearly from flat.
    const auto frequency = (double) dsp::ScatterEQ::drawBand (seed, 1, 1.0f).frequency;
    const auto input = makeSine (2, (int) rate / 2, 0.02f, frequency, rate);
    // Only the second half is measured, when the filters have settled.
    const auto start = input.getNumSamples() / 2;

    BrulatorProcessor plain, scattered;
    // Auto gain off: it would level the very difference being measured.
    setParameters (plain, { { "brule", 0.0f }, { "autoGain", 0.0f } });
    setParameters (scattered, { { "brule", 0.0f }, { "autoGain", 0.0f }, { "scatterOn", 1.0f }, { "scatterAmt", 100.0f }, { "scatterSeed", (float) seed } });
    const auto off = toneAmplitude (render::renderBuffer (plain, input, rate, blockSize).getReadPointer (0) + start,
                                    input.getNumSamples() - start, frequency, rate);
    // Both runs go through the same chain and differ only in the scatter settings, so on / off
    // leaves the effect of the scatter alone.
    const auto on = toneAmplitude (render::renderBuffer (scattered, input, rate, blockSize).getReadPointer (0) + start,
                                   input.getNumSamples() - start, frequency, rate);

    dsp::ScatterEQ alone;
    alone.prepare ({ rate, (juce::uint32) blockSize, 2 });
    auto reference = input;
    // The filter works in place on a copy of the input, with the same seed, amount and block size
    // as in the chain.
    processInBlocks (reference, blockSize, [&] (juce::AudioBuffer<float>& block) { alone.process (block, { true, 100.0f, seed }); });
    const auto expected = toneAmplitude (reference.getReadPointer (0) + start, input.getNumSamples() - start, frequency, rate)
                        / toneAmplitude (input.getReadPointer (0) + start, input.getNumSamples() - start, frequency, rate);

    // Guards the comparison below: a band with hardly any gain would let it pass even if the chain
    // applied no scatter.
    EXPECT_GT (std::abs (toDb (expected)), 1.0);
    EXPECT_NEAR (toDb (on / off), toDb (expected), 0.05);
}

TEST (ChainField, LowCutFiltersTheWetSignalAndWithMidPlacementOnlyTheMid)
{
    struct Case { float placement; double midDb; double sideDb; };
    // With placement 0 both parts are cut, by about 24.1 dB and 20.9 dB. With placement 1 the side
    // must come through at its full level.
    const Case cases[] { { 0.0f, highPassDb (50.0, 200.0), highPassDb (60.0, 200.0) },
                         { 1.0f, highPassDb (50.0, 200.0), 0.0 } };

    // Mid at 50 Hz and side at 60 Hz, well below a 200 Hz low cut.
    const auto input = midSide ((int) rate, 0.02f, 50.0, 0.02f, 50.0 * 1.2);
    // The remaining half second holds 25 cycles of the mid tone and 30 of the side tone, so the
    // two do not disturb each other's measurement.
    const auto start = input.getNumSamples() / 2;

    for (const auto& c : cases)
    {
        // Apart from the low cut both processors are set alike, and dividing one output by the
        // other removes whatever else the chain does to the level.
        BrulatorProcessor open, cut;
        setParameters (open, { { "brule", 0.0f }, { "autoGain", 0.0f }, { "drivePlace", c.placement } });
        setParameters (cut, { { "brule", 0.0f }, { "autoGain", 0.0f }, { "drivePlace", c.placement }, { "lowcutFreq", 200.0f } });
        const auto reference = render::renderBuffer (open, input, rate, blockSize);
        const auto output = render::renderBuffer (cut, input, rate, blockSize);

        const auto midDb = toDb (midAmplitude (output, start, 50.0) / midAmplitude (reference, start, 50.0));
        const auto sideDb = toDb (sideAmplitude (output, start, 60.0) / sideAmplitude (reference, start, 60.0));
        EXPECT_NEAR (midDb, c.midDb, 0.2) << c.placement;
        // An untouched side is held to 0.01 dB. The filtered one gets 0.2 dB, as the expected
        // value comes from a formula.
        EXPECT_NEAR (sideDb, c.sideDb, c.sideDb < 0.0 ? 0.2 : 0.01) << c.placement;
    }
}

TEST (ChainField, WidthAndBassMonoActOnTheFinalMix)
{
    struct Case { float width; float bassMono; double sideHz; double sideDb; };
    // Width scales the side: 200 % doubles it, +6.02 dB, and 50 % halves it. Bass mono at 150 Hz
    // takes 3.01 dB off the side at that very frequency and leaves a tone ten times higher alone.
    const Case cases[] {
        { 200.0f, 0.0f, 1000.0, 6.0206 }, { 50.0f, 0.0f, 1000.0, -6.0206 },
        { 100.0f, 150.0f, 150.0, -3.0103 }, { 100.0f, 150.0f, 1500.0, 0.0 },
    };

    const auto start = (int) rate / 2;

    for (const auto& c : cases)
    {
        // Mix 0 %: the final mix is the dry input delayed by the latency.
        const auto input = midSide ((int) rate, 0.1f, 210.0, 0.1f, c.sideHz);
        BrulatorProcessor processor;
        setParameters (processor, { { "mix", 0.0f }, { "width", c.width }, { "bassMono", c.bassMono } });
        const auto output = render::renderBuffer (processor, input, rate, blockSize);

        EXPECT_NEAR (toDb (sideAmplitude (output, start, c.sideHz) / 0.1), c.sideDb, 0.05) << c.width << " " << c.sideHz;
        // The mid must stay as it was in all cases. Its 210 Hz differs from each side frequency,
        // so a leak between the two would not go unnoticed.
        EXPECT_NEAR (toDb (midAmplitude (output, start, 210.0) / 0.1), 0.0, 0.01) << c.width << " " << c.sideHz;
    }

    // Width 0 %: both outputs are the same samples. Auto gain off, so that the samples before the
    // width ramp ends do not weigh more than the rest in the correlation.
    BrulatorProcessor processor;
    setParameters (processor, { { "width", 0.0f }, { "brule", 60.0f }, { "autoGain", 0.0f } });
    const auto output = render::renderBuffer (processor, makeNoise (2, (int) rate * 2, 0.3f), rate, blockSize);

    // Starts 1440 samples in, after the width ramp. From there on the channels must be equal bit
    // for bit, not just close.
    for (int i = (int) (0.03 * rate); i < output.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;

    EXPECT_TRUE (processor.getVisualState().correlationValid.load());
    EXPECT_NEAR (processor.getVisualState().correlation.load(), 1.0f, 1.0e-3f);
}

TEST (ChainField, VisualStateCorrelationOfIdenticalOppositeSilentAndMonoSignals)
{
    struct Case { const char* name; int channels; float rightFactor; float amplitude; float correlation; bool valid; };
    // Silence has no correlation to measure, so it reads 1 but is marked as not valid. A single
    // channel counts as fully correlated and valid.
    const Case cases[] {
        { "identical", 2, 1.0f, 0.3f, 1.0f, true },
        { "opposite", 2, -1.0f, 0.3f, -1.0f, true },
        { "silent", 2, 1.0f, 0.0f, 1.0f, false },
        { "mono", 1, 1.0f, 0.3f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        BrulatorProcessor processor;
        // The channel count has to be set before rendering, and the mono case cannot go on if the
        // processor refuses it.
        ASSERT_TRUE (render::setChannelCount (processor, c.channels));
        setParameters (processor, { { "mix", 0.0f } });

        auto input = makeNoise (c.channels, (int) rate, c.amplitude);

        // The right channel is derived from the left, which makes the pair exactly equal or
        // exactly opposite. The mono buffer has no channel 1 to write to.
        if (c.channels == 2)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (1, i, input.getSample (0, i) * c.rightFactor);

        render::renderBuffer (processor, input, rate, blockSize);
        EXPECT_NEAR (processor.getVisualState().correlation.load(), c.correlation, 1.0e-3f) << c.name;
        EXPECT_EQ (processor.getVisualState().correlationValid.load(), c.valid) << c.name;
    }
}

TEST (ChainField, AnalysersSeeTheMeanOfTheInputAndOfTheOutput)
{
    const auto loudest = [] (SpectrumView spectrum)
    {
        // Audio waits in the spectrum until it is drained, so reading the levels without this
        // would show an older state.
        spectrum.drain();
        const auto& levels = spectrum.getBandLevels();
        return *std::max_element (levels.begin(), levels.end());
    };

    struct Case { const char* name; float rightFactor; float outputDb; bool inputSeen; bool outputSeen; };
    // The -100 dB output setting must silence only the output analyser, which shows that the input
    // one taps the signal earlier. With a factor of -1 left and right add up to zero, so neither
    // analyser may show a tone that is loud in both channels.
    const Case cases[] {
        { "both", 1.0f, 0.0f, true, true },
        { "output silenced", 1.0f, -100.0f, true, false },
        { "channels cancel in the mean", -1.0f, 0.0f, false, false },
    };

    for (const auto& c : cases)
    {
        BrulatorProcessor processor;
        setParameters (processor, { { "mix", 0.0f }, { "output", c.outputDb } });
        auto input = makeSine (2, 4096, 0.5f, 1000.0, rate);

        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (1, i, input.getSample (0, i) * c.rightFactor);

        render::renderBuffer (processor, input, rate, 512);
        EXPECT_EQ (loudest (processor.getInputSpectrum()) > 0.5f, c.inputSeen) << c.name;
        EXPECT_EQ (loudest (processor.getOutputSpectrum()) > 0.5f, c.outputSeen) << c.name;

        dsp::SpectrumAnalyser::Peak peak;

        // Without a visible input there is no peak to look for, so the frequency is checked only
        // when the tone should be seen.
        if (c.inputSeen)
        {
            ASSERT_EQ (processor.getInputSpectrum().getPeaks (&peak, 1, 100.0f, 5000.0f), 1) << c.name;
            EXPECT_NEAR (peak.frequencyHz, 1000.0f, 3.0f) << c.name;
        }

        // A release leaves nothing pending and nothing shown.
        processor.releaseResources();
        // Draining comes first in loudest, so audio left over from before the release would show
        // up here as a level above zero.
        EXPECT_EQ (loudest (processor.getInputSpectrum()), 0.0f) << c.name;
        EXPECT_EQ (loudest (processor.getOutputSpectrum()), 0.0f) << c.name;
    }
}
