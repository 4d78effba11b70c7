/* The compiled-model interface: what compiled Verilog and VHDL units, the C module helpers and
   the run-time libraries call in the kernel to create logic signals, drivers and processes,
   schedule events and write multichannel descriptor files. Generated code includes it. */
#ifndef KORVA_Z3AV_H
#define KORVA_Z3AV_H

#include <stdarg.h>
#include <stdint.h>

#include "korva/plugin.h"
#include "korva_export.h"

/* The object of a compiled unit (or any opaque record) handed back to its own hooks. */
typedef void *T_Z3AVHandle;
/* A process, dispatch or delete function: called with its instance; 0 reports a failure. */
typedef int16_t (*T_Z3AVCbHandle)(void *inInstance);
/* Index of a logic signal in the kernel's table, -1 for none. */
typedef int32_t T_Z3AVSigIndex;

/* Value kinds. */
enum { Z3AV_LOG = 3, Z3AV_ENUM = 4, Z3AV_INT = 5, Z3AV_REAL = 6, Z3AV_STR = 7, Z3AV_STRENGTH = 8 };
/* Display formats that compiled Verilog asks its values' texts in, in the same type word. */
enum {
    Z3AV_BIN_STR = -8,
    Z3AV_OCT_STR = -7,
    Z3AV_DEC_STR = -6,
    Z3AV_HEX_STR = -5,
    Z3AV_STRENGTH_STR = -4
};

/* Nine-valued logic codes; a STRENGTH value's level is one of X, 0, 1 and Z. */
typedef enum Z3AVLogicValue {
    Z3AV_LOGIC_U = 0,
    Z3AV_LOGIC_X = 1,
    Z3AV_LOGIC_0 = 2,
    Z3AV_LOGIC_1 = 3,
    Z3AV_LOGIC_Z = 4,
    Z3AV_LOGIC_W = 5,
    Z3AV_LOGIC_L = 6,
    Z3AV_LOGIC_H = 7,
    Z3AV_LOGIC_DONTCARE = 8
} Z3AVLogicValue;

/* Signed strengths: the sign is the side the drive pulls to (negative towards 0), the
   magnitude its strength. */
typedef enum T_Z3AVStrengthValue {
    Z3AV_STRENGTH_SUPPLY0 = -8,
    Z3AV_STRENGTH_STRONG0 = -7,
    Z3AV_STRENGTH_PULL0 = -6,
    Z3AV_STRENGTH_WEAK0 = -4,
    Z3AV_STRENGTH_HIZ0 = -1,
    Z3AV_STRENGTH_HIZ1 = 1,
    Z3AV_STRENGTH_WEAK1 = 4,
    Z3AV_STRENGTH_PULL1 = 6,
    Z3AV_STRENGTH_STRONG1 = 7,
    Z3AV_STRENGTH_SUPPLY1 = 8
} T_Z3AVStrengthValue;

/* A tagged value. _Z3AV_LOG, _Z3AV_INT and _Z3AV_STRENGTHLEVEL share one word; a STR value
   owns its text buffer. */
typedef struct s_Z3AVValue {
    int16_t mZ3AVType;
    union {
        int32_t _Z3AV_LOG;
        int32_t _Z3AV_INT;
        double _Z3AV_REAL;
        char *_Z3AV_STR;
        struct {
            int32_t _Z3AV_STRENGTHLEVEL;
            int32_t _Z3AV_STRENGTHMIN;
            int32_t _Z3AV_STRENGTHMAX;
        };
    };
} s_Z3AVValue;
typedef s_Z3AVValue T_Z3AVValue;

/* One entry of a dispatcher list: the process (mDispatch) of an object waiting on a signal. */
typedef struct T_Z3AVDispatcher {
    T_Z3AVHandle mInstance;
    T_Z3AVCbHandle mDispatch;
    T_Z3AVCbHandle mDelete;
    int16_t mIsActive;
    struct T_Z3AVDispatcher *mNext;
} T_Z3AVDispatcher;

