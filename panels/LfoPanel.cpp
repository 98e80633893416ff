/*
 * Lays out the LFO strip's controls and paints its captions, destination texts and a two-cycle
 * wave preview with a moving phase marker. Parameter attachments and toggle callbacks repaint the
 * panel when a setting changes. The marker instead follows the animation: animationTick polls the
 * phase from the visual state, and animationRegions names just the places the marker left and
 * reached. resized has to set waveBounds before there is a preview to paint or animate. wavePoints
 * and phasePoint share one mapping from phase to pixels, which keeps the marker on the curve.
 */
#include "panels/LfoPanel.h"

#include "dsp/ApproximatelyEqual.h"
#include "dsp/LfoShapes.h"
#include "panels/PanelDrawing.h"
#include "ui/KeptComponentImage.h"
#include "ui/Layout.h"
#include "ui/ParameterBinding.h"
#include "ui/TrackedText.h"
#include "ui/ValueReadout.h"

#include <cmath>
#include <limits>

namespace brulator::ui
{

namespace
{
    // Layout rectangles are given on the canvas, so each passes through here before it serves as a
    // child's bounds or a paint area.
    juce::Rectangle<int> local (juce::Rectangle<int> canvasArea) { return inPanel (canvasArea, layout::lfoStrip); }

    // The row must be a valid index into the parameter table; it is not checked here.
    const char* idOf (int row) { return params::paramTable[(size_t) row].id; }

    // Destination rows sit 97 px apart: caption and value text span 91 px, the switch and the
    // knob 44 px each.
    constexpr int destinationPitch = 97;
    // Vertically the destinations stack without overlap: captions from 222 to 234, switches and
    // knobs from 236 to 280, value texts from 280 to 294.
    constexpr int destinationTop = 236;

    // Column 1 starts at 16 + 97 = 113 and ends at 204, around its switch (114 to 158) and knob
    // (159 to 203).
    juce::Rectangle<float> destinationColumn (int i, int y, int height)
    {
        return { (float) (16 + destinationPitch * i), (float) y, 91.0f, (float) height };
    }

    // Two places of the phase marker at most this far apart are repainted as one rectangle.
    constexpr int markerGap = 4;

    // How far the wave swings from the centre line, as a fraction of the preview's height.
    constexpr float swing = 0.45f;

    // The largest phase below 1: where the shapes that jump at the wrap stand at a cycle's end.
    const float endOfCycle = std::nextafter (1.0f, 0.0f);

