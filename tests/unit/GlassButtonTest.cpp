/*
 * Drives glass buttons by calling their mouse, key, focus and accessibility methods directly, then
 * checks callbacks, on state, host gestures, undo steps or painted pixels. Buttons built on an
 * AnimationManager are local, while those built on a fixture's context and a parameter row read
 * and write that parameter, so one click shows up in the callback log, the host's gesture lists
 * and the undo history. Painted states are compared only once the animations have arrived: change
 * the state, settle, render, then sample single pixels. Buttons that outlive a loop pass have
 * their handlers cleared, because the handlers point into a log local to that pass.
 */
#include "ControlTestSupport.h"
#include "ui/GlassButton.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    using M = juce::ModifierKeys;

    // A reference to the theme's own colours, so expected values follow a change to the theme
    // instead of repeating its numbers here.
    const ThemeManager::Colours& colours() { return ThemeManager::getInstance().color; }

    // Lets every running animation arrive.
    void settle (GlassButton& button) { button.animationTick (1.0); }

    // The centre is taken in whole pixels before the conversion, so a 100 x 36 button gives (50,
    // 18).
    juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    // Four image pixels per logical pixel, so thin strokes have fully covered pixels.
    constexpr float renderScale = 4.0f;

    juce::Image render (GlassButton& button)
    {
        // Paints the button afresh on each call, so an image taken earlier keeps the earlier state
        // and two of them can be compared. A 160 x 36 button gives a 640 x 144 image.
        return button.createComponentSnapshot (button.getLocalBounds(), true, renderScale);
    }

    // The pixel under a logical point.
    juce::Colour at (const juce::Image& image, float x, float y)
    {
        // The casts cut off the fraction: the point (24, 17.25) reads pixel (96, 69). A point
        // outside the image reads as transparent black rather than failing, so a wrong coordinate
        // can satisfy a check that expects a colour to be absent.
        return image.getPixelAt ((int) (x * renderScale), (int) (y * renderScale));
    }

    // Runs from 0 to 765 and ignores alpha, so a fully transparent black pixel counts as dark.
    int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

    ::testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        // The bytes are widened to int before subtracting so that the difference keeps its sign
        // until abs. A difference equal to the tolerance still passes: with 2, 100 matches 102 but
        // not 103.
        const auto off = [&] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) > tolerance; };

        // One channel out of range is enough to fail. Negative checks therefore pass a larger
        // tolerance, such as 40, to demand a clearly different colour and not just a rounding
        // difference.
        if (off (actual.getRed(), expected.getRed()) || off (actual.getGreen(), expected.getGreen())
            || off (actual.getBlue(), expected.getBlue()) || off (actual.getAlpha(), expected.getAlpha()))
            return ::testing::AssertionFailure() << actual.toDisplayString (true).toStdString() << " is not "
                                                 << expected.toDisplayString (true).toStdString();

        return ::testing::AssertionSuccess();
    }

    // Records the three callbacks in one list, so a test can check their order as well as their
    // number.
    struct Calls
    {
        juce::StringArray log;

        // Replaces all three handlers of the button. They capture this object's address, so it
        // must stay alive and in place for as long as the button may call them.
        void attach (GlassButton& b)
        {
            b.onClick = [this] { log.add ("click"); };
            b.onToggle = [this] (bool on) { log.add (on ? "on" : "off"); };
            b.onDoubleClick = [this] { log.add ("double"); };
        }
    };
} // namespace

//==============================================================================
TEST (GlassButton, FiresOnlyWhenReleasedInsideAfterAnOrdinaryPress)
{
    // Declared before the button that is built on it, so the button is destroyed first.
    AnimationManager clock;
    GlassButton button (clock);
    button.setBounds (0, 0, 100, 36);
    Calls calls;
    calls.attach (button);

    struct Case { juce::Point<float> release; M mods; bool fires; };
    // The bounds are half open: on a 100 x 36 button, (99, 35) is the last point inside, while x
    // 100 and y 36 are already outside. The last two rows release inside but use popup clicks,
    // which must not fire.
    const Case cases[] {
        { { 50, 18 }, left, true },
        { { 0, 0 }, left, true },
        { { 99, 35 }, left, true },
        { { -1, 18 }, left, false },
        { { 100, 18 }, left, false },
        { { 50, 36 }, left, false },
        { { 50, -1 }, left, false },
        { { 50, 18 }, right, false },
        { { 50, 18 }, ctrlLeft, false },
    };

    for (const auto& c : cases)
    {
        calls.log.clear();
        // The press is at the centre in each case, so only the release point and the modifiers
        // decide the outcome.
        button.mouseDown (test::mouseAt (button, { 50, 18 }, c.mods));
        button.mouseUp (test::mouseAt (button, c.release, c.mods));
        EXPECT_EQ (calls.log, c.fires ? juce::StringArray ("click") : juce::StringArray())
            << c.release.toString() << " mods " << c.mods.getRawFlags();
        EXPECT_FALSE (button.isActive()) << "a momentary button has no on state";
    }
}

