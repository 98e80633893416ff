// The built VST3 through JUCE's own VST3 hosting, as a host runs it: the wrapper's and the
// host's work per block come on top of the processor's.
//
//   hostedSmallBlocks   the default patch at 4x in 32-sample blocks (prepared for 32),
//                       interleaved with the same in 512-sample blocks (prepared for 512), each in
//                       an instance of its own: "small_over_large" is the per-sample cost of the
//                       small blocks over that of the large ones, on wall time and on the
//                       thread's CPU time ("cpu_small_over_large").
//
//     build/bench/brulator_host_bench_artefacts/Release/brulator_host_bench --benchmark_repetitions=15
//                                                           --benchmark_report_aggregates_only=true
//
// Another build of the plug-in can be measured the same way: --vst3=<path to its .vst3 bundle>.

#include <juce_audio_processors/juce_audio_processors.h>

#include "InterleavedBlocks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int smallBlockSize = 32;

    juce::File bundle = juce::File (BRULATOR_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

    std::unique_ptr<juce::AudioPluginInstance> load (int preparedBlock)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, preparedBlock, error);

        if (instance == nullptr)
            return {};

        instance->setPlayConfigDetails (2, 2, sampleRate, preparedBlock);
        instance->prepareToPlay (sampleRate, preparedBlock);
        return instance;
    }

    void hostedSmallBlocks (benchmark::State& state)
    {
        auto small = load (smallBlockSize);
        auto large = load (blockSize);

        if (small == nullptr || large == nullptr)
        {
            state.SkipWithError (("cannot load " + bundle.getFullPathName()).toStdString().c_str());
            return;
        }

        const auto noise = brulator::bench::stereoNoise (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize), piece (2, smallBlockSize);
        juce::MidiBuffer midi;

        // Each call gets a buffer of its own block length, as a host hands them over.
        const auto runSmall = [&]
        {
            for (int start = 0; start < blockSize; start += smallBlockSize)
            {
                for (int ch = 0; ch < 2; ++ch)
                    piece.copyFrom (ch, 0, noise, ch, start, smallBlockSize);

                small->processBlock (piece, midi);
                benchmark::DoNotOptimize (piece.getReadPointer (0));
            }
        };

        const auto runLarge = [&]
        {
            buffer.makeCopyOf (noise, true);
            large->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        };

        brulator::bench::timeInterleaved (state, blockSize, runSmall, runLarge);

        small->releaseResources();
        large->releaseResources();
    }
} // namespace

BENCHMARK (hostedSmallBlocks)->UseManualTime()->Unit (benchmark::kMicrosecond);

namespace
{
    /** The console's table, then the ratio next to its target (the median when repetitions
        run, otherwise the single run). */
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
                if ((run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                    || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                    kept = run;
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();

            const auto wall = counter ("small_over_large"), cpu = counter ("cpu_small_over_large");
            std::printf ("\n%-26s %10s %10s %8s %8s %8s\n", "hosted VST3", "32 ns", "512 ns", "wall", "cpu", "target");
            std::printf ("%-26s %10.2f %10.2f %8.3f %8.3f %8.2f %s\n", "4x 32 / 512 blocks", counter ("small_ns"),
                         counter ("large_ns"), wall, cpu, 1.15, wall <= 1.15 ? "met" : "MISSED");
            std::fflush (stdout);
        }

    private:
        double counter (const char* name) const
        {
            const auto found = kept.counters.find (name);
            return found != kept.counters.end() ? found->second.value : 0.0;
        }

        Run kept;
    };
} // namespace

int main (int argc, char** argv)
{
    // The plug-in writes nothing into the real home folder and reaches no network.
    const auto home = juce::File::createTempFile ("brulator-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);

        if (argument.rfind ("--vst3=", 0) == 0)
        {
            bundle = juce::File (juce::String (argument.substr (7)));

            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];

            --argc;
            break;
        }
    }

    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
        {
            result = 1;
        }
        else
        {
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks (&reporter);
        }

        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return result;
}
