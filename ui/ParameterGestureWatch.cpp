#include "ui/ParameterGestureWatch.h"

namespace brulator::ui
{

ParameterGestureWatch::ParameterGestureWatch (juce::AudioProcessorParameter* parameterToWatch)
    : parameter (parameterToWatch)
{
    if (parameter != nullptr)
        parameter->addListener (this);
}

ParameterGestureWatch::~ParameterGestureWatch()
{
    if (parameter != nullptr)
        parameter->removeListener (this);
}

void ParameterGestureWatch::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (gestureIsStarting)
    {
        openGestures.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // An end without a begin (one opened before the watch began) never counts below zero.
    auto open = openGestures.load (std::memory_order_relaxed);

    while (open > 0 && ! openGestures.compare_exchange_weak (open, open - 1, std::memory_order_relaxed)) {}
}

} // namespace brulator::ui
