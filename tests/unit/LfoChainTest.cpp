// The LFO's four destinations and its host transport, measured through the real processor.

#include "HostPlayHead.h"
#include "SignalTools.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace brulator;
using namespace brulator::test;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // Short enough for the LFO to stand nearly still: a 2 Hz wave moves about one degree in 64
    // samples.
    constexpr int window = 64;
    // 48128 samples, slightly more than a second, or just over two cycles of the 2 Hz wave.
    constexpr int oneSecond = 94 * blockSize; // whole blocks, so that every block is full length

    /** Renders in blocks and calls `afterBlock` with each block's index. */
    juce::AudioBuffer<float> renderBlocks (BrulatorProcessor& processor, const juce::AudioBuffer<float>& input,
                                     const std::function<void (int)>& afterBlock = {})
    {
        // The base class keeps rate and block size separately from prepareToPlay, so a host sets
        // them first and this does the same.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        // Runs on every render; without a play head, the expected waves in the tests count time
        // from here.
        processor.prepareToPlay (sampleRate, blockSize);

        // Processing happens in place on this copy, so one input can feed several processors.
        auto output = input;
        juce::MidiBuffer midi;

        for (int b = 0; b * blockSize < output.getNumSamples(); ++b)
        {
            // The last block may be shorter: 48000 samples make 93 full blocks and one of 384.
            const auto length = juce::jmin (blockSize, output.getNumSamples() - b * blockSize);
            // Refers to the memory of output at the block's offset, so the processor writes
            // straight into the result.
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), b * blockSize, length);
            processor.processBlock (view, midi);

            // The default callback is empty, and calling an empty std::function would throw.
            if (afterBlock)
                afterBlock (b);
        }

        return output;
    }

    /** Least-squares gain of `modulated` against `plain` over each window of one channel. */
    std::vector<double> windowGains (const juce::AudioBuffer<float>& modulated, const juce::AudioBuffer<float>& plain, int channel)
    {
        // The gain that minimises the squared difference is sum(m * p) / sum(p * p). If modulated
        // is half of plain throughout a window, the result is 0.5. Samples after the last full
        // window are left out.
        std::vector<double> gains;

        for (int start = 0; start + window <= plain.getNumSamples(); start += window)
        {
            double cross = 0.0, energy = 0.0;

            for (int i = start; i < start + window; ++i)
            {
                cross += (double) modulated.getSample (channel, i) * plain.getSample (channel, i);
                energy += (double) plain.getSample (channel, i) * plain.getSample (channel, i);
            }

            // A silent window has no defined gain and reports 0 instead of dividing by zero.
            gains.push_back (energy > 0.0 ? cross / energy : 0.0);
        }

        return gains;
    }

    // A gain fitted over a window stands for its middle, so the expected wave is sampled there:
    // window 0 is centred on sample 32.
    double windowCentreSeconds (size_t w) { return ((double) w * window + window * 0.5) / sampleRate; }

    /** LFO value of a 1/4 sine at 120 BPM from time 0 (no play head). */
    double quarterSine (double seconds) { return std::sin (juce::MathConstants<double>::twoPi * 2.0 * seconds); }

    // Given to both the plain and the modulated processor, so the LFO destination switched on
    // afterwards is their only difference. Rate 5 and shape 0 select the wave that quarterSine
    // models.
    const std::initializer_list<std::pair<const char*, float>> cleanWetPath {
        { "brule", 0.0f }, { "autoGain", 0.0f }, { "lfoRate", 5.0f }, { "lfoShape", 0.0f }
    };
} // namespace

TEST (LfoChain, VolumeDipsByTheDepthAlongTheWave)
{
    const auto input = makeNoise (2, 48000, 0.05f);

    BrulatorProcessor plain, modulated;
    setParameters (plain, cleanWetPath);
    setParameters (modulated, cleanWetPath);
    setParameters (modulated, { { "lfoVolOn", 1.0f }, { "lfoVolDepth", 100.0f } });

    const auto reference = renderBlocks (plain, input);
    const auto output = renderBlocks (modulated, input);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto gains = windowGains (output, reference, ch);
        double lowest = 1.0;

        for (size_t w = 0; w < gains.size(); ++w)
        {
            // The dip runs from 0 dB at the crest to -18 dB at the trough. A sine value of 1 gives
            // gain 1, 0 gives -9 dB or about 0.355, and -1 gives about 0.126.
            const auto expected = std::pow (10.0, (1.0 - quarterSine (windowCentreSeconds (w))) * 0.5 * -18.0 / 20.0);
            // The relative part scales with the gain, and the small fixed part keeps the trough
            // from being held too tightly.
            ASSERT_NEAR (gains[w], expected, 0.01 * expected + 1.0e-3) << "channel " << ch << ", window " << w;
            lowest = std::min (lowest, gains[w]);
        }

        // Never above unity, down to -18 dB at the wave's trough.
        EXPECT_NEAR (20.0 * std::log10 (lowest), -18.0, 0.2);
    }
}

