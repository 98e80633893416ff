#pragma once

#include "core/ParamTable.h"
#include "core/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>

namespace brulator
{

/** What the host saves of one instance beside the parameters: the editor's preferred scale and
    simple mode, the A/B compare slots with the active one, and the last host program.

    It reads and writes the whole session tree ("BRULATOR_SESSION") and owns the compare-slot
    operations of the header. A host may save, restore and change programs on its own thread
    while the header recalls slots on the message thread: the editor values are atomic, and
    the slots, the active slot and the program sit under one lock that the audio thread never
    takes. The lock is never held while parameters change or a callback runs, so a host
    listener may call back in; two operations that overlap each take effect whole, one after
    the other.
*/
class Session
{
public:
    Session (juce::AudioProcessorValueTreeState& parameterState, PresetManager& presetManager);

    /** The scale the editor prefers (0 until an editor set one). */
    float getEditorScale() const noexcept { return editorScale.load (std::memory_order_relaxed); }
    void setEditorScale (float scale) noexcept;

    bool isSimpleMode() const noexcept { return simpleMode.load (std::memory_order_relaxed); }
    void setSimpleMode (bool simple) noexcept { simpleMode.store (simple, std::memory_order_relaxed); }

    /** 0 (A) or 1 (B): the slot that the live parameters stand for. */
    int getActiveSlot() const;

    /** What `getProgram` holds while no host program was chosen: in a new instance, and after
        restoring a session that was saved so. It is saved as such. */
    static constexpr int noProgram = -1;

    /** The host program last set through the processor, or `noProgram`. */
    int getProgram() const;
    void setProgram (int newProgram);

    /** A copy of what slot 0 or 1 holds. */
    juce::ValueTree getSlot (int slot) const;

    /** A copy of the live parameter state tagged with the current preset's name, index and
        dirty mark, as a compare slot holds it. */
    juce::ValueTree captureSlot() const;

    /** Saves the live state into the active slot, then makes `slot` (0 = A, 1 = B) live. */
    void recallSlot (int slot);

    /** Makes `slot` active, returns every parameter to its default and stores that as "Init". */
    void resetSlot (int slot);

    /** The header's COPY: the live state into the active slot and the same into the other. */
    void copyToBothSlots();

    /** Replaces a slot's content with a copy of `tree`; an index other than 0 or 1 does nothing. */
    void setSlot (int slot, const juce::ValueTree& tree);

    /** The whole session tree: the parameter state, the editor values, the active slot, the
        program and both compare slots. */
    juce::ValueTree toTree() const;

    /** Restores from a session tree, or from a bare parameter state ("BRULATOR"), which replaces
        only the parameters. Everything is checked first, so that what is restored changes at
        once. */
    void restore (const juce::ValueTree& root);

    /** Makes `source` the live parameter state and clears the undo history. The tree that goes
        live always holds one valid value per parameter: a value that is not a number reads 0,
        and a parameter that `source` does not name keeps its current value. Afterwards every
        parameter reads exactly the normalised value of its entry, also a switch that a host
        had left between its steps. While a parameter stays there, copies of the state (a
        save, a slot) carry its entry's number as `source` gave it. */
    void replaceParameterState (const juce::ValueTree& source);

private:
    /** A copy of the live parameter state, each parameter that still holds what the last
        replacement gave it carrying the number it was given. */
    juce::ValueTree copyParameterState() const;

    juce::AudioProcessorValueTreeState& apvts;
    PresetManager& presets;

    // The parameter state's type, read once: the state itself may be replaced on another thread
    // and is only touched through its own locked copy and replace.
    const juce::Identifier parameterStateType;

    std::atomic<float> editorScale { 0.0f };
    std::atomic<bool> simpleMode { false };

    mutable std::mutex lock;
    std::array<juce::ValueTree, 2> slots;
    int activeSlot = 0;
    int program = noProgram;

    // A plain number that goes live becomes a normalised value, which the parameter state
    // turns back into a plain number a rounding step or two away: saved that way, a restored
    // session would not save the bytes it came from. So the last replacement's numbers are
    // kept, each with the normalised value it became.
    struct GivenValue
    {
        juce::var number;
        float normalised = 0.0f;
    };

    std::array<GivenValue, params::numParams> givenNumbers;

    JUCE_DECLARE_NON_COPYABLE (Session)
};

} // namespace brulator
