#pragma once

#include "core/SpectrumView.h"

#include <array>

namespace brulator::ui
{

/** Finds the strongest resonances of a spectrum inside the key range and names them as notes:
    the candidates of the analyser's peak search, thinned so that no two accepted peaks lie
    within a semitone of each other, at most six, strongest first.

    Key Sensitivity sets how weak a maximum may be, next to the strongest one in the range, and
    still count: 0 % keeps only the strongest, 50 % everything within 26 dB of it (a twentieth),
    100 % everything within 52 dB. The strongest peak, and so the named note, is the same at
    any sensitivity; what changes is which other resonances are marked.

    Holds fixed arrays only: a search allocates nothing. Message thread.
*/
class ResonanceSearch
{
public:
    static constexpr int maxCandidates = 64;
    static constexpr int maxPeaks = 6;

    struct NotePeak
    {
        float frequencyHz = 0.0f;
        int midiNote = -1;   // -1: no note (below 16 Hz)
        int cents = 0;       // -50..50 from midiNote
    };

    /** The nearest note (halves to even) and the deviation from it, from 16 Hz up. */
    static NotePeak noteOf (float frequencyHz) noexcept;

    /** The analyser's name of a note ("A4"), for the notes 0..127 a shared copy of a text
        built once; empty for a negative number. */
    static juce::String noteName (int midiNote);

    /** The exact equal-tempered frequency of a MIDI note. */
    static float frequencyOf (int midiNote) noexcept;

    /** The search range from the raw Key Low and Key High values, each held to 60..5000 Hz:
        from the lower of the two to the higher, exactly as the brackets show it. */
    static juce::Range<float> keyRange (float keyLowHz, float keyHighHz) noexcept;

    /** The peak search's floor, as a fraction of the range maximum, for a Key Sensitivity in
        percent: 1 at 0 %, 0.05 at 50 %, 0.0025 at 100 %. */
    static float floorForSensitivity (float percent) noexcept;

    /** Searches the spectrum's last frame over the key range. */
    void search (const SpectrumView& spectrum, float keyLowHz, float keyHighHz, float sensitivityPercent) noexcept;

    /** Walks candidates strongest first and accepts those at least a semitone away from every
        peak accepted before them. */
    void select (const SpectrumView::Peak* candidates, int count) noexcept;

    int size() const noexcept { return peakCount; }
    const NotePeak& operator[] (int index) const noexcept { return peaks[(size_t) index]; }

    /** A note is detected when the strongest peak has one. */
    bool hasNote() const noexcept { return peakCount > 0 && peaks[0].midiNote >= 0; }

private:
    std::array<SpectrumView::Peak, maxCandidates> candidates {};
    std::array<NotePeak, maxPeaks> peaks {};
    int peakCount = 0;
};

} // namespace brulator::ui
