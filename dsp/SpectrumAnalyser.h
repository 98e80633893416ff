#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace brulator::dsp
{

/** Turns a mono stream from the audio thread into 60 logarithmic band levels and keeps the
    last frame's FFT magnitudes for the resonance search.

    Single producer, single consumer, no lock. The producer side (the audio thread, and prepare
    and reset, which never run at the same time as it) writes samples into the ring and
    publishes how far it has written after the samples. The consumer (the message thread) does
    all FFT work in updateFromAudioThread and owns everything it reads afterwards. Nothing tells
    the producer how far the consumer is, so a consumer that stalls may find part of a frame
    overwritten while it copies it: it checks how far the producer had claimed after each copy
    and drops such a frame. A prepare or reset reaches the consumer's side at its next drain.
*/
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int ringSize = 8192;
    static constexpr int numBins = fftSize / 2;
    static constexpr int numBands = 60;
    static constexpr int hopSize = 1024;
    static constexpr int maxPending = 6144;

    /** The weakest maximum the peak search keeps, as a fraction of the range's strongest bin. */
    static constexpr float defaultPeakFloor = 0.05f;

    using BandEdges = std::array<int, numBands + 1>;

    struct Peak
    {
        float frequencyHz = 0.0f;
        float levelDb = -100.0f;
        float magnitude = 0.0f;
    };

    SpectrumAnalyser();

    //==============================================================================
    // Producer side

    /** Takes the rate and empties the ring. Not concurrent with push. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Empties the ring; the band levels follow at the consumer's next drain. Not concurrent
        with push. */
    void reset() noexcept;

    /** Audio thread. */
    void push (float sample) noexcept;

    /** Audio thread: pushes the mean of the block's channels, sample by sample. */
    void pushMean (juce::dsp::AudioBlock<const float> block) noexcept;

    //==============================================================================
    // Consumer side: message thread

    /** Analyses the pending samples into the magnitudes and band levels. */
    void updateFromAudioThread() noexcept;

    /** The strongest local maxima between two frequencies of the last analysed spectrum,
        strongest first; returns how many were written. A maximum counts when it reaches
        floorOfMaximum (0..1) times the range's strongest bin. */
    int getPeaks (Peak* out, int capacity, float frequencyA, float frequencyB,
                  float floorOfMaximum = defaultPeakFloor) const noexcept;

    /** Smoothed levels 0..1 of the 60 bands, lowest first. */
    std::array<float, numBands>& getBandLevels() noexcept { return bandLevels; }
    const std::array<float, numBands>& getBandLevels() const noexcept { return bandLevels; }

    /** Raw FFT magnitudes (bins 0..1023) of the last analysed frame; the peak search reads
        them. */
    std::array<float, numBins>& getMagnitudes() noexcept { return magnitudes; }
    const std::array<float, numBins>& getMagnitudes() const noexcept { return magnitudes; }

    /** The samples of the last analysed frame. */
    const std::array<float, fftSize>& getLastFrame() const noexcept { return frame; }

    /** Samples written and not yet consumed (before a drain drops any beyond 6144). */
    int getPendingSamples() const noexcept;

    //==============================================================================

    /** The rate of the last prepare (44100 before it). Any thread. */
    double getSampleRate() const noexcept { return preparedRate.load (std::memory_order_relaxed); }

    /** FFT bin bounds of the 60 bands at the rate of the last prepare: band b holds bins
        edges[b] up to edges[b + 1] - 1. Message thread. */
    const BandEdges& getBandEdges() const noexcept;

    static BandEdges bandEdgesFor (double sampleRate) noexcept;

    /** "C4" for 60, "A#-1" for 10; empty for a negative number. */
    static juce::String noteName (int midiNote);

private:
    /** Brings the consumer's side up to a prepare or reset made since its last drain; false
        while one is still under way. */
    bool followReset() noexcept;

    // Shared. Positions count samples since the last reset and wrap at 2^32; the ring slot of a
    // position is its low 13 bits. `claimed` is raised before samples are written, `committed`
    // after them.
    std::array<std::atomic<float>, ringSize> ring;
    std::atomic<std::uint32_t> claimed { 0 };
    std::atomic<std::uint32_t> committed { 0 };
    std::atomic<std::uint32_t> generation { 0 };
    std::atomic<double> preparedRate { 44100.0 };

    // The consumer's own. The band edges follow the rate; they are kept for the rate they were
    // worked out for.
    std::uint32_t readPosition = 0;
    std::uint32_t followedGeneration = 0;
    mutable BandEdges bandEdges {};
    mutable double bandEdgesRate = 0.0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::array<float, fftSize> window {};
    std::array<float, 2 * fftSize> work {};
    std::array<float, fftSize> frame {};
    std::array<float, numBins> magnitudes {};
    std::array<float, numBands> bandLevels {};
};

} // namespace brulator::dsp
