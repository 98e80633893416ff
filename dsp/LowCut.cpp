#include "dsp/LowCut.h"

#include "dsp/Biquad.h"

#include <cmath>

namespace brulator::dsp
{

void LowCut::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    filters.resize ((size_t) std::max (0, numChannels));

    for (auto& filter : filters)
        biquad::prepare (filter);

    frequency = 0.0f;
}

void LowCut::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

void LowCut::process (juce::AudioBuffer<float>& buffer, int numChannels, float frequencyHz) noexcept
{
    if (frequencyHz < 20.0f)
    {
        // Off: fresh memory for the next time it comes on, so it starts without a click.
        reset();
        return;
    }

    if (std::abs (frequencyHz - frequency) >= 0.25f)
    {
        frequency = frequencyHz;
        const auto coefficients = biquad::highPass (sampleRate, frequency);

        for (auto& filter : filters)
            biquad::assign (filter, coefficients);
    }

    const auto channelsToRun = std::min ({ numChannels, buffer.getNumChannels(), (int) filters.size() });

    for (int ch = 0; ch < channelsToRun; ++ch)
        biquad::process (filters[(size_t) ch], buffer.getWritePointer (ch), buffer.getNumSamples());
}

} // namespace brulator::dsp
