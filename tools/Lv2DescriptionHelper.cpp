// Runs JUCE's LV2 description writer inside a throw-away home folder with the update check off,
// then mends what that writer gets wrong in the plug-in's dsp.ttl.
//
// The writer constructs the plug-in, and nothing that construction does may touch the user's
// real folders or the network while the project builds.
//
// JUCE 7.0.5 writes each menu's scale points at normalised positions (0, 0.5, 1 for three
// entries) while the parameter's range, and every value its LV2 wrapper sends and accepts, is in
// plain units (0..2). A host then shows the wrong entry and sends the wrong value. The points are
// rewritten here at the plain values of their steps. The writer also names an empty maintainer
// address ("foaf:mbox <>"), which is dropped.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

int juceLv2TurtleDumpMain (int argc, const char** argv);

namespace
{
    namespace fs = std::filesystem;

    bool startsWith (const std::string& text, const std::string& prefix)
    {
        return text.compare (0, prefix.size(), prefix) == 0;
    }

    std::string trim (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t");
        const auto last = text.find_last_not_of (" \t");
        return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
    }

    // The number after `key` on a line such as "\tlv2:maximum 2\t ;" or "\t\trdf:value 0.5 ;".
    std::optional<double> numberAfter (const std::string& line, const std::string& key)
    {
        const auto text = trim (line);

        if (! startsWith (text, key + " "))
            return std::nullopt;

        const auto rest = text.substr (key.size() + 1);
        char* end = nullptr;
        const auto value = std::strtod (rest.c_str(), &end);

        if (end == rest.c_str() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    std::string numberText (double value)
    {
        if (value == std::floor (value) && std::abs (value) < 1.0e9)
            return std::to_string ((long long) value);

        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.9g", value);
        return buffer;
    }

    // One subject of the file: the lines from "plug:<name>" up to the one that ends in " .".
    void mendScalePoints (std::vector<std::string>& block)
    {
        std::optional<double> minimum, maximum;
        std::vector<size_t> valueLines;
        std::vector<double> values;

        for (size_t i = 0; i < block.size(); ++i)
        {
            if (auto v = numberAfter (block[i], "lv2:minimum"))
                minimum = v;
            else if (auto v = numberAfter (block[i], "lv2:maximum"))
                maximum = v;
            else if (auto v = numberAfter (block[i], "rdf:value"))
            {
                valueLines.push_back (i);
                values.push_back (*v);
            }
        }

        if (! minimum || ! maximum || values.size() < 2)
            return;

        const auto steps = (double) (values.size() - 1);

        // Only points that sit at step / (count - 1) are normalised positions; points already
        // written in plain units (a later writer) stay as they are.
        for (size_t i = 0; i < values.size(); ++i)
            if (std::abs (values[i] - (double) i / steps) > 1.0e-5)
                return;

        for (size_t i = 0; i < values.size(); ++i)
        {
            auto& line = block[valueLines[i]];
            const auto plain = *minimum + (*maximum - *minimum) * (double) i / steps;
            const auto indent = line.substr (0, line.find_first_not_of ('\t'));
            line = indent + "rdf:value " + numberText (plain) + " ;";
        }
    }

    bool endsStatement (const std::string& line)
    {
        const auto text = trim (line);
        return text.empty() || text.back() == '.';
    }

    bool isEmptyMailbox (const std::string& line)
    {
        return trim (line) == "foaf:mbox <> ;";
    }

    bool mendDescription (const fs::path& file)
    {
        std::ifstream in (file);

        if (! in)
            return false;

        std::vector<std::string> lines;

        for (std::string line; std::getline (in, line);)
            if (! isEmptyMailbox (line))
                lines.push_back (line);

        in.close();

        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (! startsWith (lines[i], "plug:"))
                continue;

            auto end = i;

            while (end < lines.size() && ! endsStatement (lines[end]))
                ++end;

            if (end == lines.size())
                break;

            std::vector<std::string> block (lines.begin() + (long) i, lines.begin() + (long) end + 1);
            mendScalePoints (block);
            std::copy (block.begin(), block.end(), lines.begin() + (long) i);
            i = end;
        }

        const auto temporary = fs::path (file).concat (".new");

        {
            std::ofstream out (temporary, std::ios::trunc);

            for (const auto& line : lines)
                out << line << '\n';

            if (! out.flush())
                return false;
        }

        std::error_code error;
        fs::rename (temporary, file, error);
        return ! error;
    }
} // namespace

int main (int argc, const char** argv)
{
    std::string pattern = (fs::temp_directory_path() / "brulator-lv2-XXXXXX").string();

    if (mkdtemp (pattern.data()) == nullptr)
        return 1;

    setenv ("HOME", pattern.c_str(), 1);
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    auto result = juceLv2TurtleDumpMain (argc, argv);

    std::error_code ignored;
    fs::remove_all (pattern, ignored);

    // The writer puts its files beside the plug-in's library, which is its one argument.
    if (result == 0 && argc == 2 && ! mendDescription (fs::path (argv[1]).parent_path() / "dsp.ttl"))
    {
        std::fprintf (stderr, "Could not rewrite the LV2 description beside %s\n", argv[1]);
        result = 1;
    }

    return result;
}
