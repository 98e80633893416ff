/*
 * Draws a rotary dial for one parameter row and routes pointer, wheel and key events to a
 * DialInput, which edits the parameter through the binding. The binding's callback ends in
 * parameterChanged, which refreshes the text, aims the value tween at the new value and asks for a
 * repaint. animationTick advances the tweens, and paint reads their current values with the layout
 * from geometry(). During a drag, a second component on the enclosing editor shows the value,
 * using the same layout and text. The binding must exist before the input, which keeps working on
 * it.
 */
#include "ui/BrulatorKnob.h"

#include "dsp/ApproximatelyEqual.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"
#include "ui/ValueReadout.h"

#include <cmath>
#include <limits>

namespace brulator::ui
{

namespace
{
    // Pixels taken from the height before the dial's square is sized, so the caption does not
    // shrink with the dial.
    constexpr float captionHeight = 34.0f;
    constexpr double focusSeconds = 0.12;

    // Alpha runs from 0 to 255, so 158 is about 62 % opaque. The cast selects the 8-bit overload
    // of withAlpha; a plain int would be ambiguous between that one and the 0 to 1 float overload.
    juce::Colour black (int alpha)
    {
        return juce::Colours::black.withAlpha ((juce::uint8) alpha);
    }

    // Degrees clockwise from 12 o'clock of normalised value t on the 264-degree sweep.
    float sweepRadians (float t)
    {
        // t = 0 gives -132 degrees, 0.5 gives 0 (straight up) and 1 gives +132, which leaves a
        // 96-degree gap at the bottom.
        return juce::degreesToRadians (264.0f * t - 132.0f);
    }

    // Takes a diameter, while arc() below takes a radius.
    juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
    {
        return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    }

    // Outlines are 1 px lines on the shape shrunk by half a pixel on each side.
    void outlineEllipse (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawEllipse (area.reduced (0.5f), 1.0f);
    }

    // Angles are clockwise from 12 o'clock, as sweepRadians returns them, and may run backwards.
    juce::Path arc (juce::Point<float> centre, float radius, float fromRadians, float toRadians)
    {
        juce::Path path;
        // The last argument starts a new sub-path; without it a line from the path's origin to the
        // arc would be stroked too.
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromRadians, toRadians, true);
        return path;
    }

    // The rounded caps reach half the thickness past both ends of the arc.
    juce::PathStrokeType roundStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    // The graphics state faded by the disabled amount for as long as it lives.
    struct DisabledFade
    {
        // Opacity falls from 1 to 0.24 as disabled goes from 0 to 1; 0.5 gives 0.62. At 0 no layer
        // is opened, which spares an enabled knob the cost of one.
        DisabledFade (juce::Graphics& graphics, float disabled) : g (graphics), active (disabled > 0.0f)
        {
            if (active)
                g.beginTransparencyLayer (juce::jlimit (0.0f, 1.0f, 1.0f - 0.76f * disabled));
        }

        // Each layer begun must be ended on the same graphics context, so the constructor's
        // decision is kept in a const member and reused here.
        ~DisabledFade()
        {
            if (active)
                g.endTransparencyLayer();
        }

        juce::Graphics& g;
        const bool active;
    };
} // namespace

//==============================================================================
// The drag readout sits above the dial, outside the knob's own bounds, where the knob's parents
// would clip it. It is drawn by this small overlay on the enclosing editor instead, through the
// same transform that maps the knob onto the editor, so it keeps its look at any scale.
class BrulatorKnob::DragReadout : public juce::Component
{
public:
    explicit DragReadout (BrulatorKnob& owner) : knob (owner)
    {
        // The overlay must stay out of the way of the pointer, the focus order and screen readers;
        // the knob itself serves all three.
        setInterceptsMouseClicks (false, false);
        setWantsKeyboardFocus (false);
        setAccessible (false);
    }

