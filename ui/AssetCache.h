#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <future>
#include <map>

namespace brulator::ui
{

// The process-wide cache of everything the editor draws from the embedded files: raw bytes,
// decoded images, parsed JSON and typefaces, plus the generated glow and panel-shadow images.
// Lookups go by the asset's file name ("tokens.json", "chevron.svg"). Images handed out are
// shared handles: keep or copy them, never change their pixels.
class AssetCache
{
public:
    static AssetCache& getInstance();

    // The embedded bytes of a file and their count; null and 0 for a name not in the table.
    const char* resource (const juce::String& fileName, int& size) const;

    // The decoded image of an embedded file; invalid when it is missing or does not decode.
    // An image being decoded ahead (prefetch) is waited for, without the lock.
    juce::Image image (const juce::String& fileName);

    // Starts decoding an embedded image on a thread of its own, unless it is decoded or being
    // decoded already: an editor that opens asks for its largest images first, and builds
    // everything else while they decode.
    void prefetch (const juce::String& fileName);

    // The parsed JSON of an embedded text file; void when it is missing or does not parse.
    juce::var json (const juce::String& fileName);

    // A font of the given height (not point size) for the family and weight: the embedded face
    // first, then an installed family from the fall-back list, then the embedded face named by
    // embeddedPrefix, then the platform's default sans-serif.
    static juce::Font font (const juce::String& family, float height, int weight, const juce::String& embeddedPrefix);

    // A square glow, full colour in the centre fading to nothing at the edge; at most 512 px.
    juce::Image radialGlow (int size, juce::Colour colour);

    // The soft shadow of a glass panel of that size, with 72 px of room on every side.
    juce::Image panelShadow (int width, int height, float cornerRadius);

    // An image that `make` draws from embedded assets for one output scale (a resampled sprite
    // frame, a panel's kept layers), shared by every editor that asks for the same key: made on
    // the first request and kept while any caller holds it. One that `lingers` stays for a few
    // seconds after the last caller lets go, so that a frame shown again soon is not made again.
    juce::Image kept (const juce::String& key, const std::function<juce::Image()>& make, bool lingers = false);

    // How long a lingering kept image nobody holds stays for the next request.
    static constexpr juce::uint32 keptGraceMilliseconds = 3000;

    // Empties images, parsed JSON, shadows, glows and kept images. Typefaces and resolved
    // fall-back families stay for the life of the process.
    void clearCaches();

private:
    AssetCache() = default;

    // Loads and remembers the embedded face for (name, weight); the lock must be held.
    juce::Typeface::Ptr typefaceFor (const juce::String& name, int weight);

    // The installed family chosen for a family without an embedded face; the lock must be held.
    juce::String fallbackFamilyFor (const juce::String& family);

    struct KeptEntry
    {
        juce::Image image;
        juce::uint32 lastAsked = 0;
        bool lingers = false;
    };

    // Drops the kept images that no caller holds, the lingering ones once their grace is over.
    void releaseUnheld (juce::uint32 now);

    juce::CriticalSection lock;
    std::map<juce::String, juce::Image> images;
    std::map<juce::String, std::shared_future<juce::Image>> decoding;
    std::map<juce::String, juce::var> parsedJson;
    std::map<juce::String, juce::Typeface::Ptr> typefaces;
    std::map<juce::String, juce::String> fallbackFamilies;
    std::map<juce::String, juce::Image> panelShadows;
    std::map<juce::String, juce::Image> glows;
    std::map<juce::String, KeptEntry> keptImages;

    JUCE_DECLARE_NON_COPYABLE (AssetCache)
};

} // namespace brulator::ui
