#include "ui/KeptComponentImage.h"

namespace brulator::ui
{

KeptComponentImage::KeptComponentImage (juce::Component& ownerToKeep, const UIContext* contextToUse)
    : owner (ownerToKeep), context (contextToUse)
{
}

void KeptComponentImage::paint (juce::Graphics& g)
{
    const auto now = PixelGrid::of (owner, g);
    const auto bounds = owner.getLocalBounds();
    const auto stretch = context != nullptr && context->isResizing() && image.isValid() && keptBounds == bounds;

    if (! stretch && (! image.isValid() || now != grid || keptBounds != bounds))
    {
        grid = now;
        keptBounds = bounds;
        pixels = grid.cover (bounds.toFloat());
        image = juce::Image (juce::Image::ARGB, juce::jmax (1, pixels.getWidth()), juce::jmax (1, pixels.getHeight()), true);
        valid = false;
    }

    if (! valid)
        repaintImage();

    grid.draw (g, image, pixels, owner.getAlpha());
}

void KeptComponentImage::repaintImage()
{
    // The whole component each time: the children kept so are small, and a part painted again
    // through a grid between pixels would leave seams at its edges.
    image.clear (image.getBounds());
    juce::Graphics offscreen (image);
    offscreen.addTransform (grid.toImage (pixels));
    owner.paintEntireComponent (offscreen, true);
    valid = true;
}

bool KeptComponentImage::invalidateAll()
{
    valid = false;
    return true;
}

bool KeptComponentImage::invalidate (const juce::Rectangle<int>&)
{
    valid = false;
    return true;
}

void KeptComponentImage::releaseResources()
{
    image = {};
    valid = false;
}

void KeptComponentImage::keepChildrenOf (juce::Component& panel, const UIContext& context)
{
    for (auto* child : panel.getChildren())
        child->setCachedComponentImage (new KeptComponentImage (*child, &context));   // the child owns it
}

} // namespace brulator::ui
