#include "core/PluginProcessor.h"

#include "core/UpdateCheck.h"

namespace brulator
{

namespace
{
    std::atomic<int> liveInstances { 0 };
} // namespace

BrulatorProcessor::BrulatorProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "BRULATOR", ParameterManager::createLayout()),
      presetManager (apvts)
{
    presetManager.currentName = "Init";
    presetManager.currentIndex = 0;

    liveInstances.fetch_add (1);

    parameterManager.setUp (apvts);

    UpdateCheck::getInstance().start();

    latencyPoll.startTimer (30);
}

BrulatorProcessor::~BrulatorProcessor()
{
    latencyPoll.stopTimer();
    cancelPendingUpdate();

    if (liveInstances.fetch_sub (1) == 1)
        releaseProcessWideServices();
}

void BrulatorProcessor::releaseProcessWideServices()
{
    // The last processor of the process is gone: caches shared by all instances are emptied
    // and the update worker is stopped, so the next instance starts afresh.
    UpdateCheck::getInstance().stop();
}

int BrulatorProcessor::getLiveInstanceCount() noexcept
{
    return liveInstances.load();
}

const juce::String BrulatorProcessor::getName() const
{
    return "The Brulator";
}

void BrulatorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    maxBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    visualState.reset();
    requestLatency (0);
}

void BrulatorProcessor::releaseResources() {}

void BrulatorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int channels = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels());

    for (int ch = juce::jmax (0, channels); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

double BrulatorProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrulatorProcessor::acceptsMidi() const { return false; }
bool BrulatorProcessor::producesMidi() const { return false; }
bool BrulatorProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* BrulatorProcessor::createEditor() { return nullptr; }
bool BrulatorProcessor::hasEditor() const { return false; }

int BrulatorProcessor::getNumPrograms()
{
    return PresetManager::numFactoryPresets();
}

int BrulatorProcessor::getCurrentProgram()
{
    return program;
}

void BrulatorProcessor::setCurrentProgram (int index)
{
    if ((unsigned) index >= (unsigned) PresetManager::numFactoryPresets())
        return;

    program = index;
    presetManager.loadFactoryPreset (index);
}

const juce::String BrulatorProcessor::getProgramName (int index)
{
    const auto& presets = PresetManager::getFactoryPresets();

    if ((unsigned) index >= (unsigned) presets.size())
        return {};

    return presets[(size_t) index].name;
}

void BrulatorProcessor::changeProgramName (int, const juce::String&) {}

void BrulatorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void BrulatorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (apvts.state.getType()))
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

bool BrulatorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void BrulatorProcessor::handleAsyncUpdate()
{
    const auto pending = pendingLatency.load (std::memory_order_relaxed);

    if (pending != reportedLatency.load (std::memory_order_relaxed))
    {
        reportedLatency.store (pending, std::memory_order_relaxed);
        setLatencySamples (pending);
    }
}

void BrulatorProcessor::requestLatency (int newLatency) noexcept
{
    if (newLatency == reportedLatency.load (std::memory_order_relaxed))
        return;

    pendingLatency.store (newLatency, std::memory_order_relaxed);

    // The processor is built on the message thread, so its thread id tells without a lock.
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
        handleAsyncUpdate();
}

} // namespace brulator

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new brulator::BrulatorProcessor();
}
