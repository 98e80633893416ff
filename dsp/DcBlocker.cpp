#include "dsp/DcBlocker.h"

#include <algorithm>

namespace brulator::dsp
{

void DcBlocker::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Below about 4 Hz the formula's pole would leave the unit circle; 0 (a plain difference)
    // is as far as it may go.
    coefficient = (float) juce::jmax (0.0, 1.0 - 10.0 * juce::MathConstants<double>::pi / juce::jmax (1.0, 8.0 * spec.sampleRate));
    states.assign ((size_t) spec.numChannels, State {});
}

void DcBlocker::process (juce::dsp::AudioBlock<float> block) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        process ((int) ch, block.getChannelPointer (ch), (int) block.getNumSamples());
}

void DcBlocker::reset() noexcept
{
    for (auto& state : states)
        state = {};
}

void DcBlocker::continueFrom (const DcBlocker& other) noexcept
{
    std::copy_n (other.states.begin(), juce::jmin (states.size(), other.states.size()), states.begin());
}

void DcBlocker::process (int channel, float* samples, int numSamples) noexcept
{
    if ((size_t) channel >= states.size())
        return;

    auto [x1, y1] = states[(size_t) channel];
    const auto r = coefficient;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto y = (x - x1) + r * y1;
        x1 = x;
        y1 = y;
        samples[i] = y;
    }

    states[(size_t) channel] = { x1, y1 };
}

} // namespace brulator::dsp
