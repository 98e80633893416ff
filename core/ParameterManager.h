#pragma once

#include "core/ParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace brulator
{

/** Per-row cache of the parameter state's live values and ranges.

    Filled once by the processor after its parameter state exists; the pointers stay valid for
    the processor's life because the parameter state is never rebuilt. Writes never go through
    here: controls, presets and the host set parameters through the parameter objects.
*/
struct ParameterManager
{
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    void setUp (juce::AudioProcessorValueTreeState& state);

    /** Plain value of a row, one relaxed load; 0 for a row the state does not know. */
    float get (int row) const noexcept
    {
        const auto* value = raw[(size_t) row];
        return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    }

    bool getBool (int row) const noexcept { return get (row) >= 0.5f; }
    int getInt (int row) const noexcept { return juce::roundToInt (get (row)); }

    juce::AudioProcessorValueTreeState* apvts = nullptr;
    std::array<const std::atomic<float>*, params::numParams> raw {};
    std::array<juce::NormalisableRange<float>, params::numParams> ranges {};
};

} // namespace brulator
