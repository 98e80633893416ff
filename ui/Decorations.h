#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brulator::ui
{

/** Paints the recessed display well behind readouts and strips, filling the area. */
void drawInsetDisplay (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

/** Paints the keyboard-focus ring around the area; amount fades it (0 invisible, 1 full). */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float amount);

/** The outline of a rectangle with only its upper (or only its lower) corners rounded. */
juce::Path halfRoundedRectangle (float x, float y, float width, float height, float cornerRadius, bool upperCorners);

} // namespace brulator::ui
