/*
 * Shows the strongest detected note with its cents, and writes the measured frequency to the
 * "freq" parameter on request. Readings come in through setDetection, which stores them and
 * invalidates just the parts that look different; paint then draws from the stored fields. Mouse
 * release, the Return key and the assistive press action all end in tuneFrequency, which checks
 * the detection again for itself. Painting and invalidation take their rectangles from the same
 * helpers, starting at displayArea, so a layout change belongs there.
 */
#include "panels/KeyReadout.h"

#include "ui/Decorations.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    // The range a measured peak is held to before it becomes a parameter value: a peak at 50 Hz
    // tunes to 80, one at 15000 Hz to 12000.
    constexpr float minimumHz = 80.0f, maximumHz = 12000.0f;

    // Shared, so that a step without a note builds no text.
    const juce::String& noNote()
    {
        static const juce::String dashes ("--");
        return dashes;
    }
} // namespace

KeyReadout::KeyReadout (UIContext& contextToUse)
    : context (&contextToUse),
      noteText (noNote())
{
    setTooltip ("The strongest resonance in the incoming signal. Click to put Frequency on it.");
    setMouseCursor (arrowCursor);
    setWantsKeyboardFocus (true);
}

KeyReadout::~KeyReadout() = default;

// The reading is compared with what is on display first; the fields are overwritten only once the
// old and new text areas have been invalidated.
void KeyReadout::setDetection (const juce::String& noteName, bool isDetected, float newConfidence, int newCents,
                               float newPeakHz)
{
    // Both branches are existing strings, so the reference binds without a copy.
    const auto& text = isDetected ? noteName : noNote();
    // jlimit lets NaN through, as both of its comparisons fail, hence the finite test first. An
    // infinite confidence becomes 0, not 1.
    const auto clamped = std::isfinite (newConfidence) ? juce::jlimit (0.0f, 1.0f, newConfidence) : 0.0f;
    // Stored ahead of the early return, so that a click tunes to the latest peak even when the
    // reading looks the same.
    peakHz = std::isfinite (newPeakHz) ? newPeakHz : 0.0f;

    // Confidence is measured against the value last stored, not the last received, so a slow drift
    // still shows in the end: from 0.500, readings of 0.502 and 0.504 are skipped and 0.506
    // repaints.
    if (text == noteText && isDetected == detected && newCents == cents && std::abs (clamped - confidence) < 0.005f)
        return;

    // Taken before the fields change below. A move in cents or confidence alone raises no
    // announcement.
    const auto announced = text != noteText || isDetected != detected;

    if (isDetected != detected)
    {
        // The cursor and the whole readout follow the detection, because the cents text and the
        // hover outline appear or vanish with it.
        setMouseCursor (isDetected ? handCursor : arrowCursor);
        repaint();
    }
    else
    {
        // Only the texts change: the note's (its colour follows the confidence) and, while a
        // note is detected, the cents'. Each where it stood and where it stands, as a text may
        // narrow.
        repaint (noteTextArea (noteText).getUnion (noteTextArea (text)));

        // The detection state is equal before and after in this branch, so both cents values are
        // really shown.
        if (detected)
            repaint (centsTextArea (cents).getUnion (centsTextArea (newCents)));
    }

    // These come after the comparisons and area unions that need the old values, and before the
    // notification, as a client that reacts to it reads the title from these fields.
    noteText = text;
    detected = isDetected;
    confidence = clamped;
    cents = newCents;

    // The platform layer drops the notification when no assistive client listens.
    if (announced)
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void KeyReadout::tuneFrequency()
{
    // A non-finite peak was stored as 0, so it stops here too.
    if (! detected || ! (peakHz > 0.0f))
        return;

    auto* frequency = context->state.getParameter ("freq");

    if (frequency == nullptr)
        return;

    // A new transaction keeps this change apart from the edits before it, so one undo reverts just
    // the tuning.
    if (context->state.undoManager != nullptr)
        context->state.undoManager->beginNewTransaction ("Tune Frequency to Note");

    // The gesture brackets tell the host that the change is one complete user edit, which matters
    // while it records automation.
    frequency->beginChangeGesture();
    frequency->setValueNotifyingHost (frequency->convertTo0to1 (juce::jlimit (minimumHz, maximumHz, peakHz)));
    frequency->endChangeGesture();
}

juce::String KeyReadout::centsText (int value)
{
    // Widened to 64 bits because the smallest int has no positive counterpart. The sign is added
    // separately, so -7 becomes "-07" and -123 stays "-123".
    const auto magnitude = juce::String (std::abs ((juce::int64) value));
    return (value >= 0 ? "+" : "-") + magnitude.paddedLeft ('0', 2);
}

juce::String KeyReadout::accessibleTitle() const
{
    return detected ? "Strongest resonance " + noteText + ", " + juce::String (cents) + " cents"
                    : juce::String ("No resonance detected");
}

//==============================================================================
void KeyReadout::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void KeyReadout::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    pressed = false;
    repaint();
}

void KeyReadout::mouseDown (const juce::MouseEvent& e)
{
    focusOrigin.pressed();

    // Pressing a readout that already holds the focus brings no focusGained, so a ring left from
    // the keyboard is dropped here.
    if (ringShown)
    {
        ringShown = false;
        repaint();
    }

    // Without a detected note the press is not armed, and the release then does nothing.
    if (! e.mods.isLeftButtonDown() || ! detected)
        return;

    pressed = true;
    repaint();
}

void KeyReadout::mouseUp (const juce::MouseEvent& e)
{
    // Copied before the flag is cleared: the display returns to rest on each release, but only one
    // inside the bounds tunes, so dragging off cancels the click.
    const auto wasPressed = pressed;
    pressed = false;
    repaint();

    if (wasPressed && getLocalBounds().contains (e.getPosition()))
        tuneFrequency();
}