    // Attaches the overlay to its host, then works out the transform and bounds afresh. It runs at
    // the start of a drag and on each parameter change during it, since a longer text can need a
    // wider area.
    void place()
    {
        auto* host = hostFor (knob);

        if (host == nullptr)
        {
            setVisible (false);
            return;
        }

        if (getParentComponent() != host)
            host->addAndMakeVisible (this);

        // Three mapped points fix an affine transform. If the knob's (0, 0), (1, 0) and (0, 1)
        // land on (30, 40), (32, 40) and (30, 42), the result is a scale of 2 with a shift of (30,
        // 40).
        const auto origin = host->getLocalPoint (&knob, juce::Point<float>());
        const auto xAxis = host->getLocalPoint (&knob, juce::Point<float> (1.0f, 0.0f));
        const auto yAxis = host->getLocalPoint (&knob, juce::Point<float> (0.0f, 1.0f));
        knobToHost = juce::AffineTransform::fromTargetPoints (origin.x, origin.y, xAxis.x, xAxis.y, yAxis.x, yAxis.y);

        // Component bounds are whole pixels, so the area is rounded outwards and no edge of the
        // drawing is cut.
        setBounds (knob.readoutArea (knob.geometry()).transformedBy (knobToHost).getSmallestIntegerContainer());
        setVisible (true);
        // New text of the same width leaves the bounds unchanged, and then setBounds alone would
        // not redraw it.
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        // Maps knob coordinates to the host and then to this overlay, so paintReadout can draw as
        // if it were inside the knob. The shift uses the rounded bounds, which keeps the
        // fractional part of the position in the drawing.
        g.addTransform (knobToHost.translated ((float) -getX(), (float) -getY()));
        knob.paintReadout (g);
    }

private:
    // The plug-in editor the knob lives in, else its top-level component; none for a knob
    // without parents, which has nowhere to show anything outside itself.
    static juce::Component* hostFor (BrulatorKnob& knob)
    {
        if (auto* editor = knob.findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;

        auto* top = knob.getTopLevelComponent();
        return top != &knob ? top : nullptr;
    }

    BrulatorKnob& knob;
    // Set by place() and read by paint(), so both agree on where the knob was when the overlay was
    // last placed.
    juce::AffineTransform knobToHost;
};

//==============================================================================
BrulatorKnob::BrulatorKnob (UIContext& contextToUse, int rowToBind, Size sizeOption)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      row (rowToBind),
      size (sizeOption)
{
    label = ParameterBinding::displayNameOf (row).toUpperCase();

    // The binding reports the current value while it is still being built; that first report
    // is taken up below, once the binding can be asked about its parameter.
    binding = std::make_unique<ParameterBinding> (*context, row, [this] (float) {
        if (binding != nullptr)
            parameterChanged();
    });
    parameterChanged();

    // The input keeps a reference to the binding, so it is created after it. The binding is also
    // declared first in the class and therefore outlives the input on destruction.
    input = std::make_unique<DialInput> (*this, *context, *binding, DialInput::Settings());
    // Asked on each pointer event, so a later change of the enabled state applies without setting
    // the hook again.
    input->takesPointerEdits = [this] { return takesMouseEdits(); };
    input->onValueChange = [this] {
        if (onValueChange != nullptr)
            onValueChange();
    };
    input->onDragStart = [this] { dragStarted(); };
    input->onDrag = [this] (const juce::MouseEvent& local) { dragged (local); };
    input->onDragEnd = [this] { dragEnded(); };

    // parameterChanged has just started an animation towards the value. Setting all three fields
    // and stopping the tween makes the knob appear at its value instead of sweeping there.
    value.start = value.current = value.target = binding->getNormalisedValue();
    value.active = false;

    setWantsKeyboardFocus (true);
}

// Defined here because DragReadout is only complete in this file, and its unique_ptr needs the
// full type to delete it.
BrulatorKnob::~BrulatorKnob() = default;

void BrulatorKnob::setEnabledState (bool enabled)
{
    if (enabled == enabledState)
        return;

    // paint reads this flag directly for the arc and pointer colours, so they switch at once while
    // the opacity follows the tween.
    enabledState = enabled;
    disabledAmount.retarget (enabled ? 0.0f : 1.0f, ThemeManager::getInstance().motion.settle, &ease::outQuart);
    updateClickInterception();
    repaint();
}

void BrulatorKnob::setBipolar (bool shouldBeBipolar)
{
    if (bipolar == shouldBeBipolar)
        return;

    bipolar = shouldBeBipolar;
    repaint();
}

void BrulatorKnob::setFaceInset (float inset)
{
    if (approximatelyEqual (faceInset, inset))
        return;

    faceInset = inset;
    repaint();
}

// Only the handling of clicks changes, not the look, so no repaint is needed.
void BrulatorKnob::setEditableWhenDisabled (bool editable)
{
    editableWhenDisabled = editable;
    updateClickInterception();
}

bool BrulatorKnob::takesMouseEdits() const
{
    return enabledState || editableWhenDisabled;
}

// Must run after a change to either flag that takesMouseEdits reads. With interception off, the
// pointer's events go to whatever lies behind the knob.
void BrulatorKnob::updateClickInterception()
{
    setInterceptsMouseClicks (takesMouseEdits(), takesMouseEdits());
}

void BrulatorKnob::parameterChanged()
{
    auto* parameter = getParameter();
    // The text changes at once while the dial eases to the value. It has to be set before
    // updateReadout, which measures it to size the overlay.
    valueText = parameter != nullptr ? ValueReadout::formatParameter (row, *parameter) : juce::String();
    value.retarget (binding->getNormalisedValue(), ThemeManager::getInstance().motion.instant, &ease::outQuad);
    updateReadout();
    repaint();
}

// Worked example with the caption on, 100 x 134 px and an inset of 2: side is min(100, 134 - 34) =
// 100, the centre is (50, 50), box is 96, x0 and y0 are 2 and u is 1.
BrulatorKnob::Geometry BrulatorKnob::geometry() const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // Bounds lower than the caption would give a negative side, so it stops at zero.
    const auto side = juce::jmax (0.0f, showCaption ? juce::jmin (width, height - captionHeight)
                                                    : juce::jmin (width, height));

