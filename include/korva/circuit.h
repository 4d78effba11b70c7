/* The loaded circuit as plug-ins see it: analog nets, voltage-type sources and .PARAM values. */
#ifndef KORVA_CIRCUIT_H
#define KORVA_CIRCUIT_H

#include <stdint.h>

#include "korva/plugin.h"
#include "korva/z3av.h"
#include "korva_export.h"

/* Creates the internal net named by the two texts run together; its node index, or -1. */
KORVA_EXPORT int32_t KORVA_CreateNet(const char *inInstance, const char *inSuffix);
/* The name of a node, or null for an index that names none. */
KORVA_EXPORT const char *KORVA_GetNetName(int32_t inIndex);
/* The unknown index of an analog net by its full hierarchical name; -1 when there is no such
   net or the name is null. */
KORVA_EXPORT int32_t KORVA_GetAnalogNodeIndex(const char *inName);
/* The V, E or H instance registered under the device key (KORVA_HashDeviceName); null when no
   voltage-type instance bears the name. */
KORVA_EXPORT T_DeviceInstance *KORVA_GetVInstanceByName(const char *inName);
/* The number of analog nodes, ground not counted. */
KORVA_EXPORT int32_t KORVA_GetNumberOfAnalogNodes(void);
/* The circuit temperature in kelvin. */
KORVA_EXPORT double KORVA_GetFTemperature(void);
/* The current value of a .PARAM entry, 0 when the index names none. */
KORVA_EXPORT double KORVA_GetDotParamValue(int32_t inIndex);
/* Kept for callers of the gate count, which is always 0. */
KORVA_EXPORT int32_t KORVA_GetNumberOfVerilogGates(void);

/* Hosts' queries of the loaded circuit. Failure values differ by family: counts give -1 and
   texts "" without a circuit; getters with an out-parameter give 1 and leave it untouched;
   lookups give -1. Texts returned live until the circuit is closed; texts copied into a
   caller's buffer without a size take at most 1,023 characters and the NUL. */

/* Signals are the analog nodes 1..n, then the logic signals n+1..n+m (1-based). */
KORVA_EXPORT int32_t KORVA_GetSignalCount(void);
KORVA_EXPORT const char *KORVA_GetSignalAt(int32_t inIndex);
KORVA_EXPORT int16_t KORVA_NetIsGlobal(const char *inName);
KORVA_EXPORT int16_t KORVA_HasGlobalVerilogNet(void);
/* The last solution's voltage of node 0..n. */
KORVA_EXPORT int16_t KORVA_GetNodeVoltage(int32_t inIndex, double *outValue);

/* The next analog time point the step control proposes, or without analog nodes the time of
   the first pending logic event; -1 when no analysis runs. */
KORVA_EXPORT double KORVA_FindNextTimePoint(void);

/* The times the analog and the logic side of the running analysis have reached, in seconds. */
KORVA_EXPORT double KORVA_GetSimulationAnalogTime(void);
KORVA_EXPORT double KORVA_GetSimulationLogicTime(void);

/* Logic signals by index 0..m-1. */
KORVA_EXPORT int32_t KORVA_GetLogicSignalIndex(const char *inName);
KORVA_EXPORT const char *KORVA_GetLogicSignalNamePtr(int32_t inIndex);
/* The value type of a VHDL signal, 1 for a Verilog one, -1 otherwise. */
KORVA_EXPORT int32_t KORVA_GetLogicSignalType(int32_t inIndex);
/* LANG_VERILOG, LANG_VHDL or both. */
KORVA_EXPORT int32_t KORVA_GetLogicSignalLanguage(int32_t inIndex);
/* The logic code of a LOG or STRENGTH value, the integer of an ENUM or INT value, else -1. */
KORVA_EXPORT int32_t KORVA_GetLogicSignalInteger(int32_t inIndex);
KORVA_EXPORT double KORVA_GetLogicSignalReal(int32_t inIndex);
/* The newest driver of a driven signal, else null. */
KORVA_EXPORT T_Z3AVHandle KORVA_GetDriverOfLogicSignalIndex(int32_t inIndex);
/* The same driver, as hosts that feed a signal from outside ask for it: what the scheduling
   calls below take, null when the signal has no driver. */
