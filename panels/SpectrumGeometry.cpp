/*
 * Converts between pixels and the spectrum's axes, logarithmic in frequency and linear in dB. The
 * constructor sets the rectangles, and the conversions rely on those alone.
 */
#include "panels/SpectrumGeometry.h"

#include "ui/Layout.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    juce::Rectangle<float> inStrip (const juce::Rectangle<int>& canvasArea)
    {
        return (canvasArea - layout::spectrumStrip.getPosition()).toFloat();
    }

    constexpr float decades = 3.0f;   // 20 Hz .. 20 kHz
} // namespace

SpectrumGeometry::SpectrumGeometry (int width, int height, bool expanded) noexcept
{
    // The normal layout takes fixed rectangles and ignores width and height.
    if (! expanded)
    {
        plot = inStrip (layout::spectrum::plot);
        frequencyRow = inStrip (layout::spectrum::frequencyRow);
        dbGutter = inStrip (layout::spectrum::dbGutter);
        return;
    }

    const auto w = (float) juce::jmax (0, width);
    const auto h = (float) juce::jmax (0, height);
    // A height of 14 px or less goes entirely to the row, leaving a plot without area.
    const auto row = juce::jmin (h, 14.0f);
    plot = { 0.0f, 0.0f, w, h - row };
    frequencyRow = { 0.0f, h - row, w, row };
}

float SpectrumGeometry::xOf (float hz) const noexcept
{
    // NaN reads as the left edge, like anything below 20 Hz.
    const auto ratio = hz >= lowestHz ? juce::jmin (hz, highestHz) / lowestHz : 1.0f;
    // 200 Hz is one decade above 20 Hz, so it lands at a third of the width.
    return plot.getX() + plot.getWidth() * std::log10 (ratio) / decades;
}

float SpectrumGeometry::frequencyAt (float x) const noexcept
{
    if (! (plot.getWidth() > 0.0f) || ! std::isfinite (x))
        return lowestHz;

    // Not limited to the axis, so a drag beyond the plot keeps changing the frequency.
    return lowestHz * std::pow (10.0f, decades * (x - plot.getX()) / plot.getWidth());
}

float SpectrumGeometry::yOfDb (float db) const noexcept
{
    // 0 dB lies 60 / 72 of the height above the bottom. Levels off the scale give a y outside the
    // plot.
    return plot.getBottom() - plot.getHeight() * (db + 60.0f) / 72.0f;
}

juce::Rectangle<float> SpectrumGeometry::drawingArea() const noexcept
{
    return plot.withTrimmedTop (-12.0f).withTrimmedBottom (-12.0f);
}

} // namespace brulator::ui
