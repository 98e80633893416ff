/*
 * Hands one signal over to another by walking a precomputed gain table with a single position.
 * prepare() fills the table and parks the position at its end, which is the idle state, and moving
 * it to zero begins a switch. mix() reads from the position without moving it, so advance() has to
 * follow with the same block length.
 */
#include "dsp/Crossfade.h"

#include <algorithm>
#include <cmath>

namespace brulator::dsp
{

void Crossfade::prepare (double sampleRate, double settleSeconds, double fadeSeconds)
{
    const auto settle = juce::jmax (0, juce::roundToInt (settleSeconds * sampleRate));
    const auto fade = juce::jmax (1, juce::roundToInt (fadeSeconds * sampleRate));

    settleLength = settle;
    gains.assign ((size_t) (settle + fade), 0.0f);

    // Sampling at half steps makes the table symmetric, as reverse() needs: with a fade of four,
    // step 1 holds about 0.31 and step 2 about 0.69.
    for (int i = 0; i < fade; ++i)
        gains[(size_t) (settle + i)] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (i + 0.5) / fade));

    stop();
}

void Crossfade::reverse() noexcept
{
    if (position < settleLength)
    {
        stop();
        return;
    }

    // The fade is symmetric: gain g at fade step j is 1 − g at the mirrored step.
    const auto fadeLength = (int) gains.size() - settleLength;
    // After the switch has ended the mirrored step is -1, which the clamp turns into a fade from
    // step 0 without settling.
    position = settleLength + juce::jlimit (0, fadeLength, fadeLength - 1 - (position - settleLength));
}

int Crossfade::samplesLeftIn (int numSamples) const noexcept
{
    return juce::jlimit (0, juce::jmax (0, numSamples), (int) gains.size() - position);
}

void Crossfade::mix (juce::dsp::AudioBlock<const float> outgoing, juce::dsp::AudioBlock<float> incoming) const noexcept
{
    const auto count = samplesLeftIn ((int) incoming.getNumSamples());
    const auto* gain = gains.data() + position;
    const auto channels = juce::jmin (outgoing.getNumChannels(), incoming.getNumChannels());

    for (size_t ch = 0; ch < channels; ++ch)
    {
        const auto* from = outgoing.getChannelPointer (ch);
        auto* to = incoming.getChannelPointer (ch);

        for (int i = 0; i < count; ++i)
            to[i] = from[i] + gain[i] * (to[i] - from[i]);
    }
}

void Crossfade::advance (int numSamples) noexcept
{
    position = juce::jmin ((int) gains.size(), position + juce::jmax (0, numSamples));
}

} // namespace brulator::dsp
