#pragma once

#include "core/ParameterManager.h"
#include "core/ParameterSnapshot.h"
#include "core/PresetManager.h"
#include "core/Session.h"
#include "core/SpectrumView.h"
#include "core/VisualState.h"
#include "dsp/AutoGain.h"
#include "dsp/BoostFilter.h"
#include "dsp/DcBlocker.h"
#include "dsp/LinearRamp.h"
#include "dsp/LowCut.h"
#include "dsp/PitchShifter.h"
#include "dsp/Saturation.h"
#include "dsp/ScatterEQ.h"
#include "dsp/SnapCompressor.h"
#include "dsp/SpectrumAnalyser.h"
#include "dsp/StereoField.h"
#include "dsp/SyncedLFO.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace brulator
{

/** One plug-in instance: parameter state, presets, session, the DSP chain and its host-facing
    answers.

    The editor and its panels use only the functions under "What the editor may use".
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
        the reported latency puts it. */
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
    SpectrumView getInputSpectrum() noexcept { return SpectrumView (inputAnalyser); }
    SpectrumView getOutputSpectrum() noexcept { return SpectrumView (outputAnalyser); }

    //==============================================================================

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    ParameterManager parameterManager;
    PresetManager presetManager;
    VisualState visualState;

    dsp::PitchShifter pitchShifter;
    dsp::ScatterEQ scatterEq;
    dsp::BoostFilter boostFilter;
    dsp::Saturation saturation;
    dsp::DcBlocker dcBlocker;
    float effectiveBrule = 0.0f;
    dsp::LowCut lowCut;
    dsp::SnapCompressor snapCompressor;
    dsp::AutoGain autoGain;
    dsp::StereoField stereoField;
    dsp::SyncedLFO lfo;
    dsp::SpectrumAnalyser outputAnalyser;
    dsp::SpectrumAnalyser inputAnalyser;

    // 2x, 4x and 8x, rebuilt by every prepareToPlay; a quality change only switches between them.
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> oversamplers;
    int qualityIndex = 1;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> dryDelay { 512 };
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> sideBuffer;

    // The component that Mid or Side placement keeps aside waits here for as long as the
    // processed component spends in the oversampler, so that the rebuilt pair lines up.
    juce::dsp::DelayLine<float> sideDelay { 512 };
    int sidePlacement = 0;

    dsp::LinearRamp frequencySmoother { 1000.0f };
    dsp::LinearRamp focusSmoother { 4.0f };
    dsp::LinearRamp mixSmoother { 1.0f };
    dsp::LinearRamp outputSmoother { 1.0f };
    double lastPpq = -1.0;

    std::atomic<int> pendingLatency { 0 };
    std::atomic<int> reportedLatency { -1 };

    double currentSampleRate = 44100.0;
    int maxBlockSize = 512;
    int preparedChannels = 0;

    Session session { apvts, presetManager };

private:
    /** What the stages of one block share: its audio (channels 0..C−1), the parameter
        snapshot, the host transport, and the values the visual state reports at its end. */
    struct Block
    {
        Block (juce::AudioBuffer<float>& audioToUse, int hostChannels, const ParameterManager& manager,
               const dsp::SyncedLFO::Transport& hostTransport) noexcept;

        juce::AudioBuffer<float>& audio;
        const int numChannels;
        const int numSamples;
        const int bufferChannels;
        const ParameterSnapshot parameters;
        const dsp::SyncedLFO::Transport transport;

        float lfoStart = 0.0f;
        float lfoEnd = 0.0f;
        int latency = 0;
        VisualState::Values report;
    };

    /** Channels 0..C−1 that a block works on: no more than the host's buses or than were
        prepared. Surplus channels are cleared, and non-finite samples become 0 so that no
        filter keeps them. Returns C, or 0 when there is nothing to process. */
    int sanitise (juce::AudioBuffer<float>& buffer) const noexcept;

    void processPiece (juce::AudioBuffer<float>& piece, int bufferChannels,
                       const dsp::SyncedLFO::Transport& transport) noexcept;

    void setSmootherTargets (const Block& block) noexcept;
    void evaluateLfo (Block& block) noexcept;
    void trackTransport (const Block& block) noexcept;
    void computeEffectiveBrule (const Block& block) noexcept;
    void selectQuality (Block& block) noexcept;
    void copyDry (const Block& block) noexcept;
    void encodeDrivePlacement (const Block& block) noexcept;
    void applyBoost (Block& block) noexcept;
    void applySaturation (const Block& block) noexcept;
    void compress (Block& block) noexcept;
    void decodeDrivePlacement (const Block& block) noexcept;
    void applyAutoGain (Block& block) noexcept;
    static void applyLfoVolume (const Block& block) noexcept;
    static void applyLfoPan (Block& block) noexcept;
    void mixWithDry (const Block& block) noexcept;
    void applyStereoField (Block& block) noexcept;
    void applyDelta (const Block& block) noexcept;
    static void safetyClip (const Block& block) noexcept;
    static float rmsOf (const Block& block) noexcept;

    /** Mid (1) or Side (2) when the block is a stereo pair, otherwise 0 (the whole signal). */
    static int drivePlacementOf (const Block& block) noexcept;
    float oversamplerLatency (int quality) const noexcept;
    float dryDelayLength() const noexcept;

    /** Channels 0..numChannels−1 of `audio` through the dry path's delay, in place. */
    void runDryDelay (juce::AudioBuffer<float>& audio, int numChannels) noexcept;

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
