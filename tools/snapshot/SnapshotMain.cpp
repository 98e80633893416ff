// Paints The Brulator's editor into a PNG without a window or a display:
//
//   brulator_snapshot <out.png> [--scale S] [--simple] [--program N] [--set id=value]...
//                     [--ticks N] [--audio in.wav | --noise | --sine HZ]
//                     [--component ID | --crop x,y,w,h] [--settings] [--notice VERSION] [--list]
//
// The editor opens at scale S (0.75 to 2, default 1) in normal or simple mode, after factory
// program N and then every --set (plain values by parameter ID). Its animation clock is then
// ticked N times (30 unless given) at 30 Hz; with audio, 1/30 s of it (looped) runs through the
// processor before every tick, so meters and spectra move as they would live. --component crops
// to one child of the canvas by its ID (--list prints them), --crop to a rectangle in canvas
// pixels. --settings opens the settings overlay; --notice shows an update notice.

#include "core/UpdateCheck.h"
#include "tools/snapshot/EditorSnapshot.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << message << "\nusage: brulator_snapshot <out.png> [--scale S] [--simple] [--program N] "
                                "[--set id=value]... [--ticks N] [--audio in.wav | --noise | --sine HZ] "
                                "[--component ID | --crop x,y,w,h] [--settings] [--notice VERSION] [--list]\n";
        return 1;
    }

    bool parseNumber (const juce::String& text, double& value)
    {
        const auto t = text.trim();

        if (t.isEmpty() || ! t.containsOnly ("-+.0123456789eE"))
            return false;

        value = t.getDoubleValue();
        return std::isfinite (value);
    }

    /** The signal to feed: a file at its own rate, or one generated at 48 kHz. */
    struct Audio
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 48000.0;
    };

    bool readWav (const juce::File& file, Audio& audio, juce::String& error)
    {
        juce::WavAudioFormat wav;
        auto stream = file.createInputStream();
        std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? wav.createReaderFor (stream.release(), true)
                                                                           : nullptr);
        if (reader == nullptr)
        {
            error = "cannot read " + file.getFullPathName() + " as WAV";
            return false;
        }

        // Ten seconds are plenty for a picture.
        const auto length = (int) std::min (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 10.0));

        if (reader->numChannels < 1 || reader->numChannels > 2 || length < 1)
        {
            error = "the audio must be mono or stereo and not empty";
            return false;
        }

        audio.sampleRate = reader->sampleRate;
        audio.buffer.setSize ((int) reader->numChannels, length);
        reader->read (&audio.buffer, 0, length, 0, true, reader->numChannels > 1);
        return true;
    }

    Audio generate (bool noise, double sineHz)
    {
        Audio audio;
        const auto length = (int) audio.sampleRate * 2;
        audio.buffer.setSize (2, length);
        juce::Random random (7);

        for (int i = 0; i < length; ++i)
        {
            const auto value = noise ? (random.nextFloat() * 2.0f - 1.0f) * 0.25f
                                     : 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * sineHz * i / audio.sampleRate);
            audio.buffer.setSample (0, i, value);
            audio.buffer.setSample (1, i, noise ? (random.nextFloat() * 2.0f - 1.0f) * 0.25f : value);
        }

        return audio;
    }

    /** Runs the next `count` samples of the looped audio through the processor. */
    void feed (brulator::BrulatorProcessor& processor, const Audio& audio, int& position, int count, int blockSize)
    {
        const auto channels = audio.buffer.getNumChannels();
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        while (count > 0)
        {
            const auto length = juce::jmin (count, blockSize);
            block.setSize (channels, length, false, false, true);

            for (int i = 0; i < length; ++i)
            {
                for (int ch = 0; ch < channels; ++ch)
                    block.setSample (ch, i, audio.buffer.getSample (ch, position));

                position = (position + 1) % audio.buffer.getNumSamples();
            }

            processor.processBlock (block, midi);
            count -= length;
        }
    }
} // namespace

