/*
 * Drives PresetManager's user presets through real files: listing, loading, saving, deleting and
 * checking names. The UserPresets fixture empties the actual preset folder around each test, so
 * two runs sharing that folder would disturb one another. A test typically writes .brule files,
 * builds a BrulatorProcessor and compares the manager's list, current preset and parameter values
 * with what it expects. The manager works from a scanned list: files written after the processor
 * was built show up once a later save or delete has scanned again. The order of writing,
 * construction, saving and deleting is therefore part of what several tests check. Refusals are
 * mostly checked by comparing snapshots from before and after.
 */
#include "StateTestSupport.h"
#include "HostileFilesSupport.h"
#include "ProcessorAccess.h"

#include "core/BoundedXml.h"

#include <gtest/gtest.h>

using namespace brulator;
using namespace brulator::test;

namespace
{
    /** An empty preset folder for one test, removed again afterwards. */
    class UserPresets : public testing::Test
    {
    protected:
        // Whatever the folder held before the run is deleted. The second getPresetDirectory call
        // has to bring the folder back, so creation on demand is checked here too; if it fails,
        // the test body is skipped.
        void SetUp() override
        {
            folder = PresetManager::getPresetDirectory();
            folder.deleteRecursively();
            ASSERT_TRUE (PresetManager::getPresetDirectory().isDirectory());
        }

        void TearDown() override { folder.deleteRecursively(); }

        // Takes the full file name with its extension, so tests can also write files that are no
        // presets. The ASSERT leaves only this helper: on failure the test is marked as failed but
        // its body runs on.
        void writePreset (const juce::String& fileName, const juce::String& content)
        {
            // Not getChildFile: it would read a leading '~' as a home folder.
            ASSERT_TRUE (juce::File (folder.getFullPathName() + "/" + fileName).replaceWithText (content)) << fileName;
        }

        // Searches recursively and lists directories and hidden files as well, so a leftover
        // temporary file or a stray subfolder shows up in a comparison. Names are relative to the
        // folder.
        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;

            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
                names.add (file.getRelativePathFrom (folder));

            // Sorts without regard to case, so expected arrays must be written that way: "a
            // first.brule", "My Fryer.brule", "zz last.brule".
            names.sort (true);
            return names;
        }

        // TearDown deletes recursively whatever this points at, so a test must not reassign it.
        juce::File folder;
    };
} // namespace

TEST_F (UserPresets, FolderLivesInTheApplicationDataDirectory)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Kelvarn/The Brulator/Presets");
    EXPECT_EQ (PresetManager::getPresetDirectory(), expected);
    EXPECT_TRUE (expected.isDirectory());
    // Depends on the environment: the folder must lie somewhere beneath HOME.
    EXPECT_TRUE (expected.isAChildOf (juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}))));
}

TEST_F (UserPresets, ListHoldsOnlyPresetFilesInNaturalOrder)
{
    for (const auto* name : { "take 10", "A", "take 2", "b" })
        writePreset (juce::String (name) + ".brule", "<BRULATOR/>");

    // From here on, entries that must stay off the list: a wrong extension, two names the name
    // check refuses, a directory that carries the preset extension, and a preset inside it, which
    // shows that the scan does not descend.
    writePreset ("notes.txt", "not a preset");
    writePreset ("~tilde.brule", "<BRULATOR/>");
    writePreset ("what?.brule", "<BRULATOR/>");
    ASSERT_TRUE (folder.getChildFile ("folder.brule").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("folder.brule/inner.brule").replaceWithText ("<BRULATOR/>"));

    BrulatorProcessor processor;
    // Case is ignored and digit runs compare as numbers: "A" comes before "b", and 2 before 10,
    // where a plain text sort would put "take 10" first.
    EXPECT_EQ (processor.getPresetManager().getUserPresets(), juce::StringArray ({ "A", "b", "take 2", "take 10" }));
    // A fresh processor is at index 0 under the name "Init", whereas loading the first factory
    // preset gives "Off" at the same index. Index 0 alone does not tell the two apart.
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Init");
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), 0);
}

