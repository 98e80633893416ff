#include "dsp/HalfBandOversampler.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define BRULATOR_OVERSAMPLER_VECTORS 1
#else
 #define BRULATOR_OVERSAMPLER_VECTORS 0
#endif

namespace brulator::dsp
{

namespace
{
    // The longest path the kernels hold in registers: the framework's designs at these
    // transition widths and attenuations have at most four sections.
    constexpr int maxSections = 4;
    constexpr int lanes = 4;
    constexpr float snapLimit = 1.0e-8f;

    using PairRun = HalfBandOversampler::PairRun;

   #if BRULATOR_OVERSAMPLER_VECTORS
    /** Lanes of `a` where `mask` is set, of `b` elsewhere. */
    inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }

    /** The pair's sections into registers. */
    template <int sections>
    inline void loadSections (const PairRun& run, __m128 (&c)[maxSections], __m128 (&s)[maxSections]) noexcept
    {
        for (int k = 0; k < sections; ++k)
        {
            c[k] = _mm_loadu_ps (run.coefficients + lanes * k);
            s[k] = _mm_loadu_ps (run.states + lanes * k);
        }
    }

    /** The states back, those that have decayed below 1e-8 exactly zero, as the framework's
        stages leave them after each call. */
    template <int sections>
    inline void storeSections (const PairRun& run, const __m128 (&s)[maxSections]) noexcept
    {
        const auto below = _mm_set1_ps (-snapLimit), above = _mm_set1_ps (snapLimit);

        for (int k = 0; k < sections; ++k)
        {
            const auto kept = _mm_or_ps (_mm_cmplt_ps (s[k], below), _mm_cmpgt_ps (s[k], above));
            _mm_storeu_ps (run.states + lanes * k, _mm_and_ps (s[k], kept));
        }
    }

