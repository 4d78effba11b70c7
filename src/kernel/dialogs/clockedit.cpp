// The Logic Source Edition dialog: the driving signal and the waveform of one record of the
// working clock table, as one of eight built-in shapes with their times or as a custom list of
// times and states. Times are shown and typed in the logic time unit.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/dialogs/figures.h"
#include "kernel/dialogs/logicsource.h"
#include "kernel/logic/signal.h"
#include "korva/analyses.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/shell.h"
#include "korva/z3av.h"

namespace {

constexpr int32_t kRadioFirst = 30;
// Built-in types have the ids 30 to 37, kRadioFirst plus the type. Custom lies apart at 40, so
// radioOf and editorCommand handle it on its own.
constexpr int32_t kRadioCustom = 40;
constexpr int32_t kSignalViewClock = 2; // the view under which clocks create their signals

// The symbols of the states, exact letters; the value of each is the .CLK reader's.
struct T_StateSymbol {
    // The exact spelling that findState accepts and clock_ParseValue turns into a value;
    // mDescription only fills the list of states.
    const char *mText;
    const char *mDescription;
};

constexpr T_StateSymbol kStates[] = {
    {"0", "0   (Supply 0)"},       {"1", "1   (Supply 1)"},        {"X", "X   (Supply X)"},
    {"Z", "Z   (High impedance)"}, {"S0", "S0  (Supply 0)"},       {"SU0", "SU0 (Supply 0)"},
    {"ST0", "ST0 (Strong 0)"},     {"PU0", "PU0 (Pull   0)"},      {"WE0", "WE0 (Weak   0)"},
    {"S1", "S1  (Supply 1)"},      {"SU1", "SU1 (Supply 1)"},      {"ST1", "ST1 (Strong 1)"},
    {"PU1", "PU1 (Pull   1)"},     {"WE1", "WE1 (Weak   1)"},      {"SX", "SX  (Supply X)"},
    {"SUX", "SUX (Supply X)"},     {"STX", "STX (Strong X)"},      {"PUX", "PUX (Pull   X)"},
    {"WEX", "WEX (Weak   X)"},     {"HZ", "HZ  (High impedance)"}, {"HIZ", "HIZ (High impedance)"},
};

// The time fields of each built-in type (T1 field, T2 field, period field; -1 none) and what
// they stand for, in their order: the fields cannot lie on the figure beside the part of the
// shape they set, so a text names them.
struct T_TypeFields {
    int32_t mT1;
    int32_t mT2;
    int32_t mPeriod;
    const char *mNames;
};

// Indexed by the waveform type, so the rows must follow the order of the kWave constants. The last
// three, the two supplies and Custom, have no time field.
constexpr T_TypeFields kTypeFields[] = {{-1, 25, 27, "High time, period:"},
                                        {-1, 24, 27, "Low time, period:"},
                                        {22, 25, -1, "Start, width:"},
                                        {23, 24, -1, "Start, width:"},
                                        {22, -1, -1, "Rise at:"},
                                        {23, -1, -1, "Fall at:"},
                                        {-1, -1, -1, ""},
                                        {-1, -1, -1, ""},
                                        {-1, -1, -1, ""}};
constexpr int32_t kTimeFields[] = {22, 23, 24, 25, 27};
// kClockRepeat is not in this list because it is shown only when the waveform repeats; showType,
// fillFields and hideAll handle it apart.
constexpr int32_t kCustomControls[] = {kClockCustomText, kClockPeriodic, 42, 44, 45, 46,
                                       kClockStates};

// The controls of all types live in this one table; hideAll and showType decide which of them are
// visible. The time fields 22 to 27 are the ones that kTypeFields refers to.
constexpr T_DialogControl kEditorControls[] = {
    {kControlText, -1, "Driving node:"},
    {kControlList, kClockDrivingNode, "", kControlSorted, 200, 160},
    {kControlCheck, kClockInternals, "Display internals nodes"},
    {kControlCheck, kClockWired, "Enable wired clocks"},
    {kControlGroup, -1, "Waveform"},
    {kControlRadio, 30, "Clock"},
    {kControlRadio, 31, "N-Clock", kLayoutSameRow},
    {kControlRadio, 32, "Pulse", kLayoutSameRow},
    {kControlRadio, 33, "N-Pulse", kLayoutSameRow},
    {kControlRadio, 34, "Reset", kLayoutSameRow},
    {kControlRadio, 35, "N-Reset", kLayoutSameRow},
    {kControlRadio, 36, "Supply Low", kLayoutSameRow},
    {kControlRadio, 37, "Supply High", kLayoutSameRow},
    {kControlRadio, kRadioCustom, "Custom", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlOwnerDraw, kClockFigure, "", 0, 360, 140},
    {kControlText, kClockFieldNames, "", 0, 140},
    {kControlEdit, 22, "", kLayoutSameRow, 70},
    {kControlEdit, 23, "", kLayoutSameRow, 70},
    {kControlEdit, 24, "", kLayoutSameRow, 70},
    {kControlEdit, 25, "", kLayoutSameRow, 70},
    {kControlEdit, 27, "", kLayoutSameRow, 70},
    {kControlEdit, kClockCustomText, "", 0, 360},
    {kControlText, 42, "Syntax: time state time state ..."},
    {kControlText, 44, "Times increase; two states in a row differ."},
    {kControlCheck, kClockPeriodic, "Periodic"},
    {kControlEdit, kClockRepeat, "", kLayoutSameRow, 70},
    {kControlText, 45, "The period must exceed the last time."},
    {kControlText, 46, "Possible states:"},
    {kControlList, kClockStates, "", 0, 200, 120},
    {kControlText, kClockUnit, ""},
    {kControlButton, kSetupCancel, "Cancel"},
    {kControlButton, kSetupRun, "OK"},
};

constexpr T_DialogResource kEditorResource = {
    kLogicSourceEditionDialog, "Logic Source Edition", kEditorControls,
    static_cast<int32_t>(sizeof kEditorControls / sizeof kEditorControls[0])};

// Working state between the fields and the record. Its times are in logic time units: deriveTimes
// divides by the unit on the way in and checkAndWrite multiplies on the way out. The record is not
// changed until OK has passed its checks, so Cancel needs no undo.
struct T_ClockEditor {
    int32_t mIndex;
    int32_t mType;
    int32_t mSignal;
    // Time of the second edge: the start of a pulse, the moment of a reset, or for a clock the
    // period less mT2.
    double mT1;
    // Width of the second state in clocks and pulses, for example the high time of Clock and the
    // low time of N-Clock.
    double mT2;
    double mPeriod;
    // Period of a custom waveform; 0 means that it does not repeat.
    double mRepeat;
    std::string mCustom;
};

T_ClockEditor sEditor;
// Outlives a run of the dialog, unlike sEditor, which is cleared at each start.
bool sShowInternals = false;

void showClockTime(void *inDialog, int32_t inId, double inValue) {
    gSetupUi->mSetText(inDialog, inId, design_EngineeringText(inValue).c_str());
}

// A refused value: the beep, the box and the field's text selected.
bool refuseClock(void *inDialog, int32_t inId, const char *inMessage,
                 const char *inText = nullptr) {
    KORVA_Beep();
    if (inText != nullptr)
        KORVA_MessageBox(KORVA_BOX_WARNING, "%s %s", inMessage, inText);
    else
        KORVA_MessageBox(KORVA_BOX_WARNING, "%s", inMessage);
    setup_SelectField(inDialog, inId);
    // The constant false lets a caller report the refusal and leave in one return statement.
    return false;
}

bool readClockTime(void *inDialog, int32_t inId, double *outValue) {
    std::string text = setup_Text(inDialog, inId);
    if (KORVA_ConvertKtoE3(text.c_str(), outValue))
        return true;
    return refuseClock(inDialog, inId, "Enable to evaluate time value", text.c_str());
}

// Touches the controls of one type only, so changeType calls it twice, to hide the old type and to
// show the new one. The custom period field also needs a positive mRepeat to appear.
void showType(void *inDialog, int32_t inType, bool inShown) {
    if (inType == kWaveCustom) {
        for (int32_t id : kCustomControls)
            gSetupUi->mShow(inDialog, id, inShown);
        gSetupUi->mShow(inDialog, kClockRepeat, inShown && sEditor.mRepeat > 0.0);
        return;
    }
    const T_TypeFields &fields = kTypeFields[inType];
    for (int32_t id : {fields.mT1, fields.mT2, fields.mPeriod})
        if (id >= 0)
            gSetupUi->mShow(inDialog, id, inShown);
    gSetupUi->mSetText(inDialog, kClockFieldNames, inShown ? fields.mNames : "");
}

// Gives editorInit a known start, since showType leaves the controls of the other types as they
// are.
void hideAll(void *inDialog) {
    for (int32_t id : kTimeFields)
        gSetupUi->mShow(inDialog, id, false);
    for (int32_t id : kCustomControls)
        gSetupUi->mShow(inDialog, id, false);
    gSetupUi->mShow(inDialog, kClockRepeat, false);
}

int32_t radioOf(int32_t inType) {
    return inType == kWaveCustom ? kRadioCustom : kRadioFirst + inType;
}

void fillFields(void *inDialog) {
    const T_ClockEditor &e = sEditor;
    if (e.mType == kWaveCustom) {
        gSetupUi->mSetText(inDialog, kClockCustomText, e.mCustom.c_str());
        setup_SetCheck(inDialog, kClockPeriodic, e.mRepeat > 0.0);
        gSetupUi->mShow(inDialog, kClockRepeat, e.mRepeat > 0.0);
        if (e.mRepeat > 0.0)
            showClockTime(inDialog, kClockRepeat, e.mRepeat);
        return;
    }
    const T_TypeFields &fields = kTypeFields[e.mType];
    if (fields.mT1 >= 0)
        showClockTime(inDialog, fields.mT1, e.mT1);
    if (fields.mT2 >= 0)
        showClockTime(inDialog, fields.mT2, e.mT2);
    if (fields.mPeriod >= 0)
        showClockTime(inDialog, fields.mPeriod, e.mPeriod);
}

// The fields of the current type into the time values; false after saying which one is wrong.
bool readFields(void *inDialog) {
    T_ClockEditor &e = sEditor;
    if (e.mType == kWaveCustom) {
        e.mCustom = setup_Text(inDialog, kClockCustomText);
        // Cleared first, so an unchecked Periodic box means no repetition. The period field is
        // read only when the box is checked, through the short-circuit in the return.
        e.mRepeat = 0.0;
        return !setup_IsChecked(inDialog, kClockPeriodic) ||
               readClockTime(inDialog, kClockRepeat, &e.mRepeat);
    }
    const T_TypeFields &fields = kTypeFields[e.mType];
    if (fields.mT1 >= 0 && !readClockTime(inDialog, fields.mT1, &e.mT1))
        return false;
    if (fields.mT2 >= 0 && !readClockTime(inDialog, fields.mT2, &e.mT2))
        return false;
    if (fields.mPeriod >= 0 && !readClockTime(inDialog, fields.mPeriod, &e.mPeriod))
        return false;
    // A clock has no T1 field, so mT1 is derived here and a later switch to Pulse or Reset starts
    // from the same edge: a high time of 4 and a period of 10 give 6. With a period not above mT2
    // the former mT1 stays.
    if ((e.mType == kWaveClock || e.mType == kWaveNClock) && e.mPeriod > e.mT2)
        e.mT1 = e.mPeriod - e.mT2;
    return true;
}

// The built-in type as custom text, when its times allow it.
void convertToCustom() {
    // Works from the type still in sEditor, so changeType must call it before storing the new one.
    // When a needed time is zero, text stays empty and the former mCustom is kept.
    T_ClockEditor &e = sEditor;
    const char *low = "SU0";
    const char *high = "SU1";
    bool inverted = e.mType == kWaveNClock || e.mType == kWaveNPulse || e.mType == kWaveNReset;
    const char *first = inverted ? high : low;
    const char *second = inverted ? low : high;
    char text[256] = "";
    switch (e.mType) {
    case kWaveClock:
    case kWaveNClock:
        if (e.mT2 > 0.0 && e.mPeriod > 0.0) {
            // A Clock with high time 4 and period 10 becomes "0 SU0 6 SU1" with a repeat of 10;
            // N-Clock swaps the two states.
            snprintf(text, sizeof text, "0 %s %s %s", first,
                     design_EngineeringText(e.mPeriod - e.mT2).c_str(), second);
            e.mRepeat = e.mPeriod;
        }
        break;
    case kWavePulse:
    case kWaveNPulse:
        // A Pulse with start 5 and width 3 becomes "0 SU0 5 SU1 8 SU0": the third time is the sum,
        // as the custom text holds absolute times and not widths.
        if (e.mT1 > 0.0 && e.mT2 > 0.0)
            snprintf(text, sizeof text, "0 %s %s %s %s %s", first,
                     design_EngineeringText(e.mT1).c_str(), second,
                     design_EngineeringText(e.mT1 + e.mT2).c_str(), first);
        break;
    case kWaveReset:
    case kWaveNReset:
        if (e.mT1 > 0.0)
            snprintf(text, sizeof text, "0 %s %s %s", first, design_EngineeringText(e.mT1).c_str(),
                     second);
        break;
    case kWaveSupplyLow:
        snprintf(text, sizeof text, "0 SU0");
        break;
    case kWaveSupplyHigh:
        snprintf(text, sizeof text, "0 SU1");
        break;
    default:
        return;
    }
    if (text[0] != '\0')
        e.mCustom = text;
    // Only the clocks repeat, so a period left over from earlier custom text is dropped for the
    // other types.
    if (e.mType != kWaveClock && e.mType != kWaveNClock)
        e.mRepeat = 0.0;
}

void changeType(void *inDialog, int32_t inType) {
    if (inType == sEditor.mType)
        return;
    // The fields of the old type are read first, so that typed values survive the switch. If one
    // is refused, the radio buttons are set back to the type still in force.
    if (!readFields(inDialog)) {
        setup_SetCheck(inDialog, radioOf(inType), false);
        setup_SetCheck(inDialog, radioOf(sEditor.mType), true);
        return;
    }
    showType(inDialog, sEditor.mType, false);
    if (inType == kWaveCustom)
        convertToCustom();
    sEditor.mType = inType;
    showType(inDialog, inType, true);
    fillFields(inDialog);
    // drawClockFigure takes its shape from sEditor.mType, so the figure must be repainted after
    // the type was stored.
    gSetupUi->mRepaint(inDialog, kClockFigure);
}

void fillSignals(void *inDialog) {
    std::vector<std::string> names;
    const T_LogicSignalTable &table = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < table.mCount; i++) {
        const T_LogicSignal *signal = table.mSignals[i];
        if (signal == nullptr || signal->mName == nullptr ||
            (signal->mLanguages & kSignalViewClock) == 0)
            continue;
        // A dot in the name marks an internal node, which is listed only when the box for
        // internals is checked.
        if (!sShowInternals && strchr(signal->mName, '.') != nullptr)
            continue;
        names.push_back(signal->mName);
    }
    setup_FillList(inDialog, kClockDrivingNode, names);
}

