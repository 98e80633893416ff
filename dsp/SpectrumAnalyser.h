#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace brulator::dsp
{

/** Turns a mono stream from the audio thread into 60 logarithmic band levels and keeps the
    last frame's FFT magnitudes for the resonance search.

    The audio thread only writes into the ring (push, single producer); all FFT work happens
    on the message thread in updateFromAudioThread (single consumer). The write index is
    published after the samples it covers.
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

    struct Peak
    {
        float frequencyHz = 0.0f;
        float levelDb = -100.0f;
        float magnitude = 0.0f;
    };

    SpectrumAnalyser();

    /** Not concurrent with push or updateFromAudioThread. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Empties the ring and the band levels. Not concurrent with push or updateFromAudioThread. */
    void reset() noexcept;

    /** Audio thread. */
    void push (float sample) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);
        ring[(size_t) w] = sample;
        writeIndex.store ((w + 1) & (ringSize - 1), std::memory_order_release);
    }

    /** Audio thread: pushes the mean of the block's channels, sample by sample. */
    void pushMean (const juce::dsp::AudioBlock<const float>& block) noexcept;

    /** Message thread only: analyses the pending samples into magnitudes and bandLevels. */
    void updateFromAudioThread() noexcept;

    /** The strongest local maxima between two frequencies of the last analysed spectrum,
        strongest first; returns how many were written. A maximum counts when it reaches
        floorOfMaximum (0..1) times the range's strongest bin. Message thread. */
    int getPeaks (Peak* out, int capacity, float frequencyA, float frequencyB,
                  float floorOfMaximum = defaultPeakFloor) const noexcept;

    /** "C4" for 60, "A#-1" for 10; empty for a negative number. */
    static juce::String noteName (int midiNote);

    double getSampleRate() const noexcept { return sampleRate; }

    std::array<float, ringSize> ring {};
    std::atomic<int> writeIndex { 0 };
    int readIndex = 0;
    std::array<float, numBins> magnitudes {};
    std::array<float, numBands> bandLevels {};
    std::array<int, numBands + 1> bandEdges {};

private:
    void computeBandEdges() noexcept;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::array<float, fftSize> window {};
    std::array<float, 2 * fftSize> work {};
    std::array<float, fftSize> frame {};
    double sampleRate = 44100.0;
};

} // namespace brulator::dsp
