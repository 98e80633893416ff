// The header bar without a display: its buttons, preset stepping, A/B compare and COPY, the
// roll, the callbacks to the editor, the preset menu built and walked item by item, the name
// label and the wordmark.

#include "ControlTestSupport.h"
#include "ProcessorAccess.h"
#include "EditorTestSupport.h"
#include "StateTestSupport.h"
#include "TestEnvironment.h"
#include "editor/TopNav.h"
#include "ui/AssetCache.h"
#include "ui/Layout.h"
#include "ui/TrackedText.h"

#include <gtest/gtest.h>

namespace brulator
{
namespace
{
    namespace layout = ui::layout;
    using test::clickAt;

    /** A header bar on a fresh processor, over a preset folder of its own. */
    class TopNavTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The folder is emptied before and after, so presets left by an aborted run cannot
            // enter the list or shift its indices.
            PresetManager::getPresetDirectory().deleteRecursively();
            nav = std::make_unique<ui::TopNav> (f.context, f.processor);
            nav->setBounds (layout::header);
        }

        void TearDown() override
        {
            // The bar goes first because it holds references to the processor and context in `f`.
            nav.reset();
            PresetManager::getPresetDirectory().deleteRecursively();
        }

        ui::GlassButton& button (const char* id)
        {
            auto* found = dynamic_cast<ui::GlassButton*> (nav->findChildWithID (id));
            // An expectation and not an assertion, because gtest's ASSERT macros need a function
            // that returns void.
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        void press (const char* id) { clickAt (button (id), { 22.0f, 22.0f }); }

        // Repeats the order in which JUCE delivers a double-click: a first click, a second with a
        // click count of 2, then mouseDoubleClick. The button therefore acts on both clicks before
        // the double-click itself arrives.
        void doubleClick (const char* id)
        {
            auto& b = button (id);
            clickAt (b, { 22.0f, 22.0f });
            clickAt (b, { 22.0f, 22.0f }, test::left, 2);
            b.mouseDoubleClick (test::mouseAt (b, { 22.0f, 22.0f }, test::left, 2));
        }

        // Reads what the button shows, so a test that compares it also proves that the bar was
        // refreshed and not just the preset manager.
        juce::String label() { return button ("presetName").getLabel(); }
        PresetManager& presets() { return f.processor.getPresetManager(); }

        // The preset saved last becomes the current one, so the order of the names matters. The
        // list itself is sorted by name, not by time of saving.
        void saveUserPresets (std::initializer_list<const char*> names)
        {
            for (const auto* name : names)
                ASSERT_TRUE (presets().saveUserPreset (name));
        }

        // Declared before `nav` so that it is destroyed after it.
        test::ControlFixture f;
        std::unique_ptr<ui::TopNav> nav;
    };

    struct MenuEntry
    {
        juce::String path;   // submenu titles and the item's text, joined by " > "
        int id;
        bool ticked;
    };

    /** Every item of the menu, submenus walked depth first; separators as "-". */
    void walk (const juce::PopupMenu& menu, const juce::String& prefix, std::vector<MenuEntry>& out)
    {
        // The iterator stays on one level by default, hence the recursion, which also lets the
        // submenu titles build up the prefix. A submenu adds its items to the list but no entry
        // for itself: MINE inside YOURS becomes "YOURS > MINE".
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                out.push_back ({ prefix + "-", 0, false });
            else if (item.subMenu != nullptr)
                walk (*item.subMenu, prefix + item.text + " > ", out);
            else
            {
                EXPECT_TRUE (item.isEnabled) << item.text;
                out.push_back ({ prefix + item.text, item.itemID, item.isTicked });
            }
        }
    }

    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;
        walk (menu, {}, entries);
        return entries;
    }

    // Keeps the order and length of the entries, so an index found in the paths can be used on the
    // entries as well.
    juce::StringArray pathsOf (const std::vector<MenuEntry>& entries)
    {
        juce::StringArray paths;

        for (const auto& e : entries)
            paths.add (e.path);

        return paths;
    }

    juce::StringArray tickedOf (const std::vector<MenuEntry>& entries)
    {
        juce::StringArray ticked;

        for (const auto& e : entries)
            if (e.ticked)
                ticked.add (e.path);

        return ticked;
    }
} // namespace

