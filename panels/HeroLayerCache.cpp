#include "panels/HeroLayerCache.h"

#include "dsp/ApproximatelyEqual.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace brulator::ui
{

bool HeroLayerCache::Key::matches (const Key& other) const
{
    return approximatelyEqual (intensity, other.intensity) && width == other.width && height == other.height
        && text == other.text;
}

juce::String HeroLayerCache::Key::toString() const
{
    // The intensity's bits: kept pixels are shared only where they are exactly the same.
    std::uint32_t bits = 0;
    std::memcpy (&bits, &intensity, sizeof (bits));
    return juce::String::toHexString ((juce::int64) bits) + "/" + juce::String (width) + "x" + juce::String (height) + "/" + text;
}

const juce::String& HeroLayerCache::idOf (const char* name, const Key& key) const
{
    // The intensity bit for bit, as its text in the id tells any two values apart.
    const auto sameIntensity = std::memcmp (&key.intensity, &madeKey.intensity, sizeof (float)) == 0;

    if (madeId.isEmpty() || madeName != name || ! sameIntensity || key.width != madeKey.width || key.height != madeKey.height
        || key.text != madeKey.text)
    {
        madeId = juce::String (name) + "/" + key.toString();
        madeName = name;
        madeKey = key;
    }

    return madeId;
}

juce::Rectangle<int> HeroLayerCache::aligned (juce::Rectangle<float> area)
{
    // Floor rather than a cast, so that negative edges also move outward: a left edge of -3
    // becomes -4, and a right edge of 9 becomes 12.
    const auto down = [] (float x) { return 4 * (int) std::floor (x / 4.0f); };
    const auto up = [] (float x) { return 4 * (int) std::ceil (x / 4.0f); };
    return juce::Rectangle<int>::leftTopRightBottom (down (area.getX()), down (area.getY()),
                                                     up (area.getRight()), up (area.getBottom()));
}

} // namespace brulator::ui
