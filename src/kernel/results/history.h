// The logic history of a transient run: the binary ".bhf" file of the saved logic signals'
// strength pairs, one record per logic time at which one of them changed, its ".his" text
// form and the ".WAVEFORM" stimulus block made from a ".his" file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/logic/value.h"

// The pair that starts every entry's last value and ends every record.
constexpr T_StrengthPair kHistoryNoValue = {-9, 9};

// Builds the selection of the signals that carry the history mark, in table order; 0 after
// "unable to allocate logic items to save (out of memory)".
int16_t history_SelectLogicItems();
int32_t history_GetSelectionCount();

// Opens the circuit's ".bhf" (fresh with its header, or for appending a continued run) when
// the circuit has Verilog signals and a selection; without a file the run goes on without
// history.
void history_OpenFile(int16_t inAppend);
// Appends a record of the selected signals that changed (all of them when forced).
void history_AppendLogicChanges(int16_t inForced);
// Closes the file when the ending analysis is the transient one: 0 when it could not be
// written in full (reported).
int16_t history_CloseFile(int32_t inAnalysis);
int16_t history_IsOpen();
// The path the open file is written to, flushed for a reader; empty without an open file.
std::string history_FlushOpenFile();
// The circuit's ".bhf" path as readers see it: the open file's, else the file on disk.
std::string history_GetReadPath();

// A ".bhf" file read back: the header's signals, then records on demand.
struct T_HistoryReader {
    FILE *mFile = nullptr;
    std::string mPath;
    std::vector<int32_t> mIndexes; // the header's signal indexes
    std::vector<std::string> mNames;
    std::unordered_map<int32_t, int32_t> mPositions; // header position by signal index
};
struct T_HistoryChange {
    int32_t mPosition; // in the header
    T_StrengthPair mPair;
};
// Opens the file and reads its header; 0 when it cannot be opened (silently, inQuiet) or
// after "corrupt logic history file '%s'" when the header does not hold together.
int16_t history_OpenReader(T_HistoryReader &outReader, const char *inPath, bool inQuiet = false);
// The next record: 1 with its time and changes, 0 at the end of the file, -1 after the corrupt
// message for a short or impossible record.
int16_t history_ReadRecord(T_HistoryReader &ioReader, double *outTime,
                           std::vector<T_HistoryChange> &outChanges);
void history_CloseReader(T_HistoryReader &ioReader);

// The value digit of a strength pair: 0, 1, 2 (unknown) or 3 (high impedance).
int32_t history_ValueDigit(const T_StrengthPair &inPair);

// Writes the circuit's ".his" text file from its ".bhf" file; 1 when it worked.
int16_t history_ConvertToHis();

// One signal taken from a ".his" file into a ".WAVEFORM" block, under a name of its own.
struct T_HisSignal {
    char mName[256];
    char mNewName[256];
    int32_t mColumn; // -1 until found in the file
    char mDigit;
};
// Writes the ".WAVEFORM" block of the selected signals between Tmin and Tmax (time units)
// from the ".his" file read from ioInput; 1 when written, 0 after a message box.
int16_t his_ExportWaveformBlock(const char *inHisPath, FILE *ioInput, FILE *ioOutput, double inTmin,
                                double inTmax, T_HisSignal *ioSelection, int32_t inCount,
                                int32_t inSignalCount);
