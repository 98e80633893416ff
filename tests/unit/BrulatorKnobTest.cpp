/*
 * Sends mouse, wheel, key and accessibility input to a BrulatorKnob and checks the parameter
 * value, the gestures the host sees, the undo history and the painted pixels. A test usually sets
 * a start value with setFromHost, builds a knob bound to one parameter row of the fixture's
 * context, feeds it input and reads the result back through the same fixture. Input mostly goes
 * straight to the knob's handlers; the tests of the hidden pointer go through a real window and
 * the desktop's main mouse source.
 */
#include "ControlTestSupport.h"
#include "PixelTestSupport.h"
#include "ui/BrulatorKnob.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    using M = juce::ModifierKeys;

    float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }

    // An editor on a known background, to see what is drawn over it.
    struct PaintedEditor : TestEditor
    {
        using TestEditor::TestEditor;
        void paint (juce::Graphics& g) override { g.fillAll (background); }
        static inline const juce::Colour background { 0xff406080 };
    };

    // Knob releases move the desktop pointer back, so every knob test holds the pointer lock.
    struct KnobTest : ::testing::Test
    {
        // The counter is shared by all knobs of a test and isn't reset here, so a test that counts
        // per case sets it to zero itself.
        std::unique_ptr<BrulatorKnob> makeKnob (int row, int width = 100, int height = 134)
        {
            auto knob = std::make_unique<BrulatorKnob> (f.context, row, BrulatorKnob::Size::regular);
            knob->setBounds (0, 0, width, height);
            knob->onValueChange = [this] { ++valueChanges; };
            return knob;
        }

        // Press at the dial's centre, move the pointer by each vertical offset in turn, release.
        void drag (BrulatorKnob& knob, std::initializer_list<float> offsets, juce::ModifierKeys mods = left)
        {
            // Offsets are measured from the press, not from the event before, and negative is up:
            // { -22, -44 } ends 44 px above the press, not 66.
            dragVertically (knob, { knob.getWidth() / 2.0f, 50.0f }, offsets, mods);
        }

        // Declared first, so the lock is taken before the fixture below it is built and given back
        // after it is gone.
        ScopedPointerLock pointer;
        ControlFixture f;
        int valueChanges = 0;
    };

    // Where normalised value t sits on a circle of radius r around (cx, cy).
    juce::Point<int> onSweep (float cx, float cy, float r, float t)
    {
        // The dial's 264 degrees are centred on twelve o'clock, with angles running clockwise: t =
        // 0 is -132°, 0.5 is straight up, 1 is +132°. For t = 0.25 on radius 88 around (96, 96)
        // the angle is -66°, which rounds to pixel (16, 60).
        return juce::Point<float> (cx, cy).getPointOnCircumference (r, juce::degreesToRadians (264.0f * t - 132.0f)).roundToInt();
    }

    // The alpha bound matters too: a knob faded to 24 % has about 61 there and does not count as
    // ember.
    bool isEmber (juce::Colour c) { return c.getRed() > 200 && c.getBlue() < 120 && c.getAlpha() > 200; }
} // namespace

TEST_F (KnobTest, DragSweepsTheRangeIn220PixelsOr900WithShift)
{
    struct Case { int row; float startPlain; float dy; bool fine; float expected; };
    // Travel is divided by 220 px, or 900 with shift, and added to the start: 450 / 900 = 0.5.
    // Overshoot stops at the range's ends. Pitch mode has the values 0 to 3, so half the travel
    // lands on 1.5, rounds to 2 and reads as 2/3.
    const Case cases[] {
        { params::rowMix, 0.0f, -220.0f, false, 1.0f },
        { params::rowMix, 0.0f, -110.0f, false, 0.5f },
        { params::rowMix, 0.0f, -450.0f, true, 0.5f },
        { params::rowMix, 0.0f, -900.0f, true, 1.0f },
        { params::rowMix, 0.0f, -500.0f, false, 1.0f },
        { params::rowMix, 50.0f, 500.0f, false, 0.0f },
        { params::rowMix, 0.0f, -10.5f, false, 10.0f / 220.0f },   // whole pixels, ties to even
        { params::rowMix, 0.0f, -11.5f, false, 12.0f / 220.0f },
        { params::rowPitchMode, 0.0f, -110.0f, false, 2.0f / 3.0f }, // snapped to a choice
    };

    for (const auto& c : cases)
    {
        f.setFromHost (c.row, c.startPlain);
        auto knob = makeKnob (c.row);
        drag (*knob, { c.dy }, c.fine ? shiftLeft : left);
        EXPECT_NEAR (f.normalised (c.row), c.expected, 1.0e-5f) << c.row << " by " << c.dy << (c.fine ? " fine" : "");
    }
}

