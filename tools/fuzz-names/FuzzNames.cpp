// Feeds arbitrary bytes to the file-name checks, as a name in the preset folder arrives: the
// strict UTF-8 gate, the preset name rules, and the folder listing with a file of that name in
// it. What is accepted must stay what it was: the text gives back the same bytes, a valid name
// names a file directly inside the preset folder, and the list holds only valid names.

#include "core/OutsideBytes.h"
#include "core/PluginProcessor.h"
#include "tools/FuzzSetUp.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    brulator::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using brulator::PresetManager;

    static auto& processor = *new brulator::BrulatorProcessor();
    static const auto folder = PresetManager::getPresetDirectory();
    static const auto folderPath = folder.getFullPathName().toStdString();

    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto text = brulator::textFromOutside (bytes, size);

    if (text.has_value() != brulator::isStrictUtf8 (bytes, size))
        std::abort();

    const auto valid = text.has_value() && PresetManager::isValidPresetName (*text);

    if (text.has_value())
    {
        if (text->toStdString() != std::string (bytes, size) || text->getNumBytesAsUTF8() != size)
            std::abort();

        if (valid)
        {
            const auto file = PresetManager::getPresetFile (*text);

            if (file.getParentDirectory() != folder || file.getFileName() != *text + ".brule")
                std::abort();
        }
    }

    // The same bytes as a file name in the preset folder.
    if (size == 0 || size > 200 || std::memchr (bytes, '/', size) != nullptr || std::memchr (bytes, 0, size) != nullptr)
        return 0;

    const auto path = folderPath + "/" + std::string (bytes, size) + ".brule";
    std::ofstream (path, std::ios::binary) << "<BRULATOR/>";

    auto& presets = processor.getPresetManager();
    presets.refreshPresetList();
    const auto listed = presets.getUserPresets();
    ::unlink (path.c_str());

    for (const auto& name : listed)
        if (! PresetManager::isValidPresetName (name))
            std::abort();

    if (listed.size() != (valid ? 1 : 0) || (valid && listed[0] != *text))
        std::abort();

    return 0;
}
