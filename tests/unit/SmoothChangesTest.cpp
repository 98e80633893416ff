// Changes made during playback, measured on the real processor's output as an engineer would
// hear them: a quality switch must not click, and automating the macro must not zipper.

#include "SignalTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

using namespace brulator;
using namespace brulator::test;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** Called before each host block with its first sample and its length. */
    using BeforeBlock = std::function<void (int start, int length)>;

    /** Renders `input` in host blocks: the first `firstBlock` samples long (when above 0),
        then `blocks` samples each. */
    juce::AudioBuffer<float> renderBlocks (BrulatorProcessor& processor, const juce::AudioBuffer<float>& input,
                                           int blocks, const BeforeBlock& beforeBlock, int firstBlock = 0)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blocks);
        processor.prepareToPlay (sampleRate, blocks);

        auto output = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples();)
        {
            const auto wanted = start == 0 && firstBlock > 0 ? firstBlock : blocks;
            const auto length = juce::jmin (wanted, output.getNumSamples() - start);
            beforeBlock (start, length);

            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            processor.processBlock (view, midi);
            start += length;
        }

        return output;
    }

    /** Channel 0 through an 8th-order Butterworth high-pass at 5 kHz, in double precision. */
    std::vector<double> highPassed (const juce::AudioBuffer<float>& audio)
    {
        const auto sections = juce::dsp::FilterDesign<double>::designIIRHighpassHighOrderButterworthMethod (5000.0, sampleRate, 8);
        std::vector<juce::dsp::IIR::Filter<double>> filters;

        for (auto* section : sections)
            filters.emplace_back (section);

        std::vector<double> out ((size_t) audio.getNumSamples());

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            auto x = (double) audio.getSample (0, i);

            for (auto& filter : filters)
                x = filter.processSample (x);

            out[(size_t) i] = x;
        }

        return out;
    }

    double peakDb (const std::vector<double>& signal, int start, int length)
    {
        double peak = 0.0;

        for (int i = start; i < start + length; ++i)
            peak = std::max (peak, std::abs (signal[(size_t) i]));

        return toDb (std::max (peak, 1.0e-12));
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    const char* const qualityNames[] { "2x", "4x", "8x" };
} // namespace

//==============================================================================
TEST (QualitySwitch, NoClickForAnyPairOfQualities)
{
    // A −20 dBFS 200 Hz sine, auto gain off; the quality changes at a block boundary once a
    // second, through every ordered pair. The click is the peak of an 8th-order 5 kHz
    // high-pass of the output within 42 ms after each switch; held steady, that peak is about
    // −150 dBFS at brule 0 and −65 dBFS at brule 40.
    const int sequence[] { 1, 0, 2, 1, 2, 0, 1 };
    constexpr int numSwitches = (int) std::size (sequence) - 1;
    constexpr int secondInBlocks = 94;
    constexpr int window = (int) (0.042 * sampleRate);

    struct Condition { float brule; float mix; float placement; };
    const Condition conditions[] { { 0.0f, 100.0f, 0.0f }, { 0.0f, 50.0f, 0.0f }, { 0.0f, 0.0f, 0.0f },
                                   { 40.0f, 100.0f, 0.0f }, { 40.0f, 50.0f, 0.0f }, { 40.0f, 50.0f, 1.0f } };

    for (const auto& condition : conditions)
    {
        BrulatorProcessor processor;
        setParameters (processor, { { "autoGain", 0.0f }, { "brule", condition.brule }, { "mix", condition.mix },
                                    { "drivePlace", condition.placement }, { "oversample", (float) sequence[0] } });

        // Unequal channels, so that with Mid placement there is a side to keep aside.
        auto input = makeSine (2, (numSwitches + 1) * secondInBlocks * blockSize, 0.1f, 200.0, sampleRate);
        input.applyGain (1, 0, input.getNumSamples(), 0.5f);

        std::vector<int> switchStarts;
        const auto output = renderBlocks (processor, input, blockSize, [&] (int start, int)
        {
            const auto block = start / blockSize;

            if (block > 0 && block % secondInBlocks == 0)
            {
                render::setParameter (processor, "oversample", (float) sequence[block / secondInBlocks]);
                switchStarts.push_back (start);
            }
        });

        const auto filtered = highPassed (output);

        for (int s = 0; s < numSwitches; ++s)
        {
            const auto name = juce::String::formatted ("brule %.0f, mix %.0f%s, %s to %s", condition.brule, condition.mix,
                                                       condition.placement > 0.0f ? ", mid placement" : "",
                                                       qualityNames[sequence[s]], qualityNames[sequence[s + 1]]);
            const auto click = peakDb (filtered, switchStarts[(size_t) s], window);
            RecordProperty (name.toStdString(), juce::String (click, 1).toStdString());
            EXPECT_LT (click, -50.0) << name << "; steady " << peakDb (filtered, switchStarts[(size_t) s] - 20000, 15000) << " dB";
        }
    }
}

