// The editor's window: initial scale from the processor, the settings file or the display, the
// size limits and aspect ratio, the canvas transform, simple mode, and sizes that survive
// reopening and mode round trips exactly.

#include "EditorTestSupport.h"
#include "editor/InterfaceSettings.h"
#include "panels/SpectrumPanel.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

namespace brulator
{
namespace
{
    using test::EditorFixture;
    namespace layout = ui::layout;

    const juce::Rectangle<int> laptop { 0, 0, 1440, 900 };
    const juce::Rectangle<int> large { 0, 0, 2560, 1440 };
    // An empty rectangle stands for a display that could not be determined.
    const juce::Rectangle<int> noDisplay;

    struct InitialCase
    {
        const char* name;
        juce::Rectangle<int> display;
        float savedScale;        // the processor's; 0 for a new instance
        const char* fileText;    // null: no settings file
        float expectedScale;
        juce::Point<int> expectedSize;
    };

    // The text is static so that the returned pointer stays valid after the return. The next call
    // overwrites it, so use the result at once.
    const char* settingsWith (const char* scale)
    {
        static juce::String text;
        text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BrulatorInterface scale=\"") + scale + "\"/>\r\n";
        return text.toRawUTF8();
    }
} // namespace

TEST (EditorScaling, InitialScaleComesFromTheProcessorTheFileOrTheDisplay)
{
    // The processor's scale comes first, then the file's, then a default: 1.4 without a display, a
    // fitted one with it. Whatever is chosen is held to 2 and to the display. On the laptop the
    // height decides: 855 / 748 is 1.14305, and 1200 times that is 1371.66, cut down to 1371.
    const InitialCase cases[] {
        { "new instance, laptop display", laptop, 0.0f, nullptr, 0.98663f, { 1183, 738 } },
        { "saved 1.8 lowered to the display", laptop, 1.8f, nullptr, 1.14305f, { 1371, 855 } },
        { "saved scale beats the file", large, 1.5f, "1.0", 1.5f, { 1800, 1122 } },
        { "new instance takes the file", large, 0.0f, "1.0", 1.0f, { 1200, 748 } },
        { "no display", noDisplay, 0.0f, nullptr, 1.4f, { 1680, 1047 } },
        { "tiny scale in the file is ignored", noDisplay, 0.0f, "0.005", 1.4f, { 1680, 1047 } },
        { "huge scale clamped to 2", noDisplay, 0.0f, "5", 2.0f, { 2400, 1496 } },
        { "huge scale clamped, then to the display", laptop, 0.0f, "5", 1.14305f, { 1371, 855 } },
        { "text that is no number", noDisplay, 0.0f, "big", 1.4f, { 1680, 1047 } },
    };

    for (const auto& c : cases)
    {
        EditorFixture f;
        f.display = c.display;
        // Display, session and file all have to be in place before open, since the scale is chosen
        // while the editor is built.
        f.processor.getSession().setEditorScale (c.savedScale);

        if (c.fileText != nullptr)
            f.settingsFile.replaceWithText (settingsWith (c.fileText));

        auto& editor = f.open();
        EXPECT_NEAR (editor.getPreferredScale(), c.expectedScale, 1.0e-4f) << c.name;
        EXPECT_EQ (f.size(), c.expectedSize) << c.name;
        // Opening writes the chosen scale back, so a new instance no longer holds 0 and reopens at
        // the same scale.
        EXPECT_NEAR (f.processor.getSession().getEditorScale(), c.expectedScale, 1.0e-4f) << c.name;
    }
}

TEST (EditorScaling, FileWithAnotherRootTagIsStillHonoured)
{
    EditorFixture f;
    f.settingsFile.replaceWithText ("<SomethingElse scale=\"1.2\"/>");
    f.open();
    EXPECT_NEAR (f.editor->getPreferredScale(), 1.2f, 1.0e-6f);
    // 1.2 times 748 is 897.6, and the fraction is dropped.
    EXPECT_EQ (f.size(), (juce::Point<int> (1440, 897)));
}

TEST (EditorScaling, AppliedScaleFitsTheWindowAndCentresTheCanvas)
{
    EditorFixture f;
    f.display = laptop;
    auto& editor = f.open();

    // 1183 x 738 fits 1183 / 1200 across; the leftover height is shared above and below.
    EXPECT_NEAR (editor.getEditorScale(), 0.985833f, 1.0e-5f);
    const auto t = editor.getCanvasTransform();
    EXPECT_NEAR (t.mat02, 0.0f, 1.0e-4f);
    // At 0.985833 the canvas is 737.403 high in a 738 high window. Half of the remaining 0.597 is
    // 0.2983.
    EXPECT_NEAR (t.mat12, 0.2983f, 1.0e-3f);
    EXPECT_EQ (editor.getCanvas().getTransform(), t);

    // A host that forces a window below the minimum gets the smallest scale, overhanging.
    editor.setSize (800, 500);
    EXPECT_EQ (editor.getEditorScale(), 0.75f);
    // At 0.75 the canvas measures 900 x 561. Centring it in 800 x 500 gives half of -100 across
    // and half of -61 down.
    EXPECT_NEAR (editor.getCanvasTransform().mat02, -50.0f, 1.0e-4f);
    EXPECT_NEAR (editor.getCanvasTransform().mat12, -30.5f, 1.0e-4f);

    // A window beyond scale 2 keeps the canvas at 2, centred in the margin.
    EditorFixture big;
    auto& wide = big.open();
    wide.setSize (2508, 1536);
    EXPECT_EQ (wide.getEditorScale(), 2.0f);
    // The canvas stops at 2400 x 1496, which leaves 108 across and 40 down to be halved.
    EXPECT_NEAR (wide.getCanvasTransform().mat02, 54.0f, 1.0e-4f);
    EXPECT_NEAR (wide.getCanvasTransform().mat12, 20.0f, 1.0e-4f);
}

