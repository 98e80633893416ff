/*
 * Draws the input and output spectra with a draggable boost marker and two draggable range
 * brackets, and reads a key from the input's strongest resonance. animationTick() runs the
 * analysis at its own period, eases the marker toward the visual state and compares a new Frame
 * with the last one, to choose between repainting the whole plot and one rectangle. The mouse
 * handlers share beginEdit(), dragTo() and endDrag(), with dragTarget recording the open gesture.
 * paint() builds its own Frame from the same state and draws the layers back to front.
 */
#include "panels/SpectrumPanel.h"

#include "core/ParamTable.h"
#include "core/ValueText.h"
#include "ui/AssetCache.h"
#include "ui/Decorations.h"
#include "ui/ParameterBinding.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

#include <cmath>
#include <limits>

namespace brulator::ui
{

namespace
{
    constexpr float markerReach = 18.0f;      // hover and grab distance of the marker, px
    constexpr float bracketReach = 22.0f;     // half width of a bracket's grab zone, px
    constexpr float bracketSpacing = 1.1225f; // about two semitones between the brackets
    constexpr float labelHeight = 14.0f;      // the frequency label's band at the top of the plot
    constexpr float dotReach = 9.0f;          // from the dot's centre to just past its hover ring
    constexpr float curveReach = 6.0f;        // beyond a curve's vertices: a mitred joint's tip and its smoothing
    constexpr float labelReach = 4.0f;        // a note label's glyphs beyond its box

    constexpr std::array<float, 10> gridHz { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f,
                                             1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
    constexpr std::array<const char*, 10> gridText { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };

    float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }

    /** Levels copied for drawing: anything not a number draws as silence. */
    void copyLevels (const std::array<float, SpectrumView::numBands>& from, std::array<float, SpectrumView::numBands>& to) noexcept
    {
        // Limiting keeps the curves inside the plot: 1.3 draws as 1 and -0.2 as 0. A NaN let
        // through would also differ from itself in addCurveChanges() and mark its segments as
        // moved at each analysis.
        for (size_t i = 0; i < to.size(); ++i)
            to[i] = std::isfinite (from[i]) ? juce::jlimit (0.0f, 1.0f, from[i]) : 0.0f;
    }
} // namespace

/** What one paint draws, computed once from the panel's state. */
struct SpectrumPanel::Frame
{
    // SpectrumGeometry has no default constructor, so a Frame has to be built from one.
    // makeFrame() passes it as the first initialiser, which needs this member to stay first.
    SpectrumGeometry geo;
    float lowX = 0.0f, highX = 0.0f;
    bool lowActive = false, highActive = false;
    float frequencyHz = 1000.0f;
    float markerX = 0.0f;
    float bandLeft = 0.0f, bandRight = 0.0f;   // x of the band's lower and upper edge
    float dotY = 0.0f;
    bool markerActive = false;
};

// Compares the values exactly, with the geometry represented by its plot. A field added to Frame
// belongs here as well; otherwise a change in that field alone would not make animationTick()
// repaint the plot.
bool SpectrumPanel::sameFrame (const Frame& a, const Frame& b) noexcept
{
    return a.geo.plot == b.geo.plot && a.lowX == b.lowX && a.highX == b.highX && a.lowActive == b.lowActive
        && a.highActive == b.highActive && a.frequencyHz == b.frequencyHz && a.markerX == b.markerX
        && a.bandLeft == b.bandLeft && a.bandRight == b.bandRight && a.dotY == b.dotY && a.markerActive == b.markerActive;
}

//==============================================================================
SpectrumPanel::SpectrumPanel (UIContext& contextToUse, BrulatorProcessor& processorToUse,
                              const VisualState& visualStateToRead)
    : AnimatedComponent (contextToUse.animationManager),
      context (&contextToUse),
      processor (&processorToUse),
      visualState (&visualStateToRead),
      keyReadout (contextToUse),
      frequencyGestures (contextToUse.state.getParameter (params::paramTable[params::rowFreq].id))
{
    // Start, current and target agree, so the marker stands at 1000 Hz with no movement pending
    // until a tick gives it another target.
    frequencyTween.start = frequencyTween.current = frequencyTween.target = 1000.0f;
    // Done before the first paint, because curveVertex() reads bandPositions whether or not an
    // analysis has run.
    placeBands (processor->getInputSpectrum());

    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setTooltip ("Drag the peak to set the boost frequency. The two brackets set the range the note readout listens to.");

    const auto& colours = ThemeManager::getInstance().color;
    // Both glows are fetched once here, and paintMarker() picks one by the active flag without
    // going back to the cache.
    activeGlow = AssetCache::getInstance().radialGlow (36, colours.ember400.withAlpha ((juce::uint8) 184));
    idleGlow = AssetCache::getInstance().radialGlow (36, colours.ember400.withAlpha ((juce::uint8) 128));

    // Listens only: the marker follows an edit before the next audio block, or without audio.
    if (auto* frequency = context->state.getParameter (params::paramTable[params::rowFreq].id))
    {
        frequencyAttachment = std::make_unique<juce::ParameterAttachment> (
            *frequency,
            [this] (float hz) {
                if (std::isfinite (hz))
                    processor->showBoostFrequency (hz);
            },
            nullptr);
        // Runs the callback once with the current value, so the processor is told the frequency
        // without waiting for a first edit.
        frequencyAttachment->sendInitialUpdate();
    }
}

SpectrumPanel::~SpectrumPanel()
{
    // A panel closed in the middle of a drag must not leave the host's gesture open.
    endDrag();
}

//==============================================================================
bool SpectrumPanel::animationTick (double dt)
{
    // A NaN added to analysisClock would stay there, and its comparison with the period would then
    // fail on each later tick, ending the analysis. A negative step counts as no time.
    dt = std::isfinite (dt) ? juce::jmax (0.0, dt) : 0.0;

    // The clock keeps what is left over, so a 30 Hz frame clock analyses on (almost) every
    // frame rather than on every second one.
    auto analysed = false;
    analysisClock += dt;
    // Copied before runAnalysis() overwrites them: the repaint has to cover where the curves and
    // labels stood as well as where they stand afterwards.
    const auto inputBefore = inputBands, outputBefore = outputBands, positionsBefore = bandPositions;
    const auto labelsBefore = noteLabels (geometry());

    if (analysisClock >= analysisPeriod)
    {
        // The fmod drops whole periods that were missed. With a period of 30 ms and the clock at
        // 100 ms, 70 are left after the subtraction and 10 after the fmod: one analysis runs
        // instead of three, and the remainder counts toward the next.
        analysisClock = std::fmod (analysisClock - analysisPeriod, analysisPeriod);
        runAnalysis();
        analysed = true;
    }

    const auto settle = ThemeManager::getInstance().motion.settle;
    const auto boostHz = visualState->boostFrequencyHz.load();
    const auto boostDb = visualState->boostGainDb.load();

    // A value that is not finite is passed over, and the tween keeps heading for its last usable
    // target.
    if (std::isfinite (boostHz))
        frequencyTween.retarget (boostHz, settle, &ease::outQuart);

    if (std::isfinite (boostDb))
        gainTween.retarget (boostDb, settle, &ease::outQuart);

    frequencyTween.advance (dt);
    gainTween.advance (dt);

    // Anything but the curves and the note labels (the marker easing, a bracket or the focus
    // moved by the host, the hover) repaints the whole plot, as does a step that moved the bands
    // along the axis. Otherwise only what the curves and labels moved through is repainted.
    const auto frame = makeFrame();
    const auto frameMoved = tickFrame == nullptr || ! sameFrame (*tickFrame, frame);

    if (tickFrame == nullptr)
        tickFrame = std::make_unique<Frame> (frame);
    else
        *tickFrame = frame;

    // Reset before the early returns below, so that animationRegions() cannot hand out the
    // rectangle of an earlier tick.
    changedArea = {};
    onlyAreasChanged = false;

    if (frameMoved || bandPositions != positionsBefore)
        return true;

    // The frame and the band positions are unchanged at this point, and without an analysis the
    // levels and resonances are too, so there is nothing to paint.
    if (! analysed)
        return false;

    // Here the plot and the band positions are the same as before the analysis. Old and new
    // vertices therefore differ in height alone and can be compared band by band.
    addCurveChanges (inputBefore, outputBefore);
    addLabelChanges (labelsBefore, noteLabels (frame.geo));
    onlyAreasChanged = true;
    return ! changedArea.isEmpty();
}

bool SpectrumPanel::animationRegions (juce::RectangleList<int>& regions)
{
    // One rectangle around all of it: every drawing of the plot is clipped to the repainted
    // rectangles one by one, so a few scattered ones cost more than the one around them.
    if (! onlyAreasChanged)
        return false;

    regions.add (changedArea);
    return true;
}

juce::Point<float> SpectrumPanel::curveVertex (const Bands& bands, int vertex) const
{
    // Vertex 0 and the last are the plot's bottom corners; the bands lie between them.
    const auto& plot = geometry().plot;

    if (vertex <= 0)
        return plot.getBottomLeft();

    if (vertex > SpectrumView::numBands)
        return plot.getBottomRight();

    // Vertex 1 is band 0. In a plot 400 wide and 200 high at the origin, a band at position 0.25
    // with level 0.5 lands at (100, 100).
    const auto band = (size_t) vertex - 1;
    return { plot.getX() + plot.getWidth() * bandPositions[band], plot.getBottom() - bands[band] * plot.getHeight() };
}

void SpectrumPanel::addCurveChanges (const Bands& inputBefore, const Bands& outputBefore)
{
    // A segment's pixels change only where its ends moved: within the box of its ends before
    // and after, in both curves, and a joint's tip beyond them.
    const auto moved = [&] (int vertex)
    {
        // For vertex 0 the subtraction wraps to a huge index. The range test stands first in the
        // condition below, so that index is not used.
        const auto band = (size_t) vertex - 1;
        return vertex >= 1 && vertex <= SpectrumView::numBands
            && (inputBands[band] != inputBefore[band] || outputBands[band] != outputBefore[band]);
    };

    // Between the two corners and the bands run numBands + 1 segments. The edge that closes the
    // path along the bottom joins two fixed corners and is left out. When band 3 alone moves,
    // which is vertex 4, segments 3 and 4 are added.
    for (int segment = 0; segment <= SpectrumView::numBands; ++segment)
    {
        if (! moved (segment) && ! moved (segment + 1))
            continue;

        // Each vertex becomes an empty rectangle grown by curveReach on all sides. addChange()
        // joins them into one box, and a box around both ends of a segment contains the line
        // between them.
        for (const auto* bands : std::initializer_list<const Bands*> { &inputBands, &inputBefore, &outputBands, &outputBefore })
            for (const auto vertex : { segment, segment + 1 })
                addChange (juce::Rectangle<float> (curveVertex (*bands, vertex), curveVertex (*bands, vertex)).expanded (curveReach));
    }
}

void SpectrumPanel::addChange (juce::Rectangle<float> area)
{
    // Rounded outward to whole pixels, then cut to the region the plot is drawn in. An area wholly
    // outside that region adds nothing.
    const auto pixels = area.getSmallestIntegerContainer().getIntersection (animationRegion());

    if (! pixels.isEmpty())
        changedArea = changedArea.isEmpty() ? pixels : changedArea.getUnion (pixels);
}

void SpectrumPanel::addLabelChanges (const NoteLabels& before, const NoteLabels& now)
{
    if (before == now)
        return;

    // The old boxes count too, so that a label that moved or vanished is wiped. A slot with a
    // negative note holds no label.
    for (const auto* labels : { &before, &now })
        for (const auto& label : *labels)
            if (label.midiNote >= 0)
                addChange (label.box.expanded (labelReach));
}

void SpectrumPanel::runAnalysis()
{
    auto output = processor->getOutputSpectrum();
    output.drain();
    copyLevels (output.getBandLevels(), outputBands);

    // The same drained input view supplies the curve, the band positions and the resonance search,
    // so the three describe the same sound.
    auto input = processor->getInputSpectrum();
    input.drain();
    copyLevels (input.getBandLevels(), inputBands);
    placeBands (input);

    resonances.search (input, rawValue (params::rowKeyLow), rawValue (params::rowKeyHigh), rawValue (params::rowKeySense));

    // Without a note the function ends here: auto-snap is not consulted and Frequency stays where
    // it is.
    if (! resonances.hasNote())
    {
        keyReadout.setDetection ({}, false, 0.0f, 0, 0.0f);   // shows "--"
        return;
    }

    // The accepted list is ordered strongest first, so entry 0 names the key. While a gesture is
    // open, the condition below stops at its first half and noteDetected() is not called at all.
    const auto& strongest = resonances[0];

    // While Frequency is in a gesture (the marker dragged here, the Frequency knob turned) the
    // user owns it: auto-snap waits for the release instead of opening a second gesture.
    if (! frequencyGestures.isGestureOpen()
        && autoSnap.noteDetected (rawValue (params::rowAutoSnap), strongest.midiNote))
        placeFrequency (ResonanceSearch::frequencyOf (strongest.midiNote));

    // A peak exactly in tune gives 1, one 25 cents off gives 0.5, and one 50 cents off, halfway to
    // the next note, gives 0.
    const auto confidence = juce::jlimit (0.0f, 1.0f, 1.0f - (float) std::abs (strongest.cents) / 50.0f);
    keyReadout.setDetection (ResonanceSearch::noteName (strongest.midiNote), true, confidence, strongest.cents,
                             strongest.frequencyHz);
}

void SpectrumPanel::placeBands (const SpectrumView& spectrum)
{
    const auto& edges = spectrum.getBandEdges();
    const auto rate = spectrum.getSampleRate();

    // The positions follow from the edges and the sample rate alone, so most analyses can stop
    // here. When either changes, the moved positions make animationTick() repaint the whole plot.
    if (edges == placedEdges && rate == placedRate)
        return;

    placedEdges = edges;
    placedRate = rate;
    const auto binWidth = rate / (double) dsp::SpectrumAnalyser::fftSize;
    // On an axis of width 1, xOf() yields a fraction of the plot's width. curveVertex() scales it
    // to the real plot, so a resize needs no new placement.
    const SpectrumGeometry axis (1, 1, true);   // x from 0 to 1

    for (int b = 0; b < SpectrumView::numBands; ++b)
    {
        const auto lo = edges[(size_t) b];
        // The band covers the bins lo to hi - 1 and is given at least one: equal edges of 10 and
        // 10 make hi 11. Edges of 10 and 14 put the band's centre at bin 11.5. The cap at numBins
        // keeps the centre of the last band inside the spectrum.
        const auto hi = juce::jmin (dsp::SpectrumAnalyser::numBins, juce::jmax (edges[(size_t) b + 1], lo + 1));
        const auto hz = (float) (0.5 * (lo + hi - 1) * binWidth);
        bandPositions[(size_t) b] = std::isfinite (hz) ? juce::jlimit (0.0f, 1.0f, axis.xOf (hz)) : 0.0f;
    }
}

void SpectrumPanel::placeFrequency (float hz)
{
    // No undo transaction of its own: a snap joins whatever step is open.
    if (auto* frequency = parameterOf (params::rowFreq))
    {
        // The host gets one complete gesture around a single change. The limits below can move a
        // snap off its note: note 35, at 61.7 Hz, is placed at 80 Hz.
        frequency->beginChangeGesture();
        frequency->setValueNotifyingHost (frequency->convertTo0to1 (juce::jlimit (80.0f, 12000.0f, hz)));
        frequency->endChangeGesture();
    }
}

//==============================================================================
int SpectrumPanel::rowOf (DragTarget target) noexcept
{
    // No target maps to Frequency as well, which is how a press or double click away from the
    // brackets comes to edit it.
    switch (target)
    {
        case DragTarget::lowEdge:  return params::rowKeyLow;
        case DragTarget::highEdge: return params::rowKeyHigh;
        case DragTarget::none:
        case DragTarget::frequency: break;
    }

    return params::rowFreq;
}

juce::RangedAudioParameter* SpectrumPanel::parameterOf (int row) const
{
    return context->state.getParameter (params::paramTable[(size_t) row].id);
}

// A pointer edit of the row's parameter: a new undo step named after it and an open host
// gesture. Null, with nothing begun, when the state has no such parameter.
juce::RangedAudioParameter* SpectrumPanel::beginEdit (int row)
{
    auto* parameter = parameterOf (row);

    if (parameter == nullptr)
        return nullptr;

    // The undo step is opened before the gesture, so that the values set during the edit fall into
    // it. A state without an undo manager can still be edited.
    if (auto* undo = context->state.undoManager)
        undo->beginNewTransaction (ParameterBinding::displayNameOf (row));

    parameter->beginChangeGesture();
    return parameter;
}

float SpectrumPanel::rawValue (int row) const noexcept
{
    // A value that is not finite reads as the table's default, which keeps the axis positions and
    // drag limits computed from it usable.
    return finiteOr (context->parameterManager.get (row), params::paramTable[(size_t) row].defaultValue);
}

float SpectrumPanel::markerX (const SpectrumGeometry& geo) const noexcept
{
    // Uses the eased frequency rather than the parameter's value, so hovering and grabbing refer
    // to the marker where it is drawn, even while it is still moving.
    return geo.xOf (frequencyTween.current);
}

bool SpectrumPanel::nearMarker (float x) const noexcept
{
    return std::abs (x - markerX (geometry())) <= markerReach;
}

SpectrumPanel::DragTarget SpectrumPanel::bandEdgeAt (juce::Point<int> p) const
{
    const auto geo = geometry();
    const auto x = (float) p.x, y = (float) p.y;

    if (y < geo.plot.getY() || y >= geo.plot.getBottom())
        return DragTarget::none;

    const auto lowX = geo.xOf (rawValue (params::rowKeyLow));
    const auto highX = geo.xOf (rawValue (params::rowKeyHigh));
    // The zone is half open: a bracket at x = 100 is grabbed from 78 up to, but not including,
    // 122.
    const auto inZone = [x] (float bx) { return bx - bracketReach <= x && x < bx + bracketReach; };
    const auto inLow = inZone (lowX), inHigh = inZone (highX);

    // Where the zones overlap the nearer bracket wins. With brackets at 100 and 120, a press at
    // 105 takes the low one and one at 118 the high one; the tie at 110 goes to the low one.
    if (inLow && inHigh)
        return std::abs (x - lowX) <= std::abs (x - highX) ? DragTarget::lowEdge : DragTarget::highEdge;

    return inLow ? DragTarget::lowEdge : inHigh ? DragTarget::highEdge : DragTarget::none;
}

bool SpectrumPanel::hitTest (int x, int y)
{
    // bandEdgeAt() checks y against the plot but not x, so a bracket at the plot's end can be
    // grabbed up to 22 px beyond it. Asking it first lets the panel receive those presses too.
    if (bandEdgeAt ({ x, y }) != DragTarget::none)
        return true;

    // The 2 px margin is the one paintWell() draws the well with, so the visible rim reacts to the
    // mouse as well.
    const auto plot = geometry().plot.expanded (2.0f);
    return (float) x >= plot.getX() && (float) y >= plot.getY() && (float) x < plot.getRight() && (float) y < plot.getBottom();
}

void SpectrumPanel::repaintPlot()
{
    repaint (animationRegion());
}

juce::Rectangle<int> SpectrumPanel::animationRegion()
{
    return geometry().drawingArea().getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void SpectrumPanel::mouseMove (const juce::MouseEvent& e)
{
    // A bracket takes precedence over a marker at the same place, in the order mouseDown() uses,
    // so the highlight shows what a press would grab.
    const auto edge = bandEdgeAt (e.getPosition());
    const auto marker = edge == DragTarget::none && nearMarker (e.position.x);

    if (edge == hoverEdge && marker == hoverMarker)
        return;

    hoverEdge = edge;
    hoverMarker = marker;
    repaintPlot();
}

void SpectrumPanel::mouseExit (const juce::MouseEvent&)
{
    // A drag keeps what its press set until the release.
    if (dragTarget != DragTarget::none || (hoverEdge == DragTarget::none && ! hoverMarker))
        return;

    hoverEdge = DragTarget::none;
    hoverMarker = false;
    repaintPlot();
}

void SpectrumPanel::mouseDown (const juce::MouseEvent& e)
{
    // Never two gestures at once, whatever order the presses arrive in.
    endDrag();

    const auto edge = bandEdgeAt (e.getPosition());
    auto* parameter = beginEdit (rowOf (edge));

    if (parameter == nullptr)
        return;

    // Set after beginEdit() has succeeded: a target other than none means a gesture is open that
    // endDrag() has to close. A press that found no parameter leaves it at none, and the drag
    // events that follow do nothing.
    dragTarget = edge != DragTarget::none ? edge : DragTarget::frequency;
    hoverEdge = edge;
    hoverMarker = edge == DragTarget::none;
    // Read before the drag changes anything. dragTo() scales this one starting value on each move,
    // so rounding in the parameter does not add up over a long drag.
    dragStartValue = parameter->convertFrom0to1 (parameter->getValue());

    if (dragTarget == DragTarget::frequency && ! nearMarker (e.position.x))
    {
        // Away from the marker: Frequency jumps to the pressed frequency, then drags from there.
        dragAnchorHz = dragStartValue;
        // With the anchor equal to the starting value the two cancel in dragTo(), leaving the
        // frequency under the pointer. A press at 3000 Hz with Frequency at 500 gives 3000 / 500 *
        // 500 = 3000.
        dragTo (e.position.x);
    }
    else
    {
        // The anchor is the pressed frequency, so the ratio begins at 1 and the value does not
        // jump. A marker at 1000 Hz grabbed at 1050 Hz and pulled to 2100 Hz ends at 2000 Hz.
        dragAnchorHz = geometry().frequencyAt (e.position.x);
    }

    repaintPlot();
}

void SpectrumPanel::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.position.x);
}

