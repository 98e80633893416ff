/*
 * Holds the user preset list and the current preset's identity, and carries parameter values from
 * the built-in table, preset files or a random generator into the parameter state. Loading and
 * saving end in setLoaded and a roll in setCurrent, which swaps the identity under the lock and
 * runs the callbacks once the lock is released. Names become files through getPresetFile, which
 * applies the rules of checkPresetName. User presets are numbered after the factory ones, so a
 * newly written file has to be picked up by refreshPresetList before indexOfUserPreset can place
 * it.
 */
#include "core/PresetManager.h"

#include "core/BoundedXml.h"
#include "core/OutsideBytes.h"
#include "core/ParamTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brulator
{

namespace
{
    // The dot belongs to the extension, so a preset called "Warm" is stored as "Warm.brule".
    constexpr const char* presetExtension = ".brule";

    // A factory preset as written in the source, keyed by parameter id; buildFactoryPresets turns
    // the ids into table rows once, so loading needs no search by name.
    struct PresetText
    {
        const char* category;
        const char* name;
        const char* description;
        // Plain values, not normalised ones. A parameter left out here ends up at its default,
        // because loadFactoryPreset resets the table's parameters first.
        std::vector<std::pair<const char*, float>> values;
    };

    // The position in this list is the preset's index, so the order is part of the interface:
    // entry 0 is what deleteUserPreset falls back to, and an added entry moves the index of every
    // user preset up by one.
    std::vector<PresetManager::FactoryPreset> buildFactoryPresets()
    {
        const std::vector<PresetText> texts {
        { "Start here", "Off", "He is fine. He is completely fine.",
          { { "brule", 0 }, { "mix", 100 } } },
        { "Start here", "Light Toast", "A warm glow.. nothing to worry about yet.",
          { { "brule", 25 }, { "freq", 2000 }, { "lowcutFreq", 200 }, { "mix", 100 } } },
        { "Start here", "Medium Rare", "Still smug, but starting to sweat.",
          { { "brule", 45 }, { "freq", 1200 }, { "snap", 70 } } },
        { "Start here", "Well Done", "The sunglasses have come off.",
          { { "brule", 70 }, { "freq", 800 }, { "lowcutFreq", 300 } } },
        { "Start here", "Burnt to a Crisp", "Golden. Rotating. Beyond negotiation.",
          { { "brule", 95 }, { "freq", 600 }, { "lowcutFreq", 400 }, { "snap", 85 } } },
        { "Motion", "Sweeping Fire", "The heat moves. He cannot.",
          { { "brule", 60 }, { "lfoFreqOn", 1 }, { "lfoFreqDepth", 70 }, { "lfoRate", 6 }, { "lfoDiv", 0 } } },
        { "Motion", "Wobble Brule", "Someone is shaking the spit.",
          { { "brule", 55 }, { "lfoFreqOn", 1 }, { "lfoFreqDepth", 85 }, { "lfoRate", 7 }, { "lfoDiv", 1 } } },
        { "Motion", "Ping Pong Burn", "He is being passed between two fires.",
          { { "brule", 50 }, { "lfoPanOn", 1 }, { "lfoPanDepth", 100 }, { "lfoRate", 6 }, { "lfoDiv", 0 } } },
        { "Motion", "Chop Shop", "The flame has a rhythm section.",
          { { "brule", 65 }, { "lfoVolOn", 1 }, { "lfoVolDepth", 90 }, { "lfoRate", 7 }, { "lfoShape", 4 } } },
        { "Bass", "Bass Cooker", "Low, slow, and entirely unfair.",
          { { "brule", 80 }, { "freq", 250 }, { "lowcutFreq", 0 }, { "snap", 90 }, { "bassMono", 120 } } },
        { "Pitch and width", "Octave Under", "Something larger is standing behind him.",
          { { "brule", 55 }, { "freq", 700 }, { "pitch", -12 }, { "pitchBlend", 55 }, { "pitchMode", 1 }, { "lowcutFreq", 0 }, { "bassMono", 140 }, { "snap", 75 } } },
        { "Damage", "Broken Machine", "The tape is going, and so is he.",
          { { "brule", 68 }, { "freq", 1400 }, { "pitch", -5 }, { "pitchBlend", 100 }, { "pitchMode", 2 }, { "lowcutFreq", 180 }, { "snap", 60 } } },
        { "Pitch and width", "Wide Load", "Twice the bird, same coop.",
          { { "brule", 42 }, { "freq", 2400 }, { "width", 165 }, { "bassMono", 130 }, { "snap", 55 } } },
        { "Drums", "Kick Weight", "Bottom end with somewhere to stand.",
          { { "brule", 38 }, { "freq", 90 }, { "resonance", 2.2 }, { "snap", 82 }, { "mix", 85 }, { "lowcutFreq", 0 }, { "bassMono", 160 }, { "width", 90 } } },
        { "Drums", "Snare Crack", "Puts the crack back on top of the body.",
          { { "brule", 62 }, { "freq", 2200 }, { "resonance", 5.5 }, { "snap", 90 }, { "mix", 70 }, { "lowcutFreq", 140 } } },
        { "Drums", "Bus Glue", "Barely there, and the whole mix leans on it.",
          { { "brule", 18 }, { "freq", 1200 }, { "resonance", 1.2 }, { "snap", 30 }, { "mix", 45 }, { "lowcutFreq", 0 }, { "width", 108 }, { "bassMono", 110 } } },
        { "Voice and strings", "Vocal Grit", "Roughs the front of a vocal without eating the words.",
          { { "brule", 44 }, { "freq", 1800 }, { "resonance", 3 }, { "snap", 40 }, { "mix", 55 }, { "lowcutFreq", 160 } } },
        { "Bass", "Bass Teeth", "Keeps the low end, adds something to bite with.",
          { { "brule", 66 }, { "freq", 1400 }, { "resonance", 4.5 }, { "snap", 50 }, { "mix", 60 }, { "lowcutFreq", 0 }, { "bassMono", 200 }, { "width", 100 } } },
        { "Voice and strings", "Guitar Fur", "Amp-adjacent. Not an amp.",
          { { "brule", 58 }, { "freq", 900 }, { "resonance", 2.6 }, { "snap", 45 }, { "lowcutFreq", 120 }, { "width", 118 } } },
        { "Bass", "Sub Beneath", "An octave under, felt rather than heard.",
          { { "brule", 30 }, { "freq", 700 }, { "pitch", -12 }, { "pitchBlend", 40 }, { "pitchMode", 1 }, { "bassMono", 180 }, { "snap", 65 }, { "mix", 80 } } },
        { "Pitch and width", "Fifth Stack", "Two notes for the price of one finger.",
          { { "brule", 52 }, { "freq", 1600 }, { "pitch", 7 }, { "pitchBlend", 65 }, { "pitchMode", 0 }, { "lowcutFreq", 100 }, { "snap", 55 } } },
        { "Pitch and width", "Detune Smear", "A semitone off, on purpose.",
          { { "brule", 46 }, { "freq", 2000 }, { "pitch", -1 }, { "pitchBlend", 50 }, { "pitchMode", 2 }, { "width", 145 }, { "mix", 75 } } },
        { "Pitch and width", "Chipmunk Fryer", "Nobody asked for this. It is here anyway.",
          { { "brule", 78 }, { "freq", 3000 }, { "resonance", 7 }, { "pitch", 12 }, { "pitchBlend", 100 }, { "pitchMode", 3 }, { "lowcutFreq", 200 }, { "snap", 70 } } },
        { "Pitch and width", "Narrow Focus", "Pulled to the middle so it stops fighting the mix.",
          { { "brule", 40 }, { "freq", 1100 }, { "width", 55 }, { "bassMono", 220 }, { "snap", 60 }, { "mix", 90 } } },
        { "Damage", "Machine Room", "Something in the building is not working properly.",
          { { "brule", 74 }, { "freq", 620 }, { "resonance", 8 }, { "pitch", -3 }, { "pitchBlend", 80 }, { "pitchMode", 3 }, { "lfoFreqOn", 1 }, { "lfoFreqDepth", 45 }, { "lfoRate", 4 }, { "lowcutFreq", 150 }, { "width", 130 } } },
        };

        std::vector<PresetManager::FactoryPreset> presets;
        presets.reserve (texts.size());

        for (const auto& text : texts)
        {
            PresetManager::FactoryPreset preset { text.category, text.name, text.description, {} };

            for (const auto& [id, value] : text.values)
            {
                // Each id above has to exist in the parameter table. The assertion checks this in
                // debug builds, and setPlainValue later uses the row as an array index without
                // testing it again.
                const auto row = params::findRow (id);
                jassert (row >= 0);
                preset.values.emplace_back (row, value);
            }

            presets.push_back (std::move (preset));
        }

        return presets;
    }

    /** The characters no preset name may hold, whatever the file system. */
    constexpr const char* reservedCharacters = "/:*?\"<>|";

    bool isControlCharacter (juce::juce_wchar c) noexcept
    {
        // Covers both control blocks and DEL: a tab (0x09) and 0x85 match, while a space (0x20)
        // does not and is left to isBlank.
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }

    /** Embeddings, overrides and isolates: they reorder the text around them. */
    bool isDirectionOverride (juce::juce_wchar c) noexcept
    {
        // The plain direction marks U+200E and U+200F are not in these ranges; isBlank counts them
        // as drawing nothing, so they may stand beside a visible character.
        return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
    }

    /** Spaces and characters that draw nothing: a name of only these looks empty. */
    bool isBlank (juce::juce_wchar c) noexcept
    {
        // Both ends of each pair are inclusive, and a single character is written as a pair of
        // equal ends.
        static constexpr std::pair<juce::juce_wchar, juce::juce_wchar> ranges[] {
            { 0x0020, 0x0020 }, { 0x00a0, 0x00a0 }, { 0x00ad, 0x00ad }, { 0x034f, 0x034f },
            { 0x061c, 0x061c }, { 0x115f, 0x1160 }, { 0x1680, 0x1680 }, { 0x17b4, 0x17b5 },
            { 0x180b, 0x180f }, { 0x2000, 0x200f }, { 0x2028, 0x202f }, { 0x205f, 0x206f },
            { 0x2800, 0x2800 }, { 0x3000, 0x3000 }, { 0x3164, 0x3164 }, { 0xfe00, 0xfe0f },
            { 0xfeff, 0xfeff }, { 0xffa0, 0xffa0 }, { 0xfff0, 0xfff8 }, { 0x1d173, 0x1d17a },
            { 0xe0000, 0xe0fff },
        };

        return std::any_of (std::begin (ranges), std::end (ranges),
                            [c] (const auto& range) { return c >= range.first && c <= range.second; });
    }

    // Digits of other scripts are compared as ordinary characters.
    bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

    /** Natural order: runs of digits by numeric value, so that leading zeros do not count
        ("take 9" before "take 010", which juce::String::compareNatural puts the other way
        round), and everything else character by character without regard to case. */
    int compareNatural (const juce::String& a, const juce::String& b) noexcept
    {
        // Both pointers walk whole characters up to the terminating zero, which is not a digit, so
        // the digit loops below stop there by themselves.
        auto p = a.getCharPointer();
        auto q = b.getCharPointer();

        for (;;)
        {
            // Numbers are compared only where both names have a digit at this point. "kit 12"
            // against "kit 7" leaves runs of length 2 and 1, so "kit 12" comes later. Runs of
            // zeros alone, such as "0" and "00", shrink to nothing and count as equal.
            if (isAsciiDigit (*p) && isAsciiDigit (*q))
            {
                while (*p == '0') ++p;
                while (*q == '0') ++q;

                auto pEnd = p;
                auto qEnd = q;
                while (isAsciiDigit (*pEnd)) ++pEnd;
                while (isAsciiDigit (*qEnd)) ++qEnd;

                // Without leading zeros the longer run is the larger number.
                const auto pLength = p.lengthUpTo (pEnd);
                const auto qLength = q.lengthUpTo (qEnd);

                // Comparing lengths and then digits avoids converting to an integer, so a very
                // long run of digits cannot overflow.
                if (pLength != qLength)
                    return pLength < qLength ? -1 : 1;

                // The runs have equal length here, so the first differing digit decides. If none
                // differs, p and q both stand just past their runs, where the outer loop resumes.
                for (; p != pEnd; ++p, ++q)
                    if (*p != *q)
                        return *p < *q ? -1 : 1;

                continue;
            }

            // Neither pointer runs past its terminator: if one name ends first, its zero differs
            // from the other's character and the shorter name sorts first; if both end together,
            // the function returns 0 below.
            const auto c = juce::CharacterFunctions::toLowerCase (p.getAndAdvance());
            const auto d = juce::CharacterFunctions::toLowerCase (q.getAndAdvance());

            if (c != d)
                return c < d ? -1 : 1;

            if (c == 0)
                return 0;
        }
    }
} // namespace

// Only a reference is kept, so the parameter state must outlive the manager. The user list stays
// empty until refreshPresetList is called.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

const std::vector<PresetManager::FactoryPreset>& PresetManager::getFactoryPresets()
{
    // Built on the first call; the language makes that initialisation thread-safe, so host and
    // message threads may both arrive first. The returned reference stays valid afterwards.
    static const std::vector<FactoryPreset> presets = buildFactoryPresets();
    return presets;
}

juce::File PresetManager::getPresetDirectory()
{
    const auto base = applicationDataFolder();

    if (base == juce::File())
        return {};

    const auto directory = base.getChildFile ("Kelvarn").getChildFile ("The Brulator").getChildFile ("Presets");

    // createDirectory also makes the missing parent folders.
    if (! directory.isDirectory())
        directory.createDirectory();

    return directory;
}

PresetManager::NameProblem PresetManager::checkPresetName (const juce::String& name)
{
    // Trimming serves this test alone: a name with outer spaces and something between them passes
    // with its spaces kept. saveUserPreset trims before it asks.
    if (name.trim().isEmpty())
        return NameProblem::empty;

    if (name.containsAnyOf (reservedCharacters))
        return NameProblem::reservedCharacter;

    if (name.containsChar ('\\'))
        return NameProblem::backslash;

    // A string can hold what UTF-8 cannot: it would make a file name no listing reads back.
    if (! isStrictUtf8 (name.toRawUTF8(), name.getNumBytesAsUTF8()))
        return NameProblem::controlCharacter;

    // One visible character anywhere is enough. The loop still runs to the end, since a later
    // character may break a rule; a name with both a control character and a direction override
    // reports whichever comes first in the text.
    bool visible = false;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isControlCharacter (c))
            return NameProblem::controlCharacter;

        if (isDirectionOverride (c))
            return NameProblem::directionOverride;

        visible = visible || ! isBlank (c);
    }

    // Only the first character matters here: "a~b" passes.
    if (name.startsWithChar ('~'))
        return NameProblem::leadingTilde;

    // Reached by names that trimming does not empty, such as a lone soft hyphen (U+00AD).
    if (! visible)
        return NameProblem::nothingVisible;

    // Counts bytes, not characters: 100 two-byte letters make exactly 200 and pass, 101 make 202
    // and fail. The margin matters because saveUserPreset adds the extension, a leading dot and
    // ".partial" for its temporary file, and common file systems stop at 255 bytes per name.
    if ((int) name.getNumBytesAsUTF8() > maxNameBytes)
        return NameProblem::tooLong;

    return NameProblem::none;
}

