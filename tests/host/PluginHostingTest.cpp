// Loads the built VST3 and LV2 bundles through JUCE's own plug-in hosting, as a host would, and
// checks what a host sees of them.

#include "core/ParamTable.h"
#include "core/ValueText.h"
#include "tests/HostileFilesSupport.h"
#include "tests/ValueTextTestSupport.h"
#include "tests/host/StateBlockValues.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

using brulator::params::paramTable;

namespace brulator::test
{
    void tolerateXErrors();
}

namespace
{
    juce::File vst3Bundle()
    {
        // <bundle>.vst3/Contents/<arch>/<name>.so
        return juce::File (BRULATOR_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                            const juce::String& identifier)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, identifier);

        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    /** Temporary HOME whose ~/.lv2 holds the built bundle: JUCE's LV2 host searches only there. */
    struct Lv2Home
    {
        Lv2Home()
        {
            previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            home = juce::File::createTempFile ("brulator-lv2-home");
            home.createDirectory();
            auto lv2 = home.getChildFile (".lv2");
            lv2.createDirectory();
            const juce::File bundle (BRULATOR_LV2_BUNDLE);
            bundle.createSymbolicLink (lv2.getChildFile (bundle.getFileName()), true);
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        ~Lv2Home()
        {
            setenv ("HOME", previousHome.toRawUTF8(), 1);
            home.deleteRecursively (false);
        }

        juce::String previousHome;
        juce::File home;
    };

    void checkCommonHostView (juce::AudioPluginInstance& plugin)
    {
        EXPECT_EQ (plugin.getName(), "The Brulator");
        EXPECT_FALSE (plugin.acceptsMidi());
        EXPECT_FALSE (plugin.producesMidi());
        EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);

        // Renders a block without complaint, and reports its latency.
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_GE (plugin.getLatencySamples(), 0);
        plugin.releaseResources();
    }

    using HostedId = std::function<juce::String (int row)>;

    // JUCE's VST3 wrapper publishes each parameter under a hash of its ID.
    juce::String vst3IdOf (int row)
    {
        return juce::String ((juce::uint32) juce::String (paramTable[(size_t) row].id).hashCode() & 0x7fffffffu);
    }

    // JUCE's LV2 host names a parameter "des:<plug-in URI>:<ID>".
    juce::String lv2IdOf (int row)
    {
        return juce::String ("des:" BRULATOR_LV2_URI ":") + paramTable[(size_t) row].id;
    }

    bool isMenu (int row)
    {
        return paramTable[(size_t) row].kind == brulator::params::ParamKind::Choice;
    }

    /** The hosted parameter for each table row, found by the ID the format publishes it under. */
    const juce::HostedAudioProcessorParameter* findHosted (juce::AudioPluginInstance& plugin,
                                                           const juce::String& hostedId)
    {
        for (auto* p : plugin.getParameters())
            if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (p))
                if (hosted->getParameterID() == hostedId)
                    return hosted;

