#pragma once

#include <cstdint>
#include <cstring>

namespace brulator::dsp
{

/** The last argument of a pure function of one float and what it gave, so that a per-block
    value whose input stands still is not worked out again. The argument is compared by its bits
    (−0 and +0 differ, a NaN never matches), so the result is always the function's own. */
template <typename Result>
class LastResult
{
public:
    template <typename Function>
    Result get (float argument, Function&& function) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &argument, sizeof (bits));

        if (! valid || bits != lastBits)
        {
            result = function (argument);
            lastBits = bits;
            valid = true;
        }

        return result;
    }

    void forget() noexcept { valid = false; }

private:
    Result result {};
    std::uint32_t lastBits = 0;
    bool valid = false;
};

} // namespace brulator::dsp
