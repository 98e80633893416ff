// The editor's window: initial scale from the processor, the settings file or the display, the
// size limits and aspect ratio, the canvas transform, simple mode, and sizes that survive
// reopening and mode round trips exactly.

#include "EditorTestSupport.h"
#include "TestEnvironment.h"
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
    // An empty rectangle stands for a machine without a display. The cases using it expect the
    // fixed default of 1.4 and no limit but scale 2.
    const juce::Rectangle<int> noDisplay;

    struct InitialCase
    {
        const char* name;
        juce::Rectangle<int> display;
        float savedScale;        // the processor's; 0 for a new instance
        const char* fileText;    // null: no settings file
        // The preferred scale before whole pixels are taken; expectedSize is that scale times 1200
        // x 748, cut down to whole pixels. For example 0.98663 x 1200 = 1183.96 gives 1183, not
        // 1184.
        float expectedScale;
        juce::Point<int> expectedSize;
    };

    /** A host whose window takes some pixels off every size the editor sets itself (its frame),
        and gives the editor what is left. */
    struct ShortHost : juce::ComponentListener
    {
        // The editor is held by reference and the listener is removed in the destructor, so this
        // host must be destroyed while the editor still exists.
        ShortHost (juce::Component& editorToHost, int pixelsShort) : editor (editorToHost), shortBy (pixelsShort)
        {
            editor.addComponentListener (this);
        }

        ~ShortHost() override { editor.removeComponentListener (this); }

        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            // The setSize below calls this listener again before it returns. Without the flag each
            // answer would be shortened in turn, and the editor would keep shrinking.
            if (! wasResized || answering)
                return;

            const juce::ScopedValueSetter<bool> answer (answering, true);
            editor.setSize (editor.getWidth(), editor.getHeight() - shortBy);
        }

        juce::Component& editor;
        const int shortBy;
        bool answering = false;
    };

    /** Drags the editor's own corner through the sizes given, as the corner does. */
    void dragCorner (BrulatorEditor& editor, std::initializer_list<juce::Point<int>> sizes)
    {
        // The calls go to the constrainer between resizeStart and resizeEnd because that bracket
        // tells the editor a drag is under way. A plain setSize would look like a size given by
        // the host.
        auto* corner = editor.getConstrainer();
        corner->resizeStart();

        // The last four flags are top, left, bottom and right: the bottom right corner moves and
        // the top left one stays. The constrainer may change the size asked for to keep its limits
        // and aspect ratio.
        for (const auto& size : sizes)
            corner->setBoundsForComponent (&editor, editor.getBounds().withSize (size.x, size.y), false, false, true, true);

        corner->resizeEnd();
    }

    /** Where the canvas lies in the editor, in editor pixels. */
    juce::Rectangle<float> canvasArea (BrulatorEditor& editor)
    {
        return editor.getCanvas().getLocalBounds().toFloat().transformedBy (editor.getCanvasTransform());
    }

    const char* settingsWith (const char* scale)
    {
        // Static, so that the characters outlive the call. The next call overwrites them, so a
        // returned pointer must be used before then.
        static juce::String text;
        text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BrulatorInterface scale=\"") + scale + "\"/>\r\n";
        return text.toRawUTF8();
    }
} // namespace

TEST (EditorScaling, InitialScaleComesFromTheProcessorTheFileOrTheDisplay)
{
    // On the 900 px high laptop a new instance gets 738 px, 82% of the height: 738 / 748 =
    // 0.98663. A larger saved scale is lowered to 855 px, 95% of the height: 855 / 748 = 1.14305.
    // The large display leaves 1.5 alone, as 1.5 x 748 = 1122 is well within its 1440.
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
        // A new fixture for each case, so no scale or file is carried over. Display, session and
        // file are all set before open(), where the editor chooses its scale.
        EditorFixture f;
        f.display = c.display;
        f.processor.getSession().setEditorScale (c.savedScale);

        if (c.fileText != nullptr)
            f.settingsFile.replaceWithText (settingsWith (c.fileText));

        auto& editor = f.open();
        EXPECT_NEAR (editor.getPreferredScale(), c.expectedScale, 1.0e-4f) << c.name;
        EXPECT_EQ (f.size(), c.expectedSize) << c.name;
        // Opening also writes the scale in use back to the session: a saved 1.8 becomes 1.14305
        // there, and the 0 of a new instance is replaced.
        EXPECT_NEAR (f.processor.getSession().getEditorScale(), c.expectedScale, 1.0e-4f) << c.name;
    }
}

