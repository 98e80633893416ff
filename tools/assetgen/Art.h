#pragma once

#include <juce_graphics/juce_graphics.h>

// Shared drawing helpers of the artwork generator. Every picture is a pure function of its size
// (and frame), seeded with fixed values, so a rerun reproduces the committed files bit for bit.
namespace art
{
    constexpr float pi = juce::MathConstants<float>::pi;

    float smoothstep (float edge0, float edge1, float x);
    float clamp01 (float x);

    juce::Colour mix (juce::Colour a, juce::Colour b, float t);

    // Value noise that wraps with the given period in both directions, so it tiles seamlessly.
    class PeriodicNoise
    {
    public:
        PeriodicNoise (int period, juce::int64 seed);
        float at (float x, float y) const; // 0..1, x and y in lattice cells

    private:
        int period;
        std::vector<float> lattice;
    };

    // The machined steel used by the bezel and the logo: luminance 0..1 to a warm grey.
    juce::Colour steel (float luminance);

    // Writes pixels of a frame-by-frame image into cells of a sheet.
    juce::Image makeSheet (int columns, int rows, int cell, const std::function<void (juce::Graphics&, int frame)>& paintCell);

    // Clears pixels below minimumAlpha and snaps the rest to multiples of alphaStep, so that soft,
    // single-coloured areas repeat the same few pixel values and compress well.
    void tidyForCompression (juce::Image& image, int minimumAlpha, int alphaStep);

    // Loads one of the embedded fonts from the resources folder.
    juce::Typeface::Ptr loadTypeface (const juce::File& resources, const juce::String& fileName);

    // The light falls from the upper left of the canvas.
    constexpr float lightAngle = -0.72f; // radians, clockwise from 12 o'clock

    // Pictures, by file.
    juce::Image paintBezel (int size);
    juce::Image paintMascotSheet (int cell);
    juce::Image paintFlameSheet (int cell);
    juce::Image paintShimmerSheet (int cell);
    juce::Image paintGhostSheet (int cell);
    juce::Image paintSmokeSheet (int cell);
    juce::Image paintGrain (int size);
    juce::Image paintLogo (int size);
    juce::Image paintWordmark (float scale, const juce::File& resources);
} // namespace art
