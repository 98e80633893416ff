#include "core/Engine.h"

#include <cmath>
#include <cstring>

namespace brulator
{

namespace
{
    // +60 dBFS: no real signal comes near it.
    constexpr float maxInputLevel = 1000.0f;

    // A quality switch: the incoming oversampler settles from its reset while only the outgoing
    // one is heard, then a raised-cosine fade hands over.
    constexpr double switchSettleSeconds = 0.002;
    constexpr double switchFadeSeconds = 0.003;
    constexpr double switchSlideSeconds = 0.005;

    // Room in the alignment lines: the largest difference of two latencies, and the history.
    constexpr int maxAlignment = 8;

    // Switches that the chain cannot follow sample by sample move over these instead.
    constexpr double changeSeconds = 0.02;
    constexpr double placementSeconds = 0.025;

    /** The output parameter as a linear gain; −100 dB and below is silence, not a tiny gain. */
    float outputGainForDb (float db) noexcept
    {
        // 20 dB gives a gain of 10 and −20 dB gives 0.1.
        return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
    }

    float outputGainOf (const ParameterSnapshot& parameters) noexcept
    {
        return outputGainForDb (parameters.get (params::rowOutput));
    }

    /** The boost band's gain for an effective brule amount: 0 dB at 0, 18 dB at 1. */
    float boostGainDbFor (float brule) noexcept
    {
        // The exponent below 1 makes the gain rise quickly at first: an amount of 0.5 already
        // gives about 10.3 dB, not 9. A negative amount would give NaN, so callers pass amounts
        // already limited to 0..1.
        return 18.0f * std::pow (brule, 0.8f);
    }

    /** Moves a share's ramp over a block against its dry signal, in pieces of 64 samples:
        mix (share, output sample, dry sample) gives each output sample its new value. */
    template <typename AnyBlock, typename Mix>
    void rampAgainstDry (const AnyBlock& block, dsp::LinearRamp& share, Mix mix) noexcept
    {
        constexpr int piece = 64;
        float shares[piece];

        for (int start = 0; start < block.numSamples; start += piece)
        {
            const auto length = juce::jmin (piece, block.numSamples - start);
            auto ramp = share;

            for (int i = 0; i < length; ++i)
                shares[i] = ramp.getNextValue();

            share = ramp;

            for (int ch = 0; ch < block.numChannels; ++ch)
            {
                auto* samples = block.audio.getChannelPointer ((size_t) ch) + start;
                const auto* dry = block.dry.getChannelPointer ((size_t) ch) + start;

                for (int i = 0; i < length; ++i)
                    samples[i] = mix (shares[i], samples[i], dry[i]);
            }
        }
    }

} // namespace

Engine::Engine (const ParameterManager& parametersToRead, VisualState& visualStateToWrite)
    : parameterManager (parametersToRead), visualState (visualStateToWrite)
{
}

void Engine::prepare (const juce::dsp::ProcessSpec& requested)
{
    sampleRate = std::isfinite (requested.sampleRate) && requested.sampleRate > 0.0 ? requested.sampleRate : 44100.0;
    maxBlockSize = juce::jmax (1, (int) requested.maximumBlockSize);
    numChannels = juce::jmax (1, (int) requested.numChannels);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maxBlockSize, (juce::uint32) numChannels };
    parameterManager.takeChange();
    parameters = ParameterSnapshot (parameterManager);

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
        oversamplers[i].prepare (numChannels, (int) i + 1, maxBlockSize);
        latencies[i] = oversamplers[i].getLatencyInSamples();
    }

    effectiveBrule = juce::jlimit (0.0f, 1.0f, parameters.get (params::rowBrule) * 0.01f);
    previousBrule = effectiveBrule;

    for (auto& lane : lanes)
    {
        lane.saturation.prepare (spec);
        lane.saturation.jumpTo (effectiveBrule);
        lane.dcBlocker.prepare (spec);
        lane.alignment.setMaximumDelayInSamples (maxAlignment);
        lane.alignment.prepare (spec);
    }

    incomingLane = 0;
    outgoingBuffer.setSize (numChannels, maxBlockSize);
    qualitySwitch.prepare (sampleRate, switchSettleSeconds, switchFadeSeconds, switchSlideSeconds);
    dryAlignment.setMaximumDelayInSamples (maxAlignment);
    dryAlignment.prepare (spec);
    sideAlignment.setMaximumDelayInSamples (maxAlignment);
    sideAlignment.prepare ({ sampleRate, (juce::uint32) maxBlockSize, 1 });

    float longestLatency = 0.0f;
    for (int i = 0; i < (int) oversamplers.size(); ++i)
        longestLatency = juce::jmax (longestLatency, oversamplerLatency (i));

    const auto maximumDelay = (int) std::ceil (longestLatency) + 8;
    dryDelay.setMaximumDelayInSamples (maximumDelay);
    dryDelay.prepare (spec);
    dryDelay.reset();
    sideDelay.setMaximumDelayInSamples (maximumDelay);
    sideDelay.prepare ({ sampleRate, (juce::uint32) maxBlockSize, 1 });
    sideDelay.reset();
    sidePlacement = 0;
    placementShare.reset (sampleRate, placementSeconds);
    placementShare.setCurrentAndTargetValue (0.0f);
    placementShares.assign ((size_t) maxBlockSize, 0.0f);
    silentSideSamples = 0;

    for (auto* depth : { &freqDepth, &volumeDepth, &panDepth, &bruleDepth })
    {
        depth->ramp.reset (sampleRate, changeSeconds);
        depth->ramp.setCurrentAndTargetValue (0.0f);
    }

    deltaShare.reset (sampleRate, changeSeconds);
    deltaShare.setCurrentAndTargetValue (0.0f);
    bypassShare.reset (sampleRate, changeSeconds);
    bypassShare.setCurrentAndTargetValue (0.0f);
    dryBuffer.setSize (numChannels, maxBlockSize);
    sideBuffer.setSize (1, maxBlockSize);
    dryBuffer.clear();

    frequencySmoother.reset (sampleRate, 0.05);
    focusSmoother.reset (sampleRate, 0.02);
    mixSmoother.reset (sampleRate, 0.02);
    outputSmoother.reset (sampleRate, 0.02);
    frequencySmoother.setCurrentAndTargetValue (parameters.get (params::rowFreq));
    focusSmoother.setCurrentAndTargetValue (parameters.get (params::rowResonance));
    mixSmoother.setCurrentAndTargetValue (parameters.get (params::rowMix) * 0.01f);
    outputSmoother.setCurrentAndTargetValue (outputGainOf (parameters));

    qualityIndex = juce::jlimit (0, 2, parameters.getInt (params::rowOversample));
    outgoingQuality = qualityIndex;

    visualState.reset();
    starting = true;
}

