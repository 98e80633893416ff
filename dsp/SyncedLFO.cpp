/*
 * Works out the LFO's phase and value at a block's start and end from the host transport or from
 * its own counters. processBlock picks the start and end positions in cycles, evaluate turns them
 * into phases and values, and glide then bends the values towards where the last block ended. Beat
 * position, free phase, the playing flag and the glide state carry over between blocks, so blocks
 * must be processed in order, with prepare called first for the right sample rate.
 */
#include "dsp/SyncedLFO.h"

#include "dsp/LfoShapes.h"

#include <cmath>
#include <cstdint>

namespace brulator::dsp
{

namespace
{
    constexpr double defaultBpm = 120.0;
    constexpr double freePhaseWrap = 1.0e6;

    /** Low 32 bits of floor(x): exact wrap-around for any finite position, where a direct
        float-to-int conversion of a long position would be undefined. */
    std::int32_t cycleIndex (double x) noexcept
    {
        // The remainder lies within ±2^32, so it fits 64 bits, and the unsigned step wraps it: x =
        // -0.25 floors to -1, becomes 4294967295 and comes back as -1.
        const auto wide = static_cast<std::int64_t> (std::fmod (std::floor (x), 4294967296.0));
        return static_cast<std::int32_t> (static_cast<std::uint32_t> (wide));
    }
} // namespace

std::optional<double> SyncedLFO::Transport::validBpm() const noexcept
{
    if (bpm && std::isfinite (*bpm) && *bpm > 0.0)
        return bpm;

    return std::nullopt;
}

std::optional<double> SyncedLFO::Transport::validPpq() const noexcept
{
    if (ppqPosition && std::isfinite (*ppqPosition))
        return ppqPosition;

    return std::nullopt;
}

SyncedLFO::Transport SyncedLFO::Transport::advancedBy (double seconds) const noexcept
{
    auto later = *this;

    // A stopped or missing position is handed back unchanged. At 120 BPM, 0.5 seconds add 120 / 60
    // × 0.5 = 1 quarter note.
    if (const auto ppq = validPpq(); ppq && isPlaying)
        later.ppqPosition = *ppq + validBpm().value_or (defaultBpm) / 60.0 * seconds;

    return later;
}

SyncedLFO::Transport SyncedLFO::Transport::fromPlayHead (juce::AudioPlayHead* playHead)
{
    Transport transport;

    if (playHead == nullptr)
        return transport;

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return transport;

    transport.hasPosition = true;
    transport.isPlaying = position->getIsPlaying();

    if (const auto bpm = position->getBpm())
        transport.bpm = *bpm;

    if (const auto ppq = position->getPpqPosition())
        transport.ppqPosition = *ppq;

    return transport;
}

void SyncedLFO::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    // No block has this size, so the next one works out blockSeconds again at the new sample rate.
    secondsFor = -1;
    beatPosition = 0.0;
    endPhase = 0.0f;
    // At 48 kHz this gives 960 samples. The minimum of 1 keeps glide's division by it valid.
    glideLength = juce::jmax (1, juce::roundToInt (0.02 * sampleRate));
    glideLeft = 0;
    fresh = true;
    valuesCurrent = false;
}

void SyncedLFO::reset() noexcept
{
    beatPosition = 0.0;
    freePhase = 0.0;
    endPhase = 0.0f;
    wasPlaying = false;
    glideLeft = 0;
    fresh = true;
    valuesCurrent = false;
}

void SyncedLFO::glide (const Settings& settings, int numSamples, float previousEnd) noexcept
{
    // freeRateHz is left out: it alters only how fast freePhase grows, so the wave does not jump.
    const auto moved = settings.shape != lastSettings.shape || settings.rate != lastSettings.rate
                    || settings.division != lastSettings.division || settings.retrigger != lastSettings.retrigger;

    if (moved && ! fresh && valuesCurrent)
    {
        // startValue is already the new wave's. With an old end of 0.8 and a new start of -0.2 the
        // offset is 1.0, which brings the start back to 0.8 and then fades.
        glideOffset = previousEnd - startValue;
        glideLeft = glideLength;
    }

    fresh = false;
    lastSettings = settings;

    if (glideLeft <= 0)
        return;

    const auto share = [this] { return glideOffset * (float) glideLeft / (float) glideLength; };
    startValue = juce::jlimit (-1.0f, 1.0f, startValue + share());
    // The countdown sits between the two shares on purpose: the start uses what was left before
    // this block, the end what is left after it.
    glideLeft = juce::jmax (0, glideLeft - numSamples);
    endValue = juce::jlimit (-1.0f, 1.0f, endValue + share());
}

