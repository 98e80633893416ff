/*
 * Drives AnimationManager frames by hand and checks what its listeners receive and what gets
 * repainted, then checks the easing curves, Tween and the float comparison as plain values. In
 * most of the clock tests a HandClock supplies the time and the test calls timerCallback itself,
 * so no message loop or real waiting is involved. A Probe stands in as the animated component: it
 * logs each step it is given, and its public fields choose what it reports back to the manager.
 * The repaint tests add a RepaintWatch, which must be cleared after set-up so that only repaints
 * caused by frames are compared.
 */
#include "AnimationTestSupport.h"
#include "ui/AnimatedComponent.h"
#include "ui/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace brulator;
using namespace brulator::ui;

namespace
{
    using test::HandClock;
    using test::RepaintWatch;

    struct Probe : AnimatedComponent
    {
        explicit Probe (AnimationManager& m) : AnimatedComponent (m) {}

        bool animationTick (double dt) override
        {
            steps.push_back (dt);

            // The step is logged before this hook runs, and wantsRepaint is read after it. The
            // hook may therefore destroy other probes or create new ones, but it must not destroy
            // its own probe.
            if (onTick)
                onTick();

            return wantsRepaint;
        }

        juce::Rectangle<int> animationRegion() override { return region; }

        bool animationRegions (juce::RectangleList<int>& list) override
        {
            // Returning false makes the manager fall back on animationRegion. Returning true with
            // an empty list is a different answer: the regions are given and there is nothing to
            // repaint.
            if (! scattered.has_value())
                return false;

            for (const auto& area : *scattered)
                list.add (area);

            return true;
        }

        std::vector<double> steps;
        std::function<void()> onTick;
        bool wantsRepaint = false;
        juce::Rectangle<int> region;
        std::optional<std::vector<juce::Rectangle<int>>> scattered;   // several rectangles instead of the region
    };
} // namespace

// Steps are limited to 0 to 0.1 seconds. The 0.033 s gap passes through unchanged, the 2 s gap is
// cut to 0.1, and a counter set back by one second gives 0 instead of a negative step. The last
// tick follows with no clock movement, so it gives 0 as well.
TEST (AnimationClock, StepFollowsTheTickCounterWithinItsLimits)
{
    HandClock clock;
    AnimationManager manager (clock.source());
    Probe probe (manager);

    clock.advanceSeconds (0.033);
    manager.timerCallback();
    clock.advanceSeconds (2.0);
    manager.timerCallback();
    clock.now -= juce::Time::getHighResolutionTicksPerSecond();   // a counter running backwards
    manager.timerCallback();
    manager.timerCallback();

    ASSERT_EQ (probe.steps.size(), 4u);
    EXPECT_NEAR (probe.steps[0], 0.033, 1.0e-6);
    EXPECT_DOUBLE_EQ (probe.steps[1], 0.1);
    EXPECT_DOUBLE_EQ (probe.steps[2], 0.0);
    EXPECT_DOUBLE_EQ (probe.steps[3], 0.0);
}

TEST (AnimationClock, StepIsMeasuredFromConstruction)
{
    HandClock clock;
    AnimationManager manager (clock.source());
    clock.advanceSeconds (0.05);
    // The probe is created after the clock has moved, yet its first step is the full 0.05 s,
    // because time counts from the manager's construction and not from the listener's
    // registration.
    Probe probe (manager);
    manager.timerCallback();

    ASSERT_EQ (probe.steps.size(), 1u);
    EXPECT_NEAR (probe.steps[0], 0.05, 1.0e-6);
}