TEST_F (KnobTest, DragIsOneGestureAndOneUndoStepAndAnArrowKeyJoinsIt)
{
    f.setFromHost (params::rowMix, 0.0f);
    auto knob = makeKnob (params::rowMix);
    const auto index = f.indexOf (params::rowMix);

    // The third event repeats the second position, so the host gets two changes, not three, inside
    // a single begin and end.
    drag (*knob, { -22.0f, -44.0f, -44.0f });
    EXPECT_FALSE (knob->isDragging());
    EXPECT_EQ (f.host.begins, std::vector<int> { index });
    EXPECT_EQ (f.host.ends, std::vector<int> { index });
    EXPECT_EQ (f.host.changes, (std::vector<int> { index, index }));
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Mix"));

    // The key adds 0.02 to the drag's 44 / 220 = 0.2 and opens no step of its own, so the single
    // undo below takes back both.
    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Mix"));
    EXPECT_NEAR (f.normalised (params::rowMix), 0.22f, 1.0e-5f);

    f.processor.getUndoManager().undo();
    f.processor.getParameterState().copyState();
    EXPECT_FLOAT_EQ (f.normalised (params::rowMix), 0.0f);
}

TEST_F (KnobTest, ValueChangeFiresOnEveryDragEventOnceTheValueLeftItsStart)
{
    f.setFromHost (params::rowMix, 0.0f);
    auto knob = makeKnob (params::rowMix);

    drag (*knob, { 0.0f, 30.0f });   // not moved, then pushed below the bottom: still at the start
    EXPECT_EQ (valueChanges, 0);

    // Unlike the host's record, which takes only real changes, the callback also fires for the two
    // events that push on past the top.
    drag (*knob, { -220.0f, -300.0f, -400.0f });   // at the top from the first event on
    EXPECT_EQ (valueChanges, 3);
    EXPECT_FLOAT_EQ (f.normalised (params::rowMix), 1.0f);
}

TEST_F (KnobTest, RealDragHidesThePointerAndPutsItBackWhereThePressWas)
{
    f.setFromHost (params::rowMix, 0.0f);
    DesktopWindow window ({ 100, 100, 300, 300 });
    auto knob = makeKnob (params::rowMix);
    ASSERT_NE (window.show (*knob, { 50, 50 }), nullptr);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> press (100.0f, 100.0f);

    window.send (press, {});
    window.send (press, left);
    ASSERT_TRUE (knob->isDragging());
    EXPECT_TRUE (source.isUnboundedMouseMovementEnabled());

    window.send (press.translated (0.0f, -150.0f), left);
    EXPECT_NEAR (f.normalised (params::rowMix), 150.0f / 220.0f, 1.0e-5f);

    // An event with no button held is the release. The pointer is then expected at the press, not
    // 150 px above it, as its travel while hidden only measured the drag.
    window.send (press.translated (0.0f, -150.0f), {});
    EXPECT_FALSE (knob->isDragging());
    EXPECT_FALSE (source.isUnboundedMouseMovementEnabled());
    EXPECT_EQ (source.getScreenPosition().roundToInt(), window.onScreen (press));
}

