#pragma once

// What the tests of controls share: a processor with a UI context, a recorder of what the host
// hears, a minimal editor with a host context that answers parameter-menu requests, and
// synthetic mouse events.

#include "ui/UIContext.h"

#include <memory>
#include <vector>

namespace brulator::test
{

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

/** A processor with an empty undo history, its UI context and a host recorder. */
struct ControlFixture
{
    ControlFixture()
    {
        processor.addListener (&host);
        forgetHistory();
    }

    ~ControlFixture() { processor.removeListener (&host); }

    juce::RangedAudioParameter& parameter (int row)
    {
        return *processor.apvts.getParameter (params::paramTable[(size_t) row].id);
    }

    int indexOf (int row) { return parameter (row).getParameterIndex(); }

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
        processor.apvts.copyState();
        return processor.undoManager.getUndoDescriptions();
    }

    void forgetHistory()
    {
        processor.apvts.copyState();
        processor.undoManager.clearUndoHistory();
        host.clear();
    }

    BrulatorProcessor processor;
    ui::AnimationManager clock;
    ui::UIContext context { processor, processor.apvts, processor.parameterManager, clock };
    HostRecorder host;
};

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

/** Press and release at one point, the way a click reaches the component. */
inline void clickAt (juce::Component& component, juce::Point<float> position,
                     juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                     int clicks = 1)
{
    component.mouseDown (mouseAt (component, position, mods, clicks));
    component.mouseUp (mouseAt (component, position, mods, clicks));
}

} // namespace brulator::test
