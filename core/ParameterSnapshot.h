#pragma once

#include "core/ParameterManager.h"

#include <array>
#include <cmath>

namespace brulator
{

/** Every parameter's plain value, read once at the start of a block so that the whole block
    works with one consistent set. */
struct ParameterSnapshot
{
    explicit ParameterSnapshot (const ParameterManager& manager) noexcept
    {
        // A host can hand a parameter NaN; once inside a ramp or a filter it would stay there
        // for good, so such a value reads as the parameter's default.
        for (int row = 0; row < params::numParams; ++row)
        {
            const auto value = manager.get (row);
            values[(size_t) row] = std::isnan (value) ? params::paramTable[(size_t) row].defaultValue : value;
        }
    }

    float get (int row) const noexcept { return values[(size_t) row]; }
    bool isOn (int row) const noexcept { return get (row) >= 0.5f; }
    int getInt (int row) const noexcept { return juce::roundToInt (get (row)); }

    std::array<float, params::numParams> values {};
};

} // namespace brulator
