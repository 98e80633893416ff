#pragma once

#include "dsp/ApproximatelyEqual.h"

#include <juce_core/juce_core.h>

namespace brulator::ui
{

/** Easing curves: progress 0..1 in, eased progress out. */
namespace ease
{
    inline float outQuart (float t) noexcept
    {
        const auto u = 1.0f - t;
        return 1.0f - u * u * u * u;
    }

    inline float outQuad (float t) noexcept
    {
        const auto u = 1.0f - t;
        return 1.0f - u * u;
    }
} // namespace ease

/** One eased animated number, advanced by the animation clock's ticks. Components may also set
    the fields directly, for example start = current = target with active false to jump.
*/
struct Tween
{
    using Easing = float (*) (float);

    /** Heads for newTarget from the value shown now. A tween already heading for (or resting
        on) that target keeps its running timing and curve. */
    void retarget (float newTarget, double newDuration, Easing newEase) noexcept
    {
        if (approximatelyEqual (target, newTarget) && elapsed != 0.0)
            return;

        start = current;
        target = newTarget;
        duration = juce::jmax (newDuration, 0.0001);
        ease = newEase != nullptr ? newEase : &ease::outQuart;
        elapsed = 0.0;
        active = ! approximatelyEqual (current, newTarget);
    }

    /** Moves on by dt seconds; true when the value shown changed. */
    bool advance (double dt) noexcept
    {
        if (! active)
            return false;

        const auto previous = current;
        elapsed += dt;
        const auto progress = juce::jlimit (0.0, 1.0, elapsed / duration);
        current = start + ease ((float) progress) * (target - start);

        if (progress >= 1.0)
        {
            current = target;
            active = false;
        }

        return ! approximatelyEqual (current, previous);
    }

    float start = 0.0f;
    float current = 0.0f;
    float target = 0.0f;
    double elapsed = 0.0;
    double duration = 0.22;
    Easing ease = &ease::outQuart;
    bool active = false;
};

} // namespace brulator::ui