TEST_F (TopNavTest, NineButtonsWithTheirPlacesLooksAndTooltips)
{
    struct Row { const char* id; juce::Rectangle<int> bounds; const char* label; bool icon; bool toggle; const char* tooltip; };
    const Row rows[] {
        { "previous", layout::head::presetPrev, "<", false, false, "Previous preset" },
        { "presetName", layout::head::presetName, "Init", false, false, "Browse presets" },
        { "next", layout::head::presetNext, ">", false, false, "Next preset" },
        { "compareA", layout::head::compareA, "A", false, false, "Recall slot A. Double-click to reset it to defaults." },
        { "compareB", layout::head::compareB, "B", false, false, "Recall slot B. Double-click to reset it to defaults." },
        { "copy", layout::head::copy, "COPY", false, false, "Copy the active slot to the other one" },
        { "roll", layout::head::roll, "RANDOMIZE", true, false,
          "Randomize the patch. Low Cut, Output and Auto Gain are left where you put them." },
        { "simpleMode", layout::head::simpleMode, "", true, true,
          "Simple mode: the one knob and the frequency it boosts, and nothing else." },
        { "settings", layout::head::settings, "", true, false, "Settings" },
    };

    // Catches a child that the table does not know, which the loop over the rows would miss.
    ASSERT_EQ (nav->getNumChildComponents(), 9);

    for (const auto& row : rows)
    {
        auto& b = button (row.id);
        EXPECT_EQ (b.getBounds(), row.bounds) << row.id;
        EXPECT_EQ (b.getLabel(), row.label) << row.id;
        EXPECT_EQ (b.hasIcon(), row.icon) << row.id;
        EXPECT_EQ (b.toggleMode, row.toggle) << row.id;
        EXPECT_EQ (b.getTooltip(), row.tooltip) << row.id;
        EXPECT_EQ (b.showIndicator, juce::String (row.id).startsWith ("compare")) << row.id;
        EXPECT_TRUE (b.isVisible()) << row.id;
    }

    EXPECT_EQ (button ("roll").accent, 1);
    EXPECT_TRUE (button ("roll").emphasis);
    EXPECT_TRUE (button ("simpleMode").quiet);
    EXPECT_TRUE (button ("compareA").isActive());
    EXPECT_FALSE (button ("compareB").isActive());
}

TEST_F (TopNavTest, StepsThroughOneRingOfFactoryThenUserPresets)
{
    const auto factoryCount = PresetManager::numFactoryPresets();
    const auto& factory = PresetManager::getFactoryPresets();

    presets().loadFactoryPreset (factoryCount - 1);
    press ("next");
    // Without user presets the ring closes on the factory list alone, from the last preset
    // straight to index 0.
    EXPECT_EQ (presets().getCurrentIndex(), 0);
    EXPECT_EQ (label(), factory[0].name);
    press ("previous");
    EXPECT_EQ (presets().getCurrentIndex(), factoryCount - 1);
    EXPECT_EQ (label(), factory[(size_t) factoryCount - 1].name);

    saveUserPresets ({ "take 2", "Alpha" });   // listed Alpha, take 2
    // Saving made "Alpha" current, so the walk has to be set back to the last factory preset.
    presets().loadFactoryPreset (factoryCount - 1);

    press ("next");
    EXPECT_EQ (presets().getCurrentName(), "Alpha");
    // User presets continue the factory indices: the first of them has the index `factoryCount`,
    // the second `factoryCount` + 1.
    EXPECT_EQ (presets().getCurrentIndex(), factoryCount);
    press ("next");
    EXPECT_EQ (label(), "take 2");
    press ("next");
    EXPECT_EQ (presets().getCurrentIndex(), 0) << "after the last user preset comes the first factory preset";
    press ("previous");
    EXPECT_EQ (label(), "take 2") << "and before the first factory preset the last user preset";
}

