/*
 * Checks the text that ValueReadout::formatParameter returns for parameters of a live
 * BrulatorProcessor, and that such text parses back to the value it shows. The helpers find a
 * parameter by its row in params::paramTable, set it and format what it then holds, so the range
 * conversion is tested together with the formatting. Each test builds its own processor, so a
 * value set in one test doesn't reach another.
 */
#include "core/PluginProcessor.h"
#include "ui/ValueReadout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brulator;
using brulator::ui::ValueReadout;

namespace
{
    // The row indexes the table directly and the lookup result is dereferenced, so it must be a
    // row of the table; out-of-range rows go straight to formatParameter instead.
    juce::RangedAudioParameter& parameterOf (BrulatorProcessor& p, int row)
    {
        return *p.getParameterState().getParameter (params::paramTable[(size_t) row].id);
    }

    // Sets a plain value the way a control does, through the parameter's own conversion.
    juce::String textAt (BrulatorProcessor& p, int row, float plain)
    {
        auto& parameter = parameterOf (p, row);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
        return ValueReadout::formatParameter (row, parameter);
    }

    juce::String textAtNormalised (BrulatorProcessor& p, int row, float normalised)
    {
        auto& parameter = parameterOf (p, row);
        parameter.setValueNotifyingHost (normalised);
        return ValueReadout::formatParameter (row, parameter);
    }

    // The normalised value at which the row's plain value first reaches `plain`.
    float firstNormalisedReaching (juce::RangedAudioParameter& parameter, float plain)
    {
        // The conversion is only a first guess, since float rounding can land on either side. The
        // first loop climbs until `plain` is reached, the second steps down while the float below
        // still reaches it. `plain` must lie above the range's minimum and not above its maximum,
        // or a loop never ends.
        auto n = parameter.convertTo0to1 (plain);

        while (parameter.convertFrom0to1 (n) < plain)
            n = std::nextafter (n, 1.0f);

        while (parameter.convertFrom0to1 (std::nextafter (n, 0.0f)) >= plain)
            n = std::nextafter (n, 0.0f);

        return n;
    }
} // namespace

TEST (ValueReadout, TextsOfTheUnitsAndKinds)
{
    BrulatorProcessor p;

    struct Case { int row; float plain; const char* text; };
    // The edge cases: -0.04 keeps its minus sign after rounding to one decimal, and halves of a
    // percent go to the even number, so 62.5 gives 62 but 63.5 gives 64.
    const Case cases[] {
        { params::rowFreq, 999.4f, "999 Hz" },
        { params::rowFreq, 1000.0f, "1.00 kHz" },
        { params::rowFreq, 1200.0f, "1.20 kHz" },
        { params::rowFreq, 12000.0f, "12.00 kHz" },
        { params::rowFreq, 80.0f, "80 Hz" },
        { params::rowLfoRateHz, 0.4f, "0 Hz" },
        { params::rowOutput, 0.0f, "0.0 dB" },
        { params::rowOutput, -0.04f, "-0.0 dB" },
        { params::rowOutput, -3.5f, "-3.5 dB" },
        { params::rowResonance, 0.5f, "0.5 Q" },
        { params::rowResonance, 4.0f, "4.0 Q" },
        { params::rowMix, 62.5f, "62 %" },
        { params::rowMix, 63.5f, "64 %" },
        { params::rowBrule, 40.0f, "40 %" },
        { params::rowPitch, -24.0f, "-24.00" },
        { params::rowPitch, 0.0f, "0.00" },
        { params::rowPitchMode, 1.0f, "Wide" },
        { params::rowOversample, 2.0f, "8x" },
        { params::rowDelta, 1.0f, "ON" },
        { params::rowAutoGain, 0.0f, "OFF" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textAt (p, c.row, c.plain), c.text) << params::paramTable[(size_t) c.row].id << " " << c.plain;
}

TEST (ValueReadout, ThousandHertzIsReachedFromHalfBelow)
{
    BrulatorProcessor p;
    auto& frequency = parameterOf (p, params::rowFreq);

    // From 999.5 Hz the rounded number is 1000, but the kHz form starts only at a plain value of
    // 1000, hence "1000 Hz" here and "1.00 kHz" in the table above.
    const auto n = firstNormalisedReaching (frequency, 999.5f);
    EXPECT_EQ (textAtNormalised (p, params::rowFreq, n), "1000 Hz");
    EXPECT_EQ (textAtNormalised (p, params::rowFreq, std::nextafter (n, 0.0f)), "999 Hz");
}

TEST (ValueReadout, HalfWayBoolIsOnAndHalfWayChoiceRoundsUp)
{
    BrulatorProcessor p;
    EXPECT_EQ (textAtNormalised (p, params::rowDelta, 0.5f), "ON");
    EXPECT_EQ (textAtNormalised (p, params::rowDelta, 0.49f), "OFF");

    // Four stretch modes: normalised 0.5 is index 1.5, which reads as index 2.
    EXPECT_EQ (textAtNormalised (p, params::rowPitchMode, 0.5f), "Tape");
}

TEST (ValueReadout, RowOutsideTheTableHasNoText)
{
    BrulatorProcessor p;
    // The parameter itself is valid in both calls, so only the row can cause the empty text.
    EXPECT_TRUE (ValueReadout::formatParameter (-1, parameterOf (p, params::rowMix)).isEmpty());
    EXPECT_TRUE (ValueReadout::formatParameter (params::numParams, parameterOf (p, params::rowMix)).isEmpty());
}

TEST (ValueReadout, FrequencyTextReadsBackAsTheSameFrequency)
{
    BrulatorProcessor p;

    struct Case { int row; const char* text; float plain; };
    const Case cases[] {
        { params::rowFreq, "1.20 kHz", 1200.0f },
        { params::rowFreq, "12.00 kHz", 12000.0f },
        { params::rowFreq, "1.2k", 1200.0f },
        { params::rowFreq, " 2 KHZ ", 2000.0f },
        { params::rowFreq, "999 Hz", 999.0f },
        { params::rowFreq, "440", 440.0f },
        { params::rowKeyHigh, "2.50 kHz", 2500.0f },
        { params::rowLowcutFreq, "0.2 kHz", 200.0f },
        { params::rowOutput, "-3.5 dB", -3.5f },
        { params::rowMix, "62 %", 62.0f },
    };

    for (const auto& c : cases)
    {
        auto& parameter = parameterOf (p, c.row);
        // getValueForText returns a normalised value, so it is converted back before comparing.
        // The tolerance grows with the value: about 0.012 at 1200 Hz, 0.000045 at -3.5 dB.
        EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValueForText (c.text)), c.plain, std::abs (c.plain) * 1.0e-5f + 1.0e-5f)
            << params::paramTable[(size_t) c.row].id << " " << c.text;
    }

    for (float plain : { 80.0f, 440.0f, 1200.0f, 8500.0f })
    {
        auto& frequency = parameterOf (p, params::rowFreq);
        // The parameter is overwritten with the parsed value before it is formatted again;
        // comparing texts ignores tiny float differences from the round trip.
        const auto text = textAt (p, params::rowFreq, plain);
        frequency.setValueNotifyingHost (frequency.getValueForText (text));
        EXPECT_EQ (ValueReadout::formatParameter (params::rowFreq, frequency), text);
    }
}
