/*
 * Gives the VHDL and mixed-language side access to logic signals: it finds them by name, reads
 * their values as plain C types, keeps the VHDL ports and looks up deferred constants among the
 * circuit's parameters. Ports are held in a growing array, and the hash table gCircuit.mVhdlPorts
 * leads from a name to a place in it, so the two must change together. The value readers go from a
 * signal number to a view's callback and give a fixed substitute when a step fails. The two
 * connection checks scan the signal table and stop at the first signal that breaks their rule.
 */
#include "kernel/logic/hdlside.h"

#include <cfloat>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "kernel/core/circuit.h"
#include "kernel/core/params.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "korva/messages.h"
#include "korva/z3av.h"
#include <cstdlib>

// STANDIN: the logic-signal table alone; the alias table of the logic signals, which the
// elaboration of compiled VHDL units fills, is looked at too once that elaboration exists.
int32_t KORVA_GetLogicNodeIndex(const char *inFormat, ...) {
    T_HashTable *names = gCircuit.mLogicSignals.mNames;
    if (names == nullptr || inFormat == nullptr)
        return -1;
    va_list args;
    va_start(args, inFormat);
    // A variadic function can't pass on its own arguments directly, so the started list goes to
    // the variant that takes a va_list and builds the name from it.
    int32_t index = KORVA_vHashGetData(names, inFormat, args);
    va_end(args);
    return index;
}

int32_t logic_FindHdlSignal(const char *inName) {
    T_HashTable *names = gCircuit.mLogicSignals.mNames;
    if (names == nullptr || inName == nullptr)
        return -1;
    // The name is passed through "%s" so that a percent sign in it is not read as a format. A
    // signal that exists but lacks the VHDL language bit gives -1, just like an unknown one.
    const T_LogicSignal *signal = logic_GetSignal(KORVA_HashGetData(names, "%s", inName));
    return signal != nullptr && (signal->mLanguages & LANG_VHDL) != 0 ? signal->mIndex : -1;
}

// Reads the type from the stored value without calling the callback. Only the first view counts
// here: a signal whose callback is in its second view gives 0.
int16_t logic_GetHdlSignalType(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr || signal->mView.mGetValue == nullptr)
        return 0;
    return signal->mValue.mZ3AVType;
}

namespace {

constexpr int32_t kPortChunk = 128;

// Owns the port records, of which the first sPortCount entries are valid. The names in them come
// from the hash table and are not freed with the records.
T_VhdlPort **sPorts = nullptr;
int32_t sPortCount = 0;
int32_t sPortCapacity = 0;
int16_t sSourceQuantityMode = 0;

// The signal's value through its own callback, or its VHDL view's; false without one.
bool hdlsideReadValue(const T_LogicSignal *inSignal, s_Z3AVValue *outValue) {
    const T_LogicView *view = &inSignal->mView;
    // The second view is tried only when the first has no callback; a first callback that fails is
    // not followed by another attempt.
    if (view->mGetValue == nullptr && inSignal->mSecondView != nullptr &&
        inSignal->mSecondView->mLanguage == LANG_VHDL)
        view = inSignal->mSecondView;
    return view->mGetValue != nullptr && view->mGetValue(view->mHandle, outValue) != 0;
}

bool hdlsideBothViews(const T_LogicSignal *inSignal) {
    return (inSignal->mLanguages & LANG_VHDL) != 0 && (inSignal->mLanguages & LANG_VERILOG) != 0;
}

} // namespace

T_VhdlPort *vhdl_FindPort(const char *inName) {
    if (gCircuit.mVhdlPorts == nullptr || inName == nullptr)
        return nullptr;
    // The data is the port's position + 1; 0 for a name without a port.
    int32_t position = KORVA_HashGetData(gCircuit.mVhdlPorts, "%s", inName) - 1;
    // Data 3 gives sPorts[2], and data 0 gives -1, which fails the first test. The upper test
    // turns away positions the hash table may still hold after hdlside_FreeTables has emptied the
    // array.
    return position >= 0 && position < sPortCount ? sPorts[position] : nullptr;
}

int32_t vhdl_GetPortCount() {
    return sPortCount;
}

