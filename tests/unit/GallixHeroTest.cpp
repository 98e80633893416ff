/*
 * Tests the hero dial at three levels: the GallixHero component as a control, the numbers
 * HeroPaintValues::compute derives for a frame, and the pixels HeroPainter draws from them. The
 * control tests send mouse, wheel, key and accessibility input to a dial, then read back the
 * parameter, the recorded host gestures and the undo steps. The display tests set the parameter or
 * the shared VisualState and advance time by hand with animationTick, because the shown value
 * eases towards its target and lags behind an edit. The paint tests render into images and compare
 * pixels, including which areas a motion step may leave unpainted.
 */
#include "AnimationTestSupport.h"
#include "ControlTestSupport.h"
#include "PanelTestSupport.h"
#include "PixelTestSupport.h"
#include "panels/GallixHero.h"
#include "panels/HeroPainter.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    // Seconds per animation tick at 30 frames a second, so 60 ticks make 2 seconds of animation.
    constexpr double frame = 1.0 / 30.0;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();

    // Turns reduced motion on for a scope. ThemeManager is a singleton shared by all tests, so the
    // earlier setting has to come back even when an assertion leaves the scope early.
    struct ReduceMotion
    {
        ReduceMotion() { ThemeManager::getInstance().reduceMotion = true; }
        ~ReduceMotion() { ThemeManager::getInstance().reduceMotion = saved; }
        // The initialiser runs before the constructor's body, so this holds the setting from
        // before the body overwrites it. Assigning it in the body after the write would save true
        // and leave reduced motion on for later tests.
        const bool saved = ThemeManager::getInstance().reduceMotion;
    };

    // Releases move the desktop pointer back, so every hero test holds the pointer lock.
    struct HeroTest : ::testing::Test
    {
        // The 260 by 260 bounds put the dial's centre at (130, 121), the point that drag, onDial
        // and the pixel checks use as a constant. A different size here would move the dial away
        // from all of them.
        std::unique_ptr<GallixHero> makeHero()
        {
            auto hero = std::make_unique<GallixHero> (f.context, visual);
            hero->setBounds (0, 0, 260, 260);
            return hero;
        }

        // Press at the dial's centre, move the pointer by each vertical offset in turn, release.
        void drag (GallixHero& hero, std::initializer_list<float> offsets, juce::ModifierKeys mods = left)
        {
            // Each offset is measured from the press, not from the offset before it: { -26, -52,
            // -52 } ends 52 pixels up, which is 20 % from a start at 0. Negative offsets go up and
            // raise the value.
            dragVertically (hero, { 130.0f, 121.0f }, offsets, mods);
        }

        // Twelve frames are 0.4 seconds, enough for the eased display to land on its target.
        // Callers compare with EXPECT_FLOAT_EQ, so the easing has to arrive at the value and not
        // merely come near it.
        static void settle (GallixHero& hero, int frames = 12)
        {
            for (int i = 0; i < frames; ++i)
                hero.animationTick (frame);
        }

        // Switches whether the dial displays the modulated amount from VisualState or the
        // parameter itself.
        void lfoToBrule (bool on) { f.setFromHost (params::rowLfoBruleOn, on ? 1.0f : 0.0f); }

        // Members are destroyed in reverse order, so the pointer lock outlasts the fixture. A hero
        // made inside a test body is gone before any of them, which it needs because it goes on
        // reading the context and the visual state.
        ScopedPointerLock pointer;
        ControlFixture f;
        VisualState visual;   // the test plays the audio thread
    };

    // Paints the hero into a cleared image through a scaling transform, as a display with that
    // scale factor would. Layout stays in 260 by 260 units, and only the pixel count grows: scale
    // 2 gives 520 by 520.
    juce::Image render (GallixHero& hero, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (260.0f * scale), juce::roundToInt (260.0f * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        hero.paintEntireComponent (g, true);
        return image;
    }

    // The pixel at a distance from the dial's centre, at an angle clockwise from 12 o'clock.
    juce::Colour onDial (const juce::Image& image, float radius, float degrees, float scale = 1.0f)
    {
        // The scale is applied after the point is found in layout units, so the same radius and
        // angle name the same spot at every scale. At scale 2 the centre (130, 121) becomes pixel
        // (260, 242).
        const auto p = HeroPaintValues::along ({ 130.0f, 121.0f }, radius, juce::degreesToRadians (degrees)) * scale;
        return image.getPixelAt ((int) p.x, (int) p.y);
    }

    // A loose test for the orange of the value arc: strong red with limited green and blue. The
    // bounds leave room for the gradient and antialiasing, while a grey fails because its channels
    // are nearly equal.
    bool isEmber (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 170 && c.getBlue() < 110; }
} // namespace