TEST_F (KnobTest, KnobDestroyedMidDragShowsThePointerAndEndsTheGesture)
{
    DesktopWindow window ({ 100, 100, 300, 300 });
    auto knob = makeKnob (params::rowMix);
    ASSERT_NE (window.show (*knob, { 50, 50 }), nullptr);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> press (100.0f, 100.0f);
    window.send (press, left);
    ASSERT_TRUE (knob->isDragging());
    // Drops the record of the press, so the end seen below can only come from the knob's
    // destruction.
    f.host.clear();

    knob.reset();
    EXPECT_FALSE (source.isUnboundedMouseMovementEnabled());
    EXPECT_EQ (f.host.ends, std::vector<int> { f.indexOf (params::rowMix) });

    // The mouse source belongs to the desktop and outlives this test, so the button is released
    // even though the knob is gone.
    window.send (press, {});
}

TEST_F (KnobTest, DragReadoutShowsAboveTheKnobOverEveryClippingParent)
{
    f.setFromHost (params::rowMix, 50.0f);
    PaintedEditor editor (f.processor);
    editor.setVisible (true);
    juce::Component canvas, panel;
    editor.addAndMakeVisible (canvas);
    canvas.setBounds (0, 0, 200, 150);
    // The readout has to reach the editor itself: a child of the panel would be cut off at the
    // panel's top edge. The factor of 2 checks that its place is carried through the canvas's
    // transform.
    canvas.setTransform (juce::AffineTransform::scale (2.0f));
    canvas.addAndMakeVisible (panel);
    panel.setBounds (50, 30, 100, 134);   // its top is the knob's top: it would clip the readout
    auto knob = makeKnob (params::rowMix);
    panel.addAndMakeVisible (*knob);

    // Left of the text inside the readout box, which spans about 20..80 x -21..0 of the knob.
    const auto inReadout = editor.getLocalPoint (knob.get(), juce::Point<float> (24.0f, -10.0f)).roundToInt();
    // Knob point (24, -10) is (74, 20) on the canvas and, doubled, (148, 40) in the editor, 20 px
    // above the knob's top edge at 60.
    const auto background = PaintedEditor::background;
    ASSERT_EQ (paintedImage (editor).getPixelAt (inReadout.x, inReadout.y), background);

    const juce::Point<float> press (50.0f, 50.0f);
    knob->mouseDown (mouseAt (*knob, press, left));
    knob->mouseDrag (dragAt (*knob, press.translated (0.0f, -22.0f), press, left));

    // The canvas and the readout: the readout is the editor's own child only while the drag lasts,
    // and the count is back to 1 after the release.
    ASSERT_EQ (editor.getNumChildComponents(), 2);
    EXPECT_EQ (editor.getComponentAt (inReadout), &canvas) << "the readout takes no clicks";
    EXPECT_EQ (knob->getValueText(), "60 %");

    const auto dragging = paintedImage (editor).getPixelAt (inReadout.x, inReadout.y);
    EXPECT_EQ (dragging.getARGB(), ThemeManager::getInstance().color.controlWell.getARGB());

    knob->mouseUp (dragAt (*knob, press.translated (0.0f, -22.0f), press, left));
    EXPECT_EQ (editor.getNumChildComponents(), 1);
    EXPECT_EQ (paintedImage (editor).getPixelAt (inReadout.x, inReadout.y), background);
}

TEST_F (KnobTest, WheelDuringADragLeavesTheDragAlone)
{
    f.setFromHost (params::rowMix, 0.0f);
    auto knob = makeKnob (params::rowMix);
    const juce::Point<float> press (50.0f, 50.0f);

    knob->mouseDown (mouseAt (*knob, press, left));
    knob->mouseDrag (dragAt (*knob, press.translated (0.0f, -22.0f), press, left));
    // If it counted, this wheel move would add 0.4 / 4 = 0.1. The value stays at 22 / 220 = 0.1,
    // and the next drag event still counts from the press: 44 / 220 = 0.2.
    knob->mouseWheelMove (dragAt (*knob, press.translated (0.0f, -22.0f), press, left), wheel (0.4f));
    EXPECT_NEAR (f.normalised (params::rowMix), 0.1f, 1.0e-5f);

    knob->mouseDrag (dragAt (*knob, press.translated (0.0f, -44.0f), press, left));
    knob->mouseUp (dragAt (*knob, press.translated (0.0f, -44.0f), press, left));

    EXPECT_NEAR (f.normalised (params::rowMix), 0.2f, 1.0e-5f);
    EXPECT_EQ (f.host.begins.size(), 1u);
    EXPECT_EQ (f.host.ends.size(), 1u);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Mix"));
}

