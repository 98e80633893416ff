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
    // A dry mix across a switch from 4x to 2x: once the switch is over the output is the
    // input delayed by the new latency, and on the way there it never drops out: it slides
    // from the one delay to the other, within the input's values between the two.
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
            const auto between = input.getSample (ch, i - 5);
            const auto sample = output.getSample (ch, i);

            if (i < switchStart)
                ASSERT_EQ (sample, older) << ch << ", " << i;
            else if (i >= settled)
                ASSERT_EQ (sample, newer) << ch << ", " << i;
            else // on the way, between the two (the sine's curvature between samples aside)
                ASSERT_TRUE (sample >= juce::jmin (older, between, newer) - 1.0e-4f
                             && sample <= juce::jmax (older, between, newer) + 1.0e-4f)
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

TEST (QualitySwitch, AHighToneKeepsItsLevelAcrossALatencyChange)
{
    // A -20 dBFS 15 kHz tone across switches to and from 2x, whose latency is two samples
    // shorter: faded while two samples apart, the two paths would nearly cancel for a
    // millisecond. Its level, the RMS over every 32 samples (ten of its periods), stays within
    // a decibel of the steady level before and after.
    struct Condition { float mix; float placement; };
    const Condition conditions[] { { 100.0f, 0.0f }, { 50.0f, 0.0f }, { 100.0f, 1.0f } };
    const std::pair<int, int> switches[] { { 1, 0 }, { 0, 1 }, { 0, 2 }, { 2, 0 } };
    constexpr int window = 32;

    for (const auto& condition : conditions)
        for (const auto& [from, to] : switches)
        {
            BrulatorProcessor processor;
            setParameters (processor, { { "autoGain", 0.0f }, { "brule", 0.0f }, { "mix", condition.mix },
                                        { "drivePlace", condition.placement }, { "oversample", (float) from } });

            auto input = makeSine (2, 40 * blockSize, 0.1f, 15000.0, sampleRate);
            input.applyGain (1, 0, input.getNumSamples(), 0.5f);
            const auto switchAt = 20 * blockSize;
            const auto output = renderBlocks (processor, input, blockSize, [&] (int start, int)
            {
                if (start == switchAt)
                    render::setParameter (processor, "oversample", (float) to);
            });

            const auto levelAt = [&] (int start) { return rmsOf (output, 0, start, window); };
            const auto before = levelAt (switchAt - 4 * window);
            const auto after = levelAt (switchAt + 4 * blockSize);
            double lowest = 1.0e9, highest = 0.0;

            for (int start = switchAt - 2 * window; start < switchAt + 2 * blockSize; start += window / 4)
            {

                lowest = std::min (lowest, levelAt (start));
                highest = std::max (highest, levelAt (start));
            }

            const auto name = juce::String::formatted ("%s to %s, mix %.0f%s", qualityNames[from], qualityNames[to], condition.mix,
                                                       condition.placement > 0.0f ? ", mid placement" : "");
            RecordProperty (name.toStdString(), juce::String (toDb (lowest / std::min (before, after)), 2).toStdString() + " dB lowest, "
                                                  + juce::String (toDb (highest / std::max (before, after)), 2).toStdString() + " dB highest");
            EXPECT_GT (toDb (lowest / std::min (before, after)), -1.0) << name;
            EXPECT_LT (toDb (highest / std::max (before, after)), 1.0) << name;
        }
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

//==============================================================================
namespace
{
    using Values = std::vector<std::pair<const char*, float>>;

    /** One change a user or a host makes while audio plays: the settings before it, and the
        change itself (parameters, a program, or the host's bypass). */
    struct Change
    {
        std::string name;
        Values before;
        Values after;
        int programBefore = -1, programAfter = -1;
        bool bypassedBefore = false, bypassedAfter = false;
        bool restore = false; // `after` arrives as a session state that the host restores
    };

    std::vector<Change> makeChanges()
    {
        std::vector<Change> changes {
            { "auto gain on to off", {}, { { "autoGain", 0.0f } } },
            { "auto gain off to on", { { "autoGain", 0.0f } }, { { "autoGain", 1.0f } } },
            { "bypass engaged", {}, {}, -1, -1, false, true },
            { "bypass released", {}, {}, -1, -1, true, false },
            { "delta on", {}, { { "delta", 1.0f } } },
            { "delta off", { { "delta", 1.0f } }, { { "delta", 0.0f } } },
            { "scatter on", {}, { { "scatterOn", 1.0f } } },
            { "scatter off", { { "scatterOn", 1.0f } }, { { "scatterOn", 0.0f } } },
            { "scatter seed", { { "scatterOn", 1.0f } }, { { "scatterSeed", 2.0f } } },
            { "scatter amount step", { { "scatterOn", 1.0f } }, { { "scatterAmt", 100.0f } } },
            { "lfo to volume on", {}, { { "lfoVolOn", 1.0f } } },
            { "lfo to volume off", { { "lfoVolOn", 1.0f } }, { { "lfoVolOn", 0.0f } } },
            { "volume depth step", { { "lfoVolOn", 1.0f } }, { { "lfoVolDepth", 100.0f } } },
            { "lfo rate (synced)", { { "lfoVolOn", 1.0f } }, { { "lfoRate", 7.0f } } },
            { "lfo division", { { "lfoVolOn", 1.0f } }, { { "lfoDiv", 1.0f } } },
            { "lfo to free rate", { { "lfoVolOn", 1.0f } }, { { "lfoDiv", 3.0f } } },
            { "lfo free rate step", { { "lfoVolOn", 1.0f }, { "lfoDiv", 3.0f } }, { { "lfoRateHz", 9.0f } } },
            { "lfo to pan on", {}, { { "lfoPanOn", 1.0f } } },
            { "lfo to pan off", { { "lfoPanOn", 1.0f } }, { { "lfoPanOn", 0.0f } } },
            { "pan depth step", { { "lfoPanOn", 1.0f } }, { { "lfoPanDepth", 100.0f } } },
            { "lfo to freq on", {}, { { "lfoFreqOn", 1.0f } } },
            { "lfo to freq off", { { "lfoFreqOn", 1.0f } }, { { "lfoFreqOn", 0.0f } } },
            { "freq depth step", { { "lfoFreqOn", 1.0f } }, { { "lfoFreqDepth", 100.0f } } },
            { "lfo to brule on", {}, { { "lfoBruleOn", 1.0f } } },
            { "lfo to brule off", { { "lfoBruleOn", 1.0f } }, { { "lfoBruleOn", 0.0f } } },
            { "brule depth step", { { "lfoBruleOn", 1.0f } }, { { "lfoBruleDepth", 100.0f } } },
            { "low cut on", {}, { { "lowcutFreq", 150.0f } } },
            { "low cut step", { { "lowcutFreq", 60.0f } }, { { "lowcutFreq", 400.0f } } },
            { "low cut off", { { "lowcutFreq", 400.0f } }, { { "lowcutFreq", 0.0f } } },
            { "low cut off, auto gain off", { { "lowcutFreq", 400.0f }, { "autoGain", 0.0f } }, { { "lowcutFreq", 0.0f } } },
            { "low cut 400 to 100", { { "lowcutFreq", 400.0f } }, { { "lowcutFreq", 100.0f } } },
            { "bass mono off, auto gain off", { { "bassMono", 500.0f }, { "autoGain", 0.0f } }, { { "bassMono", 0.0f } } },
            { "bass mono on", {}, { { "bassMono", 300.0f } } },
            { "bass mono step", { { "bassMono", 60.0f } }, { { "bassMono", 500.0f } } },
            { "bass mono off", { { "bassMono", 500.0f } }, { { "bassMono", 0.0f } } },
            { "focus step", {}, { { "resonance", 11.0f } } },
            { "frequency step", {}, { { "freq", 4000.0f } } },
            { "brule step", {}, { { "brule", 90.0f } } },
            { "snap step", {}, { { "snap", 100.0f } } },
            { "mix step", {}, { { "mix", 30.0f } } },
            { "output step", {}, { { "output", 12.0f } } },
            { "width step", {}, { { "width", 200.0f } } },
            { "pitch on", { { "pitchMode", 1.0f } }, { { "pitch", 7.0f } } },
            { "pitch off", { { "pitchMode", 1.0f }, { "pitch", 7.0f } }, { { "pitch", 0.0f } } },
            { "pitch step", { { "pitchMode", 1.0f }, { "pitch", 7.0f } }, { { "pitch", -5.0f } } },
            { "pitch blend step", { { "pitchMode", 1.0f }, { "pitch", 7.0f } }, { { "pitchBlend", 40.0f } } },
        };

        Change restore { "session state restored", {}, { { "brule", 85.0f }, { "freq", 2500.0f }, { "lowcutFreq", 150.0f },
                                                         { "drivePlace", 1.0f }, { "lfoVolOn", 1.0f }, { "mix", 70.0f } } };
        restore.restore = true;
        changes.push_back (restore);

        for (int from = 0; from < 3; ++from)
            for (int to = 0; to < 3; ++to)
                if (from != to)
                {
                    changes.push_back ({ juce::String::formatted ("drive placement %d to %d", from, to).toStdString(),
                                         { { "drivePlace", (float) from } }, { { "drivePlace", (float) to } } });
                    changes.push_back ({ juce::String::formatted ("quality %d to %d", from, to).toStdString(),
                                         { { "oversample", (float) from } }, { { "oversample", (float) to } } });
                }

        for (int from = 0; from < 4; ++from)
            changes.push_back ({ juce::String::formatted ("stretch %d to %d", from, (from + 1) % 4).toStdString(),
                                 { { "pitch", 7.0f }, { "pitchMode", (float) from } }, { { "pitchMode", (float) ((from + 1) % 4) } } });

        for (int shape = 0; shape < 6; ++shape)
            changes.push_back ({ juce::String::formatted ("lfo shape %d to %d", shape, (shape + 1) % 6).toStdString(),
                                 { { "lfoVolOn", 1.0f }, { "lfoShape", (float) shape } }, { { "lfoShape", (float) ((shape + 1) % 6) } } });

        const auto numPrograms = PresetManager::numFactoryPresets();

        for (int program = 0; program < numPrograms; ++program)
        {
            Change c;
            c.name = "program " + std::to_string (program) + " to " + std::to_string ((program + 1) % numPrograms);
            c.programBefore = program;
            c.programAfter = (program + 1) % numPrograms;
            changes.push_back (c);
        }

        return changes;
    }

    struct ChangeResult
    {
        double steadyDb, changeDb, steadyAfterDb;
    };

    /** A −20 dBFS 200 Hz sine (the right channel a little later, so that there is a side), a
        second of it steady, then the change, at a block boundary or inside a host block that
        the host splits there. */
    ChangeResult measureChange (const Change& change, bool midBlock)
    {
        constexpr int window = (int) (0.042 * sampleRate);
        constexpr int steadyBlocks = 94;
        const auto changeAt = steadyBlocks * blockSize + (midBlock ? 200 : 0);
        const auto total = changeAt + (int) (0.4 * sampleRate);

        BrulatorProcessor processor;

        if (change.programBefore >= 0)
            processor.setCurrentProgram (change.programBefore);

        for (const auto& [id, value] : change.before)
            render::setParameter (processor, id, value);

        juce::AudioBuffer<float> audio (2, total);

        for (int i = 0; i < total; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * 200.0 * i / sampleRate;
            audio.setSample (0, i, 0.1f * (float) std::sin (phase));
            audio.setSample (1, i, 0.1f * (float) std::sin (phase - 0.6));
        }

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        juce::MidiBuffer midi;
        bool bypassed = change.bypassedBefore;

        for (int start = 0; start < total;)
        {
            auto length = juce::jmin (blockSize, total - start);

            if (start < changeAt && start + length > changeAt)
                length = changeAt - start;

            if (start == changeAt)
            {
                if (change.programAfter >= 0)
                    processor.setCurrentProgram (change.programAfter);

                if (change.restore)
                {
                    BrulatorProcessor saved;

                    for (const auto& [id, value] : change.after)
                        render::setParameter (saved, id, value);

                    juce::MemoryBlock state;
                    saved.getStateInformation (state);
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                }
                else
                {
                    for (const auto& [id, value] : change.after)
                        render::setParameter (processor, id, value);
                }

                bypassed = change.bypassedAfter;
            }

            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, length);

            if (bypassed)
                processor.processBlockBypassed (view, midi);
            else
                processor.processBlock (view, midi);

            start += length;
        }

        // Both channels' clicks count.
        auto filtered = highPassed (audio);
        juce::AudioBuffer<float> right (1, total);
        right.copyFrom (0, 0, audio, 1, 0, total);
        const auto filteredRight = highPassed (right);

        for (size_t i = 0; i < filtered.size(); ++i)
            filtered[i] = std::max (std::abs (filtered[i]), std::abs (filteredRight[i]));

        return { peakDb (filtered, changeAt - window, window), peakDb (filtered, changeAt, window),
                 peakDb (filtered, total - window, window) };
    }
} // namespace

