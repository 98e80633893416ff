// The editor's painting and its idle cost, headless on a hand-driven clock.
//
//   editorFrame      the whole editor painted into an image, per frame (scale in %, simple mode)
//   editorResized    the first frame after the window changed size: layout, the chassis's
//                    unchanging layers painted afresh, and the whole editor
//   editorDrag       a drag of the editor's own corner: one size change (through the editor's
//                    constrainer, as the corner gives it) and the frame painted at the new size,
//                    with the kept layers stretched as they are while the drag runs
//   editorSettled    the frame when the drag is let go: everything kept is made afresh at the size
//   editorOpen       an editor opened on a processor and painted once, request to first frame:
//                    the first in the process ("cold": its images are decoded) and a further one
//   editorReopened   the same instance's editor closed and opened again, nothing else open
//   editorMemory     the heap of each further instance with its editor open and painted for a
//                    second of noise (heap_MB), its editors at one size (scale in %)
//   editorPart       one part alone at its place: the chassis, or one child of the canvas by ID
//   idleEditor       one 30 Hz frame of an untouched editor: the clock's tick and the repaints it
//                    asks for; "core%" is the share of one core that 30 such frames a second take
//   idleEditorAudio  the same while audio runs (the processing itself is not timed), so meters
//                    and spectra move
//   spectrumFrame    the spectrum panel's part of a frame with noise running: its repaint region
//                    painted at its place (scale in %, simple mode)
//   spectrumAnalysis the panel's analysis step on 1/30 s of fresh noise: both analysers drained,
//                    the peak search, note naming and auto-snap (the processing is not timed)
//   idleSettings     the same with the settings overlay open, whose card breathes
//   headerHover      one 30 Hz frame while the pointer moves on and off a header button (the
//                    RANDOMIZE button, with its glow), so the button animates in every frame
//   heroFrame        the hero dial alone at its place, painted once per 30 Hz frame (the clock's
//                    tick and the audio are not timed): at rest at a brule value, where only its
//                    ambient motion moves, or with noise running and the LFO swinging the macro,
//                    so the intensity changes in every frame (scale in %, brule in %, lfo)
//
// A panel that lands adds nothing here: it is painted by editorFrame and by editorPart through
// its component ID. Only the spectrum's two cases and the hero under the LFO need audio running,
// so they are their own.

#include "panels/SpectrumPanel.h"
#include "tools/snapshot/EditorSnapshot.h"

