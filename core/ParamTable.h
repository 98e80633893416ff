/*
 * Defines the plug-in's parameters as rows of a compile-time table and names those rows through an
 * enum whose values are the indices. ParameterManager walks the table to create the parameters and
 * cache their live values, and ParameterSnapshot copies one value per row in the same order. A
 * choice row holds a tag rather than its texts, which getChoices resolves. The enum and the table
 * must change together, and the static assertions compare the two by ID at no cost at run time.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace brulator::params
{

// Decides which ParamSpec columns count: Float uses min, max and skew, Int uses min and max, Bool
// and Choice use none of the three. makeParameter and ParameterManager::setUp both switch on it,
// so a new kind needs a case in each.
enum class ParamKind : int
{
    Float = 0,
    Bool = 1,
    Choice = 2,
    Int = 3
};

// Tags a Choice row with its list of texts; rows of the other kinds carry None. A value added here
// needs a case in getChoices, or it falls to the default there and yields no texts.
enum class ChoiceList : int
{
    None = 0,
    LfoRates = 1,
    LfoDivisions = 2,
    LfoShapes = 3,
    StretchModes = 4,
    Quality = 5,
    DrivePlacement = 6,
    AutoSnapModes = 7
};

// The table's rows by name, in table order. Code that addresses a parameter by its row uses
// these; the table below is checked against them row by row.
enum Row : int
{
    // The names below count up from here, so moving one shifts those after it: rowPitch is 1,
    // rowFreq is 4 and rowOversample is 36.
    rowBrule = 0,
    rowPitch,
    rowPitchMode,
    rowPitchBlend,
    rowFreq,
    rowResonance,
    rowLowcutFreq,
    rowSnap,
    rowMix,
    rowDelta,
    rowDrivePlace,
    rowAutoGain,
    rowOutput,
    rowWidth,
    rowBassMono,
    rowLfoRate,
    rowLfoDiv,
    rowLfoRateHz,
    rowLfoShape,
    rowLfoRetrig,
    rowLfoFreqOn,
    rowLfoFreqDepth,
    rowLfoVolOn,
    rowLfoVolDepth,
    rowLfoPanOn,
    rowLfoPanDepth,
    rowLfoBruleOn,
    rowLfoBruleDepth,
    rowScatterOn,
    rowScatterAmt,
    rowScatterSeed,
    rowKeyLow,
    rowKeyHigh,
    rowKeySense,
    rowAutoSnap,
    rowRollLowCut,
    rowOversample,
    // The row count rather than a row: it follows index 36 and so equals 37. New rows go before
    // it.
    numRows
};

// Holds values in plain units, not the normalised 0 to 1 that a host works with. The pointers
// refer to string literals, so a row owns nothing and can be a compile-time constant.
struct ParamSpec
{
    ParamKind kind;
    // The key by which setUp finds the parameter in the state and findRow finds its row. It must
    // be unique, since findRow returns the first match.
    const char* id;
    // Text for display, not a key: lfoRate and lfoRateHz are both called "LFO Rate". makeParameter
    // reads it as UTF-8.
    const char* name;
    // Both bounds stay 0 in Bool and Choice rows; a choice's upper bound follows from the length
    // of its list.
    float min;
    float max;
    // Also what ParameterSnapshot puts in place of NaN. A Bool is on from 0.5 upwards; a Choice
    // stores its index, so pitchMode's 3 is "Grit".
    float defaultValue;
    // Bends a Float's travel: position p from 0 to 1 gives min + (max - min) * p^(1/skew), so a
    // skew below 1 gives the low values more room. For freq, 0.5^(1/0.2706) is about 0.0772; times
    // 11920 that is 920, and adding 80 puts 1000 Hz at the middle. For pitch, 1.70951 gives about
    // 0.667 of the 36 semitones, or 24 above -24, which puts 0 st at the middle.
    float skew;
    const char* suffix;
    ChoiceList choices;
};

// Taken from the enum, so the array's size follows the row names. With more initialisers than rows
// the build fails; with fewer, the remaining rows are zeroed and have a null id.
inline constexpr int numParams = numRows;

// Row order is the order of creation and of publication to the host.
inline constexpr std::array<ParamSpec, numParams> paramTable { {
    { ParamKind::Float,  "brule",         "BRULE",             0.0f,   100.0f,   40.0f,  1.0f,     " %",  ChoiceList::None },
    { ParamKind::Float,  "pitch",         "Pitch",             -24.0f, 12.0f,    0.0f,   1.70951f, " st", ChoiceList::None },
    { ParamKind::Choice, "pitchMode",     "Stretch",           0.0f,   0.0f,     3.0f,   1.0f,     "",    ChoiceList::StretchModes },
    { ParamKind::Float,  "pitchBlend",    "Pitch Blend",       0.0f,   100.0f,   100.0f, 1.0f,     " %",  ChoiceList::None },
    { ParamKind::Float,  "freq",          "Frequency",         80.0f,  12000.0f, 1000.0f, 0.2706f, " Hz", ChoiceList::None },
    { ParamKind::Float,  "resonance",     "Focus",             0.5f,   12.0f,    4.0f,   0.5827f,  " Q",  ChoiceList::None },
    { ParamKind::Float,  "lowcutFreq",    "Low Cut Freq",      0.0f,   400.0f,   0.0f,   0.8f,     " Hz", ChoiceList::None },
    { ParamKind::Float,  "snap",          "Snap",              0.0f,   100.0f,   60.0f,  1.0f,     " %",  ChoiceList::None },
    { ParamKind::Float,  "mix",           "Mix",               0.0f,   100.0f,   100.0f, 1.0f,     " %",  ChoiceList::None },
    { ParamKind::Bool,   "delta",         "Delta",             0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Choice, "drivePlace",    "Drive",             0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::DrivePlacement },
    { ParamKind::Bool,   "autoGain",      "Auto Gain",         0.0f,   0.0f,     1.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Float,  "output",        "Output",            -24.0f, 24.0f,    0.0f,   1.0f,     " dB", ChoiceList::None },
    { ParamKind::Float,  "width",         "Width",             0.0f,   200.0f,   100.0f, 1.0f,     " %",  ChoiceList::None },
    { ParamKind::Float,  "bassMono",      "Bass Mono",         0.0f,   500.0f,   0.0f,   0.8f,     " Hz", ChoiceList::None },
    { ParamKind::Choice, "lfoRate",       "LFO Rate",          0.0f,   0.0f,     5.0f,   1.0f,     "",    ChoiceList::LfoRates },
    { ParamKind::Choice, "lfoDiv",        "LFO Division",      0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::LfoDivisions },
    { ParamKind::Float,  "lfoRateHz",     "LFO Rate",          0.01f,  40.0f,    2.0f,   0.28f,    " Hz", ChoiceList::None },
    { ParamKind::Choice, "lfoShape",      "LFO Shape",         0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::LfoShapes },
    { ParamKind::Bool,   "lfoRetrig",     "Retrigger",         0.0f,   0.0f,     1.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Bool,   "lfoFreqOn",     "LFO to Freq",       0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Float,  "lfoFreqDepth",  "Freq Depth",        0.0f,   100.0f,   50.0f,  1.0f,     " %",  ChoiceList::None },
    { ParamKind::Bool,   "lfoVolOn",      "LFO to Volume",     0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Float,  "lfoVolDepth",   "Volume Depth",      0.0f,   100.0f,   50.0f,  1.0f,     " %",  ChoiceList::None },
    { ParamKind::Bool,   "lfoPanOn",      "LFO to Pan",        0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Float,  "lfoPanDepth",   "Pan Depth",         0.0f,   100.0f,   50.0f,  1.0f,     " %",  ChoiceList::None },
    { ParamKind::Bool,   "lfoBruleOn",    "LFO to Brule",      0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Float,  "lfoBruleDepth", "Brule Depth",       0.0f,   100.0f,   50.0f,  1.0f,     " %",  ChoiceList::None },
    { ParamKind::Bool,   "scatterOn",     "Scatter",           0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Float,  "scatterAmt",    "Scatter Amount",    0.0f,   100.0f,   50.0f,  1.0f,     " %",  ChoiceList::None },
    { ParamKind::Int,    "scatterSeed",   "Scatter Seed",      1.0f,   9999.0f,  1.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Float,  "keyLow",        "Key Low",           60.0f,  5000.0f,  100.0f, 0.3f,     " Hz", ChoiceList::None },
    { ParamKind::Float,  "keyHigh",       "Key High",          60.0f,  5000.0f,  2000.0f, 0.3f,    " Hz", ChoiceList::None },
    { ParamKind::Float,  "keySense",      "Key Sensitivity",   0.0f,   100.0f,   50.0f,  1.0f,     " %",  ChoiceList::None },
    { ParamKind::Choice, "autoSnap",      "Auto Snap",         0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::AutoSnapModes },
    { ParamKind::Bool,   "rollLowCut",    "Randomize Low Cut", 0.0f,   0.0f,     0.0f,   1.0f,     "",    ChoiceList::None },
    { ParamKind::Choice, "oversample",    "Quality",           0.0f,   0.0f,     1.0f,   1.0f,     "",    ChoiceList::Quality },
} };

namespace detail
{
    // Compares at compile time, where std::strcmp cannot be relied on. Neither pointer may be
    // null.
    constexpr bool sameText (const char* a, const char* b) noexcept
    {
        // Testing for the end of a is enough: if b ends first, its zero differs from a's character
        // and stops the loop. "lfoRate" against "lfoRateHz" stops at a's zero, and 0 against 'H'
        // then gives false.
        for (; *a != 0 && *a == *b; ++a, ++b) {}
        return *a == *b;
    }
} // namespace detail

/** Whether the table row `row` holds the parameter `id`. */
constexpr bool rowIs (Row row, const char* id) noexcept
{
    // The null test must come first, because sameText reads through both pointers at once; it
    // turns a zeroed row into a failed assertion.
    return paramTable[(size_t) row].id != nullptr && detail::sameText (paramTable[(size_t) row].id, id);
}

