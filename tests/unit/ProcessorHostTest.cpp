/*
 * Drives the processor the way a plug-in host does and checks what the host is told in return:
 * programs, bus layouts, parameter values and latency. Several tests act on it from a std::thread
 * in place of a host or audio thread, then pump messages or run a block to let postponed notices
 * out. Listeners record those notices, so the order of acting, pumping, forgetting and processing
 * decides which ones a test sees. Where a state is restored, a second processor supplies it.
 */
#include "ControlTestSupport.h"
#include "StateTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <vector>

using namespace brulator;
using juce::AudioChannelSet;

TEST (ProcessorHost, AnswersTheHostsFixedQuestions)
{
    BrulatorProcessor processor;
    EXPECT_EQ (processor.getName(), "The Brulator");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorHost, ProgramsAreTheFactoryPresets)
{
    BrulatorProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 25);
    EXPECT_EQ (processor.getProgramName (24), "Machine Room");
    EXPECT_EQ (processor.getProgramName (0), "Off");
    EXPECT_TRUE (processor.getProgramName (25).isEmpty());
    EXPECT_TRUE (processor.getProgramName (-1).isEmpty());

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        EXPECT_TRUE (processor.getProgramName (i).isNotEmpty()) << i;

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Well Done");
    EXPECT_FLOAT_EQ (processor.getParameterManager().get (params::rowBrule), 70.0f);

    // Programs just past the end, below zero and far off must be ignored: the number and the
    // preset name stay as program 3 left them.
    for (int outside : { 25, -1, 1000 })
    {
        processor.setCurrentProgram (outside);
        EXPECT_EQ (processor.getCurrentProgram(), 3) << outside;
        EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Well Done") << outside;
    }

    processor.changeProgramName (3, "Renamed");
    EXPECT_EQ (processor.getProgramName (3), "Well Done");
}

TEST (ProcessorHost, ANewInstanceHoldsNoProgramSoChoosingOffLoadsIt)
{
    BrulatorProcessor processor;
    EXPECT_EQ (processor.getSession().getProgram(), Session::noProgram);

    // A VST3 wrapper calls setCurrentProgram only for a program other than this answer.
    EXPECT_EQ (processor.getCurrentProgram(), 24);
    // Program 24 is the last of the 25 and was not loaded: brule still has its default of 40. Were
    // the answer 0, a wrapper would take "Off" as already chosen and skip the call, and brule
    // would stay at 40 instead of going to 0.
    EXPECT_FLOAT_EQ (processor.getParameterManager().get (params::rowBrule), 40.0f);

    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Off");
    EXPECT_FLOAT_EQ (processor.getParameterManager().get (params::rowBrule), 0.0f);
}

namespace
{
    /** What a host wrapper hears from the processor, and whether it heard it on the message
        thread. */
    struct HostWrapperEar : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // Values that arrive on another thread are left out, so the map is written by the
            // message thread alone and needs no lock. A later value for the same index replaces
            // the earlier one.
            if (juce::MessageManager::existsAndIsCurrentThread())
                heardOnMessageThread[index] = value;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // The condition picks which counter goes up, by the thread the notice came on. Both
            // are atomic, as a host thread may be the one counting.
            if (details.programChanged)
                (juce::MessageManager::existsAndIsCurrentThread() ? programChanges : programChangesOffThread)++;
        }

        std::map<int, float> heardOnMessageThread;
        std::atomic<int> programChanges { 0 }, programChangesOffThread { 0 };
    };
} // namespace