bool PresetManager::isValidPresetName (const juce::String& name)
{
    return checkPresetName (name) == NameProblem::none;
}

juce::File PresetManager::getPresetFile (const juce::String& name)
{
    if (! isValidPresetName (name))
        return {};

    const auto directory = getPresetDirectory();

    if (directory == juce::File())
        return {};

    const auto fileName = name + presetExtension;
    const auto file = directory.getChildFile (fileName);

    // A second guard, independent of the name rules: if getChildFile read any part of the name as
    // a path, the parent or the file name would differ from what was asked for, and the result is
    // refused.
    if (file.getParentDirectory() != directory || file.getFileName() != fileName)
        return {};

    return file;
}

// Reading the folder and sorting work on a local list, so the lock is held only for the final
// swap. The current identity's index is not adjusted when positions shift, which is why
// deletableCurrentPreset compares the name as well.
void PresetManager::refreshPresetList()
{
    juce::StringArray names;

    // The folder is listed by hand: JUCE's listing mis-sizes a name that is not UTF-8. Only
    // names that end in exactly the extension and can be loaded and deleted again are listed.
    for (const auto& fileName : regularFileNames (getPresetDirectory()))
    {
        if (! fileName.endsWith (presetExtension))
            continue;

        // Characters are dropped while strlen counts bytes; the two agree because the extension is
        // plain ASCII. A file called just ".brule" leaves an empty name, which the check below
        // turns away.
        const auto name = fileName.dropLastCharacters ((int) std::strlen (presetExtension));

        if (isValidPresetName (name))
            names.add (name);
    }

    // Names that compare equal (differing only in case or in leading zeros) keep a fixed order.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
    {
        const auto natural = compareNatural (a, b);
        // For "Kick" and "kick" the natural comparison gives 0, and the plain comparison then puts
        // the capital first, so the order does not depend on how the folder was listed.
        return natural != 0 ? natural < 0 : a.compare (b) < 0;
    });

    const std::lock_guard<std::mutex> guard (lock);
    userPresets = std::move (names);
}