TEST (AnimationClock, FrameRateSetsTheTimerPeriod)
{
    AnimationManager manager;
    EXPECT_EQ (manager.getFrameRate(), 60);
    EXPECT_TRUE (manager.isTimerRunning());
    // The period is in whole milliseconds, rounded down: 1000 / 60 gives 16 and 1000 / 30 gives
    // 33.
    EXPECT_EQ (manager.getTimerInterval(), 16);

    manager.setFrameRate (30);
    EXPECT_EQ (manager.getFrameRate(), 30);
    EXPECT_EQ (manager.getTimerInterval(), 33);

    // A rate of 0 has no usable period, so the call is ignored and the previous 30 stays in force.
    manager.setFrameRate (0);
    EXPECT_EQ (manager.getFrameRate(), 30);
    EXPECT_EQ (manager.getTimerInterval(), 33);
}

TEST (AnimationClock, EachListenerIsTickedOnceInRegistrationOrder)
{
    HandClock clock;
    AnimationManager manager (clock.source());
    std::vector<int> order;

    Probe first (manager), second (manager);
    first.onTick = [&] { order.push_back (1); };
    second.onTick = [&] { order.push_back (2); };

    // Constructing a probe has already registered it, as the tests without addListener rely on.
    // Adding it again must not give it a second tick, otherwise the order would hold four entries.
    manager.addListener (&first);
    manager.addListener (&second);
    manager.timerCallback();

    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
}

TEST (AnimationClock, DestroyedListenersAreNotTickedAgain)
{
    HandClock clock;
    AnimationManager manager (clock.source());

    auto early = std::make_unique<Probe> (manager);
    auto victim = std::make_unique<Probe> (manager);
    auto survivor = std::make_unique<Probe> (manager);
    int victimTicks = 0;
    victim->onTick = [&] { ++victimTicks; };

    manager.timerCallback();
    EXPECT_EQ (victimTicks, 1);

    // An earlier listener's tick destroys a later one within the same frame.
    early->onTick = [&] { victim.reset(); };
    manager.timerCallback();
    // The count stays at 1 because the victim was gone before its turn came in this frame. The
    // survivor behind it must still get its tick, so removing a listener mid-frame may not skip
    // the next one.
    EXPECT_EQ (victimTicks, 1);
    EXPECT_EQ (survivor->steps.size(), 2u);

    int earlyTicks = 0;
    early->onTick = [&] { ++earlyTicks; };
    early.reset();
    manager.timerCallback();
    EXPECT_EQ (earlyTicks, 0);
    EXPECT_EQ (survivor->steps.size(), 3u);
}

TEST (AnimationClock, ListenersAddedDuringAFrameStartOnTheNext)
{
    HandClock clock;
    AnimationManager manager (clock.source());
    Probe creator (manager);
    std::unique_ptr<Probe> late;

    // The null check limits this to the first frame. Without it the second frame would replace the
    // late probe with a new one, and its step count would start over.
    creator.onTick = [&] { if (late == nullptr) late = std::make_unique<Probe> (manager); };
    manager.timerCallback();
    ASSERT_NE (late, nullptr);
    EXPECT_TRUE (late->steps.empty());

    manager.timerCallback();
    EXPECT_EQ (late->steps.size(), 1u);
}

/** A visible 40 x 40 probe on a hand-driven clock, its repaints recorded from here on. */
struct RecordedProbe
{
    RecordedProbe()
    {
        probe.setBounds (0, 0, 40, 40);
        probe.setVisible (true);
        // Changing the bounds and visibility can itself cause repaints, so they are dropped here.
        // The watch is declared last because it needs the finished probe.
        watch.clear();
    }

    HandClock clock;
    AnimationManager manager { clock.source() };
    Probe probe { manager };
    RepaintWatch watch { probe };
};

