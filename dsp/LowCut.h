#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** Second-order Butterworth high-pass on the wet signal; off below 20 Hz. */
class LowCut
{
public:
    void prepare (double sampleRate, int numChannels);

    /** Clears every filter's memory. */
    void reset() noexcept;

    /** Per block: filters channels 0..numChannels-1 in place at the given frequency. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels, float frequencyHz) noexcept;

    /** Frequency of the current coefficients; 0 before the first rebuild. */
    float getFrequency() const noexcept { return frequency; }

private:
    std::vector<juce::dsp::IIR::Filter<float>> filters;
    double sampleRate = 44100.0;
    float frequency = 0.0f;
};

} // namespace brulator::dsp
