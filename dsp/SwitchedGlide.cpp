#include "dsp/SwitchedGlide.h"

#include <cmath>

namespace brulator::dsp
{

void SwitchedGlide::follow (float frequencyHz, bool fresh) noexcept
{
    const auto on = frequencyHz >= 20.0f;
    const auto wasOff = isOff();

    presence.setTargetValue (on ? 1.0f : 0.0f);

    if (fresh || (on && wasOff))
    {
        // Nothing to move from: it starts at its frequency.
        glide.setCurrentAndTargetValue (frequencyHz);

        if (fresh)
            presence.setCurrentAndTargetValue (presence.getTargetValue());
    }
    else if (on)
    {
        // Off, it fades out at the frequency it had.
        if (std::abs (frequencyHz - glide.getTargetValue()) <= 0.01f * glide.getTargetValue() && ! glide.isSmoothing())
            glide.setCurrentAndTargetValue (frequencyHz);
        else
            glide.setTargetValue (frequencyHz);
    }
}

} // namespace brulator::dsp
