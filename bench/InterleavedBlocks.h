#pragma once

#include "StereoNoise.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace brulator::bench
{
    /** Times the same audio in short and long blocks one after the other, so that whatever
        else the machine does weighs on both alike. Each iteration is the short run's wall time;
        the counters give ns per sample of each, their ratio on the wall clock and on the
        thread's CPU time. */
    template <typename RunSmall, typename RunLarge>
    void timeInterleaved (benchmark::State& state, int samplesPerRun, RunSmall&& runSmall, RunLarge&& runLarge)
    {
        using Clock = std::chrono::steady_clock;

        const auto threadSeconds = []
        {
            timespec now {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
            return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
        };

        const auto timed = [&] (auto& run, double& wall, double& cpu)
        {
            const auto cpuBegin = threadSeconds();
            const auto begin = Clock::now();
            run();
            const auto seconds = std::chrono::duration<double> (Clock::now() - begin).count();
            wall += seconds;
            cpu += threadSeconds() - cpuBegin;
            return seconds;
        };

        for (int i = 0; i < 100; ++i)
        {
            runSmall();
            runLarge();
        }

        double smallSeconds = 0.0, largeSeconds = 0.0, smallCpu = 0.0, largeCpu = 0.0;

        for (auto _ : state)
        {
            const auto smallTime = timed (runSmall, smallSeconds, smallCpu);
            timed (runLarge, largeSeconds, largeCpu);
            state.SetIterationTime (smallTime);
        }

        const auto samples = (double) state.iterations() * samplesPerRun;
        state.counters["small_ns"] = 1.0e9 * smallSeconds / samples;
        state.counters["large_ns"] = 1.0e9 * largeSeconds / samples;
        state.counters["small_over_large"] = smallSeconds / largeSeconds;
        state.counters["cpu_small_over_large"] = smallCpu / largeCpu;
    }
} // namespace brulator::bench