TEST_F (KnobTest, WheelStepsAQuarterOfItsDeltaAsItsOwnUndoStep)
{
    auto knob = makeKnob (params::rowMix);
    const auto index = f.indexOf (params::rowMix);
    const auto at = mouseAt (*knob, { 50.0f, 50.0f }, {});

    struct Case { float start; float delta; float expected; int changes; };
    // A quarter of the delta is added to the normalised value: 0.5 + 0.1 / 4 = 0.525. A delta of
    // 10 would add 2.5 and stops at 1.
    const Case cases[] {
        { 50.0f, 0.1f, 0.525f, 1 },
        { 50.0f, -0.1f, 0.475f, 1 },
        { 50.0f, 10.0f, 1.0f, 1 },    // only reaches the end of the range
        { 100.0f, 0.1f, 1.0f, 0 },    // already there: nothing reaches the host
        { 50.0f, 0.0f, 0.5f, 0 },
    };

    for (const auto& c : cases)
    {
        // Besides setting the value, this has to leave the host's record and the undo history
        // empty, as the counts below are exact for each case.
        f.setFromHost (params::rowMix, c.start);
        valueChanges = 0;
        knob->mouseWheelMove (at, wheel (c.delta));

        EXPECT_NEAR (f.normalised (params::rowMix), c.expected, 1.0e-5f) << c.start << " + " << c.delta;
        EXPECT_EQ (valueChanges, c.changes) << c.start << " + " << c.delta;
        EXPECT_EQ (f.host.changes, std::vector<int> ((size_t) c.changes, index));
        EXPECT_EQ (f.host.begins, f.host.ends);
        EXPECT_EQ (f.undoSteps(), c.changes > 0 ? juce::StringArray ("Mix") : juce::StringArray());
    }
}

TEST_F (KnobTest, ArrowKeysStepTheValueAndLeaveShortcutsToTheHost)
{
    auto knob = makeKnob (params::rowMix);
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;

    struct Case { int key; int mods; float start; bool handled; float expected; };
    // A plain arrow moves by 0.02 and one with shift by 0.002. Returning true keeps the key from
    // travelling on, so an arrow at the end of the range is still claimed, while combinations with
    // ctrl, command or alt return false and stay free for the host's shortcuts.
    const Case cases[] {
        { K::upKey, 0, 50.0f, true, 0.52f },
        { K::rightKey, 0, 50.0f, true, 0.52f },
        { K::downKey, 0, 50.0f, true, 0.48f },
        { K::leftKey, 0, 50.0f, true, 0.48f },
        { K::upKey, M::shiftModifier, 50.0f, true, 0.502f },
        { K::downKey, M::shiftModifier, 50.0f, true, 0.498f },
        { K::upKey, 0, 100.0f, true, 1.0f },   // at the top: handled, unchanged
        { K::upKey, M::ctrlModifier, 50.0f, false, 0.5f },
        { K::upKey, M::commandModifier, 50.0f, false, 0.5f },
        { K::upKey, M::altModifier, 50.0f, false, 0.5f },
        { 'a', 0, 50.0f, false, 0.5f },
        { K::pageUpKey, 0, 50.0f, false, 0.5f },
    };

    for (const auto& c : cases)
    {
        f.setFromHost (params::rowMix, c.start);
        valueChanges = 0;

        EXPECT_EQ (knob->keyPressed (K (c.key, M (c.mods), 0)), c.handled) << c.key << "/" << c.mods;
        EXPECT_NEAR (f.normalised (params::rowMix), c.expected, 1.0e-5f) << c.key << "/" << c.mods;
        // The start is in percent, so it is divided by 100 to compare. A key that is handled but
        // moves nothing must not call back.
        EXPECT_EQ (valueChanges, approximatelyEqual (c.expected, c.start / 100.0f) ? 0 : 1);
    }
}

