/*
 * Maps the size, intensity and phases to the numbers the painter draws from, without keeping any
 * state. Non-finite input is replaced by 0 before anything is derived from it. The strengths are
 * then ramps over parts of the intensity range, and the mascot's frame pair comes from the clamped
 * intensity.
 */
#include "panels/HeroPaintValues.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

    float smoothstep (float x) noexcept { return x * x * (3.0f - 2.0f * x); }

    // Amber while warming, copper in the middle of the range, flame red at the top.
    juce::Colour heatColourFor (float heat)
    {
        const juce::Colour amber (0xffc9944b), copper (0xffb64b2d), flame (0xffff4a1c);
        return heat < 0.58f ? amber.interpolatedWith (copper, heat / 0.58f)
                            : copper.interpolatedWith (flame, (heat - 0.58f) / 0.42f);
    }
} // namespace

juce::Point<float> HeroPaintValues::direction (float radians) noexcept
{
    // Screen y grows downward, so 0 gives (0, -1), straight up, and a quarter turn gives (1, 0).
    return { std::sin (radians), -std::cos (radians) };
}

juce::Point<float> HeroPaintValues::along (juce::Point<float> from, float distance, float radians) noexcept
{
    return from + direction (radians) * distance;
}

HeroPaintValues HeroPaintValues::compute (int width, int height, float intensity, float ambientPhase, float heatPhase,
                                          int frameCount, const ThemeManager::Colours& colours)
{
    HeroPaintValues v;
    v.width = width;
    v.height = height;

    // Whole pixels, so that the glow images and the bezel land on the pixel grid.
    v.centre = { (float) (width / 2), (float) ((juce::jmax (height, 18) - 18) / 2) };
    v.origin = v.centre - juce::Point<float> (discRadius, discRadius);
    v.faceCentre = v.centre.translated (0.0f, -34.5f);
    v.faceScale = faceDiameter / 154.0f;

    const auto i = std::isfinite (intensity) ? intensity : 0.0f;
    v.intensity = i;
    v.clamped = clamp01 (i);
    v.energy = std::pow (v.clamped, 0.72f);
    v.heat = clamp01 ((i - 0.06f) / 0.94f);
    v.hot = clamp01 ((i - 0.42f) / 0.58f);
    v.heatColour = heatColourFor (v.heat);
    v.accent = colours.steel.interpolatedWith (v.heatColour, 0.64f * v.heat);
    // The sweep is 264 degrees, so an intensity of 0.5 points straight up.
    v.angle = juce::degreesToRadians (264.0f * i - 132.0f);

    v.ambientPhase = std::isfinite (ambientPhase) ? ambientPhase : 0.0f;
    v.heatPhase = std::isfinite (heatPhase) ? heatPhase : 0.0f;

    const auto pulse = 0.09f * std::sin (juce::MathConstants<float>::twoPi * 3.0f * v.ambientPhase) + 0.91f;
    // The pulse runs from 0.82 to 1. At intensity 0 the glow rests at 0.04, and at 1 it breathes
    // between about 0.74 and 0.9.
    v.glow = juce::jmax (0.04f, (pulse * juce::jlimit (0.0f, 0.92f, 0.9f * i) - 0.04f) * clamp01 (i / 0.1f) + 0.04f);
    v.heatRing = smoothstep (clamp01 ((i - 0.28f) / 0.62f));
    v.heatMask = clamp01 ((i - 0.28f) / 0.45f);
    v.haze = clamp01 ((i - 0.34f) / 0.46f);
    v.embers = clamp01 ((i - 0.68f) / 0.32f);

    if (frameCount > 0)
    {
        const auto last = frameCount - 1;
        // With 24 frames and an intensity of 0.5 this is 11.5: frame 11 with frame 12 over it at a
        // mix of 0.5, and 12 as the mask.
        const auto f = (float) last * v.clamped;
        v.frame = juce::jlimit (0, last, (int) std::floor (f));
        v.nextFrame = juce::jmin (v.frame + 1, last);
        v.frameMix = smoothstep (clamp01 (f - (float) v.frame));
        v.crossfade = v.frame != last && v.frameMix > 0.001f;
        v.maskFrame = v.frameMix < 0.5f ? v.frame : v.nextFrame;
    }

    return v;
}

} // namespace brulator::ui