// Scales the value stored at the press by how far the pointer has moved on the logarithmic axis,
// then holds a bracket apart from its partner: with Key Low at 1000 Hz the high bracket stops at
// 1122.5 Hz. Without an open drag it does nothing.
void SpectrumPanel::dragTo (float x)
{
    if (dragTarget == DragTarget::none)
        return;

    auto* parameter = parameterOf (rowOf (dragTarget));

    if (parameter == nullptr)
        return;

    // The value moves by the frequency ratio the pointer has moved.
    auto value = geometry().frequencyAt (x) / juce::jmax (dragAnchorHz, 1.0f) * dragStartValue;

    // The dragged bracket gives way to the other one.
    if (dragTarget == DragTarget::highEdge)
        value = juce::jmax (value, bracketSpacing * rawValue (params::rowKeyLow));
    else if (dragTarget == DragTarget::lowEdge)
        value = juce::jmin (value, rawValue (params::rowKeyHigh) / bracketSpacing);

    if (! std::isfinite (value))
        return;

    const auto normalised = parameter->convertTo0to1 (value);

    // A pointer that moves straight up or down yields the same value again, and the host is then
    // not notified.
    if (normalised != parameter->getValue())
        parameter->setValueNotifyingHost (normalised);
}

void SpectrumPanel::endDrag()
{
    if (dragTarget == DragTarget::none)
        return;

    const auto row = rowOf (dragTarget);
    // Cleared before the gesture is closed. Should a listener of the gesture's end lead back here,
    // it finds no drag open, and the gesture is closed once.
    dragTarget = DragTarget::none;

    if (auto* parameter = parameterOf (row))
        parameter->endChangeGesture();
}

