/*
 * Keeps one image with the key, area, grid and token generation it was made for, and makes or
 * fetches another only when one of these differs. keep wraps a painter as a maker and passes it to
 * keepMade, which goes through the shared cache.
 */
#include "ui/KeptImage.h"

#include "ui/AssetCache.h"
#include "ui/ThemeManager.h"

namespace brulator::ui
{

bool KeptImage::holds (const juce::String& k, juce::Rectangle<float> a, const PixelGrid& g, bool anyGrid) const
{
    return image.isValid() && key == k && area == a && (anyGrid || grid == g)
        && tokenGeneration == ThemeManager::getInstance().tokenGeneration;
}

void KeptImage::keep (const juce::String& k, juce::Rectangle<float> a, const PixelGrid& g, const Painter& paint)
{
    keepMade (k, a, g, [&paint] (juce::Rectangle<int> covered, const juce::AffineTransform& toImage)
    {
        // At least 1 x 1, so an empty area still gives a valid image, which holds() requires.
        juce::Image made (juce::Image::ARGB, juce::jmax (1, covered.getWidth()), juce::jmax (1, covered.getHeight()), true);
        juce::Graphics offscreen (made);
        offscreen.addTransform (toImage);
        paint (offscreen);
        return made;
    });
}

void KeptImage::keepMade (const juce::String& k, juce::Rectangle<float> a, const PixelGrid& g, const Maker& make, bool lingers)
{
    if (holds (k, a, g))
        return;

    const auto covered = g.cover (a);
    const auto generation = ThemeManager::getInstance().tokenGeneration;
    // Holders share an image only if all four parts agree.
    const auto shared = k + "|" + a.toString() + "|" + g.key() + "|" + juce::String (generation);

    image = AssetCache::getInstance().kept (shared, [&] { return make (covered, g.toImage (covered)); }, lingers);
    key = k;
    area = a;
    grid = g;
    pixels = covered;
    tokenGeneration = generation;
}

void KeptImage::draw (juce::Graphics& g, float opacity) const
{
    grid.draw (g, image, pixels, opacity);
}

void KeptImage::clear()
{
    // Lets go of this holder's reference only; holds() then fails on the invalid image.
    image = {};
    key = {};
}

} // namespace brulator::ui
