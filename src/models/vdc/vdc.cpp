// The DC voltage source (letter V, waveform kind 1).
#include "models/common/skeleton.h"
#include "models/sources/source_core.h"

namespace {

// Turns the simulator's generic instance calls into calls on the shared source_ and vsource_
// helpers. Creation tags the waveform kind and reads the device line; linking and loading then
// work on the same mSource and on the four cells stored behind it. Because mSource comes first,
// the start of the block has the layout of a bare T_VSourceInstance, which the cast in vdc relies
// on.
struct T_VdcInstance {
    T_VSourceInstance mSource;
    double *mCells[4]; // (+, branch), (-, branch), (branch, +), (branch, -)
};

T_VdcInstance *vdc(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_VdcInstance *>(inInstance);
}

} // namespace

// The instance size is that of T_VdcInstance, which leaves room for the cell pointers that
// V_SMLink hands to vsource_Link.
const T_PluginDescription gPlugin = {
    "V",    "DC Voltage Source", DEVICE_V, sizeof(T_DeviceModel), sizeof(T_VdcInstance), nullptr,
    nullptr};

KORVA_PLUGIN_SKELETON(V)

KORVA_PLUGIN_EXPORT int16_t V_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double) {
    T_VSourceInstance &source = vdc(ioInstance)->mSource;
    source.mHead.mWaveform = SOURCE_V_DC;
    // One line record passes through the three readers in turn; it points at the instance's own
    // mValues, so the record itself can be a local.
    T_SourceLine line = {ioInstance, &source.mValues, nullptr, inScope, inParams, 0, false};
    source_ReadLeadingDc(line);
    source_ReadPositionalDc(line);
    source_ReadOptions(line);
    return 1;
}

KORVA_PLUGIN_FREE_INSTANCE(V, skeleton_KeepInstance)

KORVA_PLUGIN_EXPORT void V_InitInstance(T_DeviceInstance *ioInstance, double) {
    source_Init(vdc(ioInstance)->mSource.mValues);
}

KORVA_PLUGIN_EXPORT int16_t V_SMLink(T_DeviceInstance *ioInstance) {
    return vsource_Link(&vdc(ioInstance)->mSource, vdc(ioInstance)->mCells);
}

KORVA_PLUGIN_EXPORT void V_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_VdcInstance *instance = vdc(ioInstance);
    // The DC value is asked for again at each load, since source_DcValue takes ioBim as well as
    // the parsed values.
    vsource_Load(&instance->mSource, instance->mCells, ioBim,
                 source_DcValue(instance->mSource.mValues, ioBim));
}

KORVA_PLUGIN_EXPORT void V_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    vsource_LoadForAC(&vdc(ioInstance)->mSource, vdc(ioInstance)->mCells, ioBim);
}

KORVA_PLUGIN_EXPORT void V_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    vsource_CurrentAC(&vdc(ioInstance)->mSource, ioBim);
}

KORVA_PLUGIN_EXPORT int16_t V_SourceDataGet(T_DeviceInstance *inInstance, T_SourceData *outData) {
    // A null instance gives 0 before mSource is reached through the cast pointer.
    if (inInstance == nullptr)
        return 0;
    return source_GetDc(SOURCE_V_DC, vdc(inInstance)->mSource.mValues, outData);
}

KORVA_PLUGIN_EXPORT int16_t V_SourceDataSet(T_DeviceInstance *ioInstance,
                                            const T_SourceData *inData, int16_t inCheckOnly, char *,
                                            int32_t) {
    if (ioInstance == nullptr)
        return 0;
    return source_SetDc(SOURCE_V_DC, vdc(ioInstance)->mSource.mValues, inData, inCheckOnly);
}
