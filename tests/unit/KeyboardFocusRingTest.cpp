// The keyboard-focus ring of the knob, the glass button and the note readout: drawn for focus
// that arrived from the keyboard, never after a click.

#include "ControlTestSupport.h"
#include "PixelTestSupport.h"
#include "TestEnvironment.h"
#include "panels/KeyReadout.h"
#include "ui/BrulatorKnob.h"
#include "ui/GlassButton.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    using Cause = juce::Component::FocusChangeType;

    bool isRing (juce::Colour c) { return c.getAlpha() > 100 && c.getRed() > c.getBlue() + 60; }

    /** One control under test: how its focus ring is seen, and how time moves its fade. */
    struct Subject
    {
        const char* name;
        juce::Component& component;
        juce::Point<int> onRing;                 // a pixel of the ring, bare without it
        juce::Point<float> pressPoint;
        std::function<void()> settle;

        bool ringShown()
        {
            settle();
            return isRing (paintedImage (component).getPixelAt (onRing.x, onRing.y));
        }

        // A click as the system delivers it: the focus it brings, then the press and release.
        void click()
        {
            component.focusGained (Cause::focusChangedByMouseClick);
            clickAt (component, pressPoint);
        }
    };

    struct FocusRingTest : ::testing::Test
    {
        FocusRingTest()
        {
            knob.setBounds (0, 0, 192, 226);
            button.setBounds (0, 0, 176, 52);
            button.setBodySize (160, 36);
            readout.setBounds (0, 0, 248, 44);
            readout.setDetection ("A4", true, 1.0f, 0, 440.0f);
        }

        std::vector<Subject> subjects()
        {
            return {
                { "knob", knob, { 96, 2 }, { 96.0f, 96.0f }, [this] { knob.animationTick (1.0); } },
                { "button", button, { 4, 4 }, { 88.0f, 26.0f }, [this] { button.animationTick (1.0); } },
                { "readout", readout, { 1, 0 }, { 124.0f, 22.0f }, [] {} },
            };
        }

        ScopedPointerLock pointer;   // the knob's release puts the pointer back
        ControlFixture f;
        BrulatorKnob knob { f.context, params::rowMix, BrulatorKnob::Size::regular };
        GlassButton button { f.clock };
        KeyReadout readout { f.context };
    };
} // namespace

TEST (KeyboardFocusOrigin, TabShowsClickHidesAndHandedBackFocusKeepsTheLastOrigin)
{
    struct Step { const char* what; bool ring; };
    const Step steps[] {
        { "direct", false },   // the window gives its first control focus: no ring
        { "tab", true },
        { "direct", true },    // the window regains focus and hands it back
        { "press", false },
        { "direct", false },
        { "click", false },
        { "tab", true },
        { "click", false },
    };

    KeyboardFocusOrigin origin;

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const juce::String what (steps[i].what);

        if (what == "press")
            origin.pressed();
        else
            EXPECT_EQ (origin.focusArrived (what == "tab" ? Cause::focusChangedByTabKey
                                            : what == "click" ? Cause::focusChangedByMouseClick
                                                              : Cause::focusChangedDirectly),
                       steps[i].ring) << "step " << i;

        EXPECT_EQ (origin.isFromKeyboard(), steps[i].ring) << "step " << i;
    }
}

TEST_F (FocusRingTest, EachControlDrawsItsRingOnlyForFocusFromTheKeyboard)
{
    for (auto& s : subjects())
    {
        ASSERT_FALSE (s.ringShown()) << s.name << ": nothing before focus";

        // A plain click focuses the control without a ring.
        s.click();
        EXPECT_FALSE (s.ringShown()) << s.name << " after a click";

        // Focus handed back after the window was away (or given by the window) stays ringless.
        s.component.focusLost (Cause::focusChangedByMouseClick);
        s.component.focusGained (Cause::focusChangedDirectly);
        EXPECT_FALSE (s.ringShown()) << s.name << " after a click, then the window back";

        s.component.focusLost (Cause::focusChangedByTabKey);
        s.component.focusGained (Cause::focusChangedByTabKey);
        EXPECT_TRUE (s.ringShown()) << s.name << " reached with Tab";

        s.component.focusLost (Cause::focusChangedByMouseClick);
        EXPECT_FALSE (s.ringShown()) << s.name << " without focus";
        s.component.focusGained (Cause::focusChangedDirectly);
        EXPECT_TRUE (s.ringShown()) << s.name << " reached with Tab, then the window back";

        // A click on the focused control keeps its focus and takes the ring away.
        clickAt (s.component, s.pressPoint);
        EXPECT_FALSE (s.ringShown()) << s.name << " clicked while focused";

        s.component.focusLost (Cause::focusChangedByTabKey);
    }
}

TEST_F (FocusRingTest, InAWindowAClickFocusesWithoutARingAndTabMovesOnWithOne)
{
    DesktopWindow window ({ 100, 100, 500, 300 });
    juce::Component row;
    row.setBounds (0, 0, 460, 240);
    row.addAndMakeVisible (knob);
    row.addAndMakeVisible (button);
    button.setTopLeftPosition (220, 0);
    auto* peer = window.show (row, { 10, 10 });
    ASSERT_NE (peer, nullptr);
    // Other tests on the same display may take the focus while this one asks for it: ask again
    // for a while before giving up.
    for (int attempt = 0; attempt < 100 && ! peer->isFocused(); ++attempt)
    {
        peer->grabFocus();
        test::pumpMessages (20);
    }

    if (! peer->isFocused())
        GTEST_SKIP() << "the display gives the window no keyboard focus";

    const juce::Point<float> onKnob (106.0f, 106.0f);
    window.send (onKnob, {});
    window.send (onKnob, left);
    window.send (onKnob, {});
    ASSERT_TRUE (knob.hasKeyboardFocus (false));
    knob.animationTick (1.0);
    EXPECT_FALSE (isRing (paintedImage (knob).getPixelAt (96, 2)));

    knob.moveKeyboardFocusToSibling (true);
    ASSERT_TRUE (button.hasKeyboardFocus (false));
    button.animationTick (1.0);
    EXPECT_TRUE (isRing (paintedImage (button).getPixelAt (4, 4)));
}
