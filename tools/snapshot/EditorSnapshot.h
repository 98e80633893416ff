#pragma once

// An editor without a window: opened on a hand-driven animation clock and no display, ticked by
// hand, with audio fed through its processor between ticks, and painted into an image. Shared by
// the snapshot tool, the editor benchmark and the editor tests.

#include "editor/PluginEditor.h"
#include "tools/snapshot/ManualClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brulator::snapshot
{

/** The editor's surroundings for a headless run: the given clock, no display (so any scale up to
    2 is allowed) and a settings file of its own instead of the user's. */
inline BrulatorEditor::Environment headlessEnvironment (ManualClock& clock, const juce::File& settingsFile)
{
    BrulatorEditor::Environment environment;
    environment.ticks = clock.source();
    environment.displayArea = [] { return juce::Rectangle<int>(); };
    environment.settingsFile = settingsFile;
    return environment;
}

/** One editor opened headless at a scale and mode on its own settings file, removed again at
    the end. The editor is created on the first call of open(), after the processor has been
    set up. */
class HeadlessEditor
{
public:
    static constexpr double frameSeconds = 1.0 / 30.0;

    explicit HeadlessEditor (BrulatorProcessor& processorToShow) : processor (processorToShow) {}

    ~HeadlessEditor()
    {
        editor.reset();
        settingsFolder.deleteRecursively();
    }

    BrulatorEditor& open (float scale, bool simple)
    {
        processor.getSession().setEditorScale (scale);
        processor.getSession().setSimpleMode (simple);
        editor = std::make_unique<BrulatorEditor> (processor, headlessEnvironment (clock, settingsFolder.getChildFile ("interface.xml")));
        return *editor;
    }

    /** One frame of the 30 Hz clock. */
    void tick()
    {
        clock.advanceSeconds (frameSeconds);
        editor->getAnimationManager().timerCallback();
    }

    /** The whole editor as the window would show it, in editor pixels. */
    juce::Image render() const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    /** Where a canvas child (by component ID) lies in editor pixels; empty when unknown. */
    juce::Rectangle<int> areaOf (const juce::String& componentId) const
    {
        auto* child = editor->getCanvas().findChildWithID (componentId);
        return child != nullptr ? canvasToEditor (child->getBounds()) : juce::Rectangle<int>();
    }

    /** A rectangle of canvas pixels in editor pixels, grown to whole pixels. */
    juce::Rectangle<int> canvasToEditor (juce::Rectangle<int> canvasArea) const
    {
        return canvasArea.toFloat().transformedBy (editor->getCanvasTransform()).getSmallestIntegerContainer()
                   .getIntersection (editor->getLocalBounds());
    }

    BrulatorEditor& get() const { return *editor; }

    BrulatorProcessor& processor;
    ManualClock clock;

private:
    juce::File settingsFolder = juce::File::createTempFile ("brulator-snapshot");
    std::unique_ptr<BrulatorEditor> editor;
};

/** Hosts an editor the way a window does and notes every area that asks to be repainted, in
    editor pixels, so that a frame can paint just those areas as a window would. */
class RepaintCollector
{
public:
    explicit RepaintCollector (juce::Component& editorToHost)
    {
        window.setCachedComponentImage (new Recorder (areas));   // owned by the window
        window.setBounds (editorToHost.getBounds().withZeroOrigin());
        window.addAndMakeVisible (editorToHost);
        window.setVisible (true);
        editorToHost.setTopLeftPosition (0, 0);
        areas.clear();
    }

    ~RepaintCollector() { window.removeAllChildren(); }

    /** The areas asked for since the last call, merged into one list. */
    juce::RectangleList<int> take()
    {
        juce::RectangleList<int> list;

        for (const auto& area : areas)
            list.add (area);

        areas.clear();
        return list;
    }

private:
    struct Recorder : juce::CachedComponentImage
    {
        explicit Recorder (std::vector<juce::Rectangle<int>>& a) : areas (a) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
        void releaseResources() override {}
        std::vector<juce::Rectangle<int>>& areas;
    };

    std::vector<juce::Rectangle<int>> areas;
    juce::Component window;
};

/** Paints the areas of `dirty` into `image` (the editor's size), as a window's repaint would. */
inline void paintAreas (juce::Component& editor, juce::Image& image, const juce::RectangleList<int>& dirty)
{
    if (dirty.isEmpty())
        return;

    juce::Graphics g (image);
    g.reduceClipRegion (dirty);
    editor.paintEntireComponent (g, true);
}

} // namespace brulator::snapshot
