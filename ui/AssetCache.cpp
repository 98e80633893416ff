/*
 * Finds embedded files by name and remembers what is made from them, so that repeated paints don't
 * decode or draw it again. The shared pattern is to take the lock, return the stored entry if
 * there is one, and otherwise make it, store it and return it. Images have a second path: prefetch
 * starts a decode on its own thread, and image later collects the result from the stored future. A
 * failed decode, parse or typeface load is stored as an empty value.
 */
#include "ui/AssetCache.h"

#include "core/LastInstanceHooks.h"
#include "ui/BrulatorAssets.h"

namespace brulator::ui
{

namespace
{
    // Both lists are in order of preference: fallbackFamilyFor takes the first name that is
    // installed.
    const juce::StringArray monospaceFallbacks { "Roboto Mono", "Geist Mono", "SF Mono", "SFMono-Regular", "Menlo",
                                                 "Cascadia Mono", "Consolas", "DejaVu Sans Mono", "Liberation Mono" };

    const juce::StringArray sansFallbacks { "Roboto Condensed", "Roboto", "Inter", "SF Pro Display", "SF Pro Text",
                                            "Helvetica Neue", "Segoe UI Variable Display", "Segoe UI", "Ubuntu",
                                            "DejaVu Sans", "Liberation Sans" };

    // Each style covers the weights from its threshold up to the next: 400 gives Regular, 700
    // gives SemiBold and 900 gives Black.
    juce::String styleFor (int weight)
    {
        if (weight >= 800) return "Black";
        if (weight >= 600) return "SemiBold";
        if (weight >= 500) return "Medium";
        return "Regular";
    }

