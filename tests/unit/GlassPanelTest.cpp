/*
 * Checks how a glass panel breathes, answers the pointer, draws, and presents itself to
 * accessibility. Timing tests run an AnimationManager on a hand-moved clock and count repaints;
 * drawing tests tick the panel directly where they need movement and compare pixels. Both rest on
 * one model: the breath phase starts at 0.25, advances in whole steps of breathStep seconds and
 * keeps the remainder in breathAccumulator. The theme manager is shared by all tests, so a changed
 * setting has to be put back.
 */
#include "AnimationTestSupport.h"
#include "ControlTestSupport.h"
#include "PixelTestSupport.h"
#include "ui/GlassPanel.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brulator;
using namespace brulator::ui;

namespace
{
    struct PanelProbe : GlassPanel
    {
        using GlassPanel::GlassPanel;
        using GlassPanel::breathAccumulator;
        using GlassPanel::breathPhase;
        using GlassPanel::glowAlpha;
        using GlassPanel::glowDrift;
        using GlassPanel::hover;
    };

    // A panel on a clock the test moves, with its repaints counted.
    struct ClockedPanel
    {
        // Bounds and visibility come first because JUCE drops repaints of a hidden component; the
        // recorder goes in last, so the repaints of this setup are not recorded.
        ClockedPanel()
        {
            panel.setBounds (0, 0, 200, 120);
            panel.setVisible (true);
            panel.setCachedComponentImage (recorder);
        }

        // Frames of the given length; returns how many of them repainted the panel.
        int run (int frames, double seconds)
        {
            const auto before = recorder->areas.size();

            for (int i = 0; i < frames; ++i)
            {
                hand.advanceSeconds (seconds);
                clock.timerCallback();
            }

            return (int) (recorder->areas.size() - before);
        }

        // Declaration order matters: the clock is built from the hand's source and the panel from
        // the clock, and destruction runs the other way, so the panel goes before the clock it
        // refers to.
        test::HandClock hand;
        AnimationManager clock { hand.source() };
        PanelProbe panel { clock };
        test::RepaintRecorder* recorder = new test::RepaintRecorder();   // owned by the panel
    };

    // Turns reduced motion on for a scope. The initialiser of saved runs before the constructor
    // body, so it holds the earlier value, and the destructor restores it even when an ASSERT
    // leaves the test early.
    struct ReduceMotion
    {
        ReduceMotion() { ThemeManager::getInstance().reduceMotion = true; }
        ~ReduceMotion() { ThemeManager::getInstance().reduceMotion = saved; }
        const bool saved = ThemeManager::getInstance().reduceMotion;
    };

    // The phase expected after a number of steps, wrapped into 0 to 1. With 57.6 steps to a
    // period, 2 steps give 0.25 + 0.0347 = 0.2847, and 58 steps give 1.2569, which wraps to
    // 0.2569.
    double phaseAfter (int steps)
    {
        const auto phase = 0.25 + steps * GlassPanel::breathStep / ThemeManager::getInstance().breathingPeriod;
        return phase - std::floor (phase);
    }

    // Paints the panel itself (not clipped to its bounds) into a larger image with room around it.
    juce::Image paintWithMargin (GlassPanel& panel, int margin)
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth() + 2 * margin, panel.getHeight() + 2 * margin, true);
        juce::Graphics g (image);
        g.setOrigin (margin, margin);
        panel.paint (g);
        return image;
    }

    int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

    // Sends the pointer event, then one tick of a full second straight to the panel, past the
    // clock's 0.1 s limit, to bring the hover to its end state. Unless motion is reduced, that
    // tick moves the breath as well.
    void settleHover (GlassPanel& panel, bool over)
    {
        const auto event = test::mouseAt (panel, { 10.0f, 10.0f }, {});
        over ? panel.mouseEnter (event) : panel.mouseExit (event);
        panel.animationTick (1.0);
    }
} // namespace

