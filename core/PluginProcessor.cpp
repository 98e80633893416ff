#include "core/PluginProcessor.h"

#include "core/BoundedXml.h"
#include "core/LastInstanceHooks.h"
#include "core/UpdateCheck.h"

#include <cmath>
#include <cstring>

namespace brulator
{

namespace
{
    std::atomic<int> liveInstances { 0 };

    // +60 dBFS: no real signal comes near it.
    constexpr float maxInputLevel = 1000.0f;

    /** The output parameter as a linear gain; −100 dB and below is silence, not a tiny gain. */
    float outputGainOf (const ParameterSnapshot& parameters) noexcept
    {
        const auto db = parameters.get (params::rowOutput);
        return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
    }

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
    presetManager.refreshPresetList();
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
    currentSampleRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    maxBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    preparedChannels = juce::jmax (1, getTotalNumOutputChannels());

    const ParameterSnapshot parameters (parameterManager);

    const juce::dsp::ProcessSpec spec { currentSampleRate, (juce::uint32) maxBlockSize, (juce::uint32) preparedChannels };

    pitchShifter.prepare (spec);
    scatterEq.prepare (spec);
    boostFilter.prepare (spec);
    lowCut.prepare (spec);
    snapCompressor.prepare (spec);
    autoGain.prepare (spec);
    stereoField.prepare (spec);
    lfo.prepare (spec);
    outputAnalyser.prepare (spec);
    inputAnalyser.prepare (spec);

    for (size_t i = 0; i < oversamplers.size(); ++i)
    {
        oversamplers[i] = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) preparedChannels, i + 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
            true, true);
        oversamplers[i]->initProcessing ((size_t) maxBlockSize);
        oversamplers[i]->reset();
    }

    effectiveBrule = juce::jlimit (0.0f, 1.0f, parameters.get (params::rowBrule) * 0.01f);
    saturation.prepare (spec);
    saturation.jumpTo (effectiveBrule);
    dcBlocker.prepare (spec);

    float longestLatency = 0.0f;
    for (int i = 0; i < (int) oversamplers.size(); ++i)
        longestLatency = juce::jmax (longestLatency, oversamplerLatency (i));

    const auto maximumDelay = (int) std::ceil (longestLatency) + 8;
    dryDelay.setMaximumDelayInSamples (maximumDelay);
    dryDelay.prepare ({ currentSampleRate, (juce::uint32) maxBlockSize, (juce::uint32) preparedChannels });
    dryDelay.reset();
    sideDelay.setMaximumDelayInSamples (maximumDelay);
    sideDelay.prepare ({ currentSampleRate, (juce::uint32) maxBlockSize, 1 });
    sideDelay.reset();
    sidePlacement = 0;
    dryBuffer.setSize (preparedChannels, maxBlockSize);
    sideBuffer.setSize (1, maxBlockSize);
    dryBuffer.clear();

    frequencySmoother.reset (currentSampleRate, 0.05);
    focusSmoother.reset (currentSampleRate, 0.02);
    mixSmoother.reset (currentSampleRate, 0.02);
    outputSmoother.reset (currentSampleRate, 0.02);
    frequencySmoother.setCurrentAndTargetValue (parameters.get (params::rowFreq));
    focusSmoother.setCurrentAndTargetValue (parameters.get (params::rowResonance));
    mixSmoother.setCurrentAndTargetValue (parameters.get (params::rowMix) * 0.01f);
    outputSmoother.setCurrentAndTargetValue (outputGainOf (parameters));

    qualityIndex = juce::jlimit (0, 2, parameters.getInt (params::rowOversample));
    requestLatency (juce::roundToInt (oversamplerLatency (qualityIndex)));

    visualState.reset();
}

void BrulatorProcessor::releaseResources()
{
    for (auto& oversampler : oversamplers)
        if (oversampler != nullptr)
            oversampler->reset();

    pitchShifter.reset();
    scatterEq.reset();
    boostFilter.reset();
    dcBlocker.reset();
    saturation.reset();
    lowCut.reset();
    snapCompressor.reset();
    autoGain.reset();
    stereoField.reset();
    lfo.reset();
    outputAnalyser.reset();
    inputAnalyser.reset();
    dryDelay.reset();
    sideDelay.reset();
}

void BrulatorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int channels = sanitise (buffer);

    if (channels == 0)
        return;

    // The oversamplers hold working space for maxBlockSize samples: a longer block runs as
    // several shorter ones.
    // The host's position belongs to the block's first sample; later pieces continue from it.
    const int numSamples = buffer.getNumSamples();
    const auto transport = dsp::SyncedLFO::Transport::fromPlayHead (getPlayHead());

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), channels, start,
                                        juce::jmin (maxBlockSize, numSamples - start));
        processPiece (piece, buffer.getNumChannels(), transport.advancedBy (start / currentSampleRate));
    }
}

void BrulatorProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int channels = sanitise (buffer);

    if (channels == 0)
        return;

    // The same line as the dry path: its history stays continuous across bypass changes.
    runDryDelay (buffer, channels);
}

int BrulatorProcessor::sanitise (juce::AudioBuffer<float>& buffer) const noexcept
{
    const int channels = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels(),
                                     preparedChannels, buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    for (int ch = juce::jmax (0, channels); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numSamples < 1 || channels < 1)
        return 0;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            // An all-ones exponent is Inf or NaN; tested on the bits so that it cannot be
            // optimised away and the loop stays vectorisable.
            // Finite samples far beyond any real signal are limited too: boosted and
            // driven they would overflow to Inf and poison the filters' memory for good.
            juce::uint32 bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            const auto limited = juce::jlimit (-maxInputLevel, maxInputLevel, samples[i]);
            samples[i] = (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : limited;
        }
    }

    return channels;
}

BrulatorProcessor::Block::Block (juce::AudioBuffer<float>& audioToUse, int hostChannels,
                                 const ParameterManager& manager,
                                 const dsp::SyncedLFO::Transport& hostTransport) noexcept
    : audio (audioToUse),
      numChannels (audioToUse.getNumChannels()),
      numSamples (audioToUse.getNumSamples()),
      bufferChannels (hostChannels),
      parameters (manager),
      transport (hostTransport)
{
}

void BrulatorProcessor::processPiece (juce::AudioBuffer<float>& piece, int bufferChannels,
                                      const dsp::SyncedLFO::Transport& transport) noexcept
{
    Block block (piece, bufferChannels, parameterManager, transport);

    setSmootherTargets (block);
    evaluateLfo (block);
    trackTransport (block);
    computeEffectiveBrule (block);
    selectQuality (block);
    copyDry (block);

    block.report.inputRms = rmsOf (block);
    inputAnalyser.pushMean (juce::dsp::AudioBlock<const float> (block.audio));
    autoGain.measureInput (juce::dsp::AudioBlock<const float> (block.audio));

    runDryDelay (dryBuffer, block.numChannels);
    pitchShifter.process (juce::dsp::AudioBlock<float> (block.audio),
                          { block.parameters.get (params::rowPitch), block.parameters.getInt (params::rowPitchMode),
                            block.parameters.get (params::rowPitchBlend) });
    scatterEq.process (juce::dsp::AudioBlock<float> (block.audio),
                       { block.parameters.isOn (params::rowScatterOn), block.parameters.get (params::rowScatterAmt),
                         block.parameters.getInt (params::rowScatterSeed) });
    encodeDrivePlacement (block);
    applyBoost (block);
    applySaturation (block);
    lowCut.process (juce::dsp::AudioBlock<float> (block.audio), { block.parameters.get (params::rowLowcutFreq) });
    compress (block);
    decodeDrivePlacement (block);
    applyAutoGain (block);
    applyLfoVolume (block);
    applyLfoPan (block);
    mixWithDry (block);
    applyStereoField (block);
    applyDelta (block);
    safetyClip (block);

    block.report.outputRms = rmsOf (block);
    outputAnalyser.pushMean (juce::dsp::AudioBlock<const float> (block.audio));

    block.report.bruleAmount = effectiveBrule;
    visualState.store (block.report);
}

void BrulatorProcessor::setSmootherTargets (const Block& block) noexcept
{
    frequencySmoother.setTargetValue (block.parameters.get (params::rowFreq));
    focusSmoother.setTargetValue (block.parameters.get (params::rowResonance));
    mixSmoother.setTargetValue (block.parameters.get (params::rowMix) * 0.01f);
    outputSmoother.setTargetValue (outputGainOf (block.parameters));
}

