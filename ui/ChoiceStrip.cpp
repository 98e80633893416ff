/*
 * Draws a row of choices, either as side-by-side cells or as a dropdown box, and edits the
 * parameter bound to that row. The selection is not stored here: painting and stepping read it
 * back from the parameter through getSelectedIndex, and the binding's callback repaints when the
 * value changes. Clicks, menu results, wheel steps, arrow keys and double-clicks all end in
 * setSelectedIndex, which wraps its argument and writes one complete gesture. A row without
 * choices leaves an empty box that ignores edits.
 */
#include "ui/ChoiceStrip.h"

#include "core/ParamTable.h"
#include "ui/Decorations.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    juce::StringArray choicesOf (int row)
    {
        // A row outside the table gives an empty list instead of an out-of-bounds read; the
        // choiceCount() checks further down then handle that case.
        if (row < 0 || row >= params::numParams)
            return {};

        return params::getChoices (params::paramTable[(size_t) row].choices);
    }
} // namespace

ChoiceStrip::ChoiceStrip (UIContext& contextToUse, int rowToBind, Style styleToUse)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      row (rowToBind),
      style (styleToUse),
      choices (choicesOf (rowToBind))
{
    // The callback ignores the value it is given, since paint asks the parameter again.
    binding = std::make_unique<ParameterBinding> (*context, row, [this] (float) { repaint(); });
    setWantsKeyboardFocus (true);
}

ChoiceStrip::~ChoiceStrip() = default;

int ChoiceStrip::getSelectedIndex() const
{
    auto* parameter = getParameter();

    if (parameter == nullptr || choiceCount() == 0)
        return 0;

    // For a choice parameter the plain value is the index itself. Rounding absorbs float error
    // from the normalised form, so 1.9999 gives 2, not 1, and the clamp keeps the result a valid
    // subscript for choices.
    const auto plain = parameter->convertFrom0to1 (parameter->getValue());
    return juce::jlimit (0, choiceCount() - 1, (int) std::round (plain));
}

void ChoiceStrip::setSelectedIndex (int index)
{
    const auto n = choiceCount();

    if (getParameter() == nullptr || n == 0)
        return;

    // The transaction has to start before the value is written, so that this choice does not join
    // the previous edit's undo step.
    binding->beginUndoTransaction();
    // Wraps in both directions. C++ keeps the sign of the dividend in %, hence the added n: with
    // four choices, -1 gives (-1 + 4) % 4 = 3, and 4 gives 0.
    binding->setValueAsCompleteGesture ((float) (((index % n) + n) % n));
}

int ChoiceStrip::cellAt (float x) const
{
    const auto n = choiceCount();

    if (n == 0)
        return 0;

    // The floor of 1 px avoids dividing by zero before the strip has a width. At 200 px with four
    // choices a cell is 50 px, so x = 130 gives 2; x = 200 would give 4 and is clamped to 3.
    const auto cellWidth = juce::jmax ((float) getWidth() / (float) n, 1.0f);
    return juce::jlimit (0, n - 1, (int) (x / cellWidth));
}

void ChoiceStrip::setHoverIndex (int index)
{
    // Mouse moves arrive far more often than the cell changes, so repaints are limited to real
    // changes.
    if (index == hoverIndex)
        return;

    hoverIndex = index;
    repaint();
}

void ChoiceStrip::mouseMove (const juce::MouseEvent& e)
{
    // The dropdown has a single hover target, so 0 just means hovered there; -1 means no hover in
    // both styles.
    setHoverIndex (style == Style::Segmented ? cellAt (e.position.x) : 0);
}

void ChoiceStrip::mouseExit (const juce::MouseEvent&)
{
    setHoverIndex (-1);
}

void ChoiceStrip::mouseDown (const juce::MouseEvent& e)
{
    // Without a menu from the host, a popup click goes on as an ordinary click.
    if (ParameterBinding::isPopupClick (e.mods) && binding->showHostMenu (*this))
        return;

    // With nothing to choose from there is nothing to click.
    if (choiceCount() == 0)
        return;

    if (style == Style::Segmented)
        setSelectedIndex (cellAt (e.position.x));
    else if (menuEnabled)
        showMenu();
}

void ChoiceStrip::showMenu()
{
    juce::PopupMenu menu;
    const auto current = getSelectedIndex();

    // Item ids start at 1 because a popup menu reports 0 when it is dismissed without a choice.
    for (int i = 0; i < choiceCount(); ++i)
        menu.addItem (i + 1, (itemText != nullptr ? itemText (i) : choices[i]).toUpperCase(), true, i == current);

    // The menu may outlive the strip; its choice is then dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                        [strip = juce::Component::SafePointer<ChoiceStrip> (this)] (int result) {
                            if (strip != nullptr && result > 0)
                                strip->setSelectedIndex (result - 1);
                        });
}

void ChoiceStrip::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* parameter = getParameter())
        setSelectedIndex ((int) parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

void ChoiceStrip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (choiceCount() == 0)
        return;

    // Smooth wheels and trackpads send fractions, which add up until a whole step is reached:
    // three moves of 0.4 make 1.2, giving one step and leaving 0.2 for the next move. Reversed
    // scrolling is flipped back first.
    wheelAccumulator += wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    const auto steps = (int) wheelAccumulator;

    if (steps == 0)
        return;

    // The wheel stops at the ends instead of wrapping.
    wheelAccumulator -= (float) steps;
    setSelectedIndex (juce::jlimit (0, choiceCount() - 1, getSelectedIndex() + steps));
}