TEST (ChangesWhilePlaying, EveryChangeIsAsCleanAsTheSteadySignal)
{
    // Every change a user or a host makes, from the defaults (brule 40 %, 4x, auto gain on) or
    // the settings named, at a block boundary and inside a block that the host splits there.
    // The click is the peak of an 8th-order 5 kHz high-pass of the output within 42 ms after
    // the change; it must stay below the larger of -60 dBFS and 3 dB over the same measure on
    // the steady signal (before the change, or after it where the new setting is itself the
    // rougher sound, as the Grit stretch is).
    for (const auto& change : makeChanges())
        for (const auto midBlock : { false, true })
        {
            const auto result = measureChange (change, midBlock);
            const auto name = change.name + (midBlock ? ", mid-block" : "");
            const auto limit = std::max (std::max (result.steadyDb, result.steadyAfterDb) + 3.0, -60.0);
            RecordProperty (name, juce::String (result.changeDb, 1).toStdString() + " dB, steady "
                                    + juce::String (result.steadyDb, 1).toStdString() + " before, "
                                    + juce::String (result.steadyAfterDb, 1).toStdString() + " after");
            EXPECT_LE (result.changeDb, limit) << name << "; steady " << result.steadyDb;
        }
}

//==============================================================================
namespace
{
    /** Pink noise (a sum of one-pole filtered white noise, the usual -3 dB per octave
        approximation) at `rmsDb` dBFS, independent on each channel. */
    juce::AudioBuffer<float> makePinkNoise (int numSamples, double rmsDb, juce::int64 seed)
    {
        juce::AudioBuffer<float> noise (2, numSamples);
        juce::Random random (seed);

        for (int ch = 0; ch < 2; ++ch)
        {
            double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto white = random.nextDouble() * 2.0 - 1.0;
                b0 = 0.99886 * b0 + white * 0.0555179;
                b1 = 0.99332 * b1 + white * 0.0750759;
                b2 = 0.96900 * b2 + white * 0.1538520;
                b3 = 0.86650 * b3 + white * 0.3104856;
                b4 = 0.55000 * b4 + white * 0.5329522;
                b5 = -0.7616 * b5 - white * 0.0168980;
                noise.setSample (ch, i, (float) (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362));
                b6 = white * 0.115926;
            }

            const auto gain = std::pow (10.0, rmsDb / 20.0) / rmsOf (noise, ch, 0, numSamples);
            noise.applyGain (ch, 0, numSamples, (float) gain);
        }

