// The ideal operational amplifier (letter E): a voltage source between its output nodes of a
// fixed open-loop gain times one controlling pair, v(+) - v(-) = A (v(c+) - v(c-)), A = 250000;
// no parameters, limits, temperature or dynamics.
#include "models/controlled/outputs.h"

namespace {

constexpr double kOpenLoopGain = 250000.0;

} // namespace

KORVA_GAIN_STAGE_EXPORTS

// The first item starts the controlling pair; whatever follows it is ignored with a warning.
KORVA_PLUGIN_EXPORT int16_t E_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double) {
    auto ignore = [&](const T_ParamValue *inValue) {
        card_WarnInstanceValue(ioInstance->mName, inValue, "");
    };
    return ctsource_ReadGainStage(ioInstance, inScope, inParams, ignore)
               ? ctsource_SetStageGain(ioInstance, kOpenLoopGain)
               : 0;
}
