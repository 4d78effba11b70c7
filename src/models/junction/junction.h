// The exponential of a junction voltage, bounded so that the Newton iterations stay finite:
//
//   exp(-lower)                      x < -lower
//   exp(x)                           -lower <= x <= upper
//   exp(upper) (1 + x - upper)       x > upper
//
// The bounds are the model's LINEXPVALM and LINEXPVAL. Callers take the conductance as the
// value divided by the emission voltage in every region.
#pragma once

double junction_LimitedExp(double inX, double inUpper, double inLower);
