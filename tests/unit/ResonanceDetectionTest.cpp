#include "SpectrumTestSupport.h"
#include "ProcessorAccess.h"
#include "ui/BrulatorKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    using Peak = SpectrumView::Peak;

    struct DetectionTest : ::testing::Test, SpectrumFixture
    {
        /** One resonance alone in the input's last spectrum, then one analysis step. */
        void detect (float hz, float magnitude = 1000.0f)
        {
            clearSpectrum();
            placeResonance (brulator::test::inputAnalyserOf (processor), hz, magnitude);
            analyse();
        }

        void detectNothing()
        {
            clearSpectrum();
            analyse();
        }

        float frequency() { return plain (params::rowFreq); }
    };

    float semitonesAbove (float hz, double semitones) { return (float) (hz * std::exp2 (semitones / 12.0)); }

    std::vector<Peak> candidates (std::initializer_list<float> frequencies)
    {
        std::vector<Peak> list;
        auto magnitude = 1000.0f;

        for (const auto hz : frequencies)
            list.push_back ({ hz, 0.0f, magnitude-- });

        return list;
    }
} // namespace

TEST_F (DetectionTest, SinesThroughTheProcessorReadTheirNoteAndCents)
{
    // Above 400 Hz the analyser's bins are fine enough to measure cents through real audio.
    const struct { double hz; const char* note; int cents; } tones[] {
        { 440.0, "A4", 0 }, { 523.2511, "C5", 0 }, { 1244.508, "D#6", 0 },
        { 659.2551 * std::exp2 (-20.0 / 1200.0), "E5", -20 }, { 880.0 * std::exp2 (30.0 / 1200.0), "A5", 30 },
    };

    for (const auto& t : tones)
    {
        feedSine (t.hz);
        analyse();
        ASSERT_TRUE (readout().isDetected()) << t.hz;
        EXPECT_EQ (readout().getNoteText(), juce::String (t.note)) << t.hz;
        EXPECT_NEAR (readout().getCents(), t.cents, 6) << t.hz;
        EXPECT_NEAR (readout().getPeakHz(), t.hz, t.hz * 0.004) << t.hz;
        EXPECT_NEAR (readout().getConfidence(), 1.0f - std::abs ((float) readout().getCents()) / 50.0f, 1.0e-6f);
    }
}

TEST_F (DetectionTest, LowResonancesAreNamedFromTheirInterpolatedFrequency)
{
    // Below 400 Hz a bin spans more than a semitone: resonances are written into the spectrum.
    setFromHost (params::rowKeyLow, 60.0f);

    const struct { float hz; const char* note; int cents; } cases[] {
        { 110.0f, "A2", 0 }, { 82.40689f, "E2", 0 }, { semitonesAbove (65.40639f, 0.25), "C2", 25 },
        { semitonesAbove (130.8128f, -0.4), "C3", -40 }, { 311.127f, "D#4", 0 }, { 61.73541f, "B1", 0 },
    };

    for (const auto& c : cases)
    {
        detect (c.hz);
        ASSERT_TRUE (readout().isDetected()) << c.hz;
        EXPECT_EQ (readout().getNoteText(), juce::String (c.note)) << c.hz;
        EXPECT_EQ (readout().getCents(), c.cents) << c.hz;
        EXPECT_NEAR (readout().getPeakHz(), c.hz, c.hz * 1.0e-5f) << c.hz;
    }
}

