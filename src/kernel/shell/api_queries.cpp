// Exports through which hosts, scripts and plug-ins identify the kernel and read the loaded
// circuit: signals, logic signals and their drivers, simple parts, counts and .PARAM entries.
// Every query reads the circuit tables as they stand; nothing is cached here.
#include <cstdio>
#include <cstring>

#include "kernel/compiled/vord.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/params.h"
#include "kernel/core/release.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/eventq.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/modules.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/udg.h"
#include "kernel/logic/value.h"
#include "kernel/shell/apitext.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/session.h"
#include "kernel/solver/transient.h"
#include "korva/circuit.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "korva/z3av.h"
#include "platform/windowing.h"

namespace {

// A null signal or a signal without a name reads as an empty string, so the result can go straight
// into a %s message or back to a host. Otherwise the caller gets the signal's own name pointer,
// not a copy.
const char *apiqueries_SignalName(const T_LogicSignal *inSignal) {
    return inSignal != nullptr && inSignal->mName != nullptr ? inSignal->mName : "";
}

// Shared tail of the four driver-scheduling exports. A null driver or a session without a circuit
// returns 0 and schedules nothing; otherwise the scheduler's own result is passed on. With
// inAbsolute 0 the callers pass a delay as inTime, with 1 a point in time.
int16_t apiqueries_Schedule(T_Z3AVHandle inDriver, s_Z3AVValue inValue, double inTime,
                            int16_t inAbsolute, int16_t inDelta) {
    if (inDriver == nullptr || !gSession.mLoaded)
        return 0;
    return Z3AV_ScheduleDriverEvent(inTime, inAbsolute, inDriver, inValue, 0.0, inDelta);
}

// The type tag and the matching field have to be set together, because readers such as
// KORVA_GetLogicSignalInteger choose the field by the tag. The braces zero everything else first.
s_Z3AVValue apiqueries_IntegerValue(int32_t inValue) {
    s_Z3AVValue value{};
    value.mZ3AVType = Z3AV_INT;
    value._Z3AV_INT = inValue;
    return value;
}

s_Z3AVValue apiqueries_RealValue(double inValue) {
    s_Z3AVValue value{};
    value.mZ3AVType = Z3AV_REAL;
    value._Z3AV_REAL = inValue;
    return value;
}

} // namespace

void KORVA_GetVersion(double *outVersion) {
    if (outVersion != nullptr)
        *outVersion = kReleaseMajor + kReleaseMinor / 10.0;
}

void KORVA_GetRevision(int32_t *outRevision) {
    if (outRevision != nullptr)
        *outRevision = kReleaseRevision;
}

void KORVA_PRAXO_GetRevision(int32_t *outRevision) {
    KORVA_GetRevision(outRevision);
}

// Parts 4, 2, 7 with suffix "b" give "4.2.7b". snprintf cuts the text to the buffer and terminates
// it, and a cut text still returns 1; a 0 means that there was no buffer to write to.
int16_t KORVA_GetVersionString(char *outBuffer, int16_t inBufferSize) {
    if (outBuffer == nullptr || inBufferSize < 1)
        return 0;
    snprintf(outBuffer, static_cast<size_t>(inBufferSize), "%d.%d.%d%s", kReleaseMajor,
             kReleaseMinor, kReleaseRevision, kReleaseSuffix);
    return 1;
}

void KORVA_BringToForeground(void) {
    platform_RaiseMainWindow();
}

// The main window's close runs the quit procedure; a batch kernel has no window and holds no
// console of its own to release.
void KORVA_Quit(void) {
    platform_CloseMainWindow();
}

namespace {

// The source opens in an editor bound to it and the dispatcher compiles the front editor's
// module; without windows to open it in, the named file is compiled as it stands.
void compileModule(const char *inPathName, int32_t inCommand,
                   int16_t (*inCompileDirectly)(const char *)) {
    if (inPathName == nullptr)
        return;
    if (editor_OpenFile(1, inPathName) != nullptr)
        frame_DispatchCommand(inCommand, 0);
    else
        inCompileDirectly(inPathName);
}

// Binds command number 271 so that the analog compile fits the one-argument pointer that
// compileModule expects.
int16_t compileAnalogDirectly(const char *inPathName) {
    return frame_CompileModuleFile(271, inPathName);
}

} // namespace

// The result is 0 on every path, a null path name included, so it says nothing about whether the
// module compiled.
int16_t KORVA_CompileAnalogModule(const char *inPathName) {
    compileModule(inPathName, 271, compileAnalogDirectly);
    return 0;
}

// dmd_CompileModule already has the signature that compileModule needs, so the logic side takes no
// adapter. As with the analog export, the 0 is no compile status.
int16_t KORVA_CompileLogicModule(const char *inPathName) {
    compileModule(inPathName, 272, dmd_CompileModule);
    return 0;
}

