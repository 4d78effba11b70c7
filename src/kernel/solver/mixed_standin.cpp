// STANDIN: see the header: none of these services exists yet.
#include "kernel/solver/mixed_standin.h"

void logic_PrintSignalValues(FILE *, int16_t) {}
int16_t logic_GetSignalValueText(int32_t, char *, int32_t) {
    return -1;
}
void logic_WriteSignalValueSections(FILE *) {}
void modules_ListOperatingPoints(double *, int16_t) {}
int16_t VHDL_AmsConverge(int32_t *, double *, uint8_t *, int32_t, int32_t) {
    return 1;
}
int16_t VHDL_AmsLink(int32_t *, int32_t) {
    return 1;
}
int16_t VHDL_AmsBim(int32_t *, int32_t, TRANS_PARAM_BIM *) {
    return 1;
}
void logic_SetDomainSignal(int16_t) {}