// Gives an empty string when no entry is selected, which checkAndWrite reports as a missing
// driving node.
std::string selectedSignal(void *inDialog) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kClockDrivingNode);
    char name[512] = "";
    if (selected < 0 ||
        !gSetupUi->mListGetString(inDialog, kClockDrivingNode, selected, name, sizeof name))
        return "";
    return name;
}

// The time values of a record, in time units, for its type.
void deriveTimes(const T_WorkingClock &inRecord) {
    T_ClockEditor &e = sEditor;
    const T_Clock &clock = inRecord.mClock;
    double unit = logicsource_TimeUnit();
    auto edgeTime = [&](int32_t inEdge) {
        // An edge the record does not have reads as time 0 instead of reaching past the array.
        return inEdge < clock.mEdgeCount ? clock.mEdges[inEdge].mTime / unit : 0.0;
    };
    switch (e.mType) {
    case kWaveClock:
    case kWaveNClock:
        e.mPeriod = clock.mPeriod / unit;
        if (clock.mEdgeCount > 0) {
            // Reverses what builtInEdges lays out: edges at 0 and 6 with a period of 10 give mT1 =
            // 6 and mT2 = 4.
            e.mT1 = edgeTime(1);
            e.mT2 = e.mPeriod - e.mT1;
        }
        break;
    case kWavePulse:
    case kWaveNPulse:
        e.mT1 = edgeTime(1);
        // The width is the distance between the second and third edges: edges at 0, 5 and 8 give
        // mT1 = 5 and mT2 = 3.
        e.mT2 = clock.mEdgeCount >= 2 ? edgeTime(2) - edgeTime(1) : 0.0;
        break;
    case kWaveReset:
    case kWaveNReset:
        e.mT1 = edgeTime(1);
        break;
    case kWaveCustom:
        // Appends to mCustom, which is why editorInit empties it first. The symbols bring their
        // own leading space, so supply edges at 0 and 6 read " 0 SU0 6 SU1".
        for (int32_t i = 0; i < clock.mEdgeCount; i++)
            e.mCustom += " " + design_EngineeringText(edgeTime(i)) +
                         logicsource_EdgeSymbol(clock.mEdges[i].mValue);
        if (clock.mPeriod > 0.0)
            e.mRepeat = clock.mPeriod / unit;
        break;
    default:
        break;
    }
}

