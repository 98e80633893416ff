#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

namespace brulator::test
{

inline void fillSine (float* samples, int numSamples, double frequency, double sampleRate,
                      float amplitude = 1.0f, int startSample = 0)
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                   * (startSample + i) / sampleRate);
}

inline void fillNoise (float* samples, int numSamples, std::mt19937& random, float amplitude = 0.5f)
{
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);

    for (int i = 0; i < numSamples; ++i)
        samples[i] = uniform (random);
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

inline double rms (const float* samples, int numSamples)
{
    double sum = 0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];

    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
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

} // namespace brulator::test
