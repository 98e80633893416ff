/*
 * Turns pointer, key and accessibility input into one click action and draws the button in either
 * look. A release inside the bounds and the Return key go through fire(); an accessibility press
 * takes a parallel path without the undo step, and both meet in flip(). A bound button only writes
 * its parameter there, and the on state comes back through the binding's callback into
 * applyActive(); a local toggle calls applyActive() directly. The input handlers set targets on
 * the tweens, animationTick() advances them, and the paint methods read their current values.
 */
#include "ui/GlassButton.h"

#include "ui/AssetCache.h"
#include "ui/Decorations.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

namespace brulator::ui
{

namespace
{
    // Fade time of the focus ring, in and out. The other tweens take their times from the theme.
    constexpr double focusSeconds = 0.12;
} // namespace

//==============================================================================
class GlassButton::AccessibilityHandler : public juce::AccessibilityHandler
{
public:
    // The press action holds the button by reference, so the handler must not outlive it. It calls
    // pressFromAccessibility() rather than fire(), which keeps the press from opening an undo
    // step.
    explicit AccessibilityHandler (GlassButton& buttonToWrap)
        : juce::AccessibilityHandler (buttonToWrap, juce::AccessibilityRole::button,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&buttonToWrap] { buttonToWrap.pressFromAccessibility(); })),
          button (buttonToWrap)
    {
    }

    // An icon-only button has no label, so its tooltip serves as the spoken name. With neither,
    // the title is empty.
    juce::String getTitle() const override
    {
        return button.label.isNotEmpty() ? button.label : button.getTooltip();
    }

    // A toggle tells the client whether it is on.
    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();

        if (button.toggleMode)
        {
            // Set while off as well, so that a client can tell an unchecked toggle from a plain
            // button.
            state = state.withCheckable();

            if (button.active)
                state = state.withChecked();
        }

        return state;
    }

private:
    GlassButton& button;
};

//==============================================================================
GlassButton::GlassButton (AnimationManager& manager)
    : AnimatedComponent (manager)
{
    // Return can only reach keyPressed() while the button holds the keyboard focus.
    setWantsKeyboardFocus (true);
}

GlassButton::GlassButton (UIContext& contextToUse, int rowToBind)
    : GlassButton (contextToUse.animationManager)
{
    context = &contextToUse;
    row = rowToBind;
    toggleMode = true;
    style = Style::Switch;

    setLabel (ParameterBinding::displayNameOf (row));

    // The parameter is the source of the on state: a plain value of 0.5 or more means on, anything
    // lower off.
    binding = std::make_unique<ParameterBinding> (contextToUse, row, [this] (float plainValue) {
        applyActive (plainValue >= 0.5f);
    });
}

GlassButton::~GlassButton() = default;

// Null both without a binding and when the binding has no parameter. Callers choose between
// parameter and local toggle by this result, not by whether a binding exists.
juce::RangedAudioParameter* GlassButton::getParameter() const noexcept
{
    return binding != nullptr ? binding->getParameter() : nullptr;
}

void GlassButton::setLabel (const juce::String& newLabel)
{
    if (newLabel == label)
        return;

    label = newLabel;
    // Kept so that paintSwitch() need not measure the text on each frame. The type role must match
    // the one the label is drawn with, or the label and the track no longer line up.
    labelWidth = trackedTextWidth (label, TypeRole::control);
    repaint();
}

void GlassButton::setStyle (Style newStyle)
{
    if (newStyle == style)
        return;

    style = newStyle;
    repaint();
}

// The two looks treat a single zero differently. With 40 x 0 the switch is 40 x 32, since each
// side has its own default, while the standard look needs both sides and falls back to full width
// x 36.
void GlassButton::setBodySize (int width, int height)
{
    if (width == bodyWidth && height == bodyHeight)
        return;

    bodyWidth = width;
    bodyHeight = height;
    repaint();
}

void GlassButton::setIcon (const juce::String& fileName)
{
    if (fileName == iconName)
        return;

    // Stored before loading, so a name that yields no icon is not tried again when it is set a
    // second time.
    iconName = fileName;
    loadedIcon.reset();
    icon.reset();

    int size = 0;

    if (const auto* data = AssetCache::getInstance().resource (fileName, size); data != nullptr && size > 0)
        if (const auto xml = juce::parseXML (juce::String::createStringFromData (data, size)))
            loadedIcon = juce::Drawable::createFromSVG (*xml);

    if (loadedIcon != nullptr)
        icon = loadedIcon->createCopy();

    // Marks that no colour has been applied yet, so the refresh below recolours the new copy even
    // if the text colour is the same as before.
    lastIconColour = juce::Colours::transparentBlack;
    refreshIconColour();
    repaint();
}