    // The phase must lie within one cycle, from 0 up to but not including 1; the cycle's index
    // goes in separately.
    float sampleOf (int shape, float phase, int cycle)
    {
        return dsp::lfo::shapeValue (shape, phase, cycle);
    }
} // namespace

LfoPanel::LfoPanel (UIContext& contextToUse, const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead),
      rateKnob (contextToUse, params::rowLfoRate, BrulatorKnob::Size::regular),
      rateHzKnob (contextToUse, params::rowLfoRateHz, BrulatorKnob::Size::regular),
      divisionKnob (contextToUse, params::rowLfoDiv, BrulatorKnob::Size::regular),
      rateChoice (contextToUse, params::rowLfoRate, ChoiceStrip::Style::Dropdown),
      divisionChoice (contextToUse, params::rowLfoDiv, ChoiceStrip::Style::Dropdown),
      shapeChoice (contextToUse, params::rowLfoShape, ChoiceStrip::Style::Dropdown),
      retriggerButton (contextToUse, params::rowLfoRetrig)
{
    // The panel paints the captions for these knobs itself, in paintCaptions, so their own are
    // turned off.
    for (auto* knob : { &rateKnob, &rateHzKnob, &divisionKnob })
    {
        knob->showCaption = false;
        knob->label.clear();
        addAndMakeVisible (*knob);
    }

    rateKnob.setTooltip ("Turn to step the sync rate.");
    rateHzKnob.setTooltip ("Turn to set the rate in Hz.");
    divisionKnob.setTooltip ("Turn to step straight, triplet, dotted or free.");

    addAndMakeVisible (rateChoice);
    addAndMakeVisible (divisionChoice);
    addAndMakeVisible (shapeChoice);
    addAndMakeVisible (retriggerButton);

    retriggerButton.setLabel ({});
    retriggerButton.setTooltip ("Retrigger: resets the phase when the transport starts.");
    retriggerButton.setBodySize (24, 14);
    // The "RETRIGGER" text is painted by the panel, not the button, and its colour follows the
    // switch.
    retriggerButton.onToggle = [this] (bool) { repaint(); };

    // The strip's callbacks keep this reference, so the context must outlive the panel.
    const auto& manager = context->parameterManager;
    // Each entry is worded for the current division and Hz rate, read when the text is asked for,
    // so neither needs the list to be rebuilt.
    rateChoice.itemText = [&manager] (int i) {
        return dsp::lfo::rateText ((params::LfoRateId) i, (params::LfoDivisionId) manager.getInt (params::rowLfoDiv),
                                   manager.get (params::rowLfoRateHz));
    };
    rateChoice.displayText = [&manager] {
        return dsp::lfo::shortRateText ((params::LfoRateId) manager.getInt (params::rowLfoRate),
                                        (params::LfoDivisionId) manager.getInt (params::rowLfoDiv),
                                        manager.get (params::rowLfoRateHz));
    };

    shapeChoice.setTooltip ("Waveform.");
    divisionChoice.setTooltip ("Straight, triplet or dotted timing, or free running in Hz.");
    divisionChoice.shortLabels = { "STR", "TRI", "DOT", "HZ" };

    // The division decides the rate strip's tooltip, so it is applied after every other setting
    // of the strip: a session that opens in Free shows the Hz tooltip from the start.
    auto& state = context->state;

    if (auto* division = state.getParameter (idOf (params::rowLfoDiv)))
    {
        divisionAttachment = std::make_unique<juce::ParameterAttachment> (*division, [this] (float v) { divisionChanged (v); });
        // Runs divisionChanged with the current value now, without waiting for a first change.
        // Both rate knobs were made visible above, and this hides one of them.
        divisionAttachment->sendInitialUpdate();
    }
    else
    {
        // Without the parameter no attachment calls back, yet the two rate knobs still have to be
        // reduced to one.
        divisionChanged ((float) manager.getInt (params::rowLfoDiv));
    }

    if (auto* rateHz = state.getParameter (idOf (params::rowLfoRateHz)))
    {
        // The rate field's text is built from the Hz value as well, so it has to be redrawn when
        // that moves.
        rateHzAttachment = std::make_unique<juce::ParameterAttachment> (*rateHz, [this] (float) { rateChoice.repaint(); });
        rateHzAttachment->sendInitialUpdate();
    }

    if (auto* shape = state.getParameter (idOf (params::rowLfoShape)))
    {
        // Nothing is rebuilt here: paintWave notices by itself that its outline belongs to another
        // shape.
        shapeAttachment = std::make_unique<juce::ParameterAttachment> (*shape, [this] (float) { repaint(); });
        shapeAttachment->sendInitialUpdate();
    }

    buildDestination (destinations[0], params::rowLfoFreqOn, params::rowLfoFreqDepth, "FREQ",
                      "Sweeps the boost. Two octaves either way at full depth.");
    buildDestination (destinations[1], params::rowLfoVolOn, params::rowLfoVolDepth, "VOLUME",
                      "Tremolo. Only ever cuts, never boosts above unity.");
    buildDestination (destinations[2], params::rowLfoPanOn, params::rowLfoPanDepth, "PAN",
                      "Constant-power auto-pan. Does nothing in mono.");
    buildDestination (destinations[3], params::rowLfoBruleOn, params::rowLfoBruleDepth, "BRULE",
                      "Swings the macro itself. The bird moves with it.");
    // Comes after every child has been added, the destinations' switches and knobs included.
    KeptComponentImage::keepChildrenOf (*this, *context);
}

LfoPanel::~LfoPanel() = default;

// The destination must be an element of the panel's own array: the depth callback set at the end
// keeps a reference to it long after this call.
void LfoPanel::buildDestination (Destination& d, int onRow, int depthRow, const juce::String& label, const juce::String& tooltip)
{
    d.label = label;
    d.depthRow = depthRow;
    d.onRow = onRow;

    d.toggle = std::make_unique<GlassButton> (*context, onRow);
    d.toggle->setLabel ({});
    d.toggle->setTooltip (tooltip);
    d.toggle->setStyle (GlassButton::Style::Switch);
    d.toggle->setBodySize (24, 14);
    // The destination's caption and value text are painted by the panel in colours that follow
    // this switch.
    d.toggle->onToggle = [this] (bool) { repaint(); };
    addAndMakeVisible (*d.toggle);

    d.depthKnob = std::make_unique<BrulatorKnob> (*context, depthRow, BrulatorKnob::Size::regular);
    d.depthKnob->showCaption = false;
    d.depthKnob->setTooltip (tooltip + " Depth.");
    d.depthKnob->setFaceInset (4.0f);
    // The knob is disabled while its destination is off, but must still turn then, so that
    // depthEdited gets to see the new amount.
    d.depthKnob->setEditableWhenDisabled (true);
    addAndMakeVisible (*d.depthKnob);

    auto& state = context->state;

    if (auto* depth = state.getParameter (idOf (depthRow)))
    {
        // The value under the knob is the panel's text, so automation of the depth has to repaint
        // the panel too.
        d.depthAttachment = std::make_unique<juce::ParameterAttachment> (*depth, [this] (float) { repaint(); });
        d.depthAttachment->sendInitialUpdate();
    }

    if (auto* on = state.getParameter (idOf (onRow)))
    {
        auto* knob = d.depthKnob.get();
        // The attachment hands over the plain parameter value, 0 or 1 for a switch, and 0.5 splits
        // the two. The initial update puts the knob in the right state from the start.
        d.onAttachment = std::make_unique<juce::ParameterAttachment> (*on, [knob] (float v) { knob->setEnabledState (v >= 0.5f); });
        d.onAttachment->sendInitialUpdate();
    }

    d.depthKnob->onValueChange = [this, &d] { depthEdited (d); };
}

void LfoPanel::divisionChanged (float division)
{
    // The value arrives as a float holding the division's index, hence the cast before the
    // comparison.
    free = (int) division == params::divisionFree;

    // The two knobs share the same bounds, so exactly one may be visible at a time.
    rateKnob.setVisible (! free);
    rateHzKnob.setVisible (free);
    // A rate in Hz is not picked from a list, so the menu is closed off while running free.
    rateChoice.menuEnabled = ! free;
    rateChoice.setTooltip (free ? "Rate in Hz. Turn the dial to set it." : "Cycle length, in bars or note divisions.");
    rateChoice.repaint();
}

void LfoPanel::depthEdited (Destination& d)
{
    auto& state = context->state;

    // The depth parameter goes first and its on switch second; a repaint follows only when the
    // call reports true.
    if (ParameterBinding::followAmount (state.getParameter (idOf (d.depthRow)), state.getParameter (idOf (d.onRow))))
        repaint();
}

bool LfoPanel::anyDestinationOn() const
{
    for (const auto& d : destinations)
        if (context->parameterManager.getBool (d.onRow))
            return true;

    return false;
}

int LfoPanel::currentShape() const
{
    return context->parameterManager.getInt (params::rowLfoShape);
}

void LfoPanel::resized()
{
    // Both rate knobs get one rectangle; divisionChanged decides which of them shows.
    rateKnob.setBounds (local (layout::lfo::rateKnob));
    rateHzKnob.setBounds (local (layout::lfo::rateKnob));
    divisionKnob.setBounds (local (layout::lfo::divisionKnob));
    rateChoice.setBounds (local (layout::lfo::rateField));
    divisionChoice.setBounds (local (layout::lfo::divisionField));
    shapeChoice.setBounds (local (layout::lfo::shape));
    retriggerButton.setBounds (local (layout::lfo::retrigger));

    for (int i = 0; i < numDestinations; ++i)
    {
        auto& d = destinations[(size_t) i];
        // Destination 2 gets its switch at x 17 + 194 = 211 and its knob at 256, which leaves 1 px
        // between them.
        d.toggle->setBounds (17 + destinationPitch * i, destinationTop, 44, 44);
        d.depthKnob->setBounds (62 + destinationPitch * i, destinationTop, 44, 44);
    }

    // The top 18 px of the badge hold the "LFO" title, and the rest is the preview. A changed size
    // also makes paintWave rebuild its outline.
    waveBounds = local (layout::lfo::badge).withTrimmedTop (18);
}

bool LfoPanel::animationTick (double)
{
    // The finite test has to come before the limit, which would pass NaN on into the marker's
    // coordinates.
    const auto phase = juce::jlimit (0.0f, 1.0f, finiteOr (visualState->lfoPhase.load(), 0.0f));

    // The comparison is with the phase last accepted, so steps too small to count add up until
    // they move the marker.
    if (approximatelyEqual (phase, lastPhase))
        return false;

    // The old phase is saved before it is replaced: animationRegions needs it to clear the marker
    // from where it stood.
    previousPhase = lastPhase;
    lastPhase = phase;
    return true;
}

bool LfoPanel::animationRegions (juce::RectangleList<int>& regions)
{
    // The wave itself changes only through the callbacks, which repaint the whole panel.
    if (waveBounds.isEmpty())
        return false;

    // Side by side or nearly, as a step usually leaves them, as one rectangle; apart (across
    // the wrap) as two, rather than the whole preview between them.
    const auto before = phaseMarkerArea (previousPhase), now = phaseMarkerArea (lastPhase);
    // In a preview 200 px wide, markers at x 50 and 53 cover 45 to 55 and 48 to 58; their union is
    // 13 px, within 10 + 10 + 4, and goes in as one. Phases 0.98 and 0.01 put them at x 98 and 1,
    // where the union would be 107 px, so they go in separately.
    const auto both = before.getUnion (now);

    if (both.getWidth() <= before.getWidth() + now.getWidth() + markerGap)
    {
        regions.add (both);
    }
    else
    {
        regions.add (before);
        regions.add (now);
    }

    return true;
}

// Shape 0 serves for any shape, as only x is used and x depends on the phase and the area alone.
juce::Rectangle<int> LfoPanel::phaseMarkerArea (float phase) const
{
    // The line spans the preview's height and the dot stays inside it; the dot is 6 px across,
    // and 2 px more on each side hold its smoothed edge.
    const auto x = phasePoint (0, phase, waveBounds.toFloat()).x;
    // Rounded outwards to whole pixels: a marker at x 50.3 covers 45 to 56. The 3 px are the
    // radius of the dot in paintPhaseMarker, and the two must change together.
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (x - 3.0f) - 2, waveBounds.getY() - 2,
                                                     (int) std::ceil (x + 3.0f) + 2, waveBounds.getBottom() + 2);
}

