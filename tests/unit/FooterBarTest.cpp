// The output panel: its switch and knob, the correction readout's texts and repaints, and the
// gain-reduction meter's ballistics and held peak on a clock moved by hand.

#include "PanelTestSupport.h"
#include "panels/FooterBar.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    constexpr double frame = 1.0 / 30.0;

    void ticks (FooterBar& panel, int count)
    {
        for (int i = 0; i < count; ++i)
            panel.animationTick (frame);
    }

    // Lamps lit, left to right, as a pattern: '.' off, 'o' lit, '*' the held peak.
    juce::String lamps (const FooterBar& panel)
    {
        juce::String s;

        for (int i = 0; i < FooterBar::numLamps; ++i)
            s << (panel.lampState (i) == FooterBar::Lamp::lit ? "o" : panel.lampState (i) == FooterBar::Lamp::peak ? "*" : ".");

        return s;
    }

    // The lamp i's body in the panel's coordinates: 16 px cells 18 px apart, 10 px lamps.
    juce::Rectangle<float> lampCore (int i) { return { 116.0f + 18.0f * (float) i + 6.0f, 95.0f, 4.0f, 4.0f }; }

    const juce::Rectangle<float> autoGainCaption { 16, 34, 76, 16 };
} // namespace

TEST (FooterBar, SwitchAndKnobSitOnTheirRowsWithTheirLooks)
{
    PanelFixture f;
    PlacedPanel<FooterBar> p (f, layout::footerBar);
    auto& toggle = p.panel.getAutoGainSwitch();
    auto& knob = p.panel.getOutputKnob();

    EXPECT_EQ (toggle.getParameter(), &f.parameter (params::rowAutoGain));
    EXPECT_EQ (toggle.getStyle(), GlassButton::Style::Switch);
    EXPECT_TRUE (toggle.getLabel().isEmpty());
    EXPECT_EQ (toggle.getTooltip(), "Matches perceived loudness so more brule sounds better, not just louder.");
    EXPECT_EQ (toggle.getBounds(), (juce::Rectangle<int> (92, 20, 44, 44)));

    EXPECT_EQ (knob.getParameter(), &f.parameter (params::rowOutput));
    EXPECT_FALSE (knob.showCaption);
    EXPECT_EQ (knob.getTooltip(), "Final trim.");
    EXPECT_EQ (knob.getBounds(), (juce::Rectangle<int> (198, 44, 44, 44)));

    f.setFromHost (params::rowOutput, 12.0f);
    knob.animationTick (1.0);
    EXPECT_TRUE (valueArcAt (knob, 0.62f)) << "the arc grows from the 0 dB middle";
    EXPECT_FALSE (valueArcAt (knob, 0.3f));

    // The 34 x 16 pill: its on-state glow reaches 2 px beyond it, so the edges of a 44 px box
    // stay clear.
    f.setFromHost (params::rowAutoGain, 1.0f);
    toggle.animationTick (1.0);
    const auto image = render (toggle, 4.0f);
    EXPECT_GT (pixelsNear (image, { 6, 20, 3, 4 }, themeColours().ember500, 120, 4.0f), 0);
    EXPECT_EQ (image.getPixelAt (4 * 2, 4 * 22).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (4 * 42, 4 * 22).getAlpha(), 0);
}

