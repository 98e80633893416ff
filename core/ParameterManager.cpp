/*
 * Builds the plug-in's parameters from the parameter table and then caches, row by row, where
 * their live values and ranges are found. createLayout comes first, as the parameter state is
 * constructed from its result; setUp then looks each row up in that state by id and registers the
 * change flag as its listener. The destructor undoes the registration, so the state has to outlive
 * this object.
 */
#include "core/ParameterManager.h"

#include "core/ValueText.h"

namespace brulator
{

namespace
{
    constexpr int versionHint = 1;

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (int row)
    {
        const auto& spec = params::paramTable[(size_t) row];
        const juce::ParameterID id { spec.id, versionHint };
        // Names are decoded as UTF-8 explicitly, because a juce::String made from a plain char
        // pointer expects ASCII.
        const juce::String name (juce::CharPointer_UTF8 (spec.name));
        const bool automatable = params::isAutomatable (row);

        switch (spec.kind)
        {
            case params::ParamKind::Float:
            {
                // Hosts show the readouts' texts ("1.20 kHz", "4.0 Q"), not the raw float, and
                // read them back.
                const auto attributes = juce::AudioParameterFloatAttributes()
                    .withLabel (params::hostLabel (row))
                    .withAutomatable (automatable)
                    .withStringFromValueFunction ([row] (float value, int maximumLength)
                    {
                        // The row is captured by value, since the host asks for texts long after
                        // this function has returned.
                        const auto text = params::valueText (row, value);
                        // A maximum length of zero or less means no limit.
                        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                    })
                    .withValueFromStringFunction ([row] (const juce::String& text)
                    {
                        return params::valueFromText (row, text);
                    });

                // The interval of 0 leaves values unsnapped, and the final false applies the skew
                // from the lower end rather than symmetrically about the middle.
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
                // For a choice the table's default is the index of an entry, stored as a float.
                return std::make_unique<juce::AudioParameterChoice> (
                    id, name, params::getChoices (spec.choices), (int) spec.defaultValue,
                    juce::AudioParameterChoiceAttributes().withAutomatable (automatable));

            case params::ParamKind::Int:
                return std::make_unique<juce::AudioParameterInt> (
                    id, name, (int) spec.min, (int) spec.max, (int) spec.defaultValue,
                    juce::AudioParameterIntAttributes().withAutomatable (automatable));
        }

        // Reached only when the kind is none of the four cases above.
        jassertfalse;
        return {};
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ParameterManager::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Added in table order, so the order of the rows is the order of the parameters.
    for (int row = 0; row < params::numParams; ++row)
        layout.add (makeParameter (row));

    return layout;
}

ParameterManager::~ParameterManager()
{
    // The pointer is null when setUp never ran, and then there is nothing to unregister.
    if (apvts != nullptr)
        for (const auto& spec : params::paramTable)
            apvts->removeParameterListener (spec.id, &changes);
}

void ParameterManager::setUp (juce::AudioProcessorValueTreeState& state)
{
    apvts = &state;

    for (int row = 0; row < params::numParams; ++row)
    {
        const auto& spec = params::paramTable[(size_t) row];
        // For an id the state does not know this is null, which get() answers with 0.
        raw[(size_t) row] = state.getRawParameterValue (spec.id);
        state.addParameterListener (spec.id, &changes);

        switch (spec.kind)
        {
            case params::ParamKind::Float:
                // Without a parameter the row keeps the default range, 0 to 1.
                if (auto* parameter = state.getParameter (spec.id))
                {
                    // Start, end and skew come from the parameter itself, so the cached range maps
                    // values as the host's does.
                    const auto& range = parameter->getNormalisableRange();
                    ranges[(size_t) row] = juce::NormalisableRange<float> (range.start, range.end, 0.0f,
                                                                           range.skew, false);
                }
                break;

            case params::ParamKind::Choice:
            {
                // The top of the range is the last index: four choices give 0 to 3. The floor of 1
                // keeps a list with one entry from producing an empty range, which could not be
                // normalised.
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