TEST_F (UserPresets, ListOrdersNumbersByValueWhateverTheirLeadingZeros)
{
    for (const auto* name : { "take 010", "Take 1", "take 9", "take 02", "take 2", "mix 0", "Mix 00 b", "mix 000 a" })
        writePreset (juce::String (name) + ".brule", "<BRULATOR/>");

    BrulatorProcessor processor;
    // "take 010" counts as 10 and follows "take 9". The three "mix" names all hold the value 0, so
    // the text after the digits decides: nothing, then " a", then " b". When value and rest are
    // equal, as with "take 02" and "take 2", the one with the leading zero comes first.
    EXPECT_EQ (processor.getPresetManager().getUserPresets(),
               juce::StringArray ({ "mix 0", "mix 000 a", "Mix 00 b", "Take 1", "take 02", "take 2", "take 9", "take 010" }));
}

TEST_F (UserPresets, LoadSetsOnlyTheNamedParameters)
{
    writePreset ("Only Freq.brule", "<BRULATOR><PARAM id=\"freq\" value=\"2500\"/></BRULATOR>");
    // Attributes are read leniently: neither the root tag nor the child tags have to match, and an
    // odd value is turned into a usable one instead of failing the whole load.
    writePreset ("Odd Values.brule",
                 "<ANYTHING presetName=\"ignored\">"
                 "<PARAM id=\"freq\"/>"                           // no value: reads 0, clamped to 80
                 "<PARAM id=\"pitchMode\" value=\"2.6\"/>"        // rounds to Grit
                 "<PARAM id=\"snap\" value=\"25 percent\"/>"      // leading number
                 "<PARAM id=\"mix\" value=\"lots\"/>"             // no number: 0
                 "<OTHER id=\"width\" value=\"150\"/>"            // any tag
                 "<PARAM id=\"width\" value=\"10\"/>"             // only the first counts
                 "<PARAM id=\"BRULE\" value=\"1\"/>"              // ids are case-sensitive
                 "<PARAM id=\"output\" value=\"nan\"/>"
                 "<PARAM id=\"unknown\" value=\"5\"/>"
                 "</ANYTHING>");

    BrulatorProcessor processor;
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };
    // Marker values: neither file names "brule" in lower case, so 77 must survive both loads,
    // while the 6 shows that the "nan" entry really overwrites output.
    setPlain (processor, params::rowBrule, 77.0f);
    setPlain (processor, params::rowOutput, 6.0f);

    processor.getPresetManager().loadUserPreset ("Only Freq");
    EXPECT_NEAR (plainOf (processor, params::rowFreq), 2500.0f, 0.01f);
    EXPECT_PLAIN (processor, params::rowBrule, 77.0f) << "unnamed parameters keep their values";
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Only Freq");
    // User presets are numbered after the 25 factory presets, which take 0 to 24. "Odd Values"
    // sorts first and gets 25, "Only Freq" gets 26. Adding a factory preset shifts the literal
    // indices in these tests.
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), 26);
    EXPECT_EQ (changes, 1);

    // Sets the dirty flag first, so that the check at the end proves the load cleared it.
    test::markDirty (processor);
    processor.getPresetManager().loadUserPreset ("Odd Values");
    EXPECT_PLAIN (processor, params::rowFreq, 80.0f);
    EXPECT_EQ (processor.getParameterManager().getInt (params::rowPitchMode), 3);
    EXPECT_PLAIN (processor, params::rowSnap, 25.0f);
    EXPECT_PLAIN (processor, params::rowMix, 0.0f);
    EXPECT_PLAIN (processor, params::rowWidth, 150.0f);
    EXPECT_PLAIN (processor, params::rowBrule, 77.0f);
    // The result is 0 and not NaN, which would otherwise spread into the parameter state.
    EXPECT_PLAIN (processor, params::rowOutput, 0.0f);
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), 25);
    EXPECT_FALSE (processor.getPresetManager().isDirty());
}

TEST_F (UserPresets, UnreadableFilesChangeNothing)
{
    // The freq entry is complete and only the closing root tag is missing. Applying values while
    // parsing would change freq before the error is found, and the snapshot would show it.
    writePreset ("Broken.brule", "<BRULATOR><PARAM id=\"freq\" value=\"2500\"/>");
    writePreset ("Empty.brule", "");
    writePreset ("Text.brule", "freq=2500");
    writePreset ("Deep.brule", "<BRULATOR><PARAM id=\"freq\" value=\"2500\"/>" + repeated ("<a>", 100000));
    // The padding comment is 16 characters long, so maxXmlBytes / 16 + 1 copies exceed the limit
    // by themselves, whatever the remainder of the division. The document is otherwise well
    // formed, which leaves size as the reason to refuse it.
    const auto huge = "<BRULATOR><PARAM id=\"freq\" value=\"2500\"/>"
                    + repeated ("<!-- padding -->", (int) (maxXmlBytes / 16) + 1);
    writePreset ("Huge.brule", huge + "</BRULATOR>");

    BrulatorProcessor processor;
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };
    processor.getPresetManager().loadFactoryPreset (4);
    // Drops what the factory load reported, so that the count covers the refused loads alone.
    changes = 0;
    const auto before = snapshotOf (processor);

    // "Missing" has no file behind it, and the empty string is not a valid name.
    for (const auto* name : { "Broken", "Empty", "Text", "Deep", "Huge", "Missing", "" })
        processor.getPresetManager().loadUserPreset (name);

    EXPECT_EQ (snapshotOf (processor), before);
    EXPECT_EQ (changes, 0);
}