TEST (EditorScaling, FileWithAnotherRootTagIsStillHonoured)
{
    EditorFixture f;
    f.settingsFile.replaceWithText ("<SomethingElse scale=\"1.2\"/>");
    f.open();
    EXPECT_NEAR (f.editor->getPreferredScale(), 1.2f, 1.0e-6f);
    // The height is cut, not rounded: 1.2 x 748 = 897.6 gives 897.
    EXPECT_EQ (f.size(), (juce::Point<int> (1440, 897)));
}

TEST (EditorScaling, AppliedScaleFitsTheWindowAndCentresTheCanvas)
{
    EditorFixture f;
    f.display = laptop;
    auto& editor = f.open();

    // 1183 x 738 fits 1183 / 1200 across; the leftover height is shared above and below.
    EXPECT_NEAR (editor.getEditorScale(), 0.985833f, 1.0e-5f);
    // In this matrix mat02 and mat12 are the shifts across and down. The canvas is 748 x 0.985833
    // = 737.40 px high in a window of 738, so half of the remaining 0.60 px lies above it.
    const auto t = editor.getCanvasTransform();
    EXPECT_NEAR (t.mat02, 0.0f, 1.0e-4f);
    EXPECT_NEAR (t.mat12, 0.2983f, 1.0e-3f);
    EXPECT_EQ (editor.getCanvas().getTransform(), t);

    // A host that forces a window below the minimum gets the smallest scale, overhanging.
    editor.setSize (800, 500);
    // At 0.75 the canvas is 900 x 561, larger than the window, and centring makes the shifts
    // negative: (800 - 900) / 2 = -50 and (500 - 561) / 2 = -30.5.
    EXPECT_EQ (editor.getEditorScale(), 0.75f);
    EXPECT_NEAR (editor.getCanvasTransform().mat02, -50.0f, 1.0e-4f);
    EXPECT_NEAR (editor.getCanvasTransform().mat12, -30.5f, 1.0e-4f);

    // A window beyond scale 2 keeps the canvas at 2, centred in the margin.
    EditorFixture big;
    auto& wide = big.open();
    wide.setSize (2508, 1536);
    EXPECT_EQ (wide.getEditorScale(), 2.0f);
    // At scale 2 the canvas is 2400 x 1496, which leaves (2508 - 2400) / 2 = 54 and (1536 - 1496)
    // / 2 = 20.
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

    // The minimum is scale 0.75 in both modes. For the maximum the tighter side of the display
    // decides. On the laptop the full canvas is bound by the height, 95% of 900 = 855. The flatter
    // simple canvas is bound by the width, 98% of 1440 = 1411.2, hence 1411, and a height of
    // 1411.2 x 460 / 1200 = 540.96, hence 540.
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
        // Set before opening, so the constrainer is checked as the editor first builds it and not
        // after a switch of mode.
        f.processor.getSession().setSimpleMode (c.simple);
        auto& editor = f.open();
        auto* constrainer = editor.getConstrainer();
        // Ends the test here if there is no constrainer, since the lines below dereference it.
        ASSERT_NE (constrainer, nullptr);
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

    // Scales such as 1.77 do not give whole pixels, so a scale worked out again from a cut size
    // would drift. Simple mode at 1.77 is 2124 x 814, and 814 / 460 = 1.76957 would come back as a
    // width of 2123. The preferred scale has to be kept through the switch instead.
    const Case cases[] { { noDisplay, 0.75f }, { noDisplay, 1.0f }, { noDisplay, 1.25f }, { noDisplay, 1.4f },
                         { noDisplay, 1.5f },  { noDisplay, 1.77f }, { noDisplay, 2.0f }, { laptop, 0.0f },
                         { laptop, 1.1f },     { large, 1.4f } };

    for (const auto& c : cases)
    {
        EditorFixture f;
        f.display = c.display;
        f.processor.getSession().setEditorScale (c.startScale);
        f.open();
        // The first size is the reference for all later checks, so the laptop's default scale can
        // be tested without writing its size here.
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
            // Both canvases are 1200 wide, so a switch of mode changes the height alone.
            EXPECT_EQ (f.size().x, first.x) << label;
            f.editor->applySimpleMode (false, true);
            EXPECT_EQ (f.size(), first) << label << ", simple round trip " << round;
        }

        f.close();
        // The session no longer knows the scale, so it must have reached the settings file
        // earlier. Started at 1.25 without a display, the editor would otherwise open at the
        // default 1.4.
        f.processor.getSession().setEditorScale (0.0f);   // a new instance: the file's scale
        f.open();
        EXPECT_EQ (f.size(), first) << label << ", from the settings file";
    }
}

