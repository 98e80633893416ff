#pragma once

#include "core/VisualState.h"
#include "ui/AnimatedComponent.h"
#include "ui/BrulatorKnob.h"
#include "ui/ChoiceStrip.h"
#include "ui/GlassButton.h"
#include "ui/UIContext.h"

#include <array>
#include <memory>

namespace brulator::ui
{

/** The content of the MODULATION panel: the LFO's rate (synced steps, or Hz in the Free
    division), division, shape and retrigger; its four destinations, each with an on switch and
    a depth knob; and a preview of two cycles of the wave with a dot on the running phase.

    Turning a depth up from zero switches its destination on, turning it down to zero switches
    it off; the switch alone never changes the depth and only dims the knob, which stays
    editable. Only the preview repaints on the animation clock. Message thread only.
*/
class LfoPanel : public AnimatedComponent
{
public:
    /** One destination row: its switch, its depth knob and their parameters. */
    struct Destination
    {
        std::unique_ptr<GlassButton> toggle;
        std::unique_ptr<BrulatorKnob> depthKnob;
        std::unique_ptr<juce::ParameterAttachment> onAttachment;
        std::unique_ptr<juce::ParameterAttachment> depthAttachment;
        juce::String label;
        int depthRow = -1;
        int onRow = -1;
    };

    static constexpr int numDestinations = 4;

    LfoPanel (UIContext& context, const VisualState& visualState);
    ~LfoPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Follows the LFO's phase; true (repaint the preview) only when it moved. */
    bool animationTick (double dt) override;

    /** The preview, grown by 2 px for the phase dot. */
    juce::Rectangle<int> animationRegion() override;

    /** A moved phase changes only the phase marker: its place before and its place now. */
    bool animationRegions (juce::RectangleList<int>& regions) override;

    /** Everything the phase marker draws at a phase, with a margin for its edges. */
    juce::Rectangle<int> phaseMarkerArea (float phase) const;

    /** The N + 1 points of the preview of a shape over two cycles in an area, N = its width in
        whole pixels (at least 2). The first cycle shows cycle 0 of the LFO and the second
        cycle 1; the last point is the end of the second cycle. */
    static juce::Array<juce::Point<float>> wavePoints (int shape, juce::Rectangle<float> area);

    /** Where the phase dot sits for a phase 0..1: on the first drawn cycle. */
    static juce::Point<float> phasePoint (int shape, float phase, juce::Rectangle<float> area);

    /** Whether the rate shows as Hz: the Free division. */
    bool isFree() const noexcept { return free; }

    /** Whether any destination is switched on, which lights the preview. */
    bool anyDestinationOn() const;

    juce::Rectangle<int> getWaveBounds() const noexcept { return waveBounds; }
    float getLastPhase() const noexcept { return lastPhase; }

    BrulatorKnob& getRateKnob() noexcept { return rateKnob; }
    BrulatorKnob& getRateHzKnob() noexcept { return rateHzKnob; }
    BrulatorKnob& getDivisionKnob() noexcept { return divisionKnob; }
    ChoiceStrip& getRateChoice() noexcept { return rateChoice; }
    ChoiceStrip& getDivisionChoice() noexcept { return divisionChoice; }
    ChoiceStrip& getShapeChoice() noexcept { return shapeChoice; }
    GlassButton& getRetriggerButton() noexcept { return retriggerButton; }
    Destination& getDestination (int i) noexcept { return destinations[(size_t) i]; }

private:
    void buildDestination (Destination& d, int onRow, int depthRow, const juce::String& label, const juce::String& tooltip);
    void divisionChanged (float division);
    void depthEdited (Destination& d);
    int currentShape() const;

    void paintCaptions (juce::Graphics&) const;
    void paintDestinationTexts (juce::Graphics&) const;
    void paintWave (juce::Graphics&);
    void paintPhaseMarker (juce::Graphics&, int shape) const;

    UIContext* context;
    const VisualState* visualState;
    BrulatorKnob rateKnob;
    BrulatorKnob rateHzKnob;
    BrulatorKnob divisionKnob;
    std::unique_ptr<juce::ParameterAttachment> divisionAttachment;
    std::unique_ptr<juce::ParameterAttachment> rateHzAttachment;
    std::unique_ptr<juce::ParameterAttachment> shapeAttachment;
    ChoiceStrip rateChoice;
    ChoiceStrip divisionChoice;
    ChoiceStrip shapeChoice;
    GlassButton retriggerButton;
    std::array<Destination, numDestinations> destinations;
    juce::Rectangle<int> waveBounds;
    float lastPhase = 0.0f;
    float previousPhase = 0.0f;   // where the marker stood before the last tick moved it
    bool free = false;

    // The stroked preview of one shape in the current bounds: it changes only with them, while
    // the phase dot moves at 30 Hz.
    juce::Path waveOutline;
    int waveOutlineShape = -1;
    juce::Rectangle<int> waveOutlineBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPanel)
};

} // namespace brulator::ui
