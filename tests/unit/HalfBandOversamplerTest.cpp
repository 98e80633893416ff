// The chain's oversampler against the framework's polyphase IIR oversampler of the same design:
// the same latency and the same bits, up and down, whatever the block sizes.

#include "SignalTools.h"

#include "dsp/HalfBandOversampler.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace brulator;
using namespace brulator::test;

namespace
{
    // Compares the representation, not the value: +0 and -0 count as different and a NaN matches
    // its own copy, neither of which == would give.
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    /** Noise that falls silent halfway, so that the filters' states decay through the range
        where they are snapped to zero, then comes back. */
    juce::AudioBuffer<float> makeInput (int channels, int numSamples)
    {
        auto input = makeNoise (channels, numSamples, 0.8f, 7);

        // With 6000 samples, 2000 to 2015 are scaled to a millionth, 2016 to 3999 are exact zeros
        // and the noise resumes at 4000, so the filters ring out undisturbed for nearly 2000
        // samples.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = numSamples / 3; i < 2 * numSamples / 3; ++i)
                input.setSample (ch, i, i < numSamples / 3 + 16 ? input.getSample (ch, i) * 1.0e-6f : 0.0f);

        return input;
    }

    // One run. No entry of blocks may exceed maxBlock, the size both oversamplers are prepared
    // for, and the list must not be empty, because the loop indexes it modulo its size.
    struct Case
    {
        int stages;
        int channels;
        int maxBlock;
        std::vector<int> blocks; // host block sizes, in turn
    };
} // namespace

TEST (HalfBandOversampler, GivesTheFrameworksLatencyAndBits)
{
    const std::vector<Case> cases {
        { 1, 2, 512, { 512 } },
        { 2, 2, 512, { 512 } },
        { 3, 2, 512, { 512 } },
        { 2, 2, 32, { 32 } },
        { 1, 2, 64, { 1, 7, 64, 33, 2, 64 } },
        { 2, 2, 64, { 1, 7, 64, 33, 2, 64 } },
        { 3, 2, 64, { 1, 7, 64, 33, 2, 64 } },
        { 1, 1, 64, { 5, 64, 17 } },
        { 2, 1, 64, { 5, 64, 17 } },
        { 3, 1, 64, { 5, 64, 17 } },
        { 2, 3, 64, { 64, 9 } },
    };

    constexpr int numSamples = 6000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.stages << " stages, " << c.channels << " channels, blocks up to " << c.maxBlock);

        // The second argument is an exponent, so 3 stages mean 8 times the rate. The last two ask
        // for maximum quality and a latency of whole samples, which JUCE reaches with an added
        // fractional delay.
        juce::dsp::Oversampling<float> reference ((size_t) c.channels, (size_t) c.stages,
                                                  juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        reference.initProcessing ((size_t) c.maxBlock);
        reference.reset();

        dsp::HalfBandOversampler oversampler;
        oversampler.prepare (c.channels, c.stages, c.maxBlock);

        EXPECT_TRUE (sameBits (oversampler.getLatencyInSamples(), reference.getLatencyInSamples()));
        EXPECT_EQ (oversampler.getOversamplingFactor(), (int) reference.getOversamplingFactor());

        const auto input = makeInput (c.channels, numSamples);
        auto expected = input, actual = input;
        const juce::ScopedNoDenormals noDenormals; // as the chain runs them
        int mismatches = 0, block = 0;

        for (int start = 0; start < numSamples; ++block)
        {
            // Once, both start again from silence in the middle of the run.
            if (block == 40)
            {
                // With blocks of 32 this comes at sample 1280; runs in blocks of 512 end after 12
                // blocks and go through without it. Both must reset before the same block, or
                // their states would part.
                reference.reset();
                oversampler.reset();
            }

            // The sizes repeat in order and the last block is cut to what remains: with 512 it
            // holds 368 samples.
            const auto length = juce::jmin (c.blocks[(size_t) block % c.blocks.size()], numSamples - start);
            auto wanted = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) start, (size_t) length);
            auto got = juce::dsp::AudioBlock<float> (actual).getSubBlock ((size_t) start, (size_t) length);

            // Both calls return views of the oversampler's own buffer, and processSamplesDown
            // filters what stands there, so samples written through the views reach the way down.
            const auto wantedUp = reference.processSamplesUp (wanted);
            const auto gotUp = oversampler.processSamplesUp (got);
            EXPECT_EQ (gotUp.getNumSamples(), wantedUp.getNumSamples());
            EXPECT_EQ (gotUp.getNumChannels(), (size_t) c.channels);

            for (size_t ch = 0; ch < (size_t) c.channels; ++ch)
                for (size_t i = 0; i < wantedUp.getNumSamples(); ++i)
                {
                    mismatches += sameBits (gotUp.getSample ((int) ch, (int) i), wantedUp.getSample ((int) ch, (int) i)) ? 0 : 1;

                    // Something nonlinear in between, as the saturation is.
                    const auto shaped = std::tanh (2.0f * wantedUp.getSample ((int) ch, (int) i));
                    // Both sides get the value shaped from the reference, so the way down starts
                    // from equal input even where the way up differed.
                    wantedUp.setSample ((int) ch, (int) i, shaped);
                    gotUp.setSample ((int) ch, (int) i, shaped);
                }

            reference.processSamplesDown (wanted);
            oversampler.processSamplesDown (got);
            start += length;
        }

        EXPECT_EQ (mismatches, 0) << "oversampled samples that differ";

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (! sameBits (actual.getSample (ch, i), expected.getSample (ch, i)))
                    ++mismatches;

        // The count carries on from the upsampled check, so a mismatch there fails this one too.
        EXPECT_EQ (mismatches, 0) << "output samples that differ";
    }
}
