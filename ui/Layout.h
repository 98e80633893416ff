/*
 * Fixes the place of the interface's parts as constant integer rectangles, written { x, y, width,
 * height }. The panel frames form three rows, starting at y 76, 460 and 596, with 16 pixels
 * between neighbours and 24 pixels free at the left, right and bottom of the canvas. The nested
 * namespaces place the items inside those frames. Nothing is computed from anything else, so
 * moving a frame means changing its items by hand as well.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Named rectangles of the 1200 x 748 logical canvas, by area. Every constant is in canvas
    coordinates, also those inside a panel: a panel subtracts its own frame's origin. An empty
    rectangle marks an element that is not drawn.
*/
namespace brulator::ui::layout
{

using Rect = juce::Rectangle<int>;

// The height of 58 leaves 7 pixels above and below the 44-pixel header items, which start at y 7.
inline const Rect header        { 0, 0, 1200, 58 };
// The four strips repeat panel frames number for number: spectrumStrip is panel::graph, shapeStrip
// is panel::pitchTime, lfoStrip is panel::modulation and footerBar is panel::output. Change both
// of a pair together.
inline const Rect spectrumStrip { 200, 596, 650, 128 };
inline const Rect shapeStrip    { 320, 460, 360, 120 };
inline const Rect lfoStrip      { 756, 76, 420, 368 };
inline const Rect footerBar     { 866, 596, 310, 128 };

/** The chassis panel frames. */
namespace panel
{
    // Widths and gaps of a row must add up to the same right edge: 24 + 280 + 16 = 320, 320 + 420
    // + 16 = 756, and 756 + 420 = 1176, which is 24 short of the canvas width.
    inline const Rect freqTarget  { 24, 76, 280, 368 };
    inline const Rect bruleEngine { 320, 76, 420, 368 };
    inline const Rect modulation  { 756, 76, 420, 368 };
    // Four frames share this row and still end at 1176: 992 + 184. A wider one has to take its
    // pixels from a neighbour.
    inline const Rect scatter     { 24, 460, 280, 120 };
    inline const Rect pitchTime   { 320, 460, 360, 120 };
    inline const Rect stereo      { 696, 460, 280, 120 };
    inline const Rect mix         { 992, 460, 184, 120 };
    inline const Rect lowCut      { 24, 596, 160, 128 };
    inline const Rect graph       { 200, 596, 650, 128 };
    inline const Rect output      { 866, 596, 310, 128 };
} // namespace panel

/** Header bar items. */
namespace head
{
    inline const Rect wordmark   { 16, 7, 176, 44 };
    inline const Rect simpleMode { 200, 7, 44, 44 };
    // The arrows touch the name field without a gap: 280 + 44 = 324 and 324 + 344 = 668. Resizing
    // one of the three moves the others.
    inline const Rect presetPrev { 280, 7, 44, 44 };
    inline const Rect presetName { 324, 7, 344, 44 };
    inline const Rect presetNext { 668, 7, 44, 44 };
    inline const Rect compareA   { 740, 7, 44, 44 };
    inline const Rect compareB   { 784, 7, 44, 44 };
    inline const Rect copy       { 832, 7, 64, 44 };
    inline const Rect roll       { 920, 7, 172, 44 };
    inline const Rect settings   { 1140, 7, 44, 44 };
} // namespace head

/** Main field: the frequency-target and engine panels, and mix. */
namespace main
{
    /** The two small labels at the ends of a control's range. */
    struct Endpoints
    {
        Rect left;
        Rect right;
        // Plain pointers that own nothing: the text has to outlive the struct, as the string
        // literals below do.
        const char* leftText;
        const char* rightText;
    };