    Geometry geo;
    geo.cx = width / 2.0f;
    // With a caption the square sits at the top of the bounds; without one it is centred in the
    // height.
    geo.cy = showCaption ? side / 2.0f : height / 2.0f;
    geo.box = juce::jmax (side - 2.0f * faceInset, 0.0f);
    geo.x0 = geo.cx - side / 2.0f + faceInset;
    geo.y0 = geo.cy - side / 2.0f + faceInset;
    // Becomes 0 when the inset uses up the square; paint then skips the dial.
    geo.u = geo.box / 96.0f;
    return geo;
}

//==============================================================================
void BrulatorKnob::mouseEnter (const juce::MouseEvent&)
{
    if (takesMouseEdits())
        hover.retarget (1.0f, ThemeManager::getInstance().motion.hover, &ease::outQuart);
}

void BrulatorKnob::mouseExit (const juce::MouseEvent&)
{
    // Not tied to takesMouseEdits, so a knob disabled under the pointer still loses its hover
    // look.
    hover.retarget (0.0f, ThemeManager::getInstance().motion.hover, &ease::outQuart);
    tilt = {};
}

void BrulatorKnob::mouseDown (const juce::MouseEvent& e)
{
    focusOrigin.pressed();
    // A click on a knob that already has keyboard focus brings no new focusGained, so a visible
    // ring has to be faded out here.
    focus.retarget (0.0f, focusSeconds, &ease::outQuart);
    input->mouseDown (e);
}

// Called by the input once it has accepted a press as a drag, so a popup click that went to the
// host's menu shows no readout.
void BrulatorKnob::dragStarted()
{
    press.retarget (1.0f, ThemeManager::getInstance().motion.press, &ease::outQuart);
    readout = std::make_unique<DragReadout> (*this);
    // Needs the readout created above; without one this call does nothing.
    updateReadout();
    repaint();
}

