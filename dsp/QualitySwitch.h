#pragma once

#include <juce_dsp/juce_dsp.h>

namespace brulator::dsp
{

/** The plan of a switch from an outgoing to an incoming oversampler that run side by side, by
    sample from the switch's start: first the incoming one only settles (its gain stays 0), then
    a raised-cosine fade hands over to it.

    Both are heard at the same delay while they fade: the one with the lower latency is held
    back by the difference, so that they never cancel each other at high frequencies. Going
    to a longer latency, the outgoing path slides to the longer delay before the fade; going
    to a shorter one, the incoming path slides from the longer delay to its own after it. A
    slide moves the delay along a raised cosine, through fractional delays (the paths that must
    stay in line with the wet signal, the dry path and the kept component of the drive
    placement, take the lower-latency path's alignment). Once past the end the incoming path
    stands alone at its own latency.
*/
class QualitySwitch
{
public:
    /** The durations at the rate; stops any switch. */
    void prepare (double sampleRate, double settleSeconds, double fadeSeconds, double slideSeconds) noexcept;

    /** Starts a switch at the next block's first sample between paths of these latencies in
        whole samples. */
    void start (int outgoingLatency, int incomingLatency) noexcept;

    /** Turns a running switch round: outgoing and incoming change places and the gain goes
        back from where it stands. While the incoming path is still settling, and so not yet
        heard, the switch ends, except that an outgoing path already sliding slides back. */
    void turnRound() noexcept;

    /** Ends the switch at once: the incoming path alone. */
    void stop() noexcept;

    bool isRunning() const noexcept { return position < end; }

    /** Whether the outgoing path still runs, until the fade is over: only so long can the
        switch turn round. */
    bool isOutgoingRunning() const noexcept { return position < fadeEnd; }

    /** How many of the next block's first `numSamples` samples still fade. */
    int fadeSamplesLeftIn (int numSamples) const noexcept { return juce::jlimit (0, juce::jmax (0, numSamples), fadeEnd - position); }

    /** Whether the plan holds the outgoing or the incoming path back at all. */
    bool aligns (bool outgoing) const noexcept { return outgoing ? incomingLatency > outgoingLatency : incomingLatency < outgoingLatency; }

    /** How many of the next block's first `numSamples` samples still belong to the switch. */
    int samplesLeftIn (int numSamples) const noexcept { return juce::jlimit (0, juce::jmax (0, numSamples), end - position); }

    /** The incoming gain at sample `index` of the next block. */
    float gainAt (int index) const noexcept;

    /** The delay that the outgoing or the incoming path is held back by at sample `index` of
        the next block, on top of its own latency. */
    float alignmentAt (int index, bool outgoing) const noexcept;

    /** The lower of the two latencies, and the alignment of the path that has it. */
    int getLowerLatency() const noexcept { return juce::jmin (outgoingLatency, incomingLatency); }
    float lowerAlignmentAt (int index) const noexcept { return alignmentAt (index, outgoingLatency < incomingLatency); }

    /** Moves the position on by a block. */
    void advance (int numSamples) noexcept;

    /** Samples that a sliding path takes in before its slide starts. */
    static constexpr int history = 4;

private:
    /** 0 to 1 along a raised cosine over the slide's length, from `from`. */
    float slideAt (int time, int from) const noexcept;

    int settleLength = 0, fadeLength = 1, slideLength = 1;
    int outgoingLatency = 0, incomingLatency = 0;
    int position = 0;

    // By sample since the start: where the outgoing path's slide starts (a switch to a longer
    // latency), the fade's start and end, and the end of the whole switch.
    int slideStart = 0, fadeStart = 0, fadeEnd = 0, end = 0;
};

} // namespace brulator::dsp
