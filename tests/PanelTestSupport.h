#pragma once

// What the tests of the instrument panels share: a processor whose visual state the test
// writes, a UI context on an animation clock moved by hand, a recorder of what the host hears,
// and renders with colour checks.

#include "AnimationTestSupport.h"
#include "ProcessorAccess.h"
#include "ControlTestSupport.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace brulator::test
{

struct PanelFixture
{
    PanelFixture()
    {
        processor.addListener (&host);
        forgetHistory();
    }

    ~PanelFixture() { processor.removeListener (&host); }

    juce::RangedAudioParameter& parameter (int row)
    {
        return *processor.getParameterState().getParameter (params::paramTable[(size_t) row].id);
    }

    float plain (int row) { return parameter (row).convertFrom0to1 (parameter (row).getValue()); }
    int indexOf (int row) { return parameter (row).getParameterIndex(); }

    /** Sets a parameter the way the host does: no gesture, no undo step, nothing recorded. */
    void setFromHost (int row, float plainValue)
    {
        auto& p = parameter (row);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        forgetHistory();
    }

    juce::StringArray undoSteps()
    {
        processor.getParameterState().copyState();
        return processor.getUndoManager().getUndoDescriptions();
    }

    void forgetHistory()
    {
        processor.getParameterState().copyState();
        processor.getUndoManager().clearUndoHistory();
        host.clear();
    }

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

    BrulatorProcessor processor;
    HandClock hand;
    ui::AnimationManager clock { hand.source() };
    ui::UIContext context { processor, processor.getParameterState(), processor.getParameterManager(), clock };
    HostRecorder host;
};

inline const ui::ThemeManager::Colours& themeColours() { return ui::ThemeManager::getInstance().color; }

/** The component and its visible children at `scale` image pixels per logical pixel. */
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

/** Pixels of an area (logical pixels of an image rendered at `scale`) within `tolerance` of the
    colour in every channel, alpha ignored. */
inline int pixelsNear (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour, int tolerance,
                       float scale = 1.0f)
{
    int count = 0;
    const auto pixels = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());

    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }

    return count;
}

/** Records the repaints of a component for as long as it lives. While it watches, the
    component paints nothing of its own: render only after the watch has ended. */
class RepaintWatch
{
public:
    explicit RepaintWatch (juce::Component& componentToWatch) : component (componentToWatch)
    {
        component.setCachedComponentImage (recorder);   // the component owns it from here on
        recorder->areas.clear();
    }

    ~RepaintWatch() { component.setCachedComponentImage (nullptr); }

    const std::vector<std::optional<juce::Rectangle<int>>>& areas() const { return recorder->areas; }
    void clear() { recorder->areas.clear(); }
    bool none() const { return recorder->areas.empty(); }

    /** Whether the whole component was repainted. */
    bool whole() const
    {
        return std::any_of (areas().begin(), areas().end(), [] (const auto& a) { return ! a.has_value(); });
    }

    /** Whether any repaint covered the area (a whole repaint covers everything). */
    bool covered (juce::Rectangle<int> area) const
    {
        return std::any_of (areas().begin(), areas().end(), [area] (const auto& a) { return ! a.has_value() || a->contains (area); });
    }

private:
    juce::Component& component;
    RepaintRecorder* recorder = new RepaintRecorder();

    JUCE_DECLARE_NON_COPYABLE (RepaintWatch)
};

} // namespace brulator::test

namespace brulator::test
{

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

} // namespace brulator::test

namespace brulator::test
{

/** Whether a component takes mouse clicks on itself. */
inline bool takesClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self;
}

} // namespace brulator::test
