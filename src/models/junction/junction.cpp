/*
 * Evaluates an exponential that turns constant far below zero and follows its tangent above.
 */
#include "models/junction/junction.h"

#include <cmath>

double junction_LimitedExp(double inX, double inUpper, double inLower) {
    if (inX < -inLower)
        return std::exp(-inLower);
    if (inX > inUpper)
        return std::exp(inUpper) * (1.0 + inX - inUpper);
    return std::exp(inX);
}
