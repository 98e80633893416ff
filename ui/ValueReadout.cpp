#include "ui/ValueReadout.h"

#include "core/ParamTable.h"
#include "core/ValueText.h"

namespace brulator::ui
{

juce::String ValueReadout::formatParameter (int row, const juce::RangedAudioParameter& parameter)
{
    if (row < 0 || row >= params::numParams)
        return {};

    // A switch reads its normalised value, so that exactly half way is on; every other kind
    // goes through the parameter's own range.
    const auto normalised = parameter.getValue();
    const auto isSwitch = params::paramTable[(size_t) row].kind == params::ParamKind::Bool;
    return params::valueText (row, isSwitch ? normalised : parameter.convertFrom0to1 (normalised));
}

} // namespace brulator::ui
