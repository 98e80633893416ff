/*
 * Paints four animated effect sheets, each frame a pure function of a phase from 0 up to but not
 * including 1. The loop helper makes the grid, scales the 320 unit drawing to the cell size and
 * hands each frame's phase to the chosen painter. Nothing carries over between frames; variety
 * comes from fixed offsets per flame, glint or puff. Wherever phase feeds a sine or an angle
 * directly, its multiplier must be a whole number of turns, or the loop will jump at its end.
 */
#include "Art.h"

namespace art
{

// Looping effect sheets for the hero dial, each in 320 px cells centred on the dial: flame and
// shimmer hold 4 x 4 frames, ghost and smoke 6 x 4. Every value moves with whole turns of the
// loop phase, so the last frame runs back into the first.
namespace
{
    constexpr float cellSize = 320.0f;
    constexpr float twoPi = 2.0f * pi;

    template <typename Paint>
    juce::Image loop (int columns, int rows, int cell, Paint&& paint)
    {
        const auto frames = columns * rows;
        const auto scale = (float) cell / cellSize;

        auto sheet = makeSheet (columns, rows, cell, [&] (juce::Graphics& g, int frame)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            // Divides by the frame count, not by one less, because phase 1 would repeat frame 0.
            // In a 16 frame sheet the last phase is 15 / 16 = 0.9375, and the next step wraps to
            // the start.
            paint (g, (float) frame / (float) frames);
        });

        tidyForCompression (sheet, 3, 4);
        return sheet;
    }

    juce::Path flameTongue (float baseX, float baseY, float halfWidth, float height, float lean)
    {
        juce::Path p;
        p.startNewSubPath (baseX - halfWidth, baseY);
        p.cubicTo (baseX - halfWidth, baseY - 0.45f * height,
                   baseX - 0.2f * halfWidth + 0.3f * lean, baseY - 0.72f * height,
                   baseX + lean, baseY - height);
        p.cubicTo (baseX + 0.25f * halfWidth + 0.3f * lean, baseY - 0.62f * height,
                   baseX + halfWidth, baseY - 0.42f * height,
                   baseX + halfWidth, baseY);
        // Closes the base with a shallow downward curve instead of a straight edge; the handle
        // lies 0.3 of the half width below, so the curve itself sags by half that.
        p.quadraticTo (baseX, baseY + 0.3f * halfWidth, baseX - halfWidth, baseY);
        p.closeSubPath();
        return p;
    }

    void paintFlame (juce::Graphics& g, float phase)
    {
        const float baseY = 262.0f;

        juce::ColourGradient glow (juce::Colour (0xffff6d24).withAlpha (0.3f), 160.0f, baseY - 40.0f,
                                   juce::Colour (0xffff6d24).withAlpha (0.0f), 160.0f, baseY - 150.0f, true);
        g.setGradientFill (glow);
        // Centre and radius match the gradient, 110 units round (160, 222), so the glow has faded
        // out at the ellipse's edge.
        g.fillEllipse (50.0f, baseY - 150.0f, 220.0f, 220.0f);

        for (int layer = 0; layer < 2; ++layer)
        {
            const auto core = layer == 1;

            for (int i = 0; i < 7; ++i)
            {
                // The fractional offset puts neighbouring flames at different points of the loop.
                // It is added to the phase, not multiplied with it, so it can't spoil the wrap.
                const auto offset = (float) i * 0.61f + (core ? 0.3f : 0.0f);
                const auto x = 160.0f + ((float) i - 3.0f) * (core ? 14.0f : 22.0f);
                const auto centre = 1.0f - std::abs ((float) i - 3.0f) / 4.0f;
                const auto rise = 0.5f + 0.5f * std::sin (twoPi * (phase + offset));
                // Flames are tallest in the middle and breathe by 28 %. The outer layer's middle
                // flame moves between 108 and 150, its end flames between about 72 and 99.
                const auto height = (core ? 96.0f : 150.0f) * (0.55f + 0.45f * centre) * (0.72f + 0.28f * rise);
                const auto lean = 12.0f * std::sin (twoPi * (2.0f * phase + offset * 1.7f)) + ((float) i - 3.0f) * 3.0f;
                const auto width = (core ? 10.0f : 17.0f) * (0.8f + 0.2f * centre);

                const auto inner = core ? juce::Colour (0xffffe6a8) : juce::Colour (0xffff6d24);
                const auto outer = core ? juce::Colour (0xffffc052) : juce::Colour (0xffc42b12);
                // The gradient ends at the leaning tip with zero alpha, so each flame dissolves
                // before its outline would show as a hard point.
                juce::ColourGradient fill (inner.withAlpha (core ? 0.9f : 0.78f), x, baseY,
                                           outer.withAlpha (0.0f), x + lean, baseY - height, false);
                fill.addColour (0.5, mix (inner, outer, 0.5f).withAlpha (core ? 0.62f : 0.5f));
                g.setGradientFill (fill);
                g.fillPath (flameTongue (x, baseY, width, height, lean));
            }
        }
    }

