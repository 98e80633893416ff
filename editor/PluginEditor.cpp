#include "editor/PluginEditor.h"

#include "core/ParamTable.h"
#include "core/UpdateCheck.h"
#include "editor/InterfaceSettings.h"
#include "ui/Layout.h"
#include "ui/ParameterBinding.h"
#include "ui/ValueReadout.h"

#include <algorithm>
#include <cmath>

namespace brulator
{

namespace
{
    namespace layout = ui::layout;

    // Parameter-table rows of the editor's own controls.
    constexpr int rowFrequency = params::rowFreq, rowFocus = params::rowResonance, rowLowCut = params::rowLowcutFreq,
                  rowSnap = params::rowSnap, rowMix = params::rowMix, rowDelta = params::rowDelta,
                  rowDrivePlace = params::rowDrivePlace, rowScatterOn = params::rowScatterOn,
                  rowScatterAmount = params::rowScatterAmt, rowKeyLow = params::rowKeyLow, rowKeyHigh = params::rowKeyHigh,
                  rowKeySense = params::rowKeySense, rowAutoSnap = params::rowAutoSnap, rowRollLowCut = params::rowRollLowCut;

    // The row is used as an index without a range check, so it has to be one of the constants
    // above.
    const char* idOf (int row) { return params::paramTable[(size_t) row].id; }

    /** Where the chassis shows the value of one of the rows it reads out. */
    juce::Rectangle<int> readoutAreaOf (int row)
    {
        switch (row)
        {
            case rowKeyLow:         return layout::detect::keyLowReadout;
            case rowKeyHigh:        return layout::detect::keyHighReadout;
            case rowKeySense:       return layout::detect::senseReadout;
            case rowScatterAmount:  return layout::scatter::amountReadout;
            case rowLowCut:         return layout::lowcut::readout;
            default:                return {};
        }
    }

    /** After an undo or a redo the parameter state's tree holds the restored values, while each
        parameter holds the nearest value it can represent. The parameter state would write that
        difference back as a new undo step at its next flush, which ends the redo history; the
        tree takes the parameters' own values instead, outside the history. */
    void alignTreeWithParameters (juce::AudioProcessorValueTreeState& state)
    {
        // A ValueTree is a handle to shared data, so the copy in the loop variable still writes
        // into the state's own tree.
        for (auto child : state.state)
        {
            // A child whose id belongs to no parameter gives null here and is left alone.
            if (const auto* live = state.getRawParameterValue (child.getProperty ("id").toString()))
            {
                const auto value = live->load();

                if ((float) child.getProperty ("value") != value)
                    child.setProperty ("value", value, nullptr);
            }
        }
    }

    /** trunc (length x scale), forgiving the float rounding of a scale that was itself derived
        from a whole window length (1183 / 1200 x 1200 must give 1183 again, not 1182). */
    int scaledLength (int length, float scale) noexcept
    {
        // The added thousandth only lifts a product that falls just short of a whole number: 748 x
        // 1.4 = 1047.2 still gives 1047.
        return (int) std::floor ((double) length * (double) scale + 1.0e-3);
    }
} // namespace

/** Repaints its editor when the update check finds a newer version, so that the chassis shows
    the notice. Every open editor has one, from its construction to its destruction. */
struct BrulatorEditor::NoticeRepaint : UpdateCheck::Listener
{
    explicit NoticeRepaint (BrulatorEditor& editorToRepaint) : editor (editorToRepaint)
    {
        UpdateCheck::getInstance().addListener (this);
    }

    ~NoticeRepaint() override { UpdateCheck::getInstance().removeListener (this); }

    void updateFound() override { editor.repaint(); }