//==============================================================================
TEST_F (HeroTest, DragSweepsTheRangeIn260PixelsOr900WithShift)
{
    // The offsets are successive pointer positions of one drag, and expected is the value after
    // the last of them, in percent.
    struct Case { float start; std::vector<float> offsets; bool fine; float expected; };
    // The fine case moves 260 of 900 pixels, giving 28.9 %. The two cases that overshoot show that
    // the value follows the distance from the press: after 400 up, coming back to 300 is still
    // past 260 and stays at 100, while 200 gives 76.9. Steps added to a clamped value would
    // already fall on the way from 400 to 300.
    const Case cases[] {
        { 0.0f, { -260.0f }, false, 100.0f },
        { 0.0f, { -130.0f }, false, 50.0f },
        { 0.0f, { -260.0f }, true, 100.0f * 260.0f / 900.0f },
        { 50.0f, { 500.0f }, false, 0.0f },
        { 0.0f, { -400.0f, -300.0f }, false, 100.0f },                  // still beyond the end
        { 0.0f, { -400.0f, -200.0f }, false, 100.0f * 200.0f / 260.0f }, // back inside the span
        { 40.0f, { -10.5f }, false, 40.0f + 100.0f * 10.0f / 260.0f },   // whole pixels
    };

    for (const auto& c : cases)
    {
        // The start value is set before the press, since a drag works from the value it finds
        // there. A new hero for each case keeps any drag state from carrying over.
        f.setFromHost (params::rowBrule, c.start);
        auto hero = makeHero();
        const juce::Point<float> press (130.0f, 121.0f);
        const auto mods = c.fine ? shiftLeft : left;
        hero->mouseDown (mouseAt (*hero, press, mods));

        for (auto dy : c.offsets)
            hero->mouseDrag (dragAt (*hero, press.translated (0.0f, dy), press, mods));

        // Checked before the button is released, so the edit has to reach the parameter during the
        // drag.
        EXPECT_NEAR (f.plain (params::rowBrule), c.expected, 1.0e-3f) << c.start << " by " << c.offsets.back();
        hero->mouseUp (dragAt (*hero, press.translated (0.0f, c.offsets.back()), press, mods));
    }
}

TEST_F (HeroTest, EachDragIsOneGestureAndOneBruleUndoStep)
{
    f.setFromHost (params::rowBrule, 0.0f);
    auto hero = makeHero();
    // The host recorder notes parameters by index, so the expected lists are built from this one.
    const auto index = f.indexOf (params::rowBrule);

    drag (*hero, { -26.0f, -52.0f, -52.0f });
    EXPECT_FALSE (hero->isDragging());
    EXPECT_EQ (f.host.begins, std::vector<int> { index });
    EXPECT_EQ (f.host.ends, std::vector<int> { index });
    // Three moves give two changes: 0 to 10 %, 10 to 20 %, then the same 52 pixels again.
    EXPECT_EQ (f.host.changes, (std::vector<int> { index, index })) << "an unchanged value is not sent again";
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule"));
    EXPECT_EQ (hero->getValueText(), "20 %");

    // Moves down 26 pixels, from 20 to 10 %. The undo below must therefore return to 20, the end
    // of the first drag, and not to 0, which would mean both drags had shared a step.
    drag (*hero, { 26.0f });
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule", "Brule"));

    f.processor.getUndoManager().undo();
    f.processor.getParameterState().copyState();
    EXPECT_NEAR (f.plain (params::rowBrule), 20.0f, 1.0e-3f);
}

TEST_F (HeroTest, WheelAndDoubleClickEditWithoutAnUndoStepOfTheirOwn)
{
    f.setFromHost (params::rowBrule, 40.0f);
    auto hero = makeHero();
    const juce::Point<float> at (130.0f, 121.0f);

    // 13 of 260 pixels are 5 %, so 40 becomes 45.
    drag (*hero, { -13.0f });   // one named step, which the edits below join
    EXPECT_NEAR (f.plain (params::rowBrule), 45.0f, 1.0e-3f);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule"));
    f.host.clear();

    hero->mouseWheelMove (mouseAt (*hero, at, {}), wheel (0.1f));
    EXPECT_NEAR (f.plain (params::rowBrule), 47.5f, 1.0e-3f) << "2.5 % for a wheel step of 0.1";
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule"));
    // At 25 % for a wheel delta of 1, this asks for 100 % less than the current 47.5, and the
    // result stops at the lower end of the range.
    hero->mouseWheelMove (mouseAt (*hero, at, {}), wheel (-4.0f));
    EXPECT_FLOAT_EQ (f.plain (params::rowBrule), 0.0f);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule"));

    hero->mouseDoubleClick (mouseAt (*hero, at, left, 2));
    EXPECT_FLOAT_EQ (f.plain (params::rowBrule), 40.0f) << "back to the default";
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule"));
    // Two wheel moves and one double-click, counted since the recorder was cleared after the drag.
    // Begins and ends must match, or the host would be left with an open gesture.
    EXPECT_EQ (f.host.begins.size(), 3u) << "each one complete gesture";
    EXPECT_EQ (f.host.ends.size(), 3u);

    // Inside a drag the drag owns the value: a wheel step would open a gesture within its own.
    f.host.clear();
    hero->mouseDown (mouseAt (*hero, at, left));
    hero->mouseWheelMove (mouseAt (*hero, at, {}), wheel (0.4f));
    EXPECT_FLOAT_EQ (f.plain (params::rowBrule), 40.0f);
    hero->mouseUp (mouseAt (*hero, at, left));
    // The one begin belongs to the press itself, which opens a gesture even though the pointer
    // never moves.
    EXPECT_EQ (f.host.begins.size(), 1u);
}