void BrulatorProcessor::evaluateLfo (Block& block) noexcept
{
    dsp::SyncedLFO::Settings settings;
    settings.rate = block.parameters.getInt (params::rowLfoRate);
    settings.division = block.parameters.getInt (params::rowLfoDiv);
    settings.freeRateHz = block.parameters.get (params::rowLfoRateHz);
    settings.shape = block.parameters.getInt (params::rowLfoShape);
    settings.retrigger = block.parameters.isOn (params::rowLfoRetrig);

    lfo.processBlock (settings, block.transport, block.numSamples);

    block.lfoStart = lfo.getStartValue();
    block.lfoEnd = lfo.getEndValue();
    block.report.lfoPhase = lfo.getEndPhase();
}

void BrulatorProcessor::trackTransport (const Block& block) noexcept
{
    if (! block.transport.hasPosition)
    {
        lastPpq = -1.0;
        return;
    }

    if (const auto ppq = block.transport.validPpq())
    {
        if (lastPpq >= 0.0 && *ppq < lastPpq - 1.0e-9)
            pitchShifter.resetGrains();

        lastPpq = *ppq;
    }
}

void BrulatorProcessor::computeEffectiveBrule (const Block& block) noexcept
{
    auto b = block.parameters.get (params::rowBrule) * 0.01f;

    if (block.parameters.isOn (params::rowLfoBruleOn))
    {
        const auto depth = block.parameters.get (params::rowLfoBruleDepth) * 0.01f;
        b = juce::jlimit (0.0f, 1.0f, b * (1.0f - depth * (1.0f - block.lfoStart) * 0.5f));
    }

    effectiveBrule = juce::jlimit (0.0f, 1.0f, b);
}

void BrulatorProcessor::selectQuality (Block& block) noexcept
{
    const auto quality = juce::jlimit (0, 2, block.parameters.getInt (params::rowOversample));

    if (quality != qualityIndex)
    {
        qualityIndex = quality;
        dryDelay.reset();
        sideDelay.reset();
    }

    block.latency = juce::roundToInt (oversamplerLatency (qualityIndex));
    requestLatency (block.latency);
}

void BrulatorProcessor::copyDry (const Block& block) noexcept
{
    // Within the prepared size these keep their storage.
    dryBuffer.setSize (block.numChannels, block.numSamples, false, false, true);
    sideBuffer.setSize (1, block.numSamples, false, false, true);

    for (int ch = 0; ch < block.numChannels; ++ch)
        dryBuffer.copyFrom (ch, 0, block.audio, ch, 0, block.numSamples);
}

void BrulatorProcessor::runDryDelay (juce::AudioBuffer<float>& audio, int numChannels) noexcept
{
    dryDelay.setDelay (dryDelayLength());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = audio.getWritePointer (ch);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            dryDelay.pushSample (ch, samples[i]);
            samples[i] = dryDelay.popSample (ch);
        }
    }
}

int BrulatorProcessor::drivePlacementOf (const Block& block) noexcept
{
    const auto placement = block.parameters.getInt (params::rowDrivePlace);
    return block.numChannels == 2 && (placement == 1 || placement == 2) ? placement : 0;
}

void BrulatorProcessor::encodeDrivePlacement (const Block& block) noexcept
{
    const auto placement = drivePlacementOf (block);

    // What the line holds belongs to the previous placement.
    if (placement != sidePlacement)
    {
        sideDelay.reset();
        sidePlacement = placement;
    }

    if (placement == 0)
        return;

    auto* left = block.audio.getWritePointer (0);
    auto* right = block.audio.getWritePointer (1);
    auto* kept = sideBuffer.getWritePointer (0);
    const auto mid = placement == 1;

    sideDelay.setDelay ((float) block.latency);

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto m = (left[i] + right[i]) * 0.5f;
        const auto s = (left[i] - right[i]) * 0.5f;

        sideDelay.pushSample (0, mid ? s : m);
        kept[i] = sideDelay.popSample (0);
        left[i] = right[i] = mid ? m : s;
    }
}

