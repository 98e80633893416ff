// The session values and the preset identity with three threads at once, the way hosts drive
// them: the audio thread processes, a host thread saves, restores and changes programs, and the
// message thread recalls, resets and copies compare slots and reads the preset identity. Built
// with -fsanitize=thread this run shows any data race; in every build it must neither crash nor
// leave a state that fails to save and restore.

#include "SignalTools.h"
#include "StateTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace brulator;
using namespace brulator::test;

TEST (SessionThreads, AudioHostAndMessageThreadsAtOnceLeaveAWholeState)
{
    constexpr int rounds = 150;

    BrulatorProcessor processor;
    auto& session = processor.getSession();
    auto& presets = processor.getPresetManager();
    int changes = 0;
    presets.onPresetChanged = [&] { ++changes; };

    // A session whose slots carry preset identities, for the host to restore again and again.
    presets.loadFactoryPreset (7);
    session.copyToBothSlots();
    presets.loadFactoryPreset (12);
    session.recallSlot (1);
    const auto stored = saveState (processor);

    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> hostDone { false }, stop { false };

    std::thread audio ([&]
    {
        auto buffer = makeNoise (2, 256, 0.3f);
        juce::MidiBuffer midi;

        while (! stop.load())
            processor.processBlock (buffer, midi);
    });

    std::thread host ([&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            restore (processor, stored);
            const auto saved = saveState (processor);
            EXPECT_GT (saved.getSize(), 8u);
            processor.setCurrentProgram (i % processor.getNumPrograms());
            EXPECT_TRUE (juce::isPositiveAndBelow (processor.getCurrentProgram(), processor.getNumPrograms()));
        }

        hostDone.store (true);
    });

    for (int i = 0; ! hostDone.load() || i < rounds; ++i)
    {
        session.recallSlot (i % 2);

        if (i % 7 == 3)
            session.resetSlot (i % 2);

        if (i % 5 == 1)
            session.copyToBothSlots();

        EXPECT_TRUE (session.captureSlot().hasProperty ("presetName"));
        EXPECT_TRUE (session.getSlot (i % 2).hasType ("BRULATOR"));
        EXPECT_TRUE (juce::isPositiveAndBelow (session.getActiveSlot(), 2));

        const auto identity = presets.getCurrent();
        EXPECT_TRUE (identity.name.isNotEmpty());
        EXPECT_TRUE (juce::isPositiveAndBelow (identity.index, PresetManager::numFactoryPresets() + presets.getNumUserPresets()));

        session.setEditorScale (1.0f + (float) (i % 3) * 0.25f);
        session.setSimpleMode (i % 2 == 0);

        if (i % 10 == 0)
            pumpMessages (1);
    }

    host.join();
    stop.store (true);
    audio.join();
    pumpMessages (10);

    EXPECT_GT (changes, 0);

    // Whatever came last, the state is whole: it saves and restores to the same bytes.
    const auto saved = saveState (processor);
    BrulatorProcessor other;
    restore (other, saved);
    EXPECT_EQ (saveState (other), saved);

    for (int slot = 0; slot < 2; ++slot)
        EXPECT_TRUE (session.getSlot (slot).hasType ("BRULATOR")) << slot;
}
