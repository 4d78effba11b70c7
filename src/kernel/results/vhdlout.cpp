/*
 * Records selected VHDL signals as text columns, one row per call, during a transient run.
 * vhdlout_SelectSignals stores the table indices of the marked signals, vhdlout_OpenFile opens the
 * dump and writes the header for them, and vhdlout_AppendRow reads each value through the signal's
 * view. The selection must exist before the file is opened, because an empty one means no file.
 * Selection and file are shared module state, so there is one dump at a time.
 */
#include "kernel/results/vhdlout.h"

#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"

namespace {

// Owned here and released by vhdlout_FreeSelection. It holds indices into the circuit's signal
// table, not pointers, and is null while sSignalCount is 0.
int32_t *sSignals = nullptr;
int32_t sSignalCount = 0;
T_ResultFile sDump;

// Value types 0 to 8: analog, bit, vector, logic, enumeration, integer, double, string, logic
// with strengths.
constexpr char kTypeLetters[] = "ABVLEIDSL";

// The mark must be set and the internal flag clear: with both set, the masked value is no longer
// equal to kSignalInVhdlDump alone. The signal must not be null.
bool vhdloutSelected(const T_LogicSignal *inSignal) {
    return (inSignal->mFlags & (kSignalInVhdlDump | kSignalInternal)) == kSignalInVhdlDump;
}

// The view through which the VHDL side reads the signal.
const T_LogicView &vhdloutView(const T_LogicSignal *inSignal) {
    // The second view is taken only if the first is not VHDL and the second is. Otherwise the
    // first is returned whatever its language, so callers still have to check its getters for
    // null.
    if (inSignal->mView.mLanguage != LANG_VHDL && inSignal->mSecondView != nullptr &&
        inSignal->mSecondView->mLanguage == LANG_VHDL)
        return *inSignal->mSecondView;
    return inSignal->mView;
}

// Writes one value in the format of its kind; false when it cannot be retrieved.
bool vhdloutWriteValue(FILE *ioFile, const T_LogicSignal *inSignal) {
    const T_LogicView &view = vhdloutView(inSignal);
    const int16_t type = inSignal->mValue.mZ3AVType;
    // Enumerations and strings are written as text and need the string getter; the other types go
    // through mGetValue below.
    if (type == Z3AV_ENUM || type == Z3AV_STR) {
        char text[kValueTextSize] = "";
        if (view.mGetStringValue == nullptr ||
            view.mGetStringValue(view.mHandle, text, sizeof text) != 1)
            return false;
        fprintf(ioFile, " %s", text);
        return true;
    }
    if (view.mGetValue == nullptr)
        return false;
    // The getter fills a copy, so reading for the dump leaves the value stored in the signal
    // untouched.
    s_Z3AVValue value = inSignal->mValue;
    if (view.mGetValue(view.mHandle, &value) != 1)
        return false;
    // The format follows the type found in the copy after the getter ran. A type without a case
    // here counts as not retrievable.
    switch (value.mZ3AVType) {
    case Z3AV_LOG:
        fprintf(ioFile, " %ld", static_cast<long>(value._Z3AV_LOG));
        return true;
    case Z3AV_INT:
        fprintf(ioFile, " %ld", static_cast<long>(value._Z3AV_INT));
        return true;
    case Z3AV_REAL:
        fprintf(ioFile, " %g", value._Z3AV_REAL);
        return true;
    case Z3AV_STRENGTH:
        fprintf(ioFile, " %d", static_cast<int>(value._Z3AV_STRENGTHLEVEL));
        return true;
    default:
        return false;
    }
}

bool vhdloutWriteHeader(FILE *ioFile) {
    fprintf(ioFile, "Total number of VHDL signals:         %ld\n\n",
            static_cast<long>(gLogicCounters.mVhdlSignals));
    fprintf(ioFile, "Number of signals saved in this file: %ld\n\n",
            static_cast<long>(sSignalCount));
    fputs("Type", ioFile);
    // This loop and the one for the names use the same filter and order, so each letter stands for
    // the name at the same place in the next line.
    for (int32_t i = 0; i < sSignalCount; i++)
        if (vhdloutSelected(logic_GetSignal(sSignals[i])))
            fprintf(ioFile, " %c", vhdlout_TypeLetter(sSignals[i]));
    fputs("\nTime", ioFile);
    for (int32_t i = 0; i < sSignalCount; i++)
        if (const T_LogicSignal *signal = logic_GetSignal(sSignals[i]); vhdloutSelected(signal))
            fprintf(ioFile, " %s", signal->mName);
    fputs("\n\n", ioFile);
    // Buffered output may fail only when it reaches the file, so the header counts as written only
    // after a flush and a look at the stream's error state.
    return fflush(ioFile) == 0 && !ferror(ioFile);
}

} // namespace

