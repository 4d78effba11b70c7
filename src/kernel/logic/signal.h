// The logic-signal table: signals with their language views, drivers and the name lookups
// that compiled units use.
#pragma once

#include <cstdint>

#include "kernel/core/circuit.h"
#include "korva/hash.h"
#include "korva/pools.h"
#include "korva/z3av.h"

struct T_LogicEvent;
struct T_LogicProcess;
struct T_InterfaceDevice;

// Hooks of a signal view, as compiled code hands them over cast to T_Z3AVCbHandle.
using T_SolveHook = int16_t (*)(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver);
using T_AssignHook = int16_t (*)(T_Z3AVHandle inHandle, s_Z3AVValue inValue);
using T_GetValueHook = int16_t (*)(T_Z3AVHandle inHandle, s_Z3AVValue *outValue);
using T_GetStringHook = int16_t (*)(T_Z3AVHandle inHandle, char *outBuffer, int32_t inSize);

// The compiled object of one language and its hooks.
struct T_LogicView {
    int16_t mLanguage;
    T_Z3AVHandle mHandle;
    T_SolveHook mSolve; // null for an unresolved signal
    T_AssignHook mAssign;
    T_GetValueHook mGetValue;
    T_GetStringHook mGetStringValue;
};

struct T_LogicDriver;

// Signal flags.
constexpr uint32_t kSignalDriven = 0x1;
constexpr uint32_t kSignalInterfaceDriven = 0x2; // an analog-to-digital interface drives it
constexpr uint32_t kSignalInternal = 0x4;
constexpr uint32_t kSignalInHistory = 0x10;
constexpr uint32_t kSignalInVhdlDump = 0x20;
constexpr uint32_t kSignalShownLogic = 0x40; // in a logic or bus trace
constexpr uint32_t kSignalShownHdl = 0x80;   // in an HDL trace
constexpr uint32_t kSignalShown = kSignalShownLogic | kSignalShownHdl;
constexpr uint32_t kSignalToggleVerilog0 = 0x100;
constexpr uint32_t kSignalToggleVerilog1 = 0x400;

struct T_LogicSignal {
    int32_t mIndex;
    const char *mName;
    uint8_t mLanguages; // OR of the languages of both views
    int32_t mLink;      // the signal this one is connected to (a port to its actual), -1 for none
    T_LogicDriver *mSingleDriver; // the one interface-fed driver an unresolved signal may have
    s_Z3AVValue mValue;           // as the kernel last resolved or read it
    s_Z3AVValue mSnapshot;        // saved with the operating point
    uint32_t mFlags;
    T_LogicView mView;          // the main view
    T_LogicView *mSecondView;   // the other language's view, or null
    T_LogicDriver *mDrivers;    // newest first
    T_LogicProcess *mProcesses; // newest first
    T_LogicEvent *mEvents;      // pending events in time order
    // The logic code before the last change and the times of the last two changes, which
    // digital C modules read.
    int16_t mPreviousCode;
    double mChangeTime1;
    double mChangeTime2;
};

// Driver flags.
constexpr uint32_t kDriverActive = 0x1; // scheduled a transaction since the run's initialisation

struct T_LogicDriver {
    uint8_t mLanguage;
    int32_t mSignal;
    s_Z3AVValue mValue;
    T_LogicEvent *mTransactions; // pending transactions in time order
    uint32_t mFlags;
    T_LogicDriver *mNext; // next driver of the same signal
    T_InterfaceDevice *mInterfaceDevice;
};

// What the logic engine did in a run, for the analysis statistics: scheduled events by the
// language of their driver (variable events by the signal's), the due transactions and variable
// updates that changed their signal, the processes called. Every run starts them from zero.
struct T_LogicEventCounters {
    int32_t mVerilogDriverEvents;
    int32_t mVhdlDriverEvents;
    int32_t mVerilogVariableEvents;
    int32_t mVhdlVariableEvents;
    int32_t mAbstractEvents;          // process wake-ups and stops scheduled by compiled code
    int32_t mVhdlUselessDriverEvents; // dropped when scheduled: they would change nothing
    int32_t mVerilogPropagatedDriverEvents;
    int32_t mVhdlPropagatedDriverEvents;
    int32_t mVerilogPropagatedVariableEvents;
    int32_t mPropagatedProcesses;
};

// Counters of the logic side for the analysis statistics; reset with the circuit tables.
struct T_LogicCounters {
    int32_t mDrivers;
    int32_t mProcesses;
    int32_t mVerilogSignals;
    int32_t mVhdlSignals;
    int32_t mVerilogProcesses;
    int32_t mVhdlProcesses;
    T_LogicEventCounters mEvents;
};

extern T_LogicCounters gLogicCounters;

// The loaded circuit has a logic part: logic drivers or processes of C modules, Verilog or VHDL.
bool logic_CircuitHasLogic();
// What the analyses run as the logic part: the above, or logic signals of any kind.
bool logic_HasLogicPart();

// Creates and frees the table's array, record pool and name index (with the values the
// signals and their drivers own).
int16_t logic_CreateSignalTable();
void logic_FreeSignalTable();
// Registers the logic engine's records of a circuit (signals, driver and process pools, clocks,
// user-defined gates) with the circuit's reset.
void logic_RegisterCircuitTables();

// A new zeroed signal appended to the table, null when the table cannot grow.
T_LogicSignal *logic_AllocateSignal();
// A new driver of the signal pushed on its driver list; null after a message.
T_LogicDriver *logic_AllocateDriver(int16_t inLanguage, int32_t inSignal);

// The signal of an index, null for an index outside the table. Inline: the engine asks for one
// at every event.
inline T_LogicSignal *logic_GetSignal(int32_t inSignal) {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    return inSignal >= 0 && inSignal < signals.mCount ? signals.mSignals[inSignal] : nullptr;
}
// The logic code (1 X, 2 0, 3 1, 4 Z) of a LOG or STRENGTH value; 1 for any other value.
int16_t logic_ValueCode(const s_Z3AVValue &inValue);
// Records a change of the signal's value at the time: the code it had, and the change times.
void logic_NoteValueChange(T_LogicSignal *ioSignal, int16_t inPreviousCode, double inTime);
// Forgets the changes of every signal (the start of a run).
void logic_ResetValueChanges();

// Marks the signal and every signal down its link chain as driven.
void logic_MarkChainDriven(T_LogicSignal *ioSignal);