TEST_F (UserPresets, SaveWritesTheWholeStateUnderTheTrimmedName)
{
    BrulatorProcessor processor;
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };
    processor.getPresetManager().loadFactoryPreset (22);
    test::markDirty (processor);
    // Both files are written after the processor was built, so they can appear in the list below
    // only if the save scans the folder again.
    writePreset ("a first.brule", "<BRULATOR/>");
    writePreset ("zz last.brule", "<BRULATOR/>");
    changes = 0;

    ASSERT_TRUE (processor.getPresetManager().saveUserPreset ("  My Fryer \t"));

    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "a first.brule", "My Fryer.brule", "zz last.brule" }));
    EXPECT_EQ (processor.getPresetManager().getUserPresets(), juce::StringArray ({ "a first", "My Fryer", "zz last" }));
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "My Fryer");
    // Saving makes the new preset current: 25 factory presets plus position 1, right after "a
    // first".
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), 26);
    EXPECT_FALSE (processor.getPresetManager().isDirty());
    EXPECT_EQ (changes, 1);

    const auto text = folder.getChildFile ("My Fryer.brule").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BRULATOR");
    // One child element for each parameter, so a saved preset restores the complete state, unlike
    // the partial files that a load also accepts.
    EXPECT_EQ (xml->getNumChildElements(), params::numParams);

    // Another instance reads it back exactly.
    BrulatorProcessor other;
    other.getPresetManager().loadUserPreset ("My Fryer");

    for (int row = 0; row < params::numParams; ++row)
        EXPECT_PLAIN (other, row, plainOf (processor, row)) << params::paramTable[(size_t) row].id;

    EXPECT_EQ (other.getPresetManager().getCurrentIndex(), 26);
}

TEST_F (UserPresets, SavingOverAnExistingNameReplacesItAtomically)
{
    BrulatorProcessor processor;
    setPlain (processor, params::rowBrule, 10.0f);
    ASSERT_TRUE (processor.getPresetManager().saveUserPreset ("Same"));
    setPlain (processor, params::rowBrule, 90.0f);
    ASSERT_TRUE (processor.getPresetManager().saveUserPreset ("Same"));

    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Same.brule" })) << "no temporary file is left";
    EXPECT_EQ (processor.getPresetManager().getUserPresets().size(), 1);

    // A third value, different from both saved ones, so that reading 90 proves the load took
    // effect and found the second save rather than the first.
    setPlain (processor, params::rowBrule, 50.0f);
    processor.getPresetManager().loadUserPreset ("Same");
    EXPECT_PLAIN (processor, params::rowBrule, 90.0f);
}