void Engine::reset() noexcept
{
    for (auto& oversampler : oversamplers)
        oversampler.reset();

    pitchShifter.reset();
    scatterEq.reset();
    boostFilter.reset();

    for (auto& lane : lanes)
    {
        lane.dcBlocker.reset();
        lane.saturation.reset();
    }

    lowCut.reset();
    snapCompressor.reset();
    autoGain.reset();
    stereoField.reset();
    lfo.reset();
    outputAnalyser.reset();
    inputAnalyser.reset();
    dryDelay.reset();
    sideDelay.reset();
    qualitySwitch.stop();
    starting = true;
}

void Engine::process (const juce::dsp::AudioBlock<float>& audio, int hostChannels,
                      const dsp::SyncedLFO::Transport& transport, bool bypassed) noexcept
{
    jassert ((int) audio.getNumChannels() <= numChannels);

    const juce::ScopedNoDenormals noDenormals;

    // The oversamplers hold working space for maxBlockSize samples: a longer block runs as
    // several shorter ones. The host's position belongs to the block's first sample; later
    // pieces continue from it.
    const auto numSamples = (int) audio.getNumSamples();

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const auto length = juce::jmin (maxBlockSize, numSamples - start);
        processPiece (audio.getSubBlock ((size_t) start, (size_t) length), hostChannels,
                      start == 0 ? transport : transport.advancedBy (start / sampleRate), bypassed);
    }
}

// During a switch this is already the incoming quality's latency, because qualityIndex changes
// when the switch starts.
int Engine::getLatencySamples() const noexcept
{
    return juce::roundToInt (oversamplerLatency (qualityIndex));
}

