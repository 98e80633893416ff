#include "editor/EditorConstrainer.h"

namespace brulator
{

void EditorConstrainer::resizeStart()
{
    cornerDragged = true;

    if (onCornerDrag != nullptr)
        onCornerDrag (true);
}

void EditorConstrainer::resizeEnd()
{
    cornerDragged = false;

    if (onCornerDrag != nullptr)
        onCornerDrag (false);
}

void EditorConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                     bool isStretchingBottom, bool isStretchingRight)
{
    // A pointer held in one of this process's windows means a drag the user makes here; a
    // host's own window, or a size a host sets, passes no pointer through JUCE.
    if (cornerDragged || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                       isStretchingBottom, isStretchingRight);
}

void EditorConstrainer::applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds)
{
    if (cornerDragged && onCornerSize != nullptr)
        onCornerSize (bounds);

    juce::ComponentBoundsConstrainer::applyBoundsToComponent (component, bounds);
}

} // namespace brulator
