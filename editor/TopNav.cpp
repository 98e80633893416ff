/*
 * Runs the header bar: handlers wired up in the constructor pass clicks to the processor's preset
 * manager and session, or to the owner's callbacks, and put the name label and slot lights up to
 * date where a change can affect them. The preset menu and the dialogs are asynchronous; their
 * results come back through callbacks that hold a SafePointer and do nothing once the bar is gone.
 * The bar owns at most one dialog at a time, and dialogFinished turns its result into a save, a
 * delete or nothing. Children and drawing are placed from canvas-wide layout constants, shifted by
 * the header's position.
 */
#include "editor/TopNav.h"

#include "ui/AssetCache.h"
#include "ui/Layout.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

namespace brulator::ui
{

namespace
{
    // Passed to fitLabel as the suffix, whose width is reserved first, so a shortened name still
    // shows that it has unsaved changes.
    constexpr const char* dirtyMark = " *";
    constexpr const char* elision = "..";

    // The name button's body and the part of it its label may fill (16 px either side).
    constexpr int nameBodyWidth = 220;
    // The constructor and showPresetMenu share both body sizes, which keeps the menu lined up with
    // the body; change them here, not at either use.
    constexpr int nameBodyHeight = 28;
    // 220 less 32 leaves 188 px for the text.
    constexpr float nameTextWidth = (float) nameBodyWidth - 32.0f;

    const juce::Colour titleColour { 0xfff3f0ea };

    /** Width of each prefix of a label as the control role's tracked text lays it out. */
    struct LabelMeasure
    {
        // Font and tracking are read from the theme when a measure is made; fitLabel makes a fresh
        // one on each call, so no stale metrics are kept.
        juce::Font font = ThemeManager::getInstance().font (TypeRole::control);
        float tracking = ThemeManager::getInstance().type[TypeRole::control].tracking;

        // Measures one character alone, so a width is a plain sum of advances and can be built up
        // step by step in fitLabel.
        float advance (juce::juce_wchar c) const { return font.getStringWidthFloat (juce::String::charToString (c)); }

        float width (const juce::String& text) const
        {
            // Tracking is added after every character, the last included, so n characters carry n
            // gaps here where only n - 1 lie between them.
            auto x = 0.0f;

            for (auto p = text.getCharPointer(); ! p.isEmpty();)
                x += advance (p.getAndAdvance()) + tracking;

            // Takes off the gap after the last character. An empty text would otherwise come out
            // as minus one tracking, hence its own case.
            return text.isEmpty() ? 0.0f : x - tracking;
        }
    };

    /** The longest start of `name` that, followed by `suffix`, fits `available` pixels. */
    juce::String fitLabel (const juce::String& name, const juce::String& suffix, float available)
    {
        // Widths are taken on the upper-case text, yet the label returned keeps the name's own
        // case. The case conversion goes character by character, so a count found in the
        // upper-case text is valid for cutting the original.
        const LabelMeasure measure;
        const auto upper = name.toUpperCase();

        if (measure.width (upper + suffix) <= available)
            return name + suffix;

        // The room kept free behind the shortened name: the dots, the suffix and the one gap
        // between the last kept character and the first dot. With a tail of 20 px in 188 px, the
        // kept characters must end by 168.
        const auto tail = measure.width (juce::String (elision) + suffix) + measure.tracking;
        auto x = 0.0f;
        int fitting = 0;

        for (auto p = upper.getCharPointer(); ! p.isEmpty(); ++fitting)
        {
            // The right edge of this character without a gap after it, because the tail already
            // counts that gap.
            const auto next = x + measure.advance (p.getAndAdvance());

            if (next + tail > available)
                break;

            x = next + measure.tracking;
        }

        // Trailing spaces go, so the dots follow a visible character; this only narrows the label.
        // When not even the first character fits, the result is the dots and the suffix alone.
        return name.substring (0, fitting).trimEnd() + elision + suffix;
    }

