// The snap compressor and the auto gain inside the real processor.

#include "SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace brulator;
using namespace brulator::test;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** Loudness in dB of a stretch of a buffer, measured the way the auto gain measures. */
    double loudnessOf (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        // A fresh detector for each call keeps one measurement from colouring the next.
        dsp::AutoGain::WeightedDetector detector;
        detector.prepare ({ sampleRate, 512, (juce::uint32) buffer.getNumChannels() });
        // Smoothing with a time constant of 0.4 s, so the result is weighted towards the end of
        // the stretch. At 48 kHz that is exp(-1 / 19200), about 0.99995 per sample.
        const auto coefficient = (float) std::exp (-1.0 / (sampleRate * 0.4));
        const juce::dsp::AudioBlock<const float> whole (buffer);

        for (int pos = start; pos < start + length; pos += blockSize)
            detector.accumulate (whole.getSubBlock ((size_t) pos, (size_t) juce::jmin (blockSize, start + length - pos)), coefficient);

        // The detector gives a mean square, which is already a power, hence the factor 10 and not
        // 20.
        return 10.0 * std::log10 (detector.getMeanSquare());
    }

    /** Renders block by block, noting the visual state's snap reduction after each block. */
    std::vector<float> renderNotingReduction (BrulatorProcessor& processor, juce::AudioBuffer<float>& audio)
    {
        // JUCE's prepareToPlay does not itself update the rate and block size that the processor
        // reports, so they are set first.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        std::vector<float> reductions;
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            // The view points into the caller's buffer, so the render happens in place and the
            // input is replaced by the output.
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                           juce::jmin (blockSize, audio.getNumSamples() - start));
            processor.processBlock (view, midi);
            reductions.push_back (processor.getVisualState().snapReductionDb.load());
        }

        return reductions;
    }
} // namespace

TEST (DynamicsChain, SnapCompressorHoldsTheBurstAndReportsItsDeepestReduction)
{
    BrulatorProcessor processor;
    setParameters (processor, { { "brule", 100.0f }, { "freq", 12000.0f }, { "autoGain", 0.0f }, { "snap", 100.0f } });

    // 0.5 s of silence, 0.5 s of a quiet tone, 4 blocks of a burst 34 dB louder, then the tone.
    const int silence = 24 * blockSize, quiet = 47 * blockSize, burst = 4 * blockSize, tail = 47 * blockSize;
    // All sections are whole blocks, so each reading belongs to just one of them: blocks 0 to 23
    // are silent, 24 to 70 quiet, 71 to 74 the burst and 75 to 121 the tail. The gain of 50 lifts
    // the amplitude from 0.01 to 0.5.
    auto audio = makeSine (2, silence + quiet + burst + tail, 0.01f, 300.0, sampleRate);
    audio.clear (0, silence);
    audio.applyGain (silence + quiet, burst, 50.0f);

    const auto reductions = renderNotingReduction (processor, audio);
    const auto blockOf = [] (int sample) { return (size_t) (sample / blockSize); };

    for (size_t b = 0; b < blockOf (silence); ++b)
        ASSERT_EQ (reductions[b], 0.0f) << b;

    // Taken from the last block before the burst, when the compressor has had the whole quiet
    // section to settle.
    const auto steady = reductions[blockOf (silence + quiet) - 1];
    // Reductions are negative decibels, so the smallest value is the deepest one.
    const auto held = *std::min_element (reductions.begin() + (long) blockOf (silence + quiet),
                                         reductions.begin() + (long) blockOf (silence + quiet + burst));
    EXPECT_LT (held, steady - 6.0f);
    EXPECT_LT (held, -10.0f);

    // After the burst the reduction returns to the steady tone's.
    EXPECT_NEAR (reductions.back(), steady, 0.5f);
}

