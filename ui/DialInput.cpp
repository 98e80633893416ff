/*
 * Turns pointer, wheel and key events into edits of one bound parameter, worked out on its
 * normalised 0 to 1 value and written through the binding. mouseDown opens an undo step and a
 * gesture, mouseDrag sets the value from the distance since the press, and mouseUp closes the
 * gesture; the dragging flag ties the three together and blocks other pointer edits meanwhile.
 * Wheel and arrow keys share applyStep, which writes each step as a gesture of its own.
 * AccessibleValue gives accessibility clients the same value but does not call onValueChange.
 */
#include "ui/DialInput.h"

#include "dsp/ApproximatelyEqual.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    // A wheel delta of 0.4 moves a continuous parameter by 0.1 of its range.
    constexpr float wheelScale = 0.25f;
    // 50 key presses cross the whole range, or 500 with Shift.
    constexpr float keyStep = 0.02f;
    constexpr float fineKeyStep = 0.002f;
} // namespace

DialInput::DialInput (juce::Component& ownerToUse, UIContext& contextToUse, ParameterBinding& bindingToUse,
                      Settings settingsToUse)
    : owner (ownerToUse), context (contextToUse), binding (bindingToUse), settings (std::move (settingsToUse))
{
}

DialInput::~DialInput()
{
    // A dial destroyed in the middle of its drag must not leave the pointer hidden; the
    // binding ends the host's gesture.
    if (dragging)
        ParameterBinding::releaseHiddenPointer();
}

bool DialInput::takesPointer() const
{
    // An unset predicate allows pointer edits. Keys do not ask it, so they also work where the
    // pointer is refused.
    return binding.getParameter() != nullptr && (takesPointerEdits == nullptr || takesPointerEdits());
}

void DialInput::beginUndoStep() const
{
    // Without a name from the owner the binding opens the step itself; with one, a missing undo
    // manager just means no step.
    if (settings.undoName.isEmpty())
        binding.beginUndoTransaction();
    else if (auto* undo = context.state.undoManager)
        undo->beginNewTransaction (settings.undoName);
}

float DialInput::normalisedValue() const
{
    auto* parameter = binding.getParameter();

    if (parameter == nullptr)
        return 0.0f;

    const auto value = parameter->getValue();
    // A NaN or infinite value would spoil every drag and step computed from it, so the clamped
    // default takes its place.
    return std::isfinite (value) ? value : juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
}

void DialInput::setNormalised (float normalised)
{
    auto* parameter = binding.getParameter();

    // jlimit lets NaN through, so it is stopped here; infinities are clamped to the ends below.
    if (parameter == nullptr || std::isnan (normalised))
        return;

    binding.setValueAsCompleteGesture (parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

//==============================================================================
void DialInput::mouseDown (const juce::MouseEvent& e)
{
    popupTookPress = false;

    if (! takesPointer() || dragging)
        return;

    // The host's menu is tried first. If none was shown, popupWithoutMenuPresses decides whether
    // the click starts a drag like any other press.
    if (ParameterBinding::isPopupClick (e.mods)
        && (binding.showHostMenu (owner) || ! settings.popupWithoutMenuPresses))
    {
        popupTookPress = true;
        return;
    }

    // The undo step comes before the gesture and the first write, so the whole drag lands in one
    // step.
    beginUndoStep();
    dragging = true;
    dragStartValue = normalisedValue();
    // Kept in screen coordinates so that mouseUp can put the pointer back where the press began.
    dragStartScreen = owner.localPointToGlobal (e.getEventRelativeTo (&owner).position);
    // Lets the drag continue past the screen's edge; the second argument hides the pointer at
    // once.
    e.source.enableUnboundedMouseMovement (true, false);
    binding.beginGesture();

    if (onDragStart != nullptr)
        onDragStart();
}

void DialInput::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto local = e.getEventRelativeTo (&owner);

    if (auto* parameter = binding.getParameter())
    {
        const auto dy = std::nearbyint (local.position.y - local.mouseDownPosition.y);
        const auto pixelsPerRange = e.mods.isShiftDown() ? settings.fineDragPixelsPerRange : settings.dragPixelsPerRange;
        // Screen y grows downwards, hence the minus. From 0.5, 50 px upwards at 200 px per range
        // gives 0.75. Starting from the press value each time keeps rounding errors from adding
        // up.
        const auto t = juce::jlimit (0.0f, 1.0f, dragStartValue - dy / pixelsPerRange);

        binding.setValueAsPartOfGesture (parameter->convertFrom0to1 (t));

        if (! approximatelyEqual (t, dragStartValue) && onValueChange != nullptr)
            onValueChange();
    }

    if (onDrag != nullptr)
        onDrag (local);
}

void DialInput::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Cleared first, so isDragging is already false when the binding and onDragEnd run.
    dragging = false;
    // The event is const and setScreenPosition is not; the copy still refers to the same pointer.
    auto source = e.source;
    source.enableUnboundedMouseMovement (false);
    source.setScreenPosition (dragStartScreen);
    binding.endGesture();

    if (onDragEnd != nullptr)
        onDragEnd();
}

