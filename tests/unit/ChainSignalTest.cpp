// The block processing chain measured with real signals through the real processor.

#include "SignalTools.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

using namespace brulator;
using namespace brulator::test;

namespace
{
    // Only the latency test walks this list; the other tests use 48 kHz or name their own rates.
    constexpr double rates[] { 44100.0, 48000.0, 96000.0 };

    /** Delay of `output` against `input` where their cross-correlation peaks, refined between
        samples by a parabola through the peak and its neighbours. */
    double correlationDelay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int maxLag)
    {
        // One sum for each lag from 0 to maxLag inclusive, hence the extra element. Only channel 0
        // is compared.
        std::vector<double> correlation ((size_t) maxLag + 1);

        // The bound is taken from the input alone, so `output` must be at least as long as
        // `input`. Products are summed in double because the pulse is small and its squares are
        // smaller still.
        for (int lag = 0; lag <= maxLag; ++lag)
            for (int i = 0; i + lag < input.getNumSamples(); ++i)
                correlation[(size_t) lag] += (double) input.getSample (0, i) * output.getSample (0, i + lag);

        // The sums are signed, so an output of inverted polarity would not peak at its true delay.
        // Equal maxima resolve to the shortest lag.
        const auto peak = (int) (std::max_element (correlation.begin(), correlation.end()) - correlation.begin());

        // The parabola needs a neighbour on both sides. At either end of the range the whole lag
        // is returned, and a peak at maxLag may mean that the real delay lies beyond it.
        if (peak == 0 || peak == maxLag)
            return peak;

        // The refinement moves towards the larger neighbour. With before 0.8, at 1.0 and after 0.9
        // the offset is 0.5 * (-0.1) / (-0.3), about +0.17 samples.
        const auto before = correlation[(size_t) peak - 1];
        const auto at = correlation[(size_t) peak];
        const auto after = correlation[(size_t) peak + 1];
        return peak + 0.5 * (before - after) / (before - 2.0 * at + after);
    }

    // Accepts exact zero or a normal float whose magnitude lies from FLT_MIN up to, but not
    // including, 1. NaN, Inf, denormals and a sample of exactly full scale all fail.
    bool isCleanSample (float x)
    {
        return std::isfinite (x) && (x == 0.0f || std::abs (x) >= FLT_MIN) && std::abs (x) < 1.0f;
    }
} // namespace

TEST (ChainSignal, ReportedLatencyIsTheMeasuredDelayAtEveryQualityAndRate)
{
    // A smooth pulse rather than a single-sample click: the half-band filters' group delay
    // rises towards Nyquist, while the latency is the delay of the audible band.
    for (const auto rate : rates)
        for (int quality = 0; quality < 3; ++quality)
        {
            // A fresh processor for each combination, so that no filter memory or reported latency
            // carries over from the one before.
            BrulatorProcessor processor;
            setParameters (processor, { { "oversample", (float) quality }, { "brule", 0.0f } });

            // The silence before and after the pulse leaves room for the 40 lags searched below;
            // none of them pushes the delayed pulse off the end.
            juce::AudioBuffer<float> input (2, 4096);
            input.clear();

            // A raised cosine of 32 samples: it starts at 0, reaches 0.005 * 2 = 0.01 at i = 16
            // and falls back towards 0, with no step at either end to excite high frequencies.
            for (int i = 0; i < 32; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    input.setSample (ch, 1000 + i, 0.005f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / 32.0f)));

            const auto output = render::renderBuffer (processor, input, rate, 512);
            const auto reported = processor.getLatencySamples();

            // The reported figure must match exactly, while the measured one may be a quarter of a
            // sample off: for a report of 6, a measured 6.2 passes and 6.3 fails.
            EXPECT_EQ (reported, quality == 0 ? 4 : 6) << rate << " Hz, quality " << quality;
            EXPECT_NEAR (correlationDelay (input, output, 40), reported, 0.25) << rate << " Hz, quality " << quality;
        }
}

TEST (ChainSignal, DryMixIsTheInputDelayedByTheLatency)
{
    for (int quality = 0; quality < 3; ++quality)
    {
        BrulatorProcessor processor;
        // Brule is at full so that any processed signal leaking into the dry path shows up as an
        // error.
        setParameters (processor, { { "oversample", (float) quality }, { "mix", 0.0f }, { "brule", 100.0f } });

        // A level of 0.85 stays under 0.891, where the clip curve checked further down begins, so
        // the dry signal can be compared without any shaping.
        const auto input = makeNoise (2, 8192, 0.85f);
        const auto output = render::renderBuffer (processor, input, 48000.0, 512);

        EXPECT_LE (maxDelayedError (output, input, processor.getLatencySamples()), 1.0e-7f) << quality;
    }
}

