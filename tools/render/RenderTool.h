#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <charconv>
#include <iosfwd>
#include <optional>
#include <string>
#include <system_error>

namespace brulator
{
class BrulatorProcessor;
}

namespace brulator::render
{

/** The render tool's whole run, apart from process set-up:

        brulator_render <in.wav> <out.wav> [--program N] [--set id=value]... [--block N]

    Every argument and the input file are checked before anything is rendered; a refusal prints
    one line saying why (and the usage) to `err` and gives 1. The output is written beside its
    target and moved into place only once it is complete, so a failed run leaves no output file
    (and leaves a file already at that path as it was).

    Its checks of numbers, input files and parameter values are public: the snapshot tool takes
    its arguments and audio through them as well.
*/
class RenderTool
{
public:
    static int run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);

    /** The whole text as one number, nothing before or after it; from_chars takes no locale. */
    template <typename Number>
    static std::optional<Number> parseNumber (const juce::String& text)
    {
        const auto s = text.toStdString();
        Number value {};
        const auto* end = s.data() + s.size();
        const auto [stop, error] = std::from_chars (s.data(), end, value);

        if (s.empty() || error != std::errc() || stop != end)
            return {};

        return value;
    }

    /** A WAV file's samples at its own rate. */
    struct Input
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    /** Reads the whole file: mono or stereo, 8 to 32-bit, at a rate from minSampleRate to
        maxSampleRate. Refuses before any sample buffer is made when the header claims more
        sample frames than the file holds. */
    static juce::Result readInput (const juce::File& file, Input& input);

    /** Sets a parameter by its ID to a plain value after checking it against the parameter's
        range (and, for switches, choices and counts, that it is whole). */
    static juce::Result applySetting (BrulatorProcessor& processor, const juce::String& id, double value);

    static constexpr int defaultBlockSize = 512;
    static constexpr int maxBlockSize = 65536;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 768000.0;
};

} // namespace brulator::render
