#include "panels/AutoSnap.h"

#include <cmath>

namespace brulator::ui
{

bool AutoSnap::noteDetected (float modeValue, int note) noexcept
{
    // Held near the choices first: far-off values still round to "any other value".
    const auto mode = std::isfinite (modeValue) ? (int) std::lround (std::fmin (std::fmax (modeValue, -1.0f), 3.0f))
                                                : (int) off;

    if (mode == off)
    {
        lastSnapNote = -1;
        snapped = false;
        return false;
    }

    if (mode == snap && snapped)
        return false;

    // Follow, Snap before its first placement, and any other value.
    if (note == lastSnapNote)
        return false;

    lastSnapNote = note;
    snapped = true;
    return true;
}

} // namespace brulator::ui
