/*
 * Saves processor state to a block, restores blocks into other processors, and checks what the
 * restore changes, what it leaves alone and whether a second save yields the same bytes. Three
 * kinds of input are used: blocks saved by a processor, a bare parameter tree, and XML written by
 * hand in the tests and wrapped into a block. Target processors are usually given differing values
 * first, so that a field the restore skips cannot pass by already holding the expected value. The
 * last two tests cover calls from a thread other than the message thread and raw values left
 * between the steps of a switch or menu.
 */
#include "StateTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace brulator;
using namespace brulator::test;

namespace
{
    // Goes through the saved block and its text, so callers see what was really written and not
    // the live session. parseXML yields null when the text does not parse.
    std::unique_ptr<juce::XmlElement> sessionXmlOf (BrulatorProcessor& processor)
    {
        return juce::parseXML (xmlTextOf (saveState (processor)));
    }

    /** A session of the given attributes and children, as another instance might have saved it. */
    juce::String sessionText (const juce::String& attributes, const juce::String& children)
    {
        // Both strings go in verbatim, so the caller must pass well-formed, escaped XML. Two empty
        // strings still give a valid session element with no attributes and no children.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><BRULATOR_SESSION " + attributes + ">"
             + children + "</BRULATOR_SESSION>";
    }
} // namespace

TEST (SessionState, BlockIsTheFrameworkLayoutWithTheSessionTree)
{
    BrulatorProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // An ASSERT, since the reads below index into the block. The 9 bytes are the 4 of the marker,
    // 4 for the text length and 1 closing zero, which is why the stored length must equal the
    // block size less 9.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BRULATOR_SESSION");
    // Attributes are checked by index because their order is part of the saved bytes, which other
    // tests compare whole. It also proves that they exist: the getters further down return 0 for a
    // missing attribute too.
    EXPECT_EQ (xml->getAttributeName (0), "editorScale");
    EXPECT_EQ (xml->getAttributeName (1), "simpleMode");
    EXPECT_EQ (xml->getAttributeName (2), "activeSlot");
    EXPECT_EQ (xml->getAttributeName (3), "program");
    EXPECT_EQ (xml->getDoubleAttribute ("editorScale"), 0.0);
    EXPECT_EQ (xml->getIntAttribute ("simpleMode"), 0);
    EXPECT_EQ (xml->getIntAttribute ("activeSlot"), 0);
    EXPECT_EQ (xml->getIntAttribute ("program"), -1) << "no host program chosen yet";

    ASSERT_EQ (xml->getNumChildElements(), 2);
    const auto* parameters = xml->getChildElement (0);
    EXPECT_EQ (parameters->getTagName(), "BRULATOR");
    EXPECT_EQ (parameters->getNumChildElements(), params::numParams);
    // Values are stored in plain units, here Hz, and not as 0 to 1 positions. The tolerance is
    // needed because the default is saved as 1000.000061035156, the next float above 1000.
    EXPECT_NEAR (parameters->getChildByAttribute ("id", "freq")->getDoubleAttribute ("value"), 1000.0, 0.001);

    const auto* compare = xml->getChildElement (1);
    ASSERT_EQ (compare->getTagName(), "COMPARE");
    ASSERT_EQ (compare->getNumChildElements(), 2);
    EXPECT_EQ (compare->getChildElement (0)->getTagName(), "A");
    EXPECT_EQ (compare->getChildElement (1)->getTagName(), "B");

    for (int i = 0; i < 2; ++i)
    {
        const auto* slot = compare->getChildElement (i)->getChildElement (0);
        // A slot element with nothing inside would give null here, and the checks below
        // dereference it.
        ASSERT_NE (slot, nullptr);
        EXPECT_EQ (slot->getTagName(), "BRULATOR");
        EXPECT_FALSE (slot->hasAttribute ("presetName")) << "initial slots carry no preset identity";
        EXPECT_EQ (slot->getNumChildElements(), params::numParams);
    }
}

