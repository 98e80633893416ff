// The LFO panel: its controls and rows, the Free division's swap of the rate controls, the
// depth and switch couplings, the wave preview's points and colour, and the phase dot.

#include "PanelTestSupport.h"
#include "ProcessorAccess.h"
#include "dsp/LfoShapes.h"
#include "panels/LfoPanel.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    // The preview spans x 16 to 404 and y 126 to 198 in the panel. The first test compares it with
    // getWaveBounds, so the points, the dot and the curve area checked further down rest on where
    // the panel really puts its preview.
    const juce::Rectangle<float> wave { 16, 126, 388, 72 };
    // Half of the 72 pixel height below the top edge, so the value 0 lies at y 162. From there yOf
    // puts +1 at 162 - 32.4 = 129.6 and -1 at 194.4, which leaves 3.6 pixels free above and below
    // the curve.
    constexpr float centreY = 126.0f + 36.0f;

    // The y of a value on the preview.
    float yOf (float v) { return centreY - 0.45f * 72.0f * v; }

    // Turns a knob through its own wheel handling, with the pointer at (22, 22), the middle of a
    // 44 by 44 dial. The change is therefore a gesture on the control, unlike setFromHost, and the
    // depth test depends on that difference.
    void wheelOn (BrulatorKnob& knob, float delta)
    {
        knob.mouseWheelMove (mouseAt (knob, { 22, 22 }), wheel (delta));
    }
} // namespace

