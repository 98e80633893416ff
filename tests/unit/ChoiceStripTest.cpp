/*
 * Drives a strip control that edits one choice parameter, drawn either as a row of segments or as
 * a box that opens a menu. Synthetic mouse, wheel and key events go straight to the strip's
 * handlers; the tests then read back the selected index, the gestures the fixture's host recorded
 * and the names of the undo steps. Drawing is checked by painting the strip into an image and
 * measuring bright text columns or red-over-blue tint. Tests that need a known starting choice set
 * it from the host side first, so that a later change can only come from the strip.
 */
#include "ControlTestSupport.h"
#include "PixelTestSupport.h"
#include "TestEnvironment.h"
#include "ui/ChoiceStrip.h"
#include "ui/TrackedText.h"

#include <gtest/gtest.h>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    using M = juce::ModifierKeys;

    using Style = ChoiceStrip::Style;

    float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }

    struct StripTest : ::testing::Test
    {
        // The fixed height of 36 px is why pointer events in these tests use y = 18, the vertical
        // middle. At the default width a parameter with four choices gets cells of 50 px.
        std::unique_ptr<ChoiceStrip> makeStrip (int row, Style style, int width = 200)
        {
            auto strip = std::make_unique<ChoiceStrip> (f.context, row, style);
            strip->setBounds (0, 0, width, 36);
            return strip;
        }

        ControlFixture f;
    };

    // Sends only the press, with no release, so both selecting a cell and opening the menu have to
    // happen on mouseDown.
    void click (ChoiceStrip& strip, float x, juce::ModifierKeys mods = left)
    {
        strip.mouseDown (mouseAt (strip, { x, 18.0f }, mods));
    }

    // Columns of the box's rows in [from, to) holding light text, first and last.
    juce::Range<int> inkColumns (const juce::Image& image, int from, int to)
    {
        int first = -1, last = -1;

        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (brightness (image.getPixelAt (x, y)) > 0.35f)
                {
                    // The first bright column sets the start once, while the end moves on with
                    // each later one. The break leaves the column at its first bright pixel, since
                    // one is enough to count it.
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }

        // The added 1 makes the end exclusive: ink in columns 10 to 19 gives [10, 20), whose
        // length is the ink width of 10.
        return { first, last + 1 };
    }

    // The largest red-over-blue excess in the area: the ember colours have plenty, greys none.
    int emberExcess (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starting at 0 means that an area where blue is at least as strong as red everywhere
        // reports 0, not a negative excess.
        int most = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                most = juce::jmax (most, (int) c.getRed() - (int) c.getBlue());
            }

        return most;
    }

    // Whichever role's tracked width the measured ink width is closer to.
    TypeRole closerRole (int inkWidth, const juce::String& text, TypeRole a, TypeRole b)
    {
        // A tie goes to a, so the order of the two roles matters only when both are equally far
        // off.
        return std::abs ((float) inkWidth - trackedTextWidth (text, a)) <= std::abs ((float) inkWidth - trackedTextWidth (text, b)) ? a : b;
    }
} // namespace

TEST_F (StripTest, SegmentClickSelectsTheCellUnderThePointerAsOneNamedStep)
{
    auto strip = makeStrip (params::rowLfoDiv, Style::Segmented);
    const auto index = f.indexOf (params::rowLfoDiv);

    struct Case { float x; int expected; };
    // With 50 px cells, 60 falls in cell 1 (50 to 100) and 149 is the last pixel of cell 2. The
    // positions 250 and -5 lie outside the strip and must be held to the last and first cells.
    const Case cases[] { { 60.0f, 1 }, { 149.0f, 2 }, { 199.0f, 3 }, { 250.0f, 3 }, { 10.0f, 0 }, { -5.0f, 0 } };

    for (const auto& c : cases)
    {
        // The starting choice differs from the clicked one in each case, 2 for cell 0 and 0 for
        // the others, so that the click is a real change and has to produce a gesture.
        f.setFromHost (params::rowLfoDiv, c.expected == 0 ? 2.0f : 0.0f);
        click (*strip, c.x);
        EXPECT_EQ (strip->getSelectedIndex(), c.expected) << c.x;
        // Exactly one begin and one end are expected on each pass, so the gesture must be closed
        // within the press and the records must not carry over from the pass before.
        EXPECT_EQ (f.host.begins, std::vector<int> { index });
        EXPECT_EQ (f.host.ends, std::vector<int> { index });
        EXPECT_EQ (f.undoSteps(), juce::StringArray ("LFO Division"));
    }

    // Choice 1 covers 50 to 100 px, so the click at 60 lands on the cell that is already selected.
    f.setFromHost (params::rowLfoDiv, 1.0f);
    click (*strip, 60.0f);
    EXPECT_TRUE (f.host.changes.empty()) << "the selected cell again changes nothing";
    EXPECT_TRUE (f.undoSteps().isEmpty());
}