TEST (AnimationClock, RepaintsOnlyTheVisiblePartOfTheRegion)
{
    using Area = std::optional<juce::Rectangle<int>>;
    // The region is clipped to the 40 x 40 probe: 50 x 50 at (10, 10) leaves 30 x 30. A region
    // wholly outside gives no repaint at all, whereas an empty one, even with only its width at 0,
    // gives one repaint recorded without a rectangle.
    struct Case { juce::Rectangle<int> region; std::vector<Area> expected; };
    const Case cases[] {
        { { 10, 10, 50, 50 }, { juce::Rectangle<int> (10, 10, 30, 30) } },
        { { 50, 50, 10, 10 }, {} },
        { { 5, 5, 0, 20 }, { std::nullopt } },
        { {}, { std::nullopt } },
    };

    for (const auto& c : cases)
    {
        RecordedProbe watched;
        auto& manager = watched.manager;
        auto& probe = watched.probe;
        auto& watch = watched.watch;
        probe.region = c.region;

        manager.timerCallback();
        EXPECT_TRUE (watch.none()) << "no repaint without a change";

        probe.wantsRepaint = true;
        manager.timerCallback();
        EXPECT_EQ (watch.areas(), c.expected) << c.region.toString();
    }
}

TEST (AnimationClock, ScatteredRegionsRepaintEachVisiblePartInsteadOfTheRegion)
{
    using Area = std::optional<juce::Rectangle<int>>;
    using Rect = juce::Rectangle<int>;
    // Each rectangle is clipped on its own, so 10 x 10 at (35, 0) leaves 5 x 10, and one wholly
    // outside is dropped without affecting the others. In the last case the empty list must
    // suppress repainting even though the probe's region covers everything.
    struct Case { const char* name; std::vector<Rect> regions; std::vector<Area> expected; };
    const Case cases[] {
        { "two apart", { { 2, 2, 4, 4 }, { 30, 20, 5, 5 } }, { Rect (2, 2, 4, 4), Rect (30, 20, 5, 5) } },
        { "one reaching out", { { 35, 0, 10, 10 }, { 0, 0, 3, 3 } }, { Rect (35, 0, 5, 10), Rect (0, 0, 3, 3) } },
        { "one outside", { { 50, 50, 5, 5 }, { 10, 10, 2, 2 } }, { Rect (10, 10, 2, 2) } },
        { "none", {}, {} },
    };

    for (const auto& c : cases)
    {
        RecordedProbe watched;
        auto& manager = watched.manager;
        auto& probe = watched.probe;
        auto& watch = watched.watch;
        probe.region = { 0, 0, 40, 40 };   // not used while the regions are given
        probe.scattered = c.regions;
        probe.wantsRepaint = true;

        manager.timerCallback();
        EXPECT_EQ (watch.areas(), c.expected) << c.name;
    }
}

TEST (Easing, CurvesAtKnownProgress)
{
    // At half way outQuart gives 1 - 0.5^4 = 0.9375 and outQuad gives 1 - 0.5^2 = 0.75.
    EXPECT_FLOAT_EQ (ease::outQuart (0.5f), 0.9375f);
    EXPECT_FLOAT_EQ (ease::outQuad (0.5f), 0.75f);

    for (auto* curve : { &ease::outQuart, &ease::outQuad })
    {
        EXPECT_FLOAT_EQ (curve (0.0f), 0.0f);
        EXPECT_FLOAT_EQ (curve (1.0f), 1.0f);
    }
}

TEST (Tween, ReachesItsTargetInItsDurationAndThenRests)
{
    Tween tween;
    EXPECT_FALSE (tween.active);

    tween.retarget (1.0f, 0.16, ease::outQuad);
    EXPECT_TRUE (tween.active);

    EXPECT_TRUE (tween.advance (0.08));
    EXPECT_FLOAT_EQ (tween.current, 0.75f);   // half the time, outQuad

    // The step that arrives still returns true, so a caller repaints the final value. Only the
    // advance after it returns false.
    EXPECT_TRUE (tween.advance (0.08));
    EXPECT_FLOAT_EQ (tween.current, 1.0f);
    EXPECT_FALSE (tween.active);
    EXPECT_FALSE (tween.advance (0.08));
}

