#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace brulator::test
{

inline std::string& isolatedHome()
{
    static std::string path;
    return path;
}

/** Points HOME at a new temporary folder and switches the update check off. */
inline void isolateHome()
{
    std::string pattern = "/tmp/brulator-test-XXXXXX";

    if (mkdtemp (pattern.data()) != nullptr)
    {
        isolatedHome() = pattern;
        setenv ("HOME", pattern.c_str(), 1);
    }

    setenv ("BRULATOR_UPDATE_HOST", "", 1);
}

/** Keeps X errors from ending the process, as a plug-in's host does; windows can then open on a
    bare virtual display. */
void tolerateXErrors();

inline void removeIsolatedHome()
{
    if (! isolatedHome().empty())
        juce::File (isolatedHome()).deleteRecursively();
}

/** Lets the message loop deliver what is pending, for up to `milliseconds`. */
inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace brulator::test
