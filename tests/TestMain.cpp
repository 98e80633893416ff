#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Preset and settings files go to a throw-away home folder, and nothing reaches the network.
    brulator::test::isolateHome();
    brulator::test::tolerateXErrors();

    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    brulator::test::removeIsolatedHome();
    return result;
}
