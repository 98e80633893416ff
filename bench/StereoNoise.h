#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace brulator::bench
{
    /** The same stereo white noise at -6 dBFS peak every time: what the block benchmarks play. */
    inline juce::AudioBuffer<float> stereoNoise (int samples)
    {
        juce::Random random (1);
        juce::AudioBuffer<float> noise (2, samples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples; ++i)
                noise.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

        return noise;
    }
} // namespace brulator::bench
