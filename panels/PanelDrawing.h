#pragma once

#include "ui/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace brulator::ui
{

/** A layout rectangle of the canvas in the coordinates of a panel placed at `panel`. */
inline juce::Rectangle<int> inPanel (juce::Rectangle<int> canvasArea, juce::Rectangle<int> panel) noexcept
{
    return canvasArea - panel.getPosition();
}

/** A visual-state value as a panel may use it: a value that is not finite (a NaN would stay in
    every follower it reaches) reads as the field's value before the first block. */
inline float finiteOr (float value, float initial) noexcept
{
    return std::isfinite (value) ? value : initial;
}

/** Each RGB channel v turned into 255 - (255 - v) / k (k above 1 lightens); alpha kept. */
juce::Colour lightenedBy (juce::Colour colour, float k);

/** Each RGB channel v divided by k (k above 1 darkens); alpha kept. */
juce::Colour darkenedBy (juce::Colour colour, float k);

/** A panel's captions over its controls: each text in the tertiary colour and the micro role,
    left-aligned in its area (panel coordinates). */
void drawCaptions (juce::Graphics& g, std::initializer_list<std::pair<const char*, juce::Rectangle<int>>> captions);

/** A readout of the stereo and pitch panels: the text over a dark hairline with a faint light
    below it, in the ember colour while the value is active. */
void drawUnderlinedReadout (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool active);

/** A readout of the output panel: the text in an inset display well, in the smaller micro
    role when the value role would not fit inside the well. */
void drawWellReadout (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour);

/** A value with exactly `decimals` decimals, a point as the decimal mark whatever the locale. */
juce::String fixedDecimals (double value, int decimals);

} // namespace brulator::ui
