#pragma once

#include "core/PluginProcessor.h"
#include "ui/AnimationManager.h"

namespace brulator::ui
{

/** What every control and panel reaches the plug-in through. The editor fills one, after its
    animation clock exists and before any control, and keeps it for its whole life; controls
    hold a pointer to it and own nothing in it.
*/
struct UIContext
{
    BrulatorProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    const ParameterManager& parameterManager;
    AnimationManager& animationManager;
};

} // namespace brulator::ui
