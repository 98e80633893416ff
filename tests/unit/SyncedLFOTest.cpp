/*
 * Feeds SyncedLFO one block at a time with a made-up host transport and checks the phase and value
 * it reports for the start and end of each block. In synced divisions the phase comes from the
 * song position in quarter notes or, when the host gives none, from a beat position the LFO
 * advances itself; the free division runs on a phase of its own in hertz. That state carries over
 * between blocks, so the order of the processBlock calls matters. The last tests cover how a
 * transport is read from a play head and moved forward in time.
 */
#include "dsp/LfoShapes.h"
#include "dsp/SyncedLFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brulator;
using namespace brulator::dsp;
using Transport = SyncedLFO::Transport;
using Settings = SyncedLFO::Settings;

namespace
{
    constexpr double sampleRate = 48000.0;
    // At 120 BPM a block covers 2 * 256 / 48000 = 0.010667 quarter notes, the step behind many of
    // the expected phases below.
    constexpr int blockSize = 256;

    /** A host transport that advances by whole blocks at a fixed tempo. */
    struct FakeHost
    {
        double bpm = 120.0;
        double ppq = 0.0;
        bool playing = true;

        // Describes the moment at which the coming block starts, so it has to be taken before
        // advance() is called for that block.
        Transport transport() const
        {
            Transport t;
            t.hasPosition = true;
            t.bpm = bpm;
            t.ppqPosition = ppq;
            t.isPlaying = playing;
            return t;
        }

        void advance (int samples = blockSize)
        {
            // A stopped host keeps its position, which lets a test process repeated blocks at the
            // same spot.
            if (playing)
                ppq += bpm / 60.0 * samples / sampleRate;
        }
    };

    // The free rate keeps its default. Tests of the free division set it themselves.
    Settings synced (int rate, int division, int shape = lfo::shapeSine, bool retrigger = false)
    {
        Settings s;
        s.rate = rate;
        s.division = division;
        s.shape = shape;
        s.retrigger = retrigger;
        return s;
    }

    float phaseDistance (float a, float b)
    {
        // Phases lie on a circle from 0 to 1, so 0.9999 and 0.0001 are 0.0002 apart and not
        // 0.9998. Without this, a tiny rounding error at the wrap would fail a test.
        const float d = std::abs (a - b);
        return std::min (d, 1.0f - d);
    }

    /** Runs blocks and checks every block's start and end phase against a cycle of `period`
        seconds that starts at time 0. */
    void expectPeriod (SyncedLFO& lfo, const Settings& settings, FakeHost host, double period, int blocks = 400)
    {
        // The host is passed by value, so moving it here leaves the caller's copy untouched. The
        // default 400 blocks last about 2.13 s.
        for (int b = 0; b < blocks; ++b)
        {
            lfo.processBlock (settings, host.transport(), blockSize);

            const double t0 = b * blockSize / sampleRate;
            const double t1 = (b + 1) * blockSize / sampleRate;
            // Keeps the fractional part of the elapsed cycles: 1.25 s at a period of 0.5 s is 2.5
            // cycles, so the phase is 0.5.
            const auto expected = [period] (double t) { return (float) (t / period - std::floor (t / period)); };

            ASSERT_LT (phaseDistance (lfo.getStartPhase(), expected (t0)), 1.0e-4f) << "block " << b;
            ASSERT_LT (phaseDistance (lfo.getEndPhase(), expected (t1)), 1.0e-4f) << "block " << b;
            // The host moves on only after both checks, so that the next block starts where this
            // one ended.
            host.advance();
        }
    }
} // namespace

TEST (SyncedLFO, PeriodFollowsHostTempoAndDivision)
{
    using namespace brulator::params;

    struct Case { int rate; int division; double bpm; double periodSeconds; };
    // Each period is the cycle length in quarter notes times the seconds per quarter note. A
    // dotted eighth is 0.75 quarters, at 120 BPM 0.375 s; a bar is 4 quarters, shortened to two
    // thirds as a triplet; 8 bars are 32 quarters, at 240 BPM 8 s.
    const Case cases[] {
        { rateQuarter, divisionStraight, 120.0, 0.5 },
        { rateEighth, divisionStraight, 120.0, 0.25 },
        { rate1Bar, divisionStraight, 120.0, 2.0 },
        { rate1Bar, divisionTriplet, 120.0, 4.0 * 0.6666667 * 0.5 },
        { rateEighth, divisionDotted, 120.0, 0.75 * 0.5 },
        { rateSixtyFourth, divisionStraight, 150.0, 0.0625 * 0.4 },
        { rate8Bars, divisionStraight, 240.0, 32.0 * 0.25 },
        { 99, divisionStraight, 120.0, 0.5 }, // an unknown rate counts as a quarter note
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << " division " << c.division << " bpm " << c.bpm);
        SyncedLFO lfo;
        lfo.prepare ({ sampleRate, 512, 1 });
        FakeHost host;
        host.bpm = c.bpm;
        expectPeriod (lfo, synced (c.rate, c.division), host, c.periodSeconds);
    }
}