void BrulatorProcessor::applyBoost (Block& block) noexcept
{
    const auto n = block.numSamples;

    auto startHz = frequencySmoother.getCurrentValue();
    auto endHz = frequencySmoother.skip (n);

    const auto q = focusSmoother.getNextValue();
    focusSmoother.skip (n - 1);

    const auto gainDb = 18.0f * std::pow (effectiveBrule, 0.8f);

    if (block.parameters.isOn (params::rowLfoFreqOn))
    {
        const auto depth = block.parameters.get (params::rowLfoFreqDepth) * 0.01f;
        startHz *= std::exp2 (2.0f * depth * block.lfoStart);
        endHz *= std::exp2 (2.0f * depth * block.lfoEnd);
    }

    block.report.boostFrequencyHz = endHz;
    block.report.boostGainDb = gainDb;

    boostFilter.process (juce::dsp::AudioBlock<float> (block.audio), { startHz, endHz, q, gainDb });
}

void BrulatorProcessor::applySaturation (const Block& block) noexcept
{
    auto& oversampler = *oversamplers[(size_t) qualityIndex];
    juce::dsp::AudioBlock<float> audio (block.audio);

    const auto oversampled = oversampler.processSamplesUp (audio);
    saturation.process (oversampled, { effectiveBrule });
    dcBlocker.process (oversampled);
    oversampler.processSamplesDown (audio);
}

void BrulatorProcessor::compress (Block& block) noexcept
{
    snapCompressor.process (juce::dsp::AudioBlock<float> (block.audio),
                            { block.parameters.get (params::rowSnap) * 0.01f, effectiveBrule });
    block.report.snapReductionDb = snapCompressor.getBlockMinimumDb();
}

void BrulatorProcessor::decodeDrivePlacement (const Block& block) noexcept
{
    const auto placement = drivePlacementOf (block);

    if (placement == 0)
        return;

    auto* left = block.audio.getWritePointer (0);
    auto* right = block.audio.getWritePointer (1);
    const auto* kept = sideBuffer.getReadPointer (0);
    const auto mid = placement == 1;

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto processed = (left[i] + right[i]) * 0.5f;
        left[i] = processed + kept[i];
        right[i] = mid ? processed - kept[i] : kept[i] - processed;
    }
}

void BrulatorProcessor::applyAutoGain (Block& block) noexcept
{
    autoGain.process (juce::dsp::AudioBlock<float> (block.audio), { block.parameters.isOn (params::rowAutoGain) });
    block.report.autoGainDb = autoGain.getCorrectionDb();
}

void BrulatorProcessor::applyLfoVolume (const Block& block) noexcept
{
    if (! block.parameters.isOn (params::rowLfoVolOn))
        return;

    const auto depthDb = block.parameters.get (params::rowLfoVolDepth) * 0.01f * -18.0f;
    const auto startGain = juce::Decibels::decibelsToGain ((1.0f - block.lfoStart) * 0.5f * depthDb, -1000.0f);
    const auto endGain = juce::Decibels::decibelsToGain ((1.0f - block.lfoEnd) * 0.5f * depthDb, -1000.0f);
    const auto span = (float) juce::jmax (1, block.numSamples - 1);

    for (int ch = 0; ch < block.numChannels; ++ch)
    {
        auto* samples = block.audio.getWritePointer (ch);

        for (int i = 0; i < block.numSamples; ++i)
            samples[i] *= startGain + ((float) i / span) * (endGain - startGain);
    }
}

void BrulatorProcessor::applyLfoPan (Block& block) noexcept
{
    if (block.numChannels < 2 || ! block.parameters.isOn (params::rowLfoPanOn))
        return;

    const auto depth = block.parameters.get (params::rowLfoPanDepth) * 0.01f;
    const auto startPan = juce::jlimit (-1.0f, 1.0f, block.lfoStart * depth);
    const auto endPan = juce::jlimit (-1.0f, 1.0f, block.lfoEnd * depth);
    const auto span = (float) juce::jmax (1, block.numSamples - 1);

    auto* left = block.audio.getWritePointer (0);
    auto* right = block.audio.getWritePointer (1);

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto pan = startPan + ((float) i / span) * (endPan - startPan);
        const auto theta = (pan * 0.5f + 0.5f) * juce::MathConstants<float>::halfPi;
        left[i] *= std::cos (theta) * juce::MathConstants<float>::sqrt2;
        right[i] *= std::sin (theta) * juce::MathConstants<float>::sqrt2;
    }

    block.report.lfoPan = startPan;
}