TEST (SessionState, RoundTripRestoresEverythingButThePresetIdentity)
{
    BrulatorProcessor source;
    moveEveryParameter (source, 1.0f);
    test::setPresetName (source, "Somewhere");
    // The order matters: capturing after the name is set and before the second move gives slot 1
    // the first move's values together with the name "Somewhere", while the live parameters go on
    // to the second move.
    source.getSession().setSlot (1, source.getSession().captureSlot());
    moveEveryParameter (source, 2.0f);
    source.getSession().setEditorScale (1.25f);
    source.getSession().setSimpleMode (true);
    setActiveSlot (source, 1);
    source.getSession().setProgram (17);
    const auto saved = saveState (source);

    BrulatorProcessor restored;
    // The target gets its own name, values and undo step, so the checks can tell what the restore
    // overwrites, what it clears and what it keeps.
    test::setPresetName (restored, "Shown before");
    moveEveryParameter (restored, 3.0f);
    restored.getUndoManager().beginNewTransaction();
    setPlain (restored, params::rowBrule, 12.0f);
    // copyState flushes pending parameter values into the tree, and that write is what the undo
    // manager records. Without it the edit might not have reached the tree yet, and canUndo could
    // still be false.
    restored.getParameterState().copyState();
    ASSERT_TRUE (restored.getUndoManager().canUndo());

    restore (restored, saved);

    for (int row = 0; row < params::numParams; ++row)
        EXPECT_PLAIN (restored, row, plainOf (source, row)) << params::paramTable[(size_t) row].id;

    EXPECT_EQ (restored.getSession().getEditorScale(), 1.25f);
    EXPECT_TRUE (restored.getSession().isSimpleMode());
    EXPECT_EQ (restored.getSession().getActiveSlot(), 1);
    EXPECT_EQ (restored.getSession().getProgram(), 17);
    EXPECT_TRUE (restored.getSession().getSlot (0).isEquivalentTo (source.getSession().getSlot (0)));
    EXPECT_TRUE (restored.getSession().getSlot (1).isEquivalentTo (source.getSession().getSlot (1)));
    // The preset name travels inside the slot's tree, so it comes back there even though the
    // restored instance goes on showing its own current name.
    EXPECT_EQ (restored.getSession().getSlot (1)["presetName"].toString(), "Somewhere");
    EXPECT_FALSE (restored.getUndoManager().canUndo());
    EXPECT_EQ (restored.getPresetManager().getCurrentName(), "Shown before");
}

TEST (SessionState, SavedBytesAreRepeatableAndSurviveARestore)
{
    BrulatorProcessor source;
    source.getPresetManager().loadFactoryPreset (24);
    // Slot 1 keeps factory preset 24 while the live parameters move on to preset 13 with an edited
    // seed, so mixing up the two trees would change the bytes.
    source.getSession().setSlot (1, source.getSession().captureSlot());
    source.getPresetManager().loadFactoryPreset (13);
    setPlain (source, params::rowScatterSeed, 4321.0f);
    source.getSession().setEditorScale (1.25f);
    setActiveSlot (source, 1);
    source.getSession().setProgram (13);

    const auto first = saveState (source);
    // Saving twice must give equal blocks, which also shows that a save does not alter the state
    // it reads.
    EXPECT_EQ (saveState (source), first);

    BrulatorProcessor restored;
    restore (restored, first);
    EXPECT_EQ (saveState (restored), first);

    // Also values a host set by their normalised position, which the normalised form and back
    // would move by a rounding step.
    for (int seed = 0; seed < 20; ++seed)
    {
        BrulatorProcessor anywhere;
        moveEveryParameter (anywhere, (float) seed * 0.37f);
        const auto saved = saveState (anywhere);

        BrulatorProcessor once;
        restore (once, saved);
        EXPECT_EQ (saveState (once), saved) << seed;
    }
}