TEST_F (DetectionTest, NoteOfAFrequencyIsComputedInFloatingPoint)
{
    const struct { float hz; int note; int cents; } cases[] {
        { 440.0f, 69, 0 }, { 16.0f, 12, -38 }, { 15.99f, -1, 0 }, { 27.5f, 21, 0 },
        { semitonesAbove (440.0f, 0.49), 69, 49 }, { semitonesAbove (440.0f, 0.51), 70, -49 },
        { semitonesAbove (440.0f, -0.07), 69, -7 }, { std::numeric_limits<float>::infinity(), -1, 0 },
    };

    for (const auto& c : cases)
    {
        const auto peak = ResonanceSearch::noteOf (c.hz);
        EXPECT_EQ (peak.midiNote, c.note) << c.hz;
        EXPECT_EQ (peak.cents, c.cents) << c.hz;
    }

    EXPECT_FLOAT_EQ (ResonanceSearch::frequencyOf (69), 440.0f);
    EXPECT_FLOAT_EQ (ResonanceSearch::frequencyOf (81), 880.0f);
    EXPECT_NEAR (ResonanceSearch::frequencyOf (60), 261.6256f, 1.0e-3f);
    EXPECT_EQ (ResonanceSearch::noteName (61), juce::String ("C#4"));
    EXPECT_EQ (ResonanceSearch::noteName (-1), juce::String());
}

TEST_F (DetectionTest, AQuarterToneReadsFiftyCentsFromTheNearestNoteWithNoConfidence)
{
    detect (semitonesAbove (440.0f, 0.5));
    ASSERT_TRUE (readout().isDetected());

    const auto note = panel->getResonances()[0].midiNote;
    ASSERT_TRUE (note == 69 || note == 70) << note;
    EXPECT_EQ (readout().getCents(), note == 69 ? 50 : -50);
    EXPECT_EQ (readout().getNoteText(), ResonanceSearch::noteName (note));
    EXPECT_EQ (readout().getConfidence(), 0.0f);
    EXPECT_EQ (KeyReadout::centsText (readout().getCents()), note == 69 ? "+50" : "-50");
}

TEST_F (DetectionTest, PeaksLessThanASemitoneFromAStrongerOneAreDropped)
{
    ResonanceSearch search;
    const struct { std::vector<Peak> list; int accepted; } cases[] {
        { candidates ({ 1000.0f, semitonesAbove (1000.0f, 0.9) }), 1 },
        { candidates ({ 1000.0f, semitonesAbove (1000.0f, -0.9) }), 1 },
        { candidates ({ 1000.0f, semitonesAbove (1000.0f, 1.0) }), 2 },
        { candidates ({ 1000.0f, semitonesAbove (1000.0f, -1.0) }), 2 },
        { candidates ({ 1000.0f, 1050.0f, 1100.0f }), 2 },   // the dropped one keeps nothing out
        { candidates ({ 100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f, 700.0f, 800.0f }), 6 },
        { candidates ({ 0.0f, -20.0f, std::numeric_limits<float>::quiet_NaN(), 500.0f }), 1 },
        { {}, 0 },
    };

    for (const auto& c : cases)
    {
        search.select (c.list.data(), (int) c.list.size());
        EXPECT_EQ (search.size(), c.accepted) << c.list.size();
    }

    // Strongest first, in the order of the candidates.
    const auto list = candidates ({ 100.0f, 200.0f, 300.0f });
    search.select (list.data(), 3);
    EXPECT_EQ (search[0].frequencyHz, 100.0f);
    EXPECT_EQ (search[2].frequencyHz, 300.0f);

    // A strongest peak below 16 Hz is kept but names no note.
    const auto low = candidates ({ 15.0f, 440.0f });
    search.select (low.data(), 2);
    EXPECT_EQ (search.size(), 2);
    EXPECT_FALSE (search.hasNote());
}