#include "EditorBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
    using brulator::bench::heapBytes;
    using brulator::bench::idleScales;
    using brulator::bench::scaleOf;
    using brulator::snapshot::HeadlessEditor;

    // Everything editorPart can paint alone; "chassis" is the editor's own paint.
    const char* const parts[] { "chassis", "topNav", "hero", "spectrumPanel", "keyReadout", "shapeStrip",
                                "lfoPanel", "stereoPanel", "footerBar", "settingsOverlay" };

    /** Lets animations that start with the editor come to rest. */
    void settle (HeadlessEditor& headless)
    {
        for (int i = 0; i < 90; ++i)
            headless.tick();
    }

    void editorFrame (benchmark::State& state)
    {
        brulator::BrulatorProcessor processor;
        HeadlessEditor headless (processor);
        auto& editor = headless.open (scaleOf (state), state.range (1) != 0);
        settle (headless);
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

        const auto paint = [&]
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        };

        paint();

        for (auto _ : state)
            paint();
    }

    void editorResized (benchmark::State& state)
    {
        brulator::BrulatorProcessor processor;
        HeadlessEditor headless (processor);
        auto& editor = headless.open (scaleOf (state), false);
        settle (headless);

        // Two sizes a pixel apart, as a drag of the corner gives them.
        const auto large = editor.getBounds();
        const auto small = large.withSizeKeepingCentre (large.getWidth() - 2, large.getHeight() - 1).withPosition (0, 0);
        juce::Image image (juce::Image::ARGB, large.getWidth(), large.getHeight(), true);
        bool toggle = false;

        for (auto _ : state)
        {
            toggle = ! toggle;
            editor.setBounds (toggle ? small : large);
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }
    }

    /** A settled editor whose corner is dragged by sizes a pixel or two apart: smaller, then
        back again, painted into an image with room for the largest. */
    struct CornerDrag
    {
        explicit CornerDrag (benchmark::State& state) : editor (openSettled (headless, scaleOf (state))) {}

        static brulator::BrulatorEditor& openSettled (HeadlessEditor& headless, float scale)
        {
            auto& opened = headless.open (scale, false);
            settle (headless);
            return opened;
        }

        void step (int by)
        {
            const auto phase = (steps += by) % 40;
            const auto offset = phase < 20 ? phase : 40 - phase;
            corner->setBoundsForComponent (&editor, start.withSize (start.getWidth() - 2 * offset, start.getHeight() - offset),
                                           false, false, true, true);
        }

        void paint()
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }

        brulator::BrulatorProcessor processor;
        HeadlessEditor headless { processor };
        brulator::BrulatorEditor& editor;
        const juce::Rectangle<int> start = editor.getBounds();
        juce::Image image { juce::Image::ARGB, start.getWidth() + 48, start.getHeight() + 24, true };
        juce::ComponentBoundsConstrainer* corner = editor.getConstrainer();
        int steps = 0;
    };

    void editorDrag (benchmark::State& state)
    {
        CornerDrag drag (state);
        drag.corner->resizeStart();

        for (auto _ : state)
        {
            drag.step (1);
            drag.paint();
        }

        drag.corner->resizeEnd();
    }

    void editorSettled (benchmark::State& state)
    {
        CornerDrag drag (state);

        for (auto _ : state)
        {
            state.PauseTiming();
            drag.corner->resizeStart();
            drag.step (7);
            drag.paint();
            state.ResumeTiming();

            drag.corner->resizeEnd();
            drag.paint();
        }
    }

    void editorReopened (benchmark::State& state)
    {
        // The same instance's editor closed and opened again, nothing else open.
        brulator::BrulatorProcessor processor;
        auto headless = std::make_unique<HeadlessEditor> (processor);
        (void) headless->open (scaleOf (state), false).createComponentSnapshot ({ 0, 0, 16, 16 });
        (void) headless->render();

        for (auto _ : state)
        {
            state.PauseTiming();
            headless = std::make_unique<HeadlessEditor> (processor);
            state.ResumeTiming();

            auto& editor = headless->open (scaleOf (state), false);
            juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }
    }

    void editorOpen (benchmark::State& state)
    {
        const auto cold = state.range (1) != 0;
        std::unique_ptr<brulator::BrulatorProcessor> keeper;

        // A further editor: another instance with its editor painted keeps the images.
        std::unique_ptr<HeadlessEditor> other;

        if (! cold)
        {
            keeper = std::make_unique<brulator::BrulatorProcessor>();
            other = std::make_unique<HeadlessEditor> (*keeper);
            other->open (scaleOf (state), false);
            (void) other->render();
        }

        for (auto _ : state)
        {
            state.PauseTiming();
            auto processor = std::make_unique<brulator::BrulatorProcessor>();
            auto headless = std::make_unique<HeadlessEditor> (*processor);
            state.ResumeTiming();

            auto& editor = headless->open (scaleOf (state), false);
            juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);

            // The last instance going empties the caches: the next cold open decodes again.
            state.PauseTiming();
            headless.reset();
            processor.reset();
            state.ResumeTiming();
        }
    }

    void editorMemory (benchmark::State& state)
    {
        struct Instance
        {
            brulator::BrulatorProcessor processor;
            HeadlessEditor headless { processor };
        };

        for (auto _ : state)
        {
            std::vector<std::unique_ptr<Instance>> instances;
            std::vector<double> heap { heapBytes() };

            for (int i = 0; i < 4; ++i)
            {
                auto instance = std::make_unique<Instance>();
                instance->processor.setRateAndBufferSizeDetails (48000.0, 400);
                instance->processor.prepareToPlay (48000.0, 400);
                auto& editor = instance->headless.open (scaleOf (state), false);
                brulator::snapshot::RepaintCollector window (editor);
                juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
                juce::Random random (5);
                juce::AudioBuffer<float> block (2, 400);
                juce::MidiBuffer midi;
                brulator::snapshot::paintAreas (editor, image, juce::RectangleList<int> (editor.getLocalBounds()));

                for (int frame = 0; frame < 30; ++frame)
                {
                    for (int b = 0; b < 4; ++b)
                    {
                        for (int ch = 0; ch < 2; ++ch)
                            for (int n = 0; n < 400; ++n)
                                block.setSample (ch, n, (random.nextFloat() * 2.0f - 1.0f) * 0.3f);

                        instance->processor.processBlock (block, midi);
                    }

                    instance->headless.tick();
                    brulator::snapshot::paintAreas (editor, image, window.take());
                }

                instances.push_back (std::move (instance));
                heap.push_back (heapBytes());
            }

            // Each further instance: the second to the fourth.
            std::vector<double> further;

            for (size_t i = 2; i < heap.size(); ++i)
                further.push_back (heap[i] - heap[i - 1]);

            std::sort (further.begin(), further.end());
            state.counters["heap_MB"] = further[further.size() / 2] / (1024.0 * 1024.0);
            state.counters["first_MB"] = (heap[1] - heap[0]) / (1024.0 * 1024.0);
        }
    }

    void editorPart (benchmark::State& state)
    {
        const juce::String part = parts[state.range (1)];
        state.SetLabel (part.toStdString());

        brulator::BrulatorProcessor processor;
        HeadlessEditor headless (processor);
        auto& editor = headless.open (scaleOf (state), false);
        settle (headless);

        juce::Component* child = nullptr;

        if (part != "chassis")
        {
            child = editor.getCanvas().findChildWithID (part);

            if (child == nullptr)
            {
                state.SkipWithError ("no such child");
                return;
            }

            child->setVisible (true);
        }

        const auto area = child != nullptr ? headless.areaOf (part) : editor.getLocalBounds();
        juce::Image image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
        bool warm = false;

        for (auto _ : state)
        {
            // The chassis builds its cache once; timing starts after that.
            if (! warm && child == nullptr)
            {
                state.PauseTiming();
                juce::Graphics g (image);
                editor.paint (g);
                warm = true;
                state.ResumeTiming();
            }

            juce::Graphics g (image);

            if (child == nullptr)
            {
                editor.paint (g);
                continue;
            }

            // The child at its place in the window, at the editor's transform.
            g.addTransform (juce::AffineTransform::translation ((float) child->getX(), (float) child->getY())
                                .followedBy (editor.getCanvasTransform())
                                .translated ((float) -area.getX(), (float) -area.getY()));
            child->paintEntireComponent (g, true);
        }
    }

    void idleFrames (benchmark::State& state, bool withAudio, bool settingsOpen = false)
    {
        brulator::BrulatorProcessor processor;
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 400;   // four blocks make one 30 Hz frame at 48 kHz
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        HeadlessEditor headless (processor);
        auto& editor = headless.open (scaleOf (state), false);
        brulator::snapshot::RepaintCollector window (editor);
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

        if (settingsOpen)
            if (auto* overlay = editor.getCanvas().findChildWithID ("settingsOverlay"))
                overlay->setVisible (true);

        juce::Random random (5);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        const auto runAudio = [&]
        {
            for (int b = 0; b < 4; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.3f);

                processor.processBlock (block, midi);
            }
        };

        for (int i = 0; i < 90; ++i)
        {
            if (withAudio)
                runAudio();

            headless.tick();
            brulator::snapshot::paintAreas (editor, image, window.take());
        }

        std::chrono::duration<double> timed {};

        for (auto _ : state)
        {
            if (withAudio)
            {
                state.PauseTiming();
                runAudio();
                state.ResumeTiming();
            }

            const auto begin = std::chrono::steady_clock::now();
            headless.tick();
            brulator::snapshot::paintAreas (editor, image, window.take());
            timed += std::chrono::steady_clock::now() - begin;
        }

        // Thirty frames a second.
        state.counters["core%"] = 100.0 * timed.count() / ((double) state.iterations() / 30.0);
    }

    void headerHover (benchmark::State& state)
    {
        brulator::BrulatorProcessor processor;
        HeadlessEditor headless (processor);
        auto& editor = headless.open (scaleOf (state), false);
        brulator::snapshot::RepaintCollector window (editor);
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        settle (headless);
        window.take();

        auto* header = editor.getCanvas().findChildWithID ("topNav");
        auto* button = header != nullptr ? header->findChildWithID ("roll") : nullptr;

        if (button == nullptr)
        {
            state.SkipWithError ("no header button");
            return;
        }

        const auto event = [button]
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {},
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, button, button, now, { 10.0f, 10.0f }, now, 0, false);
        };

        std::chrono::duration<double> timed {};
        int frame = 0;

        for (auto _ : state)
        {
            // The hover takes about five frames each way: on, then off, again and again.
            if (frame++ % 6 == 0)
            {
                if ((frame / 6) % 2 == 0)
                    button->mouseEnter (event());
                else
                    button->mouseExit (event());
            }

            const auto begin = std::chrono::steady_clock::now();
            headless.tick();
            brulator::snapshot::paintAreas (editor, image, window.take());
            timed += std::chrono::steady_clock::now() - begin;
        }

        state.counters["core%"] = 100.0 * timed.count() / ((double) state.iterations() / 30.0);
    }

    void idleEditor (benchmark::State& state) { idleFrames (state, false); }
    void idleEditorAudio (benchmark::State& state) { idleFrames (state, true); }
    void idleSettings (benchmark::State& state) { idleFrames (state, false, true); }

    /** An editor on a prepared processor, to be fed noise a frame at a time. */
    struct NoiseFed
    {
        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 400;   // four blocks make one 30 Hz frame at 48 kHz

        NoiseFed()
        {
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void runFrame()
        {
            for (int b = 0; b < 4; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.3f);

                processor.processBlock (block, midi);
            }
        }

        brulator::ui::SpectrumPanel& panel()
        {
            return *dynamic_cast<brulator::ui::SpectrumPanel*> (headless.get().getCanvas().findChildWithID ("spectrumPanel"));
        }

        brulator::BrulatorProcessor processor;
        HeadlessEditor headless { processor };
        juce::Random random { 5 };
        juce::AudioBuffer<float> block { 2, blockSize };
        juce::MidiBuffer midi;
    };

    void spectrumFrame (benchmark::State& state)
    {
        NoiseFed fed;
        auto& editor = fed.headless.open (scaleOf (state), state.range (1) != 0);

        for (int i = 0; i < 90; ++i)
        {
            fed.runFrame();
            fed.headless.tick();
        }

        auto& panel = fed.panel();
        const auto area = fed.headless.areaOf ("spectrumPanel");
        const auto region = panel.animationRegion().toFloat();
        juce::Image image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);

        // The panel at its place in the window, clipped to what a tick repaints.
        const auto transform = juce::AffineTransform::translation ((float) panel.getX(), (float) panel.getY())
                                   .followedBy (editor.getCanvasTransform())
                                   .translated ((float) -area.getX(), (float) -area.getY());

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (transform);
            g.reduceClipRegion (region.getSmallestIntegerContainer());
            panel.paintEntireComponent (g, true);
        }
    }

    void spectrumAnalysis (benchmark::State& state)
    {
        NoiseFed fed;
        fed.processor.getParameterState().getParameter ("autoSnap")->setValueNotifyingHost (1.0f);
        fed.headless.open (1.0f, false);
        auto& panel = fed.panel();

        for (auto _ : state)
        {
            state.PauseTiming();
            fed.runFrame();
            state.ResumeTiming();

            panel.animationTick (brulator::ui::SpectrumPanel::analysisPeriod);
        }
    }

    void heroFrame (benchmark::State& state)
    {
        const auto sweeping = state.range (2) != 0;
        NoiseFed fed;
        auto& parameters = fed.processor.getParameterState();
        parameters.getParameter ("brule")->setValueNotifyingHost ((float) state.range (1) / 100.0f);

        // The LFO at its default quarter notes and full depth swings the macro in every frame.
        if (sweeping)
        {
            parameters.getParameter ("lfoBruleOn")->setValueNotifyingHost (1.0f);
            parameters.getParameter ("lfoBruleDepth")->setValueNotifyingHost (1.0f);
        }

        auto& editor = fed.headless.open (scaleOf (state), false);
        auto* hero = editor.getCanvas().findChildWithID ("hero");

        if (hero == nullptr)
        {
            state.SkipWithError ("no hero");
            return;
        }

        const auto area = fed.headless.areaOf ("hero");
        juce::Image image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
        const auto transform = juce::AffineTransform::translation ((float) hero->getX(), (float) hero->getY())
                                   .followedBy (editor.getCanvasTransform())
                                   .translated ((float) -area.getX(), (float) -area.getY());

        const auto nextFrame = [&]
        {
            if (sweeping)
                fed.runFrame();

            fed.headless.tick();
        };

        const auto paint = [&]
        {
            image.clear (image.getBounds());
            juce::Graphics g (image);
            g.addTransform (transform);
            hero->paintEntireComponent (g, true);
        };

        // What the dial keeps for the editor's life is made in the first frames (a sweep passes
        // every mascot frame within them).
        for (int i = 0; i < 90; ++i)
        {
            nextFrame();
            paint();
        }

        for (auto _ : state)
        {
            state.PauseTiming();
            nextFrame();
            state.ResumeTiming();
            paint();
        }
    }

    void scalesAndModes (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "scale", "simple" });

        for (const auto scale : { 100, 200 })
            for (const auto simple : { 0, 1 })
                b->Args ({ scale, simple });
    }

    void heroStates (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "scale", "brule", "lfo" });

        for (const auto scale : { 100, 200 })
        {
            for (const auto brule : { 0, 40, 100 })
                b->Args ({ scale, brule, 0 });

            b->Args ({ scale, 40, 1 });
        }
    }

    void scalesAndParts (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "scale", "part" });

        for (const auto scale : { 100, 200 })
            for (int part = 0; part < (int) std::size (parts); ++part)
                b->Args ({ scale, part });
    }
} // namespace