// Runs on each standard paint that has an icon, so the early return saves copying the drawable
// when the colour stands still. A non-null icon implies a non-null loadedIcon: setIcon() resets
// both together and makes the one from the other.
void GlassButton::refreshIconColour()
{
    const auto colour = textColour();

    if (icon == nullptr || colour == lastIconColour)
        return;

    lastIconColour = colour;

    // Always from the colours as loaded, so a colour once applied is never mistaken for one
    // of the icon's own.
    icon = loadedIcon->createCopy();
    // White and black both take the text colour, so an icon using the two comes out in a single
    // tint. Its other colours stay as loaded.
    icon->replaceColour (juce::Colours::white, colour);
    icon->replaceColour (juce::Colours::black, colour);
}

void GlassButton::applyActive (bool on)
{
    // Repeated reports of the same state stop here, so onToggle runs once per change.
    if (on == active)
        return;

    // Set before onToggle, so a callback that reads isActive() sees the new state, and one that
    // applies the same state again returns at once.
    active = on;
    activeAmount.retarget (on ? 1.0f : 0.0f, ThemeManager::getInstance().motion.settle, &ease::outQuart);
    lastIconColour = juce::Colours::transparentBlack;

    if (onToggle)
        onToggle (active);

    // JUCE gives no handler while the component has no native window, so the result has to be
    // tested.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

// When bound, the member active is left alone here. An on button writes 0.0, the binding reports a
// value below 0.5, and applyActive (false) does the rest.
void GlassButton::flip()
{
    if (getParameter() != nullptr)
        binding->setValueAsCompleteGesture (active ? 0.0f : 1.0f);
    else
        applyActive (! active);
}

void GlassButton::fire()
{
    // The context is set only in the constructor that also makes the binding, so this test guards
    // the dereference too. The step has to open before the flip for the edit to fall inside it.
    if (context != nullptr && row >= 0)
        binding->beginUndoTransaction();

    if (toggleMode)
        flip();

    // Comes after the flip, so for a local toggle isActive() already gives the new state.
    if (onClick)
        onClick();
}

// Repeats the flip and onClick of fire(), so a change to what a click does has to be made in both.
void GlassButton::pressFromAccessibility()
{
    if (toggleMode)
        flip();

    if (onClick)
        onClick();
}

//==============================================================================
void GlassButton::mouseEnter (const juce::MouseEvent&)
{
    hover.retarget (1.0f, ThemeManager::getInstance().motion.hover, &ease::outQuart);
}

void GlassButton::mouseExit (const juce::MouseEvent&)
{
    const auto& motion = ThemeManager::getInstance().motion;
    hover.retarget (0.0f, motion.hover, &ease::outQuart);
    // Leaving also lets go of the press, so the body cannot stay sunk without the pointer on it.
    press.retarget (0.0f, motion.press, &ease::outQuart);
}

void GlassButton::mouseDown (const juce::MouseEvent& e)
{
    focusOrigin.pressed();
    // A button that already has the focus gets no focusGained() from a click, so a ring left by
    // the keyboard is faded out here.
    focus.retarget (0.0f, focusSeconds, &ease::outQuart);

    // The menu is asked for only on a popup click with a parameter. If it shows, the press
    // animation is skipped; if not, the body sinks until the release, which does not click either.
    if (getParameter() != nullptr && ParameterBinding::isPopupClick (e.mods) && binding->showHostMenu (*this))
        return;

    press.retarget (1.0f, ThemeManager::getInstance().motion.press, &ease::outQuart);
}

void GlassButton::mouseUp (const juce::MouseEvent& e)
{
    // Comes before the popup test, so a body that sank without a menu rises again.
    press.retarget (0.0f, ThemeManager::getInstance().motion.press, &ease::outQuart);

    if (ParameterBinding::isPopupClick (e.mods))
        return;

    const auto at = e.getPosition();

    // Dragging off before the release cancels the click. The right and bottom edges are outside:
    // at a width of 100, x = 99 fires and x = 100 does not.
    if (at.x >= 0 && at.x < getWidth() && at.y >= 0 && at.y < getHeight())
        fire();
}

void GlassButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double popup click asks for the menu twice; it never resets.
    if (ParameterBinding::isPopupClick (e.mods))
        return;

    if (auto* parameter = getParameter())
    {
        // JUCE sends the double-click after the second release, so two ordinary clicks have
        // normally flipped the state twice by now. The reset comes last and decides the result,
        // and it opens no undo step itself.
        binding->setValueAsCompleteGesture (parameter->getDefaultValue() >= 0.5f ? 1.0f : 0.0f);
        return;
    }

    if (onDoubleClick)
        onDoubleClick();
}

