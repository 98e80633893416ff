/*
 * Draws two parameter readouts and a correlation bar that eases toward the measured value. Each
 * tick loads the correlation and its validity from the visual state, retargets two tweens and
 * advances them; painting reads only the tweens. Parameter changes take another route: their
 * attachments repaint the whole panel, because the readouts are drawn here and not by the knobs.
 * Bar geometry for both painting and repaint areas comes from meterFrame, so the two agree. The
 * narrow repaint region relies on what the last tick stored, so it has to be asked for after that
 * tick.
 */
#include "panels/StereoPanel.h"

#include "panels/PanelDrawing.h"
#include "ui/Decorations.h"
#include "ui/KeptComponentImage.h"
#include "ui/Layout.h"
#include "ui/TrackedText.h"
#include "ui/ValueReadout.h"

namespace brulator::ui
{

namespace
{
    juce::Rectangle<int> local (juce::Rectangle<int> canvasArea) { return inPanel (canvasArea, layout::panel::stereo); }

    juce::Rectangle<int> meterArea() { return local (layout::shape::correlationMeter); }
    juce::Rectangle<int> scaleArea() { return local (layout::shape::correlationScale); }

    float plainValue (const juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }
} // namespace

// Only the addresses of the context and the visual state are kept, so both must outlive the panel.
StereoPanel::StereoPanel (UIContext& contextToUse, const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead),
      widthKnob (contextToUse, params::rowWidth, BrulatorKnob::Size::regular),
      bassMonoKnob (contextToUse, params::rowBassMono, BrulatorKnob::Size::regular)
{
    shownCorrelation.start = shownCorrelation.current = shownCorrelation.target = 1.0f;

    for (auto* knob : { &widthKnob, &bassMonoKnob })
    {
        // The panel paints the captions itself in paintCaptions, so the knobs must not show their
        // own.
        knob->showCaption = false;
        knob->label.clear();
    }

    widthKnob.setBipolar (true);
    widthKnob.setTooltip ("Stereo width. Fully down is mono, centre is untouched, fully up doubles the sides.");
    bassMonoKnob.setTooltip ("Centres everything below this corner, so the low end cannot cancel when the mix is summed. "
                             "Fully down is off.");
    addAndMakeVisible (widthKnob);
    addAndMakeVisible (bassMonoKnob);
    KeptComponentImage::keepChildrenOf (*this, *context);

    // A row whose parameter the state does not know gets no attachment. The callback ignores the
    // value it is given, since paintReadouts fetches the current one.
    for (auto row : { params::rowWidth, params::rowBassMono })
        if (auto* parameter = context->state.getParameter (params::paramTable[(size_t) row].id))
            attachments.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { repaint(); }));
}

StereoPanel::~StereoPanel()
{
    // Each callback captures this, so the attachments go, newest first, while the rest of the
    // panel still exists.
    while (! attachments.empty())
        attachments.pop_back();
}

juce::String StereoPanel::bassMonoText (float hz, const juce::RangedAudioParameter& parameter)
{
    // Uses the same test as the active flag in paintReadouts, so text and highlight switch
    // together: 19.9 Hz reads OFF, 20 Hz shows the formatted value.
    return isBassMonoActive (hz) ? ValueReadout::formatParameter (params::rowBassMono, parameter) : juce::String ("OFF");
}

void StereoPanel::resized()
{
    widthKnob.setBounds (local (layout::shape::widthKnob));
    bassMonoKnob.setBounds (local (layout::shape::bassKnob));
}

bool StereoPanel::animationTick (double dt)
{
    const auto& theme = ThemeManager::getInstance();
    const auto settle = theme.motion.settle;

    // The finite check comes first because jlimit lets NaN through, and a NaN would spoil the
    // bar's geometry.
    shownCorrelation.retarget (juce::jlimit (-1.0f, 1.0f, finiteOr (visualState->correlation.load(), 1.0f)), settle, &ease::outQuart);
    shownValidity.retarget (visualState->correlationValid.load() ? 1.0f : 0.0f, settle, &ease::outQuart);

    // Must be taken before advance; otherwise a shrinking bar would leave its old end unpainted.
    correlationBefore = shownCorrelation.current;
    // Both tweens advance in statements of their own: joined directly with ||, a moving
    // correlation would keep the validity from advancing.
    const auto correlationMoved = shownCorrelation.advance (dt);
    const auto validityMoved = shownValidity.advance (dt);
    onlyBarMoved = correlationMoved && ! validityMoved;
    return correlationMoved || validityMoved;
}

juce::Rectangle<int> StereoPanel::animationRegion()
{
    return meterArea().getUnion (scaleArea()).expanded (2);
}

bool StereoPanel::animationRegions (juce::RectangleList<int>& regions)
{
    // A changing validity also alters the opacity of the centre mark and the scale, so the bar's
    // span alone would not be enough.
    if (! onlyBarMoved)
        return false;

    // Both spans start at the centre, so together they are one run; 2 px more on each side
    // hold the bar's smoothed ends.
    const auto span = barSpan (correlationBefore).getUnionWith (barSpan (shownCorrelation.current));
    const auto meter = meterArea();
    // Rounds outward to whole pixels. For a meter at x 10 and 104 wide, the centre is 62; going
    // from 0.5 to -0.25 joins 62..87 and 49.5..62, which gives 47..89 with the margin.
    regions.add (juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (span.getStart()) - 2, meter.getY() - 2,
                                                           (int) std::ceil (span.getEnd()) + 2, meter.getBottom() + 2));
    return true;
}

