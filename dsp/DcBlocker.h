#pragma once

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

    /** Pole for a 5 Hz corner at eight times `sampleRate`, whatever factor runs; allocates. */
    void prepare (double sampleRate, int numChannels);

    void reset() noexcept;

    /** Runs `numSamples` samples of one channel in place; channels beyond the prepared count
        are left alone. */
    void process (int channel, float* samples, int numSamples) noexcept;

    float getCoefficient() const noexcept { return coefficient; }

private:
    std::vector<State> states;
    float coefficient = 0.999f;
};

} // namespace brulator::dsp