TEST (SyncedLFO, FreeDivisionRunsInHertz)
{
    for (float hz : { 0.5f, 2.0f, 13.0f })
    {
        SyncedLFO lfo;
        lfo.prepare ({ sampleRate, 512, 1 });
        // The quarter-note rate is still set, but the period must follow freeRateHz alone.
        Settings settings = synced (params::rateQuarter, params::divisionFree);
        settings.freeRateHz = hz;
        FakeHost host;
        host.bpm = 97.0; // ignored by the free division
        expectPeriod (lfo, settings, host, 1.0 / hz);
    }
}

TEST (SyncedLFO, BlockAtQuarterNoteOneQuarterStartsAtTheSinePeak)
{
    SyncedLFO lfo;
    lfo.prepare ({ sampleRate, 512, 1 });
    FakeHost host;
    // With one cycle per quarter note, a position of 0.25 is a quarter of the cycle, where the
    // sine reaches 1.
    host.ppq = 0.25;
    lfo.processBlock (synced (params::rateQuarter, params::divisionStraight), host.transport(), blockSize);
    EXPECT_NEAR (lfo.getStartValue(), 1.0f, 1.0e-5f);

    // One block of 256 samples at 120 BPM later.
    const double x1 = 0.25 + 2.0 * blockSize / sampleRate;
    // The end of the block lies at 0.260667 cycles, just past the peak, where the sine is about
    // 0.99776.
    EXPECT_NEAR (lfo.getEndValue(), std::sin (juce::MathConstants<double>::twoPi * x1), 1.0e-5);
}

TEST (SyncedLFO, RetriggerLatchesTheTransportStart)
{
    SyncedLFO lfo;
    lfo.prepare ({ sampleRate, 512, 1 });
    FakeHost host;
    // The fraction of 0.3 makes the plain song phase easy to tell from a retriggered phase of 0.
    host.ppq = 17.3;
    host.playing = false;

    const auto settings = synced (params::rateQuarter, params::divisionStraight, lfo::shapeSawUp, true);

    lfo.processBlock (settings, host.transport(), blockSize);
    EXPECT_NEAR (lfo.getStartPhase(), 0.3f, 1.0e-4f); // stopped: offset 0 until a start is seen

    host.playing = true;
    // The change from stopped to playing latches 17.3 as the new zero point, so the rising saw
    // starts at its lowest value.
    lfo.processBlock (settings, host.transport(), blockSize);
    EXPECT_FLOAT_EQ (lfo.getStartPhase(), 0.0f);
    EXPECT_FLOAT_EQ (lfo.getStartValue(), -1.0f);
    host.advance();

    // Still playing: no new latch.
    lfo.processBlock (settings, host.transport(), blockSize);
    // One block after the latch the position is 17.310667, and less the offset that is 0.010667. A
    // second latch would give 0 again.
    EXPECT_NEAR (lfo.getStartPhase(), 2.0 * blockSize / sampleRate, 1.0e-5);
    host.advance();

    // Retrigger off follows the plain song position at once ...
    auto plain = settings;
    plain.retrigger = false;
    lfo.processBlock (plain, host.transport(), blockSize);
    const double songPhase = host.ppq - std::floor (host.ppq);
    EXPECT_NEAR (lfo.getStartPhase(), songPhase, 1.0e-4);
    host.advance();

    // ... and on again uses the last latched offset until the next transport start.
    lfo.processBlock (settings, host.transport(), blockSize);
    // Three blocks have passed since the start, so the phase is about 0.032. It would be 0.332 had
    // the offset been lost while retrigger was off.
    EXPECT_NEAR (lfo.getStartPhase(), host.ppq - 17.3 - std::floor (host.ppq - 17.3), 1.0e-4);

    host.playing = false;
    // A block has to be processed while stopped, because a start is recognised by the change
    // between two blocks.
    lfo.processBlock (settings, host.transport(), blockSize);
    host.ppq = 40.6;
    host.playing = true;
    lfo.processBlock (settings, host.transport(), blockSize);
    // The old offset would give 40.6 - 17.3 = 23.3, a phase of 0.3, so 0 proves that the new start
    // was latched.
    EXPECT_FLOAT_EQ (lfo.getStartPhase(), 0.0f);
}

