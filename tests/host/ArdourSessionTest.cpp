// Ardour as its users run it, headless: Debian's ardour7-lua on Ardour's own dummy audio backend
// builds a session with both built formats (a sine generator into The Brulator on each track),
// chooses a program, edits BRULE, saves, reopens and exports (tests/host/ardour/*.lua). What
// Ardour shows, what each plug-in holds and what the exports render must all keep the edit.

#include "tests/SignalTools.h"
#include "tests/TestEnvironment.h"
#include "tests/host/StateBlockValues.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <iostream>
#include <optional>
#include <regex>

namespace
{
    constexpr auto programBrule = 95.0f; // "Burnt to a Crisp", program 4
    constexpr auto editedBrule = 25.0f;
    constexpr auto chosenProgram = 4;

    /** Debian's ardour7-lua and the folder of Ardour's own programs that its wrapper runs. */
    struct Ardour
    {
        juce::File lua, programs;
    };

    std::optional<Ardour> findArdour()
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        {
            const auto lua = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile ("ardour7-lua") : juce::File();

            if (! lua.existsAsFile())
                continue;

            // The wrapper ends in: exec /usr/lib/ardour7/luasession "$@"
            std::smatch match;
            const auto script = lua.loadFileAsString().toStdString();

            if (std::regex_search (script, match, std::regex (R"re(exec\s+"?([^"\s]+)/luasession)re")))
                return Ardour { lua, juce::File (juce::String (match[1].str())) };
        }

        return std::nullopt;
    }

    /** What one run of an Ardour program printed, and the lines the session scripts said. */
    struct Run
    {
        int exitCode = -1;
        juce::String output;
        juce::StringArray said;

        bool saidAny (const juce::String& start) const
        {
            for (const auto& line : said)
                if (line.startsWith (start))
                    return true;

            return false;
        }

        /** The numbers after the first word of the first line that starts with `word`. */
        std::vector<float> numbersAfter (const juce::String& word) const
        {
            std::vector<float> numbers;

            for (const auto& line : said)
            {
                if (! line.startsWith (word + " "))
                    continue;

                for (const auto& token : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (" ", false, false), " ", {}))
                    numbers.push_back (token.getFloatValue());

                break;
            }

            return numbers;
        }
    };

    Run run (const juce::StringArray& arguments)
    {
        // A hung Ardour ends the run rather than the test. The shell prints the exit status,
        // which tells a death by a signal (128 + its number) from an exit; JUCE reads 0 for both.
        juce::StringArray command { "/bin/sh", "-c", "timeout -k 10 180 \"$@\"; echo \"exit-status $?\"", "sh" };
        command.addArray (arguments);

        juce::ChildProcess child;
        Run result;

        if (! child.start (command))
        {
            result.output = "cannot start " + arguments.joinIntoString (" ");
            return result;
        }

        result.output = child.readAllProcessOutput();

        for (const auto& line : juce::StringArray::fromLines (result.output))
        {
            if (line.startsWith ("brulator: "))
                result.said.add (line.fromFirstOccurrenceOf ("brulator: ", false, false).trim());
            else if (line.startsWith ("exit-status "))
                result.exitCode = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
        }

        return result;
    }

    /** Runs a session script. Ardour 7.3's headless export now and then corrupts Ardour's own
        heap and the process dies (so does a session without any plug-in, exported the same
        way), so a run that died from a signal once an export had begun is run again, at most
        five times in all; any other ending is the result. */
    Run runScript (const Ardour& ardour, const juce::String& script, const std::function<void()>& beforeEachAttempt)
    {
        Run result;

        for (int attempt = 0; attempt < 5; ++attempt)
        {
            beforeEachAttempt();
            result = run ({ ardour.lua.getFullPathName(), juce::File (BRULATOR_ARDOUR_SCRIPTS).getChildFile (script).getFullPathName() });

            const auto diedInAnExport = result.exitCode >= 128 && result.saidAny ("exporting");

            if (! diedInAnExport)
                break;

            std::cout << script << ": Ardour died in an export (exit " << result.exitCode << "), running it again\n";
        }

        return result;
    }

    /** All that the Ardour session scripts need, in a home folder of the test's own: the
        bundles where Ardour looks for plug-ins, and the export preset. */
    struct ArdourHome
    {
        explicit ArdourHome (const juce::File& homeFolder) : home (homeFolder)
        {
            const auto vst3Bundle = juce::File (BRULATOR_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
            const juce::File lv2Bundle (BRULATOR_LV2_BUNDLE);

            for (const auto& [folder, bundle] : { std::pair { ".vst3", vst3Bundle }, std::pair { ".lv2", lv2Bundle } })
            {
                const auto link = home.getChildFile (folder).getChildFile (bundle.getFileName());
                link.getParentDirectory().createDirectory();
                bundle.createSymbolicLink (link, true);

                if (juce::String (folder) == ".vst3")
                    vst3Link = link;
            }

            // Ardour finds user export presets in its configuration folder.
            const auto presets = home.getChildFile (".config/ardour7/export");
            presets.createDirectory();
            juce::File (BRULATOR_ARDOUR_SCRIPTS).getChildFile ("float-wav.preset").copyFileTo (presets.getChildFile ("brulator-test.preset"));
        }

        juce::File home, vst3Link;
        juce::File session = home.getChildFile ("session");
        juce::File exports = home.getChildFile ("exports");
    };