TEST (GlassButton, LocalToggleFlipsBeforeItsClickHandler)
{
    AnimationManager clock;
    GlassButton button (clock);
    button.setBounds (0, 0, 100, 36);
    button.toggleMode = true;
    Calls calls;
    calls.attach (button);

    test::clickAt (button, centreOf (button));
    test::clickAt (button, centreOf (button));
    // Each click logs its toggle first, so a click handler that reads isActive() sees the new
    // state.
    EXPECT_EQ (calls.log, juce::StringArray ("on", "click", "off", "click"));

    calls.log.clear();
    // Two clicks have brought the button back to off, so this sets the state it already has. The
    // next call does change it, and logs the toggle without a click.
    button.applyActive (false);
    EXPECT_TRUE (calls.log.isEmpty()) << "no change, no callback";
    button.applyActive (true);
    EXPECT_EQ (calls.log, juce::StringArray ("on"));
}

TEST (GlassButton, BoundSwitchFollowsItsParameterAndEachClickIsOneNamedUndoStep)
{
    test::ControlFixture f;
    // The row alone supplies the label, the switch style, the toggle mode and the starting state;
    // nothing below sets them.
    GlassButton button (f.context, params::rowAutoGain);
    button.setBounds (0, 0, 160, 32);
    Calls calls;
    calls.attach (button);

    EXPECT_EQ (button.getLabel(), "Auto Gain");
    EXPECT_EQ (button.getStyle(), GlassButton::Style::Switch);
    EXPECT_TRUE (button.toggleMode);
    EXPECT_TRUE (button.isActive()) << "its parameter is on by default";
    // A true result means the animation is still under way: 0.05 is too short a step to arrive,
    // unlike the 1.0 that settle uses.
    EXPECT_TRUE (button.animationTick (0.05)) << "and it animates into its on state";

    f.setFromHost (params::rowAutoGain, 0.0f);
    EXPECT_FALSE (button.isActive());
    // A change from the host reaches onToggle but not onClick. The initial on state is not in the
    // log because the handlers were attached after construction.
    EXPECT_EQ (calls.log, juce::StringArray ("off"));

    calls.log.clear();

    // The host left the switch off, so three clicks give on, off, on and the parameter ends up
    // true.
    for (int i = 0; i < 3; ++i)
    {
        test::clickAt (button, centreOf (button));
        f.undoSteps();   // the parameter state records each click before the next
    }

    EXPECT_EQ (calls.log, juce::StringArray ("on", "click", "off", "click", "on", "click"));
    EXPECT_TRUE (f.processor.getParameterManager().getBool (params::rowAutoGain));
    const auto index = f.indexOf (params::rowAutoGain);
    // Each click must open and close exactly one host gesture on this parameter's index, with no
    // extra begin or end.
    EXPECT_EQ (f.host.begins, (std::vector<int> { index, index, index }));
    EXPECT_EQ (f.host.ends, (std::vector<int> { index, index, index }));
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Auto Gain", "Auto Gain", "Auto Gain"));

    // Takes back the third click only, so the switch goes from on to off.
    f.processor.getUndoManager().undo();
    f.processor.getParameterState().copyState();
    EXPECT_FALSE (button.isActive()) << "undo reaches the button through its parameter";
}

