#pragma once

#include "ui/PixelGrid.h"
#include "ui/UIContext.h"

namespace brulator::ui
{

/** A component's last painting kept as an image over whole output pixels (through its pixel
    grid), redrawn only after the component repaints itself: a parent's repaint then costs a
    copy of it, not its painting.

    JUCE's own buffering keeps the image at the output's scale only and lays it on wherever the
    component falls, between output pixels at scales such as 1.25: every frame then resamples
    it and softens it. Kept through the grid it is copied as sharp as painting directly.

    While the window is being resized the image kept at the previous grid is stretched instead
    of being painted again for every size. Message thread only.
*/
class KeptComponentImage : public juce::CachedComponentImage
{
public:
    KeptComponentImage (juce::Component& owner, const UIContext* context);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** Keeps the paintings of all a panel's children. */
    static void keepChildrenOf (juce::Component& panel, const UIContext& context);

private:
    void repaintImage();

    juce::Component& owner;
    const UIContext* context;
    PixelGrid grid;
    juce::Rectangle<int> pixels;
    juce::Rectangle<int> keptBounds;
    juce::Image image;
    bool valid = false;
};

} // namespace brulator::ui