TEST_F (DetectionTest, KeySensitivityDecidesWhichWeakerResonancesCount)
{
    // Resonances at full strength, a tenth (-20 dB), a fiftieth (-34 dB) and 1/250 (-48 dB).
    const auto place = [this]
    {
        clearSpectrum();
        placeResonance (brulator::test::inputAnalyserOf (processor), 500.0f, 1000.0f);
        placeResonance (brulator::test::inputAnalyserOf (processor), 800.0f, 100.0f);
        placeResonance (brulator::test::inputAnalyserOf (processor), 1300.0f, 20.0f);
        placeResonance (brulator::test::inputAnalyserOf (processor), 1700.0f, 4.0f);
    };

    const struct { float sense; int peaks; } cases[] { { 0.0f, 1 }, { 25.0f, 1 }, { 50.0f, 2 }, { 75.0f, 3 }, { 100.0f, 4 } };

    for (const auto& c : cases)
    {
        setFromHost (params::rowKeySense, c.sense);
        place();
        analyse();
        EXPECT_EQ (panel->getResonances().size(), c.peaks) << c.sense;

        // The named note is the strongest resonance's at any sensitivity.
        EXPECT_EQ (readout().getNoteText(), juce::String ("B4")) << c.sense;
    }

    const struct { float percent, floor; } floors[] {
        { 0.0f, 1.0f }, { 50.0f, 0.05f }, { 100.0f, 0.0025f }, { -10.0f, 1.0f }, { 250.0f, 0.0025f },
        { std::numeric_limits<float>::quiet_NaN(), 0.05f },
    };

    for (const auto& f : floors)
        EXPECT_NEAR (ResonanceSearch::floorForSensitivity (f.percent), f.floor, f.floor * 1.0e-5f) << f.percent;

    // The default 50 % is the search as it always was.
    EXPECT_EQ (ResonanceSearch::floorForSensitivity (50.0f), dsp::SpectrumAnalyser::defaultPeakFloor);
}

TEST_F (DetectionTest, KeyRangeIsSearchedExactlyBetweenTheBracketsWithinSixtyToFiveThousandHertz)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float low, high, searchLow, searchHigh; } ranges[] {
        { 100.0f, 2000.0f, 100.0f, 2000.0f }, { 3000.0f, 4000.0f, 3000.0f, 4000.0f }, { 400.0f, 600.0f, 400.0f, 600.0f },
        { 10.0f, 90000.0f, 60.0f, 5000.0f }, { 100.0f, 60.0f, 60.0f, 100.0f }, { 1000.0f, 700.0f, 700.0f, 1000.0f },
        { 5000.0f, 5000.0f, 5000.0f, 5000.0f }, { nan, nan, 100.0f, 2000.0f },
    };

    for (const auto& r : ranges)
    {
        const auto range = ResonanceSearch::keyRange (r.low, r.high);
        EXPECT_FLOAT_EQ (range.getStart(), r.searchLow) << r.low << " .. " << r.high;
        EXPECT_FLOAT_EQ (range.getEnd(), r.searchHigh) << r.low << " .. " << r.high;
    }

    // Brackets at 400 and 600 Hz hear nothing below 400 Hz.
    setFromHost (params::rowKeyLow, 400.0f);
    setFromHost (params::rowKeyHigh, 600.0f);
    detect (330.0f);
    EXPECT_FALSE (readout().isDetected());
    detect (500.0f);
    EXPECT_EQ (readout().getNoteText(), juce::String ("B4"));

    // Crossed brackets listen between them: 700 to 1000 Hz.
    setFromHost (params::rowKeyLow, 1000.0f);
    setFromHost (params::rowKeyHigh, 700.0f);
    detect (850.0f);
    EXPECT_EQ (readout().getNoteText(), juce::String ("G#5"));
    detect (400.0f);
    EXPECT_FALSE (readout().isDetected());

    setFromHost (params::rowKeyLow, 3000.0f);
    setFromHost (params::rowKeyHigh, 4000.0f);
    detect (2500.0f);
    EXPECT_FALSE (readout().isDetected());
    detect (4500.0f);
    EXPECT_FALSE (readout().isDetected());
}

