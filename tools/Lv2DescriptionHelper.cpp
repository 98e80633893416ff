// Runs JUCE's LV2 description writer inside a throw-away home folder with the update check off.
// The writer constructs the plug-in, and nothing that construction does may touch the user's
// real folders or the network while the project builds.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int juceLv2TurtleDumpMain (int argc, const char** argv);

int main (int argc, const char** argv)
{
    namespace fs = std::filesystem;

    std::string pattern = (fs::temp_directory_path() / "brulator-lv2-XXXXXX").string();

    if (mkdtemp (pattern.data()) == nullptr)
        return 1;

    setenv ("HOME", pattern.c_str(), 1);
    setenv ("BRULATOR_UPDATE_HOST", "", 1);

    const auto result = juceLv2TurtleDumpMain (argc, argv);

    std::error_code ignored;
    fs::remove_all (pattern, ignored);
    return result;
}