int main (int argc, char** argv)
{
    // Nothing reaches the network.
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray positional, settings;
    double scale = 1.0, sineHz = 0.0;
    int program = -1, ticks = 30;
    bool simple = false, noise = false, openSettings = false, list = false;
    juce::String audioFile, component, crop, notice;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto hasValue = i + 1 < argc;
        double number = 0.0;

        if (arg == "--scale" && hasValue)
        {
            if (! parseNumber (argv[++i], scale) || scale < 0.75 || scale > 2.0)
                return fail ("--scale needs a number from 0.75 to 2");
        }
        else if (arg == "--program" && hasValue)
        {
            if (! parseNumber (argv[++i], number) || number < 0)
                return fail ("--program needs a number");

            program = (int) number;
        }
        else if (arg == "--ticks" && hasValue)
        {
            if (! parseNumber (argv[++i], number) || number < 0 || number > 100000)
                return fail ("--ticks needs a number from 0 to 100000");

            ticks = (int) number;
        }
        else if (arg == "--sine" && hasValue)
        {
            if (! parseNumber (argv[++i], sineHz) || sineHz <= 0.0 || sineHz >= 24000.0)
                return fail ("--sine needs a frequency below 24000 Hz");
        }
        else if (arg == "--set" && hasValue)
        {
            settings.add (argv[++i]);

            if (! settings[settings.size() - 1].containsChar ('='))
                return fail ("--set needs id=value");
        }
        else if (arg == "--audio" && hasValue)   audioFile = argv[++i];
        else if (arg == "--component" && hasValue) component = argv[++i];
        else if (arg == "--crop" && hasValue)    crop = argv[++i];
        else if (arg == "--notice" && hasValue)  notice = argv[++i];
        else if (arg == "--simple")              simple = true;
        else if (arg == "--noise")               noise = true;
        else if (arg == "--settings")            openSettings = true;
        else if (arg == "--list")                list = true;
        else if (arg.startsWith ("--"))          return fail ("unknown option " + arg);
        else                                     positional.add (arg);
    }

    if (positional.size() != (list ? 0 : 1))
        return fail (list ? "--list takes no output file" : "need one output file");

    if ((audioFile.isNotEmpty() ? 1 : 0) + (noise ? 1 : 0) + (sineHz > 0.0 ? 1 : 0) > 1)
        return fail ("give at most one of --audio, --noise and --sine");

    std::optional<Audio> audio;

    if (audioFile.isNotEmpty())
    {
        Audio fromFile;
        juce::String error;

        if (! readWav (juce::File::getCurrentWorkingDirectory().getChildFile (audioFile), fromFile, error))
            return fail (error);

        audio = std::move (fromFile);
    }
    else if (noise || sineHz > 0.0)
    {
        audio = generate (noise, sineHz);
    }

    brulator::BrulatorProcessor processor;
    constexpr int blockSize = 512;

    if (audio.has_value())
    {
        const auto set = audio->buffer.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        if (! processor.setBusesLayout (layout))
            return fail ("the processor refuses this channel count");

        processor.setRateAndBufferSizeDetails (audio->sampleRate, blockSize);
        processor.prepareToPlay (audio->sampleRate, blockSize);
    }

    if (program >= 0)
    {
        if (program >= processor.getNumPrograms())
            return fail ("no program " + juce::String (program));

        processor.setCurrentProgram (program);
    }

    for (const auto& setting : settings)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        double value = 0.0;
        auto* parameter = processor.getParameterState().getParameter (id);

        if (parameter == nullptr || ! parseNumber (setting.fromFirstOccurrenceOf ("=", false, false), value))
            return fail ("cannot set " + setting);

        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    }

    if (notice.isNotEmpty())
    {
        auto& updates = brulator::UpdateCheck::getInstance();
        const juce::ScopedLock lock (updates.lock);
        updates.updateAvailable = true;
        updates.latestVersion = notice;
        updates.pageUrl = "https://kelvarn.com";
    }

    brulator::snapshot::HeadlessEditor headless (processor);
    auto& editor = headless.open ((float) scale, simple);

    if (list)
    {
        for (auto* child : editor.getCanvas().getChildren())
            std::cout << child->getComponentID() << " " << child->getBounds().toString()
                      << (child->isVisible() ? "" : " (hidden)") << "\n";

        return 0;
    }

    if (openSettings)
    {
        auto* overlay = editor.getCanvas().findChildWithID ("settingsOverlay");
        overlay->setVisible (true);
        overlay->toFront (false);
    }

    int position = 0;
    const auto samplesPerTick = audio.has_value() ? (int) std::ceil (audio->sampleRate / 30.0) : 0;

    for (int i = 0; i < ticks; ++i)
    {
        if (audio.has_value())
            feed (processor, *audio, position, samplesPerTick, blockSize);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        headless.tick();
    }

    // Parameter changes from the audio thread's side reach their listeners asynchronously.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    auto image = headless.render();

    if (component.isNotEmpty() || crop.isNotEmpty())
    {
        juce::Rectangle<int> area;

        if (component.isNotEmpty())
        {
            auto* child = editor.getCanvas().findChildWithID (component);
            area = child != nullptr && child->isVisible() ? headless.areaOf (component) : juce::Rectangle<int>();

            if (area.isEmpty())
                return fail ("no visible child " + component + " (see --list)");
        }
        else
        {
            juce::StringArray parts;
            parts.addTokens (crop, ",", {});

            if (parts.size() != 4)
                return fail ("--crop needs x,y,w,h");

            area = headless.canvasToEditor ({ parts[0].getIntValue(), parts[1].getIntValue(),
                                              parts[2].getIntValue(), parts[3].getIntValue() });

            if (area.isEmpty())
                return fail ("--crop lies outside the editor");
        }

        image = image.getClippedImage (area).createCopy();
    }

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    outFile.deleteFile();
    juce::FileOutputStream out (outFile);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return fail ("cannot write " + outFile.getFullPathName());

    std::cout << outFile.getFullPathName() << ": " << image.getWidth() << " x " << image.getHeight()
              << " at scale " << editor.getEditorScale() << (editor.isSimpleMode() ? ", simple mode" : "") << "\n";
    return 0;
}
