// The roll of a new patch: its draws in their fixed order, the ranges and odds they give, what it
// leaves alone, the preset identity it leaves behind and its one undo step.

#include "ControlTestSupport.h"
#include "ProcessorAccess.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace brulator;
using namespace brulator::test;

namespace
{
    // The parameter holds a normalised 0..1 value, so the plain value comes back through its own
    // range. That round trip can cost a few float bits, which is why most comparisons below allow
    // a tolerance.
    float plainById (BrulatorProcessor& p, const char* id)
    {
        auto* parameter = p.getParameterState().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // The inverse of plainById. It goes through setValueNotifyingHost, the way a host or control
    // edit does, so listeners hear of the change.
    void setById (BrulatorProcessor& p, const char* id, float plain)
    {
        auto* parameter = p.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** What a roll sets, replayed from a generator with the same seed: the documented draws in
        their documented order. */
    std::map<juce::String, float> expectedRoll (juce::int64 seed, bool rollLowCut)
    {
        // Starting from the same seed as the generator given to randomise() makes both sequences
        // equal, so one draw added, dropped or moved shifts the values after it.
        juce::Random random (seed);
        // Each call to r or k uses up one draw: r gives 0 up to but not including 1, k (n) a whole
        // number from 0 to n - 1. The statement order below is therefore part of the expectation.
        const auto r = [&] { return random.nextFloat(); };
        const auto k = [&] (int n) { return (float) random.nextInt (n); };
        const float intervals[] { -12, -7, -5, 5, 7, 12 };
        std::map<juce::String, float> v;

        v["brule"] = 18 + 70 * r();
        // Exponential, so equal steps of the draw are equal musical steps: 0 gives 120 Hz, 0.5
        // about 849 Hz, and values near 1 approach 6000 Hz.
        v["freq"] = 120.0f * std::pow (50.0f, r());
        v["resonance"] = 1.5f + 7.5f * r();
        v["snap"] = 35 + 60 * r();
        v["mix"] = 70 + 30 * r();

        // With the switch off no draw is taken here, so the rest of the sequence moves up. With it
        // on, one draw decides and a second sets the frequency only when the first is below 0.7.
        if (rollLowCut)
            v["lowcutFreq"] = r() < 0.7f ? 60 + 260 * r() : 0.0f;

        // A pitched roll takes three draws more than an unpitched one. In the other branch
        // pitchBlend and pitchMode stay out of the map, since the roll does not set them.
        if (r() < 0.25f)
        {
            v["pitch"] = intervals[(int) k (6)];
            v["pitchBlend"] = 40 + 60 * r();
            v["pitchMode"] = k (4);
        }
        else
        {
            v["pitch"] = 0;
        }

        v["width"] = 85 + 60 * r();
        v["bassMono"] = r() < 0.4f ? 80 + 120 * r() : 0.0f;

        // Drawn before the rate but used only after d is known. Moving it down to its use would
        // change the sequence.
        const auto e = r();
        // A choice index from 4 to 7, not a rate in Hz.
        v["lfoRate"] = 4 + k (4);
        v["lfoDiv"] = k (4);
        v["lfoShape"] = k (6);
        // Drawn even when e turns modulation off, so the draw count stays the same. For example e
        // = 0.3 with d = 2 switches on lfoPanOn alone, while e = 0.7 leaves the four switches off
        // whatever d is.
        const auto d = (int) k (4);
        v["lfoFreqOn"] = e < 0.5f && d == 0 ? 1.0f : 0.0f;
        v["lfoVolOn"] = e < 0.5f && d == 1 ? 1.0f : 0.0f;
        v["lfoPanOn"] = e < 0.5f && d == 2 ? 1.0f : 0.0f;
        v["lfoBruleOn"] = e < 0.5f && d == 3 ? 1.0f : 0.0f;
        // The four depths are drawn and set whether or not their destination is on.
        v["lfoFreqDepth"] = 30 + 60 * r();
        v["lfoVolDepth"] = 30 + 60 * r();
        v["lfoPanDepth"] = 40 + 60 * r();
        v["lfoBruleDepth"] = 20 + 40 * r();
        return v;
    }

    // The larger of the row's own tolerance and a hundred-thousandth of the current value, because
    // float error grows with size: at 6000 Hz the second part allows 0.06 Hz.
    float toleranceFor (BrulatorProcessor& p, const juce::String& id)
    {
        const auto row = params::findRow (id.toRawUTF8());
        return juce::jmax (plainTolerance (row), std::abs (plainById (p, id.toRawUTF8())) * 1.0e-5f);
    }

    // Parameters a roll never moves.
    const char* const untouched[] { "delta", "drivePlace", "autoGain", "output", "lfoRateHz", "lfoRetrig", "scatterOn",
                                    "scatterAmt", "scatterSeed", "keyLow", "keyHigh", "keySense", "autoSnap",
                                    "rollLowCut", "oversample" };
} // namespace

// Compares a real roll with expectedRoll for several seeds, with the low cut switch both off and
// on, because that switch changes how many draws come before the pitch.
TEST (Randomise, DrawsInTheirFixedOrderFromTheGivenGenerator)
{
    for (const auto rollLowCut : { false, true })
        for (const juce::int64 seed : { 1LL, 7LL, 1234567LL, 987654321987LL })
        {
            BrulatorProcessor processor;
            setById (processor, "rollLowCut", rollLowCut ? 1.0f : 0.0f);
            // Known values for an unpitched roll to leave in place. A blend of 12 lies below the
            // rolled range of 40 to 100, so a blend rolled by mistake would show.
            setById (processor, "pitchBlend", 12.0f);
            setById (processor, "pitchMode", 2.0f);

            juce::Random random (seed);
            processor.getPresetManager().randomise (random);

            auto expected = expectedRoll (seed, rollLowCut);

            // expectedRoll gives exactly 0 for an unpitched roll, and the nearest interval is 5
            // away, so the exact comparison is enough. The values set before the roll then become
            // the expected ones.
            if (expected["pitch"] == 0.0f)
            {
                expected["pitchBlend"] = 12.0f;
                expected["pitchMode"] = 2.0f;
            }

            for (const auto& [id, value] : expected)
                EXPECT_NEAR (plainById (processor, id.toRawUTF8()), value, toleranceFor (processor, id))
                    << id << " seed " << seed << (rollLowCut ? " with low cut" : "");
        }
}

// Checks limits and frequencies without replaying the draws. One seeded generator runs through all
// the rolls, so the counts are the same on each run and the odds checks cannot fail by chance.
TEST (Randomise, RangesAndOddsOverManyRolls)
{
    BrulatorProcessor processor;
    // rollLowCut is not touched here, so the test relies on its default being off. 123 Hz is a
    // value the low cut could also roll, but hitting it again by chance is very unlikely.
    setById (processor, "lowcutFreq", 123.0f);
    juce::Random random (42);

    constexpr int rolls = 600;
    int pitched = 0, bassMonoOff = 0, lfoNone = 0;

    for (int i = 0; i < rolls; ++i)
    {
        // Set again before each roll, since an earlier pitched roll may have moved both.
        setById (processor, "pitchBlend", 33.0f);
        setById (processor, "pitchMode", 1.0f);
        processor.getPresetManager().randomise (random);

        EXPECT_NEAR (plainById (processor, "lowcutFreq"), 123.0f, 1.0e-3f) << "the low cut stays while rollLowCut is off";

        const auto brule = plainById (processor, "brule");
        const auto freq = plainById (processor, "freq");
        // The draw stays below 1, so the formula ends just short of 88. The extra 0.01 is room for
        // the round trip through the normalised value.
        EXPECT_TRUE (brule >= 18.0f && brule < 88.01f) << brule;
        EXPECT_TRUE (freq >= 119.9f && freq <= 6000.5f) << freq;
        EXPECT_TRUE (plainById (processor, "resonance") >= 1.5f - 1e-4f && plainById (processor, "resonance") <= 9.0f + 1e-4f);
        EXPECT_TRUE (plainById (processor, "snap") >= 35.0f - 1e-3f && plainById (processor, "snap") <= 95.0f + 1e-3f);
        EXPECT_TRUE (plainById (processor, "mix") >= 70.0f - 1e-3f && plainById (processor, "mix") <= 100.0f);
        EXPECT_TRUE (plainById (processor, "width") >= 85.0f - 1e-3f && plainById (processor, "width") <= 145.0f + 1e-3f);

        const auto pitch = plainById (processor, "pitch");

        if (std::abs (pitch) < 1.0e-3f)
        {
            EXPECT_NEAR (plainById (processor, "pitchBlend"), 33.0f, 1.0e-3f) << "an unpitched roll leaves the blend";
            EXPECT_EQ (plainById (processor, "pitchMode"), 1.0f) << "and the stretch mode";
        }
        else
        {
            ++pitched;
            bool isInterval = false;

            for (auto interval : { -12.0f, -7.0f, -5.0f, 5.0f, 7.0f, 12.0f })
                isInterval = isInterval || std::abs (pitch - interval) < 1.0e-3f;

            EXPECT_TRUE (isInterval) << pitch;
            EXPECT_GE (plainById (processor, "pitchBlend"), 40.0f - 1e-3f);
        }

        const auto bassMono = plainById (processor, "bassMono");

        // Off is exactly 0 and the lowest rolled frequency is 80 Hz, so nothing falls between the
        // two cases.
        if (bassMono == 0.0f)
            ++bassMonoOff;
        else
            EXPECT_TRUE (bassMono >= 80.0f - 1e-3f && bassMono <= 200.0f + 1e-3f) << bassMono;

        const auto rate = plainById (processor, "lfoRate");
        EXPECT_TRUE (rate >= 4.0f && rate <= 7.0f) << "only 1/2 to 1/16: " << rate;

        // The switches are separate parameters, so only this count shows that a roll picks one
        // destination at most.
        int destinations = 0;

        for (const auto* id : { "lfoFreqOn", "lfoVolOn", "lfoPanOn", "lfoBruleOn" })
            destinations += plainById (processor, id) >= 0.5f ? 1 : 0;

        EXPECT_LE (destinations, 1);
        lfoNone += destinations == 0 ? 1 : 0;
    }

    // For 600 rolls at odds of 0.25 the standard deviation is about 0.018, and about 0.02 at 0.5
    // or 0.6. A margin of 0.06 is thus roughly three deviations, yet still tells 0.25 from 0.35.
    EXPECT_NEAR ((double) pitched / rolls, 0.25, 0.06);
    EXPECT_NEAR ((double) bassMonoOff / rolls, 0.60, 0.06);
    EXPECT_NEAR ((double) lfoNone / rolls, 0.50, 0.06);
}

// The counterpart of the check above that the low cut stays put: with the switch on, it should be
// off in about 30% of rolls and between 60 and 320 Hz in the others.
TEST (Randomise, LowCutRollsOnlyWhileItsSwitchIsOn)
{
    BrulatorProcessor processor;
    setById (processor, "rollLowCut", 1.0f);
    juce::Random random (99);

    constexpr int rolls = 500;
    int off = 0;

    for (int i = 0; i < rolls; ++i)
    {
        processor.getPresetManager().randomise (random);
        const auto hz = plainById (processor, "lowcutFreq");

        if (hz == 0.0f)
            ++off;
        else
            EXPECT_TRUE (hz >= 60.0f - 1e-3f && hz <= 320.0f + 1e-3f) << hz;
    }

    EXPECT_NEAR ((double) off / rolls, 0.30, 0.06);
}

TEST (Randomise, LeavesAutoGainOutputAndTheOtherParametersAlone)
{
    BrulatorProcessor processor;
    // Moves the parameters away from their defaults first, so that a roll resetting one would be
    // noticed. The two set by hand come afterwards, or this call could overwrite them.
    moveEveryParameter (processor, 0.5f);
    setById (processor, "autoGain", 0.0f);
    setById (processor, "output", -7.5f);

    std::map<juce::String, float> before;

    // Read back from the processor instead of written as literals, so the snapshot already
    // includes the rounding of the round trip and can be compared exactly below.
    for (const auto* id : untouched)
        before[id] = plainById (processor, id);

    juce::Random random (5);

    // Twenty rolls, so that the branches taken only some of the time get their chance to touch
    // something.
    for (int i = 0; i < 20; ++i)
        processor.getPresetManager().randomise (random);

    for (const auto& [id, value] : before)
        EXPECT_EQ (plainById (processor, id.toRawUTF8()), value) << id;
}

TEST (Randomise, MarksTheUnsavedRandomPresetAndKeepsTheIndex)
{
    BrulatorProcessor processor;
    processor.getPresetManager().loadFactoryPreset (7);
    int changes = 0;
    // Installed after the preset has loaded, so that load is not counted and one change is left
    // for the roll.
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };

    processor.getPresetManager().randomise();

    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Random");
    EXPECT_TRUE (processor.getPresetManager().isDirty());
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), 7);
    EXPECT_EQ (changes, 1);

    // The change count has already been checked, so this load may notify freely. It shows that
    // loading a preset ends the unsaved state.
    processor.getPresetManager().loadFactoryPreset (3);
    EXPECT_FALSE (processor.getPresetManager().isDirty());
}

