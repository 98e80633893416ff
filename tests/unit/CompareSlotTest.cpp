/*
 * Checks the session's two compare slots, 0 for A and 1 for B, each a stored copy of the parameter
 * state tree. Switching stores the live state in the slot being left and then loads the other one,
 * with the preset's name, index and dirty flag carried along as properties on the tree. The tests
 * change parameters or load presets, recall or reset a slot, and compare the live values, the
 * preset manager's identity, the stored trees and the undo history. Each test builds its own
 * processors, so nothing carries over between tests.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

using namespace brulator;
using namespace brulator::test;

namespace
{
    struct PresetIdentity
    {
        juce::String name;
        int index;
        bool dirty;
    };

    // Reads the preset manager and not the tags on the state tree, so a comparison shows whether a
    // recall really reached the manager.
    PresetIdentity identityOf (BrulatorProcessor& processor)
    {
        const auto& presets = processor.getPresetManager();
        return { presets.getCurrentName(), presets.getCurrentIndex(), presets.isDirty() };
    }

    void expectIdentity (BrulatorProcessor& processor, const PresetIdentity& expected)
    {
        const auto actual = identityOf (processor);
        EXPECT_EQ (actual.name, expected.name);
        EXPECT_EQ (actual.index, expected.index);
        EXPECT_EQ (actual.dirty, expected.dirty);
    }
} // namespace

TEST (CompareSlots, CaptureTagsACopyWithThePresetIdentity)
{
    BrulatorProcessor processor;
    processor.getPresetManager().loadFactoryPreset (3);
    test::markDirty (processor);

    // The capture must leave its tags on the returned copy only. The dirty flag was raised after
    // the preset was loaded, so it is expected as true in the tags.
    const auto slot = processor.getSession().captureSlot();
    EXPECT_TRUE (slot.hasType ("BRULATOR"));
    EXPECT_EQ (slot["presetName"].toString(), "Well Done");
    EXPECT_EQ ((int) slot["presetIndex"], 3);
    EXPECT_TRUE ((bool) slot["presetDirty"]);
    EXPECT_FALSE (processor.getParameterState().state.hasProperty ("presetName")) << "the live state is not tagged";
}

TEST (CompareSlots, SwitchingSavesTheLiveStateAndBringsBackTheOther)
{
    BrulatorProcessor processor;
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };

    // Right after construction B holds the initial parameters without a preset identity.
    processor.getPresetManager().loadFactoryPreset (3);
    // This edit is not part of preset 3, so finding 150 again later shows that the live state was
    // saved and the preset was not simply reloaded.
    setPlain (processor, params::rowWidth, 150.0f);
    // Discards any notification from loading the preset, so that the recall of B is counted from
    // zero.
    changes = 0;

    processor.getSession().recallSlot (1);
    EXPECT_EQ (processor.getSession().getActiveSlot(), 1);
    // B still holds the starting values, so the width falls from 150 to 100 although the preset
    // name stays.
    EXPECT_PLAIN (processor, params::rowBrule, 40.0f);
    EXPECT_PLAIN (processor, params::rowWidth, 100.0f);
    expectIdentity (processor, { "Well Done", 3, false });
    EXPECT_EQ (changes, 0) << "an untagged slot leaves the preset identity alone";
    EXPECT_EQ (processor.getSession().getSlot (0)["presetName"].toString(), "Well Done");

    // Work on B, then go back to A: exactly what was live before returns, name included.
    processor.getPresetManager().loadFactoryPreset (20);
    test::markDirty (processor);
    processor.getSession().recallSlot (0);
    EXPECT_EQ (processor.getSession().getActiveSlot(), 0);
    EXPECT_PLAIN (processor, params::rowBrule, 70.0f);
    EXPECT_PLAIN (processor, params::rowWidth, 150.0f);
    expectIdentity (processor, { "Well Done", 3, false });
    // The untagged recall left the count at 0, so these two notifications cover loading preset 20,
    // marking it dirty and recalling the tagged slot A.
    EXPECT_EQ (changes, 2);

    processor.getSession().recallSlot (1);
    EXPECT_EQ (processor.getParameterManager().getInt (params::rowPitchMode), 0);
    // The dirty flag belongs to the slot: A came back clean, while B comes back dirty as it was
    // left.
    expectIdentity (processor, { "Fifth Stack", 20, true });
    EXPECT_TRUE (processor.getParameterState().state.hasProperty ("presetName")) << "the recalled tags stay on the live state";
}

TEST (CompareSlots, RecallingTheActiveSlotKeepsTheLiveStateAndClearsUndo)
{
    BrulatorProcessor processor;
    setPlain (processor, params::rowSnap, 33.0f);
    processor.getUndoManager().beginNewTransaction();
    setPlain (processor, params::rowSnap, 34.0f);
    // copyState flushes pending parameter values into the tree, and that write is what enters the
    // undo history. Without it, canUndo would depend on when JUCE's own timer flushes.
    processor.getParameterState().copyState();
    ASSERT_TRUE (processor.getUndoManager().canUndo());

    processor.getSession().recallSlot (0);

    EXPECT_EQ (processor.getSession().getActiveSlot(), 0);
    // Recalling the slot that is already active must not bring back an older copy, so the latest
    // edit of 34 survives while the history is dropped.
    EXPECT_PLAIN (processor, params::rowSnap, 34.0f);
    EXPECT_FALSE (processor.getUndoManager().canUndo());
}

TEST (CompareSlots, ResettingTheInactiveSlotMakesItActiveAndDefault)
{
    BrulatorProcessor processor;
    processor.getPresetManager().loadFactoryPreset (13);
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };

    // Resetting the slot that is not active also switches to it, so A has to be stored first, as
    // the checks on slot 0 below confirm.
    processor.getSession().resetSlot (1);

    EXPECT_EQ (processor.getSession().getActiveSlot(), 1);
    EXPECT_EQ (processor.getSession().getSlot (0)["presetName"].toString(), "Kick Weight");
    // Parameters are stored as children of the tree, found by their id. The value 2.2 differs from
    // the reset slot's 4.0, so the two slots cannot be confused.
    EXPECT_NEAR ((float) processor.getSession().getSlot (0).getChildWithProperty ("id", "resonance")["value"], 2.2f, 1.0e-4f);

    for (int row = 0; row < params::numParams; ++row)
        EXPECT_NEAR (plainOf (processor, row), defaultOf (processor, row), plainTolerance (row)) << row;

    expectIdentity (processor, { "Init", 0, false });
    EXPECT_EQ (processor.getSession().getSlot (1)["presetName"].toString(), "Init");
    EXPECT_NEAR ((float) processor.getSession().getSlot (1).getChildWithProperty ("id", "resonance")["value"], 4.0f, 1.0e-4f);
    EXPECT_GE (changes, 1);

    // And A still brings Kick Weight back.
    processor.getSession().recallSlot (0);
    expectIdentity (processor, { "Kick Weight", 13, false });
    EXPECT_NEAR (plainOf (processor, params::rowResonance), 2.2f, 1.0e-4f);
}

TEST (CompareSlots, ResettingTheActiveSlotKeepsTheOtherAndTheUndoHistory)
{
    BrulatorProcessor processor;
    processor.getPresetManager().loadFactoryPreset (5);
    // Puts a tagged copy of preset 5 in B, so that the reset of A can be seen to leave the other
    // slot alone.
    processor.getSession().setSlot (1, processor.getSession().captureSlot());
    processor.getUndoManager().beginNewTransaction();
    setPlain (processor, params::rowSnap, 5.0f);
    processor.getParameterState().copyState();

    processor.getSession().resetSlot (0);

    EXPECT_EQ (processor.getSession().getActiveSlot(), 0);
    EXPECT_EQ (processor.getSession().getSlot (1)["presetName"].toString(), "Sweeping Fire");
    EXPECT_PLAIN (processor, params::rowSnap, 60.0f);
    EXPECT_EQ (processor.getSession().getSlot (0)["presetName"].toString(), "Init");
    // Resetting the active slot keeps the undo history, unlike a recall, which clears it.
    EXPECT_TRUE (processor.getUndoManager().canUndo());
}

TEST (CompareSlots, RecalledPresetIndexIsClampedToTheKnownPresets)
{
    struct Case
    {
        juce::var index;
        int expected;
    };

    // The valid range is 0 to 24, so 25 and 9999 come down to 24 and -5 goes up to 0. Text that is
    // not a number converts to 0.
    const Case cases[] { { -5, 0 }, { 3, 3 }, { 24, 24 }, { 25, 24 }, { 9999, 24 }, { "junk", 0 }, { juce::var(), 0 } };

    for (const auto& c : cases)
    {
        BrulatorProcessor processor;
        auto tagged = processor.getSession().captureSlot();
        tagged.setProperty ("presetName", "From elsewhere", nullptr);
        tagged.setProperty ("presetIndex", c.index, nullptr);

        // The void case takes the property away altogether, which tests a slot that has a name but
        // no index.
        if (c.index.isVoid())
            tagged.removeProperty ("presetIndex", nullptr);

        processor.getSession().setSlot (1, tagged);
        processor.getSession().recallSlot (1);

        EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), c.expected) << c.index.toString();
        // The name is taken as stored, even when the index had to be clamped and belongs to
        // another preset.
        EXPECT_EQ (processor.getPresetManager().getCurrentName(), "From elsewhere");
        EXPECT_FALSE (processor.getPresetManager().isDirty());
    }
}

TEST (CompareSlots, SlotNumbersOutsideABAreIgnored)
{
    BrulatorProcessor processor;
    // An edited value sets the state apart from the defaults, so a reset that wrongly went through
    // would change the snapshot.
    setPlain (processor, params::rowBrule, 66.0f);
    const auto before = snapshotOf (processor);

    for (int slot : { -1, 2, 100 })
    {
        processor.getSession().recallSlot (slot);
        processor.getSession().resetSlot (slot);
    }

    EXPECT_EQ (snapshotOf (processor), before);
    EXPECT_EQ (processor.getSession().getActiveSlot(), 0);
}