TEST (GlassPanel, BreathesInWholeTwelfthSecondStepsOnTheClock)
{
    ClockedPanel p;

    // Two frames make 0.067 s, less than the 0.083 s step. At phase 0.25 the cosine is 0, which
    // leaves the glow at its middle value.
    EXPECT_EQ (p.run (2, 1.0 / 30.0), 0) << "under one step nothing moves or repaints";
    EXPECT_DOUBLE_EQ (p.panel.breathPhase, 0.25);
    EXPECT_FLOAT_EQ (p.panel.glowAlpha, 0.17f);

    // One second of a 30 Hz clock: at most twelve repaints, each one whole step further.
    const auto repaints = p.run (28, 1.0 / 30.0);
    EXPECT_GE (repaints, 11);
    EXPECT_LE (repaints, 12);
    // Taking the expected phase from the repaint count ties the two together: a repaint without a
    // step, or a step without a repaint, would show here.
    EXPECT_NEAR (p.panel.breathPhase, phaseAfter (repaints), 1.0e-9);
    EXPECT_NEAR (p.panel.glowAlpha, 0.17 + 0.03 * std::cos (juce::MathConstants<double>::twoPi * p.panel.breathPhase), 1.0e-6);
    EXPECT_NEAR (p.panel.glowDrift, std::sin (juce::MathConstants<double>::twoPi * p.panel.breathPhase), 1.0e-6);
    EXPECT_LT (p.panel.breathAccumulator, GlassPanel::breathStep);

    // One breathing period is 57.6 steps: after it the phase is back within one step.
    const auto total = repaints + p.run (114, 1.0 / 30.0);
    // 2 + 28 + 114 frames make 4.8 s, that is 57.6 steps: 57 are due, and the bound of 58 leaves
    // room for one more.
    EXPECT_GE (total, 57);
    EXPECT_LE (total, 58);
    EXPECT_NEAR (p.panel.breathPhase, phaseAfter (total), 1.0e-9);
}

TEST (GlassPanel, LongTickAdvancesWholeStepsNeverAFraction)
{
    AnimationManager clock;
    PanelProbe panel (clock);

    // Called without the clock, the tick gets the full 0.2 s: 2.4 steps, of which 2 are taken and
    // 0.033 s stays in the accumulator.
    EXPECT_TRUE (panel.animationTick (0.2));
    EXPECT_NEAR (panel.breathPhase, phaseAfter (2), 1.0e-12);
    EXPECT_NEAR (panel.breathAccumulator, 0.2 - 2.0 * GlassPanel::breathStep, 1.0e-12);

    // The clock hands out at most 0.1 s however long it was held up: one step, the rest kept.
    ClockedPanel p;
    EXPECT_EQ (p.run (1, 0.2), 1);
    EXPECT_NEAR (p.panel.breathPhase, phaseAfter (1), 1.0e-12);
    EXPECT_NEAR (p.panel.breathAccumulator, AnimationManager::maxStepSeconds - GlassPanel::breathStep, 1.0e-9);
}

TEST (GlassPanel, ReducedMotionFreezesTheGlowAndRepaintsOnlyForHover)
{
    ClockedPanel p;
    // Six frames are 0.2 s, so the breath has left its start and holds part of a step. Otherwise
    // the frozen phase and the emptied accumulator below would look like a panel that never moved.
    p.run (6, 1.0 / 30.0);
    const auto alpha = p.panel.glowAlpha;
    const auto phase = p.panel.breathPhase;

    const ReduceMotion reduced;
    EXPECT_EQ (p.run (60, 1.0 / 30.0), 0);
    EXPECT_FLOAT_EQ (p.panel.glowAlpha, alpha);
    EXPECT_DOUBLE_EQ (p.panel.breathPhase, phase);
    EXPECT_DOUBLE_EQ (p.panel.breathAccumulator, 0.0);

    p.panel.mouseEnter (test::mouseAt (p.panel, { 5.0f, 5.0f }, {}));
    const auto hoverFrames = p.run (30, 1.0 / 30.0);
    EXPECT_GT (hoverFrames, 0);
    // The hover's length in 30 Hz frames, rounded up, plus one frame of slack; a hover of 0.15 s
    // would allow 5 + 1 = 6 repaints.
    EXPECT_LE (hoverFrames, (int) std::ceil (ThemeManager::getInstance().motion.hover * 30.0) + 1);
    EXPECT_FLOAT_EQ (p.panel.glowAlpha, alpha);
}