void Engine::sanitise (const juce::dsp::AudioBlock<float>& audio, const juce::dsp::AudioBlock<float>& copy) noexcept
{
    for (size_t ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* samples = audio.getChannelPointer (ch);
        auto* copied = copy.getChannelPointer (ch);

        for (size_t i = 0; i < audio.getNumSamples(); ++i)
        {
            // An all-ones exponent is Inf or NaN; tested on the bits so that it cannot be
            // optimised away and the loop stays vectorisable.
            // Finite samples far beyond any real signal are limited too: boosted and
            // driven they would overflow to Inf and poison the filters' memory for good.
            juce::uint32 bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            const auto limited = juce::jlimit (-maxInputLevel, maxInputLevel, samples[i]);
            const auto sane = (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : limited;
            samples[i] = sane;
            copied[i] = sane;
        }
    }
}

Engine::Block::Block (const juce::dsp::AudioBlock<float>& audioToUse, int hostChannelCount,
                      const ParameterSnapshot& snapshot, const dsp::SyncedLFO::Transport& hostTransport) noexcept
    : audio (audioToUse),
      numChannels ((int) audioToUse.getNumChannels()),
      numSamples ((int) audioToUse.getNumSamples()),
      hostChannels (hostChannelCount),
      parameters (snapshot),
      transport (hostTransport)
{
}

void Engine::processPiece (const juce::dsp::AudioBlock<float>& piece, int hostChannels,
                           const dsp::SyncedLFO::Transport& transport, bool bypassed) noexcept
{
    const auto changed = parameterManager.takeChange();

    if (changed)
        parameters = ParameterSnapshot (parameterManager);

    Block block (piece, hostChannels, parameters, transport);
    block.parametersChanged = changed;

    setSmootherTargets (block);
    followDepths (block);
    evaluateLfo (block);
    trackTransport (block);
    computeEffectiveBrule (block);
    selectQuality (block);
    copyDry (block);
    analyseInput (block);
    runDryDelay (block.dry);
    shiftPitch (block);
    applyScatter (block);
    followPlacement (block);
    encodeDrivePlacement (block);
    applyBoost (block);
    applySaturation (block);
    applyLowCut (block);
    compress (block);
    decodeDrivePlacement (block);
    applyAutoGain (block);
    applyLfoVolume (block);
    applyLfoPan (block);
    mixWithDry (block);
    applyStereoField (block);
    applyDelta (block);
    safetyClip (block);
    applyBypass (block, bypassed);
    analyseOutput (block);
    publish (block);
    qualitySwitch.advance (block.numSamples);
    starting = false;
}

void Engine::setSmootherTargets (const Block& block) noexcept
{
    // The same parameters set the same targets again.
    if (! block.parametersChanged && ! starting)
        return;

    frequencySmoother.setTargetValue (block.parameters.get (params::rowFreq));
    focusSmoother.setTargetValue (block.parameters.get (params::rowResonance));
    mixSmoother.setTargetValue (block.parameters.get (params::rowMix) * 0.01f);
    outputSmoother.setTargetValue (outputGain.get (block.parameters.get (params::rowOutput), outputGainForDb));

    if (starting)
        for (auto* smoother : { &frequencySmoother, &focusSmoother, &mixSmoother, &outputSmoother })
            smoother->setCurrentAndTargetValue (smoother->getTargetValue());
}

void Engine::Depth::follow (bool on, float depthPercent, int numSamples, bool jump) noexcept
{
    if (! on && ! ramp.isSmoothing() && ramp.getCurrentValue() == 0.0f)
    {
        atStart = atEnd = 0.0f;
        acting = false;
        resting = true;
        return;
    }

    resting = false;

    ramp.setTargetValue (on ? depthPercent : 0.0f);

    if (jump)
        ramp.setCurrentAndTargetValue (ramp.getTargetValue());

    atStart = ramp.getCurrentValue();
    atEnd = ramp.skip (numSamples);
    acting = atStart != 0.0f || atEnd != 0.0f;
}

void Engine::followDepths (const Block& block) noexcept
{
    // Resting with the parameters of the block before, they would all rest again.
    if (depthsResting && ! block.parametersChanged && ! starting)
        return;

    const auto& p = block.parameters;
    freqDepth.follow (p.isOn (params::rowLfoFreqOn), p.get (params::rowLfoFreqDepth), block.numSamples, starting);
    volumeDepth.follow (p.isOn (params::rowLfoVolOn), p.get (params::rowLfoVolDepth), block.numSamples, starting);
    panDepth.follow (p.isOn (params::rowLfoPanOn), p.get (params::rowLfoPanDepth), block.numSamples, starting);
    bruleDepth.follow (p.isOn (params::rowLfoBruleOn), p.get (params::rowLfoBruleDepth), block.numSamples, starting);
    depthsResting = freqDepth.resting && volumeDepth.resting && panDepth.resting && bruleDepth.resting;
}

void Engine::evaluateLfo (Block& block) noexcept
{
    if (block.parametersChanged || starting)
    {
        lfoSettings.rate = block.parameters.getInt (params::rowLfoRate);
        lfoSettings.division = block.parameters.getInt (params::rowLfoDiv);
        lfoSettings.freeRateHz = block.parameters.get (params::rowLfoRateHz);
        lfoSettings.shape = block.parameters.getInt (params::rowLfoShape);
        lfoSettings.retrigger = block.parameters.isOn (params::rowLfoRetrig);
    }

    // Its values only where a destination listens; the phase always, for the LFO panel.
    const auto listened = freqDepth.acts() || volumeDepth.acts() || panDepth.acts() || bruleDepth.acts();
    lfo.processBlock (lfoSettings, block.transport, block.numSamples, listened);

    block.lfoStart = lfo.getStartValue();
    block.lfoEnd = lfo.getEndValue();
    block.report.lfoPhase = lfo.getEndPhase();
}

// Drops the pitch shifter's grains when the host jumps backwards, as a loop or a rewind does; a
// forward jump leaves them alone. −1 stands for no known position, so the first position after a
// gap is not taken for a jump.
void Engine::trackTransport (const Block& block) noexcept
{
    if (! block.transport.hasPosition)
    {
        lastPpq = -1.0;
        return;
    }

    if (const auto ppq = block.transport.validPpq())
    {
        // The small tolerance keeps rounding in the host's position from counting as a jump back.
        // Moving from 16.0 to 0.0 does count.
        if (lastPpq >= 0.0 && *ppq < lastPpq - 1.0e-9)
            pitchShifter.resetGrains();

        lastPpq = *ppq;
    }
}

void Engine::computeEffectiveBrule (const Block& block) noexcept
{
    auto b = block.parameters.get (params::rowBrule) * 0.01f;

    if (bruleDepth.acts())
    {
        const auto depth = bruleDepth.atStart * 0.01f;
        b = juce::jlimit (0.0f, 1.0f, b * (1.0f - depth * (1.0f - block.lfoStart) * 0.5f));
    }

    previousBrule = effectiveBrule;
    effectiveBrule = juce::jlimit (0.0f, 1.0f, b);

    if (starting)
    {
        previousBrule = effectiveBrule;

        for (auto& lane : lanes)
            lane.saturation.jumpTo (effectiveBrule);
    }
}

void Engine::selectQuality (Block& block) noexcept
{
    const auto quality = juce::jlimit (0, 2, block.parameters.getInt (params::rowOversample));

    if (starting)
    {
        qualityIndex = outgoingQuality = quality;
        qualitySwitch.stop();
    }
    else if (quality != qualityIndex)
    {
        if (! qualitySwitch.isRunning())
        {
            outgoingQuality = qualityIndex;
            qualityIndex = quality;

            // It would otherwise replay what it held when it was last used.
            oversamplers[(size_t) quality].reset();

            auto& outgoing = lanes[(size_t) incomingLane];
            incomingLane = 1 - incomingLane;
            lanes[(size_t) incomingLane].saturation.continueFrom (outgoing.saturation);
            lanes[(size_t) incomingLane].dcBlocker.continueFrom (outgoing.dcBlocker);
            qualitySwitch.start (juce::roundToInt (oversamplerLatency (outgoingQuality)), juce::roundToInt (oversamplerLatency (quality)));
            startAlignments();
        }
        else if (quality == outgoingQuality && qualitySwitch.isOutgoingRunning())
        {
            // Back to where the running switch came from: it turns round from where it stands.
            std::swap (qualityIndex, outgoingQuality);
            incomingLane = 1 - incomingLane;
            qualitySwitch.turnRound();
        }

        // Any other change follows once the running switch is over.
    }

    block.latency = getLatencySamples();
}

void Engine::copyDry (Block& block) noexcept
{
    // Views of the storage sized by prepare: a piece is never longer than that. The input is
    // made safe on its way there, in the same pass.
    block.dry = juce::dsp::AudioBlock<float> (dryBuffer)
                    .getSubsetChannelBlock (0, (size_t) block.numChannels)
                    .getSubBlock (0, (size_t) block.numSamples);
    sanitise (block.audio, block.dry);
}

// Measures the signal before the wet stages touch it.
void Engine::analyseInput (Block& block) noexcept
{
    block.report.inputRms = rmsOf (block.audio, block.hostChannels);
    inputAnalyser.pushMean (block.audio);
    autoGain.measureInput (block.audio);
}

void Engine::startAlignments() noexcept
{
    for (auto& lane : lanes)
        lane.alignment.reset();

    dryAlignment.reset();
    sideAlignment.reset();

    // Held back from the switch's first sample (a switch to a shorter latency), the dry path and
    // the kept component continue from what the lower latency put out just before it.
    if (qualitySwitch.lowerAlignmentAt (0) <= 0.0f)
        return;

    const auto lower = (float) qualitySwitch.getLowerLatency();

    for (int back = dsp::QualitySwitch::history - 1; back >= 1; --back)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            dryAlignment.pushSample (ch, dryDelay.popSample (ch, juce::jlimit (1.0f, (float) dryDelay.getMaximumDelayInSamples(), lower + (float) back), false));
            dryAlignment.popSample (ch, 0.0f);
        }

        sideAlignment.pushSample (0, sideDelay.popSample (0, lower + (float) back, false));
        sideAlignment.popSample (0, 0.0f);
    }
}

