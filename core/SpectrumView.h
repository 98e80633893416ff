#pragma once

#include "dsp/SpectrumAnalyser.h"

namespace brulator
{

/** The message-thread side of one spectrum analyser, as the editor sees it: drain the samples
    the audio thread wrote, then read the band levels and search the last spectrum for peaks.
    It cannot reach the producer side. Message thread only.
*/
class SpectrumView
{
public:
    using Peak = dsp::SpectrumAnalyser::Peak;
    static constexpr int numBands = dsp::SpectrumAnalyser::numBands;

    explicit SpectrumView (dsp::SpectrumAnalyser& analyserToRead) noexcept : analyser (analyserToRead) {}

    /** Analyses whatever the audio thread has written since the last drain. */
    void drain() noexcept { analyser.updateFromAudioThread(); }

    /** Smoothed levels 0..1 of the 60 logarithmic bands, lowest band first. */
    const std::array<float, numBands>& getBandLevels() const noexcept { return analyser.getBandLevels(); }

    /** The strongest local maxima between two frequencies of the last drained spectrum,
        strongest first; returns how many were written. A maximum counts when it reaches
        floorOfMaximum (0..1) times the range's strongest bin. */
    int getPeaks (Peak* out, int capacity, float frequencyA, float frequencyB,
                  float floorOfMaximum = dsp::SpectrumAnalyser::defaultPeakFloor) const noexcept
    {
        return analyser.getPeaks (out, capacity, frequencyA, frequencyB, floorOfMaximum);
    }

    /** The FFT bin bounds of the bands: band b holds bins edges[b] up to edges[b + 1] - 1. */
    const std::array<int, numBands + 1>& getBandEdges() const noexcept { return analyser.getBandEdges(); }

    double getSampleRate() const noexcept { return analyser.getSampleRate(); }

private:
    dsp::SpectrumAnalyser& analyser;
};

} // namespace brulator