TEST (EditorScaling, ScaleFourteenOpensAt1680By1047EveryTime)
{
    EditorFixture f;
    // The float 1.4f lies just under 1.4, so 1.4 x 1200 = 1680 and 1.4 x 460 = 644 are whole
    // numbers that careless cutting would make one pixel smaller.
    f.processor.getSession().setEditorScale (1.4f);

    for (int round = 0; round < 5; ++round)
    {
        f.open();
        EXPECT_EQ (f.size(), (juce::Point<int> (1680, 1047)));
        f.editor->applySimpleMode (true, true);
        EXPECT_EQ (f.size(), (juce::Point<int> (1680, 644)));
        f.editor->applySimpleMode (false, true);
        f.close();
    }

    // Compared exactly: a scale taken from the cut height would be 1047 / 748 = 1.39973.
    EXPECT_EQ (f.processor.getSession().getEditorScale(), 1.4f);
}

TEST (EditorScaling, AUserResizeIsANewPreferredScale)
{
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.0f);
    auto& editor = f.open();

    // Both sides give the same scale here, 1500 / 1200 = 935 / 748 = 1.25, so the new preferred
    // scale has no rounding in it.
    editor.setSize (1500, 935);
    EXPECT_NEAR (editor.getEditorScale(), 1.25f, 1.0e-6f);
    EXPECT_NEAR (editor.getPreferredScale(), 1.25f, 1.0e-6f);
    EXPECT_NEAR (f.processor.getSession().getEditorScale(), 1.25f, 1.0e-6f);

    // A drag to a size off the aspect ratio settles on a size that reopens unchanged.
    editor.setSize (1679, 1047);
    f.close();
    f.open();
    const auto settled = f.size();
    // The smaller ratio wins: 1679 / 1200 = 1.39917 against 1047 / 748 = 1.39973. That scale gives
    // a height of 1046.58, cut to 1046. From then on size and scale agree, and the second
    // reopening changes nothing.
    EXPECT_EQ (settled, (juce::Point<int> (1679, 1046)));
    f.close();
    f.open();
    EXPECT_EQ (f.size(), settled);
}

TEST (EditorScaling, StoredScaleSurvivesFiveDragAndRestoreCycles)
{
    // The host takes two pixels off every size the editor sets. Each cycle opens the editor,
    // drags its corner out and back to where it was, and closes it.
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.0f);
    const auto stored = f.processor.getSession().getEditorScale();
    juce::Point<int> opened;

    for (int cycle = 0; cycle < 5; ++cycle)
    {
        f.open();

        {
            // The inner block ends the host's life before f.close(), while the editor it listens
            // to is still there.
            ShortHost host (*f.editor, 2);
            f.editor->setSize (f.size().x, f.size().y);   // the host takes its window's size
            // The size the editor would ask for at its preferred scale, not the shortened one it
            // was given. Should the preferred scale drift, this value would differ from the first
            // cycle's.
            const auto asked = BrulatorEditor::windowSizeFor (f.editor->getPreferredScale(), false);

            if (cycle == 0)
                opened = asked;

            EXPECT_EQ (asked, opened) << "cycle " << cycle;
            dragCorner (*f.editor, { asked + juce::Point<int> (80, 50), asked + juce::Point<int> (160, 100), asked });
        }

        f.close();
        // Compared exactly, since small losses add up over cycles. The drag ends by asking for
        // 1200 x 748 and the host leaves 1200 x 746; a scale read from that would be 746 / 748 =
        // 0.9973 instead of 1.
        EXPECT_EQ (f.processor.getSession().getEditorScale(), stored) << "cycle " << cycle;
    }

    f.open();
    // Opened without the host, the editor gets the full size of the first cycle again.
    EXPECT_EQ (f.size(), opened);
}

