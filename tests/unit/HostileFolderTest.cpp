// What a user's folders may hold, through the real processor and editor: preset file names
// that are not UTF-8, a home folder that is not, named pipes and a folder where files belong,
// a file whose extension differs only in case. None of them may crash, hang or stall the
// processor's construction, the editor's opening and closing or the preset buttons.

#include "EditorTestSupport.h"
#include "HostileFilesSupport.h"
#include "editor/TopNav.h"

#include <gtest/gtest.h>

namespace brulator
{
namespace
{
    const std::string nameTail (48, 't');   // bytes after the bad ones, for a copy to run over

    enum class Interface { file, missing, pipe, folder };

    struct Case
    {
        const char* label;
        std::vector<std::string> presetFiles;   // raw names in the preset folder
        std::vector<std::string> presetPipes;
        Interface interface = Interface::file;
        bool homeIsText = true;
        juce::StringArray listed;
    };

    const std::string goodPreset = "<BRULATOR><PARAM id=\"brule\" value=\"33\"/></BRULATOR>";
    const std::string settings = "<BrulatorInterface scale=\"1.5\"/>";

    struct Paths
    {
        explicit Paths (const std::string& home)
            : config (home + "/.config/Kelvarn/The Brulator"), presets (config + "/Presets"), interface (config + "/interface.xml")
        {
        }

        std::string config, presets, interface;
    };

    void lay (const Case& c, const Paths& at)
    {
        test::makeFolders (at.presets);

        for (const auto& name : c.presetFiles)
            test::writeRaw (at.presets + "/" + name, goodPreset);

        for (const auto& name : c.presetPipes)
            test::makeFifo (at.presets + "/" + name);

        switch (c.interface)
        {
            case Interface::file:    test::writeRaw (at.interface, settings); break;
            case Interface::missing: break;
            case Interface::pipe:    test::makeFifo (at.interface); break;
            case Interface::folder:
                test::makeFolders (at.interface);
                test::writeRaw (at.interface + "/keep", "x");
                break;
        }
    }
} // namespace

TEST (HostileFolders, NeitherCrashNorHangNorStallTheProcessorOrTheEditor)
{
    // JUCE builds its font list once per process, reading HOME unchecked: it is built here under
    // the test's own home, so that what runs under a hostile one is the plug-in's code.
    juce::Font::findAllTypefaceNames();

    const Case cases[] {
        { "home folder not UTF-8", { "Good.brule" }, {}, Interface::file, false, {} },
        { "Windows-1252 euro in a name", { "\x80" + nameTail + ".brule", "Good.brule" }, {}, Interface::file, true, { "Good" } },
        { "overlong A in a name", { "\xc1\x81" + nameTail + ".brule", "Good.brule" }, {}, Interface::file, true, { "Good" } },
        { "overlong slash in a name", { "x\xc0\xaf" + nameTail + ".brule", "Good.brule" }, {}, Interface::file, true, { "Good" } },
        { "pipe as a preset", { "Good.brule" }, { "Pipe.brule" }, Interface::file, true, { "Good" } },
        { "pipe as the interface file", { "Good.brule" }, {}, Interface::pipe, true, { "Good" } },
        { "folder as the interface file", { "Good.brule" }, {}, Interface::folder, true, { "Good" } },
        { "extension in capitals", { "A.BRULE", "Good.brule" }, {}, Interface::missing, true, { "Good" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        test::RawFolder t;
        const auto home = c.homeIsText ? t.path : t.path + "/\x80" + nameTail;
        const Paths at (home);
        lay (c, at);

        std::vector<std::string> pipes;

        for (const auto& name : c.presetPipes)
            pipes.push_back (at.presets + "/" + name);

        if (c.interface == Interface::pipe)
            pipes.push_back (at.interface);

        const test::ScopedHome scopedHome (home);
        std::optional<std::filesystem::file_time_type> configBeforeClose;

        const auto blocked = test::blocksOnPipes (pipes, [&]
        {
            test::EditorFixture f;
            f.settingsFile = juce::File();   // the user's own, in the hostile home
            auto& presets = f.processor.getPresetManager();
            EXPECT_EQ (presets.getUserPresets(), c.listed);

            auto& editor = f.open();
            EXPECT_NEAR (editor.getPreferredScale(), c.interface == Interface::file && c.homeIsText ? 1.5f : 1.4f, 1.0e-6f)
                << "the scale comes from a readable interface file only";
            f.tick();
            EXPECT_TRUE (f.render().isValid());

            // From the last factory preset through the user presets back to the first factory one.
            auto& next = dynamic_cast<ui::GlassButton&> (*f.child ("topNav").findChildWithID ("next"));
            presets.loadFactoryPreset (PresetManager::numFactoryPresets() - 1);

            for (const auto& name : c.listed)
            {
                next.fire();
                EXPECT_EQ (presets.getCurrentName(), name);
            }

            next.fire();
            EXPECT_EQ (presets.getCurrentIndex(), 0);

            for (const auto& name : c.presetPipes)
                EXPECT_FALSE (presets.loadUserPreset (juce::String (name).upToLastOccurrenceOf (".", false, false)));

            configBeforeClose = test::lastChangeOf (at.config);
            f.close();
        });

        EXPECT_FALSE (blocked) << "waited on a named pipe";

        switch (c.interface)
        {
            case Interface::pipe:
                EXPECT_TRUE (test::isFifo (at.interface)) << "not replaced";
                break;
            case Interface::folder:
                EXPECT_EQ (test::readRaw (at.interface + "/keep"), "x");
                EXPECT_EQ (test::lastChangeOf (at.config), configBeforeClose) << "nothing was made beside it";
                break;
            case Interface::file:
            case Interface::missing:
                if (c.homeIsText)
                    EXPECT_TRUE (juce::File (at.interface).loadFileAsString().contains ("BrulatorInterface")) << "written on close";
                else
                    EXPECT_EQ (test::readRaw (at.interface), settings) << "a home that is not text is not used";
                break;
        }
    }
}

} // namespace brulator
