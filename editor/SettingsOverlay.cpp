#include "editor/SettingsOverlay.h"

namespace brulator::ui
{

SettingsOverlay::SettingsOverlay (UIContext& contextToUse)
    : context (contextToUse)
{
    setWantsKeyboardFocus (true);
    setVisible (false);
}

SettingsOverlay::~SettingsOverlay() = default;

void SettingsOverlay::paint (juce::Graphics&) {}

void SettingsOverlay::resized() {}

} // namespace brulator::ui
