#pragma once

#include "ui/ChoiceStrip.h"
#include "ui/GlassButton.h"
#include "ui/GlassPanel.h"
#include "ui/UIContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brulator::ui
{

/** The layer over the whole canvas that the header's settings button opens: a dimmed canvas
    with a centred card holding the oversampling quality and CLOSE, and a credit line below.

    Hidden until the owner shows it; CLOSE, a press outside the card or Escape hide it again.
    It is no real modal window: host and audio keep running, and only its own bounds keep
    clicks from the controls beneath. Keys other than Escape travel on to the editor.

    Message thread only.
*/
class SettingsOverlay : public juce::Component
{
public:
    explicit SettingsOverlay (UIContext& context);
    ~SettingsOverlay() override;

    /** The quality strip's parameter-table row ("oversample"). */
    static constexpr int qualityRow = 36;

    GlassPanel& getCard() noexcept { return card; }
    ChoiceStrip& getQualityStrip() noexcept { return qualityStrip; }
    GlassButton& getCloseButton() noexcept { return closeButton; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    /** How far the card sits from where the layout constants put it. */
    juce::Point<int> cardOffset() const;

    GlassPanel card;
    ChoiceStrip qualityStrip;
    GlassButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};

} // namespace brulator::ui
