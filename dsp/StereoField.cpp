/*
 * Adjusts the stereo image by splitting left and right into mid and side, high-passing the side
 * for bass mono, scaling it by a smoothed width and recombining. The same loop measures the result
 * with running means, from which the end of the block derives the correlation and whether it is
 * meaningful. prepare must come first, because the filter and the averaging coefficients depend on
 * the sample rate.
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

    // One-pole averages with time constants of 300 ms for the correlation and 50 ms for the
    // energy.
    correlationCoefficient = (float) std::exp (-1.0 / (0.3 * sampleRate));
    energyCoefficient = (float) std::exp (-1.0 / (0.05 * sampleRate));
    // No active frequency lies within 0.25 Hz of 0, so the first block with bass mono on computes
    // the filter.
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
}

void StereoField::process (juce::dsp::AudioBlock<float> block, const Settings& settings) noexcept
{
    // Bound by position: reordering the fields of Settings would swap these two values.
    const auto [widthPercent, bassMonoHz] = settings;
    const auto numSamples = (int) block.getNumSamples();
    width.setTargetValue (juce::jlimit (0.0f, 2.0f, widthPercent * 0.01f));

    bassMonoActive = bassMonoHz >= 20.0f;

    if (! bassMonoActive)
    {
        // Off: fresh memory for the next time it comes on, so it starts without a click.
        sideFilter.reset();
    }
    else if (std::abs (bassMonoHz - bassMonoFrequency) >= 0.25f)
    {
        // Stored only when the filter is recomputed, so a slow drift adds up against it and is
        // still picked up.
        bassMonoFrequency = bassMonoHz;
        biquad::assign (sideFilter, biquad::highPass (sampleRate, bassMonoFrequency));
    }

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

        // One channel has no pair to compare, so the energy alone decides.
        valid = energy > 1.0e-8f;
        width.skip (numSamples);
        return;
    }

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto step = 1.0f - correlationCoefficient;

    // At unity width without bass mono the pair passes bit-exact rather than through a mid/side
    // round trip, so that a dry mix stays the delayed input and its delta stays silent.
    const auto unchanged = ! bassMonoActive && ! width.isSmoothing() && width.getTargetValue() == 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        auto l = left[i];
        auto r = right[i];

        if (! unchanged)
        {
            // With l = 1 and r = 0.5, mid is 0.75 and side 0.25: width 0 gives 0.75 on both sides,
            // width 2 gives 1.25 and 0.25.
            const auto mid = (l + r) * 0.5f;
            auto side = (l - r) * 0.5f;

            if (bassMonoActive)
                side = sideFilter.processSample (side);

            const auto w = width.getNextValue();
            l = mid + side * w;
            r = mid - side * w;
            left[i] = l;
            right[i] = r;
        }

        // Uses l and r after the width stage, so the meter shows the output.
        crossProduct += (l * r - crossProduct) * step;
        leftMeanSquare += (l * l - leftMeanSquare) * step;
        rightMeanSquare += (r * r - rightMeanSquare) * step;
        energy += ((l * l + r * r) * 0.5f - energy) * energyStep;
    }

    if (bassMonoActive)
        sideFilter.snapToZero();

    const auto d = std::sqrt (leftMeanSquare * rightMeanSquare);
    // A silent channel makes d zero, which would leave the division undefined. The energy limit is
    // a mean square of -80 dB.
    valid = d > 1.0e-12f && energy > 1.0e-8f;
    correlation = valid ? juce::jlimit (-1.0f, 1.0f, crossProduct / d) : 1.0f;
}

} // namespace brulator::dsp