    BrulatorEditor& editor;
};

/** Something the editor does later on the message thread: after a delay, or as soon as the
    messages waiting before it have been handled. */
struct BrulatorEditor::Deferred : private juce::Timer,
                                  private juce::AsyncUpdater
{
    explicit Deferred (std::function<void()> actionToRun) : action (std::move (actionToRun)) {}
    ~Deferred() override { cancel(); }

    void after (int milliseconds) { startTimer (milliseconds); }
    void soon() { triggerAsyncUpdate(); }

    void cancel()
    {
        stopTimer();
        cancelPendingUpdate();
    }

private:
    void timerCallback() override
    {
        stopTimer();
        action();
    }

    void handleAsyncUpdate() override { action(); }

    std::function<void()> action;
};

//==============================================================================
BrulatorEditor::BrulatorEditor (BrulatorProcessor& p) : BrulatorEditor (p, Environment {}) {}

BrulatorEditor::BrulatorEditor (BrulatorProcessor& p, Environment environmentToUse)
    : juce::AudioProcessorEditor (p),
      processor (p),
      environment (std::move (environmentToUse)),
      animationManager (environment.ticks),
      context { processor, processor.getParameterState(), processor.getParameterManager(), animationManager, &resizing }
{
    if (environment.settingsFile == juce::File())
        environment.settingsFile = InterfaceSettings::defaultFile();

    setOpaque (true);
    animationManager.setFrameRate (30);

    addAndMakeVisible (canvas);
    canvas.setBounds (0, 0, canvasWidth, canvasHeightNormal);
    canvas.setInterceptsMouseClicks (false, true);

    const auto& visualState = processor.getVisualState();
    topNav = std::make_unique<ui::TopNav> (context, processor);
    hero = std::make_unique<ui::GallixHero> (context, visualState);

    // The dial's sheets take longest to decode: they decode while the rest is built and painted.
    hero->prefetchImages (juce::jmin (chosenScale(), displayMaximum (currentDisplayArea(), processor.getSession().isSimpleMode())));
    spectrumPanel = std::make_unique<ui::SpectrumPanel> (context, processor, visualState);
    shapeStrip = std::make_unique<ui::ShapeStrip> (context, visualState);
    lfoPanel = std::make_unique<ui::LfoPanel> (context, visualState);
    stereoPanel = std::make_unique<ui::StereoPanel> (context, visualState);
    footerBar = std::make_unique<ui::FooterBar> (context, visualState);
    settingsOverlay = std::make_unique<ui::SettingsOverlay> (context);

    createOwnControls();
    addRepaintAttachments();
    refreshNotice();

    // Back to front after the editor's own controls; the hidden overlay on top of everything.
    addToCanvas (*topNav, "topNav");
    addToCanvas (*hero, "hero");
    addToCanvas (*spectrumPanel, "spectrumPanel");
    addToCanvas (*shapeStrip, "shapeStrip");
    addToCanvas (*lfoPanel, "lfoPanel");
    addToCanvas (spectrumPanel->getKeyReadout(), "keyReadout");
    addToCanvas (*stereoPanel, "stereoPanel");
    addToCanvas (*footerBar, "footerBar");
    settingsOverlay->setComponentID ("settingsOverlay");
    canvas.addChildComponent (*settingsOverlay);

    topNav->onSettings = [this]
    {
        settingsOverlay->setVisible (true);
        settingsOverlay->toFront (true);
        settingsOverlay->grabKeyboardFocus();
    };
    topNav->onSimpleModeChange = [this] (bool on) { applySimpleMode (on, true); };

    noticeRepaint = std::make_unique<NoticeRepaint> (*this);

    settle = std::make_unique<Deferred> ([this] { sizeSettled(); });
    displayCheck = std::make_unique<Deferred> ([this] { fitToDisplay(); });
    sizeConstrainer.onCornerSize = [this] (juce::Rectangle<int> bounds)
    {
        // The scale this size shows: a host's answer a few pixels off does not change it.
        requestedSize = juce::Point<int> (bounds.getWidth(), bounds.getHeight());
        requestedScale = juce::jmin ((float) bounds.getWidth() / (float) canvasWidth, (float) bounds.getHeight() / (float) canvasHeight());
    };
    sizeConstrainer.onCornerDrag = [this] (bool dragging)
    {
        if (! dragging)
            sizeSettled();
    };

    setSizeLimits();
    setConstrainer (&sizeConstrainer);
    setResizable (true, true);
    chooseInitialSize();
}

BrulatorEditor::~BrulatorEditor()
{
    settle->cancel();
    displayCheck->cancel();
    InterfaceSettings::writeScale (environment.settingsFile, preferredScale);

    noticeRepaint.reset();

    // No tick may reach a child while the children go.
    animationManager.stopTimer();

    while (! attachments.empty())
        attachments.pop_back();
}

//==============================================================================
void BrulatorEditor::addToCanvas (juce::Component& child, const char* name)
{
    // Each child added goes in front of the earlier ones, so the order of these calls is the
    // stacking order.
    child.setComponentID (name);
    canvas.addAndMakeVisible (child);
}

// Fills the caller's member and adds the knob to the canvas at once, so the calls in
// createOwnControls also decide which control lies in front.
void BrulatorEditor::makeKnob (std::unique_ptr<ui::BrulatorKnob>& knob, const char* name, int row,
                               ui::BrulatorKnob::Size size)
{
    knob = std::make_unique<ui::BrulatorKnob> (context, row, size);

    // The chassis paints these knobs' captions and readouts.
    knob->showCaption = false;
    knob->repaint();
    knob->label = {};
    knob->repaint();
    addToCanvas (*knob, name);
}

void BrulatorEditor::createOwnControls()
{
    using Size = ui::BrulatorKnob::Size;
    using Strip = ui::ChoiceStrip;
    using Button = ui::GlassButton;

    makeKnob (frequencyKnob, "frequencyKnob", rowFrequency, Size::large);
    makeKnob (focusKnob, "focusKnob", rowFocus, Size::large);
    makeKnob (snapKnob, "snapKnob", rowSnap, Size::large);
    makeKnob (mixKnob, "mixKnob", rowMix, Size::large);
    frequencyKnob->setTooltip ("Where the heat is applied.");
    focusKnob->setTooltip ("How narrow the boost is. Higher Q, angrier bird.");
    snapKnob->setTooltip ("Puts the transient back on the front of whatever just got cooked.");
    mixKnob->setTooltip ("Blend against the untouched signal. Latency-compensated, so it will not phase.");

    driveStrip = std::make_unique<Strip> (context, rowDrivePlace, Strip::Style::Dropdown);
    driveStrip->setTooltip ("Which part of the stereo image gets bruled. Side drives the edges and leaves the centre alone.");
    addToCanvas (*driveStrip, "driveStrip");

    deltaButton = std::make_unique<Button> (context, rowDelta);
    deltaButton->setLabel ("DELTA");
    deltaButton->setBodySize (40, 22);
    deltaButton->setTooltip ("Hear only what the plugin is adding: the output minus the input.");
    deltaButton->onToggle = [this] (bool) { repaintCanvasAreas ({ layout::main::deltaLabel }); };
    addToCanvas (*deltaButton, "deltaButton");

    autoSnapStrip = std::make_unique<Strip> (context, rowAutoSnap, Strip::Style::Dropdown);
    autoSnapStrip->setTooltip ("Off, place Frequency on the loudest resonance once, or keep it there as the note changes.");
    addToCanvas (*autoSnapStrip, "autoSnapStrip");

    makeKnob (keyLowKnob, "keyLowKnob", rowKeyLow, Size::regular);
    keyLowKnob->setTooltip ("Lowest frequency the note readout listens to.");
    makeKnob (keyHighKnob, "keyHighKnob", rowKeyHigh, Size::regular);
    keyHighKnob->setTooltip ("Highest frequency the note readout listens to.");
    makeKnob (keySenseKnob, "keySenseKnob", rowKeySense, Size::regular);
    keySenseKnob->setTooltip ("How much of a peak counts as a note.");

    makeKnob (scatterAmountKnob, "scatterAmountKnob", rowScatterAmount, Size::regular);
    scatterAmountKnob->setEditableWhenDisabled (true);
    scatterAmountKnob->setTooltip ("How extreme Scatter's peaks and dips are.");
    scatterAmountKnob->onValueChange = [this] { coupleScatterSwitch(); };

    scatterOnButton = std::make_unique<Button> (context, rowScatterOn);
    scatterOnButton->setLabel ({});
    scatterOnButton->setBodySize (24, 14);
    scatterOnButton->setTooltip ("Turn the pre-drive Scatter EQ on or off.");
    scatterOnButton->onToggle = [this] (bool) { repaintScatterCaptions(); };
    addToCanvas (*scatterOnButton, "scatterOnButton");

    scatterRollButton = std::make_unique<Button> (animationManager);
    scatterRollButton->setLabel ("ROLL");
    scatterRollButton->setIcon ("icon_chaos.svg");
    scatterRollButton->setBodySize (72, 28);   // the whole slot: icon, gap and label overrun 64
    scatterRollButton->showIndicator = false;
    scatterRollButton->setTooltip ("Roll a new reproducible Scatter arrangement.");
    scatterRollButton->onClick = [this] { rollScatterSeed(); };
    addToCanvas (*scatterRollButton, "scatterRollButton");

    makeKnob (lowCutKnob, "lowCutKnob", rowLowCut, Size::regular);
    lowCutKnob->setTooltip ("High-pass corner, 0 to 400 Hz. Fully down is off.");

    rollLowCutButton = std::make_unique<Button> (context, rowRollLowCut);
    rollLowCutButton->setLabel ({});
    rollLowCutButton->setIcon ("icon_dice.svg");
    rollLowCutButton->setStyle (Button::Style::Standard);
    rollLowCutButton->showIndicator = false;
    rollLowCutButton->setBodySize (38, 30);
    rollLowCutButton->accent = 1;   // the icon takes the new colour at its next paint
    rollLowCutButton->setTooltip ("Let RANDOMIZE move the Low Cut. Off by default, so a roll cannot gut the low end "
                                  "of a track already sitting right.");
    addToCanvas (*rollLowCutButton, "rollLowCutButton");
}

void BrulatorEditor::addRepaintAttachments()
{
    // The chassis readouts follow these parameters, host automation included.
    for (const auto row : { rowKeyLow, rowKeyHigh, rowKeySense, rowScatterAmount, rowLowCut })
    {
        refreshReadout (row);

        if (auto* parameter = processor.getParameterState().getParameter (idOf (row)))
            attachments.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this, row] (float)
            {
                refreshReadout (row);
                repaintCanvasAreas ({ readoutAreaOf (row) });
            }, nullptr));
    }
}

