/*
 * Pins down the LFO's waveforms and the texts that name its rates. Wave values are checked at
 * phases where the result is known by simple arithmetic, and the random shape against fixed
 * numbers, so a changed hash is noticed. The texts are built from a rate, a division and a speed
 * in Hz, in a long and a short form. The last test ties the long form to the parameter's own
 * choice list, so the two cannot drift apart.
 */
#include "core/ParamTable.h"
#include "dsp/LfoShapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brulator;
using namespace brulator::dsp;

TEST (LfoShapes, ValuesAtTheLandmarkPhases)
{
    struct Case { int shape; float phase; float expected; };
    // A phase of -0.25 wraps up to 0.75, where the rising saw is 2 * 0.75 - 1 = 0.5, and 3.25
    // wraps down to 0.25. Shape numbers outside the list give 0 at any of the phases tried.
    const Case cases[] {
        { lfo::shapeSine, 0.0f, 0.0f }, { lfo::shapeSine, 0.25f, 1.0f }, { lfo::shapeSine, 0.75f, -1.0f },
        { lfo::shapeTriangle, 0.0f, 0.0f }, { lfo::shapeTriangle, 0.25f, 1.0f },
        { lfo::shapeTriangle, 0.5f, 0.0f }, { lfo::shapeTriangle, 0.75f, -1.0f },
        { lfo::shapeSawUp, 0.0f, -1.0f }, { lfo::shapeSawUp, 0.5f, 0.0f }, { lfo::shapeSawUp, 0.75f, 0.5f },
        { lfo::shapeSawDown, 0.0f, 1.0f }, { lfo::shapeSawDown, 0.75f, -0.5f },
        { lfo::shapeSquare, 0.0f, 1.0f }, { lfo::shapeSquare, 0.49f, 1.0f }, { lfo::shapeSquare, 0.5f, -1.0f },
        // The phase is reduced to its fractional part first.
        { lfo::shapeSine, 3.25f, 1.0f }, { lfo::shapeSawUp, -0.25f, 0.5f },
        { -1, 0.3f, 0.0f }, { 6, 0.3f, 0.0f },
    };

    // The cycle number 7 is arbitrary: no row uses sample and hold, so it must not affect the
    // results.
    for (const auto& c : cases)
        EXPECT_NEAR (lfo::shapeValue (c.shape, c.phase, 7), c.expected, 1.0e-5f) << c.shape << " @ " << c.phase;
}

TEST (LfoShapes, SampleAndHoldIsTheCycleHashHeldForTheWholeCycle)
{
    // Reference values of the hash, independent of the implementation.
    struct Case { std::int32_t cycle; float expected; };
    // Negative cycles and both ends of the 32-bit range are included, because the hash must give a
    // defined value for each cycle number.
    const Case cases[] {
        { 0, -1.0f }, { 1, -0.8469197750f }, { 2, 0.9534964561f }, { 5, 0.9205229282f },
        { -1, -0.9685612916f }, { -3, 0.5161608457f },
        { std::numeric_limits<std::int32_t>::max(), -0.0364409685f },
        { std::numeric_limits<std::int32_t>::min(), -0.0833826065f },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (lfo::sampleAndHold (c.cycle), c.expected) << c.cycle;

        for (float phase : { 0.0f, 0.3f, 0.999f })
            EXPECT_FLOAT_EQ (lfo::shapeValue (lfo::shapeSampleAndHold, phase, c.cycle), c.expected);
    }

    // The range is half open: -1 does occur, at cycle 0, but 1 must not.
    for (std::int32_t cycle = -2000; cycle < 2000; ++cycle)
    {
        const float v = lfo::sampleAndHold (cycle);
        EXPECT_GE (v, -1.0f);
        EXPECT_LT (v, 1.0f);
    }
}

TEST (LfoShapes, RateTexts)
{
    using namespace brulator::params;

    struct Case { int rate; int division; float hz; const char* longText; const char* shortText; };
    // Synced rows ignore the speed. In Free, 9.94 is rounded to one decimal, while the larger
    // speeds drop trailing zeros and keep up to four decimals, so 40 has none.
    const Case cases[] {
        { rate8Bars, divisionStraight, 2.0f, "8 Bars", "8B" },
        { rate4Bars, divisionStraight, 2.0f, "4 Bars", "4B" },
        { rate2Bars, divisionStraight, 2.0f, "2 Bars", "2B" },
        { rate1Bar, divisionStraight, 2.0f, "1 Bar", "1B" },
        { rateHalf, divisionStraight, 2.0f, "1/2", "1/2" },
        { rateQuarter, divisionStraight, 2.0f, "1/4", "1/4" },
        { rateEighth, divisionTriplet, 2.0f, "1/8T", "1/8T" },
        { rateSixteenth, divisionDotted, 2.0f, "1/16.", "1/16." },
        { rateThirtySecond, divisionStraight, 2.0f, "1/32", "1/32" },
        { rateSixtyFourth, divisionTriplet, 2.0f, "1/64T", "1/64T" },
        { rate1Bar, divisionDotted, 2.0f, "1 Bar.", "1B." },
        // Free: the long label is the rate's own, the short one the rate in Hz.
        { rateQuarter, divisionFree, 2.0f, "1/4", "2.0H" },
        { rateQuarter, divisionFree, 0.5f, "1/4", "0.5H" },
        { rateQuarter, divisionFree, 9.94f, "1/4", "9.9H" },
        { rateQuarter, divisionFree, 12.5f, "1/4", "12.5H" },
        { rateQuarter, divisionFree, 40.0f, "1/4", "40H" },
        { rateQuarter, divisionFree, 13.123456f, "1/4", "13.1235H" },
        // Out-of-range rates are clamped to the table's ends.
        { -3, divisionStraight, 2.0f, "8 Bars", "8B" },
        { 42, divisionDotted, 2.0f, "1/64.", "1/64." },
    };

    // The casts let numbers such as -3 and 42 through as rate ids, which is how the clamping is
    // reached.
    for (const auto& c : cases)
    {
        const auto rate = (LfoRateId) c.rate;
        const auto division = (LfoDivisionId) c.division;
        EXPECT_EQ (lfo::rateText (rate, division, c.hz), juce::String (c.longText)) << c.rate << "/" << c.division;
        EXPECT_EQ (lfo::shortRateText (rate, division, c.hz), juce::String (c.shortText)) << c.rate << "/" << c.division;
    }
}

TEST (LfoShapes, LongLabelsMatchTheRateChoiceList)
{
    const auto choices = params::getChoices (params::ChoiceList::LfoRates);
    // Stops the test here if the sizes differ, since the loop below indexes the list by rate.
    ASSERT_EQ (choices.size(), (int) params::numLfoRates);

    for (int rate = 0; rate < params::numLfoRates; ++rate)
        EXPECT_EQ (lfo::rateText ((params::LfoRateId) rate, params::divisionStraight, 0.0f), choices[rate]);
}