void SpectrumPanel::mouseUp (const juce::MouseEvent& e)
{
    if (dragTarget == DragTarget::none)
        return;

    endDrag();
    // Worked out afresh from the release position, because during a drag the pointer may have left
    // the bracket or marker whose highlight the press had set.
    hoverEdge = bandEdgeAt (e.getPosition());
    hoverMarker = hoverEdge == DragTarget::none && nearMarker (e.position.x);
    repaintPlot();
}

void SpectrumPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Any gesture still open from a press is closed first, so that the reset below does not open a
    // second one inside it.
    endDrag();

    if (auto* parameter = beginEdit (rowOf (bandEdgeAt (e.getPosition()))))
    {
        // getDefaultValue() is already normalised to 0..1, the form the host call takes, so no
        // conversion is needed.
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}

// Nothing is placed here: the drawing and the mouse code ask geometry() for the layout whenever
// they need it.
void SpectrumPanel::resized() {}

//==============================================================================
juce::String SpectrumPanel::frequencyText (float hz)
{
    auto text = params::valueText (params::rowFreq, hz);

    // The limit matches noteOf(), which finds no note below 16 Hz, so a lower frequency is shown
    // without a name. 440 Hz gets its note appended after two spaces.
    if (hz >= 16.0f)
        text << "  " << ResonanceSearch::noteName (ResonanceSearch::noteOf (hz).midiNote);

    return text;
}

