// The ideal operational amplifier (letter E): a voltage source between its output nodes of a
// fixed open-loop gain times one controlling pair, v(+) - v(-) = A (v(c+) - v(c-)), A = 250000;
// no parameters, limits, temperature or dynamics.
#include "korva/params.h"
#include "models/common/cards.h"
#include "models/controlled/outputs.h"

namespace {

constexpr double kOpenLoopGain = 250000.0;
constexpr T_LawForm kForm = {'E', false, false};

} // namespace

const T_PluginDescription gPlugin = {"E",
                                     "Voltage Controlled Voltage Source",
                                     DEVICE_E,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_VoltageOutput),
                                     nullptr,
                                     nullptr};

KORVA_CONTROLLED_SOURCE_LOADS(E, kForm)

// The first item starts the controlling pair; whatever follows it is ignored with a warning.
KORVA_PLUGIN_EXPORT int16_t E_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double) {
    T_ControlLaw *law = &reinterpret_cast<T_VoltageOutput *>(ioInstance)->mLaw;
    ctlaw_Init(law);
    if (inParams != nullptr) {
        int32_t first = 0;
        while (first < inParams->mCount && skeleton_Skipped(inParams->mItems[first]))
            first++;
        int32_t next = first;
        if (!ctlaw_ReadInputs(law, ioInstance->mName, inScope, inParams, first, kForm, &next))
            return 0;
        for (; next < inParams->mCount; next++)
            if (!skeleton_Skipped(inParams->mItems[next]))
                card_WarnInstanceValue(ioInstance->mName, inParams->mItems[next], "");
    }
    return ctlaw_SetGain(law, ioInstance->mName, kForm, kOpenLoopGain) &&
                   ctlaw_Prepare(law, ioInstance->mName, kForm)
               ? 1
               : 0;
}

KORVA_PLUGIN_EXPORT void E_InitInstance(T_DeviceInstance *, double) {}