/* Languages of signal views, drivers and process counts. */
enum { LANG_VERILOG = 2, LANG_VHDL = 8, Z3AV_VHDL = 8 };

/* Time modes of the scheduling calls: a delay after the logic time, or an absolute time. */
enum { TIME_REL = 0, TIME_ABS = 1 };

/* Kinds of process events. */
enum { Z3AV_EVENT_LOGIC = 0, Z3AV_EVENT_STOP = 1 };

/* Declaration kinds of Z3AV_HashNamedEntity; entities and modules share the instance names. */
enum {
    Z3AV_ENTITY_DECL = 0,
    Z3AV_SIGNAL_DECL = 1,
    Z3AV_QUANTITY_DECL = 3,
    Z3AV_TERMINAL_DECL = 4,
    Z3AV_GENERATE_STM = 6,
    Z3AV_MODULE_DECL = 7
};

/* The Verilog message channel as a multichannel descriptor (0x80000001). */
#define Z3AV_MCD_STDOUT (INT32_MIN + 1)

/* Net types of compiled Verilog signals; each picks the resolution of the signal's drivers. 0 is
   no net type. */
enum {
    Z3AV_NETTYPE_WIRE = 1,
    Z3AV_NETTYPE_WAND,
    Z3AV_NETTYPE_TRI,
    Z3AV_NETTYPE_TRI1,
    Z3AV_NETTYPE_SUPPLY0,
    Z3AV_NETTYPE_TRIAND,
    Z3AV_NETTYPE_TRI0,
    Z3AV_NETTYPE_SUPPLY1,
    Z3AV_NETTYPE_WOR,
    Z3AV_NETTYPE_TRIOR,
    Z3AV_NETTYPE_WREAL,
    Z3AV_NETTYPE_TRIREG,
    Z3AV_NETTYPE_REG,
    Z3AV_NETTYPE_VAR
};

/* How a compiled Verilog signal is named: a net of its module, a port of an instance, or a port
   bound to a signal of another unit or language (the name given is that signal's full name). */
enum { Z3AV_Net = 0, Z3AV_Port = 1, Z3AV_PortForeign = 2 };

/* The set-up steps a unit has entered for the instance being made (bits; MODE_RESET clears
   them), and the procedural continuous assignments of compiled Verilog. */
enum { MODE_RESET = 0, MODE_GENERIC = 1, MODE_PORT = 2 };
enum { MODE_ASSIGN = 1, MODE_FORCE = 2 };

/* Simulation times in seconds and the delta cycle being run at the logic time. */
KORVA_EXPORT double KORVA_SimulationAnalogTime;
KORVA_EXPORT double KORVA_SimulationLogicTime;
KORVA_EXPORT int32_t KORVA_DeltaCycleCount;
/* 1 while the transient analysis solves an analog point. */
KORVA_EXPORT int16_t KORVA_AnalogSolverActive;
/* "Now" for compiled code, in seconds: the analog time while the analog solver runs, else the
   logic time. */
#define KORVA_ACTIVE_SOLVER_SIMULATION_TIME                                                        \
    (KORVA_AnalogSolverActive ? KORVA_SimulationAnalogTime : KORVA_SimulationLogicTime)

/* A slot that holds the address of one analog matrix cell (in AC and noise analyses the real
   part, the imaginary part follows it). */
typedef double *T_MatrixPointer;
/* The analog matrix cell (row, column) for a compiled unit's link callback, as
   KORVA_MakeLinkEntry gives it. */
KORVA_EXPORT int16_t Z3AV_MakeLinkEntry(double **outCell, int32_t inRow, int32_t inColumn);