// Used by both animationTick() and paint(), so the values compared for a repaint are computed in
// the same way as the values drawn.
SpectrumPanel::Frame SpectrumPanel::makeFrame() const
{
    Frame f { geometry() };
    const auto& geo = f.geo;

    f.lowX = geo.xOf (rawValue (params::rowKeyLow));
    f.highX = geo.xOf (rawValue (params::rowKeyHigh));
    f.lowActive = hoverEdge == DragTarget::lowEdge || dragTarget == DragTarget::lowEdge;
    f.highActive = hoverEdge == DragTarget::highEdge || dragTarget == DragTarget::highEdge;

    // The band spans 1/q octaves around the marker.
    f.frequencyHz = frequencyTween.current;
    // The lower limit prevents a division by zero and caps the band at ten octaves. With q = 1
    // halfSpan is 1.414, and a marker at 1000 Hz gets a band from 707 to 1414 Hz.
    const auto q = juce::jmax (rawValue (params::rowResonance), 0.1f);
    const auto halfSpan = std::exp2 (1.0f / (2.0f * q));
    f.markerX = geo.xOf (f.frequencyHz);
    f.bandLeft = geo.xOf (f.frequencyHz / halfSpan);
    // Kept at least 2 px wide, so that a very narrow band, or one pressed against the end of the
    // axis, does not shrink to nothing.
    f.bandRight = f.bandLeft + juce::jmax (2.0f, geo.xOf (f.frequencyHz * halfSpan) - f.bandLeft);

    f.dotY = markerDotY (gainTween.current);
    f.markerActive = hoverMarker || dragTarget == DragTarget::frequency;
    return f;
}