TEST_F (UserPresets, HostileNamesReachNoFile)
{
    const juce::String hostile[] {
        "", "   ", "a/b", "../escape", "dir\\name", "~", "~root", "~/x", "a:b", "a*b", "a?b",
        "a\"b", "a<b", "a>b", "a|b", "line\nbreak", "tab\there", juce::String::charToString (1),
        "bell" + juce::String::charToString (7), "del" + juce::String::charToString (0x7f), "/etc/passwd",
        "x/../../y", "..\\..\\y",
    };

    // A decoy outside the preset folder that a traversal would reach.
    const auto outside = folder.getParentDirectory().getChildFile ("escape.brule");
    // "../escape" with the extension added would lead here. Loading the decoy would set brule to
    // 99 and alter the snapshot; deleting it would fail the existence check.
    ASSERT_TRUE (outside.replaceWithText ("<BRULATOR><PARAM id=\"brule\" value=\"99\"/></BRULATOR>"));

    BrulatorProcessor processor;
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };
    const auto before = snapshotOf (processor);

    for (const auto& name : hostile)
    {
        EXPECT_FALSE (PresetManager::isValidPresetName (name)) << name;
        // A refused name yields a default-constructed File, so callers get no path to work with.
        EXPECT_EQ (PresetManager::getPresetFile (name), juce::File()) << name;
        EXPECT_FALSE (processor.getPresetManager().saveUserPreset (name)) << name;
        processor.getPresetManager().loadUserPreset (name);
        EXPECT_FALSE (processor.getPresetManager().deleteUserPreset (name)) << name;
    }

    EXPECT_EQ (snapshotOf (processor), before);
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (filesInFolder().isEmpty());
    EXPECT_TRUE (outside.existsAsFile());
    // The decoy lies outside the folder that TearDown removes, so it has to be deleted here.
    outside.deleteFile();

    // Dots are harmless within a single path component: ".." becomes the plain file "...brule"
    // inside the folder. A tilde is refused only at the start, so "x~" passes.
    for (const auto& fine : { juce::String ("Take 2"), juce::String ("a.b"), juce::String::fromUTF8 ("Ünïcødé préset"),
                              juce::String ("x~"), juce::String ("(brackets) & 'quotes'"), juce::String (".."),
                              juce::String ("Intro..."), juce::String ("Verse..Chorus"), juce::String (".hidden") })
    {
        EXPECT_TRUE (PresetManager::isValidPresetName (fine)) << fine;
        EXPECT_EQ (PresetManager::getPresetFile (fine).getParentDirectory(), folder) << fine;
    }
}

TEST_F (UserPresets, EachRefusedNameSaysWhichRuleItBreaks)
{
    using Problem = PresetManager::NameProblem;
    // Non-ASCII text has to go through fromUTF8, because juce::String's plain const char*
    // constructor expects ASCII.
    const auto text = [] (const char* utf8) { return juce::String::fromUTF8 (utf8); };
    const auto accented = text ("\xc3\xa9");

    struct Case { juce::String name; Problem problem; };
    // Some literals are split after an escape because a following letter such as B or e would be
    // read as another hex digit. The table also fixes which problem wins: " \t " is empty after
    // trimming, not a control character, whereas a no-break space survives trimming and counts as
    // nothing visible. A zero-width space is accepted between letters but not alone, and half a
    // surrogate pair is reported as a control character.
    const Case cases[] {
        { "Take 2", Problem::none },
        { "..", Problem::none },
        { "Intro...", Problem::none },
        { "Verse..Chorus", Problem::none },
        { text ("A\xe2\x80\x8b" "B"), Problem::none },                 // a zero-width space between letters
        { text ("\xf0\x9f\x94\xa5 Hot"), Problem::none },
        { test::repeated (accented, 100), Problem::none },
        { "", Problem::empty },
        { " \t ", Problem::empty },
        { "a/b", Problem::reservedCharacter },
        { "what?", Problem::reservedCharacter },
        { "pipe|", Problem::reservedCharacter },
        { "a\\b", Problem::backslash },
        { "tab\there", Problem::controlCharacter },
        { "del" + juce::String::charToString (0x7f), Problem::controlCharacter },
        { "next line" + juce::String::charToString (0x85), Problem::controlCharacter },
        { "C1" + juce::String::charToString (0x9f), Problem::controlCharacter },
        { juce::String::charToString (0xd800) + "half", Problem::controlCharacter },
        { text ("evil\xe2\x80\xaetxt.exe"), Problem::directionOverride },  // U+202E
        { text ("\xe2\x80\xaa" "embedded"), Problem::directionOverride },   // U+202A
        { text ("iso\xe2\x81\xa6late"), Problem::directionOverride },       // U+2066
        { text ("iso\xe2\x81\xa9late"), Problem::directionOverride },       // U+2069
        { "~home", Problem::leadingTilde },
        { text ("\xc2\xa0"), Problem::nothingVisible },                       // U+00A0
        { text ("\xe2\x80\x8b"), Problem::nothingVisible },                  // U+200B
        { text ("\xef\xbb\xbf"), Problem::nothingVisible },                  // U+FEFF
        { text ("\xc2\xa0 \xe2\x80\x8b\xef\xbb\xbf\xe3\x80\x80"), Problem::nothingVisible },
        { test::repeated ("a", 201), Problem::tooLong },
        { test::repeated (accented, 100) + "a", Problem::tooLong },
    };

    BrulatorProcessor processor;

    // The check, its yes/no form and the actual save must agree on each name, so a rule added to
    // one of them cannot be missed by the others.
    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetManager::checkPresetName (c.name), c.problem) << c.name;
        EXPECT_EQ (PresetManager::isValidPresetName (c.name), c.problem == Problem::none) << c.name;
        EXPECT_EQ (processor.getPresetManager().saveUserPreset (c.name), c.problem == Problem::none) << c.name;
    }

    // What was saved is listed again under the same names.
    juce::StringArray saved;

    for (const auto& c : cases)
        if (c.problem == Problem::none)
            saved.add (c.name);

    // Equal counts mean that no refused name left a file behind.
    EXPECT_EQ (filesInFolder().size(), saved.size());

    for (const auto& name : saved)
        EXPECT_TRUE (processor.getPresetManager().getUserPresets().contains (name)) << name;
}

