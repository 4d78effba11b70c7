/*
 * Evaluates an exponential that is held constant below one limit and continued as a straight line
 * above another.
 */
#include "models/common/junction.h"

#include <cmath>

double junction_LimitedExp(double inX, double inHighLimit, double inLowLimit) {
    if (inX < -inLowLimit)
        return std::exp(-inLowLimit);
    if (inX <= inHighLimit)
        return std::exp(inX);
    // This line is the tangent at the knee, so value and slope both join the exponential without a
    // jump.
    return std::exp(inHighLimit) * (1.0 + inX - inHighLimit);
}
