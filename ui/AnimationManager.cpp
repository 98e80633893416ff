/*
 * Drives all registered listeners from one timer: each callback measures the time since the last
 * one, hands it out capped, and repaints the areas of listeners that report a change. The
 * constructor starts the clock, and the destructor stops it before emptying the list. Listeners
 * are plain pointers that the manager doesn't own, so each must be removed before it dies.
 */
#include "ui/AnimationManager.h"

#include <algorithm>

namespace brulator::ui
{

AnimationManager::AnimationManager (TickSource tickSource)
    : ticks (std::move (tickSource))
{
    if (ticks == nullptr)
        ticks = &juce::Time::getHighResolutionTicks;

    lastTicks = ticks();
    setFrameRate (60);
}

AnimationManager::~AnimationManager()
{
    stopTimer();
    listeners.clear();
}

void AnimationManager::setFrameRate (int hz)
{
    if (hz <= 0 || (isTimerRunning() && frameRate == hz))
        return;

    frameRate = hz;
    // Whole milliseconds: 60 Hz becomes 16 ms, slightly faster than asked. Animations keep their
    // speed because timerCallback measures the real step.
    startTimer (1000 / hz);
}

void AnimationManager::addListener (Listener* listener)
{
    if (listener != nullptr && ! isRegistered (listener))
        listeners.push_back (listener);
}

bool AnimationManager::isRegistered (const Listener* listener) const
{
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

void AnimationManager::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void AnimationManager::timerCallback()
{
    const auto now = ticks();
    const auto elapsed = (double) (now - lastTicks) / (double) juce::Time::getHighResolutionTicksPerSecond();
    lastTicks = now;
    const auto dt = juce::jlimit (0.0, maxStepSeconds, elapsed);

    if (listeners.empty())
        return;

    // A tick may destroy other listeners (closing a popup, say), so walk a copy and skip
    // whoever has left the live list in the meantime.
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
    {
        // The pointer is looked up before it is used, so a listener destroyed earlier in this
        // frame is never called.
        if (! isRegistered (listener) || ! listener->animationTick (dt))
            continue;

        auto* target = listener->animationTarget();

        if (target == nullptr)
            continue;

        regions.clear();

        // True with no rectangles added repaints nothing, whereas an empty animationRegion
        // repaints the whole target.
        if (listener->animationRegions (regions))
        {
            for (const auto& area : regions)
            {
                const auto visible = area.getIntersection (target->getLocalBounds());

                if (! visible.isEmpty())
                    target->repaint (visible);
            }

            continue;
        }

        const auto region = listener->animationRegion();

        if (region.getWidth() < 1 || region.getHeight() < 1)
        {
            target->repaint();
            continue;
        }

        const auto visible = region.getIntersection (target->getLocalBounds());

        if (visible.getWidth() > 0 && visible.getHeight() > 0)
            target->repaint (visible);
    }
}

} // namespace brulator::ui