KORVA_EXPORT T_Z3AVHandle KORVA_GetLogicDriverIndex(int32_t inIndex);
/* Transactions on a driver after a delay or at an absolute time and delta cycle; 0 for a null
   driver or without a circuit. */
KORVA_EXPORT int16_t KORVA_ScheduleLogicDriverInteger(T_Z3AVHandle inDriver, int32_t inValue,
                                                      double inDelay);
KORVA_EXPORT int16_t KORVA_ScheduleLogicDriverReal(T_Z3AVHandle inDriver, double inValue,
                                                   double inDelay);
KORVA_EXPORT int16_t KORVA_ScheduleLogicDriverIntegerAbs(T_Z3AVHandle inDriver, int32_t inValue,
                                                         double inAbsTime, int16_t inDeltaCycle);
KORVA_EXPORT int16_t KORVA_ScheduleLogicDriverRealAbs(T_Z3AVHandle inDriver, double inValue,
                                                      double inAbsTime, int16_t inDeltaCycle);

/* Simple parts are the resistors, then the capacitors, then the inductors (1-based). */
KORVA_EXPORT int32_t KORVA_GetPartCount(void);
KORVA_EXPORT const char *KORVA_GetPartAt(int32_t inIndex);
KORVA_EXPORT int32_t KORVA_GetNumberOfLogicNodes(void);
/* Analog nodes that are also logic signals; -1 after the error when one is driven by more
   than one digital pin or straight from a clock or waveform source. */
KORVA_EXPORT int32_t KORVA_GetNumberOfInterfaceNodes(void);
KORVA_EXPORT int32_t KORVA_GetNumberOfResistors(void);
KORVA_EXPORT int32_t KORVA_GetNumberOfCapacitors(void);
KORVA_EXPORT int32_t KORVA_GetNumberOfInductors(void);
KORVA_EXPORT int32_t KORVA_GetNumberOfBipolars(void);
KORVA_EXPORT int32_t KORVA_GetNumberOfDiodes(void);
KORVA_EXPORT int32_t KORVA_GetNumberOfJfets(void);
KORVA_EXPORT int32_t KORVA_GetMosInstanceCount(void);
KORVA_EXPORT int32_t KORVA_GetNumberOfMosTransistors(void);
/* Out-parameter getters: the circuit holds analog behavioural modules (C or VORD); logic
   behavioural modules (C modules or Verilog processes); every analog C module output has a
   non-zero impedance. */
KORVA_EXPORT int32_t KORVA_GetCircuitContainsAnalogBehavioralFlag(int16_t *outResult);
KORVA_EXPORT int32_t KORVA_GetCircuitContainsLogicBehavioralFlag(int16_t *outResult);
KORVA_EXPORT int32_t KORVA_GetCircuitAllZ_modulesHaveOutputImpedanceFlag(int16_t *outResult);

/* .PARAM entries; a null hierarchy or the global flag looks up the top level. */
KORVA_EXPORT int32_t KORVA_GetDotParamCount(void);
KORVA_EXPORT int32_t KORVA_GetDotParamIndex(const char *inHierarchy, const char *inName,
                                            int16_t inGlobalScope);
/* Null for an index that names no entry. */
KORVA_EXPORT const char *KORVA_GetDotParamName(int32_t inIndex);
/* Name, expression text and value, each when its pointer is not null; 1 for a bad index. */
KORVA_EXPORT int16_t KORVA_GetDotParamAt(int32_t inIndex, char *outName, char *outExpression,
                                         double *outValue);

#endif