bool ChoiceStrip::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Arrow keys with a modifier are left unhandled so that a parent can use them. Plain arrows
    // wrap at the ends, unlike the wheel.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::rightKey)
        setSelectedIndex (getSelectedIndex() + 1);
    else if (key.getKeyCode() == juce::KeyPress::leftKey)
        setSelectedIndex (getSelectedIndex() - 1);
    else
        return false;

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ChoiceStrip::createAccessibilityHandler()
{
    struct Handler : juce::AccessibilityHandler
    {
        explicit Handler (ChoiceStrip& owner)
            : juce::AccessibilityHandler (owner, juce::AccessibilityRole::comboBox), strip (owner)
        {
        }

        // A strip its owner gave no title is still named after its parameter.
        juce::String getTitle() const override
        {
            const auto title = strip.getTitle();
            return title.isNotEmpty() ? title : strip.binding->getDisplayName();
        }

        ChoiceStrip& strip;
    };

    return std::make_unique<Handler> (*this);
}

//==============================================================================
void ChoiceStrip::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    const auto boxHeight = juce::jmin (height, 36.0f);
    // The box is at most 36 px high and centred vertically, so a 50 px strip has 7 px free above
    // and below. Those margins still take clicks.
    const juce::Rectangle<float> box (0.0f, (height - boxHeight) / 2.0f, (float) getWidth(), boxHeight);

    drawInsetDisplay (g, box, ThemeManager::getInstance().radius.button);

    if (choiceCount() == 0)
        return;

    if (style == Style::Segmented)
        paintSegments (g, box);
    else
        paintDropdown (g, box);
}

void ChoiceStrip::paintSegments (juce::Graphics& g, juce::Rectangle<float> box) const
{
    const auto& theme = ThemeManager::getInstance();
    const auto& colours = theme.color;
    const auto n = choiceCount();
    const auto cellWidth = box.getWidth() / (float) n;
    const auto role = cellWidth < 56.0f ? TypeRole::micro : TypeRole::control;
    // The corner shrinks with narrow cells and stays 2 px below the outer radius, matching the
    // inset of the highlight.
    const auto corner = juce::jmax (0.0f, juce::jmin (0.35f * cellWidth, theme.radius.button - 2.0f));
    const auto current = getSelectedIndex();
    const auto y = box.getY(), h = box.getHeight();

    for (int i = 0; i < n; ++i)
    {
        const auto x = (float) i * cellWidth;

        if (i == current)
        {
            g.setColour (colours.ember500.withMultipliedAlpha (0.12f));
            g.fillRoundedRectangle (x + 2.0f, y + 2.0f, juce::jmax (cellWidth - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f), corner);
            g.setColour (colours.ember500.withMultipliedAlpha (0.45f));
            // The half-pixel offset centres the 1 px stroke at 2.5, so it covers 2 to 3 px and
            // lies just inside the edge of the fill.
            g.drawRoundedRectangle (x + 2.5f, y + 2.5f, juce::jmax (cellWidth - 5.0f, 0.0f), juce::jmax (h - 5.0f, 0.0f), corner, 1.0f);
            g.setColour (colours.ember400);
        }
        else
        {
            g.setColour (i == hoverIndex ? colours.textPrimary : colours.textSecondary);
        }

        // shortLabels may cover only the first few choices; the rest use their full names.
        const auto text = i < shortLabels.size() ? shortLabels[i] : choices[i];
        drawTrackedText (g, text, { x, y, cellWidth, h }, role, juce::Justification::centred);
    }
}

void ChoiceStrip::paintDropdown (juce::Graphics& g, juce::Rectangle<float> box) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto current = getSelectedIndex();
    const auto text = displayText != nullptr ? displayText()
                    : current < shortLabels.size() ? shortLabels[current]
                                                   : choices[current];
    const auto textWidth = trackedTextWidth (text, TypeRole::value);
    const auto width = box.getWidth();
    const auto margin = juce::jmin (0.12f * width, 12.0f);
    const auto inner = juce::jmax (width - 2.0f * margin, 0.0f);
    auto textArea = juce::Rectangle<float> (margin, box.getY(), inner, box.getHeight());

    // The arrow is drawn only if the text still fits beside it: it takes 18 px and leaves at least
    // 4 px spare. Otherwise the text gets the whole inner width.
    if (inner >= textWidth + 22.0f)
    {
        const auto chevronWidth = juce::jmin (inner, 18.0f);
        const auto chevronBox = textArea.removeFromRight (chevronWidth);
        const auto c = chevronBox.getCentre();

        juce::Path chevron;
        chevron.startNewSubPath (c.x - 4.0f, c.y - 2.0f);
        chevron.lineTo (c.x, c.y + 3.0f);
        chevron.lineTo (c.x + 4.0f, c.y - 2.0f);
        g.setColour (hoverIndex >= 0 ? colours.ember400 : colours.textTertiary);
        g.strokePath (chevron, { 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }

    g.setColour (colours.textPrimary);
    // The smaller type is reached only without the arrow, when the text is wider than the inner
    // area.
    drawTrackedText (g, text, textArea, textArea.getWidth() < textWidth ? TypeRole::micro : TypeRole::value,
                     juce::Justification::centred);
}

} // namespace brulator::ui
