/*
 * Feeds detections straight into a KeyReadout and checks what a user, the host and an assistive
 * client get back. Each reading stays in the readout until the next one, and a click, Return, an
 * accessibility press or tuneFrequency then moves the rowFreq parameter to its frequency. That
 * parameter stands at 1000 Hz beforehand, so finding 1000 afterwards means that nothing was tuned.
 * The repaint and paint tests compare rendered images and recorded dirty areas instead.
 */
#include "AnimationTestSupport.h"
#include "ControlTestSupport.h"
#include "PanelTestSupport.h"
#include "PixelTestSupport.h"
#include "panels/KeyReadout.h"

#include <gtest/gtest.h>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    // The readout is a member, so it is built after the ControlFixture base and destroyed before
    // it. Its bounds matter to the mouse tests: at 248 by 44, the point (100, 22) lies inside and
    // (300, 22) outside.
    struct ReadoutTest : ::testing::Test, ControlFixture
    {
        ReadoutTest() { readout.setBounds (0, 0, 248, 44); }

        // The defaults agree with each other: 437 Hz lies 1200 * log2 (437 / 440), about -12
        // cents, from A4.
        void detectA4 (int cents = -12, float hz = 437.0f) { readout.setDetection ("A4", true, 0.76f, cents, hz); }

        // Calls the handler directly, so no keyboard focus is needed; the result tells whether the
        // readout consumed the key.
        bool pressReturn (juce::ModifierKeys mods = {})
        {
            return readout.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, mods, 0));
        }

        KeyReadout readout { context };
    };
} // namespace