        return noise;
    }

    void processAll (BrulatorProcessor& processor, juce::AudioBuffer<float>& audio)
    {
        juce::MidiBuffer midi;
        processInBlocks (audio, blockSize, [&] (auto& block) { processor.processBlock (block, midi); });
    }
} // namespace

TEST (StartUp, FirstSecondStaysWithinADecibelOfTheSteadyPeak)
{
    // Pink noise at -20 dBFS RMS with auto gain on: the same second of it, once through a
    // processor that has been playing for two seconds and once right after a start (a prepare,
    // or a release and prepare while playing). Starting, auto gain must not let the driven
    // signal through before it has measured it.
    const auto settle = makePinkNoise (2 * (int) sampleRate, -20.0, 3);
    const auto second = makePinkNoise ((int) sampleRate, -20.0, 4);

    for (const auto brule : { 20.0f, 40.0f, 70.0f, 100.0f })
    {
        const auto steadyPeak = [&]
        {
            BrulatorProcessor processor;
            setParameters (processor, { { "brule", brule } });
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            auto audio = settle;
            processAll (processor, audio);
            audio = second;
            processAll (processor, audio);
            return toDb (audio.getMagnitude (0, audio.getNumSamples()));
        }();

        for (const auto restart : { false, true })
        {
            BrulatorProcessor processor;
            setParameters (processor, { { "brule", brule } });
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);

            if (restart)
            {
                auto audio = settle;
                processAll (processor, audio);
                processor.releaseResources();
                processor.prepareToPlay (sampleRate, blockSize);
            }

            auto audio = second;
            processAll (processor, audio);
            const auto startPeak = toDb (audio.getMagnitude (0, audio.getNumSamples()));

            const auto name = juce::String::formatted ("brule %.0f, %s", brule, restart ? "restarted" : "first start");
            RecordProperty (name.toStdString(), juce::String (startPeak - steadyPeak, 2).toStdString() + " dB over the steady peak");
            EXPECT_LE (startPeak, steadyPeak + 1.0) << name;
        }
    }
}