TEST (SyncedLFO, FreeRetriggerRestartsOnTransportStartOnly)
{
    SyncedLFO lfo;
    lfo.prepare ({ sampleRate, 512, 1 });
    Settings settings = synced (params::rateQuarter, params::divisionFree, lfo::shapeSawUp, true);
    settings.freeRateHz = 1.0f;
    FakeHost host;
    host.playing = false;

    // The free phase runs on while the transport is stopped: ten blocks at 1 Hz bring it to
    // 0.0533, which makes the restart below visible.
    for (int b = 0; b < 10; ++b)
        lfo.processBlock (settings, host.transport(), blockSize);

    EXPECT_NEAR (lfo.getEndPhase(), 10.0 * blockSize / sampleRate, 1.0e-5);

    host.playing = true;
    lfo.processBlock (settings, host.transport(), blockSize);
    EXPECT_FLOAT_EQ (lfo.getStartPhase(), 0.0f);

    // The second playing block carries on from the first, at 0.005333, since only the change to
    // playing restarts the cycle.
    lfo.processBlock (settings, host.transport(), blockSize);
    EXPECT_NEAR (lfo.getStartPhase(), blockSize / sampleRate, 1.0e-5);
}

TEST (SyncedLFO, StoppedTransportAtAFixedPositionRepeatsTheSameRamp)
{
    SyncedLFO lfo;
    lfo.prepare ({ sampleRate, 512, 1 });
    FakeHost host;
    host.ppq = 3.1;
    host.playing = false;
    const auto settings = synced (params::rateQuarter, params::divisionStraight);

    // The ramp still covers a whole block, from phase 0.1 to 0.110667, although the host does not
    // move.
    lfo.processBlock (settings, host.transport(), blockSize);
    const float start = lfo.getStartValue(), end = lfo.getEndValue();
    EXPECT_NE (start, end);

    for (int b = 0; b < 20; ++b)
    {
        lfo.processBlock (settings, host.transport(), blockSize);
        // The same position goes in each time, so the results must be identical to the bit. Any
        // state creeping forward would show here.
        EXPECT_EQ (lfo.getStartValue(), start);
        EXPECT_EQ (lfo.getEndValue(), end);
    }
}

TEST (SyncedLFO, WithoutPlayHeadRunsAt120FromItsOwnBeatPosition)
{
    SyncedLFO lfo;
    lfo.prepare ({ sampleRate, 512, 1 });
    const auto settings = synced (params::rateQuarter, params::divisionStraight);

    for (int b = 0; b < 400; ++b)
    {
        // A default transport has no position, so the LFO has to count beats itself from one block
        // to the next.
        lfo.processBlock (settings, Transport {}, blockSize);
        const double t = (b + 1) * blockSize / sampleRate;
        ASSERT_LT (phaseDistance (lfo.getEndPhase(), (float) (t / 0.5 - std::floor (t / 0.5))), 1.0e-4f);
    }

    // A position without a quarter-note value also uses the beat position, at the host tempo.
    Transport tempoOnly;
    tempoOnly.hasPosition = true;
    tempoOnly.bpm = 60.0;
    const float before = lfo.getEndPhase();
    // After 400 blocks the phase is about 0.2667, which the new tempo must continue without a
    // jump. At 60 BPM the block adds 0.005333, half the step at 120 BPM, and stays clear of the
    // wrap, so plain subtraction is enough.
    lfo.processBlock (settings, tempoOnly, blockSize);
    EXPECT_NEAR (lfo.getStartPhase(), before, 1.0e-5f);
    EXPECT_NEAR (lfo.getEndPhase() - lfo.getStartPhase(), blockSize / sampleRate, 1.0e-5);
}

