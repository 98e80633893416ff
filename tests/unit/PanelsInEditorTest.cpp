// The four workbench panels inside the editor: they follow audio run through the processor,
// simple mode hides them, their kept children paint as sharply as painting them directly, and
// what the editor repaints while audio runs keeps the picture it paints afresh.

#include "EditorTestSupport.h"
#include "PanelTestSupport.h"
#include "SignalTools.h"
#include "panels/FooterBar.h"
#include "panels/LfoPanel.h"
#include "panels/ShapeStrip.h"
#include "panels/StereoPanel.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

using namespace brulator;

namespace
{
    // Takes the value in the parameter's own units and converts it to the 0 to 1 range that JUCE
    // expects. The id must exist, because the pointer is used without a check.
    void setPlain (BrulatorProcessor& p, const char* id, float value)
    {
        auto* parameter = p.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
} // namespace

TEST (PanelsInEditor, FollowTheAudioRunThroughTheProcessor)
{
    test::EditorFixture f;
    auto& processor = f.processor;
    // 1600 samples at 48 kHz last 1/30 s, so one block matches one editor frame.
    processor.setRateAndBufferSizeDetails (48000.0, 1600);
    processor.prepareToPlay (48000.0, 1600);
    // These settings give each panel something to show: gain reduction for the lamps, an auto-gain
    // correction for the footer and a running LFO for the dot.
    setPlain (processor, "brule", 80.0f);
    setPlain (processor, "snap", 90.0f);
    setPlain (processor, "autoGain", 1.0f);
    setPlain (processor, "lfoVolOn", 1.0f);
    setPlain (processor, "width", 150.0f);
    // At scale 1 the layout's coordinates are also pixels in the rendered image, which the lamp
    // count at the end relies on.
    processor.getSession().setEditorScale (1.0f);
    f.open();

    auto* lfo = dynamic_cast<ui::LfoPanel*> (&f.child ("lfoPanel"));
    auto* stereo = dynamic_cast<ui::StereoPanel*> (&f.child ("stereoPanel"));
    auto* footer = dynamic_cast<ui::FooterBar*> (&f.child ("footerBar"));
    ASSERT_TRUE (lfo != nullptr && stereo != nullptr && footer != nullptr);

    // One 30 Hz frame of audio before each tick.
    const auto noise = test::makeNoise (2, 1600, 0.3f, 5);
    juce::MidiBuffer midi;
    float phases = 0.0f;

    for (int i = 0; i < 40; ++i)
    {
        // A fresh copy for each round, because processBlock writes its output over its input.
        auto block = noise;
        processor.processBlock (block, midi);
        f.tick();
        // The phases are summed because a single reading could happen to fall on 0 even while the
        // LFO runs.
        phases += lfo->getLastPhase();
    }

    const auto& visual = processor.getVisualState();
    // Exact equality holds because the last tick came after the last block, and no audio has run
    // since.
    EXPECT_EQ (lfo->getLastPhase(), visual.lfoPhase.load());
    EXPECT_GT (phases, 0.0f) << "the phase dot moved";
    EXPECT_TRUE (visual.correlationValid.load());
    EXPECT_EQ (stereo->getShownValidity(), 1.0f);
    EXPECT_NEAR (stereo->getShownCorrelation(), visual.correlation.load(), 0.2f);
    EXPECT_LT (visual.snapReductionDb.load(), -1.0f);
    EXPECT_GT (footer->getMeterLevel(), 0.1f) << "at least one lamp";
    // The expected text is made from the same published gain, so the check does not depend on what
    // the correction happens to be.
    EXPECT_EQ (footer->getShownCorrection(), ui::FooterBar::correctionText (true, visual.autoGainDb.load()));

    // The lamps show the reduction in the editor's own render.
    const auto image = f.render();
    const auto lamps = ui::layout::footer::grLamps;
    EXPECT_GT (test::countEmberPixels (image, lamps), 20);
}

TEST (PanelsInEditor, SimpleModeHidesThemAndTheWorkbenchReturnsWithTheirState)
{
    test::EditorFixture f;
    f.processor.getSession().setEditorScale (1.0f);
    // 3 is the Free division. It swaps the rate knobs before the editor opens, which gives the LFO
    // panel a state that differs from its default.
    setPlain (f.processor, "lfoDiv", 3.0f);
    auto& editor = f.open();
    const juce::StringArray panels { "lfoPanel", "shapeStrip", "stereoPanel", "footerBar" };

    for (const auto& id : panels)
        EXPECT_TRUE (f.child (id).isVisible()) << id;

    // Hiding must act on the panels themselves. If it went through their children, the knob hidden
    // by Free could come back visible.
    editor.applySimpleMode (true, true);

    for (const auto& id : panels)
        EXPECT_FALSE (f.child (id).isVisible()) << id;

    // A hidden panel keeps its own children's state: the Free division's Hz knob comes back.
    editor.applySimpleMode (false, true);
    // Looked up only after the switch back, so the check works on the panel the editor has now.
    auto* lfo = dynamic_cast<ui::LfoPanel*> (&f.child ("lfoPanel"));
    ASSERT_NE (lfo, nullptr);

    for (const auto& id : panels)
        EXPECT_TRUE (f.child (id).isVisible()) << id;

    EXPECT_TRUE (lfo->getRateHzKnob().isVisible());
    EXPECT_FALSE (lfo->getRateKnob().isVisible());
}

TEST (PanelsInEditor, KeptChildrenPaintAsSharplyAsPaintingDirectlyAtEveryScale)
{
    // The panels keep their children's paintings as images. At a scale that puts a child
    // between two output pixels, an image kept at the scale alone is resampled wherever the
    // child falls, and comes out soft.
    const juce::StringArray panels { "lfoPanel", "shapeStrip", "stereoPanel", "footerBar" };

    for (const auto scale : { 0.75f, 0.99f, 1.0f, 1.25f, 1.37f, 1.5f, 1.75f, 1.99f, 2.0f })
    {
        test::EditorFixture f;
        f.processor.getSession().setEditorScale (scale);
        f.open();
        (void) f.render();   // makes the kept images
        const auto kept = f.render();

        for (const auto& id : panels)
            for (auto* child : f.child (id).getChildren())
                child->setCachedComponentImage (nullptr);

        const auto direct = f.render();

        for (const auto& id : panels)
        {
            const auto area = f.child (id).getBounds().toFloat().transformedBy (f.editor->getCanvasTransform())
                                  .getSmallestIntegerContainer().getIntersection (kept.getBounds());
            const auto a = kept.getClippedImage (area), b = direct.getClippedImage (area);

            // What is left is the rounding of a few antialiased dots laid on twice.
            EXPECT_LE (test::countDifferingPixels (a, b, 3), a.getWidth() * a.getHeight() / 5000) << id << " at " << scale;
            EXPECT_LE (test::largestDifference (a, b), 24) << id << " at " << scale;
        }
    }
}

TEST (PanelsInEditor, FramesPaintedOnlyWhereTheClockAskedShowWhatTheEditorPaintsAfresh)
{
    // A window paints only the areas asked for in each frame. With noise running, the dial's
    // motion, the spectrum, the note readout, the LFO's phase and the correlation all move;
    // after a second of such frames the picture is the one the whole editor paints afresh.
    for (const auto& [scale, simple] : { std::pair<float, bool> { 1.0f, false }, { 1.37f, false }, { 2.0f, false }, { 1.37f, true } })
    {
        test::EditorFixture f;
        constexpr int blockSize = 400;   // four blocks a frame at 48 kHz
        f.processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        f.processor.prepareToPlay (48000.0, blockSize);
        f.processor.getSession().setEditorScale (scale);
        f.processor.getSession().setSimpleMode (simple);
        f.open();
        snapshot::RepaintCollector window (*f.editor);

        juce::Random random (3);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Image shown (juce::Image::ARGB, f.editor->getWidth(), f.editor->getHeight(), true);
        const auto everything = juce::RectangleList<int> (f.editor->getLocalBounds());

        const auto frame = [&]
        {
            for (int b = 0; b < 4; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.3f);

                f.processor.processBlock (block, midi);
            }

            f.tick();
            snapshot::paintAreas (*f.editor, shown, window.take());
        };

        // The opening animations come to rest; from a whole frame on, only what is asked for.
        for (int i = 0; i < 60; ++i)
            frame();

        snapshot::paintAreas (*f.editor, shown, everything);
        const auto start = shown.createCopy();

        for (int i = 0; i < 30; ++i)
            frame();

        juce::Image afresh (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        snapshot::paintAreas (*f.editor, afresh, everything);
        // A shape cut by a repainted rectangle's right edge comes out a level or two lighter in
        // the column inside it (the framework rounds edges beyond the clip to its last
        // subpixel): nothing else may differ.
        EXPECT_EQ (test::countDifferingPixels (shown, afresh, 2), 0) << scale << (simple ? " simple" : "");
        EXPECT_GT (test::largestDifference (start, afresh), 8) << "things moved at " << scale << (simple ? " simple" : "");
    }
}