int16_t drawClockFigure(void *, int32_t inId, const T_DrawItem &inItem) {
    if (inId != kClockFigure)
        return 0;
    // Only the type enters the figure, so a change of the typed times needs no repaint.
    figure_DrawClock(inItem, sEditor.mType);
    return 1;
}

int16_t editorInit(void *inDialog) {
    T_WorkingClock &record = gWorkingClocks[sEditor.mIndex];
    gSetupUi->mSetDrawItem(inDialog, drawClockFigure);
    const char *name = logicsource_SignalName(record.mClock.mSignal);
    if (name[0] == '\0')
        name = nullptr;
    // A node with a dot would be missing from the filtered list, so internals are switched on
    // before fillSignals runs. The setting then stays on for later runs until the box is cleared.
    if (name != nullptr && strchr(name, '.') != nullptr)
        sShowInternals = true;
    setup_SetCheck(inDialog, kClockInternals, sShowInternals);
    fillSignals(inDialog);
    if (gSetupUi->mListCount(inDialog, kClockDrivingNode) > 0)
        gSetupUi->mListSetSelection(inDialog, kClockDrivingNode, 0, 1);
    std::vector<std::string> states;
    for (const T_StateSymbol &state : kStates)
        states.push_back(state.mDescription);
    setup_FillList(inDialog, kClockStates, states);
    gSetupUi->mListSetSelection(inDialog, kClockStates, -1, 0);
    char unit[64];
    KORVA_ConvertE3toK(logicsource_TimeUnit(), unit, -1);
    char label[96];
    snprintf(label, sizeof label, "Unit for time values: %s", unit);
    gSetupUi->mSetText(inDialog, kClockUnit, label);
    hideAll(inDialog);
    for (int32_t type = kWaveClock; type <= kWaveCustom; type++)
        setup_SetCheck(inDialog, radioOf(type), false);
    // Start values for the types the record is not of; deriveTimes fills in only what its own type
    // uses. The "0 " remains as the beginning of a custom text when convertToCustom has nothing to
    // write.
    sEditor.mT1 = sEditor.mT2 = sEditor.mPeriod = sEditor.mRepeat = 0.0;
    sEditor.mCustom = "0 ";
    sEditor.mType = record.mType;
    setup_SetCheck(inDialog, radioOf(sEditor.mType), true);
    showType(inDialog, sEditor.mType, true);
    if (name != nullptr)
        setup_SelectEntry(inDialog, kClockDrivingNode, name);
    else
        gSetupUi->mListSetSelection(inDialog, kClockDrivingNode, -1, 0);
    // A name that matched no entry falls back to the first one. A record without a node is left
    // with no selection instead, so OK asks for one.
    if (name != nullptr && gSetupUi->mListGetSelection(inDialog, kClockDrivingNode) < 0 &&
        gSetupUi->mListCount(inDialog, kClockDrivingNode) > 0)
        gSetupUi->mListSetSelection(inDialog, kClockDrivingNode, 0, 1);
    if (sEditor.mType == kWaveCustom)
        sEditor.mCustom.clear();
    // Must come before fillFields, which shows the derived values. That call also reveals the
    // custom period field, which showType left hidden because mRepeat was still 0.
    deriveTimes(record);
    fillFields(inDialog);
    setup_SetCheck(inDialog, kClockWired, record.mWiredTotal > 1);
    return 1;
}

