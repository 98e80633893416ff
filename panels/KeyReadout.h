#pragma once

#include "ui/KeyboardFocusOrigin.h"
#include "ui/UIContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace brulator::ui
{

/** The note readout: the strongest resonance of the incoming signal as a note with its cents.
    A click puts Frequency on it. Owned by the spectrum panel, placed on the canvas by the
    editor.

    Message thread only.
*/
class KeyReadout : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    explicit KeyReadout (UIContext& context);
    ~KeyReadout() override;

    /** What the analysis step found: shown as "--" and not clickable unless detected. The
        frequency is always kept; the rest repaints only when something visible changed. */
    void setDetection (const juce::String& noteName, bool detected, float confidence, int cents, float peakHz);

    /** Puts Frequency on the measured resonance as one undo step, while one is detected. */
    void tuneFrequency();

    bool isDetected() const noexcept { return detected; }
    const juce::String& getNoteText() const noexcept { return noteText; }
    int getCents() const noexcept { return cents; }
    float getConfidence() const noexcept { return confidence; }
    float getPeakHz() const noexcept { return peakHz; }

    /** "+07", "-12", "+00": a sign, then at least two digits. */
    static juce::String centsText (int cents);

    /** What assistive clients hear: "Strongest resonance A4, -12 cents" or "No resonance detected". */
    juce::String accessibleTitle() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Rectangle<float> displayArea() const noexcept;

    // The readout's row under its caption: the note's column on the left, the cents on the right.
    juce::Rectangle<float> textRow() const noexcept;
    juce::Rectangle<float> noteColumn() const noexcept;

    // What the note's and the cents' texts cover, with a margin for their glyphs' edges.
    juce::Rectangle<int> noteTextArea (const juce::String& text) const;
    juce::Rectangle<int> centsTextArea (int centsShown) const;

    // Making and laying out a text allocates: a reading measures each note and each cents
    // value once per load of the theme's tokens.
    float noteWidth (const juce::String& text) const;
    float centsWidth (int centsShown) const;
    void forgetStaleWidths() const;

    UIContext* context;
    juce::String noteText;   // "--" until a note is detected
    float confidence = 0.0f;
    bool detected = false;
    int cents = 0;
    float peakHz = 0.0f;
    bool hovered = false;
    bool pressed = false;
    bool ringShown = false;   // focused from the keyboard
    KeyboardFocusOrigin focusOrigin;

    // Made once: a cursor built from its type on every change would allocate.
    const juce::MouseCursor handCursor { juce::MouseCursor::PointingHandCursor };
    const juce::MouseCursor arrowCursor { juce::MouseCursor::NormalCursor };

    mutable std::map<juce::String, float> noteWidths;
    mutable std::map<int, float> centsWidths;
    mutable int widthsGeneration = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyReadout)
};

} // namespace brulator::ui