void BrulatorKnob::mouseDrag (const juce::MouseEvent& e)
{
    input->mouseDrag (e);
}

void BrulatorKnob::dragged (const juce::MouseEvent& local)
{
    // The face's light leans toward the pointer.
    const auto geo = geometry();
    // The light moves by 8 % of the pointer's distance from the dial's centre, at most 3 px on
    // each axis: 25 px to the right gives 2, and anything beyond 37.5 px gives 3.
    const auto newTilt = (local.position - juce::Point<float> (geo.cx, geo.cy)) * 0.08f;
    tilt = { juce::jlimit (-3.0f, 3.0f, newTilt.x), juce::jlimit (-3.0f, 3.0f, newTilt.y) };
    repaint();
}

void BrulatorKnob::mouseUp (const juce::MouseEvent& e)
{
    input->mouseUp (e);
}

void BrulatorKnob::dragEnded()
{
    press.retarget (0.0f, ThemeManager::getInstance().motion.press, &ease::outQuart);
    tilt = {};
    // Destroying the overlay also removes it from the editor.
    readout.reset();
    repaint();
}

void BrulatorKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    input->mouseDoubleClick (e);
}

void BrulatorKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    input->mouseWheelMove (e, wheel);
}

bool BrulatorKnob::keyPressed (const juce::KeyPress& key)
{
    return input->keyPressed (key);
}

void BrulatorKnob::focusGained (FocusChangeType cause)
{
    // The ring is the keyboard's: focus that a click brought shows none.
    focus.retarget (focusOrigin.focusArrived (cause) ? 1.0f : 0.0f, focusSeconds, &ease::outQuart);
}

void BrulatorKnob::focusLost (FocusChangeType)
{
    focus.retarget (0.0f, focusSeconds, &ease::outQuart);
}

bool BrulatorKnob::animationTick (double dt)
{
    auto moved = false;

    for (auto* tween : { &hover, &press, &focus, &disabledAmount, &value })
        moved = tween->advance (dt) || moved;

    // The overlay is a child of the editor, not of the knob, so repainting the knob does not reach
    // it, yet it fades with the knob's disabled amount.
    if (moved && readout != nullptr)
        readout->repaint();

    return moved;
}

std::unique_ptr<juce::AccessibilityHandler> BrulatorKnob::createAccessibilityHandler()
{
    struct Handler : juce::AccessibilityHandler
    {
        explicit Handler (BrulatorKnob& owner)
            : juce::AccessibilityHandler (owner, juce::AccessibilityRole::slider, {},
                                          { std::make_unique<DialInput::AccessibleValue> (
                                              *owner.input,
                                              [&owner] {
                                                  // Formats the parameter's present value instead of
                                                  // reading the stored valueText.
                                                  auto* parameter = owner.getParameter();
                                                  return parameter != nullptr ? ValueReadout::formatParameter (owner.row, *parameter)
                                                                              : juce::String();
                                              },
                                              [&owner] (const juce::String& text) {
                                                  auto* parameter = owner.getParameter();
                                                  // NaN stands for "no value";
                                                  // DialInput::setNormalised ignores it, so nothing is
                                                  // edited.
                                                  return parameter != nullptr ? parameter->getValueForText (text)
                                                                              : std::numeric_limits<float>::quiet_NaN();
                                              }) }),
              knob (owner)
        {
        }

        // Owners that clear the label still leave the knob named after its parameter.
        juce::String getTitle() const override
        {
            return knob.label.isNotEmpty() ? knob.label : knob.binding->getDisplayName();
        }

        BrulatorKnob& knob;
    };

    return std::make_unique<Handler> (*this);
}