TEST_F (DetectionTest, EveryAutoSnapTransition)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    AutoSnap snap;
    const struct { float mode; int note; bool places; int lastNote; bool snapped; } steps[] {
        { 2.0f, 60, true, 60, true },      // Follow, Idle: place
        { 2.0f, 60, false, 60, true },     // Follow, same note: stay
        { 2.0f, 62, true, 62, true },      // Follow, new note: place
        { 1.0f, 64, false, 62, true },     // Snap after a placement: stay
        { 0.0f, 64, false, -1, false },    // Off: Idle
        { 1.0f, 64, true, 64, true },      // Snap, Idle: place
        { 1.0f, 65, false, 64, true },     // Snap, Placed: stay
        { 2.0f, 64, false, 64, true },     // Follow on the placed note: stay
        { 0.4f, 64, false, -1, false },    // rounds to Off
        { 1.2f, 64, true, 64, true },      // rounds to Snap
        { nan, 66, false, -1, false },     // not a number reads as Off
        { 7.0f, 66, true, 66, true },      // any other value follows
        { -1.0e30f, 67, true, 67, true },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& s = steps[i];
        EXPECT_EQ (snap.noteDetected (s.mode, s.note), s.places) << "step " << i;
        EXPECT_EQ (snap.getLastSnapNote(), s.lastNote) << "step " << i;
        EXPECT_EQ (snap.isSnapped(), s.snapped) << "step " << i;
    }
}

TEST_F (DetectionTest, FollowPutsFrequencyOnEachNewNoteAndLeavesAHandEditAloneMeanwhile)
{
    setFromHost (params::rowAutoSnap, 2.0f);
    const auto freq = indexOf (params::rowFreq);

    // An open undo step takes the snap in, without a step of its own.
    processor.getUndoManager().beginNewTransaction ("Mix");
    parameter (params::rowMix).setValueNotifyingHost (0.5f);
    host.clear();

    detect (semitonesAbove (440.0f, 0.08));
    EXPECT_NEAR (frequency(), 440.0f, 0.01f);
    EXPECT_EQ (host.begins, std::vector<int> { freq });
    EXPECT_EQ (host.ends, std::vector<int> { freq });
    EXPECT_EQ (undoSteps(), juce::StringArray ("Mix"));

    // The same note again, after a hand edit: Frequency stays where the hand put it.
    setFromHost (params::rowFreq, 3000.0f);
    detect (440.0f);
    EXPECT_FLOAT_EQ (frequency(), 3000.0f);
    EXPECT_TRUE (host.begins.empty());

    // Steps without a note change nothing, not even the memory of the last one.
    detectNothing();
    EXPECT_FALSE (readout().isDetected());
    EXPECT_EQ (readout().getNoteText(), juce::String ("--"));
    EXPECT_EQ (panel->getAutoSnap().getLastSnapNote(), 69);
    detect (440.0f);
    EXPECT_FLOAT_EQ (frequency(), 3000.0f);

    detect (660.0f);
    EXPECT_NEAR (frequency(), 659.2551f, 0.01f);
}

TEST_F (DetectionTest, SnapPlacesOnceUntilTheModeHasBeenSeenOff)
{
    setFromHost (params::rowAutoSnap, 1.0f);

    detect (442.0f);
    EXPECT_NEAR (frequency(), 440.0f, 0.01f);

    detect (660.0f);
    EXPECT_NEAR (frequency(), 440.0f, 0.01f);

    // Off seen during a detection, then Snap again: placed on the next note.
    setFromHost (params::rowAutoSnap, 0.0f);
    detect (660.0f);
    EXPECT_NEAR (frequency(), 440.0f, 0.01f);
    setFromHost (params::rowAutoSnap, 1.0f);
    detect (660.0f);
    EXPECT_NEAR (frequency(), 659.2551f, 0.01f);

    // Off while nothing is detected leaves the memory: Snap does not place again.
    setFromHost (params::rowAutoSnap, 0.0f);
    detectNothing();
    setFromHost (params::rowAutoSnap, 1.0f);
    detect (880.0f);
    EXPECT_NEAR (frequency(), 659.2551f, 0.01f);

    // A new panel (the editor closed and opened again) snaps afresh.
    openPanel();
    detect (880.0f);
    EXPECT_NEAR (frequency(), 880.0f, 0.01f);
}