TEST_F (KnobTest, KeysAndWheelMoveSteppedRowsByOneWholeStep)
{
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    struct Case { int row; float start; const char* input; float expected; };
    // The usual step is too small for a row of whole values: on pitch mode's 0 to 3, 0.02 is 0.06
    // of a choice and would round back. So a key press or wheel move goes one whole step, shift
    // makes it no finer, and the ends hold.
    const Case cases[] {
        { params::rowPitchMode, 1.0f, "up", 2.0f },
        { params::rowPitchMode, 1.0f, "shift down", 0.0f },
        { params::rowPitchMode, 0.0f, "down", 0.0f },
        { params::rowPitchMode, 1.0f, "wheel up", 2.0f },
        { params::rowPitchMode, 1.0f, "wheel down", 0.0f },
        { params::rowPitchMode, 3.0f, "wheel up", 3.0f },
        { params::rowScatterSeed, 1.0f, "right", 2.0f },
        { params::rowScatterSeed, 500.0f, "left", 499.0f },
        { params::rowScatterSeed, 500.0f, "wheel up", 501.0f },
        { params::rowAutoGain, 1.0f, "down", 0.0f },
    };

    for (const auto& c : cases)
    {
        f.setFromHost (c.row, c.start);
        auto knob = makeKnob (c.row);
        const juce::String input (c.input);

        if (input == "up") knob->keyPressed (K (K::upKey));
        if (input == "down") knob->keyPressed (K (K::downKey));
        if (input == "shift down") knob->keyPressed (K (K::downKey, shift, 0));
        if (input == "right") knob->keyPressed (K (K::rightKey));
        if (input == "left") knob->keyPressed (K (K::leftKey));
        if (input == "wheel up") knob->mouseWheelMove (mouseAt (*knob, { 50, 50 }, {}), wheel (0.1f));
        if (input == "wheel down") knob->mouseWheelMove (mouseAt (*knob, { 50, 50 }, {}), wheel (-0.1f));

        EXPECT_FLOAT_EQ (f.plain (c.row), c.expected) << c.row << " from " << c.start << " by " << c.input;
    }
}

TEST_F (KnobTest, DoubleClickResetsToTheDefaultAsItsOwnUndoStep)
{
    f.setFromHost (params::rowMix, 30.0f);
    auto knob = makeKnob (params::rowMix);
    const auto at = mouseAt (*knob, { 50.0f, 50.0f }, left, 2);

    knob->mouseDoubleClick (at);
    EXPECT_FLOAT_EQ (f.plain (params::rowMix), 100.0f);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Mix"));
    EXPECT_EQ (valueChanges, 1);

    knob->mouseDoubleClick (at);
    EXPECT_EQ (valueChanges, 2) << "called also when the value was already the default";
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Mix"));

    f.setFromHost (params::rowMix, 30.0f);
    knob->mouseDoubleClick (mouseAt (*knob, { 50.0f, 50.0f }, right, 2));
    EXPECT_FLOAT_EQ (f.plain (params::rowMix), 30.0f) << "a double popup click does not reset";
}