//==============================================================================
juce::Rectangle<float> BrulatorKnob::readoutArea (const Geometry& geo) const
{
    const auto u = geo.u;
    // The box is 58 by 20 cells and centred 10 cells above the dial's box, so its lower edge
    // touches y0. With y0 = 2 and u = 1 it spans -18 to 2, mostly above the knob. paintReadout
    // builds the same rectangle, and the two must stay equal or the overlay would cut its own
    // drawing.
    const auto box = juce::Rectangle<float> (58.0f * u, 20.0f * u).withCentre ({ geo.cx, geo.y0 - 10.0f * u });

    // The text is centred on the box but not clipped to it.
    const auto font = ThemeManager::getInstance().font (TypeRole::value);
    const auto text = juce::Rectangle<float> (trackedTextWidth (valueText, TypeRole::value),
                                              font.getAscent() + font.getDescent())
                          .withCentre (box.getCentre());

    // The margin leaves room for antialiased edges.
    return box.getUnion (text).expanded (2.0f);
}

void BrulatorKnob::updateReadout()
{
    if (readout != nullptr)
        readout->place();
}

void BrulatorKnob::paintReadout (juce::Graphics& g) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto geo = geometry();
    const auto u = geo.u;
    const auto box = juce::Rectangle<float> (58.0f * u, 20.0f * u).withCentre ({ geo.cx, geo.y0 - 10.0f * u });
    // The overlay lies outside the knob's own paint, so it has to apply the same fade itself.
    const DisabledFade fade (g, disabledAmount.current);

    g.setColour (colours.controlWell);
    g.fillRoundedRectangle (box, 5.0f * u);
    g.setColour (colours.bakeliteLift.withMultipliedAlpha (0.28f));
    g.drawRoundedRectangle (box.reduced (0.5f), 5.0f * u, 1.0f);
    g.setColour (colours.textPrimary);
    drawTrackedText (g, valueText, box, TypeRole::value, juce::Justification::centred);
}

