// Comparing a transient result with a reference result (.CALIBRATE).
#pragma once

#include <cstdint>

struct T_CalibrationSettings;

// Compares every signal of the reference with the new result and writes the ".calib" report;
// 1 when the report was written. The transient's own result is never touched.
int16_t calibration_Run(const T_CalibrationSettings &inSettings);
// The absolute tolerance of a compared signal: the voltage or current accuracy for V() and I()
// names, the tolerance of a node's quantity or the default tolerance for a node name, else 0.
double calibration_SignalTolerance(const char *inName, void *inUser);
