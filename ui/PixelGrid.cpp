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
    // origin between two output pixels. How long a logical pixel of the component is in the
    // top-level's pixels is measured over a long distance: over one pixel, float rounding at
    // window coordinates would leave a tenth of a pixel of error in the position.
    constexpr float span = 4096.0f;
    const auto* top = component.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&component, juce::Point<float>());
    const auto unit = top->getLocalPoint (&component, juce::Point<float> (span, 0.0f)).getDistanceFrom (origin) / span;

    if (! (unit > 0.0f) || ! std::isfinite (unit))
        return grid;

    const auto device = origin * (grid.scale / unit);
    grid.offset = { device.x - std::floor (device.x), device.y - std::floor (device.y) };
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

    // At the scale it was made for, the image lands on whole pixels: nearest pixels make that a
    // copy, also where float rounding leaves the origin a hair to either side of a pixel.
    // Stretched to another scale (only while the window is being resized) they cost the least.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    g.drawImageTransformed (image, toImage (pixels).inverted());
}

juce::String PixelGrid::key() const
{
    return juce::String (scale, 5) + "+" + juce::String (offset.x, 4) + "," + juce::String (offset.y, 4);
}

} // namespace brulator::ui