/* Values. */
KORVA_EXPORT void Z3AV_ResetValue(s_Z3AVValue *ioValue);
KORVA_EXPORT int16_t Z3AV_IsEqual(const s_Z3AVValue *inA, const s_Z3AVValue *inB);
KORVA_EXPORT void Z3AV_CopyValue(s_Z3AVValue *ioTarget, const s_Z3AVValue *inSource);
KORVA_EXPORT void Z3AV_ConvertLog2Strength(const s_Z3AVValue *inValue, s_Z3AVValue *outValue);
KORVA_EXPORT void Z3AV_ConvertStrength2Log(const s_Z3AVValue *inValue, s_Z3AVValue *outValue);
KORVA_EXPORT int16_t Z3AV_GetStringValue(const s_Z3AVValue *inValue, char *outBuffer,
                                         int32_t inSize);

/* Signals and drivers. The four hooks are cast to T_Z3AVCbHandle: Solve (s_Z3AVValue *ioSolved,
   s_Z3AVValue inDriver), Assign (handle, s_Z3AVValue) and GetValue (handle, s_Z3AVValue *)
   return int16_t, GetStringValue (handle, char *buffer, int32_t size) too. */
KORVA_EXPORT T_Z3AVSigIndex Z3AV_InstantiateSignal(const char *inName, T_Z3AVHandle inHandle,
                                                   T_Z3AVCbHandle inSolve, T_Z3AVCbHandle inAssign,
                                                   T_Z3AVCbHandle inGetValue,
                                                   T_Z3AVCbHandle inGetStringValue,
                                                   T_Z3AVSigIndex inLink, int16_t inInternal,
                                                   int16_t inLanguage);
KORVA_EXPORT T_Z3AVHandle Z3AV_InstantiateDriver(T_Z3AVSigIndex inSignal, int16_t inLanguage);
KORVA_EXPORT const char *Z3AV_HashNamedEntity(int16_t inKind, const char *inParent,
                                              const char *inFormat, ...) KORVA_PRINTF(3, 4);
KORVA_EXPORT T_Z3AVHandle Z3AV_GetHandleByName(int16_t inKind, const char *inName);
KORVA_EXPORT int16_t Z3AV_GetSignalHandle(const char *inName, T_Z3AVHandle *outHandle,
                                          int16_t inLanguage);
/* Index of the logic signal of the printf-formatted name, -1 when there is none. */
KORVA_EXPORT int32_t KORVA_GetLogicNodeIndex(const char *inFormat, ...) KORVA_PRINTF(1, 2);

/* Events. The last two arguments of a driver transaction are its reject limit and the delta
   cycle from which it may be handled (0 from compiled code). */
KORVA_EXPORT int16_t Z3AV_ScheduleDriverEvent(double inTime, int16_t inTimeMode,
                                              T_Z3AVHandle inDriver, s_Z3AVValue inValue,
                                              double inRejectLimit, int16_t inDelta);
KORVA_EXPORT int16_t Z3AV_ScheduleDriverPeriodicEvent(double inTime, int16_t inTimeMode,
                                                      T_Z3AVHandle inDriver, s_Z3AVValue inValue,
                                                      double inPeriod);
KORVA_EXPORT int16_t Z3AV_ScheduleVariableEvent(double inTime, int16_t inTimeMode,
                                                T_Z3AVSigIndex inSignal, s_Z3AVValue inValue);
KORVA_EXPORT int16_t Z3AV_AssignVariableEvent(T_Z3AVSigIndex inSignal);
KORVA_EXPORT void *Z3AV_ScheduleProcessEvent(double inTime, int16_t inTimeMode,
                                             T_Z3AVHandle inInstance, T_Z3AVCbHandle inCallback,
                                             int16_t inImmediate, int16_t inEventKind);
KORVA_EXPORT void *Z3AV_RemoveEvent(void *ioEvent);
/* The design ended the simulation ($finish): the process that calls it then returns 0, which
   ends the logic side as the run's own end rather than a failure. */
KORVA_EXPORT void Z3AV_Finish(void);