TEST (GlassButton, DoubleClickResetsToTheDefaultWithoutAnUndoStepOfItsOwn)
{
    // The two clicks of a double-click have flipped the switch twice before the reset.
    struct Case { int row; float before; bool after; int gestures; };
    // The gestures column counts what the host sees. Delta goes off, on, off and is then already
    // at its default, so the reset adds no gesture to the two clicks. Auto Gain also ends its
    // clicks at off, but its default is on, so the reset is a third gesture.
    const Case cases[] {
        { params::rowDelta, 0.0f, false, 2 },      // default off, back off after two flips: the reset changes nothing
        { params::rowAutoGain, 0.0f, true, 3 },    // default on: the reset turns it on
    };

    for (const auto& c : cases)
    {
        test::ControlFixture f;
        GlassButton button (f.context, c.row);
        button.setBounds (0, 0, 160, 32);
        f.setFromHost (c.row, c.before);

        const auto middle = centreOf (button);
        // The last argument is the click count of the event. Both clicks are sent in full before
        // mouseDoubleClick, since that call by itself flips nothing.
        test::clickAt (button, middle, left, 1);
        f.undoSteps();
        test::clickAt (button, middle, left, 2);
        f.undoSteps();
        button.mouseDoubleClick (test::mouseAt (button, middle, left, 2));

        EXPECT_EQ (button.isActive(), c.after) << c.row;
        EXPECT_EQ (f.host.begins.size(), (size_t) c.gestures) << c.row;
        // Still two in the Auto Gain case, where the host saw three gestures: gestures and undo
        // steps are counted separately.
        EXPECT_EQ (f.undoSteps().size(), 2) << "one step per click, none for the reset";
    }
}

TEST (GlassButton, DoubleClickWithoutParameterGoesToItsHandler)
{
    test::ControlFixture f;
    GlassButton local (f.clock);
    GlassButton unbound (f.context, -1);
    GlassButton bound (f.context, params::rowDelta);

    for (auto* button : { &local, &unbound, &bound })
    {
        Calls calls;
        calls.attach (*button);
        button->setBounds (0, 0, 100, 32);
        // No clicks come before the double-click here, so the log holds only what mouseDoubleClick
        // itself causes.
        button->mouseDoubleClick (test::mouseAt (*button, { 5, 5 }, right, 2));
        EXPECT_TRUE (calls.log.isEmpty()) << "a double popup click never resets";
        button->mouseDoubleClick (test::mouseAt (*button, { 5, 5 }, left, 2));
        // The bound button keeps its double-click for the reset and leaves onDoubleClick alone.
        // Delta is already at its default, so the reset logs no toggle either.
        EXPECT_EQ (calls.log, button == &bound ? juce::StringArray() : juce::StringArray ("double"));
        // The log ends with this pass but the buttons live on, so handlers left in place would
        // point at a destroyed object.
        button->onToggle = nullptr;
        button->onClick = nullptr;
        button->onDoubleClick = nullptr;
    }
}

TEST (GlassButton, RowWithoutParameterIsALocalToggle)
{
    test::ControlFixture f;
    GlassButton button (f.context, -1);
    button.setBounds (0, 0, 100, 32);

    EXPECT_EQ (button.getParameter(), nullptr);
    EXPECT_TRUE (button.getLabel().isEmpty());
    // Row -1 still gives a toggle, although toggleMode is not set here: the click flips it, with
    // no host gesture and no undo step.
    test::clickAt (button, { 5, 5 });
    EXPECT_TRUE (button.isActive());
    EXPECT_TRUE (f.host.begins.empty());
    EXPECT_TRUE (f.undoSteps().isEmpty());
}

