// STANDIN: the behavioural modules (VORD and analog Z modules), the Verilog interface devices
// and the VHDL-AMS source quantities are not built yet; declared here under their names as the
// small-signal analyses call them.
#pragma once

#include <cstdint>

// Each VORD module's reset and initial entry at the temperature in kelvin; its final entry.
void vord_InitializeModules(double inKelvin);
void vord_FinalizeModules();
// The small-signal stamps of the VORD modules at the present angular frequency: their basic
// elements and the finite-difference derivatives of their controlled elements.
void vord_LoadForAC(double inOmega);
// Each VORD element's noise, added into the accumulator.
void vord_ComputeNoise(double *ioTotal);
// The small-signal derivatives of the analog Z modules at the operating point.
void zmodule_LoadForAC();
// The output conductances and capacitances of the Verilog interface devices at the present
// angular frequency.
void itf_LoadVerilogDevicesSmallSignal();
// The source-quantity mode announced by the VHDL-AMS part: 1 for a spectrum source quantity.
int16_t hdlside_GetSourceQuantityMode();