TEST_F (UserPresets, ListTakesNamesWithDotsButOnlyTheExactExtension)
{
    // Just the last ".brule" is cut off, so "...brule" is listed as "..", while ".brule" would
    // leave an empty name and is skipped.
    for (const auto* name : { "Intro....brule", "Verse..Chorus.brule", "...brule", "A.BRULE", "b.Brule", "c.brule.bak", ".brule" })
        writePreset (name, "<BRULATOR/>");

    // Has the right extension but is not a regular file, so the list must leave it out.
    test::makeFifo ((folder.getFullPathName() + "/pipe.brule").toStdString());

    BrulatorProcessor processor;
    EXPECT_EQ (processor.getPresetManager().getUserPresets(), juce::StringArray ({ "..", "Intro...", "Verse..Chorus" }));

    ASSERT_TRUE (processor.getPresetManager().loadUserPreset ("Intro..."));
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), PresetManager::numFactoryPresets() + 1);
    EXPECT_FALSE (processor.getPresetManager().loadUserPreset ("A")) << "A.BRULE is not the preset A";
}

TEST_F (UserPresets, APipeInThePresetFolderIsNeitherWaitedOnNorReplaced)
{
    const auto pipe = (folder.getFullPathName() + "/Pipe.brule").toStdString();
    test::makeFifo (pipe);

    BrulatorProcessor processor;
    processor.getPresetManager().loadFactoryPreset (3);
    const auto before = snapshotOf (processor);

    // Opening a pipe to read normally waits until something opens the other end, which would hang
    // the caller. Load and save must both return false without such a wait.
    EXPECT_FALSE (test::blocksOnPipes ({ pipe }, [&]
    {
        EXPECT_FALSE (processor.getPresetManager().loadUserPreset ("Pipe"));
        EXPECT_FALSE (processor.getPresetManager().saveUserPreset ("Pipe"));
    }));

    EXPECT_EQ (snapshotOf (processor), before);
    // A save that renames a finished temporary file over the target would not block, yet it would
    // destroy the pipe. This check catches that case.
    EXPECT_TRUE (test::isFifo (pipe)) << "not replaced by a preset file";
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Pipe.brule" }));
}

TEST_F (UserPresets, DeleteRemovesOnlyListedPresetsThenLoadsTheFirstFactoryPreset)
{
    writePreset ("Keep.brule", "<BRULATOR/>");

    BrulatorProcessor processor;
    // This save scans the folder, so the list now holds "Gone" and "Keep", and "Gone" is current.
    // The next file must be written after it to stay unlisted.
    ASSERT_TRUE (processor.getPresetManager().saveUserPreset ("Gone"));
    writePreset ("Unlisted.brule", "<BRULATOR/>"); // appears only after the next scan
    setPlain (processor, params::rowBrule, 66.0f);
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };

    // The file exists, but deletion goes by the scanned list and not by the disk.
    EXPECT_FALSE (processor.getPresetManager().deleteUserPreset ("Unlisted"));
    EXPECT_FALSE (processor.getPresetManager().deleteUserPreset ("gone")) << "the list match is exact";
    EXPECT_EQ (changes, 0);

    ASSERT_TRUE (processor.getPresetManager().deleteUserPreset ("Gone"));
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Keep.brule", "Unlisted.brule" }));
    // "Unlisted" appears now because the successful delete scanned again.
    EXPECT_EQ (processor.getPresetManager().getUserPresets(), juce::StringArray ({ "Keep", "Unlisted" }));
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Off");
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), 0);
    EXPECT_PLAIN (processor, params::rowBrule, 0.0f);
    // Deleting also loads a factory preset, so the number of notifications is left open; at least
    // one must arrive.
    EXPECT_GE (changes, 1);

    // A listed name whose file went away meanwhile is not reported as deleted.
    folder.getChildFile ("Keep.brule").deleteFile();
    EXPECT_FALSE (processor.getPresetManager().deleteUserPreset ("Keep"));
}