TEST (GlassButton, PopupClickAsksTheHostForTheMenuAndNeverFlips)
{
    test::ControlFixture f;
    test::MenuRequests requests;
    test::FakeHostContext host (requests);
    test::TestEditor editor (f.processor);
    GlassButton button (f.context, params::rowDelta);
    // The host context is set on the editor and not on the button, so the button has to sit inside
    // the editor to reach it.
    editor.addAndMakeVisible (button);
    button.setBounds (20, 20, 160, 32);

    struct Case { M mods; bool hostContext; bool hasMenu; size_t asked; size_t shown; };
    // Asking for a menu and showing it are counted apart. A host without a menu for the parameter
    // is asked once and shows nothing; with no host context, nobody is asked. In no case may the
    // click fall back to flipping the switch.
    const Case cases[] {
        { right, true, true, 1, 1 },
        { ctrlLeft, true, true, 1, 1 },
        { right, true, false, 1, 0 },
        { right, false, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Emptied in place, because the fake host was built on this very object. The reset also
        // covers hasMenu, so that is set afterwards.
        requests = {};
        requests.hasMenu = c.hasMenu;
        editor.setHostContext (c.hostContext ? &host : nullptr);

        test::clickAt (button, { 10, 10 }, c.mods);

        EXPECT_FALSE (button.isActive());
        EXPECT_TRUE (f.host.begins.empty());
        EXPECT_EQ (requests.asked.size(), c.asked);
        EXPECT_EQ (requests.shownAt.size(), c.shown);

        // Guards the index below, since the case without a host context leaves the list empty.
        if (! requests.asked.empty())
        {
            EXPECT_EQ (requests.asked[0], f.processor.getParameterState().getParameter ("delta"));
        }
    }

    // A plain button has no parameter to ask about.
    requests = {};
    editor.setHostContext (&host);
    GlassButton plain (f.clock);
    editor.addAndMakeVisible (plain);
    plain.setBounds (20, 60, 100, 32);
    test::clickAt (plain, { 10, 10 }, right);
    EXPECT_TRUE (requests.asked.empty());

    editor.setHostContext (nullptr);
}

TEST (GlassButton, ReturnAloneFires)
{
    AnimationManager clock;
    GlassButton button (clock);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    EXPECT_TRUE (button.getWantsKeyboardFocus());

    struct Case { juce::KeyPress key; bool fires; };
    // Return counts only without modifiers, and space is refused as well. On Windows and Linux the
    // command and ctrl rows test the same flag; on macOS they are different keys.
    const Case cases[] {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey, M (M::shiftModifier), 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, M (M::commandModifier), 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, M (M::ctrlModifier), 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, M (M::altModifier), 0), false },
        { juce::KeyPress (juce::KeyPress::spaceKey), false },
        { juce::KeyPress ('a'), false },
    };

    for (const auto& c : cases)
    {
        clicks = 0;
        // The result matters as much as the click: true marks the key as used, while false lets
        // JUCE offer it to the parent components.
        EXPECT_EQ (button.keyPressed (c.key), c.fires) << c.key.getTextDescription();
        EXPECT_EQ (clicks, c.fires ? 1 : 0) << c.key.getTextDescription();
    }
}

TEST (GlassButton, ReturnOnABoundSwitchIsANamedUndoStep)
{
    test::ControlFixture f;
    GlassButton button (f.context, params::rowScatterOn);

    // The key takes the same route as a click on a bound switch: it turns Scatter on and leaves
    // one step named after the label.
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (f.processor.getParameterManager().getBool (params::rowScatterOn));
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Scatter"));
}

//==============================================================================
TEST (GlassButton, AccessibilityTitleIsTheLabelOrElseTheTooltip)
{
    AnimationManager clock;
    GlassButton button (clock);
    button.setTooltip ("Copy the current settings");

    EXPECT_EQ (button.createAccessibilityHandler()->getTitle(), "Copy the current settings");

    // The tooltip is still set, so this shows that a label wins over it. A new handler is created
    // afterwards to read the title.
    button.setLabel ("Copy");
    const auto handler = button.createAccessibilityHandler();
    EXPECT_EQ (handler->getTitle(), "Copy");
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_FALSE (handler->getCurrentState().isCheckable()) << "a momentary button has no on state";
}

