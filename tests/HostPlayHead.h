#pragma once

// A host transport that a test moves by hand between blocks.

#include <juce_audio_basics/juce_audio_basics.h>

namespace brulator::test
{

struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }

    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = true;
};

} // namespace brulator::test
