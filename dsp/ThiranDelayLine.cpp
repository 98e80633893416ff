#include "dsp/ThiranDelayLine.h"

#include <algorithm>
#include <cmath>

namespace brulator::dsp
{

void ThiranDelayLine::setMaximumDelayInSamples (int maximumDelay)
{
    totalSize = juce::jmax (4, maximumDelay + 1);
    delaySet = false; // the limit may have moved
    buffer.setSize (buffer.getNumChannels(), totalSize, false, false, true);
    reset();
}

void ThiranDelayLine::prepare (const juce::dsp::ProcessSpec& spec)
{
    buffer.setSize ((int) spec.numChannels, totalSize, false, false, true);
    writePos.resize (spec.numChannels);
    readPos.resize (spec.numChannels);
    v.resize (spec.numChannels);
    reset();
}

void ThiranDelayLine::reset() noexcept
{
    std::fill (writePos.begin(), writePos.end(), 0);
    std::fill (readPos.begin(), readPos.end(), 0);
    std::fill (v.begin(), v.end(), 0.0f);
    buffer.clear();
}

void ThiranDelayLine::setDelay (float delayInSamples) noexcept
{
    // Set again at every block: the same delay keeps what it worked out.
    if (delaySet && delayInSamples == requestedDelay)
        return;

    delaySet = true;
    requestedDelay = delayInSamples;
    delay = juce::jlimit (0.0f, (float) getMaximumDelayInSamples(), delayInSamples);
    delayInt = (int) std::floor (delay);
    delayFrac = delay - (float) delayInt;

    // Below 0.618 the all-pass would be poorly conditioned: one whole sample moves into it.
    if (delayFrac < 0.618f && delayInt >= 1)
    {
        delayFrac++;
        delayInt--;
    }

    alpha = (1 - delayFrac) / (1 + delayFrac);
}

void ThiranDelayLine::pushSample (int channel, float sample) noexcept
{
    auto& position = writePos[(size_t) channel];
    buffer.setSample (channel, position, sample);
    position = (position + totalSize - 1) % totalSize;
}

float ThiranDelayLine::popSample (int channel, float delayInSamples, bool updateReadPointer) noexcept
{
    if (delayInSamples >= 0)
        setDelay (delayInSamples);

    const auto result = interpolate (channel);

    if (updateReadPointer)
        readPos[(size_t) channel] = (readPos[(size_t) channel] + totalSize - 1) % totalSize;

    return result;
}

float ThiranDelayLine::interpolate (int channel) noexcept
{
    auto index1 = readPos[(size_t) channel] + delayInt;
    auto index2 = index1 + 1;

    if (index2 >= totalSize)
    {
        index1 %= totalSize;
        index2 %= totalSize;
    }

    const auto value1 = buffer.getSample (channel, index1);
    const auto value2 = buffer.getSample (channel, index2);

    const auto output = delayFrac == 0 ? value1 : value2 + alpha * (value1 - v[(size_t) channel]);
    v[(size_t) channel] = output;
    return output;
}

void ThiranDelayLine::process (int channel, float* samples, int numSamples) noexcept
{
    auto* data = buffer.getWritePointer (channel);
    const auto size = totalSize;
    auto w = writePos[(size_t) channel];
    auto r = readPos[(size_t) channel];
    auto previous = v[(size_t) channel];

    // Positions stay within 0 .. size - 1 and the delay at most size - 1, so one wrap each.
    const auto wrap = [size] (int index) noexcept { return index >= size ? index - size : index; };
    const auto back = [size] (int index) noexcept { return index == 0 ? size - 1 : index - 1; };

    if (delayFrac == 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            data[w] = samples[i];
            w = back (w);
            previous = data[wrap (r + delayInt)];
            samples[i] = previous;
            r = back (r);
        }
    }
    else if (alpha == 0.0f)
    {
        // A whole-sample delay: value2 + 0 × (value1 − previous) is value2 itself whenever
        // value2 is not zero and the difference is finite; only the rest needs the sum (a
        // zero for the sign it gets). The test is predicted, so the output no longer waits
        // on the one before it.
        for (int i = 0; i < numSamples; ++i)
        {
            data[w] = samples[i];
            w = back (w);
            const auto index1 = r + delayInt;
            const auto value2 = data[wrap (index1 + 1)];
            const auto difference = data[wrap (index1)] - previous;
            auto output = value2;

            if (value2 == 0.0f || ! std::isfinite (difference))
                output = value2 + alpha * difference;

            previous = output;
            samples[i] = output;
            r = back (r);
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            data[w] = samples[i];
            w = back (w);
            const auto index1 = r + delayInt;
            const auto value1 = data[wrap (index1)];
            const auto value2 = data[wrap (index1 + 1)];
            previous = value2 + alpha * (value1 - previous);
            samples[i] = previous;
            r = back (r);
        }
    }

    writePos[(size_t) channel] = w;
    readPos[(size_t) channel] = r;
    v[(size_t) channel] = previous;
}

} // namespace brulator::dsp
