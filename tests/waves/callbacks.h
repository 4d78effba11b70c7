// Callbacks that record what a libwaves reader delivers.
#pragma once

#include <string>
#include <vector>

#include "waves/waves.h"

// The callbacks below receive this through their user pointer and copy into it, so its contents
// stay valid after the reader has returned. The defaults -2 and -1 differ from what readers
// deliver, such as a point count of -1 from the ICD reader, so a header callback that never ran
// shows.
struct Recorded {
    std::vector<std::string> names;
    int32_t pointCount = -2;
    int16_t dataType = -1;
    std::vector<std::vector<double>> rows; // x, values, then imaginary parts when complex
    int ends = 0;
};

inline int16_t recordHeader(int32_t inCount, const char *const *inNames, int32_t inPointCount,
                            int16_t inDataType, void *ioUser, char *, int32_t) {
    auto *recorded = static_cast<Recorded *>(ioUser);
    recorded->names.assign(inNames, inNames + inCount);
    recorded->pointCount = inPointCount;
    recorded->dataType = inDataType;
    return 1;
}

inline int16_t recordPoint(int32_t inCount, int32_t, double inX, const double *inValues,
                           const double *inImaginary, void *ioUser, char *, int32_t) {
    auto *recorded = static_cast<Recorded *>(ioUser);
    // Two complex signals give five numbers: x, two real parts, two imaginary parts. Real data
    // arrives with a null imaginary pointer and the row ends after the values.
    std::vector<double> row{inX};
    row.insert(row.end(), inValues, inValues + inCount);
    if (inImaginary != nullptr)
        row.insert(row.end(), inImaginary, inImaginary + inCount);
    recorded->rows.push_back(row);
    return 1;
}

inline int16_t recordEnd(int32_t, int32_t, void *ioUser, char *, int32_t) {
    static_cast<Recorded *>(ioUser)->ends++;
    return 1;
}

using Reader = int16_t (*)(const char *, WAVES_HeaderCallback, WAVES_PointCallback,
                           WAVES_EndCallback, void *, char *, int32_t);

// Reads a file with one of the path readers; the reason of a failure in outError.
inline int16_t readWith(Reader inReader, const std::string &inPath, Recorded &outRecorded,
                        std::string *outError = nullptr) {
    // Starting empty makes the copy into outError a valid, empty string when a reader succeeds
    // without writing a message.
    char error[WAVES_ERROR_SIZE] = "";
    int16_t result = inReader(inPath.c_str(), recordHeader, recordPoint, recordEnd, &outRecorded,
                              error, sizeof error);
    if (outError != nullptr)
        *outError = error;
    return result;
}
