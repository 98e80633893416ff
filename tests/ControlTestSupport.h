#pragma once

// What the tests of controls share: a processor with a UI context, a recorder of what the host
// hears, a parameter state without the table's parameters, a minimal editor with a host context
// that answers parameter-menu requests, synthetic mouse and wheel events, and rendering.

#include "ui/UIContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace brulator::test
{

/** The buttons and modifiers the control tests press with. */
inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

/** What the host hears from the processor. */
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    void clear()
    {
        changes.clear();
        begins.clear();
        ends.clear();
    }

    std::vector<int> changes, begins, ends;
};

/** A host wrapper's listener as the audio thread may call it: what each parameter was told
    last, and how often. It only stores into atomics, so it neither allocates nor locks. */
struct WrapperEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (juce::isPositiveAndBelow (index, params::numParams))
        {
            told[(size_t) index].store (value);
            times[(size_t) index].fetch_add (1);
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void forget()
    {
        for (auto& count : times)
            count.store (0);
    }

    /** The rows told exactly once and with the value the processor holds, as one line. */
    juce::String rowsToldOnceAsHeld (BrulatorProcessor& processor) const
    {
        juce::StringArray rows;

        for (int row = 0; row < params::numParams; ++row)
            if (times[(size_t) row].load() == 1 && told[(size_t) row].load() == processor.getParameters()[row]->getValue())
                rows.add (params::paramTable[(size_t) row].id);

        return rows.joinIntoString (" ");
    }

    int timesTold() const
    {
        int total = 0;

        for (const auto& count : times)
            total += count.load();

        return total;
    }

    std::array<std::atomic<float>, params::numParams> told {};
    std::array<std::atomic<int>, params::numParams> times {};
};

/** A processor with an empty undo history, its UI context and a host recorder. The animation
    clock reads the system's ticks unless given a tick source of the test's own. */
struct ControlFixture
{
    explicit ControlFixture (ui::AnimationManager::TickSource ticks = &juce::Time::getHighResolutionTicks)
        : clock (std::move (ticks))
    {
        processor.addListener (&host);
        forgetHistory();
    }

    ~ControlFixture() { processor.removeListener (&host); }

    juce::RangedAudioParameter& parameter (int row)
    {
        return *processor.getParameterState().getParameter (params::paramTable[(size_t) row].id);
    }

    int indexOf (int row) { return parameter (row).getParameterIndex(); }

    float normalised (int row) { return parameter (row).getValue(); }
    float plain (int row) { return parameter (row).convertFrom0to1 (normalised (row)); }

    /** Sets a parameter the way the host does: no gesture, no undo step, nothing recorded. */
    void setFromHost (int row, float plainValue)
    {
        auto& p = parameter (row);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        forgetHistory();
    }

    // The parameter state records changes into its tree on a timer; make it catch up.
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

    BrulatorProcessor processor;
    ui::AnimationManager clock;
    ui::UIContext context { processor, processor.getParameterState(), processor.getParameterManager(), clock };
    HostRecorder host;
};

/** A parameter state that knows none of the table's parameters, for controls left without one. */
struct MissingParameters
{
    struct Empty : juce::AudioProcessor
    {
        const juce::String getName() const override { return "empty"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    explicit MissingParameters (ControlFixture& f)
        : context { f.processor, state, f.processor.getParameterManager(), f.clock } {}

    Empty owner;
    juce::AudioProcessorValueTreeState state { owner, nullptr, "EMPTY", {} };
    ui::UIContext context;
};

/** The desktop pointer is one for every test process on the display: tests that move it, or
    that compare positions read from it, hold this lock. */
struct ScopedPointerLock
{
    ScopedPointerLock() { lock.enter(); }
    ~ScopedPointerLock() { lock.exit(); }

    juce::InterProcessLock lock { "brulator-test-pointer" };
};

/** A window on the desktop (a display is needed) holding one component, to which pointer events
    are sent through its peer, as the system sends them: the mouse source follows them, so
    hiding the pointer and putting it back can be watched. Removed from the desktop at the end. */
struct DesktopWindow
{
    explicit DesktopWindow (juce::Rectangle<int> screenBounds) { window.setBounds (screenBounds); }
    ~DesktopWindow() { window.removeFromDesktop(); }

    /** Puts the component at `position` in the window and the window on the desktop; the
        window's peer, or null when it has none. */
    juce::ComponentPeer* show (juce::Component& content, juce::Point<int> position)
    {
        window.addAndMakeVisible (content);
        content.setTopLeftPosition (position);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        return window.getPeer();
    }

    /** A pointer event at a point of the window: with no button held it is a move. Call only
        after show() gave a peer. */
    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, ++time);
    }

    /** A point of the window on the screen, in whole pixels. */
    juce::Point<int> onScreen (juce::Point<float> position) const
    {
        return window.localPointToGlobal (position).roundToInt();
    }

    juce::Component window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** The items of every open popup menu, as accessibility clients see them. */
inline std::vector<juce::AccessibilityHandler*> openMenuItems()
{
    std::vector<juce::AccessibilityHandler*> items;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->isVisible())
            for (auto* child : window->getChildren())
                if (auto* handler = child->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items.push_back (handler);

    return items;
}

/** The smallest plug-in editor a control can live in. */
struct TestEditor : juce::AudioProcessorEditor
{
    explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (400, 300); }
};

struct MenuRequests
{
    std::vector<const juce::AudioProcessorParameter*> asked;
    std::vector<juce::Point<int>> shownAt;
    bool hasMenu = true;
};

/** A host that offers a menu for every parameter (or none) and notes where it was shown. */
struct FakeHostContext : juce::AudioProcessorEditorHostContext
{
    explicit FakeHostContext (MenuRequests& r) : requests (r) {}

    struct Menu : juce::HostProvidedContextMenu
    {
        explicit Menu (MenuRequests& r) : requests (r) {}
        juce::PopupMenu getEquivalentPopupMenu() const override { return {}; }
        void showNativeMenu (juce::Point<int> pos) const override { requests.shownAt.push_back (pos); }
        MenuRequests& requests;
    };

    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
    {
        requests.asked.push_back (p);
        return requests.hasMenu ? std::make_unique<Menu> (requests) : nullptr;
    }

    MenuRequests& requests;
};

/** A mouse event on a component, at a point in its own coordinates. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks, false };
}

/** A drag event at a point of the component, for a press at another. */
inline juce::MouseEvent dragAt (juce::Component& component, juce::Point<float> position, juce::Point<float> pressedAt,
                                juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, pressedAt, now, 1, true };
}

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed = false)
{
    return { 0.0f, deltaY, reversed, false, false };
}

/** The component and its visible children painted into an image of its own size. */
inline juce::Image paintedImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (component.getWidth(), 1), juce::jmax (component.getHeight(), 1), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Press at a point, move the pointer by each vertical offset in turn, release where the last
    move ended: a control's drag without a window. */
inline void dragVertically (juce::Component& component, juce::Point<float> press, std::initializer_list<float> offsets,
                            juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    component.mouseDown (mouseAt (component, press, mods));

    for (auto dy : offsets)
        component.mouseDrag (dragAt (component, press.translated (0.0f, dy), press, mods));

    component.mouseUp (dragAt (component, press.translated (0.0f, *std::prev (offsets.end())), press, mods));
}

/** Press and release at one point, the way a click reaches the component. */
inline void clickAt (juce::Component& component, juce::Point<float> position,
                     juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                     int clicks = 1)
{
    component.mouseDown (mouseAt (component, position, mods, clicks));
    component.mouseUp (mouseAt (component, position, mods, clicks));
}

} // namespace brulator::test