juce::StringArray PresetManager::getUserPresets() const
{
    // The caller gets its own copy and can walk it without the lock. Another thread may replace
    // the list right afterwards, so names and positions that must agree should come from one copy.
    const std::lock_guard<std::mutex> guard (lock);
    return userPresets;
}

int PresetManager::getNumUserPresets() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return userPresets.size();
}

PresetManager::Identity PresetManager::getCurrent() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return current;
}

void PresetManager::setCurrent (const Identity& identity)
{
    {
        // The inner block releases the lock before the callbacks run. The mutex is not recursive,
        // so a callback that called getCurrent while it was held would deadlock.
        const std::lock_guard<std::mutex> guard (lock);
        current = identity;
    }

    // Runs on the calling thread and before onPresetChanged, which may be delivered later on the
    // message thread.
    if (onIdentityReplaced)
        onIdentityReplaced();

    notifyChanged();
}

void PresetManager::loadFactoryPreset (int index)
{
    const auto& presets = getFactoryPresets();

    // The casts fold both range checks into one: -1 becomes a huge unsigned number and is rejected
    // like 25 or more. Nothing is changed or announced then.
    if ((unsigned) index >= (unsigned) presets.size())
        return;

    resetParametersToDefaults();

    const auto& preset = presets[(size_t) index];

    for (const auto& [row, value] : preset.values)
        setPlainValue (row, value);

    // The identity comes last, so that whoever is told of the new preset finds its values already
    // set.
    setLoaded (preset.name, index);
}

