/*
 * Carries samples from the audio thread to the message thread through a ring and turns them into a
 * spectrum, band levels and a ranked list of peaks. push and pushMean write the samples;
 * updateFromAudioThread later takes them out in frames of 2048 that overlap by half, windows and
 * transforms each one, and stores the magnitudes that getPeaks searches. A drain first calls
 * followReset, since a reset restarts the shared positions at 0 and the reader's own position has
 * to follow. The order of the atomic stores and fences is what lets the reader detect a frame that
 * changed under it.
 */
#include "dsp/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace brulator::dsp
{

SpectrumAnalyser::SpectrumAnalyser()
    : fft (std::make_unique<juce::dsp::FFT> (fftOrder))
{
    for (auto& slot : ring)
        slot.store (0.0f, std::memory_order_relaxed);

    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize,
                                                             juce::dsp::WindowingFunction<float>::hann,
                                                             false);
}

void SpectrumAnalyser::prepare (const juce::dsp::ProcessSpec& spec)
{
    preparedRate.store (spec.sampleRate, std::memory_order_relaxed);
    reset();
}

void SpectrumAnalyser::reset() noexcept
{
    // The generation is odd while the ring is emptied, so that a drain running meanwhile drops
    // what it copied; even again, it tells the consumer to start afresh.
    generation.fetch_add (1, std::memory_order_relaxed);
    // Pairs with the acquire fence in updateFromAudioThread: a drain that copied even one of the
    // zeros below also finds the generation changed when it checks afterwards.
    std::atomic_thread_fence (std::memory_order_release);

    for (auto& slot : ring)
        slot.store (0.0f, std::memory_order_relaxed);

    claimed.store (0, std::memory_order_relaxed);
    committed.store (0, std::memory_order_relaxed);
    // Release order: a consumer that sees this even number also sees the emptied ring and both
    // positions at 0.
    generation.fetch_add (1, std::memory_order_release);
}

SpectrumAnalyser::BandEdges SpectrumAnalyser::bandEdgesFor (double sampleRate) noexcept
{
    BandEdges edges {};
    // The top edge stays just under half the sample rate: 15680 Hz at a rate of 32000, but 20000
    // Hz at 48000, where 98 percent would be 23520.
    const auto top = std::min (0.98 * sampleRate / 2.0, 20000.0);
    const auto binWidth = sampleRate / fftSize;
    const auto toBin = [binWidth] (double frequency)
    {
        return juce::jlimit (1, numBins - 1, (int) std::round (frequency / binWidth));
    };

    // Bounds grow by a constant ratio from 20 Hz. With a 20000 Hz top that is about 1.122 per
    // band, less than one bin at the low end: at 44100 Hz, 20 and 22.4 Hz both round to bin 1.
    for (int i = 0; i < numBands; ++i)
        edges[(size_t) i] = toBin (20.0 * std::pow (top / 20.0, i / (double) numBands));

    edges[numBands] = toBin (top);

    // Separates bounds that rounded to the same bin, so 1, 1 becomes 1, 2. It must run upwards,
    // because each bound builds on the corrected one before it.
    for (size_t i = 1; i < edges.size(); ++i)
        edges[i] = std::max (edges[i], edges[i - 1] + 1);

    for (auto& edge : edges)
        edge = std::min (edge, numBins);

    return edges;
}

