// Measurements: the .MEASURE definitions of a circuit, their runs over the master trace file
// of an analysis, and the files and tables their results go to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/results/masterfile.h"
#include "korva/measures.h"
#include "korva/plugin.h"

struct T_SubcktDefinition;
struct T_WavesFile;

// Option modes.
enum T_MeasureMode : int32_t {
    MEASURE_NOT_GIVEN = 0,
    MEASURE_NUMBER = 1,
    MEASURE_COUNT = 2,     // OCCUR given as a number
    MEASURE_TEXT = 3,      // formula not yet evaluated, or whose evaluation failed
    MEASURE_EVALUATED = 4, // formula evaluated, the number holds its value
    MEASURE_WAVE = 5       // the text named a signal of the result file
};

// Parts of a wave.
enum T_MeasurePart : int32_t {
    PART_MAGNITUDE = 0,
    PART_DB = 1,
    PART_REAL = 2,
    PART_DB_COLUMN = 3, // a column that already holds dB values
    PART_IMAGINARY = 4,
    PART_PHASE = 5,
    PART_GROUP_DELAY = 6
};

// Extraction kinds.
enum T_MeasureKind : int32_t {
    MEASURE_VALUE = 1,
    MEASURE_AVERAGE = 2,
    MEASURE_MIN = 3,
    MEASURE_MAX = 4,
    MEASURE_PEAKTOPEAK = 5,
    MEASURE_ATMIN = 6,
    MEASURE_ATMAX = 7,
    MEASURE_RMS = 8,
    MEASURE_AREA = 9,
    MEASURE_X = 10,
    MEASURE_SLOPE = 11,
    MEASURE_SLOPE_AT_CROSSING = 12,
    MEASURE_Y = 13,
    MEASURE_SETTLING = 14,
    MEASURE_STDEV = 15,
    MEASURE_CRESTF = 16,
    MEASURE_DX = 17,
    MEASURE_TEMPLATE = 18
};

// Crossing directions and abscissa scales.
enum T_MeasureCross : int32_t { CROSS_ANY = 0, CROSS_UP = 1, CROSS_DOWN = 2 };
enum T_MeasureScale : int32_t { XSCALE_LIN = 0, XSCALE_DEC = 1, XSCALE_OCT = 2 };

struct T_MeasureWave {
    char *mName;
    int32_t mColumn;    // signal column, -1 while unbound
    int32_t mReference; // second node of a differential voltage, -1 when none
    int32_t mPart;      // T_MeasurePart
    double mPhaseOffset;
    double mGroupDelay; // at the previous point, for group-delay parts
};

struct T_MeasureOption {
    char *mText; // as written, owned
    int32_t mMode;
    double mNumber;
};

// A level that may also name a wave.
struct T_MeasureLevel {
    T_MeasureOption mOption;
    T_MeasureWave *mWave;
};

// An occurrence: a count, or LAST.
struct T_MeasureCount {
    T_MeasureOption mOption;
    int16_t mLast;
    int32_t mCount;
    int32_t mCounter;
};

struct T_Measure {
    int32_t mAnalysis; // 1 operating point, 3 DC, 4 AC, 5 transient, 6 noise; 0 not given
    char *mName;
    int32_t mPasses; // 0 VALUE or operating point, 1, 2 with ATYATX
    int32_t mKind;   // T_MeasureKind, 0 when none
    int32_t mLevel;  // among dependent measurements, -1 while unresolved
    double mValue;
    int16_t mIntervalSeen;
    int16_t mValid;
    int32_t mPrint;
    T_MeasureOption mVALUE;
    T_MeasureWave *mWave;
    T_MeasureWave *mWave2;
    T_MeasureOption mXMIN;
    T_MeasureOption mXMAX;
    T_MeasureOption mATX;
    T_MeasureLevel mATY;
    T_MeasureOption mATYATX;
    T_MeasureLevel mYL;
    T_MeasureLevel mYH;
    double mFirstCrossingX;
    int16_t mFirstCrossingSeen;
    T_MeasureLevel mATY2;
    T_MeasureOption mATY2ATX;
    T_MeasureCount mOCCUR2;
    int32_t mCROSS2;
    T_MeasureOption mTD2;
    T_MeasureCount mOCCUR;
    T_MeasureOption mDY;
    int32_t mCROSS;
    int32_t mXSCALE;
    double mMin;
    double mMax;
    double mXAtMin;
    double mXAtMax;
    double mIntegral;
    double mIntegralOfSquare;
    double mWidth;
};

