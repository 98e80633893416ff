#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brulator::ui
{

// The frames of an animation laid out in a grid of one embedded PNG. The sheet's high-density
// twin ("name@2x.png") holds the same grid at twice the pixel size and is used when a frame is
// drawn more than 1.25 times its nominal width.
struct SpriteSheet
{
    juce::String fileName;  // the normal-density image, e.g. "gallix_brule_24.png"
    int frameWidth = 0;     // nominal frame size in logical pixels; the width picks the density
    int frameHeight = 0;
    int columns = 1;        // frames per grid row
    int rows = 1;
    int frameCount = 0;     // a sheet without frames draws nothing

    // The image to draw at this scale: the twin above 1.25 when it exists, else the normal one.
    // Returned by value: images are shared handles into the asset cache.
    juce::Image resolveImage (float scale) const;

    // Starts decoding, ahead, the image resolveImage will take at this scale.
    void prefetch (float scale) const;

    // Draws one frame (clamped to the sheet) fitted and centred into area. With fillAlpha the
    // frame's alpha masks the graphics context's current brush and opacity only gates drawing;
    // otherwise the frame is drawn with that opacity.
    void drawFrameInternal (juce::Graphics& g, int frame, juce::Rectangle<float> area, float opacity, bool fillAlpha) const;
};

} // namespace brulator::ui
