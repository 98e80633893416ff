#pragma once

// What the spectrum panel's tests share: a panel on a processor of its own, resonances written
// straight into the input analyser's last spectrum, and sines run through the processor.

#include "ControlTestSupport.h"
#include "ProcessorAccess.h"
#include "SignalTools.h"
#include "panels/SpectrumPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace brulator::test
{

/** Writes a three-bin maximum into the analyser's last spectrum whose interpolated frequency
    is `hz`: what the peak search reads until the next frame is analysed. */
inline void placeResonance (dsp::SpectrumAnalyser& analyser, float hz, float magnitude)
{
    const auto binWidth = (float) (analyser.getSampleRate() / dsp::SpectrumAnalyser::fftSize);
    const auto position = hz / binWidth;
    const auto k = (int) std::round (position);
    const auto delta = position - (float) k;

    // Neighbours magnitude - x and magnitude - y interpolate to 0.5 (x - y) / (x + y).
    const auto sum = 0.6f * magnitude;
    analyser.getMagnitudes()[(size_t) k] = magnitude;
    analyser.getMagnitudes()[(size_t) k - 1] = magnitude - (0.5f + delta) * sum;
    analyser.getMagnitudes()[(size_t) k + 1] = magnitude - (0.5f - delta) * sum;
}

/** A spectrum panel of the normal layout's size on the fixture's processor. */
struct SpectrumFixture : ControlFixture
{
    SpectrumFixture() { openPanel(); }

    void openPanel (ui::UIContext* contextToUse = nullptr)
    {
        panel.reset();
        panel = std::make_unique<ui::SpectrumPanel> (contextToUse != nullptr ? *contextToUse : context, processor,
                                                     processor.getVisualState());
        panel->setBounds (0, 0, 650, 128);
    }

    /** One tick long enough for the analysis step. */
    void analyse() { panel->animationTick (ui::SpectrumPanel::analysisPeriod); }

    /** Ticks of the 30 Hz clock until the marker's tweens have arrived. */
    void settle()
    {
        for (int i = 0; i < 12; ++i)
            panel->animationTick (1.0 / 30.0);
    }

    void clearSpectrum() { brulator::test::inputAnalyserOf (processor).getMagnitudes().fill (0.0f); }

    /** Prepares the processor once, then runs a stereo sine through it. */
    void feedSine (double hz, int samples = 4096, float amplitude = 0.5f)
    {
        if (! prepared)
        {
            processor.prepareToPlay (48000.0, 512);
            prepared = true;
        }

        auto sine = makeSine (2, samples, amplitude, hz, 48000.0);
        juce::MidiBuffer midi;
        processInBlocks (sine, 512, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
    }

    ui::KeyReadout& readout() { return panel->getKeyReadout(); }

    std::unique_ptr<ui::SpectrumPanel> panel;
    bool prepared = false;
};

} // namespace brulator::test