void BrulatorProcessor::mixWithDry (const Block& block) noexcept
{
    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto wet = mixSmoother.getNextValue();
        const auto gain = outputSmoother.getNextValue();

        for (int ch = 0; ch < block.numChannels; ++ch)
        {
            auto& sample = block.audio.getWritePointer (ch)[i];
            sample = (dryBuffer.getSample (ch, i) * (1.0f - wet) + sample * wet) * gain;
        }
    }
}

void BrulatorProcessor::applyStereoField (Block& block) noexcept
{
    // Only the block's own channels: surplus host channels stay silent.
    stereoField.process (juce::dsp::AudioBlock<float> (block.audio),
                         { block.parameters.get (params::rowWidth), block.parameters.get (params::rowBassMono) });
    block.report.correlation = stereoField.getCorrelation();
    block.report.correlationValid = stereoField.isCorrelationValid();
}

void BrulatorProcessor::applyDelta (const Block& block) noexcept
{
    if (! block.parameters.isOn (params::rowDelta))
        return;

    for (int ch = 0; ch < block.numChannels; ++ch)
        juce::FloatVectorOperations::subtract (block.audio.getWritePointer (ch), dryBuffer.getReadPointer (ch),
                                               block.numSamples);
}

void BrulatorProcessor::safetyClip (const Block& block) noexcept
{
    constexpr auto knee = 0.891f;
    constexpr auto room = 0.109f;

    // tanh rounds to 1 in float for large inputs, which would put the output on 1.0 itself.
    const auto ceiling = std::nextafter (1.0f, 0.0f);

    for (int ch = 0; ch < block.numChannels; ++ch)
    {
        auto* samples = block.audio.getWritePointer (ch);

        for (int i = 0; i < block.numSamples; ++i)
        {
            const auto x = samples[i];

            if (x > knee)
                samples[i] = juce::jmin (ceiling, knee + room * std::tanh ((x - knee) / room));
            else if (x < -knee)
                samples[i] = juce::jmax (-ceiling, -knee + room * std::tanh ((x + knee) / room));
        }
    }
}

float BrulatorProcessor::rmsOf (const Block& block) noexcept
{
    // Over every channel of the host's buffer; those beyond C are silent.
    if (block.bufferChannels < 1)
        return 0.0f;

    double sumOfMeanSquares = 0.0;

    for (int ch = 0; ch < block.numChannels; ++ch)
    {
        const auto rms = (double) block.audio.getRMSLevel (ch, 0, block.numSamples);
        sumOfMeanSquares += rms * rms;
    }

    return (float) std::sqrt (sumOfMeanSquares / block.bufferChannels);
}

float BrulatorProcessor::oversamplerLatency (int quality) const noexcept
{
    const auto& oversampler = oversamplers[(size_t) quality];
    return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f;
}

float BrulatorProcessor::dryDelayLength() const noexcept
{
    return juce::jlimit (1.0f, (float) dryDelay.getMaximumDelayInSamples(), oversamplerLatency (qualityIndex));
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
    return session.getProgram();
}

void BrulatorProcessor::setCurrentProgram (int index)
{
    if ((unsigned) index >= (unsigned) PresetManager::numFactoryPresets())
        return;

    session.setProgram (index);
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
    if (const auto xml = session.toTree().createXml())
        copyXmlToBinary (*xml, destData);
}

void BrulatorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto xml = readStateBlock (data, sizeInBytes))
        session.restore (juce::ValueTree::fromXml (*xml));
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
    // Stored even when it equals the reported value: a latency that changed and came back
    // before its report must not leave the intermediate value pending.
    pendingLatency.store (newLatency, std::memory_order_relaxed);

    if (newLatency == reportedLatency.load (std::memory_order_relaxed))
        return;

    // The processor is built on the message thread, so its thread id tells without a lock.
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
        handleAsyncUpdate();
}

} // namespace brulator

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new brulator::BrulatorProcessor();
}
