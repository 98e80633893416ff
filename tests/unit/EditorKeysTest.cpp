// The editor's own input: undo and redo from the keyboard, and the click on the update notice,
// which hands only validated https pages to the launcher.

#include "ControlTestSupport.h"
#include "EditorTestSupport.h"
#include "core/UpdateCheck.h"
#include "editor/BrowserLauncher.h"
#include "editor/ChassisPainter.h"
#include "ui/TrackedText.h"

#include <gtest/gtest.h>

namespace brulator
{
namespace
{
    using test::EditorFixture;

    /** Pretends the update check found a release, and puts the real result back afterwards. */
    struct FakeUpdate
    {
        // Saves the three fields before overwriting them, under the lock that belongs to them. The
        // instance is shared by the whole process, so one of these should live no longer than the
        // test that needs it.
        FakeUpdate (bool available, const juce::String& page)
        {
            auto& updates = UpdateCheck::getInstance();
            const juce::ScopedLock lock (updates.lock);
            saved = { updates.updateAvailable, updates.latestVersion, updates.pageUrl };
            updates.updateAvailable = available;
            updates.latestVersion = "9.9.9";
            updates.pageUrl = page;
        }

        // Runs even when an assertion leaves the test early, so a faked release cannot leak into
        // the next test.
        ~FakeUpdate()
        {
            auto& updates = UpdateCheck::getInstance();
            const juce::ScopedLock lock (updates.lock);
            updates.updateAvailable = saved.available;
            updates.latestVersion = saved.version;
            updates.pageUrl = saved.page;
        }

        // Filled by position in the constructor. Version and page are both strings, so swapping
        // them in one of the two places would still compile and restore them the wrong way round.
        struct { bool available; juce::String version, page; } saved;
    };

    /** An editor whose launcher only notes the pages it was given. */
    struct LaunchFixture : EditorFixture
    {
        // Builds the editor itself instead of calling open, because the launcher callback has to
        // be in the environment before construction. The scale is stored first for the same
        // reason.
        BrulatorEditor& openAt (float scale)
        {
            processor.getSession().setEditorScale (scale);
            auto e = environment();
            e.openPage = [this] (const juce::String& page) { launched.add (page); };
            editor = std::make_unique<BrulatorEditor> (processor, e);
            return *editor;
        }

        // Calls the editor's handler directly, so no child can take the click first. Positions are
        // in window pixels and not in canvas units.
        void clickAt (juce::Point<float> position) { editor->mouseUp (test::mouseAt (*editor, position)); }

        juce::StringArray launched;
    };

    const juce::ModifierKeys command { juce::ModifierKeys::commandModifier };
    const juce::ModifierKeys commandShift { juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier };
    const juce::ModifierKeys commandAlt { juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier };
    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

    /** One knob-like edit of the frequency, as its own undo step. */
    void editFrequency (BrulatorProcessor& processor, float hz)
    {
        auto& freq = *processor.getParameterState().getParameter ("freq");
        // A new transaction per edit keeps two edits from merging, so that one undo takes back
        // exactly one of them.
        processor.getUndoManager().beginNewTransaction ("Frequency");
        freq.beginChangeGesture();
        freq.setValueNotifyingHost (freq.convertTo0to1 (hz));
        freq.endChangeGesture();
    }