TEST_F (StripTest, SelectionWrapsKeysWrapAndTheWheelStopsAtTheEnds)
{
    auto strip = makeStrip (params::rowLfoDiv, Style::Dropdown);

    // Indices outside the four choices wrap modulo 4 in both directions: 9 becomes 1, and -5
    // becomes 3 after adding 8.
    for (const auto& [index, expected] : std::initializer_list<std::pair<int, int>> { { -1, 3 }, { 4, 0 }, { 9, 1 }, { -5, 3 }, { 2, 2 } })
    {
        strip->setSelectedIndex (index);
        EXPECT_EQ (strip->getSelectedIndex(), expected) << index;
    }

    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    // The handled flag is what keyPressed returns; false lets JUCE offer the key to the parent
    // components. Arrows with a modifier, and the up and down keys, must therefore be passed on
    // and leave the choice as it was.
    struct Key { int code; int mods; int start; bool handled; int expected; };
    const Key keys[] {
        { K::rightKey, 0, 0, true, 1 },
        { K::leftKey, 0, 0, true, 3 },
        { K::rightKey, 0, 3, true, 0 },
        { K::rightKey, M::shiftModifier, 0, false, 0 },
        { K::leftKey, M::ctrlModifier, 1, false, 1 },
        { K::rightKey, M::altModifier, 1, false, 1 },
        { K::upKey, 0, 1, false, 1 },
        { K::downKey, 0, 1, false, 1 },
    };

    for (const auto& k : keys)
    {
        f.setFromHost (params::rowLfoDiv, (float) k.start);
        EXPECT_EQ (strip->keyPressed (K (k.code, M (k.mods), 0)), k.handled) << k.code << "/" << k.mods;
        EXPECT_EQ (strip->getSelectedIndex(), k.expected) << k.code << "/" << k.mods;
    }

    f.setFromHost (params::rowLfoDiv, 0.0f);
    const auto at = mouseAt (*strip, { 50, 18 }, {});
    // The notch turned against the first choice must leave no debt. The three turns of 0.4 that
    // follow add up to 1.2 and step once, whereas a remembered -1 would hold the sum at 0.2.
    strip->mouseWheelMove (at, wheel (-1.0f));
    EXPECT_EQ (strip->getSelectedIndex(), 0) << "the wheel does not wrap";
    strip->mouseWheelMove (at, wheel (0.4f));
    strip->mouseWheelMove (at, wheel (0.4f));
    EXPECT_EQ (strip->getSelectedIndex(), 0);
    strip->mouseWheelMove (at, wheel (0.4f));
    EXPECT_EQ (strip->getSelectedIndex(), 1) << "one step once a whole notch has gathered";
    strip->mouseWheelMove (at, wheel (0.8f));
    EXPECT_EQ (strip->getSelectedIndex(), 2) << "the 0.2 left over counts";
    // Two whole notches with the reversed flag set take two steps down, from 2 to 0. The 9 notches
    // after that pass the end and stay on 3.
    strip->mouseWheelMove (at, wheel (2.0f, true));
    EXPECT_EQ (strip->getSelectedIndex(), 0) << "a reversed wheel steps the other way";
    strip->mouseWheelMove (at, wheel (9.0f));
    EXPECT_EQ (strip->getSelectedIndex(), 3);
}