TEST (FooterBar, CorrectionTextsCarryTheirSignOrDashesWhileOff)
{
    struct Case { bool on; float db; const char* text; };
    const Case cases[] {
        { true, 3.2f, "+3.2 dB" },   { true, -1.5f, "-1.5 dB" },   { true, 0.0f, "+0.0 dB" },
        { true, -0.04f, "-0.0 dB" }, { true, 18.0f, "+18.0 dB" },  { true, -100.0f, "-100.0 dB" },
        { false, 3.2f, "--" },       { false, 0.0f, "--" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FooterBar::correctionText (c.on, c.db), c.text) << c.db;
}

TEST (FooterBar, CorrectionReadoutRepaintsItsBoxAloneWhenItsTextChanges)
{
    PanelFixture f;
    f.setFromHost (params::rowAutoGain, 1.0f);
    PlacedPanel<FooterBar> p (f, layout::footerBar);
    f.frames (10);   // the switch has slid on

    {
        RepaintWatch watch (p.panel);
        f.visual().autoGainDb.store (-3.24f);
        f.frames (1);
        EXPECT_EQ (p.panel.getShownCorrection(), "-3.2 dB");
        ASSERT_EQ (watch.areas().size(), 1u);
        EXPECT_EQ (watch.areas().front(), std::optional<juce::Rectangle<int>> (FooterBar::correctionBox()));
        EXPECT_EQ (FooterBar::correctionBox(), (juce::Rectangle<int> (140, 28, 58, 28)));

        // The same text repaints nothing.
        watch.clear();
        f.visual().autoGainDb.store (-3.21f);
        f.frames (2);
        EXPECT_TRUE (watch.none());

        // Switched off, the readout shows dashes whatever the correction: the switch repaints all.
        f.setFromHost (params::rowAutoGain, 0.0f);
        EXPECT_EQ (p.panel.getShownCorrection(), "--");
        EXPECT_TRUE (watch.whole());
        watch.clear();
        f.visual().autoGainDb.store (5.0f);
        f.frames (40);
        EXPECT_EQ (p.panel.getShownCorrection(), "--");
        EXPECT_FALSE (watch.covered (FooterBar::correctionBox()));
    }

    const auto image = render (p.panel);
    EXPECT_EQ (pixelsNear (image, autoGainCaption, themeColours().ember400, 40), 0);
    EXPECT_GT (pixelsNear (image, autoGainCaption, themeColours().textTertiary, 30), 0);
    EXPECT_EQ (pixelsNear (image, FooterBar::correctionBox().toFloat(), themeColours().ember400, 40), 0);

    f.setFromHost (params::rowAutoGain, 1.0f);
    EXPECT_EQ (p.panel.getShownCorrection(), "+5.0 dB");
    const auto on = render (p.panel);
    EXPECT_GT (pixelsNear (on, autoGainCaption, themeColours().ember400, 40), 0);
    EXPECT_GT (pixelsNear (on, FooterBar::correctionBox().toFloat(), themeColours().ember400, 40), 0);
}

TEST (FooterBar, SteadyReductionsLightTheirLamps)
{
    PanelFixture f;
    PlacedPanel<FooterBar> p (f, layout::footerBar);

    struct Case { float db; const char* pattern; };
    const Case cases[] {
        { 0.0f, ".........." }, { -3.0f, ".........o" }, { -13.0f, ".....ooooo" },
        { -24.0f, "oooooooooo" }, { -40.0f, "oooooooooo" },
    };

    for (const auto& c : cases)
    {
        // From a rested meter: the level settles and the peak meets it.
        PlacedPanel<FooterBar> fresh (f, layout::footerBar);
        f.visual().snapReductionDb.store (c.db);
        ticks (fresh.panel, 300);
        EXPECT_NEAR (fresh.panel.getMeterLevel(), juce::jmin (1.0f, -c.db / 24.0f), 1.0e-4f) << c.db;
        EXPECT_EQ (lamps (fresh.panel), c.pattern) << c.db;
    }

    // The five rightmost lamps glow ember500, the five leftmost ember300.
    f.visual().snapReductionDb.store (-24.0f);
    ticks (p.panel, 300);
    const auto image = render (p.panel);
    const auto& colours = themeColours();

    for (int i = 0; i < FooterBar::numLamps; ++i)
    {
        const auto colour = i < 5 ? colours.ember300 : colours.ember500;
        EXPECT_GT (pixelsNear (image, lampCore (i), colour, 50), 0) << i;
    }
}

TEST (FooterBar, MeterRisesFastFallsSlowlyAndHoldsItsPeak)
{
    PanelFixture f;
    PlacedPanel<FooterBar> p (f, layout::footerBar);
    auto& panel = p.panel;

    // Per-tick factors of the 35 ms attack and the 420 ms release at 30 Hz.
    f.visual().snapReductionDb.store (-24.0f);
    panel.animationTick (frame);
    EXPECT_NEAR (panel.getMeterLevel(), 1.0 - std::exp (-1.0 / 1.05), 1.0e-5);
    ticks (panel, 100);
    ASSERT_NEAR (panel.getMeterLevel(), 1.0f, 1.0e-6f);

    f.visual().snapReductionDb.store (0.0f);
    panel.animationTick (frame);
    EXPECT_NEAR (panel.getMeterLevel(), std::exp (-1.0 / 12.6), 1.0e-5);
    EXPECT_EQ (lamps (panel), "*ooooooooo");

    // The peak stays for 1.2 s ...
    ticks (panel, 35);
    EXPECT_EQ (panel.getMeterPeak(), 1.0f);

    // ... then falls the whole scale in 0.6 s, one lamp every 0.06 s, until it meets the level.
    double seconds = 0.0;
    auto previous = panel.getMeterPeak();

    while (panel.getMeterPeak() > panel.getMeterLevel() + 1.0e-6f && seconds < 2.0)
    {
        panel.animationTick (frame);
        seconds += frame;

        if (panel.getMeterPeak() > panel.getMeterLevel())
        {
            EXPECT_NEAR (previous - panel.getMeterPeak(), frame / 0.6, 1.0e-5);
        }

        previous = panel.getMeterPeak();
    }

    EXPECT_EQ (panel.getMeterPeak(), panel.getMeterLevel());
    EXPECT_GT (seconds, 0.5);
    EXPECT_LT (seconds, 0.65);
}

TEST (FooterBar, ClockRepaintsTheLampsOnlyWhenOneOfThemChanges)
{
    PanelFixture f;
    PlacedPanel<FooterBar> p (f, layout::footerBar);
    f.frames (10);   // the switch has slid into its state
    RepaintWatch watch (p.panel);
    const juce::Rectangle<int> region (114, 90, 182, 14);
    EXPECT_EQ (p.panel.animationRegion(), region);

    f.frames (2);
    EXPECT_TRUE (watch.none()) << "a meter at rest";

    f.visual().snapReductionDb.store (-12.0f);
    f.frames (1);
    ASSERT_EQ (watch.areas().size(), 1u);
    EXPECT_EQ (watch.areas().front(), std::optional<juce::Rectangle<int>> (region));

    // Falling from full scale, the level still creeps toward 0.5 long after the lamps and the
    // held peak have settled: nothing to repaint.
    f.visual().snapReductionDb.store (-24.0f);
    f.frames (30);
    f.visual().snapReductionDb.store (-12.0f);
    f.frames (75);
    watch.clear();
    const auto level = p.panel.getMeterLevel();
    f.frames (15);
    EXPECT_LT (p.panel.getMeterLevel(), level);
    EXPECT_GT (p.panel.getMeterLevel(), 0.5f);
    EXPECT_TRUE (watch.none());

    // Once every lamp is out, the last traces of the level repaint nothing either.
    f.visual().snapReductionDb.store (0.0f);
    f.frames (300);
    ASSERT_LT (p.panel.getMeterLevel(), 1.0e-6f);
    watch.clear();
    f.frames (100);
    EXPECT_TRUE (watch.none()) << "all out and at rest";
}

TEST (FooterBar, NonFiniteValuesReadAsZeroAndNeverFreezeTheMeter)
{
    PanelFixture f;
    f.setFromHost (params::rowAutoGain, 1.0f);
    PlacedPanel<FooterBar> p (f, layout::footerBar);

    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity() })
    {
        f.visual().snapReductionDb.store (bad);
        f.visual().autoGainDb.store (bad);
        ticks (p.panel, 300);
        EXPECT_NEAR (p.panel.getMeterLevel(), 0.0f, 1.0e-6f) << bad;
        EXPECT_TRUE (std::isfinite (p.panel.getMeterPeak())) << bad;
        EXPECT_EQ (p.panel.getShownCorrection(), "+0.0 dB") << bad;

        f.visual().snapReductionDb.store (-12.0f);
        f.visual().autoGainDb.store (-2.0f);
        ticks (p.panel, 300);
        EXPECT_NEAR (p.panel.getMeterLevel(), 0.5f, 1.0e-4f) << "after " << bad;
        EXPECT_EQ (p.panel.getShownCorrection(), "-2.0 dB") << "after " << bad;
    }
}

TEST (FooterBar, OutputChangesRepaintThePanelWithTheNewText)
{
    PanelFixture f;
    PlacedPanel<FooterBar> p (f, layout::footerBar);
    {
        RepaintWatch watch (p.panel);
        f.setFromHost (params::rowOutput, -6.0f);
        EXPECT_TRUE (watch.whole());
    }

    const auto image = render (p.panel);
    const juce::Rectangle<float> outputBox (244, 52, 48, 28);
    EXPECT_GT (pixelsNear (image, outputBox, themeColours().ember400, 40), 0);
}
