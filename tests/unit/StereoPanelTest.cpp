// The stereo panel: its knobs and readouts, the correlation meter's bar and colours, the fade
// while the correlation is not valid, and what the clock repaints.

#include "PanelTestSupport.h"
#include "panels/PanelDrawing.h"
#include "panels/StereoPanel.h"
#include "ui/Layout.h"
#include "ui/ValueReadout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    // The meter in the panel's coordinates, its bar row, and the two halves of the bar's reach.
    const juce::Rectangle<float> meter { 16, 100, 248, 8 };
    const juce::Rectangle<float> barRow { 16, 103, 248, 2 };
    // The meter's centre is at x = 140. The halves start 2 px to either side of it, which keeps
    // the centre mark out of the pixel counts, and stop short of the bar's ends. Each holds 118 by
    // 2, or 236 pixels.
    const juce::Rectangle<float> rightHalf { 142, 103, 118, 2 };
    const juce::Rectangle<float> leftHalf { 20, 103, 118, 2 };
    const juce::Rectangle<float> widthText { 70, 57, 56, 26 };
    const juce::Rectangle<float> bassText { 198, 57, 60, 26 };

    // A readout's text box with its underline, as the shared readout routine draws `text` in
    // the readout area alone.
    juce::Image readoutDrawn (const juce::String& text, juce::Rectangle<int> area, juce::Rectangle<int> box, bool active)
    {
        // The image has the panel's full size so that `area` and `box` mean the same place here as
        // in a render of the panel.
        juce::Image image (juce::Image::ARGB, layout::panel::stereo.getWidth(), layout::panel::stereo.getHeight(), true);
        {
            // The inner scope ends the drawing context before the image is read.
            juce::Graphics g (image);
            drawUnderlinedReadout (g, text, area, active);
        }
        return image.getClippedImage (box);
    }

    // The bar's colours lie between their lightened and darkened shades.
    int barPixels (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour)
    {
        // The tolerance is wide enough for the bar's shading, so this counts pixels of a colour
        // family and not of one exact colour.
        return pixelsNear (image, area, colour, 45);
    }

    int redSum (const juce::Image& image, juce::Rectangle<int> area)
    {
        int sum = 0;
        // Clipping to the image keeps the pixel reads in range. An area wholly outside the image
        // sums to 0.
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getRed();

        return sum;
    }

    void showCorrelation (PanelFixture& f, float correlation, bool valid)
    {
        f.visual().correlation.store (correlation);
        f.visual().correlationValid.store (valid);
        // Frames are a thirtieth of a second, so 12 of them last 0.4 s. That outlasts the 0.24 s
        // validity fade, and the tests then expect the shown value to equal the stored one
        // exactly.
        f.frames (12);
    }
} // namespace

TEST (StereoPanel, KnobsSitOnTheirRowsWithTheirLooks)
{
    PanelFixture f;
    PlacedPanel<StereoPanel> p (f, layout::panel::stereo);
    auto& width = p.panel.getWidthKnob();
    auto& bass = p.panel.getBassMonoKnob();

    EXPECT_EQ (width.getParameter(), &f.parameter (params::rowWidth));
    EXPECT_EQ (bass.getParameter(), &f.parameter (params::rowBassMono));
    EXPECT_EQ (width.getBounds(), (juce::Rectangle<int> (16, 48, 44, 44)));
    EXPECT_EQ (bass.getBounds(), (juce::Rectangle<int> (144, 48, 44, 44)));

    for (auto* knob : { &width, &bass })
    {
        EXPECT_FALSE (knob->showCaption);
        EXPECT_TRUE (knob->label.isEmpty());
        EXPECT_TRUE (knob->isVisible());
    }

    EXPECT_EQ (width.getTooltip(), "Stereo width. Fully down is mono, centre is untouched, fully up doubles the sides.");
    EXPECT_EQ (bass.getTooltip(), "Centres everything below this corner, so the low end cannot cancel when the mix is summed. "
                                  "Fully down is off.");

    // Width's arc grows from the untouched centre; bass mono's from its start.
    f.setFromHost (params::rowWidth, 150.0f);
    f.setFromHost (params::rowBassMono, 250.0f);
    // A tick of a whole second brings the knobs to rest before their arcs are looked at.
    width.animationTick (1.0);
    bass.animationTick (1.0);
    // The centre of the travel is 0.5. At 150 % the arc must cover 0.62, just above the centre,
    // and leave 0.3, below it, unlit. An arc drawn from the start would light both.
    EXPECT_TRUE (valueArcAt (width, 0.62f));
    EXPECT_FALSE (valueArcAt (width, 0.3f));
    EXPECT_TRUE (valueArcAt (bass, 0.1f));
}

