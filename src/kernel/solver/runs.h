// What the sweep and the Monte Carlo loops share.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/solver/montecarlo.h"

// Runs the analysis of the kind through its front end; 1 when it reached its end.
int16_t runs_RunAnalysis(int16_t inKind, int16_t inSuperpose);
// The per-run file suffix: the kind's ("_tr") and the loop's ("_sw", "_mc").
std::string runs_FileSuffix(int16_t inKind, const char *inLoop);
// Copies the circuit's report, operating-point and log files to the output base name with the
// suffix and the number; 1 when every existing one was copied.
int16_t runs_SaveRunFiles(const std::string &inSuffix, const char *inNumber);
// Closes and reloads the circuit in the run mode; on failure the mode is plain again.
int16_t runs_Reload(const std::string &inNetlist, RunMode inMode);
// The ICD copy of a saving series' master file (one file per run, named from the output base
// name and the suffix), the final nominal reload and the kind's extra result formats; 1 when
// all of them worked.
int16_t runs_Finish(int16_t inKind, const std::string &inNetlist, bool inSave,
                    const std::string &inSuffix);

// The question that offers the user to define a missing small-signal source before small-signal
// runs: 1 when one exists afterwards. The set-up dialogs register it for interactive runs;
// without it (and in batch mode) the runs are refused at once.
using T_SourceQuestion = int16_t (*)();
void runs_SetSourceQuestion(T_SourceQuestion inQuestion);