TEST_F (TopNavTest, StepsPastUserPresetsThatCannotBeLoaded)
{
    const auto factoryCount = PresetManager::numFactoryPresets();
    saveUserPresets ({ "Alpha", "Broken", "Gone", "Omega" });
    // Both files are changed behind the manager's back, so their names stay in the list and
    // stepping meets them: one holds cut-off XML, the other no longer exists.
    PresetManager::getPresetDirectory().getChildFile ("Broken.brule").replaceWithText ("<BRULATOR><PARAM");
    PresetManager::getPresetDirectory().getChildFile ("Gone.brule").deleteFile();   // still listed

    presets().loadUserPreset ("Alpha");
    press ("next");
    EXPECT_EQ (presets().getCurrentName(), "Omega") << "past both, not stuck on the first";
    press ("previous");
    EXPECT_EQ (presets().getCurrentName(), "Alpha");

    // With no user preset left that loads, a step lands on a factory preset.
    PresetManager::getPresetDirectory().getChildFile ("Alpha.brule").deleteFile();
    PresetManager::getPresetDirectory().getChildFile ("Omega.brule").deleteFile();
    presets().loadFactoryPreset (factoryCount - 1);
    press ("next");
    // All four listed user presets now fail to load. The step must run past them to the first
    // factory preset, and the step back must do the same in the other direction without circling
    // forever.
    EXPECT_EQ (presets().getCurrentIndex(), 0);
    press ("previous");
    EXPECT_EQ (presets().getCurrentIndex(), factoryCount - 1);
    EXPECT_EQ (label(), PresetManager::getFactoryPresets()[(size_t) factoryCount - 1].name);
}

TEST_F (TopNavTest, RollShowsTheDirtyMarkAndSteppingGoesOnFromTheIndexBefore)
{
    const auto& factory = PresetManager::getFactoryPresets();
    presets().loadFactoryPreset (5);

    press ("roll");
    EXPECT_EQ (label(), "Random *");
    // A roll changes the name but not the index, which is why the next step leads to 6 and not to
    // the start of the list.
    EXPECT_EQ (presets().getCurrentIndex(), 5);

    press ("next");
    EXPECT_EQ (presets().getCurrentIndex(), 6);
    EXPECT_EQ (label(), factory[6].name) << "the mark goes with the next load";

    // Two rolls from the bar's own generator give different patches.
    press ("roll");
    const auto first = f.plain (params::rowFreq);
    press ("roll");
    EXPECT_NE (f.plain (params::rowFreq), first);
}

TEST_F (TopNavTest, CompareSlotsRoundTripThroughTheButtons)
{
    presets().loadFactoryPreset (3);
    // Taken before the switch, to show later that leaving A stored its live value.
    const auto presetBrule = f.plain (params::rowBrule);

    // B was filled with the initial state and carries no preset identity.
    press ("compareB");
    EXPECT_TRUE (button ("compareB").isActive());
    EXPECT_FALSE (button ("compareA").isActive());
    // This row distinguishes the two slots: B still has the default, A has what preset 3 set.
    EXPECT_NEAR (f.plain (params::rowBrule), test::defaultOf (f.processor, params::rowBrule), 1.0e-3f);
    EXPECT_EQ (label(), PresetManager::getFactoryPresets()[3].name) << "the initial slot has no preset name";

    f.setFromHost (params::rowBrule, 77.0f);
    // Changing slots first saves the live state into the slot being left, here 77 into B, and then
    // recalls the other.
    press ("compareA");
    EXPECT_TRUE (button ("compareA").isActive());
    EXPECT_NEAR (f.plain (params::rowBrule), presetBrule, 1.0e-3f);
    EXPECT_EQ (label(), PresetManager::getFactoryPresets()[3].name);

    press ("compareB");
    EXPECT_NEAR (f.plain (params::rowBrule), 77.0f, 1.0e-3f) << "B kept what was live when A was recalled";

    // A double-click resets the slot it lands on: both clicks recall first.
    doubleClick ("compareA");
    EXPECT_TRUE (button ("compareA").isActive());
    EXPECT_EQ (label(), "Init");
    EXPECT_NEAR (f.plain (params::rowBrule), test::defaultOf (f.processor, params::rowBrule), 1.0e-3f);
    EXPECT_EQ (f.processor.getSession().getSlot (0)["presetName"].toString(), "Init");
    // The first click of the double-click left B and saved it, so 77 must be in B's stored state
    // although A was reset. Slot 0 is A and slot 1 is B.
    EXPECT_NEAR ((float) f.processor.getSession().getSlot (1).getChildWithProperty ("id", "brule")["value"], 77.0f, 1.0e-3f);
}