    /** Lets a text field hold at most `maxBytes` of UTF-8, counted as the name check counts. */
    class Utf8ByteLimit : public juce::TextEditor::InputFilter
    {
    public:
        explicit Utf8ByteLimit (int limit) : maxBytes (limit) {}

        // Returns the longest start of the input that still fits, so a long paste is cut short
        // rather than refused. The text field calls this before it inserts anything.
        juce::String filterNewText (juce::TextEditor& field, const juce::String& newInput) override
        {
            // What is selected is replaced by the input.
            auto room = maxBytes - (int) field.getText().getNumBytesAsUTF8()
                      + (int) field.getHighlightedText().getNumBytesAsUTF8();
            // Starts at the beginning, so nothing is accepted when the first character is already
            // too big for the room left.
            auto end = newInput.getCharPointer();

            for (auto p = end; ! p.isEmpty();)
            {
                // Room is spent by whole characters, so a multi-byte one is never split. With 3
                // bytes left and two accented letters of 2 bytes each, the first leaves 1, the
                // second would leave -1, and one letter is kept.
                room -= (int) juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());

                if (room < 0)
                    break;

                end = p;
            }

            return { newInput.getCharPointer(), end };
        }

    private:
        const int maxBytes;
    };
} // namespace

//==============================================================================
TopNav::TopNav (UIContext& context, BrulatorProcessor& processorToUse)
    : AnimatedComponent (context.animationManager),
      processor (processorToUse),
      previousButton (context.animationManager),
      nextButton (context.animationManager),
      nameButton (context.animationManager),
      slotAButton (context.animationManager),
      slotBButton (context.animationManager),
      copyButton (context.animationManager),
      rollButton (context.animationManager),
      simpleModeButton (context.animationManager),
      settingsButton (context.animationManager)
{
    for (auto* button : { &previousButton, &nextButton, &nameButton, &slotAButton, &slotBButton, &copyButton,
                          &rollButton, &simpleModeButton, &settingsButton })
    {
        // The default for the whole row; the two slot buttons turn theirs back on below, which has
        // to come after this loop.
        button->showIndicator = false;
        addAndMakeVisible (*button);
    }

    previousButton.setComponentID ("previous");
    nextButton.setComponentID ("next");
    nameButton.setComponentID ("presetName");
    slotAButton.setComponentID ("compareA");
    slotBButton.setComponentID ("compareB");
    copyButton.setComponentID ("copy");
    rollButton.setComponentID ("roll");
    simpleModeButton.setComponentID ("simpleMode");
    settingsButton.setComponentID ("settings");

    previousButton.setBodySize (36, 28);
    nameButton.setBodySize (nameBodyWidth, nameBodyHeight);
    nextButton.setBodySize (36, 28);
    slotAButton.setBodySize (32, 28);
    slotBButton.setBodySize (32, 28);
    copyButton.setBodySize (48, 28);
    rollButton.setBodySize (56, 28);
    settingsButton.setBodySize (32, 28);
    slotAButton.showIndicator = true;
    slotBButton.showIndicator = true;

    previousButton.setLabel ("<");
    previousButton.setTooltip ("Previous preset");
    previousButton.onClick = [this] { step (-1); };
    nextButton.setLabel (">");
    nextButton.setTooltip ("Next preset");
    nextButton.onClick = [this] { step (1); };
    nameButton.setTooltip ("Browse presets");
    nameButton.onClick = [this] { showPresetMenu(); };

    slotAButton.setLabel ("A");
    slotAButton.toggleMode = false;
    slotAButton.setTooltip ("Recall slot A. Double-click to reset it to defaults.");
    // Slot numbers count from 0 for A and 1 for B, here and in the session.
    slotAButton.onClick = [this] { recall (0); };
    slotBButton.setLabel ("B");
    slotBButton.toggleMode = false;
    slotBButton.setTooltip ("Recall slot B. Double-click to reset it to defaults.");
    slotBButton.onClick = [this] { recall (1); };
    slotAButton.onDoubleClick = [this] { reset (0); };
    slotBButton.onDoubleClick = [this] { reset (1); };

    copyButton.setLabel ("COPY");
    copyButton.setTooltip ("Copy the active slot to the other one");
    copyButton.onClick = [this] { session().copyToBothSlots(); };

    rollButton.setLabel ("RANDOMIZE");
    rollButton.accent = 1;
    rollButton.emphasis = true;
    rollButton.setIcon ("icon_dice.svg");
    rollButton.setBodySize (124, 32);
    rollButton.setTooltip ("Randomize the patch. Low Cut, Output and Auto Gain are left where you put them.");
    rollButton.onClick = [this] { roll(); };

    simpleModeButton.setIcon ("icon_simple.svg");
    simpleModeButton.toggleMode = true;
    simpleModeButton.showIndicator = false;
    simpleModeButton.quiet = true;
    simpleModeButton.setBodySize (36, 36);
    simpleModeButton.setTooltip ("Simple mode: the one knob and the frequency it boosts, and nothing else.");
    simpleModeButton.onClick = [this]
    {
        // The owner is told the button's present state, not asked to flip its own, so the two
        // cannot drift apart through a click. Without a callback nothing is called.
        if (onSimpleModeChange)
            onSimpleModeChange (simpleModeButton.isActive());
    };

    settingsButton.setIcon ("settings.svg");
    settingsButton.setTooltip ("Settings");
    settingsButton.onClick = [this]
    {
        if (onSettings)
            onSettings();
    };

    // Lets changes that do not start in this bar reach the label. The lambda holds a bare pointer
    // to the bar, so the destructor has to clear it. The two calls that follow give the label and
    // the slot lights their first state.
    presets().onPresetChanged = [this] { refreshNameLabel(); };
    refreshNameLabel();
    showActiveSlot();
}

