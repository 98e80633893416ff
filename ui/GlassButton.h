#pragma once

#include "ui/AnimatedComponent.h"
#include "ui/KeyboardFocusOrigin.h"
#include "ui/ParameterBinding.h"
#include "ui/Tween.h"

#include <functional>
#include <memory>

namespace brulator::ui
{

/** Every clickable button and on/off switch of the editor, in two looks: a glass push button
    with an optional SVG icon and an upper-case label, or a sliding switch with its label beside
    it. Either is a momentary button with callbacks, a local toggle, or a toggle bound to a bool
    parameter row. Hover, press, focus and the on state animate on the animation clock.

    Message thread only.
*/
class GlassButton : public AnimatedComponent,
                    public juce::SettableTooltipClient
{
public:
    enum class Style { Standard = 0, Switch = 1 };

    /** A plain momentary button of the standard look. */
    explicit GlassButton (AnimationManager& manager);

    /** A switch bound to the bool parameter of a table row, labelled with its display name. A
        row without a parameter gives a local toggle. */
    GlassButton (UIContext& context, int row);

    ~GlassButton() override;

    std::function<void()> onClick;
    std::function<void (bool)> onToggle;      // the new on state, whenever it changes
    std::function<void()> onDoubleClick;      // double-click on a button without parameter

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }
    void setStyle (Style newStyle);
    Style getStyle() const noexcept { return style; }

    /** 0 = default: 56 x 32 for the switch, full width x 36 for the standard look. */
    void setBodySize (int width, int height);

    /** An embedded SVG by file name; a missing, empty or malformed file leaves no icon. */
    void setIcon (const juce::String& fileName);
    bool hasIcon() const noexcept { return icon != nullptr; }

    /** Sets the on state; a change animates, resets the icon colour and calls onToggle. */
    void applyActive (bool on);
    bool isActive() const noexcept { return active; }

    /** The click action: a named undo step when bound, the flip when toggling, then onClick. */
    void fire();

    /** Recolours the icon's white and black to the current text colour, when that changed. */
    void refreshIconColour();

    juce::RangedAudioParameter* getParameter() const noexcept;

    // Set by owners before the first paint.
    int accent = 0;              // 0 = ember colours, 1 = purple
    bool emphasis = false;       // brighter label and a soft glow around the body
    bool quiet = false;          // darker body, half the hover brightening, no tint when on
    bool toggleMode = false;     // a click flips the on state
    bool showIndicator = true;   // the accent bar at the left while on (standard look)

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool animationTick (double dt) override;

private:
    class AccessibilityHandler;

    juce::Colour accentColour() const;
    juce::Colour textColour() const;

    /** Flips the on state: through the parameter as a one-shot edit when bound. */
    void flip();

    /** What an accessibility client's press does: the click, without an undo step of its own. */
    void pressFromAccessibility();

    void paintSwitch (juce::Graphics& g);
    void paintStandard (juce::Graphics& g);

    Style style = Style::Standard;
    int bodyWidth = 0, bodyHeight = 0;
    UIContext* context = nullptr;
    int row = -1;
    std::unique_ptr<ParameterBinding> binding;
    juce::String label;
    juce::String iconName;
    std::unique_ptr<juce::Drawable> loadedIcon;   // as parsed, the source of every recolouring
    std::unique_ptr<juce::Drawable> icon;         // what is drawn
    juce::Colour lastIconColour;
    float labelWidth = 0.0f;
    Tween hover, press, focus, activeAmount;
    KeyboardFocusOrigin focusOrigin;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassButton)
};

} // namespace brulator::ui