TEST_F (KnobTest, PopupClickAsksTheHostAndNeverEdits)
{
    f.setFromHost (params::rowMix, 30.0f);
    // The context writes into requests by reference, so requests is declared first and outlives
    // it; hasMenu can also be switched between clicks.
    MenuRequests requests;
    FakeHostContext hostContext (requests);
    TestEditor editor (f.processor);
    auto knob = makeKnob (params::rowMix);
    editor.addAndMakeVisible (*knob);
    const juce::Point<float> press (50.0f, 50.0f);

    const auto popupClick = [&] (juce::ModifierKeys mods) {
        knob->mouseDown (mouseAt (*knob, press, mods));
        // A left drag of 100 px would add 0.45, so an unchanged value shows that the popup press
        // started no drag.
        knob->mouseDrag (dragAt (*knob, press.translated (0.0f, -100.0f), press, mods));
        knob->mouseUp (dragAt (*knob, press.translated (0.0f, -100.0f), press, mods));
    };

    popupClick (right);   // no host context
    editor.setHostContext (&hostContext);
    popupClick (right);
    popupClick (ctrlLeft);
    // The host is still asked, but has no menu to show. With the first click unanswered for want
    // of a context, that makes three requests and two menus out of four clicks.
    requests.hasMenu = false;
    popupClick (right);
    editor.setHostContext (nullptr);

    EXPECT_EQ (requests.asked, (std::vector<const juce::AudioProcessorParameter*> (3, &f.parameter (params::rowMix))));
    EXPECT_EQ (requests.shownAt.size(), 2u);
    EXPECT_FLOAT_EQ (f.plain (params::rowMix), 30.0f);
    EXPECT_TRUE (f.host.begins.empty());
    EXPECT_TRUE (f.undoSteps().isEmpty());
    EXPECT_EQ (valueChanges, 0);
}

TEST_F (KnobTest, DisabledKnobTakesNoClicksButStillTakesKeys)
{
    f.setFromHost (params::rowMix, 50.0f);
    auto knob = makeKnob (params::rowMix);
    knob->setEnabledState (false);

    bool self = true, children = true;
    knob->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // These calls go past JUCE's hit testing, so the handlers have to refuse a disabled knob
    // themselves.
    drag (*knob, { -100.0f });
    knob->mouseWheelMove (mouseAt (*knob, { 50, 50 }, {}), wheel (0.4f));
    knob->mouseDoubleClick (mouseAt (*knob, { 50, 50 }, left, 2));
    EXPECT_FLOAT_EQ (f.plain (params::rowMix), 50.0f);

    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FLOAT_EQ (f.plain (params::rowMix), 52.0f);

    // Gives the mouse back without enabling the knob: 52 % from the key plus 22 / 220 gives 0.62.
    knob->setEditableWhenDisabled (true);
    knob->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    drag (*knob, { -22.0f });
    EXPECT_NEAR (f.normalised (params::rowMix), 0.62f, 1.0e-5f);
}

TEST_F (KnobTest, KnobWithoutParameterIgnoresEveryEditButStillPaints)
{
    // Two ways to have no parameter: a valid row whose parameter the context lacks, and a row
    // number outside the table.
    MissingParameters missing (f);
    BrulatorKnob orphan (missing.context, params::rowMix, BrulatorKnob::Size::large);
    BrulatorKnob outOfTable (f.context, -1, BrulatorKnob::Size::regular);

    for (auto* knob : { &orphan, &outOfTable })
    {
        knob->setBounds (0, 0, 100, 134);
        drag (*knob, { -100.0f });
        knob->mouseWheelMove (mouseAt (*knob, { 50, 50 }, {}), wheel (0.4f));
        knob->mouseDoubleClick (mouseAt (*knob, { 50, 50 }, left, 2));
        EXPECT_FALSE (knob->isDragging());
        EXPECT_FALSE (knob->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_TRUE (knob->getValueText().isEmpty());

        const auto handler = knob->createAccessibilityHandler();
        handler->getValueInterface()->setValue (1.0);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValue(), 0.0);
        EXPECT_TRUE (handler->getValueInterface()->getCurrentValueAsString().isEmpty());

        EXPECT_GT (paintedImage (*knob).getPixelAt (50, 50).getAlpha(), 0) << "the dial is drawn at rest";
    }

    // The caption comes from the row, not from the parameter, so it is there even without one.
    EXPECT_EQ (orphan.label, "MIX");
    EXPECT_TRUE (f.host.changes.empty());
    EXPECT_TRUE (f.undoSteps().isEmpty());
}

