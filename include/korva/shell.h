/* Entry points of the kernel, the Tcl expansion it offers to the other libraries, and the
   command words through which hosts and scripts drive it. */
#ifndef KORVA_SHELL_H
#define KORVA_SHELL_H

#include <stdint.h>

#include "korva/preferences.h"
#include "korva_export.h"

/* Each entry takes a whole command line whose first word is the program name. */
KORVA_EXPORT int32_t KORVA_RunBatch(char *ioCommandLine);
KORVA_EXPORT int16_t KORVA_RunInteractive(char *ioCommandLine);
KORVA_EXPORT void *KORVA_InitPraxo(int16_t inGraphic);
KORVA_EXPORT void KORVA_FinalizePraxo(void *inContext);
/* A host's descriptor (a socket it serves) watched by every message loop of the interactive
   kernel, nested loops of running analyses and modal dialogs included: inHandler runs on the
   kernel's thread as soon as the descriptor is readable or its peer closed it, but never again
   for the same descriptor while it runs. A null handler ends the watch. 1 when done, 0 for a
   negative descriptor. */
KORVA_EXPORT int16_t KORVA_WatchDescriptor(int32_t inDescriptor,
                                           void (*inHandler)(int32_t inDescriptor, void *inUser),
                                           void *inUser);

/* Substitution of Tcl variables ($name, ${name}, $name(index)); no command is ever run.
   The result lives in the interpreter until the next expansion; null on error. */
KORVA_EXPORT const char *KORVA_TclExpand(const char *inString);
KORVA_EXPORT const char *KORVA_TclExpandPath(const char *inPath);

KORVA_EXPORT const char *KORVA_GetPreferenceFile(void);

/* The release as 5.5, the revision, and "major.minor.revision" cut to the size (1 when
   written, 0 for a null buffer or a size below 1). */
KORVA_EXPORT void KORVA_GetVersion(double *outVersion);
KORVA_EXPORT void KORVA_GetRevision(int32_t *outRevision);
KORVA_EXPORT void KORVA_PRAXO_GetRevision(int32_t *outRevision);
KORVA_EXPORT int16_t KORVA_GetVersionString(char *outBuffer, int16_t inBufferSize);
KORVA_EXPORT void KORVA_BringToForeground(void);
KORVA_EXPORT int16_t KORVA_IsCircuitLoaded(void);
/* Ends the interactive kernel as its main window's close does. */
KORVA_EXPORT void KORVA_Quit(void);
/* The main window's choosers: open file (with the filter chosen last), save file, folder
   (inMode 0) or folder and file (any other mode). The chosen path replaces the buffer
   (KORVA_PATH_SIZE bytes); 0 when cancelled, in batch mode, or for a path that would not fit. */
KORVA_EXPORT int16_t KORVA_GetFile(char *ioPathName);
KORVA_EXPORT int16_t KORVA_PutFile(char *ioPathName);
KORVA_EXPORT int16_t KORVA_BrowsePath(char *ioPathName, int16_t inMode);
/* 1 while a waveform window tracks a pressed mouse button that was not released since. */
KORVA_EXPORT int16_t KORVA_MouseButtonDown(void);
/* The system beep; 0 (nothing) in batch mode. */
KORVA_EXPORT int16_t KORVA_Beep(void);
/* Compile an analog (.amd) or logic (.dmd) C module from its source; always 0, the outcome
   going to the report. */
KORVA_EXPORT int16_t KORVA_CompileAnalogModule(const char *inPathName);
KORVA_EXPORT int16_t KORVA_CompileLogicModule(const char *inPathName);

/* 0 with the netlist's path copied into the buffer (KORVA_PATH_SIZE); 1 when no circuit is
   loaded or its netlist file is gone (the buffer untouched). */
KORVA_EXPORT int16_t KORVA_GetCircuitPath(char *outPathName);

/* Rewrites a pattern file (null: the loaded circuit's ".pat"): every line beginning with the
   prefix, without regard to case, becomes the replacement (or goes, for an empty one); without
   such a line the replacement is appended. 0 done; 1 failed, the file unchanged. */
KORVA_EXPORT int16_t KORVA_UpdatePatternFile(const char *inPath, const char *inPrefix,
                                             const char *inReplacement);
/* Replaces one directive of the loaded circuit's pattern file as the set-up dialogs do,
   optionally saving its editor first and reloading it after; 1 done, 0 failed. */