TopNav::~TopNav()
{
    // Nothing may call into the bar once it is gone: not the preset manager, not an open menu,
    // not a dialog's callback. Whatever was open ends as cancelled.
    presets().onPresetChanged = nullptr;

    // This call dismisses every open JUCE menu, not just this one, so it is made only while the
    // bar's own menu is up.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    closeDialog();
}

PresetManager& TopNav::presets() const noexcept { return processor.getPresetManager(); }
Session& TopNav::session() const noexcept { return processor.getSession(); }

//==============================================================================
juce::String TopNav::presetNameText() const
{
    const auto current = presets().getCurrent();
    return fitLabel (current.name, current.dirty ? dirtyMark : "", nameTextWidth);
}

void TopNav::refreshNameLabel()
{
    nameButton.setLabel (presetNameText());
}

// Sets both lights from the session rather than from the button clicked, so at most one is lit and
// it is the slot the session reports.
void TopNav::showActiveSlot()
{
    const auto active = session().getActiveSlot();
    slotAButton.applyActive (active == 0);
    slotBButton.applyActive (active == 1);
}

// Walks one circular list, factory presets first and user presets after them, in the numbering
// that getCurrentIndex and the menu's ticks use as well. It goes round at most once, the last try
// being the starting preset itself.
void TopNav::step (int direction)
{
    auto& manager = presets();
    const auto factoryCount = PresetManager::numFactoryPresets();
    const auto userPresets = manager.getUserPresets();
    const auto total = factoryCount + userPresets.size();
    const auto start = manager.getCurrentIndex();

    // A user preset that cannot be loaded is passed over, or every later step would try it
    // again; a factory preset always loads.
    for (int distance = 1; distance <= total; ++distance)
    {
        // The remainder of a negative number is negative in C++, so the total is added and the
        // remainder taken again. With 12 presets, a step of -1 from index 0 gives -1, then 11: the
        // last one.
        const auto next = ((start + direction * distance) % total + total) % total;

        if (next < factoryCount)
        {
            manager.loadFactoryPreset (next);
            break;
        }

        if (manager.loadUserPreset (userPresets[next - factoryCount]))
            break;
    }

    refreshNameLabel();
}

void TopNav::recall (int slot)
{
    session().recallSlot (slot);
    showActiveSlot();
}

void TopNav::reset (int slot)
{
    session().resetSlot (slot);
    showActiveSlot();
    refreshNameLabel();
}

