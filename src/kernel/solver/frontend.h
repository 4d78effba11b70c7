// The frame every analysis runs in: the current analysis kind, the operating point when the
// analysis needs one, the report file, the hook points, the analysis window, the recovery
// point, the result files before and after the analysis.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

// Opens the circuit's report file (fresh unless appending): 1, or 0 after the error dialog.
int16_t report_Open(int16_t inAppend);
// Closes it; an empty report is deleted. Its size in bytes.
int32_t report_Close();
// 1 when the last report closed was not empty.
int16_t report_WasNotEmpty();
// Opens the report at the start of an analysis: fresh, except in a batch run, whose user reads
// the load's messages in it afterwards.
int16_t report_OpenForAnalysis();
// Closes it at the end of an analysis and, outside multi-runs, shows it when it is not empty.
void report_Finish();

// True, after the error, when a directive that sets up the analysis of the kind was refused at
// load (.AC sets up noise too): it must not run on other settings and report success.
bool analysis_WasRefused(int16_t inKind, const char *inAnalysis);

// The default x range of a result kind from the loaded settings (0 to 1 for kinds without
// one), and the logarithmic axis of the sweeps.
void analysis_SetDefaultXRange(int32_t inKind);
// The trace streams and the master file of the kind, superposed on earlier results or not;
// superposed traces first take the earlier results back from the kind's result files.
void analysis_Prepare(ViewerWindowContext *inContext, int16_t inKind, void *inWindow,
                      int16_t inSuperpose);
// The trace dialogs, a room above, offer the signals to watch before a run whose window has
// no graph yet; always 1, so that they can hand the offer over from a static initialiser.
bool analysis_UseTraceOffer(void (*inOffer)(void *inWindow, int16_t inKind));
// Fills the traces of a kind again from the circuit's result files of it (a reload made them
// afresh); 1 when there is no such file or every trace was filled.
int16_t analysis_ExtractSavedTraces(int16_t inKind);