TEST_F (ReadoutTest, NothingDetectedShowsDashesAndIgnoresClicksAndReturn)
{
    EXPECT_EQ (readout.getNoteText(), juce::String ("--"));
    EXPECT_EQ (readout.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_TRUE (readout.getWantsKeyboardFocus());

    clickAt (readout, { 100.0f, 22.0f });
    EXPECT_FALSE (pressReturn());
    // Called without the click and key handling in front of it, so tuneFrequency itself has to
    // refuse when there is no reading.
    readout.tuneFrequency();
    EXPECT_FLOAT_EQ (plain (params::rowFreq), 1000.0f);
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (ReadoutTest, AClickPutsFrequencyOnTheMeasuredResonanceAsOneNamedStep)
{
    detectA4();
    EXPECT_EQ (readout.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    clickAt (readout, { 100.0f, 22.0f });
    EXPECT_NEAR (plain (params::rowFreq), 437.0f, 0.01f);   // the peak itself, not A4's 440 Hz
    // Exactly one begin and one end, both for this parameter, so the host sees the jump as a
    // single complete gesture.
    EXPECT_EQ (host.begins, std::vector<int> { indexOf (params::rowFreq) });
    EXPECT_EQ (host.ends, std::vector<int> { indexOf (params::rowFreq) });
    EXPECT_EQ (undoSteps(), juce::StringArray ("Tune Frequency to Note"));
}

TEST_F (ReadoutTest, OnlyALeftPressReleasedInsideTunes)
{
    detectA4();

    // Pressed, dragged out and released outside.
    readout.mouseDown (mouseAt (readout, { 100.0f, 22.0f }));
    readout.mouseUp (mouseAt (readout, { 300.0f, 22.0f }));

    // The right button.
    clickAt (readout, { 100.0f, 22.0f }, right);

    // Pressed, then the pointer left before the release.
    readout.mouseDown (mouseAt (readout, { 100.0f, 22.0f }));
    // The exit alone cancels the press: the release that follows is back inside the bounds and
    // still must not tune.
    readout.mouseExit (mouseAt (readout, { 300.0f, 22.0f }));
    readout.mouseUp (mouseAt (readout, { 100.0f, 22.0f }));

    // Checked once for all three attempts, since any of them would have moved the value. The empty
    // list of begins shows that no gesture was even opened.
    EXPECT_FLOAT_EQ (plain (params::rowFreq), 1000.0f);
    EXPECT_TRUE (host.begins.empty());
}

TEST_F (ReadoutTest, ReturnWithoutModifiersTunesAndOthersPassOn)
{
    detectA4();
    // Returning false lets JUCE offer the key to the parent components.
    EXPECT_FALSE (pressReturn (juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (pressReturn (juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (pressReturn (juce::ModifierKeys::altModifier));
    EXPECT_FALSE (readout.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FLOAT_EQ (plain (params::rowFreq), 1000.0f);

    EXPECT_TRUE (pressReturn());
    EXPECT_NEAR (plain (params::rowFreq), 437.0f, 0.01f);
}

TEST_F (ReadoutTest, TuningKeepsToTheFrequencyRangeAndNeedsAFrequency)
{
    // 20000 is held to 12000 and 50 is raised to 80. A peak of 0 or below is no frequency, so the
    // check expects 1000 for those two, whatever their second number.
    const struct { float peakHz, expected; } cases[] { { 20000.0f, 12000.0f }, { 50.0f, 80.0f }, { 0.0f, 80.0f }, { -3.0f, 80.0f } };

    for (const auto& c : cases)
    {
        // Back to 1000 each time, so that the previous case's result cannot pass for this one's.
        setFromHost (params::rowFreq, 1000.0f);
        readout.setDetection ("X", true, 1.0f, 0, c.peakHz);
        readout.tuneFrequency();
        EXPECT_FLOAT_EQ (plain (params::rowFreq), c.peakHz > 0.0f ? c.expected : 1000.0f) << c.peakHz;
    }
}

TEST_F (ReadoutTest, RepaintsOnlyWhenSomethingVisibleChangesButAlwaysKeepsTheFrequency)
{
    auto* recorder = new RepaintRecorder();   // owned by the readout
    readout.setCachedComponentImage (recorder);
    readout.setVisible (true);
    // Becoming visible repaints too, so that is cleared before the first reading.
    recorder->areas.clear();

    // Asks and clears in one go, so each call answers only for what happened since the one before.
    const auto repainted = [recorder]
    {
        const auto any = ! recorder->areas.empty();
        recorder->areas.clear();
        return any;
    };

    detectA4 (-12, 437.0f);
    EXPECT_TRUE (repainted());

    // Confidence moves from 0.76 to 0.764, too little to show. The frequency must be stored all
    // the same, because a click tunes to it.
    readout.setDetection ("A4", true, 0.764f, -12, 436.5f);
    EXPECT_FALSE (repainted());
    EXPECT_FLOAT_EQ (readout.getPeakHz(), 436.5f);

    readout.setDetection ("A4", true, 0.8f, -12, 436.5f);
    EXPECT_TRUE (repainted());
    readout.setDetection ("A4", true, 0.8f, -10, 436.5f);
    EXPECT_TRUE (repainted());
    readout.setDetection ("A#4", true, 0.8f, -10, 460.0f);
    EXPECT_TRUE (repainted());
    readout.setDetection ("A#4", false, 0.0f, 0, 0.0f);
    EXPECT_TRUE (repainted());
    EXPECT_EQ (readout.getNoteText(), juce::String ("--"));
    EXPECT_EQ (readout.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // Confidence is held to 0..1.
    readout.setDetection ("C4", true, 7.0f, 0, 261.0f);
    EXPECT_EQ (readout.getConfidence(), 1.0f);
    readout.setDetection ("C4", true, -2.0f, 0, 261.0f);
    EXPECT_EQ (readout.getConfidence(), 0.0f);
}

TEST_F (ReadoutTest, ANewReadingRepaintsOnlyTheTextsItChanges)
{
    // While a note stays detected, a reading repaints the note and the cents where they stood
    // and where they stand, and nothing else of the readout changes. Detection coming or going
    // repaints all of it.
    struct Case { const char* name; juce::String note; float confidence; int cents; };
    // Each case starts from A4, 0.76 and -12 cents. The first two change one of these; the last
    // changes all three, with a longer name, so old and new text cover different areas.
    const Case cases[] { { "cents", "A4", 0.76f, -3 }, { "confidence", "A4", 0.2f, -12 }, { "note", "C#10", 0.9f, 41 } };
    readout.setVisible (true);

    for (const auto& c : cases)
    {
        detectA4();
        const auto before = paintedImage (readout);
        juce::RectangleList<int> repainted;

        {
            // The inner block ends this watch before the readout is painted again and a second
            // watch is set on it.
            RepaintWatch watch (readout);
            readout.setDetection (c.note, true, c.confidence, c.cents, 440.0f);
            EXPECT_FALSE (watch.whole()) << c.name;
            repainted = watch.region();
        }

        const auto after = paintedImage (readout);
        // The three checks need each other: nothing changed outside the repainted region,
        // something visibly changed at all, and the region stayed below a third of the readout,
        // 3637 of its 10912 pixels.
        EXPECT_EQ (differingPixelsOutside (before, after, repainted), 0) << c.name;
        EXPECT_GT (largestDifference (before, after), 8) << c.name;
        EXPECT_LT (areaOf (repainted), readout.getWidth() * readout.getHeight() / 3) << c.name;

        RepaintWatch watch (readout);
        readout.setDetection (c.note, false, 0.0f, 0, 0.0f);
        EXPECT_TRUE (watch.whole()) << c.name;
    }
}

TEST_F (ReadoutTest, CentsReadWithASignAndTwoDigits)
{
    // Zero takes the plus sign, and a single digit is padded after the sign, so -3 gives "-03".
    const std::pair<int, const char*> cases[] { { 0, "+00" }, { 7, "+07" }, { -12, "-12" }, { -50, "-50" }, { 50, "+50" }, { -3, "-03" } };

    for (auto [cents, text] : cases)
        EXPECT_EQ (KeyReadout::centsText (cents), juce::String (text)) << cents;
}

TEST_F (ReadoutTest, AssistiveClientsHearTheNoteAndCanPressIt)
{
    // Made once, before any detection, so the titles checked below have to follow the readout's
    // current reading.
    auto handler = readout.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), juce::String ("No resonance detected"));
    EXPECT_EQ (handler->getValueInterface(), nullptr);

    readout.setDetection ("F#3", true, 0.94f, 3, 185.5f);
    // The spoken title has the plain number, without the plus sign and padding of centsText.
    EXPECT_EQ (handler->getTitle(), juce::String ("Strongest resonance F#3, 3 cents"));
    readout.setDetection ("A4", true, 0.76f, -12, 437.0f);
    EXPECT_EQ (handler->getTitle(), juce::String ("Strongest resonance A4, -12 cents"));

    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_NEAR (plain (params::rowFreq), 437.0f, 0.01f);
}

TEST_F (ReadoutTest, PaintShowsTheNoteBrighterWithConfidenceAndCentsOnlyWhenDetected)
{
    const juce::Rectangle<int> noteArea { 10, 16, 40, 24 }, centsArea { 180, 16, 58, 24 };

    const auto idle = paintedImage (readout);
    EXPECT_LT (brightestIn (idle, centsArea), 0.2f);

    // Confidence 0 with detected still true: the cents must show even for the least certain note.
    readout.setDetection ("A4", true, 0.0f, 50, 452.9f);
    const auto unsure = paintedImage (readout);
    readout.setDetection ("A4", true, 1.0f, 0, 440.0f);
    const auto sure = paintedImage (readout);

    EXPECT_GT (brightestIn (unsure, centsArea), 0.4f);
    EXPECT_GT (brightestIn (sure, noteArea), brightestIn (unsure, noteArea) + 0.03f);

    // Hover outlines a clickable readout in ember; focus from the keyboard draws the ring.
    readout.mouseEnter (mouseAt (readout, { 100.0f, 22.0f }));
    const auto hovered = paintedImage (readout);
    const auto c = hovered.getPixelAt (100, 4);
    EXPECT_GT (c.getRed(), c.getBlue() + 40);

    // The pointer is still over the readout, so the keyboard focus is what sets this image apart
    // from the hovered one.
    readout.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_NE (paintedImage (readout).getPixelAt (0, 2), hovered.getPixelAt (0, 2));
}
