#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>
#include <vector>

namespace brulator
{

/** Identity of the current preset, the factory and user preset lists, and preset loading.

    The header bar, the preset dialogs and the compare slots read and write the public fields
    directly.
*/
class PresetManager : private juce::AsyncUpdater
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

    /** The user preset folder; created when missing, and returned whether or not that worked. */
    static juce::File getPresetDirectory();

    /** Whether a name can name a user preset file: not empty, no path separators, no "..",
        no leading '~', no control characters and none of / : * ? " < > | */
    static bool isValidPresetName (const juce::String& name);

    /** The file of the user preset `name` directly inside the preset folder, or a default
        juce::File when the name is not valid. Every user preset file operation goes through it. */
    static juce::File getPresetFile (const juce::String& name);

    /** Rebuilds `userPresets` from the preset folder, in natural order. */
    void refreshPresetList();

    /** Resets every parameter to its default, then applies factory preset `index`. */
    void loadFactoryPreset (int index);

    /** Sets the parameters that the user preset file names; a missing, unreadable or malformed
        file changes nothing. */
    void loadUserPreset (const juce::String& name);

    /** Writes the live parameter state as the user preset `name` (trimmed), replacing a file of
        that name atomically. False, with nothing written or changed, for an invalid name or a
        failed write. */
    bool saveUserPreset (const juce::String& name);

    /** Removes the user preset `name` when it is in `userPresets`, then rescans and loads factory
        preset 0. False, with nothing changed, otherwise or when the file cannot be removed. */
    bool deleteUserPreset (const juce::String& name);

    /** Sets every parameter to its default value, without a gesture or undo transaction. */
    void resetParametersToDefaults();

    /** The preset index of a user preset name: 25 + its position in `userPresets`. */
    int indexOfUserPreset (const juce::String& name) const;

    /** Calls `onPresetChanged` now on the message thread, or posts it there from any other
        thread (hosts may change programs or restore state from their own threads). */
    void notifyChanged();

    std::function<void()> onPresetChanged;
    juce::AudioProcessorValueTreeState& apvts;
    juce::StringArray userPresets;
    juce::String currentName { "Init" };
    int currentIndex = 0;
    bool dirty = false;

private:
    void handleAsyncUpdate() override;
    void setPlainValue (int row, float plainValue);
    void setCurrent (const juce::String& name, int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace brulator
