// What the processor outputs, pinned: all 25 factory programs and a set of chosen settings are
// rendered on fixed test signals through the real processor and compared with recordings kept
// in tests/fixtures/RecordedRenders.inc.
//
// Each recording holds the reported latency, a checksum of the float bits of every output
// sample, and every 149th sample of each channel. Two comparisons:
// - MatchBitForBit: latency, checksum and every kept sample exactly. The checksum belongs to the
//   Release build's code generation, so a sanitized build skips it.
// - MatchWithinRounding: latency exactly and every kept sample within 1e-6, for changes that
//   reorder float operations (vectorised filters) without changing the sound.
//
// A change that is meant to alter the sound regenerates the recordings with one command from
// the checkout's root, after a Release build:
//
//     BRULATOR_RECORD_RENDERS=tests/fixtures/RecordedRenders.inc build/tests/brulator_tests --gtest_filter='RecordedRenders.*'
//
// then rebuild, and say in the commit which renders changed and why.

#include "HostPlayHead.h"
#include "SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
 #define BRULATOR_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  // Nested in its own #if because a compiler without __has_feature could not parse the call. If
  // neither branch applies, the macro stays undefined and the #if in MatchBitForBit reads it as 0.
  #define BRULATOR_SANITIZED 1
 #endif
#endif

using namespace brulator;
using namespace brulator::test;

namespace
{
    // Half a second at 48 kHz. This length and the spacing below are built into the recordings, so
    // changing either means recording again.
    constexpr int numSamples = 24000;
    // Indices 0, 149 and so on up to 23989 give 162 kept samples per channel, 324 for a stereo
    // render.
    constexpr int keepEvery = 149;
    constexpr float tolerance = 1.0e-6f;

    // The member order is the order of the values in the generated entries, which fill this struct
    // by position. recordIfAsked writes them, so the two must change together.
    struct RecordedRender
    {
        std::string name;
        int latency;
        std::uint64_t checksum;
        // Stored as bit patterns rather than decimal text, so nothing is lost in printing and
        // parsing.
        std::vector<std::uint32_t> kept;
    };

    // The generated file holds only brace-enclosed entries, each ending in a comma, and is pasted
    // in here as the vector's initialiser.
    const std::vector<RecordedRender> recordings {
       #include "fixtures/RecordedRenders.inc"
    };

    // One render to pin. Most cases give only a name and a setUp and take the defaults for the
    // rest: 48 kHz, stereo and blocks of 512. Those entries are filled by position, so the first
    // two members must stay first.
    struct Case
    {
        std::string name;
        // Runs once, before prepareToPlay.
        std::function<void (BrulatorProcessor&)> setUp;
        double sampleRate = 48000.0;
        int channels = 2;
        // The block size announced in prepareToPlay. hostBlocks may go beyond it on purpose.
        int preparedBlock = 512;
        // Used in turn and repeated until the signal ends.
        std::vector<int> hostBlocks { 512 };

        /** Called before each host block with its index; returns whether it goes bypassed. */
        std::function<bool (BrulatorProcessor&, int)> beforeBlock = {};
        bool followsHost = false;
        bool hostileInput = false;
    };

    std::function<void (BrulatorProcessor&)> with (std::initializer_list<std::pair<const char*, float>> values)
    {
        // The list's backing array lives only as long as the call that passes it, so the values
        // are copied and the lambda owns them. The ids stay plain pointers, which is fine for
        // string literals.
        const std::vector<std::pair<const char*, float>> copy (values);
        return [copy] (BrulatorProcessor& processor)
        {
            for (const auto& [id, value] : copy)
                render::setParameter (processor, id, value);
        };
    }

