// The interface settings file: what is read from it, what is refused, how it is written, and
// that an editor reads it when it opens and writes it when it closes.

#include "EditorTestSupport.h"
#include "HostileFilesSupport.h"
#include "editor/InterfaceSettings.h"

#include <gtest/gtest.h>

namespace brulator
{
namespace
{
    struct TempFolder
    {
        TempFolder() { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }

        juce::File folder = juce::File::createTempFile ("brulator-settings-test");
        juce::File file = folder.getChildFile ("interface.xml");
    };
} // namespace

TEST (InterfaceSettings, WritesOneElementWithTheScaleAndReadsItBack)
{
    TempFolder t;
    ASSERT_TRUE (InterfaceSettings::writeScale (t.file, 1.25f));

    const auto text = t.file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<BrulatorInterface scale=\"1.25\"/>")) << text;
    EXPECT_EQ (InterfaceSettings::readScale (t.file), 1.25f);

    // A scale that is not a short decimal survives the round trip as the same float.
    ASSERT_TRUE (InterfaceSettings::writeScale (t.file, 0.98663104f));
    EXPECT_EQ (InterfaceSettings::readScale (t.file), 0.98663104f);
}

TEST (InterfaceSettings, FilesThatCannotBeUsedReadAsNoScale)
{
    const std::pair<const char*, std::string> cases[] {
        { "empty", "" },
        { "not XML", "scale=1.5" },
        { "unclosed element", "<BrulatorInterface scale=\"1.5\"" },
        { "no scale", "<BrulatorInterface size=\"1.5\"/>" },
        { "no number", "<BrulatorInterface scale=\"large\"/>" },
        { "infinite", "<BrulatorInterface scale=\"1e999\"/>" },
        { "not a number", "<BrulatorInterface scale=\"nan\"/>" },
        { "a document type", "<!DOCTYPE x [<!ENTITY a \"1.5\">]><BrulatorInterface scale=\"&a;\"/>" },
        { "deeply nested", std::string (5000, '<') },
        { "too large", "<BrulatorInterface scale=\"1.5\"/>" + std::string (70 * 1024, ' ') },
    };

    for (const auto& [name, content] : cases)
    {
        TempFolder t;
        t.file.replaceWithData (content.data(), content.size());
        EXPECT_EQ (InterfaceSettings::readScale (t.file), 0.0f) << name;
    }

    TempFolder t;
    EXPECT_EQ (InterfaceSettings::readScale (t.file), 0.0f) << "missing";
    EXPECT_EQ (InterfaceSettings::readScale (t.folder), 0.0f) << "a folder";
}

TEST (InterfaceSettings, AcceptsWhatAReaderOfOurFileShould)
{
    const std::pair<std::string, float> cases[] {
        { "<BrulatorInterface scale=\"1.5\"/>", 1.5f },
        { "\xEF\xBB\xBF<BrulatorInterface scale=\"1.5\"/>", 1.5f },
        { "<Other scale=\"1.2\"/>", 1.2f },
        { "<BrulatorInterface scale=\"1.75x\"/>", 1.75f },       // the leading number counts
        { "<BrulatorInterface scale=\"7\"/>", 7.0f },             // clamping is the editor's
        { "<BrulatorInterface scale=\"1.5\"><Child/></BrulatorInterface>", 1.5f },
    };

    for (const auto& [content, expected] : cases)
    {
        TempFolder t;
        t.file.replaceWithData (content.data(), content.size());
        EXPECT_EQ (InterfaceSettings::readScale (t.file), expected) << content;
    }
}

