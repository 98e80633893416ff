/*
 * Lays out, measures and draws upper-cased labels whose letter spacing comes from the theme.
 * Measuring and drawing share one cached layout per role and text, so a label's measured width
 * matches what is painted. Roles without tracking bypass the cache and use the font's ordinary
 * string measuring and drawing. A change of the theme's token generation empties the cache at the
 * next lookup.
 */
#include "ui/TrackedText.h"

#include "core/LastInstanceHooks.h"

#include <cmath>
#include <limits>

namespace brulator::ui
{

namespace
{
    float trackingOf (TypeRole role)
    {
        return ThemeManager::getInstance().type[role].tracking;
    }

    bool isTracked (float tracking)
    {
        return std::abs (tracking) > std::numeric_limits<float>::min();
    }

    std::shared_ptr<TrackedLayout> buildLayout (const juce::String& text, TypeRole role)
    {
        auto layout = std::make_shared<TrackedLayout>();
        const auto font = ThemeManager::getInstance().font (role);
        const auto tracking = trackingOf (role);
        auto x = 0.0f;

        // Each character is placed alone, so the gap between two is always their own advances
        // plus the tracking: no kerning across the spacing.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto character = juce::String::charToString (p.getAndAdvance());
            layout->glyphs.addLineOfText (font, character, x, 0.0f);
            // The advance is measured on the character alone, matching how it was placed; tracking
            // is added after the last character too.
            x += font.getStringWidthFloat (character) + tracking;
        }

        // Takes back the trailing tracking: three 6-pixel characters with tracking 1 leave x at 21
        // and give width 20. Empty text added none, so its width stays 0.
        layout->width = juce::jmax (0.0f, x - (text.isNotEmpty() ? tracking : 0.0f));
        layout->ascent = font.getAscent();
        layout->descent = font.getDescent();
        return layout;
    }
} // namespace

TrackedTextCache::Handle TrackedTextCache::getTrackedLayout (const juce::String& upperCaseText, TypeRole role)
{
    const juce::ScopedLock sl (lock);
    const auto currentGeneration = ThemeManager::getInstance().tokenGeneration;

    if (generation != currentGeneration)
    {
        layouts.clear();
        generation = currentGeneration;
    }

    // The role number holds only digits, so the first newline ends it and text containing newlines
    // cannot collide with another role's key.
    auto key = std::to_string ((int) role) + "\n" + upperCaseText.toStdString();
    // A miss inserts a null handle, which the reference then lets the build fill in place without
    // a second lookup.
    auto& entry = layouts[std::move (key)];

    if (entry == nullptr)
        entry = buildLayout (upperCaseText, role);

    return entry;
}

void TrackedTextCache::clear()
{
    const juce::ScopedLock sl (lock);
    layouts.clear();
    // Token generations count up from 0, so -1 matches none and the next lookup adopts the current
    // one.
    generation = -1;
}

size_t TrackedTextCache::size() const
{
    const juce::ScopedLock sl (lock);
    return layouts.size();
}

TrackedTextCache& trackedTextCache()
{
    static TrackedTextCache cache;
    static const bool emptiedByTheLastProcessor = (LastInstanceHooks::add (clearTrackedTextCache), true);
    juce::ignoreUnused (emptiedByTheLastProcessor);
    return cache;
}

void clearTrackedTextCache()
{
    trackedTextCache().clear();
}

float trackedTextWidth (const juce::String& text, TypeRole role)
{
    const auto upper = text.toUpperCase();

    if (! isTracked (trackingOf (role)))
        return ThemeManager::getInstance().font (role).getStringWidthFloat (upper);

    return trackedTextCache().getTrackedLayout (upper, role)->width;
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      TypeRole role, juce::Justification justification)
{
    if (text.isEmpty())
        return;

    const auto tracked = isTracked (trackingOf (role));

    if (! tracked)
        g.setFont (ThemeManager::getInstance().font (role));

    // However the text is aligned, its glyphs stay within a line's height of the area's rows;
    // where a partial repaint's rectangles miss those rows nothing of it would be drawn, and
    // neither its layout nor its glyphs are looked up.
    const auto reach = ThemeManager::getInstance().type[role].size + 2.0f;

    // The text's width is not known yet, so this test spans practically all x and checks rows
    // only. With size 11, reach is 13: an area at y 40, 16 high, tests rows 27 to 69.
    if (! g.clipRegionIntersects (juce::Rectangle<float> (-1.0e6f, area.getY() - reach, 2.0e6f, area.getHeight() + 2.0f * reach)
                                      .getSmallestIntegerContainer()))
        return;

    const auto upper = text.toUpperCase();

    if (! tracked)
    {
        g.drawText (upper, area, justification, false);
        return;
    }

    const auto layout = trackedTextCache().getTrackedLayout (upper, role);

    auto x = area.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getX() + area.getWidth() * 0.5f - 0.5f * layout->width;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - layout->width;

    if (! g.clipRegionIntersects (juce::Rectangle<float> (x - reach, area.getY() - reach, layout->width + 2.0f * reach,
                                                          area.getHeight() + 2.0f * reach).getSmallestIntegerContainer()))
        return;

    // Centres the ascent-to-descent box, not the baseline: area y 0, height 20, ascent 9 and
    // descent 3 put the baseline at 13, so the text spans 4 to 16.
    auto y = area.getY() + area.getHeight() * 0.5f + (layout->ascent - layout->descent) * 0.5f;

    if (justification.testFlags (juce::Justification::top))
        y = area.getY() + layout->ascent;
    else if (justification.testFlags (juce::Justification::bottom))
        y = area.getBottom() - layout->descent;

    layout->glyphs.draw (g, juce::AffineTransform::translation (x, y));
}

} // namespace brulator::ui