// Every row name against its row: a row added, removed or moved in one place and not the other
// stops the build here.
static_assert (rowIs (rowBrule,         "brule"));
static_assert (rowIs (rowPitch,         "pitch"));
static_assert (rowIs (rowPitchMode,     "pitchMode"));
static_assert (rowIs (rowPitchBlend,    "pitchBlend"));
static_assert (rowIs (rowFreq,          "freq"));
static_assert (rowIs (rowResonance,     "resonance"));
static_assert (rowIs (rowLowcutFreq,    "lowcutFreq"));
static_assert (rowIs (rowSnap,          "snap"));
static_assert (rowIs (rowMix,           "mix"));
static_assert (rowIs (rowDelta,         "delta"));
static_assert (rowIs (rowDrivePlace,    "drivePlace"));
static_assert (rowIs (rowAutoGain,      "autoGain"));
static_assert (rowIs (rowOutput,        "output"));
static_assert (rowIs (rowWidth,         "width"));
static_assert (rowIs (rowBassMono,      "bassMono"));
static_assert (rowIs (rowLfoRate,       "lfoRate"));
static_assert (rowIs (rowLfoDiv,        "lfoDiv"));
static_assert (rowIs (rowLfoRateHz,     "lfoRateHz"));
static_assert (rowIs (rowLfoShape,      "lfoShape"));
static_assert (rowIs (rowLfoRetrig,     "lfoRetrig"));
static_assert (rowIs (rowLfoFreqOn,     "lfoFreqOn"));
static_assert (rowIs (rowLfoFreqDepth,  "lfoFreqDepth"));
static_assert (rowIs (rowLfoVolOn,      "lfoVolOn"));
static_assert (rowIs (rowLfoVolDepth,   "lfoVolDepth"));
static_assert (rowIs (rowLfoPanOn,      "lfoPanOn"));
static_assert (rowIs (rowLfoPanDepth,   "lfoPanDepth"));
static_assert (rowIs (rowLfoBruleOn,    "lfoBruleOn"));
static_assert (rowIs (rowLfoBruleDepth, "lfoBruleDepth"));
static_assert (rowIs (rowScatterOn,     "scatterOn"));
static_assert (rowIs (rowScatterAmt,    "scatterAmt"));
static_assert (rowIs (rowScatterSeed,   "scatterSeed"));
static_assert (rowIs (rowKeyLow,        "keyLow"));
static_assert (rowIs (rowKeyHigh,       "keyHigh"));
static_assert (rowIs (rowKeySense,      "keySense"));
static_assert (rowIs (rowAutoSnap,      "autoSnap"));
static_assert (rowIs (rowRollLowCut,    "rollLowCut"));
// Each assertion checks just the row it names, so a new row needs its own line here.
static_assert (rowIs (rowOversample,    "oversample"));

/** Whether the host may automate the parameter of this row. */
constexpr bool isAutomatable (int row) noexcept
{
    // Lists the exceptions, so a new row is automatable unless it is added here. The row is not
    // range-checked.
    return row != rowDelta && row != rowScatterSeed && row != rowRollLowCut;
}

/** The texts of a choice list in index order; empty for None and for unknown values. */
juce::StringArray getChoices (ChoiceList list);

/** The table row of a parameter ID, or -1. */
int findRow (const juce::String& id) noexcept;

} // namespace brulator::params
