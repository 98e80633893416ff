// The fixed cost of a block in instructions, where timings on a shared machine are too noisy to
// tell: the default patch at 4x on stereo noise at 48 kHz, in blocks of one size (prepared for
// it), under callgrind. Only the processor's block calls are counted, and two runs of different
// lengths are subtracted, so that preparation and the first blocks drop out:
//
//     valgrind --tool=callgrind --toggle-collect='brulator::BrulatorProcessor::processBlock*'
//              build/bench/brulator_block_cost 32 2000
//
// takes the "Collected" count; (count for 4000 blocks − count for 2000) / 2000 is the cost of
// one block. A third argument selects the patch as the benchmark does (0 default, 1 brule at
// 100 %, 2 everything on).
//
// "brulator_block_cost time [rounds]" times instead, outside valgrind: rounds of sixteen 32-sample
// blocks and one 512-sample block of the same noise, in turn, each in an instance prepared for
// its size; the low percentiles of the rounds are the least disturbed by the machine's other work.

#include "BenchProcessors.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    using brulator::bench::makeProcessor;
    using brulator::bench::stereoNoise;

    int timeRounds (int rounds)
    {
        auto small = makeProcessor (1, 0, 32), large = makeProcessor (1, 0, 512);
        const auto noise = stereoNoise (512);
        juce::AudioBuffer<float> buffer (2, 512), piece (2, 32);
        juce::MidiBuffer midi;

        using Clock = std::chrono::steady_clock;
        std::vector<double> smallTimes, largeTimes;

        for (int round = -200; round < rounds; ++round)
        {
            auto begin = Clock::now();

            for (int start = 0; start < 512; start += 32)
            {
                for (int ch = 0; ch < 2; ++ch)
                    piece.copyFrom (ch, 0, noise, ch, start, 32);

                small->processBlock (piece, midi);
            }

            const auto smallTime = std::chrono::duration<double> (Clock::now() - begin).count();
            buffer.makeCopyOf (noise, true);
            begin = Clock::now();
            large->processBlock (buffer, midi);
            const auto largeTime = std::chrono::duration<double> (Clock::now() - begin).count();

            if (round >= 0)
            {
                smallTimes.push_back (smallTime);
                largeTimes.push_back (largeTime);
            }
        }

        std::sort (smallTimes.begin(), smallTimes.end());
        std::sort (largeTimes.begin(), largeTimes.end());

        for (const auto share : { 0.05, 0.25, 0.5 })
        {
            const auto at = (size_t) (share * (double) (smallTimes.size() - 1));
            const auto s = smallTimes[at] * 1.0e9, l = largeTimes[at] * 1.0e9;
            std::printf ("p%02d: 32-blocks %.1f ns/sample, 512 %.1f ns/sample, fixed %.0f ns/block, ratio %.4f\n",
                         (int) (share * 100), s / 512, l / 512, (s - l) / 16, s / l);
        }

        return 0;
    }
} // namespace

int main (int argc, char** argv)
{
    setenv ("BRULATOR_UPDATE_HOST", "", 1);
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc > 1 && std::strcmp (argv[1], "time") == 0)
        return timeRounds (argc > 2 ? juce::jmax (1, std::atoi (argv[2])) : 20000);

    const auto blockSize = argc > 1 ? juce::jlimit (1, 8192, std::atoi (argv[1])) : 32;
    const auto numBlocks = argc > 2 ? juce::jmax (1, std::atoi (argv[2])) : 2000;
    const auto patch = argc > 3 ? juce::jlimit (0, 2, std::atoi (argv[3])) : 0;
    auto processor = makeProcessor (1, patch, blockSize);
    const auto noise = stereoNoise (4096);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    int position = 0;
    double sum = 0.0;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, noise.getSample (ch, (position + i) % noise.getNumSamples()));

        position = (position + blockSize) % noise.getNumSamples();
        processor->processBlock (buffer, midi);
        sum += buffer.getSample (0, 0);
    }

    std::printf ("%d blocks of %d samples, patch %d (checksum %g)\n", numBlocks, blockSize, patch, sum);
    return 0;
}
