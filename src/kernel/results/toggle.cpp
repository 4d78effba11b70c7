/*
 * Collects, in flag bits on the logic signals, the low and high edges each signal made per
 * language, and reports the signals that lack either one. toggle_Open clears the marks and sets
 * the first report time; changes noted during the run then add marks, and toggle_Update prints
 * once a window has passed. The marks are not cleared between windows, so a report covers
 * everything since the open. The open report stream is itself the sign that the test runs: without
 * it, changes are not noted and nothing is printed.
 */
#include "kernel/results/toggle.h"

#include <cstdio>

#include "kernel/core/circuit.h"
#include "kernel/core/editors.h"
#include "kernel/core/file.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/results/masterfile.h"
#include "korva/messages.h"

namespace {

// The edge marks a language's view of a signal can collect.
constexpr uint32_t kSignalToggleVhdl0 = 0x200;
constexpr uint32_t kSignalToggleVhdl1 = 0x800;
constexpr uint32_t kSignalToggleMarks =
    kSignalToggleVerilog0 | kSignalToggleVerilog1 | kSignalToggleVhdl0 | kSignalToggleVhdl1;

struct T_ToggleLanguage {
    uint8_t mLanguage;
    const char *mName;
    uint32_t mMarks; // both must be set for a signal to count as active
};

constexpr T_ToggleLanguage kLanguages[] = {
    {LANG_VERILOG, "Verilog", kSignalToggleVerilog0 | kSignalToggleVerilog1},
    {LANG_VHDL, "VHDL", kSignalToggleVhdl0 | kSignalToggleVhdl1},
};

T_ResultFile sReport;
double sWindow = 0.0;
double sNextReport = 0.0;

// Walks the signals twice because the totals stand before the list of names. A signal with only
// one of the two marks counts as inactive: with 4 signals of which 3 have both marks, it prints
// 75.000 % (3 / 4) and one name.
void printLanguage(const T_ToggleLanguage &inLanguage) {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    int32_t count = 0;
    int32_t active = 0;
    for (int32_t i = 0; i < signals.mCount; i++) {
        const T_LogicSignal *signal = signals.mSignals[i];
        if ((signal->mLanguages & inLanguage.mLanguage) == 0)
            continue;
        count++;
        if ((signal->mFlags & inLanguage.mMarks) == inLanguage.mMarks)
            active++;
    }
    // A language without signals gets no section, which also keeps the percentage from dividing by
    // zero.
    if (count == 0)
        return;
    fprintf(sReport.mStream, "\n--> Cumulated %s signal activity : %.3f %% (%d / %d).\n",
            inLanguage.mName, 100.0 * active / count, active, count);
    fprintf(sReport.mStream, "\n--> At time: %.3lE, %d signals had no logic activity :\n\n",
            gLogicEngine.mLogicTime, count - active);
    for (int32_t i = 0; i < signals.mCount; i++) {
        const T_LogicSignal *signal = signals.mSignals[i];
        if ((signal->mLanguages & inLanguage.mLanguage) != 0 &&
            (signal->mFlags & inLanguage.mMarks) != inLanguage.mMarks)
            fprintf(sReport.mStream, "%s\n", signal->mName);
    }
}

} // namespace

int16_t toggle_Open(double inEndTime) {
    T_ToggleTestSettings &settings = gCircuit.mToggleTest;
    // A window of zero becomes twice the end time, so a run from time 0 passes no window and gets
    // only the report of toggle_Close.
    if (settings.mWindow == 0.0)
        settings.mWindow = 2.0 * inEndTime;
    sWindow = settings.mWindow;
    sNextReport = gLogicEngine.mLogicTime + sWindow;
    char path[KORVA_PATH_SIZE];
    if (file_BuildCircuitFileName(path, ".act") != 0)
        return 0;
    // The report is written anew: an editor showing the old one goes first.
    editors_CloseByPath(path);
    if (result_OpenFile(sReport, path, false, false, "report .TOGGLETEST activity") == nullptr)
        return 0;
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++)
        signals.mSignals[i]->mFlags &= ~kSignalToggleMarks;
    return 1;
}

void toggle_Update(double inLogicTime) {
    if (sReport.mStream == nullptr || !(inLogicTime > sNextReport) || !(sWindow > 0.0))
        return;
    // Windows that passed without an update share one report. With a window of 10, a next report
    // at 10 and a time of 35, the next report moves to 30, prints, and becomes 40.
    while (sNextReport + sWindow < inLogicTime)
        sNextReport += sWindow;
    toggle_Print();
    sNextReport += sWindow;
}

void toggle_Print() {
    if (sReport.mStream == nullptr)
        return;
    for (const T_ToggleLanguage &language : kLanguages)
        printLanguage(language);
    fflush(sReport.mStream);
}

int16_t toggle_Close() {
    if (sReport.mStream == nullptr)
        return 1;
    toggle_Print();
    return result_CloseFile(sReport);
}

int16_t toggle_IsActive() {
    return sReport.mStream != nullptr ? 1 : 0;
}

void toggle_NoteSignalChange(int32_t inSignal) {
    if (toggle_IsActive())
        logic_RecordToggleActivity(inSignal);
}

void logic_RecordToggleActivity(int32_t inSignal) {
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr || signal->mView.mGetValue == nullptr)
        return;
    const s_Z3AVValue value = logic_ReadSignalValue(inSignal);
    s_Z3AVValue code = value;
    uint32_t low = 0;
    uint32_t high = 0;
    // The type of the current value decides which language's marks are used, so a signal seen by
    // both languages gets only those of the matching view.
    if (value.mZ3AVType == Z3AV_STRENGTH && (signal->mLanguages & LANG_VERILOG) != 0) {
        Z3AV_ConvertStrength2Log(&value, &code);
        low = kSignalToggleVerilog0;
        high = kSignalToggleVerilog1;
    } else if (value.mZ3AVType == Z3AV_LOG && (signal->mLanguages & LANG_VHDL) != 0) {
        low = kSignalToggleVhdl0;
        high = kSignalToggleVhdl1;
    } else {
        return;
    }
    // A value that is neither low nor high leaves the mark at 0, and the chain is then not walked.
    uint32_t mark = 0;
    if (code._Z3AV_LOG == Z3AV_LOGIC_0 || code._Z3AV_LOG == Z3AV_LOGIC_L)
        mark = low;
    else if (code._Z3AV_LOG == Z3AV_LOGIC_1 || code._Z3AV_LOG == Z3AV_LOGIC_H)
        mark = high;
    // Signals connected to this one made the same edge.
    for (T_LogicSignal *chained = signal; chained != nullptr && mark != 0;
         chained = logic_GetSignal(chained->mLink))
        chained->mFlags |= mark;
}
