// The processor on stereo noise at 48 kHz, and the floor it is measured against.
//
//   processBlock   the chain in 512-sample blocks, per quality (0 = 2x, 1 = 4x, 2 = 8x), with
//                  three patches: the default (0), brule at 100 % (1), and brule at 100 % with
//                  pitch, scatter, width, bass mono and all four LFO destinations on (2). In the
//                  same loop, block for block, the bare oversampler that the chain cannot avoid
//                  (the same filters, quality and integer latency, up then down, stereo) runs on
//                  the same noise: "os_us" is its time per block and "ratio" chain ÷ oversampler.
//                  Taken side by side, the ratio stays meaningful on a shared, noisy machine
//                  where an absolute time does not. "core%" is the share of one core that
//                  real-time processing takes, "x_realtime" how many times faster than real
//                  time the chain runs.
//   oversampler    the bare oversampler alone, per quality.
//   smallBlocks    the default patch at 4x in 32-sample blocks (prepared for 32), interleaved
//                  with the same in 512-sample blocks: "small_over_large" is the per-sample cost
//                  of the small blocks over that of the large ones, which shows the fixed cost of
//                  a block.
//
// After the runs a summary lists each ratio with its target (medians when repetitions run):
//
//     build/bench/brulator_bench --benchmark_filter='processBlock|oversampler|smallBlocks'
//                                --benchmark_repetitions=15 --benchmark_report_aggregates_only=true