TEST (GlassPanel, HoverLiftsOnlyWhileEnabled)
{
    const ReduceMotion still;   // only the hover moves
    AnimationManager clock;
    GlassPanel panel (clock);
    panel.setBounds (0, 0, 200, 120);

    panel.hoverEnabled = false;
    settleHover (panel, true);
    const auto flat = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_FALSE (panel.animationTick (0.1)) << "a disabled hover starts nothing";

    panel.hoverEnabled = true;
    settleHover (panel, true);
    const auto lifted = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_LT (lifted.getPixelAt (100, 119).getAlpha(), flat.getPixelAt (100, 119).getAlpha()) << "the body's bottom edge moves up";

    settleHover (panel, false);
    const auto back = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_EQ (flat.getPixelAt (100, 118), back.getPixelAt (100, 118));
    EXPECT_EQ (flat.getPixelAt (40, 60), back.getPixelAt (40, 60));
}

TEST (GlassPanel, TitleHairlineSitsOnTheRowAndRisesWithTheHover)
{
    AnimationManager clock;
    GlassPanel panel (clock);
    panel.setBounds (0, 0, 240, 120);
    panel.setTitle ("Settings");

    // The line starts after a 24 px inset, the title's width in capitals and a 16 px gap; 4 px
    // more keep the probe off the line's first pixels.
    const auto hairlineStart = 24.0f + trackedTextWidth ("SETTINGS", TypeRole::module) + 16.0f;
    const auto x = (int) std::ceil (hairlineStart) + 4;
    ASSERT_LT (x, 210);

    auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_GT (brightness (image.getPixelAt (x, 36)), brightness (image.getPixelAt (x, 38)) + 10) << "hairline at the row's middle";
    EXPECT_NEAR (brightness (image.getPixelAt (220, 36)), brightness (image.getPixelAt (220, 38)), 3) << "and not past the row's end";

    settleHover (panel, true);
    image = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_GT (brightness (image.getPixelAt (x, 34)), brightness (image.getPixelAt (x, 36)) + 10) << "lifted by 2 px";
}

TEST (GlassPanel, BreathingLightBrightensAndDimsTheGlow)
{
    AnimationManager clock;
    PanelProbe panel (clock);
    panel.setBounds (0, 0, 300, 200);
    const juce::Point<int> light { (int) (ThemeManager::getInstance().meta.lightSource.x * 300.0f),
                                   (int) (ThemeManager::getInstance().meta.lightSource.y * 200.0f) + 4 };

    // Whole steps for a part of the breathing cycle, in one tick.
    const auto advanceBy = [&] (double cycles) {
        // 0.75 of a cycle is 43.2 steps, rounded to 43, phase 0.9965; half a cycle is 28.8,
        // rounded to 29, which brings the phase to 0.5.
        const auto steps = std::lround (cycles * ThemeManager::getInstance().breathingPeriod / GlassPanel::breathStep);
        // The extra nanosecond keeps rounding from leaving the last step just short of due.
        panel.animationTick ((double) steps * GlassPanel::breathStep + 1.0e-9);
    };

    advanceBy (0.75);   // phase near 0: brightest
    ASSERT_NEAR (panel.glowAlpha, 0.2f, 1.0e-3f);
    const auto bright = panel.createComponentSnapshot (panel.getLocalBounds()).getPixelAt (light.x, light.y);

    advanceBy (0.5);    // phase near 0.5: dimmest
    ASSERT_NEAR (panel.glowAlpha, 0.14f, 1.0e-3f);
    const auto dim = panel.createComponentSnapshot (panel.getLocalBounds()).getPixelAt (light.x, light.y);

    EXPECT_GT (brightness (bright), brightness (dim));
}

