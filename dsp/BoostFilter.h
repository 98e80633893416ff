#pragma once

#include "dsp/Biquad.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** The resonant peaking band that the brule macro lifts, one filter per channel. */
class BoostFilter
{
public:
    /** The band of one block: its centre, its Q and its gain move linearly from their start
        to their end values. */
    struct Settings
    {
        float startHz = 1000.0f;
        float endHz = 1000.0f;
        float startQ = 4.0f;
        float endQ = 4.0f;
        float startGainDb = 0.0f;
        float endGainDb = 0.0f;
    };

    /** Sizes the filters for the channel count and clears them; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every filter's memory. */
    void reset() noexcept;

    /** One peaking coefficient set for every channel, written into the filters' own storage. */
    void applyCoefficients (float frequencyHz, float q, float gainDb) noexcept;

    /** Filters the block in place while the centre frequency, the Q or the gain moves:
        coefficients are refreshed every 32 samples at the segment's midpoint, or once when all
        three stand still. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    static constexpr int segmentLength = 32;

private:
    void filterRange (juce::dsp::AudioBlock<float> block, size_t start, size_t length) noexcept;

    std::vector<biquad::Filter> filters;

    // The band whose coefficients the filters hold after a block that stood still.
    std::array<float, 3> standingBand {};
    bool standing = false;
    double sampleRate = 44100.0;
};

} // namespace brulator::dsp
