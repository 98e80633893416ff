#pragma once

#include "core/PluginProcessor.h"
#include "editor/BrowserLauncher.h"
#include "editor/ChassisPainter.h"
#include "editor/EditorConstrainer.h"
#include "editor/SettingsOverlay.h"
#include "editor/TopNav.h"
#include "panels/FooterBar.h"
#include "panels/GallixHero.h"
#include "panels/LfoPanel.h"
#include "panels/ShapeStrip.h"
#include "panels/SpectrumPanel.h"
#include "panels/StereoPanel.h"
#include "ui/AnimationManager.h"
#include "ui/BrulatorKnob.h"
#include "ui/ChoiceStrip.h"
#include "ui/GlassButton.h"
#include "ui/UIContext.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brulator
{

/** The plug-in's window: one logical canvas of 1200 x 748 (1200 x 460 in simple mode) carrying
    the header, the instrument panels and the editor's own knobs, strips and switches, scaled as
    a whole to the window and centred in it. The editor paints the chassis beneath the canvas
    through the same transform.

    Two scales are kept apart. The preferred scale is what the user chose; it is stored in the
    processor's session and in the interface settings file and gives the window its size. The
    applied scale is what the window's actual size fits, and drives the transform. The preferred
    scale follows the applied one only when the window is resized to a size other than the one
    the preferred scale gives, and other than (within a few pixels, a host's frame) the size
    the editor itself last asked for, so reopening or switching modes never drifts the size.

    Whatever size a host gives, the whole canvas shows, fitted and centred on the chassis; a
    host that gave another shape is offered the canvas's own shape once the size stands still.
    While the editor's corner is dragged, kept pixels are stretched to each new size and made
    afresh once the drag pauses or ends. The window with the frame around the editor (the
    Standalone's title bar) is kept within the display's user area.

    Message thread only.
*/
class BrulatorEditor : public juce::AudioProcessorEditor
{
public:
    /** What the editor asks of its surroundings; tests and tools replace parts of it. */
    struct Environment
    {
        /** The animation clock's tick counter; null reads the high-resolution ticks. */
        ui::AnimationManager::TickSource ticks;

        /** The primary display's user area in desktop pixels, empty when there is none; null
            asks the desktop. */
        std::function<juce::Rectangle<int>()> displayArea;

        /** The interface settings file; a default File means the user's own. */
        juce::File settingsFile;

        /** Starts the browser on an update's download page, which has already passed the https
            validation; null launches the user's browser. */
        BrowserLauncher::Launch openPage;
    };

    explicit BrulatorEditor (BrulatorProcessor& processor);
    BrulatorEditor (BrulatorProcessor& processor, Environment environment);
    ~BrulatorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** Undo (command+Z) and redo (command+Y, command+shift+Z) on the processor's undo manager,
        for the keys no child took; true only when something was undone or redone. The command
        key is Ctrl on Linux and Windows. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** A click on the update notice opens its download page (clicks on bare chassis only). */
    void mouseUp (const juce::MouseEvent& e) override;

    /** Where a click opens the update notice's page, in canvas pixels: the notice's rectangle
        grown by 4 px to the sides and 6 px up and down. */
    static juce::Rectangle<float> noticeHitArea() noexcept;

    /** Switches between the full editor and simple mode; resizeWindow also gives the window
        the new mode's size at the preferred scale. */
    void applySimpleMode (bool simple, bool resizeWindow);

    bool isSimpleMode() const noexcept { return simpleMode; }

    /** The scale the canvas is drawn at now. */
    float getEditorScale() const noexcept { return editorScale; }

    /** The scale the user chose, which sizes the window. */
    float getPreferredScale() const noexcept { return preferredScale; }

    /** Canvas pixels to editor pixels: the applied scale, then the centring offset. The
        chassis, the children and anything hit-tested in canvas pixels share it. */
    juce::AffineTransform getCanvasTransform() const noexcept;

    /** The logical canvas. Every child has its member's name as component ID ("topNav",
        "hero", "spectrumPanel", "keyReadout", "frequencyKnob", ...). */
    juce::Component& getCanvas() noexcept { return canvas; }

    ui::AnimationManager& getAnimationManager() noexcept { return animationManager; }
    ui::UIContext& getUIContext() noexcept { return context; }

    /** 1200 x 748, or 1200 x 460 in simple mode. */
    static constexpr int canvasWidth = 1200;
    static constexpr int canvasHeightNormal = 748;
    static constexpr int canvasHeightSimple = 460;
    static constexpr float minScale = 0.75f;
    static constexpr float maxScale = 2.0f;
    static constexpr int minWindowWidth = 900;

    /** The window size that a scale gives in a mode. */
    static juce::Point<int> windowSizeFor (float scale, bool simple) noexcept;

    /** The largest scale the display allows in a mode: 2 without a usable display. */
    static float displayMaximum (juce::Rectangle<int> displayArea, bool simple) noexcept;

    /** The same for a window that adds `frame` pixels to the editor's width and height. */
    static float displayMaximum (juce::Rectangle<int> displayArea, bool simple, juce::Point<int> frame) noexcept;

    /** What the window around the editor adds to its width and height: the top-level
        component's own parts (a title bar) and the native frame. */
    juce::Point<int> hostFrame() const;

    /** A host's size within this many pixels of the size the editor asked for is its answer
        (its frame taken off), not a new choice of scale. */
    static constexpr int hostSlack = 4;

    /** How long the size must stand still before kept pixels are made afresh at it. */
    static constexpr int settleMilliseconds = 200;

    /** Whether kept pixels are being stretched to follow a drag of the corner. */
    bool isLiveResizing() const noexcept { return resizing; }

    /** The scale of a new editor when neither the processor nor the settings file has one. */
    static float defaultScale (juce::Rectangle<int> displayArea) noexcept;

private:
    struct NoticeRepaint;
    struct Deferred;

    int canvasHeight() const noexcept { return simpleMode ? canvasHeightSimple : canvasHeightNormal; }
    juce::Rectangle<int> currentDisplayArea() const;
    float currentDisplayMaximum() const;
    void setSizeLimits();
    void setWindowSize (juce::Point<int> size, float scale);
    float chosenScale() const;
    void chooseInitialSize();
    void sizeChanged();
    void sizeSettled();
    void offerCanvasShape();
    void fitToDisplay();
    void layoutChildren();
    void paintChassis (juce::Graphics&);

    void makeKnob (std::unique_ptr<ui::BrulatorKnob>& knob, const char* name, int row, ui::BrulatorKnob::Size size);
    void addToCanvas (juce::Component& child, const char* name);
    void createOwnControls();
    void addRepaintAttachments();
    void coupleScatterSwitch();
    void rollScatterSeed();

    // The chassis's texts, made again only when what they show changes.
    void refreshReadout (int row);
    void refreshNotice();

    // Repaints the editor where canvas rectangles lie (the chassis's captions and readouts).
    void repaintCanvasAreas (std::initializer_list<juce::Rectangle<int>> canvasAreas);
    void repaintScatterCaptions();

    BrulatorProcessor& processor;
    Environment environment;
    ui::AnimationManager animationManager;
    ui::UIContext context;
    juce::Component canvas;
    bool simpleMode = false;

    std::unique_ptr<ui::TopNav> topNav;
    std::unique_ptr<ui::GallixHero> hero;
    std::unique_ptr<ui::SpectrumPanel> spectrumPanel;
    std::unique_ptr<ui::ShapeStrip> shapeStrip;
    std::unique_ptr<ui::LfoPanel> lfoPanel;
    std::unique_ptr<ui::StereoPanel> stereoPanel;
    std::unique_ptr<ui::FooterBar> footerBar;
    std::unique_ptr<ui::SettingsOverlay> settingsOverlay;

    std::unique_ptr<ui::BrulatorKnob> frequencyKnob, focusKnob, snapKnob, mixKnob;
    std::unique_ptr<ui::ChoiceStrip> driveStrip;
    std::unique_ptr<ui::GlassButton> deltaButton;
    std::unique_ptr<ui::ChoiceStrip> autoSnapStrip;
    std::unique_ptr<ui::BrulatorKnob> keyLowKnob, keyHighKnob, keySenseKnob;
    std::unique_ptr<ui::BrulatorKnob> scatterAmountKnob;
    std::unique_ptr<ui::GlassButton> scatterOnButton;
    std::unique_ptr<ui::GlassButton> scatterRollButton;
    std::unique_ptr<ui::BrulatorKnob> lowCutKnob;
    std::unique_ptr<ui::GlassButton> rollLowCutButton;

    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    std::unique_ptr<NoticeRepaint> noticeRepaint;
    juce::TooltipWindow tooltipWindow { this, 700 };
    ChassisPainter chassis;
    ChassisPainter::Frame chassisFrame;   // the texts refreshed on change, the rest at each paint
    int noticeGeneration = -1;
    BrowserLauncher pageLauncher { environment.openPage };

    float editorScale = 1.4f;
    float preferredScale = 1.4f;
    bool initialSizeSet = false;
    bool resizing = false;
    std::optional<juce::Point<int>> requestedSize;   // the size the editor last asked for,
    float requestedScale = 0.0f;                     // and the scale it asked for it at
    std::vector<juce::Point<int>> offeredFor;        // the host's shapes answered with the canvas's own
    juce::Random seedRandom;
    EditorConstrainer sizeConstrainer;
    std::unique_ptr<Deferred> settle, displayCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrulatorEditor)
};

} // namespace brulator