TEST_F (StripTest, DoubleClickResetsToTheDefault)
{
    // The strip starts on 2 because 1 is the default; starting there would let the test pass
    // without a reset.
    f.setFromHost (params::rowOversample, 2.0f);
    auto strip = makeStrip (params::rowOversample, Style::Segmented);

    strip->mouseDoubleClick (mouseAt (*strip, { 10, 18 }, left, 2));
    EXPECT_EQ (strip->getSelectedIndex(), 1);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Quality"));
}

TEST_F (StripTest, StripWithoutChoicesIgnoresClicksAndReportsTheFirstIndex)
{
    // Mix has a parameter but no list of choices. The value 40 is not the 0 that the strip reports
    // as its index, so a stray write of an index would show up in the plain value.
    f.setFromHost (params::rowMix, 40.0f);
    auto strip = makeStrip (params::rowMix, Style::Segmented);
    ASSERT_NE (strip->getParameter(), nullptr);
    EXPECT_TRUE (strip->getChoices().isEmpty());

    click (*strip, 0.0f);
    click (*strip, 150.0f);
    strip->mouseMove (mouseAt (*strip, { 150, 18 }, {}));
    strip->mouseWheelMove (mouseAt (*strip, { 150, 18 }, {}), wheel (3.0f));
    strip->setSelectedIndex (1);
    // The arrow key is still consumed although there is nothing to step through.
    EXPECT_TRUE (strip->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));

    EXPECT_EQ (strip->getSelectedIndex(), 0);
    EXPECT_FLOAT_EQ (f.plain (params::rowMix), 40.0f);
    EXPECT_TRUE (f.host.changes.empty());
    EXPECT_TRUE (f.undoSteps().isEmpty());

    const auto image = paintedImage (*strip);
    EXPECT_GT (image.getPixelAt (100, 18).getAlpha(), 200) << "the box is still drawn";
}