bool KeyReadout::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false leaves the key to other components, so Return with a modifier, or with no
    // note to tune to, is not swallowed.
    if (key.getKeyCode() != juce::KeyPress::returnKey || ! detected || mods.isShiftDown() || mods.isCtrlDown()
        || mods.isAltDown() || mods.isCommandDown())
        return false;

    tuneFrequency();
    return true;
}

void KeyReadout::focusGained (FocusChangeType cause)
{
    // The ring is the keyboard's: focus that a click brought shows none.
    ringShown = focusOrigin.focusArrived (cause);
    repaint();
}

void KeyReadout::focusLost (FocusChangeType)
{
    // Disarms a press in progress: its release no longer tunes.
    pressed = false;
    ringShown = false;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> KeyReadout::createAccessibilityHandler()
{
    struct KeyHandler : juce::AccessibilityHandler
    {
        explicit KeyHandler (KeyReadout& owner)
            : juce::AccessibilityHandler (owner, juce::AccessibilityRole::button,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                  [&owner] { owner.tuneFrequency(); })),
              readout (owner)
        {
        }

        // Built anew for each query, so the title matches the current reading.
        juce::String getTitle() const override { return readout.accessibleTitle(); }

        KeyReadout& readout;
    };

    return std::make_unique<KeyHandler> (*this);
}

//==============================================================================
juce::Rectangle<float> KeyReadout::displayArea() const noexcept
{
    // At rest the display keeps 4 px free above and below; pressed, it sinks by one. In a readout
    // 48 px high it spans 4 to 44, then 5 to 45. The limits at 0 keep tiny bounds from giving
    // negative sizes.
    return { 2.0f, pressed ? 5.0f : 4.0f, (float) juce::jmax (0, getWidth() - 4), (float) juce::jmax (0, getHeight() - 8) };
}

juce::Rectangle<float> KeyReadout::textRow() const noexcept
{
    // The 12 px taken off the top are the height paint gives the "NOTE" caption.
    return displayArea().reduced (8.0f, 0.0f).withTrimmedTop (12.0f);
}

juce::Rectangle<float> KeyReadout::noteColumn() const noexcept
{
    auto row = textRow();
    // In a row narrower than 40 px the note takes all of it and leaves the cents no width.
    return row.removeFromLeft (juce::jmin (row.getWidth(), 40.0f));
}

juce::Rectangle<int> KeyReadout::noteTextArea (const juce::String& text) const
{
    // Left-aligned in its column, from which a wide note may run on.
    const auto column = noteColumn();
    const auto width = juce::jmax (column.getWidth(), noteWidth (text));
    return column.withWidth (width).expanded (2.0f).getSmallestIntegerContainer();
}

juce::Rectangle<int> KeyReadout::centsTextArea (int centsShown) const
{
    // Right-aligned in the row.
    const auto row = textRow();
    const auto width = centsWidth (centsShown);
    return row.withLeft (row.getRight() - width).expanded (2.0f).getSmallestIntegerContainer();
}

float KeyReadout::noteWidth (const juce::String& text) const
{
    // Has to precede the lookup, since clearing the map would invalidate the iterator found.
    forgetStaleWidths();
    auto found = noteWidths.find (text);

    if (found == noteWidths.end())
        found = noteWidths.emplace (text, trackedTextWidth (text, TypeRole::module)).first;

    return found->second;
}

float KeyReadout::centsWidth (int centsShown) const
{
    forgetStaleWidths();
    auto found = centsWidths.find (centsShown);

    if (found == centsWidths.end())
        found = centsWidths.emplace (centsShown, trackedTextWidth (centsText (centsShown), TypeRole::micro)).first;

    return found->second;
}

void KeyReadout::forgetStaleWidths() const
{
    const auto generation = ThemeManager::getInstance().tokenGeneration;

    // A new token generation may bring other fonts, so widths measured under the old one are
    // dropped in both maps.
    if (generation != widthsGeneration)
    {
        noteWidths.clear();
        centsWidths.clear();
        widthsGeneration = generation;
    }
}

void KeyReadout::paint (juce::Graphics& g)
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto r = displayArea();

    drawInsetDisplay (g, r, 4.0f);

    if (hovered && detected)
    {
        g.setColour (colours.ember400.withMultipliedAlpha (0.42f));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
    }

    const auto c = r.reduced (8.0f, 0.0f);
    g.setColour (colours.textTertiary);
    drawTrackedText (g, "NOTE", c.withHeight (juce::jmin (c.getHeight(), 12.0f)), TypeRole::micro,
                     juce::Justification::centredLeft);

    const auto note = noteColumn();

    // The colour runs from secondary at confidence 0 to primary at 1, which is why setDetection
    // repaints the note for a change of confidence alone.
    g.setColour (detected ? colours.textSecondary.interpolatedWith (colours.textPrimary, confidence) : colours.textSecondary);
    drawTrackedText (g, noteText, note, TypeRole::module, juce::Justification::centredLeft);

    if (detected)
    {
        g.setColour (colours.textTertiary.interpolatedWith (colours.textSecondary, confidence));
        drawTrackedText (g, centsText (cents), textRow().withTrimmedLeft (note.getWidth()), TypeRole::micro,
                         juce::Justification::centredRight);
    }

    // The ring stands 4 px outside what it surrounds; the readout has only 2 px beside its
    // display, so the ring hugs the display's sides a little closer to stay on the readout.
    if (ringShown)
        drawFocusRing (g, r.reduced (2.0f, 0.0f).withY (4.0f), 1.0f);
}

} // namespace brulator::ui
