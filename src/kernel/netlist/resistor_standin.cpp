// STANDIN: the R family and its default model arrive with device elaboration, so no series
// resistor can be created yet.
#include "korva/devices.h"
#include "korva/messages.h"

// STANDIN: refuses every series resistor with the message of a circuit without a default R model.
T_ResistorInstanceHead *KORVA_CreateResistor(const char *, const char *, int32_t, int32_t, double) {
    KORVA_Error("no default series R model\n");
    return nullptr;
}
