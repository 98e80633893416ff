// The audio thread must never allocate or take a lock. This binary counts heap allocations and
// mutex locks made by a thread while it is inside processBlock (or, for the editor's own
// thirty-times-a-second work, inside the spectrum panel's analysis step).

#include "ControlTestSupport.h"
#include "SignalTools.h"
#include "TestEnvironment.h"
#include "panels/SpectrumPanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);

namespace
{
    thread_local bool watching = false;
    std::atomic<int> allocations { 0 };
    std::atomic<int> locks { 0 };

    using LockFunction = int (*) (pthread_mutex_t*);
    std::atomic<LockFunction> realLock { nullptr };

    void noteAllocation() noexcept
    {
        if (watching)
            allocations.fetch_add (1, std::memory_order_relaxed);
    }
} // namespace

extern "C" void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (watching)
        locks.fetch_add (1, std::memory_order_relaxed);

    auto lock = realLock.load();

    if (lock == nullptr)
    {
        lock = (LockFunction) dlsym (RTLD_NEXT, "pthread_mutex_lock");
        realLock.store (lock);
    }

    return lock (mutex);
}

using namespace brulator;
using namespace brulator::test;

TEST (AudioThread, ProcessingNeitherAllocatesNorLocks)
{
    // A host transport that plays and moves on with every block.
    struct MovingPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (128.0);
            info.setPpqPosition (ppq);
            info.setIsPlaying (ppq > 2.0);
            ppq += 0.7;
            return info;
        }

        mutable double ppq = 0.0;
    };

    BrulatorProcessor processor;
    MovingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);
    setParameters (processor, { { "lfoFreqOn", 1.0f }, { "lfoVolOn", 1.0f }, { "lfoPanOn", 1.0f }, { "lfoBruleOn", 1.0f },
                                { "lfoShape", 5.0f }, { "autoGain", 1.0f } });

    // Every quality and placement, a quality switch that changes the latency, a block longer
    // than prepared, short blocks and bypassed blocks, with the LFO synced and free and every
    // destination on, all on a thread of their own.
    struct Step { float quality; float placement; int length; bool bypassed; };
    const Step steps[] { { 1, 0, 512, false }, { 0, 0, 512, false }, { 2, 1, 512, false }, { 2, 2, 1300, false },
                         { 0, 1, 17, false },  { 1, 2, 1, false },   { 1, 0, 512, true },  { 2, 0, 700, true },
                         { 0, 0, 512, false } };

    const auto noise = makeNoise (2, 1300, 0.9f);
    juce::AudioBuffer<float> buffer (2, 1300);
    juce::MidiBuffer midi;

    std::thread audioThread ([&]
    {
        for (const auto& step : steps)
        {
            setParameters (processor, { { "oversample", step.quality }, { "drivePlace", step.placement },
                                        { "brule", step.bypassed ? 10.0f : 95.0f }, { "freq", 200.0f + 40.0f * step.length },
                                        { "mix", 70.0f }, { "delta", step.placement > 1 ? 1.0f : 0.0f },
                                        { "lfoDiv", step.length % 2 == 0 ? 3.0f : 1.0f } });

            // Filter frequencies and the scatter seed move at every step, so coefficients are
            // rebuilt; steps of odd length switch them off, which clears their memory.
            const auto on = step.length % 2 == 0 ? 1.0f : 0.0f;
            setParameters (processor, { { "pitch", on > 0.0f ? 7.0f : -19.0f }, { "pitchMode", step.quality + step.placement },
                                        { "scatterOn", 1.0f }, { "scatterAmt", 30.0f + step.length % 60 },
                                        { "scatterSeed", (float) step.length }, { "lowcutFreq", on * (20.0f + step.length % 300) },
                                        { "width", 40.0f * step.placement }, { "bassMono", on * (40.0f + step.length % 400) } });

            buffer.setSize (2, step.length, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, noise, ch, 0, step.length);

            watching = true;

            for (int repeat = 0; repeat < 3; ++repeat)
            {
                if (step.bypassed)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
            }

            watching = false;
        }
    });

    audioThread.join();
    processor.setPlayHead (nullptr);

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);

    // The latency computed on that thread reaches the host from the message thread.
    for (int i = 0; i < 40 && processor.getLatencySamples() != 4; ++i)
        pumpMessages (10);

    EXPECT_EQ (processor.getLatencySamples(), 4);
}

TEST (AudioThread, TellingTheHostEveryValueNeitherAllocatesNorLocks)
{
    BrulatorProcessor donor;
    donor.setCurrentProgram (11);
    juce::MemoryBlock state;
    donor.getStateInformation (state);

    BrulatorProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    test::WrapperEar ear;   // a host wrapper's listener as the audio thread may call it
    processor.addListener (&ear);

    // A restore and a program change each have the next block tell every value.
    const std::function<void()> changes[] {
        [&] { processor.setStateInformation (state.getData(), (int) state.getSize()); },
        [&] { processor.setCurrentProgram (4); },
    };

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto allocationsBefore = allocations.load();
    const auto locksBefore = locks.load();

    for (const auto& change : changes)
    {
        change();
        ear.forget();

        std::thread audioThread ([&]
        {
            watching = true;
            processor.processBlock (buffer, midi);
            processor.processBlockBypassed (buffer, midi);
            watching = false;
        });

        audioThread.join();
        EXPECT_EQ (ear.timesTold(), params::numParams);
    }

    processor.removeListener (&ear);
    EXPECT_EQ (allocations.load(), allocationsBefore);
    EXPECT_EQ (locks.load(), locksBefore);
}

TEST (SpectrumAnalysis, StepAllocatesNothing)
{
    BrulatorProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setParameters (processor, { { "autoSnap", 2.0f }, { "keySense", 80.0f } });

    ui::AnimationManager clock;
    ui::UIContext context { processor, processor.getParameterState(), processor.getParameterManager(), clock };
    ui::SpectrumPanel panel (context, processor, processor.getVisualState());

    // Notes that change (and so move Frequency), the same note again and silence. The first
    // round lets every lazily built table exist; the second is watched.
    const double tones[] { 440.0, 440.0, 660.0, 0.0, 523.25, 0.0 };
    juce::MidiBuffer midi;
    const auto before = allocations.load();

    for (int round = 0; round < 2; ++round)
    {
        for (const auto hz : tones)
        {
            auto block = makeSine (2, 2048, hz > 0.0 ? 0.5f : 0.0f, hz, 48000.0);
            processor.processBlock (block, midi);

            watching = round == 1;
            panel.animationTick (ui::SpectrumPanel::analysisPeriod);
            watching = false;
        }
    }

    EXPECT_EQ (allocations.load(), before);
    EXPECT_NEAR (processor.getParameterManager().get (params::rowFreq), 523.2511f, 0.01f);
}
