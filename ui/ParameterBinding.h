#pragma once

#include "ui/UIContext.h"

#include <functional>
#include <memory>

namespace brulator::ui
{

/** Ties a control to one parameter of the table: follows its value, turns the control's edits
    into host change gestures and named undo steps, and offers the host's menu for it.

    A row the parameter state does not know leaves the binding without a parameter; the control
    is still drawn, but every edit is ignored. Message thread only.
*/
class ParameterBinding
{
public:
    /** onChange receives the plain value whenever the parameter changes, from any source, on
        the message thread; it runs once at once with the current value. */
    ParameterBinding (UIContext& context, int row, std::function<void (float plainValue)> onChange);
    ~ParameterBinding();

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    int getRow() const noexcept { return row; }

    /** The parameter's display name exactly as the table stores it (empty without parameter). */
    juce::String getDisplayName() const;

    /** The display name of a table row, whether or not a parameter state has it; empty for a
        row outside the table. */
    static juce::String displayNameOf (int tableRow);

    /** The normalised value, 0 without parameter. */
    float getNormalisedValue() const;

    /** Starts a new undo step named after the parameter, for the edit that follows. */
    void beginUndoTransaction() const;

    /** A continuous edit: begin, any number of sets, end. Only changed values reach the host. */
    void beginGesture();
    void setValueAsPartOfGesture (float plainValue);
    void endGesture();

    /** For a control destroyed in the middle of its drag: shows the pointer the drag hid. */
    static void releaseHiddenPointer();

    /** A one-shot edit; nothing happens when the value is already the current one. */
    void setValueAsCompleteGesture (float plainValue);
    void resetToDefault();

    /** Turns a switch on while its amount is above zero and off at zero, as one host gesture that
        joins whatever undo step is open. True when the switch moved; false, with nothing done,
        when either parameter is missing or the switch already agrees. */
    static bool followAmount (juce::RangedAudioParameter* amount, juce::RangedAudioParameter* onSwitch);

    /** Right button, or Ctrl with the left button (which Linux does not count as a popup click). */
    static bool isPopupClick (const juce::ModifierKeys& mods) noexcept;

    /** Asks the host of the enclosing plug-in editor for this parameter's menu and shows it at
        the mouse. False, with nothing shown, when there is no parameter, no editor, no host
        context or no menu. */
    bool showHostMenu (juce::Component& control) const;

private:
    UIContext& context;
    const int row;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterBinding)
};

} // namespace brulator::ui