TEST_F (TopNavTest, CopyFillsBothSlotsWithIndependentCopiesOfTheLiveState)
{
    press ("compareB");
    f.setFromHost (params::rowSnap, 12.0f);
    press ("copy");

    EXPECT_TRUE (button ("compareB").isActive()) << "the active slot stays";
    auto& session = f.processor.getSession();
    // Looks the slot up again on each call, so it reads the stored state of that moment and not an
    // earlier one.
    const auto snapIn = [&] (int slot) { return (float) session.getSlot (slot).getChildWithProperty ("id", "snap")["value"]; };
    EXPECT_NEAR (snapIn (0), 12.0f, 1.0e-3f);
    EXPECT_NEAR (snapIn (1), 12.0f, 1.0e-3f);

    // Changes the live value after the copy. If both slots held the same ValueTree, which is
    // shared by reference, saving 80 into B would change A too, and recalling A would not give 12.
    f.setFromHost (params::rowSnap, 80.0f);
    press ("compareA");
    EXPECT_NEAR (f.plain (params::rowSnap), 12.0f, 1.0e-3f);
    EXPECT_NEAR (snapIn (1), 80.0f, 1.0e-3f) << "leaving B saved the live state into B only";
}

TEST_F (TopNavTest, SimpleModeAndSettingsReachTheEditorThroughTheCallbacks)
{
    juce::Array<bool> modes;
    int settings = 0;

    press ("simpleMode");
    press ("settings");   // nothing installed yet: skipped

    nav->onSimpleModeChange = [&] (bool on) { modes.add (on); };
    nav->onSettings = [&] { ++settings; };

    press ("simpleMode");
    press ("simpleMode");
    press ("settings");

    // The press before the callbacks were installed had already switched the mode on, so the two
    // recorded presses report off and then on.
    EXPECT_EQ (modes, juce::Array<bool> (false, true));
    EXPECT_EQ (settings, 1);
}

TEST_F (TopNavTest, PresetChangesFromElsewhereShowAndNeverReachAGoneBar)
{
    presets().loadFactoryPreset (9);
    EXPECT_EQ (label(), PresetManager::getFactoryPresets()[9].name) << "a host program change shows in the bar";

    nav.reset();
    // The bar must take its callback back when it is destroyed. The manager outlives it and would
    // otherwise call into a deleted object on the next load.
    EXPECT_FALSE ((bool) presets().onPresetChanged);
    presets().loadFactoryPreset (2);
    f.processor.setCurrentProgram (4);
    // Gives updates that were posted as messages the time to run while the bar is gone.
    test::pumpMessages (20);
}