void BrulatorEditor::refreshReadout (int row)
{
    auto* parameter = processor.getParameterState().getParameter (idOf (row));
    const auto text = parameter != nullptr ? ui::ValueReadout::formatParameter (row, *parameter) : juce::String();

    switch (row)
    {
        case rowKeyLow:         chassisFrame.keyLowText = text; break;
        case rowKeyHigh:        chassisFrame.keyHighText = text; break;
        case rowKeySense:       chassisFrame.senseText = text; break;
        case rowScatterAmount:  chassisFrame.scatterAmountText = text; break;
        case rowLowCut:
            chassisFrame.hasLowCut = parameter != nullptr;
            chassisFrame.lowCutActive = parameter != nullptr && parameter->convertFrom0to1 (parameter->getValue()) >= 20.0f;
            chassisFrame.lowCutText = chassisFrame.lowCutActive ? text : juce::String ("OFF");
            break;
        default: break;
    }
}

void BrulatorEditor::refreshNotice()
{
    // The generation is read without the lock: the lock is taken only when there is news.
    auto& updates = UpdateCheck::getInstance();
    const auto generation = updates.resultGeneration.load();

    if (generation == noticeGeneration)
        return;

    const juce::ScopedLock lock (updates.lock);
    chassisFrame.updateAvailable = updates.updateAvailable;
    chassisFrame.latestVersion = updates.latestVersion;
    noticeGeneration = generation;
}

