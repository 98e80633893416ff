#include "core/PluginProcessor.h"

#include "core/BoundedXml.h"
#include "core/LastInstanceHooks.h"
#include "core/UpdateCheck.h"


namespace brulator
{

namespace
{
    std::atomic<int> liveInstances { 0 };

    /** The document element of a state block: the magic, a positive length, then XML text. */
    std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int size)
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"

        if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);

        if (length <= 0)
            return {};

        return parseBoundedXml (static_cast<const char*> (data) + 8, (size_t) juce::jmin (length, size - 8));
    }
} // namespace

BrulatorProcessor::BrulatorProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "BRULATOR", ParameterManager::createLayout()),
      presetManager (apvts)
{
    // The preset manager starts as "Init", index 0, clean.
    presetManager.refreshPresetList();

    liveInstances.fetch_add (1);

    parameterManager.setUp (apvts);

    // Whatever changed the preset (a host program, the editor's menu, a roll, a slot recall),
    // the host is told every value from the next block: it may hold older ones for this
    // block's output.
    presetManager.onIdentityReplaced = [this] { announcer.request(); };

    UpdateCheck::getInstance().start();

    latencyPoll.startTimer (30);
}

BrulatorProcessor::~BrulatorProcessor()
{
    latencyPoll.stopTimer();
    cancelPendingUpdate();
    hostNotice.cancelPendingUpdate();

    if (liveInstances.fetch_sub (1) == 1)
        releaseProcessWideServices();
}

void BrulatorProcessor::releaseProcessWideServices()
{
    // The last processor of the process is gone: caches shared by all instances are emptied
    // and the update worker is stopped, so the next instance starts afresh.
    LastInstanceHooks::runAll();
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
    engine.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, maximumExpectedSamplesPerBlock),
                      (juce::uint32) juce::jmax (1, getTotalNumOutputChannels()) });
    requestLatency (engine.getLatencySamples());

    // A host that learns values only from blocks (LV2) starts from all of them.
    announcer.request();
}

void BrulatorProcessor::releaseResources()
{
    engine.reset();
}

void BrulatorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio (buffer, false);
}

void BrulatorProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio (buffer, true);
}

void BrulatorProcessor::processAudio (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    announcer.announceIfRequested (*this);

    const int channels = clearSurplusChannels (buffer);

    if (channels == 0)
        return;

    engine.process (juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) channels),
                    buffer.getNumChannels(), dsp::SyncedLFO::Transport::fromPlayHead (getPlayHead()), bypassed);
    requestLatency (engine.getLatencySamples());
}

int BrulatorProcessor::clearSurplusChannels (juce::AudioBuffer<float>& buffer) const noexcept
{
    const int channels = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels(),
                                     engine.getNumChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    for (int ch = juce::jmax (0, channels); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    return numSamples < 1 || channels < 1 ? 0 : channels;
}

double BrulatorProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrulatorProcessor::acceptsMidi() const { return false; }
bool BrulatorProcessor::producesMidi() const { return false; }
bool BrulatorProcessor::isMidiEffect() const { return false; }

// createEditor is defined with the editor (editor/PluginEditor.cpp): core/ needs nothing of it.
bool BrulatorProcessor::hasEditor() const { return true; }

int BrulatorProcessor::getNumPrograms()
{
    return PresetManager::numFactoryPresets();
}

int BrulatorProcessor::getCurrentProgram()
{
    // A VST3 host's program change reaches setCurrentProgram only when it differs from this
    // answer, so an instance that holds no program must not name "Off" (program 0), the first
    // one a user picks. Hosts need some program here; the last of the list stands in for none.
    const auto program = session.getProgram();
    return program == Session::noProgram ? PresetManager::numFactoryPresets() - 1 : program;
}

void BrulatorProcessor::setCurrentProgram (int index)
{
    if ((unsigned) index >= (unsigned) PresetManager::numFactoryPresets())
        return;

    session.setProgram (index);
    presetManager.loadFactoryPreset (index);

    // On the message thread each value went to the host as it changed. Off it, the wrapper
    // hands them over with the next block; sent from the message thread instead, they would
    // reach a JUCE host after its own later calls (a restore, say) and undo them.
    announceProgramChange();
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
    if (const auto xml = session.toTree().createXml())
        copyXmlToBinary (*xml, destData);
}

void BrulatorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto xml = readStateBlock (data, sizeInBytes))
    {
        session.restore (juce::ValueTree::fromXml (*xml));

        // A VST3 wrapper does not pass on what changes during a restore, and may still hold
        // values from before it (a program the host chose first) for the next block's output,
        // where they would undo the restore: that block tells every value again. Requested
        // after the restore, so that the block that takes the request reads restored values.
        announcer.request();
        announceProgramChange();
    }
}

bool BrulatorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void BrulatorProcessor::addListener (juce::AudioProcessorListener* listener)
{
    juce::AudioProcessor::addListener (listener);
    announcer.add (listener);
}

void BrulatorProcessor::removeListener (juce::AudioProcessorListener* listener)
{
    juce::AudioProcessor::removeListener (listener);

    // Every wrapper runs its blocks under the callback lock: once it is held, no block is
    // telling this listener anything.
    const juce::ScopedLock blocks (getCallbackLock());
    announcer.remove (listener);
}

void BrulatorProcessor::handleAsyncUpdate()
{
    if (const auto change = latency.takeChange())
        setLatencySamples (*change);
}

void BrulatorProcessor::announceProgramChange()
{
    // A VST3 host changes programs through the wrapper's program parameter, which the wrapper
    // moves itself once this returns, and after a restore the host has it read the component
    // state. A notice running meanwhile on the wrapper's own message thread (Linux, until a
    // plug-in window attaches the host's run loop) would find the two apart and send the host a
    // program that a JUCE host hands back only later, over a program it chose since.
    if (wrapperType != wrapperType_VST3)
        hostNotice.triggerAsyncUpdate();
}

void BrulatorProcessor::HostNotice::handleAsyncUpdate()
{
    // Wrappers other than VST3's pass the program change on to their host from this.
    owner.updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void BrulatorProcessor::requestLatency (int newLatency) noexcept
{
    // The processor is built on the message thread, so its thread id tells without a lock.
    if (latency.request (newLatency) && juce::Thread::getCurrentThreadId() == messageThreadId)
        handleAsyncUpdate();
}

} // namespace brulator

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new brulator::BrulatorProcessor();
}