TEST (DynamicsChain, AutoGainMatchesTheOutputToTheInputLoudness)
{
    const auto input = makeNoise (2, 3 * 48000, 0.05f);
    // Only the second half of the three seconds is measured, which gives the auto gain 1.5 s to
    // settle.
    const int tailStart = 48000 * 3 / 2, tailLength = 48000 * 3 / 2;
    const auto inputLoudness = loudnessOf (input, tailStart, tailLength);

    // The two processors differ only in the auto gain, so the first shows how much louder the
    // drive alone makes the signal.
    BrulatorProcessor off, on;
    setParameters (off, { { "brule", 35.0f }, { "autoGain", 0.0f } });
    setParameters (on, { { "brule", 35.0f }, { "autoGain", 1.0f } });

    const auto loud = render::renderBuffer (off, input, sampleRate, blockSize);
    const auto matched = render::renderBuffer (on, input, sampleRate, blockSize);

    const auto boost = loudnessOf (loud, tailStart, tailLength) - inputLoudness;
    // The boost must be large enough to need correcting, yet below the 18 dB at which the
    // correction is held; beyond that the loudness could not match.
    ASSERT_GT (boost, 3.0);
    ASSERT_LT (boost, 18.0);

    EXPECT_NEAR (loudnessOf (matched, tailStart, tailLength), inputLoudness, 0.5);
    // The reported gain is the boost with its sign turned: a boost of 10 dB should read about -10.
    EXPECT_NEAR (on.getVisualState().autoGainDb.load(), -boost, 0.5);
    EXPECT_EQ (off.getVisualState().autoGainDb.load(), 0.0f);
}

TEST (DynamicsChain, AutoGainCorrectionIsHeldWithinEighteenDecibels)
{
    // A quiet signal at full brule comes out far more than 18 dB louder.
    const auto input = makeNoise (2, 3 * 48000, 0.001f);

    BrulatorProcessor off, on;
    setParameters (off, { { "brule", 100.0f }, { "autoGain", 0.0f } });
    setParameters (on, { { "brule", 100.0f }, { "autoGain", 1.0f } });

    const auto loud = render::renderBuffer (off, input, sampleRate, blockSize);
    render::renderBuffer (on, input, sampleRate, blockSize);

    // Confirms that a full correction would need more than 20 dB, so the -18 expected below can
    // only come from the limit.
    ASSERT_GT (loudnessOf (loud, 48000, 96000) - loudnessOf (input, 48000, 96000), 20.0);
    EXPECT_NEAR (on.getVisualState().autoGainDb.load(), -18.0f, 1.0e-3f);
}

TEST (DynamicsChain, AutoGainCorrectsAlikeWhateverTheHostsBlockSize)
{
    // Programs without LFO motion (the LFO is evaluated per block by design), the default patch
    // among them, each with auto gain on. An odd block size and blocks longer than a measuring
    // step; 512 is the reference. At the start the first step that carries sound sets the
    // correction for its own samples, which a host block ending inside that step cannot wait
    // for (it takes what the step has measured so far): the comparison begins two steps in.
    const auto input = [&]
    {
        auto signal = makeNoise (2, 2 * 48000, 0.2f, 7);
        const auto tone = makeSine (2, signal.getNumSamples(), 0.3f, 220.0, sampleRate);

        for (int ch = 0; ch < 2; ++ch)
            signal.addFrom (ch, 0, tone, ch, 0, signal.getNumSamples());

        return signal;
    }();

    const auto renderAt = [&input] (int program, int hostBlock)
    {
        BrulatorProcessor processor;

        if (program >= 0)
            processor.setCurrentProgram (program);

        EXPECT_GE (processor.getParameterManager().raw[(size_t) params::rowAutoGain]->load(), 0.5f);
        auto output = render::renderBuffer (processor, input, sampleRate, hostBlock);
        EXPECT_GT (std::abs (processor.getVisualState().autoGainDb.load()), 0.25f) << "no correction to compare";
        return output;
    };

    for (const int program : { -1, 0, 1, 4, 10, 13, 22 })
    {
        const auto reference = renderAt (program, 512);

        for (const int hostBlock : { 64, 100, 4096 })
        {
            const auto other = renderAt (program, hostBlock);
            float worst = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 2 * dsp::AutoGain::stepLength; i < input.getNumSamples(); ++i)
                    worst = std::max (worst, std::abs (other.getSample (ch, i) - reference.getSample (ch, i)));

            EXPECT_LT (worst, 1.0e-5f) << "program " << program << " in blocks of " << hostBlock;
        }
    }
}