TEST (LfoChain, PanMovesConstantPowerBetweenTheSides)
{
    auto input = makeNoise (2, 48000, 0.05f);
    // Copies left to right, so both gains are measured on the same signal.
    input.copyFrom (1, 0, input, 0, 0, input.getNumSamples());

    BrulatorProcessor plain, modulated;
    setParameters (plain, cleanWetPath);
    setParameters (modulated, cleanWetPath);
    setParameters (modulated, { { "lfoPanOn", 1.0f }, { "lfoPanDepth", 100.0f } });

    const auto reference = renderBlocks (plain, input);
    const auto output = renderBlocks (modulated, input, [&] (int b)
    {
        // The published pan is the LFO value at the start of the block, hence b and not b + 1.
        const auto blockStart = (double) b * blockSize / sampleRate;
        // An ASSERT inside the callback leaves only that call; rendering goes on with the next
        // block.
        ASSERT_NEAR (modulated.getVisualState().lfoPan.load(), quarterSine (blockStart), 1.0e-4) << b;
    });

    const auto left = windowGains (output, reference, 0);
    const auto right = windowGains (output, reference, 1);

    for (size_t w = 0; w < left.size(); ++w)
    {
        // Maps the LFO's -1..1 to an angle of 0..pi/2. At -1 the gains are 1.414 left and 0 right,
        // at 0 both are 1, and at 1 the sound is fully on the right.
        const auto theta = (quarterSine (windowCentreSeconds (w)) * 0.5 + 0.5) * juce::MathConstants<double>::halfPi;
        ASSERT_NEAR (left[w], std::cos (theta) * std::sqrt (2.0), 0.02) << w;
        ASSERT_NEAR (right[w], std::sin (theta) * std::sqrt (2.0), 0.02) << w;
        // The squared gains add up to 2 at every angle, the same as two untouched channels, which
        // is what constant power means here.
        ASSERT_NEAR (left[w] * left[w] + right[w] * right[w], 2.0, 0.05) << w;
    }
}

TEST (LfoChain, PanDoesNothingInMono)
{
    const auto input = makeNoise (1, 24000, 0.05f);

    BrulatorProcessor plain, modulated;
    // The layout has to be set before renderBlocks prepares the processor. The test stops if mono
    // is refused, since a stereo run would prove nothing.
    ASSERT_TRUE (render::setChannelCount (plain, 1));
    ASSERT_TRUE (render::setChannelCount (modulated, 1));
    setParameters (plain, cleanWetPath);
    setParameters (modulated, cleanWetPath);
    setParameters (modulated, { { "lfoPanOn", 1.0f }, { "lfoPanDepth", 100.0f } });

    const auto reference = renderBlocks (plain, input);
    const auto output = renderBlocks (modulated, input, [&] (int) { ASSERT_EQ (modulated.getVisualState().lfoPan.load(), 0.0f); });

    // Exactly zero: an enabled pan must not alter a single sample in mono.
    EXPECT_EQ (maxDelayedError (output, reference, 0), 0.0f);
}

TEST (LfoChain, BruleSwingsTheMacroFromTheBlockStartValue)
{
    BrulatorProcessor processor;
    setParameters (processor, { { "brule", 80.0f }, { "lfoBruleOn", 1.0f }, { "lfoBruleDepth", 50.0f },
                                { "lfoRate", 5.0f }, { "lfoShape", 0.0f } });

    renderBlocks (processor, makeNoise (2, oneSecond, 0.1f), [&] (int b)
    {
        const auto v = quarterSine ((double) b * blockSize / sampleRate);
        // The LFO only pulls the macro down from its setting of 0.8. At depth 50, a crest leaves
        // 0.8, the midpoint gives 0.6 and the trough 0.4.
        const auto expected = 0.8 * (1.0 - 0.5 * (1.0 - v) * 0.5);
        ASSERT_NEAR (processor.getVisualState().bruleAmount.load(), expected, 1.0e-4) << b;
        // The boost must follow the modulated amount, not the knob: 0.8 gives about 15.1 dB and
        // 0.4 about 8.6 dB.
        ASSERT_NEAR (processor.getVisualState().boostGainDb.load(), 18.0 * std::pow (expected, 0.8), 1.0e-3) << b;
    });

    // The depth stays at 50, so the switch alone must bring the amount back to 0.8 in every block.
    render::setParameter (processor, "lfoBruleOn", 0.0f);
    renderBlocks (processor, makeNoise (2, 8192, 0.1f), [&] (int) { ASSERT_FLOAT_EQ (processor.getVisualState().bruleAmount.load(), 0.8f); });
}

