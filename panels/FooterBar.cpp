/*
 * Shows auto gain, output trim and a gain reduction meter, and repaints as little as it can. A
 * tick reads the visual state, moves meterLevel and meterPeak, and refreshes shownCorrection;
 * painting then works from those stored values and the two controls. The lamps are compared before
 * and after each tick, so a level that moves without changing a lamp costs no repaint.
 */
#include "panels/FooterBar.h"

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
    juce::Rectangle<int> local (juce::Rectangle<int> canvasArea) { return inPanel (canvasArea, layout::footerBar); }

    juce::Rectangle<int> lampsArea() { return local (layout::footer::grLamps); }

    // The meter's full scale. The captions in paintScale are fixed texts for these 24 dB, so the
    // two have to change together.
    constexpr float fullScaleDb = 24.0f;
    // Floor in seconds for the theme's meter times, so that a time of zero never becomes a
    // divisor.
    constexpr double shortestTime = 0.0001;
} // namespace

FooterBar::FooterBar (UIContext& contextToUse, const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead),
      autoGainSwitch (contextToUse, params::rowAutoGain),
      outputKnob (contextToUse, params::rowOutput, BrulatorKnob::Size::regular)
{
    // No label here and no caption on the knob below: paintCaptions draws both texts.
    autoGainSwitch.setLabel ({});
    autoGainSwitch.setTooltip ("Matches perceived loudness so more brule sounds better, not just louder.");
    // The text is updated at once rather than at the next tick. The whole panel repaints because
    // the caption and readout colours depend on the switch too.
    autoGainSwitch.onToggle = [this] (bool) {
        updateCorrection();
        repaint();
    };
    autoGainSwitch.setBodySize (34, 16);

    outputKnob.showCaption = false;
    outputKnob.setBipolar (true);
    outputKnob.setTooltip ("Final trim.");

    addAndMakeVisible (autoGainSwitch);
    addAndMakeVisible (outputKnob);
    KeptComponentImage::keepChildrenOf (*this, *context);

    // The output readout is painted by the panel, not the knob, so a parameter change from
    // elsewhere has to trigger a repaint here.
    if (auto* output = context->state.getParameter (params::paramTable[(size_t) params::rowOutput].id))
        attachments.push_back (std::make_unique<juce::ParameterAttachment> (*output, [this] (float) { repaint(); }));

    // Fills shownCorrection before the first paint.
    updateCorrection();
}

FooterBar::~FooterBar()
{
    // The callbacks capture this, so they are detached, last one first, while the panel is still
    // whole.
    while (! attachments.empty())
        attachments.pop_back();
}

juce::String FooterBar::correctionText (bool on, float db)
{
    if (! on)
        return "--";

    // Zero counts as positive and gets the plus sign; 3.24 gives "+3.2 dB".
    return (db >= 0.0f ? "+" : "") + fixedDecimals ((double) db, 1) + " dB";
}

juce::Rectangle<int> FooterBar::correctionBox()
{
    const auto r = local (layout::footer::autoGainCorrection);
    return { r.getX() + 2, r.getY() + 8, juce::jmax (r.getWidth() - 4, 0), juce::jmax (r.getHeight() - 16, 0) };
}

bool FooterBar::updateCorrection()
{
    // Comparing texts instead of values ignores changes too small to show: 3.21 and 3.24 are both
    // "+3.2 dB". The caller does the repainting.
    auto text = correctionText (autoGainOn(), finiteOr (visualState->autoGainDb.load(), 0.0f));

    if (text == shownCorrection)
        return false;

    shownCorrection = std::move (text);
    return true;
}

void FooterBar::resized()
{
    autoGainSwitch.setBounds (local (layout::footer::autoGainSwitch));
    outputKnob.setBounds (local (layout::footer::outputKnob));
}

bool FooterBar::animationTick (double dt)
{
    const auto& theme = ThemeManager::getInstance();
    const auto reduction = finiteOr (visualState->snapReductionDb.load(), 0.0f);
    // The sign of the reduction is dropped and anything past full scale is held at 1: 12 dB gives
    // 0.5, 30 dB gives 1.
    const auto target = juce::jmin (1.0f, std::abs (reduction) / fullScaleDb);
    const auto tau = juce::jmax (target > meterLevel ? theme.meterAttack : theme.meterRelease, shortestTime);

    // Has to be taken before the level and peak move, or the comparison at the end would find no
    // change.
    const auto previousLamps = lampPattern();
    // Exponential approach that doesn't depend on the tick rate: after one tau about 63% of the
    // gap is closed, so from 0 towards 0.5 the level reaches about 0.32.
    meterLevel = target + (meterLevel - target) * (float) std::exp (-dt / tau);

    if (meterPeak <= meterLevel)
    {
        meterPeak = meterLevel;
        peakHoldLeft = theme.meterHold;
    }
    else if (peakHoldLeft > 0.0)
    {
        peakHoldLeft -= dt;
    }
    else
    {
        // Once the hold has run out, the peak falls linearly, a full scale in meterFall seconds,
        // and never below the level.
        meterPeak = juce::jmax (meterPeak - (float) (dt / juce::jmax (theme.meterFall, shortestTime)), meterLevel);
    }

    // The correction readout sits outside the lamps' region: it repaints on its own, and only
    // when what it shows changed.
    if (updateCorrection())
        repaint (correctionBox());

    // The lamps are all the region shows: while none of them changes, a repaint would draw the
    // same picture (the level creeps toward its target for many seconds after the audio stops).
    return lampPattern() != previousLamps;
}