int16_t KORVA_IsCircuitLoaded(void) {
    return gSession.mLoaded;
}

// The sum is also the highest index that KORVA_GetSignalAt maps to an entry. -1 tells a missing
// circuit from one that has no signals.
int32_t KORVA_GetSignalCount(void) {
    if (!gSession.mLoaded)
        return -1;
    return gCircuit.mNodeCount + gCircuit.mLogicSignals.mCount;
}

// Indices start at 1 and run through the analog nodes first, then the logic signals, whose own
// table starts at 0. With 5 nodes, index 5 is the last node and index 6 becomes logic signal 6 - 5
// - 1 = 0. Any change of this order must be matched in KORVA_GetSignalCount.
const char *KORVA_GetSignalAt(int32_t inIndex) {
    if (!gSession.mLoaded || inIndex < 1)
        return "";
    int32_t nodes = gCircuit.mNodeCount;
    if (inIndex <= nodes) {
        const char *name = KORVA_GetNetName(inIndex);
        return name != nullptr ? name : "";
    }
    return apiqueries_SignalName(logic_GetSignal(inIndex - nodes - 1));
}

int16_t KORVA_NetIsGlobal(const char *inName) {
    return inName != nullptr && globalnet_Contains(&gCircuit.mAnalogNodes, inName) ? 1 : 0;
}

int16_t KORVA_HasGlobalVerilogNet(void) {
    return gCircuit.mAnalogNodes.mGlobalVerilogNet != 0 ? 1 : 0;
}

// Returns 0 on success and 1 on refusal. Index 0 is accepted here, unlike in KORVA_GetSignalAt.
// The test against mUnknownCount keeps the read inside the solution when it holds fewer entries
// than the circuit has nodes. A null outValue still returns 0, so a host can merely probe an
// index.
int16_t KORVA_GetNodeVoltage(int32_t inIndex, double *outValue) {
    if (!gSession.mLoaded || gRunState.mSolution == nullptr || inIndex < 0 ||
        inIndex > gCircuit.mNodeCount || inIndex >= gRunState.mUnknownCount)
        return 1;
    if (outValue != nullptr)
        *outValue = runstate_ReadUnknown(gRunState.mSolution, inIndex);
    return 0;
}

// A circuit with analog nodes asks the transient solver for its next step; a purely logic one
// takes the time of the event at the head of the queue. -1.0 means that no analysis is running or
// that the queue is empty.
double KORVA_FindNextTimePoint(void) {
    if (gRunState.mAnalysisKind == 0)
        return -1.0;
    if (gCircuit.mNodeCount > 0)
        return transient_PreviewNextTimePoint();
    return gEventQueue.mHead != nullptr ? gEventQueue.mHead->mTime : -1.0;
}

int16_t KORVA_VerilogDisable(const char *, const char *, const char *, int16_t *) {
    return 0;
}

double KORVA_GetSimulationAnalogTime(void) {
    return KORVA_SimulationAnalogTime;
}

double KORVA_GetSimulationLogicTime(void) {
    return KORVA_SimulationLogicTime;
}

// Logic node names are tried first and VHDL ports second, a port supplying the index of the signal
// it is bound to. A miss is any negative number, so callers should test for below 0.
int32_t KORVA_GetLogicSignalIndex(const char *inName) {
    if (!gSession.mLoaded || inName == nullptr)
        return -1;
    // The lookup takes a format, so the name goes in as an argument; a percent sign inside it
    // would otherwise be read as a conversion.
    int32_t index = KORVA_GetLogicNodeIndex("%s", inName);
    if (index < 0)
        if (const T_VhdlPort *port = vhdl_FindPort(inName))
            index = port->mSignal;
    return index < gCircuit.mLogicSignals.mCount ? index : -1;
}

// An unknown index gives null here, not the empty string that KORVA_GetSignalAt returns.
const char *KORVA_GetLogicSignalNamePtr(int32_t inIndex) {
    const T_LogicSignal *signal = logic_GetSignal(inIndex);
    return signal != nullptr ? signal->mName : nullptr;
}

// mLanguages is a set of bits and VHDL is tested first, so a signal known to both languages
// reports the type of its present value. A signal that is Verilog alone reports 1, and one with
// neither bit -1.
int32_t KORVA_GetLogicSignalType(int32_t inIndex) {
    const T_LogicSignal *signal = logic_GetSignal(inIndex);
    if (signal == nullptr)
        return -1;
    if (signal->mLanguages & LANG_VHDL)
        return logic_ReadSignalValue(inIndex).mZ3AVType;
    return (signal->mLanguages & LANG_VERILOG) ? 1 : -1;
}

