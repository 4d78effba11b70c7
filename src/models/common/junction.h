// The limited exponential of the junction plug-ins (diode, bipolar, tunnelling diode):
//
//   L(x) = exp(-lowLimit)                      x < -lowLimit
//          exp(x)                              -lowLimit <= x <= highLimit
//          exp(highLimit) (1 + x - highLimit)  x > highLimit
//
// so that a Newton step far beyond the knee cannot overflow. Callers take the slope from the
// value (value / (N Vt)), not from this function.
#pragma once

double junction_LimitedExp(double inX, double inHighLimit, double inLowLimit);
