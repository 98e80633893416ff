/*
 * Passes edits from a control to one parameter through a ParameterAttachment, and value changes
 * back through the callback. A drag runs beginUndoTransaction, beginGesture, sets, endGesture; the
 * gestureOpen flag keeps begin and end paired. Without a parameter there is no attachment either,
 * and the null checks turn the edits into no-ops.
 */
#include "ui/ParameterBinding.h"

namespace brulator::ui
{

ParameterBinding::ParameterBinding (UIContext& contextToUse, int rowToBind,
                                    std::function<void (float)> onChange)
    : context (contextToUse), row (rowToBind)
{
    if (row < 0 || row >= params::numParams)
        return;

    parameter = context.state.getParameter (params::paramTable[(size_t) row].id);

    if (parameter == nullptr)
        return;

    // The named transaction is opened by the control itself, so the attachment gets no undo
    // manager (it would open an unnamed one of its own).
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onChange), nullptr);
    // Calls onChange before this constructor returns, so whatever the callback touches must
    // already be built, and it cannot yet rely on the binding being stored in its owner.
    attachment->sendInitialUpdate();
}

ParameterBinding::~ParameterBinding()
{
    // A control destroyed in the middle of a drag must not leave the host's gesture open.
    if (gestureOpen)
        endGesture();
}

void ParameterBinding::releaseHiddenPointer()
{
    // Nothing records which source began the drag, so all of them are looked at.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() || source.isUnboundedMouseMovementEnabled())
            source.enableUnboundedMouseMovement (false);
}

juce::String ParameterBinding::getDisplayName() const
{
    return parameter != nullptr ? displayNameOf (row) : juce::String();
}

juce::String ParameterBinding::displayNameOf (int tableRow)
{
    if (tableRow < 0 || tableRow >= params::numParams)
        return {};

    return juce::String (juce::CharPointer_UTF8 (params::paramTable[(size_t) tableRow].name));
}

float ParameterBinding::getNormalisedValue() const
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void ParameterBinding::beginUndoTransaction() const
{
    if (parameter != nullptr && context.state.undoManager != nullptr)
        context.state.undoManager->beginNewTransaction (getDisplayName());
}

void ParameterBinding::beginGesture()
{
    if (attachment == nullptr || gestureOpen)
        return;

    // Set before the call, so a nested beginGesture during it returns at the check above.
    gestureOpen = true;
    attachment->beginGesture();
}

void ParameterBinding::setValueAsPartOfGesture (float plainValue)
{
    // gestureOpen is not tested here; the caller has to have begun the gesture.
    if (attachment != nullptr)
        attachment->setValueAsPartOfGesture (plainValue);
}

void ParameterBinding::endGesture()
{
    if (attachment == nullptr || ! gestureOpen)
        return;

    gestureOpen = false;
    attachment->endGesture();
}

void ParameterBinding::setValueAsCompleteGesture (float plainValue)
{
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (plainValue);
}

void ParameterBinding::resetToDefault()
{
    // The default is stored normalised while the setter takes a plain value, hence the conversion.
    // No undo step is opened here; a caller that wants a named one calls beginUndoTransaction
    // first.
    if (parameter != nullptr)
        setValueAsCompleteGesture (parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

bool ParameterBinding::followAmount (juce::RangedAudioParameter* amount, juce::RangedAudioParameter* onSwitch)
{
    if (amount == nullptr || onSwitch == nullptr)
        return false;

    // The comparison is on the normalised value, so "zero" is the bottom of the range: with a
    // range of -10 to 10, a plain 0 reads 0.5 and counts as on.
    const auto wantOn = amount->getValue() > 0.0f;

    if (wantOn == (onSwitch->getValue() >= 0.5f))
        return false;

    onSwitch->beginChangeGesture();
    onSwitch->setValueNotifyingHost (wantOn ? 1.0f : 0.0f);
    onSwitch->endChangeGesture();
    return true;
}

bool ParameterBinding::isPopupClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isPopupMenu() || (mods.isLeftButtonDown() && mods.isCtrlDown());
}

bool ParameterBinding::showHostMenu (juce::Component& control) const
{
    if (parameter == nullptr)
        return false;

    auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (editor == nullptr)
        return false;

    const auto* host = editor->getHostContext();

    if (host == nullptr)
        return false;

    const auto menu = host->getContextMenuForParameter (parameter);

    if (menu == nullptr)
        return false;

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    // The mouse position is in screen coordinates; the menu is placed relative to the editor.
    menu->showNativeMenu (editor->getLocalPoint (nullptr, mouse).roundToInt());
    return true;
}

} // namespace brulator::ui
