#pragma once

#include "dsp/LinearRamp.h"

namespace brulator::dsp
{

/** The frequency and the share of a filter that is off below 20 Hz, as the low cut and bass
    mono move them while playing: a new frequency by a 20 ms glide (a move of 1 % or less is
    taken at once), on and off by a 20 ms ramp of its share, 1 filtered and 0 plain. Switched
    on from rest, it starts at its frequency; switched off, it fades out at the one it had. */
class SwitchedGlide
{
public:
    void prepare (double sampleRate) noexcept
    {
        glide.reset (sampleRate, 0.02);
        presence.reset (sampleRate, 0.02);
    }

    /** Takes a block's frequency. `fresh`: nothing to move from, so both stand where asked. */
    void follow (float frequencyHz, bool fresh) noexcept;

    /** Off, at rest: the filter's share is 0 and stays so. */
    bool isOff() const noexcept { return ! presence.isSmoothing() && presence.getCurrentValue() == 0.0f; }

    /** The frequency for a segment of `length` samples, taken at its middle, and the glide
        moved past it. */
    float segmentFrequency (int length) noexcept
    {
        const auto from = glide.getCurrentValue();
        return 0.5f * (from + glide.skip (length));
    }

    LinearRamp glide { 0.0f };    // Hz
    LinearRamp presence { 0.0f }; // the filter's share
};

} // namespace brulator::dsp
