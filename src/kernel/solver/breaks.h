// Breaks: named moments of a transient run at which the whole circuit state is dumped so that a
// later run can restart from it. The table keeps the definitions ordered by time; periodic and
// percentage definitions become one-shot ones once the transient window is known.
#pragma once

#include <cstdint>

#include "kernel/core/arrays.h"

constexpr int kBreakNameSize = 256;
constexpr int kBreakBaseSize = 1024;
constexpr int kBreakDefinitionsSize = 256;

struct T_BreakDefinition {
    char mName[kBreakNameSize];               // compared without regard to case
    char mBase[kBreakBaseSize];               // base path of the netlist the dumped run includes
    char mDefinitions[kBreakDefinitionsSize]; // `define and `undef lines for the dumped run
    double mTime;                             // not above 0: not a one-shot break
    double mPeriod;                           // -1.0 when none
    double mPercent;                          // fraction of the window, -1.0 when none
    double mLength;                           // how long the dumped run goes on after the break
    int16_t mMarker; // set on every definition the repeat expansion examined
    int16_t mDumped; // the time loop dumps each break once
};

// Ascending time after every definition.
using T_BreakTable = T_RecordArray<T_BreakDefinition, 20>;

extern T_BreakTable gBreaks;

// Adds the definition, or overwrites the one of the same name; 0 after the out-of-memory
// dialog when the table cannot grow.
int16_t break_Define(const char *inName, const char *inBase, const char *inDefinitions,
                     double inTime, double inPeriod, double inPercent, double inLength);
int32_t break_FindByName(const char *inName);
// 1 when a definition was removed (the later ones move up).
int16_t break_Remove(const char *inName);
// .BREAK: 1 when the line was taken (a line without a time or a length defines nothing), 0
// after an error.
int16_t break_ParseDirective(const char *inScope, const char *inLine);
// Turns the periodic and percentage definitions into one-shot ones inside [inStart, inEnd]:
// 1 when none is left, 0 for an empty window or a failed step.
int16_t break_ExpandRepeats(double inStart, double inEnd);
void break_FreeAll();

// Lists the breaks in the load report.
void break_PrintList();
// Writes the dump files of the break: 1 when all were written.
int16_t break_Dump(const T_BreakDefinition *inBreak);
// 0 when the solution agrees with the previous point within the transient accuracies, else 2.
int16_t break_IsSolutionSettled();
// Defines, dumps and removes a break named after the circuit at the end time of a run.
void break_WriteAtEnd(double inEndTime, double inLength);
// The state a transient or power-up starts from: the stored operating point (all zero for a
// power-up) in every solution vector, the node histories filled with it, and every device's
// temporal parameters.
void transient_RestoreBreak();
