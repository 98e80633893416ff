#pragma once

#include "core/VisualState.h"
#include "panels/AutoSnap.h"
#include "panels/KeyReadout.h"
#include "panels/ResonanceSearch.h"
#include "panels/SpectrumGeometry.h"
#include "ui/AnimatedComponent.h"
#include "ui/KeptImage.h"
#include "ui/ParameterGestureWatch.h"
#include "ui/Tween.h"
#include "ui/UIContext.h"

#include <array>
#include <memory>

namespace brulator::ui
{

/** The analyser display: input and output spectra, the boost band with its draggable marker,
    the key-range brackets and the notes of the strongest resonances. It owns the note readout
    and runs resonance detection and auto-snap on its tick.

    A press on the plot drags Frequency (jumping to the pressed frequency when away from the
    marker), a press on a bracket drags Key Low or Key High; each drag is one change gesture
    and one undo step named after its parameter, and a double-click resets that parameter.

    Message thread only.
*/
class SpectrumPanel : public AnimatedComponent,
                      public juce::SettableTooltipClient
{
public:
    /** What a press drags, and what the pointer hovers. */
    enum class DragTarget { none = 0, frequency = 1, lowEdge = 2, highEdge = 3 };

    SpectrumPanel (UIContext& context, BrulatorProcessor& processor, const VisualState& visualState);
    ~SpectrumPanel() override;

    /** The simple-mode layout: the plot fills the panel. The editor sets it and repaints. */
    bool expanded = false;

    /** The note readout, which the editor adds to its canvas and places. */
    KeyReadout& getKeyReadout() noexcept { return keyReadout; }

    SpectrumGeometry geometry() const noexcept { return { getWidth(), getHeight(), expanded }; }

    /** The bracket whose grab zone holds the point; the nearer one (Key Low on a tie) where
        the zones overlap. */
    DragTarget bandEdgeAt (juce::Point<int> position) const;

    /** The resonances the last analysis step found, strongest first. */
    const ResonanceSearch& getResonances() const noexcept { return resonances; }
    const AutoSnap& getAutoSnap() const noexcept { return autoSnap; }
    const std::array<float, SpectrumView::numBands>& getInputBands() const noexcept { return inputBands; }
    const std::array<float, SpectrumView::numBands>& getOutputBands() const noexcept { return outputBands; }

    /** Where each band is drawn, 0..1 along the frequency axis: at the frequency of its
        middle bin. The lower bands are single FFT bins, linearly spaced, so an even spread
        would put a 440 Hz tone near 150 Hz on the axis. */
    const std::array<float, SpectrumView::numBands>& getBandPositions() const noexcept { return bandPositions; }

    /** The boost frequency and gain the marker shows now. */
    float getShownFrequency() const noexcept { return frequencyTween.current; }
    float getShownGain() const noexcept { return gainTween.current; }

    DragTarget getDragTarget() const noexcept { return dragTarget; }
    DragTarget getHoverEdge() const noexcept { return hoverEdge; }
    bool isMarkerHovered() const noexcept { return hoverMarker; }

    /** The height of the marker's dot for a boost gain: from 15 % of the plot at 0 dB up to
        90 % at 18 dB, but never into the label's band at the top of the plot. */
    float markerDotY (float gainDb) const noexcept;

    /** The marker's label: "1.20 kHz  D6", "440 Hz  A4"; no note below 16 Hz. */
    static juce::String frequencyText (float hz);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Runs the analysis step thirty times a second and moves the marker toward the boost. */
    bool animationTick (double dt) override;

    /** Everything the plot's drawing can reach: the plot, 12 px taller above and below. */
    juce::Rectangle<int> animationRegion() override;

    /** When a tick moved only the curves and the note labels, what they moved through: the
        segments of the curves before and after, and the labels before and after. */
    bool animationRegions (juce::RectangleList<int>& regions) override;

    static constexpr double analysisPeriod = 1.0 / 30.0;

private:
    struct Frame;
    using Bands = std::array<float, SpectrumView::numBands>;

    /** A note label under one of the strongest resonances. */
    struct NoteLabel
    {
        juce::Rectangle<float> box;
        int midiNote = -1;
        bool strongest = false;

        bool operator== (const NoteLabel& other) const noexcept
        {
            return box == other.box && midiNote == other.midiNote && strongest == other.strongest;
        }
    };

    using NoteLabels = std::array<NoteLabel, 3>;   // unused ones have no note

    static bool sameFrame (const Frame&, const Frame&) noexcept;

    // Analysis
    void runAnalysis();
    void placeBands (const SpectrumView&);
    void placeFrequency (float hz);

    // Pointer
    static int rowOf (DragTarget target) noexcept;
    juce::RangedAudioParameter* parameterOf (int row) const;
    juce::RangedAudioParameter* beginEdit (int row);
    float rawValue (int row) const noexcept;
    float markerX (const SpectrumGeometry&) const noexcept;
    bool nearMarker (float x) const noexcept;
    void dragTo (float x);
    void endDrag();
    void repaintPlot();

    // Painting, back to front
    Frame makeFrame() const;
    void paintBackdrop (juce::Graphics&, const Frame&);
    void paintTopEdge (juce::Graphics&) const;
    void paintWell (juce::Graphics&, const Frame&) const;
    void paintScaleLabels (juce::Graphics&, const Frame&) const;
    void paintKeyRange (juce::Graphics&, const Frame&) const;
    void paintBrackets (juce::Graphics&, const Frame&) const;
    void paintGrid (juce::Graphics&, const Frame&) const;
    void paintCurves (juce::Graphics&, const Frame&);
    void paintBoostBand (juce::Graphics&, const Frame&) const;
    void paintMarker (juce::Graphics&, const Frame&) const;
    void paintFrequencyLabel (juce::Graphics&, const Frame&);
    void paintNoteLabels (juce::Graphics&, const Frame&) const;

    // What moves on an analysis step alone
    NoteLabels noteLabels (const SpectrumGeometry&) const;
    juce::Point<float> curveVertex (const Bands&, int vertex) const;
    void addCurveChanges (const Bands& inputBefore, const Bands& outputBefore);
    void addLabelChanges (const NoteLabels& before, const NoteLabels& now);
    void addChange (juce::Rectangle<float> area);

    UIContext* context;
    BrulatorProcessor* processor;
    const VisualState* visualState;
    std::unique_ptr<juce::ParameterAttachment> frequencyAttachment;
    KeyReadout keyReadout;

    ResonanceSearch resonances;
    AutoSnap autoSnap;
    ParameterGestureWatch frequencyGestures;
    std::array<float, SpectrumView::numBands> outputBands {};
    std::array<float, SpectrumView::numBands> inputBands {};
    std::array<float, SpectrumView::numBands> bandPositions {};
    std::array<int, SpectrumView::numBands + 1> placedEdges {};
    double placedRate = 0.0;
    Tween frequencyTween;
    Tween gainTween;
    double analysisClock = 0.0;

    DragTarget dragTarget = DragTarget::none;
    DragTarget hoverEdge = DragTarget::none;
    bool hoverMarker = false;
    float dragStartValue = 1000.0f;
    float dragAnchorHz = 1000.0f;

    // Reused every frame: the edge, well and scale painted once per size, mode and pixel
    // scale; the curves' storage, the marker's glows and the label's text.
    KeptImage backdrop;
    juce::Point<int> backdropSize;
    bool backdropExpanded = false;
    juce::String backdropKey;   // made from the two above

    // What the last tick changed: everything, or only `changedArea`.
    std::unique_ptr<Frame> tickFrame;
    bool onlyAreasChanged = false;
    juce::Rectangle<int> changedArea;

    juce::Path inputCurve, outputCurve;
    juce::Image activeGlow, idleGlow;
    float labelHz = -1.0f;
    juce::String labelText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumPanel)
};

} // namespace brulator::ui
