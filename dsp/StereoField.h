#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/SwitchedGlide.h"

#include <juce_dsp/juce_dsp.h>

namespace brulator::dsp
{

/** Width and bass mono on the final mix, and the running stereo correlation for the meter.

    Width ramps over 20 ms. Bass mono moves like the low cut: a new frequency by a 20 ms glide
    (coefficients every 32 samples, a move of 1 % or less at once), on and off by a 20 ms
    crossfade between the filtered and the plain side, and once off its memory is cleared. */
class StereoField
{
public:
    /** The parameters of one block. */
    struct Settings
    {
        float widthPercent = 100.0f;
        float bassMonoHz = 0.0f;
    };

    /** Takes the rate; the channel count is the block's. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the running state; the coefficients stay. The next block takes its settings
        without a ramp. */
    void reset() noexcept;

    /** Per block, in place. Only a block of two or more channels is changed, and only its
        first two channels; a one-channel block is only measured. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    /** Correlation of the output, -1..1; 1 while not valid. */
    float getCorrelation() const noexcept { return correlation; }

    /** Whether the correlation rests on enough signal. */
    bool isCorrelationValid() const noexcept { return valid; }

    static constexpr int segmentLength = 32;

private:
    void followBassMono (float bassMonoHz) noexcept;
    void setBassMonoFrequency (float frequencyHz) noexcept;

    /** Width, bass mono and correlation over samples [start, start + length) of the pair. */
    void processRange (float* left, float* right, int start, int length) noexcept;

    biquad::Filter sideFilter;
    LinearRamp width { 0.0f };
    double sampleRate = 44100.0;
    float bassMonoFrequency = 0.0f;
    bool bassMonoActive = false;
    bool fresh = true;
    SwitchedGlide bassMono; // its share: 1 filtered side, 0 plain side
    float correlationCoefficient = 0.0f;
    float energyCoefficient = 0.0f;
    float crossProduct = 0.0f;
    float leftMeanSquare = 0.0f;
    float rightMeanSquare = 0.0f;
    float energy = 0.0f;
    float correlation = 1.0f;
    bool valid = false;
};

} // namespace brulator::dsp
