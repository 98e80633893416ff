#pragma once

#include "ui/ThemeManager.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace brulator::ui
{

/** One label laid out character by character on a baseline at y = 0, starting at x = 0. */
struct TrackedLayout
{
    juce::GlyphArrangement glyphs;
    float width = 0.0f;     // advances plus tracking, without the tracking after the last character
    float ascent = 0.0f;
    float descent = 0.0f;
};

/** The process-wide cache of laid-out labels, keyed by role and upper-case text.

    Layouts are handed out as shared handles: one stays usable by whoever holds it, also after
    the cache has been cleared from another thread. The cache lock is always taken before the
    asset cache's (building a layout asks the theme for its font).
*/
class TrackedTextCache
{
public:
    using Handle = std::shared_ptr<const TrackedLayout>;

    /** The layout of already upper-cased text in a role; built on first use. */
    Handle getTrackedLayout (const juce::String& upperCaseText, TypeRole role);

    /** Drops every layout; the next use starts afresh for the theme's current tokens. */
    void clear();

    size_t size() const;

private:
    juce::CriticalSection lock;
    std::unordered_map<std::string, Handle> layouts;
    int generation = -1;
};

/** The one cache of the process. */
TrackedTextCache& trackedTextCache();

/** Empties the cache; called when the last plug-in instance of the process ends. */
void clearTrackedTextCache();

/** Width of the text, upper-cased, as drawTrackedText lays it out. */
float trackedTextWidth (const juce::String& text, TypeRole role);

/** Draws the text upper-cased with the role's letter spacing, in g's current colour. Tracked
    roles leave g's font alone and are not clipped to the area. */
void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      TypeRole role, juce::Justification justification);

} // namespace brulator::ui
