#include "dsp/Saturation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Where the build allows it, the curve loop is compiled twice, for baseline x86-64 and for AVX2,
// and the loader picks the one the CPU runs; the baseline stays what the build targets. Both
// clones compute the same operations in the same order (no fused multiply-adds are formed in
// this file), so they give the same bits.
#if BRULATOR_CURVE_CLONES
 #define BRULATOR_CURVE_TARGETS __attribute__ ((target_clones ("avx2", "default")))
#else
 #define BRULATOR_CURVE_TARGETS
#endif

#if defined(__GNUC__)
 #define BRULATOR_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
 #define BRULATOR_ALWAYS_INLINE inline
#endif

namespace brulator::dsp
{

namespace
{
    // Float versions of exp, tanh and sin for the oversampled loop, written as plain arithmetic
    // (no calls, no branches) so that the compiler can run several samples at once. Accurate to
    // about 1e-7 over the ranges the curves use.

    BRULATOR_ALWAYS_INLINE float exp2Integer (float n) noexcept
    {
        const auto bits = (juce::int32) ((juce::int32) n + 127) << 23;
        float result;
        std::memcpy (&result, &bits, sizeof (result));
        return result;
    }

    BRULATOR_ALWAYS_INLINE float roundToWhole (float x) noexcept
    {
        constexpr auto shifter = 12582912.0f; // 1.5 × 2^23: the sum drops the fraction
        return (x + shifter) - shifter;
    }

    // std::min and std::max compile to single min/max instructions; a nested conditional here
    // keeps the loop from being vectorised.
    BRULATOR_ALWAYS_INLINE float clampTo (float low, float high, float x) noexcept
    {
        return std::min (std::max (x, low), high);
    }

    BRULATOR_ALWAYS_INLINE float fastExp (float x) noexcept
    {
        x = clampTo (-87.0f, 88.0f, x);
        const auto n = roundToWhole (x * 1.44269504088896341f);
        auto r = x - n * 0.693359375f;
        r = r + n * 2.12194440e-4f;

        auto p = 1.9875691500e-4f;
        p = p * r + 1.3981999507e-3f;
        p = p * r + 8.3334519073e-3f;
        p = p * r + 4.1665795894e-2f;
        p = p * r + 1.6666665459e-1f;
        p = p * r + 5.0000001201e-1f;

        return (p * r * r + r + 1.0f) * exp2Integer (n);
    }

    BRULATOR_ALWAYS_INLINE float fastTanh (float x) noexcept
    {
        const auto z = x * x;
        auto p = -5.70498872745e-3f;
        p = p * z + 2.06390887954e-2f;
        p = p * z - 5.37397155531e-2f;
        p = p * z + 1.33314422036e-1f;
        p = p * z - 3.33332819422e-1f;
        const auto nearZero = x + x * z * p;

        const auto a = std::min (std::abs (x), 10.0f);
        const auto magnitude = 1.0f - 2.0f / (fastExp (2.0f * a) + 1.0f);
        const auto farFromZero = x < 0.0f ? -magnitude : magnitude;

        return std::abs (x) < 0.625f ? nearZero : farFromZero;
    }

    /** sin for |x| up to about 4.7 (one half-turn either way of ±π/2). */
    BRULATOR_ALWAYS_INLINE float fastSin (float x) noexcept
    {
        const auto turns = roundToWhole (x * 0.318309886183790672f);
        const auto r = (x - turns * 3.14159274101257324f) + turns * 8.74227766e-8f;
        const auto r2 = r * r;

        auto p = 2.50521083854e-8f;
        p = p * r2 - 2.75573192240e-6f;
        p = p * r2 + 1.98412698413e-4f;
        p = p * r2 - 8.33333333333e-3f;
        p = p * r2 + 1.66666666667e-1f;
        const auto s = r - r * r2 * p;

        return ((juce::int32) turns & 1) != 0 ? -s : s;
    }

    constexpr float bias = 0.12f;
    const float biasOffset = fastTanh (bias); // the same approximation, so that silence stays exactly 0
    constexpr float foldScale = 1.2f * juce::MathConstants<float>::pi;