    // Fits the gap between the header, which ends at y 58, and the first panel row at y 76; its
    // right edge, 1176, is that of the panels.
    inline const Rect updateNotice   { 876, 60, 300, 12 };
    inline const Rect frequencyLabel { 40, 112, 112, 12 };
    // Centred under its label: 40 + 112 / 2 and 46 + 100 / 2 are both 96. The focus pair does the
    // same around x 232.
    inline const Rect frequencyHit   { 46, 128, 100, 100 };
    inline const Rect focusLabel     { 176, 112, 112, 12 };
    inline const Rect focusHit       { 182, 128, 100, 100 };
    inline const Rect detectLabel    { 0, 0, 0, 0 };
    inline const Rect driveLabel     { 336, 108, 156, 12 };
    inline const Rect driveField     { 336, 122, 156, 36 };
    inline const Rect snapLabel      { 636, 108, 88, 12 };
    inline const Rect snapHit        { 664, 122, 60, 60 };
    // A square centred across the engine panel: 400 + 130 = 530 = 320 + 210.
    inline const Rect bruleTarget    { 400, 156, 260, 260 };
    inline const Rect deltaLabel     { 436, 420, 80, 14 };
    inline const Rect deltaButton    { 520, 414, 108, 30 };
    inline const Rect mixLabel       { 0, 0, 0, 0 };
    inline const Rect mixHit         { 1052, 494, 64, 64 };
    // Lies in the modulation panel's frame, 16 pixels in from its sides, and covers ground that
    // the lfo rectangles use too, so drawing both at once would overlap them.
    inline const Rect simpleAnalyser { 772, 108, 388, 320 };