// Covers the whole preview, where animationRegions names only the marker's places.
juce::Rectangle<int> LfoPanel::animationRegion()
{
    const auto region = waveBounds.expanded (2);
    return region.withSize (juce::jmax (region.getWidth(), 0), juce::jmax (region.getHeight(), 0));
}

juce::Array<juce::Point<float>> LfoPanel::wavePoints (int shape, juce::Rectangle<float> area)
{
    juce::Array<juce::Point<float>> points;
    const auto w = area.getWidth(), h = area.getHeight();
    const auto cy = area.getY() + h / 2.0f;
    // About one segment per pixel. At least 2 keeps the division below valid in a preview narrower
    // than that.
    const auto n = juce::jmax (2, (int) w);
    points.ensureStorageAllocated (n + 1);

    for (int i = 0; i <= n; ++i)
    {
        const auto t = (float) i / (float) n;
        const auto position = 2.0f * t;

        // The last point closes the second cycle: it is not the start of a third one.
        const auto v = i == n ? sampleOf (shape, endOfCycle, 1)
                              : sampleOf (shape, position - std::floor (position), (int) std::floor (position));
        // Screen y grows downwards, hence the minus. In a preview 40 px high a value of 1 lies 18
        // px above the centre, which leaves 2 px for the stroke's thickness. Across 200 px, point
        // 150 has t 0.75 and position 1.5, so it samples phase 0.5 of cycle 1.
        points.add ({ area.getX() + w * t, cy - swing * h * v });
    }

    return points;
}

