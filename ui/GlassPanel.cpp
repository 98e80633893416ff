/*
 * Draws a raised panel that lifts under the mouse and carries a slowly pulsing light.
 * animationTick advances the hover tween and the breathing values; paint turns the current state
 * into one Frame and hands it to the layer painters, back to front. Shadow and body do not depend
 * on the breathing, so once the hover has settled they come from a KeptImage through drawKeptBase,
 * and while it moves they are painted directly. The layer painters change nothing in the panel and
 * follow the same lift, the shadow in whole pixels.
 */
#include "ui/GlassPanel.h"

#include "ui/AssetCache.h"
#include "ui/Decorations.h"
#include "ui/PixelGrid.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <cmath>
#include <cstring>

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
    // Measured once here because paintTitle needs the width in every frame to place the hairline.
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
    // Does not ask hoverEnabled, so a panel whose hover is switched off while lifted still sinks
    // back.
    hover.retarget (0.0f, ThemeManager::getInstance().motion.hover, &ease::outQuart);
}

bool GlassPanel::animationTick (double dt)
{
    const auto hoverMoved = hover.advance (dt);
    const auto& theme = ThemeManager::getInstance();

    if (theme.reduceMotion)
    {
        // Drops the time gathered but leaves phase, alpha and drift alone: the light stands still
        // and later goes on from the same place.
        breathAccumulator = 0.0;
        return hoverMoved;
    }

    breathAccumulator += dt;

    if (breathAccumulator < breathStep)
        return hoverMoved;

    // Takes whole steps and keeps the rest for later ticks: of 0.2 s gathered, two steps of 1/12 s
    // are used and about 0.033 s stay, so no time is lost.
    const auto whole = std::floor (breathAccumulator / breathStep) * breathStep;
    breathAccumulator -= whole;

    const auto phase = breathPhase + whole / theme.breathingPeriod;
    // Wraps the phase into one period. The alpha then swings between 0.14 and 0.20 and the drift
    // between -1 and 1 px, a quarter period apart.
    breathPhase = phase - std::floor (phase);
    glowAlpha = (float) (0.17 + 0.03 * std::cos (juce::MathConstants<double>::twoPi * breathPhase));
    glowDrift = (float) std::sin (juce::MathConstants<double>::twoPi * breathPhase);
    return true;
}

GlassPanel::Frame GlassPanel::makeFrame() const
{
    Frame f;
    f.w = (float) getWidth();
    f.h = (float) getHeight();
    f.hover = hover.current;
    f.radius = ThemeManager::getInstance().radius.panel;
    f.lift = 2.0f * f.hover;
    return f;
}

void GlassPanel::paint (juce::Graphics& g)
{
    const auto frame = makeFrame();

    // While the hover moves, the base changes in every frame: keeping it would only add a copy.
    if (approximatelyEqual (hover.current, hover.target))
    {
        drawKeptBase (g, frame);
    }
    else
    {
        paintShadow (g, frame);
        paintBody (g, frame);
    }

    paintGlow (g, frame);
    paintEdge (g, frame);
    paintTopLight (g, frame);
    paintTitle (g, frame);
}

//==============================================================================
bool GlassPanel::BaseInputs::operator== (const BaseInputs& other) const noexcept
{
    // Bit for bit, so that the key is made again for any value its text could tell apart.
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    // With plain ==, 0 and -0 would count as the same, and a NaN would never match itself, so the
    // key would be built again in every paint.
    return width == other.width && height == other.height && same (hover, other.hover) && same (radius, other.radius)
        && glass == other.glass && glassHover == other.glassHover;
}

// The image can be shared with other panels, so the key has to name each value paintShadow and
// paintBody read; a new one must go into BaseInputs, its comparison and the key text. The lift is
// covered by the hover it comes from.
void GlassPanel::drawKeptBase (juce::Graphics& g, const Frame& frame)
{
    const auto& colours = ThemeManager::getInstance().color;
    const BaseInputs inputs { getWidth(), getHeight(), frame.hover, frame.radius, colours.glass.getARGB(),
                              colours.glassHover.getARGB() };

    // Made again only when an input changes, not in every step of the breathing light.
    if (baseKey.isEmpty() || ! (inputs == baseInputs))
    {
        // Exact values: the same inputs give the same floats, and any other value paints otherwise.
        baseKey = "glass/" + juce::String (inputs.width) + "x" + juce::String (inputs.height) + "/"
                  + juce::String (inputs.hover, 7) + "/" + juce::String (inputs.radius, 7) + "/"
                  + juce::String::toHexString ((juce::int64) inputs.glass) + "/"
                  + juce::String::toHexString ((juce::int64) inputs.glassHover);
        baseInputs = inputs;
    }

    // Everything the shadow and the lifted body can reach.
    const juce::Rectangle<float> extent ((float) -shadowMargin, (float) -shadowMargin - 2.0f,
                                         frame.w + 2.0f * (float) shadowMargin, frame.h + 2.0f * (float) shadowMargin + 2.0f);

    // For a 300 x 200 panel the extent runs from -72 to 372 across and from -74 to 272 down; the
    // extra 2 px on top are room for the lift. If the pixels are already held, the painter does
    // not run.
    keptBase.keep (baseKey, extent, PixelGrid::of (*this, g), [this, &frame] (juce::Graphics& kept)
    {
        paintShadow (kept, frame);
        paintBody (kept, frame);
    });

    keptBase.draw (g);
}

