// Traces of logic signals and buses: their sample streams filled from the logic history
// (".bhf"), or with the signals' present values when they are not saved there.
#pragma once

#include <cstdint>

struct ViewerTrace;

// Writes (time, strength pair) for every history entry of the named signal; 0 when the file
// cannot be read or does not hold the signal.
int16_t trace_ReadLogicHistory(ViewerTrace *ioTrace, const char *inName, const char *inPath);
// Writes (time, member letters) at each record that changed a letter, and the last record at
// the end; 0 when the file cannot be read or lacks a member.
int16_t trace_ReadBusHistory(ViewerTrace *ioTrace, const char *inPath);
// Refills a logic or bus trace from the circuit's history, or with one sample of its present
// value when a signal of it is not saved there; 1 when it worked.
int16_t trace_FillLogicTrace(ViewerTrace *ioTrace);

// Adds a trace of the logic signal to the transient window in a new logic graph (its number
// in outGraph), the signal marked as traced; 1 when added.
int16_t trace_AddLogicSignal(const char *inName, int32_t inSignal, int16_t *outGraph);
// Adds a trace of the named signal of a ".bhf" file to the generic window; 1 when added.
int16_t trace_AddGenericHistoryTrace(const char *inName, int16_t *outGraph, const char *inPath);

// Writes the samples of the named column of a ".vhdl.out" dump in the form of the trace's
// source kind (TRACE_ANALOG and TRACE_VHDL_REAL step from value to value); 0 after the prompt
// "Can't extract signal from output file" or for a column the dump does not hold.
int16_t trace_ReadDumpColumn(ViewerTrace *ioTrace, const char *inName, const char *inPath);
// Refills a VHDL trace (or an analog trace of a VHDL signal) from the circuit's dump, or with one
// sample of a default value when its signal is not dumped; 1 when it worked.
int16_t trace_FillVhdlTrace(ViewerTrace *ioTrace, const char *inColumn);
// Adds a trace of a VHDL signal that is not hidden to the transient window in a new logic
// graph, read from the dump under the signal's table name (or the given name); 1 when added.
int16_t trace_AddVhdlSignal(const char *inName, int32_t inSignal, int16_t *outGraph,
                            int16_t inUseTableName);
// Adds a trace of a column of a ".vhdl.out" file to the generic window, of the value type's
// source kind (or analog); 1 when added.
int16_t trace_AddGenericDumpTrace(const char *inName, int16_t *outGraph, const char *inPath,
                                  int32_t inValueType, int16_t inAnalog);
// Adds a bus trace of the member signals (split at ",", ";", "(", ")" and blanks, buses
// expanded; each must be a logic signal) under the display name and the alias (null: none), in
// the graph (-1: a new logic graph, whose number is returned there); 1 when added.
int16_t trace_AddBus(int32_t inKind, const char *inMembers, const char *inDisplayName,
                     int16_t inRadix, int16_t *ioGraph, const char *inAlias = nullptr);
