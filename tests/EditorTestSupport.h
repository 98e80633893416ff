#pragma once

// What the editor tests share: a processor whose editor opens on a hand-moved clock, a display
// of the test's choosing and a settings file in a folder of its own; pixel helpers for renders
// (PixelTestSupport.h).

#include "AnimationTestSupport.h"
#include "PixelTestSupport.h"
#include "editor/PluginEditor.h"
#include "tools/snapshot/EditorSnapshot.h"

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

    /** The headless surroundings, but with the display the test chose. */
    BrulatorEditor::Environment environment()
    {
        auto e = snapshot::headlessEnvironment (clock, settingsFile);
        e.displayArea = [this] { return display; };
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

} // namespace brulator::test
