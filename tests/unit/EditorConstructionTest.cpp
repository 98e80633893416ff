// The editor's children: where each sits, in which order, how the editor's own controls are
// configured, and the callbacks it installs (scatter coupling, seed roll, repaint attachments,
// settings overlay, update notice).

#include "ControlTestSupport.h"
#include "EditorTestSupport.h"
#include "PanelTestSupport.h"
#include "TestEnvironment.h"
#include "core/UpdateCheck.h"
#include "ui/BrulatorKnob.h"
#include "ui/ChoiceStrip.h"
#include "ui/GlassButton.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace brulator
{
namespace
{
    using test::EditorFixture;
    namespace layout = ui::layout;

    // The id must name an existing parameter: the lookup gives null for an unknown one, and the
    // result is dereferenced at once.
    juce::RangedAudioParameter& parameter (BrulatorProcessor& p, const char* id)
    {
        return *p.getParameterState().getParameter (id);
    }

    // Reads in the parameter's own units instead of the stored 0 to 1 position, so the tests can
    // compare with values such as seed 9999.
    float plain (BrulatorProcessor& p, const char* id)
    {
        auto& param = parameter (p, id);
        return param.convertFrom0to1 (param.getValue());
    }

    // Notifies the host but opens no change gesture, so to the processor's listeners this looks
    // like automation, not a user's edit. The scatter coupling test relies on that when it counts
    // gestures.
    void setPlain (BrulatorProcessor& p, const char* id, float value)
    {
        auto& param = parameter (p, id);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    }
} // namespace

TEST (EditorConstruction, EveryChildSitsAtItsLayoutRectangle)
{
    // Rectangles are in unscaled canvas coordinates, which is what getBounds gives for children of
    // the canvas whatever the editor scale.
    const std::pair<const char*, juce::Rectangle<int>> placements[] {
        { "topNav", layout::header },
        { "spectrumPanel", layout::spectrumStrip },
        { "shapeStrip", layout::shapeStrip },
        { "lfoPanel", layout::lfoStrip },
        { "stereoPanel", layout::panel::stereo },
        { "footerBar", layout::footerBar },
        { "hero", layout::main::bruleTarget },
        { "frequencyKnob", layout::main::frequencyHit },
        { "focusKnob", layout::main::focusHit },
        { "snapKnob", layout::main::snapHit },
        { "mixKnob", layout::main::mixHit },
        { "driveStrip", layout::main::driveField },
        { "deltaButton", layout::main::deltaButton },
        { "autoSnapStrip", layout::detect::autoSnapMode },
        { "keyReadout", layout::detect::noteReadout },
        { "keyLowKnob", layout::detect::keyLowKnob },
        { "keyHighKnob", layout::detect::keyHighKnob },
        { "keySenseKnob", layout::detect::senseKnob },
        { "scatterAmountKnob", layout::scatter::amountKnob },
        { "scatterOnButton", layout::scatter::enable },
        { "scatterRollButton", layout::scatter::roll },
        { "lowCutKnob", layout::lowcut::knob },
        { "rollLowCutButton", layout::lowcut::rollToggle },
        { "settingsOverlay", { 0, 0, 1200, 748 } },
    };

    // The mode is set before the editor opens, so each mode needs a fixture of its own.
    for (const auto simple : { false, true })
    {
        EditorFixture f;
        f.processor.getSession().setSimpleMode (simple);
        f.open();

        for (const auto& [id, area] : placements)
        {
            // Only two rows depend on the mode: the spectrum takes over the simple analyser's
            // place, and the overlay shrinks from 748 to 460 px in height. All the others must
            // keep their normal rectangle in simple mode too.
            const auto expected = ! simple ? area
                                  : juce::String (id) == "spectrumPanel"   ? layout::main::simpleAnalyser
                                  : juce::String (id) == "settingsOverlay" ? juce::Rectangle<int> (0, 0, 1200, 460)
                                                                           : area;
            EXPECT_EQ (f.child (id).getBounds(), expected) << id << (simple ? " in simple mode" : "");
        }
    }
}

TEST (EditorConstruction, StackingOrderRunsFromTheOwnControlsToTheOverlay)
{
    EditorFixture f;
    f.open();

    juce::StringArray order;

    // JUCE lists children from back to front, so a later id in this list is painted over an
    // earlier one and gets clicks first.
    for (auto* child : f.editor->getCanvas().getChildren())
        order.add (child->getComponentID());

    const juce::StringArray expected { "frequencyKnob", "focusKnob", "snapKnob", "mixKnob", "driveStrip", "deltaButton",
                                       "autoSnapStrip", "keyLowKnob", "keyHighKnob", "keySenseKnob", "scatterAmountKnob",
                                       "scatterOnButton", "scatterRollButton", "lowCutKnob", "rollLowCutButton",
                                       "topNav", "hero", "spectrumPanel", "shapeStrip", "lfoPanel", "keyReadout",
                                       "stereoPanel", "footerBar", "settingsOverlay" };
    // The whole list is compared, so a child that is added, missing or renamed fails here as well
    // as one that moved.
    EXPECT_EQ (order, expected);
    EXPECT_FALSE (f.child ("settingsOverlay").isVisible());

    // Bare canvas lets clicks through to the editor beneath.
    bool canvasClicks = true, childClicks = false;
    // Both flags start at the opposite of the expected result, so the checks pass only if the call
    // really writes them.
    f.editor->getCanvas().getInterceptsMouseClicks (canvasClicks, childClicks);
    EXPECT_FALSE (canvasClicks);
    EXPECT_TRUE (childClicks);

    // The resizable corner belongs to the editor, not to the canvas, and stays on top.
    int corners = 0;

    for (auto* child : f.editor->getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
        {
            ++corners;
            EXPECT_TRUE (corner->isAlwaysOnTop());
            // An 18 x 18 square at the bottom right: in a 1200 x 748 editor it starts at 1182,
            // 730.
            EXPECT_EQ (corner->getBounds(), f.editor->getLocalBounds().removeFromBottom (18).removeFromRight (18));
        }

    // Without this count the loop would also pass on an editor that has no corner at all.
    EXPECT_EQ (corners, 1);
}

TEST (EditorConstruction, OwnControlsCarryTheirRowsLooksAndTooltips)
{
    struct KnobCase
    {
        const char* id;
        const char* parameterId;
        ui::BrulatorKnob::Size size;
        const char* tooltip;
    };

    using Size = ui::BrulatorKnob::Size;
    const KnobCase knobs[] {
        { "frequencyKnob", "freq", Size::large, "Where the heat is applied." },
        { "focusKnob", "resonance", Size::large, "How narrow the boost is. Higher Q, angrier bird." },
        { "snapKnob", "snap", Size::large, "Puts the transient back on the front of whatever just got cooked." },
        { "mixKnob", "mix", Size::large, "Blend against the untouched signal. Latency-compensated, so it will not phase." },
        { "keyLowKnob", "keyLow", Size::regular, "Lowest frequency the note readout listens to." },
        { "keyHighKnob", "keyHigh", Size::regular, "Highest frequency the note readout listens to." },
        { "keySenseKnob", "keySense", Size::regular, "How much of a peak counts as a note." },
        { "scatterAmountKnob", "scatterAmt", Size::regular, "How extreme Scatter's peaks and dips are." },
        { "lowCutKnob", "lowcutFreq", Size::regular, "High-pass corner, 0 to 400 Hz. Fully down is off." },
    };

    EditorFixture f;
    f.open();

    // The two assertions stop the test before a null knob or a null parameter is dereferenced in
    // the checks below them.
    for (const auto& k : knobs)
    {
        auto* knob = dynamic_cast<ui::BrulatorKnob*> (&f.child (k.id));
        ASSERT_NE (knob, nullptr) << k.id;
        ASSERT_NE (knob->getParameter(), nullptr) << k.id;
        EXPECT_EQ (knob->getParameter()->getParameterID(), k.parameterId);
        EXPECT_EQ (knob->getSizeOption(), k.size) << k.id;
        EXPECT_EQ (knob->getTooltip(), k.tooltip) << k.id;
        // The chassis paints captions such as FOCUS beside the controls, so a knob that drew its
        // own would show the text twice.
        EXPECT_FALSE (knob->showCaption) << k.id;
        EXPECT_TRUE (knob->label.isEmpty()) << k.id;
    }

    auto* drive = dynamic_cast<ui::ChoiceStrip*> (&f.child ("driveStrip"));
    auto* autoSnap = dynamic_cast<ui::ChoiceStrip*> (&f.child ("autoSnapStrip"));
    ASSERT_NE (drive, nullptr);
    ASSERT_NE (autoSnap, nullptr);
    EXPECT_EQ (drive->getParameter()->getParameterID(), "drivePlace");
    EXPECT_EQ (autoSnap->getParameter()->getParameterID(), "autoSnap");
    EXPECT_EQ (drive->getTooltip(), "Which part of the stereo image gets bruled. Side drives the edges and leaves the centre alone.");
    EXPECT_EQ (autoSnap->getTooltip(), "Off, place Frequency on the loudest resonance once, or keep it there as the note changes.");

    using Style = ui::GlassButton::Style;
    auto* delta = dynamic_cast<ui::GlassButton*> (&f.child ("deltaButton"));
    auto* scatterOn = dynamic_cast<ui::GlassButton*> (&f.child ("scatterOnButton"));
    auto* roll = dynamic_cast<ui::GlassButton*> (&f.child ("scatterRollButton"));
    auto* rollLowCut = dynamic_cast<ui::GlassButton*> (&f.child ("rollLowCutButton"));
    // One assertion covers the four casts, since everything below dereferences them.
    ASSERT_TRUE (delta != nullptr && scatterOn != nullptr && roll != nullptr && rollLowCut != nullptr);

    EXPECT_EQ (delta->getParameter()->getParameterID(), "delta");
    EXPECT_EQ (delta->getLabel(), "DELTA");
    EXPECT_EQ (delta->getStyle(), Style::Switch);
    EXPECT_EQ (scatterOn->getParameter()->getParameterID(), "scatterOn");
    // The switch has no text of its own; its caption is on the chassis, at the scatter enable
    // label, where it lights up with the parameter.
    EXPECT_TRUE (scatterOn->getLabel().isEmpty());
    EXPECT_EQ (scatterOn->getStyle(), Style::Switch);
    // ROLL is bound to no parameter. It acts through its onClick callback, which draws a new seed.
    EXPECT_EQ (roll->getParameter(), nullptr);
    EXPECT_EQ (roll->getLabel(), "ROLL");
    EXPECT_TRUE (roll->hasIcon());
    EXPECT_FALSE (roll->showIndicator);
    EXPECT_EQ (rollLowCut->getParameter()->getParameterID(), "rollLowCut");
    EXPECT_EQ (rollLowCut->getStyle(), Style::Standard);
    EXPECT_TRUE (rollLowCut->hasIcon());
    EXPECT_TRUE (rollLowCut->getLabel().isEmpty());
    EXPECT_EQ (rollLowCut->accent, 1);
    EXPECT_FALSE (rollLowCut->showIndicator);
    EXPECT_EQ (delta->getTooltip(), "Hear only what the plugin is adding: the output minus the input.");
    EXPECT_EQ (scatterOn->getTooltip(), "Turn the pre-drive Scatter EQ on or off.");
    EXPECT_EQ (roll->getTooltip(), "Roll a new reproducible Scatter arrangement.");
    // Only the opening sentence is fixed, so the rest of this tooltip can be reworded without
    // touching the test.
    EXPECT_TRUE (rollLowCut->getTooltip().startsWith ("Let RANDOMIZE move the Low Cut."));
}

// Calls the knob's onValueChange by hand, which stands for a user's edit, and reads the effect
// from the switch parameter and from the gestures the recorder receives.
TEST (EditorConstruction, ScatterAmountSwitchesScatterOnAndOffAsOneGesture)
{
    EditorFixture f;
    // Declared after the fixture, so it is destroyed before the processor. It therefore has to be
    // removed as a listener at the end of the test.
    test::HostRecorder host;
    f.processor.addListener (&host);
    f.open();
    auto* knob = dynamic_cast<ui::BrulatorKnob*> (&f.child ("scatterAmountKnob"));
    ASSERT_NE (knob, nullptr);
    const auto scatterOnIndex = parameter (f.processor, "scatterOn").getParameterIndex();

    // Amount and switch both start at zero, whatever the defaults are. The recorder is cleared
    // afterwards so that only later gestures count.
    setPlain (f.processor, "scatterAmt", 0.0f);
    setPlain (f.processor, "scatterOn", 0.0f);
    host.clear();

    // Host automation of the amount leaves the switch alone: only user edits couple.
    setPlain (f.processor, "scatterAmt", 40.0f);
    EXPECT_EQ (plain (f.processor, "scatterOn"), 0.0f);

    // The amount is 40 and the switch is off, so the edit has to turn the switch on.
    knob->onValueChange();
    EXPECT_EQ (plain (f.processor, "scatterOn"), 1.0f);
    // Exactly one begin and one end: a missing end would leave the host in an open gesture, and a
    // second pair would record one edit as two.
    EXPECT_EQ (std::count (host.begins.begin(), host.begins.end(), scatterOnIndex), 1);
    EXPECT_EQ (std::count (host.ends.begin(), host.ends.end(), scatterOnIndex), 1);

    // Already matching: nothing is sent.
    host.clear();
    // The switch is on and the amount is still 40, so the callback must open no gesture, for the
    // switch or for any other parameter.
    knob->onValueChange();
    EXPECT_TRUE (host.begins.empty());

    // The opposite direction: an edit that ends at amount zero turns the switch off again.
    setPlain (f.processor, "scatterAmt", 0.0f);
    knob->onValueChange();
    EXPECT_EQ (plain (f.processor, "scatterOn"), 0.0f);

    f.processor.removeListener (&host);
}

TEST (EditorConstruction, RollDrawsANewSeedAsOneUndoStep)
{
    EditorFixture f;
    f.open();
    auto* roll = dynamic_cast<ui::GlassButton*> (&f.child ("scatterRollButton"));
    ASSERT_NE (roll, nullptr);

    // One roll could meet these conditions by luck, so the draw is repeated, each time starting
    // from the seed the last one left.
    for (int i = 0; i < 40; ++i)
    {
        // copyState writes pending parameter values into the state tree, and with them their undo
        // entries. It has to run before the history is cleared, or an earlier change would turn up
        // beside the roll's own.
        f.processor.getParameterState().copyState();
        f.processor.getUndoManager().clearUndoHistory();
        const auto before = plain (f.processor, "scatterSeed");
        roll->onClick();
        const auto after = plain (f.processor, "scatterSeed");

        EXPECT_NE (after, before);
        EXPECT_GE (after, 1.0f);
        EXPECT_LE (after, 9999.0f);
        // The seed has to be a whole number from 1 to 9999.
        EXPECT_EQ (after, std::round (after));

        // The new seed reaches the undo history only when the parameter values are written to the
        // tree, so this flush comes before the history is read.
        f.processor.getParameterState().copyState();
        // The list holds one name per undoable step, so a roll split into two steps or given
        // another name fails.
        EXPECT_EQ (f.processor.getUndoManager().getUndoDescriptions(), juce::StringArray ("Scatter Seed"));
    }
}

TEST (EditorConstruction, HostChangesOfChassisReadoutsRepaintTheirReadouts)
{
    EditorFixture f;
    // At this scale many canvas coordinates fall between editor pixels, so a repaint area rounded
    // inwards would miss an edge.
    f.processor.getSession().setEditorScale (1.25f);
    f.open();
    f.editor->setVisible (true);
    test::RepaintWatch watch (*f.editor);

    const auto inEditor = [&f] (juce::Rectangle<int> canvasArea)
    {
        // Rounds outwards to whole pixels: at 1.25 without an offset, a span from 101 to 110
        // becomes 126.25 to 137.5 and is widened to 126 to 138.
        return canvasArea.toFloat().transformedBy (f.editor->getCanvasTransform()).getSmallestIntegerContainer();
    };

    const std::pair<const char*, juce::Rectangle<int>> readouts[] {
        { "keyLow", layout::detect::keyLowReadout },  { "keyHigh", layout::detect::keyHighReadout },
        { "keySense", layout::detect::senseReadout }, { "scatterAmt", layout::scatter::amountReadout },
        { "lowcutFreq", layout::lowcut::readout },
    };

    for (const auto& [id, area] : readouts)
    {
        // Cleared for each parameter, so that the repaint of one readout cannot pass for that of
        // the next.
        watch.clear();
        auto& p = parameter (f.processor, id);
        // Moves to the far side of the range: from 0.6 to 0.2, from 0.5 to 0.8. The step is at
        // least 0.3 from any start, so there is a real change to report.
        p.setValueNotifyingHost (p.getValue() > 0.5f ? 0.2f : 0.8f);
        EXPECT_TRUE (watch.covered (inEditor (area))) << id;
        EXPECT_FALSE (watch.whole()) << id << ": only its readout";
    }

    // Other parameters leave the chassis alone.
    watch.clear();
    setPlain (f.processor, "pitchBlend", 12.0f);
    EXPECT_FALSE (watch.whole());

    // Stricter than asking whether a readout was covered: no repainted area may even touch one.
    // The copy of area in the capture is needed because C++17 lambdas cannot capture a structured
    // binding directly.
    for (const auto& [id, area] : readouts)
        EXPECT_FALSE (std::any_of (watch.areas().begin(), watch.areas().end(), [&, a = area] (const auto& r) { return r->intersects (inEditor (a)); }))
            << id;
}

TEST (EditorConstruction, PaintingNeverWaitsForTheUpdateCheck)
{
    // The chassis copies the update result only when the check has published a new one: a paint
    // of any region, 30 times a second for the spectrum, takes no lock of the update check.
    EditorFixture f;
    // The render after opening lets the chassis take its copy of the update result while the lock
    // is free. The timed render further down then has nothing new to fetch.
    f.open();
    (void) f.render();

    auto& updates = UpdateCheck::getInstance();
    // The first promise tells the test that the lock is taken, the second tells the holder to let
    // it go.
    std::promise<void> held, release;
    auto released = release.get_future();

    // Holds the lock for at most three seconds, so that a paint that does wait still ends.
    std::thread holder ([&]
    {
        const juce::ScopedLock lock (updates.lock);
        held.set_value();
        released.wait_for (std::chrono::seconds (3));
    });

    // Timing starts only once the other thread owns the lock; otherwise the render could finish
    // before there was anything to wait for.
    held.get_future().wait();
    const auto started = std::chrono::steady_clock::now();
    (void) f.render();
    const auto waited = std::chrono::steady_clock::now() - started;
    // Released before the join, which would otherwise last until the holder's three seconds are
    // over.
    release.set_value();
    holder.join();
    // The limit lies below the three seconds of the hold, so a paint that waited for the lock
    // takes about three seconds and fails, while a slow machine still has ample room.
    EXPECT_LT (waited, std::chrono::seconds (2));
}

TEST (EditorConstruction, SettingsOverlayShowsOnTopFromTheHeader)
{
    EditorFixture f;
    f.open();
    auto* nav = dynamic_cast<ui::TopNav*> (&f.child ("topNav"));
    ASSERT_NE (nav, nullptr);
    ASSERT_TRUE (nav->onSettings != nullptr);

    nav->onSettings();
    auto& overlay = f.child ("settingsOverlay");
    EXPECT_TRUE (overlay.isVisible());
    // The last child is the topmost one, so nothing on the canvas covers the opened overlay.
    EXPECT_EQ (f.editor->getCanvas().getChildren().getLast(), &overlay);
}

TEST (EditorConstruction, UpdateNoticeRepaintsEveryOpenEditorAndClosingOneKeepsTheOthers)
{
    auto& updates = UpdateCheck::getInstance();
    EditorFixture first, second;
    std::optional<test::RepaintWatch> watches[2];   // each ends before its editor closes

    // The fixture has to be open before the watch is made, as the watch takes a reference to its
    // editor. Also used to reopen the second editor later in the test.
    const auto watchOpened = [&] (size_t editor, EditorFixture& fixture)
    {
        fixture.open();
        watches[editor].emplace (*fixture.editor);
        fixture.editor->setVisible (true);
    };

    watchOpened (0, first);
    watchOpened (1, second);

    // The announcement goes out to every open editor, but only the chosen one's watch is cleared
    // and read, so each call answers for one editor.
    const auto told = [&] (size_t editor)
    {
        watches[editor]->clear();
        updates.announce();
        return watches[editor]->whole();
    };

    // Checking both catches a single callback slot, in which the editor opened last would replace
    // the first.
    EXPECT_TRUE (told (0)) << "the editor opened first";
    EXPECT_TRUE (told (1)) << "the editor opened last";

    // Closing the last one leaves the first one told, and the other way round.
    watches[1].reset();
    // The second editor may take back only its own registration when it closes; the first must
    // still hear the next announcement.
    second.close();
    EXPECT_TRUE (told (0));
    watchOpened (1, second);
    watches[0].reset();
    first.close();
    EXPECT_TRUE (told (1));

    watches[1].reset();
    second.close();
    // There is no result to compare: the call must simply return without reaching an editor that
    // has closed.
    updates.announce();   // nobody is left to tell
}

// One processor runs on a second thread throughout, while editors are opened, painted and closed
// on this one.
TEST (EditorConstruction, OpensAndClosesWhileAudioRuns)
{
    EditorFixture f;
    f.processor.setRateAndBufferSizeDetails (48000.0, 256);
    f.processor.prepareToPlay (48000.0, 256);
    // Both are shared between the two threads: the test clears the flag to end the loop, and the
    // audio thread counts the blocks it has finished.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // The fixed seed gives the same noise in every run.
        juce::Random random (3);

        while (running.load())
        {
            // processBlock works in place, so the buffer is filled afresh with noise from -0.5 to
            // 0.5 before each block.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            f.processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    // Blocks that run while this round's editor is open, however the threads are scheduled.
    const auto awaitBlocks = [&blocks] (int count)
    {
        // The target is relative to the blocks already run: with 100 done, waiting for 8 means
        // reaching 108. Blocks from earlier rounds therefore never count.
        const auto target = blocks.load() + count;
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (blocks.load() < target && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);

        // Reads the counter again after the loop, so a target reached just at the ten-second
        // deadline still counts.
        return blocks.load() >= target;
    };

    for (int round = 0; round < 20; ++round)
    {
        auto& editor = f.open();
        auto* spectrum = dynamic_cast<ui::SpectrumPanel*> (&f.child ("spectrumPanel"));
        ASSERT_NE (spectrum, nullptr);
        ASSERT_TRUE (awaitBlocks (8)) << "round " << round << ": the audio thread ran no blocks";

        for (int i = 0; i < 5; ++i)
            f.tick();

        test::pumpMessages (5);
        const auto image = f.render();

        // The noise reached the open editor, and the editor painted itself.
        const auto& heard = spectrum->getInputBands();
        // Only the loudest band is checked, because how the noise spreads over the others varies
        // from moment to moment.
        EXPECT_GT (*std::max_element (heard.begin(), heard.end()), 0.2f) << "round " << round;
        EXPECT_EQ (image.getWidth(), editor.getWidth());
        // More than 2000 bright pixels rule out a blank image, which the width check alone would
        // let through.
        EXPECT_GT (test::countBrightPixels (image, image.getBounds(), 120), 2000) << "round " << round;
        f.close();
    }

    // The flag must be cleared before the join, since the audio loop has no other way to end.
    running = false;
    audio.join();
}

TEST (EditorConstruction, ProcessorCreatesThisEditor)
{
    BrulatorProcessor processor;
    EXPECT_TRUE (processor.hasEditor());
    // The caller owns the editor that is returned. It is declared after the processor, so it is
    // destroyed first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<BrulatorEditor*> (editor.get()), nullptr);
    // Makes the processor forget its active editor before the pointer deletes it at the end of the
    // scope; JUCE expects this call ahead of the editor's destruction.
    processor.editorBeingDeleted (editor.get());
}

} // namespace brulator