void TopNav::roll()
{
    presets().randomise (rollRandom);
    refreshNameLabel();
}

//==============================================================================
juce::PopupMenu TopNav::createPresetMenu() const
{
    // Item IDs are list indices plus one, because a menu reports 0 when it is dismissed. With 10
    // factory presets, IDs 1 to 10 are those and 11 is the first user preset. presetMenuChosen
    // reverses this, so the two must change together.
    const auto& factory = PresetManager::getFactoryPresets();
    const auto currentIndex = presets().getCurrentIndex();
    const auto userPresets = presets().getUserPresets();
    const auto factoryCount = (int) factory.size();

    // Submenus appear in the order in which their categories first turn up in the factory list.
    juce::StringArray categories;

    for (const auto& preset : factory)
        categories.addIfNotAlreadyThere (preset.category);

    juce::PopupMenu menu;

    for (const auto& category : categories)
    {
        juce::PopupMenu submenu;

        // Scans the whole factory list for each category, so that j stays the preset's overall
        // index and the ID does not depend on how the submenus are grouped.
        for (int j = 0; j < factoryCount; ++j)
            if (factory[(size_t) j].category == category)
                submenu.addItem (j + 1, factory[(size_t) j].name.toUpperCase(), true, j == currentIndex);

        menu.addSubMenu (category.toUpperCase(), submenu);
    }

    if (! userPresets.isEmpty())
    {
        juce::PopupMenu yours;

        for (int i = 0; i < userPresets.size(); ++i)
            yours.addItem (factoryCount + i + 1, userPresets[i].toUpperCase(), true,
                           factoryCount + i == currentIndex);

        menu.addSubMenu ("YOURS", yours);
    }

    menu.addSeparator();
    menu.addItem (saveItemId, "SAVE AS...");

    // Only a preset that is really the listed user preset can be deleted: not a roll's "Random"
    // left on a user preset's index, nor a name a compare slot brought back.
    if (presets().deletableCurrentPreset().isNotEmpty())
        menu.addItem (deleteItemId, "DELETE THIS PRESET");

    return menu;
}

void TopNav::showPresetMenu()
{
    // Set before the menu is shown and cleared by its callback, which also runs with 0 on a
    // dismissal; the destructor relies on it.
    menuOpen = true;
    const auto factoryCount = PresetManager::numFactoryPresets();

    // Under the body drawn, not the wider bounds of the button around it.
    const auto body = nameButton.getLocalBounds().withSizeKeepingCentre (nameBodyWidth, nameBodyHeight);
    // The target component comes first because it sets the target area to its full bounds, which
    // the narrower area then replaces. In the other order the body's rectangle would be lost.
    const auto options = juce::PopupMenu::Options().withTargetComponent (&nameButton)
                                                   .withTargetScreenArea (nameButton.localAreaToGlobal (body));

    createPresetMenu().showMenuAsync (options,
                                      [bar = SafePointer<TopNav> (this), factoryCount] (int result)
                                      {
                                          if (bar == nullptr)
                                              return;

                                          bar->menuOpen = false;
                                          bar->presetMenuChosen (result, factoryCount);
                                      });
}

void TopNav::presetMenuChosen (int result, int factoryCount)
{
    // Dismissed without a choice.
    if (result < 1)
        return;

    // The two command IDs are tested before the preset ranges; otherwise they would be read as
    // positions in the user list.
    if (result == deleteItemId)
    {
        promptToDeletePreset();
        return;
    }

    if (result == saveItemId)
    {
        promptToSavePreset();
        return;
    }

    auto& manager = presets();

    // With 10 factory presets, result 10 loads factory index 9 and result 11 loads user index 0.
    if (result <= factoryCount)
        manager.loadFactoryPreset (result - 1);
    else
        manager.loadUserPreset (manager.getUserPresets()[result - 1 - factoryCount]);

    refreshNameLabel();
}

//==============================================================================
juce::String TopNav::deleteQuestion (const juce::String& name)
{
    return "Delete \"" + name + "\"? This cannot be undone.";
}

