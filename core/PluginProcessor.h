#pragma once

#include "core/Engine.h"
#include "core/LatencyReport.h"
#include "core/ParameterAnnouncer.h"
#include "core/ParameterManager.h"
#include "core/PresetManager.h"
#include "core/Session.h"
#include "core/SpectrumView.h"
#include "core/VisualState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace brulator
{

namespace test { struct ProcessorAccess; }

/** One plug-in instance as the host sees it: the host's answers, the parameter state, presets
    and session, and the latency report. The block chain itself is the Engine it owns.

    The editor and its panels use only the functions under "What the editor may use"; nothing
    else of the processor is theirs to reach.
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

    /** Passes the input through the dry path's delay, so that bypassing keeps the audio where
        the reported latency puts it; engaging and releasing it crossfade. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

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

    /** The host's wrappers listen here; they are also kept where a block can tell them every
        value again without a lock (see ParameterAnnouncer). */
    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;

    /** Reports the pending latency to the host when it differs from the last report. */
    void handleAsyncUpdate() override;

    /** Number of processors alive in this process. */
    static int getLiveInstanceCount() noexcept;

    //==============================================================================
    // What the editor may use (message thread unless stated)

    /** The parameter state; it records every change into the undo manager. */
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return apvts; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    /** Each row's live plain value and range; any thread. */
    const ParameterManager& getParameterManager() const noexcept { return parameterManager; }

    PresetManager& getPresetManager() noexcept { return presetManager; }

    /** Editor scale and simple mode, the compare slots and the host program. */
    Session& getSession() noexcept { return session; }

    /** What the audio thread reported about the last block; read-only. */
    const VisualState& getVisualState() const noexcept { return visualState; }

    /** Lets the boost marker follow the frequency parameter while no audio runs; the next block
        overwrites it with the chain's own value. */
    void showBoostFrequency (float hz) noexcept { visualState.boostFrequencyHz.store (hz); }

    /** The message-thread side of the input and the output analyser. */
    SpectrumView getInputSpectrum() noexcept { return SpectrumView (engine.getInputAnalyser()); }
    SpectrumView getOutputSpectrum() noexcept { return SpectrumView (engine.getOutputAnalyser()); }

private:
    /** Both the plain and the bypassed block: the engine runs its chain either way. */
    void processAudio (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    /** Channels 0..C−1 that a block works on: no more than the host's buses or than were
        prepared. Surplus channels are cleared. Returns C, or 0 when there is nothing to
        process. */
    int clearSurplusChannels (juce::AudioBuffer<float>& buffer) const noexcept;

    static void releaseProcessWideServices();

    /** Tells the host, on the message thread, that a host program change or a restore may have
        changed the program: for the wrappers that pass that on and do not follow it themselves
        (not VST3's). */
    void announceProgramChange();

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

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    ParameterManager parameterManager;
    PresetManager presetManager;
    VisualState visualState;
    Engine engine { parameterManager, visualState };
    LatencyReport latency;
    Session session { apvts, presetManager };
    ParameterAnnouncer announcer;

    const juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();
    LatencyPoll latencyPoll { *this };

    // Posted from whichever thread the host changed programs or restored on.
    struct HostNotice : juce::AsyncUpdater
    {
        explicit HostNotice (BrulatorProcessor& p) : owner (p) {}
        void handleAsyncUpdate() override;
        BrulatorProcessor& owner;
    };

    HostNotice hostNotice { *this };

    // Tests stage what the audio thread would have written.
    friend struct test::ProcessorAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrulatorProcessor)
};

} // namespace brulator
