// Renders a WAV file through The Brulator's processor:
//
//   brulator_render <in.wav> <out.wav> [--program N] [--set id=value]... [--block N]
//
// The file is processed at its own sample rate in blocks of N samples (512 unless given), with
// factory program N loaded first and then every --set applied as a plain parameter value. The
// output is written as 32-bit float WAV and the reported latency is printed.

#include "tools/render/OfflineRender.h"

#include <cstdlib>
#include <iostream>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << message << "\nusage: brulator_render <in.wav> <out.wav> [--program N] "
                                "[--set id=value]... [--block N]\n";
        return 1;
    }

    bool parseInt (const juce::String& text, int& value)
    {
        if (! text.trim().containsOnly ("-0123456789") || text.trim().isEmpty())
            return false;

        value = text.getIntValue();
        return true;
    }
} // namespace

int main (int argc, char** argv)
{
    // Rendering never reaches the network.
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray positional;
    juce::StringArray settingOrder;
    int program = -1;
    int blockSize = 512;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto hasValue = i + 1 < argc;

        if (arg == "--program" && hasValue)
        {
            if (! parseInt (argv[++i], program))
                return fail ("--program needs a number");
        }
        else if (arg == "--block" && hasValue)
        {
            if (! parseInt (argv[++i], blockSize) || blockSize < 1)
                return fail ("--block needs a positive number");
        }
        else if (arg == "--set" && hasValue)
        {
            const juce::String setting (argv[++i]);

            if (! setting.containsChar ('='))
                return fail ("--set needs id=value");

            settingOrder.add (setting);
        }
        else if (arg.startsWith ("--"))
        {
            return fail ("unknown option " + arg);
        }
        else
        {
            positional.add (arg);
        }
    }

    if (positional.size() != 2)
        return fail ("need an input and an output file");

    const auto inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    const auto outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);

    juce::WavAudioFormat wav;
    auto inputStream = inputFile.createInputStream();
    std::unique_ptr<juce::AudioFormatReader> reader (
        inputStream != nullptr ? wav.createReaderFor (inputStream.release(), true) : nullptr);

    if (reader == nullptr)
        return fail ("cannot read " + inputFile.getFullPathName() + " as WAV");

    const auto numChannels = (int) reader->numChannels;

    if (numChannels < 1 || numChannels > 2 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return fail ("the input must be mono or stereo and shorter than 2^31 samples");

    juce::AudioBuffer<float> input (numChannels, (int) reader->lengthInSamples);
    reader->read (&input, 0, input.getNumSamples(), 0, true, numChannels > 1);

    brulator::BrulatorProcessor processor;

    if (! brulator::render::setChannelCount (processor, numChannels))
        return fail ("the processor refuses this channel count");

    if (program >= 0)
    {
        if (program >= processor.getNumPrograms())
            return fail ("no program " + juce::String (program));

        processor.setCurrentProgram (program);
    }

    for (const auto& setting : settingOrder)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = setting.fromFirstOccurrenceOf ("=", false, false).trim();

        if (value.isEmpty() || ! brulator::render::setParameter (processor, id, value.getFloatValue()))
            return fail ("cannot set " + setting);
    }

    const auto output = brulator::render::renderBuffer (processor, input, reader->sampleRate, blockSize);

    outputFile.deleteFile();
    auto outputStream = outputFile.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        outputStream != nullptr ? wav.createWriterFor (outputStream.get(), reader->sampleRate,
                                                       (unsigned int) numChannels, 32, {}, 0)
                                : nullptr);

    if (writer != nullptr)
        outputStream.release(); // the writer owns it now

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples()))
        return fail ("cannot write " + outputFile.getFullPathName());

    std::cout << "latency: " << processor.getLatencySamples() << " samples\n";
    return 0;
}
