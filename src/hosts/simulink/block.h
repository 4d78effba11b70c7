// The block that embeds the simulation kernel in a model: its record, the kernel entries it
// binds by name, the maps from its ports to kernel signals, and the operations the callbacks
// put together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/simulink/sfun_host.h"
#include "korva_api.h"

// Texts the block keeps (errors, warnings, paths, names) hold at most 259 characters.
constexpr size_t kBlockTextSize = 260;
// Line names are cut to this many characters.
constexpr size_t kLineNameLength = 99;

// The kernel library and its entries, bound by name. Those the block never calls are bound for
// the release check of the table alone; an optional one may be null.
struct T_KernelEntryTable {
    void *mLibrary = nullptr;
    decltype(&KORVA_GetVersion) mGetVersion = nullptr;
    decltype(&KORVA_GetRevision) mGetRevision = nullptr;
    decltype(&KORVA_GetVersionString) mGetVersionString = nullptr;  // optional
    decltype(&KORVA_PRAXO_GetRevision) mPraxoGetRevision = nullptr; // optional
    decltype(&KORVA_InitPraxo) mInitPraxo = nullptr;
    decltype(&KORVA_FinalizePraxo) mFinalizePraxo = nullptr;
    decltype(&KORVA_SetExclusiveFlag) mSetExclusiveFlag = nullptr;
    decltype(&KORVA_SetTransientDuration) mSetTransientDuration = nullptr;
    decltype(&KORVA_SetTransientMaximumTimestep) mSetTransientMaximumTimestep = nullptr; // opt.
    decltype(&KORVA_SetTransientMinimumTimestep) mSetTransientMinimumTimestep = nullptr; // opt.
    decltype(&KORVA_LoadCircuit) mLoadCircuit = nullptr;
    decltype(&KORVA_SimulationTransientInit) mSimulationTransientInit = nullptr;
    decltype(&KORVA_SimulationTransientRun) mSimulationTransientRun = nullptr;
    decltype(&KORVA_SimulationTransientEnd) mSimulationTransientEnd = nullptr;
    decltype(&KORVA_GetSimulationLogicTime) mGetSimulationLogicTime = nullptr;
    decltype(&KORVA_GetSimulationAnalogTime) mGetSimulationAnalogTime = nullptr;
    decltype(&KORVA_GetTransientMinimumTimestep) mGetTransientMinimumTimestep = nullptr;
    decltype(&KORVA_FindNextTimePoint) mFindNextTimePoint = nullptr;
    decltype(&KORVA_RunMenuCommand) mRunMenuCommand = nullptr;
    decltype(&KORVA_Quit) mQuit = nullptr;
    decltype(&KORVA_GetLogicSignalIndex) mGetLogicSignalIndex = nullptr;
    decltype(&KORVA_GetLogicDriverIndex) mGetLogicDriverIndex = nullptr;
    decltype(&KORVA_GetLogicSignalType) mGetLogicSignalType = nullptr;
    decltype(&KORVA_GetLogicSignalInteger) mGetLogicSignalInteger = nullptr;
    decltype(&KORVA_GetLogicSignalReal) mGetLogicSignalReal = nullptr;
    decltype(&KORVA_ScheduleLogicDriverInteger) mScheduleLogicDriverInteger = nullptr;
    decltype(&KORVA_ScheduleLogicDriverReal) mScheduleLogicDriverReal = nullptr;
    decltype(&KORVA_ScheduleLogicDriverIntegerAbs) mScheduleLogicDriverIntegerAbs = nullptr;
    decltype(&KORVA_ScheduleLogicDriverRealAbs) mScheduleLogicDriverRealAbs = nullptr;
    void *mInstantiateVhdlDriver = nullptr; // optional, never called
    decltype(&KORVA_GetVIndex) mGetVIndex = nullptr;
    decltype(&KORVA_SetVInstanceValue) mSetVInstanceValue = nullptr;
    decltype(&KORVA_GetNodeVoltage) mGetNodeVoltage = nullptr;
    decltype(&KORVA_GetAnalogNodeIndex) mGetAnalogNodeIndex = nullptr;
};