void Engine::runDryDelay (const juce::dsp::AudioBlock<float>& audio) noexcept
{
    const auto numSamples = (int) audio.getNumSamples();
    const auto switching = qualitySwitch.samplesLeftIn (numSamples);
    const auto lower = juce::jlimit (1.0f, (float) dryDelay.getMaximumDelayInSamples(), (float) qualitySwitch.getLowerLatency());
    const auto delay = dryDelayLength (qualityIndex);

    for (size_t ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* samples = audio.getChannelPointer (ch);
        const auto channel = (int) ch;

        for (int i = 0; i < switching; ++i)
        {
            dryDelay.pushSample (channel, samples[i]);
            dryAlignment.pushSample (channel, dryDelay.popSample (channel, lower));
            samples[i] = dryAlignment.popSample (channel, qualitySwitch.lowerAlignmentAt (i));
        }

        dryDelay.setDelay (delay);
        dryDelay.process (channel, samples + switching, numSamples - switching);
    }
}

void Engine::runSideDelay (float* samples, int numSamples, int latency) noexcept
{
    const auto switching = qualitySwitch.samplesLeftIn (numSamples);
    const auto lower = (float) qualitySwitch.getLowerLatency();

    for (int i = 0; i < switching; ++i)
    {
        sideDelay.pushSample (0, samples[i]);
        sideAlignment.pushSample (0, sideDelay.popSample (0, lower));
        samples[i] = sideAlignment.popSample (0, qualitySwitch.lowerAlignmentAt (i));
    }

    sideDelay.setDelay ((float) latency);

    for (int i = switching; i < numSamples; ++i)
    {
        sideDelay.pushSample (0, samples[i]);
        samples[i] = sideDelay.popSample (0);
    }
}

