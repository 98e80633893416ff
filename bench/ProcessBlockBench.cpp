// processBlock on stereo noise at 48 kHz in 512-sample blocks, per quality, with three patches:
// the default (0), brule at 100 % (1), and brule at 100 % with pitch, scatter, width, bass mono
// and all four LFO destinations on (2). "core%" is the share of one core that real-time processing takes; "x_realtime"
// how many times faster than real time the chain runs.

#include "tools/render/OfflineRender.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <utility>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    void processBlock (benchmark::State& state)
    {
        const auto quality = (int) state.range (0);
        const auto patch = (int) state.range (1);

        brulator::BrulatorProcessor processor;
        brulator::render::setParameter (processor, "oversample", (float) quality);

        if (patch >= 1)
            brulator::render::setParameter (processor, "brule", 100.0f);

        if (patch >= 2)
            for (auto [id, value] : { std::pair { "pitch", -7.0f }, { "pitchMode", 2.0f }, { "pitchBlend", 100.0f },
                                      { "scatterOn", 1.0f }, { "scatterAmt", 70.0f }, { "width", 150.0f },
                                      { "bassMono", 120.0f }, { "lfoFreqOn", 1.0f }, { "lfoVolOn", 1.0f },
                                      { "lfoPanOn", 1.0f }, { "lfoBruleOn", 1.0f }, { "lfoRate", 7.0f } })
                brulator::render::setParameter (processor, id, value);

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::Random random (1);
        juce::AudioBuffer<float> noise (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // Past the ramps that follow prepare, so every quality is timed in its settled state.
        for (int i = 0; i < 100; ++i)
        {
            buffer.makeCopyOf (noise, true);
            processor.processBlock (buffer, midi);
        }

        const auto begin = std::chrono::steady_clock::now();

        for (auto _ : state)
        {
            buffer.makeCopyOf (noise, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        state.counters["core%"] = 100.0 * elapsed.count() / audioSeconds;
        state.counters["x_realtime"] = audioSeconds / elapsed.count();
    }

    void qualitiesAndPatches (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "quality", "patch" });

        for (int quality = 0; quality < 3; ++quality)
            for (int patch = 0; patch < 3; ++patch)
                b->Args ({ quality, patch });
    }
} // namespace

BENCHMARK (processBlock)->Apply (qualitiesAndPatches)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    setenv ("BRULATOR_UPDATE_HOST", "", 1);
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
