#pragma once

#include "core/VisualState.h"
#include "ui/AnimatedComponent.h"
#include "ui/BrulatorKnob.h"
#include "ui/ChoiceStrip.h"
#include "ui/UIContext.h"

#include <memory>
#include <vector>

namespace brulator::ui
{

/** The content of the PITCH / TIME panel: pitch, stretch mode and blend of the pitch shifter,
    with the pitch and blend readouts. While the pitch sits at its centre (off) the stretch
    dropdown and the blend knob are dimmed, though they stay fully usable.

    Nothing here animates: the strip repaints when its parameters change. Message thread only.
*/
class ShapeStrip : public AnimatedComponent
{
public:
    /** The visual state is not read: nothing here follows the audio. */
    ShapeStrip (UIContext& context, const VisualState& visualState);
    ~ShapeStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool animationTick (double) override { return false; }

    /** The pitch readout of a transposition in semitones: "OFF" at the centre, the playback
        speed below -12 st ("25% SPD", "STOP"), otherwise "+7.0 st". */
    static juce::String pitchText (float semitones);

    /** Below this distance from 0 st the pitch counts as off. */
    static constexpr float offBelow = 0.01f;

    /** The alpha of the dropdown and the blend knob while the pitch is off. */
    static constexpr float dimmedAlpha = 0.72f;

    bool isPitchActive() const noexcept { return pitchActive; }

    BrulatorKnob& getPitchKnob() noexcept { return pitchKnob; }
    ChoiceStrip& getModeChoice() noexcept { return modeChoice; }
    BrulatorKnob& getBlendKnob() noexcept { return blendKnob; }

private:
    void pitchChanged (float semitones);
    void paintCaptions (juce::Graphics&) const;
    void paintReadouts (juce::Graphics&) const;

    UIContext* context;
    BrulatorKnob pitchKnob;
    ChoiceStrip modeChoice;
    BrulatorKnob blendKnob;
    std::unique_ptr<juce::ParameterAttachment> pitchAttachment;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    bool pitchActive = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeStrip)
};

} // namespace brulator::ui