// The preview holds two cycles and the marker runs through the first, hence the division by 2: at
// phase 0.5 in 200 px it stands at x 50. The height must follow the same formula as wavePoints, or
// the dot leaves the curve.
juce::Point<float> LfoPanel::phasePoint (int shape, float phase, juce::Rectangle<float> area)
{
    // A phase of exactly 1, which animationTick lets through, is sampled as 0 although x already
    // stands at the middle of the preview.
    const auto v = sampleOf (shape, phase - std::floor (phase), 0);
    return { area.getX() + area.getWidth() * phase / 2.0f, area.getCentreY() - swing * area.getHeight() * v };
}

void LfoPanel::paint (juce::Graphics& g)
{
    paintCaptions (g);
    paintDestinationTexts (g);

    // Before the first layout, or in a strip too small for a preview, there is no area to map the
    // wave into.
    if (waveBounds.getWidth() > 0 && waveBounds.getHeight() > 0)
    {
        paintWave (g);
        // Drawn after the wave, so that the dot lies on top of the curve.
        paintPhaseMarker (g, currentShape());
    }
}

void LfoPanel::paintCaptions (juce::Graphics& g) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto left = juce::Justification::centredLeft;

    g.setColour (colours.ember500);
    drawTrackedText (g, "LFO", local (layout::lfo::badge).withHeight (18).toFloat(), TypeRole::module, left);

    drawCaptions (g, { { "RATE", local (layout::lfo::rateLabel) },
                       { "DIVISION", local (layout::lfo::divisionLabel) },
                       { "SHAPE", local (layout::lfo::shapeLabel) },
                       { "DESTINATIONS", local (layout::lfo::destinationsLabel) } });

    g.setColour (retriggerButton.isActive() ? colours.ember400 : colours.textTertiary);
    drawTrackedText (g, "RETRIGGER", local (layout::lfo::retrigLabel).toFloat(), TypeRole::micro, juce::Justification::centred);
}

