#pragma once

// What tests may reach inside a processor beyond its editor face: the records the audio thread
// writes, so that a panel can be shown a chosen state without running audio.

#include "core/PluginProcessor.h"

namespace brulator::test
{

struct ProcessorAccess
{
    static VisualState& visualState (BrulatorProcessor& p) noexcept { return p.visualState; }
    static dsp::SpectrumAnalyser& inputAnalyser (BrulatorProcessor& p) noexcept { return p.engine.getInputAnalyser(); }
    static dsp::SpectrumAnalyser& outputAnalyser (BrulatorProcessor& p) noexcept { return p.engine.getOutputAnalyser(); }
};

inline VisualState& visualStateOf (BrulatorProcessor& p) noexcept { return ProcessorAccess::visualState (p); }
inline dsp::SpectrumAnalyser& inputAnalyserOf (BrulatorProcessor& p) noexcept { return ProcessorAccess::inputAnalyser (p); }
inline dsp::SpectrumAnalyser& outputAnalyserOf (BrulatorProcessor& p) noexcept { return ProcessorAccess::outputAnalyser (p); }

} // namespace brulator::test
