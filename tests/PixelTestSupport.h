#pragma once

// Pixel counts and comparisons on rendered images, shared by the control, panel and editor
// tests.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

namespace brulator::test
{

/** Pixels of an area (clipped to the image) for which the predicate holds. */
template <typename Predicate>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Predicate&& predicate)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;

    return count;
}

/** Pixels of an area that look like the colour: each channel within `tolerance`, alpha ignored. */
inline int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    return countPixels (image, area, [&] (juce::Colour p)
    {
        return std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
            && std::abs (p.getBlue() - colour.getBlue()) <= tolerance;
    });
}

/** The same for an area in logical pixels of an image rendered at `scale`. */
inline int pixelsNear (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour, int tolerance,
                       float scale = 1.0f)
{
    return countPixelsNear (image, (area * scale).getSmallestIntegerContainer(), colour, tolerance);
}

/** Pixels of an area brighter than `level` in every channel (text on the dark chassis). */
inline int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area, int level)
{
    return countPixels (image, area, [level] (juce::Colour p)
    {
        return p.getRed() > level && p.getGreen() > level && p.getBlue() > level;
    });
}

/** The largest perceived brightness of the pixels of an area (0 for an area off the image). */
inline float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float most = 0.0f;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = std::max (most, image.getPixelAt (x, y).getPerceivedBrightness());

    return most;
}

/** Whether nothing at all was drawn into the image. */
inline bool isBlank (const juce::Image& image)
{
    return countPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getAlpha() != 0; }) == 0;
}

/** Pixels of an area in the ember hue: strong red, less green, little blue. */
inline int countEmberPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour p)
    {
        return p.getRed() > 120 && p.getRed() > p.getGreen() + 40 && p.getGreen() > p.getBlue();
    });
}

/** The largest difference in any channel, alpha included, between two images of one size. */
inline int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
        }

    return worst;
}

/** Pixels of two images of one size that differ by more than `tolerance` in any channel, alpha
    included. */
inline int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (std::max ({ std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                            std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) }) > tolerance)
                ++count;
        }

    return count;
}

/** How many pixels the rectangles cover (a list's rectangles never overlap). */
inline int areaOf (const juce::RectangleList<int>& areas)
{
    int total = 0;

    for (const auto& r : areas)
        total += r.getWidth() * r.getHeight();

    return total;
}

/** Pixels of two images of one size that differ at all, outside every rectangle of `areas`. */
inline int differingPixelsOutside (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& areas)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! areas.containsPoint ({ x, y }) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;

    return count;
}

} // namespace brulator::test