TEST (ChainSignal, DeltaOfADryMixIsSilence)
{
    BrulatorProcessor processor;
    setParameters (processor, { { "mix", 0.0f }, { "delta", 1.0f }, { "brule", 100.0f } });

    const auto output = render::renderBuffer (processor, makeNoise (2, 8192, 0.9f), 48000.0, 512);

    // The comparison with zero is exact and covers the whole render, start included. A rounding
    // residue, or a dry path one sample out of line, would fail it.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (output.getMagnitude (ch, 0, output.getNumSamples()), 0.0f) << ch;
}

TEST (ChainSignal, SafetyClipKeepsEveryOutputBelowFullScale)
{
    // The largest float below 1, so "at most the ceiling" means strictly below full scale.
    const auto ceiling = std::nextafter (1.0f, 0.0f);

    // Even the largest level with 24 dB of gain, about 1.6e31, stays finite in a float, so this
    // exercises the clip itself rather than the handling of Inf.
    for (const float level : { 1.75f, 2.0f, 10.0f, 1.0e6f, 1.0e30f })
        for (const float outputDb : { 0.0f, 24.0f })
        {
            BrulatorProcessor processor;
            setParameters (processor, { { "mix", 0.0f }, { "output", outputDb } });

            juce::AudioBuffer<float> input (2, 2048);
            // Alternating signs drive the clip to both polarities, and the magnitude checked below
            // is absolute, so one bound covers both.
            for (int i = 0; i < input.getNumSamples(); ++i)
                for (int ch = 0; ch < 2; ++ch)
                    input.setSample (ch, i, (i % 2 == 0 ? level : -level));

            const auto output = render::renderBuffer (processor, input, 48000.0, 512);

            for (int ch = 0; ch < 2; ++ch)
                EXPECT_LE (output.getMagnitude (ch, 0, output.getNumSamples()), ceiling) << level << " at " << outputDb << " dB";
        }

    // Just below full scale, on the soft curve.
    BrulatorProcessor processor;
    setParameters (processor, { { "mix", 0.0f } });

    // A single sample in silence, positive on the left and negative on the right, makes the
    // clipped value easy to find and shows that the curve is symmetric.
    juce::AudioBuffer<float> input (2, 512);
    input.clear();
    input.setSample (0, 10, 2.0f);
    input.setSample (1, 10, -2.0f);

    const auto output = render::renderBuffer (processor, input, 48000.0, 512);
    // The knee is at 0.891, so an input of 2.0 exceeds it by 1.109. Divided by the remaining 0.109
    // that is about 10.17, where tanh is within float rounding of 1, and the expected value is 1.0
    // for practical purposes.
    const auto expected = 0.891f + 0.109f * std::tanh (1.109f / 0.109f);
    const auto latency = processor.getLatencySamples();

    EXPECT_NEAR (output.getSample (0, 10 + latency), expected, 1.0e-6f);
    EXPECT_NEAR (output.getSample (1, 10 + latency), -expected, 1.0e-6f);
    // The tolerance above would let a sample of exactly 1.0 pass, so the strict limit needs its
    // own check.
    EXPECT_LT (output.getSample (0, 10 + latency), 1.0f);
}

TEST (ChainSignal, MidOrSidePlacementKeepsTheOtherComponentUntouchedAndAligned)
{
    // A pure side signal under Mid placement (and a pure mid signal under Side) leaves the
    // processed component silent, so the output is the kept component alone: the input, delayed
    // by exactly the latency in both channels.
    struct Case { float placement; float rightSign; };

    for (const auto c : { Case { 1.0f, -1.0f }, Case { 2.0f, 1.0f } })
        for (int quality = 0; quality < 3; ++quality)
        {
            BrulatorProcessor processor;
            // Auto gain is off so that the output can be compared with the input at its own level.
            setParameters (processor, { { "drivePlace", c.placement }, { "oversample", (float) quality },
                                        { "brule", 100.0f }, { "autoGain", 0.0f } });

            auto input = makeNoise (2, 8192, 0.8f);
            // The right channel is rebuilt from the left. With a sign of -1, a left sample of 0.4
            // gives -0.4 on the right: the mid is 0 and the side is 0.4. With +1 the side is 0
            // instead.
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (1, i, c.rightSign * input.getSample (0, i));

            const auto output = render::renderBuffer (processor, input, 48000.0, 512);

            EXPECT_LE (maxDelayedError (output, input, processor.getLatencySamples()), 1.0e-6f)
                << "placement " << c.placement << ", quality " << quality;
        }
}

