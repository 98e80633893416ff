#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace brulator
{

/** Identity of the current preset, the factory and user preset lists, and preset loading.

    A host may change programs on its own thread while the header, the dialogs and the compare
    slots work on the message thread, so the preset identity and the user list are read and
    written whole, under the manager's own lock. The lock is never held while parameters are
    set or the change callback runs, and the audio thread never takes it.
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

    /** Name, index and dirty mark of the current preset. The index is 0..24 for a factory
        preset and 25 + the position in the user list for a user preset; the dirty mark says
        that the preset was randomised rather than loaded or saved. */
    struct Identity
    {
        juce::String name { "Init" };
        int index = 0;
        bool dirty = false;
    };

    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    static const std::vector<FactoryPreset>& getFactoryPresets();
    static int numFactoryPresets() { return (int) getFactoryPresets().size(); }

    /** The user preset folder; created when missing, and returned whether or not that worked.
        A default File when the home folder cannot be used: then there are no user presets. */
    static juce::File getPresetDirectory();

    /** The longest user preset name, in UTF-8 bytes; the file name adds its extension. */
    static constexpr int maxNameBytes = 200;

    /** Why a name cannot name a user preset file; the first rule it breaks, in this order. */
    enum class NameProblem
    {
        none,
        empty,               // nothing but white space
        reservedCharacter,   // one of / : * ? " < > |
        backslash,           // a path separator elsewhere
        controlCharacter,    // U+0000..U+001F, U+007F..U+009F, or no character at all
        directionOverride,   // embeddings, overrides and isolates that reorder the text
        leadingTilde,        // read as a home folder
        nothingVisible,      // only spaces and characters that draw nothing
        tooLong              // more than maxNameBytes of UTF-8
    };

    static NameProblem checkPresetName (const juce::String& name);

    /** Whether a name can name a user preset file: it breaks none of the rules above. */
    static bool isValidPresetName (const juce::String& name);

    /** The file of the user preset `name` directly inside the preset folder, or a default
        juce::File when the name is not valid. Every user preset file operation goes through it. */
    static juce::File getPresetFile (const juce::String& name);

    /** Rebuilds the user list from the preset folder, in natural order. */
    void refreshPresetList();

    /** The user preset names (file names without extension), in natural order. Any thread. */
    juce::StringArray getUserPresets() const;
    int getNumUserPresets() const;

    /** The current preset's identity, read whole. Any thread. */
    Identity getCurrent() const;
    juce::String getCurrentName() const { return getCurrent().name; }
    int getCurrentIndex() const { return getCurrent().index; }
    bool isDirty() const { return getCurrent().dirty; }

    /** Replaces the identity whole, then tells `onPresetChanged` (posted to the message thread
        from any other). */
    void setCurrent (const Identity& identity);

    /** Resets every parameter to its default, then applies factory preset `index`. */
    void loadFactoryPreset (int index);

    /** Sets the parameters that the user preset file names; false, with nothing changed, for a
        missing, unreadable or malformed file. */
    bool loadUserPreset (const juce::String& name);

    /** Writes the live parameter state as the user preset `name` (trimmed), replacing a file of
        that name atomically. False, with nothing written or changed, for an invalid name or a
        failed write. */
    bool saveUserPreset (const juce::String& name);

    /** The current preset when it is a user preset that may be deleted: listed at the position
        the current index names, under exactly the current name, with its file in the preset
        folder. Empty otherwise: a factory preset, a roll's "Random" or any name a compare slot
        brought back that is not the listed preset at that index. */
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

    /** The preset index of a user preset name: 25 + its position in the user list. */
    int indexOfUserPreset (const juce::String& name) const;

    /** Calls `onPresetChanged` now on the message thread, or posts it there from any other
        thread (hosts may change programs or restore state from their own threads). */
    void notifyChanged();

    /** Set and cleared by the header on the message thread; called only there. */
    std::function<void()> onPresetChanged;

    /** Called at once, on whichever thread replaced the current preset's identity: after the
        values of a load, a roll or a slot recall are set, and after a save. Set once by the
        processor before any other thread reaches the manager; it must not block. */
    std::function<void()> onIdentityReplaced;
    juce::AudioProcessorValueTreeState& apvts;

private:
    void handleAsyncUpdate() override;
    void setPlainValue (int row, float plainValue);

    /** A loaded or saved preset: clean. */
    void setLoaded (const juce::String& name, int index);

    mutable std::mutex lock;
    juce::StringArray userPresets;
    Identity current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace brulator
