// The preset menu, save dialog, name warning and delete confirmation on a real (virtual) display:
// what each shows, what hostile names and keys do, and that nothing is left open, or calls back,
// once the header or the whole editor has gone.

#include "ControlTestSupport.h"
#include "ProcessorAccess.h"
#include "EditorTestSupport.h"
#include "StateTestSupport.h"
#include "TestEnvironment.h"
#include "editor/TopNav.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

namespace brulator
{
namespace
{
    using test::openMenuItems;
    using test::pumpMessages;

    // Looks only at the window's direct children and wants the exact text. Null means no button
    // matches, which click() turns into a failure.
    juce::TextButton* buttonOf (juce::AlertWindow& window, const juce::String& text)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    // Keeps the order in which the window holds its children, so comparing the result with a list
    // checks the buttons' order as well as their texts, and a surplus button fails too.
    juce::StringArray buttonTextsOf (juce::AlertWindow& window)
    {
        juce::StringArray texts;

        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());

        return texts;
    }

    /** Clicks a dialog's button the way the mouse does, and lets its callback run. */
    void click (juce::AlertWindow& window, const juce::String& text)
    {
        auto* button = buttonOf (window, text);
        // An ASSERT in a helper leaves only the helper: the test itself goes on after a failed
        // click, with the dialog as it was.
        ASSERT_NE (button, nullptr) << text;
        // triggerClick() only posts the click as a message. The button's action, and whatever it
        // opens or closes, happens while the messages are pumped, so tests ask the bar for its
        // dialog again afterwards.
        button->triggerClick();
        pumpMessages (60);
    }

    /** The message a window shows: it describes itself as its title, ". " and the message. */
    juce::String messageOf (juce::AlertWindow& window)
    {
        const auto description = window.getDescription();
        const auto prefix = window.getName() + ". ";
        EXPECT_TRUE (description.startsWith (prefix)) << description;
        // The title is part of the prefix because messages hold ". " themselves: in "SAVE PRESET.
        // Name it. Saving over..." the cut falls after "SAVE PRESET. " and the rest stays whole.
        // Without the prefix in the description the result would be an empty string.
        return description.fromFirstOccurrenceOf (prefix, false, false);
    }

    /** Types text as the keyboard does, into whatever has the window's keyboard focus. */
    void typeInto (juce::AlertWindow& window, const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            window.getPeer()->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        }
    }

    /** A key as the window's own handler takes it (AlertWindow's override is not public). */
    bool keyTo (juce::Component& window, const juce::KeyPress& key) { return window.keyPressed (key); }

    /** Opens the bar's preset menu and returns its items once they show. A menu closes at once
        when another process on the display takes the focus (the tests run side by side), so it
        is opened again until it stays. */
    std::vector<juce::AccessibilityHandler*> showMenu (ui::TopNav& nav)
    {
        // Up to 50 openings, each given ten short rounds of messages to show its items. The
        // returned handlers belong to the menu's own items, so they are of use only while it is
        // open.
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            nav.showPresetMenu();

            for (int wait = 0; wait < 10; ++wait)
            {
                pumpMessages (5);

                if (auto items = openMenuItems(); ! items.empty())
                    return items;
            }

            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessages (5);
        }

        return {};
    }

    // Lists everything directly in the folder, whatever its extension and including subfolders, so
    // a stray file shows up in the comparisons as well. A folder that does not exist gives an
    // empty list.
    juce::StringArray presetFiles()
    {
        juce::StringArray names;

        for (const auto& file : PresetManager::getPresetDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());

        names.sort (true);
        return names;
    }

    /** A header bar in a window of its own, over an empty preset folder. */
    class PresetDialogs : public testing::Test
    {
    protected:
        // The window must have its size before the bar copies it, and must be on the desktop for
        // the bar to have a place on the screen. The menu position test counts on the left edge at
        // 50.
        void SetUp() override
        {
            PresetManager::getPresetDirectory().deleteRecursively();
            window.setBounds (50, 50, 1200, 58);
            nav = std::make_unique<ui::TopNav> (f.context, f.processor);
            nav->setBounds (window.getLocalBounds());
            window.addAndMakeVisible (*nav);
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
        }

        // The bar goes first and explicitly, because the check is that its going leaves no modal
        // window behind. The members' own destruction would come too late for that.
        void TearDown() override
        {
            nav.reset();
            pumpMessages (20);
            EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
            PresetManager::getPresetDirectory().deleteRecursively();
        }

        juce::AlertWindow& openDialog()
        {
            auto* dialog = nav->getOpenDialog();
            EXPECT_NE (dialog, nullptr);
            EXPECT_TRUE (dialog != nullptr && dialog->isCurrentlyModal (false));
            return *dialog;
        }

        // Runs the whole path from prompt to pressed SAVE. Afterwards no dialog is open if the
        // name was saved or blank, and the warning is open if it was refused. Text set this way is
        // not cut to the length limit as typed text is, so an over-long name can reach the
        // warning.
        void saveAs (const juce::String& typed)
        {
            nav->promptToSavePreset();
            auto& dialog = openDialog();
            dialog.getTextEditor ("name")->setText (typed, false);
            click (dialog, "SAVE");
        }

        juce::String label() { return dynamic_cast<ui::GlassButton*> (nav->findChildWithID ("presetName"))->getLabel(); }
        PresetManager& presets() { return f.processor.getPresetManager(); }

        // The bar is built on f's context and processor and sits in window, so it is declared last
        // and destroyed first.
        test::ControlFixture f;
        juce::Component window;
        std::unique_ptr<ui::TopNav> nav;
    };
} // namespace

