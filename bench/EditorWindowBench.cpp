// The editor in a real window on the display (run the benchmark under xvfb-run), with its own
// 30 Hz clock and audio running in real time on a thread of its own, as a host shows it:
//
//   windowIdle    the share of one core that the message thread spends on an untouched editor
//                 while audio runs (scale in %): the whole process's CPU time less the audio
//                 thread's, over three seconds ("core%")
//   windowDrag    a drag of the editor's corner by the pointer, through the window: from each
//                 pointer move to the end of the frame painted at the new size ("ms" median,
//                 "p90_ms"), and from letting go to the frame made afresh ("settle_ms")
//   windowOpen    from creating the editor to the end of its first frame in its window: the
//                 first editor of the process ("cold", which decodes its images) or the same
//                 instance's editor opened again
//   windowMemory  what each further instance with its editor open in its own window adds:
//                 resident memory ("rss_MB"), malloc'ed heap ("heap_MB") and the window's shared
//                 back buffer, which the windowing layer keeps at the window's size ("shm_MB")
//
// Each row reports its figures as counters; "target" is the figure the row is held to and "met"
// is 1 when it is met. Without a display the rows are skipped.

#include "editor/PluginEditor.h"

#include "EditorBenchSupport.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

// JUCE's own event loop step on Linux, which sleeps until the next event arrives. Its modal loop
// (runDispatchLoopUntil) polls every millisecond instead, which a host's loop does not: the idle
// figures are taken through this one.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
    using brulator::bench::idleScales;
    using brulator::bench::scaleOf;

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    double cpuSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;

        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    }

    double percentile90 (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;

        std::sort (v.begin(), v.end());
        return v[(v.size() * 9) / 10];
    }

    bool hasDisplay()
    {
        // As a host does for its plug-ins: a bare virtual display lacks window-manager atoms, and
        // without a handler Xlib ends the process at the first error.
        static const bool tolerant = (XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; }), true);
        juce::ignoreUnused (tolerant);
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    void pump (double milliseconds)
    {
        const auto end = nowMs() + milliseconds;

        while (nowMs() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    /** Runs the message loop as a host does, for about this long. */
    void runAsAHost (double milliseconds)
    {
        const auto end = nowMs() + milliseconds;

        while (nowMs() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    /** The window around an editor, as a plug-in wrapper makes it: it takes the editor's size and
        counts the frames painted into it. */
    struct Window : juce::Component
    {
        Window() { setOpaque (true); }

        ~Window() override
        {
            removeAllChildren();
            removeFromDesktop();
        }

        void show (juce::Component& editor)
        {
            addAndMakeVisible (editor);
            setSize (editor.getWidth(), editor.getHeight());
            setTopLeftPosition (0, 0);
            addToDesktop (0);
            setVisible (true);
        }

        void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }
        void paint (juce::Graphics&) override {}

        void paintOverChildren (juce::Graphics&) override
        {
            ++frames;
            lastFrameEnd = nowMs();
        }

        /** Runs the message loop until a frame after `since` has been painted, at most 2 s. */
        bool waitForFrame (double since)
        {
            const auto end = since + 2000.0;

            while (nowMs() < end)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

                if (lastFrameEnd > since)
                    return true;
            }

            return false;
        }

        /** A pointer event at a point of the window; with no button held it is a move. */
        void pointer (juce::Point<float> position, juce::ModifierKeys mods)
        {
            if (auto* peer = getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        ++eventTime);
        }

        int frames = 0;
        double lastFrameEnd = 0.0;
        juce::int64 eventTime = juce::Time::currentTimeMillis();
    };

    /** A processor fed stereo noise in real time, 512 samples at 48 kHz, on a thread of its own. */
    struct Audio
    {
        explicit Audio (std::vector<brulator::BrulatorProcessor*> toRun) : processors (std::move (toRun))
        {
            for (auto* p : processors)
            {
                p->setRateAndBufferSizeDetails (48000.0, blockSize);
                p->prepareToPlay (48000.0, blockSize);
            }

            thread = std::thread ([this] { run(); });
        }

        ~Audio()
        {
            running = false;
            thread.join();
        }

        void run()
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (5);
            auto due = nowMs();

            while (running)
            {
                const auto begin = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);

                for (auto* p : processors)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            block.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.3f);

                    p->processBlock (block, midi);
                }

                busySeconds = busySeconds.load() + cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - begin;
                due += 1000.0 * blockSize / 48000.0;
                const auto wait = due - nowMs();

                if (wait > 0.0)
                    std::this_thread::sleep_for (std::chrono::microseconds ((int) (wait * 1000.0)));
            }
        }

        static constexpr int blockSize = 512;
        std::vector<brulator::BrulatorProcessor*> processors;
        std::atomic<bool> running { true };
        std::atomic<double> busySeconds { 0.0 };
        std::thread thread;
    };

    /** An instance with its editor open in a window, on its own settings file, at a scale. */
    struct Instance
    {
        explicit Instance (float scale)
        {
            processor.getSession().setEditorScale (scale);
            processor.getSession().setSimpleMode (false);
        }

        ~Instance()
        {
            close();
            folder.deleteRecursively();
        }

        brulator::BrulatorEditor& open()
        {
            brulator::BrulatorEditor::Environment environment;
            environment.settingsFile = folder.getChildFile ("interface.xml");
            environment.displayArea = [] { return juce::Rectangle<int>(); };   // any scale up to 2
            editor = std::make_unique<brulator::BrulatorEditor> (processor, environment);
            window = std::make_unique<Window>();
            window->show (*editor);
            return *editor;
        }

        void close()
        {
            window.reset();
            editor.reset();
        }

        brulator::BrulatorProcessor processor;
        juce::File folder = juce::File::createTempFile ("brulator-window-bench");
        std::unique_ptr<brulator::BrulatorEditor> editor;
        std::unique_ptr<Window> window;
    };

    void setTarget (benchmark::State& state, double value, double target)
    {
        state.counters["target"] = target;
        state.counters["met"] = value <= target ? 1.0 : 0.0;
    }

    void windowIdle (benchmark::State& state)
    {
        if (! hasDisplay())
        {
            state.SkipWithError ("needs a display");
            return;
        }

        Instance instance (scaleOf (state));
        Audio audio ({ &instance.processor });
        instance.open();
        pump (1500.0);   // the opening animations come to rest

        double share = 0.0;

        for (auto _ : state)
        {
            const auto wall = nowMs();
            const auto process = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
            const auto audioBusy = audio.busySeconds.load();
            runAsAHost (3000.0);
            const auto gui = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - process - (audio.busySeconds.load() - audioBusy);
            const auto seconds = (nowMs() - wall) / 1000.0;
            share = 100.0 * gui / seconds;
            state.SetIterationTime (seconds);
        }

        state.counters["core%"] = share;
        setTarget (state, share, 10.0);
    }

    void windowDrag (benchmark::State& state)
    {
        if (! hasDisplay())
        {
            state.SkipWithError ("needs a display");
            return;
        }

        Instance instance (scaleOf (state));
        Audio audio ({ &instance.processor });
        auto& editor = instance.open();
        auto& window = *instance.window;
        pump (1500.0);

        std::vector<double> latencies, settles;
        const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

        for (auto _ : state)
        {
            // Grabbed near its tip, the corner is dragged in, and out again less far, in small
            // steps: it is let go at a size of its own, which is then made afresh.
            const auto start = juce::Point<float> ((float) editor.getWidth() - 4.0f, (float) editor.getHeight() - 4.0f);
            window.pointer (start, {});
            window.pointer (start, button);
            auto position = start;
            const auto began = nowMs();

            for (int step = 0; step < 50; ++step)
            {
                position += juce::Point<float> (step < 30 ? -6.0f : 6.0f, step < 30 ? -3.75f : 3.75f);
                const auto moved = nowMs();
                window.pointer (position, button);

                if (window.waitForFrame (moved))
                    latencies.push_back (window.lastFrameEnd - moved);
            }

            const auto letGo = nowMs();
            window.pointer (position, {});

            if (window.waitForFrame (letGo))
                settles.push_back (window.lastFrameEnd - letGo);

            state.SetIterationTime ((nowMs() - began) / 1000.0);
            pump (300.0);
        }

        const auto typical = median (latencies);
        state.counters["ms"] = typical;
        state.counters["p90_ms"] = percentile90 (latencies);
        state.counters["settle_ms"] = median (settles);
        setTarget (state, typical, scaleOf (state) > 1.5f ? 33.0 : 16.0);
    }

    void windowOpen (benchmark::State& state)
    {
        if (! hasDisplay())
        {
            state.SkipWithError ("needs a display");
            return;
        }

        const auto cold = state.range (1) != 0;
        std::unique_ptr<Instance> kept;
        std::vector<double> opens;

        if (! cold)
        {
            kept = std::make_unique<Instance> (scaleOf (state));
            kept->open();
            pump (500.0);
            kept->close();
        }

        for (auto _ : state)
        {
            // Cold: a new instance, the only one, so that its images are decoded afresh.
            auto fresh = cold ? std::make_unique<Instance> (scaleOf (state)) : nullptr;
            auto& instance = cold ? *fresh : *kept;
            pump (50.0);

            const auto asked = nowMs();
            instance.open();
            const auto shown = instance.window->waitForFrame (asked);
            const auto took = instance.window->lastFrameEnd - asked;

            if (shown)
                opens.push_back (took);

            state.SetIterationTime (took / 1000.0);
            pump (100.0);
            instance.close();
        }

        const auto typical = median (opens);
        state.counters["ms"] = typical;
        setTarget (state, typical, scaleOf (state) > 1.5f ? 120.0 : 60.0);
    }

    struct Memory
    {
        double rss = 0.0, heap = 0.0, shm = 0.0;   // bytes

        static Memory now()
        {
            Memory m;
            m.heap = brulator::bench::heapBytes();

            std::ifstream statm ("/proc/self/statm");
            double pages = 0.0, resident = 0.0;
            statm >> pages >> resident;
            m.rss = resident * (double) sysconf (_SC_PAGESIZE);

            // The shared-memory segments mapped into the process: the windows' back buffers.
            std::ifstream smaps ("/proc/self/smaps");
            std::string line;
            bool inShm = false;

            while (std::getline (smaps, line))
            {
                if (! line.empty() && std::isxdigit ((unsigned char) line[0]) && line.find ('-') != std::string::npos)
                    inShm = line.find ("SYSV") != std::string::npos;
                else if (inShm && line.rfind ("Rss:", 0) == 0)
                    m.shm += 1024.0 * std::stod (line.substr (4));
            }

            return m;
        }
    };

    void windowMemory (benchmark::State& state)
    {
        if (! hasDisplay())
        {
            state.SkipWithError ("needs a display");
            return;
        }

        for (auto _ : state)
        {
            std::vector<std::unique_ptr<Instance>> instances;
            std::vector<Memory> after { Memory::now() };

            for (int i = 0; i < 4; ++i)
            {
                instances.push_back (std::make_unique<Instance> (scaleOf (state)));
                std::vector<brulator::BrulatorProcessor*> processors;

                for (auto& instance : instances)
                    processors.push_back (&instance->processor);

                instances.back()->open();
                Audio audio (processors);
                pump (1500.0);
                after.push_back (Memory::now());
            }

            std::vector<double> rss, heap, shm;

            for (size_t i = 2; i < after.size(); ++i)
            {
                rss.push_back (after[i].rss - after[i - 1].rss);
                heap.push_back (after[i].heap - after[i - 1].heap);
                shm.push_back (after[i].shm - after[i - 1].shm);
            }

            constexpr double mb = 1024.0 * 1024.0;
            state.counters["rss_MB"] = median (rss) / mb;
            state.counters["heap_MB"] = median (heap) / mb;
            state.counters["shm_MB"] = median (shm) / mb;
            setTarget (state, median (rss) / mb, scaleOf (state) > 1.5f ? 12.0 : 4.0);
            state.SetIterationTime (1.0);
        }
    }
} // namespace

BENCHMARK (windowIdle)->Apply (idleScales)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (windowDrag)->ArgName ("scale")->Arg (100)->Arg (150)->Arg (200)->Iterations (3)->UseManualTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK (windowOpen)->ArgNames ({ "scale", "cold" })->Args ({ 100, 1 })->Args ({ 100, 0 })->Args ({ 200, 1 })
    ->Args ({ 200, 0 })->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (windowMemory)->ArgName ("scale")->Arg (100)->Arg (200)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
