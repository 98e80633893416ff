// The pitch and time strip: its controls and their rows, the pitch readout's texts, the dimming
// while the pitch is off, and the readouts' repaints.

#include "PanelTestSupport.h"
#include "panels/ShapeStrip.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    // The text areas of the two readouts, in the strip's coordinates.
    const juce::Rectangle<float> pitchText { 70, 57, 40, 26 };
    // Starts 10 right of the blend knob, which ends at 288. The repaint test scans this same area,
    // 298 to 338 across and 57 to 83 down, with the numbers written out.
    const juce::Rectangle<float> blendText { 298, 57, 40, 26 };

    // Counts pixels close to the accent colour that the readouts use while the pitch is active, so
    // zero means no active text there.
    int emberTextPixels (const juce::Image& image, juce::Rectangle<float> area)
    {
        return pixelsNear (image, area, themeColours().ember400, 40);
    }
} // namespace

TEST (ShapeStrip, ControlsSitOnTheirRowsWithTheirLooks)
{
    PanelFixture f;
    PlacedPanel<ShapeStrip> s (f, layout::shapeStrip);
    auto& strip = s.panel;

    // Pointers are compared, so each control must be attached to that very parameter and not
    // merely show an equal value.
    EXPECT_EQ (strip.getPitchKnob().getParameter(), &f.parameter (params::rowPitch));
    EXPECT_EQ (strip.getModeChoice().getParameter(), &f.parameter (params::rowPitchMode));
    EXPECT_EQ (strip.getBlendKnob().getParameter(), &f.parameter (params::rowPitchBlend));

    EXPECT_EQ (strip.getPitchKnob().getBounds(), (juce::Rectangle<int> (16, 48, 44, 44)));
    EXPECT_EQ (strip.getModeChoice().getBounds(), (juce::Rectangle<int> (128, 50, 104, 40)));
    EXPECT_EQ (strip.getBlendKnob().getBounds(), (juce::Rectangle<int> (244, 48, 44, 44)));

    for (auto* knob : { &strip.getPitchKnob(), &strip.getBlendKnob() })
    {
        // The knobs are bare here: they draw neither a caption nor a label of their own.
        EXPECT_FALSE (knob->showCaption);
        EXPECT_TRUE (knob->label.isEmpty());
        EXPECT_TRUE (knob->isVisible());
    }

    EXPECT_EQ (strip.getPitchKnob().getTooltip(), "Transposes the signal before it is bruled, an octave either way. Centre is off.");
    EXPECT_EQ (strip.getModeChoice().getTooltip(), "How the audio is stretched. Tight keeps attacks, Wide holds sustained "
                                                   "notes still, Tape drifts, Grit lets the grain through.");
    EXPECT_EQ (strip.getBlendKnob().getTooltip(), "How much of the shifted signal to keep. At anything but full you are "
                                                  "stacking the interval against the original.");

    // The pitch knob's arc grows from the middle of its sweep, where the pitch is 0.
    f.setFromHost (params::rowPitch, 7.0f);
    strip.getPitchKnob().animationTick (1.0);
    const auto t = f.parameter (params::rowPitch).getValue();
    // Probes halfway between the centre and the value: at a position of 0.7 that would be 0.6. The
    // second probe at 0.25 lies left of the centre and must be empty, which it would not be if the
    // arc started at the beginning of the sweep.
    EXPECT_TRUE (valueArcAt (strip.getPitchKnob(), 0.5f + (t - 0.5f) / 2.0f));
    EXPECT_FALSE (valueArcAt (strip.getPitchKnob(), 0.25f));

    EXPECT_FALSE (strip.animationTick (1.0));
    EXPECT_TRUE (strip.animationRegion().isEmpty());
}