    // Builds the list that both the recording and the comparisons use. Names are the lookup key,
    // so they must be unique and renaming a case means recording again.
    std::vector<Case> makeCases()
    {
        std::vector<Case> cases;

        for (int program = 0; program < PresetManager::numFactoryPresets(); ++program)
        {
            Case c;
            // The number keeps names unique even if two presets share one, and gives entries such
            // as "program 07 " followed by the preset's name.
            c.name = juce::String::formatted ("program %02d ", program).toStdString()
                   + PresetManager::getFactoryPresets()[(size_t) program].name.toStdString();
            // The loop variable is captured by value, since the function runs long after the loop
            // has ended.
            c.setUp = [program] (BrulatorProcessor& processor) { processor.setCurrentProgram (program); };
            cases.push_back (c);
        }

        const char* const qualities[] { "2x", "4x", "8x" };

        // oversample is a choice, so it takes the index 0 to 2 and not the factor.
        for (int quality = 0; quality < 3; ++quality)
            cases.push_back ({ std::string ("quality ") + qualities[quality],
                               with ({ { "oversample", (float) quality }, { "brule", 70.0f }, { "freq", 1500.0f } }) });

        cases.push_back ({ "placement mid", with ({ { "drivePlace", 1.0f }, { "brule", 80.0f }, { "freq", 900.0f }, { "lowcutFreq", 120.0f } }) });
        cases.push_back ({ "placement side", with ({ { "drivePlace", 2.0f }, { "brule", 80.0f }, { "freq", 900.0f }, { "lowcutFreq", 120.0f } }) });

        cases.push_back ({ "lfo to freq", with ({ { "lfoFreqOn", 1.0f }, { "lfoFreqDepth", 80.0f }, { "lfoRate", 6.0f }, { "lfoShape", 0.0f } }) });
        cases.push_back ({ "lfo to volume", with ({ { "lfoVolOn", 1.0f }, { "lfoVolDepth", 90.0f }, { "lfoRate", 7.0f }, { "lfoShape", 4.0f } }) });
        cases.push_back ({ "lfo to pan", with ({ { "lfoPanOn", 1.0f }, { "lfoPanDepth", 100.0f }, { "lfoRate", 5.0f },
                                                { "lfoDiv", 2.0f }, { "lfoShape", 1.0f } }) });
        cases.push_back ({ "lfo to brule", with ({ { "lfoBruleOn", 1.0f }, { "lfoBruleDepth", 70.0f }, { "lfoDiv", 3.0f },
                                                  { "lfoRateHz", 3.5f }, { "lfoShape", 5.0f } }) });

        {
            Case c { "lfo following a playing host",
                     with ({ { "lfoFreqOn", 1.0f }, { "lfoPanOn", 1.0f }, { "lfoRetrig", 1.0f }, { "lfoRate", 3.0f },
                             { "lfoDiv", 1.0f }, { "lfoShape", 2.0f }, { "pitch", -7.0f }, { "pitchMode", 2.0f },
                             { "pitchBlend", 100.0f } }) };
            c.followsHost = true;
            cases.push_back (c);
        }

        {
            // Switches on panning and a placement other than the default of a stereo signal, to
            // pin what they do with a single channel.
            Case c { "mono", with ({ { "brule", 60.0f }, { "lfoPanOn", 1.0f }, { "lfoVolOn", 1.0f }, { "drivePlace", 1.0f } }) };
            c.channels = 1;
            cases.push_back (c);
        }

        cases.push_back ({ "scatter", with ({ { "scatterOn", 1.0f }, { "scatterAmt", 80.0f }, { "scatterSeed", 1234.0f }, { "brule", 30.0f } }) });
        cases.push_back ({ "delta", with ({ { "delta", 1.0f }, { "mix", 60.0f }, { "brule", 50.0f } }) });
        cases.push_back ({ "auto gain off", with ({ { "autoGain", 0.0f }, { "brule", 90.0f } }) });
        cases.push_back ({ "output +12 dB", with ({ { "output", 12.0f }, { "brule", 100.0f }, { "snap", 100.0f } }) });

        {
            Case c { "automation", with ({ { "brule", 20.0f } }) };
            // Changes parameters between blocks while the render runs. 24000 samples in blocks of
            // 512 make 47 blocks, so each of the steps up to block 38 is reached.
            c.beforeBlock = [] (BrulatorProcessor& processor, int block)
            {
                // The frequency climbs 80 Hz a block, from 200 to 3880 Hz. The drive climbs by 7
                // and wraps, for example from 98 at block 14 to 5 at block 15, which adds sudden
                // jumps.
                setParameters (processor, { { "freq", 200.0f + 80.0f * (float) block }, { "brule", (float) ((block * 7) % 100) } });

                if (block == 10) setParameters (processor, { { "oversample", 2.0f }, { "mix", 40.0f } });
                if (block == 20) setParameters (processor, { { "output", -6.0f }, { "width", 150.0f }, { "resonance", 9.0f } });
                if (block == 25) setParameters (processor, { { "oversample", 0.0f }, { "lowcutFreq", 60.0f } });
                if (block == 30) setParameters (processor, { { "bassMono", 150.0f }, { "drivePlace", 1.0f } });
                if (block == 38) setParameters (processor, { { "drivePlace", 2.0f }, { "lowcutFreq", 0.0f }, { "pitch", 5.0f } });

                // No block of this case goes bypassed.
                return false;
            };
            cases.push_back (c);
        }

        {
            Case c { "blocks longer than prepared", with ({ { "brule", 65.0f } }) };
            c.preparedBlock = 256;
            // 700 is longer than the 256 samples prepared for, and 1 is the shortest block
            // possible. The odd lengths also keep block edges moving through the signal.
            c.hostBlocks = { 700, 33, 256, 1 };
            cases.push_back (c);
        }

        {
            Case c { "rate 44.1 kHz", with ({ { "brule", 55.0f } }) };
            c.sampleRate = 44100.0;
            cases.push_back (c);
        }

        {
            Case c { "rate 96 kHz", with ({ { "brule", 55.0f }, { "oversample", 2.0f } }) };
            c.sampleRate = 96000.0;
            cases.push_back (c);
        }

        {
            Case c { "bypass every third block", with ({ { "brule", 60.0f } }) };
            // Blocks 2, 5, 8 and so on, so the render keeps crossing between processed and
            // bypassed audio.
            c.beforeBlock = [] (BrulatorProcessor&, int block) { return block % 3 == 2; };
            cases.push_back (c);
        }

        {
            Case c { "hostile input", with ({ { "brule", 75.0f } }) };
            c.hostileInput = true;
            cases.push_back (c);
        }

        return cases;
    }