TEST_F (TopNavTest, MenuGroupsFactoryPresetsByCategoryThenYoursThenTheCommands)
{
    const auto& factory = PresetManager::getFactoryPresets();
    presets().loadFactoryPreset (0);

    auto entries = entriesOf (nav->createPresetMenu());
    const juce::StringArray categories { "START HERE", "MOTION", "BASS", "PITCH AND WIDTH", "DAMAGE", "DRUMS", "VOICE AND STRINGS" };

    // Each factory preset once, under its category, with its own id; the categories in order of
    // first appearance.
    juce::StringArray seenCategories;

    for (size_t i = 0; i < factory.size(); ++i)
    {
        const auto& e = entries[i];
        const auto category = e.path.upToFirstOccurrenceOf (" > ", false, false);
        seenCategories.addIfNotAlreadyThere (category);
        // Item ids are the preset index plus 1, because JUCE reports 0 for a menu closed without a
        // choice.
        const auto& preset = factory[(size_t) e.id - 1];
        EXPECT_EQ (e.path, preset.category.toUpperCase() + " > " + preset.name.toUpperCase());
    }

    EXPECT_EQ (seenCategories, categories);
    // Without user presets, just a separator and the save command follow the factory items: no
    // YOURS submenu and nothing to delete.
    ASSERT_EQ (entries.size(), factory.size() + 2);
    EXPECT_EQ (entries[factory.size()].path, "-");
    EXPECT_EQ (entries[factory.size() + 1].path, "SAVE AS...");
    EXPECT_EQ (entries[factory.size() + 1].id, ui::TopNav::saveItemId);
    EXPECT_EQ (tickedOf (entries), juce::StringArray ("START HERE > OFF"));

    saveUserPresets ({ "Zed", "mine" });
    entries = entriesOf (nav->createPresetMenu());
    const auto paths = pathsOf (entries);
    // "mine" comes before "Zed" because the list ignores case. Sorting by character code would put
    // the capital Z first.
    const auto yours = paths.indexOf ("YOURS > MINE");
    ASSERT_GE (yours, (int) factory.size());
    EXPECT_EQ (paths[yours + 1], "YOURS > ZED");
    // User ids follow on from the factory ids, so the first user preset has the factory count plus
    // 1.
    EXPECT_EQ (entries[(size_t) yours].id, PresetManager::numFactoryPresets() + 1);
    EXPECT_EQ (tickedOf (entries), juce::StringArray ("YOURS > MINE")) << "the preset saved last is current";
    EXPECT_EQ (paths[paths.size() - 1], "DELETE THIS PRESET");
    EXPECT_EQ (entries.back().id, ui::TopNav::deleteItemId);
}

TEST_F (TopNavTest, DeleteIsOfferedOnlyForTheRealCurrentUserPreset)
{
    // A user preset that is really called "Random" makes the name a roll sets look like a saved
    // one. The name alone therefore cannot decide whether deleting is offered.
    saveUserPresets ({ "Random", "Mine" });
    const auto offered = [this] { return pathsOf (entriesOf (nav->createPresetMenu())).contains ("DELETE THIS PRESET"); };

    EXPECT_TRUE (offered());

    press ("roll");   // "Random" on Mine's index
    EXPECT_FALSE (offered());

    // A slot recalled with a name that is no longer the listed preset at its index.
    presets().loadUserPreset ("Mine");
    // Puts "Mine" and its present index into both slots, so that B can bring the pair back after
    // the list has changed.
    press ("copy");
    ASSERT_TRUE (presets().saveUserPreset ("Another"));   // "Mine" moves one place down the list
    // B recalls "Mine" with its old index, where "Another" is now listed. Offering to delete by
    // that index would remove the wrong preset.
    press ("compareB");
    EXPECT_EQ (presets().getCurrentName(), "Mine");
    EXPECT_FALSE (offered());

    presets().loadFactoryPreset (2);
    EXPECT_FALSE (offered());
    // Loading it by name finds its new index, so name and index agree again.
    presets().loadUserPreset ("Mine");
    EXPECT_TRUE (offered());
}

TEST_F (TopNavTest, MenuResultsLoadWhatTheyName)
{
    saveUserPresets ({ "First", "Second" });
    const auto factoryCount = PresetManager::numFactoryPresets();
    int changes = 0;
    // Keeps the handler that the bar installed. The counter takes its place and calls it, or the
    // label would no longer follow the loads.
    const auto refresh = presets().onPresetChanged;
    presets().onPresetChanged = [&] { ++changes; refresh(); };

    nav->presetMenuChosen (0, factoryCount);
    nav->presetMenuChosen (-1, factoryCount);
    EXPECT_EQ (changes, 0) << "a dismissed menu does nothing";

    // Ids up to the factory count are factory presets, so 8 is index 7. Above it the count is
    // subtracted: the factory count plus 2 is the second user preset.
    nav->presetMenuChosen (8, factoryCount);
    EXPECT_EQ (presets().getCurrentIndex(), 7);
    EXPECT_EQ (label(), PresetManager::getFactoryPresets()[7].name);

    nav->presetMenuChosen (factoryCount + 2, factoryCount);
    EXPECT_EQ (label(), "Second");

    // A user item whose file went away meanwhile, and one beyond the list, load nothing.
    PresetManager::getPresetFile ("First").deleteFile();
    // The two loads above were counted, so the counter starts again for the choices that must do
    // nothing.
    changes = 0;
    nav->presetMenuChosen (factoryCount + 1, factoryCount);
    nav->presetMenuChosen (factoryCount + 9, factoryCount);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (label(), "Second");
}

