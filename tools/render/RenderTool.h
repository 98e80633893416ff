#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>

namespace brulator::render
{

/** The render tool's whole run, apart from process set-up:

        brulator_render <in.wav> <out.wav> [--program N] [--set id=value]... [--block N]

    Every argument and the input file are checked before anything is rendered; a refusal prints
    one line saying why (and the usage) to `err` and gives 1. The output is written beside its
    target and moved into place only once it is complete, so a failed run leaves no output file
    (and leaves a file already at that path as it was).
*/
class RenderTool
{
public:
    static int run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);

    static constexpr int defaultBlockSize = 512;
    static constexpr int maxBlockSize = 65536;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 768000.0;
};

} // namespace brulator::render
