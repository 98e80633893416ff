// The settings overlay inside the editor: opened from the header, its centred card in both
// modes, the quality it sets at once, and the ways it closes.

#include "ControlTestSupport.h"
#include "EditorTestSupport.h"
#include "editor/SettingsOverlay.h"
#include "editor/TopNav.h"
#include "ui/Layout.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

namespace brulator
{
namespace
{
    using test::EditorFixture;

    // The editor with shortcuts to its settings overlay. Call open() first, as each test here
    // does. A child of an unexpected type makes the reference cast throw, which fails the test.
    struct OverlayFixture : EditorFixture
    {
        ui::SettingsOverlay& overlay() { return dynamic_cast<ui::SettingsOverlay&> (child ("settingsOverlay")); }

        void openFromHeader()
        {
            auto& nav = dynamic_cast<ui::TopNav&> (child ("topNav"));
            test::clickAt (*nav.findChildWithID ("settings"), { 22.0f, 22.0f });
        }

        // Reads the parameter itself and not the strip, as the number of the chosen option: 2
        // stands for 8x.
        float quality() { return processor.getParameterManager().get (ui::SettingsOverlay::qualityRow); }
    };
} // namespace

TEST (SettingsOverlay, OpensFromTheHeaderOnTopOfEverything)
{
    OverlayFixture f;
    f.open();
    EXPECT_FALSE (f.overlay().isVisible());

    f.openFromHeader();
    EXPECT_TRUE (f.overlay().isVisible());
    // The last child is painted above its siblings, so this is what puts the overlay on top.
    EXPECT_EQ (f.editor->getCanvas().getChildren().getLast(), &f.overlay());

    f.openFromHeader();
    EXPECT_TRUE (f.overlay().isVisible()) << "showing twice changes nothing";

    test::clickAt (f.overlay().getCloseButton(), { 60.0f, 22.0f });
    EXPECT_FALSE (f.overlay().isVisible());
}

TEST (SettingsOverlay, CardIsCentredAndItsLabelsMoveWithIt)
{
    for (const auto simple : { false, true })
    {
        OverlayFixture f;
        f.processor.getSession().setSimpleMode (simple);
        f.open();
        auto& overlay = f.overlay();

        // The overlay covers the whole canvas, whose height depends on the mode.
        EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 1200, simple ? 460 : 748));
        // Centred on that canvas: (1200 - 400) / 2 = 400 across, and (748 - 240) / 2 = 254 or (460
        // - 240) / 2 = 110 down. The strip and the button below are placed relative to the card,
        // so their numbers are the same in both modes.
        EXPECT_EQ (overlay.getCard().getBounds(), juce::Rectangle<int> (400, simple ? 110 : 254, 400, 240));
        EXPECT_EQ (overlay.getQualityStrip().getBounds(), juce::Rectangle<int> (24, 84, 352, 44));
        EXPECT_EQ (overlay.getCloseButton().getBounds(), juce::Rectangle<int> (256, 156, 120, 44));
        EXPECT_EQ (overlay.getCloseButton().getLabel(), "CLOSE");
        EXPECT_EQ (overlay.getQualityStrip().getTooltip(), "Oversampling factor. Higher is cleaner and costs more.");

        overlay.setVisible (true);
        const auto image = test::paintedImage (overlay);
        // The label's layout constant is given for the taller canvas. In simple mode the card sits
        // 144 higher, and the label must follow it.
        const auto dy = simple ? 110 - 254 : 0;
        const auto& colours = ui::ThemeManager::getInstance().color;

        EXPECT_GT (test::countPixelsNear (image, ui::layout::settings::qualityLabel.translated (0, dy), colours.textSecondary, 30), 10)
            << "QUALITY above the strip";
        // 252 is 12 below the card's lower edge, as the card is 240 high.
        EXPECT_GT (test::countPixelsNear (image, { 400, (simple ? 110 : 254) + 252, 400, 14 }, colours.textTertiary, 30), 10)
            << "the credit line under the card";

        // The dimming: the canvas colour at 72 % of its alpha.
        const auto dim = image.getPixelAt (20, 20);
        // 0.72 * 255 = 183.6, rounded to 184. The point at 20, 20 is well outside the card, so
        // only the dimming is painted there.
        EXPECT_EQ (dim.getAlpha(), 184);
        EXPECT_NEAR (dim.getRed(), colours.canvas.getRed(), 2);
    }
}

TEST (SettingsOverlay, ClosesOnAPressOutsideTheCardOrOnPlainEscapeOnly)
{
    OverlayFixture f;
    f.open();
    auto& overlay = f.overlay();
    // A failed assertion leaves only this lambda and not the test around it.
    const auto show = [&] { f.openFromHeader(); ASSERT_TRUE (overlay.isVisible()); };

    show();
    // The card covers 400 to 800 across and 254 to 494 down, so this point is inside it, below the
    // close button.
    overlay.mouseDown (test::mouseAt (overlay, { 600.0f, 480.0f }));
    EXPECT_TRUE (overlay.isVisible()) << "a press on the card between its controls";

    // One pixel left of the card's edge at 400.
    overlay.mouseDown (test::mouseAt (overlay, { 399.0f, 300.0f }));
    EXPECT_FALSE (overlay.isVisible()) << "a press on the dimmed canvas";

    show();
    // Escape with a modifier, like any other key, must be reported as not handled so that it can
    // travel on.
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress ('q')));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
}

TEST (SettingsOverlay, QualityTakesEffectAtOnceAndUndoStillWorksWhileOpen)
{
    OverlayFixture f;
    auto& editor = f.open();
    // Pending values go into the state tree before the history is cleared. The undo further down
    // then has only the change of quality to take back.
    f.processor.getParameterState().copyState();
    f.processor.getUndoManager().clearUndoHistory();
    f.openFromHeader();
    auto& overlay = f.overlay();
    ASSERT_FLOAT_EQ (f.quality(), 1.0f);

    auto& strip = overlay.getQualityStrip();
    test::clickAt (strip, { 300.0f, 22.0f });
    EXPECT_FLOAT_EQ (f.quality(), 2.0f) << "8x, before the overlay closes";

    // Closing is not a cancel: the quality chosen stays.
    ASSERT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FLOAT_EQ (f.quality(), 2.0f);

    // With the overlay open, command+Z is not taken there and reaches the editor.
    f.openFromHeader();
    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    EXPECT_FALSE (overlay.keyPressed (undo));
    EXPECT_TRUE (editor.keyPressed (undo));
    EXPECT_FLOAT_EQ (f.quality(), 1.0f);
    EXPECT_TRUE (overlay.isVisible());
}

} // namespace brulator
