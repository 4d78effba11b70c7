/*
 * Finds logic signals by name in the circuit's signal table, reads their present values as plain C
 * types, and refuses language mixes that cannot be connected. A name is hashed to an index, and
 * the index leads to the signal record. The logic, integer and real readers share one helper that
 * runs a view's callback, and each turns a failed read or an unsuitable type into its own fallback
 * value. The two checks walk the whole table and stop at the first offending signal with an error
 * and 0.
 */
#include "kernel/netlist/hdlside.h"

#include <cfloat>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "kernel/core/circuit.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "korva/messages.h"
#include "korva/z3av.h"

// STANDIN: the logic-signal table alone; the alias table of the HDL-side instantiation is
// looked at too once it exists.
int32_t KORVA_GetLogicNodeIndex(const char *inFormat, ...) {
    T_HashTable *names = gCircuit.mLogicSignals.mNames;
    if (names == nullptr || inFormat == nullptr)
        return -1;
    va_list args;
    va_start(args, inFormat);
    // The hash lookup formats the name itself, so the caller's arguments are passed on as a
    // va_list.
    int32_t index = KORVA_vHashGetData(names, inFormat, args);
    va_end(args);
    return index;
}

int32_t logic_FindHdlSignal(const char *inName) {
    T_HashTable *names = gCircuit.mLogicSignals.mNames;
    if (names == nullptr || inName == nullptr)
        return -1;
    // The name is an argument of "%s", so a percent sign in it is not taken as a format. A signal
    // without the VHDL bit gives -1 even though its name is in the table.
    const T_LogicSignal *signal = logic_GetSignal(KORVA_HashGetData(names, "%s", inName));
    return signal != nullptr && (signal->mLanguages & LANG_VHDL) != 0 ? signal->mIndex : -1;
}

// Reads the type stored in the record without running the callback. A second view does not count
// here.
int16_t logic_GetHdlSignalType(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr || signal->mView.mGetValue == nullptr)
        return 0;
    return signal->mValue.mZ3AVType;
}

// STANDIN: the VHDL port table is not built yet, so no name is a VHDL port.
T_VhdlPort *vhdl_FindPort(const char *) {
    return nullptr;
}

namespace {

// The signal's value through its own callback, or its VHDL view's; false without one.
bool hdlsideReadValue(const T_LogicSignal *inSignal, s_Z3AVValue *outValue) {
    // The second view is tried only when the first has no callback; a first callback that returns
    // 0 fails the read without a retry.
    const T_LogicView *view = &inSignal->mView;
    if (view->mGetValue == nullptr && inSignal->mSecondView != nullptr &&
        inSignal->mSecondView->mLanguage == LANG_VHDL)
        view = inSignal->mSecondView;
    return view->mGetValue != nullptr && view->mGetValue(view->mHandle, outValue) != 0;
}

bool hdlsideBothViews(const T_LogicSignal *inSignal) {
    return (inSignal->mLanguages & LANG_VHDL) != 0 && (inSignal->mLanguages & LANG_VERILOG) != 0;
}

} // namespace

// Weak levels fold into strong ones: L reads as 0 and H as 1. An unreadable signal gives X, just
// as an unknown level does.
int32_t logic_GetSignalLogicValue(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    s_Z3AVValue value{};
    if (signal == nullptr || !hdlsideReadValue(signal, &value) || value.mZ3AVType != Z3AV_LOG)
        return Z3AV_LOGIC_X;
    switch (value._Z3AV_LOG) {
    case Z3AV_LOGIC_U:
        return Z3AV_LOGIC_U;
    case Z3AV_LOGIC_0:
    case Z3AV_LOGIC_L:
        return Z3AV_LOGIC_0;
    case Z3AV_LOGIC_1:
    case Z3AV_LOGIC_H:
        return Z3AV_LOGIC_1;
    case Z3AV_LOGIC_Z:
        return Z3AV_LOGIC_Z;
    default:
        return Z3AV_LOGIC_X;
    }
}

// INT32_MIN means no integer could be read. Enumerations are read through the integer member.
int32_t logic_GetSignalIntegerValue(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    s_Z3AVValue value{};
    if (signal == nullptr || !hdlsideReadValue(signal, &value) ||
        (value.mZ3AVType != Z3AV_INT && value.mZ3AVType != Z3AV_ENUM))
        return INT32_MIN;
    return value._Z3AV_INT;
}

// Integers widen, so 3 reads as 3.0; other types give -DBL_MAX.
double logic_GetSignalRealValue(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    s_Z3AVValue value{};
    if (signal == nullptr || !hdlsideReadValue(signal, &value))
        return -DBL_MAX;
    if (value.mZ3AVType == Z3AV_REAL)
        return value._Z3AV_REAL;
    if (value.mZ3AVType == Z3AV_INT)
        return value._Z3AV_INT;
    return -DBL_MAX;
}

// Uses the first view's string callback only.
int16_t logic_GetSignalStringValue(int32_t inSignal, char *outText, int32_t inSize) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal != nullptr && signal->mView.mGetStringValue != nullptr &&
        signal->mView.mGetStringValue(signal->mView.mHandle, outText, inSize))
        return 1;
    // Cut to the buffer, so a size of 4 leaves "unk". It comes before the warning, which prints
    // the buffer.
    snprintf(outText, inSize, "%s", "unknown");
    KORVA_TypedWarning(WARNING_MISC,
                       "At time: %.3lE, can't get string value of signal '%s' (replaced by '%s')",
                       gLogicEngine.mLogicTime, signal != nullptr ? signal->mName : "", outText);
    return 0;
}

int16_t logic_CheckAnalogVhdlVerilog() {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        const T_LogicSignal *signal = signals.mSignals[i];
        if (hdlsideBothViews(signal) && (signal->mFlags & kSignalInterfaceDriven) != 0) {
            KORVA_Error("Analog/VHDL/Verilog connection not allowed (node %s).", signal->mName);
            return 0;
        }
    }
    return 1;
}

int16_t logic_CheckVhdlVerilogTypes() {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        const T_LogicSignal *signal = signals.mSignals[i];
        // The stored type is tested, and only for signals seen by both languages; a real signal
        // with a single language passes.
        int16_t type = signal->mValue.mZ3AVType;
        if (hdlsideBothViews(signal) && type != Z3AV_LOG && type != Z3AV_STR &&
            type != Z3AV_STRENGTH) {
            KORVA_Error("VHDL/Verilog connection not allowed: type of VHDL signal '%s' should be "
                        "'std_logic'",
                        signal->mName);
            return 0;
        }
    }
    return 1;
}