void BrulatorEditor::repaintCanvasAreas (std::initializer_list<juce::Rectangle<int>> canvasAreas)
{
    // A pixel more on every side for the antialiased edges of texts and hairlines.
    for (const auto& area : canvasAreas)
        repaint (area.toFloat().transformedBy (getCanvasTransform()).getSmallestIntegerContainer().expanded (1));
}

void BrulatorEditor::repaintScatterCaptions()
{
    repaintCanvasAreas ({ layout::scatter::enableLabel, layout::scatter::amountReadout });
}

void BrulatorEditor::coupleScatterSwitch()
{
    auto& state = processor.getParameterState();

    if (ui::ParameterBinding::followAmount (state.getParameter ("scatterAmt"), state.getParameter ("scatterOn")))
        repaintScatterCaptions();
}

void BrulatorEditor::rollScatterSeed()
{
    auto* seed = processor.getParameterState().getParameter ("scatterSeed");

    if (seed == nullptr)
        return;

    // The seed is compared as a whole number in its own units, because two normalised values could
    // differ by rounding alone.
    const auto current = juce::roundToInt (seed->convertFrom0to1 (seed->getValue()));
    auto next = current;

    // Draws from 1 to 9999 until the seed differs from the current one, so a roll is never without
    // effect. A repeat has a chance of 1 in 9999, so one pass is nearly always enough.
    while (next == current)
        next = 1 + seedRandom.nextInt (9999);

    // A transaction of its own makes one undo take back one roll and not the edit before it.
    processor.getUndoManager().beginNewTransaction ("Scatter Seed");
    // The gesture brackets tell the host that this is a single user edit, which it needs for
    // recording automation.
    seed->beginChangeGesture();
    seed->setValueNotifyingHost (seed->convertTo0to1 ((float) next));
    seed->endChangeGesture();
}