TEST (GlassButton, AccessibilityPressActsLikeAClickWithoutAnUndoStep)
{
    test::ControlFixture f;

    // An edit is open on another parameter: the press joins it instead of opening its own.
    ParameterBinding focus (f.context, params::rowResonance, [] (float) {});
    focus.beginUndoTransaction();
    focus.setValueAsCompleteGesture (6.0f);
    // Called between the edit and the press for the same reason as between clicks above: the edit
    // is recorded before the next change arrives.
    f.undoSteps();

    GlassButton bound (f.context, params::rowLfoRetrig);   // on by default
    GlassButton localToggle (f.clock);
    localToggle.toggleMode = true;
    GlassButton momentary (f.clock);
    GlassButton momentaryWithoutHandler (f.clock);

    struct Case { GlassButton* button; bool withClick; bool activeAfter; juce::StringArray log; };
    // The toggles log their flip before the click, as with the mouse. A momentary button without a
    // click handler still accepts the press and simply logs nothing.
    const Case cases[] {
        { &bound, true, false, { "off", "click" } },
        { &localToggle, true, true, { "on", "click" } },
        { &momentary, true, false, { "click" } },
        { &momentaryWithoutHandler, false, false, {} },
    };

    for (const auto& c : cases)
    {
        Calls calls;
        calls.attach (*c.button);

        // Must come after attach, which sets all three handlers.
        if (! c.withClick)
            c.button->onClick = nullptr;

        const auto handler = c.button->createAccessibilityHandler();
        EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
        EXPECT_EQ (calls.log, c.log);
        EXPECT_EQ (c.button->isActive(), c.activeAfter);

        // Read from the handler made before the press, so the checked state has to come from the
        // button as it is now and not from a copy made at creation.
        const auto state = handler->getCurrentState();
        EXPECT_EQ (state.isCheckable(), c.button->toggleMode);
        EXPECT_EQ (state.isChecked(), c.activeAfter);

        c.button->onToggle = nullptr;
        c.button->onClick = nullptr;
        c.button->onDoubleClick = nullptr;
    }

    EXPECT_FALSE (f.processor.getParameterManager().getBool (params::rowLfoRetrig));
    EXPECT_EQ (f.host.begins.size(), 2u) << "the focus edit and the press, each a complete gesture";
    // Two gestures but one step: the press on the other parameter went into the step already open
    // for Focus.
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Focus"));
}