        return nullptr;
    }

    /** How a format lets a host show values: VST3 asks the plug-in for its texts, JUCE's LV2
        host writes plain numbers of its own. */
    enum class ValueTexts { fromPlugin, fromHost };

    void checkParameters (juce::AudioPluginInstance& plugin, int expectedExtra, const HostedId& hostedIdOf,
                          bool inRowOrder, bool reportsAutomation, bool skewedRanges, ValueTexts texts)
    {
        const auto& all = plugin.getParameters();
        ASSERT_EQ (all.size(), brulator::params::numParams + expectedExtra);

        for (int row = 0; row < brulator::params::numParams; ++row)
        {
            const auto& spec = paramTable[(size_t) row];
            auto* p = findHosted (plugin, hostedIdOf (row));
            ASSERT_NE (p, nullptr) << spec.id << " as " << hostedIdOf (row);

            if (inRowOrder)
            {
                EXPECT_EQ (p->getParameterIndex(), row) << spec.id;
            }

            EXPECT_EQ (p->getName (100), juce::String (spec.name)) << spec.id;

            if (reportsAutomation)
            {
                EXPECT_EQ (p->isAutomatable(), brulator::params::isAutomatable (row)) << spec.id;
            }

            // Defaults, normalised as the format does: VST3 carries the skew, LV2 plain ranges.
            juce::NormalisableRange<float> range;
            switch (spec.kind)
            {
                case brulator::params::ParamKind::Float:
                    range = { spec.min, spec.max, 0.0f, skewedRanges ? spec.skew : 1.0f };
                    break;
                case brulator::params::ParamKind::Int:
                    range = { spec.min, spec.max, 1.0f };
                    break;
                case brulator::params::ParamKind::Bool:
                    range = { 0.0f, 1.0f, 1.0f };
                    break;
                case brulator::params::ParamKind::Choice:
                    range = { 0.0f, (float) (brulator::params::getChoices (spec.choices).size() - 1), 1.0f };
                    break;
            }

            EXPECT_NEAR (p->getDefaultValue(), range.convertTo0to1 (spec.defaultValue), 1.0e-4f) << spec.id;
            EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-4f) << spec.id;

            // The range ends, as the value texts the host shows them.
            if (spec.kind == brulator::params::ParamKind::Float && texts == ValueTexts::fromPlugin)
            {
                EXPECT_EQ (p->getText (0.0f, 100), brulator::params::valueText (row, spec.min)) << spec.id;
                EXPECT_EQ (p->getText (1.0f, 100), brulator::params::valueText (row, spec.max)) << spec.id;
            }
            else if (spec.kind == brulator::params::ParamKind::Float)
            {
                const auto tolerance = 1.0e-3f * (spec.max - spec.min);
                EXPECT_NEAR (p->getText (0.0f, 100).getFloatValue(), spec.min, tolerance) << spec.id;
                EXPECT_NEAR (p->getText (1.0f, 100).getFloatValue(), spec.max, tolerance) << spec.id;
            }

            // A choice shows its choice text.
            if (spec.kind == brulator::params::ParamKind::Choice)
            {
                EXPECT_EQ (p->getText (0.0f, 100), brulator::params::getChoices (spec.choices)[0]) << spec.id;
            }
        }
    }

    /** One parameter's description in the LV2 bundle's dsp.ttl, as written there. */
    struct DescribedParameter
    {
        bool found = false, enumeration = false;
        double minimum = 0.0, maximum = 0.0;
        juce::StringArray labels;
        std::vector<double> values;
    };

    DescribedParameter describedParameter (const juce::String& turtle, const juce::String& id)
    {
        DescribedParameter result;
        const auto start = turtle.indexOf ("\nplug:" + id + "\n");

        if (start < 0)
            return result;

        // JUCE writes one subject per paragraph.
        const auto end = turtle.indexOf (start + 1, "\n\n");
        const auto block = turtle.substring (start, end < 0 ? turtle.length() : end).toStdString();
        result.found = true;
        result.enumeration = block.find ("lv2:enumeration") != std::string::npos;

        std::smatch match;
        static const std::regex minimum (R"(lv2:minimum\s+([-+0-9.eE]+))"), maximum (R"(lv2:maximum\s+([-+0-9.eE]+))");

        if (std::regex_search (block, match, minimum))
            result.minimum = std::stod (match[1]);

        if (std::regex_search (block, match, maximum))
            result.maximum = std::stod (match[1]);

        static const std::regex point (R"re(rdfs:label\s+"([^"]*)"\s*;\s*rdf:value\s+([-+0-9.eE]+))re");

        for (std::sregex_iterator it (block.begin(), block.end(), point), last; it != last; ++it)
        {
            result.labels.add (juce::String::fromUTF8 ((*it)[1].str().c_str()));
            result.values.push_back (std::stod ((*it)[2]));
        }

        return result;
    }

    /** The parameter values (plain) of the plug-in's own state block, found by its magic
        inside whatever a host wrapped around it. */
    std::map<juce::String, float> valuesInStateBlock (const juce::MemoryBlock& wrapped)
    {
        const auto session = brulator::test::sessionInStateBlock (wrapped);

        if (session == nullptr || session->getFirstChildElement() == nullptr)
        {
            ADD_FAILURE() << "no plug-in session in the host's state";
            return {};
        }

        return brulator::test::parameterValuesIn (*session);
    }

    /** The plug-in's own parameter values inside the state a JUCE LV2 host saves: the host
        writes Turtle, the plug-in's blob sits in it as JUCE's base64 text. */
    std::map<juce::String, float> storedValues (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto turtle = hostState.toString();
        const auto blob = brulator::test::stateBlockInTurtle (turtle, BRULATOR_LV2_URI);

        if (blob.isEmpty())
        {
            ADD_FAILURE() << "no plug-in state in " << turtle;
            return {};
        }

        return valuesInStateBlock (blob);
    }

    /** The same from the state a JUCE VST3 host saves: the component's state in base64 inside
        the host's XML. */
    std::map<juce::String, float> storedVst3Values (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

        if (component == nullptr)
        {
            ADD_FAILURE() << "no component state in the host's state";
            return {};
        }

        juce::MemoryBlock blob;
        EXPECT_TRUE (blob.fromBase64Encoding (component->getAllSubText()));
        return valuesInStateBlock (blob);
    }

    /** A row's range as a host normalises it: VST3 carries the skew, LV2 plain ranges. */
    juce::NormalisableRange<float> hostRangeOf (int row, bool skewed)
    {
        const auto& spec = paramTable[(size_t) row];

        switch (spec.kind)
        {
            case brulator::params::ParamKind::Float:  return { spec.min, spec.max, 0.0f, skewed ? spec.skew : 1.0f };
            case brulator::params::ParamKind::Int:    return { spec.min, spec.max, 1.0f };
            case brulator::params::ParamKind::Bool:   return { 0.0f, 1.0f, 1.0f };
            case brulator::params::ParamKind::Choice: return { 0.0f, (float) (brulator::params::getChoices (spec.choices).size() - 1), 1.0f };
        }

        return {};
    }

    /** Where the host's parameter view differs from the values the plug-in holds: one line
        per parameter, empty when they agree (steps exactly, numbers within float rounding). */
    juce::String differencesFromHost (juce::AudioPluginInstance& plugin, const std::map<juce::String, float>& held,
                                      const HostedId& hostedIdOf, bool skewed)
    {
        juce::String differences;

        for (int row = 0; row < brulator::params::numParams; ++row)
        {
            const auto& spec = paramTable[(size_t) row];
            const auto* hosted = findHosted (plugin, hostedIdOf (row));
            const auto it = held.find (spec.id);

            if (hosted == nullptr || it == held.end())
            {
                differences << spec.id << " missing\n";
                continue;
            }

            const auto expected = hostRangeOf (row, skewed).convertTo0to1 (it->second);
            const auto tolerance = spec.kind == brulator::params::ParamKind::Float ? 1.0e-5f : 1.0e-6f;

            if (std::abs (hosted->getValue() - expected) > tolerance)
                differences << spec.id << ": host reads " << hosted->getValue() << ", plug-in holds " << expected << "\n";
        }

        return differences;
    }

    /** Where the plug-in's values differ from `expected` (plain), one line per parameter. */
    juce::String differencesInPlugin (const std::map<juce::String, float>& held, const std::map<juce::String, float>& expected)
    {
        juce::String differences;

        for (int row = 0; row < brulator::params::numParams; ++row)
        {
            const auto& spec = paramTable[(size_t) row];
            const auto h = held.find (spec.id), e = expected.find (spec.id);

            if (h == held.end() || e == expected.end())
                differences << spec.id << " missing\n";
            else if (std::abs (h->second - e->second) > 1.0e-5f * (spec.max - spec.min))
                differences << spec.id << ": plug-in holds " << h->second << ", expected " << e->second << "\n";
        }

        return differences;
    }

    /** Lets messages run until the host's view agrees with the plug-in or two seconds passed. */
    juce::String differencesAfterMessages (juce::AudioPluginInstance& plugin, const HostedId& hostedIdOf,
                                           const std::function<std::map<juce::String, float>()>& held, bool skewed)
    {
        juce::String differences;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            differences = differencesFromHost (plugin, held(), hostedIdOf, skewed);

            if (differences.isEmpty())
                break;
        }

        return differences;
    }

    void processOneBlock (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    // BRULE of the 25 programs, in percent: each program moves it, so a host that missed a
    // change reads the previous program's value.
    const float programBrule[] { 0, 25, 45, 70, 95, 60, 55, 50, 65, 80, 55, 68, 42, 38, 62, 18, 44, 66, 58, 30, 52, 46, 78, 40, 74 };

    /** What a host window does with the plug-in's editor: open it, resize it, close it. */
    void checkEditor (juce::AudioPluginInstance& plugin, const juce::File& home)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        {
            ADD_FAILURE() << "the editor needs a display: run under xvfb-run";
            return;
        }

        const auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

        ASSERT_TRUE (plugin.hasEditor());
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            juce::DocumentWindow window ("The Brulator", juce::Colours::black, 0, true);
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            pump (500);

            // The editor opens at a scale of its canvas: 1200 x 748 or a multiple of it.
            const auto opened = editor->getBounds();
            EXPECT_GE (opened.getWidth(), 900);
            EXPECT_NEAR ((double) opened.getWidth() / opened.getHeight(), 1200.0 / 748.0, 0.01) << opened.toString();

            editor->setSize (1200, 748);
            pump (300);
            EXPECT_EQ (editor->getWidth(), 1200);
            EXPECT_EQ (editor->getHeight(), 748);

            editor->setSize (960, 598);
            pump (300);
            EXPECT_EQ (editor->getWidth(), 960);

            // Audio keeps running while the editor is open.
            plugin.prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;

            for (int i = 0; i < 20; ++i)
            {
                plugin.processBlock (buffer, midi);
                pump (5);
            }

            plugin.releaseResources();
            window.clearContentComponent();
        }

        editor.reset();
        pump (200);

        // The closed editor left the scale of its last size in the interface settings of this
        // home, so the resize reached the plug-in's own editor.
        const auto settings = juce::parseXML (home.getChildFile (".config/Kelvarn/The Brulator/interface.xml"));
        ASSERT_NE (settings, nullptr);
        EXPECT_NEAR (settings->getDoubleAttribute ("scale"), 598.0 / 748.0, 1.0e-4);

        // And it opens again.
        editor.reset (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor.reset();
        pump (100);
    }

    void checkPrograms (juce::AudioPluginInstance& plugin)
    {
        static const juce::StringArray expected { "Off", "Light Toast", "Medium Rare", "Well Done",
            "Burnt to a Crisp", "Sweeping Fire", "Wobble Brule", "Ping Pong Burn", "Chop Shop",
            "Bass Cooker", "Octave Under", "Broken Machine", "Wide Load", "Kick Weight", "Snare Crack",
            "Bus Glue", "Vocal Grit", "Bass Teeth", "Guitar Fur", "Sub Beneath", "Fifth Stack",
            "Detune Smear", "Chipmunk Fryer", "Narrow Focus", "Machine Room" };

        ASSERT_EQ (plugin.getNumPrograms(), expected.size());
        juce::StringArray names;

        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            names.add (plugin.getProgramName (i));

        // LV2 hosts list presets in an order of their own; the set is what matters there.
        names.sort (false);
        auto sortedExpected = expected;
        sortedExpected.sort (false);
        EXPECT_EQ (names, sortedExpected);
    }
} // namespace

