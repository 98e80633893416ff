#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** A multichannel delay line with the framework's Thiran all-pass interpolation, computed
    operation for operation as the framework's delay line does it, with a block path for a
    delay that holds still: there each sample costs a few additions instead of two integer
    divisions, and at a whole-sample delay (the all-pass coefficient exactly 0) the output no
    longer waits on the previous one. */
class ThiranDelayLine
{
public:
    /** Room for delays up to `maximumDelay` samples (at least 3); clears the line. */
    void setMaximumDelayInSamples (int maximumDelay);

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    /** Sizes the line for the channel count; allocates. Clears it. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the memory and the positions. */
    void reset() noexcept;

    /** The delay for the next pops, limited to 0 .. the maximum. */
    void setDelay (float delayInSamples) noexcept;

    void pushSample (int channel, float sample) noexcept;

    /** The delayed sample; a delay of 0 or more is set first. With `updateReadPointer` false
        the line does not move on, so that a second tap can be read for the same push. */
    float popSample (int channel, float delayInSamples = -1.0f, bool updateReadPointer = true) noexcept;

    /** Pushes and pops every sample of one channel in place at the delay last set: the same
        results as pushSample then popSample for each one. */
    void process (int channel, float* samples, int numSamples) noexcept;

private:
    float interpolate (int channel) noexcept;

    juce::AudioBuffer<float> buffer;
    std::vector<float> v;
    std::vector<int> writePos, readPos;
    float delay = 0.0f, delayFrac = 0.0f, alpha = 0.0f;
    float requestedDelay = 0.0f;
    bool delaySet = false;
    int delayInt = 0, totalSize = 4;
};

} // namespace brulator::dsp