    /** One sample through every section of both paths of a pair, as the framework's stage
        runs each path: output = alpha × input + state, then state = input − alpha × output.
        When the delayed path is one section shorter, its lanes pass the last one unchanged. */
    template <int sections, bool delayedIsShorter>
    inline __m128 cascade (__m128 x, const __m128 (&c)[maxSections], __m128 (&s)[maxSections]) noexcept
    {
        const auto directLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, 0, -1, 0));

        for (int k = 0; k < sections; ++k)
        {
            const auto y = _mm_add_ps (_mm_mul_ps (c[k], x), s[k]);
            const auto next = _mm_sub_ps (x, _mm_mul_ps (c[k], y));

            if (delayedIsShorter && k == sections - 1)
            {
                s[k] = select (directLanes, next, s[k]);
                x = select (directLanes, y, x);
            }
            else
            {
                s[k] = next;
                x = y;
            }
        }

        return x;
    }

    template <int sections, bool delayedIsShorter>
    void upPair (const PairRun& run) noexcept
    {
        __m128 c[maxSections], s[maxSections];
        loadSections<sections> (run, c, s);

        for (int i = 0; i < run.numSamples; ++i)
        {
            // Each channel's sample into both of its lanes: a a b b.
            const auto ab = _mm_unpacklo_ps (_mm_load_ss (run.in0 + i), _mm_load_ss (run.in1 + i));
            const auto y = cascade<sections, delayedIsShorter> (_mm_unpacklo_ps (ab, ab), c, s);

            // The direct path gives the even sample, the delayed one the odd.
            _mm_storel_pi (reinterpret_cast<__m64*> (run.out0 + 2 * i), y);
            _mm_storeh_pi (reinterpret_cast<__m64*> (run.out1 + 2 * i), y);
        }

        storeSections<sections> (run, s);
    }

    template <int sections, bool delayedIsShorter, bool withFraction>
    void downPair (const PairRun& run) noexcept
    {
        __m128 c[maxSections], s[maxSections];
        loadSections<sections> (run, c, s);

        const auto half = _mm_set1_ps (0.5f);
        auto last = _mm_setr_ps (0.0f, run.delays[0], 0.0f, run.delays[1]);

        // The framework's Thiran delay line at the fractional delay that makes the latency
        // whole: from 0.618 to 1.618 samples, so its whole part is always 0 and it is one
        // first-order all-pass, output = previous input + alpha × (input − previous output).
        const auto* f = run.fractional;
        const auto alpha = _mm_set1_ps (withFraction ? f[0] : 0.0f);
        auto fractionIn = withFraction ? _mm_setr_ps (f[1], 0.0f, f[3], 0.0f) : _mm_setzero_ps();
        auto fractionOut = withFraction ? _mm_setr_ps (f[2], 0.0f, f[4], 0.0f) : _mm_setzero_ps();

        for (int i = 0; i < run.numSamples; ++i)
        {
            // Even and odd sample of each channel: the direct path takes the even, the
            // delayed path the odd one.
            const auto pairs = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (run.in0 + 2 * i)),
                                             reinterpret_cast<const __m64*> (run.in1 + 2 * i));
            const auto x = cascade<sections, delayedIsShorter> (pairs, c, s);

            // (the delayed path's previous output + the direct output) × 0.5, in the direct lanes.
            const auto previous = _mm_shuffle_ps (last, last, _MM_SHUFFLE (3, 3, 1, 1));
            auto y = _mm_mul_ps (_mm_add_ps (previous, x), half);
            last = x;

            if constexpr (withFraction)
            {
                const auto z = _mm_add_ps (fractionIn, _mm_mul_ps (alpha, _mm_sub_ps (y, fractionOut)));
                fractionIn = y;
                fractionOut = z;
                y = z;
            }

            _mm_store_ss (run.out0 + i, y);
            _mm_store_ss (run.out1 + i, _mm_movehl_ps (y, y));
        }

        run.delays[0] = _mm_cvtss_f32 (_mm_shuffle_ps (last, last, _MM_SHUFFLE (1, 1, 1, 1)));
        run.delays[1] = _mm_cvtss_f32 (_mm_shuffle_ps (last, last, _MM_SHUFFLE (3, 3, 3, 3)));

        if constexpr (withFraction)
        {
            run.fractional[1] = _mm_cvtss_f32 (fractionIn);
            run.fractional[2] = _mm_cvtss_f32 (fractionOut);
            run.fractional[3] = _mm_cvtss_f32 (_mm_movehl_ps (fractionIn, fractionIn));
            run.fractional[4] = _mm_cvtss_f32 (_mm_movehl_ps (fractionOut, fractionOut));
        }

        storeSections<sections> (run, s);
    }
   #else
    /** The framework's stage loop for one lane of a pair. */
    inline float cascadeLane (float x, const PairRun& run, int lane, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const auto alpha = run.coefficients[lanes * k + lane];
            auto& state = run.states[lanes * k + lane];
            const auto y = alpha * x + state;
            state = x - alpha * y;
            x = y;
        }

        return x;
    }

    template <int sections>
    inline void snapSections (const PairRun& run) noexcept
    {
        for (int i = 0; i < lanes * sections; ++i)
            if (! (run.states[i] < -snapLimit || run.states[i] > snapLimit))
                run.states[i] = 0.0f;
    }

    template <int sections, bool delayedIsShorter>
    void upPair (const PairRun& run) noexcept
    {
        const float* in[] { run.in0, run.in1 };
        float* out[] { run.out0, run.out1 };

        for (int i = 0; i < run.numSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                out[ch][2 * i] = cascadeLane (in[ch][i], run, 2 * ch, sections);
                out[ch][2 * i + 1] = cascadeLane (in[ch][i], run, 2 * ch + 1, sections - (delayedIsShorter ? 1 : 0));
            }

        snapSections<sections> (run);
    }

    template <int sections, bool delayedIsShorter, bool withFraction>
    void downPair (const PairRun& run) noexcept
    {
        const float* in[] { run.in0, run.in1 };
        float* out[] { run.out0, run.out1 };

        for (int i = 0; i < run.numSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto direct = cascadeLane (in[ch][2 * i], run, 2 * ch, sections);
                const auto delayed = cascadeLane (in[ch][2 * i + 1], run, 2 * ch + 1, sections - (delayedIsShorter ? 1 : 0));
                auto y = (run.delays[ch] + direct) * 0.5f;
                run.delays[ch] = delayed;

                if constexpr (withFraction)
                {
                    auto* f = run.fractional;
                    const auto z = f[1 + 2 * ch] + f[0] * (y - f[2 + 2 * ch]);
                    f[1 + 2 * ch] = y;
                    f[2 + 2 * ch] = z;
                    y = z;
                }

                out[ch][i] = y;
            }

        snapSections<sections> (run);
    }
   #endif

    template <int sections>
    HalfBandOversampler::Kernel kernelFor (bool up, bool delayedIsShorter, bool withFraction) noexcept
    {
        if (up)
            return delayedIsShorter ? upPair<sections, true> : upPair<sections, false>;

        if (delayedIsShorter)
            return withFraction ? downPair<sections, true, true> : downPair<sections, true, false>;

        return withFraction ? downPair<sections, false, true> : downPair<sections, false, false>;
    }
} // namespace

