#pragma once

#include "core/ParameterManager.h"
#include "core/PresetManager.h"
#include "core/VisualState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace brulator
{

/** One plug-in instance: parameter state, presets, the DSP chain and its host-facing answers.

    The editor and its panels reach the members directly through the processor reference they
    hold.
*/
class BrulatorProcessor : public juce::AudioProcessor,
                          public juce::AsyncUpdater
{
public:
    BrulatorProcessor();
    ~BrulatorProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Reports the pending latency to the host when it differs from the last report. */
    void handleAsyncUpdate() override;

    /** Number of processors alive in this process. */
    static int getLiveInstanceCount() noexcept;

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    ParameterManager parameterManager;
    PresetManager presetManager;
    VisualState visualState;

    std::atomic<int> pendingLatency { 0 };
    std::atomic<int> reportedLatency { -1 };

    double currentSampleRate = 44100.0;
    int maxBlockSize = 512;

    float editorScale = 0.0f;
    bool simpleMode = false;
    int program = 0;

private:
    static void releaseProcessWideServices();

    /** Publishes a newly computed latency: at once on the message thread, otherwise it is
        left pending for the latency poll. Takes no lock, so the audio thread may call it. */
    void requestLatency (int newLatency) noexcept;

    // Picks up latencies computed off the message thread. Posting an asynchronous update from
    // the audio thread would take the message queue's lock and make a system call.
    struct LatencyPoll : juce::Timer
    {
        explicit LatencyPoll (BrulatorProcessor& p) : owner (p) {}
        void timerCallback() override { owner.handleAsyncUpdate(); }
        BrulatorProcessor& owner;
    };

    const juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();
    LatencyPoll latencyPoll { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrulatorProcessor)
};

} // namespace brulator
