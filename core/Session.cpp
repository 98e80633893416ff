#include "core/Session.h"

#include <cmath>
#include <limits>

namespace brulator
{

namespace
{
    // These names are the saved format: after a rename, restore would miss the entry in existing
    // sessions and use its fallback.
    const juce::Identifier sessionType { "BRULATOR_SESSION" };
    const juce::Identifier compareType { "COMPARE" };
    const juce::Identifier editorScaleId { "editorScale" };
    const juce::Identifier simpleModeId { "simpleMode" };
    const juce::Identifier activeSlotId { "activeSlot" };
    const juce::Identifier programId { "program" };
    const juce::Identifier presetNameId { "presetName" };
    const juce::Identifier presetIndexId { "presetIndex" };
    const juce::Identifier presetDirtyId { "presetDirty" };
    // These two must match the property names that the JUCE parameter state gives its own
    // children.
    const juce::Identifier paramIdId { "id" };
    const juce::Identifier valueId { "value" };
} // namespace

Session::Session (juce::AudioProcessorValueTreeState& parameterState, PresetManager& presetManager)
    : apvts (parameterState), presets (presetManager), parameterStateType (parameterState.state.getType())
{
    // Each slot needs its own copy, because ValueTree handles share their data when assigned.
    slots[0] = apvts.copyState();
    slots[1] = apvts.copyState();
}

void Session::setEditorScale (float scale) noexcept
{
    // NaN and infinity become 0, which stands for no preference; finite values are stored
    // unclamped.
    editorScale.store (std::isfinite (scale) ? scale : 0.0f, std::memory_order_relaxed);
}

int Session::getActiveSlot() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return activeSlot;
}

int Session::getProgram() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return program;
}

void Session::setProgram (int newProgram)
{
    const std::lock_guard<std::mutex> guard (lock);
    program = newProgram;
}

juce::ValueTree Session::getSlot (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, (int) slots.size()))
        return {};

    const std::lock_guard<std::mutex> guard (lock);
    return slots[(size_t) slot].createCopy();
}

void Session::setSlot (int slot, const juce::ValueTree& tree)
{
    if (! juce::isPositiveAndBelow (slot, (int) slots.size()))
        return;

    // Copying outside the lock keeps it short, and later edits to the caller's tree do not reach
    // the slot. An invalid tree empties the slot, and recallSlot then refuses it.
    auto copy = tree.createCopy();
    const std::lock_guard<std::mutex> guard (lock);
    slots[(size_t) slot] = std::move (copy);
}

juce::ValueTree Session::toTree() const
{
    // The parameter state is copied before the lock is taken: copying it may call listeners.
    juce::ValueTree session (sessionType);
    session.appendChild (copyParameterState(), nullptr);
    session.setProperty (editorScaleId, (double) getEditorScale(), nullptr);
    session.setProperty (simpleModeId, isSimpleMode(), nullptr);

    juce::ValueTree compare (compareType);
    const char* const slotNames[] { "A", "B" };

    {
        const std::lock_guard<std::mutex> guard (lock);
        session.setProperty (activeSlotId, activeSlot, nullptr);
        session.setProperty (programId, program, nullptr);

        for (size_t i = 0; i < slots.size(); ++i)
        {
            juce::ValueTree holder (slotNames[i]);

            if (slots[i].isValid())
                holder.appendChild (slots[i].createCopy(), nullptr);

            compare.appendChild (holder, nullptr);
        }
    }

    session.appendChild (compare, nullptr);
    return session;
}

void Session::restore (const juce::ValueTree& root)
{
    if (! root.isValid())
        return;

    if (root.hasType (parameterStateType))
    {
        replaceParameterState (root);
        return;
    }

    // Everything is read and checked first, so that the state changes all at once or not at all.
    const auto parameters = root.getChildWithName (parameterStateType);

    const auto scale = (float) (double) root.getProperty (editorScaleId, 0.0);
    // A missing program reads as 0, not as noProgram; only a stored -1 brings that back.
    const auto restoredProgram = (int) root.getProperty (programId, 0);
    // The result can index the slots unchecked: 7 becomes 1, while -3 or a missing value becomes
    // 0.
    const auto restoredActiveSlot = (int) root.getProperty (activeSlotId, 0) > 0 ? 1 : 0;

    std::array<juce::ValueTree, 2> restoredSlots;
    const auto compare = root.getChildWithName (compareType);

    for (int i = 0; i < (int) restoredSlots.size() && i < compare.getNumChildren(); ++i)
    {
        const auto slot = compare.getChild (i).getChild (0);

        // Only a parameter state can be recalled later; anything else leaves the slot as it was.
        if (slot.hasType (parameterStateType))
            restoredSlots[(size_t) i] = slot.createCopy();
    }

    // Without a parameter child the live parameters stay, and the remaining values are still
    // restored.
    if (parameters.isValid())
        replaceParameterState (parameters);

    setEditorScale (scale);
    setSimpleMode ((bool) root.getProperty (simpleModeId, false));

    const std::lock_guard<std::mutex> guard (lock);
    activeSlot = restoredActiveSlot;
    // With 10 factory presets, -1 and 0 to 9 are kept, while 10 or -2 becomes 0.
    program = restoredProgram == noProgram || juce::isPositiveAndBelow (restoredProgram, PresetManager::numFactoryPresets())
                  ? restoredProgram
                  : 0;

    for (size_t i = 0; i < slots.size(); ++i)
        if (restoredSlots[i].isValid())
            slots[i] = restoredSlots[i];
}

juce::ValueTree Session::captureSlot() const
{
    const auto identity = presets.getCurrent();
    auto tree = copyParameterState();
    tree.setProperty (presetNameId, identity.name, nullptr);
    tree.setProperty (presetIndexId, identity.index, nullptr);
    tree.setProperty (presetDirtyId, identity.dirty, nullptr);
    return tree;
}

