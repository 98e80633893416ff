#pragma once

#include <atomic>

namespace brulator
{

// Every field of the visual state once: type, name, and the value a panel sees before the first
// block. The record, its plain copy and the operations on them are all built from this list.
#define BRULATOR_VISUAL_STATE_FIELDS(field) \
    field (float, bruleAmount,      0.0f)    \
    field (float, boostFrequencyHz, 1000.0f) \
    field (float, boostGainDb,      0.0f)    \
    field (float, snapReductionDb,  0.0f)    \
    field (float, inputRms,         0.0f)    \
    field (float, outputRms,        0.0f)    \
    field (float, lfoPhase,         0.0f)    \
    field (float, lfoPan,           0.0f)    \
    field (float, autoGainDb,       0.0f)    \
    field (float, correlation,      1.0f)    \
    field (bool,  correlationValid, false)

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

    /** The same fields as plain values: what one block collects before it publishes them. */
    struct Values
    {
       #define BRULATOR_VISUAL_VALUE(type, name, initial) type name = initial;
        BRULATOR_VISUAL_STATE_FIELDS (BRULATOR_VISUAL_VALUE)
       #undef BRULATOR_VISUAL_VALUE
    };

   #define BRULATOR_VISUAL_FIELD(type, name, initial) Field<type> name { initial };
    BRULATOR_VISUAL_STATE_FIELDS (BRULATOR_VISUAL_FIELD)
   #undef BRULATOR_VISUAL_FIELD

    /** Writes every field, one at a time in field order. */
    void store (const Values& values) noexcept
    {
       #define BRULATOR_VISUAL_STORE(type, name, initial) name.store (values.name);
        BRULATOR_VISUAL_STATE_FIELDS (BRULATOR_VISUAL_STORE)
       #undef BRULATOR_VISUAL_STORE
    }

    /** Reads every field, one at a time. */
    Values load() const noexcept
    {
        Values values;
       #define BRULATOR_VISUAL_LOAD(type, name, initial) values.name = name.load();
        BRULATOR_VISUAL_STATE_FIELDS (BRULATOR_VISUAL_LOAD)
       #undef BRULATOR_VISUAL_LOAD
        return values;
    }

    /** Back to the values a panel sees before the first block. */
    void reset() noexcept { store (Values {}); }
};

} // namespace brulator