// The comparison is exact and depends on case: "SU0" is found, "su0" is not.
const T_StateSymbol *findState(const std::string &inText) {
    for (const T_StateSymbol &state : kStates)
        if (inText == state.mText)
            return &state;
    return nullptr;
}

// The custom text as edges; false after the message that names what is wrong.
bool parseCustom(void *inDialog, std::vector<T_ClockEdge> *outEdges) {
    // Splitting on white space allows free spacing between the words, including the leading space
    // that deriveTimes produces.
    std::istringstream words(sEditor.mCustom);
    std::vector<std::string> all;
    for (std::string word; words >> word;)
        all.push_back(word);
    // Below zero, so that a first time of 0 passes the test for increasing times.
    double previousTime = -1.0;
    const s_Z3AVValue *previous = nullptr;
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
        double time = 0.0;
        if (!KORVA_ConvertKtoE3(all[i].c_str(), &time))
            return refuseClock(inDialog, kClockCustomText, "Enable to evaluate time value");
        if (time <= previousTime)
            return refuseClock(inDialog, kClockCustomText, "ti+1 must be greater than ti");
        const T_StateSymbol *state = findState(all[i + 1]);
        s_Z3AVValue value = {};
        if (state == nullptr || !clock_ParseValue(state->mText, &value))
            return refuseClock(inDialog, kClockCustomText, "Enable to evaluate state value");
        // Compared by value and not by spelling, so two different symbols for one value in a row
        // are refused as well.
        if (previous != nullptr && previous->_Z3AV_STRENGTHLEVEL == value._Z3AV_STRENGTHLEVEL &&
            previous->_Z3AV_STRENGTHMIN == value._Z3AV_STRENGTHMIN)
            return refuseClock(inDialog, kClockCustomText,
                               "state(i+1) must be different than state(i)");
        outEdges->push_back({value, time, nullptr});
        // Set anew after each push_back, because a growing vector may move its elements and leave
        // the former pointer dangling.
        previous = &outEdges->back().mValue;
        previousTime = time;
    }
    // The last edge must lie inside the period: after a last time of 8, a repeat of 8 is refused
    // and 9 passes. A repeat of 0 means no repetition and skips the test.
    if (sEditor.mRepeat != 0.0 && sEditor.mRepeat <= previousTime)
        return refuseClock(inDialog, kClockRepeat,
                           "Period must be greater than the last time value");
    return true;
}