// Registering a name again succeeds but keeps the first port's signal and flags. The two unnamed
// arguments are ignored.
int16_t KORVA_InstantiateVhdlPort(const char *inName, int32_t, int32_t inSignal, int32_t,
                                  int16_t inFlag, int16_t inHidden) {
    if (gCircuit.mVhdlPorts == nullptr || inName == nullptr)
        return 0;
    if (vhdl_FindPort(inName) != nullptr)
        return 1;
    // A failure after this point leaves the name in the hash table without data, which
    // vhdl_FindPort takes for no port.
    const char *name = KORVA_HashString(gCircuit.mVhdlPorts, nullptr, "%s", inName);
    if (name == nullptr) {
        KORVA_Error("unable to register the VHDL port name '%s'\n", inName);
        return 0;
    }
    if (sPortCount == sPortCapacity) {
        auto **grown = static_cast<T_VhdlPort **>(realloc(
            sPorts, sizeof(T_VhdlPort *) * static_cast<size_t>(sPortCapacity + kPortChunk)));
        if (grown == nullptr) {
            KORVA_Error("not enough memory for VHDL port '%s'\n", inName);
            return 0;
        }
        // Assigned only after the null test, so a failed realloc leaves the old array and its
        // ports in place.
        sPorts = grown;
        sPortCapacity += kPortChunk;
    }
    auto *port = static_cast<T_VhdlPort *>(calloc(1, sizeof(T_VhdlPort)));
    if (port == nullptr) {
        KORVA_Error("not enough memory for VHDL port '%s'\n", inName);
        return 0;
    }
    // Stores the position the port is about to get, plus one: the first port stores 1 and goes
    // into sPorts[0]. The count rises only once this has worked, so a failure needs no more than
    // freeing the record.
    if (!KORVA_HashSetData(gCircuit.mVhdlPorts, sPortCount + 1, "%s", name)) {
        free(port);
        KORVA_Error("unable to register the VHDL port name '%s' (hash data error)\n", inName);
        return 0;
    }
    port->mName = name;
    port->mSignal = inSignal;
    // Only the lowest bit of each argument counts, so an inHidden of 2 does not hide the port.
    port->mFlags = (inFlag & 1) | ((inHidden & 1) != 0 ? VHDLPORT_HIDDEN : 0);
    sPorts[sPortCount++] = port;
    return 1;
}

double KORVA_GetDeferredConstantValue(const char *inLibrary, const char *inPackage,
                                      const char *inName) {
    char separator = gCircuit.mOptions.mHierChar;
    char scope[1024];
    snprintf(scope, sizeof scope, "%s%c%s", inLibrary, separator, inPackage);
    // Searches from the narrowest scope to the widest. For library work, package p and separator
    // '.', the scopes are "work.p", then "p", then none, and the first match wins.
    T_Param *found = param_GetEntryByName(&gCircuit.mParams, scope, inName, 0);
    if (found == nullptr)
        found = param_GetEntryByName(&gCircuit.mParams, inPackage, inName, 0);
    if (found == nullptr)
        found = param_GetEntryByName(&gCircuit.mParams, nullptr, inName, 0);
    // Messages appear only while the analysis kind is 0; the value returned is the same either
    // way.
    bool quiet = gRunState.mAnalysisKind != 0;
    if (found == nullptr) {
        if (!quiet)
            KORVA_VHDL_Warning("no parameter found for deferred constant %s in library %s "
                               "package %s\n",
                               inName, inLibrary, inPackage);
        // The caller can't tell this from a parameter whose value is 0.
        return 0.0;
    }
    if (!quiet)
        KORVA_VHDL_Message("parameter %s assigned to deferred constant %s in library %s package "
                           "%s\n",
                           found->mKey, inName, inLibrary, inPackage);
    return found->mValue;
}

void KORVA_SetVhdlAmsSourceQty(int16_t inMode) {
    sSourceQuantityMode = inMode;
}

int16_t hdlside_GetSourceQuantityMode() {
    return sSourceQuantityMode;
}

// Leaves gCircuit.mVhdlPorts as it is. With the pointer and both counts cleared, a second call
// does nothing harmful and new ports can be registered from the start.
void hdlside_FreeTables() {
    for (int32_t i = 0; i < sPortCount; i++)
        free(sPorts[i]);
    free(sPorts);
    sPorts = nullptr;
    sPortCount = 0;
    sPortCapacity = 0;
    sSourceQuantityMode = 0;
}

// Reduces the logic states to U, 0, 1, Z and X: weak L and H become 0 and 1, and the remaining
// states become X. X also stands for a missing signal, a failed read or a value of another type.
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

// INT32_MIN marks a failed read or a type other than integer or enumeration. Real and logic values
// are not converted.
int32_t logic_GetSignalIntegerValue(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    s_Z3AVValue value{};
    if (signal == nullptr || !hdlsideReadValue(signal, &value) ||
        (value.mZ3AVType != Z3AV_INT && value.mZ3AVType != Z3AV_ENUM))
        return INT32_MIN;
    return value._Z3AV_INT;
}

// Integers are widened to double, but an enumeration counts as a failure here, unlike in the
// integer reader. The failure value is -DBL_MAX because DBL_MIN is a tiny positive number.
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

// Asks only the first view, with no fallback to the second. On failure the buffer is overwritten
// with "unknown", cut to inSize, so the caller has text to show even when 0 is returned.
int16_t logic_GetSignalStringValue(int32_t inSignal, char *outText, int32_t inSize) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal != nullptr && signal->mView.mGetStringValue != nullptr &&
        signal->mView.mGetStringValue(signal->mView.mHandle, outText, inSize))
        return 1;
    snprintf(outText, inSize, "%s", "unknown");
    KORVA_TypedWarning(WARNING_MISC,
                       "At time: %.3lE, can't get string value of signal '%s' (replaced by '%s')",
                       gLogicEngine.mLogicTime, signal != nullptr ? signal->mName : "", outText);
    return 0;
}

// Rejects a signal that has both languages and is also driven by an interface device. Only the
// first such signal is reported.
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
        // The type comes from the stored value, not from a callback. An integer signal known to
        // both languages is rejected, while the same signal in VHDL alone passes.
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