TEST (EditorScaling, TheEditorInsideHostWindowsOfThreeShapes)
{
    // A host gives its window's size, of another shape than the canvas: one sets it on the
    // editor (as a VST3 host does), one passes it through the editor's constrainer (as JUCE's
    // LV2 client does). The whole canvas shows, fitted and centred on the chassis.
    const juce::Point<int> shapes[] { { 1000, 700 }, { 1600, 700 }, { 950, 950 } };
    const auto chassis = ui::ThemeManager::getInstance().color.canvas;

    for (const auto shape : shapes)
    {
        for (const auto throughConstrainer : { false, true })
        {
            const auto label = juce::String (shape.x) + " x " + juce::String (shape.y)
                             + (throughConstrainer ? " through the constrainer" : " set");
            EditorFixture f;
            f.processor.getSession().setEditorScale (1.2f);
            auto& editor = f.open();

            if (throughConstrainer)
                editor.setBoundsConstrained ({ 0, 0, shape.x, shape.y });
            else
                editor.setSize (shape.x, shape.y);

            // Both ways must leave the host's shape as it is, although the constrainer has a fixed
            // aspect ratio. This is checked at once, because a size that has stood still makes the
            // editor ask for another, as the next test shows.
            EXPECT_EQ (f.size(), shape) << label;
            const auto canvas = canvasArea (editor);
            // Half a pixel of room on each side allows for rounding in the transform.
            EXPECT_TRUE (editor.getLocalBounds().toFloat().expanded (0.5f).contains (canvas)) << label << ": " << canvas.toString();
            EXPECT_NEAR (canvas.getX(), (float) shape.x - canvas.getRight(), 1.0f) << label << ": centred across";
            EXPECT_NEAR (canvas.getY(), (float) shape.y - canvas.getBottom(), 1.0f) << label << ": centred up and down";

            // Beside the canvas, on the longer side, the chassis colour.
            const auto image = f.render();
            // Picks a point halfway into the empty band. At 1600 x 700 the canvas is about 1123
            // wide, so the band on the left is 238 px and the point is (119, 350). At 1000 x 700
            // it fills the width, and the band above, 38 px high, gives (500, 19).
            const auto band = canvas.getX() > 8.0f ? juce::Point<int> ((int) canvas.getX() / 2, shape.y / 2)
                                                   : juce::Point<int> (shape.x / 2, (int) canvas.getY() / 2);
            const auto pixel = image.getPixelAt (band.x, band.y);
            // Brightness is compared with a tolerance, so the chassis need not be painted in one
            // flat colour.
            EXPECT_LT (std::abs (pixel.getBrightness() - chassis.getBrightness()), 0.08f) << label;
        }
    }
}

TEST (EditorScaling, AHostOfAnotherShapeIsOfferedTheCanvasShapeOnce)
{
    // Once the size stands still the editor asks for the canvas's own shape: a host that
    // honours it fits the editor; one that gives its shape again keeps it, asked only once.
    for (const auto insists : { false, true })
    {
        EditorFixture f;
        f.processor.getSession().setEditorScale (1.2f);
        auto& editor = f.open();
        const juce::Rectangle<int> hostWindow (0, 0, 1000, 700);
        int askedFor = 0;

        struct Host : juce::ComponentListener
        {
            void componentMovedOrResized (juce::Component& c, bool, bool resized) override
            {
                // The host's own setBounds comes back here too. It is neither counted as a request
                // nor answered again.
                if (! resized || answering)
                    return;

                ++asked;

                if (insists)
                {
                    const juce::ScopedValueSetter<bool> answer (answering, true);
                    c.setBounds (window);
                }
            }

            juce::Rectangle<int> window;
            bool insists = false, answering = false;
            int& asked;
            Host (juce::Rectangle<int> w, bool i, int& a) : window (w), insists (i), asked (a) {}
        } host (hostWindow, insists, askedFor);

        // The host's first sizing comes before the listener is added, so that askedFor counts the
        // editor's own requests alone.
        editor.setBoundsConstrained (hostWindow);
        editor.addComponentListener (&host);
        askedFor = 0;
        // One settle time brings the request; the time beyond it gives a second, unwanted one the
        // chance to show.
        test::pumpMessages (3 * BrulatorEditor::settleMilliseconds);
        editor.removeComponentListener (&host);

        const auto canvasShape = BrulatorEditor::windowSizeFor (1000.0f / 1200.0f, false);
        EXPECT_EQ (f.size(), insists ? juce::Point<int> (1000, 700) : canvasShape);
        EXPECT_EQ (askedFor, 1) << (insists ? "insisting host" : "honouring host");
        // Holds for the insisting host as well: the window stays 1000 x 700, but the preferred
        // scale is that of the fitted canvas, 1000 / 1200, which reopens at 1000 x 623.
        EXPECT_EQ (BrulatorEditor::windowSizeFor (editor.getPreferredScale(), false), canvasShape) << "a size it reopens at";
    }
}