TEST (ProcessorHost, HostHearsProgramChangesAndRestoresOnTheMessageThread)
{
    BrulatorProcessor donor;
    donor.setCurrentProgram (11);
    const auto block = test::saveState (donor);

    enum class Action { hostProgram, restore, editorLoad };

    struct Case
    {
        const char* label;
        Action action;
        bool fromAnotherThread;
    };

    // No value is told again later from the message thread: sent after the host went on, it
    // would undo what the host did since. Off that thread, a wrapper takes the values for its
    // next block; a VST3 host reads them itself after a restore.
    const Case cases[] {
        { "program change from a host thread", Action::hostProgram, true },
        { "program change on the message thread", Action::hostProgram, false },
        { "restore from a host thread", Action::restore, true },
        { "restore on the message thread", Action::restore, false },
        // The editor's preset menu: the values go out as they change, the host program stays.
        { "preset load from the editor", Action::editorLoad, false },
    };

    for (const auto& c : cases)
    {
        BrulatorProcessor processor;
        // Moves the values first, so that the action has changes to make. The listener is added
        // after this, so these moves are not recorded.
        test::moveEveryParameter (processor, 3.0f);
        HostWrapperEar ear;
        processor.addListener (&ear);

        std::vector<float> before;

        for (auto* parameter : processor.getParameters())
            before.push_back (parameter->getValue());

        const auto act = [&]
        {
            switch (c.action)
            {
                case Action::hostProgram: processor.setCurrentProgram (11); break;
                case Action::restore:     processor.setStateInformation (block.getData(), (int) block.getSize()); break;
                case Action::editorLoad:  processor.getPresetManager().loadFactoryPreset (11); break;
            }
        };

        // Joining at once blocks this thread until the action is done, so notices left for the
        // message thread wait for the pumping below.
        if (c.fromAnotherThread)
            std::thread (act).join();
        else
            act();

        // This copy splits what was heard during the action from what came with the pumped
        // messages: an index in the later map but not here was told afterwards, which is what
        // toldLater looks for.
        const auto heardBefore = ear.heardOnMessageThread;
        test::pumpMessages();

        // The editor's load leaves the host program at 24 and sends no program notice. The host's
        // program change and the restore both end on 11, told exactly once and on the message
        // thread, even when they began on another.
        const auto hostProgramChanged = c.action != Action::editorLoad;
        EXPECT_EQ (processor.getCurrentProgram(), hostProgramChanged ? 11 : 24) << c.label;
        EXPECT_EQ (ear.programChanges, hostProgramChanged ? 1 : 0) << c.label;
        EXPECT_EQ (ear.programChangesOffThread, 0) << c.label;

        for (int index = 0; index < params::numParams; ++index)
        {
            const auto id = params::paramTable[(size_t) index].id;
            const auto value = processor.getParameters()[index]->getValue();
            const auto heard = ear.heardOnMessageThread.find (index);
            const auto toldLater = heard != ear.heardOnMessageThread.end() && heardBefore.count (index) == 0;

            EXPECT_FALSE (toldLater) << c.label << ": " << id;

            // On the message thread the host heard every change as it happened (as the value
            // set, which a stepped parameter may hold one rounding step away).
            if (! c.fromAnotherThread && c.action != Action::restore && value != before[(size_t) index])
            {
                ASSERT_EQ (heardBefore.count (index), 1u) << c.label << ": " << id;
                EXPECT_NEAR (heardBefore.at (index), value, 1.0e-6f) << c.label << ": " << id;
            }
        }

        processor.removeListener (&ear);
    }
}

