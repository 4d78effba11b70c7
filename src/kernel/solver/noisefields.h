// The noise generators that the semiconductor plug-ins leave in their instance records at the
// last noise frequency, in the rows of the noise report: output noise densities (V^2/Hz) of
// the whole instance, its multiplicity applied.
#pragma once

#include "korva/plugin.h"

// RB, RC, RE, IB, IC and FN noise of a bipolar transistor.
void noise_ReadBipolar(const T_DeviceInstance *inInstance, double outValues[6]);
// ID and FN noise of a MOS transistor.
void noise_ReadMos(const T_DeviceInstance *inInstance, double outValues[2]);
// RS, ID and FN noise of a diode.
void noise_ReadDiode(const T_DeviceInstance *inInstance, double outValues[3]);
// RD, RS, ID and FN noise of a JFET.
void noise_ReadJfet(const T_DeviceInstance *inInstance, double outValues[4]);