    // Reads the parameter and not the tree, so an edit that has not been flushed yet is already
    // visible.
    float frequency (BrulatorProcessor& processor)
    {
        auto& freq = *processor.getParameterState().getParameter ("freq");
        return freq.convertFrom0to1 (freq.getValue());
    }
} // namespace

TEST (EditorKeys, UndoAndRedoOnlyForTheirExactShortcuts)
{
    EditorFixture f;
    auto& editor = f.open();
    // Flushing before clearing leaves the history truly empty, which the next two checks rely on.
    f.processor.getParameterState().copyState();
    f.processor.getUndoManager().clearUndoHistory();

    // False tells JUCE that the key was not used, so it can travel on to the parent or the host.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('z', command, 0))) << "nothing to undo";
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('y', command, 0))) << "nothing to redo";

    editFrequency (f.processor, 2500.0f);   // not yet written into the parameter state's tree

    struct Case { const char* name; juce::KeyPress key; bool handled; float frequencyAfter; };
    // The rows share one editor and run in order, each starting from the state the last one left.
    // The first five must leave 2500 Hz alone, then undo returns to the default 1000 and redo to
    // 2500. The second pair repeats this with a capital Z. Moving a row changes what the later
    // ones should expect.
    const Case cases[] {
        { "plain Z", juce::KeyPress ('z'), false, 2500.0f },
        { "shift Z", juce::KeyPress ('Z', shift, 0), false, 2500.0f },
        { "command alt Z", juce::KeyPress ('z', commandAlt, 0), false, 2500.0f },
        { "command shift Y", juce::KeyPress ('y', commandShift, 0), false, 2500.0f },
        { "command X", juce::KeyPress ('x', command, 0), false, 2500.0f },
        { "command Z undoes", juce::KeyPress ('z', command, 0), true, 1000.0f },
        { "command Z with nothing left", juce::KeyPress ('z', command, 0), false, 1000.0f },
        { "command Y redoes", juce::KeyPress ('y', command, 0), true, 2500.0f },
        { "command Y with nothing left", juce::KeyPress ('y', command, 0), false, 2500.0f },
        { "capital Z undoes", juce::KeyPress ('Z', command, 0), true, 1000.0f },
        { "command shift Z redoes", juce::KeyPress ('Z', commandShift, 0), true, 2500.0f },
        { "command shift z with nothing to redo", juce::KeyPress ('z', commandShift, 0), false, 2500.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (editor.keyPressed (c.key), c.handled) << c.name;
        // The half hertz of tolerance absorbs rounding on the way through the 0 to 1 range.
        EXPECT_NEAR (frequency (f.processor), c.frequencyAfter, 0.5f) << c.name;
    }

    // The command key is Ctrl on Linux: a Ctrl+Z is the undo shortcut here.
    editFrequency (f.processor, 3000.0f);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0)));
    // One step back from 3000 is 2500 and not 1000, because the earlier edit had been redone.
    EXPECT_NEAR (frequency (f.processor), 2500.0f, 0.5f);
}

TEST (UpdateNotice, HitAreaAtScaleOneAndAHalf)
{
    LaunchFixture f;
    const FakeUpdate update (true, "https://kelvarn.com/vsts/brulator/");
    auto& editor = f.openAt (1.5f);
    // Exactly 1.5 times 1200 x 748, so the canvas has no offset in the window and the positions
    // below are plain multiples.
    ASSERT_EQ (f.size(), juce::Point<int> (1800, 1122));

    struct Case { float x, y; bool opens; };
    // The canvas area starts at 872, 54 and measures 308 x 24. Times 1.5 it spans 1308 to 1770
    // across and 81 to 117 down. Left and top edges belong to it, right and bottom edges do not:
    // 1769.9 opens the page and 1770 does not.
    const Case cases[] {
        { 1308.0f, 100.0f, true },    { 1307.9f, 100.0f, false }, { 1769.9f, 100.0f, true }, { 1770.0f, 100.0f, false },
        { 1500.0f, 81.0f, true },     { 1500.0f, 80.9f, false },  { 1500.0f, 116.9f, true }, { 1500.0f, 117.0f, false },
        { 1308.0f, 81.0f, true },     { 1000.0f, 100.0f, false },
    };

    for (const auto& c : cases)
    {
        f.launched.clear();
        f.clickAt ({ c.x, c.y });
        EXPECT_EQ (f.launched, c.opens ? juce::StringArray ("https://kelvarn.com/vsts/brulator/") : juce::StringArray())
            << c.x << ", " << c.y;
    }

    EXPECT_EQ (BrulatorEditor::noticeHitArea(), juce::Rectangle<float> (872.0f, 54.0f, 308.0f, 24.0f));

    // The header above and the LFO panel below take the clicks over their parts of that area.
    editor.setVisible (true);
    // The hit may be a button deep inside the panel, so descendants count as the panel too.
    const auto takenBy = [&] (int x, int y, const char* id)
    {
        auto* hit = editor.getComponentAt (x, y);
        auto& child = f.child (id);
        return hit == &child || child.isParentOf (hit);
    };

    EXPECT_TRUE (takenBy (1500, 86, "topNav"));
    EXPECT_TRUE (takenBy (1500, 114, "lfoPanel"));
    // In canvas units this is about y 66.7, in the gap between header and LFO panel. The canvas
    // lets the click through, and the editor gets it.
    EXPECT_EQ (editor.getComponentAt (1500, 100), &editor);
}

