#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brulator
{

/** The editor's bounds constrainer. A size dragged with the pointer (the editor's own resizing
    corner, or the border of a JUCE window around the editor, as the Standalone's) keeps the
    canvas's aspect ratio within the size limits. A whole size that a host imposes otherwise
    (JUCE's LV2 client passes the host's window size through the editor's setBoundsConstrained)
    is taken as it comes: forced into the aspect ratio it would come out larger than the host's
    window, which then cuts it off, while the editor fits and centres its canvas in any size it
    is given. Hosts that ask before they resize (a VST3 host's size check) still read the aspect
    ratio and the limits from here.
*/
class EditorConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** Called when the corner is grabbed and when it is let go. */
    std::function<void (bool dragging)> onCornerDrag;

    /** Called with each size a corner drag gives, before the editor takes it. */
    std::function<void (juce::Rectangle<int>)> onCornerSize;

    /** Between the corner's resizeStart and resizeEnd. */
    bool isCornerDragged() const noexcept { return cornerDragged; }

    void resizeStart() override;
    void resizeEnd() override;
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
    void applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds) override;

private:
    bool cornerDragged = false;
};

} // namespace brulator