juce::Range<float> StereoPanel::barSpan (float correlation) const
{
    const auto frame = meterFrame (correlation);
    return correlation < 0.0f ? juce::Range<float> (frame.centreX - frame.halfLength, frame.centreX)
                              : juce::Range<float> (frame.centreX, frame.centreX + frame.halfLength);
}

void StereoPanel::paint (juce::Graphics& g)
{
    paintCaptions (g);
    paintReadouts (g);

    const auto frame = meterFrame (shownCorrelation.current);
    paintMeter (g, frame);
    paintCentreMark (g, frame);
    paintScale (g, frame);
}

StereoPanel::MeterFrame StereoPanel::meterFrame (float correlation) const
{
    MeterFrame frame;
    frame.correlation = correlation;
    frame.validity = juce::jlimit (0.0f, 1.0f, shownValidity.current);
    frame.centreX = (float) meterArea().getX() + (float) meterArea().getWidth() / 2.0f;
    // The 2 px taken off keep a full bar clear of the meter's ends, matching its inset at top and
    // bottom.
    frame.halfLength = juce::jlimit (0.0f, 1.0f, std::abs (frame.correlation)) * ((float) meterArea().getWidth() / 2.0f - 2.0f);
    return frame;
}

void StereoPanel::paintCaptions (juce::Graphics& g) const
{
    drawCaptions (g, { { "WIDTH", local (layout::shape::widthLabel) },
                       { "BASS MONO", local (layout::shape::bassLabel) },
                       { "CORRELATION", local (layout::shape::correlationLabel) } });
}

void StereoPanel::paintReadouts (juce::Graphics& g) const
{
    // A knob without a parameter simply gets no readout.
    if (auto* width = widthKnob.getParameter())
        drawUnderlinedReadout (g, ValueReadout::formatParameter (params::rowWidth, *width), local (layout::shape::widthReadout),
                               isWidthActive (plainValue (*width)));

    if (auto* bass = bassMonoKnob.getParameter())
    {
        const auto hz = plainValue (*bass);
        drawUnderlinedReadout (g, bassMonoText (hz, *bass), local (layout::shape::bassReadout), isBassMonoActive (hz));
    }
}

void StereoPanel::paintMeter (juce::Graphics& g, const MeterFrame& frame) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto m = meterArea().toFloat();
    drawInsetDisplay (g, m, 3.0f);

    // Leaves the empty display when the bar would be half a pixel or shorter, or all but faded
    // out.
    if (frame.halfLength <= 0.5f || frame.validity <= 0.01f)
        return;

    const auto negative = frame.correlation < 0.0f;
    const auto colour = negative ? colours.warning : colours.ember400;
    const auto left = negative ? frame.centreX - frame.halfLength : frame.centreX;
    const juce::Rectangle<float> bar (left, m.getY() + 2.0f, frame.halfLength, m.getHeight() - 4.0f);
    // withAlpha replaces the alpha, so the colour's own is multiplied in here.
    const auto alpha = frame.validity * colour.getFloatAlpha();

    g.setGradientFill (juce::ColourGradient (lightenedBy (colour, 1.18f).withAlpha (alpha), 0.0f, bar.getY(),
                                             darkenedBy (colour, 1.16f).withAlpha (alpha), 0.0f, bar.getBottom(), false));
    g.fillRoundedRectangle (bar, 2.0f);
}

void StereoPanel::paintCentreMark (juce::Graphics& g, const MeterFrame& frame) const
{
    const auto m = meterArea().toFloat();
    // Fades between 0.28 and 0.5 of the colour's alpha, so the mark stays when the bar is gone.
    g.setColour (ThemeManager::getInstance().color.steel.withMultipliedAlpha (0.28f + 0.22f * frame.validity));
    g.fillRect (juce::Rectangle<float> (frame.centreX - 0.5f, m.getY() + 1.0f, 1.0f, m.getHeight() - 2.0f));
}

void StereoPanel::paintScale (juce::Graphics& g, const MeterFrame& frame) const
{
    const auto s = scaleArea().toFloat();
    // The box for "0" is cut to fit should the scale be narrower than 32 px.
    const auto middle = juce::Rectangle<float> (32.0f, s.getHeight()).withCentre (s.getCentre()).constrainedWithin (s);

    g.setColour (ThemeManager::getInstance().color.textTertiary.withMultipliedAlpha (0.48f + 0.37f * frame.validity));
    drawTrackedText (g, "-1", s.withWidth (32.0f), TypeRole::micro, juce::Justification::centredLeft);
    drawTrackedText (g, "0", middle, TypeRole::micro, juce::Justification::centred);
    drawTrackedText (g, "+1", s.withTrimmedLeft (s.getWidth() - 32.0f), TypeRole::micro, juce::Justification::centredRight);
}

} // namespace brulator::ui