    // Each curve is compiled in only when its weight is above zero at either end of the range,
    // and the blend's movement only when it moves.
    template <bool useBiasedTanh, bool useClipBlend, bool useSineFold, bool moving>
    BRULATOR_ALWAYS_INLINE void shape (float* samples, const float* gains, int numSamples, Saturation::Weights w,
                Saturation::Weights step) noexcept
    {
        for (int k = 0; k < numSamples; ++k)
        {
            const auto x = samples[k] * gains[k];
            auto y = 0.0f;

            auto w1 = w.w1, w2 = w.w2, w3 = w.w3;

            if constexpr (moving)
            {
                const auto position = (float) k;
                w1 += position * step.w1;
                w2 += position * step.w2;
                w3 += position * step.w3;
            }

            if constexpr (useBiasedTanh)
                y += w1 * (fastTanh (x + bias) - biasOffset);

            if constexpr (useClipBlend)
            {
                // Positive side tends to 1, negative side to −0.85.
                const auto positive = x > 0.0f;
                const auto rise = 1.0f - fastExp (positive ? -x : 0.7f * x);
                const auto exponential = positive ? rise : -0.85f * rise;
                y += w2 * (0.5f * clampTo (-1.0f, 1.0f, x) + 0.5f * exponential);
            }

            if constexpr (useSineFold)
            {
                const auto s = fastSin (foldScale * fastTanh (x / 2.4f));
                y += w3 * (0.82f * s + 0.18f * std::abs (s));
            }

            samples[k] = y;
        }
    }

    /** Which curves a blend from `start` to `end` uses (bits 0..2) and whether it moves (bit 3). */
    int variantFor (const Saturation::Weights& start, const Saturation::Weights& end) noexcept
    {
        const auto moving = start.w1 != end.w1 || start.w2 != end.w2 || start.w3 != end.w3;
        const auto used = [] (float a, float b) { return a > 0.0f || b > 0.0f; };

        return (used (start.w1, end.w1) ? 1 : 0) | (used (start.w2, end.w2) ? 2 : 0)
             | (used (start.w3, end.w3) ? 4 : 0) | (moving ? 8 : 0);
    }
} // namespace

namespace detail
{
    // Outside the anonymous namespace: the clones' resolver needs a function with a name.
    BRULATOR_CURVE_TARGETS
    void shapeVariant (int variant, float* const* channels, size_t numChannels, const float* gains, int numSamples,
                       Saturation::Weights w, Saturation::Weights step) noexcept
    {
        // Every channel in one call: a short block costs one dispatch, not one per channel.
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = channels[ch];

            switch (variant)
            {
                case 0:  shape<false, false, false, false> (samples, gains, numSamples, w, step); break;
                case 1:  shape<true,  false, false, false> (samples, gains, numSamples, w, step); break;
                case 2:  shape<false, true,  false, false> (samples, gains, numSamples, w, step); break;
                case 3:  shape<true,  true,  false, false> (samples, gains, numSamples, w, step); break;
                case 4:  shape<false, false, true,  false> (samples, gains, numSamples, w, step); break;
                case 5:  shape<true,  false, true,  false> (samples, gains, numSamples, w, step); break;
                case 6:  shape<false, true,  true,  false> (samples, gains, numSamples, w, step); break;
                case 7:  shape<true,  true,  true,  false> (samples, gains, numSamples, w, step); break;
                case 8:  shape<false, false, false, true>  (samples, gains, numSamples, w, step); break;
                case 9:  shape<true,  false, false, true>  (samples, gains, numSamples, w, step); break;
                case 10: shape<false, true,  false, true>  (samples, gains, numSamples, w, step); break;
                case 11: shape<true,  true,  false, true>  (samples, gains, numSamples, w, step); break;
                case 12: shape<false, false, true,  true>  (samples, gains, numSamples, w, step); break;
                case 13: shape<true,  false, true,  true>  (samples, gains, numSamples, w, step); break;
                case 14: shape<false, true,  true,  true>  (samples, gains, numSamples, w, step); break;
                default: shape<true,  true,  true,  true>  (samples, gains, numSamples, w, step); break;
            }
        }
    }
} // namespace detail

Saturation::Weights Saturation::weightsFor (float amount) noexcept
{
    const auto a = juce::jlimit (0.0f, 1.0f, amount);
    constexpr auto quarter = juce::MathConstants<float>::halfPi;

    const auto theta1 = a <= 0.35f ? 0.0f : a >= 0.45f ? quarter : (a - 0.35f) / 0.1f * quarter;
    const auto theta2 = a <= 0.7f ? 0.0f : a >= 1.6f ? quarter : (a - 0.7f) / 0.9f * quarter;

    return { std::cos (theta1) * std::cos (theta2), std::sin (theta1) * std::cos (theta2), std::sin (theta2) };
}

float Saturation::driveGainFor (float brule) noexcept
{
    auto driveDb = 30.0f * std::pow (juce::jlimit (0.0f, 1.0f, brule), 1.2f);

    if (driveDb > 18.0f)
        driveDb = 18.0f + 3.0f * std::tanh ((driveDb - 18.0f) / 3.0f);

    return driveDb > -100.0f ? std::pow (10.0f, driveDb / 20.0f) : 0.0f;
}