// The edges of a built-in type, after its rules.
bool builtInEdges(void *inDialog, std::vector<T_ClockEdge> *outEdges, double *outPeriod) {
    const T_ClockEditor &e = sEditor;
    const T_TypeFields &fields = kTypeFields[e.mType];
    s_Z3AVValue low = {}, high = {};
    clock_ParseValue("SU0", &low);
    clock_ParseValue("SU1", &high);
    // Supply High counts as inverted here, unlike in convertToCustom, so that the default case can
    // take its single edge from first for both supplies.
    bool inverted = e.mType == kWaveNClock || e.mType == kWaveNPulse || e.mType == kWaveNReset ||
                    e.mType == kWaveSupplyHigh;
    const s_Z3AVValue &first = inverted ? high : low;
    const s_Z3AVValue &second = inverted ? low : high;
    *outPeriod = 0.0;
    switch (e.mType) {
    case kWaveClock:
    case kWaveNClock:
        if (e.mT2 <= 0.0)
            return refuseClock(inDialog, fields.mT2, "Time value must be greater than zero");
        // Keeps the second edge after time 0, since it is placed at the period less mT2: a width
        // of 4 in a period of 10 puts it at 6.
        if (e.mPeriod <= e.mT2)
            return refuseClock(inDialog, fields.mPeriod,
                               "Period value must be greater than width of pulse");
        *outEdges = {{first, 0.0, nullptr}, {second, e.mPeriod - e.mT2, nullptr}};
        *outPeriod = e.mPeriod;
        return true;
    case kWavePulse:
    case kWaveNPulse:
        if (e.mT1 <= 0.0)
            return refuseClock(inDialog, fields.mT1, "Time value must be greater than zero");
        // With start and width both positive the three edges are in rising order: a start of 5 and
        // a width of 3 place them at 0, 5 and 8.
        if (e.mT2 <= 0.0)
            return refuseClock(inDialog, fields.mT2, "Time value must be greater than zero");
        *outEdges = {
            {first, 0.0, nullptr}, {second, e.mT1, nullptr}, {first, e.mT1 + e.mT2, nullptr}};
        return true;
    case kWaveReset:
    case kWaveNReset:
        if (e.mT1 <= 0.0)
            return refuseClock(inDialog, fields.mT1, "Time value must be greater than zero");
        *outEdges = {{first, 0.0, nullptr}, {second, e.mT1, nullptr}};
        return true;
    default:
        *outEdges = {{first, 0.0, nullptr}};
        return true;
    }
}