KORVA_EXPORT int16_t KORVA_UpdatePatternFileEx(const char *inPattern, const char *inReplacement,
                                               int16_t inSave, int16_t inUpdate, int16_t inRevert);

/* Loads the netlist (null: reloads the loaded circuit); 1 when the circuit is loaded. */
KORVA_EXPORT int16_t KORVA_LoadCircuit(const char *inPathName);

/* Runs the menu command of a command word ("transientrun", "dcmc"...), compared exactly; the
   dispatcher's result, or 0 after a prompt for an unknown word. */
KORVA_EXPORT int16_t KORVA_RunMenuCommand(const char *inStrItem);
/* Reads one netlist or pattern line into the loaded circuit (the file is unchanged): 0 read,
   1 refused or no circuit loaded. */
KORVA_EXPORT int16_t KORVA_ReadDirective(const char *inLine);

/* Pausing a running simulation: pause gives 1 when already paused, continue 1 when not paused,
   0 otherwise. Without a message loop to wait in, a pause returns 0 at once and pauses
   nothing. */
KORVA_EXPORT int16_t KORVA_SimulationPause(void);
KORVA_EXPORT int16_t KORVA_SimulationContinue(void);
KORVA_EXPORT int16_t KORVA_SimulationIsPaused(void);
KORVA_EXPORT int16_t KORVA_SimulationIsRunning(void);

/* Adds a library function to a hook point ("on_post_load"...): 1 installed or already there,
   0 when the point is unknown or the library or function cannot be found (reported). */
KORVA_EXPORT int16_t KORVA_AddHook(const char *inHookName, const char *inPath,
                                   const char *inFunction);

/* The configured C/C++ tool chain (compilation.ini and the preferences): its options, and
   compiling one source and linking in a directory; 1 done, 0 failed after reporting. */
KORVA_EXPORT int16_t KORVA_CompileGetOptions(char *outIniPath, char *outSection,
                                             char *outOptionInclude, char *outOptionLibpath,
                                             char *outOptionLibsearch, char *outPrefixLiblink,
                                             char *outExtensionObj, char *outExtensionLib,
                                             char *outExtensionLibsearch, int16_t inSize,
                                             int16_t *outDebug, int16_t *outVerbose);
KORVA_EXPORT int16_t KORVA_Compile(const char *inDirectory, const char *inSourceFile,
                                   const char *const *inIncludeDirs);
KORVA_EXPORT int16_t KORVA_Link(const char *inDirectory, const char *inBaseName,
                                const char *inExtension, const char *inObjs,
                                const char *const *inLibDirs, const char *inLibs);
/* Windows of the interactive kernel by number (0 none; the number of a window that is gone names
   nothing). Closing asks as the close box does (an editor may ask to save first): 1 when the
   window is gone. The front window's number (0 when none; the result is always 0); the main
   window's (1 when there is none). */
KORVA_EXPORT int16_t KORVA_DestroyWindow(int32_t inWindow);
/* Fills the main window's client area (inZoom not 0) or restores the window's place; 1 when it
   changed. */
KORVA_EXPORT int16_t KORVA_ZoomWindow(int32_t inWindow, int16_t inZoom);
KORVA_EXPORT int16_t KORVA_SetWindowTitle(int32_t inWindow, const char *inTitle);
KORVA_EXPORT int16_t KORVA_GetFrontWindow(int32_t *outWindow);
KORVA_EXPORT int16_t KORVA_GetViewerWindow(int32_t *outWindow);
KORVA_EXPORT void KORVA_WaitCursor(void);
KORVA_EXPORT void KORVA_ArrowCursor(void);
/* Repaints the windows that wait for it. */
KORVA_EXPORT void KORVA_UpdateWindows(void);