TEST (Hosting, Vst3AsAHostSeesIt)
{
    juce::VST3PluginFormat format;
    auto bundle = vst3Bundle();
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    auto plugin = instantiate (format, bundle.getFullPathName());
    ASSERT_NE (plugin, nullptr);

    checkCommonHostView (*plugin);

    // The wrapper adds its own bypass and program parameters after ours.
    checkParameters (*plugin, 2, vst3IdOf, true, true, true, ValueTexts::fromPlugin);

    checkPrograms (*plugin);
    EXPECT_EQ (plugin->getProgramName (24), "Machine Room");

    juce::PluginDescription description;
    plugin->fillInPluginDescription (description);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.manufacturerName, "Kelvarn");
    EXPECT_EQ (description.version, "1.5.4");

    using Set = juce::AudioChannelSet;
    auto layoutOf = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::create5point1(), Set::create5point1())));
}

TEST (Hosting, Vst3EditorOpensResizesAndCloses)
{
    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, vst3Bundle().getFullPathName());
    ASSERT_NE (plugin, nullptr);
    checkEditor (*plugin, juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})));
}

TEST (Hosting, Lv2EditorOpensResizesAndCloses)
{
    Lv2Home home;
    juce::LV2PluginFormat format;
    auto plugin = instantiate (format, BRULATOR_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    checkEditor (*plugin, home.home);
}

TEST (Hosting, Lv2AsAHostSeesIt)
{
    Lv2Home home;
    juce::LV2PluginFormat format;

    auto plugin = instantiate (format, BRULATOR_LV2_URI);
    ASSERT_NE (plugin, nullptr);

    checkCommonHostView (*plugin);

    // The host sorts the parameters and adds the "enabled" port as its bypass.
    checkParameters (*plugin, 1, lv2IdOf, false, false, false, ValueTexts::fromHost);

    checkPrograms (*plugin);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST (Hosting, Vst3HostShowsTheReadoutTextsAndReadsThemBack)
{
    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, vst3Bundle().getFullPathName());
    ASSERT_NE (plugin, nullptr);

    for (int row = 0; row < brulator::params::numParams; ++row)
    {
        const auto& spec = paramTable[(size_t) row];

        if (spec.kind != brulator::params::ParamKind::Float)
            continue;

        auto* p = findHosted (*plugin, vst3IdOf (row));
        ASSERT_NE (p, nullptr) << spec.id;
        EXPECT_EQ (p->getLabel(), brulator::params::hostLabel (row)) << spec.id;

        const juce::NormalisableRange<float> range { spec.min, spec.max, 0.0f, spec.skew };

        for (const auto normalised : { 0.0f, 0.2f, p->getDefaultValue(), 0.5f, 0.81f, 1.0f })
        {
            const auto text = p->getText (normalised, 128);
            const auto where = juce::String (spec.id) + " at " + juce::String (normalised) + ": \"" + text + "\"";

            EXPECT_EQ (text, brulator::params::valueText (row, range.convertFrom0to1 (normalised))) << where;
            EXPECT_TRUE (brulator::test::isReadableValueText (text)) << where;

            // The plug-in reads its own text back to a value that shows the same text.
            EXPECT_EQ (brulator::test::withoutSignedZero (p->getText (p->getValueForText (text), 128)), brulator::test::withoutSignedZero (text)) << where;
        }
    }
}

TEST (Hosting, Lv2DescriptionGivesMenuValuesInTheRangesUnits)
{
    const juce::File bundle (BRULATOR_LV2_BUNDLE);
    const auto turtle = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    ASSERT_TRUE (turtle.isNotEmpty());

    for (int row = 0; row < brulator::params::numParams; ++row)
    {
        const auto& spec = paramTable[(size_t) row];
        const auto described = describedParameter (turtle, spec.id);
        ASSERT_TRUE (described.found) << spec.id;

        if (! isMenu (row))
        {
            // Switches carry their two points, plain and normalised alike; numbers carry none.
            if (spec.kind == brulator::params::ParamKind::Bool)
            {
                EXPECT_EQ (described.values, (std::vector<double> { 0.0, 1.0 })) << spec.id;
            }
            else
            {
                EXPECT_TRUE (described.values.empty()) << spec.id;
            }

            continue;
        }

        // Every menu entry at its plain index, inside the range the host sends values in.
        const auto choices = brulator::params::getChoices (spec.choices);
        EXPECT_TRUE (described.enumeration) << spec.id;
        EXPECT_EQ (described.minimum, 0.0) << spec.id;
        EXPECT_EQ (described.maximum, (double) (choices.size() - 1)) << spec.id;
        EXPECT_EQ (described.labels.joinIntoString (" | "), choices.joinIntoString (" | ")) << spec.id;

        std::vector<double> indices;

        for (int i = 0; i < choices.size(); ++i)
            indices.push_back ((double) i);

        EXPECT_EQ (described.values, indices) << spec.id;
    }

    // The maker is named without an empty address.
    for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        EXPECT_FALSE (file.loadFileAsString().contains ("foaf:mbox <>")) << file.getFileName();
}

TEST (Hosting, Lv2HostShowsAndSendsTheMenuEntryChosen)
{
    Lv2Home home;
    juce::LV2PluginFormat format;
    auto plugin = instantiate (format, BRULATOR_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    std::vector<int> menus;

    for (int row = 0; row < brulator::params::numParams; ++row)
        if (isMenu (row))
            menus.push_back (row);

    ASSERT_EQ (menus.size(), 7u);
    std::map<int, juce::AudioProcessorParameter*> hosted;

    for (const auto row : menus)
    {
        const auto& spec = paramTable[(size_t) row];
        const auto choices = brulator::params::getChoices (spec.choices);
        auto* p = const_cast<juce::HostedAudioProcessorParameter*> (findHosted (*plugin, lv2IdOf (row)));
        ASSERT_NE (p, nullptr) << spec.id;
        hosted[row] = p;

        // The host lists the entries in order and shows the default as the plug-in holds it.
        EXPECT_EQ (p->getAllValueStrings().joinIntoString (" | "), choices.joinIntoString (" | ")) << spec.id;
        EXPECT_EQ (p->getCurrentValueAsText(), choices[(int) spec.defaultValue]) << spec.id;
    }

    // Entry by entry, every menu at once: what the host shows is what the plug-in received.
    for (int entry = 0; entry < 10; ++entry)
    {
        std::map<juce::String, int> chosen;

        for (const auto row : menus)
        {
            const auto& spec = paramTable[(size_t) row];
            const auto choices = brulator::params::getChoices (spec.choices);
            const auto index = entry % choices.size();
            auto* p = hosted[row];

            p->setValueNotifyingHost (p->getValueForText (choices[index]));
            EXPECT_EQ (p->getCurrentValueAsText(), choices[index]) << spec.id;
            chosen[spec.id] = index;
        }

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        const auto stored = storedValues (*plugin);

        for (const auto& [id, index] : chosen)
        {
            const auto it = stored.find (id);
            ASSERT_NE (it, stored.end()) << id;
            EXPECT_EQ (it->second, (float) index) << id << " after choosing entry " << index;
        }
    }

    plugin->releaseResources();
}

// JUCE's VST3 wrapper on Linux runs its own message thread until a plug-in window attaches the
// host's run loop. Before that, a program the host chooses reaches the plug-in on the host's
// thread and its values go out with the next block, which a JUCE host does not take into its
// own view; with the window open they reach that view at once.
TEST (Hosting, Vst3HostChoosesEveryProgramAndReadsItsValuesWithTheWindowOpen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the plug-in window needs a display: run under xvfb-run";

    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, vst3Bundle().getFullPathName());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto held = [&] { return storedVst3Values (*plugin); };
    auto* brule = findHosted (*plugin, vst3IdOf (brulator::params::rowBrule));
    ASSERT_NE (brule, nullptr);
    const std::vector<int> programs { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 0, 23, 23 };

    // A new instance holds the default patch and no program, so "Off" is a change to make.
    EXPECT_NE (plugin->getCurrentProgram(), 0);

    for (const auto program : programs)
    {
        plugin->setCurrentProgram (program);
        EXPECT_EQ (plugin->getCurrentProgram(), program);
        EXPECT_NEAR (held()["brule"], programBrule[program], 1.0e-4f) << "program " << program;
        processOneBlock (*plugin);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("The Brulator", juce::Colours::black, 0, true);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    for (const auto program : programs)
    {
        plugin->setCurrentProgram (program);
        const auto differences = differencesAfterMessages (*plugin, vst3IdOf, held, true);
        EXPECT_TRUE (differences.isEmpty()) << "after program " << program << ":\n" << differences;
        EXPECT_EQ (plugin->getCurrentProgram(), program);
        EXPECT_NEAR (brule->getValue(), programBrule[program] / 100.0f, 1.0e-6f) << "program " << program;
        processOneBlock (*plugin);
    }

    window.clearContentComponent();
    editor.reset();
    plugin->releaseResources();
}

TEST (Hosting, Vst3HostReadsTheRestoredValuesAndProgram)
{
    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, vst3Bundle().getFullPathName());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto held = [&] { return storedVst3Values (*plugin); };

    const auto hosted = [&] (int row) { return const_cast<juce::HostedAudioProcessorParameter*> (findHosted (*plugin, vst3IdOf (row))); };
    const auto leaveEverythingBetweenSteps = [&] (float value)
    {
        for (int row = 0; row < brulator::params::numParams; ++row)
            hosted (row)->setValueNotifyingHost (value);

        processOneBlock (*plugin);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };

    // A session saved while nothing was chosen restores as such: "Off" stays a change to make.
    juce::MemoryBlock untouched;
    plugin->getStateInformation (untouched);

    // The session to restore: a program, then values a host set, switches between their steps.
    plugin->setCurrentProgram (5);
    leaveEverythingBetweenSteps (0.35f);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto savedValues = storedVst3Values (*plugin);

    plugin->setCurrentProgram (9);
    leaveEverythingBetweenSteps (0.8f);
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());

    auto differences = differencesAfterMessages (*plugin, vst3IdOf, held, true);
    EXPECT_TRUE (differences.isEmpty()) << differences;
    EXPECT_TRUE (differencesFromHost (*plugin, savedValues, vst3IdOf, true).isEmpty());
    EXPECT_EQ (plugin->getCurrentProgram(), 5);

    // Every switch reads one of its two steps, as restored, not what the host had left.
    for (int row = 0; row < brulator::params::numParams; ++row)
    {
        if (paramTable[(size_t) row].kind == brulator::params::ParamKind::Bool)
        {
            EXPECT_TRUE (hosted (row)->getValue() == 0.0f || hosted (row)->getValue() == 1.0f) << paramTable[(size_t) row].id;
        }
    }

    plugin->setStateInformation (untouched.getData(), (int) untouched.getSize());
    differences = differencesAfterMessages (*plugin, vst3IdOf, held, true);
    EXPECT_TRUE (differences.isEmpty()) << differences;
    EXPECT_NE (plugin->getCurrentProgram(), 0);

    plugin->setCurrentProgram (0);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
    EXPECT_EQ (held()["brule"], 0.0f);

    plugin->releaseResources();
}

