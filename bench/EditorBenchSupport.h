#pragma once

// What the headless and the windowed editor benchmarks share: the scale argument and the heap
// they measure.

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace brulator::bench
{
    /** The editor scale a benchmark's first argument gives, in percent. */
    inline float scaleOf (const benchmark::State& state) { return (float) state.range (0) / 100.0f; }

    /** The exact scales, and the in-between ones a drag of the corner leaves. */
    inline void idleScales (benchmark::internal::Benchmark* b)
    {
        b->ArgName ("scale");

        for (const auto scale : { 75, 99, 100, 137, 150, 199, 200 })
            b->Arg (scale);
    }

    /** What the process holds from malloc now, in bytes. */
    inline double heapBytes()
    {
        const auto info = mallinfo2();
        return (double) info.uordblks + (double) info.hblkhd;
    }
} // namespace brulator::bench
