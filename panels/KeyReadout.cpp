#include "panels/KeyReadout.h"

namespace brulator::ui
{

KeyReadout::KeyReadout (UIContext& contextToUse)
    : context (&contextToUse)
{
    setWantsKeyboardFocus (true);
}

KeyReadout::~KeyReadout() = default;

void KeyReadout::paint (juce::Graphics&) {}

} // namespace brulator::ui
