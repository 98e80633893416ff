/*
 * Turns bytes from the system into juce::String or raw blocks through one strict UTF-8 check and
 * plain POSIX calls. isStrictUtf8 decides, the textFromOutside overloads convert, and the readers
 * of arguments, environment values, folder listings and home paths build on them.
 * applicationDataFolder runs the longest path: home folder, then the user-dirs file through
 * readRegularFile, then its text line by line. Failure travels as an empty optional or a default
 * File, which the next step tests before going on.
 */
#include "core/OutsideBytes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brulator
{

namespace
{
    /** A path usable as a folder of ours: absolute, strict UTF-8. */
    juce::File absoluteFolder (const char* path)
    {
        // The slash is tested before a File is built, since juce::File expects an absolute path.
        const auto text = textFromOutside (path);
        return text.has_value() && text->startsWithChar ('/') ? juce::File (*text) : juce::File();
    }

    juce::File passwordHome()
    {
        // getpwuid_r puts the strings that entry points to into this buffer, so it has to live
        // until pw_dir has been converted.
        std::vector<char> buffer (16384);
        passwd entry {};
        passwd* found = nullptr;

        // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null,
        // so both are tested.
        if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
            return {};

        return absoluteFolder (found->pw_dir);
    }

    /** The folder an XDG_CONFIG_HOME line of user-dirs.dirs names, read as JUCE reads it. */
    juce::File configFolderFromUserDirs (const juce::File& home)
    {
        constexpr size_t maxBytes = 64 * 1024;
        const auto data = readRegularFile (home.getChildFile (".config/user-dirs.dirs"), maxBytes);

        if (! data.has_value())
            return {};

        const auto text = textFromOutside (static_cast<const char*> (data->getData()), data->getSize());

        if (! text.has_value())
            return {};

        for (const auto& rawLine : juce::StringArray::fromLines (*text))
        {
            const auto line = rawLine.trimStart();

            if (! line.startsWith ("XDG_CONFIG_HOME"))
                continue;

            // With home /home/u, XDG_CONFIG_HOME="$HOME/cfg" becomes /home/u/cfg. Only the first
            // "=" cuts, so one inside the path survives, and trimming comes first because unquoted
            // looks for quotes at the very ends.
            const auto path = line.replace ("$HOME", home.getFullPathName())
                                  .fromFirstOccurrenceOf ("=", false, false)
                                  .trim()
                                  .unquoted();

            // A line that names no existing folder does not end the search; the first usable one
            // wins.
            if (path.startsWithChar ('/') && juce::File (path).isDirectory())
                return juce::File (path);
        }

        return {};
    }
} // namespace

bool isStrictUtf8 (const char* bytes, size_t numBytes) noexcept
{
    // Null is accepted only with a length of zero, which gives empty text rather than a refusal.
    if (bytes == nullptr)
        return numBytes == 0;

    // Read as unsigned, because with a signed char bytes from 0x80 up would be negative and pass
    // the ASCII test below.
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = p[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        juce::uint32 code = 0, smallest = 0;

        // Each branch keeps the lead byte's payload bits and notes the smallest code point that
        // needs this length. A stray continuation byte (0x80 to 0xbf) or a lead from 0xf8 up
        // matches none.
        if ((lead & 0xe0) == 0xc0)      { length = 2; code = lead & 0x1fu; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; code = lead & 0x0fu; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; code = lead & 0x07u; smallest = 0x10000; }
        else                            return false;

        // Must precede the loop, which reads up to length - 1 bytes further. Subtracting cannot
        // wrap, as i is below numBytes.
        if (numBytes - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = p[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            // Each continuation byte adds six bits: 0xc3 0xa9 gives 0x03, then (0x03 << 6) | 0x29
            // = 0xe9.
            code = (code << 6) | (next & 0x3fu);
        }

        // The overlong pair 0xc0 0xaf decodes to 0x2f, below its smallest value 0x80, and is
        // refused here.
        if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

std::optional<juce::String> textFromOutside (const char* bytes, size_t numBytes)
{
    // fromUTF8 takes its length as an int, so a size that would not survive the cast is refused.
    if (! isStrictUtf8 (bytes, numBytes) || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    return juce::String::fromUTF8 (bytes, (int) numBytes);
}

std::optional<juce::String> textFromOutside (const char* terminated)
{
    if (terminated == nullptr)
        return {};

    return textFromOutside (terminated, std::strlen (terminated));
}

ProgramArguments argumentsFromOutside (int argc, const char* const* argv)
{
    ProgramArguments arguments;

    for (int i = 1; i < argc; ++i)
    {
        const auto text = textFromOutside (argv[i]);

        if (! text.has_value())
        {
            // All or nothing: if argument 3 is refused, the texts of 1 and 2 are dropped too, so a
            // caller cannot act on half a command line.
            arguments.refused = i;
            arguments.texts.clear();
            break;
        }

        arguments.texts.add (*text);
    }

    return arguments;
}

std::optional<juce::String> environmentText (const char* name, const juce::String& whenUnset)
{
    const auto* value = std::getenv (name);
    // A variable set to an empty value counts as set and gives empty text, not whenUnset.
    return value == nullptr ? std::optional<juce::String> (whenUnset) : textFromOutside (value);
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    if (file == juce::File())
        return {};

    // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs the host starts.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return {};

    const auto closeAndFail = [fd]
    {
        ::close (fd);
        return std::optional<juce::MemoryBlock>();
    };

    struct stat info {};

    // Asked of the open descriptor, not the path, so the answer is about the very file that is
    // read below.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::uint64) info.st_size > maxBytes)
        return closeAndFail();

    // The size is checked again on what is read: the file may be growing.
    juce::MemoryBlock data;
    char chunk[16384];

    for (;;)
    {
        const auto count = ::read (fd, chunk, sizeof (chunk));

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
            return closeAndFail();

        if (count == 0)
            break;

        data.append (chunk, (size_t) count);

        // Checked after each chunk, so the block exceeds the limit by at most one chunk before the
        // read is given up.
        if (data.getSize() > maxBytes)
            return closeAndFail();
    }

    ::close (fd);
    return data;
}

bool isRegularFileOrMissing (const juce::File& file)
{
    if (file == juce::File())
        return false;

    struct stat info {};

    // Only ENOENT counts as missing; a path that cannot be examined for another reason gives
    // false. A link whose target is gone also reports ENOENT.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT;

    return S_ISREG (info.st_mode);
}

juce::StringArray regularFileNames (const juce::File& folder)
{
    juce::StringArray names;

    if (folder == juce::File())
        return names;

    auto* listing = ::opendir (folder.getFullPathName().toRawUTF8());

    if (listing == nullptr)
        return names;

    while (const auto* entry = ::readdir (listing))
    {
        struct stat info {};

        // The raw name is looked up relative to the open folder, so no text conversion is needed
        // before the type is known.
        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0
            || ::fstatat (::dirfd (listing), entry->d_name, &info, 0) != 0 || ! S_ISREG (info.st_mode))
            continue;

        if (const auto name = textFromOutside (entry->d_name))
            names.add (*name);
    }

    ::closedir (listing);
    return names;
}

juce::File homeFolder()
{
    // A HOME that is set but unusable gives a default File; the password database is not tried
    // then.
    if (const auto* home = std::getenv ("HOME"))
        return absoluteFolder (home);

    return passwordHome();
}

juce::File applicationDataFolder()
{
    const auto home = homeFolder();

    if (home == juce::File())
        return {};

    // The fallback ~/.config is returned without checking that it exists.
    const auto configured = configFolderFromUserDirs (home);
    return configured != juce::File() ? configured : home.getChildFile (".config");
}

} // namespace brulator