TEST (EditorScaling, SizeLimitsAndAspectRatioFollowDisplayAndMode)
{
    struct Case
    {
        juce::Rectangle<int> display;
        bool simple;
        double aspect;
        int minW, minH, maxW, maxH;
    };

    // The minimum is scale 0.75, so 900 wide and 561 or 345 high. The maximum is scale 2 or what
    // the display allows. On the laptop simple mode may grow wider than the full view, 1411
    // against 1371, because its canvas is only 460 high.
    const Case cases[] {
        { laptop, false, 1200.0 / 748.0, 900, 561, 1371, 855 },
        { laptop, true, 1200.0 / 460.0, 900, 345, 1411, 540 },
        { noDisplay, false, 1200.0 / 748.0, 900, 561, 2400, 1496 },
        { noDisplay, true, 1200.0 / 460.0, 900, 345, 2400, 920 },
        // The display would allow more than scale 2; the window stops where the canvas does.
        { large, true, 1200.0 / 460.0, 900, 345, 2400, 920 },
    };

    for (const auto& c : cases)
    {
        EditorFixture f;
        f.display = c.display;
        f.processor.getSession().setSimpleMode (c.simple);
        auto& editor = f.open();
        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // The ratio comes from the unscaled canvas and not from the rounded window size, which
        // would be slightly off at most scales.
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), c.aspect);
        EXPECT_EQ (constrainer->getMinimumWidth(), c.minW);
        EXPECT_EQ (constrainer->getMinimumHeight(), c.minH);
        EXPECT_EQ (constrainer->getMaximumWidth(), c.maxW);
        EXPECT_EQ (constrainer->getMaximumHeight(), c.maxH);
        EXPECT_TRUE (editor.isResizable());
    }
}

TEST (EditorScaling, ReopeningAndSimpleModeRoundTripsKeepTheExactSize)
{
    struct Case
    {
        juce::Rectangle<int> display;
        float startScale;   // 0: the display's default
    };

    // Includes scales whose sizes do not come out whole, where rounding could creep in. At 1.4 the
    // height is 1047.2, cut to 1047. A scale taken back from that height would be 1.39973 and give
    // a width of 1679, one pixel lost on each reopening.
    const Case cases[] { { noDisplay, 0.75f }, { noDisplay, 1.0f }, { noDisplay, 1.25f }, { noDisplay, 1.4f },
                         { noDisplay, 1.5f },  { noDisplay, 1.77f }, { noDisplay, 2.0f }, { laptop, 0.0f },
                         { laptop, 1.1f },     { large, 1.4f } };

    for (const auto& c : cases)
    {
        EditorFixture f;
        f.display = c.display;
        f.processor.getSession().setEditorScale (c.startScale);
        f.open();
        // Everything below is compared with this first size, so a slow drift over several rounds
        // shows as well as a single jump.
        const auto first = f.size();
        const auto label = juce::String (c.startScale) + " on " + c.display.toString();

        for (int round = 0; round < 4; ++round)
        {
            f.close();
            f.open();
            EXPECT_EQ (f.size(), first) << label << ", reopen " << round;
        }

        for (int round = 0; round < 4; ++round)
        {
            f.editor->applySimpleMode (true, true);
            // Simple mode keeps the width and changes only the height, so the full size is
            // compared after switching back.
            EXPECT_EQ (f.size().x, first.x) << label;
            f.editor->applySimpleMode (false, true);
            EXPECT_EQ (f.size(), first) << label << ", simple round trip " << round;
        }

        f.close();
        // With 0 in the session the scale can come only from the file, so this also shows that the
        // file kept enough digits to give the same size.
        f.processor.getSession().setEditorScale (0.0f);   // a new instance: the file's scale
        f.open();
        EXPECT_EQ (f.size(), first) << label << ", from the settings file";
    }
}