TEST (GlassPanel, ShadowFallsBelowAndFadesWhenLifted)
{
    AnimationManager clock;
    GlassPanel panel (clock);
    panel.setBounds (0, 0, 200, 120);
    constexpr int margin = 80;

    const auto idle = paintWithMargin (panel, margin);
    // Both probes lie 20 px outside the panel, on its vertical centre line, so the comparison
    // shows which way the shadow is offset.
    const auto below = idle.getPixelAt (margin + 100, margin + 120 + 20);
    const auto above = idle.getPixelAt (margin + 100, margin - 20);
    EXPECT_GT (below.getAlpha(), 0);
    EXPECT_GT (below.getAlpha(), above.getAlpha()) << "the light comes from above";

    settleHover (panel, true);
    const auto lifted = paintWithMargin (panel, margin);
    EXPECT_LT (lifted.getPixelAt (margin + 100, margin + 120 + 20).getAlpha(), below.getAlpha());
}

TEST (GlassPanel, IsAPlainGroupForAccessibility)
{
    AnimationManager clock;
    GlassPanel panel (clock);
    panel.setTitle ("Settings");
    // GlassPanel's own setTitle hides the one in Component, so the qualified call is needed to set
    // the accessible name, which here differs from the drawn title.
    panel.juce::Component::setTitle ("Interface settings");

    const auto handler = panel.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (handler->getTitle(), "Interface settings");
    EXPECT_EQ (handler->getValueInterface(), nullptr);

    for (auto action : { juce::AccessibilityActionType::press, juce::AccessibilityActionType::toggle,
                         juce::AccessibilityActionType::focus, juce::AccessibilityActionType::showMenu })
        EXPECT_FALSE (handler->getActions().contains (action));

}

TEST (GlassPanel, LetsClicksThroughToItsChildren)
{
    AnimationManager clock;
    GlassPanel panel (clock);
    // Start values opposite to the expected ones, so an output left unwritten fails the test.
    auto self = true, children = false;
    panel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST (GlassPanel, KeptBaseDrawsWhatPaintingDirectlyDraws)
{
    // At rest the shadow and the body come from an image kept at the device's scale; while the
    // hover moves they are painted directly. A hover heading elsewhere from where it stands
    // paints the same frame directly.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2622)); }
    };

    AnimationManager clock;
    Backdrop parent;
    parent.setBounds (0, 0, 340, 260);
    PanelProbe panel (clock);
    panel.setTitle ("Settings");
    parent.addAndMakeVisible (panel);

    struct Case { juce::Rectangle<int> bounds; float scale; };
    // One panel goes through the cases in order, so an image kept at an earlier scale or size must
    // not be reused for the next.
    const Case cases[] { { { 40, 40, 200, 120 }, 1.0f }, { { 40, 40, 200, 120 }, 2.0f },
                         { { 41, 43, 200, 120 }, 1.25f },   // the panel's origin between device pixels
                         { { 41, 43, 260, 180 }, 1.25f },   // a new size
                         { { 37, 39, 260, 180 }, 1.5f } };

    for (const auto& c : cases)
    {
        panel.setBounds (c.bounds);
        const auto kept = parent.createComponentSnapshot (parent.getLocalBounds(), true, c.scale);
        EXPECT_EQ (test::largestDifference (kept, parent.createComponentSnapshot (parent.getLocalBounds(), true, c.scale)), 0)
            << "the kept image is reused: " << c.bounds.toString() << " at " << c.scale;

        // Just the target moves and no tick follows, so hover.current, and with it the frame,
        // stays the same while the panel takes the direct path.
        panel.hover.target = 1.0f;
        const auto direct = parent.createComponentSnapshot (parent.getLocalBounds(), true, c.scale);
        panel.hover.target = panel.hover.current;

        EXPECT_LE (test::largestDifference (kept, direct), 1) << c.bounds.toString() << " at " << c.scale;
        panel.setVisible (false);
        // Hiding the panel shows that the earlier matches were not just two pictures of the bare
        // backdrop.
        EXPECT_GT (test::largestDifference (kept, parent.createComponentSnapshot (parent.getLocalBounds(), true, c.scale)), 8)
            << "a panel is drawn";
        panel.setVisible (true);
    }
}
