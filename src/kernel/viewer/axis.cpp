#include "kernel/viewer/axis.h"

#include <cmath>

#include "platform/windowing.h"

int16_t axis_DecadeUnit(double *outUnit, double inA, double inB) {
    double span = std::fabs(inB - inA);
    if (!std::isfinite(span) || span <= 0.0)
        return 0;
    int p = 0;
    while (span * std::pow(10.0, p) > 100.0)
        p--;
    while (span * std::pow(10.0, p) <= 10.0)
        p++;
    double unit = std::pow(10.0, -p);
    if (std::fabs(inA / unit) > 2147483647.0 || std::fabs(inB / unit) > 2147483647.0)
        return 0;
    *outUnit = unit;
    return 1;
}

int32_t axis_TickStep(int32_t inUnitsPerDivision) {
    static const int32_t kSteps[] = {1,   2,   4,    5,    10,   20,   40,    50,    100,   200,
                                     400, 500, 1000, 2000, 4000, 5000, 10000, 20000, 40000, 50000};
    int32_t n = inUnitsPerDivision < 1 ? 1 : inUnitsPerDivision;
    for (size_t i = 0; i + 1 < sizeof kSteps / sizeof kSteps[0]; i++) {
        int32_t a = kSteps[i];
        int32_t b = kSteps[i + 1];
        if (a <= n && n < b)
            return n - a < b - n ? a : b;
    }
    return 0;
}

namespace {

int64_t axisDotPeriod(int32_t inOn, int32_t inOff) {
    int64_t period = int64_t{inOn} + inOff;
    return period < 1 ? 1 : period;
}

} // namespace

void gdi_DottedVLine(void *inCanvas, int32_t inX, int32_t inY, int32_t inY2, int32_t inOn,
                     int32_t inOff) {
    for (int64_t y = inY; y <= inY2; y += axisDotPeriod(inOn, inOff)) {
        platform_MoveTo(inCanvas, inX, static_cast<int32_t>(y));
        platform_LineTo(inCanvas, inX, static_cast<int32_t>(y + inOn));
    }
}

void gdi_DottedHLine(void *inCanvas, int32_t inX, int32_t inX2, int32_t inY, int32_t inOn,
                     int32_t inOff) {
    for (int64_t x = inX; x <= inX2; x += axisDotPeriod(inOn, inOff)) {
        platform_MoveTo(inCanvas, static_cast<int32_t>(x), inY);
        platform_LineTo(inCanvas, static_cast<int32_t>(x + inOn), inY);
    }
}
