/*
 * Picks the sharper or the plain file of a sprite sheet by drawing scale, then draws one frame of
 * it, fitted and centred in an area. prefetch makes the same choice ahead of time from whether the
 * resource exists.
 */
#include "ui/SpriteSheet.h"

#include "ui/AssetCache.h"

namespace brulator::ui
{

namespace
{
    // The @2x file drawn at this scale, or nothing: the twin serves scales above 1.25.
    juce::String twinFor (const juce::String& fileName, float scale)
    {
        if (! (scale > 1.25f) || ! fileName.containsChar ('.'))
            return {};

        return fileName.upToLastOccurrenceOf (".", false, false) + "@2x" + fileName.fromLastOccurrenceOf (".", true, false);
    }
} // namespace

juce::Image SpriteSheet::resolveImage (float scale) const
{
    if (fileName.isEmpty())
        return {};

    auto& cache = AssetCache::getInstance();

    if (const auto twin = twinFor (fileName, scale); twin.isNotEmpty())
        if (auto image = cache.image (twin); image.isValid())
            return image;

    // Also reached when the twin has no valid image.
    return cache.image (fileName);
}

void SpriteSheet::prefetch (float scale) const
{
    if (fileName.isEmpty())
        return;

    auto& cache = AssetCache::getInstance();
    const auto twin = twinFor (fileName, scale);
    int size = 0;

    cache.prefetch (twin.isNotEmpty() && cache.resource (twin, size) != nullptr ? twin : fileName);
}

void SpriteSheet::drawFrameInternal (juce::Graphics& g, int frame, juce::Rectangle<float> area, float opacity, bool fillAlpha) const
{
    if (frameCount <= 0 || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || opacity <= 0.0f)
        return;

    const auto scale = frameWidth < 1 ? 1.0f : area.getWidth() / (float) frameWidth;
    const auto image = resolveImage (scale);

    if (! image.isValid())
        return;

    const auto c = juce::jmax (columns, 1), r = juce::jmax (rows, 1);
    // Cells are measured on the loaded image, so a twin with larger cells needs no other layout
    // values.
    const auto cellWidth = image.getWidth() / c, cellHeight = image.getHeight() / r;

    if (cellWidth <= 0 || cellHeight <= 0)
        return;

    // Out-of-range frames stick to the nearest end. With 8 columns, frame 13 lies in column 5 of
    // row 1.
    const auto f = frame < 0 ? 0 : juce::jmin (frame, frameCount - 1);
    const auto sourceX = cellWidth * (f % c), sourceY = cellHeight * (f / c);

    // The smaller ratio keeps the proportions: a 40 x 40 cell in a 60 x 50 area is drawn 50 x 50.
    const auto s = juce::jmin (area.getWidth() / (float) cellWidth, area.getHeight() / (float) cellHeight);
    const auto drawnWidth = (float) cellWidth * s, drawnHeight = (float) cellHeight * s;
    const auto x0 = area.getCentreX() - drawnWidth * 0.5f, y0 = area.getCentreY() - drawnHeight * 0.5f;
    const auto left = (int) std::floor (x0), top = (int) std::floor (y0);
    const auto right = (int) std::ceil (x0 + drawnWidth), bottom = (int) std::ceil (y0 + drawnHeight);

    const juce::Graphics::ScopedSaveState state (g);

    // With fillAlpha the image is a mask for the caller's current brush, so that must not be
    // replaced here.
    if (! fillAlpha)
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, opacity) * 255.0f)));

    g.drawImage (image, left, top, right - left, bottom - top, sourceX, sourceY, cellWidth, cellHeight, fillAlpha);
}

} // namespace brulator::ui
