/*
 * Supplies the texts behind each choice parameter's index and finds a parameter's table row from
 * its ID by linear search.
 */
#include "core/ParamTable.h"

namespace brulator::params
{

juce::StringArray getChoices (ChoiceList list)
{
    switch (list)
    {
        // A text's position is the parameter's value, so reordering a list changes what a stored
        // index means: lfoRate's default of 5 selects "1/4".
        case ChoiceList::LfoRates:
            return { "8 Bars", "4 Bars", "2 Bars", "1 Bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
        case ChoiceList::LfoDivisions:
            return { "Straight", "Triplet", "Dotted", "Free" };
        case ChoiceList::LfoShapes:
            return { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "Sample & Hold" };
        case ChoiceList::StretchModes:
            return { "Tight", "Wide", "Tape", "Grit" };
        case ChoiceList::Quality:
            return { "2x", "4x", "8x" };
        case ChoiceList::DrivePlacement:
            return { "Stereo", "Mid", "Side" };
        case ChoiceList::AutoSnapModes:
            return { "Off", "Snap", "Follow" };
        case ChoiceList::None:
        default:
            return {};
    }
}

int findRow (const juce::String& id) noexcept
{
    for (int row = 0; row < numParams; ++row)
        if (id == paramTable[(size_t) row].id)
            return row;

    // Test for this before indexing: cast to size_t, -1 lies far past the table's end.
    return -1;
}

} // namespace brulator::params