    /** The class ID Ardour's scanner found for the VST3, from the cache it writes; empty when
        the scan found none. */
    juce::String scanVst3 (const Ardour& ardour, const ArdourHome& home, juce::String& scanOutput)
    {
        // Ardour takes a cache entry only when it is newer than the module by whole seconds: a
        // bundle built a moment ago is scanned once it is a little older.
        const juce::File module (BRULATOR_VST3_BINARY);

        for (int wait = 0; wait < 30 && juce::Time::getCurrentTime() - module.getLastModificationTime() < juce::RelativeTime::seconds (2.0); ++wait)
            juce::Thread::sleep (100);

        const auto scanner = ardour.programs.getChildFile ("ardour-vst3-scanner");
        const auto scan = run ({ "env", "LD_LIBRARY_PATH=" + ardour.programs.getFullPathName(), scanner.getFullPathName(), "-f", home.vst3Link.getFullPathName() });
        scanOutput = scan.output;

        for (const auto& cache : home.home.getChildFile (".cache/ardour7/vst").findChildFiles (juce::File::findFiles, false, "*.v3i"))
        {
            std::smatch match;
            const auto text = cache.loadFileAsString().toStdString();

            if (std::regex_search (text, match, std::regex (R"re(uid="([0-9A-Fa-f]{32})")re")))
                return juce::String (match[1].str());
        }

        return {};
    }

    /** The first element at any depth that `matches` accepts. */
    const juce::XmlElement* findElement (const juce::XmlElement& root, const std::function<bool (const juce::XmlElement&)>& matches)
    {
        if (matches (root))
            return &root;

        for (const auto* child : root.getChildIterator())
            if (const auto* found = findElement (*child, matches))
                return found;

        return nullptr;
    }

    /** What each plug-in in a saved Ardour snapshot holds: its own state block, from the VST3's
        chunk in the session file and from the LV2's state folder beside it. */
    std::map<juce::String, std::unique_ptr<juce::XmlElement>> pluginSessionsIn (const juce::File& snapshot)
    {
        std::map<juce::String, std::unique_ptr<juce::XmlElement>> sessions;
        const auto xml = juce::parseXML (snapshot);

        if (xml == nullptr)
            return sessions;

        for (const auto* type : { "vst3", "lv2" })
        {
            const auto* processor = findElement (*xml, [&] (const auto& e) { return e.hasTagName ("Processor") && e.getStringAttribute ("type") == type; });

            if (processor == nullptr)
                continue;

            juce::MemoryBlock block;

            const auto* own = processor->getChildByName (type);

            if (own == nullptr)
                continue;

            if (juce::String (type) == "vst3")
            {
                // Ardour writes the VST3's state stream as standard base64.
                if (const auto* chunk = own->getChildByName ("chunk"))
                {
                    juce::MemoryOutputStream decoded (block, false);
                    juce::Base64::convertFromBase64 (decoded, chunk->getAllSubText().trim());
                }
            }
            else
            {
                const auto state = snapshot.getSiblingFile ("plugins").getChildFile (processor->getStringAttribute ("id"))
                                       .getChildFile (own->getStringAttribute ("state-dir")).getChildFile ("state.ttl");
                block = brulator::test::stateBlockInTurtle (state.loadFileAsString(), BRULATOR_LV2_URI);
            }

            if (auto session = brulator::test::sessionInStateBlock (block))
                sessions[type] = std::move (session);
        }

        return sessions;
    }

    /** How far below its whole level each channel of an export is in everything but the sine
        generator's 1 kHz tone, over the last second: the saturation's share of the sound. */
    std::vector<double> distortionOf (const juce::File& wav)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));

        if (reader == nullptr || reader->lengthInSamples < (juce::int64) reader->sampleRate)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        const auto length = (int) reader->sampleRate;
        const auto start = audio.getNumSamples() - length;
        std::vector<double> shares;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto level = brulator::test::rmsOf (audio, channel, start, length);
            const auto tone = brulator::test::toneAmplitude (audio.getReadPointer (channel, start), length, 1000.0, reader->sampleRate);
            const auto rest = level * level - tone * tone / 2.0;
            shares.push_back (level > 1.0e-4 && rest > 0.0 ? 10.0 * std::log10 (rest / (level * level)) : 0.0);
        }

        return shares;
    }
} // namespace