TEST (SessionState, ARestoredSessionSavesTheBytesItCameFrom)
{
    std::vector<std::pair<std::string, juce::MemoryBlock>> sessions;

    {
        BrulatorProcessor fresh;
        sessions.emplace_back ("a new instance's", saveState (fresh));

        // Numbers that no normalised value stands for exactly, as a hand-edited file holds them.
        auto text = xmlTextOf (sessions.back().second);
        // Guards the replacement below: replace leaves the text as it is when nothing matches, and
        // the case would then only repeat the new instance's session.
        ASSERT_TRUE (text.contains ("id=\"freq\" value=\"1000.000061035156\""));
        text = text.replace ("id=\"freq\" value=\"1000.000061035156\"", "id=\"freq\" value=\"1234.5678\"")
                   .replace ("id=\"brule\" value=\"40.0\"", "id=\"brule\" value=\"33.3\"");
        sessions.emplace_back ("a hand-edited", stateBlockOf (text));
    }

    for (const auto program : { 4, 13, 24 })
    {
        BrulatorProcessor edited;
        edited.setCurrentProgram (program);
        setPlain (edited, params::rowBrule, 25.0f);
        sessions.emplace_back ("program " + std::to_string (program) + "'s edited", saveState (edited));
    }

    for (int seed = 0; seed < 10; ++seed)
    {
        BrulatorProcessor moved;
        moveEveryParameter (moved, (float) seed * 0.29f);
        sessions.emplace_back ("a host-moved (" + std::to_string (seed) + ")", saveState (moved));
    }

    for (const auto& [label, session] : sessions)
    {
        // Restored into an instance that held other values, then restored again.
        BrulatorProcessor processor;
        // A program and moved parameters come first, so the first restore has to replace real
        // differences in both the values and the session's program number.
        processor.setCurrentProgram (9);
        moveEveryParameter (processor, 0.5f);

        restore (processor, session);
        // The first pass compares text so that a failure prints readable XML. The second restore
        // then runs over values that already match, where nothing needs to change, and must still
        // save identical bytes.
        EXPECT_EQ (xmlTextOf (saveState (processor)), xmlTextOf (session)) << label << " session, restored once";

        restore (processor, session);
        EXPECT_EQ (saveState (processor), session) << label << " session, restored twice";
    }
}

TEST (SessionState, BareParameterTreeReplacesOnlyTheParameters)
{
    BrulatorProcessor source;
    setPlain (source, params::rowFreq, 3000.0f);
    // This block has the parameter tree itself as its root, with no session element around it, so
    // it carries neither attributes nor compare slots.
    const auto bare = source.getParameterState().copyState().createXml();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*bare, block);

    BrulatorProcessor processor;
    processor.getSession().setEditorScale (1.5f);
    processor.getSession().setSimpleMode (true);
    setActiveSlot (processor, 1);
    processor.getSession().setProgram (4);
    setPlain (processor, params::rowBrule, 90.0f);
    // Slot 0 is captured with brule at 90, so a restore that refilled the slots from the incoming
    // tree would show up in the comparison at the end.
    processor.getSession().setSlot (0, processor.getSession().captureSlot());
    const juce::ValueTree slotsBefore[] { processor.getSession().getSlot (0), processor.getSession().getSlot (1) };

    restore (processor, block);

    EXPECT_NEAR (plainOf (processor, params::rowFreq), 3000.0f, 0.01f);
    // The source never touched brule, so its tree holds the default 40, and that replaces the 90
    // set above.
    EXPECT_PLAIN (processor, params::rowBrule, 40.0f);
    EXPECT_EQ (processor.getSession().getEditorScale(), 1.5f);
    EXPECT_TRUE (processor.getSession().isSimpleMode());
    EXPECT_EQ (processor.getSession().getActiveSlot(), 1);
    EXPECT_EQ (processor.getSession().getProgram(), 4);
    EXPECT_TRUE (processor.getSession().getSlot (0).isEquivalentTo (slotsBefore[0]));
    EXPECT_TRUE (processor.getSession().getSlot (1).isEquivalentTo (slotsBefore[1]));
}