    void paintShimmer (juce::Graphics& g, float phase)
    {
        const juce::Point<float> centre (160.0f, 160.0f);

        // A sheen that sweeps once around the ring per loop.
        juce::Path sweep;
        const auto start = twoPi * phase;
        sweep.addCentredArc (centre.x, centre.y, 124.0f, 124.0f, 0.0f, start, start + 1.1f, true);
        // juce measures arc angles clockwise from twelve o'clock, hence sine for x and minus
        // cosine for y. Both ends of the sheen are transparent, which hides the round caps, and
        // its peak lies at 60 %, nearer the leading end.
        const auto a = centre + juce::Point<float> (std::sin (start), -std::cos (start)) * 124.0f;
        const auto b = centre + juce::Point<float> (std::sin (start + 1.1f), -std::cos (start + 1.1f)) * 124.0f;
        juce::ColourGradient sheen (juce::Colour (0xfff6e5ca).withAlpha (0.0f), a.x, a.y,
                                    juce::Colour (0xfff6e5ca).withAlpha (0.0f), b.x, b.y, false);
        sheen.addColour (0.6, juce::Colour (0xfff6e5ca).withAlpha (0.32f));
        g.setGradientFill (sheen);
        g.strokePath (sweep, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // Glints that twinkle in turn around the ring.
        for (int i = 0; i < 12; ++i)
        {
            const auto angle = twoPi * (float) i / 12.0f + 0.13f * std::sin ((float) i * 2.3f);
            // Clipping at zero keeps a glint dark for half the loop, and the cube narrows the rest
            // to a short flash. The 0.37 turn between neighbours scatters the flashes round the
            // ring.
            const auto twinkle = std::pow (juce::jmax (0.0f, std::sin (twoPi * (phase + (float) i * 0.37f))), 3.0f);

            if (twinkle < 0.02f)
                continue;

            const auto radius = 124.0f + 6.0f * std::sin ((float) i * 1.7f);
            const auto p = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
            const auto size = 6.0f + 14.0f * twinkle;
            const auto colour = mix (juce::Colour (0xffffc052), juce::Colours::white, twinkle);

            juce::ColourGradient halo (colour.withAlpha (0.45f * twinkle), p.x, p.y, colour.withAlpha (0.0f), p.x + size, p.y, true);
            g.setGradientFill (halo);
            g.fillEllipse (p.x - size, p.y - size, size * 2.0f, size * 2.0f);

            juce::Path star;
            star.startNewSubPath (p.x, p.y - size);
            // With the centre as handle, each side bends inwards and makes a thin spike. The copy
            // added below is turned a quarter and shrunk to 70 %, so a star of size 20 has upright
            // arms of 20 and level arms of 14.
            star.quadraticTo (p.x, p.y, p.x + size * 0.22f, p.y);
            star.quadraticTo (p.x, p.y, p.x, p.y + size);
            star.quadraticTo (p.x, p.y, p.x - size * 0.22f, p.y);
            star.closeSubPath();
            const auto across = star;
            star.addPath (across, juce::AffineTransform::rotation (pi * 0.5f, p.x, p.y).scaled (0.7f, 0.7f, p.x, p.y));
            g.setColour (colour.withAlpha (0.95f * twinkle));
            g.fillPath (star);
        }
    }

    void paintGhost (juce::Graphics& g, float phase)
    {
        const juce::Point<float> centre (160.0f, 160.0f);
        const juce::Colour pale (0xffeaddc9);

        // Two after-images chase each other round the dial, each trailing a fading wake.
        for (int comet = 0; comet < 2; ++comet)
        {
            const auto head = twoPi * (phase + 0.5f * (float) comet);
            // The radius swings twice per loop between 106 and 118, with the second comet half a
            // swing behind, so one is outermost while the other is innermost.
            const auto radius = 112.0f + 6.0f * std::sin (twoPi * phase * 2.0f + (float) comet * pi);
            constexpr int segments = 28;

            for (int s = 0; s < segments; ++s)
            {
                const auto t0 = (float) s / segments, t1 = (float) (s + 1) / segments;
                const auto fade = 1.0f - t0;
                juce::Path piece;
                // Segment 0 starts at the head and the last ends 2.1 radians behind it, short of
                // the other comet half a turn away. Butt caps keep neighbouring pieces from
                // overlapping, which would show as brighter joints in these translucent strokes.
                piece.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, head - 2.1f * t1, head - 2.1f * t0, true);
                g.setColour (pale.withAlpha (0.1f * fade * fade));
                g.strokePath (piece, juce::PathStrokeType (6.0f + 16.0f * fade, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
                g.setColour (pale.withAlpha (0.3f * fade * fade));
                g.strokePath (piece, juce::PathStrokeType (1.5f + 5.0f * fade, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            }

            const auto tip = centre + juce::Point<float> (std::sin (head), -std::cos (head)) * radius;
            juce::ColourGradient glow (pale.withAlpha (0.42f), tip.x, tip.y, pale.withAlpha (0.0f), tip.x + 18.0f, tip.y, true);
            g.setGradientFill (glow);
            g.fillEllipse (tip.x - 18.0f, tip.y - 18.0f, 36.0f, 36.0f);
        }
    }

    void paintSmoke (juce::Graphics& g, float phase)
    {
        const juce::Colour smoke (0xff8e8477);
        // The generator is seeded afresh in every frame, so each puff gets the same random values
        // throughout the loop. Drawing the values in another order or number would change the
        // shape of the smoke.
        juce::Random random (0x736d6f6b);

        for (int puff = 0; puff < 6; ++puff)
        {
            const auto seedX = random.nextFloat(), seedSize = random.nextFloat();
            // The puffs are a sixth of a loop apart, four frames in a 24 frame sheet, and each
            // rises once per loop.
            const auto q = std::fmod (phase + (float) puff / 6.0f, 1.0f);
            const auto x = 160.0f + 26.0f * std::sin (twoPi * (q + seedX)) + 34.0f * (seedX - 0.5f) * q;
            const auto y = 270.0f - 190.0f * q;
            const auto r = (14.0f + 36.0f * q) * (0.85f + 0.3f * seedSize);
            // Alpha is zero at q = 0 and fades to zero towards q = 1, which hides the jump from
            // the top at y = 80 back to 270 and the reset of the sideways drift. Halfway up it is
            // 0.3 * 1 * 0.5 = 0.15 per blob.
            const auto alpha = 0.3f * std::pow (std::sin (pi * q), 1.6f) * (1.0f - q);

            for (int blob = 0; blob < 3; ++blob)
            {
                // The step of 2.1 radians is about a third of a turn, so the three blobs surround
                // the puff's centre, and seedX turns each group differently.
                const auto bx = x + r * 0.45f * std::sin ((float) blob * 2.1f + seedX * 6.0f);
                const auto by = y + r * 0.3f * std::cos ((float) blob * 2.1f + seedX * 6.0f);
                const auto br = r * (0.62f + 0.12f * (float) blob);
                juce::ColourGradient fill (smoke.withAlpha (alpha), bx, by, smoke.withAlpha (0.0f), bx + br, by, true);
                g.setGradientFill (fill);
                g.fillEllipse (bx - br, by - br, br * 2.0f, br * 2.0f);
            }
        }
    }
} // namespace

// The grid sets the number of frames and so the phase step. Another grid would still loop, but
// whoever plays the sheet must use the same columns and rows.
juce::Image paintFlameSheet (int cell)   { return loop (4, 4, cell, paintFlame); }
juce::Image paintShimmerSheet (int cell) { return loop (4, 4, cell, paintShimmer); }
juce::Image paintGhostSheet (int cell)   { return loop (6, 4, cell, paintGhost); }
juce::Image paintSmokeSheet (int cell)   { return loop (6, 4, cell, paintSmoke); }

} // namespace art