TEST_F (PresetDialogs, SaveDialogStartsFromTheCurrentNameAndSavesTheTrimmedOne)
{
    presets().loadFactoryPreset (2);
    nav->promptToSavePreset();
    auto& dialog = openDialog();

    EXPECT_EQ (dialog.getName(), "SAVE PRESET");
    EXPECT_EQ (messageOf (dialog), "Name it. Saving over an existing name replaces it.");
    EXPECT_EQ (dialog.getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (dialog.getTextEditorContents ("name"), PresetManager::getFactoryPresets()[2].name);
    EXPECT_EQ (buttonTextsOf (dialog), juce::StringArray ("SAVE", "CANCEL"));

    dialog.getTextEditor ("name")->setText ("  My Take  ", false);
    click (dialog, "SAVE");

    EXPECT_EQ (nav->getOpenDialog(), nullptr);
    EXPECT_EQ (presetFiles(), juce::StringArray ("My Take.brule"));
    EXPECT_EQ (label(), "My Take");
    EXPECT_EQ (presets().getUserPresets(), juce::StringArray ("My Take"));
}

TEST_F (PresetDialogs, SavingOverANameReplacesItAndClearsTheMark)
{
    saveAs ("Keep");
    // The roll changes the current name to "Random" and marks it, so the second save has something
    // to clear. Without it the last expectations would hold even if that save did nothing.
    dynamic_cast<ui::GlassButton*> (nav->findChildWithID ("roll"))->fire();
    EXPECT_EQ (label(), "Random *");

    saveAs ("Keep");
    EXPECT_EQ (presetFiles(), juce::StringArray ("Keep.brule"));
    EXPECT_EQ (presets().getUserPresets().size(), 1);
    EXPECT_EQ (label(), "Keep");
    EXPECT_FALSE (presets().isDirty());
    EXPECT_EQ (presets().getCurrentIndex(), PresetManager::numFactoryPresets());
}

TEST_F (PresetDialogs, HostileNamesShowTheWarningAndWriteNothing)
{
    const juce::String reserved = "A preset name cannot contain  / : * ? \" < > or |.";
    // fromUTF8() is needed for the names below with bytes above 127, as juce::String's plain char*
    // constructor expects ASCII.
    const auto text = [] (const char* utf8) { return juce::String::fromUTF8 (utf8); };

    // Pairs each name with the exact message it must bring. "../up" is refused for its slash, not
    // its dots: names made of dots are saved in a later test. The last name is one byte over the
    // limit, 201 where 200 are allowed.
    const std::pair<juce::String, juce::String> cases[] {
        { "a/b", reserved }, { "a:b", reserved }, { "star*", reserved }, { "what?", reserved },
        { "say \"hi\"", reserved }, { "<tag>", reserved }, { "pipe|", reserved }, { "../up", reserved },
        { "back\\slash", "A preset name cannot contain a backslash (\\)." },
        { "~home", "A preset name cannot start with ~." },
        { "tab\there", "A preset name cannot contain control characters, such as tabs or line breaks." },
        { "C1" + juce::String::charToString (0x85), "A preset name cannot contain control characters, such as tabs or line breaks." },
        { text ("evil\xe2\x80\xaetxt"), "A preset name cannot contain characters that change the direction of the text." },
        { text ("\xc2\xa0\xe2\x80\x8b\xef\xbb\xbf"), "A preset name needs at least one visible character." },
        { test::repeated ("x", PresetManager::maxNameBytes + 1),
          "A preset name can be at most 200 bytes long: letters with accents and other symbols take two to four bytes each." },
    };

    for (const auto& [name, message] : cases)
    {
        saveAs (name);
        auto* warning = nav->getOpenDialog();
        ASSERT_NE (warning, nullptr) << name;
        EXPECT_EQ (warning->getName(), "THAT NAME WILL NOT WORK") << name;
        EXPECT_EQ (messageOf (*warning), message) << name;
        EXPECT_EQ (warning->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (buttonTextsOf (*warning), juce::StringArray ("OK"));
        click (*warning, "OK");
        EXPECT_EQ (nav->getOpenDialog(), nullptr) << "the save dialog does not come back";
    }

    // Empty and blank names, and a cancelled dialog, do nothing at all.
    for (const auto& name : { juce::String(), juce::String ("   \t ") })
    {
        // A blank name just ends the dialog. The tab in the second one must not bring the
        // control-character warning that the tab inside "tab\there" does.
        saveAs (name);
        EXPECT_EQ (nav->getOpenDialog(), nullptr);
    }

    nav->promptToSavePreset();
    openDialog().getTextEditor ("name")->setText ("Never", false);
    click (openDialog(), "CANCEL");

    nav->promptToSavePreset();
    openDialog().getTextEditor ("name")->setText ("Never either", false);
    EXPECT_TRUE (keyTo (openDialog(), juce::KeyPress (juce::KeyPress::escapeKey)));
    pumpMessages (60);

    EXPECT_EQ (nav->getOpenDialog(), nullptr);
    EXPECT_TRUE (presetFiles().isEmpty());
    EXPECT_EQ (label(), "Init");
}

TEST_F (PresetDialogs, TypingReplacesTheSelectedNameAndReturnSavesWhatWasTyped)
{
    saveAs ("My Crunch");
    const auto original = PresetManager::getPresetFile ("My Crunch").loadFileAsString();
    // Makes the current state differ from what was just saved. Otherwise saving over "My Crunch"
    // by mistake would write the same text, and the comparison with the original could not tell.
    f.setFromHost (params::rowBrule, 90.0f);

    nav->promptToSavePreset();
    auto& dialog = openDialog();
    pumpMessages (20);

    // Another test on the same display may hold the focus when the dialog opens; the field
    // takes it whenever the window gets it.
    for (int attempt = 0; attempt < 100 && ! dialog.getPeer()->isFocused(); ++attempt)
    {
        dialog.getPeer()->grabFocus();
        pumpMessages (20);
    }

    auto* field = dialog.getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << "the name field, not a button";
    // The whole name is selected, from 0 to its length, so the first typed character replaces it.
    // Otherwise the typing would be added to the old name.
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars()));

    typeInto (dialog, "My Crunch Hot");
    EXPECT_EQ (field->getText(), "My Crunch Hot");
    dialog.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (60);

    EXPECT_EQ (nav->getOpenDialog(), nullptr);
    // A space sorts before a dot, which puts "My Crunch Hot.brule" ahead of "My Crunch.brule".
    EXPECT_EQ (presetFiles(), juce::StringArray ("My Crunch Hot.brule", "My Crunch.brule"));
    EXPECT_EQ (PresetManager::getPresetFile ("My Crunch").loadFileAsString(), original) << "not overwritten";
    EXPECT_EQ (label(), "My Crunch Hot");
}