TEST (Ardour, KeepsTheEditMadeAfterAProgramAcrossAReopenInBothFormats)
{
    const auto ardour = findArdour();

    if (! ardour)
        GTEST_SKIP() << "Ardour is not installed (tools/setup-debian.sh installs Debian's ardour)";

    const ArdourHome home (juce::File (brulator::test::isolatedHome()));
    juce::String scanOutput;
    const auto vst3Id = scanVst3 (*ardour, home, scanOutput);
    ASSERT_TRUE (vst3Id.isNotEmpty()) << "Ardour's scanner did not list the VST3:\n" << scanOutput;

    setenv ("BRULATOR_SCRIPTS", BRULATOR_ARDOUR_SCRIPTS, 1);
    setenv ("BRULATOR_SESSION_DIR", home.session.getFullPathName().toRawUTF8(), 1);
    setenv ("BRULATOR_EXPORT_DIR", home.exports.getFullPathName().toRawUTF8(), 1);
    setenv ("BRULATOR_EXPORT_PRESET", "6b1f0c52-4f4e-4d7e-9a39-1c2b8a3e5d10", 1);
    setenv ("BRULATOR_VST3_ID", vst3Id.toRawUTF8(), 1);
    setenv ("BRULATOR_LV2_URI", BRULATOR_LV2_URI, 1);

    const auto created = runScript (*ardour, "create.lua", [&]
    {
        home.session.deleteRecursively();
        home.exports.deleteRecursively();
    });

    if (created.saidAny ("no-engine"))
        GTEST_SKIP() << "Ardour's audio engine does not start here:\n" << created.output;

    ASSERT_EQ (created.exitCode, 0) << created.output;
    ASSERT_TRUE (created.saidAny ("closed")) << created.output;

    // Ardour reads the program's value, then the edit, in the VST3; it holds the LV2's edit as
    // it set it.
    ASSERT_EQ (created.numbersAfter ("program").size(), 1u) << created.output;
    EXPECT_NEAR (created.numbersAfter ("program")[0], programBrule, 1.0e-3f);
    EXPECT_EQ (created.numbersAfter ("edited"), (std::vector<float> { editedBrule, editedBrule })) << created.output;

    const auto reopened = runScript (*ardour, "reopen.lua", [&]
    {
        home.session.getChildFile ("reopened.ardour").deleteFile();
        home.exports.getChildFile ("reopened.wav").deleteFile();
    });

    ASSERT_EQ (reopened.exitCode, 0) << reopened.output;
    ASSERT_TRUE (reopened.saidAny ("closed")) << reopened.output;

    // Reopened, Ardour reads the edit from the VST3, not the program it chose first. (Ardour
    // shows an LV2's values only as it set them itself: they read 0 in a reopened session.)
    const auto shown = reopened.numbersAfter ("reopened");
    ASSERT_EQ (shown.size(), 2u) << reopened.output;
    EXPECT_NEAR (shown[0], editedBrule, 1.0e-3f) << "the VST3's BRULE as Ardour shows it after the reopen";

    // Both plug-ins hold the edit and the program, as saved and as saved again after the reopen.
    for (const auto* snapshot : { "brulator.ardour", "reopened.ardour" })
    {
        const auto sessions = pluginSessionsIn (home.session.getChildFile (snapshot));

        for (const auto* format : { "vst3", "lv2" })
        {
            const auto found = sessions.find (format);
            ASSERT_NE (found, sessions.end()) << "no " << format << " state in " << snapshot;
            EXPECT_EQ (found->second->getIntAttribute ("program", -1), chosenProgram) << format << " in " << snapshot;
            EXPECT_NEAR (brulator::test::parameterValuesIn (*found->second)["brule"], editedBrule, 1.0e-4f) << format << " in " << snapshot;
        }
    }

    // The exports render what the plug-ins hold: the reopened session as the edit, which
    // distorts the sine far less than the program did. Left is the VST3, right the LV2.
    const auto program = distortionOf (home.exports.getChildFile ("program.wav"));
    const auto edited = distortionOf (home.exports.getChildFile ("edited.wav"));
    const auto afterReopen = distortionOf (home.exports.getChildFile ("reopened.wav"));
    ASSERT_EQ (program.size(), 2u);
    ASSERT_EQ (edited.size(), 2u);
    ASSERT_EQ (afterReopen.size(), 2u);

    for (size_t channel = 0; channel < 2; ++channel)
    {
        const auto* format = channel == 0 ? "VST3" : "LV2";
        EXPECT_GT (program[channel] - edited[channel], 10.0) << format << ": the program and the edit sound alike";
        EXPECT_NEAR (afterReopen[channel], edited[channel], 1.0) << format << ": the reopened session renders something else";
    }
}