TEST (UpdateNotice, OpensOnlyAValidatedHttpsPage)
{
    // Only the first page may open. The others cover shell characters, spaces, a name in front of
    // the host, plain http, other schemes, a leading dash, a line break and an empty text.
    const juce::String pages[] {
        "https://kelvarn.com/vsts/brulator/",
        "https://kelvarn.com/\"; rm -rf ~; echo \"",
        "https://kelvarn.com/$(reboot)",
        "https://kelvarn.com/`id`",
        "https://kelvarn.com/a b",
        "https://evil.example.com@kelvarn.com/",
        "http://kelvarn.com/vsts/brulator/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "-https://kelvarn.com/",
        "https://kelvarn.com/\n--help",
        "",
    };

    for (const auto& page : pages)
    {
        LaunchFixture f;
        const FakeUpdate update (true, page);
        f.openAt (1.0f);
        // At scale 1 this point lies well inside the notice, 872 to 1180 across and 54 to 78 down,
        // so the page alone decides the outcome.
        f.clickAt ({ 1000.0f, 66.0f });
        EXPECT_EQ (f.launched.size(), page == pages[0] ? 1 : 0) << page;

        for (const auto& launched : f.launched)
            EXPECT_TRUE (UpdateCheck::isSafePageAddress (launched)) << launched;
    }

    // No flagged update: the click does nothing, whatever the page.
    LaunchFixture f;
    const FakeUpdate update (false, pages[0]);
    f.openAt (1.0f);
    f.clickAt ({ 1000.0f, 66.0f });
    EXPECT_TRUE (f.launched.isEmpty());

    // The launcher itself refuses what did not pass, whoever calls it.
    juce::StringArray started;
    // The callback takes the place of the real start, so the test sees whether the launcher would
    // have gone ahead. A refused page must return false and never reach it.
    BrowserLauncher launcher ([&] (const juce::String& page) { started.add (page); });
    EXPECT_FALSE (launcher.open (pages[1]));
    EXPECT_TRUE (launcher.open (pages[0]));
    EXPECT_EQ (started, juce::StringArray (pages[0]));
}

TEST (UpdateNotice, VersionTextIsBoundedToTheNotice)
{
    EXPECT_EQ (ChassisPainter::noticeText ("1.6.0"), "VERSION 1.6.0 AVAILABLE");

    // A version of exactly the maximum length still goes through whole, so shortening starts one
    // character later.
    const auto exact = juce::String::repeatedString ("9", ChassisPainter::maxNoticeVersionLength);
    EXPECT_EQ (ChassisPainter::noticeText (exact), "VERSION " + exact + " AVAILABLE");

    const auto text = ChassisPainter::noticeText (juce::String::repeatedString ("W", 5000));
    // The fixed words and their two spaces make 18 characters. The two dots therefore have to fit
    // within the version's maximum and may not be added on top.
    EXPECT_LE (text.length(), juce::String ("VERSION  AVAILABLE").length() + ChassisPainter::maxNoticeVersionLength);
    EXPECT_TRUE (text.endsWith (".. AVAILABLE"));
    // A count of characters does not bound the width, so the text is also measured, using a wide
    // letter as the hard case.
    EXPECT_LE (ui::trackedTextWidth (text, ui::TypeRole::micro), (float) ui::layout::main::updateNotice.getWidth());
}

} // namespace brulator

#if JUCE_LINUX
namespace brulator
{

TEST (BrowserLauncher, HandsTheAddressToXdgOpenAsItsOneArgumentWithoutAShell)
{
    // A stand-in xdg-open early on the search path notes the arguments it was started with.
    const auto folder = juce::File::createTempFile ("brulator-launch");
    // createTempFile only picks an unused name, so the folder still has to be made.
    ASSERT_TRUE (folder.createDirectory());
    const auto notes = folder.getChildFile ("arguments");
    const auto script = folder.getChildFile ("xdg-open");
    // The script writes the argument count and then each argument on its own line. It writes to a
    // .part file and renames it at the end, so the wait below never reads half a file. Plain line
    // feeds are requested because a carriage return after /bin/sh would keep the script from
    // starting.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + notes.getFullPathName() + ".part\"\n"
                                         "mv \"" + notes.getFullPathName() + ".part\" \"" + notes.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (folder.getFullPathName() + ":" + path).toRawUTF8(), 1);

    const juce::String page ("https://kelvarn.com/vsts/brulator/?from=1.5.4#notes");

    {
        BrowserLauncher launcher;
        // If a shell ever expanded this address, it would create the file named ran, whose absence
        // is checked at the end.
        EXPECT_FALSE (launcher.open ("https://kelvarn.com/$(touch " + folder.getFullPathName() + "/ran)"));
        ASSERT_TRUE (launcher.open (page));

        // The launched program runs on its own, so its notes may arrive late. The loop waits up to
        // 200 times 10 ms, about two seconds, and ends as soon as they appear.
        for (int i = 0; i < 200 && ! notes.existsAsFile(); ++i)
            juce::Thread::sleep (10);
    }

    setenv ("PATH", path.toRawUTF8(), 1);

    // The first line is the count, 1, and the second the page with its question mark and hash
    // intact. trimEnd removes the last line feed, which could otherwise add an empty line.
    EXPECT_EQ (juce::StringArray::fromLines (notes.loadFileAsString().trimEnd()), juce::StringArray (juce::String ("1"), page));
    EXPECT_FALSE (folder.getChildFile ("ran").exists());
    folder.deleteRecursively();
}

} // namespace brulator
#endif
