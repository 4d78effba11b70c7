// Waveform files read outside the loaded circuit: the result kind a master file's name stands
// for, foreign formats converted into a temporary master trace file, and the signal names of
// analog waveform files, logic histories and VHDL dumps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korva/files.h"

// The callers that prepare a chosen file, which treat some names differently.
enum class T_WaveformUse { kAnalogTrace, kFormula, kHistogram };

// The file a dialog reads: its path, its result kind (0 when unknown) and whether it is a
// conversion the dialog removes when it closes.
struct T_PreparedWaveform {
    char mPath[KORVA_PATH_SIZE] = "";
    int32_t mKind = 0;
    bool mTemporary = false;
};

// 5, 4, 3, 2 or 6 when the name holds ".tmf", ".amf", ".dmf", ".omf" or ".nmf" anywhere, in any
// case (tested in that order), else 0.
int32_t viewer_KindFromFileName(const char *inName);
// The file a name on the command line or dropped on the main window opens in the generic
// window: 1 analog ("Add analog trace"), 2 logic history ("Add logic trace"), 0 neither.
int32_t viewer_DroppedFileDialog(const char *inPath);

// Makes the chosen file readable by the trace functions. Foreign formats are converted into a
// new file of $TMPDIR (made by mkstemp, named with the kind's extension), never beside the
// source, so that no user file is replaced. 0 when the command ends without a message of its
// own (the converters report theirs), or when the use refuses the file.
int16_t waveform_PrepareForReading(const char *inChosen, T_WaveformUse inUse,
                                   T_PreparedWaveform &outFile);
// Removes a temporary conversion; the traces made from it keep their own samples.
void waveform_ReleasePrepared(T_PreparedWaveform &ioFile);

// The signal names of a master or ICD file, in file order. The two error boxes ("Unable to open
// waveform file '%s' (%s)", "Unable to read header ...") name the library's reason; false then.
bool waveform_ListSignals(const char *inPath, std::vector<std::string> &outNames);
// The names of a logic history's header, in file order; a file that cannot be read, or a record
// whose name length is not from 1 to 256, ends the list.
std::vector<std::string> history_ListBhfSignals(const char *inPath);
// The entries "NAME  (type)" of a VHDL dump's TYPE and TIME lines; false (and nothing) when the
// two lines differ in their number of words, after saying so in the prompt bar.
bool vhdlout_ListSignals(const char *inPath, std::vector<std::string> &outEntries);
