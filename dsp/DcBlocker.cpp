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
    size_t ch = 0;

    // Two channels in one loop: their recursions are independent, so the processor runs them
    // side by side; each one's arithmetic is the same as alone.
    for (; ch + 1 < block.getNumChannels() && ch + 1 < states.size(); ch += 2)
        processPair (ch, block.getChannelPointer (ch), block.getChannelPointer (ch + 1), (int) block.getNumSamples());

    for (; ch < block.getNumChannels(); ++ch)
        process ((int) ch, block.getChannelPointer (ch), (int) block.getNumSamples());
}

void DcBlocker::processPair (size_t first, float* left, float* right, int numSamples) noexcept
{
    auto [lx1, ly1] = states[first];
    auto [rx1, ry1] = states[first + 1];
    const auto r = coefficient;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto lx = left[i];
        const auto rx = right[i];
        const auto ly = (lx - lx1) + r * ly1;
        const auto ry = (rx - rx1) + r * ry1;
        lx1 = lx;
        rx1 = rx;
        ly1 = ly;
        ry1 = ry;
        left[i] = ly;
        right[i] = ry;
    }

    states[first] = { lx1, ly1 };
    states[first + 1] = { rx1, ry1 };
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
