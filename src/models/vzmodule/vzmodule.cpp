// The Z-module voltage source (letter V, model ZMODULE, waveform kind 8): an instance exists
// only for its branch-current unknown, whose row and column its owner (an analog C module,
// a Laplace block) loads itself, so it contributes nothing of its own.
#include "models/common/skeleton.h"
#include "models/sources/source_core.h"

namespace {

T_VSourceInstance *zmodule(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_VSourceInstance *>(inInstance);
}

} // namespace

const T_PluginDescription gPlugin = {"V",
                                     "Z Module Voltage Source",
                                     DEVICE_V,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_VSourceInstance),
                                     nullptr,
                                     nullptr};

KORVA_PLUGIN_SKELETON(V)

// Takes a DC value and nothing else: no AC specification.
KORVA_PLUGIN_EXPORT int16_t V_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double) {
    T_VSourceInstance *source = zmodule(ioInstance);
    source->mHead.mWaveform = SOURCE_V_ZMODULE;
    T_SourceLine line = {ioInstance, &source->mValues, nullptr, inScope, inParams, 0, false};
    source_ReadLeadingDc(line);
    source_RejectRest(line);
    return 1;
}

KORVA_PLUGIN_FREE_INSTANCE(V, skeleton_KeepInstance)

KORVA_PLUGIN_EXPORT void V_InitInstance(T_DeviceInstance *ioInstance, double) {
    source_Init(zmodule(ioInstance)->mValues);
}

KORVA_PLUGIN_EXPORT int16_t V_SMLink(T_DeviceInstance *) {
    return 1;
}

// The owner loads the branch; the source only keeps its current as every voltage source does,
// for the outputs and the current-controlled sources that read it.
KORVA_PLUGIN_EXPORT void V_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_VoltageSourceHead &head = zmodule(ioInstance)->mHead;
    head.mCurrent = ioBim->vt[head.mBranch];
}

KORVA_PLUGIN_EXPORT void V_LoadForAC(T_DeviceInstance *, TRANS_PARAM_BIM *) {}

KORVA_PLUGIN_EXPORT void V_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    vsource_CurrentAC(zmodule(ioInstance), ioBim);
}