    juce::Image decode (const char* data, int size)
    {
        if (size < 5)
            return {};

        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        juce::GIFImageFormat gif;

        for (auto* format : std::initializer_list<juce::ImageFileFormat*> { &png, &jpeg, &gif })
        {
            // Probing reads from the stream, so the decoder gets a fresh one that starts at the
            // first byte. Neither stream copies the data.
            juce::MemoryInputStream probe (data, (size_t) size, false);

            if (format->canUnderstand (probe))
            {
                juce::MemoryInputStream in (data, (size_t) size, false);
                return format->decodeImage (in);
            }
        }

        return {};
    }
} // namespace

AssetCache& AssetCache::getInstance()
{
    static AssetCache instance;
    // A static local, so the hook is added once per process. The comma expression only turns the
    // call into a value to initialise from, and the hook looks the instance up when it runs.
    static const bool emptiedByTheLastProcessor = (LastInstanceHooks::add ([] { getInstance().clearCaches(); }), true);
    juce::ignoreUnused (emptiedByTheLastProcessor);
    return instance;
}

const char* AssetCache::resource (const juce::String& fileName, int& size) const
{
    size = 0;

    // The two tables run in parallel: the index of the file name is also the index of the resource
    // name that getNamedResource takes, which then fills in the size.
    for (int i = 0; i < BrulatorAssets::namedResourceListSize; ++i)
        if (fileName == BrulatorAssets::originalFilenames[i])
            return BrulatorAssets::getNamedResource (BrulatorAssets::namedResourceList[i], size);

    return nullptr;
}

juce::Image AssetCache::image (const juce::String& fileName)
{
    std::shared_future<juce::Image> pending;

    {
        const juce::ScopedLock sl (lock);

        if (const auto found = images.find (fileName); found != images.end())
            return found->second;

        if (const auto inFlight = decoding.find (fileName); inFlight != decoding.end())
        {
            pending = inFlight->second;
        }
        else
        {
            int size = 0;
            const auto* data = resource (fileName, size);
            // Decoded with the lock held, so a second thread asking for the same file waits and
            // then finds the entry instead of decoding it again.
            const auto decoded = data != nullptr && size > 0 ? decode (data, size) : juce::Image();

            // Failed decodes are remembered too, so they are not retried on every paint.
            return images.emplace (fileName, decoded).first->second;
        }
    }

    // The decoding thread takes no lock, so waiting for it here cannot hold it up.
    const auto decoded = pending.get();
    const juce::ScopedLock sl (lock);
    // Several callers may have waited for the same decode. The first to get here moves the result
    // into images; for the others the erase finds nothing and emplace returns the entry already
    // there.
    decoding.erase (fileName);
    return images.emplace (fileName, decoded).first->second;
}

void AssetCache::prefetch (const juce::String& fileName)
{
    const juce::ScopedLock sl (lock);

    if (images.count (fileName) > 0 || decoding.count (fileName) > 0)
        return;

    int size = 0;
    // The future has to be stored: the last handle to a std::async result waits for its thread
    // when destroyed, so dropping it would make this call as slow as the decode.
    const auto* data = resource (fileName, size);

    // The embedded bytes are constant: the thread reads them without the lock.
    if (data != nullptr && size > 0)
        decoding.emplace (fileName, std::async (std::launch::async, [data, size] { return decode (data, size); }).share());
}

juce::var AssetCache::json (const juce::String& fileName)
{
    const juce::ScopedLock sl (lock);

    if (const auto found = parsedJson.find (fileName); found != parsedJson.end())
        return found->second;

    juce::var value;
    int size = 0;

    if (const auto* data = resource (fileName, size); data != nullptr && size > 0)
    {
        juce::var parsed;

        if (juce::JSON::parse (juce::String::fromUTF8 (data, size), parsed).wasOk())
            value = parsed;
    }

    return parsedJson.emplace (fileName, value).first->second;
}

juce::Typeface::Ptr AssetCache::typefaceFor (const juce::String& name, int weight)
{
    const auto key = name + "/" + juce::String (weight);

    if (const auto found = typefaces.find (key); found != typefaces.end())
        return found->second;

    // Spaces go and the style is appended: "Geist Mono" at 600 looks for "GeistMono-SemiBold.ttf",
    // then for the same name with ".otf".
    const auto stem = name.removeCharacters (" ") + "-" + styleFor (weight);
    juce::Typeface::Ptr face;
    int size = 0;
    const auto* data = resource (stem + ".ttf", size);

    if (data == nullptr || size < 1)
        data = resource (stem + ".otf", size);

    // The font service copies the bytes into memory the typeface owns.
    if (data != nullptr && size >= 1)
        face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    // A null face is stored as well, so a family that isn't embedded is searched for once per
    // weight.
    typefaces.emplace (key, face);
    return face;
}

juce::String AssetCache::fallbackFamilyFor (const juce::String& family)
{
    if (const auto found = fallbackFamilies.find (family); found != fallbackFamilies.end())
        return found->second;

    const auto& candidates = family.containsIgnoreCase ("Mono") ? monospaceFallbacks : sansFallbacks;
    // Listing the installed fonts is slow, so the outcome is remembered per family, even when it
    // is empty because no candidate is installed. Names have to match exactly, including case.
    auto installed = juce::Font::findAllTypefaceNames();
    installed.removeDuplicates (false);

    juce::String chosen;

    for (const auto& candidate : candidates)
    {
        if (installed.contains (candidate, false))
        {
            chosen = candidate;
            break;
        }
    }

    fallbackFamilies.emplace (family, chosen);
    return chosen;
}

juce::Font AssetCache::font (const juce::String& family, float height, int weight, const juce::String& embeddedPrefix)
{
    auto& cache = getInstance();

    {
        const juce::ScopedLock sl (cache.lock);

        // An embedded face already has its weight, so only the height is set. The installed family
        // below is asked for its weight by style name instead.
        if (const auto face = cache.typefaceFor (family, weight))
            return juce::Font (face).withHeight (height);
    }

    juce::String fallback;
    {
        const juce::ScopedLock sl (cache.lock);
        fallback = cache.fallbackFamilyFor (family);
    }

    if (fallback.isNotEmpty())
        return juce::Font (fallback, styleFor (weight), height);

    if (embeddedPrefix.isNotEmpty())
    {
        const juce::ScopedLock sl (cache.lock);

        if (const auto face = cache.typefaceFor (embeddedPrefix, weight))
            return juce::Font (face).withHeight (height);
    }

    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
}

juce::Image AssetCache::radialGlow (int size, juce::Colour colour)
{
    const juce::ScopedLock sl (lock);

    // Never an empty or negative image, never more than 512 px.
    const auto s = juce::jlimit (1, 512, size);
    // The key uses the clamped size, so requests for 600 and 700 px share one 512 px image. The
    // colour's alpha is part of the key.
    const auto key = juce::String (s) + "_" + juce::String::toHexString (colour.getARGB());

    if (const auto found = glows.find (key); found != glows.end())
        return found->second;

    juce::Image glow (juce::Image::ARGB, s, s, true);
    {
        juce::Graphics g (glow);
        const auto half = (float) s * 0.5f;
        // The second point lies on the top edge, so the radius is half the size. For 100 px the
        // stop at 0.45 sits 22.5 px from the centre, with 42% of the colour's opacity.
        juce::ColourGradient gradient (colour, half, half, colour.withAlpha ((juce::uint8) 0), half, 0.0f, true);
        gradient.addColour (0.45, colour.withMultipliedAlpha (0.42f));
        gradient.addColour (0.75, colour.withMultipliedAlpha (0.12f));
        g.setGradientFill (gradient);
        g.fillEllipse (0.0f, 0.0f, (float) s, (float) s);
    }

    return glows.emplace (key, glow).first->second;
}

juce::Image AssetCache::panelShadow (int width, int height, float cornerRadius)
{
    const juce::ScopedLock sl (lock);

    const auto w = juce::jmax (1, width), h = juce::jmax (1, height);
    // The radius counts to one decimal: 8.02 and 8.04 share the image drawn for whichever came
    // first.
    const auto key = juce::String (w) + "x" + juce::String (h) + "r" + juce::String (cornerRadius, 1);

    if (const auto found = panelShadows.find (key); found != panelShadows.end())
        return found->second;

    struct Layer { float offset, blur, spread, opacity; int steps; };
    constexpr Layer layers[] { { 24.0f, 64.0f, -20.0f, 0.55f, 22 },
                               { 8.0f, 24.0f, -10.0f, 0.62f, 8 },
                               { 2.0f, 4.0f, 0.0f, 0.66f, 3 } };
    constexpr float margin = 72.0f;

    juce::Image shadow (juce::Image::ARGB, w + 144, h + 144, true);
    {
        juce::Graphics g (shadow);

        for (const auto& layer : layers)
        {
            // Goes from the largest rectangle to the smallest, so the overlapping fills add up to
            // a shadow that darkens inwards. In the first layer, step 11 of 22 has t = 0.5, s = 32
            // * 0.5 - 20 = -4 and alpha = 0.5 * 0.55 / 22 * 2.4 = 0.03, which rounds to 8 of 255.
            for (int i = layer.steps; i >= 1; --i)
            {
                const auto t = (float) i / (float) layer.steps;
                const auto alpha = (1.0f - t) * layer.opacity / (float) layer.steps * 2.4f;
                const auto alpha8 = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f);
                const auto s = t * layer.blur * 0.5f + layer.spread;
                const juce::Rectangle<float> area (margin - s, margin + layer.offset - s, (float) w + 2.0f * s, (float) h + 2.0f * s);

                // A small panel shrinks the inner steps to nothing: they leave no mark.
                if (alpha8 == 0 || area.isEmpty())
                    continue;

                g.setColour (juce::Colours::black.withAlpha ((juce::uint8) alpha8));
                g.fillRoundedRectangle (area, juce::jmax (cornerRadius + s, 0.0f));
            }
        }
    }

