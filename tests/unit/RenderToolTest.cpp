// The render tool's refusals: arguments it cannot use, and WAV files whose header does not match
// what they hold. A refusal exits with 1, says why, and leaves no output file.

#include "tools/render/RenderTool.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using brulator::render::RenderTool;

namespace
{
    /** A canonical 44-byte PCM header (RIFF, "fmt ", "data") followed by `data`. `claimedBytes`
        is what the data chunk's header says it holds. */
    std::string wavBytes (int channels, std::uint32_t sampleRate, int bits, std::uint32_t claimedBytes,
                          const std::string& data)
    {
        std::string bytes;
        // Appends the low `size` bytes of `value`, least significant first, which is the byte
        // order WAV uses: put (16, 4) adds 10 00 00 00 in hex.
        const auto put = [&bytes] (std::uint32_t value, int size)
        {
            for (int i = 0; i < size; ++i)
                bytes += (char) ((value >> (8 * i)) & 0xff);
        };

        // Integer division after the product: 16-bit stereo gives 4 bytes a frame, while the
        // 12-bit mono case gives 12 / 8 = 1.
        const auto blockAlign = (std::uint32_t) (channels * bits / 8);
        bytes += "RIFF";
        // The RIFF size counts what follows its own field: 36 more header bytes plus the data. The
        // sum is made in 64 bits and capped, because a claim of 0xfffffff0 would wrap to 20 in 32
        // bits and the file would no longer look 4 GiB long.
        put ((std::uint32_t) std::min<std::uint64_t> (36u + (std::uint64_t) claimedBytes, 0xffffffffu), 4);
        bytes += "WAVEfmt ";
        // The format chunk's body is the six fields below it: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
        put (16, 4);
        put (1, 2);
        put ((std::uint32_t) channels, 2);
        put (sampleRate, 4);
        // Bytes per second. The unsigned product wraps for the 2000000000 Hz stereo case, so there
        // this field disagrees with the rate before it.
        put (sampleRate * blockAlign, 4);
        put (blockAlign, 2);
        put ((std::uint32_t) bits, 2);
        bytes += "data";
        put (claimedBytes, 4);
        // `data` goes in whole, whatever `claimedBytes` says. That independence is how the
        // truncated files are made.
        return bytes + data;
    }

    /** 16-bit frames of a quiet ramp, so that a render has something to process. */
    std::string pcm16 (int channels, int frames)
    {
        std::string data;

        // Samples are interleaved and the ramp runs across them, so in stereo the two channels
        // differ. Zero frames give an empty string.
        for (int i = 0; i < frames * channels; ++i)
        {
            // The ramp climbs from -4000 to 3960 in steps of 40 and starts again every 200
            // samples. Going through int16_t to uint16_t gives the two's complement bits without a
            // sign to shift: -4000 becomes 0xF060, stored as 60 F0.
            const auto value = (std::uint16_t) (std::int16_t) ((i % 200) * 40 - 4000);
            data += (char) (value & 0xff);
            data += (char) (value >> 8);
        }

        return data;
    }

    // A file whose header tells the truth: the claimed size is taken from the data itself.
    std::string wav16 (int channels, std::uint32_t sampleRate, int frames)
    {
        const auto data = pcm16 (channels, frames);
        return wavBytes (channels, sampleRate, 16, (std::uint32_t) data.size(), data);
    }

    // Gives each test a folder of its own with a valid in.wav. A test may replace the input or
    // repoint `output`, calls run(), then inspects the result with expectRefusal() or
    // readOutput(). Both depend on the latest run, so they have to follow it directly.
    class RenderToolRun : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile only picks an unused name. Nothing is on disk until the folder is
            // created on the next line.
            folder = juce::File::createTempFile ("brulator-render");
            ASSERT_TRUE (folder.createDirectory());
            input = folder.getChildFile ("in.wav");
            output = folder.getChildFile ("out.wav");
            // A valid default input, 1500 stereo frames, so that a test of options alone can fail
            // only because of its options.
            writeInput (wav16 (2, 48000, 1500));
        }

        void TearDown() override { folder.deleteRecursively(); }

        // The ASSERT ends only this helper, not the calling test, which carries on with whatever
        // in.wav then holds.
        void writeInput (const std::string& bytes)
        {
            ASSERT_TRUE (input.replaceWithData (bytes.data(), bytes.size()));
        }

        /** Runs the tool on in.wav and out.wav with `options` after them. */
        int run (const std::vector<juce::String>& options)
        {
            // The two paths come first, so a bare word among the options, such as third.wav,
            // arrives as a third file name.
            juce::StringArray arguments { input.getFullPathName(), output.getFullPathName() };

            for (const auto& option : options)
                arguments.add (option);

            // Fresh streams for each call: `printed` and `complaint` describe the last run alone.
            std::ostringstream out, err;
            const auto result = RenderTool::run (arguments, out, err);
            printed = out.str();
            complaint = err.str();
            return result;
        }

        /** The tool refused: exit 1, a message holding `expected`, and no output file (nor any
            temporary beside it). */
        void expectRefusal (int result, const std::string& expected, const juce::String& context)
        {
            EXPECT_EQ (result, 1) << context;
            EXPECT_NE (complaint.find (expected), std::string::npos) << context << "\n" << complaint;
            // A refusal speaks only through the error stream. Anything on the normal one would be
            // a sign that the tool had got further than it should.
            EXPECT_TRUE (printed.empty()) << context;
            EXPECT_FALSE (output.exists()) << context;

            // The search is recursive and includes directories, so a folder created on the way to
            // a failed output is caught as well as a stray file.
            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
                EXPECT_EQ (file, input) << context;
        }

        /** The rendered file, read back. */
        std::unique_ptr<juce::AudioFormatReader> readOutput()
        {
            juce::WavAudioFormat wav;
            auto stream = output.createInputStream();
            // The `true` makes createReaderFor delete the stream if it cannot open it; otherwise
            // the reader owns it. Releasing the pointer is therefore right in both outcomes. A
            // missing file gives a null reader, which callers must check for.
            return std::unique_ptr<juce::AudioFormatReader> (
                stream != nullptr ? wav.createReaderFor (stream.release(), true) : nullptr);
        }

        // run() reads both paths at each call, so assigning `output` in a test redirects the next
        // run.
        juce::File folder, input, output;
        std::string printed, complaint;
    };
} // namespace