    inline const Endpoints frequencyEnds { { 40, 232, 54, 12 }, { 98, 232, 54, 12 }, "20 Hz", "20 kHz" };
    inline const Endpoints focusEnds     { { 176, 232, 54, 12 }, { 234, 232, 54, 12 }, "WIDE", "NARROW" };
    inline const Endpoints snapEnds      { { 636, 184, 40, 12 }, { 684, 184, 40, 12 }, "0%", "100%" };
    // Each label stands 4 pixels clear of mixHit: 1008 + 40 = 1048 against 1052, and 1116 against
    // 1120.
    inline const Endpoints mixEnds       { { 1008, 518, 40, 14 }, { 1120, 518, 40, 14 }, "DRY", "WET" };
} // namespace main

/** Note detection controls in the frequency-target panel. */
namespace detect
{
    inline const Rect autoSnapLabel  { 40, 250, 248, 12 };
    inline const Rect autoSnapMode   { 40, 264, 248, 40 };
    inline const Rect keyLowLabel    { 40, 316, 80, 12 };
    // The three knobs of this row sit in 80-pixel columns that repeat every 84 pixels (40, 124,
    // 208). Each knob is 18 pixels in from its column's left edge, which centres its 44 pixels.
    inline const Rect keyLowKnob     { 58, 330, 44, 44 };
    inline const Rect keyLowReadout  { 40, 378, 80, 14 };
    inline const Rect keyHighLabel   { 124, 316, 80, 12 };
    inline const Rect keyHighKnob    { 142, 330, 44, 44 };
    inline const Rect keyHighReadout { 124, 378, 80, 14 };
    inline const Rect senseLabel     { 208, 316, 80, 12 };
    inline const Rect senseKnob      { 226, 330, 44, 44 };
    inline const Rect senseReadout   { 208, 378, 80, 14 };
    inline const Rect noteReadout    { 40, 396, 248, 44 };
} // namespace detect

/** Spectrum strip. */
namespace spectrum
{
    inline const Rect dbGutter     { 216, 624, 28, 70 };
    // Shares top and height with dbGutter, and x and width with frequencyRow; labels placed by the
    // same fraction line up with the plot only while these numbers agree.
    inline const Rect plot         { 244, 624, 590, 70 };
    inline const Rect frequencyRow { 244, 696, 590, 14 };
} // namespace spectrum

/** Low-cut panel. */
namespace lowcut
{
    // The three items fill the panel but for 8 pixels at each side: 44 + 60 + 40 = 144 = 160 - 16.
    inline const Rect knob       { 32, 640, 44, 44 };
    inline const Rect readout    { 76, 640, 60, 44 };
    inline const Rect rollToggle { 136, 640, 40, 44 };
} // namespace lowcut

/** Scatter panel. */
namespace scatter
{
    inline const Rect amountLabel   { 40, 494, 112, 12 };
    inline const Rect amountKnob    { 40, 508, 44, 44 };
    // The label above spans knob, gap and readout: 44 + 4 + 64 = 112.
    inline const Rect amountReadout { 88, 508, 64, 44 };
    inline const Rect enableLabel   { 164, 494, 44, 12 };
    inline const Rect enable        { 164, 508, 44, 44 };
    inline const Rect roll          { 216, 508, 72, 44 };
} // namespace scatter

/** Pitch and time strip, and the stereo panel. */
namespace shape
{
    inline const Rect pitchLabel       { 336, 494, 100, 12 };
    inline const Rect pitchKnob        { 336, 508, 44, 44 };
    inline const Rect pitchReadout     { 384, 508, 52, 44 };
    inline const Rect modeLabel        { 448, 494, 104, 12 };
    inline const Rect modeField        { 448, 510, 104, 40 };
    inline const Rect blendLabel       { 564, 494, 100, 12 };
    inline const Rect blendKnob        { 564, 508, 44, 44 };
    inline const Rect blendReadout     { 612, 508, 52, 44 };
    // From here on the rectangles lie in panel::stereo, not panel::pitchTime, so a different
    // origin is subtracted: widthKnob becomes (712 - 696, 508 - 460) = (16, 48).
    inline const Rect widthLabel       { 712, 494, 116, 12 };
    inline const Rect widthKnob        { 712, 508, 44, 44 };
    inline const Rect widthReadout     { 760, 508, 68, 44 };
    inline const Rect bassLabel        { 840, 494, 120, 12 };
    inline const Rect bassKnob         { 840, 508, 44, 44 };
    inline const Rect bassReadout      { 888, 508, 72, 44 };
    inline const Rect correlationLabel { 712, 550, 248, 10 };
    inline const Rect correlationMeter { 712, 560, 248, 8 };
    inline const Rect correlationScale { 712, 570, 248, 8 };
} // namespace shape

/** Modulation panel. */
namespace lfo
{
    inline const Rect badge             { 772, 184, 388, 90 };
    inline const Rect rateLabel         { 772, 110, 94, 12 };
    inline const Rect rateKnob          { 772, 124, 44, 44 };
    inline const Rect rateField         { 816, 124, 50, 44 };
    inline const Rect divisionLabel     { 872, 110, 94, 12 };
    inline const Rect divisionKnob      { 872, 124, 44, 44 };
    inline const Rect divisionField     { 916, 124, 50, 44 };
    inline const Rect shapeLabel        { 972, 110, 116, 12 };
    inline const Rect shape             { 972, 124, 116, 40 };
    inline const Rect retrigLabel       { 1092, 110, 76, 12 };
    inline const Rect retrigger         { 1100, 124, 60, 40 };
    inline const Rect destinationsLabel { 772, 282, 388, 12 };
} // namespace lfo

/** Output panel. */
namespace footer
{
    inline const Rect autoGainLabel      { 882, 630, 76, 16 };
    // Label, switch and correction differ in height but share the centre line y 638: 630 + 8 and
    // 616 + 22.
    inline const Rect autoGainSwitch     { 958, 616, 44, 44 };
    inline const Rect autoGainCorrection { 1004, 616, 62, 44 };
    inline const Rect outputLabel        { 1068, 626, 92, 12 };
    inline const Rect outputKnob         { 1064, 640, 44, 44 };
    inline const Rect outputReadout      { 1108, 640, 52, 44 };
    inline const Rect grLabel            { 882, 688, 96, 12 };
    inline const Rect grLamps            { 982, 688, 178, 10 };
    // Has the same x and width as grLamps, so a mark and a lamp at the same fraction of the width
    // stand one above the other.
    inline const Rect grScale            { 982, 702, 178, 11 };
} // namespace footer

/** Settings overlay. */
namespace settings
{
    // Centred on the canvas: (1200 - 400) / 2 = 400 and (748 - 240) / 2 = 254. Its contents keep
    // 24 pixels from the left and right sides.
    inline const Rect card           { 400, 254, 400, 240 };
    inline const Rect qualityLabel   { 424, 322, 352, 12 };
    inline const Rect qualityControl { 424, 338, 352, 44 };
    inline const Rect closeButton    { 656, 410, 120, 44 };
} // namespace settings

} // namespace brulator::ui::layout