TEST (EditorScaling, TheWindowWithItsFrameFitsTheDisplay)
{
    // A window like the Standalone's: a title bar, and a bar above the editor, which it keeps
    // the editor's width and height plus its bar.
    struct Window
    {
        explicit Window (juce::Component& editorToShow) : editor (editorToShow)
        {
            window.setTitleBarHeight (30);
            holder.addAndMakeVisible (editor);
            follow.holder = &holder;
            editor.addComponentListener (&follow);
            // Adding a listener reports nothing about the present size, so the first call is made
            // by hand. The holder then has its size before the window fits itself around it.
            follow.componentMovedOrResized (editor, false, true);
            window.setContentNonOwned (&holder, true);
        }

        ~Window()
        {
            // Everything is taken apart here, before the members are destroyed, because the editor
            // belongs to the fixture and lives longer than this window.
            editor.removeComponentListener (&follow);
            window.clearContentComponent();
            holder.removeChildComponent (&editor);
        }

        struct Follow : juce::ComponentListener
        {
            void componentMovedOrResized (juce::Component& c, bool, bool) override
            {
                // Moving the editor calls this again from inside. The second call finds it already
                // at (0, 30), where setting the position changes nothing, so it goes no deeper.
                c.setTopLeftPosition (0, 30);
                holder->setSize (c.getWidth(), c.getHeight() + 30);
            }

            juce::Component* holder = nullptr;
        } follow;

        juce::Component& editor;
        juce::Component holder;
        juce::DocumentWindow window { "host", juce::Colours::black, 0 };
    };

    const juce::Rectangle<int> display { 0, 0, 1920, 1080 };
    // Compares sizes and not positions: a window that fits may still lie partly off the display.
    const auto fits = [&display] (const juce::DocumentWindow& w) { return w.getWidth() <= display.getWidth() && w.getHeight() <= display.getHeight(); };

    {
        // Simple mode at a scale only simple mode fits, back to the full editor.
        EditorFixture f;
        f.display = display;
        // At 1.55 the simple canvas is 713 px high, but the full one would be 1159 px on a display
        // of 1080, so leaving simple mode has to lower the scale.
        f.processor.getSession().setEditorScale (1.55f);
        f.processor.getSession().setSimpleMode (true);
        auto& editor = f.open();
        Window w (editor);
        // The window's frame appears after the editor has opened, so pending messages are run
        // before the fit is checked.
        test::pumpMessages (50);
        EXPECT_TRUE (fits (w.window)) << w.window.getBounds().toString();
        editor.applySimpleMode (false, true);
        EXPECT_TRUE (fits (w.window)) << w.window.getBounds().toString();
        EXPECT_EQ (BrulatorEditor::windowSizeFor (editor.getPreferredScale(), false), f.size()) << "a size it reopens at";
    }

    {
        // A restored scale larger than the display allows, opened before the window exists.
        EditorFixture f;
        f.display = display;
        f.processor.getSession().setEditorScale (1.8f);
        auto& editor = f.open();
        Window w (editor);
        test::pumpMessages (50);
        EXPECT_TRUE (fits (w.window)) << w.window.getBounds().toString();
        // The 60 are the title bar and the bar above the editor, 30 px each.
        EXPECT_LE (editor.getConstrainer()->getMaximumHeight() + 60, display.getHeight()) << "a drag cannot take it beyond";
    }
}