TEST_F (PresetDialogs, TheFieldHoldsAsManyBytesAsANameMayHave)
{
    const auto accented = juce::String::fromUTF8 ("\xc3\xa9");   // two bytes

    nav->promptToSavePreset();
    auto& dialog = openDialog();
    pumpMessages (20);   // the field's own notice of its first text, before anything is typed
    auto* field = dialog.getTextEditor ("name");
    field->selectAll();
    field->insertTextAtCaret (test::repeated (accented, 150));
    // 150 letters of two bytes are 300 bytes; the field keeps what fits in 200, which is 100
    // letters.
    EXPECT_EQ (field->getText(), test::repeated (accented, 100));

    // Typed on, and pasted over a selection: still counted in bytes.
    field->insertTextAtCaret ("a");
    // The field was already full at 200 bytes, so the single "a" is dropped and the count stays.
    EXPECT_EQ ((int) field->getText().getNumBytesAsUTF8(), PresetManager::maxNameBytes);
    // Replacing three letters frees 6 bytes: 194 remain, so of the eight pasted characters only
    // "abcdef" goes in, and 97 two-byte letters follow it, 200 bytes again.
    field->setHighlightedRegion ({ 0, 3 });
    field->insertTextAtCaret ("abcdefgh");
    EXPECT_EQ (field->getText(), "abcdef" + test::repeated (accented, 97));

    click (dialog, "SAVE");
    EXPECT_EQ (nav->getOpenDialog(), nullptr) << "no warning: the name fits";
    EXPECT_EQ (presets().getUserPresets(), juce::StringArray ("abcdef" + test::repeated (accented, 97)));
}