TEST_F (HeroTest, ArrowKeysStepTheDialAsTheyStepAKnobAndJoinTheOpenUndoStep)
{
    auto hero = makeHero();
    EXPECT_TRUE (hero->getWantsKeyboardFocus());
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;

    // A plain arrow moves the value by 2 % and Shift makes that 0.2 %. The handled flag is what
    // keyPressed returns: false lets JUCE offer the key to other components, so combinations with
    // Ctrl, Command or Alt and unrelated keys must not be swallowed.
    struct Case { int key; int mods; float start; bool handled; float expected; };
    const Case cases[] {
        { K::upKey, 0, 50.0f, true, 52.0f },
        { K::rightKey, 0, 50.0f, true, 52.0f },
        { K::downKey, 0, 50.0f, true, 48.0f },
        { K::leftKey, 0, 50.0f, true, 48.0f },
        { K::upKey, M::shiftModifier, 50.0f, true, 50.2f },
        { K::downKey, M::shiftModifier, 50.0f, true, 49.8f },
        { K::upKey, 0, 100.0f, true, 100.0f },   // at the top: handled, unchanged
        { K::downKey, 0, 1.0f, true, 0.0f },
        { K::upKey, M::ctrlModifier, 50.0f, false, 50.0f },
        { K::upKey, M::commandModifier, 50.0f, false, 50.0f },
        { K::upKey, M::altModifier, 50.0f, false, 50.0f },
        { 'a', 0, 50.0f, false, 50.0f },
        { K::returnKey, 0, 50.0f, false, 50.0f },
    };

    for (const auto& c : cases)
    {
        // One hero serves all cases, so each start value comes in from the host and the key has to
        // step from the current parameter value.
        f.setFromHost (params::rowBrule, c.start);
        EXPECT_EQ (hero->keyPressed (K (c.key, M (c.mods), 0)), c.handled) << c.key << "/" << c.mods;
        EXPECT_NEAR (f.plain (params::rowBrule), c.expected, 1.0e-3f) << c.key << "/" << c.mods;
    }

    // Each key is one complete gesture inside the step the drag opened.
    f.setFromHost (params::rowBrule, 40.0f);
    drag (*hero, { -13.0f });
    f.host.clear();
    hero->keyPressed (K (K::upKey));
    hero->keyPressed (K (K::upKey));
    // The drag takes 40 to 45, and two steps of 2 % make 49.
    EXPECT_NEAR (f.plain (params::rowBrule), 49.0f, 1.0e-3f);
    EXPECT_EQ (f.host.begins.size(), 2u);
    EXPECT_EQ (f.host.ends.size(), 2u);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule"));
}

TEST_F (HeroTest, AccessibilitySliderReadsAndSetsPercentages)
{
    f.setFromHost (params::rowBrule, 40.0f);
    auto hero = makeHero();
    const auto handler = hero->createAccessibilityHandler();
    // The value interface belongs to the handler, so the handler has to stay alive for as long as
    // this pointer is used.
    auto* value = handler->getValueInterface();

    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "BRULE");
    // A slider offering press, toggle or a menu would announce itself to a screen reader as
    // something that can be clicked.
    for (auto action : { juce::AccessibilityActionType::press, juce::AccessibilityActionType::toggle, juce::AccessibilityActionType::showMenu })
        EXPECT_FALSE (handler->getActions().contains (action));
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    // Numbers on this interface run from 0 to 1 while its text is in percent, so 40 % reads as 0.4
    // here and as "40 %" in the string below.
    EXPECT_NEAR (value->getCurrentValue(), 0.4, 1.0e-6);
    EXPECT_EQ (value->getCurrentValueAsString(), "40 %");
    EXPECT_EQ (value->getRange().getMinimumValue(), 0.0);
    EXPECT_EQ (value->getRange().getMaximumValue(), 1.0);
    EXPECT_EQ (value->getRange().getInterval(), 0.01);

    drag (*hero, { -13.0f });   // one named step, which the edits below join
    value->setValue (0.75);
    EXPECT_NEAR (f.plain (params::rowBrule), 75.0f, 1.0e-3f);
    value->setValue (1.5);
    EXPECT_FLOAT_EQ (f.plain (params::rowBrule), 100.0f);
    // NaN compares false with everything, so it can pass through a range clamp. The value set just
    // before, 100, has to survive.
    value->setValue (std::nan (""));
    EXPECT_FLOAT_EQ (f.plain (params::rowBrule), 100.0f) << "not a number changes nothing";

    // Text is read as a percentage with or without the sign and with leading spaces, then limited
    // to 0 to 100. Text with no number in it reads as 0.
    struct Case { const char* text; float expected; };
    for (const auto& c : { Case { "40", 40.0f }, Case { "40 %", 40.0f }, Case { "40.5", 40.5f }, Case { "250", 100.0f },
                           Case { "-3", 0.0f }, Case { "  12%", 12.0f }, Case { "hot", 0.0f } })
    {
        // Resets to 50 %, which no case expects, so a call that did nothing could not pass on the
        // result of the case before.
        value->setValue (0.5);
        value->setValueAsString (c.text);
        EXPECT_NEAR (f.plain (params::rowBrule), c.expected, 1.0e-3f) << c.text;
    }

    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule"));
}

