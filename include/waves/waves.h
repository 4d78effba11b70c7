/* The waveform-file library: reads master trace files, ICD, CSDF and SPICE3 raw files into
   callbacks, writes the master, ICD, DAT and SPICE3 formats, and compares the signals of two
   result files. Every operation that can fail takes an error buffer and its size and writes the
   reason there; the buffer is cleared on entry. */
#ifndef WAVES_WAVES_H
#define WAVES_WAVES_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
#define WAVES_EXTERN_C extern "C"
#else
#define WAVES_EXTERN_C extern
#endif

/* Marks a name that libwaves.so publishes. */
#define WAVES_EXPORT WAVES_EXTERN_C __attribute__((visibility("default")))

/* Size of the error buffers the kernel passes. */
#define WAVES_ERROR_SIZE 1024

/* File types of an open file. Master files take the analysis kind of their extension (".omf"
   power-up, ".dmf" DC, ".amf" small signal, ".tmf" transient, ".nmf" noise); any other master
   file is WAVES_FILE_MASTER. Only ".amf" files hold complex rows. */
#define WAVES_FILE_POWERUP 2
#define WAVES_FILE_DC 3
#define WAVES_FILE_AC 4
#define WAVES_FILE_TRANSIENT 5
#define WAVES_FILE_NOISE 6
#define WAVES_FILE_MASTER 8
#define WAVES_FILE_ICD 9

/* An open waveform file. The header is read on opening. */
typedef struct T_WavesFile {
    FILE *mStream;        /* open for reading; the readers leave it behind the last row read */
    int32_t mType;        /* WAVES_FILE_* */
    int32_t mSignalCount; /* signals, the abscissa not counted */
    char **mNames;        /* mSignalCount names, in file order */
    int16_t mDataType;    /* 1 for complex rows */
    int16_t mSwapped;     /* 1 for a byte-reversed master file */
    int64_t mDataStart;   /* offset of the first row of a master file */
    char *mPath;
} T_WavesFile;

/* Reading callbacks; each returns 0 to stop the read, with a reason in the buffer.
   Header: once before the first row; the point count is -1 when the file does not tell it; data
   type 1 means complex. Point: once per row; the index counts rows from 0; inImaginary is null
   for real data. End: once, also after a read that stopped, so that it can free what the header
   callback allocated; it gets the signal count and the number of rows delivered. */
typedef int16_t (*WAVES_HeaderCallback)(int32_t inCount, const char *const *inNames,
                                        int32_t inPointCount, int16_t inDataType, void *ioUser,
                                        char *outError, int32_t inErrorSize);
typedef int16_t (*WAVES_PointCallback)(int32_t inCount, int32_t inIndex, double inX,
                                       const double *inValues, const double *inImaginary,
                                       void *ioUser, char *outError, int32_t inErrorSize);
typedef int16_t (*WAVES_EndCallback)(int32_t inCount, int32_t inPointCount, void *ioUser,
                                     char *outError, int32_t inErrorSize);

/* Master files (native or byte-reversed) and ICD text; null with the reason when neither. */
WAVES_EXPORT T_WavesFile *WAVES_OpenFile(const char *inPath, char *outError, int32_t inErrorSize);
/* Positions the stream at the first row; the names and count are set. */
WAVES_EXPORT int16_t WAVES_ReadHeader(T_WavesFile *ioFile, char *outError, int32_t inErrorSize);
/* Closes the stream and frees the handle; a null handle is ignored. */
WAVES_EXPORT void WAVES_CloseFile(T_WavesFile *ioFile);
/* Whole rows of a master file; -1 with the reason for other types. */
WAVES_EXPORT int32_t WAVES_GetNbOfPointsFromBinary(T_WavesFile *ioFile, char *outError,
                                                   int32_t inErrorSize);
/* Streams a master file: the header callback first; every row is then read from the stream's
   position as the callbacks leave it, and after a point callback the position is just behind
   that row. Reading ends at the end of the file or at a partial row. */
WAVES_EXPORT int16_t WAVES_ReadStream(T_WavesFile *ioFile, WAVES_HeaderCallback inHeader,
                                      WAVES_PointCallback inPoint, WAVES_EndCallback inEnd,
                                      void *ioUser, char *outError, int32_t inErrorSize);

