#include "SignalTools.h"
#include "dsp/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using brulator::dsp::SpectrumAnalyser;
using namespace brulator::test;

namespace
{
    void pushSine (SpectrumAnalyser& analyser, double frequency, double sampleRate, int count, float amplitude = 1.0f)
    {
        const auto sine = makeSine (1, count, amplitude, frequency, sampleRate);

        for (int i = 0; i < count; ++i)
            analyser.push (sine.getSample (0, i));
    }

    int pending (const SpectrumAnalyser& analyser)
    {
        return analyser.getPendingSamples();
    }

    /** The band whose bin range holds the bin of `frequency`. */
    int bandOf (const SpectrumAnalyser& analyser, double frequency)
    {
        const auto bin = (int) std::round (frequency / (analyser.getSampleRate() / SpectrumAnalyser::fftSize));
        const auto edges = analyser.getBandEdges();

        for (int b = 0; b < SpectrumAnalyser::numBands; ++b)
            if (bin >= edges[(size_t) b] && bin < std::max (edges[(size_t) b + 1], edges[(size_t) b] + 1))
                return b;

        return -1;
    }

    int loudestBand (const SpectrumAnalyser& analyser)
    {
        const auto& levels = analyser.getBandLevels();
        return (int) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    }
} // namespace

TEST (SpectrumAnalyser, BandEdgesRiseToTwentyKilohertzOrJustBelowNyquist)
{
    const std::pair<double, int> cases[] { { 44100.0, 929 }, { 48000.0, 853 }, { 32000.0, 1004 }, { 96000.0, 427 } };

    for (auto [rate, top] : cases)
    {
        SpectrumAnalyser analyser;
        analyser.prepare ({ rate, 512, 1 });
        const auto edges = analyser.getBandEdges();
        EXPECT_EQ (edges.back(), top) << rate;
        EXPECT_EQ (edges.front(), 1) << rate;

        for (size_t i = 1; i < edges.size(); ++i)
            ASSERT_GT (edges[i], edges[i - 1]) << rate << " edge " << i;
    }

    // Built for 44.1 kHz before any preparation.
    EXPECT_EQ (SpectrumAnalyser().getBandEdges().back(), 929);
}

TEST (SpectrumAnalyser, AnalysesOnlyWholeFramesAndDropsWhatItCannotKeepUp)
{
    SpectrumAnalyser analyser;
    analyser.prepare ({ 48000.0, 512, 1 });

    pushSine (analyser, 1000.0, 48000.0, 2047);
    analyser.updateFromAudioThread();
    EXPECT_EQ (pending (analyser), 2047);
    EXPECT_EQ (*std::max_element (analyser.getBandLevels().begin(), analyser.getBandLevels().end()), 0.0f);

    // 7000 pending: the oldest 856 go, five frames are analysed, 1024 stay.
    pushSine (analyser, 1000.0, 48000.0, 7000 - 2047);
    analyser.updateFromAudioThread();
    EXPECT_EQ (pending (analyser), 1024);
    EXPECT_GT (analyser.getBandLevels()[(size_t) bandOf (analyser, 1000.0)], 0.5f);

    // The levels follow a reset at the consumer's next drain.
    analyser.reset();
    EXPECT_EQ (pending (analyser), 0);
    analyser.updateFromAudioThread();
    EXPECT_EQ (pending (analyser), 0);
    EXPECT_EQ (*std::max_element (analyser.getBandLevels().begin(), analyser.getBandLevels().end()), 0.0f);
}

TEST (SpectrumAnalyser, ASineRisesInItsBandAtOnceAndFallsByTheReleaseFactor)
{
    for (double frequency : { 60.0, 440.0, 3000.0, 15000.0 })
    {
        SpectrumAnalyser analyser;
        analyser.prepare ({ 44100.0, 512, 1 });
        pushSine (analyser, frequency, 44100.0, 2048);
        analyser.updateFromAudioThread();

        const auto band = bandOf (analyser, frequency);
        ASSERT_GE (band, 0);
        EXPECT_EQ (loudestBand (analyser), band) << frequency;

        // A full-scale sine under the Hann window peaks near half of 1024: about -6 dB.
        const auto risen = analyser.getBandLevels()[(size_t) band];
        EXPECT_NEAR (risen, (60.0f - 6.02f) / 72.0f, 0.02f) << frequency;

        for (int i = 0; i < 2048; ++i)
            analyser.push (0.0f);

        analyser.updateFromAudioThread();
        EXPECT_EQ (pending (analyser), 1024);

        // The frame still holds half the sine, so its target is not 0; with silence in the
        // whole frame the level falls by 0.82 exactly.
        for (int i = 0; i < 1024; ++i)
            analyser.push (0.0f);

        const auto before = analyser.getBandLevels()[(size_t) band];
        analyser.updateFromAudioThread();
        EXPECT_FLOAT_EQ (analyser.getBandLevels()[(size_t) band], before * 0.82f) << frequency;
        EXPECT_LT (before, risen);
    }
}

