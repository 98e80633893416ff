#pragma once

// A tick source for the animation clock that moves only when told to: the snapshot tool, the
// editor benchmark and the tests drive an editor's animations frame by frame with it.

#include "ui/AnimationManager.h"

namespace brulator::snapshot
{

/** A tick counter that moves only when told to, in the animation clock's own ticks. */
struct ManualClock
{
    juce::int64 now = 1000;

    ui::AnimationManager::TickSource source()
    {
        return [this] { return now; };
    }

    void advanceSeconds (double seconds)
    {
        now += (juce::int64) (seconds * (double) juce::Time::getHighResolutionTicksPerSecond());
    }
};

} // namespace brulator::snapshot
