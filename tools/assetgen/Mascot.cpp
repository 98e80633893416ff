/*
 * Draws a 24 frame character sheet in which one number, heat, from 0 to 1, drives every colour,
 * size and threshold. paintMascotSheet turns the frame number into heat, and paintGallix calls the
 * part painters from back to front, so later parts hide the loose ends of earlier ones. The parts
 * share no state beyond the Graphics, and each sets its own colour or fill before drawing.
 * Features come in through smoothstep ranges of heat; one frame is a step of about 0.043, so a
 * narrower range shows up as a jump.
 */
#include "Art.h"

namespace art
{

// Gallix, the hero dial's mascot: a round little rooster of glazed ceramic that heats up with the
// macro. Frame 0 is cool and content, frame 23 is glowing and shouting under a crest of fire.
// Everything is drawn in a 256 px cell; the figure stands on the dial's shadow line (y = 172).
namespace
{
    const juce::Colour ink (0xff20140c);

    // Gives cold at 0, warm at exactly 0.5 and hot at 1. For example t = 0.25 is halfway from cold
    // to warm, and t = 0.75 halfway from warm to hot.
    juce::Colour ramp (float t, juce::Colour cold, juce::Colour warm, juce::Colour hot)
    {
        return t < 0.5f ? mix (cold, warm, t * 2.0f) : mix (warm, hot, (t - 0.5f) * 2.0f);
    }

