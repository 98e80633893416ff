/*
 * Reduces a spectrum's peaks to a short list of named notes. search() derives a frequency range
 * and a level floor from three raw knob values, has the SpectrumView fill the candidate array and
 * passes it to select(), which builds the accepted list anew. noteOf() and frequencyOf() convert
 * in opposite directions, both with 440 Hz as note 69.
 */
#include "panels/ResonanceSearch.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    constexpr float defaultKeyLow = 100.0f, defaultKeyHigh = 2000.0f;

    // Two peaks a semitone apart, each rounded to float, may measure a hair under one.
    constexpr double semitoneTolerance = 1.0e-5;
} // namespace

ResonanceSearch::NotePeak ResonanceSearch::noteOf (float frequencyHz) noexcept
{
    NotePeak peak;
    peak.frequencyHz = frequencyHz;

    // A NaN fails the comparison and returns here too. The result keeps the frequency it was
    // given, but its note stays -1.
    if (! (frequencyHz >= 16.0f) || ! std::isfinite (frequencyHz))
        return peak;

    // nearbyint rounds halves to even in the default rounding mode.
    const auto m = 12.0 * std::log2 ((double) frequencyHz / 440.0) + 69.0;
    const auto note = std::nearbyint (m);
    peak.midiNote = (int) note;
    // 450 Hz gives m = 69.39, so note 69 and 39 cents.
    peak.cents = (int) std::nearbyint ((m - note) * 100.0);
    return peak;
}

juce::String ResonanceSearch::noteName (int midiNote)
{
    static const auto names = []
    {
        std::array<juce::String, 128> table;

        for (int note = 0; note < (int) table.size(); ++note)
            table[(size_t) note] = dsp::SpectrumAnalyser::noteName (note);

        return table;
    }();

    if (midiNote >= 0 && midiNote < (int) names.size())
        return names[(size_t) midiNote];

    // Beyond the MIDI range, which the key range never reaches.
    return dsp::SpectrumAnalyser::noteName (midiNote);
}

float ResonanceSearch::frequencyOf (int midiNote) noexcept
{
    // Note 81 lies 12 above 69, so the exponent is 1 and the result 880 Hz.
    return (float) (440.0 * std::exp2 ((midiNote - 69) / 12.0));
}

juce::Range<float> ResonanceSearch::keyRange (float keyLowHz, float keyHighHz) noexcept
{
    const auto low = juce::jlimit (60.0f, 5000.0f, std::isfinite (keyLowHz) ? keyLowHz : defaultKeyLow);
    const auto high = juce::jlimit (60.0f, 5000.0f, std::isfinite (keyHighHz) ? keyHighHz : defaultKeyHigh);
    // Crossed knobs are put in order: low at 2000 and high at 100 still search 100..2000 Hz.
    return { juce::jmin (low, high), juce::jmax (low, high) };
}

float ResonanceSearch::floorForSensitivity (float percent) noexcept
{
    // A percentage that is not finite acts as 50 %. At 25 % the exponent below is 0.5, which puts
    // the floor at the square root of 0.05, about 0.22 or 13 dB down.
    const auto s = std::isfinite (percent) ? juce::jlimit (0.0f, 100.0f, percent) / 100.0f : 0.5f;

    // Even steps in dB: the floor falls 26 dB for each half of the knob.
    return std::pow (dsp::SpectrumAnalyser::defaultPeakFloor, 2.0f * s);
}

void ResonanceSearch::search (const SpectrumView& spectrum, float keyLowHz, float keyHighHz,
                              float sensitivityPercent) noexcept
{
    const auto range = keyRange (keyLowHz, keyHighHz);
    const auto count = spectrum.getPeaks (candidates.data(), maxCandidates, range.getStart(), range.getEnd(),
                                          floorForSensitivity (sensitivityPercent));
    select (candidates.data(), count);
}

void ResonanceSearch::select (const SpectrumView::Peak* list, int count) noexcept
{
    // Cleared before the list is looked at, so a null or empty list leaves no peaks of an earlier
    // search.
    peakCount = 0;

    for (int i = 0; list != nullptr && i < count && peakCount < maxPeaks; ++i)
    {
        const auto hz = list[i].frequencyHz;

        if (! std::isfinite (hz) || hz <= 0.0f)
            continue;

        auto nearAccepted = false;

        for (int j = 0; j < peakCount && ! nearAccepted; ++j)
            nearAccepted = std::abs (12.0 * std::log2 ((double) hz / (double) peaks[(size_t) j].frequencyHz))
                         < 1.0 - semitoneTolerance;

        // The earlier of two close candidates wins: of 440 and 450 Hz, 0.39 semitones apart, the
        // one listed first stays. Accepted frequencies are finite and positive, which the quotient
        // above relies on.
        if (! nearAccepted)
            peaks[(size_t) peakCount++] = noteOf (hz);
    }
}

} // namespace brulator::ui