/* Readers by path; non-zero when the whole file was read. */
WAVES_EXPORT int16_t WAVES_ReadFile(const char *inPath, WAVES_HeaderCallback inHeader,
                                    WAVES_PointCallback inPoint, WAVES_EndCallback inEnd,
                                    void *ioUser, char *outError, int32_t inErrorSize);
WAVES_EXPORT int16_t WAVES_ReadIcdFile(const char *inPath, WAVES_HeaderCallback inHeader,
                                       WAVES_PointCallback inPoint, WAVES_EndCallback inEnd,
                                       void *ioUser, char *outError, int32_t inErrorSize);
WAVES_EXPORT int16_t WAVES_ReadCsdfFile(const char *inPath, WAVES_HeaderCallback inHeader,
                                        WAVES_PointCallback inPoint, WAVES_EndCallback inEnd,
                                        void *ioUser, char *outError, int32_t inErrorSize);
WAVES_EXPORT int16_t WAVES_ReadSpi3File(const char *inPath, WAVES_HeaderCallback inHeader,
                                        WAVES_PointCallback inPoint, WAVES_EndCallback inEnd,
                                        void *ioUser, char *outError, int32_t inErrorSize);

/* Non-zero when the CSDF header could be read; the type is then 1 for complex data. */
WAVES_EXPORT int16_t WAVES_GetDataTypeFromCsdf(const char *inPath, int16_t *outDataType);
/* Rows of a master, ICD, CSDF or SPICE3 file, found by its content; 0 with the reason when the
   file cannot be used (an empty file included). The signal count may be null. */
WAVES_EXPORT int32_t WAVES_GetNbOfPoints(const char *inPath, int32_t *outSignalCount,
                                         char *outError, int32_t inErrorSize);

/* Master format; names must be 1 to 1023 printable characters without blanks, at most 65535. A
   complex file has the same header as a real one; its rows carry both parts. */
WAVES_EXPORT int16_t WAVES_WriteRealHeader(FILE *ioStream, const char *const *inNames,
                                           int32_t inCount, char *outError, int32_t inErrorSize);
WAVES_EXPORT int16_t WAVES_WriteComplexHeader(FILE *ioStream, const char *const *inNames,
                                              int32_t inCount, char *outError, int32_t inErrorSize);
WAVES_EXPORT int16_t WAVES_WriteRealBody(FILE *ioStream, int32_t inCount, double inX,
                                         const double *inValues, char *outError,
                                         int32_t inErrorSize);
WAVES_EXPORT int16_t WAVES_WriteComplexBody(FILE *ioStream, int32_t inCount, double inX,
                                            const double *inReal, const double *inImaginary,
                                            char *outError, int32_t inErrorSize);

/* ICD block text; a row writes each number with inDigits digits after the point. */
WAVES_EXPORT int16_t WAVES_WriteICDHeader(FILE *ioStream, const char *const *inNames,
                                          int32_t inCount, char *outError, int32_t inErrorSize);
WAVES_EXPORT int16_t WAVES_WriteICDBody(FILE *ioStream, int32_t inCount, double inX,
                                        const double *inValues, int32_t inDigits, char *outError,
                                        int32_t inErrorSize);
/* DAT table: a line of column names (the abscissa first) and an empty line; its rows are
   written with WAVES_WriteICDBody. */
WAVES_EXPORT int16_t WAVES_WriteDATHeader(FILE *ioStream, const char *const *inNames,
                                          int32_t inCount, int32_t inDigits, const char *inAbscissa,
                                          char *outError, int32_t inErrorSize);

/* SPICE3 raw files. */
#define WAVES_SPI_PLOT 128
#define WAVES_SPI_REAL 1
#define WAVES_SPI_COMPLEX 2
#define WAVES_SPI_BINARY 4

/* One plot of a SPICE3 file. The caller fills the first five fields; the writers keep the rest.
   An empty title or date is written as a default; a null abscissa name is "time". */
typedef struct T_WavesSpiDescription {
    const char *mTitle;
    const char *mDate;
    const char *mPlotName;
    int32_t mFlags;        /* WAVES_SPI_PLOT plus REAL or COMPLEX, plus BINARY */
    const char *mAbscissa; /* name of variable 0: "time", "frequency", "sweep"... */
    int64_t mPointsField;  /* offset of the point count, written by WAVES_WriteSpiEnd */
    int32_t mVariables;
    int32_t mPoints;
} T_WavesSpiDescription;