void Session::recallSlot (int slot)
{
    if (! juce::isPositiveAndBelow (slot, (int) slots.size()))
        return;

    // Captured before locking, because copying the parameter state may call listeners and the
    // mutex is not recursive.
    const auto live = captureSlot();
    juce::ValueTree recalled;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (! slots[(size_t) slot].isValid())
            return;

        // The order matters: with slot 0 active and 1 requested, the live state goes into slot 0
        // before the index moves. If the requested slot is already active, the copy read last is
        // the live state just stored.
        slots[(size_t) activeSlot] = live;
        activeSlot = slot;
        recalled = slots[(size_t) slot].createCopy();
    }

    replaceParameterState (recalled);

    // A slot filled from an untagged parameter state, as in the constructor, leaves the current
    // preset identity alone.
    if (recalled.hasProperty (presetNameId))
    {
        // With 20 factory and 5 user presets the last index is 24, so a stored 30 is limited to 24
        // while the stored name is kept.
        const auto lastIndex = PresetManager::numFactoryPresets() + presets.getNumUserPresets() - 1;
        presets.setCurrent ({ recalled[presetNameId].toString(),
                              juce::jlimit (0, lastIndex, (int) recalled[presetIndexId]),
                              (bool) recalled[presetDirtyId] });
    }
}

void Session::resetSlot (int slot)
{
    if (! juce::isPositiveAndBelow (slot, (int) slots.size()))
        return;

    if (slot != getActiveSlot())
        recallSlot (slot);

    presets.resetParametersToDefaults();
    presets.setCurrent ({ "Init", 0, false });

    // Captured after both calls above, so that the slot holds the default values together with the
    // Init tags.
    auto reset = captureSlot();
    const std::lock_guard<std::mutex> guard (lock);
    slots[(size_t) slot] = std::move (reset);
}

void Session::copyToBothSlots()
{
    const auto live = captureSlot();
    // Without a second copy both slots would share one tree, and a change to one would show in the
    // other.
    auto copy = live.createCopy();

    const std::lock_guard<std::mutex> guard (lock);
    slots[(size_t) activeSlot] = live;
    // Gives the other slot only while activeSlot is 0 or 1.
    slots[(size_t) (1 - activeSlot)] = std::move (copy);
}

void Session::replaceParameterState (const juce::ValueTree& source)
{
    const auto live = apvts.copyState();

    juce::ValueTree complete (live.getType());
    complete.copyPropertiesFrom (source, nullptr);

    // One child per parameter, in the live state's order, so that saving twice gives the same
    // bytes. The parameter state would otherwise keep a child without a value for a parameter
    // the source does not name, and the next save would lose that parameter's value.
    for (const auto& current : live)
    {
        auto child = current.createCopy();
        const auto given = source.getChildWithProperty (paramIdId, current[paramIdId]);

        if (given.isValid())
        {
            // A child without a value stands for the default, as the parameter state reads it.
            const auto* parameter = apvts.getParameter (current[paramIdId].toString());
            const auto fallback = parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
            const auto value = given.getProperty (valueId, fallback);
            child.setProperty (valueId, std::isnan ((double) value) ? juce::var (0.0) : value, nullptr);
        }

        complete.appendChild (child, nullptr);
    }

    // The parameter state writes its own values into the tree it is given: the numbers as
    // they came are kept apart.
    const auto given = complete.createCopy();
    apvts.replaceState (complete);

    // The parameter state skips a parameter whose value, snapped to its steps, is unchanged, so
    // a switch a host left between its steps (0.35 on an off switch) would keep reading 0.35.
    for (const auto& child : complete)
    {
        if (auto* parameter = apvts.getParameter (child[paramIdId].toString()))
        {
            const auto restored = parameter->convertTo0to1 ((float) (double) child[valueId]);

            if (parameter->getValue() != restored)
                parameter->setValueNotifyingHost (restored);
        }
    }

    // A number stands for the value it became when it lies in the range and its normalised
    // form is the one the parameter holds, within float rounding: not a step that was rounded
    // to a whole one, a clamped number, or a value a host set meanwhile.
    constexpr auto rounding = 8.0f * std::numeric_limits<float>::epsilon();
    std::array<GivenValue, params::numParams> kept;

    for (int row = 0; row < params::numParams; ++row)
    {
        const juce::String id (params::paramTable[(size_t) row].id);
        const auto* parameter = apvts.getParameter (id);
        const auto number = given.getChildWithProperty (paramIdId, id)[valueId];

        if (parameter == nullptr || number.isVoid())
            continue;

        const auto plain = (float) (double) number;
        const auto& range = parameter->getNormalisableRange();
        const auto held = parameter->getValue();

        if (plain >= range.start && plain <= range.end && std::abs (parameter->convertTo0to1 (plain) - held) <= rounding)
            kept[(size_t) row] = { number, held };
    }

    const std::lock_guard<std::mutex> guard (lock);
    givenNumbers = std::move (kept);
}

juce::ValueTree Session::copyParameterState() const
{
    auto state = apvts.copyState();
    const std::lock_guard<std::mutex> guard (lock);

    for (int row = 0; row < params::numParams; ++row)
    {
        const auto& entry = givenNumbers[(size_t) row];
        const juce::String id (params::paramTable[(size_t) row].id);
        const auto* parameter = apvts.getParameter (id);

        if (entry.number.isVoid() || parameter == nullptr || parameter->getValue() != entry.normalised)
            continue;

        auto child = state.getChildWithProperty (paramIdId, id);

        if (child.isValid())
            child.setProperty (valueId, entry.number, nullptr);
    }

    return state;
}

} // namespace brulator
