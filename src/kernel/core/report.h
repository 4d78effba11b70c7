// Kernel-side view of the message functions and the report file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "korva/messages.h"

// Warnings and errors counted since the circuit loader last cleared it.
extern int32_t gWarningCount;
extern int16_t gVerilogReportPrefix;
extern int16_t gVhdlReportPrefix;

// While set, messages, warnings and errors are dropped uncounted: trial runs of plug-in code
// would repeat the texts of the real one.
void report_SetMuted(bool inMuted);

// Holds what compiled HDL code writes until released, dropping what an earlier hold kept: the
// operating point replays the logic's start, whose output must appear once.
void report_HoldHdlMessages();
void report_ReleaseHdlMessages();

// The open report stream or null, for writers that put tables of their own into the report.
FILE *report_GetFile();
// Whether a report could not be written in full (after the message naming it) since the last
// call; the call clears it.
bool report_TakeWriteFailure();
// Whether a report could not be written in full since that call, or the open one cannot be:
// the run that writes it fails, which its closing line says.
bool report_WriteFailed();

// A result file written through the report functions: buffered, as nobody reads it before it
// is complete; written and closed as every result file (1 when complete, else 0 after a message
// naming the file).
int16_t report_OpenResultFile(const char *inPath);
int16_t report_CloseResultFile();

// Where the prompt bar's texts go while the windows are up; the frame registers it at start-up.
void report_SetPromptBar(int32_t (*inShow)(const char *inText));

// KORVA_Message of the text, then the same text into the prompt bar.
void report_MessageAndPromptBar(const char *inFormat, ...) KORVA_PRINTF(1, 2);

void report_ReadVerilogPrefixSetting();
void report_ReadVhdlPrefixSetting();

// Texts of the viewer's string resources that the kernel shows in its error dialog.
enum : int32_t {
    VIEWER_TEXT_OUT_OF_MEMORY = 588,
    VIEWER_TEXT_PATTERN_OPEN = 618,
    VIEWER_TEXT_TEMPORARY_SAVE = 619,
    VIEWER_TEXT_TOO_MANY_MACROS = 640,
    VIEWER_TEXT_MISSING_END_MACRO = 641,
    VIEWER_TEXT_UNKNOWN_MACRO = 642,
    VIEWER_TEXT_MACRO_MISMATCH = 643,
    VIEWER_TEXT_STRBIN_CALL = 644,
    VIEWER_TEXT_STRBIN_OPEN = 645,
    VIEWER_TEXT_STRBIN_CLOSE = 646,
    VIEWER_TEXT_STRBIN_BITS = 647,
    VIEWER_TEXT_STRBIN_VALUE = 648,
    VIEWER_TEXT_INTERFACE_NODE = 652,
    VIEWER_TEXT_FILE_OPEN = 676
};

// Shows the viewer's error dialog with the text of a string resource and a detail line (null:
// empty); without the main window (batch mode, or before it opens) the error goes to the
// console and the report.
void viewer_ErrorDialog(const char *inDetail, int32_t inTextId);
// The modal dialog itself, which the viewer registers at start-up.
void report_SetErrorDialog(void (*inShow)(const char *inMessage, const char *inDetail));