/* Starts a plot; the stream must be seekable, since the end writes the point count back. */
WAVES_EXPORT int16_t WAVES_WriteSpiHeader(FILE *ioStream, const char *const *inNames,
                                          int32_t inCount, T_WavesSpiDescription *ioDescription,
                                          char *outError, int32_t inErrorSize);
/* One point; inImaginary is read only for complex plots. */
WAVES_EXPORT int16_t WAVES_WriteSpiAsciiBody(FILE *ioStream, int32_t inCount, double inX,
                                             const double *inReal, const double *inImaginary,
                                             int32_t inDigits, T_WavesSpiDescription *ioDescription,
                                             char *outError, int32_t inErrorSize);
WAVES_EXPORT int16_t WAVES_WriteSpiBinaryBody(FILE *ioStream, int32_t inCount, double inX,
                                              const double *inReal, const double *inImaginary,
                                              T_WavesSpiDescription *ioDescription, char *outError,
                                              int32_t inErrorSize);
/* Ends the plot: writes its point count into its header. Another plot may follow. */
WAVES_EXPORT int16_t WAVES_WriteSpiEnd(FILE *ioStream, T_WavesSpiDescription *ioDescription,
                                       char *outError, int32_t inErrorSize);

/* Comparison of result files. A data set holds one file in memory. */
typedef struct T_WavesCompareData {
    int32_t mSignalCount; /* signals */
    int32_t mPointCount;  /* rows: the second count */
    int16_t mDataType;    /* 1 complex */
    char **mNames;
    double *mX;         /* mPointCount abscissas */
    double *mReal;      /* signal s, row p at [s * mPointCount + p] */
    double *mImaginary; /* the same for complex data, else null */
} T_WavesCompareData;

/* Verdicts of one reference signal. */
#define WAVES_COMPARE_MISSING 0   /* no signal of that name in the compared file */
#define WAVES_COMPARE_PASSED 1    /* every compared point within the tolerance */
#define WAVES_COMPARE_FAILED 2    /* some point outside the tolerance */
#define WAVES_COMPARE_NO_POINTS 3 /* the two files share no abscissa range */

typedef struct T_WavesCompareResult {
    const char *mName;    /* the reference signal's name (lives with the reference set) */
    double mMaxDeviation; /* largest |compared - reference|, complex values as a distance */
    double mAtX;          /* where it lies */
    int32_t mStatus;      /* WAVES_COMPARE_* */
    int32_t mOutside;     /* points outside the tolerance */
} T_WavesCompareResult;

/* Absolute tolerance of a signal; inUser is the pointer given to WAVES_CompareAllSignals. */
typedef double (*WAVES_ToleranceCallback)(const char *inName, void *inUser);

/* Empties a data set. */
WAVES_EXPORT void WAVES_CompareInitializeData(T_WavesCompareData *outData);
/* Reads a master, ICD, CSDF or SPICE3 file into the data set (counts already in it are
   replaced); the counts are also given back. */
WAVES_EXPORT int16_t WAVES_CompareReadData(const char *inPath, T_WavesCompareData *ioData,
                                           int32_t *outSignalCount, int32_t *outPointCount,
                                           char *outError, int32_t inErrorSize);
/* Compares every reference signal with the compared signal of the same name (without regard to
   case). A point is within the tolerance when |compared - reference| <= absolute + relative *
   |reference|, the absolute tolerance coming from the callback (0 without one). Files of equal
   abscissas are compared row by row; otherwise the compared signal is interpolated linearly at
   each reference abscissa inside its range, run by run (a run starts where x decreases).
   outResults has one record per reference signal. */
WAVES_EXPORT int16_t WAVES_CompareAllSignals(const T_WavesCompareData *inReference,
                                             const T_WavesCompareData *inCompared,
                                             WAVES_ToleranceCallback inTolerance,
                                             double inRelativeTolerance, void *ioUser,
                                             T_WavesCompareResult *outResults, char *outError,
                                             int32_t inErrorSize);
/* Writes the verdict of every signal and a summary line to the report. */
WAVES_EXPORT void WAVES_AnalyseCompareResults(int32_t inSignalCount, int32_t inPointCount,
                                              const T_WavesCompareResult *inResults,
                                              FILE *ioReport);
/* Frees what WAVES_CompareReadData allocated and empties the set. */
WAVES_EXPORT void WAVES_CompareDeleteDataMember(T_WavesCompareData *ioData);

#endif