/* Digital C modules (the header zddllhdr declares their instance record). The logic code
   (1 X, 2 0, 3 1, 4 Z) of a signal's present value and of its value before the last change,
   and the times of its last two changes. */
KORVA_EXPORT int16_t KORVA_VERILOG_GetValue(int32_t inSignal);
KORVA_EXPORT int16_t KORVA_VERILOG_GetValueOld(int32_t inSignal);
KORVA_EXPORT double KORVA_VERILOG_GetTime1(int32_t inSignal);
KORVA_EXPORT double KORVA_VERILOG_GetTime2(int32_t inSignal);
/* An instance of a module created by compiled Verilog code: pin signal indexes in the
   prototype's order and the parameter values; null after a message. */
struct RKORVAUDG;
KORVA_EXPORT struct RKORVAUDG *KORVA_InstantiateUdg(const char *inModule, const char *inInstance,
                                                    const int32_t *inPins, int32_t inPinCount,
                                                    const double *inParams, int32_t inParamCount);

/* Processes and dispatcher lists. */
KORVA_EXPORT int16_t Z3AV_InstantiateProcess(T_Z3AVSigIndex inSignal, T_Z3AVHandle inInstance,
                                             T_Z3AVCbHandle inCode);
KORVA_EXPORT int16_t Z3AV_ProcessCount(int16_t inLanguage);
KORVA_EXPORT int16_t Z3AV_MallocDispatcherPack(int32_t inSlots);
KORVA_EXPORT void Z3AV_FreeDispatcherPack(void);
KORVA_EXPORT T_Z3AVDispatcher *Z3AV_MallocDispatcher(void);
KORVA_EXPORT T_Z3AVDispatcher *Z3AV_FreeDispatcher(T_Z3AVDispatcher *ioRecord);
KORVA_EXPORT T_Z3AVDispatcher *Z3AV_AddDispatcher(T_Z3AVDispatcher **ioList,
                                                  T_Z3AVHandle inInstance,
                                                  T_Z3AVCbHandle inDispatch,
                                                  T_Z3AVCbHandle inDelete);
KORVA_EXPORT void Z3AV_RemoveDispatcher(T_Z3AVDispatcher **ioList, T_Z3AVHandle inInstance,
                                        T_Z3AVCbHandle inDispatch);
KORVA_EXPORT void Z3AV_DispatchListLoop(T_Z3AVDispatcher *inList);
KORVA_EXPORT void Z3AV_DispatchListDelete(T_Z3AVDispatcher *inList);

/* Multichannel descriptors: bit n of a descriptor selects channel n. */
KORVA_EXPORT int32_t Z3AV_McdOpen(const char *inName);
KORVA_EXPORT int32_t Z3AV_McdClose(int32_t inDescriptor);
KORVA_EXPORT const char *Z3AV_McdName(int32_t inDescriptor);
KORVA_EXPORT int32_t Z3AV_McdvPrintf(int32_t inDescriptor, const char *inFormat, va_list inArgs)
    KORVA_PRINTF(2, 0);
KORVA_EXPORT int32_t Z3AV_McdPrintf(int32_t inDescriptor, const char *inFormat, ...)
    KORVA_PRINTF(2, 3);

/* Clock sources: a two-edge clock on an existing signal; returns the clock count, 0 on
   failure. */
KORVA_EXPORT int32_t KORVA_InstantiateClock(T_Z3AVSigIndex inSignal, double inTime1,
                                            const char *inValue1, double inTime2,
                                            const char *inValue2, double inPeriod);

/* The callbacks of a compiled unit, in the order of T_Z3AVModelCallbacks; results are 1 when the
   call worked. Generic and port numbers count from 1; a Verilog unit's elaborate callback takes
   a further 16-bit argument that the kernel does not pass. */
typedef const char *(*T_Z3AVGetGenericName)(int16_t inNumber);
typedef const char *(*T_Z3AVGetPortName)(int16_t inNumber);
typedef int16_t (*T_Z3AVSetGeneric)(const char *inPath, const char *inGeneric, const char *inType,
                                    int32_t inLong, double inDouble, void *inPointer);