// Unlike loadFactoryPreset this does not reset first: parameters the file does not mention keep
// their present values.
bool PresetManager::loadUserPreset (const juce::String& name)
{
    const auto xml = parseBoundedXmlFile (getPresetFile (name));

    if (xml == nullptr)
        return false;

    // Read every value before the first parameter changes.
    std::vector<std::pair<int, float>> values;

    // Going by table row rather than by the file's own entries means unknown ids are ignored and
    // values are applied in table order.
    for (int row = 0; row < params::numParams; ++row)
    {
        const juce::String id (params::paramTable[(size_t) row].id);

        // The first entry with a matching id wins; later duplicates are never looked at.
        for (const auto* child : xml->getChildIterator())
        {
            if (child->getStringAttribute ("id") == id)
            {
                const auto value = child->getStringAttribute ("value").getDoubleValue();
                // Text can parse as NaN, which fails every ordered comparison, so limiting a value
                // to its range cannot be relied on to catch it. It is replaced by 0 here; a
                // missing value attribute also reads as 0.
                values.emplace_back (row, std::isnan (value) ? 0.0f : (float) value);
                break;
            }
        }
    }

    for (const auto& [row, value] : values)
        setPlainValue (row, value);

    // The index is looked up in the list as last scanned; a file added since then is not found
    // there and gets index 0.
    setLoaded (name, indexOfUserPreset (name));
    return true;
}