void SyncedLFO::evaluate (double start, double end, int shape, bool values) noexcept
{
    const auto point = [shape, values] (double x, float& phase, float& value)
    {
        if (! std::isfinite (x))
            x = 0.0;

        // floor rounds down for negative positions too, so -0.25 gives phase 0.75.
        phase = static_cast<float> (x - std::floor (x));

        if (values)
            value = lfo::shapeValue (shape, phase, cycleIndex (x));
    };

    // Without the values only the end phase is read (the LFO panel's).
    if (values)
        point (start, startPhase, startValue);

    point (end, endPhase, endValue);
}

void SyncedLFO::processBlock (const Settings& settings, const Transport& transport, int numSamples, bool values) noexcept
{
    // Must be read before evaluate overwrites endValue.
    const auto previousEnd = endValue;

    // The block's length in seconds, kept while the hosts's block size stands.
    if (numSamples != secondsFor)
    {
        secondsFor = numSamples;
        blockSeconds = numSamples / juce::jmax (1.0, sampleRate);
    }

    const double seconds = blockSeconds;
    const double bpm = transport.hasPosition ? transport.validBpm().value_or (defaultBpm) : defaultBpm;
    const double beatsThisBlock = bpm / 60.0 * seconds;

    if (settings.division == params::divisionFree)
    {
        const bool playing = transport.hasPosition && transport.isPlaying;

        if (settings.retrigger && playing && ! wasPlaying)
            freePhase = 0.0;

        wasPlaying = playing;

        const double start = freePhase;
        freePhase += seconds * juce::jlimit (0.001, 200.0, (double) settings.freeRateHz);
        evaluate (start, freePhase, settings.shape, values);

        // Only whole cycles are taken off, so 1000000.25 becomes 0.25 and the phase carries on.
        if (freePhase > freePhaseWrap)
            freePhase -= std::floor (freePhase / freePhaseWrap) * freePhaseWrap;
    }
    else
    {
        // A cycle's length in quarter notes and its inverse, kept while the rate stands.
        if (settings.rate != beatsForRate || settings.division != beatsForDivision)
        {
            beatsForRate = settings.rate;
            beatsForDivision = settings.division;
            cycleBeats = juce::jmax (0.0001, lfo::rateQuarterNotes (settings.rate) * lfo::divisionFactor (settings.division));
            inverseBeats = 1.0 / cycleBeats;
        }

        const double beats = cycleBeats;
        double q = beatPosition;

        if (! transport.hasPosition)
        {
            // Playback counts as a new start once the host reports a position again.
            wasPlaying = false;
        }
        else
        {
            q = transport.validPpq().value_or (beatPosition);

            if (settings.retrigger && transport.isPlaying && ! wasPlaying)
            {
                // If playback starts at quarter note 6 with a 4-beat cycle, the phase begins at 0
                // instead of 0.5.
                retriggerOffset = q;
                wasPlaying = true;
            }
            else
            {
                wasPlaying = transport.isPlaying;
            }
        }

        const double offset = settings.retrigger ? retriggerOffset : 0.0;
        if (values)
        {
            const double x0 = (q - offset) / beats;
            evaluate (x0, x0 + beatsThisBlock / beats, settings.shape, values);
        }
        else
        {
            // Only the phase, for the panel: a multiplication by the cycle's inverse will do.
            evaluate (0.0, (q - offset + beatsThisBlock) * inverseBeats, settings.shape, values);
        }
    }

    // Runs on in Free mode and under a host position too, ready as the fallback when either ends.
    beatPosition += beatsThisBlock;

    if (values)
    {
        glide (settings, numSamples, previousEnd);
    }
    else
    {
        lastSettings = settings;
        glideLeft = 0;
    }

    // Set last, because glide reads the flag as the previous block left it.
    valuesCurrent = values;
}

} // namespace brulator::dsp