int32_t KORVA_GetLogicSignalLanguage(int32_t inIndex) {
    const T_LogicSignal *signal = logic_GetSignal(inIndex);
    return signal != nullptr ? signal->mLanguages : 0;
}

// -1 stands for a missing signal and for a type without an integer reading, yet an integer signal
// may hold -1 itself. KORVA_GetLogicSignalType tells these cases apart.
int32_t KORVA_GetLogicSignalInteger(int32_t inIndex) {
    if (logic_GetSignal(inIndex) == nullptr)
        return -1;
    s_Z3AVValue value = logic_ReadSignalValue(inIndex);
    // A Verilog value arrives with its strengths: its logic code reads as for a LOG value.
    if (value.mZ3AVType == Z3AV_STRENGTH) {
        s_Z3AVValue logic{};
        Z3AV_ConvertStrength2Log(&value, &logic);
        value = logic;
    }
    switch (value.mZ3AVType) {
    case Z3AV_LOG:
        return value._Z3AV_LOG;
    // An enumeration value keeps its position in the integer field, so both types are read from
    // there.
    case Z3AV_ENUM:
    case Z3AV_INT:
        return value._Z3AV_INT;
    default:
        return -1;
    }
}

double KORVA_GetLogicSignalReal(int32_t inIndex) {
    if (logic_GetSignal(inIndex) == nullptr)
        return 0.0;
    s_Z3AVValue value = logic_ReadSignalValue(inIndex);
    return value.mZ3AVType == Z3AV_REAL ? value._Z3AV_REAL : 0.0;
}

// The handle is the first driver in the signal's list; further ones follow through mNext. A signal
// without the driven flag gives null, which the scheduling exports then refuse with 0.
T_Z3AVHandle KORVA_GetDriverOfLogicSignalIndex(int32_t inIndex) {
    const T_LogicSignal *signal = logic_GetSignal(inIndex);
    if (signal == nullptr || !(signal->mFlags & kSignalDriven))
        return nullptr;
    return signal->mDrivers;
}

// Despite the name, the result is the driver handle itself and not an index.
T_Z3AVHandle KORVA_GetLogicDriverIndex(int32_t inIndex) {
    return KORVA_GetDriverOfLogicSignalIndex(inIndex);
}

int16_t KORVA_ScheduleLogicDriverInteger(T_Z3AVHandle inDriver, int32_t inValue, double inDelay) {
    return apiqueries_Schedule(inDriver, apiqueries_IntegerValue(inValue), inDelay, 0, 0);
}

int16_t KORVA_ScheduleLogicDriverReal(T_Z3AVHandle inDriver, double inValue, double inDelay) {
    return apiqueries_Schedule(inDriver, apiqueries_RealValue(inValue), inDelay, 0, 0);
}

// The time is a point on the simulation's time axis, and the delta cycle is the caller's choice;
// the delay variants fix it at 0.
int16_t KORVA_ScheduleLogicDriverIntegerAbs(T_Z3AVHandle inDriver, int32_t inValue,
                                            double inAbsTime, int16_t inDeltaCycle) {
    return apiqueries_Schedule(inDriver, apiqueries_IntegerValue(inValue), inAbsTime, 1,
                               inDeltaCycle);
}

int16_t KORVA_ScheduleLogicDriverRealAbs(T_Z3AVHandle inDriver, double inValue, double inAbsTime,
                                         int16_t inDeltaCycle) {
    return apiqueries_Schedule(inDriver, apiqueries_RealValue(inValue), inAbsTime, 1, inDeltaCycle);
}

int32_t KORVA_GetPartCount(void) {
    if (!gSession.mLoaded)
        return -1;
    return resistor_GetCount() + capacitor_GetCount() + inductor_GetCount();
}

// The index is reduced family by family, in the order resistors, capacitors, inductors. With 3
// resistors and 2 capacitors, index 5 becomes 4, then 4 - 3 = 1, the second capacitor.
// KORVA_GetPartCount must sum the same families.
const char *KORVA_GetPartAt(int32_t inIndex) {
    if (!gSession.mLoaded || inIndex < 1)
        return "";
    int32_t index = inIndex - 1;
    if (index < resistor_GetCount())
        return resistor_GetName(index);
    index -= resistor_GetCount();
    if (index < capacitor_GetCount())
        return capacitor_GetName(index);
    index -= capacitor_GetCount();
    if (index < inductor_GetCount())
        return inductor_GetName(index);
    return "";
}

int32_t KORVA_GetNumberOfLogicNodes(void) {
    return gCircuit.mLogicSignals.mCount;
}

