/*
 * Tests the link between one control and one parameter, using a recording host and the processor's
 * undo history. Values flow in through a callback, first at construction and then on each change
 * tried here. Edits flow out either as a drag, with begin, values and end, or as a single complete
 * gesture. A named undo step needs beginUndoTransaction before the edit. The last tests cover
 * which clicks ask for a menu and how the host is asked for it.
 */
#include "ControlTestSupport.h"
#include "ui/ParameterBinding.h"

#include <gtest/gtest.h>

#include <optional>

using namespace brulator;
using namespace brulator::ui;

namespace
{
    using Fixture = test::ControlFixture;
    using test::FakeHostContext;
    using test::MenuRequests;
    using test::TestEditor;
} // namespace

TEST (ParameterBinding, FollowsTheParameterFromEverySource)
{
    Fixture f;
    std::vector<float> seen;
    // The callback already runs inside the constructor, so whatever it captures must exist before
    // the binding does.
    ParameterBinding binding (f.context, params::rowResonance, [&] (float v) { seen.push_back (v); });

    ASSERT_EQ (seen.size(), 1u) << "the current value arrives at once";
    EXPECT_FLOAT_EQ (seen[0], 4.0f);
    EXPECT_EQ (binding.getDisplayName(), "Focus");

    auto* parameter = binding.getParameter();
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (8.0f));
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_NEAR (seen[1], 8.0f, 1.0e-4f);
}

TEST (ParameterBinding, DragIsOneGestureAndOneUndoStepNamedAfterTheParameter)
{
    Fixture f;
    ParameterBinding binding (f.context, params::rowResonance, [] (float) {});
    // The host's log holds parameter indices, not table rows, so the row is translated before
    // comparing.
    const auto index = f.indexOf (params::rowResonance);

    // Opening the transaction before the gesture gives the drag its own undo step, and this is
    // where the step gets its name.
    binding.beginUndoTransaction();
    binding.beginGesture();
    binding.setValueAsPartOfGesture (5.0f);
    binding.setValueAsPartOfGesture (6.0f);
    binding.setValueAsPartOfGesture (6.0f);   // no movement: the host hears nothing new
    binding.endGesture();

    EXPECT_EQ (f.host.begins, std::vector<int> { index });
    EXPECT_EQ (f.host.ends, std::vector<int> { index });
    // Three values were set but only two changes are logged, because the second 6 equals the value
    // already held.
    EXPECT_EQ (f.host.changes, (std::vector<int> { index, index }));
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Focus"));

    f.processor.getUndoManager().undo();
    f.processor.getParameterState().copyState();
    EXPECT_FLOAT_EQ (f.processor.getParameterManager().get (params::rowResonance), 4.0f);
}

TEST (ParameterBinding, TwoDragsMakeTwoStepsAndAnUnnamedEditJoinsTheLast)
{
    Fixture f;
    ParameterBinding focus (f.context, params::rowResonance, [] (float) {});
    ParameterBinding pitch (f.context, params::rowPitch, [] (float) {});

    // The order a control follows for one drag: transaction, begin, values, end. Each call
    // therefore adds one named step.
    const auto drag = [&] (ParameterBinding& b, float to) {
        b.beginUndoTransaction();
        b.beginGesture();
        b.setValueAsPartOfGesture (to);
        b.endGesture();
        f.undoSteps();
    };

    drag (focus, 6.0f);
    drag (pitch, -7.0f);
    pitch.setValueAsCompleteGesture (-5.0f);   // an arrow key: no transaction of its own

    // Newest first. The arrow-key edit adds no third entry, because it falls into the transaction
    // the pitch drag opened.
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Pitch", "Focus"));

    f.processor.getUndoManager().undo();
    f.processor.getParameterState().copyState();
    // One undo takes back both pitch edits, from -5 past -7 to the original 0, and leaves the
    // earlier focus drag at 6.
    EXPECT_FLOAT_EQ (f.processor.getParameterManager().get (params::rowPitch), 0.0f);
    EXPECT_FLOAT_EQ (f.processor.getParameterManager().get (params::rowResonance), 6.0f);
}

TEST (ParameterBinding, OneShotEditsAreCompleteGesturesOnlyWhenTheValueChanges)
{
    Fixture f;
    ParameterBinding binding (f.context, params::rowOutput, [] (float) {});
    const auto index = f.indexOf (params::rowOutput);

    // Even an empty begin and end pair would be a visible edit for a host that records automation,
    // so an unchanged value must send nothing at all.
    binding.setValueAsCompleteGesture (0.0f);   // already the value
    EXPECT_TRUE (f.host.begins.empty());
    EXPECT_TRUE (f.host.changes.empty());

    binding.setValueAsCompleteGesture (-6.0f);
    binding.resetToDefault();

    // Two gestures: one for the move to -6 and one for the reset to 0. The reset is a change here
    // only because the value had moved away first.
    EXPECT_EQ (f.host.begins, (std::vector<int> { index, index }));
    EXPECT_EQ (f.host.ends, (std::vector<int> { index, index }));
    EXPECT_EQ (f.host.changes, (std::vector<int> { index, index }));
    EXPECT_FLOAT_EQ (f.processor.getParameterManager().get (params::rowOutput), 0.0f);
}

