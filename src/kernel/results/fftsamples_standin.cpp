// STANDIN: the FFT core is not built yet; these read a trace's (x, value) pairs as its sample
// readers will, without the window code (always the rectangular 1334).
#include "kernel/results/fftsamples.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/viewer/trace.h"

namespace {

constexpr int32_t kRectangularWindow = 1334;

// Both columns of the stream; false when it cannot be read.
bool readPairs(ViewerTrace *inTrace, std::vector<double> &outX, std::vector<double> &outY) {
    T_KernelStream &stream = inTrace->mStream;
    if (!stream_Open(&stream, "rb", stream.mInMemory))
        return false;
    double pair[2];
    while (stream_Read(pair, sizeof(double), 2, &stream) == 2) {
        outX.push_back(pair[0]);
        outY.push_back(pair[1]);
    }
    stream_Close(&stream);
    return true;
}

double *copy(const std::vector<double> &inValues, int32_t *outCount) {
    auto *array = static_cast<double *>(malloc((inValues.size() + 1) * sizeof(double)));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < inValues.size(); i++)
        array[i] = inValues[i];
    *outCount = static_cast<int32_t>(inValues.size());
    return array;
}

} // namespace

double *fft_ReadTraceSamples(ViewerTrace *inTrace, int32_t *outCount, double *outStep,
                             int32_t *outWindow) {
    std::vector<double> x;
    std::vector<double> y;
    if (!readPairs(inTrace, x, y))
        return nullptr;
    double step = x.size() < 2 ? 1.0 : fabs(x[x.size() - 1] - x[x.size() - 2]);
    if (!(step > 0.0))
        return nullptr;
    if (outStep != nullptr)
        *outStep = step;
    if (outWindow != nullptr)
        *outWindow = kRectangularWindow;
    return copy(y, outCount);
}

double *fft_ReadTraceAbscissas(ViewerTrace *inTrace, int32_t *outCount) {
    std::vector<double> x;
    std::vector<double> y;
    return readPairs(inTrace, x, y) ? copy(x, outCount) : nullptr;
}
