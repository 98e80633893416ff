/*
 * Keeps listeners in atomic slots changed by compare-and-exchange, and walks them inside a block
 * once a request is pending.
 */
#include "core/ParameterAnnouncer.h"

namespace brulator
{

void ParameterAnnouncer::add (juce::AudioProcessorListener* listener) noexcept
{
    if (listener == nullptr)
        return;

    // A listener added twice keeps one slot, so it is not told twice.
    for (const auto& slot : listeners)
        if (slot.load (std::memory_order_relaxed) == listener)
            return;

    for (auto& slot : listeners)
    {
        // Set afresh for each slot, because a failed exchange overwrites it with the slot's
        // occupant.
        juce::AudioProcessorListener* empty = nullptr;

        if (slot.compare_exchange_strong (empty, listener, std::memory_order_release))
            return;
    }
}

void ParameterAnnouncer::remove (juce::AudioProcessorListener* listener) noexcept
{
    for (auto& slot : listeners)
    {
        auto* expected = listener;
        slot.compare_exchange_strong (expected, nullptr, std::memory_order_release);
    }
}

void ParameterAnnouncer::announceIfRequested (juce::AudioProcessor& processor) noexcept
{
    // The plain load spares ordinary blocks the exchange. The flag is cleared before the values
    // are read, so a request made meanwhile stays for the next block.
    if (! requested.load (std::memory_order_relaxed) || ! requested.exchange (false, std::memory_order_acquire))
        return;

    const auto& parameters = processor.getParameters();

    for (const auto& slot : listeners)
        if (auto* listener = slot.load (std::memory_order_acquire))
            for (auto* parameter : parameters)
                listener->audioProcessorParameterChanged (&processor, parameter->getParameterIndex(), parameter->getValue());
}

} // namespace brulator