// JUCE's LV2 host keeps its own copy of every value and learns the plug-in's only from the
// messages of the next block the plug-in runs; a restore or a preset reaches its view there.
TEST (Hosting, Lv2HostReadsRestoredAndProgramValuesAfterTheNextBlock)
{
    Lv2Home home;
    juce::LV2PluginFormat format;
    auto plugin = instantiate (format, BRULATOR_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto held = [&] { return storedValues (*plugin); };

    const auto setEverything = [&] (float value)
    {
        for (int row = 0; row < brulator::params::numParams; ++row)
            const_cast<juce::HostedAudioProcessorParameter*> (findHosted (*plugin, lv2IdOf (row)))->setValueNotifyingHost (value);

        processOneBlock (*plugin);
    };

    setEverything (0.3f);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto savedValues = storedValues (*plugin);

    setEverything (0.9f);
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    processOneBlock (*plugin);
    EXPECT_TRUE (differencesFromHost (*plugin, savedValues, lv2IdOf, false).isEmpty())
        << differencesFromHost (*plugin, savedValues, lv2IdOf, false);

    // The host lists the presets in an order of its own: find them by name.
    for (const auto* name : { "Well Done", "Off", "Machine Room" })
    {
        int program = 0;

        while (program < plugin->getNumPrograms() && plugin->getProgramName (program) != name)
            ++program;

        ASSERT_LT (program, plugin->getNumPrograms()) << name;
        plugin->setCurrentProgram (program);
        processOneBlock (*plugin);

        const auto differences = differencesFromHost (*plugin, held(), lv2IdOf, false);
        EXPECT_TRUE (differences.isEmpty()) << name << ":\n" << differences;
    }

    plugin->releaseResources();
}

// Ardour restores a VST3 by choosing the session's program through the program parameter on
// its own thread first, then loading the state. The wrapper holds the program's values, set
// off its message thread, for the next block's output, from where the host hands them back:
// the restored values must stand all the same, in the plug-in and as the host reads them.
TEST (Hosting, Vst3RestoreAfterTheHostChoseTheProgramKeepsTheRestoredValues)
{
    juce::VST3PluginFormat format;
    juce::MemoryBlock saved;
    std::map<juce::String, float> savedValues;

    {
        // The session: a program, then an edit.
        auto plugin = instantiate (format, vst3Bundle().getFullPathName());
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);
        plugin->setCurrentProgram (4);
        processOneBlock (*plugin);
        const_cast<juce::HostedAudioProcessorParameter*> (findHosted (*plugin, vst3IdOf (brulator::params::rowBrule)))->setValueNotifyingHost (0.25f);
        processOneBlock (*plugin);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        plugin->getStateInformation (saved);
        savedValues = storedVst3Values (*plugin);
        ASSERT_NEAR (savedValues["brule"], 25.0f, 1.0e-4f);
        plugin->releaseResources();
    }

    // Reopened: a new instance, its program chosen from a host thread, then the restore (which
    // hands the program to the controller first), then blocks.
    auto plugin = instantiate (format, vst3Bundle().getFullPathName());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    processOneBlock (*plugin);

    juce::AudioProcessorParameter* program = nullptr;

    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "Program")
            program = parameter;

    ASSERT_NE (program, nullptr);
    std::thread ([&] { program->setValueNotifyingHost (4.0f / 24.0f); }).join();
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int block = 0; block < 4; ++block)
    {
        processOneBlock (*plugin);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    const auto held = [&] { return storedVst3Values (*plugin); };
    EXPECT_TRUE (differencesInPlugin (held(), savedValues).isEmpty()) << differencesInPlugin (held(), savedValues);
    const auto differences = differencesAfterMessages (*plugin, vst3IdOf, [&] { return savedValues; }, true);
    EXPECT_TRUE (differences.isEmpty()) << differences;
    EXPECT_EQ (plugin->getCurrentProgram(), 4);

    plugin->releaseResources();
}

