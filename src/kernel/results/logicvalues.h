// Listings of every logic signal's present value, as the operating-point file, the break dump
// and the back-annotation file write them, and the DOMAIN signal of the VHDL side.
#pragma once

#include <cstdint>
#include <cstdio>

// The text of a logic signal's present value through its text hook: 1 when written, 0 when
// the hook failed, -1 when the signal has none.
int16_t logic_GetSignalValueText(int32_t inSignal, char *outText, int32_t inSize);
// "Logic signals:", then one line per signal that is not hidden; or the ".ilogic" lines alone.
// Nothing without such a signal.
void logic_PrintSignalValues(FILE *ioFile, int16_t inInitialConditions);
// The "[name]", "SignalValue=value" sections of every signal that is not hidden.
void logic_WriteSignalValueSections(FILE *ioFile);
// Schedules the DOMAIN signal's value for the analysis that follows the operating point:
// time domain for a transient, frequency domain for small-signal and noise analyses.
void logic_SetDomainSignal(int16_t inAnalysis);