// The checks of OK, in order; the record is rewritten only when every one passed.
bool checkAndWrite(void *inDialog) {
    if (!readFields(inDialog))
        return false;
    std::string name = selectedSignal(inDialog);
    if (name.empty()) {
        KORVA_Beep();
        KORVA_MessageBox(KORVA_BOX_WARNING, "Driving node is not selected");
        return false;
    }
    // The name goes in as the argument of "%s", so a percent sign in it is not read as a format.
    int32_t signal = KORVA_GetLogicNodeIndex("%s", name.c_str());
    // Without the wired box a node may drive from one clock only. The record being edited and the
    // deleted ones do not count as users of the node.
    if (!setup_IsChecked(inDialog, kClockWired))
        for (int32_t i = 0; i < gWorkingClockCount; i++)
            if (i != sEditor.mIndex && gWorkingClocks[i].mClock.mSignal == signal &&
                gWorkingClocks[i].mClock.mChangeState != kClockDeleted) {
                KORVA_Beep();
                KORVA_MessageBox(KORVA_BOX_WARNING, "Selected driving node is already used. "
                                                    "Check if you want wired clocks");
                return false;
            }
    // Edges are collected here first, still in time units, so a refused value leaves the record
    // untouched.
    std::vector<T_ClockEdge> edges;
    double period = 0.0;
    if (sEditor.mType == kWaveCustom) {
        if (!parseCustom(inDialog, &edges))
            return false;
        period = sEditor.mRepeat;
    } else if (!builtInEdges(inDialog, &edges, &period)) {
        return false;
    }
    T_Clock &clock = gWorkingClocks[sEditor.mIndex].mClock;
    T_ClockEdge *array = clock_AllocEdges(static_cast<int32_t>(edges.size()));
    // An empty custom text gives no edges; a null array is then no failure and is stored with a
    // count of 0.
    if (array == nullptr && !edges.empty())
        return false;
    double unit = logicsource_TimeUnit();
    for (size_t i = 0; i < edges.size(); i++) {
        array[i].mValue = edges[i].mValue;
        array[i].mTime = edges[i].mTime * unit;
    }
    // The record owns its edge array. The old one is released only after the new one was obtained
    // and filled, so a failed allocation loses nothing.
    free(clock.mEdges);
    clock.mEdges = array;
    clock.mEdgeCount = static_cast<int32_t>(edges.size());
    clock.mEdgeCapacity = clock.mEdgeCount;
    clock.mPeriod = period * unit;
    clock.mSignal = signal;
    gWorkingClocks[sEditor.mIndex].mType = sEditor.mType;
    return true;
}

