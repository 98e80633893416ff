#pragma once

#include <juce_core/juce_core.h>

#include <regex>

namespace brulator::test
{

/** A number with at most two decimals and one of the readouts' units: no float noise. */
inline bool isReadableValueText (const juce::String& text)
{
    static const std::regex pattern (R"(^-?[0-9]+(\.[0-9]{1,2})?( kHz| Hz| dB| Q| %)?$)");
    return std::regex_match (text.toStdString(), pattern);
}

/** The readouts keep the sign of a negative value that rounds to zero ("-0.0 dB"); read back,
    such a value may come out as +0 and show "0.0 dB", which reads the same. */
inline juce::String withoutSignedZero (const juce::String& text)
{
    return text.startsWith ("-") && text.getDoubleValue() == 0.0 ? text.substring (1) : text;
}

} // namespace brulator::test