typedef int16_t (*T_Z3AVSetPort)(int16_t inLanguage, const char *inPath, const char *inPort,
                                 const char *inType, const char *inActual, void *inValue,
                                 int32_t inLong, double inDouble, int16_t inFlags, int16_t inMode);
typedef int16_t (*T_Z3AVElaborate)(T_Z3AVHandle *outInstance, const char *inPath, int32_t inStamp);
typedef int16_t (*T_Z3AVAmsLink)(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioRow);
typedef int16_t (*T_Z3AVAmsBim)(T_Z3AVHandle inInstance, int32_t inStamp, TRANS_PARAM_BIM *ioBim,
                                int32_t *ioRow);
typedef int16_t (*T_Z3AVAmsConverge)(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioRow,
                                     double *inResidual, uint8_t *ioFlags, int32_t inAnalysis);
typedef int16_t (*T_Z3AVInitialize)(T_Z3AVHandle inInstance, int32_t inStamp, double *inSolution);
typedef int16_t (*T_Z3AVFinalize)(T_Z3AVHandle inInstance);

typedef struct T_Z3AVModelCallbacks {
    T_Z3AVGetGenericName mGetGenericName;
    T_Z3AVGetPortName mGetPortName;
    T_Z3AVSetGeneric mSetGeneric;
    T_Z3AVSetPort mSetPort;
    T_Z3AVElaborate mElaborate;
    T_Z3AVAmsLink mAmsLink;
    T_Z3AVAmsBim mAmsBim;
    T_Z3AVAmsConverge mAmsConverge;
    T_Z3AVInitialize mInitialize;
    T_Z3AVFinalize mFinalize;
} T_Z3AVModelCallbacks;

/* What a unit library (".vlg" Verilog, ".vhl" VHDL) exports for the kernel to find by name.
   GetReleaseString writes "<tool chain>_5_5_0" into a buffer of 1024 bytes; GetModelCallbacks
   fills three name buffers of 1024 bytes (library, model, body) and the table (0 when an
   argument is null); the optional
   GetSourceFilePath and GetModelDependencies (one model name a line) fill a buffer of the size
   given. */
#define Z3AV_UNIT_EXPORT KORVA_EXTERN_C __attribute__((visibility("default")))
typedef void (*T_Z3AVGetReleaseString)(char *outRelease);
typedef int16_t (*T_Z3AVGetModelCallbacks)(char *outLibrary, char *outModel, char *outBody,
                                           T_Z3AVModelCallbacks *outCallbacks);
typedef int16_t (*T_Z3AVGetText)(char *outBuffer, int32_t inSize);
Z3AV_UNIT_EXPORT void GetReleaseString(char *outRelease);
Z3AV_UNIT_EXPORT int16_t GetModelCallbacks(char *outLibrary, char *outModel, char *outBody,
                                           T_Z3AVModelCallbacks *outCallbacks);
Z3AV_UNIT_EXPORT int16_t GetSourceFilePath(char *outBuffer, int32_t inSize);
Z3AV_UNIT_EXPORT int16_t GetModelDependencies(char *outBuffer, int32_t inSize);

/* The catalogue of compiled units: the circuit's entries are numbered first, the global ones
   after them. A file or a directory (recursively on request) is catalogued into the circuit
   catalogue (1) or the global one (0); a unit is found by library (null or empty for any),
   model and body (null or empty for none), -1 when there is none; its callbacks are handed out
   by index (the entry is then in use), 0 for a negative index. */
KORVA_EXPORT int16_t KORVA_FindAndCatalogModel(const char *inPath, int16_t inLanguage,
                                               int16_t inCatalogue, int16_t inRecursive);
KORVA_EXPORT int32_t KORVA_FindCatalogModel(const char *inLibrary, const char *inModel,
                                            const char *inBody);
