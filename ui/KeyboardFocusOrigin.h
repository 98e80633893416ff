#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brulator::ui
{

/** Where a control's keyboard focus came from, which decides whether its keyboard-focus ring
    shows. Focus moved there with Tab shows it; focus taken by a click, and any later press on
    the control, hides it. Focus handed over without either (the window getting focus back and
    returning it to the control, or to the first control when none had it) shows the ring only
    when the control's last focus came from the keyboard.

    One per control; message thread only.
*/
class KeyboardFocusOrigin
{
public:
    /** Focus arrived at the control; true when its ring is to show. */
    bool focusArrived (juce::Component::FocusChangeType cause) noexcept
    {
        if (cause == juce::Component::focusChangedByTabKey)
            fromKeyboard = true;
        else if (cause == juce::Component::focusChangedByMouseClick)
            fromKeyboard = false;

        return fromKeyboard;
    }

    /** A press on the control: the pointer is in use, so the ring goes. */
    void pressed() noexcept { fromKeyboard = false; }

    bool isFromKeyboard() const noexcept { return fromKeyboard; }

private:
    bool fromKeyboard = false;
};

} // namespace brulator::ui
