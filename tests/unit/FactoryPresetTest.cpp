/*
 * Checks the built-in presets against a table written by hand: first the list itself, entry by
 * entry, then what loading an entry does to a live processor. The table holds each preset's values
 * as text, which parseValues turns into pairs of parameter row and plain value for both checks.
 * Position is identity throughout: entry i of the table must be preset i of the manager's list.
 * Two further tests pin a few presets by number and try indices outside the list.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace brulator;
using namespace brulator::test;

namespace
{
    // An entry's place in the array below is the index loadFactoryPreset is called with, so
    // inserting or swapping entries has to match the built list and also shifts the numbers
    // written out in the later tests.
    struct ExpectedPreset
    {
        const char* category;
        const char* name;
        const char* description;
        const char* values; // "id value, id value, ..."
    };

    // The published preset list, written out independently of the code that builds it.
    const ExpectedPreset expectedPresets[] {
        { "Start here", "Off", "He is fine. He is completely fine.", "brule 0, mix 100" },
        { "Start here", "Light Toast", "A warm glow.. nothing to worry about yet.", "brule 25, freq 2000, lowcutFreq 200, mix 100" },
        { "Start here", "Medium Rare", "Still smug, but starting to sweat.", "brule 45, freq 1200, snap 70" },
        { "Start here", "Well Done", "The sunglasses have come off.", "brule 70, freq 800, lowcutFreq 300" },
        { "Start here", "Burnt to a Crisp", "Golden. Rotating. Beyond negotiation.", "brule 95, freq 600, lowcutFreq 400, snap 85" },
        { "Motion", "Sweeping Fire", "The heat moves. He cannot.", "brule 60, lfoFreqOn 1, lfoFreqDepth 70, lfoRate 6, lfoDiv 0" },
        { "Motion", "Wobble Brule", "Someone is shaking the spit.", "brule 55, lfoFreqOn 1, lfoFreqDepth 85, lfoRate 7, lfoDiv 1" },
        { "Motion", "Ping Pong Burn", "He is being passed between two fires.", "brule 50, lfoPanOn 1, lfoPanDepth 100, lfoRate 6, lfoDiv 0" },
        { "Motion", "Chop Shop", "The flame has a rhythm section.", "brule 65, lfoVolOn 1, lfoVolDepth 90, lfoRate 7, lfoShape 4" },
        { "Bass", "Bass Cooker", "Low, slow, and entirely unfair.", "brule 80, freq 250, lowcutFreq 0, snap 90, bassMono 120" },
        { "Pitch and width", "Octave Under", "Something larger is standing behind him.", "brule 55, freq 700, pitch -12, pitchBlend 55, pitchMode 1, lowcutFreq 0, bassMono 140, snap 75" },
        { "Damage", "Broken Machine", "The tape is going, and so is he.", "brule 68, freq 1400, pitch -5, pitchBlend 100, pitchMode 2, lowcutFreq 180, snap 60" },
        { "Pitch and width", "Wide Load", "Twice the bird, same coop.", "brule 42, freq 2400, width 165, bassMono 130, snap 55" },
        { "Drums", "Kick Weight", "Bottom end with somewhere to stand.", "brule 38, freq 90, resonance 2.2, snap 82, mix 85, lowcutFreq 0, bassMono 160, width 90" },
        { "Drums", "Snare Crack", "Puts the crack back on top of the body.", "brule 62, freq 2200, resonance 5.5, snap 90, mix 70, lowcutFreq 140" },
        { "Drums", "Bus Glue", "Barely there, and the whole mix leans on it.", "brule 18, freq 1200, resonance 1.2, snap 30, mix 45, lowcutFreq 0, width 108, bassMono 110" },
        { "Voice and strings", "Vocal Grit", "Roughs the front of a vocal without eating the words.", "brule 44, freq 1800, resonance 3, snap 40, mix 55, lowcutFreq 160" },
        { "Bass", "Bass Teeth", "Keeps the low end, adds something to bite with.", "brule 66, freq 1400, resonance 4.5, snap 50, mix 60, lowcutFreq 0, bassMono 200, width 100" },
        { "Voice and strings", "Guitar Fur", "Amp-adjacent. Not an amp.", "brule 58, freq 900, resonance 2.6, snap 45, lowcutFreq 120, width 118" },
        { "Bass", "Sub Beneath", "An octave under, felt rather than heard.", "brule 30, freq 700, pitch -12, pitchBlend 40, pitchMode 1, bassMono 180, snap 65, mix 80" },
        { "Pitch and width", "Fifth Stack", "Two notes for the price of one finger.", "brule 52, freq 1600, pitch 7, pitchBlend 65, pitchMode 0, lowcutFreq 100, snap 55" },
        { "Pitch and width", "Detune Smear", "A semitone off, on purpose.", "brule 46, freq 2000, pitch -1, pitchBlend 50, pitchMode 2, width 145, mix 75" },
        { "Pitch and width", "Chipmunk Fryer", "Nobody asked for this. It is here anyway.", "brule 78, freq 3000, resonance 7, pitch 12, pitchBlend 100, pitchMode 3, lowcutFreq 200, snap 70" },
        { "Pitch and width", "Narrow Focus", "Pulled to the middle so it stops fighting the mix.", "brule 40, freq 1100, width 55, bassMono 220, snap 60, mix 90" },
        { "Damage", "Machine Room", "Something in the building is not working properly.", "brule 74, freq 620, resonance 8, pitch -3, pitchBlend 80, pitchMode 3, lfoFreqOn 1, lfoFreqDepth 45, lfoRate 4, lowcutFreq 150, width 130" },
    };

    // Keeps the order of the text, because the list test compares pair by pair. "brule 0, mix 100"
    // gives two pairs: the row of brule with 0, then the row of mix with 100.
    std::vector<std::pair<int, float>> parseValues (const juce::String& text)
    {
        std::vector<std::pair<int, float>> values;

        for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
        {
            // After the split at commas the second item is " mix 100"; without the trim its first
            // token would be empty and the id would move to the second. An item without a number
            // reads as 0, since StringArray returns an empty string past its end.
            const auto tokens = juce::StringArray::fromTokens (item.trim(), " ", "");
            values.emplace_back (params::findRow (tokens[0]), tokens[1].getFloatValue());
        }

        return values;
    }
} // namespace

TEST (FactoryPresets, ListMatchesThePublishedTableInOrder)
{
    const auto& presets = PresetManager::getFactoryPresets();
    // A length mismatch has to stop the test here, as the loop below uses one index for both
    // lists.
    ASSERT_EQ (presets.size(), std::size (expectedPresets));
    // Comparing addresses shows that repeated calls return one and the same list, not a new one
    // with equal contents.
    EXPECT_EQ (&presets, &PresetManager::getFactoryPresets());

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& expected = expectedPresets[i];
        EXPECT_EQ (presets[i].category, expected.category) << i;
        EXPECT_EQ (presets[i].name, expected.name) << i;
        EXPECT_EQ (presets[i].description, expected.description) << i;

        const auto values = parseValues (expected.values);
        ASSERT_EQ (presets[i].values.size(), values.size()) << i;

        for (size_t v = 0; v < values.size(); ++v)
        {
            // Rows count from 0, so a negative one is no parameter. Without this check, the same
            // negative row on both sides would pass the comparison that follows.
            ASSERT_GE (values[v].first, 0) << expected.values;
            EXPECT_EQ (presets[i].values[v].first, values[v].first) << expected.name;
            EXPECT_FLOAT_EQ (presets[i].values[v].second, values[v].second) << expected.name;
        }
    }
}

TEST (FactoryPresets, EachLoadResetsUnnamedParametersAndSetsNamedOnes)
{
    BrulatorProcessor processor;
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };

    for (int index = 0; index < (int) std::size (expectedPresets); ++index)
    {
        const auto& expected = expectedPresets[index];
        // Values are moved away and the state is marked dirty before each load, so the defaults
        // and the clean flag found afterwards must come from the load itself. Otherwise a load
        // that skipped the unnamed parameters could still pass.
        moveEveryParameter (processor, (float) index);
        test::markDirty (processor);

        processor.getPresetManager().loadFactoryPreset (index);

        // Holds only what the preset names; a row that is absent here is expected at its default.
        // For "Off" that means brule 0 and mix 100 from the text and the default for every other
        // row.
        std::map<int, float> named;

        for (const auto& [row, value] : parseValues (expected.values))
            named[row] = value;

        for (int row = 0; row < params::numParams; ++row)
        {
            const auto it = named.find (row);
            const auto wanted = it != named.end() ? it->second : defaultOf (processor, row);
            EXPECT_NEAR (plainOf (processor, row), wanted, plainTolerance (row))
                << expected.name << " " << params::paramTable[(size_t) row].id;
        }

        EXPECT_EQ (processor.getPresetManager().getCurrentName(), expected.name);
        EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), index);
        EXPECT_FALSE (processor.getPresetManager().isDirty());
        // One notification per load: 1 after index 0, 2 after index 1. An extra one from the
        // parameter moves or from marking the state dirty would also break this count.
        EXPECT_EQ (changes, index + 1);
    }
}

TEST (FactoryPresets, ChoicesAndDefaultsOfTheTrickierPresets)
{
    BrulatorProcessor processor;
    auto& presets = processor.getPresetManager();

    presets.loadFactoryPreset (13); // Kick Weight
    EXPECT_NEAR (plainOf (processor, params::rowResonance), 2.2f, 1.0e-4f);
    EXPECT_NEAR (plainOf (processor, params::rowWidth), 90.0f, 1.0e-3f);
    // Kick Weight names no pitchMode, so the 3 is the default that the load put there.
    EXPECT_EQ (processor.getParameterManager().getInt (params::rowPitchMode), 3);

    presets.loadFactoryPreset (20); // Fifth Stack
    // Here the preset names mode 0, which must survive as a real choice and not be taken for "not
    // given".
    EXPECT_EQ (processor.getParameterManager().getInt (params::rowPitchMode), 0);

    // Moved off the default first, so that the 0 read below proves the load wrote it.
    setPlain (processor, params::rowLowcutFreq, 250.0f);
    presets.loadFactoryPreset (9); // Bass Cooker lists its low cut at the default
    EXPECT_PLAIN (processor, params::rowLowcutFreq, 0.0f);
}

TEST (FactoryPresets, OutOfRangeIndexChangesNothing)
{
    BrulatorProcessor processor;
    int changes = 0;
    processor.getPresetManager().onPresetChanged = [&] { ++changes; };
    // An edited value makes the snapshot differ from the defaults, so a load that reset the
    // parameters before rejecting the index would be noticed.
    setPlain (processor, params::rowBrule, 77.0f);
    const auto before = snapshotOf (processor);

    // The table has 25 entries, 0 to 24, so -1 and 25 are the nearest indices outside it. When
    // presets are added, 25 must move up with the count.
    for (int index : { -1, 25, 1000, std::numeric_limits<int>::min() })
        processor.getPresetManager().loadFactoryPreset (index);

    EXPECT_EQ (snapshotOf (processor), before);
    EXPECT_EQ (changes, 0);
}
