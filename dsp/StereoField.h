#pragma once

#include "dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

namespace brulator::dsp
{

/** Width and bass mono on the final mix, and the running stereo correlation for the meter. */
class StereoField
{
public:
    void prepare (double sampleRate, int numChannels);

    /** Clears the running state; the coefficients stay. */
    void release() noexcept;

    /** Per block, in place. Only a buffer of two or more channels is changed, and only its
        first two channels; a one-channel buffer is only measured. */
    void process (juce::AudioBuffer<float>& buffer, float widthPercent, float bassMonoHz) noexcept;

    /** Correlation of the output, -1..1; 1 while not valid. */
    float getCorrelation() const noexcept { return correlation; }

    /** Whether the correlation rests on enough signal. */
    bool isCorrelationValid() const noexcept { return valid; }

private:
    juce::dsp::IIR::Filter<float> sideFilter;
    LinearRamp width { 0.0f };
    double sampleRate = 44100.0;
    float bassMonoFrequency = 0.0f;
    bool bassMonoActive = false;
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
