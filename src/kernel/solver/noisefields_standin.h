// STANDIN: the noise fields of the bipolar, MOS, diode and JFET instance records come with
// those plug-ins; until then the report reads them through these, which find none.
#pragma once

#include "korva/plugin.h"

// RB, RC, RE, IB, IC and FN noise of a bipolar transistor, V^2/Hz at the output.
void noise_ReadBipolar(const T_DeviceInstance *inInstance, double outValues[6]);
// ID and FN noise of a MOS transistor, times its multiplicity.
void noise_ReadMos(const T_DeviceInstance *inInstance, double outValues[2]);
// RS, ID and FN noise of a diode.
void noise_ReadDiode(const T_DeviceInstance *inInstance, double outValues[3]);
// RD, RS, ID and FN noise of a JFET.
void noise_ReadJfet(const T_DeviceInstance *inInstance, double outValues[4]);
