/*
 * Drives SpectrumPanel by calling its mouse handlers, animation tick and paint directly, then
 * checks the parameters, the host's gesture record, the undo list or the pixels of a painted
 * image. Input reaches the panel by three routes: pointer events, parameters set as a host would,
 * and values written straight into the processor's visual state and analysers. Values of the last
 * kind show only after a tick or settle(), so tests set them first, let the panel settle and then
 * paint or read. The final test runs the whole path through an open editor, from audio blocks to
 * the key readout.
 */
#include "AnimationTestSupport.h"
#include "ProcessorAccess.h"
#include "EditorTestSupport.h"
#include "SpectrumTestSupport.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brulator;
using namespace brulator::test;
using namespace brulator::ui;

namespace
{
    using Target = SpectrumPanel::DragTarget;

    // GoogleTest builds a new fixture object for each test, so parameter changes, gestures and
    // undo steps in one test do not carry into the next.
    struct PanelTest : ::testing::Test, SpectrumFixture
    {
        SpectrumGeometry geo() const { return panel->geometry(); }

        // The default y of 60 lies inside the normal plot, which spans 28 to 98, so a test that
        // cares only about frequency lands on the plot. 1000 Hz gives x of about 378.1.
        juce::Point<float> at (float hz, float y = 60.0f) const { return { geo().xOf (hz), y }; }

        // The handlers are called directly, so hitTest has no say in whether a press arrives; it
        // has a test of its own.
        void press (juce::Point<float> p) { panel->mouseDown (mouseAt (*panel, p)); }
        // `from` must be the point of the press that began the drag, since the event carries it
        // along with the current position.
        void drag (juce::Point<float> p, juce::Point<float> from) { panel->mouseDrag (dragAt (*panel, p, from)); }
        void release (juce::Point<float> p) { panel->mouseUp (mouseAt (*panel, p)); }
    };

    // The smallest rectangle holding every pixel that differs between two images.
    juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
    {
        // Stays empty when no pixel differs. Differences at (3, 5) and (10, 7) give x 3, y 5,
        // width 8, height 3. The loops cover the bounds of `a`, so both images should be of one
        // size.
        juce::Rectangle<int> area;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

        return area;
    }

    int inkPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Goes by brightness instead of a given colour, so label text counts whether it is drawn
        // in ember or in a grey.
        return countPixels (image, area, [] (juce::Colour p) { return p.getPerceivedBrightness() > 0.3f; });
    }
} // namespace

