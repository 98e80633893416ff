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

    /** Set by the editor while its window is being resized, until the size stands still: kept
        pixels are then stretched to the new size instead of being made again for each size,
        and made afresh when the editor repaints at the settled size. Null: never resizing. */
    const bool* resizing = nullptr;

    bool isResizing() const noexcept { return resizing != nullptr && *resizing; }
};

} // namespace brulator::ui