    /** A rising exponential sweep from 40 Hz to 12 kHz, noise of its own on each channel, a few
        clicks, and a loud last eighth that reaches the safety clip. */
    juce::AudioBuffer<float> makeTestSignal (int channels, double sampleRate)
    {
        juce::AudioBuffer<float> signal (channels, numSamples);
        // The seed is fixed because the recordings hold only for this exact noise.
        juce::Random random (20240613);

        const auto seconds = numSamples / sampleRate;
        // The cap keeps the sweep below half the sample rate. At the rates used here it does not
        // bite: 0.45 times 44100 is 19845, so the sweep still ends at 12 kHz.
        const auto f0 = 40.0, f1 = juce::jmin (12000.0, 0.45 * sampleRate);
        const auto k = std::log (f1 / f0);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / sampleRate;
            // The integral of a frequency that rises from f0 to f1 over the signal's length.
            // Computing sin (2 pi f t) with a changing f would give the wrong pitch. Halfway
            // through, the frequency is the geometric mean, about 693 Hz.
            const auto phase = juce::MathConstants<double>::twoPi * f0 * seconds / k * (std::exp (k * t / seconds) - 1.0);
            // From sample 21000 on. The left channel can then peak near 3 * 0.43 = 1.29.
            const auto loud = i >= numSamples * 7 / 8 ? 3.0f : 1.0f;
            // Five clicks, at samples 100, 4901, 9702, 14503 and 19304.
            const auto click = i % 4801 == 100;

            const auto left = 0.35f * (float) std::sin (phase) + 0.08f * (random.nextFloat() * 2.0f - 1.0f);
            // Computed even for mono and for clicks, so the noise draws stay in step and the left
            // channel is the same in mono and stereo. The phase offset of 0.9 gives the sweep both
            // mid and side content.
            const auto right = 0.3f * (float) std::sin (phase + 0.9) + 0.12f * (random.nextFloat() * 2.0f - 1.0f);

            signal.setSample (0, i, loud * (click ? 0.8f : left));

            if (channels > 1)
                signal.setSample (1, i, loud * (click ? -0.7f : right));
        }

