#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace brulator
{

/*  Bytes from outside the plug-in (file names, environment values, file contents, text a host
    hands over) become a juce::String only through these functions.

    JUCE 7 sizes a string made from UTF-8 by decoding it, and then copies the raw bytes up to
    the terminating zero. Anything but strict UTF-8 (a stray continuation byte that decodes as
    zero, an overlong form that decodes shorter than it is) makes the copy run past its block.
    JUCE's own checker lets overlong forms through, so the check here is the strict one.

    The same goes for what JUCE reads for us: its folder listing, the home folder it looks up
    and its file streams (which block on a named pipe) are not used on anything from outside.
*/

/** True when the bytes are strict UTF-8: shortest forms only, no surrogate halves, nothing
    above U+10FFFF, no cut-off sequence and no zero byte. */
bool isStrictUtf8 (const char* bytes, size_t numBytes) noexcept;

/** The text of bytes that are strict UTF-8; nothing otherwise. */
std::optional<juce::String> textFromOutside (const char* bytes, size_t numBytes);

/** The same for a zero-terminated string; nothing for null. */
std::optional<juce::String> textFromOutside (const char* terminated);

/** A program's arguments after its name, as text. */
struct ProgramArguments
{
    juce::StringArray texts;
    int refused = 0; // the position, from 1, of the first that is not strict UTF-8; 0 if none
};

ProgramArguments argumentsFromOutside (int argc, const char* const* argv);

/** The value of an environment variable: `whenUnset` when it is not set, nothing when its
    value is not strict UTF-8. */
std::optional<juce::String> environmentText (const char* name, const juce::String& whenUnset = {});

/** The whole content of a regular file (links followed) of at most `maxBytes`. Nothing for a
    missing file, a folder, a pipe, a socket or a device, a larger file or a failed read. The
    file is opened without waiting, so a named pipe never blocks. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);

/** True when nothing is at the path, or a regular file (links followed): what a writer may
    replace. A folder, a pipe or a device is not ours to replace. */
bool isRegularFileOrMissing (const juce::File& file);

/** The names of the regular files (links followed) directly inside `folder`, unsorted; names
    that are not strict UTF-8 are left out. Empty when the folder cannot be read. */
juce::StringArray regularFileNames (const juce::File& folder);

/** The user's home folder from HOME (or the password database when HOME is not set). A
    default File when that path is empty, relative or not strict UTF-8: then the plug-in has
    no files of its own. */
juce::File homeFolder();

/** The per-user application-data folder, the one JUCE's userApplicationDataDirectory names:
    ~/.config, or an XDG_CONFIG_HOME line of ~/.config/user-dirs.dirs naming a folder. A
    default File without a usable home folder. */
juce::File applicationDataFolder();

} // namespace brulator