TEST (Randomise, IsOneUndoStepOfItsOwn)
{
    ControlFixture f;
    auto& freq = f.parameter (params::rowFreq);

    // The user's last edit, still waiting for the parameter state's timer when the roll comes.
    f.processor.getUndoManager().beginNewTransaction ("Frequency");
    freq.setValueNotifyingHost (freq.convertTo0to1 (2500.0f));

    juce::Random random (11);
    f.processor.getPresetManager().randomise (random);
    // Kept to compare with after redo, because undo is about to take the value away.
    const auto rolled = f.plain (params::rowBrule);
    // Has to hold before going on: had the roll landed near 2500 Hz, the check after undo would
    // pass without proving anything.
    ASSERT_GT (std::abs (f.plain (params::rowFreq) - 2500.0f), 1.0f);

    EXPECT_EQ (f.undoSteps(), juce::StringArray ({ "Randomize", "Frequency" })) << "most recent first";

    ASSERT_TRUE (f.processor.getUndoManager().undo());
    EXPECT_NEAR (f.plain (params::rowFreq), 2500.0f, 0.5f) << "undo takes back the roll, not the edit before it";
    // Only the roll has moved this parameter, so its default returning together with the old
    // frequency shows that one undo covers the whole roll.
    EXPECT_NEAR (f.plain (params::rowBrule), defaultOf (f.processor, params::rowBrule), 1.0e-3f);

    ASSERT_TRUE (f.processor.getUndoManager().redo());
    EXPECT_NEAR (f.plain (params::rowBrule), rolled, 1.0e-3f);
}