/* Source editors by window number. The path buffers hold KORVA_PATH_SIZE bytes. */
KORVA_EXPORT int16_t KORVA_IsEditor(int32_t inWindow);
KORVA_EXPORT int16_t KORVA_IsEditorModified(int32_t inWindow);
KORVA_EXPORT int16_t KORVA_CanRevertEditor(int32_t inWindow);
/* Copies the path; the result is 1 when the editor shows a named file. */
KORVA_EXPORT int16_t KORVA_GetEditorFile(int32_t inWindow, char *outPathName);
/* The editor of exactly that path: 0 with its number, 1 (and 0 written) when none. */
KORVA_EXPORT int16_t KORVA_GetNamedEditor(const char *inPathName, int32_t *outWindow);
KORVA_EXPORT int16_t KORVA_EditorClose(int32_t inWindow);
/* 1 when written. Save As and Save A Copy ask for the name. */
KORVA_EXPORT int16_t KORVA_EditorSave(int32_t inWindow);
KORVA_EXPORT int16_t KORVA_EditorSaveAs(int32_t inWindow);
KORVA_EXPORT int16_t KORVA_EditorSaveCopy(int32_t inWindow);
/* Reloads the file, asking first (inAsk) when the text changed; 1 when reloaded. */
KORVA_EXPORT int16_t KORVA_EditorRevert(int32_t inWindow, int16_t inAsk);
KORVA_EXPORT int16_t KORVA_SaveAllEditors(void);
/* New editors: untitled, or (inBindToFile) on a chosen or named file (an open editor of the
   file comes to the top instead; a path with wildcards opens the chooser on them); the last
   one placed at the rectangle of left, top, right and bottom edges. 0 with the window's
   number, 1 (and 0 written) when none was made. */
KORVA_EXPORT int16_t KORVA_NewEditorAuto(int16_t inBindToFile, int32_t *outWindow);
KORVA_EXPORT int16_t KORVA_NewEditorWhich(int16_t inBindToFile, const char *inPathName,
                                          int32_t *outWindow);
KORVA_EXPORT int16_t KORVA_NewEditorWhichWhere(int16_t inBindToFile, const char *inPathName,
                                               int32_t inLeft, int32_t inTop, int32_t inWidth,
                                               int32_t inHeight, int32_t *outWindow);
/* The selection cut to inSize - 1 bytes and terminated; 0 when it is empty. */
KORVA_EXPORT int16_t KORVA_GetSelectionInEditor(int32_t inWindow, char *outSelection,
                                                int32_t inSize);
KORVA_EXPORT int32_t KORVA_GetFirstVisibleEditorLine(int32_t inWindow);

KORVA_EXPORT int16_t KORVA_ShowNet(const char *inNetName, int16_t inAnalysis, int16_t inAddShow);
/* KORVA_ShowNet adding the name in each open transient, small-signal and DC window, in that
   order; the last call's result, 0 when none of them is open. */
KORVA_EXPORT int16_t KORVA_DispatchShowNet(const char *inNetName);
/* Disabling a named block of compiled Verilog from a host is not offered: 0, nothing written. */
KORVA_EXPORT int16_t KORVA_VerilogDisable(const char *inCurrentDataPointer,
                                          const char *inHierBlockName, const char *inBlockName,
                                          int16_t *outLocal);

/* Waveform windows. The front window's graph or trace (by name, without regard to case) is
   selected; a graph index out of range changes nothing. */
KORVA_EXPORT int32_t KORVA_SelectGraph(int32_t inGraphindex);
KORVA_EXPORT int16_t KORVA_SelectSignal(const char *inTraceName);
/* " minimum=... | xatminimum=... | maximum=... | xatmaximum=... | average=... | rms=... |
   area=..." of the trace (or of the trace already selected) into a buffer of
   KORVA_SIGNAL_STATISTICS_SIZE bytes; 1 when written, else 0 and "". */
#define KORVA_SIGNAL_STATISTICS_SIZE 1024
KORVA_EXPORT int16_t KORVA_GetSignalStatistics(const char *inTraceName, char *outInfos);
/* The (x, y) points of an analog trace of a result kind: their count, or the first inSize of
   them into the arrays given. 0 done, 1 when the trace is missing, not analog or empty. */
KORVA_EXPORT int16_t KORVA_GetAnalogWaveformPointCount(int16_t inAnalysis, const char *inTraceName,
                                                       int32_t *outNbPoints);
KORVA_EXPORT int16_t KORVA_GetAnalogWaveformData(int16_t inAnalysis, const char *inTraceName,
                                                 double *outXarray, double *outYarray,
                                                 int32_t inSize);
/* A horizontal or vertical line the user drags from the mouse position in one graph of the
   front window: its x range and the value at its height, or its value range and its x. 0 drawn,
   1 not (released elsewhere, or across two graphs). */
KORVA_EXPORT int16_t KORVA_LetUserDrawHorizontalLine(double *outXmin, double *outXmax,
                                                     double *outY);
KORVA_EXPORT int16_t KORVA_LetUserDrawVerticalLine(double *outYmin, double *outYmax, double *outX);
/* The selected trace's name (or the first trace of the first selected graph), "" when none. */
KORVA_EXPORT const char *KORVA_GetSelectedSignalName(void);

#endif
