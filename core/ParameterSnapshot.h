#pragma once

#include "core/ParameterManager.h"

#include <array>

namespace brulator
{

/** Every parameter's plain value, read once at the start of a block so that the whole block
    works with one consistent set. */
struct ParameterSnapshot
{
    ParameterSnapshot() = default;

    explicit ParameterSnapshot (const ParameterManager& manager) noexcept
    {
        // A host can hand a parameter NaN; once inside a ramp or a filter it would stay there
        // for good, so such a value reads as the parameter's default. Chosen rather than
        // branched on, from contiguous defaults: under automation a snapshot is taken every
        // block.
        static constexpr auto defaults = []
        {
            std::array<float, params::numParams> table {};

            for (size_t row = 0; row < table.size(); ++row)
                table[row] = params::paramTable[row].defaultValue;

            return table;
        }();

        for (size_t row = 0; row < values.size(); ++row)
        {
            const auto value = manager.get ((int) row);
            values[row] = value == value ? value : defaults[row];
        }
    }

    float get (int row) const noexcept { return values[(size_t) row]; }
    bool isOn (int row) const noexcept { return get (row) >= 0.5f; }
    int getInt (int row) const noexcept { return juce::roundToInt (get (row)); }

    std::array<float, params::numParams> values {};
};

} // namespace brulator