        return signal;
    }

    // Overwrites single samples with NaN, infinities, huge values and a denormal, leaving normal
    // signal between them so the recording also shows what comes after each one.
    void makeHostile (juce::AudioBuffer<float>& signal)
    {
        const float values[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 1.0e9f, -3.0e5f, 1.0e-42f };

        // The last position is 150 + 59 * 389 = 23101, inside the signal. In stereo, even n goes
        // to the left channel and odd n to the right, so each side meets three of the six values.
        for (int n = 0; n < 60; ++n)
            signal.setSample (n % signal.getNumChannels(), 150 + n * 389, values[n % 6]);
    }

    struct Render
    {
        juce::AudioBuffer<float> output;
        int latency = 0;
    };

    // Plays one case through a fresh processor, so nothing carries over from one case to the next.
    // The order of setup matters: channel count, play head and parameters come before
    // prepareToPlay, and the blocks after it.
    Render renderCase (const Case& c)
    {
        BrulatorProcessor processor;
        // A transport that stands still first, then moves on with every block and jumps back once.
        HostPlayHead playHead;
        playHead.bpm = 128.0;
        playHead.ppq = 3.25;
        playHead.playing = false;

        if (c.channels == 1)
            render::setChannelCount (processor, 1);

        if (c.followsHost)
            processor.setPlayHead (&playHead);

        c.setUp (processor);

        auto signal = makeTestSignal (c.channels, c.sampleRate);

        if (c.hostileInput)
            makeHostile (signal);

        // prepareToPlay does not store the rate and block size in the JUCE base class, so they are
        // set here first, as a host wrapper does.
        processor.setRateAndBufferSizeDetails (c.sampleRate, c.preparedBlock);
        processor.prepareToPlay (c.sampleRate, c.preparedBlock);

        juce::MidiBuffer midi;
        int block = 0;

        for (int start = 0; start < numSamples; ++block)
        {
            // Picks the next length in turn and cuts the last block to what is left: with blocks
            // of 512, block 46 has 448 samples.
            const auto length = juce::jmin (c.hostBlocks[(size_t) block % c.hostBlocks.size()], numSamples - start);
            // Refers to the signal's own memory, so processing happens in place and signal holds
            // the output when the loop ends.
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), c.channels, start, length);

            // An empty std::function throws when called, so cases without a hook are caught first.
            // The hook runs before the block, so its changes apply from this block on.
            const auto bypassed = c.beforeBlock != nullptr && c.beforeBlock (processor, block);

            if (bypassed)
                processor.processBlockBypassed (view, midi);
            else
                processor.processBlock (view, midi);

            // Updated after the block, so the position set here is the one the next block sees.
            if (c.followsHost)
            {
                // Stands still for four blocks, then plays; jumps back two quarter notes once.
                playHead.playing = block >= 3;

                // Quarter notes per second times the block's length in seconds: 128 / 60 * 512 /
                // 48000 is about 0.023 a block.
                if (playHead.playing)
                    playHead.ppq += playHead.bpm / 60.0 * length / c.sampleRate;

                if (block == 30)
                    playHead.ppq -= 2.0;
            }

            start += length;
        }

        // The play head is declared after the processor and so destroyed before it. Detaching it
        // keeps the processor from holding a dangling pointer.
        processor.setPlayHead (nullptr);
        // Latency is read after the last block, so a case that changes oversample on the way
        // reports the value it ends with.
        return { signal, processor.getLatencySamples() };
    }

    // memcpy is the well-defined way to reinterpret the bits. Comparing bits also tells -0 from 0
    // and lets equal NaNs match, which comparing floats would not.
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    float floatOf (std::uint32_t bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    /** FNV-1a over the float bits of every sample, channel after channel. */
    std::uint64_t checksumOf (const juce::AudioBuffer<float>& audio)
    {
        // Takes in a whole 32-bit word per step instead of single bytes, so a bytewise FNV-1a of
        // the same data gives another value. The multiplication wraps at 64 bits, as unsigned
        // arithmetic does.
        std::uint64_t hash = 0xcbf29ce484222325ull;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                hash ^= bitsOf (audio.getSample (ch, i));
                hash *= 0x100000001b3ull;
            }

        return hash;
    }

    // Each channel starts again at sample 0 and they follow one another, so in a stereo render
    // entry 162 is the first sample of the right channel.
    std::vector<std::uint32_t> keptSamplesOf (const juce::AudioBuffer<float>& audio)
    {
        std::vector<std::uint32_t> kept;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); i += keepEvery)
                kept.push_back (bitsOf (audio.getSample (ch, i)));

        return kept;
    }

    /** With BRULATOR_RECORD_RENDERS set, writes the recordings to that file and returns true. */
    bool recordIfAsked (const std::vector<Case>& cases)
    {
        const auto* path = std::getenv ("BRULATOR_RECORD_RENDERS");

        // An empty variable counts as not set.
        if (path == nullptr || *path == 0)
            return false;

        // Collected in memory and written at the end, so the old file stays as it is until the
        // last case has rendered.
        juce::MemoryOutputStream out;
        out << "// Generated by tests/unit/RecordedRendersTest.cpp (see its header): name, latency,\n"
               "// checksum of every sample's float bits, every " << keepEvery << "th sample of each channel.\n";

        for (const auto& c : cases)
        {
            const auto result = renderCase (c);
            const auto kept = keptSamplesOf (result.output);

            // Padded to a fixed 16 digits. The casts to signed types only satisfy toHexString and
            // leave the bits unchanged.
            out << "{ \"" << juce::String (c.name) << "\", " << result.latency << ", 0x"
                << juce::String::toHexString ((juce::int64) checksumOf (result.output)).paddedLeft ('0', 16) << "ull, {";

            for (size_t i = 0; i < kept.size(); ++i)
                out << (i % 10 == 0 ? "\n    " : " ") << "0x" << juce::String::toHexString ((int) kept[i]).paddedLeft ('0', 8) << "u,";

            out << " } },\n";
        }

        // A relative path starts from the working directory, which is why the command in the
        // header is run from the checkout's root.
        juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        return file.replaceWithText (out.toString());
    }

    // Looks up by name, so the order of the recordings does not matter. The pointer stays valid
    // because the vector is constant and lives as long as the program; null means there is no such
    // recording.
    const RecordedRender* findRecording (const std::string& name)
    {
        for (const auto& recording : recordings)
            if (recording.name == name)
                return &recording;

        return nullptr;
    }
} // namespace

