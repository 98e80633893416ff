#pragma once

#include "ui/PixelGrid.h"

#include <functional>

namespace brulator::ui
{

/** Pixels kept for one thing a component draws (a run of layers, a resampled sprite frame), made
    over whole output pixels through the component's pixel grid and drawn back through it, so
    that drawing them is a copy. The image is shared through the asset cache with every other
    holder of the same key at the same grid: editors of the same size share it.

    While the window is being resized, pixels kept at the previous grid may stand in for the
    new one (stretched); the owner asks for them with `anyGrid` and makes them afresh once the
    size stands still. Message thread only.
*/
class KeptImage
{
public:
    /** Paints the kept thing in the component's coordinates. */
    using Painter = std::function<void (juce::Graphics&)>;

    /** Makes the image from the output pixels it covers and the grid's transform to them. */
    using Maker = std::function<juce::Image (juce::Rectangle<int> pixels, const juce::AffineTransform& toImage)>;

    /** Whether pixels for this key and area are kept at this grid, or at any grid, for the
        design tokens now loaded. */
    bool holds (const juce::String& key, juce::Rectangle<float> area, const PixelGrid& grid, bool anyGrid = false) const;

    /** Makes the pixels for the key by painting the area through the grid (or takes them from
        another holder), unless they are held already. */
    void keep (const juce::String& key, juce::Rectangle<float> area, const PixelGrid& grid, const Painter& paint);

    /** The same with an image made by the caller; one that `lingers` stays shared for a few
        seconds after its last holder lets go (a sprite frame a sweep will show again). */
    void keepMade (const juce::String& key, juce::Rectangle<float> area, const PixelGrid& grid, const Maker& make,
                   bool lingers = false);

    /** Draws the kept pixels at their place, through the grid they were made at. */
    void draw (juce::Graphics& g, float opacity = 1.0f) const;

    void clear();
    bool isKept() const noexcept { return image.isValid(); }
    const juce::Image& getImage() const noexcept { return image; }
    juce::Rectangle<float> getArea() const noexcept { return area; }
    juce::Rectangle<int> getPixels() const noexcept { return pixels; }
    const PixelGrid& getGrid() const noexcept { return grid; }

private:
    juce::String key;
    juce::Rectangle<float> area;
    PixelGrid grid;
    juce::Rectangle<int> pixels;
    int tokenGeneration = -1;
    juce::Image image;
};

} // namespace brulator::ui
