// STANDIN: see the header: none of these services exists yet.
#include "kernel/solver/mixed_standin.h"

int16_t itf_HasDevices() {
    return 0;
}
void itf_PrintModels() {}
void modules_ListOperatingPoints(double *, int16_t) {}
int16_t VHDL_AmsConverge(int32_t *, double *, uint8_t *, int32_t, int32_t) {
    return 1;
}
int16_t itf_LinkDevices() {
    return 1;
}
void itf_LoadVerilogDevices(TRANS_PARAM_BIM *) {}
void itf_LoadVhdlDevices(TRANS_PARAM_BIM *) {}
int16_t zmodule_LinkAll() {
    return 1;
}
void zmodule_LoadAll(TRANS_PARAM_BIM *) {}
int16_t VHDL_AmsLink(int32_t *, int32_t) {
    return 1;
}
int16_t VHDL_AmsBim(int32_t *, int32_t, TRANS_PARAM_BIM *) {
    return 1;
}
void itf_ComputeAnalogOutputs() {}
int16_t itf_EvaluateVerilog(double, int16_t) {
    return 1;
}
int16_t itf_EvaluateVhdl(double, int16_t) {
    return 1;
}
void itf_SampleAnalogInputs() {}
void itf_DriveLogic() {}
void zmodule_LoadForAC() {}
void itf_LoadVerilogDevicesSmallSignal() {}
int16_t hdlside_GetSourceQuantityMode() {
    return 0;
}
void ams_SetInitialValues(double *, int16_t) {}
void ams_ClearPending() {}
