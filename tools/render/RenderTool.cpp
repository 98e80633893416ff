/*
 * Turns a list of command-line arguments into a rendered WAV file through one short-lived
 * processor. The arguments are parsed into a plain options record first, then the input is read
 * into memory, and only then is a processor built, given its channel count, program and settings,
 * and run over the samples. Each stage hands back a juce::Result, and the first failure ends the
 * run with its message. Checks that depend on the processor, such as the program number and
 * parameter ranges, wait until it exists; the rest are done while parsing or reading.
 */
#include "tools/render/RenderTool.h"

#include "tools/render/OfflineRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace brulator::render
{

namespace
{
    constexpr const char* usage =
        "usage: brulator_render <in.wav> <out.wav> [--program N] [--set id=value]... [--block N]";

    // What the command line asked for. An absent program means none is loaded, and the settings
    // keep their command-line order, so when an ID is given twice the later value wins.
    struct Options
    {
        juce::String input, output;
        std::optional<juce::int64> program;
        juce::int64 blockSize = RenderTool::defaultBlockSize;
        std::vector<std::pair<juce::String, double>> settings;
    };

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    /** Whole numbers without a decimal point, others as they are. */
    juce::String numberText (double value)
    {
        // 44100.0 prints as 44100 and 0.5 stays 0.5. The size limit keeps the cast within the
        // range of int64, which infinity and very large doubles would exceed.
        return value == std::round (value) && std::abs (value) < 1.0e15 ? juce::String ((juce::int64) value)
                                                                        : juce::String (value);
    }

    // Walks the arguments once, sorting them into options with a value and positional file names.
    // Options may stand before, between or after the files; a repeated --program or --block
    // replaces the earlier one, while --set entries add up.
    juce::Result parseArguments (const juce::StringArray& arguments, Options& options)
    {
        juce::StringArray positional;

        for (int i = 0; i < arguments.size(); ++i)
        {
            const auto& arg = arguments[i];

            // Only a double dash marks an option, so a name like -take.wav counts as a file.
            if (! arg.startsWith ("--"))
            {
                positional.add (arg);
                continue;
            }

            if (arg != "--program" && arg != "--block" && arg != "--set")
                return juce::Result::fail ("unknown option " + arg);

            if (i + 1 >= arguments.size())
                return juce::Result::fail (arg + " needs a value");

            // The next argument is taken as the value whatever it looks like, and the index moves
            // past it. "--program --set" therefore fails on the value "--set", while "--program
            // -3" parses here and is refused in run().
            const auto& value = arguments[++i];

            if (arg == "--program")
            {
                options.program = RenderTool::parseNumber<juce::int64> (value);

                if (! options.program.has_value())
                    return juce::Result::fail ("--program needs a whole number, not " + quoted (value));
            }
            else if (arg == "--block")
            {
                const auto size = RenderTool::parseNumber<juce::int64> (value);

                if (! size.has_value() || *size < 1 || *size > RenderTool::maxBlockSize)
                    return juce::Result::fail ("--block needs a whole number from 1 to "
                                               + juce::String (RenderTool::maxBlockSize) + ", not " + quoted (value));

                options.blockSize = *size;
            }
            else
            {
                // Splits at the first equals sign: "mix = 0.5" gives "mix" and 0.5, while "a=b=1"
                // gives "a" and the text "b=1", which is no number.
                const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto number = RenderTool::parseNumber<double> (value.fromFirstOccurrenceOf ("=", false, false).trim());

                // Tested before the number, because without an equals sign the whole text lands in
                // id and the number text is empty.
                if (! value.containsChar ('=') || id.isEmpty())
                    return juce::Result::fail ("--set needs id=value, not " + quoted (value));

                // from_chars accepts "inf" and "nan" for a double, so parsing alone does not rule
                // them out.
                if (! number.has_value() || ! std::isfinite (*number))
                    return juce::Result::fail ("--set " + value + ": the value is not a finite number");

                options.settings.emplace_back (id, *number);
            }
        }

        if (positional.size() != 2)
            return juce::Result::fail ("need an input and an output file");

        options.input = positional[0];
        options.output = positional[1];
        return juce::Result::ok();
    }

    // Any early return here leaves the target untouched: the temporary file is deleted when its
    // object goes out of scope.
    juce::Result writeOutput (const juce::File& file, const juce::AudioBuffer<float>& output, double sampleRate)
    {
        const auto failure = juce::Result::fail ("cannot write " + file.getFullPathName());

        // Written beside the target and moved over it only when complete.
        const juce::TemporaryFile temporary (file);
        juce::WavAudioFormat wav;

        {
            // This inner scope ends before the move, so the writer and its stream are destroyed
            // and the file is closed by then.
            auto stream = temporary.getFile().createOutputStream();

            if (stream == nullptr)
                return failure;

            // Kept because the unique_ptr gives up the stream below, yet its status is still
            // needed after writing.
            auto& fileStream = *stream;
            const std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), sampleRate, (unsigned int) output.getNumChannels(), 32, {}, 0));

            // When no writer is made, the stream still belongs to the unique_ptr, which closes and
            // frees it.
            if (writer == nullptr)
                return failure;

            stream.release(); // the writer owns it now

            if (! writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples()) || ! writer->flush())
                return failure;

            // The stream buffers its data, so a full disk may show only once the buffer is pushed
            // out; the status is read after that.
            fileStream.flush();

            if (fileStream.getStatus().failed())
                return failure;
        }

        return temporary.overwriteTargetFileWithTemporary() ? juce::Result::ok() : failure;
    }
} // namespace