TEST (QualitySwitch, DryPathTakesTheNewLatencyWithoutBeingEmptied)
{
    // A dry mix across a switch from 4x to 2x: once the crossfade is over the output is the
    // input delayed by the new latency, and on the way there it never drops out.
    BrulatorProcessor processor;
    setParameters (processor, { { "mix", 0.0f } });

    const auto input = makeSine (2, 40 * blockSize, 0.5f, 200.0, sampleRate);
    const auto output = renderBlocks (processor, input, blockSize, [&] (int start, int)
    {
        if (start == 20 * blockSize)
            render::setParameter (processor, "oversample", 0.0f);
    });

    EXPECT_EQ (processor.getLatencySamples(), 4);

    const auto switchStart = 20 * blockSize;
    const auto settled = 21 * blockSize;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 6; i < output.getNumSamples(); ++i)
        {
            const auto older = input.getSample (ch, i - 6), newer = input.getSample (ch, i - 4);
            const auto sample = output.getSample (ch, i);

            if (i < switchStart)
                ASSERT_EQ (sample, older) << ch << ", " << i;
            else if (i >= settled)
                ASSERT_EQ (sample, newer) << ch << ", " << i;
            else // on the way, between the two
                ASSERT_TRUE (sample >= juce::jmin (older, newer) - 1.0e-6f && sample <= juce::jmax (older, newer) + 1.0e-6f)
                    << ch << ", " << i;
        }
}

TEST (QualitySwitch, ChangesDuringACrossfadeTurnItRoundOrFollowIt)
{
    // Short host blocks and qualities that change while a switch runs: back to where it came
    // from turns it round (while the incoming one settles and while it fades in), anything else
    // waits for it to finish. None of it clicks, and the last choice holds.
    BrulatorProcessor processor;
    setParameters (processor, { { "autoGain", 0.0f }, { "brule", 40.0f }, { "mix", 50.0f } });

    constexpr int shortBlock = 32;
    const std::map<int, float> changes { { 700, 2.0f }, { 701, 1.0f }, { 702, 0.0f }, { 707, 1.0f }, { 708, 0.0f }, { 709, 2.0f } };
    int latencyAfterTurning = -1, latencyBeforeLast = -1;

    const auto input = makeSine (2, (int) sampleRate, 0.1f, 200.0, sampleRate);
    const auto output = renderBlocks (processor, input, shortBlock, [&] (int start, int)
    {
        const auto block = start / shortBlock;
        const auto change = changes.find (block);

        // Turned round before it was heard, the switch to 8x gave way to the one to 2x at once.
        if (block == 703)
            latencyAfterTurning = processor.getLatencySamples();

        if (change == changes.end())
            return;

        if (change->first == 709)
            latencyBeforeLast = processor.getLatencySamples();

        render::setParameter (processor, "oversample", change->second);
    });

    const auto filtered = highPassed (output);
    EXPECT_LT (peakDb (filtered, 700 * shortBlock, (int) sampleRate - 700 * shortBlock), -50.0);
    EXPECT_EQ (latencyAfterTurning, 4);
    EXPECT_EQ (latencyBeforeLast, 4);
    EXPECT_EQ (processor.getLatencySamples(), 6);
}

//==============================================================================
namespace
{
    constexpr int sweepBlocks = 375; // 4 s
    constexpr int firstMeasured = 2;  // boundaries from the third block's start to the last but two

    /** Level step at each boundary of the output's 512-sample blocks, in dB. Around the
        boundary, the gain that maps `reference` onto the output is fitted as a smooth curve (a
        parabola) plus a step at the boundary; the step is the answer. The reference is the same
        change rendered with its block boundaries half a block away, so that around these
        boundaries it is smooth and carries the waveform's shape. */
    std::vector<double> levelSteps (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference)
    {
        constexpr int width = 192;
        constexpr int gap = 16; // either side: the oversampler's latency and ringing
        constexpr int terms = 4;

        std::vector<double> steps;

        for (int b = firstMeasured; b < sweepBlocks - 2; ++b)
        {
            const auto boundary = b * blockSize;

            // Least squares of output ≈ (g0 + g1 t + g2 t² + step × [t > 0]) × reference.
            double normal[terms][terms + 1] {};

            for (int i = boundary - gap - width; i < boundary + gap + width; ++i)
            {
                if (std::abs (i - boundary) < gap)
                    continue;

                const auto r = (double) reference.getSample (0, i);
                const auto t = (double) (i - boundary) / width;
                const double basis[terms] { r, r * t, r * t * t, i >= boundary ? r : 0.0 };

                for (int row = 0; row < terms; ++row)
                {
                    for (int column = 0; column < terms; ++column)
                        normal[row][column] += basis[row] * basis[column];

                    normal[row][terms] += basis[row] * output.getSample (0, i);
                }
            }

            for (int pivot = 0; pivot < terms; ++pivot)
                for (int row = 0; row < terms; ++row)
                    if (row != pivot)
                    {
                        const auto factor = normal[row][pivot] / normal[pivot][pivot];

                        for (int column = pivot; column <= terms; ++column)
                            normal[row][column] -= factor * normal[pivot][column];
                    }

            const auto g0 = normal[0][terms] / normal[0][0];
            const auto step = normal[3][terms] / normal[3][3];
            steps.push_back (std::abs (toDb ((g0 + step) / g0)));
        }

        return steps;
    }

