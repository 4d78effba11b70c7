// STANDIN: the viewer evaluates its traces (voltages, currents, their decibel and phase forms,
// formula traces) once it exists; until then a trace's value is its output item's real value,
// or in small-signal analysis the magnitude of its complex value.
#pragma once

#include <cstdint>

struct ViewerTrace;

double trace_Evaluate(ViewerTrace *inTrace, int16_t inFirstPoint, double inX, int32_t inAnalysis);