//==============================================================================
void GlassPanel::paintShadow (juce::Graphics& g, const Frame& frame) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    const auto shadow = AssetCache::getInstance().panelShadow (getWidth(), getHeight(), frame.radius);
    // At hover 0.75 the body is up 1.5 px but the shadow only 1 px.
    const auto shift = (int) (-2.0f * frame.hover);   // whole pixels, toward zero
    g.setOpacity (0.85f - 0.15f * frame.hover);
    g.drawImageAt (shadow, -shadowMargin, -shadowMargin + shift);
}

void GlassPanel::paintBody (juce::Graphics& g, const Frame& frame) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    const auto& colours = ThemeManager::getInstance().color;
    const auto hv = frame.hover, lift = frame.lift;
    // The colour swaps in one step above hover 0.5, while the brightening at the top left grows
    // gradually.
    const auto base = hv > 0.5f ? colours.glassHover : colours.glass;
    juce::ColourGradient body (base.brighter (0.06f * hv), 0.0f, -lift, base.darker (0.1f), frame.w, frame.h - lift, false);
    body.addColour (0.55, base);
    g.setGradientFill (body);
    g.fillRoundedRectangle (0.0f, -lift, frame.w, frame.h, frame.radius);
}

void GlassPanel::paintGlow (juce::Graphics& g, const Frame& frame) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    const auto& theme = ThemeManager::getInstance();
    const auto w = frame.w, h = frame.h, lift = frame.lift;
    // Keeps the ellipse within the lifted panel's bounds, rounded outwards so that partly covered
    // rows keep their light: lift 1.5 and height 200 give -2 to 199.
    g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (0, (int) std::floor (-lift),
                                                                  (int) std::ceil (w), (int) std::ceil (h - lift)));
    const auto cx = theme.meta.lightSource.x * w + glowDrift;
    const auto cy = theme.meta.lightSource.y * h - lift;
    g.setGradientFill (juce::ColourGradient (theme.color.edgeTop.withMultipliedAlpha (0.55f * glowAlpha), cx, cy,
                                             juce::Colours::transparentBlack, cx + 0.55f * w, cy, true));
    g.fillEllipse (cx - 0.55f * w, cy - 0.35f * h, 1.1f * w, 0.7f * h);
}

void GlassPanel::paintEdge (juce::Graphics& g, const Frame& frame) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    const auto& colours = ThemeManager::getInstance().color;
    const auto w = frame.w, h = frame.h, lift = frame.lift;
    // The line fades from 2e at the top through e at 35 % to e / 2 at the bottom: 0.26, 0.13 and
    // 0.065 at rest.
    const auto e = 0.13f + 0.05f * frame.hover;
    juce::ColourGradient edge (colours.edgeTop.withMultipliedAlpha (2.0f * e), w * 0.5f, 0.5f - lift,
                               colours.edge.withMultipliedAlpha (0.5f * e), w * 0.5f, 0.5f - lift + juce::jmax (h - 1.0f, 0.0f), false);
    edge.addColour (0.35, colours.edge.withMultipliedAlpha (e));
    g.setGradientFill (edge);
    // The half-pixel inset lets a 1 px line fill one row instead of straddling two; jmax keeps
    // tiny panels from getting a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f - lift, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), frame.radius, 1.0f);
}

void GlassPanel::paintTopLight (juce::Graphics& g, const Frame& frame) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    const auto r = frame.radius;
    const auto top = 0.5f - frame.lift;
    g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (0, (int) std::floor (top), getWidth(),
                                                                  (int) std::ceil (top + juce::jmax (r, 0.0f))));
    // Scaled by glowAlpha, so this highlight breathes with the glow: at 0.17 it has 0.102 at rest
    // and 0.17 when lifted.
    g.setColour (ThemeManager::getInstance().color.edgeTop.withMultipliedAlpha ((0.6f + 0.4f * frame.hover) * glowAlpha));
    g.strokePath (halfRoundedRectangle (0.5f, top, juce::jmax (frame.w - 1.0f, 0.0f), 2.0f * r, r, true), juce::PathStrokeType (1.0f));
}

void GlassPanel::paintTitle (juce::Graphics& g, const Frame& frame) const
{
    if (title.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    const auto& colours = ThemeManager::getInstance().color;
    const juce::Rectangle<float> row (24.0f, 24.0f - frame.lift, juce::jmax (frame.w - 48.0f, 0.0f),
                                      juce::jmin (juce::jmax (frame.h - 48.0f, 0.0f), 24.0f));
    g.setColour (colours.textSecondary);
    drawTrackedText (g, title, row, TypeRole::module, juce::Justification::centredLeft);

    // In a 300 px panel, a title 80 px wide puts the hairline from 120 to 276; a title that leaves
    // no room gets none.
    const auto hairlineStart = 24.0f + titleWidth + 16.0f;

    if (hairlineStart < row.getRight())
    {
        g.setColour (colours.edge.withMultipliedAlpha (0.5f));
        g.fillRect (juce::Rectangle<float> (hairlineStart, row.getY() + row.getHeight() * 0.5f,
                                            row.getRight() - hairlineStart, 1.0f));
    }
}

std::unique_ptr<juce::AccessibilityHandler> GlassPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

} // namespace brulator::ui
