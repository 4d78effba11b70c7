// STANDIN: see the header: none of these services exists yet.
#include "kernel/solver/mixed_standin.h"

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
