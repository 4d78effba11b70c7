// The ideal transformer (letter E): a voltage source between its output nodes of the controlling
// pair's voltage divided by the turns ratio, v(+) - v(-) = (v(c+) - v(c-)) / n; the amplifier's
// gain stage with the gain 1/n.
#include "korva/messages.h"
#include "korva/params.h"
#include "models/controlled/outputs.h"

KORVA_GAIN_STAGE_EXPORTS

// The pair, then the ratio: the first positional constant after it; the rest is ignored with a
// warning. Without a ratio, or with 0, there is no gain to load, so the line is refused.
KORVA_PLUGIN_EXPORT int16_t E_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double) {
    double ratio = 0.0;
    bool given = false;
    auto read = [&](const T_ParamValue *inValue) {
        if (!given && KORVA_ParamIsStaticRealValue(inScope, inValue)) {
            ratio = inValue->mValue;
            given = true;
        } else {
            card_WarnInstanceValue(ioInstance->mName, inValue, "");
        }
    };
    if (!ctsource_ReadGainStage(ioInstance, inScope, inParams, read))
        return 0;
    if (ratio == 0.0) {
        KORVA_Error("%s: transformer ratio missing or zero\n", ioInstance->mName);
        return 0;
    }
    return ctsource_SetStageGain(ioInstance, 1.0 / ratio);
}