TEST_F (StripTest, StripWithoutParameterDrawsItsChoicesAndEditsNothing)
{
    MissingParameters missing (f);
    ChoiceStrip strip (missing.context, params::rowLfoDiv, Style::Segmented);
    strip.setBounds (0, 0, 240, 36);
    ASSERT_EQ (strip.getParameter(), nullptr);

    // In a strip 240 px wide, x = 100 belongs to the second of four cells, so the index of 0
    // checked below shows that the click was ignored.
    click (strip, 100.0f);
    strip.mouseDoubleClick (mouseAt (strip, { 100, 18 }, left, 2));
    strip.mouseWheelMove (mouseAt (strip, { 100, 18 }, {}), wheel (3.0f));
    EXPECT_TRUE (strip.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (strip.getSelectedIndex(), 0);

    const auto image = paintedImage (strip);

    for (int cell = 0; cell < 4; ++cell)
        EXPECT_FALSE (inkColumns (image, cell * 60, cell * 60 + 60).isEmpty()) << "choice " << cell << " is drawn";
}

TEST_F (StripTest, PopupClickAsksTheHostAndWithoutAMenuActsAsAClick)
{
    // The order of these locals matters. The editor holds a pointer to the host context and is the
    // strip's parent, so the requests and the context are declared first and destroyed last.
    MenuRequests requests;
    FakeHostContext hostContext (requests);
    TestEditor editor (f.processor);
    auto strip = makeStrip (params::rowLfoDiv, Style::Segmented);
    editor.addAndMakeVisible (*strip);
    editor.setHostContext (&hostContext);

    // A right click and a ctrl-click both count as popup clicks. While the host offers a menu they
    // show it, and cell 2 under the pointer (120 / 50) must not be selected.
    click (*strip, 120.0f, right);
    click (*strip, 120.0f, ctrlLeft);
    EXPECT_EQ (requests.asked.size(), 2u);
    EXPECT_EQ (requests.shownAt.size(), 2u);
    EXPECT_EQ (strip->getSelectedIndex(), 0);
    EXPECT_TRUE (f.host.changes.empty());

    // The host is still asked a third time, but with no menu to show the press goes on as an
    // ordinary click and selects cell 2.
    requests.hasMenu = false;
    click (*strip, 120.0f, right);
    EXPECT_EQ (requests.asked.size(), 3u);
    EXPECT_EQ (strip->getSelectedIndex(), 2);

    editor.setHostContext (nullptr);
}

TEST_F (StripTest, AccessibilityShowsAComboBoxNamedByTitleOrParameter)
{
    auto strip = makeStrip (params::rowLfoShape, Style::Dropdown);
    const auto handler = strip->createAccessibilityHandler();

    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_EQ (handler->getTitle(), "LFO Shape") << "untitled strips are named after the parameter";

    // The handler created earlier is reused, so it has to look the title up on each call; a name
    // cached at creation would still read as the parameter's.
    strip->setTitle ("Shape");
    EXPECT_EQ (handler->getTitle(), "Shape");
}

TEST_F (StripTest, MenuListsTheChoicesTicksTheCurrentOneAndSelectsThePick)
{
    f.setFromHost (params::rowLfoShape, 1.0f);
    // The strip sits in a window that is put on the desktop, which gives the menu a real screen
    // position to open at.
    juce::Component window;
    window.setBounds (100, 100, 300, 100);
    auto strip = makeStrip (params::rowLfoShape, Style::Dropdown, 160);
    strip->itemText = [] (int i) { return "shape " + juce::String (i); };
    window.addAndMakeVisible (*strip);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    click (*strip, 80.0f);
    auto items = openMenuItems();
    ASSERT_EQ (items.size(), 6u);

    for (size_t i = 0; i < items.size(); ++i)
    {
        // The item text is supplied in lower case and expected in capitals, so the menu applies
        // the capitals itself.
        EXPECT_EQ (items[i]->getTitle(), "SHAPE " + juce::String (i));
        EXPECT_EQ (items[i]->getCurrentState().isChecked(), i == 1) << i;
    }

    EXPECT_GE (items[0]->getComponent().getParentComponent()->getWidth(), strip->getWidth());

    // The menu hands over its result through the message queue, so messages must be pumped before
    // the index is read.
    items[4]->getActions().invoke (juce::AccessibilityActionType::press);
    pumpMessages();
    EXPECT_EQ (strip->getSelectedIndex(), 4);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("LFO Shape"));

    // Clearing the records here limits the emptiness check below to the repeated pick and the
    // dismissed menu.
    f.forgetHistory();
    click (*strip, 80.0f);
    openMenuItems()[4]->getActions().invoke (juce::AccessibilityActionType::press);
    pumpMessages();
    click (*strip, 80.0f);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages();
    EXPECT_EQ (strip->getSelectedIndex(), 4) << "the ticked item and a dismissed menu change nothing";
    EXPECT_TRUE (f.host.changes.empty());

    // The flag turns off only the menu on a click. From 4, the key steps to 5, the wheel goes back
    // to 4 and the double-click resets to 0.
    strip->menuEnabled = false;
    click (*strip, 80.0f);
    EXPECT_TRUE (openMenuItems().empty());
    EXPECT_TRUE (strip->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (strip->getSelectedIndex(), 5) << "keys still step";
    strip->mouseWheelMove (mouseAt (*strip, { 80, 18 }, {}), wheel (-1.0f));
    EXPECT_EQ (strip->getSelectedIndex(), 4) << "the wheel still steps";
    strip->mouseDoubleClick (mouseAt (*strip, { 80, 18 }, left, 2));
    EXPECT_EQ (strip->getSelectedIndex(), 0) << "a double-click still resets";

    strip->menuEnabled = true;
    click (*strip, 80.0f);
    items = openMenuItems();
    ASSERT_EQ (items.size(), 6u);
    // The strip is destroyed while its menu is still open, so the menu's callback must cope with a
    // strip that no longer exists. The parameter was left at 0, so a pick of item 2 that got
    // through would be visible.
    strip.reset();
    items[2]->getActions().invoke (juce::AccessibilityActionType::press);
    pumpMessages();
    EXPECT_FLOAT_EQ (f.plain (params::rowLfoShape), 0.0f) << "a pick after the strip is gone is dropped";

    window.removeFromDesktop();
}

TEST_F (StripTest, SegmentsTintTheCurrentCellAndPickTheirTextRoleByWidth)
{
    // Choosing the last cell keeps the tint away from the first cell and from the second, where
    // the text is measured.
    f.setFromHost (params::rowLfoDiv, 3.0f);

    // The same label is tried in cells of 50 px, where it must fall back to the micro role, and of
    // 60 px, where the control role fits.
    for (const auto& [width, role] : { std::pair { 200, TypeRole::micro }, std::pair { 240, TypeRole::control } })
    {
        auto strip = makeStrip (params::rowLfoDiv, Style::Segmented, width);
        const auto cell = width / 4;
        // Only the second cell is given visible text, so the ink found in the first three cells
        // belongs to that one label.
        strip->shortLabels = { "", "MMMMMM", "", "" };
        const auto image = paintedImage (*strip);

        // The sampled area is inset by 4 px at the sides and 8 px above and below, which keeps
        // cell borders out of the measurement.
        EXPECT_GT (emberExcess (image, { 3 * cell + 4, 8, cell - 8, 20 }), 20) << "current cell tinted";
        EXPECT_LT (emberExcess (image, { 4, 8, cell - 8, 20 }), 12) << "other cells not";

        const auto ink = inkColumns (image, 0, 3 * cell);
        EXPECT_FALSE (ink.isEmpty());
        EXPECT_EQ (closerRole (ink.getLength(), "MMMMMM", TypeRole::micro, TypeRole::control), role) << width;
        // The middle of the second cell is at 1.5 cells: 75 px for the narrow strip and 90 px for
        // the wide one.
        EXPECT_NEAR ((float) ink.getStart() + ink.getLength() / 2.0f, 1.5f * (float) cell, 1.5f) << "centred in its cell";
    }
}

TEST_F (StripTest, HoverBrightensTheSegmentTextAndLightsTheMenuChevron)
{
    auto segmented = makeStrip (params::rowLfoDiv, Style::Segmented);
    // This is the second 50 px cell, which the pointer enters at x = 75. The exit must bring the
    // brightness back to its idle level, so hover state may not linger.
    const juce::Rectangle<int> triplet (50, 0, 50, 36);
    const auto idle = brightestIn (paintedImage (*segmented), triplet);
    segmented->mouseMove (mouseAt (*segmented, { 75, 18 }, {}));
    EXPECT_GT (brightestIn (paintedImage (*segmented), triplet), idle + 0.03f);
    segmented->mouseExit (mouseAt (*segmented, { 300, 18 }, {}));
    EXPECT_NEAR (brightestIn (paintedImage (*segmented), triplet), idle, 0.001f);

    // "STRAIGHT" leaves room for the chevron at the right of a 160 px menu strip.
    auto dropdown = makeStrip (params::rowLfoDiv, Style::Dropdown, 160);
    // Ember colour, not brightness, tells the states apart: the excess stays below 40 at rest and
    // must pass 80 under the pointer.
    const juce::Rectangle<int> chevron (132, 12, 14, 12);
    EXPECT_LT (emberExcess (paintedImage (*dropdown), chevron), 40);
    dropdown->mouseMove (mouseAt (*dropdown, { 80, 18 }, {}));
    EXPECT_GT (emberExcess (paintedImage (*dropdown), chevron), 80);
}

TEST_F (StripTest, NarrowMenuStripDropsTheChevronAndShrinksTheText)
{
    // Narrow letters: much narrower in the micro role's face than in the monospaced value role.
    const juce::String text ("IIIIIIIII");
    auto strip = makeStrip (params::rowLfoDiv, Style::Dropdown, 60);
    strip->displayText = [text] { return text; };
    // Hovering is what turns a chevron ember, so without this move the check for a missing one
    // would prove nothing.
    strip->mouseMove (mouseAt (*strip, { 30, 18 }, {}));
    const auto image = paintedImage (*strip);

    EXPECT_LT (emberExcess (image, image.getBounds()), 40) << "no chevron";
    const auto ink = inkColumns (image, 0, 60);
    EXPECT_EQ (closerRole (ink.getLength(), text, TypeRole::micro, TypeRole::value), TypeRole::micro);
}