    return panelShadows.emplace (key, shadow).first->second;
}

// The lock stays held while make runs. It is re-entrant, so make may call back into this cache on
// the same thread, but it mustn't wait for another thread that needs the cache.
juce::Image AssetCache::kept (const juce::String& key, const std::function<juce::Image()>& make, bool lingers)
{
    const juce::ScopedLock sl (lock);
    const auto now = juce::Time::getMillisecondCounter();
    auto found = keptImages.find (key);

    if (found == keptImages.end() || ! found->second.image.isValid())
    {
        // Something new is made: a look through what is kept costs nothing beside it, and
        // whatever nobody holds goes, before a run of new sizes can pile up.
        releaseUnheld (now);

        // Made before its entry exists: making it may ask for other kept images (a kept run of
        // layers draws kept frames), and their look through the map must find no half-made one.
        auto made = make();
        auto& entry = keptImages[key];

        // A nested request may have stored this key while make ran; a valid image already there is
        // kept and the new one dropped.
        if (! entry.image.isValid())
            entry.image = std::move (made);

        // Looked up again because releaseUnheld may have erased the entry the old iterator pointed
        // to.
        found = keptImages.find (key);
    }

    // Set on hits too, so the grace period counts from the last request and not from the moment
    // the last holder let go. Once a caller asks for lingering, the entry keeps it.
    found->second.lastAsked = now;
    found->second.lingers = found->second.lingers || lingers;
    return found->second.image;
}

// Runs only when kept has to make an image, so an unheld one can outlast its grace until then.
void AssetCache::releaseUnheld (juce::uint32 now)
{
    for (auto it = keptImages.begin(); it != keptImages.end();)
    {
        // Only the map holds it (or it holds nothing).
        const auto unheld = it->second.image.getReferenceCount() <= 1;
        // Unsigned subtraction stays right when the millisecond counter wraps: asked 1000 ms
        // before the wrap and checked 100 ms after it, the difference is 1100.
        const auto graceOver = ! it->second.lingers || now - it->second.lastAsked >= keptGraceMilliseconds;

        if (unheld && graceOver)
            it = keptImages.erase (it);
        else
            ++it;
    }
}

void AssetCache::clearCaches()
{
    // Decodes still running are waited for outside the lock, which they never take.
    std::map<juce::String, std::shared_future<juce::Image>> running;

    {
        const juce::ScopedLock sl (lock);
        running.swap (decoding);
    }

    for (auto& [name, result] : running)
        result.wait();

    const juce::ScopedLock sl (lock);
    // Images are reference counted, so a caller still holding one keeps its pixels; only the maps
    // let go.
    images.clear();
    parsedJson.clear();
    panelShadows.clear();
    glows.clear();
    keptImages.clear();
}

} // namespace brulator::ui
