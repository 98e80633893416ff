#include "ui/GlassPanel.h"

#include "ui/AssetCache.h"
#include "ui/Decorations.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    // Room the cached shadow image leaves around the panel on every side.
    constexpr int shadowMargin = 72;
} // namespace

GlassPanel::GlassPanel (AnimationManager& manager)
    : AnimatedComponent (manager)
{
    setInterceptsMouseClicks (false, true);
}

GlassPanel::~GlassPanel() = default;

void GlassPanel::setTitle (const juce::String& newTitle)
{
    if (newTitle == title)
        return;

    title = newTitle;
    titleWidth = trackedTextWidth (title, TypeRole::module);
    repaint();
}

void GlassPanel::resized()
{
    if (title.isNotEmpty())
        titleWidth = trackedTextWidth (title, TypeRole::module);
}

void GlassPanel::mouseEnter (const juce::MouseEvent&)
{
    if (hoverEnabled)
        hover.retarget (1.0f, ThemeManager::getInstance().motion.hover, &ease::outQuart);
}

void GlassPanel::mouseExit (const juce::MouseEvent&)
{
    hover.retarget (0.0f, ThemeManager::getInstance().motion.hover, &ease::outQuart);
}

bool GlassPanel::animationTick (double dt)
{
    const auto hoverMoved = hover.advance (dt);
    const auto& theme = ThemeManager::getInstance();

    if (theme.reduceMotion)
    {
        breathAccumulator = 0.0;
        return hoverMoved;
    }

    breathAccumulator += dt;

    if (breathAccumulator < breathStep)
        return hoverMoved;

    const auto whole = std::floor (breathAccumulator / breathStep) * breathStep;
    breathAccumulator -= whole;

    const auto phase = breathPhase + whole / theme.breathingPeriod;
    breathPhase = phase - std::floor (phase);
    glowAlpha = (float) (0.17 + 0.03 * std::cos (juce::MathConstants<double>::twoPi * breathPhase));
    glowDrift = (float) std::sin (juce::MathConstants<double>::twoPi * breathPhase);
    return true;
}

void GlassPanel::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    const auto& colours = theme.color;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto hv = hover.current;
    const auto r = theme.radius.panel;
    const auto lift = 2.0f * hv;

    {
        const juce::Graphics::ScopedSaveState saved (g);
        const auto shadow = AssetCache::getInstance().panelShadow (getWidth(), getHeight(), r);
        const auto shift = (int) (-2.0f * hv);   // whole pixels, toward zero
        g.setOpacity (0.85f - 0.15f * hv);
        g.drawImageAt (shadow, -shadowMargin, -shadowMargin + shift);
    }

    {
        const juce::Graphics::ScopedSaveState saved (g);
        const auto base = hv > 0.5f ? colours.glassHover : colours.glass;
        juce::ColourGradient body (base.brighter (0.06f * hv), 0.0f, -lift, base.darker (0.1f), w, h - lift, false);
        body.addColour (0.55, base);
        g.setGradientFill (body);
        g.fillRoundedRectangle (0.0f, -lift, w, h, r);
    }

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (0, (int) std::floor (-lift),
                                                                      (int) std::ceil (w), (int) std::ceil (h - lift)));
        const auto cx = theme.meta.lightSource.x * w + glowDrift;
        const auto cy = theme.meta.lightSource.y * h - lift;
        g.setGradientFill (juce::ColourGradient (colours.edgeTop.withMultipliedAlpha (0.55f * glowAlpha), cx, cy,
                                                 juce::Colours::transparentBlack, cx + 0.55f * w, cy, true));
        g.fillEllipse (cx - 0.55f * w, cy - 0.35f * h, 1.1f * w, 0.7f * h);
    }

    const auto edgeWidth = juce::jmax (w - 1.0f, 0.0f);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        const auto e = 0.13f + 0.05f * hv;
        juce::ColourGradient edge (colours.edgeTop.withMultipliedAlpha (2.0f * e), w * 0.5f, 0.5f - lift,
                                   colours.edge.withMultipliedAlpha (0.5f * e), w * 0.5f, 0.5f - lift + juce::jmax (h - 1.0f, 0.0f), false);
        edge.addColour (0.35, colours.edge.withMultipliedAlpha (e));
        g.setGradientFill (edge);
        g.drawRoundedRectangle (0.5f, 0.5f - lift, edgeWidth, juce::jmax (h - 1.0f, 0.0f), r, 1.0f);
    }

    {
        const juce::Graphics::ScopedSaveState saved (g);
        const auto top = 0.5f - lift;
        g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (0, (int) std::floor (top), getWidth(),
                                                                      (int) std::ceil (top + juce::jmax (r, 0.0f))));
        g.setColour (colours.edgeTop.withMultipliedAlpha ((0.6f + 0.4f * hv) * glowAlpha));
        g.strokePath (halfRoundedRectangle (0.5f, top, edgeWidth, 2.0f * r, r, true), juce::PathStrokeType (1.0f));
    }

    if (title.isNotEmpty())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        const juce::Rectangle<float> row (24.0f, 24.0f - lift, juce::jmax (w - 48.0f, 0.0f),
                                          juce::jmin (juce::jmax (h - 48.0f, 0.0f), 24.0f));
        g.setColour (colours.textSecondary);
        drawTrackedText (g, title, row, TypeRole::module, juce::Justification::centredLeft);

        const auto hairlineStart = 24.0f + titleWidth + 16.0f;

        if (hairlineStart < row.getRight())
        {
            g.setColour (colours.edge.withMultipliedAlpha (0.5f));
            g.fillRect (juce::Rectangle<float> (hairlineStart, row.getY() + row.getHeight() * 0.5f,
                                                row.getRight() - hairlineStart, 1.0f));
        }
    }
}

std::unique_ptr<juce::AccessibilityHandler> GlassPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

} // namespace brulator::ui