TEST (SessionState, AttributesReadLeniently)
{
    struct Case
    {
        const char* attributes;
        int activeSlot;
        int program;
        float editorScale;
        bool simpleMode;
    };

    // Slot numbers are clamped: 5 becomes 1 and -2 becomes 0. Programs are not: 24 is accepted and
    // -1 means no program, but -3, 25 and 2147483647 all become 0 and not the nearest valid
    // number. Text that is no number reads as 0, and so does an editor scale that is infinite or
    // not a number.
    const Case cases[] {
        { "activeSlot=\"5\" program=\"-3\"", 1, 0, 0.0f, false },
        { "activeSlot=\"-2\" program=\"24\" editorScale=\"1.5\" simpleMode=\"1\"", 0, 24, 1.5f, true },
        { "activeSlot=\"B\" program=\"many\" editorScale=\"big\" simpleMode=\"0\"", 0, 0, 0.0f, false },
        { "program=\"25\"", 0, 0, 0.0f, false },
        { "program=\"-1\"", 0, Session::noProgram, 0.0f, false },
        { "program=\"2147483647\"", 0, 0, 0.0f, false },
        { "editorScale=\"1e999\" simpleMode=\"true\"", 0, 0, 0.0f, true },
        { "editorScale=\"nan\"", 0, 0, 0.0f, false },
        { "", 0, 0, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        // Each field starts away from its fallback, since a missing attribute resets it and does
        // not keep the old value: with no attributes at all, program 9 becomes 0, scale 1.1
        // becomes 0 and simple mode goes off.
        BrulatorProcessor processor;
        setActiveSlot (processor, 1);
        processor.getSession().setProgram (9);
        processor.getSession().setEditorScale (1.1f);
        processor.getSession().setSimpleMode (true);
        setPlain (processor, params::rowMix, 30.0f);

        restore (processor, stateBlockOf (sessionText (c.attributes, {})));

        EXPECT_EQ (processor.getSession().getActiveSlot(), c.activeSlot) << c.attributes;
        EXPECT_EQ (processor.getSession().getProgram(), c.program) << c.attributes;
        EXPECT_EQ (processor.getSession().getEditorScale(), c.editorScale) << c.attributes;
        EXPECT_EQ (processor.getSession().isSimpleMode(), c.simpleMode) << c.attributes;
        EXPECT_PLAIN (processor, params::rowMix, 30.0f) << "no parameter tree: values stay";
    }
}

TEST (SessionState, CompareSlotsRestoreByPositionAndOnlyAsParameterTrees)
{
    BrulatorProcessor donor;
    setPlain (donor, params::rowBrule, 11.0f);
    // The XML header is left out because the tree is pasted into the middle of another document,
    // where a declaration is not allowed.
    const auto treeA = donor.getSession().captureSlot().toXmlString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    setPlain (donor, params::rowBrule, 22.0f);
    const auto treeB = donor.getSession().captureSlot().toXmlString (juce::XmlElement::TextFormat().withoutHeader().singleLine());

    // A slot without a brule child reads as 0 here, which differs from the 11, 22 and 40 expected
    // below, so a lost tree cannot pass as a default.
    const auto bruleOfSlot = [] (BrulatorProcessor& p, size_t slot)
    {
        return (float) p.getSession().getSlot (slot).getChildWithProperty ("id", "brule")["value"];
    };

    struct Case
    {
        juce::String compare;
        float slotA;
        float slotB;
    };

    // Only the position counts: X and Y fill the first and second slot. An empty A still takes up
    // the first place, so B's 22 lands in the second. A slot whose child is missing or has another
    // tag holds brule's default of 40.
    const Case cases[] {
        { "<COMPARE><X>" + treeA + "</X><Y>" + treeB + "</Y></COMPARE>", 11.0f, 22.0f },
        { "<COMPARE><A>" + treeA + "</A></COMPARE>", 11.0f, 40.0f },
        { "<COMPARE><A/><B>" + treeB + "</B></COMPARE>", 40.0f, 22.0f },
        { "<COMPARE><A><NOT_PARAMETERS/></A><B><BRULATOR_SESSION/></B></COMPARE>", 40.0f, 40.0f },
        { "<COMPARE/>", 40.0f, 40.0f },
    };

    for (const auto& c : cases)
    {
        BrulatorProcessor processor;
        restore (processor, stateBlockOf (sessionText ({}, c.compare)));
        ASSERT_TRUE (processor.getSession().getSlot (0).hasType ("BRULATOR")) << c.compare;
        ASSERT_TRUE (processor.getSession().getSlot (1).hasType ("BRULATOR")) << c.compare;
        EXPECT_EQ (bruleOfSlot (processor, 0), c.slotA) << c.compare;
        EXPECT_EQ (bruleOfSlot (processor, 1), c.slotB) << c.compare;
    }
}

TEST (SessionState, PartialParameterTreeKeepsTheRestAcrossLaterSaves)
{
    BrulatorProcessor processor;
    setPlain (processor, params::rowSnap, 12.0f);
    setPlain (processor, params::rowWidth, 150.0f);
    // Flushes 12 and 150 into the tree before the restore, so the restore meets a tree that
    // already holds the values it does not name.
    processor.getParameterState().copyState();

    // Each child is a case of its own: mix has no value, brule is not a number, output at 99 lies
    // beyond its top of 24, and JUNK is no parameter. Snap and width are not named at all.
    restore (processor, stateBlockOf (sessionText ({}, "<BRULATOR><PARAM id=\"freq\" value=\"2500\"/>"
                                                       "<PARAM id=\"mix\"/><PARAM id=\"brule\" value=\"nan\"/>"
                                                       "<PARAM id=\"output\" value=\"99\"/><JUNK id=\"ghost\" value=\"1\"/>"
                                                       "</BRULATOR>")));

    EXPECT_NEAR (plainOf (processor, params::rowFreq), 2500.0f, 0.01f);
    EXPECT_PLAIN (processor, params::rowMix, 100.0f) << "a child without a value means the default";
    EXPECT_PLAIN (processor, params::rowBrule, 0.0f) << "a value that is not a number reads 0";
    EXPECT_PLAIN (processor, params::rowOutput, 24.0f);
    EXPECT_PLAIN (processor, params::rowSnap, 12.0f);

    // The unnamed parameters must survive a save and a restore into a fresh instance.
    BrulatorProcessor reopened;
    // A fresh instance has never held 12 or 150, so these values can only come from the saved
    // block.
    restore (reopened, saveState (processor));
    EXPECT_PLAIN (reopened, params::rowSnap, 12.0f);
    EXPECT_PLAIN (reopened, params::rowWidth, 150.0f);
    EXPECT_NEAR (plainOf (reopened, params::rowFreq), 2500.0f, 0.01f);

    const auto xml = sessionXmlOf (processor);
    const auto* parameters = xml->getChildByName ("BRULATOR");
    // The count shows that the JUNK child was not kept and that the parameters left out of the
    // restored tree were written again. The loop below also covers mix, which arrived without a
    // value.
    EXPECT_EQ (parameters->getNumChildElements(), params::numParams);

    for (const auto* child : parameters->getChildIterator())
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
}

TEST (SessionState, ProgramChangeAndRestoreFromAnotherThreadNotifyOnTheMessageThread)
{
    BrulatorProcessor processor;
    int calls = 0;
    bool offThread = false;
    // The callback captures locals by reference, so it must not run after they are gone. The flag
    // is only ever OR-ed, so one call on the wrong thread stays recorded.
    processor.getPresetManager().onPresetChanged = [&]
    {
        ++calls;
        offThread |= ! juce::MessageManager::existsAndIsCurrentThread();
    };

    BrulatorProcessor donor;
    setPlain (donor, params::rowBrule, 5.0f);
    const auto block = saveState (donor);

    // The restore comes before the program change, so the program's values win: brule must read 50
    // and not the donor's 5.
    std::thread host ([&]
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        processor.setCurrentProgram (7);
    });
    // Joining first makes the results readable without a lock, and leaves any notification still
    // waiting in the message queue.
    host.join();

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Ping Pong Burn");
    EXPECT_PLAIN (processor, params::rowBrule, 50.0f);

    pumpMessages();
    // Two changes made before the messages were pumped arrive as one notification.
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (offThread);
}

