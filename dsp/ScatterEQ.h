#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

namespace brulator::dsp
{

/** Five peaking bands drawn from an integer seed by a fixed hash, so a seed gives the same
    curve on every machine. One band falls in each fifth of the decade-scaled 80 Hz..8 kHz
    range; the amount scales all gains together.

    While playing, the amount moves over 20 ms instead of jumping (switching the stage on or
    off ramps it from or to 0), with the bands redrawn every 32 samples on the way; a new seed
    waits until the amount has ramped down to 0, where every band is flat, and then ramps
    back up with the new curve. */
class ScatterEQ
{
public:
    static constexpr int numBands = 5;

    struct Band
    {
        std::vector<biquad::Filter> filters;
        float frequency = 1000.0f;
        float gain = 0.0f;
    };

    /** The parameters of one block. */
    struct Settings
    {
        bool on = false;
        float amountPercent = 50.0f;
        int seed = 1;
    };

    /** One band as drawn from a seed, gain already scaled by the amount. */
    struct Draw
    {
        float frequency;
        float gainDb;
        float q;
    };

    /** A value in [0, 1) from a 32-bit key (xxHash32's avalanche step). */
    static float unitDraw (std::uint32_t key) noexcept;

    static Draw drawBand (int seed, int bandIndex, float amount) noexcept;

    /** Sizes every band's filters for the channel count, clears them and rebuilds; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the memory of every filter; the next block takes its settings without a ramp. */
    void reset() noexcept;

    /** Draws the bands from the stored seed and amount into the filters' coefficients. */
    void rebuild() noexcept;

    /** Per block: takes the settings, rebuilds when they moved, filters the block in place. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept;

    static constexpr int segmentLength = 32;

    const std::array<Band, numBands>& getBands() const noexcept { return bands; }
    float getAmount() const noexcept { return amount; }
    int getSeed() const noexcept { return seed; }

private:
    /** Runs samples [start, start + length) of every channel through the five bands. */
    void filterRange (juce::dsp::AudioBlock<float> block, size_t start, size_t length) noexcept;

    std::array<Band, numBands> bands;
    double sampleRate = 44100.0;
    float amount = 0.0f; // the amount the bands are drawn with
    int seed = 1;
    bool dirty = true;
    bool fresh = true;   // no block since the reset
    bool idle = true;    // the filters' memory is clear and the stage stands aside
    LinearRamp amountRamp { 0.0f };
};

} // namespace brulator::dsp