void Saturation::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto steps = (int) std::floor (0.02 * 8.0 * spec.sampleRate);
    driveAmountSmoother.reset (steps);
    driveGainSmoother.reset (steps);

    // Eight times the longest block, for each channel: channels that lie one after the other
    // are shaped as one run.
    gains.assign ((size_t) juce::jmax (1, 8 * (int) spec.maximumBlockSize * juce::jmax (1, (int) spec.numChannels)), 1.0f);
    filledCount = 0;
    reset();
}

void Saturation::reset() noexcept
{
    jumpTo (amount);
}

void Saturation::jumpTo (float brule) noexcept
{
    amount = brule;
    driveAmountSmoother.setCurrentAndTargetValue (brule);
    driveGainSmoother.setCurrentAndTargetValue (driveGainFor (brule));
}

void Saturation::continueFrom (const Saturation& other) noexcept
{
    amount = other.amount;
    driveAmountSmoother = other.driveAmountSmoother;
    driveGainSmoother = other.driveGainSmoother;
}

void Saturation::process (juce::dsp::AudioBlock<float> oversampled, const Settings& settings) noexcept
{
    const auto brule = settings.brule;
    amount = brule;
    driveAmountSmoother.setTargetValue (brule);
    driveGainSmoother.setTargetValue (driveGain.get (brule, driveGainFor));

    const auto numChannels = oversampled.getNumChannels();
    const auto numSamples = (int) juce::jmin (oversampled.getNumSamples(), gains.size());

    // Channels that follow one another in memory (as the oversampler lays them out) are one
    // run of samples for the curves, while the gain stands still.
    auto adjacent = numChannels > 1 && (size_t) numSamples * numChannels <= gains.size();

    for (size_t ch = 1; adjacent && ch < numChannels; ++ch)
        adjacent = oversampled.getChannelPointer (ch) == oversampled.getChannelPointer (0) + ch * (size_t) numSamples;

    if (driveGainSmoother.isSmoothing())
    {
        // Stepped on a local copy, which the stores into the table cannot touch.
        auto ramp = driveGainSmoother;

        for (int k = 0; k < numSamples; ++k)
            gains[(size_t) k] = ramp.getNextValue();

        driveGainSmoother = ramp;
        filledCount = 0;
        adjacent = false;
    }
    else
    {
        // The table keeps a standing gain from block to block.
        const auto gain = driveGainSmoother.getTargetValue();
        const auto needed = adjacent ? (size_t) numSamples * numChannels : (size_t) numSamples;

        if (filledCount < needed || std::memcmp (&gain, &filledGain, sizeof (gain)) != 0)
        {
            std::fill (gains.begin(), gains.begin() + (std::ptrdiff_t) needed, gain);
            filledCount = needed;
            filledGain = gain;
        }
    }

    // The blend ramp moves at the same rate. While it moves, the curve weights are taken every
    // segment and move linearly in between, so that the blend follows it without a step;
    // standing still, one set serves the whole block.
    if (! driveAmountSmoother.isSmoothing())
    {
        const auto weights = standingWeights.get (driveAmountSmoother.getCurrentValue(), weightsFor);
        driveAmountSmoother.skip (numSamples);

        if (adjacent)
        {
            auto* all = oversampled.getChannelPointer (0);
            detail::shapeVariant (variantFor (weights, weights), &all, 1, gains.data(), numSamples * (int) numChannels,
                                  weights, { 0.0f, 0.0f, 0.0f });
            return;
        }

        shapeRange (oversampled, 0, numSamples, weights, weights);
        return;
    }

    auto from = weightsFor (driveAmountSmoother.getCurrentValue());

    for (int start = 0; start < numSamples; start += blendSegment)
    {
        const auto length = juce::jmin (blendSegment, numSamples - start);
        const auto to = weightsFor (driveAmountSmoother.skip (length));
        shapeRange (oversampled, start, length, from, to);
        from = to;
    }
}

void Saturation::shapeRange (juce::dsp::AudioBlock<float> oversampled, int start, int length,
                             const Weights& from, const Weights& to) const noexcept
{
    const auto variant = variantFor (from, to);
    Weights step { 0.0f, 0.0f, 0.0f };

    if ((variant & 8) != 0)
    {
        const auto perSample = 1.0f / (float) juce::jmax (1, length);
        step = { (to.w1 - from.w1) * perSample, (to.w2 - from.w2) * perSample, (to.w3 - from.w3) * perSample };
    }

    constexpr size_t maxChannels = 8;
    float* channels[maxChannels];
    const auto numChannels = juce::jmin (maxChannels, oversampled.getNumChannels());

    for (size_t ch = 0; ch < numChannels; ++ch)
        channels[ch] = oversampled.getChannelPointer (ch) + start;

    detail::shapeVariant (variant, channels, numChannels, gains.data() + start, length, from, step);
}

} // namespace brulator::dsp