TEST (Tween, SameTargetKeepsTimingNewTargetStartsAFreshRun)
{
    Tween tween;
    tween.retarget (1.0f, 0.16, ease::outQuart);
    tween.advance (0.04);

    // Heading for the same target again changes neither timing nor curve.
    tween.retarget (1.0f, 5.0, ease::outQuad);
    EXPECT_DOUBLE_EQ (tween.duration, 0.16);
    EXPECT_EQ (tween.ease, &ease::outQuart);
    // Elapsed time is now 0.08 of 0.16, so the old run is half way and shows 0.9375. Had the
    // second call restarted it or taken the 5 s duration, the value would be far lower.
    tween.advance (0.04);
    EXPECT_FLOAT_EQ (tween.current, ease::outQuart (0.5f));

    // A new target midway starts a whole new run from the value shown now.
    const auto midway = tween.current;
    tween.retarget (0.5f, 0.16, ease::outQuart);
    EXPECT_FLOAT_EQ (tween.start, midway);
    EXPECT_DOUBLE_EQ (tween.elapsed, 0.0);
    tween.advance (0.08);
    // The curve covers the distance from the new start: 0.9375 + 0.9375 * (0.5 - 0.9375) is about
    // 0.527.
    EXPECT_FLOAT_EQ (tween.current, midway + ease::outQuart (0.5f) * (0.5f - midway));
    tween.advance (0.08);
    EXPECT_FLOAT_EQ (tween.current, 0.5f);
    EXPECT_FALSE (tween.active);
}

TEST (Tween, RetargetToTheValueShownStaysAtRest)
{
    Tween tween;
    tween.retarget (0.0f, 0.16, ease::outQuart);
    EXPECT_FALSE (tween.active);
    EXPECT_FALSE (tween.advance (0.1));

    // All three values are set together so that the tween rests at -0.3 with no distance left to
    // cover.
    tween.start = tween.current = tween.target = -0.3f;
    tween.retarget (-0.3f + 1.0e-8f, 0.16, ease::outQuart);
    EXPECT_FALSE (tween.active) << "negative values compare within rounding too";
}

TEST (Tween, NonPositiveDurationArrivesOnTheNextAdvance)
{
    Tween tween;
    tween.retarget (-2.0f, 0.0, ease::outQuart);
    // The duration is raised to a small positive minimum, so progress can be computed and a single
    // step of that length completes the run.
    EXPECT_DOUBLE_EQ (tween.duration, 0.0001);
    EXPECT_TRUE (tween.advance (0.0001));
    EXPECT_FLOAT_EQ (tween.current, -2.0f);
    EXPECT_FALSE (tween.active);
}

TEST (ApproximatelyEqual, ToleranceIsRelativeToTheLargerMagnitude)
{
    const auto eps = std::numeric_limits<float>::epsilon();
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Neighbouring floats near 1000 differ by about 0.00006, inside a tolerance of 1000 * eps,
    // about 0.00012. Near zero a relative tolerance vanishes, so the smallest normal float still
    // counts as equal to 0 but 1.0e-30 does not. Opposite infinities need care, since both their
    // difference and a tolerance scaled from them are infinite. NaN equals nothing, itself
    // included.
    struct Case { float a; float b; bool equal; };
    const Case cases[] {
        { 1.0f, 1.0f + eps, true },
        { 1.0f, 1.0f + 4 * eps, false },
        { -1000.0f, std::nextafter (-1000.0f, -inf), true },   // JUCE 7's version fails here
        { -1.0f, -1.001f, false },
        { 0.0f, std::numeric_limits<float>::min(), true },
        { 0.0f, 1.0e-30f, false },
        { inf, inf, true },
        { inf, -inf, false },
        { nan, nan, false },
        { nan, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (approximatelyEqual (c.a, c.b), c.equal) << c.a << " " << c.b;
        // Swapping the arguments must not change the result, which holds because the tolerance
        // comes from the larger magnitude and not from a fixed side.
        EXPECT_EQ (approximatelyEqual (c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}