// JUCE's LV2 host follows the plug-in's patch:Set messages. The plug-in sends every value from
// the first block after its activation, a restore or a program change, and nothing while
// nothing changes.
TEST (Hosting, Lv2SendsEveryValueAfterActivationARestoreAndAProgramChange)
{
    Lv2Home home;
    juce::LV2PluginFormat format;
    auto plugin = instantiate (format, BRULATOR_LV2_URI);
    ASSERT_NE (plugin, nullptr);

    // What the host heard of each parameter, as it passes the plug-in's messages on.
    struct Ear : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float value) override { heard[index] = value; }
        void parameterGestureChanged (int, bool) override {}
        std::map<int, float> heard;
    };

    Ear ear;
    std::vector<juce::AudioProcessorParameter*> hosted;

    for (int row = 0; row < brulator::params::numParams; ++row)
    {
        auto* parameter = const_cast<juce::HostedAudioProcessorParameter*> (findHosted (*plugin, lv2IdOf (row)));
        ASSERT_NE (parameter, nullptr) << paramTable[(size_t) row].id;
        parameter->addListener (&ear);
        hosted.push_back (parameter);
    }

    const auto heardInNextBlock = [&]
    {
        ear.heard.clear();
        processOneBlock (*plugin);
        return ear.heard.size();
    };

    const auto numParams = (size_t) brulator::params::numParams;
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (heardInNextBlock(), numParams) << "after activation";
    EXPECT_EQ (heardInNextBlock(), 0u) << "while nothing changes";

    // A session in which only BRULE differs from what the plug-in holds when it is restored:
    // the host hears every value, restored or not.
    hosted[(size_t) brulator::params::rowFreq]->setValueNotifyingHost (0.3f);
    heardInNextBlock();
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto savedValues = storedValues (*plugin);
    hosted[(size_t) brulator::params::rowBrule]->setValueNotifyingHost (0.9f);
    heardInNextBlock();

    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (heardInNextBlock(), numParams) << "after a restore";
    EXPECT_TRUE (differencesFromHost (*plugin, savedValues, lv2IdOf, false).isEmpty()) << differencesFromHost (*plugin, savedValues, lv2IdOf, false);
    EXPECT_EQ (heardInNextBlock(), 0u) << "while nothing changes";

    // The host lists the programs in an order of its own: find one by name.
    int wellDone = 0;

    while (wellDone < plugin->getNumPrograms() && plugin->getProgramName (wellDone) != "Well Done")
        ++wellDone;

    ASSERT_LT (wellDone, plugin->getNumPrograms());
    plugin->setCurrentProgram (wellDone);
    EXPECT_EQ (heardInNextBlock(), numParams) << "after a program change";
    EXPECT_TRUE (differencesFromHost (*plugin, storedValues (*plugin), lv2IdOf, false).isEmpty());
    EXPECT_NEAR (storedValues (*plugin)["brule"], 70.0f, 1.0e-4f);

    for (auto* parameter : hosted)
        parameter->removeListener (&ear);

    plugin->releaseResources();
}