//==============================================================================
juce::Point<int> BrulatorEditor::windowSizeFor (float scale, bool simple) noexcept
{
    // Both lengths are truncated on their own, so a size gives its scale back only approximately;
    // resized() allows for that.
    return { scaledLength (canvasWidth, scale), scaledLength (simple ? canvasHeightSimple : canvasHeightNormal, scale) };
}

float BrulatorEditor::displayMaximum (juce::Rectangle<int> area, bool simple) noexcept
{
    return displayMaximum (area, simple, {});
}

float BrulatorEditor::displayMaximum (juce::Rectangle<int> area, bool simple, juce::Point<int> frame) noexcept
{
    if (area.getWidth() < 320 || area.getHeight() < 240)
        return maxScale;

    // The window around the editor has to fit as well, in the same share of the display that
    // the editor alone may take, so that a window placed for a smaller size still fits.
    const auto width = (float) area.getWidth() * 0.98f, height = (float) area.getHeight() * 0.95f;
    const auto h0 = (float) (simple ? canvasHeightSimple : canvasHeightNormal);
    auto fitted = juce::jmin (width / (float) canvasWidth, height / h0);

    if (frame.x > 0 || frame.y > 0)
        fitted = juce::jmin (fitted, (width - (float) frame.x) / (float) canvasWidth, (height - (float) frame.y) / h0);

    return juce::jmax (minScale, fitted);
}

juce::Point<int> BrulatorEditor::hostFrame() const
{
    const auto* top = getTopLevelComponent();
    juce::Point<int> frame;

    if (top != this)
    {
        const auto inTop = top->getLocalArea (this, getLocalBounds().toFloat());
        frame = { juce::roundToInt ((float) top->getWidth() - inTop.getWidth()),
                  juce::roundToInt ((float) top->getHeight() - inTop.getHeight()) };
    }

    if (auto* peer = top->getPeer())
        if (const auto border = peer->getFrameSizeIfPresent())
            frame += { border->getLeftAndRight(), border->getTopAndBottom() };

    return { juce::jmax (0, frame.x), juce::jmax (0, frame.y) };
}

float BrulatorEditor::currentDisplayMaximum() const
{
    return displayMaximum (currentDisplayArea(), simpleMode, hostFrame());
}

float BrulatorEditor::defaultScale (juce::Rectangle<int> area) noexcept
{
    if (area.getWidth() < 320 || area.getHeight() < 240)
        return 1.4f;

    // Roomier margins than the maximum: 1920 x 1040 gives min (1.44, 1.14) = 1.14. The full canvas
    // height is used in simple mode too, so the first scale does not depend on the mode.
    return juce::jmin (1.75f, juce::jmin ((float) area.getWidth() * 0.90f / 1200.0f,
                                          (float) area.getHeight() * 0.82f / 748.0f));
}