TEST (SpectrumAnalyser, PeakFrequencyIsWithinAFractionOfABin)
{
    constexpr double rate = 48000.0;
    const auto binWidth = rate / SpectrumAnalyser::fftSize;

    for (double frequency : { 110.0, 440.0, 987.0, 2345.6, 7000.0, 100.5 * binWidth, 200.25 * binWidth })
    {
        SpectrumAnalyser analyser;
        analyser.prepare ({ rate, 512, 1 });
        pushSine (analyser, frequency, rate, 2048, 0.5f);
        analyser.updateFromAudioThread();

        SpectrumAnalyser::Peak peaks[8];
        const auto count = analyser.getPeaks (peaks, 8, 20.0f, 20000.0f);
        ASSERT_EQ (count, 1) << frequency;
        EXPECT_NEAR (peaks[0].frequencyHz, frequency, 0.1 * binWidth) << frequency;
        // Half amplitude is -12 dB on the bin grid, down to 1.4 dB less between bins.
        EXPECT_LE (peaks[0].levelDb, -11.9f) << frequency;
        EXPECT_GE (peaks[0].levelDb, -13.6f) << frequency;
    }
}

TEST (SpectrumAnalyser, ToneExactlyBetweenTwoBinsIsOnePeakHalfwayBetween)
{
    SpectrumAnalyser analyser;
    analyser.prepare ({ 48000.0, 512, 1 });
    analyser.getMagnitudes().fill (0.0f);
    analyser.getMagnitudes()[99] = 170.0f;
    analyser.getMagnitudes()[100] = 850.0f;
    analyser.getMagnitudes()[101] = 850.0f;
    analyser.getMagnitudes()[102] = 170.0f;

    SpectrumAnalyser::Peak peaks[4];
    ASSERT_EQ (analyser.getPeaks (peaks, 4, 20.0f, 20000.0f), 1);
    EXPECT_FLOAT_EQ (peaks[0].frequencyHz, 100.5f * 48000.0f / 2048.0f);
    EXPECT_FLOAT_EQ (peaks[0].magnitude, 850.0f);
}

TEST (SpectrumAnalyser, PeakSearchKeepsTheStrongestMaximaStrongestFirst)
{
    // A hundred small resonances below one strong one and a medium one high up.
    SpectrumAnalyser analyser;
    analyser.prepare ({ 48000.0, 512, 1 });
    analyser.getMagnitudes().fill (0.0f);

    for (int k = 10; k < 210; k += 2)
        analyser.getMagnitudes()[(size_t) k] = 100.0f + (float) k;

    analyser.getMagnitudes()[700] = 1000.0f;
    analyser.getMagnitudes()[900] = 500.0f;

    SpectrumAnalyser::Peak peaks[64];
    ASSERT_EQ (analyser.getPeaks (peaks, 64, 20.0f, 22000.0f), 64);
    EXPECT_FLOAT_EQ (peaks[0].magnitude, 1000.0f);
    EXPECT_FLOAT_EQ (peaks[1].magnitude, 500.0f);
    EXPECT_FLOAT_EQ (peaks[2].magnitude, 308.0f);

    for (int i = 1; i < 64; ++i)
        ASSERT_GE (peaks[i - 1].magnitude, peaks[i].magnitude) << i;

    // Only the range asked for, in either order of its ends, and never more than the room given.
    SpectrumAnalyser::Peak two[2];
    ASSERT_EQ (analyser.getPeaks (two, 2, 19000.0f, 500.0f), 2);
    EXPECT_FLOAT_EQ (two[0].magnitude, 1000.0f);
    EXPECT_FLOAT_EQ (two[1].magnitude, 308.0f);
    EXPECT_EQ (analyser.getPeaks (two, 2, 15000.0f, 16000.0f), 0);
}

TEST (SpectrumAnalyser, PeakFloorSetsHowWeakAMaximumMayBeAndStillCount)
{
    // Maxima at 100 %, 10 %, 2 % and 0.1 % of the strongest.
    SpectrumAnalyser analyser;
    analyser.prepare ({ 48000.0, 512, 1 });
    analyser.getMagnitudes().fill (0.0f);
    analyser.getMagnitudes()[100] = 1000.0f;
    analyser.getMagnitudes()[200] = 100.0f;
    analyser.getMagnitudes()[300] = 20.0f;
    analyser.getMagnitudes()[400] = 1.0f;

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float floor; int peaks; } cases[] {
        { 1.0f, 1 }, { 0.1f, 2 }, { 0.05f, 2 }, { 0.02f, 3 }, { 0.0f, 4 }, { -1.0f, 4 }, { 5.0f, 1 }, { nan, 2 },
    };

    SpectrumAnalyser::Peak peaks[8];

    for (const auto& c : cases)
        EXPECT_EQ (analyser.getPeaks (peaks, 8, 20.0f, 20000.0f, c.floor), c.peaks) << c.floor;

    // Without a floor the search keeps what it always kept: a twentieth of the maximum.
    EXPECT_EQ (analyser.getPeaks (peaks, 8, 20.0f, 20000.0f), 2);
}