TEST (Hosting, Vst3HostNeitherCrashesNorHangsOnHostileUserFiles)
{
    // A preset file name that is not UTF-8, and a named pipe for the interface file: JUCE's host
    // builds the editor to answer hasEditor, and the editor writes the file when it closes.
    brulator::test::RawFolder t;
    const auto folder = t.path + "/.config/Kelvarn/The Brulator";
    const auto pipe = folder + "/interface.xml";
    brulator::test::makeFolders (folder + "/Presets");
    brulator::test::writeRaw (folder + "/Presets/\x80" + std::string (48, 't') + ".brule", "<BRULATOR/>");
    brulator::test::makeFifo (pipe);
    const brulator::test::ScopedHome home (t.path);

    const auto blocked = brulator::test::blocksOnPipes ({ pipe }, []
    {
        juce::VST3PluginFormat format;
        auto plugin = instantiate (format, vst3Bundle().getFullPathName());
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (plugin->hasEditor());

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    });

    EXPECT_FALSE (blocked) << "waited on the named pipe";
    EXPECT_TRUE (brulator::test::isFifo (pipe)) << "not replaced";
}

int main (int argc, char** argv)
{
    // The plug-ins under test write nothing into the real home folder and reach no network.
    const auto home = juce::File::createTempFile ("brulator-host-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    // A bare virtual display lacks window-manager atoms; a host tolerates the errors.
    brulator::test::tolerateXErrors();

    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