TEST_F (TopNavTest, LongNamesAreCutToTheButtonAndKeepTheDirtyMark)
{
    // The button is 220 px wide and 32 px of that are kept from the text, which leaves 188 px for
    // the label including its dots and mark.
    const auto available = 220.0f - 32.0f;
    const auto longName = test::repeated ("Very long preset name ", 9).trim();

    presets().setCurrent ({ longName, presets().getCurrentIndex(), false });
    EXPECT_TRUE (label().endsWith ("..")) << label();
    // Without the two dots the label must be an unchanged beginning of the name, so the cut is
    // made at the end and nowhere else.
    EXPECT_TRUE (longName.startsWith (label().dropLastCharacters (2)));
    EXPECT_LE (ui::trackedTextWidth (label(), ui::TypeRole::control), available);

    presets().setCurrent ({ longName, presets().getCurrentIndex(), true });
    // The mark stays behind the dots and counts towards the width, so a changed preset may show
    // fewer letters of its name than an unchanged one.
    EXPECT_TRUE (label().endsWith (".. *")) << label();
    EXPECT_LE (ui::trackedTextWidth (label(), ui::TypeRole::control), available);

    presets().setCurrent ({ "Short", presets().getCurrentIndex(), true });
    EXPECT_EQ (label(), "Short *");
}

TEST_F (TopNavTest, PaintsTheLogoTitleAndMakerLine)
{
    auto image = test::paintedImage (*nav);

    EXPECT_GT (test::countPixelsNear (image, { 63, 7, 130, 25 }, juce::Colour (0xfff3f0ea), 12), 80) << "the title";
    EXPECT_GT (test::countEmberPixels (image, { 12, 4, 50, 50 }), 40) << "the bolt of the logo";
    EXPECT_GT (test::countPixelsNear (image, { 65, 34, 128, 12 }, ui::ThemeManager::getInstance().color.textTertiary, 30), 20)
        << "the maker line";

    // The title is set in the embedded Black face: as much ink as that face gives, clearly more
    // than a lighter one.
    const auto inkOf = [] (const juce::Font& font)
    {
        juce::Image title (juce::Image::ARGB, 1200, 58, true);
        juce::Graphics g (title);
        g.setFont (font);
        g.setColour (juce::Colour (0xfff3f0ea));
        // The same text, box, alignment and colour as the title in the bar, so the weight of the
        // font is the one thing that varies.
        g.drawFittedText ("THE BRULATOR", { 63, 7, 130, 25 }, juce::Justification::centredLeft, 1, 0.94f);
        return test::countPixelsNear (title, { 63, 7, 130, 25 }, juce::Colour (0xfff3f0ea), 12);
    };

    const auto blackInk = inkOf (ui::AssetCache::font ("Roboto Condensed", 19.0f, 900, "RobotoCondensed"));
    const auto semiBoldInk = inkOf (ui::AssetCache::font ("Roboto Condensed", 19.0f, 600, "RobotoCondensed"));
    // Makes sure that the ink count can tell the weights apart. With 500 px of Black ink the
    // semi-bold may have at most 454, far outside the 10 px tolerance of the check below.
    ASSERT_GT (blackInk, semiBoldInk * 11 / 10);
    EXPECT_NEAR (test::countPixelsNear (image, { 63, 7, 130, 25 }, juce::Colour (0xfff3f0ea), 12), blackInk, blackInk / 50);

    // Nothing of the wordmark is drawn past its rectangle, and the bar fills no background.
    EXPECT_EQ (image.getPixelAt (196, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (600, 2).getAlpha(), 0);
}

} // namespace brulator
