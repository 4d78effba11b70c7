// The toggle test (.TOGGLETEST): which logic signals never went both low and high, reported
// in the circuit's ".act" file at the end of every time window of a transient run.
#pragma once

#include <cstdint>

// Opens the report (a result file) and clears every signal's marks; 1 when the test runs, 0
// when the report cannot be opened (reported).
int16_t toggle_Open(double inEndTime);
// Before each delta cycle: reports when the logic time passed the end of a window.
void toggle_Update(double inLogicTime);
void toggle_Print();
// Reports once more and closes the report, renamed into place; 0 when it could not be written
// (reported). 1 when no report is open.
int16_t toggle_Close();
// 1 while the test runs.
int16_t toggle_IsActive();
// Marks the edge a changed signal made, on it and on every signal chained to it.
void logic_RecordToggleActivity(int32_t inSignal);
// The same while the test runs; the logic engine calls it for each changed signal.
void toggle_NoteSignalChange(int32_t inSignal);