TEST (ChainSignal, NoNonFiniteOrDenormalSampleUnderRandomAutomation)
{
    BrulatorProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    // The fixed seed makes a failure repeat with the same automation and audio. Parameters, block
    // lengths, levels and samples draw from this one sequence, so adding or removing a draw
    // changes everything after it.
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int badSamples = 0;

    for (int block = 0; block < 1500; ++block)
    {
        // Every third block moves all parameters at once, quality and switches included, to random
        // normalised values. The two blocks that follow run with those settings held.
        if (block % 3 == 0)
            for (int row = 0; row < params::numParams; ++row)
                if (auto* parameter = processor.getParameterState().getParameter (params::paramTable[(size_t) row].id))
                    parameter->setValueNotifyingHost (random.nextFloat());

        // Loud bursts, quiet passages and silence, so that filter tails decay towards zero.
        const auto length = 1 + random.nextInt (512);
        // Ten blocks in every fifty are silent. The others get a level of 10 to the power of r * 6
        // - 5: 0.00001 for r = 0, 0.01 for r = 0.5 and just under 10 at the top, well over full
        // scale.
        const auto level = block % 50 < 10 ? 0.0f : std::pow (10.0f, random.nextFloat() * 6.0f - 5.0f);
        // The last argument keeps the memory allocated for 512 samples when the block shrinks. Old
        // contents are not cleared, so the loop below must fill every sample.
        buffer.setSize (2, length, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * level);

        processor.processBlock (buffer, midi);

        // Bad samples are counted rather than asserted one by one, so a failure prints one number
        // instead of a message for each sample.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                badSamples += isCleanSample (buffer.getSample (ch, i)) ? 0 : 1;
    }

    EXPECT_EQ (badSamples, 0);
}

TEST (ChainSignal, BlockLongerThanPreparedIsProcessedAsConsecutiveBlocks)
{
    constexpr int prepared = 256;

    // 512 is exactly two prepared blocks; 900 is three and a remainder of 132, which covers the
    // short last piece.
    for (const int length : { 512, 900 })
    {
        const auto input = makeNoise (2, length, 0.7f);
        juce::MidiBuffer midi;

        BrulatorProcessor whole;
        setParameters (whole, { { "oversample", 2.0f }, { "brule", 80.0f } });
        whole.prepareToPlay (48000.0, prepared);
        auto wholeBuffer = input;
        // One call with more samples than were announced to prepareToPlay. The same settings
        // rendered in blocks of 256 give the reference.
        whole.processBlock (wholeBuffer, midi);

        BrulatorProcessor pieces;
        setParameters (pieces, { { "oversample", 2.0f }, { "brule", 80.0f } });
        const auto expected = render::renderBuffer (pieces, input, 48000.0, prepared);

        // The lag is 0 because both renders carry the same latency, and the match must be exact:
        // state has to pass from piece to piece just as it does between separate calls.
        EXPECT_EQ (maxDelayedError (wholeBuffer, expected, 0), 0.0f) << length;
    }
}

TEST (ChainSignal, NonFiniteInputSamplesAreTreatedAsSilence)
{
    const auto clean = makeNoise (2, 4096, 0.5f);
    auto poisoned = clean;
    auto zeroed = clean;

    // Lone NaNs of both kinds, and two infinities of opposite sign side by side, which would give
    // NaN if a filter added them.
    const std::pair<int, float> injections[] { { 100, std::numeric_limits<float>::quiet_NaN() },
                                               { 700, std::numeric_limits<float>::infinity() },
                                               { 701, -std::numeric_limits<float>::infinity() },
                                               { 2000, std::numeric_limits<float>::signaling_NaN() } };

    for (const auto& [index, value] : injections)
        for (int ch = 0; ch < 2; ++ch)
        {
            // Both copies change at the same positions, so they differ only in holding a
            // non-finite value or a zero there.
            poisoned.setSample (ch, index, value);
            zeroed.setSample (ch, index, 0.0f);
        }

    BrulatorProcessor withPoison;
    BrulatorProcessor withZeros;
    setParameters (withPoison, { { "brule", 100.0f } });
    setParameters (withZeros, { { "brule", 100.0f } });

    const auto output = render::renderBuffer (withPoison, poisoned, 48000.0, 512);
    const auto expected = render::renderBuffer (withZeros, zeroed, 48000.0, 512);

    // An exact match shows that only the injected samples are replaced; muting a whole block or
    // resetting a filter would change their neighbours too.
    EXPECT_EQ (maxDelayedError (output, expected, 0), 0.0f);
}

