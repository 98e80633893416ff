#include "Art.h"

namespace art
{

// The hero dial's steel ring, drawn over the dial's plate. Radii are in the 276 px frame the dial
// draws the bezel into; the value arc runs in the dark channel just inside the ring, so the
// centre up to the inner lip stays clear. The ring's alpha doubles as the mask of the heat tint.
namespace
{
    constexpr float frame = 276.0f;
    constexpr float innerEdge = 94.5f, lipEnd = 98.0f, groove = 108.6f;
    constexpr float chamferStart = 118.4f, outerEdge = 121.6f, shadowEnd = 129.0f;

    float facing (float angle, float towards)
    {
        return std::cos (angle - towards);
    }

    float faceLuminance (float r, float angle, const PeriodicNoise& streaks, const PeriodicNoise& fineStreaks)
    {
        const auto turn = (angle + pi) / (2.0f * pi);
        const auto lit = facing (angle, lightAngle);
        const auto lobe = [] (float c) { return std::pow (juce::jmax (0.0f, c), 6.0f); };

        // Circular brushing catches the light in a bright band through the centre, along the
        // light's direction, and falls dark across it.
        auto l = 0.40f + 0.08f * lit;
        l += 0.44f * lobe (lit) + 0.3f * lobe (-lit);
        l -= 0.12f * std::pow (std::abs (std::sin (angle - lightAngle)), 4.0f);

        const auto across = (r - lipEnd) / (chamferStart - lipEnd);
        l += 0.05f * std::sin (pi * clamp01 (across)) - 0.03f;

        l += 0.09f * (streaks.at (turn * 24.0f, r * 1.1f) - 0.5f);
        l += 0.07f * (fineStreaks.at (turn * 48.0f, r * 3.4f) - 0.5f);

        // A turned groove splits the face into two machined bands.
        const auto g = r - groove;
        l -= 0.34f * std::exp (-g * g / 0.18f);
        l += 0.16f * (0.6f + 0.4f * lit) * std::exp (-(g - 0.9f) * (g - 0.9f) / 0.12f);
        return l;
    }

    float lipLuminance (float r, float angle)
    {
        const auto depth = (r - innerEdge) / (lipEnd - innerEdge);
        return 0.16f + 0.24f * facing (angle, lightAngle + pi) * 0.5f + 0.18f * depth + 0.08f;
    }

    float chamferLuminance (float r, float angle)
    {
        const auto across = (r - chamferStart) / (outerEdge - chamferStart);
        const auto lit = facing (angle, lightAngle);
        return 0.42f + 0.4f * lit * (1.0f - 0.5f * across) - 0.18f * across;
    }

    void engraveTicks (juce::Graphics& g, float scale)
    {
        const juce::Point<float> centre (frame * 0.5f, frame * 0.5f);

        for (int i = 0; i <= 20; ++i)
        {
            const auto major = i % 5 == 0;
            const auto angle = juce::degreesToRadians (-132.0f + 264.0f * (float) i / 20.0f);
            const juce::Point<float> dir (std::sin (angle), -std::cos (angle));
            const auto inner = centre + dir * 100.0f, outer = centre + dir * (major ? 106.4f : 103.6f);
            const auto width = major ? 1.1f : 0.8f;

            // Lit lower wall first, then the groove's shadow over it.
            const juce::Point<float> lift (0.55f, 0.55f);
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            g.drawLine ({ (inner + lift) * scale, (outer + lift) * scale }, width * scale);
            g.setColour (juce::Colours::black.withAlpha (0.62f));
            g.drawLine ({ inner * scale, outer * scale }, width * scale);
        }
    }
} // namespace

juce::Image paintBezel (int size)
{
    const auto scale = (float) size / frame;
    const auto pixel = 1.0f / scale;
    const PeriodicNoise streaks (24, 0x62657a31), fineStreaks (48, 0x62657a32);

    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const auto dx = ((float) x + 0.5f) * pixel - frame * 0.5f;
                const auto dy = ((float) y + 0.5f) * pixel - frame * 0.5f;
                const auto r = std::sqrt (dx * dx + dy * dy);

                if (r < innerEdge - pixel || r > shadowEnd + 4.0f)
                    continue;

                const auto angle = std::atan2 (dx, -dy);
                const auto coverage = smoothstep (innerEdge - pixel * 0.5f, innerEdge + pixel * 0.5f, r)
                                    * (1.0f - smoothstep (outerEdge - pixel * 0.5f, outerEdge + pixel * 0.5f, r));

                float l;
                if (r < lipEnd)           l = lipLuminance (r, angle);
                else if (r < chamferStart) l = faceLuminance (r, angle, streaks, fineStreaks);
                else                       l = chamferLuminance (r, angle);

                // Crisp edge lines: a dark seam at the lip and a light rim at the chamfer.
                l -= 0.25f * std::exp (-std::pow ((r - lipEnd) / 0.35f, 2.0f));
                l += 0.22f * (0.5f + 0.5f * facing (angle, lightAngle)) * std::exp (-std::pow ((r - chamferStart) / 0.4f, 2.0f));

                // Soft drop shadow, cast a little downwards, outside the ring only.
                const auto sy = dy - 2.2f;
                const auto shadowR = std::sqrt (dx * dx + sy * sy);
                const auto shadow = r > chamferStart ? 0.62f * (1.0f - smoothstep (outerEdge - 2.0f, shadowEnd, shadowR)) : 0.0f;

                const auto alpha = coverage + shadow * (1.0f - coverage);

                if (alpha < 1.0f / 255.0f)
                    continue;

                const auto metal = steel (l);
                const auto a = (juce::uint8) juce::roundToInt (alpha * 255.0f);
                const auto k = coverage / alpha;
                data.setPixelColour (x, y, juce::Colour ((juce::uint8) juce::roundToInt (metal.getRed() * k),
                                                         (juce::uint8) juce::roundToInt (metal.getGreen() * k),
                                                         (juce::uint8) juce::roundToInt (metal.getBlue() * k), a));
            }
        }
    }

    juce::Graphics g (image);
    engraveTicks (g, scale);
    return image;
}

} // namespace art
