// The chassis the editor paints beneath its children, checked on renders at 1x and 2x at a few
// pixels that do not depend on fine details: the chassis colour between frames, the shadow at a
// frame's foot, captions that light up, and the alignment of chassis and canvas off the aspect
// ratio.

#include "EditorTestSupport.h"
#include "PanelTestSupport.h"
#include "core/UpdateCheck.h"
#include "editor/ChassisPainter.h"
#include "ui/Layout.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <gtest/gtest.h>

#include <utility>

namespace brulator
{
namespace
{
    using test::EditorFixture;
    namespace layout = ui::layout;

    int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

    /** Canvas pixels to editor pixels at a whole scale without offset. */
    juce::Rectangle<int> at (juce::Rectangle<int> r, int scale) { return r * scale; }

    void setPlain (BrulatorProcessor& p, const char* id, float value)
    {
        auto* param = p.getParameterState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    /** Shows an update notice for as long as it lives. */
    /** Sets the shared update result for a scope, whatever earlier tests in the process left. */
    struct FlaggedUpdate
    {
        explicit FlaggedUpdate (const juce::String& version)
        {
            const juce::ScopedLock lock (updates.lock);
            wasAvailable = std::exchange (updates.updateAvailable, version.isNotEmpty());
            previousVersion = std::exchange (updates.latestVersion, version);
            ++updates.resultGeneration;   // as a published result does
        }

        ~FlaggedUpdate()
        {
            const juce::ScopedLock lock (updates.lock);
            updates.updateAvailable = wasAvailable;
            updates.latestVersion = previousVersion;
            ++updates.resultGeneration;
        }

        UpdateCheck& updates = UpdateCheck::getInstance();
        bool wasAvailable = false;
        juce::String previousVersion;
    };
} // namespace

class ChassisAtScale : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        f.processor.getSession().setEditorScale ((float) GetParam());
        f.open();
    }

    juce::Rectangle<int> area (juce::Rectangle<int> canvasArea) const { return at (canvasArea, GetParam()); }
    juce::Point<int> point (int x, int y) const { return { x * GetParam(), y * GetParam() }; }

    juce::Colour pixel (const juce::Image& image, int x, int y) const
    {
        const auto p = point (x, y);
        return image.getPixelAt (p.x, p.y);
    }

    EditorFixture f;
};

TEST_P (ChassisAtScale, ChassisColourShowsBetweenTheFrames)
{
    const auto image = f.render();
    EXPECT_EQ (image.getWidth(), 1200 * GetParam());
    const auto canvas = ui::ThemeManager::getInstance().color.canvas;

    // Between FREQUENCY TARGET, BRULE ENGINE and the workbench row below them.
    EXPECT_EQ (test::countPixelsNear (image, area ({ 308, 448, 8, 8 }), canvas, 16), 64 * GetParam() * GetParam());
}

TEST_P (ChassisAtScale, FramesCastAShadowAtTheirFoot)
{
    const auto image = f.render();

    // The row under FREQUENCY TARGET's body lies in its shadow; the gap further down does not.
    for (const auto x : { 60, 150, 260 })
        EXPECT_GT (brightness (pixel (image, x, 452)), brightness (pixel (image, x, 444)) + 6) << x;
}

TEST_P (ChassisAtScale, TitlesAndCaptionsAreDrawn)
{
    const auto image = f.render();

    // Module titles in ember, workbench titles and captions in light text.
    EXPECT_GT (test::countEmberPixels (image, area ({ 40, 90, 248, 16 })), 20 * GetParam());    // FREQUENCY TARGET
    EXPECT_GT (test::countEmberPixels (image, area ({ 336, 90, 388, 16 })), 20 * GetParam());   // BRULE ENGINE
    EXPECT_GT (test::countEmberPixels (image, area ({ 772, 90, 388, 16 })), 20 * GetParam());   // MODULATION
    EXPECT_GT (test::countBrightPixels (image, area ({ 40, 474, 248, 14 }), 110), 10);          // SCATTER
    EXPECT_GT (test::countBrightPixels (image, area ({ 336, 108, 156, 12 }), 110), 10);         // DRIVE
    EXPECT_GT (test::countBrightPixels (image, area ({ 40, 232, 54, 12 }), 90), 5);             // 20 Hz
    EXPECT_GT (test::countBrightPixels (image, area ({ 1120, 518, 40, 14 }), 90), 5);           // WET

    // The key-range readouts show their values in ember.
    EXPECT_GT (test::countEmberPixels (image, area (layout::detect::keyLowReadout)), 10);
    EXPECT_GT (test::countEmberPixels (image, area (layout::detect::senseReadout)), 10);
}