#include "BenchProcessors.h"
#include "InterleavedBlocks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int smallBlockSize = 32;

    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point begin)
    {
        return std::chrono::duration<double> (Clock::now() - begin).count();
    }

    /** The framework's oversampler of a quality, which the chain's own reproduces bit for bit:
        the reference the chain's cost is measured against. */
    std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int quality)
    {
        auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            2, (size_t) quality + 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        oversampler->initProcessing ((size_t) blockSize);
        oversampler->reset();
        return oversampler;
    }

    /** Up and down through the oversampler, in place. */
    void runOversampler (juce::dsp::Oversampling<float>& oversampler, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    void processBlock (benchmark::State& state)
    {
        const auto quality = (int) state.range (0);
        const auto patch = (int) state.range (1);

        auto processor = brulator::bench::makeProcessor (quality, patch, blockSize);
        auto oversampler = makeOversampler (quality);
        const auto noise = brulator::bench::stereoNoise (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize), bare (2, blockSize);
        juce::MidiBuffer midi;

        // Past the ramps that follow prepare, so every quality is timed in its settled state.
        for (int i = 0; i < 100; ++i)
        {
            buffer.makeCopyOf (noise, true);
            processor->processBlock (buffer, midi);
            bare.makeCopyOf (noise, true);
            runOversampler (*oversampler, bare);
        }

        double chainSeconds = 0.0, oversamplerSeconds = 0.0;

        for (auto _ : state)
        {
            buffer.makeCopyOf (noise, true);
            auto begin = Clock::now();
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            const auto chain = secondsSince (begin);

            bare.makeCopyOf (noise, true);
            begin = Clock::now();
            {
                const juce::ScopedNoDenormals noDenormals; // as the chain runs it
                runOversampler (*oversampler, bare);
            }
            oversamplerSeconds += secondsSince (begin);

            chainSeconds += chain;
            state.SetIterationTime (chain);
        }

        const auto blocks = (double) state.iterations();
        const auto audioSeconds = blocks * blockSize / sampleRate;
        state.counters["core%"] = 100.0 * chainSeconds / audioSeconds;
        state.counters["x_realtime"] = audioSeconds / chainSeconds;
        state.counters["os_us"] = 1.0e6 * oversamplerSeconds / blocks;
        state.counters["ratio"] = chainSeconds / oversamplerSeconds;
    }

    void oversampler (benchmark::State& state)
    {
        auto bareOversampler = makeOversampler ((int) state.range (0));
        const auto noise = brulator::bench::stereoNoise (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        const juce::ScopedNoDenormals noDenormals;
        const auto begin = Clock::now();

        for (auto _ : state)
        {
            buffer.makeCopyOf (noise, true);
            runOversampler (*bareOversampler, buffer);
        }

        const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        state.counters["core%"] = 100.0 * secondsSince (begin) / audioSeconds;
    }

    void smallBlocks (benchmark::State& state)
    {
        auto small = brulator::bench::makeProcessor (1, 0, smallBlockSize);
        auto large = brulator::bench::makeProcessor (1, 0, blockSize);
        const auto noise = brulator::bench::stereoNoise (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        const auto runSmall = [&]
        {
            buffer.makeCopyOf (noise, true);

            for (int start = 0; start < blockSize; start += smallBlockSize)
            {
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, smallBlockSize);
                small->processBlock (view, midi);
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        };

        const auto runLarge = [&]
        {
            buffer.makeCopyOf (noise, true);
            large->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        };

        brulator::bench::timeInterleaved (state, blockSize, runSmall, runLarge);
    }

    void qualitiesAndPatches (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "quality", "patch" });

        for (int quality = 0; quality < 3; ++quality)
            for (int patch = 0; patch < 3; ++patch)
                b->Args ({ quality, patch });
    }

    //==============================================================================
    /** The console's table, then the ratios next to their targets. With repetitions it takes
        the medians; otherwise the single run. */
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                const auto single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
                const auto median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

                if (single || median)
                    kept[run.run_name.function_name + "/" + run.run_name.args] = run;
            }
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();

            const char* const qualities[] { "2x", "4x", "8x" };
            const char* const patches[] { "default", "brule 100 %", "everything on" };
            const std::map<std::pair<int, int>, double> targets { { { 0, 0 }, 3.6 }, { { 1, 0 }, 2.4 },
                                                                  { { 2, 0 }, 1.9 }, { { 1, 2 }, 3.4 } };

            std::printf ("\n%-22s %12s %12s %8s %8s\n", "chain / oversampler", "chain us", "os us", "ratio", "target");

            for (int quality = 0; quality < 3; ++quality)
                for (int patch = 0; patch < 3; ++patch)
                {
                    const auto found = kept.find ("processBlock/quality:" + std::to_string (quality)
                                                  + "/patch:" + std::to_string (patch));

                    if (found == kept.end())
                        continue;

                    const auto& run = found->second;
                    const auto target = targets.find ({ quality, patch });
                    const auto ratio = counter (run, "ratio");
                    const auto name = std::string (qualities[quality]) + " " + patches[patch];

                    std::printf ("%-22s %12.2f %12.2f %8.2f", name.c_str(), run.GetAdjustedRealTime(),
                                 counter (run, "os_us"), ratio);

                    if (target != targets.end())
                        std::printf (" %8.2f %s", target->second, ratio <= target->second ? "met" : "MISSED");

                    std::printf ("\n");
                }

            const auto small = kept.find ("smallBlocks/");

            if (small != kept.end())
            {
                const auto ratio = counter (small->second, "small_over_large");
                std::printf ("%-22s %12.2f %12.2f %8.2f %8.2f %s   (ns per sample: 32, 512)\n", "4x 32 / 512 blocks",
                             counter (small->second, "small_ns"), counter (small->second, "large_ns"), ratio, 1.15,
                             ratio <= 1.15 ? "met" : "MISSED");
            }

            std::fflush (stdout);
        }

    private:
        static double counter (const Run& run, const char* name)
        {
            const auto found = run.counters.find (name);
            return found != run.counters.end() ? found->second.value : 0.0;
        }

        std::map<std::string, Run> kept;
    };
} // namespace

BENCHMARK (processBlock)->Apply (qualitiesAndPatches)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (oversampler)->ArgName ("quality")->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
BENCHMARK (smallBlocks)->UseManualTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    setenv ("BRULATOR_UPDATE_HOST", "", 1);
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
