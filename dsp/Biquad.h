#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define BRULATOR_PAIR_VECTORS 1
#else
 #define BRULATOR_PAIR_VECTORS 0
#endif

namespace brulator::dsp::biquad
{

/** One second-order section in transposed direct form II, with the framework's IIR filter's
    arithmetic, operation for operation: coefficients normalised by a0 through its inverse, the
    same sums in the same order, tiny states snapped to zero after each run. What it adds is
    access to the state, so that two channels run in one loop (see processPair), and storage
    that never allocates. */
class Filter
{
public:
    /** Takes {b0, b1, b2, a0, a1, a2}. */
    void setCoefficients (const std::array<float, 6>& c) noexcept
    {
        const auto a0Inverse = c[3] != 0.0f ? 1.0f / c[3] : 0.0f;
        b0 = c[0] * a0Inverse;
        b1 = c[1] * a0Inverse;
        b2 = c[2] * a0Inverse;
        a1 = c[4] * a0Inverse;
        a2 = c[5] * a0Inverse;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    /** Whether both states are within `limit` of zero. */
    bool isQuiet (float limit) const noexcept { return std::abs (s1) <= limit && std::abs (s2) <= limit; }

    /** One sample; the state is not snapped (see snapToZero). */
    float processSample (float x) noexcept
    {
        const auto y = (b0 * x) + s1;
        s1 = (b1 * x) - (a1 * y) + s2;
        s2 = (b2 * x) - (a2 * y);
        return y;
    }

    /** Runs samples in place, then snaps the state. */
    void process (float* samples, int numSamples) noexcept
    {
        auto lv1 = s1, lv2 = s2;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto y = (x * b0) + lv1;
            samples[i] = y;
            lv1 = (x * b1) - (y * a1) + lv2;
            lv2 = (x * b2) - (y * a2);
        }

        s1 = lv1;
        s2 = lv2;
        snapToZero();
    }

    /** The states that have decayed below 1e-8 become exactly zero. */
    void snapToZero() noexcept
    {
        snap (s1);
        snap (s2);
    }

    /** Runs `left` through `a` and `right` through `b` in one loop, in place: the two
        recursions are independent, so the processor overlaps them. Each channel's result is
        what process() gives it alone. */
    static void processPair (Filter& a, Filter& b, float* left, float* right, int numSamples) noexcept
    {
        auto al1 = a.s1, al2 = a.s2, bl1 = b.s1, bl2 = b.s2;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = left[i];
            const auto u = right[i];
            const auto y = (x * a.b0) + al1;
            const auto v = (u * b.b0) + bl1;
            left[i] = y;
            right[i] = v;
            al1 = (x * a.b1) - (y * a.a1) + al2;
            bl1 = (u * b.b1) - (v * b.a1) + bl2;
            al2 = (x * a.b2) - (y * a.a2);
            bl2 = (u * b.b2) - (v * b.a2);
        }

        a.s1 = al1;
        a.s2 = al2;
        b.s1 = bl1;
        b.s2 = bl2;
        a.snapToZero();
        b.snapToZero();
    }

    /** Runs a stereo pair through `numSections` sections in series: `left[k]` and `right[k]`
        are the k-th section of each channel. Both channels go through each section as one
        two-lane vector, every section of a sample before the next sample; `output` gets the
        sample index and the last section's left and right outputs. The states are snapped
        at the end, as running the sections one after the other over the block would leave
        them: each channel's result is the same bits. */
    template <size_t numSections, typename Output>
    static void processPairCascade (Filter* const (&left)[numSections], Filter* const (&right)[numSections],
                                    const float* inLeft, const float* inRight, int numSamples, Output&& output) noexcept
    {
       #if BRULATOR_PAIR_VECTORS
        struct Lanes { __m128 b0, b1, b2, a1, a2, s1, s2; };
        Lanes sections[numSections];

        for (size_t k = 0; k < numSections; ++k)
        {
            const auto& a = *left[k];
            const auto& b = *right[k];
            sections[k] = { _mm_setr_ps (a.b0, b.b0, 0.0f, 0.0f), _mm_setr_ps (a.b1, b.b1, 0.0f, 0.0f),
                            _mm_setr_ps (a.b2, b.b2, 0.0f, 0.0f), _mm_setr_ps (a.a1, b.a1, 0.0f, 0.0f),
                            _mm_setr_ps (a.a2, b.a2, 0.0f, 0.0f), _mm_setr_ps (a.s1, b.s1, 0.0f, 0.0f),
                            _mm_setr_ps (a.s2, b.s2, 0.0f, 0.0f) };
        }

        for (int i = 0; i < numSamples; ++i)
        {
            auto x = _mm_unpacklo_ps (_mm_load_ss (inLeft + i), _mm_load_ss (inRight + i));

            for (auto& s : sections)
            {
                const auto y = _mm_add_ps (_mm_mul_ps (x, s.b0), s.s1);
                s.s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (x, s.b1), _mm_mul_ps (y, s.a1)), s.s2);
                s.s2 = _mm_sub_ps (_mm_mul_ps (x, s.b2), _mm_mul_ps (y, s.a2));
                x = y;
            }

            output (i, _mm_cvtss_f32 (x), _mm_cvtss_f32 (_mm_shuffle_ps (x, x, 1)));
        }

        for (size_t k = 0; k < numSections; ++k)
        {
            float s1[4], s2[4];
            _mm_storeu_ps (s1, sections[k].s1);
            _mm_storeu_ps (s2, sections[k].s2);
            left[k]->s1 = s1[0];
            left[k]->s2 = s2[0];
            right[k]->s1 = s1[1];
            right[k]->s2 = s2[1];
        }
       #else
        for (int i = 0; i < numSamples; ++i)
        {
            auto x = inLeft[i], u = inRight[i];

            for (size_t k = 0; k < numSections; ++k)
            {
                x = left[k]->processSample (x);
                u = right[k]->processSample (u);
            }

            output (i, x, u);
        }
       #endif

        for (size_t k = 0; k < numSections; ++k)
        {
            left[k]->snapToZero();
            right[k]->snapToZero();
        }
    }

private:
    static void snap (float& x) noexcept
    {
        if (! (x < -1.0e-8f || x > 1.0e-8f))
            x = 0.0f;
    }

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};

/** Makes the filter a pass-through with its memory cleared. */
inline void prepare (Filter& filter) noexcept
{
    filter.setCoefficients ({ 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f });
    filter.reset();
}

/** Takes a second-order set {b0, b1, b2, a0, a1, a2}, rounded to float first. */
inline void assign (Filter& filter, const std::array<double, 6>& c) noexcept
{
    filter.setCoefficients ({ (float) c[0], (float) c[1], (float) c[2], (float) c[3], (float) c[4], (float) c[5] });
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
    filter.process (samples, numSamples);
}

} // namespace brulator::dsp::biquad