TEST_F (HeroTest, PopupClickShowsTheHostMenuOrElseStartsAnOrdinaryDrag)
{
    f.setFromHost (params::rowBrule, 40.0f);
    MenuRequests requests;
    // The menu requests and the host context are declared before the editor that points to them,
    // so they outlive it.
    FakeHostContext hostContext (requests);
    TestEditor editor (f.processor);
    auto hero = makeHero();
    editor.addAndMakeVisible (*hero);
    editor.setHostContext (&hostContext);
    const juce::Point<float> press (130.0f, 121.0f);

    // Both forms of popup click: the right button, and Ctrl with the left.
    for (auto mods : { right, ctrlLeft })
    {
        // While the menu takes the press no drag begins, and the rest of the sequence must do
        // nothing as well: the 100 pixels of movement would otherwise raise the value by 38 %.
        hero->mouseDown (mouseAt (*hero, press, mods));
        EXPECT_FALSE (hero->isDragging());
        hero->mouseDrag (dragAt (*hero, press.translated (0.0f, -100.0f), press, mods));
        hero->mouseUp (dragAt (*hero, press.translated (0.0f, -100.0f), press, mods));
        hero->mouseDoubleClick (mouseAt (*hero, press, mods, 2));
    }

    // Two requests for the same parameter, one for each kind of popup click. The movement and the
    // double-click add none.
    EXPECT_EQ (requests.asked, (std::vector<const juce::AudioProcessorParameter*> (2, &f.parameter (params::rowBrule))));
    EXPECT_EQ (requests.shownAt.size(), 2u);
    EXPECT_FLOAT_EQ (f.plain (params::rowBrule), 40.0f);
    EXPECT_TRUE (f.host.begins.empty());
    EXPECT_TRUE (f.undoSteps().isEmpty());

    // A host without a menu for it, and no host context at all: the popup click drags.
    requests.hasMenu = false;
    drag (*hero, { -26.0f }, right);
    EXPECT_NEAR (f.plain (params::rowBrule), 50.0f, 1.0e-3f);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule"));
    editor.setHostContext (nullptr);
    drag (*hero, { -26.0f }, right);
    EXPECT_NEAR (f.plain (params::rowBrule), 60.0f, 1.0e-3f);
    EXPECT_EQ (f.undoSteps(), juce::StringArray ("Brule", "Brule"));
    // Still the two menus from the loop, so neither of the later drags opened one.
    EXPECT_EQ (requests.shownAt.size(), 2u);
}

// Sends events through a real desktop window, because hiding the pointer and moving it back go
// through JUCE's main mouse source, which hand-made events to the component would not exercise.
TEST_F (HeroTest, RealDragHidesThePointerAndPutsItBackWhereThePressWas)
{
    f.setFromHost (params::rowBrule, 0.0f);
    DesktopWindow window ({ 100, 100, 400, 400 });
    auto hero = makeHero();
    ASSERT_NE (window.show (*hero, { 50, 50 }), nullptr);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The dial's centre (130, 121) in window coordinates, with the hero placed at (50, 50).
    const juce::Point<float> press (180.0f, 171.0f);

    // A move without a button comes first, so the pointer is already over the dial when the press
    // arrives.
    window.send (press, {});
    window.send (press, left);
    ASSERT_TRUE (hero->isDragging());
    EXPECT_TRUE (source.isUnboundedMouseMovementEnabled());

    window.send (press.translated (0.0f, -130.0f), left);
    EXPECT_NEAR (f.plain (params::rowBrule), 50.0f, 1.0e-3f);

    window.send (press.translated (0.0f, -130.0f), {});
    EXPECT_FALSE (hero->isDragging());
    EXPECT_FALSE (source.isUnboundedMouseMovementEnabled());
    // The release came 130 pixels above the press, yet the pointer has to reappear on the pressed
    // spot. The comparison is in whole pixels, since a screen position can be fractional.
    EXPECT_EQ (source.getScreenPosition().roundToInt(), window.onScreen (press));
}

//==============================================================================
TEST_F (HeroTest, DisplayEasesInAndFollowsTheParameterOrTheModulatedAmount)
{
    f.setFromHost (params::rowBrule, 40.0f);
    auto hero = makeHero();
    EXPECT_FLOAT_EQ (hero->getIntensity(), 0.0f) << "a new dial eases in from 0";
    // A single tick must land strictly between 0 and the target of 0.4, which rules out both a
    // jump and a display that stands still.
    hero->animationTick (frame);
    EXPECT_GT (hero->getIntensity(), 0.0f);
    EXPECT_LT (hero->getIntensity(), 0.4f);
    settle (*hero);
    EXPECT_FLOAT_EQ (hero->getIntensity(), 0.4f);

    // The test writes the atomic that the audio thread would write. With the LFO switch off, the
    // display must not take it up.
    visual.bruleAmount.store (0.8f);
    settle (*hero);
    EXPECT_FLOAT_EQ (hero->getIntensity(), 0.4f) << "the LFO does not drive the macro";

    lfoToBrule (true);
    settle (*hero);
    EXPECT_FLOAT_EQ (hero->getIntensity(), 0.8f);

    // 52 pixels add 20 % to the parameter's own 40. Had the drag started from the displayed 80 %,
    // it would have ended at 100.
    drag (*hero, { -52.0f });
    EXPECT_NEAR (f.plain (params::rowBrule), 60.0f, 1.0e-3f);
    settle (*hero);
    EXPECT_FLOAT_EQ (hero->getIntensity(), 0.8f) << "dragging edits the parameter, the dial shows the modulation";

    visual.bruleAmount.store (notANumber);
    settle (*hero);
    EXPECT_FLOAT_EQ (hero->getIntensity(), 0.0f) << "a value that is not a number reads as the initial 0";

    lfoToBrule (false);
    settle (*hero);
    // Once the switch is off, the display returns to the parameter, which still holds the 60 %
    // from the drag.
    EXPECT_FLOAT_EQ (hero->getIntensity(), 0.6f);
}

TEST_F (HeroTest, ParameterThatIsNotANumberShowsItsDefault)
{
    f.setFromHost (params::rowBrule, 70.0f);
    auto hero = makeHero();
    settle (*hero);

    // Goes straight to the parameter, since the point is a NaN that is already stored there and
    // not one refused on the way in. The display falls back to the default of 40 %.
    f.parameter (params::rowBrule).setValueNotifyingHost (notANumber);
    settle (*hero);
    EXPECT_FLOAT_EQ (hero->getIntensity(), 0.4f);

    const auto values = hero->paintValues();
    EXPECT_TRUE (std::isfinite (values.angle));
    // 0.4 of the way through 24 frames is 0.4 * 23 = 9.2, so frame 9. The index has to come from
    // the replaced value, as converting NaN to an integer is undefined.
    EXPECT_EQ (values.frame, 9);
}

