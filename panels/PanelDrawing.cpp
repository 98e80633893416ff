/*
 * Provides the drawing pieces that panels share: caption rows, two styles of value readout, colour
 * shading and number text. The functions keep no state between calls; colours come from the
 * ThemeManager or the caller, and the last one set stays set in the Graphics. A readout shrinks
 * its area to a box whose sides are held at zero or more, then centres the text in that box.
 */
#include "panels/PanelDrawing.h"

#include "ui/Decorations.h"
#include "ui/TrackedText.h"

#include <charconv>

namespace brulator::ui
{

namespace
{
    constexpr float wellTextMargin = 3.0f;
} // namespace

juce::Colour lightenedBy (juce::Colour colour, float k)
{
    // With k = 2 a channel of 55, which is 200 short of white, ends 100 short of it at 155. A k
    // below 1 can push the result under 0, so it is limited before the cast to uint8 could wrap
    // it.
    const auto up = [k] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f - (255.0f - (float) v) / k)); };
    return juce::Colour (up (colour.getRed()), up (colour.getGreen()), up (colour.getBlue()), colour.getAlpha());
}

juce::Colour darkenedBy (juce::Colour colour, float k)
{
    // With k = 2 a channel of 200 becomes 100. For k below 1 the quotient can pass 255, hence the
    // limit before the cast.
    const auto down = [k] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) v / k)); };
    return juce::Colour (down (colour.getRed()), down (colour.getGreen()), down (colour.getBlue()), colour.getAlpha());
}

void drawCaptions (juce::Graphics& g, std::initializer_list<std::pair<const char*, juce::Rectangle<int>>> captions)
{
    g.setColour (ThemeManager::getInstance().color.textTertiary);

    for (const auto& [caption, area] : captions)
        drawTrackedText (g, caption, area.toFloat(), TypeRole::micro, juce::Justification::centredLeft);
}

void drawUnderlinedReadout (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool active)
{
    const auto& colours = ThemeManager::getInstance().color;
    // A 60 by 40 area at the origin gives a box at (6, 9), 48 wide and 22 high, so the dark line
    // lies at y = 30 and the light one at y = 31.
    const juce::Rectangle<float> box ((float) area.getX() + 6.0f, (float) area.getY() + 9.0f,
                                      (float) juce::jmax (area.getWidth() - 12, 0), (float) juce::jmax (area.getHeight() - 18, 0));
    const auto bottom = box.getBottom();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 87));
    g.drawLine (box.getX(), bottom - 1.0f, box.getRight(), bottom - 1.0f, 1.0f);
    g.setColour (colours.edgeTop.withMultipliedAlpha (active ? 0.15f : 0.07f));
    g.drawLine (box.getX(), bottom, box.getRight(), bottom, 0.7f);

    g.setColour (active ? colours.ember400 : colours.textSecondary);
    drawTrackedText (g, text, box, TypeRole::value, juce::Justification::centred);
}

void drawWellReadout (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour)
{
    const juce::Rectangle<float> box ((float) area.getX() + 2.0f, (float) area.getY() + 8.0f,
                                      (float) juce::jmax (area.getWidth() - 4, 0), (float) juce::jmax (area.getHeight() - 16, 0));
    drawInsetDisplay (g, box, 5.0f);

    // The longest texts ("-18.0 dB" in the narrow output box) would run into the well's rim.
    const auto fits = trackedTextWidth (text, TypeRole::value) <= box.getWidth() - 2.0f * wellTextMargin;
    g.setColour (colour);
    drawTrackedText (g, text, box, fits ? TypeRole::value : TypeRole::micro, juce::Justification::centred);
}

juce::String fixedDecimals (double value, int decimals)
{
    // Fixed notation writes out each integer digit, so a huge value or many decimals can need more
    // than 64 characters. to_chars then reports an error and the caller gets an empty text.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals);

    if (result.ec != std::errc())
        return {};

    // to_chars writes no terminating zero, so the length comes from its end pointer.
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

} // namespace brulator::ui
