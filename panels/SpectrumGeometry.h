#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brulator::ui
{

/** Where the spectrum panel draws, in its own coordinates, and its logarithmic frequency axis
    from 20 Hz at the plot's left edge to 20 kHz at its right edge.

    The normal layout keeps a dB gutter left of the plot and a frequency row under it; the
    expanded (simple-mode) layout gives the plot the whole width above a 14 px frequency row.
*/
struct SpectrumGeometry
{
    SpectrumGeometry (int width, int height, bool expanded) noexcept;

    static constexpr float lowestHz = 20.0f;
    static constexpr float highestHz = 20000.0f;

    /** The x of a frequency: below 20 Hz the left edge, above 20 kHz the right edge. */
    float xOf (float hz) const noexcept;

    /** The frequency under an x; 20 Hz everywhere when the plot has no width. */
    float frequencyAt (float x) const noexcept;

    /** The y of a level on the analyser's dB scale (-60 dB at the bottom, +12 dB at the top). */
    float yOfDb (float db) const noexcept;

    /** What the plot's drawing is clipped to: the plot, 12 px taller above and below, so the
        marker's glow and the curves' strokes are not cut at the plot's edges. */
    juce::Rectangle<float> drawingArea() const noexcept;

    bool hasArea() const noexcept { return plot.getWidth() > 0.0f && plot.getHeight() > 0.0f; }

    juce::Rectangle<float> plot;
    juce::Rectangle<float> frequencyRow;
    juce::Rectangle<float> dbGutter;   // empty when expanded
};

} // namespace brulator::ui
