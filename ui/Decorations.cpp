/*
 * Draws the recessed wells and focus rings that controls put around their own content, plus the
 * half-rounded outline used for light and dark rims. Shapes are layered from back to front, so the
 * order of fills and strokes decides what stays visible. Colours are read from the shared theme on
 * every call, and nothing is kept between calls.
 */
#include "ui/Decorations.h"

#include "ui/ThemeManager.h"

namespace brulator::ui
{

void drawInsetDisplay (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // An area without width or height paints nothing, so the gradient and paths below get a real
    // extent.
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto& colours = ThemeManager::getInstance().color;
    // The radius stops at half the height: 14 asked for on a 20 high area becomes 10, which gives
    // round ends.
    const auto r = juce::jmin (cornerRadius, h * 0.5f);
    const auto innerW = juce::jmax (w - 2.5f, 0.0f);
    const auto innerH = juce::jmax (h - 2.5f, 0.0f);
    // The inner shapes sit 1.25 inside the well, so their radius shrinks by the same amount to
    // keep the corners concentric.
    const auto innerR = juce::jmax (r - 1.25f, 0.0f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb8));
    g.fillRoundedRectangle (x - 0.75f, y + 0.5f, w + 1.5f, h + 1.5f, r + 0.75f);

    g.setColour (colours.controlWell);
    g.fillRoundedRectangle (x, y, w, h, r);

    juce::ColourGradient glass (colours.glassHover, x + w / 2, y + 1.25f,
                                colours.graphite900, x + w / 2, y + h - 1.25f, false);
    glass.addColour (0.42, colours.glass);
    g.setGradientFill (glass);
    g.fillRoundedRectangle (x + 1.25f, y + 1.25f, innerW, innerH, innerR);

    g.setColour (colours.edge.withMultipliedAlpha (0.42f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), r, 1.0f);

    g.setColour (colours.edgeTop.withMultipliedAlpha (0.3f));
    g.strokePath (halfRoundedRectangle (x + 1.75f, y + 1.75f, innerW - 1.0f, innerH - 1.0f, innerR, true),
                  juce::PathStrokeType (1.0f));

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xc7));
    g.strokePath (halfRoundedRectangle (x + 1.25f, y + 1.25f, innerW, innerH, innerR, false),
                  juce::PathStrokeType (1.0f));
}

juce::Path halfRoundedRectangle (float x, float y, float width, float height, float cornerRadius, bool upperCorners)
{
    juce::Path path;
    // The four flags run top left, top right, bottom left, bottom right. The path is a whole
    // closed outline, so stroking it also draws the square-cornered side.
    path.addRoundedRectangle (x, y, width, height, cornerRadius, cornerRadius,
                              upperCorners, upperCorners, ! upperCorners, ! upperCorners);
    return path;
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float amount)
{
    // Out-of-range amounts are clamped before scaling: -1 gives 0, and 2 gives the full strength
    // of 0.85.
    const auto k = amount < 0.0f ? 0.0f : juce::jmin (amount, 1.0f) * 0.85f;
    const auto ember = ThemeManager::getInstance().color.ember500;

    const juce::Rectangle<float> outer (area.getX() - 4.0f, area.getY() - 4.0f,
                                        juce::jmax (area.getWidth() + 8.0f, 0.0f),
                                        juce::jmax (area.getHeight() + 8.0f, 0.0f));
    const auto left = outer.getX(), top = outer.getY(), right = outer.getRight(), bottom = outer.getBottom();

    g.setColour (ember.withMultipliedAlpha (k * 0.5f));
    // The radius follows the shorter side: a 56 x 32 area grows to 64 x 40, which gives 10.
    g.drawRoundedRectangle (outer, juce::jmin (outer.getWidth(), outer.getHeight()) * 0.25f, 1.0f);

    g.setColour (ember.withMultipliedAlpha (k));
    const juce::Rectangle<float> brackets[] {
        { left, top, 6, 2 },           { left, top, 2, 6 },
        { right - 6, top, 6, 2 },      { right - 2, top, 2, 6 },
        { left, bottom - 2, 6, 2 },    { left, bottom - 6, 2, 6 },
        { right - 6, bottom - 2, 6, 2 }, { right - 2, bottom - 6, 2, 6 },
    };

    for (const auto& bracket : brackets)
        g.fillRect (bracket);
}

} // namespace brulator::ui