int16_t editorCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    int32_t id = *ioId;
    if (id == kSetupCancel)
        return 0;
    // A return of 0 ends the dialog; a refused OK returns 1, which keeps it open for the user to
    // correct the entry.
    if (id == kSetupRun)
        return checkAndWrite(inDialog) ? 0 : 1;
    if (inCode != kNotifyClick)
        return 1;
    if (id >= kRadioFirst && id <= kRadioFirst + kWaveSupplyHigh)
        changeType(inDialog, id - kRadioFirst);
    else if (id == kRadioCustom)
        changeType(inDialog, kWaveCustom);
    else if (id == kClockPeriodic) {
        bool periodic = setup_IsChecked(inDialog, kClockPeriodic);
        gSetupUi->mShow(inDialog, kClockRepeat, periodic);
        if (periodic)
            showClockTime(inDialog, kClockRepeat, sEditor.mRepeat);
    } else if (id == kClockInternals) {
        // Taken before fillSignals replaces the list, because the node may have another index in
        // the new one; the selection is restored by name.
        std::string remembered = selectedSignal(inDialog);
        sShowInternals = setup_IsChecked(inDialog, kClockInternals);
        fillSignals(inDialog);
        setup_SelectEntry(inDialog, kClockDrivingNode, remembered.c_str());
    }
    return 1;
}

