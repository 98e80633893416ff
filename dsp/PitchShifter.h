#pragma once

#include "dsp/LastResult.h"
#include "dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** Two-tap delay-line pitch shifter: two read taps half a grain apart sweep through a short
    ring at a speed set by the pitch ratio and are cross-faded by complementary windows. A slow
    level match keeps the shifted signal as loud as the input. Adds no latency.

    A new stretch mode while shifting does not restart the grain under the signal: the shifted
    share fades out over 10 ms, the mode changes at the next block, and it fades back in. */
class PitchShifter
{
public:
    enum Mode { tight = 0, wide, tape, grit };

    /** The parameters of one block. */
    struct Settings
    {
        float semitones = 0.0f;
        int mode = grit;
        float blendPercent = 100.0f;
    };

    struct Channel
    {
        std::vector<float> buffer;
        int writeIndex = 0;
        float toneState = 0.0f;
        float inputMeanSquare = 0.0f;
        float outputMeanSquare = 0.0f;
        float matchGain = 1.0f;
    };

    /** Speed of the read taps for a transposition: 2^(st/12) from -12 st up, then falling
        linearly to a standstill at -24 st. */
    static float ratioForSemitones (float semitones) noexcept;

    /** Sizes the rings for the rate and channel count; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the running state; keeps every allocation. The next block takes its settings
        without a ramp. */
    void reset() noexcept;

    /** After a backwards transport jump: the grain restarts and the level match forgets. */
    void resetGrains() noexcept;

    /** Processes the block in place; channels beyond the prepared count are left alone. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    int getBufferSize() const noexcept { return bufferSize; }
    const std::vector<Channel>& getChannels() const noexcept { return channels; }

private:
    void writeToRing (Channel& channel, const float* samples, int numSamples) const noexcept;

    /** One channel's part of a piece: its ring, taps, tone and level match, with the shared
        per-sample amounts, tap delays and windows. */
    void shiftChannel (Channel& channel, float* samples, int numSamples, const float* amounts, const float* delays1,
                       const float* delays2, const float* windows1, const float* windows2, float tone) const noexcept;

    std::vector<Channel> channels;
    int bufferSize = 0;
    int mask = 0;
    double sampleRate = 44100.0;
    int mode = tight;
    float grainPhase = 0.0f;
    float wowPhase = 0.0f;
    float ratio = 1.0f;
    LastResult<float> ratioForTransposition;
    LinearRamp activeRamp { 0.0f };
    LinearRamp blendRamp { 0.0f };
    LinearRamp ratioRamp { 1.0f };
    LinearRamp modeRamp { 1.0f }; // the shifted share's dip across a mode change
    bool fresh = true;

    // Off with every ramp at rest after the last block, whose settings these are: the same
    // settings again change nothing but the rings.
    bool standingOff = false;
    Settings lastSettings;
};

} // namespace brulator::dsp
