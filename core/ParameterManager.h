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
    ParameterManager() = default;
    ~ParameterManager();

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** Caches the state's rows, and listens to all of them for takeChange. */
    void setUp (juce::AudioProcessorValueTreeState& state);

    /** Whether any row's value has changed since the last call (true before the first): the
        block chain takes a new snapshot only then. The flag is raised after the value is
        stored, on whatever thread stored it, and taken here with acquire ordering, so a
        snapshot that follows sees every value that raised it. Any thread; lock-free. */
    bool takeChange() const noexcept { return changes.raised.exchange (false, std::memory_order_acquire); }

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

private:
    struct ChangeFlag : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { raised.store (true, std::memory_order_release); }
        mutable std::atomic<bool> raised { true };
    };

    ChangeFlag changes;

    JUCE_DECLARE_NON_COPYABLE (ParameterManager)
};

} // namespace brulator
