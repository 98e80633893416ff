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

#include "core/OutsideBytes.h"
#include "core/UpdateCheck.h"
#include "tools/render/OfflineRender.h"
#include "tools/render/RenderTool.h"
#include "tools/snapshot/EditorSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << message << "\nusage: brulator_snapshot <out.png> [--scale S] [--simple] [--program N] "
                                "[--set id=value]... [--ticks N] [--audio in.wav | --noise | --sine HZ] "
                                "[--component ID | --crop x,y,w,h] [--settings] [--notice VERSION] [--list]\n";
        return 1;
    }

    using brulator::render::RenderTool;

    /** A number within [low, high], the whole text and nothing else. */
    template <typename Number>
    std::optional<Number> numberIn (const juce::String& text, Number low, Number high)
    {
        const auto value = RenderTool::parseNumber<Number> (text);

        // Both comparisons are negated together so that NaN, for which each of them is false, is
        // refused along with numbers out of range.
        if (! value.has_value() || ! (*value >= low && *value <= high))
            return {};

        return value;
    }

    /** The signal to feed: a file at its own rate, or one generated at 48 kHz. */
    struct Audio
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 48000.0;
    };

    /** The file through the render tool's checks; ten seconds of it are plenty for a picture. */
    juce::Result readWav (const juce::File& file, Audio& audio)
    {
        RenderTool::Input input;

        if (const auto read = RenderTool::readInput (file, input); read.failed())
            return read;

        if (input.samples.getNumSamples() < 1)
            return juce::Result::fail (file.getFullPathName() + " holds no audio");

        // The minimum is taken in double, as the rate is one: at 44100 Hz the limit is 441000
        // samples, and a shorter file keeps its own length.
        const auto length = (int) std::min ((double) input.samples.getNumSamples(), input.sampleRate * 10.0);
        audio.sampleRate = input.sampleRate;
        audio.buffer = std::move (input.samples);
        // Keeping the existing content makes this cut off the end; without that flag the samples
        // just moved in could be lost.
        audio.buffer.setSize (audio.buffer.getNumChannels(), length, true);
        return juce::Result::ok();
    }

    // Makes two seconds of stereo at a quarter of full scale. The fixed seed feeds the same noise
    // to every run. Since feed loops the buffer, a sine runs on without a jump when twice its
    // frequency is a whole number: 440 Hz fits 880 cycles into the 96000 samples.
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
        // The caller owns position, so each call goes on where the last one stopped. It has to
        // stay below the buffer's length, and the modulo below needs at least one sample.
        const auto channels = audio.buffer.getNumChannels();
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        while (count > 0)
        {
            const auto length = juce::jmin (count, blockSize);
            // The last block of a call may be short: 1600 samples go out as three blocks of 512
            // and one of 64. Resizing without reallocation reuses the memory of the full block.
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

// Checks the command line and reads the audio before building the processor, so a malformed option
// ends the run early. The order of the locals matters: the JUCE initialiser comes first, then the
// processor, then the headless editor that refers to it, and they are destroyed in reverse.
int main (int argc, char** argv)
{
    // Nothing reaches the network.
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray positional;
    std::vector<std::pair<juce::String, double>> settings;
    std::optional<juce::Rectangle<int>> crop;
    double scale = 1.0, sineHz = 0.0;
    juce::int64 program = -1, ticks = 30;
    bool simple = false, noise = false, openSettings = false, list = false;
    juce::String audioFile, component, notice;
    const juce::StringArray takesValue { "--scale", "--program", "--ticks", "--sine", "--set",
                                         "--audio", "--component", "--crop", "--notice" };

    // An argument becomes text only when it is strict UTF-8; indexed as argv is.
    const auto arguments = brulator::argumentsFromOutside (argc, argv);

    if (arguments.refused != 0)
        return fail ("argument " + juce::String (arguments.refused) + " is not UTF-8 text");

    auto args = arguments.texts;
    // The empty entry takes the place of the program's name, so args[i] matches argv[i] and the
    // loop can run from 1 to argc.
    args.insert (0, {});

    for (int i = 1; i < argc; ++i)
    {
        const auto arg = args[i];

        if (! arg.startsWith ("--"))
        {
            positional.add (arg);
            continue;
        }

        // Checked once for every option that takes a value, so each args[++i] below stays within
        // the list. The value is taken as it stands, even when it starts with two dashes.
        if (takesValue.contains (arg) && i + 1 >= argc)
            return fail (arg + " needs a value");

        if (arg == "--scale")
        {
            const auto value = numberIn (args[++i], 0.75, 2.0);

            if (! value.has_value())
                return fail ("--scale needs a number from 0.75 to 2");

            scale = *value;
        }
        else if (arg == "--program")
        {
            // The upper limit keeps the later cast to int exact. Whether the program exists is
            // checked once the processor has been built.
            const auto value = numberIn<juce::int64> (args[++i], 0, std::numeric_limits<int>::max());

            if (! value.has_value())
                return fail ("--program needs a whole number");

            program = *value;
        }
        else if (arg == "--ticks")
        {
            const auto value = numberIn<juce::int64> (args[++i], 0, 100000);

            if (! value.has_value())
                return fail ("--ticks needs a whole number from 0 to 100000");

            ticks = *value;
        }
        else if (arg == "--sine")
        {
            // numberIn includes its limits, but these two are excluded: 0 stands for no sine at
            // all, and 24000 Hz is half the 48 kHz that generate uses.
            const auto value = RenderTool::parseNumber<double> (args[++i]);

            if (! value.has_value() || ! (*value > 0.0 && *value < 24000.0))
                return fail ("--sine needs a frequency below 24000 Hz");

            sineHz = *value;
        }
        else if (arg == "--set")
        {
            const auto setting = args[++i];
            // Only the first equals sign splits the text, and spaces around both halves are
            // dropped: "mix = 0.5" gives the ID "mix" and the value 0.5.
            const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto value = RenderTool::parseNumber<double> (setting.fromFirstOccurrenceOf ("=", false, false).trim());

            if (! setting.containsChar ('=') || id.isEmpty())
                return fail ("--set needs id=value");

            if (! value.has_value() || ! std::isfinite (*value))
                return fail ("--set " + setting + ": the value is not a finite number");

            // Kept in command-line order, repeats included, so when an ID is given twice the later
            // value is applied last.
            settings.emplace_back (id, *value);
        }
        else if (arg == "--crop")
        {
            juce::StringArray parts;
            parts.addTokens (args[++i], ",", {});
            std::optional<int> numbers[4];

            // With any number of parts but four the loop doesn't run and the numbers stay empty,
            // so the check below refuses "10,20,300" just as it does a part that is no integer.
            for (int p = 0; p < 4 && parts.size() == 4; ++p)
                numbers[p] = RenderTool::parseNumber<int> (parts[p].trim());

            if (! std::all_of (std::begin (numbers), std::end (numbers), [] (const auto& n) { return n.has_value(); }))
                return fail ("--crop needs x,y,w,h in whole pixels");

            crop = juce::Rectangle<int> (*numbers[0], *numbers[1], *numbers[2], *numbers[3]);
        }
        else if (arg == "--audio")     audioFile = args[++i];
        else if (arg == "--component") component = args[++i];
        else if (arg == "--notice")    notice = args[++i];
        else if (arg == "--simple")    simple = true;
        else if (arg == "--noise")     noise = true;
        else if (arg == "--settings")  openSettings = true;
        else if (arg == "--list")      list = true;
        else                           return fail ("unknown option " + arg);
    }

    if (positional.size() != (list ? 0 : 1))
        return fail (list ? "--list takes no output file" : "need one output file");

    if ((audioFile.isNotEmpty() ? 1 : 0) + (noise ? 1 : 0) + (sineHz > 0.0 ? 1 : 0) > 1)
        return fail ("give at most one of --audio, --noise and --sine");

    std::optional<Audio> audio;

    if (audioFile.isNotEmpty())
    {
        Audio fromFile;

        if (const auto read = readWav (juce::File::getCurrentWorkingDirectory().getChildFile (audioFile), fromFile); read.failed())
            return fail (read.getErrorMessage());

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
        // The channel layout has to be settled before prepareToPlay, and the block size announced
        // here is the largest that feed sends. Without audio, main skips this and never calls
        // feed.
        if (! brulator::render::setChannelCount (processor, audio->buffer.getNumChannels()))
            return fail ("the processor refuses this channel count");

        processor.setRateAndBufferSizeDetails (audio->sampleRate, blockSize);
        processor.prepareToPlay (audio->sampleRate, blockSize);
    }

    if (program >= 0)
    {
        if (program >= processor.getNumPrograms())
            return fail ("no program " + juce::String (program));

        processor.setCurrentProgram ((int) program);
    }

    // Applied after the program, since loading one could overwrite values set earlier.
    for (const auto& [id, value] : settings)
        if (const auto applied = RenderTool::applySetting (processor, id, value); applied.failed())
            return fail (applied.getErrorMessage());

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
        // The bounds are relative to the canvas, as --crop expects them, so a printed rectangle
        // can be used there. No tick has run by now.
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
    // Rounded up to whole samples: 48000 Hz gives 1600 a tick, and 11025 Hz gives 368 for 367.5.
    const auto samplesPerTick = audio.has_value() ? (int) std::ceil (audio->sampleRate / 30.0) : 0;

    for (int i = 0; i < ticks; ++i)
    {
        // Audio goes first, then the message loop gets a moment to deliver what was posted, and
        // the tick comes last so that it works from the newest state.
        if (audio.has_value())
            feed (processor, *audio, position, samplesPerTick, blockSize);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        headless.tick();
    }

    // Parameter changes from the audio thread's side reach their listeners asynchronously.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    auto image = headless.render();

    if (component.isNotEmpty() || crop.has_value())
    {
        juce::Rectangle<int> area;

        if (component.isNotEmpty())
        {
            auto* child = editor.getCanvas().findChildWithID (component);
            // An unknown child and a hidden one both become an empty area and end in the same
            // message. When --component and --crop are both given, --component wins.
            area = child != nullptr && child->isVisible() ? headless.areaOf (component) : juce::Rectangle<int>();

            if (area.isEmpty())
                return fail ("no visible child " + component + " (see --list)");
        }
        else
        {
            area = headless.canvasToEditor (*crop);

            if (area.isEmpty())
                return fail ("--crop lies outside the editor");
        }

        // The clipped image still refers to the full picture's pixels; the copy holds just the
        // cut-out.
        image = image.getClippedImage (area).createCopy();
    }

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    // FileOutputStream appends to a file that exists, so an old picture has to go first, or the
    // new PNG would land behind its bytes.
    outFile.deleteFile();
    juce::FileOutputStream out (outFile);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return fail ("cannot write " + outFile.getFullPathName());

    std::cout << outFile.getFullPathName() << ": " << image.getWidth() << " x " << image.getHeight()
              << " at scale " << editor.getEditorScale() << (editor.isSimpleMode() ? ", simple mode" : "") << "\n";
    return 0;
}
