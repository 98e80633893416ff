/*
 * Covers its parent with a dimmed backdrop and a centred card holding the quality strip and a
 * close button. It starts hidden; the close button, a press outside the card and plain Escape each
 * hide it again, without destroying it. Layout constants share one coordinate space, which
 * resized() and the painting code convert to wherever the card actually sits.
 */
#include "editor/SettingsOverlay.h"

#include "ui/Layout.h"
#include "ui/ThemeManager.h"
#include "ui/TrackedText.h"

namespace brulator::ui
{

namespace
{
    namespace settings = layout::settings;

    const juce::Point<int> cardOrigin = settings::card.getPosition();
} // namespace

SettingsOverlay::SettingsOverlay (UIContext& context)
    : card (context.animationManager),
      qualityStrip (context, qualityRow, ChoiceStrip::Style::Segmented),
      closeButton (context.animationManager)
{
    // Without keyboard focus, Escape would not reach keyPressed().
    setWantsKeyboardFocus (true);
    setVisible (false);

    addAndMakeVisible (card);
    card.setTitle ("SETTINGS");
    card.hoverEnabled = false;

    card.addAndMakeVisible (qualityStrip);
    card.addAndMakeVisible (closeButton);

    qualityStrip.setTooltip ("Oversampling factor. Higher is cleaner and costs more.");
    closeButton.setLabel ("CLOSE");
    closeButton.showIndicator = false;
    closeButton.onClick = [this] { setVisible (false); };

    qualityStrip.setComponentID ("quality");
    closeButton.setComponentID ("close");
}

SettingsOverlay::~SettingsOverlay() = default;

// How far centring has moved the card from its layout position; added to a layout rectangle, it
// gives overlay coordinates.
juce::Point<int> SettingsOverlay::cardOffset() const
{
    return card.getPosition() - cardOrigin;
}

void SettingsOverlay::resized()
{
    const auto w = settings::card.getWidth();
    const auto h = settings::card.getHeight();
    card.setBounds (getWidth() / 2 - w / 2, getHeight() / 2 - h / 2, w, h);
    // The controls are the card's children, so subtracting the layout origin gives card-local
    // bounds that hold wherever the card is centred.
    qualityStrip.setBounds (settings::qualityControl - cardOrigin);
    closeButton.setBounds (settings::closeButton - cardOrigin);
}

void SettingsOverlay::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    const auto canvas = theme.color.canvas;
    // Scales the theme colour's own alpha: an opaque 255 becomes 183.6, rounded to 184, so the
    // view beneath stays faintly visible.
    g.fillAll (canvas.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) canvas.getAlpha() * 0.72f))));

    const auto c = card.getBounds();
    g.setColour (theme.color.textTertiary);
    drawTrackedText (g, "THE BRULATOR  ..  KELVARN", juce::Rectangle<int> (c.getX(), c.getBottom() + 12, c.getWidth(), 32).toFloat(),
                     TypeRole::micro, juce::Justification::centredTop);
}

// The label lies over the card, a child that paints after paint() and would cover it there.
void SettingsOverlay::paintOverChildren (juce::Graphics& g)
{
    g.setColour (ThemeManager::getInstance().color.textSecondary);
    drawTrackedText (g, "QUALITY", (settings::qualityLabel + cardOffset()).toFloat(), TypeRole::micro,
                     juce::Justification::centredLeft);
}

void SettingsOverlay::mouseDown (const juce::MouseEvent& e)
{
    // The card takes no clicks itself: a press on its empty area arrives here and is ignored.
    if (! card.getBounds().contains (e.getPosition()))
        setVisible (false);
}

bool SettingsOverlay::keyPressed (const juce::KeyPress& key)
{
    // Escape with a modifier held is left unconsumed, so it can pass on to the parent.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    setVisible (false);
    return true;
}

} // namespace brulator::ui
