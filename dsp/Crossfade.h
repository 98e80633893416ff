#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brulator::dsp
{

/** The gains of a short switch from an outgoing to an incoming signal that run side by side:
    first the incoming one only settles (its gain stays 0), then a raised-cosine fade hands
    over to it. The position moves on with every block; once past the end the incoming signal
    stands alone. */
class Crossfade
{
public:
    /** Sizes the gain table for the two durations at the rate; allocates. Stops any switch. */
    void prepare (double sampleRate, double settleSeconds, double fadeSeconds);

    /** Starts a switch at the next block's first sample. */
    void start() noexcept { position = 0; }

    /** Turns a running switch round: outgoing and incoming change places and the gain goes
        back from where it stands. While the incoming signal is still settling, and so not yet
        heard, the switch simply ends. */
    void reverse() noexcept;

    /** Ends the switch at once: the incoming signal alone. */
    void stop() noexcept { position = (int) gains.size(); }

    bool isRunning() const noexcept { return position < (int) gains.size(); }

    /** How many of the next block's first `numSamples` samples still belong to the switch. */
    int samplesLeftIn (int numSamples) const noexcept;

    /** The incoming gain at sample `index` of the next block, for index < samplesLeftIn(). */
    float gainAt (int index) const noexcept { return gains[(size_t) (position + index)]; }

    /** Over the part of the block that belongs to the switch, `incoming` becomes
        outgoing + gain × (incoming − outgoing); the rest stays incoming. */
    void mix (juce::dsp::AudioBlock<const float> outgoing, juce::dsp::AudioBlock<float> incoming) const noexcept;

    /** Moves the position on by a block. */
    void advance (int numSamples) noexcept;

private:
    std::vector<float> gains;
    int settleLength = 0;
    int position = 0;
};

} // namespace brulator::dsp