TEST (ChainSignal, HugeFiniteInputDoesNotBreakTheAudioForGood)
{
    // Boosted by 18 dB and driven, a sample near the float limit overflows to Inf; once in a
    // filter's memory it would keep the output NaN until the next prepare.
    auto input = makeNoise (2, 8192, 0.5f);

    // 3.0e38 is still below the float maximum of about 3.4e38, so the input itself is finite and
    // the overflow can only arise inside the chain. The burst fills exactly the third block of
    // 512.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1024; i < 1536; ++i)
            input.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * 3.0e38f);

    BrulatorProcessor processor;
    setParameters (processor, { { "brule", 100.0f } });
    const auto output = render::renderBuffer (processor, input, 48000.0, 512);

    // ASSERT stops at the first bad sample, whose channel and index are printed.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << ch << " " << i;

    // Well after the burst the output is the ordinary processed noise again.
    EXPECT_GT (output.getRMSLevel (0, 6144, 2048), 0.01f);
    // The window starts 4608 samples after the burst ends. The lower bound before this one rules
    // out a chain that recovered only by staying mute.
    EXPECT_LT (output.getMagnitude (0, 6144, 2048), 1.0f);
}

TEST (ChainSignal, ParameterSetToNaNByTheHostReadsAsItsDefault)
{
    // One block with a NaN parameter, then the host sets it back: the audio is what the default
    // gives, rather than NaN or silence kept in a ramp or a filter from then on. (Choice
    // parameters round NaN to a legal index themselves and are left out.)
    const auto render = [] (int row, bool poison) -> std::optional<juce::AudioBuffer<float>>
    {
        BrulatorProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        auto* parameter = processor.getParameterState().getParameter (params::paramTable[(size_t) row].id);
        juce::AudioBuffer<float> output (2, 512 * 8);
        juce::MidiBuffer midi;

        for (int block = 0; block < 8; ++block)
        {
            // Only the first block is poisoned. In the reference run the parameter still holds its
            // initial value there.
            if (block == 0 && poison)
            {
                parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

                // Checks that the NaN really reached the value the processor reads. If the
                // parameter turned it into something legal there is nothing to test, and the empty
                // result makes the caller skip this row.
                if (! std::isnan (processor.getParameterManager().get (row)))
                    return std::nullopt;
            }

            // Done in both runs, so that they see the same parameter notification and differ in
            // the first block alone.
            if (block == 1)
                parameter->setValueNotifyingHost (parameter->getDefaultValue());

            // The last argument varies the noise from block to block, while both runs get the same
            // sequence.
            auto buffer = makeNoise (2, 512, 0.5f, block + 1);
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, block * 512, buffer, ch, 0, 512);
        }

        return output;
    };

    int poisoned = 0;

    // Inside this test `render` is the lambda above, not the namespace the other tests call.
    for (int row = 0; row < params::numParams; ++row)
        if (const auto output = render (row, true))
        {
            ++poisoned;
            // The reference can be dereferenced without a check because the lambda returns an
            // empty result only when asked to poison.
            EXPECT_EQ (maxDelayedError (*output, *render (row, false), 0), 0.0f) << params::paramTable[(size_t) row].id;
        }

    // Guards against a hollow pass: if NaN stopped reaching the parameters, every row would be
    // skipped and nothing compared.
    EXPECT_GT (poisoned, 20);
}

