#pragma once

// Signals and measurements shared by the DSP tests.

#include "tools/render/OfflineRender.h"

#include <algorithm>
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

/** Amplitude of the sinusoid at `frequency` in the samples, by a least-squares fit of a sine
    and a cosine (exact for a pure tone over any length). */
inline double toneAmplitude (const float* samples, int numSamples, double frequency, double sampleRate)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        const auto s = std::sin (phase), c = std::cos (phase);
        ss += s * s; cc += c * c; sc += s * c;
        xs += samples[i] * s; xc += samples[i] * c;
    }

    const auto det = ss * cc - sc * sc;
    const auto a = (xs * cc - xc * sc) / det;
    const auto b = (xc * ss - xs * sc) / det;
    return std::sqrt (a * a + b * b);
}

inline double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

/** Calls `process` with consecutive blocks of at most `blockSize` samples that refer into
    `whole`, so a long signal is processed in place the way a host would hand it over. */
template <typename Process>
void processInBlocks (juce::AudioBuffer<float>& whole, int blockSize, Process&& process)
{
    for (int start = 0; start < whole.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (whole.getArrayOfWritePointers(), whole.getNumChannels(), start,
                                        std::min (blockSize, whole.getNumSamples() - start));
        process (block);
    }
}

/** Sets several parameters by ID to plain values. */
inline void setParameters (BrulatorProcessor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        render::setParameter (processor, id, value);
}

} // namespace brulator::test