float SpectrumPanel::markerDotY (float gainDb) const noexcept
{
    // Over the label the dot would hide it: in a low plot it climbs less far instead.
    const auto& plot = geometry().plot;
    // In a plot 200 px high the dot ranges from 30 to 177 px above the bottom, the upper end set
    // by the label and the dot's own reach. A gain of 9 dB is half the rise and puts it at 103.5
    // px. Gains of 0 dB and below stay at the lowest point, and those from 18 dB up at the
    // highest.
    const auto rise = std::isfinite (gainDb) ? juce::jlimit (0.0f, 1.0f, gainDb / 18.0f) : 0.0f;
    const auto lowest = 0.15f * plot.getHeight();
    // The outer jmax matters in a very low plot: at 25 px the label would leave 2 px, less than
    // the lowest point of 3.75, and a larger gain would then move the dot down.
    const auto highest = juce::jmax (lowest, juce::jmin (0.9f * plot.getHeight(), plot.getHeight() - labelHeight - dotReach));
    return plot.getBottom() - (lowest + rise * (highest - lowest));
}

void SpectrumPanel::paint (juce::Graphics& g)
{
    // The normal layout's plot is fixed: a panel without area of its own still draws nothing.
    if (getLocalBounds().isEmpty())
        return;

    const auto frame = makeFrame();

    if (! frame.geo.hasArea())
        return;

    paintBackdrop (g, frame);

    // The backdrop is drawn before this clip because its scale labels lie outside the plot. The
    // layers below are confined to the drawing area, and each later one covers those before it.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (frame.geo.drawingArea().getSmallestIntegerContainer());

    paintKeyRange (g, frame);
    paintBrackets (g, frame);
    paintGrid (g, frame);
    paintCurves (g, frame);
    paintBoostBand (g, frame);
    paintMarker (g, frame);
    paintFrequencyLabel (g, frame);
    paintNoteLabels (g, frame);
}

void SpectrumPanel::paintBackdrop (juce::Graphics& g, const Frame& f)
{
    // The well's gradients are most of a frame's cost and never move: they are kept over whole
    // output pixels and copied.
    const juce::Point<int> size (getWidth(), getHeight());

    // The key text is rebuilt when the size or the layout changes, not on each paint. A 400 by 200
    // panel in the expanded layout gets "spectrum/400x200/expanded".
    if (backdropKey.isEmpty() || size != backdropSize || expanded != backdropExpanded)
    {
        backdropKey = juce::String ("spectrum/") + juce::String (size.x) + "x" + juce::String (size.y)
                    + (expanded ? "/expanded" : "");
        backdropSize = size;
        backdropExpanded = expanded;
    }

    const auto area = getLocalBounds().toFloat();
    const auto grid = PixelGrid::of (*this, g);

    if (! backdrop.holds (backdropKey, area, grid, context->isResizing()))
    {
        // The three layers depend on the panel's size and layout, which the key carries. A layer
        // that came to follow something livelier, such as the marker, would have to move out of
        // this picture or bring that value into the key.
        backdrop.keep (backdropKey, area, grid, [this, &f] (juce::Graphics& layer)
        {
            paintTopEdge (layer);
            paintWell (layer, f);
            paintScaleLabels (layer, f);
        });
    }

    backdrop.draw (g);
}

void SpectrumPanel::paintTopEdge (juce::Graphics& g) const
{
    const auto width = (float) getWidth();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 128));
    g.fillRect (0.0f, 0.0f, width, 1.0f);
    g.setColour (ThemeManager::getInstance().color.edgeTop.withMultipliedAlpha (0.1f));
    g.fillRect (0.0f, 1.0f, width, 1.0f);
}

void SpectrumPanel::paintWell (juce::Graphics& g, const Frame& f) const
{
    drawInsetDisplay (g, f.geo.plot.expanded (2.0f), 3.0f);
}