juce::Rectangle<int> BrulatorEditor::currentDisplayArea() const
{
    if (environment.displayArea)
        return environment.displayArea();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    // The empty area makes both scale functions take their fallback.
    return {};
}

void BrulatorEditor::setSizeLimits()
{
    // Through the constrainer, which leaves the current size alone: the editor's own
    // setResizeLimits would resize at once and store a scale before the stored one is read.
    const auto h0 = canvasHeight();
    const auto dm = juce::jmin (maxScale, currentDisplayMaximum());
    const auto minHeight = (int) (minScale * (float) h0);
    sizeConstrainer.setFixedAspectRatio ((double) canvasWidth / (double) h0);
    sizeConstrainer.setSizeLimits (minWindowWidth, minHeight,
                                juce::jmax (minWindowWidth, scaledLength (canvasWidth, dm)),
                                juce::jmax (minHeight, scaledLength (h0, dm)));
}

void BrulatorEditor::setWindowSize (juce::Point<int> size, float scale)
{
    requestedSize = size;
    requestedScale = scale;

    if (getWidth() == size.x && getHeight() == size.y)
        resized();
    else
        setSize (size.x, size.y);
}

float BrulatorEditor::chosenScale() const
{
    const auto stored = processor.getSession().getEditorScale();
    const auto fromFile = InterfaceSettings::readScale (environment.settingsFile);
    const auto scale = stored > 0.01f ? stored : fromFile > 0.01f ? fromFile : defaultScale (currentDisplayArea());
    return juce::jlimit (minScale, maxScale, scale);
}

void BrulatorEditor::chooseInitialSize()
{
    setSizeLimits();

    preferredScale = editorScale = chosenScale();

    applySimpleMode (processor.getSession().isSimpleMode(), false);

    preferredScale = editorScale = juce::jmin (currentDisplayMaximum(), preferredScale);
    processor.getSession().setEditorScale (preferredScale);
    initialSizeSet = true;
    setWindowSize (windowSizeFor (preferredScale, simpleMode), preferredScale);
}

void BrulatorEditor::applySimpleMode (bool simple, bool resizeWindow)
{
    simpleMode = simple;
    processor.getSession().setSimpleMode (simple);
    topNav->getSimpleModeButton().applyActive (simple);

    for (auto* child : std::initializer_list<juce::Component*> { shapeStrip.get(), lfoPanel.get(), stereoPanel.get(),
                                                                 footerBar.get(), mixKnob.get(), scatterAmountKnob.get(),
                                                                 scatterOnButton.get(), scatterRollButton.get(),
                                                                 lowCutKnob.get(), rollLowCutButton.get() })
        child->setVisible (! simple);

    if (spectrumPanel->expanded != simple)
    {
        spectrumPanel->expanded = simple;
        spectrumPanel->repaint();
    }

    spectrumPanel->setBounds (simple ? layout::main::simpleAnalyser : layout::spectrumStrip);
    setSizeLimits();

    if (resizeWindow)
    {
        // A display too small for the preferred scale in this mode lowers it, as a resize would.
        const auto dm = currentDisplayMaximum();

        if (preferredScale > dm)
        {
            preferredScale = dm;
            processor.getSession().setEditorScale (preferredScale);
        }

        setWindowSize (windowSizeFor (preferredScale, simpleMode), preferredScale);
    }

    repaint();
}

juce::AffineTransform BrulatorEditor::getCanvasTransform() const noexcept
{
    const auto s = editorScale;
    // Half of the space left over goes to each side: a 1200 x 748 canvas at 1.25 in a window of
    // 1500 x 950 measures 1500 x 935 and starts at y = 7.5. In a window too small for the minimum
    // scale the offset is negative and the canvas is cut evenly. The chassis and the notice's hit
    // test use the same transform, so they stay aligned with the controls.
    return juce::AffineTransform::scale (s).translated (((float) getWidth() - (float) canvasWidth * s) * 0.5f,
                                                        ((float) getHeight() - (float) canvasHeight() * s) * 0.5f);
}

