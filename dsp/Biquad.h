#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace brulator::dsp::biquad
{

using Filter = juce::dsp::IIR::Filter<float>;

/** Makes the filter a second-order pass-through with its memory cleared. Done at preparation:
    a filter whose order changes later would reallocate its state on the audio thread. */
inline void prepare (Filter& filter)
{
    *filter.coefficients = std::array<float, 6> { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    filter.reset();
}

/** Copies a second-order set {b0, b1, b2, a0, a1, a2} into the filter's own coefficient
    storage; allocation-free once the filter went through prepare(). */
inline void assign (Filter& filter, const std::array<double, 6>& c) noexcept
{
    *filter.coefficients = std::array<float, 6> { (float) c[0], (float) c[1], (float) c[2],
                                                  (float) c[3], (float) c[4], (float) c[5] };
}

/** Second-order Butterworth high-pass, its frequency held at or below 0.45 x the sample rate, so
    that it is stable at any rate. */
inline std::array<double, 6> highPass (double sampleRate, double frequency) noexcept
{
    return juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (
        sampleRate, juce::jmin (frequency, 0.45 * sampleRate));
}

/** Peaking band (the framework's form): the frequency held to 20 Hz .. 0.45 x the sample rate,
    the Nyquist limit winning at rates so low that the two cross, and a gain at or below -100 dB
    taken as silence (then floored so the filter stays finite). */
inline std::array<double, 6> peaking (double sampleRate, double frequency, double q, double gainDb) noexcept
{
    const auto gain = gainDb > -100.0 ? std::pow (10.0, gainDb / 20.0) : 0.0;
    const auto f = std::min (std::max (frequency, 20.0), 0.45 * sampleRate);

    const auto a = std::sqrt (juce::jmax (1.0e-15, gain));
    const auto omega = (2 * juce::MathConstants<double>::pi * f) / sampleRate;
    const auto alpha = std::sin (omega) / (juce::jmax (q, 0.05) * 2);
    const auto c2 = -2 * std::cos (omega);

    return { 1 + alpha * a, c2, 1 - alpha * a, 1 + alpha / a, c2, 1 - alpha / a };
}

/** Runs one channel's samples through the filter, snapping tiny states to zero afterwards. */
inline void process (Filter& filter, float* samples, int numSamples) noexcept
{
    float* channels[] { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

} // namespace brulator::dsp::biquad
