#pragma once

#include "core/VisualState.h"
#include "ui/AnimatedComponent.h"
#include "ui/BrulatorKnob.h"
#include "ui/GlassButton.h"
#include "ui/UIContext.h"

#include <memory>
#include <vector>

namespace brulator::ui
{

/** The content of the OUTPUT panel: auto gain with the correction it applies now, the output
    trim, and the snap compressor's gain reduction on ten lamps with a held peak.

    Message thread only.
*/
class FooterBar : public AnimatedComponent
{
public:
    FooterBar (UIContext& context, const VisualState& visualState);
    ~FooterBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Moves the meter and its peak; true when a lamp changed. Repaints the correction readout
        on its own when its text changed. */
    bool animationTick (double dt) override;

    /** The lamps. */
    juce::Rectangle<int> animationRegion() override;

    /** The correction readout of an auto gain in dB: "+3.2 dB", "-1.5 dB"; "--" while off. */
    static juce::String correctionText (bool autoGainOn, float correctionDb);

    /** The lamp count, and the threshold (fraction of the 24 dB scale) of lamp i, left to right:
        the rightmost lights first. */
    static constexpr int numLamps = 10;
    static constexpr float lampThreshold (int i) noexcept { return (float) (numLamps - i) / (float) numLamps; }

    /** How a lamp shows: off, lit, or holding the peak. */
    enum class Lamp { off, lit, peak };
    Lamp lampState (int i) const noexcept;

    float getMeterLevel() const noexcept { return meterLevel; }
    float getMeterPeak() const noexcept { return meterPeak; }
    const juce::String& getShownCorrection() const noexcept { return shownCorrection; }

    GlassButton& getAutoGainSwitch() noexcept { return autoGainSwitch; }
    BrulatorKnob& getOutputKnob() noexcept { return outputKnob; }

    /** Where the correction text is drawn, in panel coordinates. */
    static juce::Rectangle<int> correctionBox();

private:
    bool autoGainOn() const noexcept { return autoGainSwitch.isActive(); }
    int lampPattern() const noexcept;

    /** Takes the correction from the visual state; true when its text changed. */
    bool updateCorrection();

    void paintCaptions (juce::Graphics&) const;
    void paintReadouts (juce::Graphics&) const;
    void paintLamps (juce::Graphics&) const;
    void paintScale (juce::Graphics&) const;

    UIContext* context;
    const VisualState* visualState;
    GlassButton autoGainSwitch;
    BrulatorKnob outputKnob;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    float meterLevel = 0.0f;
    float meterPeak = 0.0f;
    double peakHoldLeft = 0.0;
    juce::String shownCorrection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};

} // namespace brulator::ui
