#pragma once

#include "ui/KeptImage.h"

#include <juce_graphics/juce_graphics.h>

namespace brulator::ui
{

/** A run of the hero dial's layers that follows nothing but the intensity (and the size and, for
    the front layers, the value text), kept as pixels while those stand still.

    While the dial is at rest only its ambient motion moves, so most layers are the same from
    one frame to the next: they are drawn once over whole output pixels and then copied (and
    shared with every other dial showing the same). While the intensity changes, keeping them
    would cost a copy on top of every drawing, so they are drawn straight into the output
    instead. Message thread only.
*/
class HeroLayerCache
{
public:
    /** What the kept pixels were drawn for. */
    struct Key
    {
        float intensity = 0.0f;
        int width = 0, height = 0;
        juce::String text;

        bool matches (const Key& other) const;

        /** The key's exact text, for sharing the pixels. */
        juce::String toString() const;
    };

    /** Draws the layers over area (logical pixels of the output): from the kept pixels when
        they were drawn for this key at this grid (or at any grid, with stretch set, while the
        window is being resized); otherwise straight into g, or, with keep set, into fresh kept
        pixels first. The layers draw in the output's own coordinates and must not reach
        outside area. `name` tells this run from the dial's others. */
    template <typename Layers>
    void draw (juce::Graphics& g, const char* name, juce::Rectangle<int> area, const PixelGrid& grid, const Key& key,
               bool keep, bool stretch, Layers&& layers)
    {
        const auto& id = idOf (name, key);
        const auto bounds = area.toFloat();

        if (! kept.holds (id, bounds, grid, stretch))
        {
            if (! keep)
            {
                clear();
                layers (g);
                return;
            }

            kept.keep (id, bounds, grid, [&layers] (juce::Graphics& offscreen) { layers (offscreen); });
        }

        kept.draw (g);
    }

    /** The kept pixels when they were drawn for this key over area at exactly this grid (the
        next draw with them copies them unchanged), else null. */
    const KeptImage* keptFor (const char* name, juce::Rectangle<int> area, const PixelGrid& grid, const Key& key) const
    {
        return kept.holds (idOf (name, key), area.toFloat(), grid) ? &kept : nullptr;
    }

    /** Forgets the kept pixels. */
    void clear() { kept.clear(); }

    bool isKept() const noexcept { return kept.isKept(); }

    /** The area grown outward to whole multiples of 4 logical pixels. */
    static juce::Rectangle<int> aligned (juce::Rectangle<float> area);

private:
    /** The kept pixels' id for this run and key, made again only when either changes. */
    const juce::String& idOf (const char* name, const Key& key) const;

    KeptImage kept;

    // The last id made, and what from.
    mutable juce::String madeId, madeName;
    mutable Key madeKey;
};

} // namespace brulator::ui
