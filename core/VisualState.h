#pragma once

#include <atomic>

namespace brulator
{

/** What the audio thread tells the panels about the last block.

    Each field is written and read whole with relaxed atomics; there is no ordering between
    fields, so a reader may see fields of two different blocks side by side.
*/
struct VisualState
{
    template <typename T>
    struct Field
    {
        Field (T initial = T {}) noexcept : value (initial) {}

        T load() const noexcept { return value.load (std::memory_order_relaxed); }
        void store (T v) noexcept { value.store (v, std::memory_order_relaxed); }

        std::atomic<T> value;
    };

    Field<float> bruleAmount;
    Field<float> boostFrequencyHz { 1000.0f };
    Field<float> boostGainDb;
    Field<float> snapReductionDb;
    Field<float> inputRms;
    Field<float> outputRms;
    Field<float> lfoPhase;
    Field<float> lfoPan;
    Field<float> autoGainDb;
    Field<float> correlation { 1.0f };
    Field<bool> correlationValid { false };

    /** Back to the values a panel sees before the first block. */
    void reset() noexcept
    {
        bruleAmount.store (0.0f);
        boostFrequencyHz.store (1000.0f);
        boostGainDb.store (0.0f);
        snapReductionDb.store (0.0f);
        inputRms.store (0.0f);
        outputRms.store (0.0f);
        lfoPhase.store (0.0f);
        lfoPan.store (0.0f);
        autoGainDb.store (0.0f);
        correlation.store (1.0f);
        correlationValid.store (false);
    }
};

} // namespace brulator
