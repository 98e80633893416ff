#pragma once

// Folders, names and files that no well-behaved program makes: raw byte names, named pipes,
// a home folder of the test's choosing. Everything is made and removed by raw path, never
// through JUCE's listing, which mis-sizes names that are not UTF-8.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brulator::test
{

/** A new folder under /tmp, removed with everything in it at the end. */
struct RawFolder
{
    RawFolder()
    {
        std::string pattern = "/tmp/brulator-raw-XXXXXX";

        if (mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }

    ~RawFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::string path;
};

/** Makes every folder on the way to `path`. */
inline void makeFolders (const std::string& path)
{
    std::filesystem::create_directories (path);
}

inline void writeRaw (const std::string& path, const std::string& content)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE (out.good()) << path;
}

inline std::string readRaw (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

inline void makeFifo (const std::string& path)
{
    ASSERT_EQ (mkfifo (path.c_str(), 0600), 0) << path;
}

/** Whether the path is (still) a named pipe. */
inline bool isFifo (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 && S_ISFIFO (info.st_mode);
}

/** The folder's last change, to the nanosecond: whether anything was made or removed in it. */
inline std::filesystem::file_time_type lastChangeOf (const std::string& folder)
{
    return std::filesystem::last_write_time (folder);
}

/** Sets an environment variable for its lifetime, then puts the old value (or none) back. */
struct ScopedVariable
{
    ScopedVariable (const char* variableName, const std::string& value) : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = old;

        setenv (name, value.c_str(), 1);
    }

    ~ScopedVariable()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedVariable)
};

/** Sets HOME for its lifetime, then puts the one before back. */
struct ScopedHome : ScopedVariable
{
    explicit ScopedHome (const std::string& home) : ScopedVariable ("HOME", home) {}
};

/** Runs `action` and tells whether it waited on any of the named pipes: after a few seconds
    the pipes are opened for writing and closed again, which ends a blocked open or read, so a
    hang fails the test instead of stopping the run. */
template <typename Action>
bool blocksOnPipes (const std::vector<std::string>& pipes, Action&& action)
{
    std::atomic<bool> finished { false };
    std::atomic<bool> released { false };

    std::thread guard ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        while (! finished && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

        while (! finished)
        {
            for (const auto& pipe : pipes)
            {
                // Succeeds only while a reader has the pipe open.
                const auto fd = ::open (pipe.c_str(), O_WRONLY | O_NONBLOCK);

                if (fd >= 0)
                {
                    released = true;
                    ::close (fd);
                }
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    });

    action();
    finished = true;
    guard.join();
    return released;
}

} // namespace brulator::test
