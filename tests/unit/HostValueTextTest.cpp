// The value texts a host shows for the Float parameters, and the values it reads back from them.

#include "StateTestSupport.h"
#include "ValueTextTestSupport.h"

#include "core/ValueText.h"
#include "ui/ValueReadout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brulator;
using brulator::params::paramTable;
using test::parameterOf;

namespace
{
    // Indices of the paramTable rows that hold a Float, in table order.
    std::vector<int> floatRows()
    {
        std::vector<int> rows;

        for (int row = 0; row < params::numParams; ++row)
            if (paramTable[(size_t) row].kind == params::ParamKind::Float)
                rows.push_back (row);

        return rows;
    }

    // Half the step of the last digit a text shows, in the row's plain units.
    float halfStepOf (const juce::String& text)
    {
        // "1.00 kHz" has two decimals, so half a step is 0.005 kHz, or 5 Hz; "60 %" has none,
        // which gives 0.5. A text without a space is taken whole.
        const auto number = text.upToFirstOccurrenceOf (" ", false, false);
        const auto decimals = number.containsChar ('.') ? number.fromFirstOccurrenceOf (".", false, false).length() : 0;
        const auto scale = text.endsWith ("kHz") ? 1000.0f : 1.0f;
        return 0.5f * std::pow (10.0f, (float) -decimals) * scale;
    }
} // namespace

TEST (HostValueText, FloatRowsShowTheReadoutsTextsAndReadThemBack)
{
    BrulatorProcessor processor;

    for (const auto row : floatRows())
    {
        auto& parameter = parameterOf (processor, row);
        const auto& spec = paramTable[(size_t) row];

        for (const auto normalised : { 0.0f, 0.1f, 0.25f, parameter.getDefaultValue(), 0.5f, 0.77f, 0.93f, 1.0f })
        {
            // The value is set as well as passed to getText, because the readout and
            // getCurrentValueAsText take it from the parameter. Both routes have to give the same
            // text.
            parameter.setValueNotifyingHost (normalised);
            const auto plain = parameter.convertFrom0to1 (normalised);
            const auto text = parameter.getText (normalised, 128);
            const auto where = juce::String (spec.id) + " at " + juce::String (plain, 4) + ": \"" + text + "\"";

            EXPECT_EQ (text, ui::ValueReadout::formatParameter (row, parameter)) << where;
            EXPECT_EQ (parameter.getCurrentValueAsText(), text) << where;
            EXPECT_TRUE (test::isReadableValueText (text)) << where;

            // Reading the text back lands on a value that shows the same text, within the
            // text's last digit of the value it came from.
            const auto readBack = parameter.getValueForText (text);
            // A small negative value can show as "-0.0" and be read back as 0, which shows as
            // "0.0"; the sign of a zero is therefore dropped on both sides.
            EXPECT_EQ (test::withoutSignedZero (parameter.getText (readBack, 128)), test::withoutSignedZero (text)) << where;
            // Rounding to the shown digits may cost half a step. The small share of the range
            // added to it covers float error in the conversion to 0 to 1 and back.
            EXPECT_NEAR (parameter.convertFrom0to1 (readBack), plain,
                         halfStepOf (text) + (spec.max - spec.min) * 1.0e-5f) << where;
        }
    }
}

TEST (HostValueText, DefaultsReadWithoutFloatNoise)
{
    BrulatorProcessor processor;

    struct Case { int row; const char* text; };
    const Case cases[] {
        { params::rowFreq, "1.00 kHz" },
        { params::rowResonance, "4.0 Q" },
        { params::rowSnap, "60 %" },
        { params::rowPitch, "0.00" },
        { params::rowLfoRateHz, "2 Hz" },
        { params::rowKeyHigh, "2.00 kHz" },
        { params::rowOutput, "0.0 dB" },
    };

    for (const auto& c : cases)
    {
        // getDefaultValue is normalised, so the text is made from a number that went through the
        // range conversion, where float error can creep in.
        auto& parameter = parameterOf (processor, c.row);
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 128), c.text) << paramTable[(size_t) c.row].id;
    }
}

TEST (HostValueText, UnitsAreInTheTextSoTheLabelDoesNotRepeatThem)
{
    BrulatorProcessor processor;

    for (const auto row : floatRows())
    {
        // A host may show the label after the text. Pitch shows a bare number, so its label
        // carries the unit: "0.00" and " st" make "0.00 st".
        const auto expected = row == params::rowPitch ? juce::String (" st") : juce::String();
        EXPECT_EQ (parameterOf (processor, row).getLabel(), expected) << paramTable[(size_t) row].id;
    }
}

TEST (HostValueText, TypedTextsReadAsTheirValues)
{
    BrulatorProcessor processor;

    struct Case { int row; const char* text; float plain; };
    const Case cases[] {
        { params::rowFreq, "1.00 kHz", 1000.0f },
        { params::rowFreq, "2k", 2000.0f },
        { params::rowFreq, "250hz", 250.0f },
        { params::rowOutput, "-0.0 dB", 0.0f },
        { params::rowOutput, "+3 dB", 3.0f },
        { params::rowOutput, "-6", -6.0f },
        { params::rowResonance, "4.0 Q", 4.0f },
        { params::rowPitch, "-12.00", -12.0f },
        { params::rowPitch, " 7 st", 7.0f },
        { params::rowWidth, "150 %", 150.0f },
        { params::rowWidth, "999 %", 200.0f },       // clamped by the range
        { params::rowBassMono, "-20 Hz", 0.0f },
        { params::rowLfoRateHz, "0.25 Hz", 0.25f },
    };

    for (const auto& c : cases)
    {
        auto& parameter = parameterOf (processor, c.row);
        // getValueForText returns a normalised value, so it is converted before comparing. The
        // tolerance grows with the value: about 0.02 for 2000 Hz, and 0.00001 where 0 is expected.
        EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValueForText (c.text)), c.plain,
                     std::abs (c.plain) * 1.0e-5f + 1.0e-5f)
            << paramTable[(size_t) c.row].id << " \"" << c.text << "\"";
    }
}

TEST (HostValueText, TextWithoutANumberGivesNoValue)
{
    BrulatorProcessor processor;
    auto& parameter = parameterOf (processor, params::rowMix);

    // NaN stands for no value, and as it is unequal even to itself, isnan has to check for it. The
    // words "nan" and "-inf", which C number parsing accepts, count as no number here.
    for (const auto* text : { "", "abc", "nan", "-inf", "kHz", " - " })
        EXPECT_TRUE (std::isnan (parameter.getValueForText (text))) << "\"" << text << "\"";

    EXPECT_TRUE (std::isnan (params::valueFromText (params::rowFreq, "k")));
}

TEST (HostValueText, MaximumLengthShortensTheText)
{
    BrulatorProcessor processor;
    auto& frequency = parameterOf (processor, params::rowFreq);
    // At the top of the range the text is "12.00 kHz", nine characters. A limit of 5 cuts it after
    // the digits, and 0 means no limit.
    EXPECT_EQ (frequency.getText (1.0f, 5), "12.00");
    EXPECT_EQ (frequency.getText (1.0f, 0), "12.00 kHz");
}
