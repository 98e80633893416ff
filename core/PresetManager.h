#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>
#include <vector>

namespace brulator
{

/** Identity of the current preset, the factory and user preset lists, and preset loading. */
class PresetManager
{
public:
    struct FactoryPreset
    {
        juce::String category;
        juce::String name;
        juce::String description;
        std::vector<std::pair<int, float>> values; // (table row, plain value)
    };

    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    static const std::vector<FactoryPreset>& getFactoryPresets();
    static int numFactoryPresets() { return (int) getFactoryPresets().size(); }

    /** Resets every parameter to its default, then applies factory preset `index`. */
    void loadFactoryPreset (int index);

    std::function<void()> onPresetChanged;
    juce::AudioProcessorValueTreeState& apvts;
    juce::StringArray userPresets;
    juce::String currentName { "Init" };
    int currentIndex = 0;
    bool dirty = false;

private:
    void setPlainValue (int row, float plainValue);
    void setToDefault (int row);
    void notifyChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace brulator