    /** Per boundary, the largest second difference of the output near it against the same in
        the middle of the block, in dB. */
    std::vector<double> boundaryRoughness (const juce::AudioBuffer<float>& output)
    {
        const auto largestSecondDifference = [&] (int start, int length)
        {
            const auto* x = output.getReadPointer (0);
            double largest = 0.0;

            for (int i = start; i < start + length; ++i)
                largest = std::max (largest, std::abs ((double) x[i + 1] - 2.0 * x[i] + x[i - 1]));

            return largest;
        };

        std::vector<double> ratios;

        for (int b = firstMeasured; b < sweepBlocks - 2; ++b)
        {
            const auto boundary = b * blockSize;
            ratios.push_back (toDb (largestSecondDifference (boundary - 8, 32)
                                    / largestSecondDifference (boundary + blockSize / 2 - 16, 32)));
        }

        return ratios;
    }

    /** Boundary clicks in a 5 kHz high-pass of the output against the middle of the blocks. */
    double highPassedBoundaryRatio (const juce::AudioBuffer<float>& output)
    {
        const auto filtered = highPassed (output);
        std::vector<double> ratios;

        for (int b = firstMeasured; b < sweepBlocks - 2; ++b)
        {
            const auto boundary = b * blockSize;
            ratios.push_back (peakDb (filtered, boundary - 8, 32) - peakDb (filtered, boundary + blockSize / 2 - 16, 32));
        }

        return median (ratios);
    }
} // namespace

TEST (MacroAutomation, NoZipperWhileTheMacroMoves)
{
    // Brule swept from 0 to 100 % over 4 s, one value per 512-sample host block, on a 94 Hz
    // sine with auto gain off; or swept from 100 to 0 % by the LFO. Near the block boundaries
    // the output must be no rougher than inside the blocks, and its level must not step there.
    struct Case { const char* name; bool lfo; float amplitude; float quality; };
    const Case cases[] { { "host sweep", false, 0.5f, 1.0f },     { "host sweep, quiet", false, 0.1f, 1.0f },
                         { "host sweep at 2x", false, 0.5f, 0.0f }, { "host sweep at 8x", false, 0.5f, 2.0f },
                         { "lfo sweep", true, 0.5f, 1.0f } };

    for (const auto& c : cases)
    {
        const auto input = makeSine (2, sweepBlocks * blockSize, c.amplitude, 94.0, sampleRate);
        const auto sweepAt = [] (int start) { return juce::jmin (100.0f, 100.0f * (float) start / (float) ((sweepBlocks - 1) * blockSize)); };

        const auto render = [&] (int firstBlock)
        {
            BrulatorProcessor processor;
            setParameters (processor, { { "autoGain", 0.0f }, { "oversample", c.quality }, { "brule", c.lfo ? 100.0f : 0.0f } });

            // A falling saw: a straight sweep down that starts where the plain value stands.
            if (c.lfo)
                setParameters (processor, { { "lfoBruleOn", 1.0f }, { "lfoBruleDepth", 100.0f }, { "lfoDiv", 3.0f },
                                            { "lfoRateHz", 0.25f }, { "lfoShape", 3.0f } });

            return renderBlocks (processor, input, blockSize, [&] (int start, int)
            {
                if (! c.lfo)
                    render::setParameter (processor, "brule", sweepAt (start));
            }, firstBlock);
        };

        const auto output = render (0);
        const auto steps = levelSteps (output, render (blockSize / 2));
        const auto largestStep = *std::max_element (steps.begin(), steps.end());
        const auto roughness = median (boundaryRoughness (output));
        const auto clicks = highPassedBoundaryRatio (output);

        RecordProperty (std::string (c.name) + ": largest level step",
                        juce::String (largestStep, 3).toStdString() + " dB, median " + juce::String (median (steps), 3).toStdString());
        RecordProperty (std::string (c.name) + ": roughness", juce::String (roughness, 1).toStdString() + " dB, high-passed "
                                                                + juce::String (clicks, 1).toStdString() + " dB");

        EXPECT_LT (largestStep, 0.05) << c.name;
        EXPECT_LT (roughness, 3.0) << c.name;
        EXPECT_LT (clicks, 3.0) << c.name;
    }
}