TEST (RecordedRenders, MatchBitForBit)
{
    const auto cases = makeCases();

    // GTEST_SKIP leaves the test here. The recordings compiled into this binary are still the old
    // ones, so a comparison could only report the change being recorded.
    if (recordIfAsked (cases))
        GTEST_SKIP() << "recorded to " << std::getenv ("BRULATOR_RECORD_RENDERS");

   #if BRULATOR_SANITIZED
    GTEST_SKIP() << "the checksums belong to the Release build's code generation";
   #endif

    // Together with the lookup below this also catches recordings left over from a removed case,
    // which no lookup would ask for.
    ASSERT_EQ (recordings.size(), cases.size());

    for (const auto& c : cases)
    {
        const auto* recorded = findRecording (c.name);
        // An assertion that stops the test, since the lines below dereference the pointer.
        ASSERT_NE (recorded, nullptr) << c.name;

        const auto result = renderCase (c);
        EXPECT_EQ (result.latency, recorded->latency) << c.name;
        EXPECT_EQ (checksumOf (result.output), recorded->checksum) << c.name;
        EXPECT_EQ (keptSamplesOf (result.output), recorded->kept) << c.name;
    }
}

TEST (RecordedRenders, MatchWithinRounding)
{
    const auto cases = makeCases();

    // MatchBitForBit does the recording. This test only steps aside, for the same reason.
    if (std::getenv ("BRULATOR_RECORD_RENDERS") != nullptr)
        GTEST_SKIP() << "recording";

    ASSERT_EQ (recordings.size(), cases.size());

    for (const auto& c : cases)
    {
        const auto* recorded = findRecording (c.name);
        ASSERT_NE (recorded, nullptr) << c.name;

        const auto result = renderCase (c);
        EXPECT_EQ (result.latency, recorded->latency) << c.name;

        const auto kept = keptSamplesOf (result.output);
        // Must hold before the loop, which indexes both vectors with one counter.
        ASSERT_EQ (kept.size(), recorded->kept.size()) << c.name;

        float worst = 0.0f;
        size_t worstIndex = 0;

        for (size_t i = 0; i < kept.size(); ++i)
        {
            const auto error = std::abs (floatOf (kept[i]) - floatOf (recorded->kept[i]));

            // Written as a negated <= so that a NaN error, for which each comparison is false,
            // also enters the branch.
            if (! (error <= worst))
            {
                // Turns NaN into infinity, which is sure to fail the check below. A NaN kept in
                // worst would make later comparisons meaningless.
                worst = std::isfinite (error) ? error : std::numeric_limits<float>::infinity();
                worstIndex = i;
            }
        }

        // The index counts kept samples, not signal samples. In a stereo render 165 means the
        // right channel, entry 3, which is sample 447.
        EXPECT_LE (worst, tolerance) << c.name << ", kept sample " << worstIndex;
    }
}