void HalfBandOversampler::Paths::design (float transitionWidth, float stopbandDb, int channels, bool up, bool withFraction)
{
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    // The framework's order: the direct path's sections, then the delayed path's after its
    // leading unit delay; the first half (rounded up) runs as the direct path, the rest as
    // the delayed one.
    std::vector<float> alphas;

    for (int i = 0; i < structure.directPath.size(); ++i)
        alphas.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);

    for (int i = 1; i < structure.delayedPath.size(); ++i)
        alphas.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    const auto total = (int) alphas.size();
    const auto delayedCount = total / 2;
    jassert (total - delayedCount >= 1 && total - delayedCount <= maxSections);
    numSections = juce::jlimit (1, maxSections, total - delayedCount);

    coefficients.assign ((size_t) (lanes * numSections), 0.0f);

    for (int k = 0; k < numSections; ++k)
    {
        const auto direct = alphas[(size_t) k];
        const auto delayed = k < delayedCount ? alphas[(size_t) (numSections + k)] : 0.0f;

        for (int pair = 0; pair < 2; ++pair)
        {
            coefficients[(size_t) (lanes * k + 2 * pair)] = direct;
            coefficients[(size_t) (lanes * k + 2 * pair + 1)] = delayed;
        }
    }

    const auto shorter = delayedCount < numSections;

    switch (numSections)
    {
        case 1:  kernel = kernelFor<1> (up, shorter, withFraction); break;
        case 2:  kernel = kernelFor<2> (up, shorter, withFraction); break;
        case 3:  kernel = kernelFor<3> (up, shorter, withFraction); break;
        default: kernel = kernelFor<4> (up, shorter, withFraction); break;
    }

    states.assign ((size_t) (lanes * numSections * ((channels + 1) / 2)), 0.0f);
}

void HalfBandOversampler::Paths::reset() noexcept
{
    std::fill (states.begin(), states.end(), 0.0f);
}

void HalfBandOversampler::prepare (int channels, int stageCount, int maximumBlockSize)
{
    numChannels = juce::jmax (1, channels);
    numPairs = (numChannels + 1) / 2;
    numStages = juce::jlimit (1, maxStages, stageCount);
    const auto maxBlock = juce::jmax (1, maximumBlockSize);

    // The latency as the framework works it out from the same design, and the fractional
    // delay that makes it whole, as its oversampler chooses it.
    const juce::dsp::Oversampling<float> reference ((size_t) numChannels, (size_t) numStages,
                                                    juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    const auto uncompensated = reference.getLatencyInSamples();
    auto fraction = 1.0f - (uncompensated - std::floor (uncompensated));

    if (fraction == 1.0f)
        fraction = 0.0f;
    else if (fraction < 0.618f)
        fraction += 1.0f;

    latency = uncompensated + fraction;
    fractionalDelay = fraction > 0.0f;

    // Below 1.618 the framework's delay line takes all of it as its fractional part.
    jassert (fraction < 1.618f);
    fractional.assign ((size_t) (5 * numPairs), 0.0f);

    for (int pair = 0; pair < numPairs; ++pair)
        fractional[(size_t) (5 * pair)] = (1 - fraction) / (1 + fraction);

    // The framework's stages at maximum quality: the first with the narrowest transitions,
    // each further one with 10 dB less attenuation.
    for (int n = 0; n < numStages; ++n)
    {
        auto& stage = stages[(size_t) n];
        const auto first = n == 0;
        stage.up.design (0.10f * (first ? 0.5f : 1.0f), -90.0f + 10.0f * (float) n, numChannels, true, false);
        stage.down.design (0.12f * (first ? 0.5f : 1.0f), -75.0f + 10.0f * (float) n, numChannels, false,
                           first && fractionalDelay);
        stage.downDelays.assign ((size_t) (2 * numPairs), 0.0f);
        stage.samples.assign (((size_t) maxBlock << (n + 1)) * (size_t) numChannels, 0.0f);
        stage.channels.assign ((size_t) numChannels, stage.samples.data());
        stage.upRuns.clear();
        stage.downRuns.clear();

        // What stays the same from call to call: each pair's coefficients and memory.
        for (int pair = 0; pair < numPairs; ++pair)
        {
            stage.upRuns.push_back ({ stage.up.coefficients.data(), stage.up.states.data() + lanes * stage.up.numSections * pair,
                                      nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr });
            stage.downRuns.push_back ({ stage.down.coefficients.data(), stage.down.states.data() + lanes * stage.down.numSections * pair,
                                        nullptr, nullptr, nullptr, nullptr, 0, stage.downDelays.data() + 2 * pair,
                                        fractional.data() + 5 * pair });
        }
    }

    spare.assign ((size_t) maxBlock << numStages, 0.0f);
    laidOutChannels = laidOutSamples = -1;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.up.reset();
        stage.down.reset();
        std::fill (stage.downDelays.begin(), stage.downDelays.end(), 0.0f);
    }

    for (size_t i = 0; i < fractional.size(); ++i)
        if (i % 5 != 0)
            fractional[i] = 0.0f;
}