TEST (EditorScaling, ScaleFourteenOpensAt1680By1047EveryTime)
{
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.4f);

    // The scale is set once, before the loop. Each later round opens with whatever the previous
    // one left in the session.
    for (int round = 0; round < 5; ++round)
    {
        f.open();
        EXPECT_EQ (f.size(), (juce::Point<int> (1680, 1047)));
        f.editor->applySimpleMode (true, true);
        // 1.4 times 460 is exactly 644, so simple mode has no rounding of its own here.
        EXPECT_EQ (f.size(), (juce::Point<int> (1680, 644)));
        f.editor->applySimpleMode (false, true);
        f.close();
    }

    // Compared exactly on purpose: after five openings and ten mode switches the stored scale must
    // still be the very same float.
    EXPECT_EQ (f.processor.getSession().getEditorScale(), 1.4f);
}

TEST (EditorScaling, AUserResizeIsANewPreferredScale)
{
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.0f);
    auto& editor = f.open();

    // Both sides give the same scale, 1500 / 1200 and 935 / 748 being 1.25, so no margin is left
    // over.
    editor.setSize (1500, 935);
    EXPECT_NEAR (editor.getEditorScale(), 1.25f, 1.0e-6f);
    EXPECT_NEAR (editor.getPreferredScale(), 1.25f, 1.0e-6f);
    EXPECT_NEAR (f.processor.getSession().getEditorScale(), 1.25f, 1.0e-6f);

    // A drag to a size off the aspect ratio settles on a size that reopens unchanged.
    editor.setSize (1679, 1047);
    f.close();
    f.open();
    const auto settled = f.size();
    EXPECT_EQ (settled, (juce::Point<int> (1679, 1046)));
    f.close();
    // A second reopening shows that the settled size is stable and not one step of a slow shrink.
    f.open();
    EXPECT_EQ (f.size(), settled);
}

TEST (EditorScaling, SimpleModeHidesTheWorkbenchAndMovesTheSpectrum)
{
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.0f);
    auto& editor = f.open();
    auto* nav = dynamic_cast<ui::TopNav*> (&f.child ("topNav"));
    auto* spectrum = dynamic_cast<ui::SpectrumPanel*> (&f.child ("spectrumPanel"));
    ASSERT_NE (nav, nullptr);
    ASSERT_NE (spectrum, nullptr);

    // Together with the list below this names the canvas children except the settings overlay,
    // which is hidden in both modes until opened. A new child belongs in one of the two lists.
    const juce::StringArray hidden { "shapeStrip", "lfoPanel", "stereoPanel", "footerBar", "mixKnob",
                                     "scatterAmountKnob", "scatterOnButton", "scatterRollButton", "lowCutKnob",
                                     "rollLowCutButton" };
    const juce::StringArray kept { "topNav", "hero", "frequencyKnob", "focusKnob", "snapKnob", "driveStrip",
                                   "deltaButton", "autoSnapStrip", "keyLowKnob", "keyHighKnob", "keySenseKnob",
                                   "keyReadout", "spectrumPanel" };

    // Goes through the header's callback, as a click would. The editor, the session and the
    // button's lit state must all follow, or a reopened editor would disagree with what the header
    // shows.
    nav->onSimpleModeChange (true);
    EXPECT_TRUE (editor.isSimpleMode());
    EXPECT_TRUE (f.processor.getSession().isSimpleMode());
    EXPECT_TRUE (nav->getSimpleModeButton().isActive());
    EXPECT_EQ (f.size(), (juce::Point<int> (1200, 460)));
    EXPECT_EQ (editor.getCanvas().getBounds(), (juce::Rectangle<int> (0, 0, 1200, 460)));
    EXPECT_TRUE (spectrum->expanded);
    EXPECT_EQ (spectrum->getBounds(), layout::main::simpleAnalyser);
    EXPECT_EQ (f.child ("settingsOverlay").getBounds(), (juce::Rectangle<int> (0, 0, 1200, 460)));

    for (const auto& id : hidden)
        EXPECT_FALSE (f.child (id).isVisible()) << id;

    for (const auto& id : kept)
        EXPECT_TRUE (f.child (id).isVisible()) << id;

    nav->onSimpleModeChange (false);
    EXPECT_FALSE (editor.isSimpleMode());
    EXPECT_FALSE (nav->getSimpleModeButton().isActive());
    EXPECT_EQ (f.size(), (juce::Point<int> (1200, 748)));
    // Exact, because the trip through simple mode must bring back the stored scale and not one
    // worked out from the smaller window.
    EXPECT_EQ (editor.getEditorScale(), 1.0f);
    EXPECT_FALSE (spectrum->expanded);
    EXPECT_EQ (spectrum->getBounds(), layout::spectrumStrip);

    for (const auto& id : hidden)
        EXPECT_TRUE (f.child (id).isVisible()) << id;
}

TEST (EditorScaling, SimpleModeIsRestoredFromTheProcessor)
{
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.5f);
    f.processor.getSession().setSimpleMode (true);
    auto& editor = f.open();
    EXPECT_TRUE (editor.isSimpleMode());
    // The saved scale applies to the simple canvas as well: 1.5 times 1200 x 460. Setting both
    // values before open shows that the editor starts in this mode without passing through the
    // full size first.
    EXPECT_EQ (f.size(), (juce::Point<int> (1800, 690)));
    EXPECT_EQ (editor.getEditorScale(), 1.5f);
}

} // namespace brulator