TEST (SyncedLFO, UnusableTempoOrPositionCountsAsAbsent)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const auto settings = synced (params::rateQuarter, params::divisionStraight);

    for (double badTempo : { nan, inf, -inf, 0.0, -90.0 })
    {
        SyncedLFO lfo;
        lfo.prepare ({ sampleRate, 512, 1 });
        FakeHost host;
        // Starting at 0 keeps the block away from the wrap. The position itself is usable, so only
        // the tempo has to fall back to 120 BPM.
        host.ppq = 0.0;
        auto t = host.transport();
        t.bpm = badTempo;
        lfo.processBlock (settings, t, blockSize);
        EXPECT_NEAR (lfo.getEndPhase() - lfo.getStartPhase(), 2.0 * blockSize / sampleRate, 1.0e-6) << badTempo;
        EXPECT_TRUE (std::isfinite (lfo.getStartValue()) && std::isfinite (lfo.getEndValue()));
    }

    for (double badPosition : { nan, inf, -inf })
    {
        SyncedLFO lfo;
        lfo.prepare ({ sampleRate, 512, 1 });

        // Three blocks bring the LFO's own beat position to 0.032. Continuing from there shows
        // that the bad position was passed over, where a restart would read 0.
        for (int b = 0; b < 3; ++b)
            lfo.processBlock (settings, Transport {}, blockSize);

        FakeHost host;
        auto t = host.transport();
        t.ppqPosition = badPosition;
        lfo.processBlock (settings, t, blockSize);
        EXPECT_NEAR (lfo.getStartPhase(), 3.0 * 2.0 * blockSize / sampleRate, 1.0e-5) << badPosition;
        EXPECT_TRUE (std::isfinite (lfo.getStartValue()) && std::isfinite (lfo.getEndValue()));
    }
}

TEST (SyncedLFO, LongPositionsWrapTheCycleIndexInsteadOfOverflowing)
{
    // Sample and hold has one value per cycle, so the start value reveals which cycle index was
    // used. A cycle here is 32 quarter notes.
    const auto settings = synced (params::rate8Bars, params::divisionStraight, lfo::shapeSampleAndHold);

    struct Case { double ppq; std::int32_t cycle; };
    // The positions fall in the middle of a cycle, away from the edges where rounding could pick
    // the neighbour. The index is rounded down, so -2.5 cycles give -3, and it wraps to 32 bits,
    // so cycle 2^31 becomes the smallest negative number.
    const Case cases[] {
        { 32.0 * 5.5, 5 },
        { 32.0 * (4294967296.0 + 5.0) + 16.0, 5 },  // 2^32 cycles later: the same 32-bit index
        { 32.0 * (2147483648.0 + 0.5), std::numeric_limits<std::int32_t>::min() },
        { -32.0 * 2.5, -3 },
    };

    for (const auto& c : cases)
    {
        SyncedLFO lfo;
        lfo.prepare ({ sampleRate, 512, 1 });
        FakeHost host;
        host.ppq = c.ppq;
        lfo.processBlock (settings, host.transport(), blockSize);
        EXPECT_FLOAT_EQ (lfo.getStartValue(), lfo::sampleAndHold (c.cycle)) << c.ppq;
    }

    // Converting a double to an integer type that cannot hold it is undefined in C++, and most of
    // these positions are far too large. At 1e15 neighbouring doubles are already 0.125 apart, so
    // a block's step is lost. Only the ranges of value and phase are therefore checked.
    for (double huge : { 1.0e15, 1.0e30, 1.0e300, -1.0e300 })
    {
        SyncedLFO lfo;
        lfo.prepare ({ sampleRate, 512, 1 });
        FakeHost host;
        host.ppq = huge;
        lfo.processBlock (settings, host.transport(), blockSize);
        EXPECT_GE (lfo.getStartValue(), -1.0f) << huge;
        EXPECT_LT (lfo.getEndValue(), 1.0f) << huge;
        EXPECT_GE (lfo.getStartPhase(), 0.0f);
        EXPECT_LT (lfo.getStartPhase(), 1.0f);
    }
}

