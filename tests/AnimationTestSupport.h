#pragma once

// What the tests of animated components share: a clock moved by hand and a recorder of repaints
// with the watch that attaches it.

#include "tools/snapshot/ManualClock.h"
#include "ui/AnimationManager.h"

#include <algorithm>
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

/** Records the repaints of a component for as long as it lives. While it watches, the
    component paints nothing of its own: render only after the watch has ended. */
class RepaintWatch
{
public:
    explicit RepaintWatch (juce::Component& componentToWatch) : component (componentToWatch)
    {
        component.setCachedComponentImage (recorder);   // the component owns it from here on
        recorder->areas.clear();
    }

    ~RepaintWatch() { component.setCachedComponentImage (nullptr); }

    const std::vector<std::optional<juce::Rectangle<int>>>& areas() const { return recorder->areas; }
    void clear() { recorder->areas.clear(); }
    bool none() const { return recorder->areas.empty(); }

    /** Whether the whole component was repainted. */
    bool whole() const
    {
        return std::any_of (areas().begin(), areas().end(), [] (const auto& a) { return ! a.has_value(); });
    }

    /** Everything the repaints covered, in the component's coordinates. */
    juce::RectangleList<int> region() const
    {
        juce::RectangleList<int> covered;

        for (const auto& a : areas())
            covered.add (a.value_or (component.getLocalBounds()));

        return covered;
    }

    /** Whether any repaint covered the area (a whole repaint covers everything). */
    bool covered (juce::Rectangle<int> area) const
    {
        return std::any_of (areas().begin(), areas().end(), [area] (const auto& a) { return ! a.has_value() || a->contains (area); });
    }

private:
    juce::Component& component;
    RepaintRecorder* recorder = new RepaintRecorder();

    JUCE_DECLARE_NON_COPYABLE (RepaintWatch)
};

} // namespace brulator::test