TEST (LfoChain, FrequencySweepsTwoOctavesEitherWay)
{
    BrulatorProcessor processor;
    setParameters (processor, { { "freq", 1000.0f }, { "lfoFreqOn", 1.0f }, { "lfoFreqDepth", 100.0f },
                                { "lfoRate", 5.0f }, { "lfoShape", 0.0f } });

    renderBlocks (processor, makeNoise (2, oneSecond, 0.1f), [&] (int b)
    {
        // The published frequency belongs to the end of the block, hence b + 1, unlike the macro
        // above. After block 0 the sine is about 0.134, which gives roughly 1204 Hz.
        const auto v = quarterSine ((double) (b + 1) * blockSize / sampleRate);
        // Four to the power of v spans two octaves each way: 4000 Hz at 1, 1000 Hz at 0 and 250 Hz
        // at -1.
        ASSERT_NEAR (processor.getVisualState().boostFrequencyHz.load(), 1000.0 * std::pow (4.0, v), 0.5) << b;
    });

    // Audibly: a square LFO puts the boost on a 4 kHz tone for one half of the bar and two
    // octaves below 1 kHz for the other.
    BrulatorProcessor square;
    setParameters (square, { { "brule", 30.0f }, { "freq", 1000.0f }, { "autoGain", 0.0f }, { "lfoFreqOn", 1.0f },
                             { "lfoFreqDepth", 100.0f }, { "lfoRate", 3.0f }, { "lfoShape", 4.0f } });
    // 96000 samples are two seconds, one bar of four beats at 120 BPM, so the square wave switches
    // at sample 48000.
    const auto output = renderBlocks (square, makeSine (2, 96000, 0.01f, 4000.0, sampleRate));

    // Both measurements start 9600 samples after a half begins and end before the half does, which
    // keeps the switch itself out of the levels.
    const auto boosted = rmsOf (output, 0, 9600, 33600);
    const auto unboosted = rmsOf (output, 0, 57600, 33600);
    EXPECT_GT (20.0 * std::log10 (boosted / unboosted), 5.0);
}

TEST (LfoChain, FollowsTheHostTempoAndRetriggersAtTransportStart)
{
    // One tempo below and one above 120, so an LFO that ignored the host and ran at 120 would fail
    // both.
    for (const double bpm : { 90.0, 174.0 })
    {
        BrulatorProcessor processor;
        setParameters (processor, { { "lfoRate", 5.0f }, { "lfoRetrig", 1.0f } });
        HostPlayHead playHead;
        playHead.bpm = bpm;
        // Starting off the beat tells retriggering apart from following the song position, which
        // would put the phase 0.3 ahead.
        playHead.ppq = 17.3;
        processor.setPlayHead (&playHead);

        renderBlocks (processor, makeNoise (2, oneSecond / 2, 0.1f), [&] (int b)
        {
            // Beats played by the end of block b. One LFO cycle lasts one beat here, so the phase
            // is the fractional part.
            const auto beats = (double) (b + 1) * blockSize / sampleRate * bpm / 60.0;
            ASSERT_NEAR (processor.getVisualState().lfoPhase.load(), beats - std::floor (beats), 1.0e-4) << bpm << ", block " << b;
            // Moves the host on by exactly one block before the next is rendered, so playback
            // looks continuous and not like a jump.
            playHead.ppq += (double) blockSize / sampleRate * bpm / 60.0;
        });

        // The play head is destroyed before the processor, which must not be left holding a
        // pointer to it.
        processor.setPlayHead (nullptr);
    }
}

