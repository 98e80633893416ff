#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace brulator::params
{

enum class ParamKind : int
{
    Float = 0,
    Bool = 1,
    Choice = 2,
    Int = 3
};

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

enum LfoRateId : int
{
    rate8Bars = 0,
    rate4Bars,
    rate2Bars,
    rate1Bar,
    rateHalf,
    rateQuarter,
    rateEighth,
    rateSixteenth,
    rateThirtySecond,
    rateSixtyFourth,
    numLfoRates
};

enum LfoDivisionId : int
{
    divisionStraight = 0,
    divisionTriplet,
    divisionDotted,
    divisionFree,
    numLfoDivisions
};

struct ParamSpec
{
    ParamKind kind;
    const char* id;
    const char* name;
    float min;
    float max;
    float defaultValue;
    float skew;
    const char* suffix;
    ChoiceList choices;
};

inline constexpr int numParams = 37;

// Row order is the order of creation and of publication to the host; other code refers to
// parameters by these row numbers.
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

// Row numbers, for code that addresses a parameter by its table row.
enum Row : int
{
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
    rowOversample
};

/** Whether the host may automate the parameter of this row. */
constexpr bool isAutomatable (int row) noexcept
{
    return row != rowDelta && row != rowScatterSeed && row != rowRollLowCut;
}

/** The texts of a choice list in index order; empty for None and for unknown values. */
juce::StringArray getChoices (ChoiceList list);

/** The table row of a parameter ID, or -1. */
int findRow (const juce::String& id) noexcept;

} // namespace brulator::params