void LfoPanel::paintDestinationTexts (juce::Graphics& g) const
{
    const auto& colours = ThemeManager::getInstance().color;

    for (int i = 0; i < numDestinations; ++i)
    {
        const auto& d = destinations[(size_t) i];
        const auto on = d.toggle->isActive();

        g.setColour (on ? colours.ember400 : colours.textTertiary);
        drawTrackedText (g, d.label, destinationColumn (i, 222, 12), TypeRole::micro, juce::Justification::centred);

        // Without a parameter there is no value to format, and the caption stands alone.
        if (auto* depth = d.depthKnob->getParameter())
        {
            g.setColour (on ? colours.ember400 : colours.textSecondary);
            drawTrackedText (g, ValueReadout::formatParameter (d.depthRow, *depth), destinationColumn (i, 280, 14),
                             TypeRole::micro, juce::Justification::centred);
        }
    }
}

void LfoPanel::paintWave (juce::Graphics& g)
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto area = waveBounds.toFloat();
    const auto shape = currentShape();

    g.setColour (colours.edge.withMultipliedAlpha (0.4f));
    g.fillRect (juce::Rectangle<float> (area.getX(), area.getCentreY(), area.getWidth(), 1.0f));

    // Each step of the marker paints this area again, so the costly stroking is kept and redone
    // only for another shape or size.
    if (shape != waveOutlineShape || waveBounds != waveOutlineBounds)
    {
        juce::Path wave;
        const auto points = wavePoints (shape, area);
        // A path stores three numbers for each point: a marker for its type, then x and y.
        wave.preallocateSpace (3 * points.size());
        wave.startNewSubPath (points.getFirst());

        for (int i = 1; i < points.size(); ++i)
            wave.lineTo (points.getReference (i));

        waveOutline.clear();
        // The stroke is kept as a filled outline that carries no colour, so switching a
        // destination on or off changes the wave's colour without a rebuild.
        juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (waveOutline, wave);
        waveOutlineShape = shape;
        waveOutlineBounds = waveBounds;
    }

    g.setColour (anyDestinationOn() ? colours.ember400 : colours.steel.withMultipliedAlpha (0.7f));
    g.fillPath (waveOutline);
}

void LfoPanel::paintPhaseMarker (juce::Graphics& g, int shape) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto area = waveBounds.toFloat();
    // Uses the phase that animationTick stored, not a fresh reading, so the marker lands inside
    // the region that was invalidated for it.
    const auto dot = phasePoint (shape, lastPhase, area);

    g.setColour (colours.ember300.withMultipliedAlpha (0.35f));
    // Half a pixel to each side centres the 1 px line on the dot.
    g.fillRect (juce::Rectangle<float> (dot.x - 0.5f, area.getY(), 1.0f, area.getHeight()));
    g.setColour (colours.ember300);
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dot));
}

} // namespace brulator::ui
