// The DC current source (letter I, waveform kind 9).
#include "models/common/skeleton.h"
#include "models/sources/source_core.h"

namespace {

// The cast holds as long as T_ISourceInstance begins with the T_DeviceInstance part. The entry
// points written out below reach mValues and mMultiplicity through it.
T_ISourceInstance *idc(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_ISourceInstance *>(inInstance);
}

} // namespace

// The model block is a bare T_DeviceModel and there is no parameter table, because
// I_CreateInstance takes nothing from a model card.
const T_PluginDescription gPlugin = {"I",
                                     "DC Current Source",
                                     DEVICE_I,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_ISourceInstance),
                                     nullptr,
                                     nullptr};

KORVA_PLUGIN_SKELETON(I)

KORVA_PLUGIN_EXPORT int16_t I_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    T_ISourceInstance *source = idc(ioInstance);
    source->mHead.mWaveform = SOURCE_I_DC;
    // Set before the readers run, since line carries a pointer to this field. The outer
    // multiplicity is multiplied in afterwards: a 2 left here by the line and a 3 from outside
    // give 6.
    source->mMultiplicity = 1.0;
    T_SourceLine line = {ioInstance, &source->mValues, &source->mMultiplicity, inScope, inParams, 0,
                         false};
    // One line object passes through all three readers, so changing their order can change which
    // of them takes a value.
    source_ReadLeadingDc(line);
    source_ReadPositionalDc(line);
    source_ReadOptions(line);
    source->mMultiplicity *= inMultiplicity;
    return 1;
}

KORVA_PLUGIN_FREE_INSTANCE(I, skeleton_KeepInstance)

KORVA_PLUGIN_EXPORT void I_InitInstance(T_DeviceInstance *ioInstance, double) {
    source_Init(idc(ioInstance)->mValues);
}

KORVA_PLUGIN_EXPORT void I_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ISourceInstance *source = idc(ioInstance);
    // The DC value is asked for anew at each load; nothing here caches it between loads.
    isource_Load(source, ioBim, source_DcValue(source->mValues, ioBim));
}

KORVA_PLUGIN_EXPORT void I_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    isource_LoadForAC(idc(ioInstance), ioBim);
}

KORVA_PLUGIN_EXPORT void I_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *) {
    isource_CurrentAC(idc(ioInstance));
}

KORVA_PLUGIN_EXPORT int16_t I_SourceDataGet(T_DeviceInstance *inInstance, T_SourceData *outData) {
    // A null instance answers 0 before its fields are touched; I_SourceDataSet does the same.
    if (inInstance == nullptr)
        return 0;
    return source_GetDc(SOURCE_I_DC, idc(inInstance)->mValues, outData);
}

KORVA_PLUGIN_EXPORT int16_t I_SourceDataSet(T_DeviceInstance *ioInstance,
                                            const T_SourceData *inData, int16_t inCheckOnly, char *,
                                            int32_t) {
    if (ioInstance == nullptr)
        return 0;
    return source_SetDc(SOURCE_I_DC, idc(ioInstance)->mValues, inData, inCheckOnly);
}