    // The stroke is centred on the edge and drawn after the fill, so half of its width lies
    // outside the shape: an outline of 3.8 adds 1.9 all round. It leaves the ink as the current
    // colour, so callers must set their own before drawing on.
    void fillAndOutline (juce::Graphics& g, const juce::Path& p, const juce::FillType& fill, float outline)
    {
        g.setFillType (fill);
        g.fillPath (p);
        g.setColour (ink);
        g.strokePath (p, juce::PathStrokeType (outline, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // A lobe that turns into a flame tongue as pointiness goes from 0 to 1.
    juce::Path tongue (float baseX, float baseY, float halfWidth, float height, float lean, float pointiness)
    {
        const auto p = clamp01 (pointiness);
        // Blends each control point between its round and its sharp position. When round, the
        // upper handles are level with the top and make a dome; when sharp, they drop to 0.72 and
        // 0.62 of the height and the sides meet in a point. The lean is weighted by pointiness
        // too, so a fully round lobe stands upright whatever lean is passed.
        auto at = [p] (float round, float sharp) { return round + (sharp - round) * p; };
        const auto w = halfWidth, h = height, tipX = baseX + lean * p;

        juce::Path path;
        path.startNewSubPath (baseX - w, baseY);
        path.cubicTo (baseX - w, baseY - at (0.55f, 0.45f) * h,
                      at (baseX - 0.55f * w, baseX - 0.2f * w + 0.3f * lean), baseY - at (1.0f, 0.72f) * h,
                      tipX, baseY - h);
        path.cubicTo (at (baseX + 0.55f * w, baseX + 0.25f * w + 0.3f * lean), baseY - at (1.0f, 0.62f) * h,
                      baseX + w, baseY - at (0.55f, 0.42f) * h,
                      baseX + w, baseY);
        path.closeSubPath();
        return path;
    }

    juce::ColourGradient flameFill (float baseY, float tipY, juce::Colour base, juce::Colour tip)
    {
        // Only the y values matter, as both ends share the same x and the gradient runs straight
        // up. The middle stop holds the base colour back a little: 55 % of the way up, only 45 %
        // of the tip colour is mixed in.
        juce::ColourGradient gradient (base, 0.0f, baseY, tip, 0.0f, tipY, false);
        gradient.addColour (0.55, mix (base, tip, 0.45f));
        return gradient;
    }

    juce::Path bodyShape (float swell)
    {
        // The swell widens the body but leaves its top at 66 and its bottom at 165, so the crest
        // and legs stay attached. paintBody passes at most 0.03, which takes the half width from
        // 50 to 51.5.
        const auto w = 50.0f * (1.0f + swell);
        juce::Path p;
        p.startNewSubPath (128.0f, 66.0f);
        p.cubicTo (128.0f + 0.6f * w, 66.0f, 128.0f + w, 92.0f, 128.0f + w, 122.0f);
        p.cubicTo (128.0f + w, 150.0f, 128.0f + 0.56f * w, 165.0f, 128.0f, 165.0f);
        p.cubicTo (128.0f - 0.56f * w, 165.0f, 128.0f - w, 150.0f, 128.0f - w, 122.0f);
        p.cubicTo (128.0f - w, 92.0f, 128.0f - 0.6f * w, 66.0f, 128.0f, 66.0f);
        p.closeSubPath();
        return p;
    }

    void paintAura (juce::Graphics& g, float heat)
    {
        const auto amount = smoothstep (0.68f, 1.0f, heat);

        // Leaving here matters because a tongue of no height would still get its 3 unit outline.
        // The aura starts above heat 0.68, so it is first seen in frame 16 (0.696).
        if (amount <= 0.0f)
            return;

        struct Tongue { float x, y, w, h, lean; };
        const Tongue tongues[] { { 86, 108, 13, 44, -16 }, { 170, 108, 13, 44, 16 },
                                 { 98, 90, 11, 40, -9 },   { 158, 90, 11, 40, 9 } };

        for (const auto& t : tongues)
        {
            // Height grows from nothing while width starts at half, so new flames are squat before
            // they shoot up. At amount 0.5 the outer pair is 22 high with a half width of 9.75.
            const auto h = t.h * amount;
            const auto p = tongue (t.x, t.y, t.w * (0.5f + 0.5f * amount), h, t.lean, 1.0f);
            fillAndOutline (g, p, flameFill (t.y, t.y - h, juce::Colour (0xffd2401c), juce::Colour (0xffffd27a)), 3.0f);
        }
    }

    void paintLegs (juce::Graphics& g, float heat)
    {
        const auto leg = ramp (heat, juce::Colour (0xffc98a3a), juce::Colour (0xffe8843a), juce::Colour (0xffff9a3d));

        for (const auto side : { -1.0f, 1.0f })
        {
            const auto x = 128.0f + side * 15.0f;
            juce::Path p;
            // The leg starts at 158, above the body's lower edge at 165, and the body painted
            // later hides that end.
            p.startNewSubPath (x, 158.0f);
            p.lineTo (x + side * 1.5f, 173.0f);
            p.startNewSubPath (x + side * 1.5f - 8.0f, 176.0f);
            p.lineTo (x + side * 1.5f, 173.0f);
            p.lineTo (x + side * 1.5f + 8.0f, 176.0f);
            p.startNewSubPath (x + side * 1.5f, 173.0f);
            p.lineTo (x + side * 1.5f + side * 1.0f, 178.0f);

            const juce::PathStrokeType thick (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            const juce::PathStrokeType thin (4.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            g.setColour (ink);
            // The same path is stroked wide in ink and then narrow in colour, which leaves an
            // outline of (9.0 - 4.6) / 2 = 2.2 on each side. Leg and toes share one path so that
            // the ink of one toe can't cover the colour of another.
            g.strokePath (p, thick);
            g.setColour (leg);
            g.strokePath (p, thin);
        }
    }

    void paintWings (juce::Graphics& g, float heat, juce::Colour base, juce::Colour shade)
    {
        // The wings lift as it heats: calm at its sides, flapping in alarm when hot.
        const auto lift = 0.95f * std::pow (heat, 1.4f);

        for (const auto side : { -1.0f, 1.0f })
        {
            juce::Path wing;
            // The wing is drawn around its shoulder at the origin, which makes the rotation below
            // a swing about the shoulder.
            wing.startNewSubPath (0.0f, -12.0f);
            wing.cubicTo (-18.0f, -10.0f, -30.0f, 8.0f, -25.0f, 30.0f);
            wing.cubicTo (-19.0f, 27.0f, -14.0f, 24.0f, -11.0f, 19.0f);
            wing.cubicTo (-9.0f, 24.0f, -6.0f, 25.0f, -3.0f, 24.0f);
            wing.cubicTo (0.0f, 14.0f, 6.0f, 6.0f, 8.0f, 0.0f);
            wing.closeSubPath();

            // The order matters: rotate, then mirror, then move. Mirroring after the rotation
            // makes both wings rise by the same angle. At full heat the turn is 0.95 radians,
            // which carries the wing tip from 30 units below the shoulder to about 3 above it.
            const auto transform = juce::AffineTransform::rotation (lift)
                                       .scaled (side < 0.0f ? 1.0f : -1.0f, 1.0f)
                                       .translated (128.0f + side * 44.0f, 112.0f);
            wing.applyTransform (transform);

            // The bounds are taken after the transform, so both wings are light at the upper left
            // and dark at the lower right instead of mirroring the light.
            const auto bounds = wing.getBounds();
            juce::ColourGradient fill (base, bounds.getX(), bounds.getY(), shade, bounds.getRight(), bounds.getBottom(), false);
            fillAndOutline (g, wing, fill, 3.4f);
        }
    }

    void paintCrest (juce::Graphics& g, float heat)
    {
        const auto pointiness = smoothstep (0.18f, 0.78f, heat);
        const auto base = ramp (heat, juce::Colour (0xffc23a26), juce::Colour (0xffe04a22), juce::Colour (0xffe8521e));
        const auto tip = ramp (heat, juce::Colour (0xffe0644a), juce::Colour (0xffff9a3d), juce::Colour (0xffffd27a));

        struct Lobe { float x, w, calm, hot, outward; };
        // The middle lobe comes last so that it overlaps the two outer ones.
        const Lobe lobes[] { { 113, 10, 15, 54, -1 }, { 143, 10, 15, 54, 1 }, { 128, 12, 22, 74, 0 } };

        for (const auto& lobe : lobes)
        {
            // Each lobe's x shifts the phase, so the three don't sway together. The sway is
            // multiplied by heat below and vanishes in the cold frame.
            const auto sway = std::sin (heat * 9.0f + lobe.x * 0.05f);
            // The tall lobe grows from 22 to 74 above a base at 76, so its tip ends at y = 2 and
            // half its outline takes it to 0.4. A larger hot height would leave the top of the
            // cell.
            const auto h = lobe.calm + (lobe.hot - lobe.calm) * std::pow (heat, 1.2f);
            const auto lean = lobe.outward * 10.0f * heat + 4.0f * heat * sway;
            const auto baseY = 76.0f;

            fillAndOutline (g, tongue (lobe.x, baseY, lobe.w, h, lean, pointiness),
                            flameFill (baseY, baseY - h, base, tip), 3.2f);

            // A paler inner flame, 48 % as wide and 62 % as high as its lobe, fades in from heat
            // 0.32. It takes 60 % of the lean to stay inside the bending lobe.
            const auto core = smoothstep (0.32f, 0.8f, heat);
            if (core > 0.0f)
            {
                g.setColour (juce::Colour (0xffffe6a8).withAlpha (core));
                g.fillPath (tongue (lobe.x + lean * 0.1f, baseY, lobe.w * 0.48f, h * 0.62f, lean * 0.6f, pointiness));
            }
        }
    }

    void paintBody (juce::Graphics& g, float heat)
    {
        // These three colours are repeated in paintGallix for the wings; change both together or
        // wings and body drift apart.
        const auto base = ramp (heat, juce::Colour (0xffe9dac0), juce::Colour (0xfff2a35c), juce::Colour (0xffe4532b));
        const auto light = ramp (heat, juce::Colour (0xfffff8ea), juce::Colour (0xffffd6a0), juce::Colour (0xffffd27a));
        const auto shade = ramp (heat, juce::Colour (0xff9e8562), juce::Colour (0xffb65a2a), juce::Colour (0xff8e2412));

        const auto body = bodyShape (0.03f * heat);
        // The radial gradient is centred at the upper left of the body, so the light colour sits
        // there and the shade gathers towards the lower right.
        juce::ColourGradient fill (light, 104.0f, 84.0f, shade, 176.0f, 178.0f, true);
        fill.addColour (0.42, base);
        fillAndOutline (g, body, fill, 3.8f);

        // A belly that glows like a coal once it is hot.
        const auto bellyColour = ramp (heat, juce::Colour (0xfff8efdd), juce::Colour (0xffffd2a0), juce::Colour (0xffffc052));
        juce::ColourGradient belly (bellyColour, 128.0f, 142.0f, bellyColour.withAlpha (0.0f), 128.0f, 170.0f, true);
        g.setGradientFill (belly);
        g.fillEllipse (96.0f, 124.0f, 64.0f, 40.0f);

        // Glaze highlight.
        g.setColour (juce::Colours::white.withAlpha (0.55f - 0.25f * heat));
        g.fillEllipse (97.0f, 76.0f, 20.0f, 11.0f);

        const auto cracks = smoothstep (0.7f, 1.0f, heat);
        if (cracks > 0.0f)
        {
            juce::Path p;
            p.startNewSubPath (100.0f, 134.0f); p.lineTo (107.0f, 145.0f); p.lineTo (103.0f, 156.0f);
            p.startNewSubPath (107.0f, 145.0f); p.lineTo (116.0f, 150.0f);
            p.startNewSubPath (158.0f, 128.0f); p.lineTo (150.0f, 141.0f); p.lineTo (156.0f, 151.0f);
            p.startNewSubPath (150.0f, 141.0f); p.lineTo (141.0f, 144.0f);
            p.startNewSubPath (84.0f, 116.0f); p.lineTo (90.0f, 124.0f);

            // The cracks are stroked twice along one path, broad orange and then a thin pale line,
            // which reads as a hot core with a glow round it.
            g.setColour (juce::Colour (0xffff6d24).withAlpha (0.7f * cracks));
            g.strokePath (p, juce::PathStrokeType (4.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (juce::Colour (0xffffe08a).withAlpha (cracks));
            g.strokePath (p, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    void paintFace (juce::Graphics& g, float heat)
    {
        // Cheeks flush with heat.
        g.setColour (juce::Colour (0xffc42b12).withAlpha (0.12f + 0.5f * heat));
        g.fillEllipse (90.0f, 114.0f, 17.0f, 10.0f);
        g.fillEllipse (149.0f, 114.0f, 17.0f, 10.0f);

        const auto stroke = juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        for (const auto side : { -1.0f, 1.0f })
        {
            const auto ex = 128.0f + side * 18.0f, ey = 103.0f;

            // This limit equals the lower edge of the smoothstep below, so the eye starts at its
            // narrowest, 5.7 high against 7.9 wide in radius. Moving only one of them would make
            // the eye pop open. Frames 0 to 5 have closed lids, and the continue also skips pupils
            // and brows.
            if (heat < 0.22f)
            {
                // Content, eyes closed.
                juce::Path lid;
                lid.startNewSubPath (ex - 7.5f, ey + 2.0f);
                lid.quadraticTo (ex, ey - 7.0f, ex + 7.5f, ey + 2.0f);
                g.setColour (ink);
                g.strokePath (lid, stroke);
                continue;
            }

            const auto open = smoothstep (0.22f, 0.5f, heat);
            const auto rx = 7.0f + 4.0f * heat, ry = (5.0f + 6.0f * open) + 3.0f * heat;
            juce::Path eye;
            eye.addEllipse (ex - rx, ey - ry, rx * 2.0f, ry * 2.0f);
            fillAndOutline (g, eye, juce::FillType (juce::Colour (0xfffff8ec)), 3.0f);

            // The pupil shrinks while the eye grows, from about 5.2 at opening to 3.6 at full
            // heat, for a startled stare. It fits inside the eye even at the narrowest opening.
            // Both pupils sit 1.5 units towards the beak.
            const auto pupil = 5.6f - 2.0f * heat;
            const auto px = ex - side * 1.5f, py = ey + 0.5f;

            if (heat > 0.78f)
            {
                g.setColour (juce::Colour (0xffff8a3d));
                g.fillEllipse (px - pupil - 2.6f, py - pupil - 2.6f, (pupil + 2.6f) * 2.0f, (pupil + 2.6f) * 2.0f);
            }

            g.setColour (ink);
            g.fillEllipse (px - pupil, py - pupil, pupil * 2.0f, pupil * 2.0f);
            g.setColour (juce::Colours::white);
            // The glint's offset is not multiplied by side, so both eyes catch the light from the
            // same direction.
            g.fillEllipse (px - pupil * 0.2f - 2.0f, py - pupil * 0.55f - 1.2f, 3.0f, 3.0f);

            const auto angry = smoothstep (0.42f, 1.0f, heat);
            if (angry > 0.0f)
            {
                juce::Path brow;
                // The brow starts level and tilts with anger: at full heat its outer end has risen
                // by 2 units and its inner end dropped by 6, so it slopes down to the beak.
                brow.startNewSubPath (ex + side * 11.0f, ey - ry - 4.0f - 2.0f * angry);
                brow.lineTo (ex - side * 9.0f, ey - ry - 4.0f + 6.0f * angry);
                g.setColour (ink.withAlpha (angry));
                g.strokePath (brow, juce::PathStrokeType (4.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
        }

        // Beak: closed and small when calm, wide open and shouting at the top of the range.
        const auto shout = smoothstep (0.5f, 1.0f, heat);
        const juce::Colour beak (0xffffb340);

        if (shout > 0.0f)
        {
            juce::Path mouth;
            mouth.startNewSubPath (120.0f, 116.0f);
            mouth.lineTo (136.0f, 116.0f);
            mouth.lineTo (132.0f, 124.0f + 9.0f * shout);
            mouth.lineTo (124.0f, 124.0f + 9.0f * shout);
            mouth.closeSubPath();
            fillAndOutline (g, mouth, juce::FillType (juce::Colour (0xff5a1408)), 2.6f);

            juce::Path lower;
            lower.startNewSubPath (121.5f, 122.0f + 9.0f * shout);
            lower.lineTo (134.5f, 122.0f + 9.0f * shout);
            lower.lineTo (128.0f, 131.0f + 9.0f * shout);
            lower.closeSubPath();
            fillAndOutline (g, lower, juce::FillType (beak.darker (0.1f)), 2.8f);
        }

        juce::Path upper;
        upper.startNewSubPath (119.0f, 113.0f);
        upper.quadraticTo (128.0f, 108.0f, 137.0f, 113.0f);
        upper.lineTo (128.0f, 126.0f - 3.0f * shout);
        upper.closeSubPath();
        fillAndOutline (g, upper, juce::FillType (beak), 3.0f);
    }

    // The point is a full size above y, but the round end reaches only about 0.86 of a size below
    // it, so a drop of size 8 is nearly 15 units high.
    juce::Path drop (float x, float y, float size)
    {
        juce::Path p;
        p.startNewSubPath (x, y - size);
        p.cubicTo (x + size * 0.2f, y - size * 0.4f, x + size * 0.7f, y, x + size * 0.7f, y + size * 0.45f);
        p.cubicTo (x + size * 0.7f, y + size, x - size * 0.7f, y + size, x - size * 0.7f, y + size * 0.45f);
        p.cubicTo (x - size * 0.7f, y, x - size * 0.2f, y - size * 0.4f, x, y - size);
        p.closeSubPath();
        return p;
    }

    void paintSweatAndSteam (juce::Graphics& g, float heat)
    {
        // The product of a rising and a falling ramp: sweat is full from heat 0.42 to 0.8 and has
        // dried up by 0.92, while the steam below is already building from 0.56.
        const auto sweat = smoothstep (0.26f, 0.42f, heat) * (1.0f - smoothstep (0.8f, 0.92f, heat));
        const juce::Colour water (0xffbfe3ff);

        if (sweat > 0.0f)
        {
            fillAndOutline (g, drop (172.0f, 86.0f, 8.0f * sweat), juce::FillType (water), 2.6f);

            // By heat 0.5 the sweat factor is already 1, so the second drop appears at its full
            // size instead of growing.
            if (heat > 0.5f)
                fillAndOutline (g, drop (82.0f, 96.0f, 6.5f * sweat), juce::FillType (water), 2.4f);
        }

        const auto steam = smoothstep (0.56f, 0.9f, heat);
        if (steam > 0.0f)
        {
            for (const auto& puff : { juce::Point<float> (76.0f, 76.0f), juce::Point<float> (180.0f, 70.0f) })
            {
                juce::Path cloud;
                const auto r = 5.0f + 4.0f * steam;
                cloud.addEllipse (puff.x - r, puff.y - r, r * 2.0f, r * 2.0f);
                cloud.addEllipse (puff.x - r * 1.7f, puff.y - r * 0.2f, r * 1.5f, r * 1.5f);
                // Three overlapping ellipses in one path fill as a single shape, as juce paths use
                // non-zero winding by default.
                cloud.addEllipse (puff.x + r * 0.3f, puff.y - r * 1.2f, r * 1.4f, r * 1.4f);

                // Outline first: the fill then hides the seams between the puffs. Both go through
                // one layer so the puff fades in as a whole.
                g.beginTransparencyLayer (steam);
                g.setColour (ink);
                g.strokePath (cloud, juce::PathStrokeType (2.6f));
                g.setColour (juce::Colour (0xffece4d8));
                g.fillPath (cloud);
                g.endTransparencyLayer();
            }
        }
    }

    void paintGallix (juce::Graphics& g, float heat)
    {
        const auto base = ramp (heat, juce::Colour (0xffe9dac0), juce::Colour (0xfff2a35c), juce::Colour (0xffe4532b));
        const auto shade = ramp (heat, juce::Colour (0xffa88f6a), juce::Colour (0xffc0632f), juce::Colour (0xff9e2a14));

        // The order is the depth: the aura is behind everything, and legs, crest and wings come
        // before the body so that it covers where they join. The face, then sweat and steam, lie
        // on top.
        paintAura (g, heat);
        paintLegs (g, heat);
        paintCrest (g, heat);
        paintWings (g, heat, base.brighter (0.05f), shade);
        paintBody (g, heat);
        paintFace (g, heat);
        paintSweatAndSteam (g, heat);
    }
} // namespace

juce::Image paintMascotSheet (int cell)
{
    const auto scale = (float) cell / 256.0f;

    return makeSheet (6, 4, cell, [scale] (juce::Graphics& g, int frame)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        // Divides by 23, not 24, so that the last frame reaches heat 1 exactly. The divisor is the
        // 6 by 4 grid's frame count less one and must change with the grid.
        paintGallix (g, (float) frame / 23.0f);
    });
}

} // namespace art