//==============================================================================
TEST (GlassButton, IconLoadsOnlyFromAnEmbeddedSvg)
{
    AnimationManager clock;

    struct Case { const char* file; bool loads; };
    const Case cases[] {
        { "icon_dice.svg", true },
        { "settings.svg", true },
        { "no_such_icon.svg", false },
        { "tokens.json", false },
        { "OFL.txt", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        GlassButton button (clock);
        // A valid icon is loaded first, so a failing name has to remove it. Without this line, a
        // button that kept its old icon after a failed load would still pass.
        button.setIcon ("icon_simple.svg");
        button.setIcon (c.file);
        EXPECT_EQ (button.hasIcon(), c.loads) << c.file;
    }
}

TEST (GlassButton, IconTakesTheTextColourOfEachState)
{
    const auto& c = colours();

    struct Case { const char* name; int accent; bool emphasis; bool on; bool hovered; juce::Colour expected; };
    // Hovering brightens the idle colour but not the on colour: the last row is hovered and still
    // expects plain purple. Accent 0 gives the ember colour and accent 1 the purple one.
    const Case cases[] {
        { "idle", 0, false, false, false, c.textSecondary },
        { "hovered", 0, false, false, true, c.textSecondary.brighter (0.07f) },
        { "emphasis", 0, true, false, false, c.textPrimary },
        { "on", 0, false, true, false, c.ember400 },
        { "on, purple", 1, false, true, true, c.purple },
    };

    for (const auto& k : cases)
    {
        AnimationManager clock;
        GlassButton button (clock);
        button.setBounds (0, 0, 160, 36);
        button.setLabel ("Randomize");
        button.setIcon ("icon_dice.svg");
        button.accent = k.accent;
        button.emphasis = k.emphasis;
        // Set for the off cases too, so that the on state is the only difference between them and
        // the on cases.
        button.toggleMode = true;
        button.applyActive (k.on);

        if (k.hovered)
            button.mouseEnter (test::mouseAt (button, { 5, 5 }, {}));

        settle (button);

        // The middle pip of the dice: the icon's box is 16 px at the content's left (x 16),
        // vertically centred on the 36 px body.
        EXPECT_TRUE (sameColour (at (render (button), 24.0f, 18.0f), k.expected)) << k.name;
    }
}

TEST (GlassButton, AnIconAloneOnASmallBodySitsInItsMiddle)
{
    // The header's settings and simple-mode buttons: bodies too narrow for the content margins.
    struct Case { int bodyWidth, bodyHeight; };

    for (const auto c : { Case { 32, 28 }, Case { 36, 36 } })
    {
        AnimationManager clock;
        GlassButton button (clock);
        button.setBounds (0, 0, 44, 44);
        button.setBodySize (c.bodyWidth, c.bodyHeight);
        button.setIcon ("icon_dice.svg");
        settle (button);

        const auto image = render (button);

        // The dice's middle pip on the body's centre, and nothing of the icon at the spot where the
        // content's left edge would have put that pip.
        EXPECT_TRUE (sameColour (at (image, 22.0f, 22.0f), colours().textSecondary)) << c.bodyWidth;
        // Where the pip would be if the icon kept the 16 px margin: body left edge plus 16 plus
        // half the icon, 24 in all. For the 32 px body that is 22 - 16 + 24 = 30, for the 36 px
        // one 28.
        EXPECT_FALSE (sameColour (at (image, 22.0f - (float) c.bodyWidth / 2.0f + 24.0f, 22.0f), colours().textSecondary, 40))
            << c.bodyWidth;
    }
}

TEST (GlassButton, IconSwitchesColourBackAndForthWithTheOnState)
{
    AnimationManager clock;
    GlassButton button (clock);
    button.setBounds (0, 0, 160, 36);
    button.setIcon ("icon_dice.svg");
    button.toggleMode = true;

    // The third pass returns to a colour the icon has already had, so recolouring must work
    // repeatedly on the same loaded icon.
    for (auto on : { true, false, true })
    {
        test::clickAt (button, { 80, 18 });
        settle (button);
        EXPECT_EQ (button.isActive(), on);
        EXPECT_TRUE (sameColour (at (render (button), 24.0f, 18.0f), on ? colours().ember400 : colours().textSecondary));
    }
}

TEST (GlassButton, ColouredIconKeepsItsOwnColour)
{
    AnimationManager clock;
    GlassButton button (clock);
    button.setBounds (0, 0, 160, 36);
    button.setIcon ("icon_chaos.svg");
    button.toggleMode = true;
    button.applyActive (true);
    settle (button);

    // The upper left stroke of the icon, a horizontal line at y 7 of its 24 px view box.
    const auto strokeY = 10.0f + 7.0f * 16.0f / 24.0f;
    // The 24 px view box is drawn 16 px wide from (16, 10), so the stroke point (4, 7) lands at
    // about (18.67, 14.67). The button is on, yet the accent must not replace this colour.
    EXPECT_TRUE (sameColour (at (render (button), 16.0f + 4.0f * 16.0f / 24.0f, strokeY), juce::Colour (0xffa9d8ff)));
}

TEST (GlassButton, StandardLookShowsHoverPressAndOnState)
{
    AnimationManager clock;
    GlassButton button (clock);
    button.setBounds (0, 0, 160, 36);
    button.setLabel ("Copy");
    button.setIcon ("icon_dice.svg");
    button.toggleMode = true;

    // Needs no settling, as nothing has changed state yet.
    const auto idle = render (button);

    button.mouseEnter (test::mouseAt (button, { 5, 5 }, {}));
    settle (button);
    const auto hovered = render (button);

    button.mouseDown (test::mouseAt (button, { 80, 18 }));
    settle (button);
    const auto pressed = render (button);

    button.mouseUp (test::mouseAt (button, { 80, 18 }));
    // Leaving the button removes the hover light, so the last image shows the on state alone. The
    // release before it was inside and has flipped the toggle.
    button.mouseExit (test::mouseAt (button, { 200, 18 }, {}));
    settle (button);
    const auto on = render (button);
    ASSERT_TRUE (button.isActive());

    // The body beyond the content area.
    const auto body = [] (const juce::Image& image) { return at (image, 152.0f, 18.0f); };
    EXPECT_GT (brightness (body (hovered)), brightness (body (idle)) + 10);
    EXPECT_LT (brightness (body (pressed)), brightness (body (hovered)));
    // Compares red minus blue instead of brightness, so a body that only got lighter would not
    // count as tinted.
    EXPECT_GT (body (on).getRed() - body (on).getBlue(), body (idle).getRed() - body (idle).getBlue() + 10) << "tinted";

    // Pressing pushes the content down by one pixel: the pip's lower rim moves below its old one.
    const auto pip = colours().textSecondary.brighter (0.07f);
    // The pip is centred on y 18 at rest and y 19 when pressed. The point 17.25 lies inside it
    // only at rest; 19.25 lies inside the lowered one. Its colour stays the hover colour, since
    // the pointer is still over the button.
    EXPECT_TRUE (sameColour (at (hovered, 24.0f, 17.25f), pip));
    EXPECT_FALSE (sameColour (at (pressed, 24.0f, 17.25f), pip, 20));
    EXPECT_TRUE (sameColour (at (pressed, 24.0f, 19.25f), pip));

    // The indicator bar at the left while on, in full accent colour; none while off.
    EXPECT_TRUE (sameColour (at (on, 7.0f, 18.0f), colours().ember500));
    EXPECT_FALSE (sameColour (at (idle, 7.0f, 18.0f), colours().ember500, 40));

    // The button is still on here, so only this flag can make the bar disappear.
    button.showIndicator = false;
    EXPECT_FALSE (sameColour (at (render (button), 7.0f, 18.0f), colours().ember500, 40));
}

TEST (GlassButton, FocusRingSurroundsTheBody)
{
    AnimationManager clock;
    GlassButton button (clock);
    button.setBounds (0, 0, 176, 52);
    // Leaves a margin of 8 px around the body. The sample at (4.5, 4.5) lies in that margin, which
    // stays fully transparent until the ring is drawn.
    button.setBodySize (160, 36);

    // Renders anew on each call, so the same lambda reads the corner before, during and after
    // focus.
    const auto corner = [&] { return at (render (button), 4.5f, 4.5f); };
    EXPECT_EQ (corner().getAlpha(), 0);

    button.focusGained (juce::Component::focusChangedByTabKey);
    settle (button);
    const auto ring = corner();
    EXPECT_GT (ring.getAlpha(), 128);
    EXPECT_GT (ring.getRed(), ring.getBlue() + 100);

    button.focusLost (juce::Component::focusChangedByTabKey);
    // The ring fades out, so without this step some of it could still be visible in the corner.
    settle (button);
    EXPECT_EQ (corner().getAlpha(), 0);
}

TEST (GlassButton, SmallSwitchSlidesItsThumbBetweenItsEnds)
{
    AnimationManager clock;
    GlassButton button (clock);
    button.setStyle (GlassButton::Style::Switch);
    button.setBounds (0, 0, 24, 14);
    button.setBodySize (24, 14);
    button.toggleMode = true;

    // A 10 px thumb: centred at x 7 when off and 10 px further when on.
    const auto offImage = render (button);
    test::clickAt (button, { 12, 7 });
    settle (button);
    const auto onImage = render (button);

    // Samples both end positions in both images: the bright thumb must be at one end and gone from
    // the other. The on position is 24 - 2 - 5 = 17, the mirror image of 7.
    EXPECT_GT (brightness (at (offImage, 7, 7)), brightness (at (offImage, 17, 7)) + 100);
    EXPECT_GT (brightness (at (onImage, 17, 7)), brightness (at (onImage, 7, 7)) + 100);

    // Its edges: the thumb spans 2..12 when off, the track's inner glow shows only when on.
    EXPECT_GT (brightness (at (offImage, 3, 7)), brightness (at (offImage, 13, 7)) + 60);
    // When on, the thumb covers 12 to 22, so x 5 shows bare track. When off, x 17 does.
    const auto track = at (onImage, 5, 7);
    EXPECT_GT (track.getRed(), track.getBlue() + 60) << "the track glows in the accent colour";
    const auto offTrack = at (offImage, 17, 7);
    EXPECT_LT (brightness (offTrack), 90);
}

TEST (GlassButton, SwitchLabelTakesTheAccentWhenOn)
{
    test::ControlFixture f;
    GlassButton button (f.context, params::rowScatterOn);
    button.setBounds (0, 0, 160, 32);

    // Rendered at the default scale of 1, so x and y are image pixels and logical pixels at once.
    // One matching pixel is enough, because smoothed glyph edges blend with the background and few
    // pixels carry the full text colour.
    const auto labelHas = [&] (auto&& predicate) {
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        // The label sits left of the 56 px track, which is centred with it as a group.
        for (int y = 8; y < 24; ++y)
            for (int x = 0; x < 60; ++x)
                if (predicate (image.getPixelAt (x, y)))
                    return true;
        return false;
    };

    // Strong red with little blue; a white or grey label fails on its blue, so only the accent
    // passes.
    const auto orange = [] (juce::Colour c) { return c.getRed() > 180 && c.getBlue() < 90; };
    settle (button);
    EXPECT_FALSE (labelHas (orange));

    test::clickAt (button, { 120, 16 });
    settle (button);
    EXPECT_TRUE (labelHas (orange));
}
