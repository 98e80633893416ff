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

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
    {
        const auto text = brulator::textFromOutside (argv[i]);

        if (! text.has_value())
        {
            std::cerr << "argument " << i << " is not UTF-8 text\n";
            return 1;
        }

        arguments.add (*text);
    }

    return brulator::render::RenderTool::run (arguments, std::cout, std::cerr);
}
