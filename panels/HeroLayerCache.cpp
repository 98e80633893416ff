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

juce::Rectangle<int> HeroLayerCache::aligned (juce::Rectangle<float> area)
{
    const auto down = [] (float x) { return 4 * (int) std::floor (x / 4.0f); };
    const auto up = [] (float x) { return 4 * (int) std::ceil (x / 4.0f); };
    return juce::Rectangle<int>::leftTopRightBottom (down (area.getX()), down (area.getY()),
                                                     up (area.getRight()), up (area.getBottom()));
}

} // namespace brulator::ui