bool GlassButton::keyPressed (const juce::KeyPress& key)
{
    // Returning false hands the key on, so Return with Shift, Ctrl, Alt or Cmd remains free for
    // shortcuts elsewhere.
    if (key.getKeyCode() != juce::KeyPress::returnKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    fire();
    return true;
}

void GlassButton::focusGained (FocusChangeType cause)
{
    // The ring is the keyboard's: focus that a click brought shows none.
    focus.retarget (focusOrigin.focusArrived (cause) ? 1.0f : 0.0f, focusSeconds, &ease::outQuart);
}

void GlassButton::focusLost (FocusChangeType)
{
    focus.retarget (0.0f, focusSeconds, &ease::outQuart);
}

bool GlassButton::animationTick (double dt)
{
    // Every tween moves on, whichever of them reports a change.
    const auto hoverMoved = hover.advance (dt);
    const auto pressMoved = press.advance (dt);
    const auto focusMoved = focus.advance (dt);
    const auto activeMoved = activeAmount.advance (dt);
    // Joining the advance calls themselves with || would stop at the first true one, and a running
    // hover fade would hold up the tweens after it.
    return hoverMoved || pressMoved || focusMoved || activeMoved;
}

std::unique_ptr<juce::AccessibilityHandler> GlassButton::createAccessibilityHandler()
{
    return std::make_unique<AccessibilityHandler> (*this);
}

//==============================================================================
juce::Colour GlassButton::accentColour() const
{
    const auto& colours = ThemeManager::getInstance().color;
    // Any value other than 1 gives the ember colour.
    return accent == 1 ? colours.purple : colours.ember500;
}

juce::Colour GlassButton::textColour() const
{
    const auto& colours = ThemeManager::getInstance().color;

    // Reads the state, not its tween, so text and icon change colour at once while the tint fades.
    // The on state outranks emphasis, and hover counts only when neither is set, so a hover fade
    // leaves an on or emphasised icon without recolouring.
    if (active)
        return accent == 1 ? colours.purple : colours.ember400;

    if (emphasis)
        return colours.textPrimary;

    return colours.textSecondary.brighter (0.07f * hover.current);
}

void GlassButton::paint (juce::Graphics& g)
{
    if (style == Style::Switch)
        paintSwitch (g);
    else
        paintStandard (g);
}

void GlassButton::paintSwitch (juce::Graphics& g)
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto hv = hover.current, p = press.current, f = focus.current, a = activeAmount.current;
    const auto accentA = accentColour();

    // Label, 8 px gap and track are centred as one group. At a width of 120 with a 40 px label,
    // gap is 48 and sw 56, so sx = (120 - 104) / 2 + 48 = 56 and the label starts at 8. When space
    // is short the track shrinks, down to 0, and the label keeps its width.
    const auto gap = label.isNotEmpty() ? labelWidth + 8.0f : 0.0f;
    const auto sw = juce::jmax (0.0f, juce::jmin (bodyWidth != 0 ? (float) bodyWidth : 56.0f, w - gap));
    const auto sh = juce::jmin (bodyHeight != 0 ? (float) bodyHeight : 32.0f, h);
    const auto sx = (w - (gap + sw)) * 0.5f + gap;
    const auto sy = h * 0.5f - sh * 0.5f;

    if (label.isNotEmpty())
    {
        // The label switches to the accent colour when the slide is half done, instead of
        // blending.
        g.setColour (a > 0.5f ? accentA.brighter (0.12f) : colours.textSecondary.brighter (0.07f * hv));
        drawTrackedText (g, label, { sx - 8.0f - labelWidth, 0.0f, labelWidth, h }, TypeRole::control,
                         juce::Justification::centredLeft);
    }

    if (a > 0.001f)
    {
        g.setColour (accentA.withAlpha (0.16f * a));
        g.fillRoundedRectangle (sx - 2.0f, sy - 2.0f, sw + 4.0f, sh + 4.0f, 5.0f);
    }

    const auto track = colours.graphite900.darker (0.18f).interpolatedWith (accentA.darker (0.36f), a);
    g.setGradientFill (juce::ColourGradient (track.brighter (0.16f * a), 0.0f, sy, track.darker (0.28f), 0.0f, sy + sh, false));
    g.fillRoundedRectangle (sx, sy, sw, sh, 3.0f);

    if (a > 0.001f)
    {
        g.setColour (colours.ember300.withMultipliedAlpha (0.13f + 0.17f * a));
        g.fillRoundedRectangle (sx + 2.0f, sy + 2.0f, juce::jmax (sw - 4.0f, 0.0f), juce::jmax (sh - 4.0f, 0.0f), 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
    g.strokePath (halfRoundedRectangle (sx + 0.75f, sy + 0.75f, juce::jmax (sw - 1.5f, 0.0f), juce::jmax (sh - 1.5f, 0.0f), 3.0f, true),
                  juce::PathStrokeType (1.0f));

    g.setColour (a <= 0.001f ? colours.edgeTop.withMultipliedAlpha (0.1f) : accentA.brighter (0.2f).withAlpha (0.3f + 0.45f * a));
    g.drawRoundedRectangle (sx + 0.5f, sy + 0.5f, sw - 1.0f, sh - 1.0f, 3.0f, 1.0f);

    // The thumb keeps 2 px from the track's edges. In a 56 x 32 track t is 28 and the travel 24,
    // so its left edge runs from sx + 2 to sx + 26 and its right edge ends at sx + 54. A press
    // lowers it by up to 1 px.
    const auto t = sh - 4.0f;
    const juce::Rectangle<float> thumb (sx + 2.0f + (sw - t - 4.0f) * a, sy + sh * 0.5f - t * 0.5f + p, t, t);
    const auto corner = t * 0.5f;

    // The shadow fades as the thumb goes down and is gone at full press.
    if (p < 1.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f * (1.0f - p)));
        g.fillRoundedRectangle (thumb.translated (0.0f, 1.5f), corner);
    }

    const auto thumbOff = colours.steel.withMultipliedSaturation (0.18f).darker (0.34f);
    const auto thumbOn = colours.ceramicFace.interpolatedWith (colours.ember300, 0.16f);
    const auto thumbColour = thumbOff.interpolatedWith (thumbOn, a);
    juce::ColourGradient thumbFill (thumbColour.withMultipliedBrightness (1.6f), 0.0f, thumb.getY(),
                                    thumbColour.withMultipliedBrightness (0.62f), 0.0f, thumb.getBottom(), false);
    thumbFill.addColour (0.5, thumbColour.withMultipliedBrightness (1.1f));
    g.setGradientFill (thumbFill);
    g.fillRoundedRectangle (thumb, corner);

    if (a > 0.001f)
    {
        g.setColour (accentA.withAlpha (0.28f + 0.45f * a));
        g.drawRoundedRectangle (thumb.expanded (0.5f), corner + 0.5f, 1.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.38f + 0.1f * hv));
    g.drawLine (thumb.getX() + 5.0f, thumb.getY() + 1.0f, thumb.getX() + t - 5.0f, thumb.getY() + 1.0f, 1.0f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 102));
    g.drawRoundedRectangle (thumb.reduced (0.5f), juce::jmax (corner - 0.5f, 0.0f), 1.0f);

    // The ring surrounds the track alone, not the label.
    if (f > 0.0f)
        drawFocusRing (g, { sx, sy, sw, sh }, f);
}