TEST (SessionState, EveryParameterReadsExactlyItsRestoredValueAfterAHostLeftItBetweenSteps)
{
    BrulatorProcessor processor;
    moveEveryParameter (processor, 0.3f);
    const auto block = saveState (processor);

    // What each parameter must read after the restore: the saved plain value, normalised.
    const auto saved = juce::parseXML (xmlTextOf (block));
    ASSERT_NE (saved, nullptr);
    std::vector<float> expected;

    for (int row = 0; row < params::numParams; ++row)
    {
        const auto* child = saved->getChildByName ("BRULATOR")->getChildByAttribute ("id", params::paramTable[(size_t) row].id);
        ASSERT_NE (child, nullptr) << params::paramTable[(size_t) row].id;
        // The parameter's own conversion gives the expected position, so the comparison below can
        // be exact and needs no tolerance.
        expected.push_back (parameterOf (processor, row).convertTo0to1 ((float) child->getDoubleAttribute ("value")));
    }

    // A host sets values between the steps of switches and menus (0.35 on an off switch), as
    // well as new values elsewhere, then restores the session.
    for (const auto between : { 0.35f, 0.02f, 0.97f })
    {
        // At 0.35 a two-way switch still reads as off. A restore that compared only plain values
        // would see no change there and leave the raw 0.35 in place, which is why the check below
        // uses getValue.
        for (int row = 0; row < params::numParams; ++row)
            parameterOf (processor, row).setValueNotifyingHost (between);

        processor.setStateInformation (block.getData(), (int) block.getSize());

        for (int row = 0; row < params::numParams; ++row)
            EXPECT_EQ (parameterOf (processor, row).getValue(), expected[(size_t) row])
                << params::paramTable[(size_t) row].id << " after " << between;
    }

    // And it saves what an instance that only ever saw the restore saves.
    BrulatorProcessor clean;
    // The clean instance never held the in-between values, so equal blocks show that none of them
    // leaked into what is saved.
    clean.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (saveState (processor), saveState (clean));
}
