// Shared inside libwaves: error texts, the callback adapter and reading a file of any format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "waves/wave_sink.h"
#include "waves/waves.h"

// Writes the reason into the caller's buffer (a null buffer or size 0 takes nothing).
void waves_SetError(char *outError, int32_t inErrorSize, const char *inFormat, ...)
    __attribute__((format(printf, 3, 4)));
void waves_ClearError(char *outError, int32_t inErrorSize);

// The reason of a failed system call on a file.
std::string waves_SystemReason(const char *inAction, const char *inPath);

// 1 when the path names a small-signal master file (".amf"), whose rows are complex.
int16_t waves_IsComplexMasterPath(const char *inPath);

// Hands what a parser reads to the three callbacks of the API.
class T_CallbackSink : public T_WaveSink {
public:
    T_CallbackSink(WAVES_HeaderCallback inHeader, WAVES_PointCallback inPoint,
                   WAVES_EndCallback inEnd, void *ioUser, char *outError, int32_t inErrorSize,
                   int32_t inPointCount = -1)
        : mHeader(inHeader), mPoint(inPoint), mEnd(inEnd), mUser(ioUser), mError(outError),
          mErrorSize(inErrorSize), mPointCount(inPointCount) {}

    int16_t header(const std::vector<std::string> &inNames, int16_t inComplex) override;
    int16_t row(double inX, const double *inReal, const double *inImaginary) override;
    void note(T_WaveNote inKind, const std::string &inText) override;

    // Calls the end callback when the header callback ran; the result of the whole read.
    int16_t finish(int16_t inParsed);

private:
    WAVES_HeaderCallback mHeader;
    WAVES_PointCallback mPoint;
    WAVES_EndCallback mEnd;
    void *mUser;
    char *mError;
    int32_t mErrorSize;
    int32_t mPointCount;
    int32_t mCount = 0;
    int32_t mRows = 0;
    int16_t mHeaderCalled = 0;
    int16_t mTruncated = 0;
};

// Rows of a master file from the current position to the end or to a partial row.
int16_t waves_ReadMasterRows(FILE *ioStream, int32_t inCount, int16_t inComplex, int16_t inSwapped,
                             T_WaveSink &ioSink);

// CSDF text: the header's complex flag, and the whole file.
int16_t csdf_ReadDataType(FILE *ioStream, int16_t *outComplex);
int16_t csdf_Read(FILE *ioStream, const char *inPath, T_WaveSink &ioSink);

// Reads a master, ICD, CSDF or SPICE3 file, recognised by its content.
int16_t waves_ReadAny(const char *inPath, T_WaveSink &ioSink, char *outError, int32_t inErrorSize);
