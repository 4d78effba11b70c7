// The trace dialogs of a waveform window: what they list, how they filter it, and how an entry
// becomes a trace. In the generic window they read a chosen file (viewer/wavefiles.h).
#pragma once

#include <cstdint>
#include <string>

// "Add analog trace" on the window (inPath: the file a drop or the command line named for the
// generic window, else null to ask for one); the dialog's result, 0 when it did not open.
int32_t viewer_RunAddAnalogTraceDialog(void *inWindow, const char *inPath);

// "Add logic trace" on the transient, eye-diagram or generic window (inPath as above, the
// chooser starting on logic histories and VHDL dumps); the dialog's result, 0 when it did not
// open.
int32_t viewer_RunAddLogicTraceDialog(void *inWindow, const char *inPath);

// "Add bus" on the transient window: bus traces of Verilog signals; the dialog's result, 0
// when it did not open.
int32_t viewer_RunAddBusDialog(void *inWindow);
// The description with a member inserted as a double click does: after the member under the
// caret (caret 0: in front).
std::string bus_InsertMember(const std::string &inDescription, int32_t inCaret,
                             const std::string &inName);

// "Build Histograms": a chosen waveform file's signals as histograms of that many bins in the
// generic window (11 when not positive), which comes to the front; 1 when they were built.
int16_t viewer_BuildHistogramsFromFile(int16_t inBins);

// "Add or edit a formula" on a window of kinds 2 to 6 (the circuit's master file of the kind)
// or the generic window (a chosen file); 1 when it ended with View.
int16_t viewer_RunFormulaDialog(void *inWindow);

// "Fast Fourier Transform" of the window's selected trace, or of the traces of its selected
// graphs, into the FFT kind; 1 when the transform ran.
int16_t viewer_RunFftDialog(void *inWindow);

// "Convert .his to .pat": a chosen logic history text file's signals, renamed as asked, written
// as a .WAVEFORM stimulus block beside it (".h2p").
void viewer_RunHisConversionDialog();

// "Dump waveforms in text format" on the window; 1 when a file was written.
int16_t viewer_RunDumpDialog(void *inWindow);

// "Choose analog signals": the explicitly saved signals of the next runs, and their .PRINT
// (or .PRINTALL) lines in the pattern file when asked; the dialog's result.
int32_t viewer_RunAnalogSaveDialog();
// "Choose logic signals" for the Verilog signals of the logic history (.LPRINT, .LPRINTALL) and
// for the VHDL signals of the VHDL dump (.VHDLPRINT, .VHDLPRINTALL); the dialog's result.
int32_t viewer_RunVerilogSaveDialog();
int32_t viewer_RunVhdlSaveDialog();
// The .PRINT lines of the transient kind's explicitly saved items, ten names a line; empty
// without any.
std::string output_PrintLines();
