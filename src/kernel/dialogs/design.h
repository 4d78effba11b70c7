// The dialogs of the Design and View menus beside the analysis set-ups: library paths, MOS
// characteristic curves, the VHDL unit to elaborate, the analog sources, the logic clock sources
// and the circuit wizard.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "korva/plugin.h"

struct T_Clock;

// The .LIB lines of the pattern file (null or empty: none) and the global library paths; 1
// when ended with OK.
int16_t setup_RunLibraryPathsDialog(const char *inPattern);
// The curves of one MOS instance into the generic window; the dialog's result (1 OK, 2 Cancel).
int16_t setup_RunMosCharacteristicsDialog();
// The compiled VHDL unit to elaborate as top level: 1 when ended with OK or when no unit is
// catalogued, 0 when cancelled.
int16_t setup_RunUnitSelectionDialog();

// The independent sources of the circuit and the view of one source's waveform; the dialog's
// result (1 Close, 2 Escape). Close outdates the operating point.
int16_t setup_RunAnalogSourcesDialog();
// The source's waveform, read-only: the source when ended with OK, which a view never is.
T_DeviceInstance *setup_RunSourceEditionDialog(const char *inModel, int32_t inKind,
                                               T_DeviceInstance *inSource);

// A value as the dialogs show it: engineering notation with its scale suffix.
std::string design_EngineeringText(double inValue);
// Source, clock and wizard changes leave the stored operating point behind.
void design_MarkOperatingPointOutdated();

// The clocks of the logic kernel, edited in a working table and put back on Close with their
// .CLK lines; the dialog's result.
int16_t setup_RunLogicSourcesDialog();
// Edits record inIndex of the working table: 1 when ended with OK (the record rewritten).
int16_t setup_RunLogicSourceEditionDialog(int32_t inIndex);
// The waveform type of a clock: 0 Clock, 1 N-Clock, 2 Pulse, 3 N-Pulse, 4 Reset, 5 N-Reset,
// 6 Supply Low, 7 Supply High, 8 Custom.
int32_t logicsource_Classify(const T_Clock &inClock);
// The .CLK line of record inIndex of the working table.
void logicsource_WriteClkLine(int32_t inIndex, FILE *ioOut);

// The circuit wizard for a window and its result kind: 1 when it is open.
int16_t wizard_Open(void *inWindow, int16_t inKind);
int16_t wizard_IsOpen();