TEST (StereoPanel, ReadoutsShowTheirValuesActiveOnlyAwayFromNeutral)
{
    PanelFixture f;
    PlacedPanel<StereoPanel> p (f, layout::panel::stereo);

    struct Case { int row; float value; juce::Rectangle<float> text; bool active; const char* shown; };
    // Whether a readout is active follows the text it shows. 100.4 reads "100 %" and counts as
    // neutral, while 100.6 reads "101 %" and does not. Bass mono switches at 20 Hz inclusive: 19.9
    // still reads "OFF".
    const Case cases[] {
        { params::rowWidth, 100.0f, widthText, false, "100 %" },
        { params::rowWidth, 100.4f, widthText, false, "100 %" },
        { params::rowWidth, 100.6f, widthText, true, "101 %" },
        { params::rowWidth, 0.0f, widthText, true, "0 %" },
        { params::rowBassMono, 0.0f, bassText, false, "OFF" },
        { params::rowBassMono, 19.9f, bassText, false, "OFF" },
        { params::rowBassMono, 20.0f, bassText, true, "20 Hz" },
        { params::rowBassMono, 120.0f, bassText, true, "120 Hz" },
    };

    for (const auto& c : cases)
    {
        {
            // The watch lives for the parameter change alone, so the render further down cannot
            // count as a repaint.
            RepaintWatch watch (p.panel);
            f.setFromHost (c.row, c.value);
            EXPECT_TRUE (watch.whole()) << c.value;
        }

        // Read back from the parameter, so the checks below use the value as it is stored and not
        // the one that was sent.
        const auto v = f.plain (c.row);

        if (c.row == params::rowWidth)
        {
            EXPECT_EQ (StereoPanel::isWidthActive (v), c.active) << c.value;
            EXPECT_EQ (ValueReadout::formatParameter (c.row, f.parameter (c.row)), c.shown) << c.value;
        }
        else
        {
            EXPECT_EQ (StereoPanel::isBassMonoActive (v), c.active) << c.value;
            // Bass mono has a text function of its own because its values below 20 Hz must read
            // "OFF" instead of a frequency.
            EXPECT_EQ (StereoPanel::bassMonoText (v, f.parameter (c.row)), c.shown) << c.value;
        }

        const auto image = render (p.panel);
        // The two colours exclude each other: an active readout must hold ember pixels and no
        // secondary text colour, a neutral one the reverse.
        EXPECT_EQ (pixelsNear (image, c.text, themeColours().ember400, 40) > 0, c.active) << c.value;
        EXPECT_EQ (pixelsNear (image, c.text, themeColours().textSecondary, 30) > 0, ! c.active) << c.value;

        // What the panel draws in the readout is that text, pixel for pixel; another text is not.
        const auto area = inPanel (c.row == params::rowWidth ? layout::shape::widthReadout : layout::shape::bassReadout,
                                   layout::panel::stereo);
        // One row taller than the text box, 27 instead of 26, to take in the underline.
        const auto box = c.text.toNearestInt().withHeight ((int) c.text.getHeight() + 1);
        const auto drawn = image.getClippedImage (box);
        EXPECT_EQ (largestDifference (drawn, readoutDrawn (c.shown, area, box, c.active)), 0) << c.value;
        // The counterexample has to differ from the expected text. Neutral readouts can themselves
        // say "OFF", so they are compared with "88 %". Without this check, a comparison that
        // missed the text altogether would also pass.
        EXPECT_GT (largestDifference (drawn, readoutDrawn (c.active ? "OFF" : "88 %", area, box, c.active)), 100) << c.value;
    }
}

