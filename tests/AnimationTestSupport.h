#pragma once

// What the tests of animated components share: a clock moved by hand and a recorder of repaints.

#include "tools/snapshot/ManualClock.h"
#include "ui/AnimationManager.h"

#include <optional>
#include <vector>

namespace brulator::test
{

/** A tick counter the test moves by hand, in the clock's own ticks. */
using HandClock = snapshot::ManualClock;

/** Sees every repaint of the component it is attached to, without a window. */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back (std::nullopt); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}

    std::vector<std::optional<juce::Rectangle<int>>> areas;   // nullopt: the whole component
};

} // namespace brulator::test
