// Noise spectrum files: a table of frequencies with one value per named signal, in ICD block
// text, frequency-table text, or binary in either byte order. A reader opens the file, finds the
// wanted column and interpolates it at a frequency; nothing is kept between opens.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

enum T_SpectrumFormat : int16_t {
    SPECTRUM_ICD_BLOCK = 1,
    SPECTRUM_FREQ_TABLE = 2,
    SPECTRUM_BINARY = 3,
    SPECTRUM_BINARY_SWAPPED = 4
};

struct T_SpectrumFile {
    FILE *mFile;
    int32_t mCount; // signals per record
    int32_t mIndex; // the wanted signal, from 0
    int16_t mFormat;
    off_t mDataStart;
    const char *mInstance; // for the messages
    const char *mName;     // the file as the source names it
    bool mLogFrequency;    // interpolation on a logarithmic frequency axis
};

// Opens the file (resolved against the netlist's folder) and finds the signal; false after an
// error message, with nothing left open.
bool spectrum_Open(const char *inInstance, const char *inFile, const char *inSignal,
                   bool inLogFrequency, T_SpectrumFile &outFile);
void spectrum_Close(T_SpectrumFile &ioFile);
// Reads the next record: the numbers read (count + 1 for a whole record).
int32_t spectrum_ReadRecord(T_SpectrumFile &ioFile, double *outValue, double *outFrequency);
// The wanted signal interpolated at f, scanning from the first record; false when the file
// gives no value there.
bool spectrum_ValueAt(T_SpectrumFile &ioFile, double inFrequency, double *outValue);