TEST (SpectrumAnalyser, SilenceOrAnEmptyRangeHasNoPeaks)
{
    SpectrumAnalyser analyser;
    analyser.prepare ({ 44100.0, 512, 1 });

    for (int i = 0; i < 4096; ++i)
        analyser.push (0.0f);

    analyser.updateFromAudioThread();
    SpectrumAnalyser::Peak peaks[4];
    EXPECT_EQ (analyser.getPeaks (peaks, 4, 20.0f, 20000.0f), 0);

    pushSine (analyser, 1000.0, 44100.0, 2048);
    analyser.updateFromAudioThread();
    EXPECT_EQ (analyser.getPeaks (peaks, 4, 500.0f, 500.0f), 0);
    EXPECT_EQ (analyser.getPeaks (peaks, 0, 20.0f, 20000.0f), 0);
    EXPECT_EQ (analyser.getPeaks (peaks, 4, 20.0f, 20000.0f), 1);
}

TEST (SpectrumAnalyser, RangesBeyondTheSpectrumAreHeldToItNotBrokenByIt)
{
    SpectrumAnalyser analyser;
    analyser.prepare ({ 44100.0, 512, 1 });
    pushSine (analyser, 1000.0, 44100.0, 2048);
    analyser.updateFromAudioThread();

    constexpr auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float a, b; int peaks; } cases[] {
        { 20.0f, 1.0e12f, 1 }, { -1.0e12f, 1.0e12f, 1 }, { 20.0f, inf, 1 }, { -inf, 5000.0f, 1 },
        { 1.0e12f, 2.0e12f, 0 }, { -inf, -20.0f, 0 }, { nan, 2000.0f, 0 }, { 20.0f, nan, 0 },
    };

    for (const auto& c : cases)
    {
        SpectrumAnalyser::Peak peaks[4];
        EXPECT_EQ (analyser.getPeaks (peaks, 4, c.a, c.b), c.peaks) << c.a << " .. " << c.b;
    }
}

TEST (SpectrumAnalyser, NamesNotesAndKnownTonesReadTheirNoteWithinAFewCents)
{
    const std::pair<int, const char*> names[] {
        { 69, "A4" }, { 60, "C4" }, { 0, "C-1" }, { 10, "A#-1" }, { 127, "G9" }, { 61, "C#4" }, { -1, "" },
    };

    for (auto [note, name] : names)
        EXPECT_EQ (SpectrumAnalyser::noteName (note), juce::String (name)) << note;

    const std::tuple<double, const char*> tones[] { { 440.0, "A4" }, { 261.6256, "C4" }, { 1244.508, "D#6" } };

    for (auto [frequency, name] : tones)
    {
        SpectrumAnalyser analyser;
        analyser.prepare ({ 48000.0, 512, 1 });
        pushSine (analyser, frequency, 48000.0, 2048, 0.5f);
        analyser.updateFromAudioThread();

        SpectrumAnalyser::Peak peak;
        ASSERT_EQ (analyser.getPeaks (&peak, 1, 100.0f, 2000.0f), 1);
        const auto m = 12.0 * std::log2 (peak.frequencyHz / 440.0) + 69.0;
        const auto note = (int) std::lrint (m);
        EXPECT_EQ (SpectrumAnalyser::noteName (note), juce::String (name)) << frequency;
        EXPECT_LT (std::abs ((m - note) * 100.0), 8.0) << frequency;
    }
}

TEST (SpectrumAnalyser, ConsumerAnalysesOnlyWholeFramesWhileTheProducerRunsAhead)
{
    // The producer writes a ramp of whole-number samples as fast as it can, lapping a consumer
    // that drains without pause: every frame the consumer analyses must be a run of consecutive
    // values, which it is only if the samples are published after they are written and a frame
    // overwritten while it was copied is dropped. The ramp's period does not divide the ring's
    // length, so a sample from a later lap never looks like the one it replaced.
    SpectrumAnalyser analyser;
    analyser.prepare ({ 48000.0, 512, 1 });
    std::atomic<bool> done { false };

    std::thread producer ([&]
    {
        juce::AudioBuffer<float> block (1, 64);

        for (int value = 0; value < 8000000;)
        {
            for (int i = 0; i < 64; ++i)
                block.setSample (0, i, (float) (value++ % 4093));

            analyser.pushMean (block);

            // Now and then a pause, so that some frames are whole.
            if (value % 8192 == 0)
                std::this_thread::yield();
        }

        done = true;
    });

    int checked = 0, torn = 0;

    while (! done)
    {
        analyser.updateFromAudioThread();
        const auto& frame = analyser.getLastFrame();

        // Two zeros in a row only before the first frame.
        if (frame[0] == 0.0f && frame[1] == 0.0f)
            continue;

        for (int k = 1; k < SpectrumAnalyser::fftSize; ++k)
            if (std::fmod (frame[(size_t) k - 1] + 1.0f, 4093.0f) != frame[(size_t) k])
            {
                ++torn;
                break;
            }

        ++checked;
    }

    producer.join();
    EXPECT_GT (checked, 0);
    EXPECT_EQ (torn, 0) << "of " << checked;
}
