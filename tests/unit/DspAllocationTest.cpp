/*
 * Runs five audio processors over one shared noise buffer for 200 blocks and requires that none of
 * them allocates memory. Whatever may allocate, such as prepare and the creation of the buffer,
 * has to come before the counter that spans the loop.
 */
#include "AllocationCounter.h"
#include "DspSignals.h"
#include "dsp/LowCut.h"
#include "dsp/PitchShifter.h"
#include "dsp/ScatterEQ.h"
#include "dsp/SpectrumAnalyser.h"
#include "dsp/StereoField.h"

#include <gtest/gtest.h>

using namespace brulator::dsp;
using namespace brulator::test;

TEST (DspAllocation, BlocksRebuildingTheirFiltersEveryBlockAllocateNothing)
{
    {
        // Proves that the counter sees an allocation at all; otherwise a count of 0 at the end
        // would mean nothing.
        const ScopedAllocationCount counter;
        const auto probe = std::make_unique<int> (1);
        ASSERT_EQ (counter.count(), 1) << "the counting allocator is not in place";
    }

    constexpr double rate = 48000.0;
    PitchShifter pitch;
    ScatterEQ scatter;
    LowCut lowCut;
    StereoField field;
    SpectrumAnalyser analyser;
    pitch.prepare (rate, 2);
    scatter.prepare (rate, 2);
    lowCut.prepare (rate, 2);
    field.prepare (rate, 2);
    analyser.prepare (rate);

    juce::AudioBuffer<float> buffer (2, 256);
    std::mt19937 random (9);
    fillNoise (buffer.getWritePointer (0), 256, random);
    fillNoise (buffer.getWritePointer (1), 256, random);

    const ScopedAllocationCount allocations;

    // Every block moves every frequency and the seed, so every block rebuilds coefficients;
    // switching the filters off and on again in between clears their memory.
    for (int block = 0; block < 200; ++block)
    {
        // Every tenth block, starting with block 9, switches the filters off, and the next one
        // switches them on again.
        const auto on = block % 10 != 9;
        pitch.process (buffer, 2, block % 2 == 0 ? 7.0f : -19.0f, block % 4, 100.0f);
        scatter.process (buffer, 2, on, 20.0f + (float) (block % 80), 1 + block);
        lowCut.process (buffer, 2, on ? 20.0f + (float) block : 0.0f);
        field.process (buffer, (float) (block % 200), on ? 20.0f + (float) block : 0.0f);
        analyser.pushMean (buffer, 2);

        if (block == 100)
            pitch.resetGrains();
    }

    EXPECT_EQ (allocations.count(), 0);
}
