/*
 * Holds the drawing helpers the picture painters build on, and the painter of the chassis grain.
 * The helpers cover easing and colour blending, wrapping noise, sheets of frames, alpha reduction
 * and font loading. paintGrain layers two PeriodicNoise fields and turns only their extremes into
 * faint light and dark specks.
 */
#include "Art.h"

namespace art
{

float clamp01 (float x)
{
    return juce::jlimit (0.0f, 1.0f, x);
}

// Eases from 0 at edge0 to 1 at edge1: with edges 0 and 1, x = 0.25 gives 0.15625. The edges must
// differ because their distance is the divisor; with edge0 above edge1 the result falls as x
// grows.
float smoothstep (float edge0, float edge1, float x)
{
    const auto t = clamp01 ((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

juce::Colour mix (juce::Colour a, juce::Colour b, float t)
{
    return a.interpolatedWith (b, clamp01 (t));
}

// The period is raised to at least 1 because at() takes remainders by it. It is declared before
// the lattice, so the lattice size already uses the raised value.
PeriodicNoise::PeriodicNoise (int periodToUse, juce::int64 seed)
    : period (juce::jmax (1, periodToUse)), lattice ((size_t) (period * period))
{
    juce::Random random (seed);

    for (auto& v : lattice)
        v = random.nextFloat();
}

// Blends the four surrounding lattice values with eased weights, so the slope is level at each
// lattice point and no creases show between cells.
float PeriodicNoise::at (float x, float y) const
{
    const auto fx = std::floor (x), fy = std::floor (y);
    const auto tx = x - fx, ty = y - fy;
    const auto sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);

    auto cell = [this] (int ix, int iy)
    {
        // The remainder of a negative number is negative in C++, so the period is added before a
        // second remainder: with period 8, -1 becomes 7.
        ix = ((ix % period) + period) % period;
        iy = ((iy % period) + period) % period;
        return lattice[(size_t) (iy * period + ix)];
    };

    const auto ix = (int) fx, iy = (int) fy;
    const auto top = cell (ix, iy) + (cell (ix + 1, iy) - cell (ix, iy)) * sx;
    const auto bottom = cell (ix, iy + 1) + (cell (ix + 1, iy + 1) - cell (ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

juce::Colour steel (float luminance)
{
    const auto l = clamp01 (luminance);
    const juce::Colour shadow (0xff121110), mid (0xff7b746a), light (0xfff1eadf);

    // Both halves give the middle colour at 0.5, so the ramp has no jump; 0.25 is halfway from
    // shadow to middle.
    return l < 0.5f ? mix (shadow, mid, l * 2.0f) : mix (mid, light, (l - 0.5f) * 2.0f);
}

juce::Image makeSheet (int columns, int rows, int cell, const std::function<void (juce::Graphics&, int)>& paintCell)
{
    juce::Image sheet (juce::Image::ARGB, columns * cell, rows * cell, true);
    juce::Graphics g (sheet);

    for (int frame = 0; frame < columns * rows; ++frame)
    {
        // Restores clip and origin after each frame; otherwise the clips would intersect and the
        // origins add up. The clip is set before the origin moves, as it is given in sheet
        // coordinates.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion ((frame % columns) * cell, (frame / columns) * cell, cell, cell);
        g.setOrigin ((frame % columns) * cell, (frame / columns) * cell);
        paintCell (g, frame);
    }

    return sheet;
}

void tidyForCompression (juce::Image& image, int minimumAlpha, int alphaStep)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            // With a step of 16, alpha 100 becomes 96, and 250 would round to 256, which wraps to
            // 0 in eight bits; the cap of 254 prevents that and keeps translucent pixels from
            // turning opaque. Fully opaque pixels are left alone.
            const auto colour = data.getPixelColour (x, y);
            const int alpha = colour.getAlpha();

            if (alpha < minimumAlpha)
                data.setPixelColour (x, y, juce::Colours::transparentBlack);
            else if (alpha < 255)
                data.setPixelColour (x, y, colour.withAlpha ((juce::uint8) juce::jmin (254, juce::roundToInt ((float) alpha / (float) alphaStep) * alphaStep)));
        }
    }
}

juce::Typeface::Ptr loadTypeface (const juce::File& resources, const juce::String& fileName)
{
    juce::MemoryBlock bytes;

    // A missing, unreadable or empty font file gives a null pointer, which the caller has to
    // handle.
    if (! resources.getChildFile (fileName).loadFileAsData (bytes) || bytes.isEmpty())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
}

juce::Image paintGrain (int size)
{
    // The tile is tiled at full opacity over the whole chassis, so it holds only faint specks.
    // Both densities sample one noise field over the unit tile: the larger tile is the same
    // grain at twice the size.
    const PeriodicNoise fine (64, 0x6b656c31), coarse (8, 0x6b656c32);
    juce::Image tile (juce::Image::ARGB, size, size, true);
    // The tile spans 64 fine cells and 8 coarse ones at either size, exactly one period of each
    // field, so opposite edges meet without a seam.
    const auto cellsPerPixel = 64.0f / (float) size;

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const auto u = ((float) x + 0.5f) * cellsPerPixel, v = ((float) y + 0.5f) * cellsPerPixel;
            const auto n = fine.at (u, v) * 0.8f + coarse.at (u / 8.0f, v / 8.0f) * 0.2f;

            // Noise from 0.26 to 0.70 leaves the pixel transparent. Light specks reach at most
            // alpha 15 and dark ones 16, out of 255.
            if (n > 0.70f)
                tile.setPixelAt (x, y, juce::Colour (0xfff6e5ca).withAlpha ((juce::uint8) juce::roundToInt (3.0f + 40.0f * (n - 0.70f))));
            else if (n < 0.26f)
                tile.setPixelAt (x, y, juce::Colours::black.withAlpha ((juce::uint8) juce::roundToInt (4.0f + 60.0f * (0.26f - n))));
        }
    }

    return tile;
}

} // namespace art
