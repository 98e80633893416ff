#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** One-pole DC blocker after the saturation curves, run at the oversampled rate. */
class DcBlocker
{
public:
    struct State
    {
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    /** Pole for a 5 Hz corner at eight times the host rate of `spec`, whatever factor runs,
        never below 0 so that it stays stable at any rate; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    void reset() noexcept;

    /** Takes over the memory of `other` (prepared for as many channels), so that this one
        carries on where it stands. */
    void continueFrom (const DcBlocker& other) noexcept;

    /** Runs the (oversampled) block in place; channels beyond the prepared count are left
        alone. */
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    /** Runs `numSamples` samples of one channel in place. */
    void process (int channel, float* samples, int numSamples) noexcept;

    float getCoefficient() const noexcept { return coefficient; }

private:
    void processPair (size_t first, float* left, float* right, int numSamples) noexcept;

    std::vector<State> states;
    float coefficient = 0.999f;
};

} // namespace brulator::dsp