// Pins the fixed wiring of the panel. Parameters are compared by address, so a control attached to
// the wrong row fails even if both rows happen to hold the same value.
TEST (LfoPanel, ControlsSitOnTheirRowsWithTheirLooks)
{
    PanelFixture f;
    PlacedPanel<LfoPanel> p (f, layout::lfoStrip);
    auto& panel = p.panel;

    struct KnobCase { BrulatorKnob* knob; int row; const char* tooltip; juce::Rectangle<int> bounds; };
    // Both rate dials have the same bounds on purpose: they take turns in one place, and the
    // division decides which of them is visible.
    const KnobCase knobs[] {
        { &panel.getRateKnob(), params::rowLfoRate, "Turn to step the sync rate.", { 16, 48, 44, 44 } },
        { &panel.getRateHzKnob(), params::rowLfoRateHz, "Turn to set the rate in Hz.", { 16, 48, 44, 44 } },
        { &panel.getDivisionKnob(), params::rowLfoDiv, "Turn to step straight, triplet, dotted or free.", { 116, 48, 44, 44 } },
    };

    for (const auto& k : knobs)
    {
        EXPECT_EQ (k.knob->getParameter(), &f.parameter (k.row)) << k.tooltip;
        EXPECT_EQ (k.knob->getTooltip(), k.tooltip);
        EXPECT_EQ (k.knob->getBounds(), k.bounds) << k.tooltip;
        EXPECT_FALSE (k.knob->showCaption);
        EXPECT_TRUE (k.knob->label.isEmpty());
    }

    struct StripCase { ChoiceStrip* strip; int row; const char* tooltip; juce::Rectangle<int> bounds; };
    const StripCase strips[] {
        { &panel.getRateChoice(), params::rowLfoRate, "Cycle length, in bars or note divisions.", { 60, 48, 50, 44 } },
        { &panel.getDivisionChoice(), params::rowLfoDiv, "Straight, triplet or dotted timing, or free running in Hz.", { 160, 48, 50, 44 } },
        { &panel.getShapeChoice(), params::rowLfoShape, "Waveform.", { 216, 48, 116, 40 } },
    };

    for (const auto& s : strips)
    {
        EXPECT_EQ (s.strip->getParameter(), &f.parameter (s.row)) << s.tooltip;
        EXPECT_EQ (s.strip->getTooltip(), s.tooltip);
        EXPECT_EQ (s.strip->getBounds(), s.bounds) << s.tooltip;
        EXPECT_TRUE (s.strip->isVisible());
    }

    // The whole array is compared, so the order of the short labels counts as much as their text.
    EXPECT_EQ (panel.getDivisionChoice().shortLabels, juce::StringArray ({ "STR", "TRI", "DOT", "HZ" }));

    auto& retrigger = panel.getRetriggerButton();
    EXPECT_EQ (retrigger.getParameter(), &f.parameter (params::rowLfoRetrig));
    EXPECT_EQ (retrigger.getStyle(), GlassButton::Style::Switch);
    EXPECT_TRUE (retrigger.getLabel().isEmpty());
    EXPECT_EQ (retrigger.getTooltip(), "Retrigger: resets the phase when the transport starts.");
    EXPECT_EQ (retrigger.getBounds(), (juce::Rectangle<int> (344, 48, 60, 40)));

    struct DestinationCase { const char* label; int onRow; int depthRow; const char* tooltip; };
    const DestinationCase destinations[] {
        { "FREQ", params::rowLfoFreqOn, params::rowLfoFreqDepth, "Sweeps the boost. Two octaves either way at full depth." },
        { "VOLUME", params::rowLfoVolOn, params::rowLfoVolDepth, "Tremolo. Only ever cuts, never boosts above unity." },
        { "PAN", params::rowLfoPanOn, params::rowLfoPanDepth, "Constant-power auto-pan. Does nothing in mono." },
        { "BRULE", params::rowLfoBruleOn, params::rowLfoBruleDepth, "Swings the macro itself. The bird moves with it." },
    };

    for (int i = 0; i < LfoPanel::numDestinations; ++i)
    {
        // The table is read by the panel's own index, so its rows must keep the order of the
        // panel's destinations. Raising numDestinations needs a new row here as well, or the loop
        // would read past the end of the array.
        const auto& c = destinations[i];
        auto& d = panel.getDestination (i);

        EXPECT_EQ (d.label, c.label);
        EXPECT_EQ (d.depthRow, c.depthRow);
        EXPECT_EQ (d.toggle->getParameter(), &f.parameter (c.onRow)) << c.label;
        EXPECT_EQ (d.toggle->getStyle(), GlassButton::Style::Switch);
        EXPECT_TRUE (d.toggle->getLabel().isEmpty());
        EXPECT_EQ (d.toggle->getTooltip(), c.tooltip);
        // Destinations repeat every 97 pixels, so the toggles start at x 17, 114, 211 and 308.
        // Each depth knob starts 45 pixels further right, one pixel past its 44 pixel wide toggle.
        EXPECT_EQ (d.toggle->getBounds(), (juce::Rectangle<int> (17 + 97 * i, 236, 44, 44))) << c.label;

        EXPECT_EQ (d.depthKnob->getParameter(), &f.parameter (c.depthRow)) << c.label;
        EXPECT_EQ (d.depthKnob->getTooltip(), juce::String (c.tooltip) + " Depth.");
        EXPECT_FALSE (d.depthKnob->showCaption);
        EXPECT_EQ (d.depthKnob->getBounds(), (juce::Rectangle<int> (62 + 97 * i, 236, 44, 44))) << c.label;
    }

    EXPECT_EQ (panel.getWaveBounds(), wave.toNearestInt());
}

