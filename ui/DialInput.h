#pragma once

#include "ui/ParameterBinding.h"
#include "ui/UIContext.h"

#include <functional>

namespace brulator::ui
{

/** How a dial takes the pointer and the keys: the one behaviour of the knob and the hero dial.

    A press opens a named undo step and a change gesture, hides the pointer and drags the value
    vertically; the release ends the gesture and shows the pointer again where the press was.
    The wheel steps a quarter of its delta, a double-click resets the default, the arrow keys
    step 2 % (0.2 % with Shift) and leave Ctrl, Alt and Cmd to the host's and the editor's
    shortcuts, and a popup click asks the host for the parameter's menu. A parameter whose
    values come in whole steps moves by one step for a wheel turn or a key. Keys, wheel,
    double-click and accessibility edits are one-shot gestures that open no undo step unless
    the settings say so; without a parameter every edit is ignored.

    What differs between the dials is in Settings. The owner forwards its mouse and key events,
    draws, and hears back through the callbacks. Message thread only.
*/
class DialInput
{
public:
    struct Settings
    {
        /** Pixels of vertical drag for the whole range, normally and with Shift held. */
        float dragPixelsPerRange = 220.0f;
        float fineDragPixelsPerRange = 900.0f;

        /** The name of the undo step a press opens; without one, the parameter's. */
        juce::String undoName;

        /** Whether a wheel step and a double-click reset each open an undo step of their own;
            otherwise they join whatever step is open. */
        bool wheelOpensUndoStep = true;
        bool doubleClickOpensUndoStep = true;

        /** What a popup click does when the host shows no menu for it: an ordinary press when
            set, nothing at all otherwise. */
        bool popupWithoutMenuPresses = false;
    };

    DialInput (juce::Component& owner, UIContext& context, ParameterBinding& binding, Settings settings);
    ~DialInput();

    /** Whether pointer edits (press, wheel, double-click) are taken now; empty means always.
        Keys are taken either way. */
    std::function<bool()> takesPointerEdits;

    /** After every drag event once the value has left its start, after a wheel or key step
        that changed the value, and after every double-click reset. */
    std::function<void()> onValueChange;

    /** A drag began (its gesture is open), moved (the event in the owner's coordinates), or
        ended (its gesture is closed). */
    std::function<void()> onDragStart;
    std::function<void (const juce::MouseEvent&)> onDrag;
    std::function<void()> onDragEnd;

    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    void mouseUp (const juce::MouseEvent&);
    void mouseDoubleClick (const juce::MouseEvent&);
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&);
    bool keyPressed (const juce::KeyPress&);

    bool isDragging() const noexcept { return dragging; }

    /** The parameter's normalised value: the default when it is not a number, 0 without a
        parameter. */
    float normalisedValue() const;

    /** A one-shot edit to a normalised value, held to 0..1; not a number changes nothing. */
    void setNormalised (float normalised);

    /** A dial's accessibility slider: reads the value and the text given, sets values and
        texts as one-shot edits (through the text reader given), range 0..1 in steps of 0.01.
        Its edits open no undo step and do not call onValueChange. */
    class AccessibleValue : public juce::AccessibilityValueInterface
    {
    public:
        AccessibleValue (DialInput& input, std::function<juce::String()> valueText,
                         std::function<float (const juce::String&)> normalisedFromText);

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override;
        juce::String getCurrentValueAsString() const override;
        void setValue (double newValue) override;
        void setValueAsString (const juce::String& text) override;
        AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

    private:
        DialInput& input;
        std::function<juce::String()> valueText;
        std::function<float (const juce::String&)> normalisedFromText;
    };

private:
    bool takesPointer() const;
    void beginUndoStep() const;

    // The normalised value a wheel or key step of delta leads to from `from`.
    float stepTarget (float from, float delta) const;
    void applyStep (float delta);

    juce::Component& owner;
    UIContext& context;
    ParameterBinding& binding;
    const Settings settings;
    juce::Point<float> dragStartScreen;
    float dragStartValue = 0.0f;
    bool dragging = false;
    bool popupTookPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialInput)
};

} // namespace brulator::ui