// What a port element is tied to: an analog node, or a logic signal of the kernel's types.
enum T_SignalKind : int32_t {
    KIND_NONE = -1,
    KIND_ANALOG = 0,
    KIND_VERILOG = 1,
    KIND_STD_LOGIC = 3,
    KIND_ENUMERATED = 4,
    KIND_INTEGER = 5,
    KIND_REAL = 6
};

// std_logic values as the kernel reads and takes them: positions in the std_ulogic enumeration.
constexpr int32_t kStdLogic0 = 2;
constexpr int32_t kStdLogic1 = 3;

struct T_PortElement {
    std::string mKernelName;
    int32_t mSignal = -1;           // analog node or logic signal index
    int32_t mSource = -1;           // inputs on analog nodes: the voltage source
    T_Z3AVHandle mDriver = nullptr; // inputs on logic signals: the driver
};

struct T_PortMap {
    int16_t mDirection = SFUN_INPUT;
    int32_t mPort = 0;
    int32_t mWidth = 0;
    int32_t mDataType = SFUN_DOUBLE;
    std::string mDisplayName;
    int32_t mKind = KIND_NONE;
    bool mLogicOnly = false;   // values must be 0 or 1
    bool mIntegerOnly = false; // values must have no fractional part
    std::vector<T_PortElement> mElements;
};

enum T_BlockState : int16_t {
    STATE_NOTHING = 0, // nothing started
    STATE_CONTEXT = 1, // a kernel context, no transient running
    STATE_RUNNING = 2, // the transient runs
};

struct T_BlockRecord {
    T_KernelEntryTable mKernel;
    void *mContext = nullptr;
    int16_t mGraphic = 0;
    int16_t mState = STATE_NOTHING;
    bool mError = false;
    char mErrorText[kBlockTextSize] = "";
    std::vector<std::string> mWarnings; // not shown yet, in order
    int32_t mWarningTotal = 0;
    std::string mPath;
    double mKernelTime = 0.0;
    bool mInputsApplied = false;
    std::vector<T_PortMap> mPorts[2];
};

// The direction word of messages: "input" or "output".
const char *block_DirectionWord(int16_t inDirection);
// Texts formatted into the record, cut to 259 characters: the error (replacing the one before)
// and a warning appended to the list.
void block_Error(T_BlockRecord &ioRecord, const char *inFormat, ...) KORVA_PRINTF(2, 3);
void block_Warning(T_BlockRecord &ioRecord, const char *inFormat, ...) KORVA_PRINTF(2, 3);
// Shows the warnings of the list through the host, "block '<path>': <text>" (the text alone
// without a path), and empties it.
void block_ShowWarnings(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock);
// Makes the formatted text (cut to 259 characters) the block's error status, kept until its
// next error: the host reads it after the callback, even after a failed start has released
// the record.
void block_Fail(T_SfunBlock *ioBlock, const char *inFormat, ...) KORVA_PRINTF(2, 3);

// Kernel start-up from the installation directory of the block: binds the entries of
// <root>/lib/libkorva.so, checks its release, makes the context, loads the netlist and starts
// the transient analysis up to the final time. False after the error.
bool kernel_Start(T_BlockRecord &ioRecord, const std::string &inRoot, const std::string &inNetlist,
                  int16_t inGraphic, double inFinalTime);
// Ends what the start made: the running transient, the message box, the context, the library.
void kernel_End(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock);
// Binds the kernel library's entries by name; false when a required one is missing.
bool kernel_BindEntries(void *inLibrary, T_KernelEntryTable &outTable);

// The names of the lines on the block's ports of a direction, cut to 99 characters; "" for a
// port whose line the host does not know.
std::vector<std::string> ports_ReadNames(T_SfunBlock *inBlock, const std::string &inBlockPath,
                                         int16_t inDirection);
// Ties every element of one port to a kernel signal (and an input's element to its source or
// driver) and decides the port's checks; false after the error.
bool ports_Map(T_BlockRecord &ioRecord, T_PortMap &ioPort, const std::string &inLineName);

// Hands the inputs at the time to the kernel and runs it there; false after the error. A run
// that reaches its end ends the transient and asks the host to stop.
bool transfer_InputsAndRun(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock, double inTime);
// Writes the kernel's values into the output ports; false after the error (or, for a kind the
// port cannot serve, without a new text).
bool transfer_Outputs(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock);
