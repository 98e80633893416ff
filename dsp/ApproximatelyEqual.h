#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace brulator
{

/** True when a and b differ by no more than rounding: by at most the smallest normal value, or
    by at most one epsilon relative to the larger magnitude. Values that are not finite compare
    exactly.

    JUCE 7's approximatelyEqual scales its tolerance by the larger signed value, so it fails for
    negative numbers; this project compares through this helper instead.
*/
template <typename Type>
inline bool approximatelyEqual (Type a, Type b) noexcept
{
    // Equal, the common case, needs no tolerance.
    if (a == b)
        return true;

    if (! (std::isfinite (a) && std::isfinite (b)))
        return false;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<Type>::min()
        || difference <= std::numeric_limits<Type>::epsilon() * std::max (std::abs (a), std::abs (b));
}

} // namespace brulator