TEST (StartUp, SettingsArrivingJustAfterPrepareDoNotRampInFromTheDefaults)
{
    // A host that prepares first and hands over its settings before the first block: the
    // output is the same as with the settings in place before the prepare.
    const std::initializer_list<std::pair<const char*, float>> settings {
        { "brule", 90.0f }, { "freq", 3000.0f }, { "resonance", 8.0f }, { "mix", 60.0f }, { "output", -6.0f },
        { "width", 150.0f }, { "lowcutFreq", 120.0f }, { "bassMono", 150.0f }, { "pitch", 5.0f }, { "pitchMode", 1.0f },
        { "pitchBlend", 70.0f }, { "scatterOn", 1.0f }, { "scatterSeed", 7.0f }, { "lfoVolOn", 1.0f }, { "lfoPanOn", 1.0f },
        { "lfoFreqOn", 1.0f }, { "lfoBruleOn", 1.0f }, { "lfoShape", 2.0f }, { "lfoRate", 7.0f }, { "drivePlace", 1.0f },
        { "oversample", 2.0f }, { "delta", 1.0f }, { "snap", 90.0f } };

    const auto input = makePinkNoise (24000, -20.0, 5);

    BrulatorProcessor before, after;
    setParameters (before, settings);
    auto expected = input;
    before.setRateAndBufferSizeDetails (sampleRate, blockSize);
    before.prepareToPlay (sampleRate, blockSize);
    processAll (before, expected);

    auto output = input;
    after.setRateAndBufferSizeDetails (sampleRate, blockSize);
    after.prepareToPlay (sampleRate, blockSize);
    setParameters (after, settings);
    processAll (after, output);

    EXPECT_EQ (after.getLatencySamples(), before.getLatencySamples());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), expected.getSample (ch, i)) << ch << ", " << i;
}

