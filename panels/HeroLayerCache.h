#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brulator::ui
{

/** A run of the hero dial's layers that follows nothing but the intensity (and the size, the
    output's pixel scale and, for the front layers, the value text), kept as pixels while those
    stand still.

    While the dial is at rest only its ambient motion moves, so most layers are the same from
    one frame to the next: they are drawn once into an image at the output's pixel scale and
    then copied. While the intensity changes, keeping them would cost a copy on top of every
    drawing, so they are drawn straight into the output instead. Message thread only.
*/
class HeroLayerCache
{
public:
    /** What the kept pixels were drawn for. */
    struct Key
    {
        float intensity = 0.0f;
        int width = 0, height = 0;
        juce::String text;

        bool matches (const Key& other) const;
    };

    /** Draws the layers over area (logical pixels of the output): from the kept pixels when
        they were drawn for this key and scale; otherwise straight into g, or, with keep set,
        into fresh kept pixels first. The layers draw in the output's own coordinates and must
        not reach outside area. */
    template <typename Layers>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, float scale, const Key& key, bool keep, Layers&& layers)
    {
        if (! isKeptFor (area, scale, key))
        {
            if (! keep)
            {
                clear();
                layers (g);
                return;
            }

            juce::Graphics offscreen (prepare (area, scale, key));
            offscreen.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                        .scaled (scale));
            layers (offscreen);
        }

        drawKept (g);
    }

    /** Forgets the kept pixels. */
    void clear();

    bool isKept() const noexcept { return image.isValid(); }

    /** The area grown outward to whole multiples of 4 logical pixels, so that it starts and
        ends on whole output pixels at every scale in quarter steps. */
    static juce::Rectangle<int> aligned (juce::Rectangle<float> area);

private:
    bool isKeptFor (juce::Rectangle<int> area, float scale, const Key& key) const;
    juce::Image& prepare (juce::Rectangle<int> area, float scale, const Key& key);
    void drawKept (juce::Graphics& g) const;

    juce::Image image;
    juce::Rectangle<int> keptArea;
    float keptScale = 0.0f;
    Key keptKey;
};

} // namespace brulator::ui