void SpectrumAnalyser::push (float sample) noexcept
{
    // Relaxed is enough here, as only the producer side stores this position.
    const auto w = committed.load (std::memory_order_relaxed);
    claimed.store (w + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    // The mask works across the 32-bit wrap because 2^32 is a multiple of the ring size; position
    // 8197 lands in slot 5.
    ring[(size_t) (w & (ringSize - 1))].store (sample, std::memory_order_relaxed);
    committed.store (w + 1, std::memory_order_release);
}

void SpectrumAnalyser::pushMean (juce::dsp::AudioBlock<const float> block) noexcept
{
    const auto channels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    if (channels == 0)
        return;

    const auto scale = 1.0f / (float) channels;
    const auto start = committed.load (std::memory_order_relaxed);

    // The claim goes out before the first sample: a consumer that then reads any of them as
    // they are written also sees the claim, and drops what it copied.
    claimed.store (start + (std::uint32_t) numSamples, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    auto w = start;
    const auto* first = block.getChannelPointer (0);

    for (size_t i = 0; i < numSamples; ++i)
    {
        auto sum = first[i];

        for (size_t ch = 1; ch < channels; ++ch)
            sum += block.getChannelPointer (ch)[i];

        ring[(size_t) (w & (ringSize - 1))].store (sum * scale, std::memory_order_relaxed);
        ++w;
    }

    // Published once for the whole block; the release order makes its samples visible to a
    // consumer that reads the new position.
    committed.store (w, std::memory_order_release);
}

bool SpectrumAnalyser::followReset() noexcept
{
    const auto current = generation.load (std::memory_order_acquire);

    if ((current & 1u) != 0)
        return false;

    // Several resets between two drains are followed as one. The magnitudes and the last frame are
    // left alone, so getPeaks goes on reading the old spectrum until a new frame is analysed.
    if (current != followedGeneration)
    {
        followedGeneration = current;
        readPosition = 0;
        bandLevels.fill (0.0f);
    }

    return true;
}

const SpectrumAnalyser::BandEdges& SpectrumAnalyser::getBandEdges() const noexcept
{
    const auto rate = getSampleRate();

    // The stored rate starts at 0, so the first call after a normal prepare works the edges out.
    // The cache has no guard, which ties this method to one thread.
    if (rate != bandEdgesRate)
    {
        bandEdges = bandEdgesFor (rate);
        bandEdgesRate = rate;
    }

    return bandEdges;
}

int SpectrumAnalyser::getPendingSamples() const noexcept
{
    const auto current = generation.load (std::memory_order_acquire);
    const auto written = committed.load (std::memory_order_acquire);

    if ((current & 1u) != 0)
        return 0;

    // After a reset not yet followed, readPosition belongs to the old stream, so the whole written
    // count is pending. The unsigned difference survives the wrap: written 5 and readPosition 2^32
    // - 3 give 8.
    return (int) (current != followedGeneration ? written : written - readPosition);
}

void SpectrumAnalyser::updateFromAudioThread() noexcept
{
    if (! followReset())
        return;

    const auto startGeneration = followedGeneration;
    const auto written = committed.load (std::memory_order_acquire);
    auto pending = written - readPosition;

    // A backlog is cut to its newest 6144 samples, enough for five overlapping frames. That leaves
    // 2048 slots for the producer to fill before it reaches the oldest sample still wanted.
    if (pending > (std::uint32_t) maxPending)
    {
        readPosition = written - (std::uint32_t) maxPending;
        pending = maxPending;
    }

    const auto& edges = getBandEdges();

    while (pending >= (std::uint32_t) fftSize)
    {
        // Copied into the work buffer first: only a frame that was whole becomes the frame.
        for (int k = 0; k < fftSize; ++k)
            work[(size_t) k] = ring[(size_t) ((readPosition + (std::uint32_t) k) & (ringSize - 1))].load (std::memory_order_relaxed);

        // Had the producer claimed a slot of this frame again while it was copied, part of it
        // may be newer samples: it is dropped, and the next drain starts from the newest ones.
        std::atomic_thread_fence (std::memory_order_acquire);

        // The frame's oldest slot is reused by the sample 8192 positions later, and claiming that
        // sample makes the difference 8193. Exactly 8192 is therefore still intact.
        if (claimed.load (std::memory_order_relaxed) - readPosition > (std::uint32_t) ringSize
            || generation.load (std::memory_order_relaxed) != startGeneration)
        {
            const auto latest = committed.load (std::memory_order_acquire);
            // After a reset this value does not matter, since followReset puts the position back
            // to 0.
            readPosition = latest - std::min (latest - readPosition, (std::uint32_t) maxPending);
            return;
        }

        std::copy (work.begin(), work.begin() + fftSize, frame.begin());
        // The transform needs a buffer of twice the frame size, and the upper half still holds
        // output of the previous transform.
        work.fill (0.0f);

        for (int k = 0; k < fftSize; ++k)
            work[(size_t) k] = frame[(size_t) k] * window[(size_t) k];

        fft->performFrequencyOnlyForwardTransform (work.data());
        std::copy (work.begin(), work.begin() + numBins, magnitudes.begin());

        for (int b = 0; b < numBands; ++b)
        {
            const auto lo = edges[(size_t) b];
            // Gives a band at least one bin even if its bounds coincide, without reading past the
            // last bin.
            const auto hi = std::min (numBins, std::max (edges[(size_t) b + 1], lo + 1));
            auto m = 0.0f;

            for (int k = lo; k < hi; ++k)
                m = std::max (m, magnitudes[(size_t) k]);

            m /= (float) numBins;
            // Maps -60 dB to 0 and +12 dB to 1: m = 0.5 is about -6 dB, so the level is 54 and the
            // target 0.75.
            const auto level = m > 0.0f ? std::max (20.0f * std::log10 (m), -60.0f) + 60.0f : 0.0f;
            const auto target = juce::jlimit (0.0f, 1.0f, level / 72.0f);
            auto& current = bandLevels[(size_t) b];
            // Rises at once and falls by 18 percent of the gap per frame: 0.8 with a target of 0
            // becomes 0.656.
            current = current < target ? target : current * 0.82f + target * 0.18f;
        }

        readPosition += hopSize;
        pending -= hopSize;
    }
}

int SpectrumAnalyser::getPeaks (Peak* out, int capacity, float frequencyA, float frequencyB,
                                float floorOfMaximum) const noexcept
{
    if (out == nullptr || capacity <= 0 || std::isnan (frequencyA) || std::isnan (frequencyB))
        return 0;

    const auto binWidth = (float) (getSampleRate() / fftSize);
    const auto low = std::min (frequencyA, frequencyB);
    const auto high = std::max (frequencyA, frequencyB);

    // Held to the spectrum while still a float: a far-off frequency has no int bin.
    const auto toBin = [] (float bin) { return (int) juce::jlimit (0.0f, (float) numBins, bin); };
    // Limits k to 2..1022, so both neighbours read in the loop exist.
    const auto first = std::max (2, toBin (std::floor (low / binWidth)));
    const auto last = std::min (numBins - 2, toBin (std::ceil (high / binWidth)));

    if (first >= last)
        return 0;

    const auto maximum = *std::max_element (magnitudes.begin() + first, magnitudes.begin() + last + 1);

    // 1.0e-5 is -100 dB; below it the range counts as silent, and noise is not ranked relative to
    // itself.
    if (maximum / (float) numBins < 1.0e-5f)
        return 0;

    const auto floor = std::isfinite (floorOfMaximum) ? juce::jlimit (0.0f, 1.0f, floorOfMaximum) : defaultPeakFloor;
    const auto threshold = floor * maximum;

    // Every maximum in range is collected before ranking, so a strong resonance high up is
    // never crowded out by weaker ones below it.
    std::array<Peak, numBins / 2 + 1> candidates;
    // With finite magnitudes two adjacent bins cannot both pass the test below, so the 1021
    // possible bins yield at most 511 candidates.
    size_t count = 0;

    for (int k = first; k <= last; ++k)
    {
        const auto m = magnitudes[(size_t) k];
        const auto before = magnitudes[(size_t) k - 1];
        const auto after = magnitudes[(size_t) k + 1];

        // Strictly above the left neighbour: two equal top bins (a tone exactly between them)
        // count once, at the lower bin, and the interpolation then lands halfway.
        if (m < threshold || before >= m || after > m)
            continue;

        // Fits a parabola through the three bins to place the peak between them. With 0.5, 1 and
        // 0.7, d is -0.8 and delta 0.125, a shift towards the stronger neighbour.
        const auto d = before - 2.0f * m + after;
        const auto delta = std::abs (d) > 1.0e-12f ? juce::jlimit (-0.5f, 0.5f, 0.5f * (before - after) / d) : 0.0f;
        const auto frequency = ((float) k + delta) * binWidth;

        // The bin range was rounded outwards, so the interpolated frequency is held to the exact
        // limits here.
        if (frequency < low || frequency > high || count == candidates.size())
            continue;

        auto& candidate = candidates[count++];
        candidate.frequencyHz = frequency;
        candidate.levelDb = m > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (m / (float) numBins)) : -100.0f;
        candidate.magnitude = m;
    }

    const auto written = std::min (count, (size_t) capacity);
    // Sorts no further than the entries that are returned; the order of the rest is left open.
    std::partial_sort (candidates.begin(), candidates.begin() + (std::ptrdiff_t) written,
                       candidates.begin() + (std::ptrdiff_t) count,
                       [] (const Peak& a, const Peak& b) { return a.magnitude > b.magnitude; });
    std::copy (candidates.begin(), candidates.begin() + (std::ptrdiff_t) written, out);
    return (int) written;
}

juce::String SpectrumAnalyser::noteName (int midiNote)
{
    // A negative remainder would index before the table. For 69, the remainder 9 gives A and 69 /
    // 12 - 1 gives octave 4.
    if (midiNote < 0)
        return {};

    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (names[midiNote % 12]) + juce::String (midiNote / 12 - 1);
}

} // namespace brulator::dsp