TEST_F (RenderToolRun, RendersAFileAtItsOwnRateAndPrintsTheLatency)
{
    // Each value is the highest its option accepts. The block is also far longer than the 1500
    // frames, so the input ends inside the first one.
    ASSERT_EQ (run ({ "--program", "24", "--set", "brule=100", "--set", "oversample=2", "--block", "65536" }), 0)
        << complaint;
    EXPECT_NE (printed.find ("latency: "), std::string::npos);
    EXPECT_TRUE (complaint.empty()) << complaint;

    const auto reader = readOutput();
    ASSERT_NE (reader, nullptr);
    // The length stays that of the input even though the tool reports a latency: the delay must
    // not show up as extra or missing frames.
    EXPECT_EQ (reader->lengthInSamples, 1500);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    // The output has 32 bits a sample although the input has 16.
    EXPECT_EQ (reader->bitsPerSample, 32u);
    // in.wav and out.wav only: a successful run leaves no temporary behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // The smallest block, a mono file at either end of the rates it takes, and no frames at all.
    for (const auto& [channels, rate, frames] : { std::tuple { 1, 8000u, 300 }, std::tuple { 2, 768000u, 300 },
                                                  std::tuple { 1, 44100u, 0 } })
    {
        // Each pass renders over the out.wav of the one before, so this also shows that an
        // existing output is replaced. With 0 frames the result must still be a readable WAV.
        writeInput (wav16 (channels, rate, frames));
        ASSERT_EQ (run ({ "--block", "1" }), 0) << complaint;
        const auto again = readOutput();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->lengthInSamples, frames);
        EXPECT_EQ (again->sampleRate, (double) rate);
        EXPECT_EQ (again->numChannels, (unsigned int) channels);
    }
}

TEST_F (RenderToolRun, RefusesUnusableArgumentsWithoutWritingAnything)
{
    struct Case { std::vector<juce::String> options; std::string message; };
    // Some numbers are picked to catch narrowing. In 32 bits 4294967299 wraps to 3, a valid
    // program, and 4294967297 to 1, a valid block size; 99999999999999999999 does not fit in 64
    // bits either. Others, such as 80x, 512k and 3.0, start with a usable number and must be
    // refused as a whole.
    const Case cases[] {
        { { "--set", "brule=abc" }, "not a finite number" },
        { { "--set", "brule=nan" }, "not a finite number" },
        { { "--set", "brule=inf" }, "not a finite number" },
        { { "--set", "brule=-inf" }, "not a finite number" },
        { { "--set", "brule=80x" }, "not a finite number" },
        { { "--set", "brule=" }, "not a finite number" },
        { { "--set", "brule" }, "--set needs id=value" },
        { { "--set", "=80" }, "--set needs id=value" },
        { { "--set", "nosuch=1" }, "no parameter \"nosuch\"" },
        { { "--set", "brule=100.5" }, "brule takes a value from 0 to 100" },
        { { "--set", "freq=1e300" }, "freq takes a value from 80 to 12000" },
        { { "--set", "oversample=1.5" }, "oversample takes a whole number from 0 to 2" },
        { { "--set", "oversample=3" }, "oversample takes a whole number from 0 to 2" },
        { { "--set" }, "--set needs a value" },
        { { "--program", "-1" }, "--program needs a whole number from 0 to 24, not -1" },
        { { "--program", "25" }, "--program needs a whole number from 0 to 24, not 25" },
        { { "--program", "4294967299" }, "--program needs a whole number from 0 to 24, not 4294967299" },
        { { "--program", "99999999999999999999" }, "--program needs a whole number" },
        { { "--program", "3.0" }, "--program needs a whole number" },
        { { "--program", " 3" }, "--program needs a whole number" },
        { { "--program", "" }, "--program needs a whole number" },
        { { "--program" }, "--program needs a value" },
        { { "--block", "4294967297" }, "--block needs a whole number from 1 to 65536" },
        { { "--block", "100000000" }, "--block needs a whole number from 1 to 65536" },
        { { "--block", "65537" }, "--block needs a whole number from 1 to 65536" },
        { { "--block", "0" }, "--block needs a whole number from 1 to 65536" },
        { { "--block", "-512" }, "--block needs a whole number from 1 to 65536" },
        { { "--block", "512k" }, "--block needs a whole number from 1 to 65536" },
        { { "--block" }, "--block needs a value" },
        { { "--blocks", "512" }, "unknown option --blocks" },
        { { "third.wav" }, "need an input and an output file" },
    };

    // All cases share one folder, so a file left by one would fail those after it too. The joined
    // options name the case in a failure.
    for (const auto& c : cases)
        expectRefusal (run (c.options), c.message, juce::StringArray (c.options.data(), (int) c.options.size()).joinIntoString (" "));
}