void TopNav::promptToSavePreset()
{
    auto window = std::make_unique<juce::AlertWindow> (saveTitle, saveMessage, juce::MessageBoxIconType::NoIcon, nullptr);
    // Offers the current name as a starting point. The buttons' results matter to dialogFinished,
    // which acts on 1 only.
    window->addTextEditor ("name", presets().getCurrentName(), {});
    window->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window puts its buttons first in the focus order: SAVE would take the focus, typing
    // would go nowhere and Return would save under the current name. The field comes first,
    // and it selects its text when it gets the focus, so typing replaces the name.
    for (auto* child : window->getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            child->setExplicitFocusOrder (2);

    if (auto* field = window->getTextEditor ("name"))
    {
        field->setExplicitFocusOrder (1);
        // The true hands the filter to the field, which deletes it. The filter limits what is
        // entered; saveNamed still checks the finished name.
        field->setInputFilter (new Utf8ByteLimit (PresetManager::maxNameBytes), true);
    }

    openDialog (std::move (window), DialogKind::save, {});
}

void TopNav::promptToDeletePreset()
{
    // Asked again rather than carried over from the menu, since the current preset may have
    // changed while the menu was open. Empty means that there is nothing to delete.
    const auto name = presets().deletableCurrentPreset();

    if (name.isEmpty())
        return;

    auto window = std::make_unique<juce::AlertWindow> (deleteTitle, deleteQuestion (name), juce::MessageBoxIconType::QuestionIcon,
                                                        nullptr);

    // A permanent delete takes a click on DELETE: no key, not Return nor its initial, confirms it,
    // and the button never holds the keyboard focus that Return would press.
    window->addButton ("DELETE", 1);
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));

    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "DELETE")
            button->setWantsKeyboardFocus (false);

    // The name travels with the dialog, so the preset deleted is the one the question named, even
    // if another becomes current meanwhile.
    openDialog (std::move (window), DialogKind::confirmDelete, name);
}

juce::String TopNav::nameWarning (PresetManager::NameProblem problem)
{
    using Problem = PresetManager::NameProblem;

    switch (problem)
    {
        case Problem::backslash:
            return "A preset name cannot contain a backslash (\\).";
        case Problem::controlCharacter:
            return "A preset name cannot contain control characters, such as tabs or line breaks.";
        case Problem::directionOverride:
            return "A preset name cannot contain characters that change the direction of the text.";
        case Problem::leadingTilde:
            return "A preset name cannot start with ~.";
        case Problem::nothingVisible:
            return "A preset name needs at least one visible character.";
        case Problem::tooLong:
            return "A preset name can be at most " + juce::String (PresetManager::maxNameBytes)
                 + " bytes long: letters with accents and other symbols take two to four bytes each.";
        // The first two do not get here from saveNamed, which saves or returns before it warns. A
        // reserved character gets the general message below.
        case Problem::none:
        case Problem::empty:
        case Problem::reservedCharacter:
            break;
    }

    return warningMessage;
}

void TopNav::showNameWarning (PresetManager::NameProblem problem)
{
    auto window = std::make_unique<juce::AlertWindow> (warningTitle, nameWarning (problem), juce::MessageBoxIconType::WarningIcon, nullptr);
    // Both keys and the button give 0, so dialogFinished just closes the window.
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    openDialog (std::move (window), DialogKind::warning, {});
}

void TopNav::openDialog (std::unique_ptr<juce::AlertWindow> window, DialogKind kind, juce::String subject)
{
    // A dialog still open is cancelled first, so there is only one at a time.
    closeDialog();

    dialog = std::move (window);
    // A bare pointer for the callback, which compares it with the current dialog and does not look
    // inside it. The false at the end of the call keeps JUCE from deleting a window that the bar
    // owns.
    auto* shown = dialog.get();

    // The bar owns the window; the callback comes later and only for the window still shown.
    shown->enterModalState (true, juce::ModalCallbackFunction::create (
                                      [bar = SafePointer<TopNav> (this), shown, kind, subject] (int result)
                                      {
                                          if (bar != nullptr && bar->dialog.get() == shown)
                                              bar->dialogFinished (result, kind, subject);
                                      }),
                            false);
}

