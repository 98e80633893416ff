/*
 * Checks that the parameter table, the parameters a processor publishes and the values its
 * parameter manager reads all agree. Tests address a parameter by its row number, which serves as
 * index into the table, the published list, the raw values and the ranges alike. Writes take the
 * host's route as normalised values, and reads come back as plain values from the manager, so one
 * assertion covers the conversion both ways. Tests that need a processor build their own, which
 * keeps written values from leaking between them.
 */
#include "core/ParamTable.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace brulator;
using brulator::params::paramTable;

namespace
{
    // Goes from row to id to parameter, so it relies on the id in the table being the one the
    // state was built with. The row must lie within the table.
    juce::RangedAudioParameter& parameter (BrulatorProcessor& p, int row)
    {
        auto* result = p.getParameterState().getParameter (paramTable[(size_t) row].id);
        EXPECT_NE (result, nullptr);
        return *result;
    }

    // Converting to 0..1 snaps the plain value to the parameter's legal range first, so callers
    // may pass values outside it on purpose.
    void setPlain (BrulatorProcessor& p, int row, float plain)
    {
        auto& param = parameter (p, row);
        param.setValueNotifyingHost (param.convertTo0to1 (plain));
    }
} // namespace

TEST (ParameterTable, ChoiceListsOutsideTheKnownRangeAreEmpty)
{
    // The cast produces numbers that name no list. The lookup has to answer them with an empty
    // array instead of failing.
    for (int value : { 0, 8, -1, 100 })
        EXPECT_TRUE (params::getChoices ((params::ChoiceList) value).isEmpty()) << value;

    // The order counts, not just the texts: a choice is stored as its index, so "4x" is 1, the
    // value the oversampling default is checked against below.
    EXPECT_EQ (params::getChoices (params::ChoiceList::Quality), juce::StringArray ({ "2x", "4x", "8x" }));
    EXPECT_EQ (params::getChoices (params::ChoiceList::LfoRates).size(), 10);
    EXPECT_EQ (params::getChoices (params::ChoiceList::LfoShapes)[5], "Sample & Hold");
}

TEST (ParameterTable, PublishesEveryRowInOrderWithVersionHintOne)
{
    BrulatorProcessor processor;
    const auto& published = processor.getParameters();
    // Stops the test here on a mismatch, because the loop indexes the published list by table row.
    ASSERT_EQ (published.size(), params::numParams);

    for (int row = 0; row < params::numParams; ++row)
    {
        const auto& spec = paramTable[(size_t) row];
        // The published list holds base class pointers, which carry neither id nor version hint.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (published[row]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), juce::String (spec.id)) << row;
        EXPECT_EQ (withId->getVersionHint(), 1) << row;
        EXPECT_EQ (withId->getName (100), juce::String (spec.name)) << row;

        const bool expectAutomatable = row != params::rowDelta && row != params::rowScatterSeed && row != params::rowRollLowCut;
        EXPECT_EQ (published[row]->isAutomatable(), expectAutomatable) << spec.id;
        // Compares addresses, not values: the manager must read the very atomic that the parameter
        // state updates.
        EXPECT_EQ (processor.getParameterManager().raw[(size_t) row],
                   processor.getParameterState().getRawParameterValue (spec.id)) << row;
    }
}

TEST (ParameterTable, DefaultsAfterConstruction)
{
    BrulatorProcessor processor;
    const auto& pm = processor.getParameterManager();

    EXPECT_EQ (pm.getInt (params::rowPitchMode), 3);   // Grit
    EXPECT_EQ (pm.getInt (params::rowLfoRate), 5);     // 1/4
    EXPECT_EQ (pm.getInt (params::rowOversample), 1);  // 4x
    EXPECT_TRUE (pm.getBool (params::rowAutoGain));
    EXPECT_TRUE (pm.getBool (params::rowLfoRetrig));
    EXPECT_FALSE (pm.getBool (params::rowDelta));
    EXPECT_EQ (pm.getInt (params::rowScatterSeed), 1);
    EXPECT_FLOAT_EQ (pm.get (params::rowFreq), 1000.0f);
    EXPECT_FLOAT_EQ (pm.get (params::rowBrule), 40.0f);

    for (int row = 0; row < params::numParams; ++row)
    {
        const auto& spec = paramTable[(size_t) row];
        // Rows of other kinds hold whole numbers, so the fraction of a table default is cut off,
        // not rounded: 2.6 would be expected as 2 here.
        const float expected = spec.kind == params::ParamKind::Float ? spec.defaultValue
                                                                     : (float) (int) spec.defaultValue;
        EXPECT_FLOAT_EQ (pm.get (row), expected) << spec.id;
    }
}