KORVA_EXPORT int16_t KORVA_GetCatalogModelCallbacks(int32_t inIndex,
                                                    T_Z3AVModelCallbacks **outCallbacks);
KORVA_EXPORT int32_t Z3AV_FindModel(const char *inLibrary, const char *inModel, const char *inBody);
KORVA_EXPORT int16_t Z3AV_GetModelCallbacks(int32_t inIndex, T_Z3AVModelCallbacks **outCallbacks);

/* The analog side of compiled units. A port is bound to the SPICE net of the name (created when
   absent) when bit 0 of its flag is set, else -1. A terminal is registered once (its number,
   from 1) and bound to the node of its name (0 with the no-SPICE flag, -1 when there is none).
   A quantity is one analog unknown however often it is instantiated; an equation takes the row
   of the next quantity; a contribution inside an IF passes its second name. Each gives -1 on
   failure; the tolerance gives the address of its group's value, null on failure. */
KORVA_EXPORT int32_t Z3AV_CreateSpiceNode(int16_t inPortFlag, const char *inNet);
KORVA_EXPORT int32_t Z3AV_InstantiateNetDiscipline(const char *inName, int32_t *outSpiceNode,
                                                   int16_t **outToggle, int16_t inComposite,
                                                   int16_t inNoSpice);
KORVA_EXPORT int32_t Z3AV_InstantiateAmsQuantity(const char *inName, const char *inNature);
KORVA_EXPORT int32_t Z3AV_InstantiateAmsEquation(const char *inName, const char *inSecond,
                                                 const char *inNature);
KORVA_EXPORT double *Z3AV_InstantiateTolerance(const char *inNature, const char *inUnits,
                                               double inAbsolute);
/* The same tables as the generated VHDL-AMS code reaches them. A quantity instantiated again
   gives its unknown once more; unless inNoRow is set, each call also adds a row entry with the
   unknown. A terminal gives its number (from 1), its SPICE node (0 for a reference terminal,
   -1 without a node of its name) and the address of its toggle; 1, or -1 on failure. */
KORVA_EXPORT int32_t KORVA_InstantiateAmsQuantity(const char *inName, void *inObject,
                                                  double inInitialValue, int16_t inNoRow,
                                                  const char *inData, const char *inTolerance);
KORVA_EXPORT int16_t KORVA_InstantiateAmsTerminal(const char *inName, int32_t *outNumber,
                                                  int32_t *outSpiceNode, int16_t **outToggle,
                                                  int16_t inComposite, int16_t inReference);
KORVA_EXPORT int32_t KORVA_GetTerminalSpiceIndex(int32_t inNumber);
KORVA_EXPORT const char *KORVA_GetTerminalName(int32_t inNumber);
/* A VHDL port connected to the netlist: 1 when registered or already known, 0 on failure. */
KORVA_EXPORT int16_t KORVA_InstantiateVhdlPort(const char *inName, int32_t inUnused1,
                                               int32_t inSignal, int32_t inUnused2, int16_t inFlag,
                                               int16_t inHidden);
/* The value of a deferred constant: the .PARAM of library, package and name joined by the
   hierarchy character, else of package and name, else of the name; 0.0 without one. */
KORVA_EXPORT double KORVA_GetDeferredConstantValue(const char *inLibrary, const char *inPackage,
                                                   const char *inName);
/* The source-quantity mode of the VHDL-AMS part (1 a spectrum source quantity). */
KORVA_EXPORT void KORVA_SetVhdlAmsSourceQty(int16_t inMode);

/* Raised by compiled code when a discontinuity needs an analog point at the logic time. */
KORVA_EXPORT void Z3AV_SetAnalogBreak(void);
KORVA_EXPORT int16_t Z3AV_GetAnalogBreak(void);
KORVA_EXPORT void Z3AV_ResetAnalogBreak(void);

#endif