TEST (StereoPanel, BarGrowsFromTheCentreInEmberOrWarning)
{
    PanelFixture f;
    PlacedPanel<StereoPanel> p (f, layout::panel::stereo);
    const auto& colours = themeColours();

    showCorrelation (f, 1.0f, true);
    EXPECT_EQ (p.panel.getShownCorrelation(), 1.0f);
    auto image = render (p.panel);
    // The sample area holds 236 pixels, so more than 200 means that the bar fills nearly all of
    // it.
    EXPECT_GT (barPixels (image, rightHalf, colours.ember400), 200) << "the right half, 122 px";
    EXPECT_EQ (barPixels (image, leftHalf, colours.ember400), 0);
    EXPECT_EQ (barPixels (image, { 264, 103, 4, 2 }, colours.ember400), 0) << "ends 2 px inside the meter";

    showCorrelation (f, -1.0f, true);
    image = render (p.panel);
    EXPECT_GT (barPixels (image, leftHalf, colours.warning), 200);
    EXPECT_EQ (barPixels (image, rightHalf, colours.warning), 0);
    EXPECT_EQ (barPixels (image, rightHalf, colours.ember400), 0);

    // No bar at 0, nor below half a pixel of reach: only the centre mark.
    for (auto c : { 0.0f, 0.4f / 122.0f, -0.4f / 122.0f })
    {
        // The full reach is 122 px, so 0.4 / 122 asks for a bar of 0.4 px, under the half pixel
        // from which one is drawn.
        showCorrelation (f, c, true);
        image = render (p.panel);
        EXPECT_EQ (barPixels (image, barRow, colours.ember400), 0) << c;
        EXPECT_EQ (barPixels (image, barRow, colours.warning), 0) << c;
        // Both areas are 2 by 6 px inside the meter. The one at x = 120 is plain track, so the
        // surplus red belongs to the mark.
        EXPECT_GT (redSum (image, { 139, 101, 2, 6 }), redSum (image, { 120, 101, 2, 6 }) + 60) << "centre mark, " << c;
    }
}

TEST (StereoPanel, InvalidCorrelationFadesTheBarMarkAndScaleWhileTheValueFollows)
{
    PanelFixture f;
    PlacedPanel<StereoPanel> p (f, layout::panel::stereo);
    const auto& colours = themeColours();

    // Before any audio the correlation is 1 and not valid: no bar.
    f.frames (12);
    EXPECT_EQ (p.panel.getShownValidity(), 0.0f);
    EXPECT_EQ (barPixels (render (p.panel), rightHalf, colours.ember400), 0);

    showCorrelation (f, 0.8f, true);
    ASSERT_EQ (p.panel.getShownValidity(), 1.0f);
    const auto bright = render (p.panel);

    f.visual().correlationValid.store (false);
    f.visual().correlation.store (-0.5f);
    // Three frames are 0.1 s, part of the way through the 0.24 s fade. The loose bounds only
    // demand that the change is neither instant nor stalled.
    f.frames (3);
    const auto halfway = p.panel.getShownValidity();
    EXPECT_GT (halfway, 0.05f);
    EXPECT_LT (halfway, 0.95f);
    EXPECT_LT (p.panel.getShownCorrelation(), 0.8f) << "the value keeps following while it fades";

    f.frames (5);   // 0.27 s in all, past the 0.24 s fade
    EXPECT_EQ (p.panel.getShownValidity(), 0.0f);
    EXPECT_EQ (p.panel.getShownCorrelation(), -0.5f);

    const auto dim = render (p.panel);
    // The value is -0.5 by now, which would draw a warning bar to the left if it were valid. Its
    // absence is therefore due to the fade and not to a value near 0.
    EXPECT_EQ (barPixels (dim, leftHalf, colours.warning), 0);

    // Scale and centre mark fade to their dim alpha: darker, but still drawn.
    const juce::Rectangle<int> scale (16, 110, 248, 8), mark (139, 101, 2, 6), besideMark (120, 101, 2, 6);
    EXPECT_LT (redSum (dim, scale), redSum (bright, scale));
    EXPECT_GT (redSum (dim, scale), redSum (dim, scale.withY (300)));
    EXPECT_LT (redSum (dim, mark), redSum (bright, mark));
    EXPECT_GT (redSum (dim, mark), redSum (dim, besideMark));
}

