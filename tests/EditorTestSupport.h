#pragma once

// What the editor tests share: a processor whose editor opens on a hand-moved clock, a display
// of the test's choosing and a settings file in a folder of its own; pixel helpers for renders.

#include "AnimationTestSupport.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace brulator::test
{

struct EditorFixture
{
    EditorFixture() { folder.createDirectory(); }

    ~EditorFixture()
    {
        editor.reset();
        folder.deleteRecursively();
    }

    BrulatorEditor::Environment environment()
    {
        BrulatorEditor::Environment e;
        e.ticks = clock.source();
        e.displayArea = [this] { return display; };
        e.settingsFile = settingsFile;
        return e;
    }

    BrulatorEditor& open()
    {
        editor = std::make_unique<BrulatorEditor> (processor, environment());
        return *editor;
    }

    void close() { editor.reset(); }

    juce::Point<int> size() const { return { editor->getWidth(), editor->getHeight() }; }

    juce::Component& child (const juce::String& id)
    {
        auto* c = editor->getCanvas().findChildWithID (id);
        EXPECT_NE (c, nullptr) << id;
        return c != nullptr ? *c : editor->getCanvas();
    }

    /** One frame of the 30 Hz clock. */
    void tick()
    {
        clock.advanceSeconds (1.0 / 30.0);
        editor->getAnimationManager().timerCallback();
    }

    juce::Image render() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    BrulatorProcessor processor;
    HandClock clock;
    juce::Rectangle<int> display;   // empty: no display
    juce::File folder = juce::File::createTempFile ("brulator-editor-test");
    juce::File settingsFile = folder.getChildFile ("interface.xml");
    std::unique_ptr<BrulatorEditor> editor;
};

/** Pixels of an area that look like the colour: each channel within `tolerance`. */
inline int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }

    return count;
}

/** Pixels of an area brighter than `level` in every channel (text on the dark chassis). */
inline int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area, int level)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (p.getRed() > level && p.getGreen() > level && p.getBlue() > level)
                ++count;
        }

    return count;
}

/** Pixels of an area in the ember hue: strong red, less green, little blue. */
inline int countEmberPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (p.getRed() > 120 && p.getRed() > p.getGreen() + 40 && p.getGreen() > p.getBlue())
                ++count;
        }

    return count;
}

} // namespace brulator::test