TEST (ParameterTable, SkewsPutTheCentredDefaultsAtHalfTravel)
{
    BrulatorProcessor processor;

    // The default is reported normalised, so 0.5 is the middle of the travel. For the frequency
    // row, (1000 - 80) / (12000 - 80) is about 0.077, and raised to the skew 0.2706 that gives
    // 0.5.
    for (int row : { params::rowPitch, params::rowFreq, params::rowResonance })
        EXPECT_NEAR (parameter (processor, row).getDefaultValue(), 0.5f, 1.0e-3f) << row;

    // These defaults sit at the very start of their ranges, where a skew has no effect.
    for (int row : { params::rowLowcutFreq, params::rowBassMono })
        EXPECT_FLOAT_EQ (parameter (processor, row).getDefaultValue(), 0.0f) << row;
}

TEST (ParameterTable, PlainValuesAreClampedAndRounded)
{
    BrulatorProcessor processor;
    const auto& pm = processor.getParameterManager();

    struct Case { int row; float written; float stored; };
    // Choices clamp to their last index, so 7 becomes 2 in a list of three, and fractions go to
    // the nearest index, so 2.6 becomes 3.
    const Case cases[] {
        { params::rowScatterSeed, 10000.0f, 9999.0f },
        { params::rowScatterSeed, 0.0f, 1.0f },
        { params::rowPitchMode, 2.6f, 3.0f },
        { params::rowOversample, 7.0f, 2.0f },
        { params::rowFreq, 50000.0f, 12000.0f },
        { params::rowOutput, -30.0f, -24.0f },
    };

    for (const auto& c : cases)
    {
        setPlain (processor, c.row, c.written);
        EXPECT_FLOAT_EQ (pm.get (c.row), c.stored) << paramTable[(size_t) c.row].id << " " << c.written;
    }
}

TEST (ParameterTable, ManagerRangesFollowTheRowKind)
{
    BrulatorProcessor processor;
    const auto& ranges = processor.getParameterManager().ranges;

    struct Case { int row; float start; float end; float skew; };
    // Choice rows run from 0 to their last index. The seed row spans 0 to 1 here although its
    // plain values reach 9999, so these ranges cannot stand in for the parameters' own.
    const Case cases[] {
        { params::rowPitchMode, 0.0f, 3.0f, 1.0f },
        { params::rowOversample, 0.0f, 2.0f, 1.0f },
        { params::rowDelta, 0.0f, 1.0f, 1.0f },
        { params::rowScatterSeed, 0.0f, 1.0f, 1.0f },
        { params::rowFreq, 80.0f, 12000.0f, 0.2706f },
        { params::rowPitch, -24.0f, 12.0f, 1.70951f },
    };

    for (const auto& c : cases)
    {
        const auto& r = ranges[(size_t) c.row];
        EXPECT_FLOAT_EQ (r.start, c.start) << c.row;
        EXPECT_FLOAT_EQ (r.end, c.end) << c.row;
        EXPECT_FLOAT_EQ (r.skew, c.skew) << c.row;
        EXPECT_FLOAT_EQ (r.interval, 0.0f) << c.row;
        EXPECT_FALSE (r.symmetricSkew) << c.row;
    }
}

TEST (ParameterTable, FindRowMatchesIdsExactly)
{
    EXPECT_EQ (params::findRow ("oversample"), params::rowOversample);
    EXPECT_EQ (params::findRow ("brule"), params::rowBrule);
    // The match is case sensitive, and -1 is the answer for no row.
    EXPECT_EQ (params::findRow ("Brule"), -1);
    EXPECT_EQ (params::findRow (""), -1);
}
