#pragma once

#include <juce_dsp/juce_dsp.h>

#include <optional>

namespace brulator::dsp
{

/** The modulation LFO, evaluated once per block at the block's start and end.

    Synced divisions follow the host's quarter-note position (or an internal beat position
    when the host gives none); the Free division runs on its own phase in Hz. The destinations
    interpolate between the start and end values or use the start value alone.

    A new shape, rate, division or retrigger setting puts the wave somewhere else at once; the
    values then glide from where the last block ended onto the new wave over 20 ms, so that no
    destination jumps.
*/
class SyncedLFO
{
public:
    /** What the host's play head said about this block. Each value is optional; tempi that are
        not finite and positive and positions that are not finite count as absent. */
    struct Transport
    {
        bool hasPosition = false;
        std::optional<double> bpm;
        std::optional<double> ppqPosition;
        bool isPlaying = false;

        /** The tempo when it is usable. */
        std::optional<double> validBpm() const noexcept;

        /** The quarter-note position when it is usable. */
        std::optional<double> validPpq() const noexcept;

        /** The same transport `seconds` later, for the later parts of a block processed in
            pieces: a playing position moves on at the tempo (120 without a usable one). */
        Transport advancedBy (double seconds) const noexcept;

        /** Reads the play head's position (no play head, or no answer, gives no position). */
        static Transport fromPlayHead (juce::AudioPlayHead* playHead);
    };

    /** Parameter values of one block. */
    struct Settings
    {
        int rate = 5;
        int division = 0;
        float freeRateHz = 2.0f;
        int shape = 0;
        bool retrigger = true;
    };

    /** Sets the sample rate and restarts the running beat position. */
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    /** Clears the positions and the playing flag; the next block starts on its wave without
        a glide. */
    void reset() noexcept;

    /** Computes the start and end phases and values of a block of `numSamples` samples. With
        `values` false only the phases are worked out (no destination listens): the values then
        stand where they were, and no glide starts from them. */
    void processBlock (const Settings& settings, const Transport& transport, int numSamples, bool values = true) noexcept;

    float getStartPhase() const noexcept { return startPhase; }
    float getEndPhase() const noexcept { return endPhase; }
    float getStartValue() const noexcept { return startValue; }
    float getEndValue() const noexcept { return endValue; }

private:
    void evaluate (double start, double end, int shape, bool values) noexcept;

    /** After a change of setting: from the last block's end value onto the new wave. */
    void glide (const Settings& settings, int numSamples, float previousEnd) noexcept;

    double sampleRate = 44100.0;
    double beatPosition = 0.0;
    bool wasPlaying = false;
    double retriggerOffset = 0.0;
    double freePhase = 0.0;

    float startPhase = 0.0f, endPhase = 0.0f;
    float startValue = 0.0f, endValue = 0.0f;

    Settings lastSettings;
    bool fresh = true;
    bool valuesCurrent = false; // the values belong to the last block
    int glideLength = 1, glideLeft = 0;
    float glideOffset = 0.0f;
    int secondsFor = -1;             // the block size that blockSeconds belongs to
    double blockSeconds = 0.0;
    int beatsForRate = -1, beatsForDivision = -1; // the rate that cycleBeats belongs to
    double cycleBeats = 1.0, inverseBeats = 1.0;  // a cycle's length in quarter notes, and 1 / it
};

} // namespace brulator::dsp
