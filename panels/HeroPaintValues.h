#pragma once

#include "ui/ThemeManager.h"

#include <juce_graphics/juce_graphics.h>

namespace brulator::ui
{

/** Everything the hero dial's painting derives from its size, the displayed intensity and the
    two motion phases, computed once per paint. Every layer reads it; nothing in it is changed
    while painting. Lengths are logical pixels in the hero's own coordinates.
*/
struct HeroPaintValues
{
    /** The design unit most lengths of the dial are given in. */
    static constexpr float unit = 0.43125f;

    /** Radius of the dial disc (250 units). */
    static constexpr float discRadius = 250.0f * unit;

    /** Diameter of the face behind the mascot (184 units). */
    static constexpr float faceDiameter = 184.0f * unit;

    /** The values for a hero of that size showing intensity I (non-finite reads as 0) at
        those phases, with a mascot sheet of frameCount frames. */
    static HeroPaintValues compute (int width, int height, float intensity, float ambientPhase, float heatPhase,
                                    int frameCount, const ThemeManager::Colours& colours);

    /** Unit vector at an angle measured clockwise from 12 o'clock. */
    static juce::Point<float> direction (float radians) noexcept;

    /** The point at a distance from a centre in that direction. */
    static juce::Point<float> along (juce::Point<float> from, float distance, float radians) noexcept;

    int width = 0, height = 0;
    juce::Point<float> centre;       // C: the disc's centre
    juce::Point<float> origin;       // top-left of the disc's bounding square
    juce::Point<float> faceCentre;   // F: 34.5 px above C
    float faceScale = 0.0f;          // k: face diameter / 154

    float intensity = 0.0f;          // I as shown
    float clamped = 0.0f;            // I limited to 0..1
    float energy = 0.0f;             // E = clamped ^ 0.72
    float heat = 0.0f;               // from 0.06 up
    float hot = 0.0f;                // from 0.42 up
    juce::Colour heatColour;         // amber, copper, then flame red
    juce::Colour accent;             // steel warmed toward the heat colour

    float angle = 0.0f;              // theta in radians: -132 degrees at 0, +132 at 1

    float ambientPhase = 0.0f;       // one turn per 3 s of motion
    float heatPhase = 0.0f;          // faster the hotter

    float glow = 0.0f;               // G: strength of the three plate glows
    float heatRing = 0.0f;           // strength of the ring around the face
    float heatMask = 0.0f;           // strength of the glow over the mascot
    float haze = 0.0f;               // strength of the rising haze
    float embers = 0.0f;             // strength of the embers

    // The mascot: frame `frame` fully, `nextFrame` over it at `frameMix` when `crossfade`; the
    // heat glow is masked by `maskFrame`. Without frames (frameCount 0) all three are 0.
    int frame = 0, nextFrame = 0, maskFrame = 0;
    float frameMix = 0.0f;
    bool crossfade = false;
};

} // namespace brulator::ui