TEST (SyncedLFO, PrepareAndReleaseRestartTheirPositions)
{
    SyncedLFO lfo;
    lfo.prepare ({ sampleRate, 512, 1 });
    Settings free = synced (params::rateQuarter, params::divisionFree, lfo::shapeSawUp, false);
    free.freeRateHz = 1.0f;

    for (int b = 0; b < 10; ++b)
        lfo.processBlock (free, Transport {}, blockSize);

    // Preparing again keeps the free phase; releasing clears it.
    lfo.prepare ({ sampleRate, 512, 1 });
    // The reported phase is cleared by prepare, but the running one is not: the next block starts
    // at 0.0533, where the ten blocks ended.
    EXPECT_FLOAT_EQ (lfo.getEndPhase(), 0.0f);
    lfo.processBlock (free, Transport {}, blockSize);
    EXPECT_NEAR (lfo.getStartPhase(), 10.0 * blockSize / sampleRate, 1.0e-5);

    lfo.reset();
    lfo.processBlock (free, Transport {}, blockSize);
    EXPECT_FLOAT_EQ (lfo.getStartPhase(), 0.0f);

    // The running beat position restarts at both.
    const auto quarter = synced (params::rateQuarter, params::divisionStraight);
    // This block moves the beat position off 0, otherwise the reset after it would have nothing to
    // undo.
    lfo.processBlock (quarter, Transport {}, blockSize);
    lfo.reset();
    lfo.processBlock (quarter, Transport {}, blockSize);
    EXPECT_FLOAT_EQ (lfo.getStartPhase(), 0.0f);

    // Release also forgets that the host was playing, so the next start retriggers.
    auto retrig = quarter;
    retrig.retrigger = true;
    FakeHost host;
    host.ppq = 2.7;
    lfo.processBlock (retrig, host.transport(), blockSize);
    // The host seems to play on from 2.7 to 9.1 without stopping. Had the reset kept the old
    // offset, the phase would be 0.4.
    host.ppq = 9.1;
    lfo.reset();
    lfo.processBlock (retrig, host.transport(), blockSize);
    EXPECT_FLOAT_EQ (lfo.getStartPhase(), 0.0f);
}

TEST (SyncedLFO, TransportFromPlayHead)
{
    // Stands in for a host's play head. It reports no position until one is assigned.
    struct FakePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        juce::Optional<PositionInfo> position;
    };

    EXPECT_FALSE (Transport::fromPlayHead (nullptr).hasPosition);

    FakePlayHead playHead;
    // A play head that exists but returns nothing must count the same as none at all.
    EXPECT_FALSE (Transport::fromPlayHead (&playHead).hasPosition);

    juce::AudioPlayHead::PositionInfo info;
    playHead.position = info;
    auto bare = Transport::fromPlayHead (&playHead);
    // Having a position says only that the host answered. Tempo and song position can each still
    // be absent.
    EXPECT_TRUE (bare.hasPosition);
    EXPECT_FALSE (bare.bpm.has_value());
    EXPECT_FALSE (bare.ppqPosition.has_value());
    EXPECT_FALSE (bare.isPlaying);

    info.setBpm (133.0);
    info.setPpqPosition (7.5);
    info.setIsPlaying (true);
    // The play head holds its own copy, so the values set on info reach it only by assigning
    // again.
    playHead.position = info;
    const auto full = Transport::fromPlayHead (&playHead);
    EXPECT_EQ (full.validBpm(), std::optional<double> (133.0));
    EXPECT_EQ (full.validPpq(), std::optional<double> (7.5));
    EXPECT_TRUE (full.isPlaying);
}

TEST (SyncedLFO, TransportAdvancedForALaterPieceOfTheBlock)
{
    Transport playing;
    playing.hasPosition = true;
    playing.bpm = 90.0;
    playing.ppqPosition = 4.0;
    playing.isPlaying = true;
    // Two seconds at 90 BPM are 3 quarter notes, taking 4 to 7.
    EXPECT_DOUBLE_EQ (*playing.advancedBy (2.0).ppqPosition, 7.0);

    auto noTempo = playing;
    noTempo.bpm = std::numeric_limits<double>::quiet_NaN();
    // Without a usable tempo the position moves at 120 BPM, so half a second adds one quarter
    // note.
    EXPECT_DOUBLE_EQ (*noTempo.advancedBy (0.5).ppqPosition, 5.0);

    // A stopped transport stays where the host put it; without a position there is nothing to move.
    auto stopped = playing;
    stopped.isPlaying = false;
    EXPECT_DOUBLE_EQ (*stopped.advancedBy (2.0).ppqPosition, 4.0);

    auto tempoOnly = playing;
    tempoOnly.ppqPosition.reset();
    EXPECT_FALSE (tempoOnly.advancedBy (2.0).ppqPosition.has_value());
    // The playing flag survives even when there is no position to move, so a later piece of the
    // block is not mistaken for a stop.
    EXPECT_TRUE (tempoOnly.advancedBy (2.0).isPlaying);
}