// Rolls the same seed on a state with three parameters and on the full processor. The three agree
// only if draws for absent parameters are still used up.
TEST (Randomise, AParameterTheStateLacksKeepsTheOthersDrawsInPlace)
{
    struct Partial : MissingParameters::Empty
    {
        Partial()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;

            // One parameter near the start of the sequence, one after the optional pitch draws,
            // and the last one drawn, so a skipped draw anywhere before them shifts at least one.
            for (const auto row : { params::rowFreq, params::rowLfoShape, params::rowLfoBruleDepth })
            {
                // Ranges, skews and choices come from the shared table, so the same plain value
                // means the same thing on both sides.
                const auto& spec = params::paramTable[(size_t) row];

                if (spec.kind == params::ParamKind::Choice)
                    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { spec.id, 1 }, spec.name,
                                                                               params::getChoices (spec.choices), 0));
                else
                    layout.add (std::make_unique<juce::AudioParameterFloat> (
                        juce::ParameterID { spec.id, 1 }, spec.name,
                        juce::NormalisableRange<float> (spec.min, spec.max, 0.0f, spec.skew), spec.defaultValue));
            }

            // Built in the constructor body because the layout has to be filled first. It gets no
            // undo manager, so the roll must also work without one.
            state = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "BRULATOR", std::move (layout));
        }

        std::unique_ptr<juce::AudioProcessorValueTreeState> state;
    };

    Partial partial;
    PresetManager partialPresets (*partial.state);
    BrulatorProcessor full;

    // Two generators with one seed, because each roll advances its own. The partial state has no
    // rollLowCut, so it must draw as the full one does with that switch off.
    juce::Random a (2024), b (2024);
    partialPresets.randomise (a);
    full.getPresetManager().randomise (b);

    for (const auto* id : { "freq", "lfoShape", "lfoBruleDepth" })
    {
        auto* parameter = partial.state->getParameter (id);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), plainById (full, id), toleranceFor (full, id)) << id;
    }

    // The next number matches only if both generators stand at the same place, which also covers
    // draws taken after the last compared parameter.
    EXPECT_EQ (a.nextInt(), b.nextInt()) << "both used up the same draws";
}
