// STANDIN: trace extraction from result files is not built yet; this reads the real columns of
// an ICD file given by path into the traces' open streams, a column found by the trace's name
// without regard to case, and fails for master files and for a missing path.
#include "kernel/results/traceextract.h"

#include <strings.h>

#include <vector>

#include "kernel/viewer/trace.h"
#include "waves/waves.h"

namespace {

struct T_Extraction {
    ViewerTrace **mTraces;
    int32_t mCount;
    std::vector<int32_t> mColumns;
};

int16_t extractOnHeader(int32_t inCount, const char *const *inNames, int32_t, int16_t, void *ioUser,
                        char *, int32_t) {
    auto &extraction = *static_cast<T_Extraction *>(ioUser);
    extraction.mColumns.assign(static_cast<size_t>(extraction.mCount), -1);
    for (int32_t t = 0; t < extraction.mCount; t++)
        for (int32_t i = 0; i < inCount && extraction.mColumns[t] < 0; i++)
            if (strcasecmp(inNames[i], extraction.mTraces[t]->mName) == 0)
                extraction.mColumns[t] = i;
    return 1;
}

int16_t extractOnPoint(int32_t, int32_t, double inX, const double *inValues, const double *,
                       void *ioUser, char *, int32_t) {
    auto &extraction = *static_cast<T_Extraction *>(ioUser);
    for (int32_t t = 0; t < extraction.mCount; t++) {
        int32_t column = extraction.mColumns[t];
        const double sample[2] = {inX, column >= 0 ? inValues[column] : 0.0};
        stream_Write(sample, sizeof(double), 2, &extraction.mTraces[t]->mStream);
    }
    return 1;
}

int16_t extractOnEnd(int32_t, int32_t, void *, char *, int32_t) {
    return 1;
}

} // namespace

int16_t trace_ExtractFromMaster(ViewerTrace **ioTraces, int32_t inCount, const char *inPath,
                                int16_t) {
    if (inPath == nullptr)
        return 0;
    T_Extraction extraction = {ioTraces, inCount, {}};
    char error[WAVES_ERROR_SIZE] = "";
    int16_t read = WAVES_ReadIcdFile(inPath, extractOnHeader, extractOnPoint, extractOnEnd,
                                     &extraction, error, sizeof error);
    for (int32_t t = 0; t < inCount; t++)
        stream_Close(&ioTraces[t]->mStream);
    return read && error[0] == '\0' ? 1 : 0;
}