void BrulatorEditor::resized()
{
    const auto h0 = canvasHeight();
    const auto dm = currentDisplayMaximum();
    const juce::Point<int> size (getWidth(), getHeight());
    const auto fit = juce::jmin ((float) size.x / (float) canvasWidth, (float) size.y / (float) h0);
    editorScale = fit < minScale ? minScale : juce::jmin (fit, dm, maxScale);

    // Only a size other than the preferred scale's own is a new choice of scale, and not even
    // that when it is a host's answer to the size the editor asked for, a few pixels off.
    if (initialSizeSet && size != windowSizeFor (preferredScale, simpleMode))
    {
        const auto answer = requestedSize.has_value() && std::abs (size.x - requestedSize->x) <= hostSlack
                         && std::abs (size.y - requestedSize->y) <= hostSlack;

        if (answer)
        {
            preferredScale = juce::jlimit (minScale, juce::jmin (dm, maxScale), requestedScale);
        }
        else
        {
            preferredScale = editorScale;
            requestedSize.reset();
        }

        processor.getSession().setEditorScale (preferredScale);
    }

    canvas.setBounds (0, 0, canvasWidth, h0);
    canvas.setTransform (getCanvasTransform());
    layoutChildren();

    if (initialSizeSet)
        sizeChanged();
}

void BrulatorEditor::sizeChanged()
{
    // While the corner is dragged, every size is soon followed by the next: kept pixels are
    // stretched until the size stands still.
    if (sizeConstrainer.isCornerDragged())
        resizing = true;

    settle->after (settleMilliseconds);
}

void BrulatorEditor::sizeSettled()
{
    settle->cancel();

    if (resizing)
    {
        resizing = false;
        repaint();
    }

    if (! sizeConstrainer.isCornerDragged())
        offerCanvasShape();
}

void BrulatorEditor::offerCanvasShape()
{
    // A host that gave a size of another shape is asked for the size of the canvas it now
    // shows, once per shape: a host that honours it fits the editor, one that insists keeps
    // its shape with the canvas centred in it. Rounding and a host's frame are no other shape.
    const juce::Point<int> size (getWidth(), getHeight());
    const auto own = windowSizeFor (editorScale, simpleMode);
    const auto margin = [] (int length) { return juce::jmax (16, length / 50); };

    if (std::abs (size.x - own.x) <= margin (own.x) && std::abs (size.y - own.y) <= margin (own.y))
        return;

    // A host that answers with shapes in turn is not asked again for any of them.
    if (std::find (offeredFor.begin(), offeredFor.end(), size) != offeredFor.end())
        return;

    offeredFor.push_back (size);
    setWindowSize (own, editorScale);
}

void BrulatorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();

    // Placed in a window: once its frame is known, the window has to fit the display.
    if (initialSizeSet)
        displayCheck->soon();
}

void BrulatorEditor::fitToDisplay()
{
    setSizeLimits();
    const auto dm = currentDisplayMaximum();

    if (preferredScale <= dm + 1.0e-4f)
        return;

    preferredScale = dm;
    processor.getSession().setEditorScale (preferredScale);
    setWindowSize (windowSizeFor (preferredScale, simpleMode), preferredScale);
}

// Places the children in canvas pixels, independent of the window size. Those hidden in simple
// mode get their bounds too, so leaving the mode only has to show them.
void BrulatorEditor::layoutChildren()
{
    topNav->setBounds (layout::header);
    spectrumPanel->setBounds (simpleMode ? layout::main::simpleAnalyser : layout::spectrumStrip);
    shapeStrip->setBounds (layout::shapeStrip);
    lfoPanel->setBounds (layout::lfoStrip);
    stereoPanel->setBounds (layout::panel::stereo);
    footerBar->setBounds (layout::footerBar);
    hero->setBounds (layout::main::bruleTarget);
    frequencyKnob->setBounds (layout::main::frequencyHit);
    focusKnob->setBounds (layout::main::focusHit);
    snapKnob->setBounds (layout::main::snapHit);
    mixKnob->setBounds (layout::main::mixHit);
    driveStrip->setBounds (layout::main::driveField);
    deltaButton->setBounds (layout::main::deltaButton);
    autoSnapStrip->setBounds (layout::detect::autoSnapMode);
    spectrumPanel->getKeyReadout().setBounds (layout::detect::noteReadout);
    keyLowKnob->setBounds (layout::detect::keyLowKnob);
    keyHighKnob->setBounds (layout::detect::keyHighKnob);
    keySenseKnob->setBounds (layout::detect::senseKnob);
    scatterAmountKnob->setBounds (layout::scatter::amountKnob);
    scatterOnButton->setBounds (layout::scatter::enable);
    scatterRollButton->setBounds (layout::scatter::roll);
    lowCutKnob->setBounds (layout::lowcut::knob);
    rollLowCutButton->setBounds (layout::lowcut::rollToggle);
    // Taken from the canvas, whose bounds resized() sets just before, so the overlay covers it in
    // both modes.
    settingsOverlay->setBounds (canvas.getLocalBounds());
}