TEST_F (HeroTest, PhasesMoveInWholeTwelfthsOfASecondAboveTheThreshold)
{
    f.setFromHost (params::rowBrule, 100.0f);
    auto hero = makeHero();

    {
        // Also brings the display up to full intensity while the phases stand still, so the timing
        // checks that follow begin with known phases and full heat.
        const ReduceMotion reduced;
        settle (*hero);
        EXPECT_FLOAT_EQ (hero->getPhases().ambient, 0.0f) << "no motion with reduce-motion set";
        EXPECT_FLOAT_EQ (hero->getPhases().heat, GallixHero::initialHeatPhase);
    }

    hero->animationTick (0.05);
    EXPECT_FLOAT_EQ (hero->getPhases().ambient, 0.0f) << "less than a step";
    // The two ticks add up to 0.1 seconds, past one step of 0.083. The return value tells the
    // caller that the picture changed.
    EXPECT_TRUE (hero->animationTick (0.05));

    const auto step = 1.0f / 12.0f;
    // The ambient phase makes one turn in 3 seconds, so a step adds 1/36. The heat phase at full
    // intensity adds 2/12 in the same step.
    EXPECT_NEAR (hero->getPhases().ambient, step / 3.0f, 1.0e-6f);
    EXPECT_NEAR (hero->getPhases().heat, GallixHero::initialHeatPhase + step * 2.0f, 1.0e-6f) << "2 turns/s at full heat";

    // 0.3 seconds have passed in all, which holds three whole steps (0.25 s). The ambient phase is
    // therefore 3/36, and the remainder waits in the clock.
    hero->animationTick (0.2);   // two whole steps at once, never a fraction
    EXPECT_NEAR (hero->getPhases().ambient, 3.0f * step / 3.0f, 1.0e-6f);

    // Near zero the phases stand still and the clock starts over; the panel's breathing goes on
    // but the dial does not draw it, so nothing asks for a repaint.
    f.setFromHost (params::rowBrule, 1.0f);
    settle (*hero);
    // Taken after settling, because the phases may go on moving while the display eases down from
    // 100 %.
    const auto frozen = hero->getPhases();
    int repaints = 0;

    // These 0.4 seconds would hold four motion steps if the phases were still running.
    for (int i = 0; i < 12; ++i)
        repaints += hero->animationTick (frame) ? 1 : 0;

    EXPECT_FLOAT_EQ (hero->getPhases().ambient, frozen.ambient);
    EXPECT_FLOAT_EQ (hero->getPhases().heat, frozen.heat);
    EXPECT_EQ (repaints, 0);

    f.setFromHost (params::rowBrule, 50.0f);
    // A tick of 0.05 seconds is shorter than a step, so it moves nothing unless time had piled up
    // while the phases stood still.
    hero->animationTick (0.05);
    EXPECT_FLOAT_EQ (hero->getPhases().ambient, frozen.ambient) << "the clock started again from 0";
}

TEST (HeroRepaints, AskedOnlyWhenTheDialsOwnPictureChanges)
{
    // The dial keeps the glass panel's clock but draws none of its breathing or hover.
    struct Case
    {
        const char* name;
        float brule;
        bool reduceMotion;
        bool hover;
        int repaintsInTwoSeconds;
    };

    // The last case gives 12 steps a second for 2 seconds, or 24 repaints over 60 frames. The
    // frames between steps must not ask for one.
    const Case cases[] { { "at 0", 0.0f, false, false, 0 },
                         { "at 0, hovered", 0.0f, false, true, 0 },
                         { "at 40 with reduced motion", 40.0f, true, false, 0 },
                         { "at 40, whose motion steps twelve times a second", 40.0f, false, false, 24 } };

    for (const auto& c : cases)
    {
        PanelFixture f;
        // Puts the singleton's setting back at the end of each round, so one case cannot change
        // the next.
        const juce::ScopedValueSetter<bool> motion (ThemeManager::getInstance().reduceMotion, c.reduceMotion);
        f.setFromHost (params::rowBrule, c.brule);
        GallixHero hero (f.context, f.visual());
        hero.setBounds (0, 0, 260, 260);
        hero.setVisible (true);
        f.frames (30);   // the display eases in

        // Starts watching only after the display has eased in, because those frames repaint too
        // and would add to the count.
        RepaintWatch watch (hero);

        if (c.hover)
            hero.mouseEnter (mouseAt (hero, { 130, 121 }, {}));

        f.frames (60);
        EXPECT_EQ ((int) watch.areas().size(), c.repaintsInTwoSeconds) << c.name;

        // A motion step alone repaints what the motion moves, not the value text below the dial.
        const auto valueStrip = juce::Rectangle<int> (0, 244, 260, 16);

        for (const auto& area : watch.areas())
        {
            ASSERT_TRUE (area.has_value()) << c.name;
            EXPECT_TRUE (area->contains (HeroPainter::motionArea (hero.paintValues()))) << c.name;
            EXPECT_FALSE (area->intersects (valueStrip)) << c.name;
        }
    }
}