TEST_F (PresetDialogs, NamesWithDotsAreSavedAndListed)
{
    // The extension is added to the whole name, so "Intro..." becomes "Intro....brule" and ".."
    // becomes the ordinary file "...brule". Listing must take off just that extension and leave
    // the name's own dots, or the names would not come back as typed.
    for (const auto* name : { "Intro...", "Verse..Chorus", ".." })
    {
        saveAs (name);
        EXPECT_EQ (nav->getOpenDialog(), nullptr) << name;
        EXPECT_EQ (label(), name);
    }

    EXPECT_EQ (presetFiles(), juce::StringArray ("...brule", "Intro....brule", "Verse..Chorus.brule"));
    EXPECT_EQ (presets().getUserPresets(), juce::StringArray ("..", "Intro...", "Verse..Chorus"));
}

TEST_F (PresetDialogs, KeysNeverConfirmADeleteOnlyAClickOnDeleteDoes)
{
    saveAs ("Doomed");
    ASSERT_EQ (presetFiles(), juce::StringArray ("Doomed.brule"));

    nav->promptToDeletePreset();
    auto* dialog = &openDialog();
    EXPECT_EQ (dialog->getName(), "DELETE PRESET");
    EXPECT_EQ (ui::TopNav::deleteQuestion ("Doomed"), "Delete \"Doomed\"? This cannot be undone.");
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (buttonTextsOf (*dialog), juce::StringArray ("DELETE", "CANCEL"));

    auto* deleteButton = buttonOf (*dialog, "DELETE");
    // A button that never takes the focus cannot be pressed by a Return meant for the focused
    // part. The loop below adds that none of the likely keys is registered as its shortcut.
    EXPECT_FALSE (deleteButton->getWantsKeyboardFocus());

    for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress ('d'), juce::KeyPress ('D'),
                             juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress (juce::KeyPress::escapeKey) })
        EXPECT_FALSE (deleteButton->isRegisteredForShortcut (key)) << key.getTextDescription();

    // Letters reach nothing; Return and Escape cancel, whichever part of the box has the focus.
    EXPECT_FALSE (keyTo (*dialog, juce::KeyPress ('d')));
    pumpMessages (60);
    ASSERT_EQ (nav->getOpenDialog(), dialog);

    for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey) })
    {
        // Each key is tried straight on the box's own handler and through its peer, where the
        // focused part gets it first. On the very first pass the box from the letter check is
        // still open when the prompt is called again.
        for (const auto throughPeer : { false, true })
        {
            nav->promptToDeletePreset();
            dialog = &openDialog();

            if (throughPeer)
                dialog->getPeer()->handleKeyPress (key);
            else
                keyTo (*dialog, key);

            pumpMessages (60);
            EXPECT_EQ (nav->getOpenDialog(), nullptr) << key.getTextDescription();
            EXPECT_EQ (presetFiles(), juce::StringArray ("Doomed.brule")) << key.getTextDescription();
        }
    }

    nav->promptToDeletePreset();
    click (openDialog(), "DELETE");
    EXPECT_TRUE (presetFiles().isEmpty());
    EXPECT_TRUE (presets().getUserPresets().isEmpty());
    // Deleting the current preset must not leave the bar on an index that is gone, so it falls
    // back to the first factory preset.
    EXPECT_EQ (presets().getCurrentIndex(), 0);
    EXPECT_EQ (label(), PresetManager::getFactoryPresets()[0].name);
}

TEST_F (PresetDialogs, NoConfirmationForARollOrANameASlotBroughtBack)
{
    // Sets up a clash: after the roll the current name is "Random", which is also a saved file,
    // while the index is still that of "Mine". Name and index must agree before anything is
    // offered for deletion.
    saveAs ("Random");
    saveAs ("Mine");
    dynamic_cast<ui::GlassButton*> (nav->findChildWithID ("roll"))->fire();

    nav->promptToDeletePreset();
    EXPECT_EQ (nav->getOpenDialog(), nullptr) << "\"Random\" on Mine's index";

    // This index is the first user preset's place, but the name does not match the one listed
    // there, "Mine", so no box opens.
    presets().setCurrent ({ "../Mine", PresetManager::numFactoryPresets(), presets().isDirty() });
    nav->promptToDeletePreset();
    EXPECT_EQ (nav->getOpenDialog(), nullptr);

    // A box that was open while the preset changed deletes nothing once confirmed.
    presets().loadUserPreset ("Mine");
    nav->promptToDeletePreset();
    auto& dialog = openDialog();
    // The question was about "Mine", which is no longer current when DELETE is clicked, so both
    // files must stay.
    presets().loadFactoryPreset (3);
    click (dialog, "DELETE");

    EXPECT_EQ (presetFiles(), juce::StringArray ("Mine.brule", "Random.brule"));
}