TEST (LfoChain, BlockLongerThanPreparedContinuesTheHostPositionAcrossItsPieces)
{
    // One 900-sample host block against a processor prepared for 256 must sound like the host
    // had sent four consecutive blocks with positions that move on.
    constexpr int prepared = 256, length = 900;
    constexpr double bpm = 132.0, startPpq = 3.25;
    const auto input = makeNoise (2, length, 0.1f);
    // Volume and pan are both on, so an LFO out of step between the two renderings shows in the
    // samples.
    const std::initializer_list<std::pair<const char*, float>> patch {
        { "lfoVolOn", 1.0f }, { "lfoVolDepth", 100.0f }, { "lfoPanOn", 1.0f }, { "lfoRate", 8.0f }, { "autoGain", 0.0f }
    };

    BrulatorProcessor whole, pieces;
    setParameters (whole, patch);
    setParameters (pieces, patch);
    HostPlayHead wholeHead, piecesHead;
    wholeHead.bpm = piecesHead.bpm = bpm;
    wholeHead.ppq = startPpq;
    whole.setPlayHead (&wholeHead);
    pieces.setPlayHead (&piecesHead);
    whole.prepareToPlay (sampleRate, prepared);
    pieces.prepareToPlay (sampleRate, prepared);

    juce::MidiBuffer midi;
    auto wholeBuffer = input;
    whole.processBlock (wholeBuffer, midi);

    auto piecesBuffer = input;

    // Gives pieces starting at 0, 256, 512 and 768, the last one 132 samples long.
    for (int start = 0; start < length; start += prepared)
    {
        // The position in beats at the piece's first sample: 256 samples at 132 BPM add about
        // 0.0117 to 3.25.
        piecesHead.ppq = startPpq + bpm / 60.0 * start / sampleRate;
        juce::AudioBuffer<float> view (piecesBuffer.getArrayOfWritePointers(), 2, start, juce::jmin (prepared, length - start));
        pieces.processBlock (view, midi);
    }

    EXPECT_LE (maxDelayedError (wholeBuffer, piecesBuffer, 0), 1.0e-6f);
    // Equal phases at the end show that the next host block would continue from the same point
    // too.
    EXPECT_NEAR (whole.getVisualState().lfoPhase.load(), pieces.getVisualState().lfoPhase.load(), 1.0e-5f);

    whole.setPlayHead (nullptr);
    pieces.setPlayHead (nullptr);
}

TEST (LfoChain, UnusableHostTempoRunsAt120AndBadPositionsKeepTheJumpTracker)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    // The engine itself, driven with the processor's parameters, so that its jump tracker can
    // be read.
    BrulatorProcessor processor;
    setParameters (processor, { { "lfoRate", 5.0f }, { "lfoRetrig", 1.0f } });
    // The engine writes its readings here during process, so this is declared first and outlives
    // it.
    VisualState visuals;
    Engine engine (processor.getParameterManager(), visuals);
    engine.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    HostPlayHead playHead;
    playHead.bpm = nan;
    playHead.ppq = 5.0;

    auto buffer = makeNoise (2, blockSize, 0.1f);
    const auto process = [&] (juce::AudioPlayHead* host)
    {
        // The transport is read from the play head on each call, so changes made to playHead
        // between calls take effect.
        engine.process (juce::dsp::AudioBlock<float> (buffer), 2, dsp::SyncedLFO::Transport::fromPlayHead (host));
    };

    process (&playHead);
    // Two beats per second over 512 samples give a phase of about 0.0213, which is the 120 BPM
    // fallback.
    EXPECT_NEAR (visuals.lfoPhase.load(), 2.0 * blockSize / sampleRate, 1.0e-5);
    // A bad tempo does not discard the position. The tracker holds the value from the block's
    // start, not one moved on by its length.
    EXPECT_EQ (engine.getLastPpq(), 5.0);

    // A position that is not a number is no position at all: the tracker keeps the last one.
    playHead.ppq = nan;
    // The previous call processed the buffer in place, so it is filled afresh.
    buffer = makeNoise (2, blockSize, 0.1f);
    process (&playHead);
    EXPECT_EQ (engine.getLastPpq(), 5.0);
    // One sample that is not a number would make the whole RMS level not a number.
    EXPECT_TRUE (std::isfinite (buffer.getRMSLevel (0, 0, blockSize)));
    EXPECT_TRUE (std::isfinite (visuals.lfoPhase.load()));

    process (nullptr);
    // Having no play head differs from having a bad position: the tracker goes back to -1 instead
    // of keeping 5.
    EXPECT_EQ (engine.getLastPpq(), -1.0);
}
