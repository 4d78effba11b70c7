// Drawing one trace of a waveform window from its samples, and the value conversions the
// drawing shares with the run-time display: bus radixes and the drawn component of
// small-signal values.
#pragma once

#include <cstdint>

struct ViewerTrace;

// e^x for -500 <= x <= 500; e^-500 below, and a straight continuation above so that far
// crossings stay finite and ordered.
double math_ClampedExp(double inX);

// Rewrites a bus value (one character 0, 1, X or Z per member, most significant first) in the
// trace's radix, in place.
void trace_FormatBusValue(const ViewerTrace *inTrace, char *ioText);
// The same for a radix: 1 hexadecimal, 2 decimal, 4 octal; binary and others leave the text.
void trace_FormatBusText(int16_t inRadix, char *ioText);