int16_t vhdlout_SelectSignals() {
    // Clearing comes first: it frees the old array and sets sSignalCount to 0, from where the
    // filling loop counts up.
    vhdlout_FreeSelection();
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    int32_t count = 0;
    for (int32_t i = 0; i < signals.mCount; i++)
        if (vhdloutSelected(signals.mSignals[i]))
            count++;
    // Having nothing to dump is a success; vhdlout_OpenFile then sees the zero count and opens no
    // file.
    if (count == 0)
        return 1;
    sSignals = static_cast<int32_t *>(malloc(static_cast<size_t>(count) * sizeof *sSignals));
    if (sSignals == nullptr) {
        KORVA_Error("unable to allocate digital items to save (out of memory)\n");
        return 0;
    }
    // This must use the same test as the counting loop, because the array has room for exactly
    // that many indices.
    for (int32_t i = 0; i < signals.mCount; i++)
        if (vhdloutSelected(signals.mSignals[i]))
            sSignals[sSignalCount++] = i;
    return 1;
}

// May be called repeatedly, as free accepts null. The count is reset with the pointer so that no
// loop runs over released memory.
void vhdlout_FreeSelection() {
    free(sSignals);
    sSignals = nullptr;
    sSignalCount = 0;
}

void vhdlout_OpenFile(int16_t inAppend) {
    result_CloseFile(sDump);
    if (gLogicCounters.mVhdlSignals == 0 || sSignalCount == 0)
        return;
    char path[KORVA_PATH_SIZE];
    if (file_BuildCircuitFileName(path, ".vhdl.out") != 0 ||
        result_OpenFile(sDump, path, inAppend != 0, false, "write the VHDL signal values") ==
            nullptr)
        return;
    // A continued run already has its header in the file. If a fresh header cannot be written in
    // full, the dump is closed at once.
    if (!inAppend && !vhdloutWriteHeader(sDump.mStream))
        result_CloseFile(sDump, true);
}

void vhdlout_AppendRow(int16_t) {
    if (sDump.mStream == nullptr)
        return;
    FILE *file = sDump.mStream;
    // The time is in exponent form with six decimals: 0.0000025 becomes 2.500000e-06. Each value
    // then brings its own leading space.
    fprintf(file, "%le", gLogicEngine.mLogicTime);
    for (int32_t i = 0; i < sSignalCount; i++) {
        // The stored indices must still fit the circuit's signal table, so the selection has to be
        // rebuilt when that table changes.
        const T_LogicSignal *signal = logic_GetSignal(sSignals[i]);
        // A signal hidden since the selection was made stays out of every row.
        if (!vhdloutSelected(signal))
            continue;
        if (!vhdloutWriteValue(file, signal))
            fprintf(file, "internal error: could not retrieve value for signal '%s'\n",
                    signal->mName);
    }
    fputc('\n', file);
}

// The end of any other analysis leaves the dump as it is and reports success.
int16_t vhdlout_CloseFile(int32_t inAnalysis) {
    if (inAnalysis != kAnalysisTransient)
        return 1;
    return result_CloseFile(sDump);
}

int16_t vhdlout_IsOpen() {
    return sDump.mStream != nullptr ? 1 : 0;
}

// An unknown signal counts as type 0 and a type outside the table falls back as well, so both give
// 'A'. Types 3 and 8 both give 'L'.
char vhdlout_TypeLetter(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    const int16_t type = signal != nullptr ? signal->mValue.mZ3AVType : 0;
    return type >= 0 && type <= 8 ? kTypeLetters[type] : 'A';
}

std::string vhdlout_GetReadPath() {
    // The flush lets a reader see the rows written so far. If it fails or no dump is open, the
    // path is built from the circuit's name, without checking that such a file exists; an empty
    // string means it could not be built.
    if (sDump.mStream != nullptr && fflush(sDump.mStream) == 0)
        return sDump.mWritten;
    char path[KORVA_PATH_SIZE];
    return file_BuildCircuitFileName(path, ".vhdl.out") == 0 ? path : "";
}

// The result is one of the forms by which trace_AppendSourceValue chooses how to read and store a
// value. An unknown signal and the types without a case are traced as logic.
int32_t vhdlout_TraceSourceKind(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr)
        return TRACE_VHDL_LOGIC;
    switch (signal->mValue.mZ3AVType) {
    case Z3AV_ENUM:
        return TRACE_VHDL_ENUM;
    case Z3AV_INT:
        return TRACE_VHDL_INTEGER;
    case Z3AV_REAL:
        return TRACE_VHDL_REAL;
    case Z3AV_STR:
        return TRACE_VHDL_STRING;
    default:
        return TRACE_VHDL_LOGIC;
    }
}
