#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brulator::ui
{

/** The text of a parameter's current value, as knobs, readouts and accessibility show it. */
class ValueReadout
{
public:
    /** row is the parameter's table row, parameter the parameter of that row. Texts are the
        same in every locale: a point as the decimal mark, no grouping. */
    static juce::String formatParameter (int row, const juce::RangedAudioParameter& parameter);
};

} // namespace brulator::ui
