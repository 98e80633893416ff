#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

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

    for (int outside : { 25, -1, 1000 })
    {
        processor.setCurrentProgram (outside);
        EXPECT_EQ (processor.getCurrentProgram(), 3) << outside;
        EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Well Done") << outside;
    }

    processor.changeProgramName (3, "Renamed");
    EXPECT_EQ (processor.getProgramName (3), "Well Done");
}

TEST (ProcessorHost, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    BrulatorProcessor processor;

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
    EXPECT_EQ (processor.getParameterState().undoManager, &processor.getUndoManager());
    EXPECT_EQ (processor.getParameterState().state.getType().toString(), "BRULATOR");
}

TEST (ProcessorHost, FirstLatencyReportIsAlwaysMadeThenOnlyChanges)
{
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
    ASSERT_NE (at2x.getLatencySamples(), latency4x);

    // 4x -> 2x -> 4x on the audio thread, faster than the message thread picks it up.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        for (float quality : { 0.0f, 1.0f })
        {
            test::setPlain (processor, params::rowOversample, quality);
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    });
    audio.join();

    processor.handleAsyncUpdate();
    EXPECT_EQ (processor.getLatencySamples(), latency4x);
}