TEST_F (UserPresets, FailedSaveChangesNothing)
{
    BrulatorProcessor processor;
    processor.getPresetManager().loadFactoryPreset (2);
    // A directory occupies the target path, so the name passes the check and the save fails only
    // at the file itself. The listing below also shows that no temporary file remains.
    ASSERT_TRUE (folder.getChildFile ("Taken.brule").createDirectory());
    const auto before = snapshotOf (processor);

    EXPECT_FALSE (processor.getPresetManager().saveUserPreset ("Taken"));
    EXPECT_EQ (snapshotOf (processor), before);
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Taken.brule" }));
}

TEST_F (UserPresets, NamesAreLimitedTo200BytesOfUtf8)
{
    const auto accented = juce::String::fromUTF8 ("\xc3\xa9"); // two bytes

    struct Case { juce::String name; bool valid; };
    // The limit counts bytes, not characters: 100 accented letters make exactly 200 bytes and
    // pass, while 199 plain letters plus one accented letter are 200 characters but 201 bytes and
    // fail.
    const Case cases[] {
        { repeated ("a", 200), true },
        { repeated ("a", 201), false },
        { repeated (accented, 100), true },
        { repeated (accented, 100) + "a", false },
        { repeated ("a", 199) + accented, false },
    };

    BrulatorProcessor processor;

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetManager::isValidPresetName (c.name), c.valid) << c.name.getNumBytesAsUTF8();
        EXPECT_EQ (processor.getPresetManager().saveUserPreset (c.name), c.valid) << c.name.getNumBytesAsUTF8();
    }

    EXPECT_EQ (filesInFolder().size(), 2);
}

TEST_F (UserPresets, OnlyTheListedCurrentUserPresetCanBeDeleted)
{
    BrulatorProcessor processor;
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.saveUserPreset ("Random"));
    // The second save makes "Mine" current. The list is now "Mine" at 25 and "Random" at 26.
    ASSERT_TRUE (presets.saveUserPreset ("Mine"));
    EXPECT_EQ (presets.deletableCurrentPreset(), "Mine");

    // A roll on a user preset keeps its index but names the unsaved "Random": a user preset of
    // that name must not go.
    presets.randomise();
    EXPECT_EQ (presets.getCurrentName(), "Random");
    // "Random" is listed, but the current index still belongs to "Mine". Name and index must point
    // at the same list entry before anything may be deleted.
    EXPECT_EQ (presets.deletableCurrentPreset(), juce::String());
    EXPECT_FALSE (presets.deleteUserPreset ("Random"));

    // Names a compare slot brings back: a listed name at another preset's index, a hostile name,
    // a name that is listed only in another case.
    struct Restored { juce::String name; int index; };
    // The last row pairs a listed name with index 3, which lies among the factory presets.
    const Restored restored[] {
        { "Random", presets.indexOfUserPreset ("Mine") },
        { "../Mine", presets.indexOfUserPreset ("Mine") },
        { "mine", presets.indexOfUserPreset ("Mine") },
        { "Mine", 3 },
    };

    for (const auto& r : restored)
    {
        // Sets name, index and dirty flag directly, without loading a preset, so the three can
        // contradict the list.
        presets.setCurrent ({ r.name, r.index, presets.isDirty() });
        EXPECT_EQ (presets.deletableCurrentPreset(), juce::String()) << r.name;
        EXPECT_FALSE (presets.deleteUserPreset (r.name)) << r.name;
    }

    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Mine.brule", "Random.brule" }));

    // The real current user preset, but its file went away meanwhile.
    presets.loadUserPreset ("Mine");
    folder.getChildFile ("Mine.brule").deleteFile();
    // Name and index agree here, so the missing file is what makes the preset undeletable.
    EXPECT_EQ (presets.deletableCurrentPreset(), juce::String());
    EXPECT_FALSE (presets.deleteUserPreset ("Mine"));

    // A real load brings name and index together, so the same name that was refused after the roll
    // can now be deleted.
    presets.loadUserPreset ("Random");
    EXPECT_EQ (presets.deletableCurrentPreset(), "Random");
    EXPECT_TRUE (presets.deleteUserPreset ("Random"));
    EXPECT_TRUE (filesInFolder().isEmpty());
}