TEST (ShapeStrip, PitchReadoutReadsOffTheTranspositionOrTheSpeed)
{
    struct Case { float semitones; const char* text; };
    // Less than 0.01 either side of zero reads OFF. Down to -12 the text gives semitones, and
    // below that a speed. The expected speeds fit (24 + semitones) / 24: -18 gives 6 / 24, or 25
    // %. At -23.87 the result is 0.54 %, shown as 1 %, while -23.9 gives 0.42 %, which rounds to
    // zero and reads STOP.
    const Case cases[] {
        { 0.0f, "OFF" },        { 0.004f, "OFF" },        { -0.009f, "OFF" },
        { 0.01f, "+0.0 st" },   { 7.0f, "+7.0 st" },      { 12.0f, "+12.0 st" },
        { -5.0f, "-5.0 st" },   { -12.0f, "-12.0 st" },   { -12.01f, "50% SPD" },
        { -18.0f, "25% SPD" },  { -23.87f, "1% SPD" },    { -23.9f, "STOP" },
        { -24.0f, "STOP" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ShapeStrip::pitchText (c.semitones), c.text) << c.semitones;
}

TEST (ShapeStrip, PitchOffDimsTheStretchAndBlendButLeavesThemUsable)
{
    PanelFixture f;
    // The pitch is already off when the strip is built, so the first case also covers how it looks
    // from the start.
    f.setFromHost (params::rowPitch, 0.0f);
    PlacedPanel<ShapeStrip> s (f, layout::shapeStrip);
    auto& strip = s.panel;

    struct Case { float semitones; bool active; };
    // The same limit of 0.01 applies as in the readout, on both sides of zero. The cases go back
    // and forth between off and active, so the dimming has to be lifted as well as applied. At
    // -24, where the readout says STOP, the pitch still counts as active.
    const Case cases[] { { 0.0f, false }, { 0.004f, false }, { 0.01f, true }, { -7.0f, true }, { -0.004f, false }, { -24.0f, true } };

    for (const auto& c : cases)
    {
        f.setFromHost (params::rowPitch, c.semitones);
        const auto expected = c.active ? 1.0f : ShapeStrip::dimmedAlpha;

        EXPECT_EQ (strip.isPitchActive(), c.active) << c.semitones;
        // A component keeps its alpha in eight bits, so it can be off by half a step of 1/255.
        EXPECT_NEAR (strip.getBlendKnob().getAlpha(), expected, 0.5f / 255.0f) << c.semitones;
        EXPECT_NEAR (strip.getModeChoice().getAlpha(), expected, 0.5f / 255.0f) << c.semitones;
        // The pitch knob is never dimmed, as it is the control that turns the pitch on.
        EXPECT_EQ (strip.getPitchKnob().getAlpha(), 1.0f);

        // Dimmed is not disabled: both still take the mouse.
        EXPECT_TRUE (strip.getBlendKnob().getEnabledState());
        EXPECT_TRUE (takesClicks (strip.getBlendKnob()));
        EXPECT_TRUE (takesClicks (strip.getModeChoice()));

        const auto image = render (strip);
        // The accent colour appears in both readouts only while the pitch is active. When it is
        // off, the pitch text changes to the secondary colour.
        EXPECT_EQ (emberTextPixels (image, pitchText) > 0, c.active) << c.semitones;
        EXPECT_EQ (emberTextPixels (image, blendText) > 0, c.active) << c.semitones;
        EXPECT_EQ (pixelsNear (image, pitchText, themeColours().textSecondary, 30) > 0, ! c.active) << c.semitones;
    }
}

TEST (ShapeStrip, BlendChangesRepaintTheStripWithTheNewText)
{
    PanelFixture f;
    f.setFromHost (params::rowPitch, 7.0f);
    f.setFromHost (params::rowPitchBlend, 100.0f);
    PlacedPanel<ShapeStrip> s (f, layout::shapeStrip);
    const auto before = render (s.panel);

    {
        // The watch lives only in this block, so it is gone before the strip is rendered again.
        RepaintWatch watch (s.panel);
        f.setFromHost (params::rowPitchBlend, 40.0f);
        EXPECT_TRUE (watch.whole());
    }

    const auto after = render (s.panel);
    int differing = 0;

    // Compares the 40 by 26 pixels of the blend readout alone, so a turning knob needle cannot
    // make the test pass.
    for (int y = 57; y < 83; ++y)
        for (int x = 298; x < 338; ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 20) << "100 % became 40 %";

    // The strip itself never asks the clock for a repaint: the readouts do not animate.
    f.frames (10);   // the blend knob's needle has arrived
    RepaintWatch watch (s.panel);
    f.frames (3);
    EXPECT_TRUE (watch.none());
}

TEST (ShapeStrip, WithoutItsParametersItDrawsNoReadoutsAndDimsNothing)
{
    ControlFixture c;
    // Declared before the strip, so the context it supplies outlives the strip that uses it.
    MissingParameters missing (c);
    ShapeStrip strip (missing.context, c.processor.getVisualState());
    strip.setBounds (layout::shapeStrip);

    // No parameter is not the same as a pitch of 0: nothing is dimmed here.
    EXPECT_EQ (strip.getBlendKnob().getAlpha(), 1.0f);
    EXPECT_EQ (strip.getModeChoice().getAlpha(), 1.0f);

    const auto image = render (strip);
    // The pitch area is checked for both text colours, so neither an active readout nor OFF may
    // appear.
    EXPECT_EQ (emberTextPixels (image, pitchText), 0);
    EXPECT_EQ (pixelsNear (image, pitchText, themeColours().textSecondary, 30), 0);
    EXPECT_EQ (pixelsNear (image, blendText, themeColours().textSecondary, 30), 0);
}
