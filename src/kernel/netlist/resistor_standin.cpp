// STANDIN: the model store and the R family are not built yet, so there is no default R model
// to make series resistors of.
#include "korva/devices.h"
#include "korva/messages.h"

// STANDIN: always fails as a circuit without a default R model does.
T_DeviceInstance *KORVA_CreateResistor(const char *, const char *, int32_t, int32_t, double) {
    KORVA_Error("no default series R model\n");
    return nullptr;
}