TEST (ChainSignal, EveryFilterStaysStableAtAnyPositiveRate)
{
    // Hosts and validators prepare at odd rates, far below any band's floor: every frequency is
    // held below Nyquist and every filter stays stable, whatever the settings.
    struct Settings { const char* name; std::initializer_list<std::pair<const char*, float>> values; };
    // The initializer lists refer to arrays that live only as long as this local table, so an
    // entry must not be copied out of the test.
    const Settings settings[] {
        { "defaults", {} },
        { "dry", { { "mix", 0.0f } } },
        { "everything on", { { "brule", 100.0f }, { "freq", 12000.0f }, { "resonance", 12.0f }, { "lfoFreqOn", 1.0f },
                             { "lfoFreqDepth", 100.0f }, { "lowcutFreq", 400.0f }, { "bassMono", 500.0f },
                             { "width", 200.0f }, { "scatterOn", 1.0f }, { "scatterAmt", 100.0f }, { "pitch", 12.0f },
                             { "drivePlace", 1.0f }, { "snap", 100.0f }, { "lfoDiv", 3.0f }, { "lfoRateHz", 40.0f } } },
    };

    // The highest Nyquist frequency here is 4000 Hz, at 8000 Hz, so the 12000 Hz boost of the last
    // settings is out of range at every rate. At 0.5 Hz Nyquist is only 0.25 Hz.
    for (const auto rate : { 0.5, 1.0, 2.0, 3.0, 7.0, 12.0, 30.0, 100.0, 1234.5678, 3000.0, 8000.0 })
        for (const auto& s : settings)
            for (int quality = 0; quality < 3; ++quality)
            {
                BrulatorProcessor processor;
                setParameters (processor, s.values);
                setParameters (processor, { { "oversample", (float) quality } });

                const auto output = render::renderBuffer (processor, makeNoise (2, 4096, 0.7f), rate, 64);
                int unclean = 0;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < output.getNumSamples(); ++i)
                        unclean += isCleanSample (output.getSample (ch, i)) ? 0 : 1;

                EXPECT_EQ (unclean, 0) << rate << " Hz, " << s.name << ", quality " << quality;
            }
}

TEST (ChainSignal, UnusableSampleRateFallsBackTo44100)
{
    // Each value defeats a different simple check: infinity passes "greater than zero", and NaN
    // compares false with everything.
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity() })
    {
        BrulatorProcessor processor;
        processor.prepareToPlay (rate, 512);
        // The spectrum's rate serves as the visible sign of the rate that the processor settled
        // on.
        EXPECT_EQ (processor.getInputSpectrum().getSampleRate(), 44100.0) << rate;

        auto buffer = makeNoise (2, 512, 0.5f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // A single NaN or Inf sample makes the RMS non-finite, so this one check covers all of
        // channel 0.
        EXPECT_TRUE (std::isfinite (buffer.getRMSLevel (0, 0, 512))) << rate;
        EXPECT_EQ (processor.getLatencySamples(), 6) << rate;
    }
}

TEST (ChainSignal, ChannelsBeyondThePreparedCountAreSilencedNotProcessed)
{
    BrulatorProcessor processor;
    ASSERT_TRUE (render::setChannelCount (processor, 1));
    processor.prepareToPlay (48000.0, 512);

    // The host switches to stereo without preparing again, and even hands over extra channels.
    ASSERT_TRUE (render::setChannelCount (processor, 2));
    // Channel 0 is the prepared one, channel 1 belongs to the new stereo layout, and channels 2
    // and 3 exceed both layouts.
    auto buffer = makeNoise (4, 512, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_GT (buffer.getRMSLevel (0, 0, 512), 0.0f);
    EXPECT_TRUE (std::isfinite (buffer.getRMSLevel (0, 0, 512)));

    // These channels arrive full of noise, so exact zero means they were cleared, not merely left
    // alone.
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_EQ (buffer.getMagnitude (ch, 0, 512), 0.0f) << ch;
}

TEST (ChainSignal, HostBypassKeepsTheAudioWhereTheLatencyPutsIt)
{
    // With a dry mix the processed blocks are the input delayed by the latency; bypassed blocks
    // in between must continue that same delayed signal without a jump.
    BrulatorProcessor processor;
    setParameters (processor, { { "mix", 0.0f } });
    processor.prepareToPlay (48000.0, 512);

    const auto input = makeNoise (2, 512 * 12, 0.5f);
    auto output = input;
    juce::MidiBuffer midi;

    for (int block = 0; block < 12; ++block)
    {
        // The view refers to the memory of `output` and copies nothing, so each call writes its
        // 512 samples straight into the final result.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * 512, 512);

        // Two blocks processed, then two bypassed: over twelve blocks that gives three switches
        // into bypass and two back. Both paths must keep the same delay history up to date, or the
        // six samples after a switch would be wrong.
        if (block % 4 >= 2)
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);
    }

    EXPECT_EQ (processor.getLatencySamples(), 6);
    EXPECT_LE (maxDelayedError (output, input, 6), 1.0e-7f);
}

