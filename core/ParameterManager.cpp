#include "core/ParameterManager.h"

namespace brulator
{

namespace
{
    constexpr int versionHint = 1;

    // Frequencies are read back the way the readouts write them: "1.20 kHz" is 1200 Hz.
    float frequencyFromText (const juce::String& text)
    {
        const auto trimmed = text.trim();
        const auto number = trimmed.initialSectionContainingOnly ("+-0123456789.");
        const auto unit = trimmed.substring (number.length()).trimStart();
        const auto value = trimmed.getFloatValue();
        return unit.startsWithIgnoreCase ("k") ? value * 1000.0f : value;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (int row)
    {
        const auto& spec = params::paramTable[(size_t) row];
        const juce::ParameterID id { spec.id, versionHint };
        const juce::String name (juce::CharPointer_UTF8 (spec.name));
        const bool automatable = params::isAutomatable (row);

        switch (spec.kind)
        {
            case params::ParamKind::Float:
            {
                const juce::String suffix (juce::CharPointer_UTF8 (spec.suffix));
                auto attributes = juce::AudioParameterFloatAttributes()
                                      .withLabel (suffix)
                                      .withAutomatable (automatable);

                if (suffix.containsIgnoreCase ("Hz"))
                    attributes = attributes.withValueFromStringFunction (frequencyFromText);

                return std::make_unique<juce::AudioParameterFloat> (
                    id, name,
                    juce::NormalisableRange<float> (spec.min, spec.max, 0.0f, spec.skew, false),
                    spec.defaultValue, attributes);
            }

            case params::ParamKind::Bool:
                return std::make_unique<juce::AudioParameterBool> (
                    id, name, spec.defaultValue >= 0.5f,
                    juce::AudioParameterBoolAttributes().withAutomatable (automatable));

            case params::ParamKind::Choice:
                return std::make_unique<juce::AudioParameterChoice> (
                    id, name, params::getChoices (spec.choices), (int) spec.defaultValue,
                    juce::AudioParameterChoiceAttributes().withAutomatable (automatable));

            case params::ParamKind::Int:
                return std::make_unique<juce::AudioParameterInt> (
                    id, name, (int) spec.min, (int) spec.max, (int) spec.defaultValue,
                    juce::AudioParameterIntAttributes().withAutomatable (automatable));
        }

        jassertfalse;
        return {};
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ParameterManager::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int row = 0; row < params::numParams; ++row)
        layout.add (makeParameter (row));

    return layout;
}

void ParameterManager::setUp (juce::AudioProcessorValueTreeState& state)
{
    apvts = &state;

    for (int row = 0; row < params::numParams; ++row)
    {
        const auto& spec = params::paramTable[(size_t) row];
        raw[(size_t) row] = state.getRawParameterValue (spec.id);

        switch (spec.kind)
        {
            case params::ParamKind::Float:
                if (auto* parameter = state.getParameter (spec.id))
                {
                    const auto& range = parameter->getNormalisableRange();
                    ranges[(size_t) row] = juce::NormalisableRange<float> (range.start, range.end, 0.0f,
                                                                           range.skew, false);
                }
                break;

            case params::ParamKind::Choice:
            {
                const auto last = juce::jmax (1, params::getChoices (spec.choices).size() - 1);
                ranges[(size_t) row] = juce::NormalisableRange<float> (0.0f, (float) last, 0.0f, 1.0f);
                break;
            }

            case params::ParamKind::Bool:
            case params::ParamKind::Int:
                ranges[(size_t) row] = juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f);
                break;
        }
    }
}

} // namespace brulator
