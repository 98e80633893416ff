#pragma once

#include "ui/AnimatedComponent.h"
#include "ui/ParameterBinding.h"

#include <functional>
#include <memory>

namespace brulator::ui
{

/** The control for one choice parameter: a row of segments, one per choice, or a recessed
    display of the current choice that opens a menu of all of them.

    Clicks, the wheel, the arrow keys, a double-click reset and menu choices are one-shot edits,
    each its own undo step named after the parameter; a popup click asks the host for the
    parameter's menu first. Message thread only.
*/
class ChoiceStrip : public AnimatedComponent,
                    public juce::SettableTooltipClient
{
public:
    enum class Style { Segmented = 0, Dropdown = 2 };

    ChoiceStrip (UIContext& context, int row, Style style);
    ~ChoiceStrip() override;

    /** The current choice: the parameter's value rounded to the nearest index, within the list;
        0 without parameter or without choices. */
    int getSelectedIndex() const;

    /** Selects a choice as one undo step; any index wraps into the list (-1 is the last). */
    void setSelectedIndex (int index);

    juce::RangedAudioParameter* getParameter() const noexcept { return binding->getParameter(); }
    const juce::StringArray& getChoices() const noexcept { return choices; }

    /** Text of each menu entry by index (upper-cased here); unset means the choice's name. */
    std::function<juce::String (int)> itemText;

    /** Texts shown instead of the choice names, by index. */
    juce::StringArray shortLabels;

    /** Text a menu strip shows instead of the current choice. */
    std::function<juce::String()> displayText;

    /** A menu strip opens its menu on a click only while this is set; wheel, keys and
        double-click work either way. */
    bool menuEnabled = true;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Nothing here animates: the strip repaints itself when something changes. */
    bool animationTick (double) override { return false; }

private:
    int choiceCount() const noexcept { return choices.size(); }
    int cellAt (float x) const;
    void setHoverIndex (int index);
    void showMenu();
    void paintSegments (juce::Graphics&, juce::Rectangle<float> box) const;
    void paintDropdown (juce::Graphics&, juce::Rectangle<float> box) const;

    UIContext* context;
    const int row;
    const Style style;
    float wheelAccumulator = 0.0f;
    std::unique_ptr<ParameterBinding> binding;
    juce::StringArray choices;
    int hoverIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceStrip)
};

} // namespace brulator::ui