namespace
{
    void processOneBlock (BrulatorProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
} // namespace

TEST (ProcessorHost, TellsTheHostEveryValueFromTheBlockAfterActivationARestoreOrAPresetChange)
{
    BrulatorProcessor donor;
    donor.setCurrentProgram (11);
    test::setPlain (donor, params::rowBrule, 12.0f);
    const auto block = test::saveState (donor);

    // A user preset that names one parameter: the others keep their values, and are told too.
    ASSERT_TRUE (PresetManager::getPresetFile ("Only Freq").replaceWithText ("<BRULATOR><PARAM id=\"freq\" value=\"2500\"/></BRULATOR>"));

    struct Case
    {
        const char* label;
        std::function<void (BrulatorProcessor&)> act;
        bool tellsEveryValue;
    };

    juce::StringArray ids;

    for (const auto& spec : params::paramTable)
        ids.add (spec.id);

    // The ids in table order, joined with spaces, are the answer expected from
    // rowsToldOnceAsHeld() when every parameter was told once with the value it holds.
    const auto everyId = ids.joinIntoString (" ");

    const Case cases[] {
        { "activation", [] (auto& p) { p.prepareToPlay (48000.0, 256); }, true },
        { "restore", [&] (auto& p) { test::restore (p, block); }, true },
        { "restore from a host thread", [&] (auto& p) { std::thread ([&] { test::restore (p, block); }).join(); }, true },
        { "host program", [] (auto& p) { p.setCurrentProgram (3); }, true },
        { "host program from a host thread", [] (auto& p) { std::thread ([&] { p.setCurrentProgram (3); }).join(); }, true },
        { "factory preset from the editor", [] (auto& p) { p.getPresetManager().loadFactoryPreset (7); }, true },
        { "user preset", [] (auto& p) { p.getPresetManager().refreshPresetList(); p.getPresetManager().loadUserPreset ("Only Freq"); }, true },
        { "roll", [] (auto& p) { p.getPresetManager().randomise(); }, true },
        { "compare slot", [] (auto& p) { p.getSession().recallSlot (1); }, true },
        // An edit is told as it happens, and only that value.
        { "edit", [] (auto& p) { test::setPlain (p, params::rowFreq, 3000.0f); }, false },
        { "nothing", [] (auto&) {}, false },
    };

    for (const auto& c : cases)
    {
        BrulatorProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        processor.getSession().setSlot (1, donor.getSession().captureSlot());
        test::WrapperEar ear;
        processor.addListener (&ear);
        // The prepareToPlay() above already makes the next block tell every value. Running one
        // block uses that up; without it the "edit" and "nothing" cases would count those notices
        // instead of none.
        processOneBlock (processor);

        c.act (processor);
        test::pumpMessages (10);
        // Drops whatever was told while acting or while messages ran, such as the edit's own
        // value, so that only what the next block tells is counted.
        ear.forget();
        processOneBlock (processor);

        if (c.tellsEveryValue)
        {
            EXPECT_EQ (ear.timesTold(), params::numParams) << c.label;
            EXPECT_EQ (ear.rowsToldOnceAsHeld (processor), everyId) << c.label;
        }
        else
        {
            EXPECT_EQ (ear.timesTold(), 0) << c.label;
        }

        // Told once: the next block tells nothing.
        ear.forget();
        processOneBlock (processor);
        EXPECT_EQ (ear.timesTold(), 0) << c.label;

        // A listener that left is not told again.
        processor.removeListener (&ear);
        // A restore makes the next block tell every value, so silence here shows that the listener
        // is gone, not that there was nothing to tell.
        test::restore (processor, block);
        processOneBlock (processor);
        EXPECT_EQ (ear.timesTold(), 0) << c.label;
    }
}

TEST (ProcessorHost, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    BrulatorProcessor processor;

    // Input and output must match, and the shared layout must be mono or stereo. Quadraphonic, 5.1
    // and disabled pairs are refused although they match.
    struct Case { AudioChannelSet in; AudioChannelSet out; bool accepted; };
    const Case cases[] {
        { AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
        { AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false },
        { AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic(), false },
        { AudioChannelSet::disabled(), AudioChannelSet::stereo(), false },
        { AudioChannelSet::disabled(), AudioChannelSet::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorHost, CountsLiveInstances)
{
    // The count covers the whole process, so it is compared with the number at the start rather
    // than with zero. The inner scopes destroy one processor at a time, the last built first.
    const int before = BrulatorProcessor::getLiveInstanceCount();
    {
        BrulatorProcessor first;
        EXPECT_EQ (BrulatorProcessor::getLiveInstanceCount(), before + 1);
        {
            BrulatorProcessor second;
            EXPECT_EQ (BrulatorProcessor::getLiveInstanceCount(), before + 2);
        }
        EXPECT_EQ (BrulatorProcessor::getLiveInstanceCount(), before + 1);
    }
    EXPECT_EQ (BrulatorProcessor::getLiveInstanceCount(), before);
}

TEST (ProcessorHost, UndoManagerKeepsTheConfiguredHistory)
{
    BrulatorProcessor processor;
    // The parameter state must use the very undo manager the processor hands out. The tree's type
    // is also the root tag of the preset text written in an earlier test.
    EXPECT_EQ (processor.getParameterState().undoManager, &processor.getUndoManager());
    EXPECT_EQ (processor.getParameterState().state.getType().toString(), "BRULATOR");
}

TEST (ProcessorHost, FirstLatencyReportIsAlwaysMadeThenOnlyChanges)
{
    // The reported value starts at -1, so even a latency of 0 counts as a change the first time.
    // takeChange() then gives nothing, as the latency has not moved since.
    LatencyReport report;
    EXPECT_EQ (report.getReported(), -1);
    EXPECT_EQ (report.takeChange(), std::optional<int> (0));
    EXPECT_EQ (report.getReported(), 0);
    EXPECT_EQ (report.takeChange(), std::nullopt);

    BrulatorProcessor processor;
    processor.handleAsyncUpdate();
    EXPECT_EQ (processor.getLatencySamples(), 0);

    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            latencyChanges += d.latencyChanged ? 1 : 0;
        }
        int latencyChanges = 0;
    } listener;

    processor.addListener (&listener);
    processor.handleAsyncUpdate();
    EXPECT_EQ (listener.latencyChanges, 0);

    // Computed on a host thread, the latency waits for the message thread.
    std::thread host ([&] { processor.prepareToPlay (48000.0, 512); });
    host.join();
    // prepareToPlay() has run, yet the figure the host sees is still 0. It becomes 6 in the
    // updates below, and since only one of the two finds a change, the listener hears one notice.
    EXPECT_EQ (processor.getLatencySamples(), 0);

    processor.handleAsyncUpdate();
    processor.handleAsyncUpdate();
    EXPECT_EQ (listener.latencyChanges, 1);
    EXPECT_EQ (processor.getLatencySamples(), 6);
    processor.removeListener (&listener);
}

TEST (ProcessorHost, LatencyThatReturnsBeforeItIsReportedLeavesTheReportAlone)
{
    BrulatorProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto latency4x = processor.getLatencySamples();
    BrulatorProcessor at2x;
    test::setPlain (at2x, params::rowOversample, 0.0f);
    at2x.prepareToPlay (48000.0, 64);
    // Needed for the test to mean anything: if 2x and 4x had the same latency, switching back and
    // forth could never show in the report.
    ASSERT_NE (at2x.getLatencySamples(), latency4x);

    // 4x -> 2x -> 4x on the audio thread, faster than the message thread picks it up.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        // 0 selects 2x and 1 selects 4x. Each gets a block of its own, so the processor runs at 2x
        // before 4x returns.
        for (float quality : { 0.0f, 1.0f })
        {
            test::setPlain (processor, params::rowOversample, quality);
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    });
    audio.join();

    // The latency has changed twice by now, but only the latest value counts, and it equals the
    // one already reported, so the host's figure stays.
    processor.handleAsyncUpdate();
    EXPECT_EQ (processor.getLatencySamples(), latency4x);
}