int FooterBar::lampPattern() const noexcept
{
    int pattern = 0;

    // Each lamp is one base-3 digit, so different pictures give different numbers: a peak on lamp
    // 8 and lamp 9 lit make 2 * 3 + 1 = 7. Ten lamps stay below 59049, well within an int.
    for (int i = 0; i < numLamps; ++i)
        pattern = pattern * 3 + (int) lampState (i);

    return pattern;
}

juce::Rectangle<int> FooterBar::animationRegion()
{
    // The margin covers the lamps' shadows, which reach up to 1.4 pixels past the circles.
    return lampsArea().expanded (2);
}

FooterBar::Lamp FooterBar::lampState (int i) const noexcept
{
    const auto t = lampThreshold (i);

    if (meterLevel >= t)
        return Lamp::lit;

    // Thresholds are 0.1 apart, so this window picks the highest lamp the peak has reached. With
    // level 0.2 and peak 0.55, lamps 8 and 9 are lit and lamp 5 holds the peak.
    if (t <= meterPeak && meterPeak < t + 0.1f)
        return Lamp::peak;

    return Lamp::off;
}

void FooterBar::paint (juce::Graphics& g)
{
    paintCaptions (g);
    paintReadouts (g);
    paintLamps (g);
    paintScale (g);
}

void FooterBar::paintCaptions (juce::Graphics& g) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto left = juce::Justification::centredLeft;

    g.setColour (autoGainOn() ? colours.ember400 : colours.textTertiary);
    drawTrackedText (g, "AUTO GAIN", local (layout::footer::autoGainLabel).toFloat(), TypeRole::control, left);

    g.setColour (colours.textSecondary);
    drawTrackedText (g, "OUTPUT", local (layout::footer::outputLabel).toFloat(), TypeRole::control, left);
    drawTrackedText (g, "GAIN REDUCTION", local (layout::footer::grLabel).toFloat(), TypeRole::control, left);
}

void FooterBar::paintReadouts (juce::Graphics& g) const
{
    const auto& colours = ThemeManager::getInstance().color;
    drawWellReadout (g, shownCorrection, local (layout::footer::autoGainCorrection),
                     autoGainOn() ? colours.ember400 : colours.disabled);

    if (auto* output = outputKnob.getParameter())
        drawWellReadout (g, ValueReadout::formatParameter (params::rowOutput, *output), local (layout::footer::outputReadout),
                         colours.ember400);
}

void FooterBar::paintLamps (juce::Graphics& g) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto lamps = lampsArea().toFloat();
    // Ten cells with nine gaps of 2 pixels, hence 18: a width of 218 gives cells of 20.
    const auto cell = (lamps.getWidth() - 18.0f) / (float) numLamps;
    const auto d = juce::jmin (cell, lamps.getHeight());
    const auto y = lamps.getY() + (lamps.getHeight() - d) / 2.0f;

    for (int i = 0; i < numLamps; ++i)
    {
        const auto x = lamps.getX() + (float) i * (cell + 2.0f) + (cell - d) / 2.0f;
        const auto state = lampState (i);
        const auto lit = state == Lamp::lit;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 166));
        g.fillEllipse (x - 0.65f, y + 0.75f - 0.65f, d + 1.3f, d + 1.3f);

        // Lit lamps up to half scale (12 dB) use ember500; the five on the left, from 14.4 dB, use
        // ember300.
        const auto colour = lit ? (lampThreshold (i) <= 0.5f ? colours.ember500 : colours.ember300)
                          : state == Lamp::peak ? colours.ember300.withMultipliedAlpha (0.55f)
                                                : colours.steel.withMultipliedAlpha (0.13f);
        const auto lift = lit ? 1.22f : 1.04f;

        g.setGradientFill (juce::ColourGradient (lightenedBy (colour, lift), x + d / 2.0f, y,
                                                 darkenedBy (colour, 1.28f), x + d / 2.0f, y + d, false));
        g.fillEllipse (x, y, d, d);

        g.setColour (colours.edgeTop.withMultipliedAlpha (lit ? 0.42f : 0.15f));
        g.drawEllipse (x + 0.5f, y + 0.5f, d - 1.0f, d - 1.0f, 1.0f);
    }
}

void FooterBar::paintScale (juce::Graphics& g) const
{
    const auto scale = local (layout::footer::grScale).toFloat();
    const auto w = scale.getWidth();
    // Centres a label on its fraction of the width, pushed back inside if it would stick out. A
    // fraction f stands for -24 * (1 - f) dB, so 0.25 is -18.
    const auto box = [&scale] (float centreFraction) {
        return juce::Rectangle<float> (32.0f, scale.getHeight())
            .withCentre ({ scale.getX() + scale.getWidth() * centreFraction, scale.getCentreY() })
            .constrainedWithin (scale);
    };

    g.setColour (ThemeManager::getInstance().color.textTertiary.withMultipliedAlpha (0.85f));
    drawTrackedText (g, "-24", scale.withWidth (32.0f), TypeRole::micro, juce::Justification::centredLeft);
    drawTrackedText (g, "-18", box (0.25f), TypeRole::micro, juce::Justification::centred);
    drawTrackedText (g, "-12", box (0.5f), TypeRole::micro, juce::Justification::centred);
    drawTrackedText (g, "-6", box (0.75f), TypeRole::micro, juce::Justification::centred);
    drawTrackedText (g, "0", scale.withTrimmedLeft (w - 32.0f), TypeRole::micro, juce::Justification::centredRight);
}

} // namespace brulator::ui