TEST (EditorScaling, ACornerDragStretchesWhatIsKeptAndTheSettledFrameIsExact)
{
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.0f);
    auto& editor = f.open();
    (void) f.render();

    auto* corner = editor.getConstrainer();
    corner->resizeStart();
    // The width decides: 1320 / 1200 x 748 = 822.8. The constrainer rounds this to 823, where
    // windowSizeFor would cut it to 822.
    corner->setBoundsForComponent (&editor, { 0, 0, 1320, 800 }, false, false, true, true);
    EXPECT_TRUE (editor.isLiveResizing());
    EXPECT_EQ (f.size(), (juce::Point<int> (1320, 823))) << "the canvas's shape, as the corner keeps it";
    // Rendered before the pause below, while the drag still counts as live; afterwards the
    // stretched layers would be gone.
    const auto dragged = f.render();

    // A pause in the drag makes everything afresh at the size, the corner still held.
    test::pumpMessages (2 * BrulatorEditor::settleMilliseconds);
    EXPECT_FALSE (editor.isLiveResizing());
    // Moving the held corner again makes the resize live once more, without a second resizeStart.
    corner->setBoundsForComponent (&editor, { 0, 0, 1380, 850 }, false, false, true, true);
    EXPECT_TRUE (editor.isLiveResizing());
    corner->resizeEnd();
    EXPECT_FALSE (editor.isLiveResizing());
    const auto settled = f.render();

    // The dial keeps its layers from its second frame at a size on; both editors are compared
    // there.
    EditorFixture fresh;
    fresh.open().setSize (f.size().x, f.size().y);
    (void) fresh.render();
    EXPECT_EQ (test::largestDifference (settled, fresh.render()), 0) << "the settled frame is as an editor opened at the size paints it";

    // The same size set without a drag is painted afresh. The clear difference from the dragged
    // frame proves that stretching took place, so the exact match above is not met merely because
    // both paths paint alike.
    f.editor->setSize (1320, 823);
    EXPECT_GT (test::largestDifference (dragged, f.render()), 8) << "while dragged, kept layers were stretched";
}

TEST (EditorScaling, SimpleModeHidesTheWorkbenchAndMovesTheSpectrum)
{
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.0f);
    auto& editor = f.open();
    auto* nav = dynamic_cast<ui::TopNav*> (&f.child ("topNav"));
    auto* spectrum = dynamic_cast<ui::SpectrumPanel*> (&f.child ("spectrumPanel"));
    // The casts give null if a child has another type, and the test then ends before using them.
    ASSERT_NE (nav, nullptr);
    ASSERT_NE (spectrum, nullptr);

    const juce::StringArray hidden { "shapeStrip", "lfoPanel", "stereoPanel", "footerBar", "mixKnob",
                                     "scatterAmountKnob", "scatterOnButton", "scatterRollButton", "lowCutKnob",
                                     "rollLowCutButton" };
    const juce::StringArray kept { "topNav", "hero", "frequencyKnob", "focusKnob", "snapKnob", "driveStrip",
                                   "deltaButton", "autoSnapStrip", "keyLowKnob", "keyHighKnob", "keySenseKnob",
                                   "keyReadout", "spectrumPanel" };

    // Goes through the callback instead of applySimpleMode, so the link from the navigation to the
    // editor is tested too.
    nav->onSimpleModeChange (true);
    EXPECT_TRUE (editor.isSimpleMode());
    EXPECT_TRUE (f.processor.getSession().isSimpleMode());
    EXPECT_TRUE (nav->getSimpleModeButton().isActive());
    EXPECT_EQ (f.size(), (juce::Point<int> (1200, 460)));
    // The canvas keeps its unscaled size, and the transform does the scaling. Its height must
    // follow the mode, or the centring would count the hidden part.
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
    EXPECT_EQ (editor.getEditorScale(), 1.0f);
    EXPECT_FALSE (spectrum->expanded);
    EXPECT_EQ (spectrum->getBounds(), layout::spectrumStrip);

    // Checks the same list as before, so a component that is hidden but not shown again is found.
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
    // 1.5 x 460 = 690: the first size already uses the simple canvas, with no switch after
    // opening.
    EXPECT_EQ (f.size(), (juce::Point<int> (1800, 690)));
    EXPECT_EQ (editor.getEditorScale(), 1.5f);
}

} // namespace brulator