void DialInput::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A popup click that was no press (the host's menu took it) is no reset, also when it
    // comes twice.
    if (! takesPointer() || dragging || popupTookPress
        || (ParameterBinding::isPopupClick (e.mods) && ! settings.popupWithoutMenuPresses))
        return;

    if (settings.doubleClickOpensUndoStep)
        beginUndoStep();

    binding.resetToDefault();

    if (onValueChange != nullptr)
        onValueChange();
}

void DialInput::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A drag owns the value until the button is released: a wheel step inside it would open a
    // second gesture within the drag's and split its undo step.
    if (! takesPointer() || dragging)
        return;

    if (settings.wheelOpensUndoStep)
        beginUndoStep();

    applyStep (wheelScale * wheel.deltaY);
}

bool DialInput::keyPressed (const juce::KeyPress& key)
{
    if (binding.getParameter() == nullptr)
        return false;

    const auto mods = key.getModifiers();

    // Leaves combinations with these modifiers to other handlers; Shift only selects the fine
    // step.
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const auto code = key.getKeyCode();
    float direction = 0.0f;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1.0f;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        direction = -1.0f;
    else
        return false;

    applyStep (direction * (mods.isShiftDown() ? fineKeyStep : keyStep));
    return true;
}

// The parameter must exist; both paths into applyStep have checked it.
float DialInput::stepTarget (float from, float delta) const
{
    auto* parameter = binding.getParameter();
    const auto& range = parameter->getNormalisableRange();

    // A small step of a stepped parameter would snap back where it was.
    if (range.interval > 0.0f)
    {
        // A zero delta has no direction, and the test below would take it for a step down.
        if (delta == 0.0f)
            return from;

        // Only the sign of delta counts here: a linear 0 to 4 range with interval 1 goes from 0.5
        // (2) to 0.75 (3), however small the delta.
        const auto plain = parameter->convertFrom0to1 (from) + (delta > 0.0f ? range.interval : -range.interval);
        return parameter->convertTo0to1 (juce::jlimit (range.start, range.end, plain));
    }

    return juce::jlimit (0.0f, 1.0f, from + delta);
}

void DialInput::applyStep (float delta)
{
    auto* parameter = binding.getParameter();
    const auto from = normalisedValue();
    const auto t = stepTarget (from, delta);

    binding.setValueAsCompleteGesture (parameter->convertFrom0to1 (t));

    // At the end of the range the value stays put, so the owner is not told of a change.
    if (! approximatelyEqual (t, from) && onValueChange != nullptr)
        onValueChange();
}

//==============================================================================
DialInput::AccessibleValue::AccessibleValue (DialInput& inputToUse, std::function<juce::String()> text,
                                             std::function<float (const juce::String&)> fromText)
    : input (inputToUse), valueText (std::move (text)), normalisedFromText (std::move (fromText))
{
}

double DialInput::AccessibleValue::getCurrentValue() const
{
    return input.normalisedValue();
}

juce::String DialInput::AccessibleValue::getCurrentValueAsString() const
{
    return valueText != nullptr ? valueText() : juce::String();
}

void DialInput::AccessibleValue::setValue (double newValue)
{
    input.setNormalised ((float) newValue);
}

void DialInput::AccessibleValue::setValueAsString (const juce::String& text)
{
    // Text that yields NaN changes nothing, because setNormalised drops it.
    if (normalisedFromText != nullptr)
        input.setNormalised (normalisedFromText (text));
}

} // namespace brulator::ui