TEST_P (ChassisAtScale, ListenAndScatterLightUpWithTheirSwitches)
{
    // As a window shows it: the picture stays, and only what the switches repaint is painted
    // again over it.
    auto shown = f.render();
    EXPECT_EQ (test::countEmberPixels (shown, area (layout::main::deltaLabel)), 0);
    EXPECT_EQ (test::countEmberPixels (shown, area (layout::scatter::enableLabel)), 0);
    EXPECT_EQ (test::countEmberPixels (shown, area (layout::scatter::amountReadout)), 0);

    juce::RectangleList<int> repainted;
    f.editor->setVisible (true);

    {
        test::RepaintWatch watch (*f.editor);
        setPlain (f.processor, "delta", 1.0f);
        setPlain (f.processor, "scatterOn", 1.0f);
        EXPECT_FALSE (watch.whole()) << "a switch repaints its captions, not the whole editor";
        repainted = watch.region();
    }

    snapshot::paintAreas (*f.editor, shown, repainted);
    EXPECT_GT (test::countEmberPixels (shown, area (layout::main::deltaLabel)), 10);
    EXPECT_GT (test::countEmberPixels (shown, area (layout::scatter::enableLabel)), 5);
    EXPECT_GT (test::countEmberPixels (shown, area (layout::scatter::amountReadout)), 10);
}

TEST_P (ChassisAtScale, LowCutReadsOffBelowTwentyHertz)
{
    const auto readout = area (layout::lowcut::readout);

    setPlain (f.processor, "lowcutFreq", 19.9f);
    const auto off = f.render();
    EXPECT_EQ (test::countEmberPixels (off, readout), 0);
    EXPECT_GT (test::countBrightPixels (off, readout, 110), 10);

    // The first value the parameter can hold at or above 20 Hz, where the filter starts too.
    auto* lowCut = f.processor.getParameterState().getParameter ("lowcutFreq");
    auto normalised = lowCut->convertTo0to1 (20.0f);

    while (lowCut->convertFrom0to1 (normalised) < 20.0f)
        normalised = std::nextafter (normalised, 1.0f);

    lowCut->setValueNotifyingHost (normalised);
    ASSERT_LT (f.processor.getParameterState().getParameter ("lowcutFreq")->convertFrom0to1 (normalised), 20.01f);
    const auto on = f.render();
    EXPECT_GT (test::countEmberPixels (on, readout), 10);
}

TEST_P (ChassisAtScale, NoticeShowsTheVersionOrTheUpdate)
{
    const auto notice = area (layout::main::updateNotice);
    const auto plain = [&] { const FlaggedUpdate none ({}); return f.render(); }();
    EXPECT_GT (test::countBrightPixels (plain, notice, 60), 5);
    EXPECT_EQ (test::countEmberPixels (plain, notice), 0);

    const FlaggedUpdate update ("2.0.1");
    const auto flagged = f.render();
    EXPECT_GT (test::countEmberPixels (flagged, notice), 20);
}

INSTANTIATE_TEST_SUITE_P (Scales, ChassisAtScale, ::testing::Values (1, 2));

TEST (Chassis, SimpleModeKeepsFourFrames)
{
    EditorFixture f;
    f.processor.getSession().setEditorScale (1.0f);
    f.processor.getSession().setSimpleMode (true);
    f.open();
    const auto image = f.render();
    ASSERT_EQ (image.getHeight(), 460);

    // The spectrum's frame stands where the modulation panel was, titled in light micro text.
    EXPECT_GT (brightness (image.getPixelAt (900, 452)), brightness (image.getPixelAt (900, 444)) + 6);
    EXPECT_EQ (test::countEmberPixels (image, { 772, 90, 388, 14 }), 0);
    EXPECT_GT (test::countBrightPixels (image, { 772, 90, 140, 14 }, 110), 10);

    // FREQUENCY TARGET and BRULE ENGINE keep their ember titles; detection and LISTEN stay.
    EXPECT_GT (test::countEmberPixels (image, { 40, 90, 248, 16 }), 20);
    EXPECT_GT (test::countEmberPixels (image, { 336, 90, 388, 16 }), 20);
    EXPECT_GT (test::countBrightPixels (image, layout::detect::autoSnapLabel, 90), 5);
    EXPECT_GT (test::countBrightPixels (image, layout::main::deltaLabel, 60), 5);
}