juce::Result RenderTool::readInput (const juce::File& file, Input& input)
{
    const auto name = file.getFullPathName();
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();
    // The reader takes over the stream, even when it fails to open it. A file that cannot be
    // opened and one that is not WAV both end as a null reader.
    const std::unique_ptr<juce::AudioFormatReader> reader (
        stream != nullptr ? wav.createReaderFor (stream.release(), true) : nullptr);

    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + name + " as WAV");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail (name + " has " + juce::String (reader->numChannels)
                                   + " channels; the input must be mono or stereo");

    if (reader->bitsPerSample != 8 && reader->bitsPerSample != 16 && reader->bitsPerSample != 24
        && reader->bitsPerSample != 32)
        return juce::Result::fail (name + " holds " + juce::String (reader->bitsPerSample)
                                   + "-bit samples; the input must hold 8, 16, 24 or 32-bit samples");

    if (! (reader->sampleRate >= RenderTool::minSampleRate && reader->sampleRate <= RenderTool::maxSampleRate))
        return juce::Result::fail (name + " is at " + numberText (reader->sampleRate) + " Hz; the input's rate must be from "
                                   + numberText (RenderTool::minSampleRate) + " to "
                                   + numberText (RenderTool::maxSampleRate) + " Hz");

    const auto numChannels = (int) reader->numChannels;
    const auto claimed = reader->lengthInSamples;
    input.sampleRate = reader->sampleRate;

    // An empty file is valid input and returns before the mapping, with the rate already set.
    if (claimed == 0)
    {
        input.samples.setSize (numChannels, 0);
        return juce::Result::ok();
    }

    // The mapping covers only what the file holds, whatever its header says.
    const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (wav.createMemoryMappedReader (file));
    const auto mappedOk = mapped != nullptr && mapped->mapEntireFile();
    // A failed mapping counts as zero frames, so the next check refuses any positive claim.
    const auto held = mappedOk ? mapped->getMappedSection().getLength() : (juce::int64) 0;

    if (held < claimed)
        return juce::Result::fail (name + " is truncated: its header claims " + juce::String (claimed)
                                   + " sample frames, the file holds " + juce::String (held));

    // Buffer lengths are int, so 2147483647 frames is the most that the casts below can carry.
    if (claimed > std::numeric_limits<int>::max())
        return juce::Result::fail (name + " is too long; the input must be shorter than 2^31 samples");

    input.samples.setSize (numChannels, (int) claimed);
    // The last two flags choose the left and right channels; a mono buffer has no right one to
    // fill.
    mapped->read (&input.samples, 0, (int) claimed, 0, true, numChannels > 1);
    return juce::Result::ok();
}

juce::Result RenderTool::applySetting (BrulatorProcessor& processor, const juce::String& id, double value)
{
    auto* parameter = processor.getParameterState().getParameter (id);

    if (parameter == nullptr)
        return juce::Result::fail ("--set " + id + ": no parameter " + quoted (id));

    const auto range = parameter->getNormalisableRange();
    // These kinds take whole steps only: 1 is accepted, 1.5 is refused even though it lies within
    // the range.
    const auto stepped = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr
                         || dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr
                         || dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr;

    if (value < range.start || value > range.end || (stepped && value != std::round (value)))
        return juce::Result::fail ("--set " + id + "=" + numberText (value) + ": " + id + " takes "
                                   + (stepped ? "a whole number from " : "a value from ")
                                   + numberText (range.start) + " to " + numberText (range.end));

    // The returned flag can be ignored, since the ID was already found above.
    setParameter (processor, id, (float) value);
    return juce::Result::ok();
}

int RenderTool::run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    // Prints the reason and yields the exit code, so a failing stage can return it directly.
    const auto refuse = [&err] (const juce::Result& result)
    {
        err << "brulator_render: " << result.getErrorMessage() << "\n";
        return 1;
    };

    Options options;

    if (const auto parsed = parseArguments (arguments, options); parsed.failed())
    {
        refuse (parsed);
        err << usage << "\n";
        return 1;
    }

    const auto here = juce::File::getCurrentWorkingDirectory();
    Input input;

    if (const auto read = readInput (here.getChildFile (options.input), input); read.failed())
        return refuse (read);

    BrulatorProcessor processor;

    if (! setChannelCount (processor, input.samples.getNumChannels()))
        return refuse (juce::Result::fail ("the processor refuses this channel count"));

    if (options.program.has_value())
    {
        const auto numPrograms = processor.getNumPrograms();

        // Compared as a 64-bit number before the cast, so a huge value cannot wrap round into a
        // valid program.
        if (*options.program < 0 || *options.program >= numPrograms)
            return refuse (juce::Result::fail ("--program needs a whole number from 0 to " + juce::String (numPrograms - 1)
                                               + ", not " + juce::String (*options.program)));

        processor.setCurrentProgram ((int) *options.program);
    }

    // Applied after the program, whose load would otherwise replace these values.
    for (const auto& [id, value] : options.settings)
        if (const auto applied = applySetting (processor, id, value); applied.failed())
            return refuse (applied);

    const auto output = renderBuffer (processor, input.samples, input.sampleRate, (int) options.blockSize);

    if (const auto written = writeOutput (here.getChildFile (options.output), output, input.sampleRate); written.failed())
        return refuse (written);

    // Printed only once the output is in place, so a failed run writes nothing to out.
    out << "latency: " << processor.getLatencySamples() << " samples\n";
    return 0;
}

} // namespace brulator::render
