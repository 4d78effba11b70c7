// The digital value dump of a transient run: the selected VHDL signals' values in the
// circuit's ".vhdl.out" text file, a header of type letters and names, then one row per
// recorded logic time.
#pragma once

#include <cstdint>
#include <string>

// Builds the selection of the signals that carry the dump mark, in table order; 0 after
// "unable to allocate digital items to save (out of memory)".
int16_t vhdlout_SelectSignals();
void vhdlout_FreeSelection();
// Opens the dump (fresh with its header, or for appending a continued run) when the circuit
// has VHDL signals and a selection; without a file the run goes on without the dump.
void vhdlout_OpenFile(int16_t inAppend);
// Appends a row of every selected signal that is not hidden; the forced flag changes nothing.
void vhdlout_AppendRow(int16_t inForced);
// Closes the file when the ending analysis is the transient one: 0 when it could not be
// written in full (reported).
int16_t vhdlout_CloseFile(int32_t inAnalysis);
// 1 while the dump is open.
int16_t vhdlout_IsOpen();
// The type letter of a signal's value type (A, B, V, L, E, I, D, S).
char vhdlout_TypeLetter(int32_t inSignal);
// The circuit's ".vhdl.out" path as readers see it: the open dump's, else the file on disk.
std::string vhdlout_GetReadPath();
// The trace source kind of a VHDL signal's value type.
int32_t vhdlout_TraceSourceKind(int32_t inSignal);