TEST (LfoAutomation, NoZipperWhileADepthMoves)
{
    // Volume Depth or Pan Depth swept from 0 to 100 % over 4 s, one value per 512-sample host
    // block, on the -20 dBFS 200 Hz sine: the 5 kHz high-passed power at the block starts must
    // stay within 3 dB of that in the middle of the blocks.
    struct Case { const char* name; const char* on; const char* depth; };
    const Case cases[] { { "volume depth", "lfoVolOn", "lfoVolDepth" }, { "pan depth", "lfoPanOn", "lfoPanDepth" } };

    for (const auto& c : cases)
    {
        BrulatorProcessor processor;
        setParameters (processor, { { c.on, 1.0f }, { c.depth, 0.0f } });

        auto input = makeSine (2, sweepBlocks * blockSize, 0.1f, 200.0, sampleRate);
        const auto output = renderBlocks (processor, input, blockSize, [&] (int start, int)
        {
            render::setParameter (processor, c.depth, 100.0f * (float) start / (float) ((sweepBlocks - 1) * blockSize));
        });

        const auto filtered = highPassed (output);
        const auto powerDb = [&filtered] (int start, int length)
        {
            double sum = 0.0;

            for (int i = start; i < start + length; ++i)
                sum += filtered[(size_t) i] * filtered[(size_t) i];

            return 10.0 * std::log10 (std::max (sum / length, 1.0e-30));
        };

        std::vector<double> ratios;

        // Inside the block, one period of the sine later, so that both windows see the same
        // part of the wave.
        constexpr int period = (int) (sampleRate / 200.0);

        for (int b = firstMeasured; b < sweepBlocks - 2; ++b)
            ratios.push_back (powerDb (b * blockSize - 8, 32) - powerDb (b * blockSize - 8 + period, 32));

        const auto zipper = median (ratios);
        RecordProperty (c.name, juce::String (zipper, 1).toStdString() + " dB");
        EXPECT_LT (zipper, 3.0) << c.name;
    }
}