void Engine::shiftPitch (const Block& block) noexcept
{
    pitchShifter.process (block.audio, { block.parameters.get (params::rowPitch),
                                         block.parameters.getInt (params::rowPitchMode),
                                         block.parameters.get (params::rowPitchBlend) });
}

void Engine::applyScatter (const Block& block) noexcept
{
    scatterEq.process (block.audio, { block.parameters.isOn (params::rowScatterOn),
                                      block.parameters.get (params::rowScatterAmt),
                                      block.parameters.getInt (params::rowScatterSeed) });
}

// Gives 1 when only the mid is driven, 2 when only the side is, and 0 for normal stereo drive.
// Blocks that are not stereo, and other values, count as 0. Encoding and decoding both ask here,
// so they agree within a piece.
int Engine::drivePlacementOf (const Block& block) noexcept
{
    const auto placement = block.parameters.getInt (params::rowDrivePlace);
    return block.numChannels == 2 && (placement == 1 || placement == 2) ? placement : 0;
}

void Engine::followPlacement (Block& block) noexcept
{
    const auto wanted = drivePlacementOf (block);

    // Stereo, asked for and standing: nothing to follow.
    if (wanted == 0 && sidePlacement == 0 && ! starting && ! placementShare.isSmoothing()
        && placementShare.getCurrentValue() == 0.0f)
    {
        block.placementMoving = false;
        return;
    }

    if (starting)
    {
        sidePlacement = wanted;
        placementShare.setCurrentAndTargetValue (wanted != 0 ? 1.0f : 0.0f);
        sideDelay.reset();
        silentSideSamples = 0;
    }
    else
    {
        // Back at Stereo, and the kept line has let its last sample out: the placement is free.
        if (sidePlacement != 0 && ! placementShare.isSmoothing() && placementShare.getCurrentValue() == 0.0f
            && silentSideSamples > sideDelay.getMaximumDelayInSamples())
            sidePlacement = 0;

        if (sidePlacement == 0 && wanted != 0)
        {
            // What the line holds belongs to an earlier placement.
            sidePlacement = wanted;
            sideDelay.reset();
            silentSideSamples = 0;
        }

        placementShare.setTargetValue (wanted != 0 && wanted == sidePlacement ? 1.0f : 0.0f);
    }

    block.placementMoving = placementShare.isSmoothing();

    if (block.placementMoving)
    {
        for (int i = 0; i < block.numSamples; ++i)
            placementShares[(size_t) i] = placementShare.getNextValue();

        silentSideSamples = 0;
    }
    else if (sidePlacement != 0 && placementShare.getCurrentValue() == 0.0f)
    {
        silentSideSamples += block.numSamples;
    }
}

void Engine::encodeDrivePlacement (const Block& block) noexcept
{
    if (sidePlacement == 0 || block.numChannels != 2)
        return;

    auto* left = block.audio.getChannelPointer (0);
    auto* right = block.audio.getChannelPointer (1);
    auto* kept = sideBuffer.getWritePointer (0);
    const auto mid = sidePlacement == 1;

    if (! block.placementMoving && placementShare.getCurrentValue() == 1.0f)
    {
        for (int i = 0; i < block.numSamples; ++i)
        {
            const auto m = (left[i] + right[i]) * 0.5f;
            const auto s = (left[i] - right[i]) * 0.5f;

            kept[i] = mid ? s : m;
            left[i] = right[i] = mid ? m : s;
        }
    }
    else
    {
        // On the way, with share g of the kept component: Mid processes m ± (1 − g) s and
        // keeps g s; Side processes (1 − g) m + s and (1 − g) m + (2g − 1) s and keeps g m.
        // At g = 0 both are the plain pair, at g = 1 the placement itself.
        const auto standing = placementShare.getCurrentValue();

        for (int i = 0; i < block.numSamples; ++i)
        {
            const auto g = block.placementMoving ? placementShares[(size_t) i] : standing;
            const auto m = (left[i] + right[i]) * 0.5f;
            const auto s = (left[i] - right[i]) * 0.5f;

            if (mid)
            {
                left[i] = m + (1.0f - g) * s;
                right[i] = m - (1.0f - g) * s;
                kept[i] = g * s;
            }
            else
            {
                left[i] = (1.0f - g) * m + s;
                right[i] = (1.0f - g) * m + (2.0f * g - 1.0f) * s;
                kept[i] = g * m;
            }
        }
    }

    runSideDelay (kept, block.numSamples, block.latency);
}

