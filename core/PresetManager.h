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

    /** The longest user preset name, in UTF-8 bytes; the file name adds its extension. */
    static constexpr int maxNameBytes = 200;

    /** Whether a name can name a user preset file: not empty, at most maxNameBytes, no path
        separators, no "..", no leading '~', no control characters and none of / : * ? " < > | */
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

    /** The current preset when it is a user preset that may be deleted: listed at the position
        `currentIndex` names, under exactly `currentName`, with its file in the preset folder.
        Empty otherwise: a factory preset, a roll's "Random" or any name a compare slot brought
        back that is not the listed preset at that index. */
    juce::String deletableCurrentPreset() const;

    /** Removes the user preset `name` when it is the deletable current preset, then rescans and
        loads factory preset 0. False, with nothing changed, otherwise or when the file cannot
        be removed. */
    bool deleteUserPreset (const juce::String& name);

    /** Rolls a new patch from `random`: fresh values for most sound-shaping parameters within
        fixed ranges, the low cut only while "rollLowCut" is on; auto gain, output and the other
        parameters stay as they are. The roll is one undo step named "Randomize", and the preset
        becomes the unsaved "Random" (dirty, index unchanged). Draws are made in a fixed order,
        also for parameters the state lacks, so a seed always gives the same patch. */
    void randomise (juce::Random& random);

    /** The same with a generator of its own, seeded afresh. */
    void randomise();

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
