// Handlers the grammar calls with arguments of their own, until the directives that own them
// are built.
#include "kernel/netlist/directives.h"

namespace {

// Stands for the model entry a card creates, so that a card is accepted.
char sModelEntryStandIn;

T_DeviceModelEntry *modelEntryStandIn() {
    return reinterpret_cast<T_DeviceModelEntry *>(&sModelEntryStandIn);
}

} // namespace

// STANDIN: model entries are not built yet: the card is accepted and nothing is created.
T_DeviceModelEntry *model_ReadCard(const char *, const char *, const char *, T_ParamValueArray *) {
    return modelEntryStandIn();
}

// STANDIN: model entries are not built yet: the card is accepted and nothing is created.
T_DeviceModelEntry *model_ReadAkoCard(const char *, const char *, const char *, const char *,
                                      T_ParamValueArray *) {
    return modelEntryStandIn();
}

// STANDIN: Monte Carlo model dispersions are not built yet: accepted and ignored.
int16_t model_ReadMcmod(const char *, const char *, T_ParamValueArray *, T_ParamValueArray *) {
    return 1;
}

// STANDIN: the .PARAM directive is not built yet: accepted and ignored.
int16_t directive_Param(T_SubcktDefinition *, T_ParamValueArray *) {
    return 1;
}

// STANDIN: initial conditions are not built yet: accepted and ignored.
int16_t ic_ParseDirective(T_SubcktDefinition *, const char *, int16_t, T_ParamValueArray *) {
    return 1;
}

// STANDIN: .CONNECT devices are not built yet: accepted and ignored.
int16_t connect_AddDeviceLine(T_SubcktDefinition *, const char *, const char *) {
    return 1;
}

// STANDIN: parameter sweeps are not built yet: accepted and ignored.
int16_t directive_Sweep(T_SubcktDefinition *, const char *, const char *, T_ParamValueArray *) {
    return 1;
}

// STANDIN: the noise analysis directive is not built yet: accepted and ignored.
int16_t directive_Noise(T_SubcktDefinition *, const char *, T_ParamValueArray *) {
    return 1;
}
