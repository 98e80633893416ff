/*
 * Lays out the pitch controls, paints their captions and readouts, and dims the dependent controls
 * while the pitch is off. Parameter changes drive it: one attachment asks for a repaint when the
 * blend moves, the other feeds pitchChanged(), which updates the active flag and the alphas.
 * Painting reads the current values from the knobs' parameters instead of storing copies. The
 * constructor sends both initial updates, so flag and alphas match the parameters from the start.
 */
#include "panels/ShapeStrip.h"

#include "panels/PanelDrawing.h"
#include "ui/KeptComponentImage.h"
#include "ui/Layout.h"
#include "ui/TrackedText.h"
#include "ui/ValueReadout.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    juce::Rectangle<int> local (juce::Rectangle<int> canvasArea) { return inPanel (canvasArea, layout::shapeStrip); }

    // Below -12 st the shifter slows down instead of transposing further: half speed at -12,
    // standing still at -24.
    float playbackSpeed (float semitones)
    {
        // At -18 st the quotient is 0.5 and the speed 0.25. The jmin holds the speed at 0 below
        // -24 st, where it would otherwise turn negative.
        return 0.5f * (1.0f - juce::jmin (1.0f, (-12.0f - semitones) / 12.0f));
    }
} // namespace

ShapeStrip::ShapeStrip (UIContext& contextToUse, const VisualState&)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      pitchKnob (contextToUse, params::rowPitch, BrulatorKnob::Size::regular),
      modeChoice (contextToUse, params::rowPitchMode, ChoiceStrip::Style::Dropdown),
      blendKnob (contextToUse, params::rowPitchBlend, BrulatorKnob::Size::regular)
{
    // The strip paints its own captions in paintCaptions(), so the knobs' built-in ones are turned
    // off.
    for (auto* knob : { &pitchKnob, &blendKnob })
    {
        knob->showCaption = false;
        knob->label.clear();
    }

    pitchKnob.setBipolar (true);

    addAndMakeVisible (pitchKnob);
    addAndMakeVisible (modeChoice);
    addAndMakeVisible (blendKnob);
    KeptComponentImage::keepChildrenOf (*this, *context);

    if (auto* blend = context->state.getParameter (params::paramTable[(size_t) params::rowPitchBlend].id))
    {
        // The callback ignores the value it is given, because paintReadouts() asks the parameter
        // itself.
        attachments.push_back (std::make_unique<juce::ParameterAttachment> (*blend, [this] (float) { repaint(); }));
        attachments.back()->sendInitialUpdate();
    }

    pitchKnob.setTooltip ("Transposes the signal before it is bruled, an octave either way. Centre is off.");
    modeChoice.setTooltip ("How the audio is stretched. Tight keeps attacks, Wide holds sustained notes still, "
                           "Tape drifts, Grit lets the grain through.");
    blendKnob.setTooltip ("How much of the shifted signal to keep. At anything but full you are stacking the "
                          "interval against the original.");

    if (auto* pitch = context->state.getParameter (params::paramTable[(size_t) params::rowPitch].id))
    {
        blendKnob.setEditableWhenDisabled (true);
        pitchAttachment = std::make_unique<juce::ParameterAttachment> (*pitch, [this] (float v) { pitchChanged (v); });
        pitchAttachment->sendInitialUpdate();
    }
}

ShapeStrip::~ShapeStrip()
{
    // The callbacks capture this and reach the child controls. Releasing the attachments here,
    // before the members are destroyed, keeps that valid whatever order the members are declared
    // in.
    pitchAttachment.reset();

    while (! attachments.empty())
        attachments.pop_back();
}

juce::String ShapeStrip::pitchText (float p)
{
    if (std::abs (p) < offBelow)
        return "OFF";

    if (p < -12.0f)
    {
        const auto speed = playbackSpeed (p);

        // This holds from about -23.88 st down, where the percentage would round to 0.
        if (speed <= 0.005f)
            return "STOP";

        return juce::String ((int) std::nearbyint ((double) speed * 100.0)) + "% SPD";
    }

    // The plus sign is added by hand; a minus sign comes with the number, as in "-3.5 st".
    return (p > 0.0f ? "+" : "") + fixedDecimals ((double) p, 1) + " st";
}

void ShapeStrip::pitchChanged (float semitones)
{
    // The same limit as in pitchText(), so the dimming and the "OFF" text switch at the same
    // pitch.
    pitchActive = std::abs (semitones) >= offBelow;
    const auto alpha = pitchActive ? 1.0f : dimmedAlpha;

    // Component::setAlpha keeps the alpha as an 8-bit transparency and repaints only on a change.
    blendKnob.setAlpha (alpha);
    modeChoice.setAlpha (alpha);
    // The alphas affect the two child controls, while the readouts belong to the strip and need a
    // repaint of their own.
    repaint();
}

void ShapeStrip::resized()
{
    pitchKnob.setBounds (local (layout::shape::pitchKnob));
    modeChoice.setBounds (local (layout::shape::modeField));
    blendKnob.setBounds (local (layout::shape::blendKnob));
}

void ShapeStrip::paint (juce::Graphics& g)
{
    paintCaptions (g);
    paintReadouts (g);
}

void ShapeStrip::paintCaptions (juce::Graphics& g) const
{
    drawCaptions (g, { { "PITCH", local (layout::shape::pitchLabel) },
                       { "STRETCH", local (layout::shape::modeLabel) },
                       { "BLEND", local (layout::shape::blendLabel) } });
}

void ShapeStrip::paintReadouts (juce::Graphics& g) const
{
    // Without a pitch parameter nothing is shifted, so the blend reads as inactive too.
    const auto active = pitchAttachment != nullptr && pitchActive;

    // getValue() is normalised to 0..1, so it is turned back into semitones before pitchText()
    // sees it. A knob without a parameter gets no readout.
    if (auto* pitch = pitchKnob.getParameter())
        drawUnderlinedReadout (g, pitchText (pitch->convertFrom0to1 (pitch->getValue())), local (layout::shape::pitchReadout), active);

    if (auto* blend = blendKnob.getParameter())
        drawUnderlinedReadout (g, ValueReadout::formatParameter (params::rowPitchBlend, *blend),
                               local (layout::shape::blendReadout), active);
}

} // namespace brulator::ui
