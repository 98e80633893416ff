#pragma once

// What the tests of the instrument panels share: a processor whose visual state the test
// writes, a UI context on an animation clock moved by hand, a recorder of what the host hears,
// and renders with colour checks.

#include "AnimationTestSupport.h"
#include "ProcessorAccess.h"
#include "ControlTestSupport.h"
#include "PixelTestSupport.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace brulator::test
{

namespace detail
{
    /** Built before the fixture's clock, which reads it. */
    struct WithHandClock
    {
        HandClock hand;
    };
} // namespace detail

/** The control fixture on an animation clock moved by hand, with the visual state the panels
    read. */
struct PanelFixture : detail::WithHandClock, ControlFixture
{
    PanelFixture() : ControlFixture (hand.source()) {}

    /** The visual state the panels read; the test plays the audio thread. */
    VisualState& visual() { return brulator::test::visualStateOf (processor); }

    /** Frames of the 30 Hz clock. */
    void frames (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            hand.advanceSeconds (1.0 / 30.0);
            clock.timerCallback();
        }
    }
};

/** A panel built on the fixture's UI context and visual state, visible at its place. */
template <typename Panel>
struct PlacedPanel
{
    PlacedPanel (PanelFixture& f, juce::Rectangle<int> bounds) : panel (f.context, f.processor.getVisualState())
    {
        panel.setBounds (bounds);
        panel.setVisible (true);
    }

    Panel panel;
};

inline const ui::ThemeManager::Colours& themeColours() { return ui::ThemeManager::getInstance().color; }

/** The component and its visible children at `scale` image pixels per logical pixel. */
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

/** Whether a knob's value arc passes through normalised value t: the arc's pixel there is in the
    ember hue. The knob's square is its smaller side, shrunk by the face inset. */
inline bool valueArcAt (juce::Component& knob, float t, float faceInset = 0.0f)
{
    constexpr float scale = 4.0f;
    const auto image = render (knob, scale);
    const auto box = (float) juce::jmin (knob.getWidth(), knob.getHeight()) - 2.0f * faceInset;
    const auto centre = knob.getLocalBounds().toFloat().getCentre();
    const auto p = centre.getPointOnCircumference (44.0f * box / 96.0f, juce::degreesToRadians (264.0f * t - 132.0f));
    const auto c = image.getPixelAt (juce::roundToInt (p.x * scale), juce::roundToInt (p.y * scale));
    return c.getRed() > 150 && c.getRed() > c.getBlue() + 80;
}

/** Whether a component takes mouse clicks on itself. */
inline bool takesClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self;
}

} // namespace brulator::test
