#pragma once

#include "core/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <string>
#include <utility>

namespace brulator::test
{

inline juce::RangedAudioParameter& parameterOf (BrulatorProcessor& processor, int row)
{
    return *processor.getParameterState().getParameter (params::paramTable[(size_t) row].id);
}

/** Sets a parameter the way a host would, by its plain value. */
inline void setPlain (BrulatorProcessor& processor, int row, float plain)
{
    auto& parameter = parameterOf (processor, row);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}

inline float plainOf (BrulatorProcessor& processor, int row)
{
    return processor.getParameterManager().get (row);
}

inline float defaultOf (BrulatorProcessor& processor, int row)
{
    auto& parameter = parameterOf (processor, row);
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

/** Moves every parameter away from its default, to a value that depends on `seed`. */
inline void moveEveryParameter (BrulatorProcessor& processor, float seed)
{
    for (int row = 0; row < params::numParams; ++row)
    {
        auto& parameter = parameterOf (processor, row);
        const auto normalisedDefault = parameter.getDefaultValue();
        const auto shifted = std::fmod (normalisedDefault + 0.37f + seed * 0.11f + (float) row * 0.013f, 1.0f);
        parameter.setValueNotifyingHost (shifted);
    }
}

/** Changes the current preset's identity without telling its listener, as if the state had
    come about some other way. Message thread. */
template <typename Change>
void changeIdentityQuietly (BrulatorProcessor& processor, Change&& change)
{
    auto& presets = processor.getPresetManager();
    auto identity = presets.getCurrent();
    change (identity);

    const auto listener = std::exchange (presets.onPresetChanged, nullptr);
    presets.setCurrent (identity);
    presets.onPresetChanged = listener;
}

/** Marks the current preset as randomised, keeping its name and index. */
inline void markDirty (BrulatorProcessor& processor)
{
    changeIdentityQuietly (processor, [] (auto& identity) { identity.dirty = true; });
}

/** Renames the current preset, keeping its index and dirty mark. */
inline void setPresetName (BrulatorProcessor& processor, const juce::String& name)
{
    changeIdentityQuietly (processor, [&] (auto& identity) { identity.name = name; });
}

/** Tolerance for plain values that went through the normalised form and back. */
inline float plainTolerance (int row)
{
    const auto& spec = params::paramTable[(size_t) row];
    return spec.kind == params::ParamKind::Float ? (spec.max - spec.min) * 1.0e-5f : 1.0e-6f;
}

/** A plain value compared within the rounding of the normalised form. */
#define EXPECT_PLAIN(processor, row, value) \
    EXPECT_NEAR (brulator::test::plainOf (processor, row), value, brulator::test::plainTolerance (row))

inline juce::MemoryBlock saveState (BrulatorProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Everything a restore may change, and the preset identity it must not: equal snapshots mean
    nothing observable changed. */
inline std::string snapshotOf (BrulatorProcessor& processor)
{
    const auto block = saveState (processor);
    return std::string (static_cast<const char*> (block.getData()), block.getSize()) + "|" + processor.getPresetManager().getCurrentName().toStdString()
         + "|" + std::to_string (processor.getPresetManager().getCurrentIndex())
         + "|" + std::to_string (processor.getPresetManager().isDirty());
}

/** Wraps XML text in a state block the way the host stores it. */
inline juce::MemoryBlock stateBlockOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

/** `text` repeated; built in one buffer, since appending to a juce::String scans it each time. */
inline juce::String repeated (const juce::String& text, int times)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < times; ++i)
        out << text;

    return out.toUTF8();
}

inline void restore (BrulatorProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** Makes `slot` the active one the way a restored session does, touching nothing else. */
inline void setActiveSlot (BrulatorProcessor& processor, int slot)
{
    auto& session = processor.getSession();
    juce::ValueTree attributes ("BRULATOR_SESSION");
    attributes.setProperty ("editorScale", (double) session.getEditorScale(), nullptr);
    attributes.setProperty ("simpleMode", session.isSimpleMode(), nullptr);
    attributes.setProperty ("activeSlot", slot, nullptr);
    attributes.setProperty ("program", session.getProgram(), nullptr);
    session.restore (attributes);
}

inline juce::String xmlTextOf (const juce::MemoryBlock& stateBlock)
{
    return juce::String::fromUTF8 (static_cast<const char*> (stateBlock.getData()) + 8,
                                   (int) stateBlock.getSize() - 9);
}

} // namespace brulator::test
