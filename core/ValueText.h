#pragma once

#include <juce_core/juce_core.h>

namespace brulator::params
{

/** The readable text of a plain value of a table row, as the editor's readouts and the host
    show it: "1.20 kHz", "999 Hz", "-3.5 dB", "4.0 Q", "60 %", "-12.00" (the row's unit decides
    the form), "ON"/"OFF" for a switch, the choice text for a choice. Texts are the same in
    every locale: a point as the decimal mark, no grouping. Empty for a row outside the table
    and for a choice index outside its list. */
juce::String valueText (int row, float plainValue);

/** Reads a text of valueText back as a plain value of a Float or Int row: the leading number,
    in kHz when the row's unit is Hz and the number is followed by "k" ("1.20 kHz", "1.2k").
    Not clamped: the parameter's range does that. NaN when the text starts with no number
    ("abc", "nan", "inf"), so that a caller can ignore it; the processor reads a NaN parameter
    as its default. */
float valueFromText (int row, const juce::String& text);

/** The unit label a host shows beside a Float row's value text: empty when valueText already
    writes the unit into the text (a host would otherwise show "1.20 kHz Hz"), else the row's
    unit. */
juce::String hostLabel (int row);

} // namespace brulator::params