TEST (ChainSignal, QualityChangeReportsTheNewLatencyOnce)
{
    // Counts only the notifications that flag a latency change; other changes to the processor
    // leave the count alone.
    struct LatencyCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            changes += details.latencyChanged ? 1 : 0;
        }
        int changes = 0;
    };

    BrulatorProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ASSERT_EQ (processor.getLatencySamples(), 6);

    LatencyCounter counter;
    // Added after prepareToPlay, so that a report made while preparing is not counted.
    processor.addListener (&counter);

    auto buffer = makeNoise (2, 512, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (counter.changes, 0);

    render::setParameter (processor, "oversample", 0.0f);
    // Several blocks run after the change, so a latency announced again on each block would push
    // the count past one.
    for (int i = 0; i < 4; ++i)
        processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.getLatencySamples(), 4);
    EXPECT_EQ (counter.changes, 1);

    // 4x and 8x share a latency: switching between them reports nothing new.
    render::setParameter (processor, "oversample", 1.0f);
    // Going from quality 0 to 1 raises the latency from 4 to 6, which is the second report. The
    // step to quality 2 keeps it at 6, so the count stays at two.
    processor.processBlock (buffer, midi);
    render::setParameter (processor, "oversample", 2.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (counter.changes, 2);

    // The counter is declared after the processor and is destroyed first, so it must be removed
    // before the scope ends or the processor would keep a dangling pointer.
    processor.removeListener (&counter);
}

TEST (ChainSignal, VisualStateDescribesTheLastBlock)
{
    BrulatorProcessor processor;
    setParameters (processor, { { "brule", 100.0f }, { "freq", 2500.0f }, { "mix", 0.0f } });
    // Plants a stale reading before preparing. Afterwards the display value must be 1000, neither
    // this 5 nor the 2500 held by the parameter, which only appears once a block has run.
    processor.showBoostFrequency (5.0f);
    processor.prepareToPlay (48000.0, 480);

    EXPECT_EQ (processor.getVisualState().boostFrequencyHz.load(), 1000.0f);
    EXPECT_EQ (processor.getVisualState().correlation.load(), 1.0f);
    // The correlation starts at 1 but is flagged as not yet valid, so a reader can tell the
    // resting value from a measurement.
    EXPECT_FALSE (processor.getVisualState().correlationValid.load());
    EXPECT_EQ (processor.getVisualState().bruleAmount.load(), 0.0f);

    // At 48 samples a cycle, 480 samples hold exactly ten cycles, so the RMS is the amplitude over
    // the square root of 2, about 0.3536, with no error from a partial cycle.
    auto buffer = makeSine (2, 480, 0.5f, 1000.0, 48000.0); // whole cycles
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // The amount is published as a fraction, so the parameter's 100 reads as 1.0, and full brule
    // corresponds to a boost of 18 dB.
    EXPECT_FLOAT_EQ (processor.getVisualState().bruleAmount.load(), 1.0f);
    EXPECT_FLOAT_EQ (processor.getVisualState().boostGainDb.load(), 18.0f);
    EXPECT_FLOAT_EQ (processor.getVisualState().boostFrequencyHz.load(), 2500.0f);
    EXPECT_NEAR (processor.getVisualState().inputRms.load(), 0.5f / std::sqrt (2.0f), 1.0e-4f);

    // The output is the dry sine delayed by six samples: the same RMS but for its first samples.
    EXPECT_NEAR (processor.getVisualState().outputRms.load(), 0.5f / std::sqrt (2.0f) * std::sqrt (474.0f / 480.0f), 2.0e-3f);

    render::setParameter (processor, "brule", 0.0f);
    // The buffer now holds the first block's output and is processed again in place, so levels are
    // not checked here. One block is enough for both readings to reach exactly zero.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getVisualState().boostGainDb.load(), 0.0f);
    EXPECT_EQ (processor.getVisualState().bruleAmount.load(), 0.0f);
}