void Engine::applyBoost (Block& block) noexcept
{
    const auto n = block.numSamples;

    auto startHz = frequencySmoother.getCurrentValue();
    auto endHz = frequencySmoother.skip (n);

    const auto startQ = focusSmoother.getCurrentValue();
    const auto endQ = focusSmoother.skip (n);

    // The gain moves across the block from where the previous block's amount left it.
    const auto startGainDb = boostGainAtStart.get (previousBrule, boostGainDbFor);
    const auto gainDb = boostGainAtEnd.get (effectiveBrule, boostGainDbFor);

    if (freqDepth.acts())
    {
        startHz *= std::exp2 (2.0f * (freqDepth.atStart * 0.01f) * block.lfoStart);
        endHz *= std::exp2 (2.0f * (freqDepth.atEnd * 0.01f) * block.lfoEnd);
    }

    block.report.boostFrequencyHz = endHz;
    block.report.boostGainDb = gainDb;

    boostFilter.process (block.audio, { startHz, endHz, startQ, endQ, startGainDb, gainDb });
}

void Engine::applySaturation (const Block& block) noexcept
{
    const dsp::Saturation::Settings settings { effectiveBrule };
    auto& incoming = lanes[(size_t) incomingLane];

    if (qualitySwitch.isOutgoingRunning())
    {
        auto& outgoingLane = lanes[(size_t) (1 - incomingLane)];
        const auto outgoing = juce::dsp::AudioBlock<float> (outgoingBuffer)
                                  .getSubsetChannelBlock (0, (size_t) block.numChannels)
                                  .getSubBlock (0, (size_t) block.numSamples);
        outgoing.copyFrom (block.audio);
        saturate (oversamplers[(size_t) outgoingQuality], outgoingLane, outgoing, settings);
        saturate (oversamplers[(size_t) qualityIndex], incoming, block.audio, settings);

        if (qualitySwitch.aligns (true))
            align (outgoingLane.alignment, outgoing, true);

        if (qualitySwitch.aligns (false))
            align (incoming.alignment, block.audio, false);

        // Past the fade's end the incoming path stands alone.
        const auto fading = qualitySwitch.fadeSamplesLeftIn (block.numSamples);

        for (size_t ch = 0; ch < (size_t) block.numChannels; ++ch)
        {
            const auto* from = outgoing.getChannelPointer (ch);
            auto* to = block.audio.getChannelPointer (ch);

            for (int i = 0; i < fading; ++i)
                to[i] = from[i] + qualitySwitch.gainAt (i) * (to[i] - from[i]);
        }

        return;
    }

    saturate (oversamplers[(size_t) qualityIndex], incoming, block.audio, settings);

    if (qualitySwitch.isRunning() && qualitySwitch.aligns (false))
        align (incoming.alignment, block.audio, false);
}

void Engine::align (dsp::ThiranDelayLine& line, const juce::dsp::AudioBlock<float>& audio, bool outgoing) noexcept
{
    const auto switching = qualitySwitch.samplesLeftIn ((int) audio.getNumSamples());

    for (size_t ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* samples = audio.getChannelPointer (ch);

        for (int i = 0; i < switching; ++i)
        {
            line.pushSample ((int) ch, samples[i]);
            samples[i] = line.popSample ((int) ch, qualitySwitch.alignmentAt (i, outgoing));
        }
    }
}

void Engine::saturate (dsp::HalfBandOversampler& oversampler, Lane& lane, const juce::dsp::AudioBlock<float>& audio,
                       const dsp::Saturation::Settings& settings) noexcept
{
    auto block = audio;

    const auto oversampled = oversampler.processSamplesUp (block);
    lane.saturation.process (oversampled, settings);
    lane.dcBlocker.process (oversampled);
    oversampler.processSamplesDown (block);
}

void Engine::applyLowCut (const Block& block) noexcept
{
    lowCut.process (block.audio, { block.parameters.get (params::rowLowcutFreq) });
}

void Engine::compress (Block& block) noexcept
{
    snapCompressor.configure ({ block.parameters.get (params::rowSnap) * 0.01f, effectiveBrule }, previousBrule);
    snapCompressor.process (block.audio);
    block.report.snapReductionDb = snapCompressor.getBlockMinimumDb();
}

