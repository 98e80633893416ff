/*
 * Command-line generator that paints the artwork and writes it as PNG files into an existing
 * resources folder. main checks its arguments, then walks a table pairing file names with painters
 * and hands each selected picture to write(). The first failed write ends the run with exit code
 * 1, while wrong arguments give 2.
 */
#include "Art.h"

namespace
{
    bool write (const juce::File& folder, const juce::String& name, const juce::Image& image)
    {
        const auto file = folder.getChildFile (name);
        // A JUCE FileOutputStream appends to an existing file, so the old picture has to go first
        // or the new PNG would follow its bytes.
        file.deleteFile();

        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << std::endl;
            return false;
        }

        // The file started empty, so the stream position printed below is the size of the PNG.
        out.flush();
        std::cout << name << "  " << image.getWidth() << " x " << image.getHeight() << "  "
                  << out.getPosition() << " bytes" << std::endl;
        return true;
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: brulator_assetgen <resources folder> [part of a file name]" << std::endl;
        return 2;
    }

    // A relative argument is resolved against the working directory; an absolute path is used as
    // it is.
    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! resources.isDirectory())
    {
        std::cerr << "no such folder: " << resources.getFullPathName() << std::endl;
        return 2;
    }

    // Name, then a painter for each density: the second is the same art at twice the size.
    const std::vector<std::pair<juce::String, std::function<juce::Image()>>> jobs {
        { "kelvarn-hex-bolt.png",    [] { return art::paintLogo (112); } },
        { "wordmark.png",            [&] { return art::paintWordmark (1.0f, resources); } },
        { "wordmark@2x.png",         [&] { return art::paintWordmark (2.0f, resources); } },
        { "hero_bezel-v2.png",       [] { return art::paintBezel (1254); } },
        { "hero_bezel.png",          [] { return art::paintBezel (320); } },
        { "hero_bezel@2x.png",       [] { return art::paintBezel (640); } },
        { "overlay_flame.png",       [] { return art::paintFlameSheet (320); } },
        { "overlay_flame@2x.png",    [] { return art::paintFlameSheet (640); } },
        { "overlay_ghost.png",       [] { return art::paintGhostSheet (320); } },
        { "overlay_ghost@2x.png",    [] { return art::paintGhostSheet (640); } },
        { "overlay_shimmer.png",     [] { return art::paintShimmerSheet (320); } },
        { "overlay_shimmer@2x.png",  [] { return art::paintShimmerSheet (640); } },
        { "overlay_smoke.png",       [] { return art::paintSmokeSheet (320); } },
        { "overlay_smoke@2x.png",    [] { return art::paintSmokeSheet (640); } },
        { "gallix_brule_24.png",     [] { return art::paintMascotSheet (256); } },
        { "gallix_brule_24@2x.png",  [] { return art::paintMascotSheet (512); } },
        { "chassis_grain.png",       [] { return art::paintGrain (64); } },
        { "chassis_grain@2x.png",    [] { return art::paintGrain (128); } },
    };

    // The filter is a case-sensitive part of the name: "flame" selects both densities of the flame
    // sheet. Without it, or with an empty one, the whole table is painted.
    const juce::String only = argc == 3 ? juce::String (argv[2]) : juce::String();

    // The painter runs only after the name has passed the filter, so skipped pictures cost no
    // drawing time. Files written before a failure stay in the folder.
    for (const auto& [name, paint] : jobs)
        if ((only.isEmpty() || name.contains (only)) && ! write (resources, name, paint()))
            return 1;

    return 0;
}