TEST (HeroRepaints, WhatTheMotionMovesLiesInItsArea)
{
    // Two frames a motion step apart differ only inside the motion's area.
    const SpriteSheet mascot { "gallix_brule_24.png", 256, 256, 6, 4, 24 };
    const SpriteSheet bezel { "hero_bezel-v2.png", 240, 240, 1, 1, 1 };
    const auto& colours = ThemeManager::getInstance().color;

    for (auto intensity : { 0.3f, 0.7f, 1.0f })
    {
        // A new painter for each intensity, so no layers kept from another one take part.
        HeroPainter painter (mascot, bezel);
        const auto paintAt = [&] (float ambient, float heat)
        {
            juce::Image image (juce::Image::ARGB, 260, 260, true);
            juce::Graphics g (image);
            painter.paint (g, HeroPaintValues::compute (260, 260, intensity, ambient, heat, 24, colours), "70 %");
            return image;
        };

        const auto before = paintAt (0.1f, 0.4f);
        // 1/36 is what one step of a twelfth of a second adds to the ambient phase, which turns
        // once in 3 seconds.
        const auto after = paintAt (0.1f + 1.0f / 36.0f, 0.45f);
        // Computed with both phases at 0, although the frames use others: the area has to cover
        // the motion at every phase and so may not depend on the current one.
        const auto area = HeroPainter::motionArea (HeroPaintValues::compute (260, 260, intensity, 0.0f, 0.0f, 24, colours));
        EXPECT_EQ (differingPixelsOutside (before, after, juce::RectangleList<int> (area)), 0) << intensity;
        // Guards the check above, which two identical images would pass as well.
        EXPECT_GT (largestDifference (before, after), 8) << "the motion moved";
    }
}

TEST (HeroRepaints, AMotionStepRepaintsOnlyWhatTheKeptFrontLayersLeaveOpen)
{
    // Once the dial stands still its front layers are kept; under their opaque pixels (the
    // bezel's ring) the motion changes nothing, so a step repaints only the opening inside
    // them. Without the bezel nothing covers the motion's whole reach.
    const auto& colours = ThemeManager::getInstance().color;
    // ringCovers states whether the bezel is expected to shrink the repainted regions. The scale
    // of 1.37 makes layout edges fall between pixels.
    struct Case { const char* bezelFile; float intensity; float scale; bool ringCovers; };
    const Case cases[] { { "hero_bezel-v2.png", 0.3f, 1.0f, true }, { "hero_bezel-v2.png", 0.7f, 2.0f, true },
                         { "hero_bezel-v2.png", 1.0f, 1.37f, true }, { "no_such_bezel.png", 0.7f, 1.0f, false } };

    for (const auto& c : cases)
    {
        const SpriteSheet mascot { "gallix_brule_24.png", 256, 256, 6, 4, 24 };
        const SpriteSheet bezel { c.bezelFile, 240, 240, 1, 1, 1 };
        HeroPainter painter (mascot, bezel);
        const auto valuesAt = [&] (float ambient, float heat) { return HeroPaintValues::compute (260, 260, c.intensity, ambient, heat, 24, colours); };
        const auto paintAt = [&] (float ambient, float heat, const juce::String& text = "70 %")
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (260 * c.scale), juce::roundToInt (260 * c.scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            painter.paint (g, valuesAt (ambient, heat), text);
            return image;
        };

        juce::RectangleList<int> regions;
        // The first paint only shows the painter these values. The layers are kept from the second
        // paint with the same intensity and text, and until then motionRegions has to return
        // false, so the caller cannot repaint too little.
        paintAt (0.1f, 0.4f);
        EXPECT_FALSE (painter.motionRegions (valuesAt (0.1f, 0.4f), "70 %", regions)) << "nothing kept on the first frame";

        const auto before = paintAt (0.1f, 0.4f);
        const auto stepped = valuesAt (0.1f + 1.0f / 36.0f, 0.45f);
        ASSERT_TRUE (painter.motionRegions (stepped, "70 %", regions)) << c.bezelFile;
        const auto motion = HeroPainter::motionArea (stepped);
        EXPECT_TRUE (motion.contains (regions.getBounds())) << "within the motion's area";

        // The share of the motion's bounding rectangle that still needs painting. Under an opaque
        // ring it falls below 0.8, and without a bezel it does not.
        const auto covered = (float) areaOf (regions) / (float) (motion.getWidth() * motion.getHeight());
        EXPECT_EQ (covered < 0.8f, c.ringCovers) << c.bezelFile << " " << covered;

        juce::RectangleList<int> pixels;

        // Regions are in layout units and the image in pixels. Rounding outwards takes in pixels
        // that a region covers only in part, which matters at 1.37, where its edges blend into
        // them.
        for (const auto& r : regions)
            pixels.add ((r.toFloat() * c.scale).getSmallestIntegerContainer());

        const auto after = paintAt (stepped.ambientPhase, stepped.heatPhase);
        // The proof that partial repaints are enough: a full paint of the next step equals the old
        // image everywhere outside the regions, so pixels left alone there would not be stale.
        EXPECT_EQ (differingPixelsOutside (before, after, pixels), 0) << c.bezelFile << " " << c.intensity << " at " << c.scale;
        EXPECT_GT (largestDifference (before, after), 8) << "the motion moved";

        regions.clear();
        // The value text is part of the kept front layers, so a changed text makes them useless
        // and the caller has to repaint fully.
        EXPECT_FALSE (painter.motionRegions (stepped, "71 %", regions)) << "front layers kept for another text";
    }
}

