// STANDIN: see the header: none of these services exists yet.
#include "kernel/solver/mixed_standin.h"

void logic_PrintSignalValues(FILE *, int16_t) {}
int16_t itf_HasDevices() {
    return 0;
}
void itf_PrintModels() {}
void modules_ListOperatingPoints(double *, int16_t) {}
int32_t ams_GetQuantityCount() {
    return 0;
}
T_AmsEntry ams_GetQuantity(int32_t) {
    return {-1, "", 0.0};
}
int32_t ams_GetEquationCount() {
    return 0;
}
T_AmsEntry ams_GetEquation(int32_t) {
    return {-1, "", 0.0};
}
int16_t ams_CheckQuantityConvergence(const double *, const double *) {
    return 1;
}
int16_t hdlunit_AmsConvergeAll(int32_t *, double *, uint8_t *, int32_t, int32_t) {
    return 1;
}
int16_t VHDL_AmsConverge(int32_t *, double *, uint8_t *, int32_t, int32_t) {
    return 1;
}
int16_t vord_WriteStates(const char *) {
    return 1;
}
