// Feeds arbitrary bytes to the readers of outside XML. The first byte chooses the reader: the
// host's state block, or a user preset file. Whatever a restore accepted must save and restore
// again, and both compare slots must recall.

#include "core/PluginProcessor.h"
#include "tools/FuzzSetUp.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    brulator::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto& processor = *new brulator::BrulatorProcessor();

    if (size == 0)
        return 0;

    const auto* body = data + 1;
    const auto bodySize = (int) juce::jmin (size - 1, (std::size_t) std::numeric_limits<int>::max());

    if ((data[0] & 1) != 0)
    {
        processor.setStateInformation (body, bodySize);

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }
    else
    {
        const auto file = brulator::PresetManager::getPresetFile ("fuzz");
        file.replaceWithData (body, (size_t) bodySize);
        processor.getPresetManager().loadUserPreset ("fuzz");
    }

    processor.getSession().recallSlot (1);
    processor.getSession().recallSlot (0);
    return 0;
}
