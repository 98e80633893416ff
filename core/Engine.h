#pragma once

#include "core/ParameterManager.h"
#include "core/ParameterSnapshot.h"
#include "core/VisualState.h"
#include "dsp/AutoGain.h"
#include "dsp/BoostFilter.h"
#include "dsp/DcBlocker.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/LinearRamp.h"
#include "dsp/LowCut.h"
#include "dsp/PitchShifter.h"
#include "dsp/QualitySwitch.h"
#include "dsp/Saturation.h"
#include "dsp/ScatterEQ.h"
#include "dsp/SnapCompressor.h"
#include "dsp/SpectrumAnalyser.h"
#include "dsp/StereoField.h"
#include "dsp/SyncedLFO.h"
#include "dsp/ThiranDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace brulator
{

/** The block chain of one plug-in instance: every DSP block, the oversamplers, the dry path and
    the parameter smoothers, run in place on the host's audio.

    The processor owns one and forwards the host's audio calls to it: prepare and reset on the
    message thread or a host thread, process and processBypassed on the audio thread, never at
    the same time. It reads the parameters through the parameter manager at the start of a
    block (all of them again only after one has changed), feeds the two analysers and writes
    the visual state at the end of every block. While processing it takes no lock and
    allocates nothing.

    Whatever changes while audio plays moves rather than cuts: the parameters ramp, switches
    crossfade or morph, and the first block after prepare or reset takes every setting as it
    stands.
*/
class Engine
{
public:
    Engine (const ParameterManager& parametersToRead, VisualState& visualStateToWrite);

    /** Builds everything for the rate, the longest block and the channel count of `spec` (each
        at least 1); allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the running state of every block; keeps every allocation, the smoothers and the
        visual state. */
    void reset() noexcept;

    /** Runs the chain on `audio` in place. It holds the block's channels, at most the prepared
        count; `hostChannels` is the host buffer's channel count, over which the levels are
        averaged. A block longer than prepared runs in pieces that continue the transport.

        While `bypassed`, the output is the dry path's delayed input, so that the audio stays
        where the reported latency puts it. The chain keeps running behind it and the output
        crossfades between the two, so that engaging and releasing the bypass are smooth. */
    void process (const juce::dsp::AudioBlock<float>& audio, int hostChannels,
                  const dsp::SyncedLFO::Transport& transport, bool bypassed = false) noexcept;

    /** The latency of the selected quality in whole samples, as the host is told. */
    int getLatencySamples() const noexcept;

    /** Channels prepared; 0 before the first prepare. */
    int getNumChannels() const noexcept { return numChannels; }

    /** The message-thread side of the input and the output analyser. */
    dsp::SpectrumAnalyser& getInputAnalyser() noexcept { return inputAnalyser; }
    dsp::SpectrumAnalyser& getOutputAnalyser() noexcept { return outputAnalyser; }

    /** For tests: the pitch shifter's state and the last host quarter-note position (−1 when
        the host gave none). */
    const dsp::PitchShifter& getPitchShifter() const noexcept { return pitchShifter; }
    double getLastPpq() const noexcept { return lastPpq; }

private:
    /** What the stages of one block share: its audio, the parameter snapshot, the host
        transport, the LFO's values, and what the visual state reports at its end. */
    struct Block
    {
        Block (const juce::dsp::AudioBlock<float>& audioToUse, int hostChannelCount, const ParameterSnapshot& snapshot,
               const dsp::SyncedLFO::Transport& hostTransport) noexcept;

        const juce::dsp::AudioBlock<float> audio;
        const int numChannels;
        const int numSamples;
        const int hostChannels;
        const ParameterSnapshot& parameters;
        const dsp::SyncedLFO::Transport transport;
        bool parametersChanged = true; // since the block before

        juce::dsp::AudioBlock<float> dry;
        float lfoStart = 0.0f;
        float lfoEnd = 0.0f;
        int latency = 0;
        bool placementMoving = false;
        VisualState::Values report;
    };

    /** An LFO destination's depth in percent, 0 while the destination is off, ramped so that
        switching it or stepping its depth moves the modulation instead of cutting to it. */
    struct Depth
    {
        /** Takes this block's depth and moves the ramp across the block. */
        void follow (bool on, float depthPercent, int numSamples, bool jump) noexcept;

        /** Whether the destination acts on this block. */
        bool acts() const noexcept { return acting; }

        dsp::LinearRamp ramp { 0.0f };
        float atStart = 0.0f, atEnd = 0.0f; // this block's depths at its first and last sample
        bool acting = false;                 // either of them is not 0
        bool resting = false;                // off, at 0 and not moving
    };

    void processPiece (const juce::dsp::AudioBlock<float>& piece, int hostChannels,
                       const dsp::SyncedLFO::Transport& transport, bool bypassed) noexcept;

    void setSmootherTargets (const Block& block) noexcept;
    void evaluateLfo (Block& block) noexcept;
    void trackTransport (const Block& block) noexcept;
    void followDepths (const Block& block) noexcept;
    void computeEffectiveBrule (const Block& block) noexcept;
    void selectQuality (Block& block) noexcept;
    void copyDry (Block& block) noexcept;
    void analyseInput (Block& block) noexcept;
    void shiftPitch (const Block& block) noexcept;
    void applyScatter (const Block& block) noexcept;
    void encodeDrivePlacement (const Block& block) noexcept;
    void applyBoost (Block& block) noexcept;
    void applySaturation (const Block& block) noexcept;

    /** What runs at the oversampled rate behind one oversampler: the saturation with its ramps
        and the DC blocker; and, at the host rate after it, the line that holds its output back
        while a quality switch aligns it with a path of a longer latency. */
    struct Lane
    {
        dsp::Saturation saturation;
        dsp::DcBlocker dcBlocker;
        dsp::ThiranDelayLine alignment;
    };

    /** While a quality switch runs: the path's samples through its alignment line, held back as
        the switch's plan says (the outgoing or the incoming path's alignment). */
    void align (dsp::ThiranDelayLine& line, const juce::dsp::AudioBlock<float>& audio, bool outgoing) noexcept;

    /** At a switch's start: the alignment lines of the lanes, the dry path and the kept
        component start afresh, those of the dry path and the kept component with the history
        of the lower latency when they start held back. */
    void startAlignments() noexcept;

    /** Upsamples `audio` with the oversampler, runs the lane on it and downsamples it back. */
    static void saturate (dsp::HalfBandOversampler& oversampler, Lane& lane, const juce::dsp::AudioBlock<float>& audio,
                          const dsp::Saturation::Settings& settings) noexcept;
    void applyLowCut (const Block& block) noexcept;
    void compress (Block& block) noexcept;
    void decodeDrivePlacement (const Block& block) noexcept;
    void applyAutoGain (Block& block) noexcept;
    void applyLfoVolume (const Block& block) noexcept;
    void applyLfoPan (Block& block) noexcept;
    void mixWithDry (const Block& block) noexcept;
    void applyStereoField (Block& block) noexcept;
    void applyDelta (const Block& block) noexcept;
    static void safetyClip (const Block& block) noexcept;

    /** Toward the dry path while bypassed: the output crossfades to it and back. */
    void applyBypass (const Block& block, bool bypassed) noexcept;

    /** The placement that the encode and decode steps use for this block: the kept component's
        share ramps in and out, and from one placement to the other it passes through Stereo. */
    void followPlacement (Block& block) noexcept;
    void analyseOutput (Block& block) noexcept;
    void publish (Block& block) noexcept;

    /** Non-finite samples become 0 and finite ones far beyond any real signal are limited, so
        that no filter keeps them: in place, and into `copy` (as many channels and samples). */
    static void sanitise (const juce::dsp::AudioBlock<float>& audio, const juce::dsp::AudioBlock<float>& copy) noexcept;

    static float rmsOf (const juce::dsp::AudioBlock<float>& audio, int hostChannels) noexcept;

    /** Mid (1) or Side (2) when the block is a stereo pair, otherwise 0 (the whole signal). */
    static int drivePlacementOf (const Block& block) noexcept;
    float oversamplerLatency (int quality) const noexcept;
    float dryDelayLength (int quality) const noexcept;

    /** The audio's channels through the dry path's delay, in place; while a quality switch
        runs, at the lower of the two latencies and then through the alignment of the path that
        has it, so that it stays in line with the wet path. */
    void runDryDelay (const juce::dsp::AudioBlock<float>& audio) noexcept;

    /** The placement's kept component through its delay, in place, the same way. */
    void runSideDelay (float* samples, int numSamples, int latency) noexcept;

    const ParameterManager& parameterManager;
    VisualState& visualState;

    // Every parameter as the last change left it: taken again only when one has changed, so
    // that a short block does not read all of them.
    ParameterSnapshot parameters;

    dsp::PitchShifter pitchShifter;
    dsp::ScatterEQ scatterEq;
    dsp::BoostFilter boostFilter;
    float effectiveBrule = 0.0f;
    dsp::LastResult<float> boostGainAtStart, boostGainAtEnd, outputGain, correctionDb;
    // The previous block's amount: where the boost gain and the compressor's curve stand at
    // this block's start, so that they move across it rather than jump.
    float previousBrule = 0.0f;
    dsp::LowCut lowCut;
    dsp::SnapCompressor snapCompressor;
    dsp::AutoGain autoGain;
    dsp::StereoField stereoField;
    dsp::SyncedLFO lfo;
    dsp::SyncedLFO::Settings lfoSettings; // as the parameters last set it
    dsp::SpectrumAnalyser outputAnalyser;
    dsp::SpectrumAnalyser inputAnalyser;

    // 2x, 4x and 8x, rebuilt by every prepare; a quality change only switches between them.
    std::array<dsp::HalfBandOversampler, 3> oversamplers;
    std::array<float, 3> latencies {}; // theirs, as they report it, taken once at prepare
    int qualityIndex = 1;

    // A quality switch is a short crossfade: the outgoing oversampler and its lane carry on
    // beside the incoming oversampler, which is reset before its first use, and the other
    // lane, which takes over where the outgoing one stands. The two are aligned to the same
    // delay while they fade (QualitySwitch). All of it is prepared, so a switch allocates
    // nothing.
    std::array<Lane, 2> lanes;
    int incomingLane = 0; // the lane heard once no switch runs
    dsp::QualitySwitch qualitySwitch;
    int outgoingQuality = 1;
    juce::AudioBuffer<float> outgoingBuffer;

    dsp::ThiranDelayLine dryDelay, dryAlignment;
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> sideBuffer;

    // The component that Mid or Side placement keeps aside waits here for as long as the
    // processed component spends in the oversampler, so that the rebuilt pair lines up.
    juce::dsp::DelayLine<float> sideDelay { 512 };
    dsp::ThiranDelayLine sideAlignment;

    // A placement change is a morph: the share of the component kept aside ramps between 0
    // (Stereo) and 1, by samples in placementShares while it moves. Between Mid and Side it
    // passes through Stereo, where the kept line runs silent before it changes meaning.
    int sidePlacement = 0; // Mid (1) or Side (2) while the kept line is in use, else 0
    dsp::LinearRamp placementShare { 0.0f };
    std::vector<float> placementShares;
    int silentSideSamples = 0;

    // The LFO destinations' depths, the delta monitor's share of the dry signal and the
    // bypass's share of the output.
    Depth freqDepth, volumeDepth, panDepth, bruleDepth;
    bool depthsResting = false; // all four, as the last parameters left them
    dsp::LinearRamp deltaShare { 0.0f };
    dsp::LinearRamp bypassShare { 0.0f };

    // The first block after prepare or reset takes every setting as it stands, without a ramp.
    bool starting = true;

    dsp::LinearRamp frequencySmoother { 1000.0f };
    dsp::LinearRamp focusSmoother { 4.0f };
    dsp::LinearRamp mixSmoother { 1.0f };
    dsp::LinearRamp outputSmoother { 1.0f };
    double lastPpq = -1.0;

    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    int numChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace brulator