void SpectrumPanel::paintScaleLabels (juce::Graphics& g, const Frame& f) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto& row = f.geo.frequencyRow;

    // The end labels are aligned inward from their ticks, so that "20" and "20k" stay over
    // the plot instead of running off the panel.
    g.setColour (colours.textTertiary.withMultipliedAlpha (0.85f));

    for (size_t i = 0; i < gridHz.size(); ++i)
    {
        const auto x = f.geo.xOf (gridHz[i]);
        const auto first = i == 0, last = i + 1 == gridHz.size();
        const auto boxX = first ? x : last ? x - 40.0f : x - 20.0f;
        const auto justification = first ? juce::Justification::centredLeft
                                 : last  ? juce::Justification::centredRight
                                         : juce::Justification::centred;
        drawTrackedText (g, gridText[i], { boxX, row.getY(), 40.0f, row.getHeight() }, TypeRole::micro, justification);
    }

    // The expanded layout has an empty dB gutter, so the level labels have nowhere to go.
    if (expanded)
        return;

    const auto& gutter = f.geo.dbGutter;
    // Each label box below is 11 px high and starts 5.5 px above its level, which centres it on
    // the line paintGrid() draws there. The two lists of levels have to be changed together.
    g.setColour (colours.textTertiary.withMultipliedAlpha (0.75f));

    for (const auto& [db, text] : { std::pair<float, const char*> { 0.0f, "0" }, { -12.0f, "-12" }, { -24.0f, "-24" } })
        drawTrackedText (g, text, { gutter.getX(), f.geo.yOfDb (db) - 5.5f, gutter.getWidth() - 4.0f, 11.0f },
                         TypeRole::micro, juce::Justification::centredRight);
}

void SpectrumPanel::paintKeyRange (juce::Graphics& g, const Frame& f) const
{
    const auto& plot = f.geo.plot;
    g.setColour (ThemeManager::getInstance().color.steel.withMultipliedAlpha (0.1f));
    // Key Low may be set above Key High from outside a drag. Taking the smaller x and the absolute
    // distance fills the same strip either way, and equal values still show 1 px.
    g.fillRect (juce::jmin (f.lowX, f.highX), plot.getY(), juce::jmax (1.0f, std::abs (f.highX - f.lowX)), plot.getHeight());
}

void SpectrumPanel::paintBrackets (juce::Graphics& g, const Frame& f) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto& plot = f.geo.plot;

    for (const auto& [x, active] : { std::pair<float, bool> { f.lowX, f.lowActive }, { f.highX, f.highActive } })
    {
        const auto thickness = active ? 2.0f : 1.0f;
        g.setColour (active ? colours.ember400.withMultipliedAlpha (0.92f) : colours.steel.withMultipliedAlpha (0.62f));
        g.fillRect (x - thickness / 2.0f, plot.getY(), thickness, plot.getHeight());
        g.fillRect (x - 4.0f, plot.getY(), 8.0f, 2.0f);
        g.fillRect (x - 4.0f, plot.getBottom() - 2.0f, 8.0f, 2.0f);
    }
}

void SpectrumPanel::paintGrid (juce::Graphics& g, const Frame& f) const
{
    const auto& steel = ThemeManager::getInstance().color.steel;
    const auto& plot = f.geo.plot;

    g.setColour (steel.withMultipliedAlpha (0.2f));

    for (const auto hz : gridHz)
        g.fillRect (f.geo.xOf (hz), plot.getY(), 1.0f, plot.getHeight());

    for (const auto& [db, alpha] : { std::pair<float, float> { 0.0f, 0.38f }, { -12.0f, 0.16f }, { -24.0f, 0.16f } })
    {
        g.setColour (steel.withMultipliedAlpha (alpha));
        g.fillRect (plot.getX(), f.geo.yOfDb (db), plot.getWidth(), 1.0f);
    }
}