void BrulatorKnob::paint (juce::Graphics& g)
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto geo = geometry();
    const auto u = geo.u;
    const auto h = hover.current, p = press.current, f = focus.current, v = value.current;
    // Keeps the arc's end and the pointer within the sweep, whatever the tween holds.
    const auto shown = juce::jlimit (0.0f, 1.0f, v);
    const juce::Point<float> centre (geo.cx, geo.cy);
    // Converts cells of the 96-cell grid to pixels; at (48, 48) is the dial's centre.
    const auto at = [&] (float x, float y) { return juce::Point<float> (geo.x0 + x * u, geo.y0 + y * u); };

    // Lives until paint returns, so the caption fades along with the dial.
    const DisabledFade fade (g, disabledAmount.current);

    if (geo.box > 0.0f)
    {
        // The 1 px minimum takes over once the box is smaller than 32 px.
        const auto stroke = juce::jmax (3.0f * u, 1.0f);
        const auto lit = [&] (juce::Colour enabledColour) { return enabledState ? enabledColour : colours.disabled; };

        // Drop shadow and body well.
        g.setColour (black (158));
        // This circle is 88 cells wide and centred 2 cells below the dial's centre, so behind the
        // 86-cell well it shows mostly along the lower edge.
        g.fillEllipse (juce::Rectangle<float> (at (4, 6), at (92, 94)));

        const juce::Rectangle<float> well (at (5, 5), at (91, 91));
        // Radial, centred 5 cells above the middle with a radius of 43 cells. The stop at 0.72
        // keeps the colour flat for about 31 cells, so it darkens only near the rim.
        juce::ColourGradient wellGradient (colours.controlWell, at (48, 43), colours.canvas, at (48, 86), true);
        wellGradient.addColour (0.72, colours.controlWell);
        g.setGradientFill (wellGradient);
        g.fillEllipse (well);
        outlineEllipse (g, well, black (173));

        g.setColour (colours.bakeliteLift.withMultipliedAlpha (0.22f));
        // A highlight from just past 6 o'clock, up the left side, to the upper left; the face
        // below gets one over the same angles.
        g.strokePath (arc (centre, 43.0f * u, juce::degreesToRadians (205.0f), juce::degreesToRadians (320.0f)),
                      juce::PathStrokeType (1.0f));

        // Track, its shadow and the value arc with its end dot.
        const auto track = arc (centre, 44.0f * u, sweepRadians (0.0f), sweepRadians (1.0f));
        g.setColour (black (115));
        // The same path shifted down by one cell; the track drawn next covers all but its lower
        // edge.
        g.strokePath (track, roundStroke (stroke), juce::AffineTransform::translation (0.0f, u));
        g.setColour (colours.bakeliteDeep);
        g.strokePath (track, roundStroke (stroke));

        // A bipolar arc grows from 12 o'clock to either side: v = 0.25 draws from 0 to -66
        // degrees.
        const auto origin = bipolar ? 0.5f : 0.0f;

        // At the origin both the arc and its end dot are left out; the rounded caps would
        // otherwise show as a blob for a value of nothing.
        if (std::abs (v - origin) > 0.0005f)
        {
            g.setColour (enabledState ? colours.ember500.withAlpha (0.92f + 0.08f * juce::jmax (p, h))
                                      : colours.disabled);
            g.strokePath (arc (centre, 44.0f * u, sweepRadians (origin), sweepRadians (shown)), roundStroke (stroke));
            g.setColour (lit (colours.ember300));
            g.fillEllipse (circle (centre.getPointOnCircumference (44.0f * u, sweepRadians (shown)), 4.0f * u));
        }

        // The cap lifts with hover and sinks with the press.
        const juce::Point<float> cap (geo.cx, geo.cy + (2.0f * p - h) * u);
        g.setColour (black (p > 0.5f ? 184 : 158));
        // While the knob is not pressed, the offset of h + 3 cancels the cap's lift: the shadow
        // stays 3 cells below the dial's centre and only the cap appears to rise. Past half a
        // press it closes up to one cell.
        g.fillEllipse (circle (cap.translated (0.0f, (p > 0.5f ? 1.0f : h + 3.0f) * u), 78.0f * u));

        const auto capBody = circle (cap, 76.0f * u);
        juce::ColourGradient capGradient (colours.steel.withMultipliedSaturation (0.12f).withMultipliedBrightness (0.88f),
                                          capBody.getTopLeft(), colours.bakeliteDeep, capBody.getBottomRight(), false);
        capGradient.addColour (0.24, colours.bakeliteLift.withMultipliedBrightness (0.72f + 0.08f * h));
        capGradient.addColour (0.63, colours.bakeliteBase);
        g.setGradientFill (capGradient);
        g.fillEllipse (capBody);
        outlineEllipse (g, capBody, black (219));

        const auto gripThickness = juce::jmax (0.85f * u, 0.65f);

        for (int i = 0; i < 48; ++i)
        {
            const auto angle = juce::degreesToRadians (7.5f * (float) i);
            // The 48 ridges are 7.5 degrees apart. Numbers 25 to 43 cover 187.5 to 322.5 degrees,
            // the left side, and are drawn light; the others are dark.
            g.setColour (i >= 25 && i <= 43 ? colours.edgeTop.withMultipliedAlpha (0.24f) : black (107));
            g.drawLine ({ cap.getPointOnCircumference (34.3f * u, angle), cap.getPointOnCircumference (37.1f * u, angle) },
                        gripThickness);
        }

        g.setColour (black (214));
        // The next disc is two cells smaller, which leaves this one visible as a dark ring one
        // cell wide.
        g.fillEllipse (circle (cap, 64.0f * u));
        g.setColour (colours.steel.withMultipliedSaturation (0.12f).withMultipliedBrightness (0.82f));
        g.fillEllipse (circle (cap, 62.0f * u));

        // Face, lit from a point that leans with the drag.
        const auto face = circle (cap, 56.0f * u);
        // The light rests 30 % across and 22 % down the face. tilt is in pixels and does not grow
        // with the dial.
        const juce::Point<float> light (face.getX() + 0.3f * face.getWidth() + tilt.x,
                                        face.getY() + 0.22f * face.getHeight() + tilt.y);
        juce::ColourGradient faceGradient (colours.graphite700.brighter (0.05f + 0.06f * h), light,
                                           colours.graphite900, face.getBottomRight(), true);
        faceGradient.addColour (0.52, colours.bakeliteBase);
        g.setGradientFill (faceGradient);
        g.fillEllipse (face);
        outlineEllipse (g, face, black (219));
        g.setColour (colours.edgeTop.withMultipliedAlpha (0.26f + 0.1f * h));
        g.strokePath (arc (cap, 26.5f * u, juce::degreesToRadians (205.0f), juce::degreesToRadians (320.0f)),
                      juce::PathStrokeType (1.0f));

        const auto hub = circle (cap, 8.0f * u);
        g.setColour (black (173));
        g.fillEllipse (hub);
        outlineEllipse (g, hub, colours.edgeTop.withMultipliedAlpha (0.2f));

        // Pointer and tip.
        const auto angle = sweepRadians (shown);
        const auto tip = cap.getPointOnCircumference (23.0f * u, angle);
        g.setColour (lit (colours.ember500));
        g.drawLine ({ cap.getPointOnCircumference (8.0f * u, angle), tip }, stroke);
        // The tip grows from 1.9 to 2.4 cells during a drag or past half hover, and its radius
        // never falls below 1 px.
        const auto tipRadius = juce::jmax ((isDragging() || h > 0.5f ? 2.4f : 1.9f) * u, 1.0f);
        g.setColour (lit (colours.ember300));
        g.fillEllipse (circle (tip, 2.0f * tipRadius));

        if (f > 0.0f)
        {
            g.setColour (colours.ember500.withAlpha (juce::jlimit (0.0f, 1.0f, 0.82f * f)));
            g.drawEllipse (circle (centre, 92.0f * u), juce::jmax (2.0f * u, 1.0f));
            // Four ticks at 12, 3, 6 and 9 o'clock are centred on the edges of the dial's box, so
            // half of each lies outside it.
            g.fillRect (juce::Rectangle<float> (2.0f * u, 6.0f * u).withCentre (centre.translated (0.0f, -48.0f * u)));
            g.fillRect (juce::Rectangle<float> (6.0f * u, 2.0f * u).withCentre (centre.translated (48.0f * u, 0.0f)));
            g.fillRect (juce::Rectangle<float> (2.0f * u, 6.0f * u).withCentre (centre.translated (0.0f, 48.0f * u)));
            g.fillRect (juce::Rectangle<float> (6.0f * u, 2.0f * u).withCentre (centre.translated (-48.0f * u, 0.0f)));
        }
    }

    if (showCaption)
    {
        const auto width = (float) getWidth();
        // Continues the example from geometry(): the text starts at 2 + 96 + 2 = 100, which leaves
        // 34 px, 16 for the value and 18 for the label.
        const auto top = faceInset + geo.box + 2.0f;
        const auto rest = juce::jmax ((float) getHeight() - top, 0.0f);

        // Too little height drops text instead of squeezing it: under 14 px nothing is drawn, and
        // the label also needs 12 px left below the value.
        if (rest >= 14.0f)
        {
            const auto valueHeight = juce::jmin (rest, 16.0f);
            g.setColour (colours.textPrimary);
            drawTrackedText (g, valueText, { 0.0f, top, width, valueHeight }, TypeRole::value,
                             juce::Justification::centred);

            if (rest - valueHeight >= 12.0f)
            {
                g.setColour (h > 0.5f ? colours.textPrimary : colours.textSecondary);
                drawTrackedText (g, label, { 0.0f, top + valueHeight, width, rest - valueHeight }, TypeRole::control,
                                 juce::Justification::centred);
            }
        }
    }
}

} // namespace brulator::ui
