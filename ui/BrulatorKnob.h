#pragma once

#include "ui/AnimatedComponent.h"
#include "ui/DialInput.h"
#include "ui/KeyboardFocusOrigin.h"
#include "ui/ParameterBinding.h"
#include "ui/Tween.h"

#include <functional>
#include <memory>

namespace brulator::ui
{

/** The rotary control for one parameter row: a moulded dial with a 264-degree value arc, drawn
    from the design tokens at any size.

    Vertical drag (pointer hidden, Shift for fine steps), wheel and arrow keys edit the value,
    a double-click resets it and a popup click asks the host for the parameter's menu. While a
    drag runs, the value is shown in a readout above the dial; it is drawn on the enclosing
    plug-in editor, so neighbouring or clipping parents never hide it. Message thread only.
*/
class BrulatorKnob : public AnimatedComponent,
                     public juce::SettableTooltipClient
{
public:
    /** Chosen by the owner; the drawing scales with the bounds either way. */
    enum class Size { regular, large };

    BrulatorKnob (UIContext& context, int row, Size size);
    ~BrulatorKnob() override;

    /** A disabled knob fades out, greys its arc and pointer and takes no clicks, unless it is
        editable when disabled. Arrow keys edit it either way. */
    void setEnabledState (bool enabled);
    bool getEnabledState() const noexcept { return enabledState; }

    /** The value arc starts at the middle of the sweep. */
    void setBipolar (bool shouldBeBipolar);

    /** Pixels between the knob's square and the dial. */
    void setFaceInset (float inset);

    /** Keeps clicks, drags and hover live while disabled. */
    void setEditableWhenDisabled (bool editable);

    juce::RangedAudioParameter* getParameter() const noexcept { return binding->getParameter(); }
    const juce::String& getValueText() const noexcept { return valueText; }
    bool isDragging() const noexcept { return input->isDragging(); }
    Size getSizeOption() const noexcept { return size; }

    /** Called after a drag, wheel or key edit changed the value, and after every double-click
        reset; accessibility edits do not call it. Message thread only. */
    std::function<void()> onValueChange;

    /** The row's display name in upper case, drawn under the dial and read by screen readers. */
    juce::String label;

    /** Reserves 34 px under the dial for the value text and the label. Owners that draw their
        own caption clear it before the first layout. */
    bool showCaption = true;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool animationTick (double dt) override;

private:
    class DragReadout;

    // The dial's square and box in the knob's own coordinates; u is one cell of the 96-cell grid.
    struct Geometry
    {
        float x0 = 0, y0 = 0, box = 0, cx = 0, cy = 0, u = 0;
    };

    Geometry geometry() const;
    void parameterChanged();
    bool takesMouseEdits() const;
    void updateClickInterception();
    void dragStarted();
    void dragged (const juce::MouseEvent& local);
    void dragEnded();

    juce::Rectangle<float> readoutArea (const Geometry&) const;
    void paintReadout (juce::Graphics&) const;
    void updateReadout();

    UIContext* context;
    const int row;
    const Size size;
    std::unique_ptr<ParameterBinding> binding;
    std::unique_ptr<DialInput> input;
    juce::String valueText;
    float faceInset = 0.0f;
    Tween hover, press, focus, disabledAmount, value;
    KeyboardFocusOrigin focusOrigin;
    juce::Point<float> tilt;
    bool enabledState = true;
    bool editableWhenDisabled = false;
    bool bipolar = false;
    std::unique_ptr<DragReadout> readout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrulatorKnob)
};

} // namespace brulator::ui
