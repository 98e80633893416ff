#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace brulator::fuzz
{

/** What a fuzz target that builds processors does once, before its first input: preset and
    settings files go to a throw-away home folder, and nothing reaches the network. JUCE stays up
    until the process ends: static destructors would run in the wrong order against JUCE's own
    shutdown list. */
inline void setUpProcess()
{
    static std::string home = "/tmp/brulator-fuzz-XXXXXX";

    if (mkdtemp (home.data()) == nullptr)
        std::abort();

    setenv ("HOME", home.c_str(), 1);
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    juce::initialiseJuce_GUI();
}

} // namespace brulator::fuzz