TEST (StereoPanel, ClockRepaintsTheMeterAndTheScaleItFades)
{
    PanelFixture f;
    PlacedPanel<StereoPanel> p (f, layout::panel::stereo);
    RepaintWatch watch (p.panel);

    // The meter and the scale below it together span 16, 100, 248 by 18. With 2 px added on all
    // sides that gives this region.
    const juce::Rectangle<int> region (14, 98, 252, 22);
    EXPECT_EQ (p.panel.animationRegion(), region);

    f.visual().correlationValid.store (true);
    f.frames (1);
    // A change of validity alone must give one repaint of the whole region, since the bar, the
    // mark and the scale all change their alpha.
    ASSERT_EQ (watch.areas().size(), 1u);
    EXPECT_EQ (watch.areas().front(), std::optional<juce::Rectangle<int>> (region));
    EXPECT_TRUE (region.contains (juce::Rectangle<int> (16, 110, 248, 8))) << "the scale fades with the validity";

    // At rest nothing is repainted.
    f.frames (12);
    // The 12 frames let the fade run out and their repaints are discarded. What the next three
    // frames add would be drawing at rest.
    watch.clear();
    f.frames (3);
    EXPECT_TRUE (watch.none());
}


TEST (StereoPanel, ACorrelationMovingAloneRepaintsOnlyTheBarsSpan)
{
    PanelFixture f;
    PlacedPanel<StereoPanel> p (f, layout::panel::stereo);
    f.visual().correlationValid.store (true);
    f.visual().correlation.store (0.2f);
    // Long enough for the validity fade to end. While it runs the whole region is repainted, and
    // the area limit below could not hold.
    f.frames (20);

    // Growing, and swinging across the centre.
    for (const auto to : { 0.5f, -0.3f })
    {
        f.visual().correlation.store (to);

        for (int frame = 0; frame < 3; ++frame)
        {
            const auto before = render (p.panel);
            juce::RectangleList<int> repainted;

            {
                RepaintWatch watch (p.panel);
                f.frames (1);
                // The shown value must still be moving in all three frames, or there would be
                // nothing to compare. This is an assertion because the checks below mean nothing
                // without a repaint.
                ASSERT_FALSE (watch.none()) << to;
                EXPECT_FALSE (watch.whole()) << to;
                repainted = watch.region();
            }

            const auto after = render (p.panel);
            // The repainted region must cover every pixel that changed. One left outside it would
            // keep an old piece of the bar on screen.
            EXPECT_EQ (differingPixelsOutside (before, after, repainted), 0) << to << " frame " << frame;
            EXPECT_GT (largestDifference (before, after), 8) << to << " frame " << frame;
            // The full region is 252 by 22, or 5544 px, so the limit is 4158. Repainting
            // everything would satisfy the check on outside pixels but fails here.
            EXPECT_LT (areaOf (repainted), areaOf (juce::RectangleList<int> (p.panel.animationRegion())) * 3 / 4) << to;
        }
    }
}
TEST (StereoPanel, NonFiniteCorrelationReadsAsOneAndNeverFreezesTheMeter)
{
    PanelFixture f;
    PlacedPanel<StereoPanel> p (f, layout::panel::stereo);

    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity() })
    {
        // Starting from -0.6 makes the later reading of 1 a real change and not a leftover.
        showCorrelation (f, -0.6f, true);
        ASSERT_EQ (p.panel.getShownCorrelation(), -0.6f);

        showCorrelation (f, bad, true);
        EXPECT_EQ (p.panel.getShownCorrelation(), 1.0f) << bad;

        // A NaN that got into the smoothed value would survive all further arithmetic, so a finite
        // value must come through again afterwards.
        showCorrelation (f, 0.25f, true);
        EXPECT_EQ (p.panel.getShownCorrelation(), 0.25f) << "after " << bad;
    }
}
