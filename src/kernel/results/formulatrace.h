// Formula traces computed point by point over the columns of a master-format file.
#pragma once

#include <cstdint>
#include <string>

struct ViewerTrace;

// The file a kind's formulas read: the master file of kinds 2 to 6 (the open one of a running
// analysis, flushed), the given file for the generic kind; empty for other kinds.
std::string trace_FormulaSourcePath(int32_t inKind, const char *inPath);
// Fills the stream of a trace whose item is a formula from the master file of its kind (the
// generic kind 10 reads inPath), the file's column names standing for the signals the formula
// names; 1 when it worked, 0 with the reason in the buffer.
int16_t trace_ComputeFormulaFromFile(ViewerTrace *ioTrace, const char *inPath, char *outMessage,
                                     int32_t inSize);
