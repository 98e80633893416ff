#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace brulator
{

/** Tells the host every parameter's value again, from the first block after a request.

    A host's view can fall behind the plug-in's values: a VST3 wrapper holds values set off its
    message thread for the next block's output, and a restore after that (Ardour re-selects a
    session's program before loading its state) would otherwise see that output carry the
    program's values over the restored ones. An LV2 host learns values only from the patch:Set
    messages of a block. Told from inside the block, each wrapper passes every value on at the
    end of that same block, after the host's own changes for it.

    The framework's way of telling the host (the parameters' and the processor's listener
    lists) takes locks, so the processor mirrors its listeners here in a fixed table that the
    audio thread reads without one. Only these listeners, the wrappers', are told: nothing of
    the plug-in itself needs to hear values that did not change.
*/
class ParameterAnnouncer
{
public:
    /** Listeners beyond this many are not told again; a processor has one or two. */
    static constexpr int capacity = 8;

    /** Mirrors a listener the processor gained. Message thread or the host's. */
    void add (juce::AudioProcessorListener* listener) noexcept;

    /** Forgets a listener; the caller makes sure that no block runs meanwhile. */
    void remove (juce::AudioProcessorListener* listener) noexcept;

    /** Has the next block tell every value. Any thread. */
    void request() noexcept { requested.store (true, std::memory_order_release); }

    /** Audio thread, inside a block: when a request is pending, tells every listener every
        parameter's current value. Neither locks nor allocates. */
    void announceIfRequested (juce::AudioProcessor& processor) noexcept;

private:
    std::array<std::atomic<juce::AudioProcessorListener*>, capacity> listeners {};
    std::atomic<bool> requested { false };
};

} // namespace brulator