TEST_F (KnobTest, AccessibilityReadsAndSetsTheValueWithoutAnUndoStepOfItsOwn)
{
    f.setFromHost (params::rowFreq, 1000.0f);
    auto knob = makeKnob (params::rowFreq);
    const auto handler = knob->createAccessibilityHandler();
    auto* value = handler->getValueInterface();

    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "FREQUENCY");
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_NEAR (value->getCurrentValue(), f.normalised (params::rowFreq), 1.0e-6);
    EXPECT_EQ (value->getCurrentValueAsString(), "1.00 kHz");
    EXPECT_EQ (value->getRange().getMinimumValue(), 0.0);
    EXPECT_EQ (value->getRange().getMaximumValue(), 1.0);
    EXPECT_EQ (value->getRange().getInterval(), 0.01);

    drag (*knob, { -22.0f });   // one named step, which the edits below join
    value->setValue (1.5);
    EXPECT_FLOAT_EQ (f.plain (params::rowFreq), 12000.0f);
    value->setValueAsString ("2k");
    EXPECT_NEAR (f.plain (params::rowFreq), 2000.0f, 0.5f);

    // Every comparison with NaN is false, so a plain clamp would let it through; it has to be
    // turned away on its own, as text and as a number.
    for (const auto* garbage : { "nan", "-nan" })
    {
        value->setValueAsString (garbage);
        EXPECT_NEAR (f.plain (params::rowFreq), 2000.0f, 0.5f) << garbage;
    }

    value->setValue (std::nan (""));
    EXPECT_NEAR (f.plain (params::rowFreq), 2000.0f, 0.5f);

    EXPECT_EQ (valueChanges, 1) << "only the drag calls back";
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Frequency"));

    knob->label = {};
    EXPECT_EQ (handler->getTitle(), "Frequency") << "without a label the parameter's name is read";
}

TEST_F (KnobTest, PaintsArcPointerFocusAndDisabledStates)
{
    // 192 px: the 96-cell grid is 2 px a cell, the dial centred at (96, 96).
    f.setFromHost (params::rowMix, 50.0f);
    auto knob = makeKnob (params::rowMix, 192, 226);
    const auto colourAt = [&] (juce::Point<int> p) { return paintedImage (*knob).getPixelAt (p.x, p.y); };
    const auto onArc = [] (float t) { return onSweep (96.0f, 96.0f, 88.0f, t); };

    EXPECT_TRUE (isEmber (colourAt (onArc (0.25f)))) << "value arc up to the value";
    EXPECT_LT (brightness (colourAt (onArc (0.75f))), 0.1f) << "bare track beyond it";
    EXPECT_TRUE (isEmber (colourAt ({ 96, 47 }))) << "pointer tip";
    EXPECT_EQ (colourAt ({ 96, 2 }).getAlpha(), 0) << "no focus ring";

    knob->focusGained (juce::Component::focusChangedByTabKey);
    // Time is moved on by hand, far enough for the fade to finish, so the pixel doesn't depend on
    // a timer.
    knob->animationTick (0.2);
    EXPECT_TRUE (isEmber (colourAt ({ 96, 2 }))) << "focus bar above the dial";
    knob->focusLost (juce::Component::focusChangedByTabKey);
    knob->animationTick (0.2);

    knob->setBipolar (true);
    // A bipolar arc runs from the centre to the value, so at 0.5 it has no length. 0.4 is a point
    // the normal arc would cover.
    EXPECT_LT (brightness (colourAt (onArc (0.4f))), 0.1f) << "a bipolar knob at its centre draws no arc";
    knob->setBipolar (false);

    knob->setEnabledState (false);
    knob->animationTick (0.3);
    const auto greyArc = colourAt (onArc (0.25f));
    // 0.24 × 255 is about 61. Saturation is checked apart from it, since fading alone would leave
    // the arc its colour.
    EXPECT_NEAR (greyArc.getAlpha(), 0.24f * 255.0f, 6.0f) << "faded to 24 %";
    EXPECT_LT (greyArc.getSaturation(), 0.3f) << "grey arc";
    EXPECT_FALSE (isEmber (colourAt ({ 96, 47 })));
}

