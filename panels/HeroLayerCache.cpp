/*
 * Does the bookkeeping for one kept image: isKeptFor decides whether the pixels still fit, prepare
 * replaces them and records what they stand for, and drawKept lays them back over their area. An
 * invalid image means that nothing is kept, so clear can leave the other fields as they are.
 */
#include "panels/HeroLayerCache.h"

#include "dsp/ApproximatelyEqual.h"

#include <cmath>

namespace brulator::ui
{

bool HeroLayerCache::Key::matches (const Key& other) const
{
    return approximatelyEqual (intensity, other.intensity) && width == other.width && height == other.height
        && text == other.text;
}

juce::Rectangle<int> HeroLayerCache::aligned (juce::Rectangle<float> area)
{
    // Floor rather than a cast, so that negative edges also move outward: a left edge of -3
    // becomes -4, and a right edge of 9 becomes 12.
    const auto down = [] (float x) { return 4 * (int) std::floor (x / 4.0f); };
    const auto up = [] (float x) { return 4 * (int) std::ceil (x / 4.0f); };
    return juce::Rectangle<int>::leftTopRightBottom (down (area.getX()), down (area.getY()),
                                                     up (area.getRight()), up (area.getBottom()));
}

void HeroLayerCache::clear()
{
    image = {};
}

bool HeroLayerCache::isKeptFor (juce::Rectangle<int> area, float scale, const Key& key) const
{
    return image.isValid() && keptArea == area && std::abs (keptScale - scale) < 1.0e-4f && keptKey.matches (key);
}

juce::Image& HeroLayerCache::prepare (juce::Rectangle<int> area, float scale, const Key& key)
{
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale)),
                         juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale)), true);
    keptArea = area;
    keptScale = scale;
    keptKey = key;
    return image;
}

void HeroLayerCache::drawKept (juce::Graphics& g) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.setColour (juce::Colours::white);
    // Divides by the image's real size, not by the scale, because prepare rounded that size to
    // whole pixels.
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) keptArea.getWidth() / (float) image.getWidth(),
                                                                 (float) keptArea.getHeight() / (float) image.getHeight())
                                       .translated ((float) keptArea.getX(), (float) keptArea.getY()));
}

} // namespace brulator::ui