TEST_F (RenderToolRun, RefusesAFileWhoseHeaderClaimsMoreThanItHolds)
{
    // 1000 stereo frames claimed, 600 present: no render with zeros in place of the rest.
    writeInput (wavBytes (2, 48000, 16, 4000, pcm16 (2, 600)));
    // 4000 bytes at 4 a frame are the 1000 claimed; the 600 frames written fill 2400.
    expectRefusal (run ({}), "is truncated: its header claims 1000 sample frames, the file holds 600", "truncated");

    // A header that claims 4 GiB in a file of a few bytes is refused before anything that size
    // is made.
    writeInput (wavBytes (2, 48000, 16, 0xfffffff0u, pcm16 (2, 10)));
    // 0xfffffff0 / 4 = 1073741820 frames.
    expectRefusal (run ({}), "is truncated: its header claims 1073741820 sample frames, the file holds 10", "4 GiB");

    // The header is followed by nothing at all, and the claim, 2147483647 mono frames, is the
    // largest a signed 32-bit count can hold.
    writeInput (wavBytes (1, 48000, 16, 0xfffffffeu, {}));
    expectRefusal (run ({}), "is truncated", "no data");

    // A chunk that ends in the middle of a frame holds only its whole frames.
    writeInput (wavBytes (2, 48000, 16, 403, pcm16 (2, 100) + "abc"));
    // Here claim and content agree at 403 bytes: 100 frames of 4 bytes and 3 bytes over. A partial
    // frame alone is no reason to refuse.
    EXPECT_EQ (run ({}), 0) << complaint;
}

TEST_F (RenderToolRun, RefusesFilesItCannotReadOrRender)
{
    struct Case { std::string bytes; std::string message; };
    // 7999 and 768001 lie one step outside the accepted rates. The cases expecting "as WAV" are
    // those that give no usable reader, which includes a header with a rate of 0.
    const Case cases[] {
        { wav16 (2, 7999, 100), "is at 7999 Hz; the input's rate must be from 8000 to 768000 Hz" },
        { wav16 (1, 1, 100), "is at 1 Hz" },
        { wav16 (2, 768001, 100), "is at 768001 Hz" },
        { wav16 (2, 2000000000u, 100), "is at 2000000000 Hz" },
        { wav16 (3, 48000, 100), "has 3 channels; the input must be mono or stereo" },
        { wavBytes (1, 48000, 12, 300, std::string (300, '\0')), "holds 12-bit samples" },
        { wav16 (2, 0, 100), "as WAV" },
        { "not a wave file at all", "as WAV" },
        { {}, "as WAV" },
    };

    for (const auto& c : cases)
    {
        writeInput (c.bytes);
        expectRefusal (run ({}), c.message, c.message);
    }

    // A missing input gets the same wording as one that cannot be read as WAV.
    input.deleteFile();
    expectRefusal (run ({}), "as WAV", "missing input");
}

TEST_F (RenderToolRun, AFailedRunLeavesAFileAlreadyAtTheOutputAsItWas)
{
    ASSERT_TRUE (output.replaceWithText ("earlier render"));
    writeInput (wavBytes (2, 48000, 16, 4000, pcm16 (2, 600)));
    // expectRefusal() does not fit here, since it demands that no output exists.
    EXPECT_EQ (run ({}), 1);
    EXPECT_EQ (output.loadFileAsString(), "earlier render");
    // The input and the earlier output, with no half-written temporary beside them.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // An output in a folder that does not exist cannot be written.
    ASSERT_TRUE (output.deleteFile());
    writeInput (wav16 (2, 48000, 100));
    output = folder.getChildFile ("missing/out.wav");
    expectRefusal (run ({}), "cannot write", "missing folder");

    // The same input succeeds once the path is good, so the refusal above came from the folder
    // alone.
    output = folder.getChildFile ("out.wav");
    ASSERT_EQ (run ({}), 0) << complaint;
    ASSERT_NE (readOutput(), nullptr);
    EXPECT_EQ (readOutput()->lengthInSamples, 100);
}