bool PresetManager::saveUserPreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto file = getPresetFile (trimmed);

    // A folder, a pipe or a device in the preset's place is not replaced.
    if (file == juce::File() || ! isRegularFileOrMissing (file))
        return false;

    // copyState first writes pending parameter changes into the tree and then returns a separate
    // copy, so the file gets the latest values and edits made meanwhile do not touch it.
    const auto state = apvts.copyState();
    const auto xml = state.isValid() ? state.createXml() : nullptr;

    if (xml == nullptr)
        return false;

    {
        // The temporary name does not end in the preset extension, so a write that is cut short
        // never shows up as a preset; the finished file then replaces the old one in one step.
        const juce::TemporaryFile temporary (file, file.getParentDirectory()
                                                       .getNonexistentChildFile ("." + file.getFileName(), ".partial", false));
        {
            // The stream has a block of its own so that it is closed before the replacement below;
            // some systems refuse to rename an open file. On an early return the TemporaryFile's
            // destructor deletes the partial file.
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk())
                return false;

            xml->writeTo (out);
            // Output is buffered, so a full disk may show only when the buffer is flushed; the
            // status is therefore read after this.
            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        if (! temporary.overwriteTargetFileWithTemporary())
            return false;
    }

    // The rescan has to come before the lookup, or a new name would not be found. If it lands at
    // position 2 of the list, its index is 25 + 2 = 27.
    refreshPresetList();
    setLoaded (trimmed, indexOfUserPreset (trimmed));
    return true;
}

