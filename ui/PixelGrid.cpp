#include "ui/PixelGrid.h"

#include <cmath>

namespace brulator::ui
{

PixelGrid PixelGrid::of (const juce::Component& component, juce::Graphics& g)
{
    return of (component, g.getInternalContext().getPhysicalPixelScaleFactor());
}

PixelGrid PixelGrid::of (const juce::Component& component, float scale)
{
    PixelGrid grid;
    grid.scale = scale > 0.0f && std::isfinite (scale) ? scale : 1.0f;

    // The transforms on the way down from the top-level component may leave this component's
    // origin between two output pixels.
    const auto* top = component.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&component, juce::Point<float>());
    const auto unit = top->getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f)).getDistanceFrom (origin);

    if (! (unit > 0.0f) || ! std::isfinite (unit))
        return grid;

    const auto device = origin * (grid.scale / unit);

    // On a 1/1024 step, so that the same place reached through other float rounding gives the
    // same grid. An origin between pixels is held a step below its true place: the renderer
    // copies an image pixel for pixel only when what is left over lies at or just above a whole
    // pixel, never just below one.
    const auto held = [] (float f)
    {
        const auto steps = std::round ((f - std::floor (f)) * 1024.0f);
        return steps <= 0.0f || steps >= 1024.0f ? 0.0f : (steps - 1.0f) / 1024.0f;
    };

    grid.offset = { held (device.x), held (device.y) };
    return grid;
}

juce::Rectangle<int> PixelGrid::cover (juce::Rectangle<float> area) const
{
    return (area * scale + offset).getSmallestIntegerContainer();
}

juce::AffineTransform PixelGrid::toImage (juce::Rectangle<int> pixels) const
{
    return juce::AffineTransform::scale (scale).translated (offset - pixels.getPosition().toFloat());
}

void PixelGrid::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> pixels, float opacity) const
{
    if (! image.isValid() || opacity <= 0.0f)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (juce::jmin (1.0f, opacity));
    g.drawImageTransformed (image, toImage (pixels).inverted());
}

juce::String PixelGrid::key() const
{
    return juce::String (scale, 5) + "+" + juce::String (offset.x, 4) + "," + juce::String (offset.y, 4);
}

} // namespace brulator::ui