TEST (InterfaceSettings, WriteCreatesTheFoldersAndReplacesTheFileWhole)
{
    TempFolder t;
    const auto nested = t.folder.getChildFile ("Kelvarn").getChildFile ("The Brulator").getChildFile ("interface.xml");
    ASSERT_TRUE (InterfaceSettings::writeScale (nested, 1.5f));
    EXPECT_EQ (InterfaceSettings::readScale (nested), 1.5f);

    // A longer old file leaves nothing of itself behind.
    nested.replaceWithText ("<BrulatorInterface scale=\"1.1\" padding=\"" + juce::String::repeatedString ("x", 4000) + "\"/>");
    ASSERT_TRUE (InterfaceSettings::writeScale (nested, 0.8f));
    EXPECT_FALSE (nested.loadFileAsString().contains ("padding"));
    EXPECT_EQ (InterfaceSettings::readScale (nested), 0.8f);

    // Nothing is left beside the file.
    EXPECT_EQ (nested.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                      | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (nested.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST (InterfaceSettings, AFailedWriteLeavesTheOldFileAndReportsIt)
{
    TempFolder t;

    // The settings folder's place is taken by a plain file.
    const auto blocker = t.folder.getChildFile ("Kelvarn");
    blocker.replaceWithText ("not a folder");
    EXPECT_FALSE (InterfaceSettings::writeScale (blocker.getChildFile ("interface.xml"), 1.5f));
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");

    // The file's place is taken by a folder.
    const auto occupied = t.folder.getChildFile ("occupied.xml");
    occupied.createDirectory();
    occupied.getChildFile ("keep").replaceWithText ("x");
    EXPECT_FALSE (InterfaceSettings::writeScale (occupied, 1.5f));
    EXPECT_TRUE (occupied.getChildFile ("keep").existsAsFile());
}

TEST (InterfaceSettings, APipeOrAFolderInTheFilesPlaceIsLeftAloneAtOnce)
{
    TempFolder t;
    const auto folderPath = t.folder.getFullPathName().toStdString();
    const auto pipe = folderPath + "/pipe.xml";
    test::makeFifo (pipe);

    const auto occupied = t.folder.getChildFile ("occupied.xml");
    ASSERT_TRUE (occupied.createDirectory());
    ASSERT_TRUE (occupied.getChildFile ("keep").replaceWithText ("x"));

    // Reading the pipe would wait for a writer for good.
    EXPECT_FALSE (test::blocksOnPipes ({ pipe }, [&] { EXPECT_EQ (InterfaceSettings::readScale (juce::File (pipe)), 0.0f); }));

    // Neither is replaced, and no file is made beside them: moving one over a folder would be
    // tried again and again before it gave up.
    const auto before = test::lastChangeOf (folderPath);

    EXPECT_FALSE (test::blocksOnPipes ({ pipe }, [&] { EXPECT_FALSE (InterfaceSettings::writeScale (juce::File (pipe), 1.5f)); }));
    EXPECT_FALSE (InterfaceSettings::writeScale (occupied, 1.5f));

    EXPECT_EQ (test::lastChangeOf (folderPath), before);
    EXPECT_TRUE (occupied.getChildFile ("keep").existsAsFile());
    EXPECT_TRUE (test::isFifo (pipe));
}

TEST (InterfaceSettings, DefaultFileLiesInTheApplicationDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Kelvarn/The Brulator/interface.xml");
    EXPECT_EQ (InterfaceSettings::defaultFile(), expected);

    // The tests run in a home of their own, never the user's.
    EXPECT_TRUE (expected.getFullPathName().startsWith ("/tmp/"));
}

TEST (InterfaceSettings, AnEditorWritesItsPreferredScaleWhenItCloses)
{
    test::EditorFixture f;
    f.processor.getSession().setEditorScale (1.5f);
    f.open();

    // A host that nudges the window off the aspect ratio changes what is applied, and the
    // preferred scale with it.
    f.editor->setSize (1650, 1100);
    const auto preferred = f.editor->getPreferredScale();
    EXPECT_NEAR (preferred, 1.375f, 1.0e-6f);
    f.close();
    EXPECT_EQ (InterfaceSettings::readScale (f.settingsFile), preferred);

    // The next new instance opens at that scale.
    test::EditorFixture next;
    next.settingsFile = f.settingsFile;
    next.open();
    EXPECT_EQ (next.editor->getPreferredScale(), preferred);
    EXPECT_EQ (next.size(), (juce::Point<int> (1650, 1028)));
}

TEST (InterfaceSettings, TheLastEditorClosedWins)
{
    test::EditorFixture a, b;
    b.settingsFile = a.settingsFile;
    a.processor.getSession().setEditorScale (1.0f);
    b.processor.getSession().setEditorScale (1.5f);
    a.open();
    b.open();
    a.close();
    EXPECT_EQ (InterfaceSettings::readScale (a.settingsFile), 1.0f);
    b.close();
    EXPECT_EQ (InterfaceSettings::readScale (a.settingsFile), 1.5f);
}

} // namespace brulator