void Engine::decodeDrivePlacement (const Block& block) noexcept
{
    if (sidePlacement == 0 || block.numChannels != 2)
        return;

    auto* left = block.audio.getChannelPointer (0);
    auto* right = block.audio.getChannelPointer (1);
    const auto* kept = sideBuffer.getReadPointer (0);
    const auto mid = sidePlacement == 1;

    if (! block.placementMoving && placementShare.getCurrentValue() == 1.0f)
    {
        for (int i = 0; i < block.numSamples; ++i)
        {
            const auto processed = (left[i] + right[i]) * 0.5f;
            left[i] = processed + kept[i];
            right[i] = mid ? processed - kept[i] : kept[i] - processed;
        }

        return;
    }

    // The rebuild that matches the encoding above: the plain pair at g = 0, the placement's own
    // rebuild at g = 1, moving continuously in between.
    const auto standing = placementShare.getCurrentValue();

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto g = block.placementMoving ? placementShares[(size_t) i] : standing;
        const auto a = left[i], b = right[i];
        left[i] = a * (1.0f - 0.5f * g) + b * (0.5f * g) + kept[i];
        right[i] = mid ? a * (0.5f * g) + b * (1.0f - 0.5f * g) - kept[i]
                       : b * (1.0f - 1.5f * g) - a * (0.5f * g) + kept[i];
    }
}

void Engine::applyAutoGain (Block& block) noexcept
{
    autoGain.process (block.audio, { block.parameters.isOn (params::rowAutoGain) });
    block.report.autoGainDb = correctionDb.get (autoGain.getGain(), dsp::AutoGain::decibelsFor);
}

void Engine::applyLfoVolume (const Block& block) noexcept
{
    if (! volumeDepth.acts())
        return;

    // From where the previous block ended: its last depth and the LFO's value there.
    const auto startDb = volumeDepth.atStart * 0.01f * -18.0f;
    const auto endDb = volumeDepth.atEnd * 0.01f * -18.0f;
    const auto startGain = juce::Decibels::decibelsToGain ((1.0f - block.lfoStart) * 0.5f * startDb, -1000.0f);
    const auto endGain = juce::Decibels::decibelsToGain ((1.0f - block.lfoEnd) * 0.5f * endDb, -1000.0f);
    const auto span = (float) juce::jmax (1, block.numSamples - 1);

    for (int ch = 0; ch < block.numChannels; ++ch)
    {
        auto* samples = block.audio.getChannelPointer ((size_t) ch);

        for (int i = 0; i < block.numSamples; ++i)
            samples[i] *= startGain + ((float) i / span) * (endGain - startGain);
    }
}

void Engine::applyLfoPan (Block& block) noexcept
{
    if (block.numChannels < 2 || ! panDepth.acts())
        return;

    const auto startPan = juce::jlimit (-1.0f, 1.0f, block.lfoStart * (panDepth.atStart * 0.01f));
    const auto endPan = juce::jlimit (-1.0f, 1.0f, block.lfoEnd * (panDepth.atEnd * 0.01f));
    const auto span = (float) juce::jmax (1, block.numSamples - 1);

    auto* left = block.audio.getChannelPointer (0);
    auto* right = block.audio.getChannelPointer (1);

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto pan = startPan + ((float) i / span) * (endPan - startPan);
        const auto theta = (pan * 0.5f + 0.5f) * juce::MathConstants<float>::halfPi;
        left[i] *= std::cos (theta) * juce::MathConstants<float>::sqrt2;
        right[i] *= std::sin (theta) * juce::MathConstants<float>::sqrt2;
    }

    block.report.lfoPan = startPan;
}

void Engine::mixWithDry (const Block& block) noexcept
{
    if (! mixSmoother.isSmoothing() && ! outputSmoother.isSmoothing())
    {
        // Both standing: the same sums with the values as constants.
        const auto wet = mixSmoother.getTargetValue(), gain = outputSmoother.getTargetValue();

        for (int ch = 0; ch < block.numChannels; ++ch)
        {
            auto* samples = block.audio.getChannelPointer ((size_t) ch);
            const auto* dry = block.dry.getChannelPointer ((size_t) ch);

            for (int i = 0; i < block.numSamples; ++i)
                samples[i] = (dry[i] * (1.0f - wet) + samples[i] * wet) * gain;
        }

        return;
    }

    // The ramps' values a piece at a time, stepped on local copies that no sample store can
    // touch, then every channel over the piece.
    constexpr int piece = 64;
    float wets[piece], gains[piece];

    for (int start = 0; start < block.numSamples; start += piece)
    {
        const auto length = juce::jmin (piece, block.numSamples - start);
        auto mix = mixSmoother;
        auto output = outputSmoother;

        for (int i = 0; i < length; ++i)
        {
            wets[i] = mix.getNextValue();
            gains[i] = output.getNextValue();
        }

        mixSmoother = mix;
        outputSmoother = output;

        for (int ch = 0; ch < block.numChannels; ++ch)
        {
            auto* samples = block.audio.getChannelPointer ((size_t) ch) + start;
            const auto* dry = block.dry.getChannelPointer ((size_t) ch) + start;

            for (int i = 0; i < length; ++i)
                samples[i] = (dry[i] * (1.0f - wets[i]) + samples[i] * wets[i]) * gains[i];
        }
    }
}

