// Renders a WAV file through The Brulator's processor:
//
//   brulator_render <in.wav> <out.wav> [--program N] [--set id=value]... [--block N]
//
// The file is processed at its own sample rate in blocks of N samples (512 unless given), with
// factory program N loaded first and then every --set applied as a plain parameter value. The
// output is written as 32-bit float WAV and the reported latency is printed.

#include "core/OutsideBytes.h"
#include "tools/render/RenderTool.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

int main (int argc, char** argv)
{
    // Rendering never reaches the network.
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    const juce::ScopedJuceInitialiser_GUI juce;

    const auto arguments = brulator::argumentsFromOutside (argc, argv);

    if (arguments.refused != 0)
    {
        std::cerr << "argument " << arguments.refused << " is not UTF-8 text\n";
        return 1;
    }

    return brulator::render::RenderTool::run (arguments.texts, std::cout, std::cerr);
}