TEST_F (PanelTest, FrequenciesMapToTheLogarithmicAxisAndBack)
{
    const auto g = geo();
    EXPECT_EQ (g.plot, juce::Rectangle<float> (44.0f, 28.0f, 590.0f, 70.0f));
    EXPECT_EQ (g.frequencyRow, juce::Rectangle<float> (44.0f, 100.0f, 590.0f, 14.0f));
    EXPECT_EQ (g.dbGutter, juce::Rectangle<float> (16.0f, 28.0f, 28.0f, 70.0f));

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The plot's 590 px hold three decades: 200 Hz is one third of the way, and 632.4555 Hz, the
    // geometric mean of 20 and 20000, is the middle at 44 + 295. Values below the range and NaN go
    // to the left end, values above it and infinity to the right end.
    const struct { float hz, x; } cases[] {
        { 20.0f, 44.0f }, { 200.0f, 44.0f + 590.0f / 3.0f }, { 632.4555f, 339.0f }, { 20000.0f, 634.0f },
        { 10.0f, 44.0f }, { 0.0f, 44.0f }, { -5.0f, 44.0f }, { nan, 44.0f }, { 96000.0f, 634.0f },
        { std::numeric_limits<float>::infinity(), 634.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (g.xOf (c.hz), c.x, 1.0e-3f) << c.hz;

    // The tolerance grows with the frequency, 0.0002 Hz at 20 Hz and 0.2 Hz at 20 kHz, because a
    // fixed pixel error is a fixed ratio on a logarithmic axis.
    for (const auto hz : { 20.0f, 55.0f, 440.0f, 1000.0f, 12345.0f, 20000.0f })
        EXPECT_NEAR (g.frequencyAt (g.xOf (hz)), hz, hz * 1.0e-5f) << hz;

    // Expanded, the plot fills the panel above a 14 px frequency row, without a dB gutter.
    const SpectrumGeometry wide (388, 320, true);
    EXPECT_EQ (wide.plot, juce::Rectangle<float> (0.0f, 0.0f, 388.0f, 306.0f));
    EXPECT_EQ (wide.frequencyRow, juce::Rectangle<float> (0.0f, 306.0f, 388.0f, 14.0f));
    EXPECT_TRUE (wide.dbGutter.isEmpty());
    EXPECT_NEAR (wide.xOf (20000.0f), 388.0f, 1.0e-3f);

    // No width: every x is 20 Hz.
    const SpectrumGeometry none (0, 10, true);
    EXPECT_EQ (none.frequencyAt (100.0f), 20.0f);
    EXPECT_FALSE (none.hasArea());
}

TEST_F (PanelTest, PressAwayFromTheMarkerJumpsAndTheDragStaysOneGestureAndOneUndoStep)
{
    const auto freq = indexOf (params::rowFreq);
    // The marker rests at 1000 Hz, about 78 px right of x 300, and the brackets near 181 and 437
    // are out of reach too, so the press takes Frequency and jumps to about 401 Hz.
    const juce::Point<float> pressed { 300.0f, 60.0f }, dragged { 330.0f, 60.0f };

    press (pressed);
    EXPECT_NEAR (plain (params::rowFreq), geo().frequencyAt (300.0f), 0.05f);
    EXPECT_EQ (panel->getDragTarget(), Target::frequency);
    EXPECT_TRUE (panel->isMarkerHovered());

    drag (dragged, pressed);
    EXPECT_NEAR (plain (params::rowFreq), geo().frequencyAt (330.0f), 0.05f);
    // The gesture must still be open after a drag. An end here would split the movement into
    // several steps for the host.
    EXPECT_EQ (host.ends.size(), 0u);

    release (dragged);
    // Comparing the whole list also shows that no other parameter was touched and that the jump
    // and the drag share one begin.
    EXPECT_EQ (host.begins, std::vector<int> { freq });
    EXPECT_EQ (host.ends, std::vector<int> { freq });
    EXPECT_EQ (undoSteps(), juce::StringArray ("Frequency"));
    EXPECT_EQ (panel->getDragTarget(), Target::none);
}

TEST_F (PanelTest, DragFromTheMarkerMovesByThePointersFrequencyRatio)
{
    // The marker shows 1000 Hz; a press 10 px beside it keeps that offset.
    const auto x = geo().xOf (1000.0f) + 10.0f;
    // The pointer is then over about 1124 Hz, but a press this close grabs the marker and leaves
    // the value alone.
    press ({ x, 60.0f });
    EXPECT_FLOAT_EQ (plain (params::rowFreq), 1000.0f);

    drag ({ x + 30.0f, 60.0f }, { x, 60.0f });
    // 30 px are 90/590 of a decade, a ratio of about 1.42, so 1000 Hz becomes about 1421 Hz. The
    // pointer's own frequency, 10 px further right, does not enter.
    EXPECT_NEAR (plain (params::rowFreq), 1000.0f * std::pow (10.0f, 3.0f * 30.0f / 590.0f), 0.2f);

    // Far beyond the plot the value stops at the parameter's range.
    drag ({ 5000.0f, 60.0f }, { x, 60.0f });
    // The parameter's range of 80 to 12000 Hz is narrower than the axis, so it is the range and
    // not the end of the plot that stops the marker.
    EXPECT_FLOAT_EQ (plain (params::rowFreq), 12000.0f);
    drag ({ -5000.0f, 60.0f }, { x, 60.0f });
    EXPECT_FLOAT_EQ (plain (params::rowFreq), 80.0f);
    release ({ -5000.0f, 60.0f });
    EXPECT_EQ (undoSteps(), juce::StringArray ("Frequency"));
}

TEST_F (PanelTest, BracketsGiveWayToEachOtherAndTheOtherStaysPut)
{
    // Key High dragged down to the far left stops two semitones above Key Low.
    const auto high = at (2000.0f), low = at (100.0f);
    press (high);
    EXPECT_EQ (panel->getDragTarget(), Target::highEdge);
    // x 50 stands for about 21.5 Hz, well below Key Low, so the gap between the brackets sets the
    // result.
    drag ({ 50.0f, 60.0f }, high);
    release ({ 50.0f, 60.0f });
    // 1.1225 is two semitones, 2 to the power of 2/12, so Key High stops at about 112.25 Hz.
    EXPECT_NEAR (plain (params::rowKeyHigh), 100.0f * 1.1225f, 0.01f);
    EXPECT_FLOAT_EQ (plain (params::rowKeyLow), 100.0f);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Key High"));

    // Key Low dragged far up stops two semitones below Key High.
    setFromHost (params::rowKeyHigh, 2000.0f);
    press (low);
    EXPECT_EQ (panel->getDragTarget(), Target::lowEdge);
    drag ({ 640.0f, 60.0f }, low);
    release ({ 640.0f, 60.0f });
    // 2000 / 1.1225 is about 1781.7 Hz. The pointer at x 640 is already past the plot's right end
    // at 634.
    EXPECT_NEAR (plain (params::rowKeyLow), 2000.0f / 1.1225f, 0.05f);
    EXPECT_FLOAT_EQ (plain (params::rowKeyHigh), 2000.0f);
    // The list is expected to hold the second drag alone: the Key High step is no longer in it
    // after the host's change in between.
    EXPECT_EQ (undoSteps(), juce::StringArray ("Key Low"));
    EXPECT_FLOAT_EQ (plain (params::rowFreq), 1000.0f);
}

TEST_F (PanelTest, BracketZonesPickTheNearerBracketAndKeyLowOnATie)
{
    const auto lowX = geo().xOf (100.0f), highX = geo().xOf (2000.0f);
    // The brackets stand at about x 181.5 and 437.3. 21.3 px away still counts and 22.5 px does
    // not. Vertically the zone is the plot's own rows, 28 to 97, so y 27 and y 98 miss.
    const struct { juce::Point<int> p; Target expected; } apart[] {
        { { (int) lowX, 60 }, Target::lowEdge },        { { (int) lowX + 21, 60 }, Target::lowEdge },
        { { (int) lowX + 23, 60 }, Target::none },      { { (int) highX - 21, 60 }, Target::highEdge },
        { { (int) highX, 27 }, Target::none },          { { (int) highX, 98 }, Target::none },
        { { (int) highX, 97 }, Target::highEdge },
    };

    for (const auto& c : apart)
        EXPECT_EQ (panel->bandEdgeAt (c.p), c.expected) << c.p.toString();

    // Overlapping zones: the nearer bracket, Key Low when both are as near.
    setFromHost (params::rowKeyLow, 1000.0f);
    // Dragging keeps the brackets two semitones apart, but a host can set both to the same value,
    // so the tie has to be decided.
    setFromHost (params::rowKeyHigh, 1000.0f);
    const auto x = (int) geo().xOf (1000.0f);
    EXPECT_EQ (panel->bandEdgeAt ({ x + 5, 60 }), Target::lowEdge);
    EXPECT_EQ (panel->bandEdgeAt ({ x - 5, 60 }), Target::lowEdge);

    // 1200 Hz is at about x 393.7, some 16 px from the bracket at 1000 Hz, so both zones cover
    // both points and distance alone decides.
    setFromHost (params::rowKeyHigh, 1200.0f);
    EXPECT_EQ (panel->bandEdgeAt ({ (int) geo().xOf (1200.0f), 60 }), Target::highEdge);
    EXPECT_EQ (panel->bandEdgeAt ({ x + 1, 60 }), Target::lowEdge);
}

TEST_F (PanelTest, ClicksReachThePanelOnlyOnThePlotOrABracket)
{
    // The area is the plot grown by 2 px on each side: x 42 to 635 and y 26 to 99. The frequency
    // row at y 110 and the dB gutter at x 20 are outside it.
    const struct { int x, y; bool hit; } cases[] {
        { 44, 28, true }, { 42, 26, true }, { 41, 60, false }, { 635, 99, true }, { 636, 60, false },
        { 300, 25, false }, { 300, 110, false }, { 20, 40, false }, { 300, 0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (panel->hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST_F (PanelTest, DoubleClickResetsWhatItIsOnInItsOwnStep)
{
    // Both values leave their defaults first, so that a reset shows and a reset of the wrong
    // parameter would show too.
    setFromHost (params::rowFreq, 3000.0f);
    setFromHost (params::rowKeyLow, 300.0f);

    // Away from the brackets: Frequency, wherever the marker is.
    panel->mouseDoubleClick (mouseAt (*panel, { 560.0f, 60.0f }, left, 2));
    EXPECT_FLOAT_EQ (plain (params::rowFreq), 1000.0f);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Frequency"));

    // The bracket is looked for at 300 Hz, where it now stands, not at its default of 100 Hz.
    panel->mouseDoubleClick (mouseAt (*panel, at (300.0f), left, 2));
    EXPECT_FLOAT_EQ (plain (params::rowKeyLow), 100.0f);
    // The newest step comes first, and the two resets stay separate steps.
    EXPECT_EQ (undoSteps(), juce::StringArray ({ "Key Low", "Frequency" }));
    EXPECT_EQ (host.begins.size(), host.ends.size());
}

TEST_F (PanelTest, HoverFollowsThePointerAndRepaintsOnlyWhenItChanges)
{
    auto* recorder = new RepaintRecorder();   // owned by the panel
    // JUCE passes a component's repaints to its cached image, so the recorder sees which area each
    // one asks for.
    panel->setCachedComponentImage (recorder);
    panel->setVisible (true);
    // Becoming visible may itself ask for a repaint, so the record starts after it.
    recorder->areas.clear();

    panel->mouseMove (mouseAt (*panel, at (1000.0f)));
    EXPECT_TRUE (panel->isMarkerHovered());
    panel->mouseMove (mouseAt (*panel, at (1000.0f, 61.0f)));
    // The second move is 1 px lower and still over the marker, so it adds no repaint.
    EXPECT_EQ (recorder->areas.size(), 1u);

    panel->mouseMove (mouseAt (*panel, at (2000.0f)));
    EXPECT_EQ (panel->getHoverEdge(), Target::highEdge);
    EXPECT_FALSE (panel->isMarkerHovered());

    panel->mouseExit (mouseAt (*panel, { 700.0f, 60.0f }));
    EXPECT_EQ (panel->getHoverEdge(), Target::none);
    // One repaint each for reaching the marker, changing from it to the bracket, and leaving. The
    // change from one to the other must not cost two.
    ASSERT_EQ (recorder->areas.size(), 3u);

    for (const auto& area : recorder->areas)
        EXPECT_EQ (area, std::optional<juce::Rectangle<int>> (panel->animationRegion()));
}

TEST_F (PanelTest, RepaintRegionHoldsEverythingTheMarkerDraws)
{
    // The plot with 12 px more above and below: y runs from 16 to 110 around a plot from 28 to 98.
    EXPECT_EQ (panel->animationRegion(), juce::Rectangle<int> (44, 16, 590, 94));

    // The marker at full boost, hovered, against the marker at rest: every pixel that differs
    // lies in the region, and the resting dot's glow reaches below the plot.
    brulator::test::visualStateOf (processor).boostGainDb.store (18.0f);
    brulator::test::visualStateOf (processor).boostFrequencyHz.store (3000.0f);
    settle();
    panel->mouseMove (mouseAt (*panel, at (3000.0f)));
    const auto raised = paintedImage (*panel);

    brulator::test::visualStateOf (processor).boostGainDb.store (0.0f);
    // A different frequency puts the two markers apart, so the difference holds the full outline
    // of both instead of only what sticks out.
    brulator::test::visualStateOf (processor).boostFrequencyHz.store (300.0f);
    settle();
    panel->mouseExit (mouseAt (*panel, { 700.0f, 60.0f }));
    const auto resting = paintedImage (*panel);

    const auto changed = differingArea (raised, resting);
    // A pixel changed outside the region would stay on screen as a trace when only the region is
    // repainted.
    EXPECT_TRUE (panel->animationRegion().contains (changed)) << changed.toString();
    EXPECT_GT (changed.getBottom(), 98);

    // Expanded, only the frequency row's last 2 px are outside the drawing.
    panel->expanded = true;
    panel->setBounds (0, 0, 388, 320);
    // The plot ends at 306 and the 12 px below it give 318. There is no panel above y 0 to add.
    EXPECT_EQ (panel->animationRegion(), juce::Rectangle<int> (0, 0, 388, 318));
}

TEST_F (PanelTest, AnAnalysisStepAloneRepaintsOnlyWhereTheCurvesAndLabelsMoved)
{
    auto& input = brulator::test::inputAnalyserOf (processor);
    auto& inputLevels = input.getBandLevels();
    auto& outputLevels = brulator::test::outputAnalyserOf (processor).getBandLevels();
    setFromHost (params::rowKeySense, 100.0f);

    for (size_t i = 0; i < inputLevels.size(); ++i)
    {
        inputLevels[i] = 0.3f + 0.002f * (float) i;
        outputLevels[i] = 0.35f;
    }

    placeResonance (input, 400.0f, 1000.0f);
    // The eased values must come to rest first, otherwise the next tick would also move the marker
    // and ask for the whole region.
    settle();
    ASSERT_GE (panel->getResonances().size(), 1);

    // The labelled resonance moves; then two bands do.
    const std::function<void()> moves[] {
        [&] { clearSpectrum(); placeResonance (input, 900.0f, 1000.0f); },
        [&] { inputLevels[10] = 0.6f; outputLevels[40] = 0.1f; },
    };

    juce::RectangleList<int> regions;
    const auto whole = panel->animationRegion();

    for (const auto& move : moves)
    {
        const auto before = paintedImage (*panel);
        move();
        regions.clear();
        ASSERT_TRUE (panel->animationTick (SpectrumPanel::analysisPeriod));
        // True means the list is enough for this step; false means the whole animation region must
        // be repainted, as the changes further down expect.
        ASSERT_TRUE (panel->animationRegions (regions));

        const auto after = paintedImage (*panel);
        EXPECT_EQ (differingPixelsOutside (before, after, regions), 0) << regions.getBounds().toString();
        // Guards the check above, which would also pass if the move had changed nothing in the
        // picture.
        EXPECT_GT (largestDifference (before, after), 8);
        EXPECT_LT (areaOf (regions), whole.getWidth() * whole.getHeight() / 2);
    }

    // A step in which nothing moved repaints nothing.
    EXPECT_FALSE (panel->animationTick (SpectrumPanel::analysisPeriod));

    // Anything else the plot shows repaints all of it: the marker easing, a bracket or the
    // focus moved by the host.
    const std::function<void()> changes[] {
        [this] { brulator::test::visualStateOf (processor).boostGainDb.store (9.0f); },
        [this] { setFromHost (params::rowKeyLow, 200.0f); },
        [this] { setFromHost (params::rowResonance, 8.0f); },
    };

    for (const auto& change : changes)
    {
        change();
        EXPECT_TRUE (panel->animationTick (SpectrumPanel::analysisPeriod));
        EXPECT_FALSE (panel->animationRegions (regions));
        // Lets this change come to rest so that the next one alone causes the next repaint.
        settle();
    }
}

TEST_F (PanelTest, AnalysisRunsOnEveryFrameOfAThirtyHertzClock)
{
    // The frame clock's 33 ms period is a little under 1/30 s. Each frame adds one hop of
    // samples; whenever the step runs, one hop is left pending.
    auto& input = brulator::test::inputAnalyserOf (processor);
    const auto pending = [&input] { return input.getPendingSamples(); };
    const auto push = [&input] (int count) { for (int i = 0; i < count; ++i) input.push (0.1f * (float) (i % 7)); };

    // One hop in advance, so that each later hop of 1024 completes a frame of 2048. The analysis
    // then uses up 1024 and leaves 1024.
    push (1024);
    int steps = 0;

    for (int frame = 0; frame < 300; ++frame)
    {
        push (1024);
        panel->animationTick (0.033);
        // A skipped step leaves 2048 pending, so exactly 1024 is the sign that the analysis ran in
        // this tick.
        steps += pending() == 1024 ? 1 : 0;
    }

    // 300 frames of 33 ms last 9.9 s, which holds 297 thirtieths of a second. A step that waited
    // for a full thirtieth since the last one would run on only every second frame, about 150
    // times.
    EXPECT_GE (steps, 295);

    // A clock that ticks twice as fast still analyses at most thirty times a second.
    steps = 0;

    for (int frame = 0; frame < 60; ++frame)
    {
        push (512);
        panel->animationTick (1.0 / 60.0);
        // Half a hop arrives per tick, so the count goes to 1536, then to 2048 and back to 1024
        // once analysed: one step in two ticks.
        steps += pending() == 1024 ? 1 : 0;
    }

    EXPECT_NEAR (steps, 30, 1);
}

TEST_F (PanelTest, ValuesThatAreNotNumbersReachNoTweenOrCurve)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    brulator::test::visualStateOf (processor).boostFrequencyHz.store (2000.0f);
    brulator::test::visualStateOf (processor).boostGainDb.store (6.0f);
    // Settles on good values first, because these are what the marker must keep once the bad ones
    // arrive.
    settle();

    brulator::test::visualStateOf (processor).boostFrequencyHz.store (nan);
    brulator::test::visualStateOf (processor).boostGainDb.store (inf);
    brulator::test::inputAnalyserOf (processor).getBandLevels()[5] = nan;
    brulator::test::outputAnalyserOf (processor).getBandLevels()[7] = -inf;
    brulator::test::outputAnalyserOf (processor).getBandLevels()[8] = 3.0f;
    // The elapsed time is not a number here either, and must not spoil the eased values for the
    // ticks that follow.
    panel->animationTick (nan);
    settle();

    EXPECT_FLOAT_EQ (panel->getShownFrequency(), 2000.0f);
    EXPECT_FLOAT_EQ (panel->getShownGain(), 6.0f);
    // Band levels have no earlier value to fall back on: NaN and infinity become 0, and a finite
    // 3.0 is held to the top of the range at 1.
    EXPECT_EQ (panel->getInputBands()[5], 0.0f);
    EXPECT_EQ (panel->getOutputBands()[7], 0.0f);
    EXPECT_EQ (panel->getOutputBands()[8], 1.0f);

    // A parameter the host set to NaN reads as its default: the Key Low bracket at 100 Hz.
    parameter (params::rowKeyLow).setValueNotifyingHost (nan);
    EXPECT_EQ (panel->bandEdgeAt (at (100.0f).toInt()), Target::lowEdge);
    // Nothing is compared: painting with the NaN parameter only has to come through.
    paintedImage (*panel);
}

TEST_F (PanelTest, FrequencyEditsMoveTheMarkerWithoutAudio)
{
    EXPECT_FLOAT_EQ (processor.getVisualState().boostFrequencyHz.load(), 1000.0f);

    setFromHost (params::rowFreq, 2500.0f);
    // The visual state follows the parameter at once, with no block processed. The shown marker
    // eases towards it, hence the settle() before the next check.
    EXPECT_FLOAT_EQ (processor.getVisualState().boostFrequencyHz.load(), 2500.0f);

    settle();
    EXPECT_FLOAT_EQ (panel->getShownFrequency(), 2500.0f);
}

TEST_F (PanelTest, BandsAreDrawnAtTheFrequencyOfTheirBins)
{
    // A 440 Hz tone lies in the band drawn at 440 Hz, though the lower bands are single bins.
    processor.prepareToPlay (48000.0, 512);
    panel->animationTick (SpectrumPanel::analysisPeriod);
    const auto& positions = panel->getBandPositions();
    const auto& edges = processor.getInputSpectrum().getBandEdges();
    // Bins are 23.4375 Hz wide, so 440 Hz is bin 19 (18.77 rounded). The loop below stops at the
    // band whose upper edge is the first one above it.
    const auto bin = (int) std::round (440.0 / (48000.0 / 2048.0));
    int band = 0;

    while (edges[(size_t) band + 1] <= bin)
        ++band;

    // Positions are fractions of the three-decade axis: log10 (22) / 3 is about 0.447. The
    // tolerance of 0.01 is about 6 px of the normal plot.
    EXPECT_NEAR (positions[(size_t) band], std::log10 (440.0f / 20.0f) / 3.0f, 0.01f);

    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_GT (positions[i], positions[i - 1]) << i;
}

TEST_F (PanelTest, MarkerLabelReadsTheFrequencyAndItsNearestNote)
{
    // The unit is chosen before rounding, so 999.7 reads "1000 Hz" and only 1000.0 turns to kHz.
    // 80 Hz is note 39.49, which rounds down to D#2. 15 Hz gets no note.
    const struct { float hz; const char* text; } cases[] {
        { 1200.0f, "1.20 kHz  D6" }, { 440.0f, "440 Hz  A4" }, { 999.4f, "999 Hz  B5" },
        { 999.7f, "1000 Hz  B5" }, { 1000.0f, "1.00 kHz  B5" }, { 80.0f, "80 Hz  D#2" },
        { 15.0f, "15 Hz" }, { 12000.0f, "12.00 kHz  F#9" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SpectrumPanel::frequencyText (c.hz), juce::String (c.text)) << c.hz;
}

TEST_F (PanelTest, MarkerDotStaysBelowItsFrequencyLabelAtAnyBoost)
{
    // The label's band at the top of the plot, either side of the marker's stem at 1 kHz.
    const auto stemX = (int) geo().xOf (1000.0f);
    // The label may stand on either side of the stem, so both sides are examined. The five columns
    // around the stem are left out because it is drawn through the band.
    const juce::Rectangle<int> leftOfStem (stemX - 52, 28, 50, 14), rightOfStem (stemX + 3, 28, 50, 14);
    brulator::test::visualStateOf (processor).boostFrequencyHz.store (1000.0f);

    const auto labelBand = [&] (float gainDb, bool hovered)
    {
        brulator::test::visualStateOf (processor).boostGainDb.store (gainDb);
        settle();

        if (hovered)
            panel->mouseMove (mouseAt (*panel, at (1000.0f)));
        else
            panel->mouseExit (mouseAt (*panel, { 700.0f, 60.0f }));

        return paintedImage (*panel);
    };

    const auto resting = labelBand (0.0f, false);
    // Without a label in these two areas the comparisons below would prove nothing.
    ASSERT_GT (inkPixels (resting, leftOfStem) + inkPixels (resting, rightOfStem), 20) << "the label is drawn there";

    // 40 dB is far beyond the full boost of 18 dB, and even then the dot must stay out of the
    // label.
    for (const auto gain : { 9.0f, 14.0f, 18.0f, 40.0f })
    {
        for (const auto hovered : { false, true })
        {
            const auto raised = labelBand (gain, hovered);

            for (const auto& side : { leftOfStem, rightOfStem })
            {
                // No part of the dot; only the faint edge of its glow, under the text.
                EXPECT_EQ (countPixelsNear (raised, side, ThemeManager::getInstance().color.ember300, 40), 0) << gain << " dB, hovered " << hovered;
                EXPECT_LE (largestDifference (raised.getClippedImage (side), resting.getClippedImage (side)), 48)
                    << gain << " dB, hovered " << hovered;
            }
        }
    }

    // The dot still climbs with the boost, and in the tall simple-mode plot as far as before.
    EXPECT_LT (panel->markerDotY (18.0f), panel->markerDotY (9.0f));
    EXPECT_LT (panel->markerDotY (9.0f), panel->markerDotY (0.0f));
    // At rest the dot is 15 % of the plot's height above its bottom, at y 87.5.
    EXPECT_NEAR (panel->markerDotY (0.0f), 98.0f - 0.15f * 70.0f, 1.0e-3f);
    panel->expanded = true;
    panel->setBounds (0, 0, 388, 320);
    // 90 % up the tall plot is y 30.6. The same share of the 70 px plot would be y 35, inside the
    // label's band of 28 to 42, so the climb is shortened only there.
    EXPECT_NEAR (panel->markerDotY (18.0f), 306.0f - 0.9f * 306.0f, 1.0e-3f);
}

TEST_F (PanelTest, SimpleModeLeavesOutTheDbScaleAndKeepsTheEndLabelsOnThePanel)
{
    const auto normal = paintedImage (*panel);
    // The area stops 2 px short of the plot at x 44, so that nothing drawn in the plot counts as
    // dB scale.
    EXPECT_GT (inkPixels (normal, { 16, 28, 26, 70 }), 10);

    panel->expanded = true;
    panel->setBounds (0, 0, 388, 320);
    const auto wide = paintedImage (*panel);

    // "20" and "20K" are drawn inside the panel's frequency row.
    EXPECT_GT (inkPixels (wide, { 0, 306, 20, 14 }), 5);
    EXPECT_GT (inkPixels (wide, { 360, 306, 28, 14 }), 5);
    EXPECT_GT (inkPixels (normal, { 44, 100, 20, 14 }), 5);
    EXPECT_GT (inkPixels (normal, { 606, 100, 28, 14 }), 5);

}

TEST_F (PanelTest, APanelWithoutAreaDrawsNothing)
{
    // Painted straight into an image of the normal size, so that anything drawn would show.
    const auto paintedAt = [this] (int width, int height, bool expanded)
    {
        panel->expanded = expanded;
        panel->setBounds (0, 0, width, height);
        juce::Image image (juce::Image::ARGB, 650, 320, true);
        juce::Graphics g (image);
        // Calls paint itself, since going through the component would clip a panel of no size and
        // hide what it tried to draw.
        panel->paint (g);
        return image;
    };

    for (const auto expanded : { false, true })
    {
        // Shows that the same route does draw at a normal size, so the blank images below mean
        // something.
        EXPECT_FALSE (isBlank (paintedAt (650, 128, expanded))) << expanded;

        for (const auto& [width, height] : { std::pair { 0, 0 }, { 0, 128 }, { 650, 0 } })
            EXPECT_TRUE (isBlank (paintedAt (width, height, expanded))) << width << " x " << height << ", " << expanded;
    }

    // A simple-mode panel no taller than its frequency row has no plot either.
    EXPECT_TRUE (isBlank (paintedAt (388, 14, true)));
}

TEST_F (PanelTest, OnlyTheFirstThreeResonancesAreLabelledAndNoLabelCrowdsTheOneBefore)
{
    // The marker out of the way; every resonance counts.
    brulator::test::visualStateOf (processor).boostFrequencyHz.store (5000.0f);
    settle();
    setFromHost (params::rowKeySense, 100.0f);

    // A box of 30 by 10 px centred on the resonance, near the bottom of the plot. The four
    // resonances below are at least 43 px apart, so their boxes do not overlap.
    const auto labelArea = [this] (float hz) { return juce::Rectangle<int> ((int) geo().xOf (hz) - 15, 85, 30, 10); };
    const auto analyseResonances = [this] (std::initializer_list<std::pair<float, float>> resonances)
    {
        // Clears the resonances of the previous call, which would otherwise be found again.
        clearSpectrum();

        for (const auto& [hz, magnitude] : resonances)
            placeResonance (brulator::test::inputAnalyserOf (processor), hz, magnitude);

        analyse();
        return paintedImage (*panel);
    };

    const auto four = analyseResonances ({ { 150.0f, 1000.0f }, { 400.0f, 800.0f }, { 900.0f, 600.0f }, { 1500.0f, 400.0f } });
    // All four must be found, so that the missing fourth label comes from the limit on labels and
    // not from the search.
    ASSERT_EQ (panel->getResonances().size(), 4);
    EXPECT_GT (inkPixels (four, labelArea (150.0f)), 5);
    EXPECT_GT (inkPixels (four, labelArea (400.0f)), 5);
    EXPECT_GT (inkPixels (four, labelArea (900.0f)), 5);
    EXPECT_EQ (inkPixels (four, labelArea (1500.0f)), 0);

    // The strongest in ember, the others in the tertiary text colour.
    const auto strongest = labelArea (150.0f);
    EXPECT_GT (countEmberPixels (four, strongest), 5);
    EXPECT_EQ (countEmberPixels (four, labelArea (400.0f)), 0);

    // A second label that would start within 2 px of the first's end is left out.
    const auto x1 = geo().xOf (400.0f);
    // 25 px to the right of 400 Hz is about 536 Hz, a separate resonance whose label would run
    // into the first one.
    const auto crowded = analyseResonances ({ { 400.0f, 1000.0f }, { geo().frequencyAt (x1 + 25.0f), 800.0f }, { 1200.0f, 600.0f } });
    ASSERT_EQ (panel->getResonances().size(), 3);
    // Begins 19 px right of the first label's centre, past its end, so ink here could only belong
    // to the second label.
    EXPECT_EQ (inkPixels (crowded, { (int) x1 + 19, 85, 14, 10 }), 0);
    // A label left out does not end the labelling: the third resonance still gets its own.
    EXPECT_GT (inkPixels (crowded, labelArea (1200.0f)), 5);
}

TEST (SpectrumPanelInEditor, TheEditorsClockAnalysesWhatTheProcessorHeard)
{
    EditorFixture f;
    f.processor.prepareToPlay (48000.0, 512);
    // With this on, the detected note is written to the Frequency parameter, which the check on
    // rowFreq relies on.
    f.processor.getParameterState().getParameter ("autoSnap")->setValueNotifyingHost (1.0f);
    f.open();

    auto sine = makeSine (2, 4096, 0.5f, 659.2551, 48000.0);
    juce::MidiBuffer midi;
    processInBlocks (sine, 512, [&] (juce::AudioBuffer<float>& block) { f.processor.processBlock (block, midi); });

    f.tick();
    f.tick();

    auto* readout = dynamic_cast<KeyReadout*> (&f.child ("keyReadout"));
    ASSERT_NE (readout, nullptr);
    EXPECT_EQ (readout->getNoteText(), juce::String ("E5"));
    // Bins are 23.4 Hz wide, so a match within 0.01 Hz means that the parameter holds the note's
    // exact pitch and not the measured peak.
    EXPECT_NEAR (f.processor.getParameterManager().get (params::rowFreq), 659.2551f, 0.01f);

    // Simple mode draws the same spectrum across the whole analyser area.
    f.editor->applySimpleMode (true, false);
    auto* panel = dynamic_cast<SpectrumPanel*> (&f.child ("spectrumPanel"));
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->expanded);
    // The same rectangle that the geometry gives for a panel of 388 by 320 in expanded form.
    EXPECT_EQ (panel->geometry().plot, juce::Rectangle<float> (0.0f, 0.0f, 388.0f, 306.0f));
}