void Engine::applyStereoField (Block& block) noexcept
{
    // Only the block's own channels: surplus host channels stay silent.
    stereoField.process (block.audio, { block.parameters.get (params::rowWidth), block.parameters.get (params::rowBassMono) });
    block.report.correlation = stereoField.getCorrelation();
    block.report.correlationValid = stereoField.isCorrelationValid();
}

void Engine::applyDelta (const Block& block) noexcept
{
    // The same parameters set the same target again.
    if (block.parametersChanged || starting)
        deltaShare.setTargetValue (block.parameters.isOn (params::rowDelta) ? 1.0f : 0.0f);

    if (starting)
        deltaShare.setCurrentAndTargetValue (deltaShare.getTargetValue());

    if (! deltaShare.isSmoothing())
    {
        if (deltaShare.getCurrentValue() == 0.0f)
            return;

        for (int ch = 0; ch < block.numChannels; ++ch)
            juce::FloatVectorOperations::subtract (block.audio.getChannelPointer ((size_t) ch),
                                                   block.dry.getChannelPointer ((size_t) ch), block.numSamples);
        return;
    }

    // Switched on or off, the dry signal's share ramps in or out.
    rampAgainstDry (block, deltaShare, [] (float share, float sample, float dry) { return sample - share * dry; });
}

void Engine::applyBypass (const Block& block, bool bypassed) noexcept
{
    bypassShare.setTargetValue (bypassed ? 1.0f : 0.0f);

    if (starting)
        bypassShare.setCurrentAndTargetValue (bypassShare.getTargetValue());

    if (! bypassShare.isSmoothing())
    {
        if (bypassShare.getCurrentValue() != 0.0f)
            block.audio.copyFrom (block.dry);

        return;
    }

    rampAgainstDry (block, bypassShare, [] (float share, float sample, float dry) { return sample + share * (dry - sample); });
}

// Samples within ±0.891 pass unchanged, and louder ones bend smoothly towards ±1. Knee and room
// add up to 1, and the curve leaves the knee with a slope of 1, so there is no corner. An input of
// 1.0 comes out near 0.974, and 2.0 lands on the ceiling just below 1.
void Engine::safetyClip (const Block& block) noexcept
{
    constexpr auto knee = 0.891f;
    constexpr auto room = 0.109f;

    // tanh rounds to 1 in float for large inputs, which would put the output on 1.0 itself.
    const auto ceiling = std::nextafter (1.0f, 0.0f);

    for (int ch = 0; ch < block.numChannels; ++ch)
    {
        auto* samples = block.audio.getChannelPointer ((size_t) ch);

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

void Engine::analyseOutput (Block& block) noexcept
{
    // Measured after the clip, so the report shows the level that actually leaves the engine.
    block.report.outputRms = rmsOf (block.audio, block.hostChannels);
    outputAnalyser.pushMean (block.audio);
}

// Stores the report once per piece, after the other stages have filled in their values.
void Engine::publish (Block& block) noexcept
{
    block.report.bruleAmount = effectiveBrule;
    visualState.store (block.report);
}

float Engine::rmsOf (const juce::dsp::AudioBlock<float>& audio, int hostChannels) noexcept
{
    // Over every channel of the host's buffer; those beyond the block's are silent. One
    // division and one root a block: on short blocks their latency is what counts.
    const auto numSamples = (int) audio.getNumSamples();

    if (hostChannels < 1 || numSamples < 1)
        return 0.0f;

    // Four running sums, so that each addition need not wait for the one before.
    double sums[4] {};

    for (size_t ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto* samples = audio.getChannelPointer (ch);
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += (double) samples[i + k] * (double) samples[i + k];

        for (; i < numSamples; ++i)
            sums[0] += (double) samples[i] * (double) samples[i];
    }

    const auto sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    return (float) std::sqrt (sum / ((double) numSamples * hostChannels));
}

// The index is not checked here; callers pass values already limited to the range of qualities.
float Engine::oversamplerLatency (int quality) const noexcept
{
    return latencies[(size_t) quality];
}

float Engine::dryDelayLength (int quality) const noexcept
{
    // Keeps the delay between one sample and the maximum set in prepare.
    return juce::jlimit (1.0f, (float) dryDelay.getMaximumDelayInSamples(), oversamplerLatency (quality));
}

} // namespace brulator
