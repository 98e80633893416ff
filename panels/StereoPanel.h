#pragma once

#include "core/VisualState.h"
#include "ui/AnimatedComponent.h"
#include "ui/BrulatorKnob.h"
#include "ui/Tween.h"
#include "ui/UIContext.h"

#include <memory>
#include <vector>

namespace brulator::ui
{

/** The content of the STEREO panel: width and bass mono with their readouts, and a meter of
    the output's stereo correlation as a bar growing from the centre, dimmed while the processor
    has too little signal for a valid correlation.

    Message thread only.
*/
class StereoPanel : public AnimatedComponent
{
public:
    StereoPanel (UIContext& context, const VisualState& visualState);
    ~StereoPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool animationTick (double dt) override;

    /** The meter and the scale below it: both fade with the validity. */
    juce::Rectangle<int> animationRegion() override;

    /** While the validity stands still, a moved correlation changes only the bar: the span it
        covered before and covers now. */
    bool animationRegions (juce::RectangleList<int>& regions) override;

    /** The readouts of a width in % and a bass mono corner in Hz, and whether each is active. */
    static juce::String bassMonoText (float hz, const juce::RangedAudioParameter& parameter);
    static bool isWidthActive (float percent) noexcept { return std::abs (percent - 100.0f) > 0.5f; }
    static bool isBassMonoActive (float hz) noexcept { return hz >= 20.0f; }

    /** The correlation and validity shown now (they ease toward the visual state). */
    float getShownCorrelation() const noexcept { return shownCorrelation.current; }
    float getShownValidity() const noexcept { return shownValidity.current; }

    BrulatorKnob& getWidthKnob() noexcept { return widthKnob; }
    BrulatorKnob& getBassMonoKnob() noexcept { return bassMonoKnob; }

private:
    // What one paint of the meter shows, read once.
    struct MeterFrame
    {
        float correlation = 1.0f;
        float validity = 0.0f;
        float centreX = 0.0f;
        float halfLength = 0.0f;
    };

    MeterFrame meterFrame (float correlation) const;

    // The bar's extent along the meter for a correlation.
    juce::Range<float> barSpan (float correlation) const;
    void paintCaptions (juce::Graphics&) const;
    void paintReadouts (juce::Graphics&) const;
    void paintMeter (juce::Graphics&, const MeterFrame&) const;
    void paintCentreMark (juce::Graphics&, const MeterFrame&) const;
    void paintScale (juce::Graphics&, const MeterFrame&) const;

    UIContext* context;
    const VisualState* visualState;
    BrulatorKnob widthKnob;
    BrulatorKnob bassMonoKnob;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    Tween shownCorrelation;
    Tween shownValidity;
    float correlationBefore = 1.0f;   // shown before the last tick
    bool onlyBarMoved = false;        // the last tick moved the correlation alone

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoPanel)
};

} // namespace brulator::ui
