#include "dsp/QualitySwitch.h"

#include <cmath>

namespace brulator::dsp
{

void QualitySwitch::prepare (double sampleRate, double settleSeconds, double fadeSeconds, double slideSeconds) noexcept
{
    settleLength = juce::jmax (0, juce::roundToInt (settleSeconds * sampleRate));
    fadeLength = juce::jmax (1, juce::roundToInt (fadeSeconds * sampleRate));
    slideLength = juce::jmax (1, juce::roundToInt (slideSeconds * sampleRate));
    stop();
}

void QualitySwitch::start (int outgoing, int incoming) noexcept
{
    outgoingLatency = outgoing;
    incomingLatency = incoming;
    position = 0;
    slideStart = history;

    // To a longer latency the outgoing path slides there while the incoming one settles.
    fadeStart = incoming > outgoing ? juce::jmax (settleLength, history + slideLength) : settleLength;
    fadeEnd = fadeStart + fadeLength;

    // To a shorter one the incoming path slides to its own after the fade.
    end = incoming < outgoing ? fadeEnd + slideLength : fadeEnd;
}

void QualitySwitch::stop() noexcept
{
    position = slideStart = fadeStart = fadeEnd = end = 0;
}

void QualitySwitch::turnRound() noexcept
{
    if (! isOutgoingRunning())
        return;

    const auto time = position;
    const auto wasLonger = incomingLatency > outgoingLatency;
    const auto heldBack = alignmentAt (0, true);
    std::swap (outgoingLatency, incomingLatency);
    const auto difference = (float) std::abs (outgoingLatency - incomingLatency);

    if (time < fadeStart)
    {
        // Not heard yet, the switch ends; an outgoing path already sliding toward the longer
        // latency becomes the incoming one and slides back from where it stands.
        if (! wasLonger || heldBack <= 0.0f)
        {
            stop();
            return;
        }

        const auto along = std::acos (juce::jlimit (-1.0f, 1.0f, 1.0f - 2.0f * (1.0f - heldBack / difference)))
                         / juce::MathConstants<float>::pi;
        fadeStart = fadeEnd = time - juce::roundToInt (along * (float) slideLength);
        end = fadeEnd + slideLength;
        return;
    }

    // The fade is symmetric: gain g at fade step j is 1 − g at the mirrored step.
    const auto step = juce::jlimit (0, fadeLength, fadeLength - 1 - (time - fadeStart));
    fadeStart = time - step;
    fadeEnd = fadeStart + fadeLength;
    slideStart = fadeStart - slideLength;
    end = incomingLatency < outgoingLatency ? fadeEnd + slideLength : fadeEnd;
}

float QualitySwitch::slideAt (int time, int from) const noexcept
{
    const auto along = juce::jlimit (0.0f, 1.0f, (float) (time - from) / (float) slideLength);
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * along);
}

float QualitySwitch::gainAt (int index) const noexcept
{
    const auto time = position + index;

    if (time < fadeStart)
        return 0.0f;

    if (time >= fadeEnd)
        return 1.0f;

    return (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (time - fadeStart + 0.5) / fadeLength));
}

float QualitySwitch::alignmentAt (int index, bool outgoing) const noexcept
{
    const auto time = position + index;
    const auto difference = (float) (outgoingLatency - incomingLatency);

    if (time >= end)
        return 0.0f;

    if (outgoing)
        return difference < 0.0f ? -difference * slideAt (time, slideStart) : 0.0f;

    return difference > 0.0f ? difference * (1.0f - slideAt (time, fadeEnd)) : 0.0f;
}

void QualitySwitch::advance (int numSamples) noexcept
{
    position = juce::jmin (end, position + juce::jmax (0, numSamples));
}

} // namespace brulator::dsp