TEST_F (DetectionTest, AutoSnapWaitsWhileTheMarkerIsDraggedHere)
{
    setFromHost (params::rowAutoSnap, 2.0f);
    const auto freq = indexOf (params::rowFreq);
    const juce::Point<float> p { 500.0f, 60.0f };

    panel->mouseDown (mouseAt (*panel, p));
    const auto dragged = frequency();
    detect (440.0f);
    EXPECT_FLOAT_EQ (frequency(), dragged);
    EXPECT_EQ (host.begins, std::vector<int> { freq });

    panel->mouseUp (mouseAt (*panel, p));
    detect (440.0f);
    EXPECT_NEAR (frequency(), 440.0f, 0.01f);
    EXPECT_EQ (host.begins, std::vector<int> ({ freq, freq }));
    EXPECT_EQ (host.ends, std::vector<int> ({ freq, freq }));
}

TEST_F (DetectionTest, AutoSnapWaitsWhileTheFrequencyKnobIsDraggedOrAnyOtherGestureIsOpen)
{
    ScopedPointerLock pointer;   // the knob's release puts the pointer back
    setFromHost (params::rowAutoSnap, 2.0f);
    const auto freq = indexOf (params::rowFreq);
    BrulatorKnob knob (context, params::rowFreq, BrulatorKnob::Size::regular);
    knob.setBounds (0, 0, 100, 134);
    const juce::Point<float> press (50.0f, 50.0f);

    knob.mouseDown (mouseAt (knob, press));
    knob.mouseDrag (dragAt (knob, press.translated (0.0f, -22.0f), press));
    const auto dragged = frequency();
    detect (440.0f);
    EXPECT_FLOAT_EQ (frequency(), dragged);
    EXPECT_EQ (host.begins, std::vector<int> { freq }) << "no gesture inside the knob's";
    EXPECT_TRUE (host.ends.empty()) << "the knob's gesture stays open";

    // The drag goes on from where the hand put it, in one gesture and one undo step.
    knob.mouseDrag (dragAt (knob, press.translated (0.0f, -44.0f), press));
    EXPECT_GT (frequency(), dragged);
    knob.mouseUp (dragAt (knob, press.translated (0.0f, -44.0f), press));
    EXPECT_EQ (host.ends, std::vector<int> { freq });
    EXPECT_EQ (undoSteps(), juce::StringArray ("Frequency"));

    // Released: the next detection places Frequency.
    detect (440.0f);
    EXPECT_NEAR (frequency(), 440.0f, 0.01f);
    EXPECT_EQ (host.begins, std::vector<int> ({ freq, freq }));
    EXPECT_EQ (host.ends, std::vector<int> ({ freq, freq }));

    // Any gesture on Frequency holds it, whoever opened it.
    auto& frequencyParameter = parameter (params::rowFreq);
    frequencyParameter.beginChangeGesture();
    detect (660.0f);
    EXPECT_NEAR (frequency(), 440.0f, 0.01f);
    frequencyParameter.endChangeGesture();
    detect (660.0f);
    EXPECT_NEAR (frequency(), 659.2551f, 0.01f);

    // An end that no begin opened counts for nothing.
    frequencyParameter.endChangeGesture();
    detect (880.0f);
    EXPECT_NEAR (frequency(), 880.0f, 0.01f);
}

TEST_F (DetectionTest, WithoutAFrequencyParameterSnapStillRemembersTheNote)
{
    MissingParameters missing (*this);
    openPanel (&missing.context);
    setFromHost (params::rowAutoSnap, 1.0f);

    detect (440.0f);
    EXPECT_TRUE (readout().isDetected());
    EXPECT_TRUE (panel->getAutoSnap().isSnapped());
    EXPECT_FLOAT_EQ (frequency(), 1000.0f);

    // Neither can a click tune it.
    readout().tuneFrequency();
    EXPECT_FLOAT_EQ (frequency(), 1000.0f);
    panel.reset();
}