// Nothing is left to do here: checkAndWrite has already rewritten the record on OK, and sEditor is
// cleared at the next start.
void editorClose(void *, int32_t) {}

} // namespace

// Each symbol starts with a space so that deriveTimes can append it straight after a time; without
// that space it is an entry of kStates, which parseCustom can read back. A strength with no symbol
// gives an empty string.
const char *logicsource_EdgeSymbol(const s_Z3AVValue &inValue) {
    int32_t strength = inValue._Z3AV_STRENGTHMIN;
    switch (inValue._Z3AV_STRENGTHLEVEL) {
    case Z3AV_LOGIC_0:
        return strength == -8   ? " SU0"
               : strength == -7 ? " ST0"
               : strength == -6 ? " PU0"
               : strength == -4 ? " WE0"
                                : "";
    case Z3AV_LOGIC_1:
        return strength == 8   ? " SU1"
               : strength == 7 ? " ST1"
               : strength == 6 ? " PU1"
               : strength == 4 ? " WE1"
                               : "";
    case Z3AV_LOGIC_X:
        return strength == -8   ? " X"
               : strength == -7 ? " STX"
               : strength == -6 ? " PUX"
               : strength == -4 ? " WEX"
                                : "";
    case Z3AV_LOGIC_Z:
        return " Z";
    default:
        return "";
    }
}

int32_t logicsource_Classify(const T_Clock &inClock) {
    if (inClock.mEdgeCount == 0 || inClock.mEdges == nullptr)
        return kWaveCustom;
    int32_t first = inClock.mEdges[0].mValue._Z3AV_STRENGTHMIN;
    if (first != -8 && first != 8)
        return kWaveCustom;
    // The waveform starts low; from here on each result is chosen between a plain type and its
    // inverted twin.
    bool rising = first == -8;
    if (inClock.mEdgeCount < 2)
        return rising ? kWaveSupplyLow : kWaveSupplyHigh;
    if (inClock.mEdges[1].mValue._Z3AV_STRENGTHMIN != -first)
        return kWaveCustom;
    if (inClock.mEdgeCount >= 3)
        return inClock.mEdges[2].mValue._Z3AV_STRENGTHMIN == first
                   ? (rising ? kWavePulse : kWaveNPulse)
                   : kWaveCustom;
    // Two opposite supply edges are a clock when a period is set and a reset when it is 0: -8 then
    // 8 gives kWaveClock with a period and kWaveReset without.
    if (inClock.mPeriod != 0.0)
        return rising ? kWaveClock : kWaveNClock;
    return rising ? kWaveReset : kWaveNReset;
}

int16_t setup_RunLogicSourceEditionDialog(int32_t inIndex) {
    if (gWorkingClocks == nullptr || inIndex < 0 || inIndex >= kClockTableSize)
        return 0;
    // Clears every member, so the index must be stored after it; editorInit then loads the rest
    // from that record.
    sEditor = {};
    sEditor.mIndex = inIndex;
    return setup_RunDialog(kEditorResource, editorInit, editorCommand, editorClose) == kSetupRun;
}