// An interface node is an analog node whose name is also that of a logic signal. The first node
// that breaks a connection rule is reported and ends the count with -1, so a result of 0 or more
// means that every node passed.
int32_t KORVA_GetNumberOfInterfaceNodes(void) {
    int32_t count = 0;
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
        const char *name = KORVA_GetNetName(node);
        // A node without a name takes index -1 and relies on logic_GetSignal answering null for
        // it, which skips the node.
        int32_t index = name != nullptr ? KORVA_GetLogicNodeIndex("%s", name) : -1;
        const T_LogicSignal *signal = logic_GetSignal(index);
        if (signal == nullptr)
            continue;
        // A second entry in the list is enough to refuse the node, so the drivers need no
        // counting.
        if (signal->mDrivers != nullptr && signal->mDrivers->mNext != nullptr) {
            KORVA_Error("interface node '%s' cannot be driven by more than one digital pin",
                        apiqueries_SignalName(signal));
            return -1;
        }
        for (int32_t c = 0; c < clock_GetCount(); c++) {
            const T_Clock *clock = clock_GetRecord(c);
            // A clock record with at most one edge may drive the node directly; from two edges on
            // it is refused.
            if (clock != nullptr && clock->mSignal == index && clock->mEdgeCount > 1) {
                KORVA_Error("logic source '%s' can not directly drive interface node '%s' "
                            "(analog/logic node)",
                            name, apiqueries_SignalName(signal));
                KORVA_Message("Insert a logic buffer (buf gate) between the .CLK or WAVEFORM "
                              "source and the interface node.");
                return -1;
            }
        }
        count++;
    }
    return count;
}

// The return value is a status, 0 for answered and 1 for no circuit, and the yes or no goes to
// outResult. The two flag exports below follow the same pattern.
int32_t KORVA_GetCircuitContainsAnalogBehavioralFlag(int16_t *outResult) {
    if (!gSession.mLoaded)
        return 1;
    if (outResult != nullptr)
        *outResult = vord_GetModuleCount() > 0 || zmodule_GetCount() > 0 ? 1 : 0;
    return 0;
}

int32_t KORVA_GetCircuitContainsLogicBehavioralFlag(int16_t *outResult) {
    if (!gSession.mLoaded)
        return 1;
    if (outResult != nullptr)
        *outResult = gLogicCounters.mVerilogProcesses > 0 || udg_GetInstanceCount() > 0 ? 1 : 0;
    return 0;
}

int32_t KORVA_GetCircuitAllZ_modulesHaveOutputImpedanceFlag(int16_t *outResult) {
    if (!gSession.mLoaded)
        return 1;
    if (outResult != nullptr)
        *outResult = zmodule_AllOutputsHaveImpedance() ? 1 : 0;
    return 0;
}

// The counts per family do not check for a loaded circuit and return what the tables hold, whereas
// KORVA_GetPartCount answers -1 without one.
int32_t KORVA_GetNumberOfResistors(void) {
    return resistor_GetCount();
}

int32_t KORVA_GetNumberOfCapacitors(void) {
    return capacitor_GetCount();
}

int32_t KORVA_GetNumberOfInductors(void) {
    return inductor_GetCount();
}

int32_t KORVA_GetNumberOfBipolars(void) {
    return bjt_GetCount();
}

int32_t KORVA_GetNumberOfDiodes(void) {
    return diode_GetCount();
}

int32_t KORVA_GetNumberOfJfets(void) {
    return jfet_GetCount();
}

int32_t KORVA_GetMosInstanceCount(void) {
    return mos_GetCount();
}

int32_t KORVA_GetNumberOfMosTransistors(void) {
    return mos_GetCount();
}

int32_t KORVA_GetDotParamCount(void) {
    return param_GetCount(&gCircuit.mParams, 0);
}

// A set global flag replaces the hierarchy with null, so whatever inHierarchy holds is then
// ignored.
int32_t KORVA_GetDotParamIndex(const char *inHierarchy, const char *inName, int16_t inGlobalScope) {
    if (inName == nullptr)
        return -1;
    return param_GetIndex(&gCircuit.mParams, inGlobalScope ? nullptr : inHierarchy, inName, 0);
}

const char *KORVA_GetDotParamName(int32_t inIndex) {
    const T_Param *param = param_GetEntry(&gCircuit.mParams, inIndex);
    return param != nullptr ? param->mKey : nullptr;
}

// Each output is optional, and 1 means that the index has no entry. The text buffers come without
// a size, so the caller must provide room for the full name and expression.
int16_t KORVA_GetDotParamAt(int32_t inIndex, char *outName, char *outExpression, double *outValue) {
    const T_Param *param = param_GetEntry(&gCircuit.mParams, inIndex);
    if (param == nullptr)
        return 1;
    if (outName != nullptr)
        api_CopyText(outName, param->mKey);
    if (outExpression != nullptr)
        api_CopyText(outExpression, param->mText);
    if (outValue != nullptr)
        *outValue = param->mValue;
    return 0;
}
