#pragma once

#include "ui/AnimatedComponent.h"
#include "ui/GlassButton.h"
#include "ui/UIContext.h"

#include <functional>
#include <memory>

namespace brulator::ui
{

/** The strip across the top of the canvas: wordmark, preset browsing, A/B compare, copy,
    randomise, simple mode and settings. It reaches the editor only through its two callbacks.

    The preset-name button opens the preset menu, from which the save dialog and the delete
    confirmation open. Menu and dialogs never block; whatever of them is still open when the bar
    goes is closed with it and comes to nothing.

    Message thread only.
*/
class TopNav : public AnimatedComponent
{
public:
    TopNav (UIContext& context, BrulatorProcessor& processor);
    ~TopNav() override;

    /** Fired by the settings button. */
    std::function<void()> onSettings;

    /** Fired by the simple-mode toggle with its new state. */
    std::function<void (bool)> onSimpleModeChange;

    /** The simple-mode toggle; the editor sets its state (applyActive) when the mode changes. */
    GlassButton& getSimpleModeButton() noexcept { return simpleModeButton; }

    /** Menu item ids beyond the presets'. */
    static constexpr int saveItemId = 10001;
    static constexpr int deleteItemId = 10002;

    /** The texts of the save dialog, the name warning and the delete confirmation. */
    static constexpr const char* saveTitle = "SAVE PRESET";
    static constexpr const char* saveMessage = "Name it. Saving over an existing name replaces it.";
    static constexpr const char* warningTitle = "THAT NAME WILL NOT WORK";
    static constexpr const char* warningMessage = "A preset name cannot contain  / : * ? \" < > or |.";

    /** The warning's message for a name refused for `problem`: warningMessage for the reserved
        characters, a message naming the rule for the others. */
    static juce::String nameWarning (PresetManager::NameProblem problem);
    static constexpr const char* deleteTitle = "DELETE PRESET";
    static juce::String deleteQuestion (const juce::String& name);

    /** What the name button shows: the preset name, cut to fit its body, then " *" while the
        preset is dirty. */
    juce::String presetNameText() const;

    /** The preset menu as it would open now: the factory presets by category, the user's own
        under "YOURS", then "SAVE AS..." and, for a deletable user preset, "DELETE THIS PRESET". */
    juce::PopupMenu createPresetMenu() const;

    /** Opens the preset menu under the name button's body. */
    void showPresetMenu();

    /** Acts on a result of the preset menu built while there were `factoryCount` factory
        presets; 0 or less is a dismissed menu. */
    void presetMenuChosen (int result, int factoryCount);

    /** The save dialog, with the current name to start from, selected in the name field that
        has the keyboard focus. The field takes at most PresetManager::maxNameBytes of UTF-8. */
    void promptToSavePreset();

    /** The confirmation for deleting the current user preset; nothing for any other preset. */
    void promptToDeletePreset();

    /** The dialog or message box the bar has open, if any (one at a time). */
    juce::AlertWindow* getOpenDialog() const noexcept { return dialog.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The bar's buttons animate themselves; the bar never asks for a repaint. */
    bool animationTick (double) override { return false; }

private:
    enum class DialogKind { save, confirmDelete, warning };

    PresetManager& presets() const noexcept;
    Session& session() const noexcept;

    void refreshNameLabel();
    void showActiveSlot();
    void step (int direction);
    void recall (int slot);
    void reset (int slot);
    void roll();

    void openDialog (std::unique_ptr<juce::AlertWindow> window, DialogKind kind, juce::String subject);
    void dialogFinished (int result, DialogKind kind, const juce::String& subject);
    void saveNamed (const juce::String& name);
    void showNameWarning (PresetManager::NameProblem problem);
    void closeDialog();

    BrulatorProcessor& processor;
    GlassButton previousButton, nextButton, nameButton, slotAButton, slotBButton, copyButton, rollButton,
        simpleModeButton, settingsButton;

    juce::Random rollRandom;
    std::unique_ptr<juce::AlertWindow> dialog;
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopNav)
};

} // namespace brulator::ui