void HalfBandOversampler::layOut (int channels, int numSamples) noexcept
{
    laidOutChannels = channels;
    laidOutSamples = numSamples;

    for (int n = 0; n < numStages; ++n)
    {
        auto& stage = stages[(size_t) n];

        // The block's channels one after the other, so that what follows can treat them as
        // one run; the way down finds them where the way up put them.
        const auto length = (size_t) numSamples << (n + 1);

        for (int ch = 0; ch < channels; ++ch)
            stage.channels[(size_t) ch] = stage.samples.data() + (size_t) ch * length;
    }

    // Every pointer but the block's own: an odd last channel runs beside a copy of itself,
    // whose output is dropped.
    for (int n = 0; n < numStages; ++n)
    {
        auto& stage = stages[(size_t) n];
        auto* const* from = n > 0 ? stages[(size_t) n - 1].channels.data() : nullptr;
        auto* const* to = stage.channels.data();

        for (int ch = 0, pair = 0; ch < channels; ch += 2, ++pair)
        {
            const auto second = ch + 1 < channels ? ch + 1 : ch;
            auto& up = stage.upRuns[(size_t) pair];
            up.in0 = from != nullptr ? from[ch] : nullptr;
            up.in1 = from != nullptr ? from[second] : nullptr;
            up.out0 = to[ch];
            up.out1 = second != ch ? to[second] : spare.data();
            up.numSamples = numSamples << n;

            auto& down = stage.downRuns[(size_t) pair];
            down.in0 = to[ch];
            down.in1 = to[second];
            down.out0 = from != nullptr ? from[ch] : nullptr;
            down.out1 = from == nullptr || second == ch ? spare.data() : from[second];
            down.numSamples = numSamples << n;
        }
    }
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto channels = (int) juce::jmin (input.getNumChannels(), (size_t) numChannels);
    const auto numSamples = (int) input.getNumSamples();

    // The stages' layout stands while the block's length and channels do.
    if (channels != laidOutChannels || numSamples != laidOutSamples)
        layOut (channels, numSamples);

    auto& first = stages[0];

    for (int ch = 0, pair = 0; ch < channels; ch += 2, ++pair)
    {
        auto& run = first.upRuns[(size_t) pair];
        run.in0 = input.getChannelPointer ((size_t) ch);
        run.in1 = input.getChannelPointer ((size_t) (ch + 1 < channels ? ch + 1 : ch));
    }

    for (int n = 0; n < numStages; ++n)
    {
        auto& stage = stages[(size_t) n];

        for (int pair = 0; pair < (channels + 1) / 2; ++pair)
            stage.up.kernel (stage.upRuns[(size_t) pair]);
    }

    return { stages[(size_t) numStages - 1].channels.data(), (size_t) channels, (size_t) numSamples << numStages };
}

void HalfBandOversampler::processSamplesDown (const juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto channels = (int) juce::jmin (output.getNumChannels(), (size_t) numChannels);
    jassert (channels == laidOutChannels && (int) output.getNumSamples() == laidOutSamples);

    auto& first = stages[0];

    for (int ch = 0, pair = 0; ch < channels; ch += 2, ++pair)
    {
        auto& run = first.downRuns[(size_t) pair];
        run.out0 = output.getChannelPointer ((size_t) ch);

        if (ch + 1 < channels)
            run.out1 = output.getChannelPointer ((size_t) ch + 1);
    }

    // From the last stage back: each one downsamples into the output of the stage before it,
    // the first into the block.
    for (int n = numStages - 1; n >= 0; --n)
    {
        auto& stage = stages[(size_t) n];

        for (int pair = 0; pair < (channels + 1) / 2; ++pair)
            stage.down.kernel (stage.downRuns[(size_t) pair]);
    }
}

} // namespace brulator::dsp