//==============================================================================
bool BrulatorEditor::keyPressed (const juce::KeyPress& key)
{
    // Mouse buttons are removed because the modifiers are compared as a whole below; a button held
    // down would otherwise block the shortcut.
    const auto mods = key.getModifiers().withoutMouseButtons();
    const juce::ModifierKeys command (juce::ModifierKeys::commandModifier);
    const juce::ModifierKeys commandShift (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);

    // Letters whatever their case: with Shift held the key code may be the capital.
    auto code = key.getKeyCode();

    // Codes outside this range belong to special keys and are no characters to convert.
    if (code >= 0 && code <= 255)
        code = (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);

    // The exact comparison keeps redo with Shift apart from undo, and a further modifier such as
    // Alt matches neither.
    const auto undoKey = mods == command && code == 'z';
    const auto redoKey = (mods == command && code == 'y') || (mods == commandShift && code == 'z');

    // An unused key is reported as not handled, so that it can go on to others, such as the host.
    if (! undoKey && ! redoKey)
        return false;

    // An edit the parameter state has not yet written into its tree is not in the history yet.
    auto& state = processor.getParameterState();
    // Called for its side effect of writing pending values into the tree; the copy it returns is
    // dropped.
    state.copyState();
    auto& history = processor.getUndoManager();

    // With nothing to undo or redo the key counts as not handled and the tree is left alone.
    if (undoKey && history.canUndo())
        history.undo();
    else if (redoKey && history.canRedo())
        history.redo();
    else
        return false;

    alignTreeWithParameters (state);
    return true;
}

juce::Rectangle<float> BrulatorEditor::noticeHitArea() noexcept
{
    // The notice is small, so the target grows by 4 pixels at each side and 6 above and below, in
    // canvas pixels.
    return layout::main::updateNotice.toFloat().expanded (4.0f, 6.0f);
}

void BrulatorEditor::mouseUp (const juce::MouseEvent& e)
{
    bool available = false;
    juce::String page;

    {
        auto& updates = UpdateCheck::getInstance();
        // The fields are copied under the lock and used after it is released, so launching the
        // browser does not hold it.
        const juce::ScopedLock lock (updates.lock);
        available = updates.updateAvailable;
        page = updates.pageUrl;
    }

    if (! available || page.isEmpty())
        return;

    // Left and top edges in, right and bottom edges out.
    if (noticeHitArea().transformedBy (getCanvasTransform()).contains (e.position))
        pageLauncher.open (page);
}

//==============================================================================
void BrulatorEditor::paint (juce::Graphics& g)
{
    paintChassis (g);
}

void BrulatorEditor::paintChassis (juce::Graphics& g)
{
    refreshNotice();

    // The texts stay as they were made; the rest is the editor's state now.
    auto& frame = chassisFrame;
    frame.editorArea = getLocalBounds();
    frame.canvasTransform = getCanvasTransform();
    frame.scale = editorScale;
    frame.simpleMode = simpleMode;
    frame.scatterOn = scatterOnButton != nullptr && scatterOnButton->isActive();
    frame.deltaOn = deltaButton != nullptr && deltaButton->isActive();
    frame.stretchKept = resizing;
    chassis.paint (g, frame);
}

//==============================================================================
// The processor's editor: defined here so that core/ includes nothing of the editor.
juce::AudioProcessorEditor* BrulatorProcessor::createEditor() { return new BrulatorEditor (*this); }

} // namespace brulator
