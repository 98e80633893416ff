#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brulator::ui
{

/** Where a component's logical pixels fall on the output's pixels: how many output pixels one
    logical pixel spans, and where the component's origin lies between two of them when painting
    starts on whole pixels at its top-level component (as a window and a snapshot of the editor
    do).

    An image made through a grid over whole output pixels and drawn back through the same grid
    is copied pixel for pixel: it costs a copy, not a resampling, and it is as sharp as painting
    directly. At a scale such as 1.37 most components start between output pixels, which is
    what an image kept only at the scale would blur and resample in every frame.
*/
struct PixelGrid
{
    float scale = 1.0f;
    juce::Point<float> offset;   // 0 <= x, y < 1, in output pixels

    /** The grid of a component painted into g (whose transform gives the scale). */
    static PixelGrid of (const juce::Component& component, juce::Graphics& g);

    /** The grid of a component at this many output pixels per logical pixel of it. */
    static PixelGrid of (const juce::Component& component, float scale);

    /** The whole output pixels that cover an area in the component's coordinates, counted from
        the output pixel in which the component's origin lies. */
    juce::Rectangle<int> cover (juce::Rectangle<float> area) const;

    /** From the component's coordinates to the pixels of an image that covers `pixels`. */
    juce::AffineTransform toImage (juce::Rectangle<int> pixels) const;

    /** Draws an image made through toImage (pixels) at its place in the component. */
    void draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> pixels, float opacity = 1.0f) const;

    /** A text that tells grids apart, for the keys of shared images. */
    juce::String key() const;

    bool operator== (const PixelGrid& other) const noexcept
    {
        return scale == other.scale && offset == other.offset;
    }

    bool operator!= (const PixelGrid& other) const noexcept { return ! operator== (other); }
};

} // namespace brulator::ui