juce::String PresetManager::deletableCurrentPreset() const
{
    const auto identity = getCurrent();
    const auto names = getUserPresets();
    // A factory index gives a negative position and fails the range test below: 3 - 25 = -22.
    // Index 26 gives position 1, and the name there must match exactly.
    const auto position = identity.index - numFactoryPresets();

    if (! juce::isPositiveAndBelow (position, names.size()) || names[position] != identity.name)
        return {};

    return getPresetFile (identity.name).existsAsFile() ? identity.name : juce::String();
}

bool PresetManager::deleteUserPreset (const juce::String& name)
{
    // The test for an empty name is needed because deletableCurrentPreset answers "none" with an
    // empty string, which an empty name would equal.
    if (name.isEmpty() || name != deletableCurrentPreset())
        return false;

    const auto file = getPresetFile (name);

    if (! file.existsAsFile() || ! file.deleteFile())
        return false;

    refreshPresetList();
    // The deleted preset was the current one, so the identity must move elsewhere; this also
    // replaces the sounding parameter values.
    loadFactoryPreset (0);
    return true;
}

void PresetManager::randomise()
{
    juce::Random random;
    randomise (random);
}

void PresetManager::randomise (juce::Random& random)
{
    static constexpr float intervals[] { -12.0f, -7.0f, -5.0f, 5.0f, 7.0f, 12.0f };

    // nextFloat gives 0 up to but not including 1, and nextInt (n) gives 0 to n - 1, so the upper
    // end of each range below is approached rather than rolled.
    const auto r = [&random] { return random.nextFloat(); };
    const auto k = [&random] (int n) { return random.nextInt (n); };
    // The value is drawn while the arguments are evaluated, before the parameter is looked up, so
    // a parameter the state lacks still uses up its draw.
    const auto set = [this] (const char* id, float plainValue)
    {
        if (auto* parameter = apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    };

    // Edits still waiting for the parameter state's timer go into their own undo step first;
    // the roll's values then go into one step of their own.
    apvts.copyState();

    // The undo manager is optional in the parameter state, hence the null test.
    if (apvts.undoManager != nullptr)
        apvts.undoManager->beginNewTransaction ("Randomize");

    set ("brule", 18.0f + 70.0f * r());
    // An exponential curve from about 120 to about 6000, so equal steps of the draw cover equal
    // frequency ratios: a draw of 0.5 gives about 849, not 3060.
    set ("freq", std::exp (4.787492f + 3.9120226f * r()));
    set ("resonance", 1.5f + 7.5f * r());
    set ("snap", 35.0f + 60.0f * r());
    set ("mix", 70.0f + 30.0f * r());

    // With the switch off these draws are skipped and the later ones move up, so a seed repeats a
    // patch only under the same "rollLowCut" setting. With it on, about 70% of rolls land between
    // 60 and 320 and the rest set 0.
    if (const auto* rollLowCut = apvts.getParameter ("rollLowCut");
        rollLowCut != nullptr && rollLowCut->convertFrom0to1 (rollLowCut->getValue()) >= 0.5f)
    {
        if (r() < 0.7f)
            set ("lowcutFreq", 60.0f + 260.0f * r());
        else
            set ("lowcutFreq", 0.0f);
    }

    if (r() < 0.25f)
    {
        // The 6 must match the number of entries in `intervals`. About a quarter of rolls come
        // here; the others set pitch to 0 and leave blend and mode as they were.
        set ("pitch", intervals[k (6)]);
        set ("pitchBlend", 40.0f + 60.0f * r());
        set ("pitchMode", (float) k (4));
    }
    else
    {
        set ("pitch", 0.0f);
    }

    set ("width", 85.0f + 60.0f * r());

    if (r() < 0.4f)
        set ("bassMono", 80.0f + 120.0f * r());
    else
        set ("bassMono", 0.0f);

    // Drawn here but used only further down. Moving this line would change which draw feeds the
    // rate, division and shape, and so alter the patch for a given seed.
    const auto destinationSwitch = r();
    set ("lfoRate", (float) (4 + k (4)));
    set ("lfoDiv", (float) k (4));
    set ("lfoShape", (float) k (6));

    const auto destination = k (4);
    // About half the rolls switch all four destinations off; the others switch on exactly one. A
    // switch of 0.3 with destination 2 turns on "lfoPanOn" alone.
    const auto on = [&] (int d) { return destinationSwitch < 0.5f && destination == d ? 1.0f : 0.0f; };
    set ("lfoFreqOn", on (0));
    set ("lfoVolOn", on (1));
    set ("lfoPanOn", on (2));
    set ("lfoBruleOn", on (3));

    // The depths are rolled even for destinations that are off, so switching one on later uses a
    // fresh depth.
    set ("lfoFreqDepth", 30.0f + 60.0f * r());
    set ("lfoVolDepth", 30.0f + 60.0f * r());
    set ("lfoPanDepth", 40.0f + 60.0f * r());
    set ("lfoBruleDepth", 20.0f + 40.0f * r());

    // Writes the rolled values into the tree now, while the "Randomize" transaction is the current
    // one, instead of leaving them to the state's timer.
    apvts.copyState();

    auto identity = getCurrent();
    identity.name = "Random";
    identity.dirty = true;
    setCurrent (identity);
}

// Covers the parameters listed in the table. getDefaultValue is already normalised, so no
// conversion is needed here.
void PresetManager::resetParametersToDefaults()
{
    for (const auto& spec : params::paramTable)
        if (auto* parameter = apvts.getParameter (spec.id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

int PresetManager::indexOfUserPreset (const juce::String& name) const
{
    const auto names = getUserPresets();
    auto position = names.indexOf (name);

    // A file system that ignores case may have kept the listed name's spelling.
    if (position < 0)
        position = names.indexOf (name, true);

    // A name that is not listed gives 0, which is also the first factory preset's index, so the
    // result cannot tell whether a preset exists.
    return position < 0 ? 0 : numFactoryPresets() + position;
}

void PresetManager::notifyChanged()
{
    // Several changes posted from another thread before the message thread gets to them arrive as
    // one callback, so the receiver should read the current identity rather than count calls.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void PresetManager::handleAsyncUpdate()
{
    if (onPresetChanged)
        onPresetChanged();
}

// The row must lie within the table, as it is not checked. The value is converted because
// setValueNotifyingHost expects 0 to 1; a row whose parameter the state lacks is passed over.
void PresetManager::setPlainValue (int row, float plainValue)
{
    if (auto* parameter = apvts.getParameter (params::paramTable[(size_t) row].id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void PresetManager::setLoaded (const juce::String& name, int index)
{
    setCurrent ({ name, index, false });
}

} // namespace brulator
