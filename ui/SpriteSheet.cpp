#include "ui/SpriteSheet.h"

#include "ui/AssetCache.h"

namespace brulator::ui
{

namespace
{
    juce::String twinOf (const juce::String& fileName)
    {
        return fileName.upToLastOccurrenceOf (".", false, false) + "@2x" + fileName.fromLastOccurrenceOf (".", true, false);
    }
} // namespace

juce::Image SpriteSheet::resolveImage (float scale) const
{
    if (fileName.isEmpty())
        return {};

    auto& cache = AssetCache::getInstance();

    if (scale > 1.25f && fileName.containsChar ('.'))
        if (auto image = cache.image (twinOf (fileName)); image.isValid())
            return image;

    return cache.image (fileName);
}

void SpriteSheet::prefetch (float scale) const
{
    if (fileName.isEmpty())
        return;

    auto& cache = AssetCache::getInstance();
    int size = 0;

    if (scale > 1.25f && fileName.containsChar ('.') && cache.resource (twinOf (fileName), size) != nullptr)
        cache.prefetch (twinOf (fileName));
    else
        cache.prefetch (fileName);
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
    const auto cellWidth = image.getWidth() / c, cellHeight = image.getHeight() / r;

    if (cellWidth <= 0 || cellHeight <= 0)
        return;

    const auto f = frame < 0 ? 0 : juce::jmin (frame, frameCount - 1);
    const auto sourceX = cellWidth * (f % c), sourceY = cellHeight * (f / c);

    const auto s = juce::jmin (area.getWidth() / (float) cellWidth, area.getHeight() / (float) cellHeight);
    const auto drawnWidth = (float) cellWidth * s, drawnHeight = (float) cellHeight * s;
    const auto x0 = area.getCentreX() - drawnWidth * 0.5f, y0 = area.getCentreY() - drawnHeight * 0.5f;
    const auto left = (int) std::floor (x0), top = (int) std::floor (y0);
    const auto right = (int) std::ceil (x0 + drawnWidth), bottom = (int) std::ceil (y0 + drawnHeight);

    const juce::Graphics::ScopedSaveState state (g);

    if (! fillAlpha)
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, opacity) * 255.0f)));

    g.drawImage (image, left, top, right - left, bottom - top, sourceX, sourceY, cellWidth, cellHeight, fillAlpha);
}

} // namespace brulator::ui
