#pragma once

#include "dsp/Biquad.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** Second-order Butterworth high-pass on the wet signal; off below 20 Hz. */
class LowCut
{
public:
    /** The parameter of one block. */
    struct Settings
    {
        float frequencyHz = 0.0f;
    };

    /** Sizes the filters for the channel count and clears them; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every filter's memory. */
    void reset() noexcept;

    /** Per block: filters the block in place at the settings' frequency. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    /** Frequency of the current coefficients; 0 before the first rebuild. */
    float getFrequency() const noexcept { return frequency; }

private:
    std::vector<biquad::Filter> filters;
    double sampleRate = 44100.0;
    float frequency = 0.0f;
};

} // namespace brulator::dsp