TEST_F (PresetDialogs, TheMenuOpensUnderTheNameButtonsBody)
{
    auto items = showMenu (*nav);
    ASSERT_FALSE (items.empty());
    const auto menu = items.front()->getComponent().getTopLevelComponent()->getScreenBounds();

    // The body is 220 wide, centred in the 344-wide button.
    const auto& button = *nav->findChildWithID ("presetName");
    const auto body = button.localAreaToGlobal (button.getLocalBounds().withSizeKeepingCentre (220, 28));
    // The window is at 50, the button 324 from the bar's left edge, and its body (344 - 220) / 2 =
    // 62 further in: 436 on the screen.
    EXPECT_EQ (body.getX(), 50 + 324 + 62);
    EXPECT_NEAR (menu.getX(), body.getX(), 2);
    EXPECT_NEAR (menu.getY(), body.getBottom(), 2);

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (20);
}

TEST_F (PresetDialogs, TheRealMenuOpensTheSaveDialogAndGoesWithTheBar)
{
    auto items = showMenu (*nav);
    juce::AccessibilityHandler* saveItem = nullptr;

    for (auto* item : items)
        if (item->getTitle() == "SAVE AS...")
            saveItem = item;

    ASSERT_NE (saveItem, nullptr);
    // Pressing through the accessibility action chooses the item without needing a mouse position;
    // the menu's result reaches the bar as the messages run.
    saveItem->getActions().invoke (juce::AccessibilityActionType::press);
    pumpMessages (60);
    ASSERT_NE (nav->getOpenDialog(), nullptr);
    EXPECT_EQ (nav->getOpenDialog()->getName(), "SAVE PRESET");
    click (*nav->getOpenDialog(), "CANCEL");

    // The bar goes while its menu is open: the menu closes and its result reaches nothing.
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    ASSERT_FALSE (showMenu (*nav).empty());
    // Counting desktop windows below, as well as items, shows that the menu's own window went with
    // the bar.
    nav.reset();
    pumpMessages (60);
    EXPECT_TRUE (openMenuItems().empty());
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
    EXPECT_EQ (presets().getCurrentName(), "Init");
}

TEST (PresetDialogsAndTheEditor, ClosingTheEditorClosesWhateverTheHeaderHasOpen)
{
    PresetManager::getPresetDirectory().deleteRecursively();

    enum class Open { saveDialog, deleteBox, warning, menu };

    for (const auto open : { Open::saveDialog, Open::deleteBox, Open::warning, Open::menu })
    {
        test::EditorFixture f;
        ASSERT_TRUE (f.processor.getPresetManager().saveUserPreset ("Kept"));
        // Counted before the editor opens. The editor's own window makes it one more, so a count
        // above windowsBefore + 1 proves that the dialog or menu has a window too. After closing,
        // the count must be back to this number.
        const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();

        auto& editor = f.open();
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);
        auto& nav = dynamic_cast<ui::TopNav&> (f.child ("topNav"));

        switch (open)
        {
            case Open::saveDialog: nav.promptToSavePreset(); break;
            case Open::deleteBox:  nav.promptToDeletePreset(); break;
            case Open::menu:       ASSERT_FALSE (showMenu (nav).empty()); break;
            case Open::warning:
                nav.promptToSavePreset();
                // A slash in the name turns the save into the warning, which takes the save
                // dialog's place.
                nav.getOpenDialog()->getTextEditor ("name")->setText ("no/slashes", false);
                click (*nav.getOpenDialog(), "SAVE");
                ASSERT_EQ (nav.getOpenDialog()->getName(), "THAT NAME WILL NOT WORK");
                break;
        }

        ASSERT_GT (juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1) << (int) open;

        f.close();
        pumpMessages (60);

        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << (int) open;
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << (int) open;
        EXPECT_EQ (presetFiles(), juce::StringArray ("Kept.brule")) << (int) open;

        // Preset changes after the editor has gone reach no bar.
        f.processor.setCurrentProgram (3);
        // Gives a notice still meant for the destroyed bar the chance to arrive while the test is
        // running.
        pumpMessages (20);
    }

    PresetManager::getPresetDirectory().deleteRecursively();
}

} // namespace brulator