// The one execution context of the measurements.
struct T_MeasureRun {
    T_WavesFile *mWaves;
    std::string mWavesPath;
    int32_t mPointCount;
    int32_t mSignalCount;
    long mDataStart; // of the current run's data
    long mDataEnd;   // after the data read by the last positioning pass
    int32_t mPoint;  // point counter of the current pass
    int16_t mXIncreasing;
    int16_t mDataType; // 1 complex
    double mPreviousX;
    double mXBefore; // the abscissa before the previous one
    double *mCurrent;
    double *mPrevious;
    double *mCurrentImag;
    double *mPreviousImag;
    T_ResultFile mResult; // the .meas file being written
    T_Measure *mTable;
    int32_t mCount;
    int32_t mCapacity;
    int32_t mAnalysis;
    int32_t mLevel;
    int32_t mPass;
    int16_t mMode; // 0 positioning pass, 1 measuring pass
    int32_t mRunIndex;
    int16_t mUsageNotPrinted;
};

extern T_MeasureRun gMeasureRun;

// ---- The table (measure_table.cpp) ----
void measure_Init(T_Measure *outMeasure);
void measure_Free(T_Measure *ioMeasure);
// Index of the latest definition of that name (exact case), -1 when none.
int32_t measure_Find(const char *inName);
// 0 when memory ran out (the error dialog was shown).
int16_t measure_GrowTable();
// Stores a copy of the text; 0 when memory ran out.
int16_t measure_SetText(char **ioText, const char *inText);
T_MeasureWave *measure_NewWave(const char *inName);
void measure_FreeWave(T_MeasureWave *ioWave);
int32_t measure_AnalysisFromText(const char *inText);
// An occurrence count from its number, rounded; one beyond 32 bits, which no wave reaches,
// saturates rather than wrapping to another.
int32_t measure_CountOf(double inValue);
// Evaluates a formula text at time 0 with no analysis; 0 with the reason.
int16_t measure_EvaluateText(const char *inText, double *outValue, std::string &outMessage);
// The definition printed back as one keyword-syntax line; false when it cannot be.
bool measure_Descriptor(const T_Measure &inMeasure, std::string &outLine);

// ---- The directive (measure_syntax.cpp) ----
// The handler of .MEASURE and .MEAS lines.
int16_t measure_ReadDirective(T_SubcktDefinition *ioDefinition, const char *inDirective,
                              T_ParamValueArray *ioValues);

// ---- Runs (measure_run.cpp) ----
// Evaluates every measurement of an analysis kind over its result file; 1 when it ran, -1 when
// its measurement file could not be written (named).
int16_t measure_RunOnResultFile(int32_t inAnalysis);
// The value of a measurement, run over the last analysis's results when not yet valid; 1 when
// a value was delivered.
int16_t measure_ComputeValue(int32_t inIndex, double *outValue);

// The wave name split into its parts: the names looked for and the part measured.
struct T_DecodedWave {
    std::string mRebuilt;
    std::string mFirstNode;
    std::string mSecondNode;
    int32_t mPart;
    bool mWholeOnly; // only the whole name is looked for
};
// false when the name is missing.
bool measure_DecodeWaveName(const char *inName, bool inAc, T_DecodedWave &outDecoded);

// ---- Extraction (measure_extract.cpp) ----
// The measuring pass's point and end work for the measurements of the current level.
void measure_OnPoint(T_MeasureRun &ioRun, double inX);
void measure_OnEnd(T_MeasureRun &ioRun);

// ---- Result files and run tables (measure_files.cpp) ----
// Path of the measurement result file of an analysis kind; 0 when no circuit is loaded.
int16_t measure_BuildResultPath(std::string &outPath, int32_t inAnalysis);
int16_t measure_BuildTablePath(std::string &outPath, int32_t inAnalysis);
// Starts the run table of a series (a result file): 1 when started, 0 without measurements
// of the kind, -1 when it cannot be written (reported).
int16_t measure_BeginRunTable(int32_t inAnalysis);
// Appends a run's row to the table in place; 0 when that failed (reported).
int16_t measure_AppendRunRow(int32_t inAnalysis, double inRunParameter);

// ---- Measurement waveforms (measure_waves.cpp) ----
// After a multi-run, in the generic result window: a trace per measurement of the analysis
// over the run parameter, or a histogram and a cumulative trace each; 1 when built.
int16_t measure_ComputeRunWaveforms(int32_t inAnalysis, const char *inCaption, int16_t inHistogram);
int16_t measure_ExtractRunTraces(const std::string &inTablePath,
                                 const std::vector<std::string> &inNames);
// 1 when at least one histogram was made.
int16_t measure_BuildHistograms(const std::string &inTablePath,
                                const std::vector<std::string> &inNames, int16_t inClassCount);