BENCHMARK (editorFrame)->Apply (scalesAndModes)->Unit (benchmark::kMillisecond);
BENCHMARK (editorResized)->ArgName ("scale")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (editorOpen)->ArgNames ({ "scale", "cold" })->Args ({ 100, 1 })->Args ({ 100, 0 })->Args ({ 200, 1 })->Args ({ 200, 0 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (editorReopened)->ArgName ("scale")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (editorMemory)->ArgName ("scale")->Arg (100)->Arg (200)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (editorDrag)->ArgName ("scale")->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (editorSettled)->ArgName ("scale")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPart)->Apply (scalesAndParts)->Unit (benchmark::kMillisecond);
// A fixed count of frames: with the audio untimed, a time-based run would process minutes of it.
BENCHMARK (spectrumFrame)->Apply (scalesAndModes)->Unit (benchmark::kMillisecond);
BENCHMARK (spectrumAnalysis)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleEditor)->Apply (idleScales)->Iterations (600)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleEditorAudio)->Apply (idleScales)->Iterations (300)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleSettings)->ArgName ("scale")->Arg (100)->Arg (200)->Iterations (600)->Unit (benchmark::kMicrosecond);
BENCHMARK (heroFrame)->Apply (heroStates)->Unit (benchmark::kMillisecond);
BENCHMARK (headerHover)->ArgName ("scale")->Arg (100)->Arg (200)->Iterations (600)->Unit (benchmark::kMicrosecond);
