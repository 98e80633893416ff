/*
 * Scales and high-passes the side signal of a stereo pair, then measures the result for the
 * correlation meter. Each block first sets the ramp targets, then runs processRange over the whole
 * block, or over 32-sample segments while bass mono moves, and finally turns the running means
 * into the correlation. The ramps, the filter memory and the means carry over between blocks.
 * After prepare or reset, the fresh flag makes the next block start at its settings.
 */
#include "dsp/StereoField.h"

#include "dsp/Biquad.h"

#include <cmath>

namespace brulator::dsp
{

void StereoField::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    biquad::prepare (sideFilter);

    width.reset (sampleRate, 0.02);
    width.setCurrentAndTargetValue (1.0f);
    bassMono.prepare (sampleRate);
    bassMono.presence.setCurrentAndTargetValue (0.0f);

    // The correlation averages over 300 ms for a steady reading, the energy over 50 ms so that
    // validity reacts sooner when the sound stops.
    correlationCoefficient = (float) std::exp (-1.0 / (0.3 * sampleRate));
    energyCoefficient = (float) std::exp (-1.0 / (0.05 * sampleRate));
    // Any frequency at which bass mono is on lies more than 0.25 Hz from 0, so switching it on
    // works out the coefficients for the new rate.
    bassMonoFrequency = 0.0f;
    bassMonoActive = false;
    reset();
}

void StereoField::reset() noexcept
{
    sideFilter.reset();
    crossProduct = 0.0f;
    leftMeanSquare = 0.0f;
    rightMeanSquare = 0.0f;
    energy = 0.0f;
    correlation = 1.0f;
    valid = false;
    fresh = true;
}

void StereoField::setBassMonoFrequency (float frequencyHz) noexcept
{
    bassMonoFrequency = frequencyHz;
    biquad::assign (sideFilter, biquad::highPass (sampleRate, bassMonoFrequency));
}

void StereoField::followBassMono (float bassMonoHz) noexcept
{
    // Off and idle since a block before, which left the side filter's memory cleared.
    if (bassMonoHz < 20.0f && bassMono.isOff() && ! bassMonoActive && ! fresh)
        return;

    bassMono.follow (bassMonoHz, fresh);
    // Stays true during the fade-out, so the filter runs until its share is 0. The first block
    // that starts with the fade finished clears the memory below, and later ones return early
    // above.
    bassMonoActive = ! bassMono.isOff();

    if (! bassMonoActive)
    {
        // Off: fresh memory for the next time it comes on, so it starts without a click.
        sideFilter.reset();
    }
    else if (! bassMono.glide.isSmoothing() && std::abs (bassMono.glide.getCurrentValue() - bassMonoFrequency) >= 0.25f)
    {
        // The distance is taken from the frequency last put into the filter, so small moves add
        // up: from 100 Hz, 100.2 is passed over and 100.3 is assigned. This also replaces the
        // mid-segment frequency a glide ended on.
        setBassMonoFrequency (bassMono.glide.getCurrentValue());
    }
}

void StereoField::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    const auto [widthPercent, bassMonoHz] = settings;
    const auto numSamples = (int) block.getNumSamples();
    width.setTargetValue (juce::jlimit (0.0f, 2.0f, widthPercent * 0.01f));

    if (fresh)
        width.setCurrentAndTargetValue (width.getTargetValue());

    followBassMono (bassMonoHz);
    // Cleared only now, because followBassMono reads it as well.
    fresh = false;

    const auto energyStep = 1.0f - energyCoefficient;

    if (block.getNumChannels() < 2)
    {
        correlation = 1.0f;

        if (block.getNumChannels() == 1)
        {
            const auto* samples = block.getChannelPointer (0);

            for (int i = 0; i < numSamples; ++i)
                energy += (samples[i] * samples[i] - energy) * energyStep;
        }

        valid = energy > 1.0e-8f;
        // The ramps move on by the block's length although nothing is filtered, so they don't lag
        // when a stereo block follows.
        width.skip (numSamples);
        bassMono.glide.skip (numSamples);
        bassMono.presence.skip (numSamples);
        return;
    }

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    if (bassMonoActive && (bassMono.glide.isSmoothing() || bassMono.presence.isSmoothing()))
    {
        // Moving: the side filter's frequency is taken every segment, at its middle.
        for (int start = 0; start < numSamples; start += segmentLength)
        {
            const auto length = juce::jmin (segmentLength, numSamples - start);

            // segmentFrequency is what advances the glide; the share and the width advance per
            // sample in processRange.
            if (bassMono.glide.isSmoothing())
                setBassMonoFrequency (bassMono.segmentFrequency (length));

            processRange (left, right, start, length);
        }
    }
    else
    {
        processRange (left, right, 0, numSamples);
    }

    if (bassMonoActive)
        sideFilter.snapToZero();

    // Equal channels give 1 and inverted ones -1. With one channel silent d is 0, so the division
    // is skipped and the reading is 1, marked as not valid. The energy limit of 1e-8 is an RMS of
    // 0.0001, or -80 dB.
    const auto d = std::sqrt (leftMeanSquare * rightMeanSquare);
    valid = d > 1.0e-12f && energy > 1.0e-8f;
    correlation = valid ? juce::jlimit (-1.0f, 1.0f, crossProduct / d) : 1.0f;
}

void StereoField::processRange (float* left, float* right, int start, int length) noexcept
{
    const auto step = 1.0f - correlationCoefficient;
    const auto energyStep = 1.0f - energyCoefficient;
    const auto crossfading = bassMono.presence.isSmoothing();
    const auto filtering = bassMonoActive && bassMono.presence.getCurrentValue() != 0.0f; // not faded out within the block

    // At unity width without bass mono the pair passes bit-exact rather than through a mid/side
    // round trip, so that a dry mix stays the delayed input and its delta stays silent.
    const auto unchanged = ! bassMonoActive && ! width.isSmoothing() && width.getTargetValue() == 1.0f;

    for (int i = start; i < start + length; ++i)
    {
        auto l = left[i];
        auto r = right[i];

        if (! unchanged)
        {
            // For l = 1 and r = 0, mid and side are both 0.5: width 0 gives 0.5 on both channels,
            // width 2 gives 1.5 and -0.5.
            const auto mid = (l + r) * 0.5f;
            auto side = (l - r) * 0.5f;

            if (crossfading)
            {
                const auto share = bassMono.presence.getNextValue();
                // The filter runs at any share, so its memory is already settled on the signal
                // when the fade-in ends.
                side += share * (sideFilter.processSample (side) - side);
            }
            else if (filtering)
            {
                side = sideFilter.processSample (side);
            }

            const auto w = width.getNextValue();
            l = mid + side * w;
            r = mid - side * w;
            left[i] = l;
            right[i] = r;
        }

        // Measured on the output, after width and bass mono; at width 0 both channels are equal
        // and the correlation moves towards 1.
        crossProduct += (l * r - crossProduct) * step;
        leftMeanSquare += (l * l - leftMeanSquare) * step;
        rightMeanSquare += (r * r - rightMeanSquare) * step;
        energy += ((l * l + r * r) * 0.5f - energy) * energyStep;
    }
}

} // namespace brulator::dsp