TEST_F (HeroTest, DialWithoutParameterIgnoresEditsAndFollowsOnlyTheVisualState)
{
    // Gives the hero a context whose parameters cannot be found, so every path that edits or reads
    // one has to cope without it.
    MissingParameters missing (f);
    GallixHero orphan (missing.context, visual);
    orphan.setBounds (0, 0, 260, 260);

    drag (orphan, { -100.0f });
    orphan.mouseWheelMove (mouseAt (orphan, { 130, 121 }, {}), wheel (0.4f));
    orphan.mouseDoubleClick (mouseAt (orphan, { 130, 121 }, left, 2));
    // Returns false, so the key stays available to other components when there is nothing to edit.
    EXPECT_FALSE (orphan.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // The temporary handler lives until the end of the full expression, so its value interface is
    // still valid for this call.
    orphan.createAccessibilityHandler()->getValueInterface()->setValue (1.0);
    EXPECT_TRUE (orphan.getValueText().isEmpty());
    EXPECT_EQ (orphan.createAccessibilityHandler()->getValueInterface()->getCurrentValue(), 0.0);

    visual.bruleAmount.store (0.9f);
    settle (orphan);
    EXPECT_FLOAT_EQ (orphan.getIntensity(), 0.0f) << "without the LFO switch the display follows 0";
    // The dial still has to paint something at its centre without a parameter.
    EXPECT_GT (render (orphan).getPixelAt (130, 121).getAlpha(), 0);
}

//==============================================================================
TEST (HeroPaintValues, FramePairMixAngleAndHeatFollowTheIntensity)
{
    const auto& colours = ThemeManager::getInstance().color;
    struct Case { float intensity; int frame, next, mask; float mix; bool crossfade; float degrees; };
    // With 24 frames the position is intensity * 23. At 0.4 that is 9.2: frames 9 and 10, mask 9
    // as the nearer one, and a mix of 3 * 0.04 - 2 * 0.008 = 0.104. At 0.5 it is 11.5, and the
    // mask goes to 12. At 1 the next frame stays at 23, so the index never passes the sheet. The
    // angle is 264 * intensity - 132 degrees.
    const Case cases[] {
        { 0.0f, 0, 1, 0, 0.0f, false, -132.0f },
        { 0.4f, 9, 10, 9, 0.104f, true, -26.4f },   // f = 9.2: smoothstep (0.2)
        { 0.5f, 11, 12, 12, 0.5f, true, 0.0f },
        { 1.0f, 23, 23, 23, 0.0f, false, 132.0f },
    };

    for (const auto& c : cases)
    {
        const auto v = HeroPaintValues::compute (260, 260, c.intensity, 0.0f, 0.0f, 24, colours);
        EXPECT_EQ (v.frame, c.frame) << c.intensity;
        EXPECT_EQ (v.nextFrame, c.next) << c.intensity;
        EXPECT_EQ (v.maskFrame, c.mask) << c.intensity;
        EXPECT_NEAR (v.frameMix, c.mix, 1.0e-5f) << c.intensity;
        EXPECT_EQ (v.crossfade, c.crossfade) << c.intensity;
        EXPECT_NEAR (juce::radiansToDegrees (v.angle), c.degrees, 1.0e-3f) << c.intensity;
    }

    const auto cold = HeroPaintValues::compute (260, 260, 0.0f, 0.0f, 0.0f, 24, colours);
    EXPECT_EQ (cold.centre, juce::Point<float> (130.0f, 121.0f));
    EXPECT_EQ (cold.faceCentre, juce::Point<float> (130.0f, 86.5f));
    EXPECT_EQ (cold.heat + cold.hot + cold.heatRing + cold.haze + cold.embers, 0.0f);
    EXPECT_EQ (cold.heatColour.getARGB(), 0xffc9944bu);
    EXPECT_EQ (cold.accent.getARGB(), colours.steel.getARGB());
    EXPECT_NEAR (cold.glow, 0.04f, 1.0e-6f);

    const auto full = HeroPaintValues::compute (260, 260, 1.0f, 0.0f, 0.0f, 24, colours);
    EXPECT_EQ (full.heatColour.getARGB(), 0xffff4a1cu);
    EXPECT_FLOAT_EQ (full.embers, 1.0f);
    EXPECT_FLOAT_EQ (full.haze, 1.0f);

    // A sheet without frames must give index 0 throughout, not the -1 that count minus one would
    // lead to.
    const auto noFrames = HeroPaintValues::compute (260, 260, 0.5f, 0.0f, 0.0f, 0, colours);
    EXPECT_EQ (noFrames.frame + noFrames.nextFrame + noFrames.maskFrame, 0);
    EXPECT_FALSE (noFrames.crossfade);

    // All three inputs are NaN, and the result has to be that of a cold dial with finite numbers,
    // as the painter draws with them directly.
    const auto broken = HeroPaintValues::compute (260, 260, notANumber, notANumber, notANumber, 24, colours);
    EXPECT_EQ (broken.intensity, 0.0f);
    EXPECT_EQ (broken.frame, 0);
    EXPECT_TRUE (std::isfinite (broken.angle) && std::isfinite (broken.glow));
    EXPECT_EQ (broken.heatColour.getARGB(), 0xffc9944bu);

    // In a component this low the centre stops at the top edge instead of going above it.
    EXPECT_EQ (HeroPaintValues::compute (40, 12, 0.5f, 0.0f, 0.0f, 24, colours).centre, juce::Point<float> (20.0f, 0.0f));
}

TEST_F (HeroTest, RenderShowsTheValueArcAndTheHeatOfTheRingAtBothScales)
{
    auto hero = makeHero();

    for (auto scale : { 1.0f, 2.0f })
    {
        f.setFromHost (params::rowBrule, 40.0f);
        settle (*hero);
        auto image = render (*hero, scale);
        // The arc spans 264 degrees from -132, so 40 % ends at -26.4. The samples lie 12 degrees
        // to either side, well clear of the tip dot.
        const auto theta = 264.0f * 0.4f - 132.0f;
        EXPECT_TRUE (isEmber (onDial (image, 93.0f, theta - 12.0f, scale))) << "value arc before its end at " << scale;
        EXPECT_FALSE (isEmber (onDial (image, 93.0f, theta + 12.0f, scale))) << "bare track after it at " << scale;
        EXPECT_EQ (onDial (image, 93.0f, theta, scale).getARGB(), ThemeManager::getInstance().color.ember300.getARGB())
            << "the tip at the end";

        // The heat ring shows between the arc's ends, under the dial.
        f.setFromHost (params::rowBrule, 100.0f);
        settle (*hero);
        // 180 degrees is 6 o'clock, in the middle of the 96 degree gap that the arc leaves open
        // from 132 to 228. The arc's colour cannot reach this sample, so what glows there is the
        // heat ring.
        const auto hot = onDial (render (*hero, scale), 91.5f, 180.0f, scale);
        EXPECT_GT (hot.getRed(), 180) << scale;
        EXPECT_LT (hot.getGreen() * 2, hot.getRed()) << scale;
        EXPECT_LT (hot.getBlue() * 4, hot.getRed()) << scale;

        f.setFromHost (params::rowBrule, 0.0f);
        settle (*hero);
        image = render (*hero, scale);
        const auto cold = onDial (image, 91.5f, 180.0f, scale);
        // Red and blue this close together mean a nearly neutral grey.
        EXPECT_LT (std::abs (cold.getRed() - cold.getBlue()), 16) << "no heat colour at 0 at " << scale;
        // -100 degrees is 32 degrees past the arc's start, so even a short arc left over at 0
        // would show.
        EXPECT_FALSE (isEmber (onDial (image, 93.0f, -100.0f, scale))) << "no value arc at 0";
        EXPECT_EQ (onDial (image, 93.0f, -132.0f, scale).getARGB(), ThemeManager::getInstance().color.ember300.getARGB())
            << "the tip at the start";
        EXPECT_EQ (hero->getValueText(), "0 %");
    }
}

TEST (HeroPainter, LayersKeptWhileTheDialStandsStillPaintAsTheyDoDirectly)
{
    const SpriteSheet mascot { "gallix_brule_24.png", 256, 256, 6, 4, 24 };
    const SpriteSheet bezel { "hero_bezel-v2.png", 240, 240, 1, 1, 1 };
    const auto& colours = ThemeManager::getInstance().color;

    for (auto intensity : { 0.0f, 0.55f, 1.0f })
    {
        for (auto scale : { 1.0f, 2.0f })
        {
            HeroPainter painter (mascot, bezel);
            const auto paintOnce = [&] (float i, float ambient) {
                juce::Image image (juce::Image::ARGB, juce::roundToInt (260 * scale), juce::roundToInt (260 * scale), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                painter.paint (g, HeroPaintValues::compute (260, 260, i, ambient, 0.4f, 24, colours), "55 %");
                return image;
            };

            const auto direct = paintOnce (intensity, 0.1f);
            EXPECT_FALSE (painter.keepsLayers()) << "nothing is kept on the first frame";
            // Only the ambient phase differs from the first paint. The motion does not count as
            // movement of the dial, so this frame already keeps its layers.
            paintOnce (intensity, 0.2f);
            EXPECT_TRUE (painter.keepsLayers());
            const auto kept = paintOnce (intensity, 0.1f);
            // Both images have the same values and phases and differ only in the route to the
            // output. Blending through an intermediate layer can round a channel differently,
            // hence the small tolerance.
            EXPECT_LE (largestDifference (direct, kept), 3) << intensity << " at " << scale;

            // Gives 0.1, 0.375 and 0.6 for the three intensities, each different from the one
            // painted before, so the kept layers no longer match.
            paintOnce (intensity * 0.5f + 0.1f, 0.1f);
            EXPECT_FALSE (painter.keepsLayers()) << "a moving dial draws straight to the output";
        }
    }
}

TEST (HeroPainter, MissingImagesShowThePlaceholderAndTheArcFurtherOut)
{
    const SpriteSheet mascot { "no_such_mascot.png", 256, 256, 6, 4, 24 };
    const SpriteSheet bezel { "no_such_bezel.png", 240, 240, 1, 1, 1 };
    HeroPainter painter (mascot, bezel);
    EXPECT_FALSE (painter.hasMascot());
    EXPECT_FALSE (painter.hasBezel());

    const auto& colours = ThemeManager::getInstance().color;
    juce::Image image (juce::Image::ARGB, 260, 260, true);
    {
        // The Graphics object closes with this block, so drawing has ended before the pixels are
        // read.
        juce::Graphics g (image);
        painter.paint (g, HeroPaintValues::compute (260, 260, 0.5f, 0.0f, 0.4f, 24, colours), "50 %");
    }

    // 50 % points straight up, so the dot lies at y = 121 - 118 = 3. With the bezel present the
    // arc runs at radius 93 instead.
    EXPECT_EQ (image.getPixelAt (130, 3), colours.textPrimary) << "the tip dot at radius 118, at 12 o'clock for 50 %";
    EXPECT_TRUE (isEmber (onDial (image, 118.0f, -60.0f))) << "the value arc at radius 118";
    // The rectangle is centred on x = 130 and ends at y = 121, the dial's centre line. Counting
    // bright pixels proves that text was drawn without depending on the exact glyph shapes.
    EXPECT_GT (countBrightPixels (image, { 82, 104, 96, 17 }, 150), 10) << "GALLIX in the label's upper half";
}
