// Series resistors of the D, J, M and Q plug-ins: R instances the kernel creates and owns (the
// R family loads them), whose conductance the device plug-in writes and whose power and noise
// it reads back.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// Puts a resistor of inOhms in front of a terminal: the internal net named by inNetPrefix and
// the device's name ("C$Q1"), the resistor named by inResistorPrefix and the name ("RC$Q1")
// from the terminal's node to that net; the terminal then lies on the net. Null when either
// cannot be made (the kernel has reported why).
T_ResistorInstanceHead *series_Insert(const char *inDevice, const char *inNetPrefix,
                                      const char *inResistorPrefix, int32_t *ioNode, double inOhms);
// Both conductances of the resistor, the nominal one and the one its load stamps.
void series_SetConductance(T_ResistorInstanceHead *ioResistor, double inConductance);
// The power of the resistor's last load and its noise at the last noise frequency (of all its
// parallel devices); 0 without a resistor.
double series_Power(const T_ResistorInstanceHead *inResistor);
double series_Noise(const T_ResistorInstanceHead *inResistor);