TEST_F (KnobTest, HoverLiftsAndPressSinksTheCap)
{
    f.setFromHost (params::rowMix, 50.0f);
    auto knob = makeKnob (params::rowMix, 192, 226);
    const auto colourAt = [&] (int x, int y) { return paintedImage (*knob).getPixelAt (x, y); };
    const juce::Rectangle<int> labelArea (0, 210, 192, 16);
    const auto labelBrightness = [&] { return brightestIn (paintedImage (*knob), labelArea); };

    // The pointer points up; its tip is 46 px above the cap's centre.
    EXPECT_FALSE (isEmber (colourAt (96, 44)));
    // Rows 44 and 47 bracket the tip at rest, so a lift of a few pixels shows at 44 and a sink at
    // 47; row 53 stays covered when the cap is down.
    EXPECT_TRUE (isEmber (colourAt (96, 47)));
    const auto idleLabel = labelBrightness();

    knob->mouseEnter (mouseAt (*knob, { 96, 96 }, {}));
    knob->animationTick (0.3);
    EXPECT_TRUE (isEmber (colourAt (96, 44))) << "lifted cap with the larger tip";
    EXPECT_GT (labelBrightness(), idleLabel + 0.03f) << "label in the primary text colour";

    // Leaving first takes away the hover, so the press is not measured on a lifted cap.
    knob->mouseExit (mouseAt (*knob, { 300, 300 }, {}));
    knob->mouseDown (mouseAt (*knob, { 96, 96 }, left));
    knob->animationTick (0.3);
    EXPECT_TRUE (knob->isDragging());
    EXPECT_FALSE (isEmber (colourAt (96, 47))) << "pressed cap sits lower";
    EXPECT_TRUE (isEmber (colourAt (96, 53)));
    knob->mouseUp (mouseAt (*knob, { 96, 96 }, left));
}

TEST_F (KnobTest, DialIsCentredWithoutCaptionAndANewKnobDoesNotSweep)
{
    f.setFromHost (params::rowMix, 70.0f);
    auto knob = makeKnob (params::rowMix, 96, 200);
    knob->showCaption = false;
    const auto image = paintedImage (*knob);

    // At 96 px wide the dial takes a 96 px square in the middle of the 200, from y = 52 to 148, so
    // rows 20 and 180 stay clear.
    EXPECT_EQ (image.getPixelAt (48, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (48, 180).getAlpha(), 0);
    EXPECT_TRUE (isEmber (image.getPixelAt (onSweep (48.0f, 100.0f, 44.0f, 0.5f).x, onSweep (48.0f, 100.0f, 44.0f, 0.5f).y)));

    const auto pointerAt = [&] (float t) {
        // Radius 16 is well inside the arc at 44, so the probe meets the needle and not the arc.
        const auto p = onSweep (48.0f, 100.0f, 16.0f, t);
        return paintedImage (*knob).getPixelAt (p.x, p.y);
    };

    EXPECT_TRUE (isEmber (pointerAt (0.7f))) << "the needle rests on the value at once";
    EXPECT_FALSE (knob->animationTick (0.02));

    // The text follows at once, while the needle waits for the next tick to move from 0.7 to 0.2.
    f.setFromHost (params::rowMix, 20.0f);
    EXPECT_EQ (knob->getValueText(), "20 %");
    EXPECT_TRUE (isEmber (pointerAt (0.7f))) << "a change animates the needle";
    knob->animationTick (0.1);
    EXPECT_TRUE (isEmber (pointerAt (0.2f)));
    EXPECT_FALSE (isEmber (pointerAt (0.7f)));
}
