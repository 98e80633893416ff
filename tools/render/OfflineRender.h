#pragma once

// Offline rendering through the real processor, shared by the render tool, the signal tests and
// the benchmarks.

#include "core/PluginProcessor.h"

namespace brulator::render
{

/** Sets a parameter by its ID to a plain value, as the host would. False for an unknown ID. */
inline bool setParameter (BrulatorProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getParameterState().getParameter (id);

    if (parameter == nullptr)
        return false;

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    return true;
}

/** Mono in and out for one channel, stereo otherwise. False when the processor refuses it. */
inline bool setChannelCount (BrulatorProcessor& processor, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

/** Runs `input` through the processor in blocks of `blockSize` samples (the last one shorter)
    after preparing it for that rate and block size; returns the output, as long as the input. */
inline juce::AudioBuffer<float> renderBuffer (BrulatorProcessor& processor, const juce::AudioBuffer<float>& input,
                                              double sampleRate, int blockSize)
{
    const auto numChannels = input.getNumChannels();
    const auto numSamples = input.getNumSamples();
    blockSize = juce::jmax (1, blockSize);

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> output (numChannels, numSamples);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, numSamples - start);
        block.setSize (numChannels, length, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, input, ch, start, length);

        processor.processBlock (block, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }

    return output;
}

} // namespace brulator::render