TEST (ParameterBinding, ControlDestroyedMidDragClosesItsGesture)
{
    Fixture f;
    {
        // The inner scope destroys the binding while its gesture is still open, as happens when an
        // editor closes in the middle of a drag.
        ParameterBinding binding (f.context, params::rowMix, [] (float) {});
        binding.beginGesture();
        // A second begin without an end between them must not reach the host, which expects begins
        // and ends in pairs.
        binding.beginGesture();
        binding.setValueAsPartOfGesture (40.0f);
    }

    EXPECT_EQ (f.host.begins.size(), 1u);
    EXPECT_EQ (f.host.ends.size(), 1u);
}

TEST (ParameterBinding, UnknownRowIgnoresEveryEdit)
{
    Fixture f;

    // One row below the table, the first one past its end, and one far outside.
    for (int row : { -1, params::numParams, 1000 })
    {
        bool called = false;
        ParameterBinding binding (f.context, row, [&] (float) { called = true; });
        EXPECT_FALSE (called);
        EXPECT_EQ (binding.getParameter(), nullptr);
        // An unbound control still needs something to draw, so it reads 0 and an empty name
        // instead of failing.
        EXPECT_FLOAT_EQ (binding.getNormalisedValue(), 0.0f);
        EXPECT_TRUE (binding.getDisplayName().isEmpty());

        // Goes through each kind of edit, since none may touch the missing parameter or leave an
        // empty undo step behind.
        binding.beginUndoTransaction();
        binding.beginGesture();
        binding.setValueAsPartOfGesture (1.0f);
        binding.endGesture();
        binding.setValueAsCompleteGesture (1.0f);
        binding.resetToDefault();
    }

    EXPECT_TRUE (f.host.begins.empty());
    EXPECT_TRUE (f.host.changes.empty());
    EXPECT_TRUE (f.undoSteps().isEmpty());
}

TEST (ParameterBinding, PopupClickIsRightButtonOrCtrlWithLeft)
{
    using M = juce::ModifierKeys;
    struct Case { int flags; bool popup; };
    // Ctrl counts only together with the left button: alone, or with the middle one, it asks for
    // nothing. Shift makes no difference in either direction.
    const Case cases[] {
        { M::rightButtonModifier, true },
        { M::leftButtonModifier | M::ctrlModifier, true },
        { M::rightButtonModifier | M::shiftModifier, true },
        { M::leftButtonModifier, false },
        { M::leftButtonModifier | M::shiftModifier, false },
        { M::ctrlModifier, false },
        { M::middleButtonModifier | M::ctrlModifier, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterBinding::isPopupClick (M (c.flags)), c.popup) << c.flags;
}

TEST (ParameterBinding, AsksTheHostForTheBoundParametersMenu)
{
    const test::ScopedPointerLock pointer;
    Fixture f;
    MenuRequests requests;
    FakeHostContext host (requests);
    TestEditor editor (f.processor);
    // The control sits inside a panel, so the binding has to search upwards through its parents
    // for the editor.
    juce::Component panel, control;
    editor.addAndMakeVisible (panel);
    panel.setBounds (20, 30, 200, 200);
    panel.addAndMakeVisible (control);
    control.setBounds (10, 10, 50, 50);

    ParameterBinding frequency (f.context, params::rowFreq, [] (float) {});
    ParameterBinding missing (f.context, -1, [] (float) {});

    // Without a host context the call returns false, which lets the caller know that no menu was
    // opened.
    EXPECT_FALSE (frequency.showHostMenu (control)) << "no host context";
    EXPECT_TRUE (requests.asked.empty());

    editor.setHostContext (&host);
    EXPECT_TRUE (frequency.showHostMenu (control));
    ASSERT_EQ (requests.asked.size(), 1u);
    EXPECT_EQ (requests.asked[0], f.processor.getParameterState().getParameter ("freq"));
    ASSERT_EQ (requests.shownAt.size(), 1u);
    // The menu position is the mouse's screen position converted to the editor's coordinates, not
    // the control's or the panel's.
    EXPECT_EQ (requests.shownAt[0],
               editor.getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition()).roundToInt());

    EXPECT_FALSE (missing.showHostMenu (control));
    EXPECT_EQ (requests.asked.size(), 1u);

    // Now the host is asked but has no menu to offer: the request count rises to 2 while the shown
    // count stays at 1.
    requests.hasMenu = false;
    EXPECT_FALSE (frequency.showHostMenu (control));
    EXPECT_EQ (requests.asked.size(), 2u);
    EXPECT_EQ (requests.shownAt.size(), 1u);

    // This component has no editor above it. Although the host would offer a menu again, the
    // request count stays at 2, so the host is not even asked.
    juce::Component outsideAnyEditor;
    requests.hasMenu = true;
    EXPECT_FALSE (frequency.showHostMenu (outsideAnyEditor));
    EXPECT_EQ (requests.asked.size(), 2u);

    // The context is a local object of this test, so the editor gives up its pointer before the
    // scope ends.
    editor.setHostContext (nullptr);
}
