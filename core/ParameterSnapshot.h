#pragma once

#include "core/ParameterManager.h"

#include <array>

namespace brulator
{

/** Every parameter's plain value, read once at the start of a block so that the whole block
    works with one consistent set. */
struct ParameterSnapshot
{
    explicit ParameterSnapshot (const ParameterManager& manager) noexcept
    {
        for (int row = 0; row < params::numParams; ++row)
            values[(size_t) row] = manager.get (row);
    }

    float get (int row) const noexcept { return values[(size_t) row]; }
    bool isOn (int row) const noexcept { return get (row) >= 0.5f; }
    int getInt (int row) const noexcept { return juce::roundToInt (get (row)); }

    std::array<float, params::numParams> values {};
};

} // namespace brulator