// Goes from Straight to Free and on to Triplet with one panel open, so the swap is tested in both
// directions as a reaction to a changed parameter and not as part of construction.
TEST (LfoPanel, FreeDivisionSwapsTheRateKnobAndQuietsTheRateStrip)
{
    PanelFixture f;
    f.setFromHost (params::rowLfoDiv, (float) params::divisionStraight);
    f.setFromHost (params::rowLfoRate, (float) params::rateEighth);
    f.setFromHost (params::rowLfoRateHz, 2.0f);
    PlacedPanel<LfoPanel> p (f, layout::lfoStrip);
    auto& panel = p.panel;
    auto& strip = panel.getRateChoice();

    // The state expected outside Free. It is checked before Free and again after it, so a dial,
    // tooltip or menu setting left over from Free would show up in the second call.
    const auto synced = [&] {
        EXPECT_FALSE (panel.isFree());
        EXPECT_TRUE (panel.getRateKnob().isVisible());
        EXPECT_FALSE (panel.getRateHzKnob().isVisible());
        EXPECT_TRUE (strip.menuEnabled);
        EXPECT_EQ (strip.getTooltip(), "Cycle length, in bars or note divisions.");
    };

    synced();
    EXPECT_EQ (strip.displayText(), "1/8");

    f.setFromHost (params::rowLfoDiv, (float) params::divisionFree);
    EXPECT_TRUE (panel.isFree());
    EXPECT_FALSE (panel.getRateKnob().isVisible());
    EXPECT_TRUE (panel.getRateHzKnob().isVisible());
    // Equal bounds mean the swap exchanges one dial for the other without moving anything on the
    // row.
    EXPECT_EQ (panel.getRateHzKnob().getBounds(), panel.getRateKnob().getBounds());
    EXPECT_FALSE (strip.menuEnabled);
    EXPECT_EQ (strip.getTooltip(), "Rate in Hz. Turn the dial to set it.");
    // In Free the strip shows the Hz value with one decimal and an H, so 2 reads as 2.0H, although
    // its own parameter is still the synced rate.
    EXPECT_EQ (strip.displayText(), "2.0H");

    // The Hz value repaints the strip that shows it.
    {
        // The strip is attached to rowLfoRate, so a change of rowLfoRateHz does not reach it
        // through its own parameter. Without a separate repaint request it would go on showing the
        // old number.
        RepaintWatch watch (strip);
        f.setFromHost (params::rowLfoRateHz, 12.5f);
        EXPECT_TRUE (watch.whole());
    }

    EXPECT_EQ (strip.displayText(), "12.5H");

    // In Free the arrow keys still step the synced rate underneath.
    EXPECT_TRUE (strip.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    // One step right from 1/8 is 1/16. The strip cannot show it while it displays Hz, but the
    // value is stored, and it appears as 1/16T once the division is Triplet.
    EXPECT_EQ (f.plain (params::rowLfoRate), (float) params::rateSixteenth);

    f.setFromHost (params::rowLfoDiv, (float) params::divisionTriplet);
    synced();
    EXPECT_EQ (strip.displayText(), "1/16T");
}

// The division is set before the panel exists and does not change afterwards, so no later
// notification can correct the controls. The panel has to arrive at the Free state while it is
// being built.
TEST (LfoPanel, OpenedInFreeShowsTheHzTooltipFromTheStart)
{
    PanelFixture f;
    f.setFromHost (params::rowLfoDiv, (float) params::divisionFree);
    PlacedPanel<LfoPanel> p (f, layout::lfoStrip);

    EXPECT_TRUE (p.panel.isFree());
    EXPECT_EQ (p.panel.getRateChoice().getTooltip(), "Rate in Hz. Turn the dial to set it.");
    EXPECT_FALSE (p.panel.getRateChoice().menuEnabled);
    EXPECT_TRUE (p.panel.getRateHzKnob().isVisible());
    EXPECT_FALSE (p.panel.getRateKnob().isVisible());
}

TEST (LfoPanel, RateMenuNamesFollowTheDivision)
{
    PanelFixture f;
    PlacedPanel<LfoPanel> p (f, layout::lfoStrip);
    auto& strip = p.panel.getRateChoice();

    struct Case { params::LfoDivisionId division; int item; const char* text; };
    // Items count through the rates: 0 is 8 bars, 3 is one bar, 6 is an eighth and 7 a sixteenth.
    // Triplet adds a T and dotted adds a point, while the Straight and Free cases expect the bare
    // name.
    const Case cases[] {
        { params::divisionStraight, 3, "1 Bar" },
        { params::divisionTriplet, 6, "1/8T" },
        { params::divisionDotted, 7, "1/16." },
        { params::divisionFree, 0, "8 Bars" },
    };

    for (const auto& c : cases)
    {
        f.setFromHost (params::rowLfoDiv, (float) c.division);
        EXPECT_EQ (strip.itemText (c.item), c.text);
    }

    f.setFromHost (params::rowLfoDiv, (float) params::divisionDotted);
    f.setFromHost (params::rowLfoRate, (float) params::rate1Bar);
    // The closed strip uses a shorter form than the menu, 1B in place of 1 Bar, but carries the
    // same mark for the division.
    EXPECT_EQ (strip.displayText(), "1B.");
}

TEST (LfoPanel, DepthSwitchesItsDestinationWhileTheSwitchOnlyDimsTheDepth)
{
    ScopedPointerLock pointer;
    PanelFixture f;

    for (int i = 0; i < LfoPanel::numDestinations; ++i)
    {
        // Each pass builds a new panel over the same fixture, so parameter values carry over from
        // the pass before. That is why both rows are set to zero before anything is checked.
        PlacedPanel<LfoPanel> p (f, layout::lfoStrip);
        auto& d = p.panel.getDestination (i);
        // Relies on the switch rows standing two apart in the order of the destinations: for PAN,
        // i is 2 and the row is rowLfoFreqOn + 4. Inserting a parameter between them would make
        // this test look at the wrong switch.
        const auto onRow = params::rowLfoFreqOn + 2 * i;
        const auto depthRow = d.depthRow;
        f.setFromHost (onRow, 0.0f);
        f.setFromHost (depthRow, 0.0f);
        EXPECT_FALSE (d.depthKnob->getEnabledState()) << "off dims the depth";
        // Dimmed is only a look here. The knob must still take the mouse, because turning it up is
        // what brings the destination on in the next step.
        EXPECT_TRUE (takesClicks (*d.depthKnob)) << "but leaves it editable";

        // Up from zero: the destination comes on with the depth, as one undo step.
        wheelOn (*d.depthKnob, 0.1f);
        EXPECT_GT (f.plain (depthRow), 0.0f);
        EXPECT_EQ (f.plain (onRow), 1.0f) << i;
        EXPECT_TRUE (d.toggle->isActive());
        EXPECT_TRUE (d.depthKnob->getEnabledState());
        // Exactly one begin and one end, so the host sees a single closed gesture on the switch.
        // Counting by parameter index keeps the depth knob's gesture and the other destinations
        // out of the number.
        EXPECT_EQ (std::count (f.host.begins.begin(), f.host.begins.end(), f.indexOf (onRow)), 1);
        EXPECT_EQ (std::count (f.host.ends.begin(), f.host.ends.end(), f.indexOf (onRow)), 1);
        EXPECT_EQ (f.undoSteps().size(), 1);

        f.processor.getUndoManager().undo();
        EXPECT_EQ (f.plain (depthRow), 0.0f);
        EXPECT_EQ (f.plain (onRow), 0.0f) << "undone together";

        // Further up: already on, nothing more is sent to the switch.
        wheelOn (*d.depthKnob, 0.1f);
        // Clears the record after the first turn, which switched the destination on, so the count
        // below covers only the second turn, made with the switch already on.
        f.host.clear();
        wheelOn (*d.depthKnob, 0.1f);
        EXPECT_EQ (std::count (f.host.begins.begin(), f.host.begins.end(), f.indexOf (onRow)), 0);

        // Down to zero switches it off.
        wheelOn (*d.depthKnob, -1.0f);
        // The move of -1 is far larger than the two of 0.1 before it, so the depth runs into its
        // lower end and rests at exactly 0, the value that switches the destination off.
        EXPECT_EQ (f.plain (depthRow), 0.0f);
        EXPECT_EQ (f.plain (onRow), 0.0f);

        // The switch never touches the depth.
        f.setFromHost (depthRow, 35.0f);
        d.toggle->fire();
        // The fire flips the switch, so reading 1 here also shows that it was still off after the
        // host set the depth to 35. A depth from the host does not bring the destination on, while
        // a turn of the knob does.
        EXPECT_EQ (f.plain (onRow), 1.0f);
        EXPECT_NEAR (f.plain (depthRow), 35.0f, 1.0e-4f);
        EXPECT_TRUE (d.depthKnob->getEnabledState());
        d.toggle->fire();
        EXPECT_EQ (f.plain (onRow), 0.0f);
        EXPECT_NEAR (f.plain (depthRow), 35.0f, 1.0e-4f);
        EXPECT_FALSE (d.depthKnob->getEnabledState());
        // Drops the undo steps left by this pass. The next destination expects exactly one step
        // after its first turn and would otherwise count these too.
        f.forgetHistory();
    }
}

TEST (LfoPanel, PreviewDrawsTwoCyclesOfTheAudioShape)
{
    using namespace dsp::lfo;
    const auto s0 = sampleAndHold (0), s1 = sampleAndHold (1);
    // The checks below need the first held value at the bottom of the range and a different one
    // for the second cycle, as equal values would hide the step between them.
    ASSERT_EQ (s0, -1.0f);
    ASSERT_NE (s1, s0);

    // Values at positions 0, 1/4, 1/2, 3/4, 1 and 5/4 of a cycle, then the preview's last point.
    struct Case { int shape; std::array<float, 7> values; };
    // Position 1 already belongs to the second cycle, so the rising saw has dropped back to -1
    // there. The last point instead closes the second cycle without starting a third, so the same
    // saw ends at 1. Shape 9 is none of the listed shapes and must give a flat line at 0.
    const Case cases[] {
        { shapeSine,          { 0, 1, 0, -1, 0, 1, 0 } },
        { shapeTriangle,      { 0, 1, 0, -1, 0, 1, 0 } },
        { shapeSawUp,         { -1, -0.5f, 0, 0.5f, -1, -0.5f, 1 } },
        { shapeSawDown,       { 1, 0.5f, 0, -0.5f, 1, 0.5f, -1 } },
        { shapeSquare,        { 1, 1, -1, -1, 1, 1, -1 } },
        { shapeSampleAndHold, { s0, s0, s0, s0, s1, s1, s1 } },
        { 9,                  { 0, 0, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto points = LfoPanel::wavePoints (c.shape, wave);
        // The preview is 388 pixels wide, which makes 388 segments and, with both ends included,
        // 389 vertices.
        ASSERT_EQ (points.size(), 389) << "one vertex per pixel";
        EXPECT_EQ (points.getFirst().x, 16.0f);
        EXPECT_EQ (points.getLast().x, 404.0f);

        // 388 points span two cycles: one cycle is 194 points.
        const int at[] { 0, 48, 97, 145, 194, 242 };

        for (int k = 0; k < 6; ++k)
        {
            const auto position = (float) at[k] / 194.0f;

            if (c.shape == shapeSine || c.shape == shapeTriangle || c.shape == shapeSawUp || c.shape == shapeSawDown)
            {
                // Compares with the function named in dsp::lfo itself, so the preview cannot drift
                // away from it. The last argument is the number of the cycle: 0 for the first four
                // positions and 1 from index 194 on.
                EXPECT_NEAR (points[at[k]].y, yOf (shapeValue (c.shape, position, (int) position)), 1.0e-3f) << c.shape;
            }

            // A quarter of 194 is 48.5, so index 48 falls slightly short of the peak. The triangle
            // reaches about 0.99 there, a third of a pixel below 1, which is why this check allows
            // 0.6 of a pixel.
            EXPECT_NEAR (points[at[k]].y, yOf (c.values[(size_t) k]), 0.6f) << "shape " << c.shape << " point " << at[k];
        }

        EXPECT_NEAR (points.getLast().y, yOf (c.values[6]), 1.0e-3f) << "the end of the second cycle, shape " << c.shape;
    }

    // Sample and hold: two flat steps, the first at -1.
    const auto steps = LfoPanel::wavePoints (shapeSampleAndHold, wave);

    // Index 194 already takes the second value, so the step falls exactly on the start of the
    // second cycle.
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_EQ (steps[i].y, yOf (i < 194 ? s0 : s1)) << i;

    // At least two segments, however narrow the preview.
    EXPECT_EQ (LfoPanel::wavePoints (shapeSine, { 0, 0, 1.5f, 10 }).size(), 3);
}

TEST (LfoPanel, PreviewLightsWhileAnyDestinationIsOn)
{
    PanelFixture f;
    PlacedPanel<LfoPanel> p (f, layout::lfoStrip);
    const auto& colours = themeColours();
    // Leaves out 14 pixels at either end of the preview, so only the middle of the curve is
    // counted.
    const juce::Rectangle<float> curve { 30, 126, 360, 72 };
    f.setFromHost (params::rowLfoShape, (float) dsp::lfo::shapeSine);

    // Switches all four off explicitly, so the unlit picture does not depend on the parameters'
    // defaults.
    for (int row : { params::rowLfoFreqOn, params::rowLfoVolOn, params::rowLfoPanOn, params::rowLfoBruleOn })
        f.setFromHost (row, 0.0f);

    auto image = render (p.panel);
    EXPECT_EQ (pixelsNear (image, curve, colours.ember400, 40), 0);
    EXPECT_GT (pixelsNear (image, curve, colours.steel, 40), 100);

    for (int row : { params::rowLfoFreqOn, params::rowLfoVolOn, params::rowLfoPanOn, params::rowLfoBruleOn })
    {
        f.setFromHost (row, 1.0f);
        EXPECT_TRUE (p.panel.anyDestinationOn());
        image = render (p.panel);
        EXPECT_GT (pixelsNear (image, curve, colours.ember400, 40), 200) << row;
        // Off again before the next row, so each destination has to light the curve by itself.
        f.setFromHost (row, 0.0f);
    }

    EXPECT_FALSE (p.panel.anyDestinationOn());
}

TEST (LfoPanel, PhaseDotFollowsTheLfoAndOnlyItsChangesRepaintThePreview)
{
    PanelFixture f;
    PlacedPanel<LfoPanel> p (f, layout::lfoStrip);
    f.frames (10);
    // The preview's bounds grown by 2 pixels on every side: 16 - 2 = 14, 126 - 2 = 124, 388 + 4 =
    // 392 and 72 + 4 = 76.
    EXPECT_EQ (p.panel.animationRegion(), juce::Rectangle<int> (14, 124, 392, 76));

    // A moved phase repaints the marker where it stood and where it stands, also across the
    // wrap, and nothing else of the preview changes.
    for (const auto& [from, to] : { std::pair<float, float> { 0.0f, 0.25f }, { 0.25f, 0.27f }, { 0.9f, 0.05f } })
    {
        f.visual().lfoPhase.store (from);
        f.frames (1);
        const auto before = render (p.panel);
        // Watching starts only after the frame that brought the marker to its first position, so
        // the recorded region belongs to the one move that follows. It is held by pointer so that
        // it can end before the second render.
        auto watch = std::make_unique<RepaintWatch> (p.panel);

        f.visual().lfoPhase.store (to);
        f.frames (1);
        EXPECT_EQ (p.panel.getLastPhase(), to);
        // A repaint of the whole panel would contain both marker areas and pass the two checks
        // below, so it has to be ruled out first.
        ASSERT_FALSE (watch->whole());
        const auto repainted = watch->region();
        const auto stood = p.panel.phaseMarkerArea (from), stands = p.panel.phaseMarkerArea (to);
        EXPECT_TRUE (repainted.containsRectangle (stood)) << from;
        EXPECT_TRUE (repainted.containsRectangle (stands)) << to;
        // From 0.9 to 0.05 the marker jumps 0.85 * 194, about 165 pixels. One rectangle around
        // both places would be far wider than the two markers with their 4 spare pixels, so it
        // would break this limit.
        EXPECT_LE (areaOf (repainted), (stood.getWidth() + stands.getWidth() + 4) * stood.getHeight())
            << "slivers of the preview, not what lies between them";
        EXPECT_LE (stood.getWidth(), 12);

        watch->clear();
        f.frames (3);
        EXPECT_TRUE (watch->none()) << "a phase that stands still repaints nothing";
        watch.reset();

        const auto after = render (p.panel);
        // Whatever changes outside the repainted region would stay stale on the screen, so the two
        // full renders must agree there. The next check makes sure that something did change
        // inside it.
        EXPECT_EQ (differingPixelsOutside (before, after, repainted), 0) << from << " to " << to;
        EXPECT_GT (largestDifference (before, after), 8) << "the marker moved";
    }

    f.visual().lfoPhase.store (0.25f);
    f.frames (1);

    // The dot runs across the first drawn cycle.
    const auto sine = LfoPanel::phasePoint (dsp::lfo::shapeSine, 0.25f, wave);
    // One cycle takes half the width, so phase 0.25 lies at an eighth of it: 16 + 48.5 = 64.5. The
    // sine peaks there, at y 129.6.
    EXPECT_NEAR (sine.x, 16.0f + 388.0f * 0.125f, 1.0e-3f);
    EXPECT_NEAR (sine.y, yOf (1.0f), 1.0e-3f);

    // Sample and hold: the dot sits on the first step, whatever the phase.
    for (auto phase : { 0.0f, 0.5f, 0.99f })
        EXPECT_EQ (LfoPanel::phasePoint (dsp::lfo::shapeSampleAndHold, phase, wave).y, yOf (-1.0f)) << phase;

    // In the render, the dot is drawn in ember300 at its place.
    const auto image = render (p.panel);
    // Looks for the dot in a 4 by 4 box around the computed point, which ties phasePoint to what
    // the panel really paints. The test does not set the shape, so it relies on the default one
    // peaking at a quarter cycle as the sine does.
    EXPECT_GT (pixelsNear (image, juce::Rectangle<float> (4, 4).withCentre (sine), themeColours().ember300, 30), 8);
}

TEST (LfoPanel, NonFinitePhaseReadsAsZero)
{
    PanelFixture f;
    PlacedPanel<LfoPanel> p (f, layout::lfoStrip);

    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // Starts from 0.6, so that a last phase of 0 can only come from the bad value and not from
        // an earlier state.
        f.visual().lfoPhase.store (0.6f);
        EXPECT_TRUE (p.panel.animationTick (1.0 / 30.0));
        f.visual().lfoPhase.store (bad);
        EXPECT_TRUE (p.panel.animationTick (1.0 / 30.0));
        EXPECT_EQ (p.panel.getLastPhase(), 0.0f) << bad;
        // A finite phase must be followed again at once. A stored NaN would be hard to leave
        // behind, since it compares unequal to everything, itself included.
        f.visual().lfoPhase.store (0.3f);
        EXPECT_TRUE (p.panel.animationTick (1.0 / 30.0));
        EXPECT_EQ (p.panel.getLastPhase(), 0.3f);
    }
}

TEST (LfoPanel, WithoutItsParametersTheDivisionIsTakenOnceFromItsRawValue)
{
    ControlFixture c;
    c.setFromHost (params::rowLfoDiv, (float) params::divisionFree);
    // The panel is built with this context in place of the fixture's own, so it has to find its
    // division without the parameter objects.
    MissingParameters missing (c);
    LfoPanel panel (missing.context, c.processor.getVisualState());
    panel.setBounds (layout::lfoStrip);

    EXPECT_TRUE (panel.isFree());
    EXPECT_TRUE (panel.getRateHzKnob().isVisible());
    EXPECT_EQ (panel.getRateChoice().getTooltip(), "Rate in Hz. Turn the dial to set it.");

    // No attachment follows the raw value, and no depth text is drawn.
    c.setFromHost (params::rowLfoDiv, (float) params::divisionStraight);
    EXPECT_TRUE (panel.isFree());

    const auto image = render (panel);
    // The band starts at y 280, right where the depth knobs end (236 + 44), so text drawn beneath
    // them would be counted here.
    EXPECT_EQ (pixelsNear (image, { 16, 280, 388, 14 }, themeColours().textSecondary, 30), 0);
}