void GlassButton::paintStandard (juce::Graphics& g)
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto hv = hover.current, p = press.current, f = focus.current, a = activeAmount.current;
    const auto accentA = accentColour();

    const auto customBody = bodyWidth >= 1 && bodyHeight >= 1;
    const auto bw = customBody ? (float) bodyWidth : w;
    const auto bh = customBody ? (float) bodyHeight : 36.0f;
    const auto restX = (w - bw) * 0.5f, restY = (h - bh) * 0.5f;
    // The press moves the body down by up to 1 px. The resting position is kept apart because the
    // focus ring is drawn there and should not move with it.
    const auto bx = restX, by = restY + p;

    if (emphasis)
    {
        // The smallest margin between body and component limits the glow, so it is not cut off at
        // the edge. A 100 x 36 body at rest in 120 x 60 has margins of 10 and 12, so m0 is 10 and
        // the layers reach out 10, 7.5, 5 and 2.5 px. A full-width body has no margin and so no
        // glow.
        const auto m0 = juce::jmin (juce::jmin (bx, by), juce::jmin (w - (bx + bw), h - (by + bh)));

        if (m0 > 1.0f)
        {
            const auto q = 0.13f * (0.55f + 0.45f * hv);
            const auto m = m0 / 4.0f;
            // Widest and faintest first. The layers overlap, so the glow builds up towards the
            // body.
            const std::pair<float, float> layers[] { { 4.0f * m, q / 4.0f }, { 3.0f * m, q / 3.0f }, { 2.0f * m, q / 2.0f }, { m, q } };

            for (const auto& [e, alpha] : layers)
            {
                g.setColour (accentA.withAlpha (alpha));
                g.fillRoundedRectangle (bx - e, by - e, bw + 2.0f * e, bh + 2.0f * e, e + 3.0f);
            }
        }
    }

    if (p < 1.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.58f * (1.0f - p)));
        g.fillRoundedRectangle (bx - 0.75f, by + 1.0f, bw + 1.5f, bh + 1.5f, 3.75f);
    }

    g.setColour (colours.controlWell);
    g.fillRoundedRectangle (bx - 1.0f, by - 1.0f, bw + 2.0f, bh + 2.0f, 4.0f);

    g.setColour (colours.edge.withMultipliedAlpha (0.34f));
    g.drawRoundedRectangle (bx - 0.5f, by - 0.5f, bw + 1.0f, bh + 1.0f, 3.5f, 1.0f);

    const auto body = (quiet ? colours.graphite900 : colours.graphite700).brighter ((quiet ? 0.03f : 0.06f) * hv).darker (0.1f * p);
    juce::ColourGradient bodyFill (body.brighter (0.12f), 0.0f, by, body.darker (0.23f), 0.0f, by + bh, false);
    bodyFill.addColour (0.52, body);
    g.setGradientFill (bodyFill);
    g.fillRoundedRectangle (bx, by, bw, bh, 3.0f);

    if (a > 0.0f && ! quiet)
    {
        g.setColour (accentA.withAlpha (0.12f * a));
        g.fillRoundedRectangle (bx, by, bw, bh, 3.0f);
    }

    const auto sheenW = juce::jmax (bw - 1.5f, 0.0f), sheenH = juce::jmax (bh - 1.5f, 0.0f);
    // The two halves of the rim trade strength with the press: 0.30 and 0.06 at rest, 0.06 and
    // 0.30 when fully down. This makes the body look raised or sunk.
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.3f - 0.24f * p));
    g.strokePath (halfRoundedRectangle (bx + 0.75f, by + 0.75f, sheenW, sheenH, 3.0f, true), juce::PathStrokeType (1.5f));
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.06f + 0.24f * p));
    g.strokePath (halfRoundedRectangle (bx + 0.75f, by + 0.75f, sheenW, sheenH, 3.0f, false), juce::PathStrokeType (1.5f));

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 107));
    g.drawRoundedRectangle (bx + 0.25f, by + 0.25f, juce::jmax (bw - 0.5f, 0.0f), juce::jmax (bh - 0.5f, 0.0f), 3.0f, 1.0f);

    if (a > 0.0f && showIndicator)
    {
        const auto barHeight = 0.42f * bh;
        // The floor of 0.35 keeps the bar visible during the whole fade: it appears at that
        // strength and vanishes only when the tween reaches 0.
        g.setColour (accentA.withAlpha (juce::jmax (a, 0.35f)));
        g.fillRoundedRectangle (bx + 6.0f, by + (bh - barHeight) * 0.5f, 2.0f, barHeight, 1.0f);
    }

    const juce::Rectangle<float> content (bx + 16.0f, by, juce::jmax (bw - 32.0f, 0.0f), bh);
    auto labelArea = content;
    auto labelJustification = juce::Justification::centred;

    if (icon != nullptr)
    {
        // Hover and on state alter the text colour without touching the icon, so it is brought up
        // to date just before it is drawn.
        refreshIconColour();

        // An icon alone on a body too small for the content margins goes in the body's middle;
        // at the content's left it would sit against the right edge.
        const auto iconX = label.isEmpty() && content.getWidth() < 16.0f ? bx + (bw - 16.0f) * 0.5f : content.getX();
        icon->drawWithin (g, { iconX, content.getCentreY() - 8.0f, 16.0f, 16.0f }, juce::RectanglePlacement::centred, 1.0f);

        labelArea = content.withTrimmedLeft (16.0f);
        // The gap takes no more than what the icon left over, so a narrow body ends with an empty
        // label area. With room enough, the label starts 40 px from the body's left: 16 margin, 16
        // icon, 8 gap.
        labelArea.removeFromLeft (juce::jmin (8.0f, labelArea.getWidth()));
        labelJustification = juce::Justification::centredLeft;
    }

    if (label.isNotEmpty())
    {
        g.setColour (textColour());
        drawTrackedText (g, label, labelArea, TypeRole::control, labelJustification);
    }

    if (f > 0.0f)
        drawFocusRing (g, { restX, restY, bw, bh }, f);
}

} // namespace brulator::ui
