#pragma once

#include "dsp/Biquad.h"
#include "dsp/SwitchedGlide.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** Second-order Butterworth high-pass on the wet signal; off below 20 Hz.

    While playing, a new frequency is reached by a 20 ms glide with the coefficients refreshed
    every 32 samples (a move of 1 % or less is taken at once), and switching on or off
    crossfades between the filtered and the plain signal over 20 ms. Once off, the filter's
    memory is cleared, so that it comes back without a click. */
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

    /** Clears every filter's memory; the next block takes its settings without a ramp. */
    void reset() noexcept;

    /** Per block: filters the block in place at the settings' frequency. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    /** Frequency of the current coefficients; 0 before the first rebuild. */
    float getFrequency() const noexcept { return frequency; }

    static constexpr int segmentLength = 32;

private:
    void setFrequency (float frequencyHz) noexcept;

    /** Filters samples [start, start + length) of every channel in place; with `presence`
        below 1 the output is the input plus that share of the filter's change. */
    void filterRange (juce::dsp::AudioBlock<float> block, size_t start, size_t length, const float* presence) noexcept;

    std::vector<biquad::Filter> filters;
    double sampleRate = 44100.0;
    float frequency = 0.0f;
    bool fresh = true;
    bool cleared = true; // the filters' memory is clear
    SwitchedGlide state;
};

} // namespace brulator::dsp