TEST (Chassis, ChassisAndCanvasStayTogetherOffTheAspectRatio)
{
    EditorFixture wide, fitted;
    wide.processor.getSession().setEditorScale (1.0f);
    fitted.processor.getSession().setEditorScale (1.0f);
    wide.open();
    fitted.open();

    // 1500 x 748 fits scale 1 with a 150 px margin either side; the canvas and the chassis
    // both move into the middle.
    wide.editor->setSize (1500, 748);
    ASSERT_EQ (wide.editor->getEditorScale(), 1.0f);
    const auto shifted = wide.render().getClippedImage ({ 150, 0, 1200, 748 });
    const auto reference = fitted.render();

    // Only the light, which spans the whole window, differs a little.
    int different = 0;

    for (int y = 0; y < 748; ++y)
        for (int x = 0; x < 1200; ++x)
        {
            const auto a = shifted.getPixelAt (x, y), b = reference.getPixelAt (x, y);

            if (std::abs (a.getRed() - b.getRed()) > 8 || std::abs (a.getGreen() - b.getGreen()) > 8
                || std::abs (a.getBlue() - b.getBlue()) > 8)
                ++different;
        }

    EXPECT_LT (different, 1200 * 748 / 1000);
}

TEST (Chassis, CaptionRulesFitBesideTheCaption)
{
    const auto& ends = layout::main::focusEnds;
    const auto caption = layout::main::focusLabel;   // 176, 112, 112 x 12; rules on row 118

    const auto rowHas = [] (const juce::Image& image, int fromX, int toX)
    {
        for (int x = fromX; x < toX; ++x)
            if (image.getPixelAt (x, 118).getAlpha() > 0)
                return true;

        return false;
    };

    juce::Image withRules (juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics g (withRules);
        ChassisPainter::paintEndLabels (g, ends, caption, "FOCUS");
    }

    const auto tw = ui::trackedTextWidth ("FOCUS", ui::TypeRole::control);
    const auto len = juce::jmin ((112.0f - tw) / 2.0f - 8.0f, 24.0f);
    ASSERT_GE (len, 4.0f);
    const auto a = 176.0f + 56.0f - tw / 2.0f - 8.0f;
    EXPECT_TRUE (rowHas (withRules, (int) std::ceil (a - len), (int) a));
    EXPECT_FALSE (rowHas (withRules, 176, (int) std::floor (a - len) - 1));

    // A caption too wide for rules of at least 4 px gets none.
    juce::Image without (juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics g (without);
        ChassisPainter::paintEndLabels (g, ends, caption, "FREQUENCY TARGETS");
    }

    const auto wideWidth = ui::trackedTextWidth ("FREQUENCY TARGETS", ui::TypeRole::control);
    ASSERT_LT ((112.0f - wideWidth) / 2.0f - 8.0f, 4.0f);
    const auto textStart = 176 + (int) std::floor (56.0f - wideWidth / 2.0f);
    EXPECT_FALSE (rowHas (without, 160, juce::jmax (160, textStart - 1)));
}

TEST (Chassis, FinerGrainAboveScaleOnePointTwoFive)
{
    // Painted without any transform, so the grain tile is all that the scale changes.
    const auto paintAt = [] (float scale)
    {
        ChassisPainter::Frame frame;
        frame.editorArea = { 0, 0, 1200, 748 };
        frame.scale = scale;
        juce::Image image (juce::Image::ARGB, 1200, 748, true);
        juce::Graphics g (image);
        ChassisPainter().paint (g, frame);
        return image;
    };

    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); y += 3)
            for (int x = 0; x < a.getWidth(); x += 3)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    EXPECT_TRUE (same (paintAt (1.0f), paintAt (1.25f)));
    EXPECT_TRUE (same (paintAt (1.26f), paintAt (2.0f)));
    EXPECT_FALSE (same (paintAt (1.25f), paintAt (1.26f)));
}

TEST (Chassis, PanelTitlesAndVersion)
{
    EXPECT_EQ (ChassisPainter::panelTitles(),
               juce::StringArray ({ "FREQUENCY TARGET", "BRULE ENGINE", "MODULATION", "SCATTER", "PITCH / TIME", "STEREO",
                                    "MIX", "LOW CUT", "FREQUENCY TARGET", "OUTPUT" }));
    EXPECT_EQ (ChassisPainter::versionText(), "v1.5.4");
}

} // namespace brulator