void SpectrumPanel::paintCurves (juce::Graphics& g, const Frame&)
{
    const auto& steel = ThemeManager::getInstance().color.steel;

    // Cleared, not rebuilt: each path keeps its storage from frame to frame.
    const auto trace = [this] (juce::Path& path, const Bands& bands)
    {
        path.clear();
        path.startNewSubPath (curveVertex (bands, 0));

        for (int vertex = 1; vertex <= SpectrumView::numBands + 1; ++vertex)
            path.lineTo (curveVertex (bands, vertex));

        // The first and last vertices are the plot's bottom corners, so closing the path adds its
        // bottom edge and gives the output curve an area to fill.
        path.closeSubPath();
    };

    // The input goes first, so that the output's fill and stronger line lie over it. Wider strokes
    // or another joint style in either curve would need curveReach checked again, since partial
    // repaints reach no further than that beyond a vertex.
    trace (inputCurve, inputBands);
    g.setColour (steel.withMultipliedAlpha (0.3f));
    g.strokePath (inputCurve, { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });

    trace (outputCurve, outputBands);
    g.setColour (steel.withMultipliedAlpha (0.25f));
    g.fillPath (outputCurve);
    g.setColour (steel.withMultipliedAlpha (0.7f));
    g.strokePath (outputCurve, { 1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
}

void SpectrumPanel::paintBoostBand (juce::Graphics& g, const Frame& f) const
{
    const auto& ember = ThemeManager::getInstance().color.ember500;
    const auto& plot = f.geo.plot;
    const auto centreY = plot.getCentreY();
    // The outer colour is the same ember at zero alpha, so the band fades without shifting toward
    // another hue.
    const auto inner = ember.withMultipliedAlpha (0.28f), outer = ember.withAlpha ((juce::uint8) 0);

    // Two halves fading outward from the marker.
    g.setGradientFill ({ inner, f.markerX, centreY, outer, f.bandRight, centreY, false });
    // The width is held at zero or more, for a marker at the end of the axis, where xOf() gives it
    // and the band's edge the same x.
    g.fillRect (f.markerX, plot.getY(), juce::jmax (0.0f, f.bandRight - f.markerX), plot.getHeight());

    g.setGradientFill ({ inner, f.markerX, centreY, outer, f.bandLeft, centreY, false });
    g.fillRect (juce::jmin (f.markerX, f.bandLeft), plot.getY(), juce::jmax (0.0f, f.markerX - f.bandLeft), plot.getHeight());
}

void SpectrumPanel::paintMarker (juce::Graphics& g, const Frame& f) const
{
    const auto& colours = ThemeManager::getInstance().color;
    const auto& plot = f.geo.plot;
    const auto active = f.markerActive;
    const auto stem = active ? 2.0f : 1.0f;

    g.setColour (colours.ember400.withMultipliedAlpha (active ? 0.95f : 0.7f));
    g.fillRect (f.markerX - stem / 2.0f, plot.getY(), stem, plot.getHeight());

    // Images are drawn with the opacity of the current colour, which the stem has just set below
    // 1. Without this reset the glow would come out fainter.
    g.setOpacity (1.0f);
    // The offset of 18 is half of the 36 the glows were requested with, which centres them on the
    // dot. The position is cut to whole pixels, while the dot itself keeps its fraction.
    g.drawImageAt (active ? activeGlow : idleGlow, (int) f.markerX - 18, (int) f.dotY - 18);

    const auto diameter = active ? 11.0f : 8.0f;
    g.setColour (colours.ember300);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre ({ f.markerX, f.dotY }));

    if (active)
    {
        g.setColour (colours.textPrimary.withMultipliedAlpha (0.85f));
        // The ring's radius of 8 plus half its 1.2 px stroke reaches 8.6 px from the centre,
        // inside the 9 px of dotReach that markerDotY() keeps free below the label.
        g.drawEllipse (f.markerX - 8.0f, f.dotY - 8.0f, 16.0f, 16.0f, 1.2f);
    }
}

void SpectrumPanel::paintFrequencyLabel (juce::Graphics& g, const Frame& f)
{
    const auto& plot = f.geo.plot;

    // The text changes only when the shown frequency does.
    if (f.frequencyHz != labelHz)
    {
        labelHz = f.frequencyHz;
        labelText = frequencyText (f.frequencyHz);
    }

    // The 104 px box is centred on the marker and pushed inward at the plot's ends. In a plot from
    // 40 to 440, a marker at 60 gets its box at 40 instead of 8, and one at 430 gets it at 336
    // instead of 378.
    const auto x = f.markerX - 52.0f < plot.getX() ? plot.getX() : juce::jmin (f.markerX - 52.0f, plot.getRight() - 104.0f);
    g.setColour (ThemeManager::getInstance().color.textPrimary);
    drawTrackedText (g, labelText, { x, plot.getY(), 104.0f, labelHeight }, TypeRole::value, juce::Justification::centred);
}

void SpectrumPanel::paintNoteLabels (juce::Graphics& g, const Frame& f) const
{
    const auto& colours = ThemeManager::getInstance().color;

    for (const auto& label : noteLabels (f.geo))
    {
        if (label.midiNote < 0)
            continue;

        g.setColour (label.strongest ? colours.ember400 : colours.textTertiary);
        drawTrackedText (g, ResonanceSearch::noteName (label.midiNote), label.box, TypeRole::micro, juce::Justification::centred);
    }
}

// Places up to three labels along the plot's bottom. animationTick() calls it before and after an
// analysis and paintNoteLabels() when drawing, so the repainted boxes and the drawn ones come from
// the same calculation.
SpectrumPanel::NoteLabels SpectrumPanel::noteLabels (const SpectrumGeometry& geo) const
{
    const auto& plot = geo.plot;
    NoteLabels labels;
    // Starts at minus infinity, so that the first label placed passes the spacing test below
    // wherever it lies.
    auto lastRight = -std::numeric_limits<float>::infinity();
    size_t count = 0;

    for (int i = 0; i < juce::jmin (resonances.size(), 3); ++i)
    {
        const auto& peak = resonances[i];
        const auto x = geo.xOf (peak.frequencyHz);

        if (peak.midiNote < 0 || x < plot.getX() || x > plot.getRight())
            continue;

        const auto lx = x - 15.0f < plot.getX() ? plot.getX() : juce::jmin (x - 15.0f, plot.getRight() - 30.0f);

        // After a label whose box spans 185 to 215, the next one has to start at 217 or later;
        // otherwise it is left out rather than drawn over its neighbour.
        if (lx < lastRight + 2.0f)
            continue;

        lastRight = lx + 30.0f;
        // The last field is tied to the peak's rank, not to the slot: if the strongest peak got no
        // label, none of the others takes over its highlight.
        labels[count++] = { { lx, plot.getBottom() - 13.0f, 30.0f, 12.0f }, peak.midiNote, i == 0 };
    }

    return labels;
}

} // namespace brulator::ui
