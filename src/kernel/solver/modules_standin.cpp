// STANDIN: no circuit holds a VORD module, an analog Z module, a Verilog interface device or a
// VHDL-AMS source quantity yet: none of these has anything to do.
#include "kernel/solver/modules_standin.h"

void vord_InitializeModules(double) {}
void vord_FinalizeModules() {}
void vord_LoadForAC(double) {}
void vord_ComputeNoise(double *) {}
void zmodule_LoadForAC() {}
void itf_LoadVerilogDevicesSmallSignal() {}
int16_t hdlside_GetSourceQuantityMode() {
    return 0;
}
