#pragma once

// Signals and measurements shared by the DSP tests.

#include "tools/render/OfflineRender.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace brulator::test
{

inline juce::AudioBuffer<float> makeNoise (int channels, int numSamples, float amplitude, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

    return buffer;
}

inline juce::AudioBuffer<float> makeSine (int channels, int numSamples, float amplitude, double frequency,
                                          double sampleRate)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, value);
    }

    return buffer;
}

/** Largest |output[i] − input[i − delay]| over all channels, with the input silent before it
    starts; infinite when either holds a NaN or an infinity. */
inline float maxDelayedError (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay)
{
    float worst = 0.0f;

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto expected = i >= delay ? input.getSample (ch, i - delay) : 0.0f;
            const auto error = std::abs (output.getSample (ch, i) - expected);

            if (! std::isfinite (error))
                return std::numeric_limits<float>::infinity();

            worst = juce::jmax (worst, error);
        }

    return worst;
}

/** RMS of one channel over [start, start + length). */
inline double rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

    return std::sqrt (sum / length);
}

/** Sets several parameters by ID to plain values. */
inline void setParameters (BrulatorProcessor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        render::setParameter (processor, id, value);
}

} // namespace brulator::test