void TopNav::closeDialog()
{
    if (dialog == nullptr)
        return;

    // Its callback then finds it gone and does nothing: a closed dialog is a cancelled one.
    auto window = std::move (dialog);
    // The window leaves its modal state first and is destroyed when this function returns, so
    // nothing may be read from it after closeDialog.
    window->exitModalState (0);
}

void TopNav::dialogFinished (int result, DialogKind kind, const juce::String& subject)
{
    // Read before closeDialog, which destroys the text field. Trimming here means that a name of
    // spaces alone counts as empty in saveNamed.
    const auto name = kind == DialogKind::save ? dialog->getTextEditorContents ("name").trim() : juce::String();
    closeDialog();

    // Cancel, Escape and the warning's OK all end here.
    if (result != 1)
        return;

    if (kind == DialogKind::save)
        saveNamed (name);
    else if (kind == DialogKind::confirmDelete && presets().deleteUserPreset (subject))
        refreshNameLabel();
}

void TopNav::saveNamed (const juce::String& name)
{
    // The name is judged before anything is written. By now the save dialog is closed, so after a
    // warning the user starts again from the menu.
    const auto problem = PresetManager::checkPresetName (name);

    // An empty name says nothing, as cancelling does.
    if (problem == PresetManager::NameProblem::empty)
        return;

    if (problem != PresetManager::NameProblem::none)
    {
        showNameWarning (problem);
        return;
    }

    // A failed write changes nothing and says nothing.
    if (presets().saveUserPreset (name))
        refreshNameLabel();
}

//==============================================================================
void TopNav::resized()
{
    // The layout constants are in canvas pixels, while children are placed relative to the bar. A
    // button at canvas x 120 under a header at x 20 would go to 100. This holds as long as the bar
    // itself sits at the header's position.
    const auto origin = layout::header.getPosition();

    previousButton.setBounds (layout::head::presetPrev - origin);
    nameButton.setBounds (layout::head::presetName - origin);
    nextButton.setBounds (layout::head::presetNext - origin);
    slotAButton.setBounds (layout::head::compareA - origin);
    slotBButton.setBounds (layout::head::compareB - origin);
    copyButton.setBounds (layout::head::copy - origin);
    rollButton.setBounds (layout::head::roll - origin);
    simpleModeButton.setBounds (layout::head::simpleMode - origin);
    settingsButton.setBounds (layout::head::settings - origin);
}

void TopNav::paint (juce::Graphics& g)
{
    const auto origin = layout::head::wordmark.getPosition() - layout::header.getPosition();

    // Without a valid image only the logo is left out; the texts keep their places.
    if (const auto logo = AssetCache::getInstance().image ("kelvarn-hex-bolt.png"); logo.isValid())
    {
        // Confines the resampling quality and the opacity to the logo.
        const juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        // Scales the whole image into a 50 px square. It spans -4 to 46 from the origin, which
        // leaves 1 px before the title at 47.
        g.drawImage (logo, origin.x - 4, origin.y - 3, 50, 50, 0, 0, logo.getWidth(), logo.getHeight());
    }

    // The embedded Black face itself: bolding a font would drop its embedded typeface.
    g.setFont (AssetCache::font ("Roboto Condensed", 19.0f, 900, "RobotoCondensed"));
    g.setColour (titleColour);
    // Held to one line; a title too wide for 130 px may be squeezed to 94 % of its width before it
    // is cut short.
    g.drawFittedText ("THE BRULATOR", { origin.x + 47, origin.y, 130, 25 }, juce::Justification::centredLeft, 1, 0.94f);

    g.setColour (ThemeManager::getInstance().color.textTertiary);
    drawTrackedText (g, "KELVARN", juce::Rectangle<int> (origin.x + 49, origin.y + 27, 128, 12).toFloat(), TypeRole::micro,
                     juce::Justification::centredLeft);
}

} // namespace brulator::ui
