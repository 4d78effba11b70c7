// The noise voltage source (letter V, waveform kind 8): a DC and AC voltage source whose value
// carries noise in the noise analysis and in transient runs with noise.
#include "models/common/skeleton.h"
#include "models/noise/noise_source.h"
#include "models/sources/source_core.h"

namespace {

// The device pointer is reinterpreted as this struct in vnoise(), so mSource, which carries the
// common head, has to stay the first member; anything put before it would shift the fields the
// casts reach.
struct T_VNoiseInstance {
    T_VSourceInstance mSource;
    double *mCells[4]; // (+, branch), (-, branch), (branch, +), (branch, -)
    T_NoiseState mNoise;
};

T_VNoiseInstance *vnoise(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_VNoiseInstance *>(inInstance);
}

constexpr T_NoiseSourceKind kKind = {"VNOISE", "voltage", "Computing"};

void freeGenerator(T_DeviceInstance *ioInstance) {
    KORVA_FreeSpectrumNoise(vnoise(ioInstance)->mNoise.mGenerator);
}

} // namespace

// The two sizes must belong to the types the casts here assume: T_NoiseModel behind mModel and
// T_VNoiseInstance for the instance itself.
const T_PluginDescription gPlugin = {"V",
                                     "Voltage Noise Source",
                                     DEVICE_V,
                                     sizeof(T_NoiseModel),
                                     sizeof(T_VNoiseInstance),
                                     nullptr,
                                     nullptr};

KORVA_PLUGIN_FRAME(V)

KORVA_PLUGIN_EXPORT T_DeviceModel *V_LoadModel(const char *inName, int16_t inPolarity,
                                               const char *inLevel, T_ParamValueArray *inParams) {
    return noisesource_LoadModel(kKind, inName, inPolarity, inLevel, inParams);
}

KORVA_PLUGIN_EXPORT int16_t V_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double) {
    T_VNoiseInstance *instance = vnoise(ioInstance);
    instance->mSource.mHead.mWaveform = SOURCE_V_ZMODULE;
    // The model's settings go into the instance before the line is read. In the other order this
    // copy would overwrite whatever noisesource_ReadLine had put there.
    instance->mNoise.mSettings = reinterpret_cast<T_NoiseModel *>(ioInstance->mModel)->mSettings;
    noisesource_ReadLine(ioInstance, instance->mSource.mValues, instance->mNoise, nullptr, inScope,
                         inParams);
    return 1;
}

KORVA_PLUGIN_FREE_INSTANCE(V, freeGenerator)

KORVA_PLUGIN_EXPORT void V_InitInstance(T_DeviceInstance *ioInstance, double) {
    source_Init(vnoise(ioInstance)->mSource.mValues);
    noisesource_Init(vnoise(ioInstance)->mNoise);
}

KORVA_PLUGIN_EXPORT int16_t V_SMLink(T_DeviceInstance *ioInstance) {
    // The mCells array handed over here is the same one that V_Bim and V_LoadForAC pass on when
    // they load the matrix, so linking has to come before either of them.
    return vsource_Link(&vnoise(ioInstance)->mSource, vnoise(ioInstance)->mCells);
}

KORVA_PLUGIN_EXPORT void V_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_VNoiseInstance *instance = vnoise(ioInstance);
    double noise = noisesource_Term(instance->mNoise, ioBim);
    // The noise term is simply added to the DC value, and the sum is loaded as the voltage of an
    // ordinary source.
    vsource_Load(&instance->mSource, instance->mCells, ioBim,
                 source_DcValue(instance->mSource.mValues, ioBim) + noise);
}

KORVA_PLUGIN_EXPORT void V_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t inZero,
                                                    double *) {
    noisesource_BuildSequence(kKind, ioInstance, vnoise(ioInstance)->mNoise, inZero);
}

KORVA_PLUGIN_EXPORT void V_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    int32_t branch = vnoise(ioInstance)->mSource.mHead.mBranch;
    // The noise acts in the source's own branch equation, so the entry at the branch index is
    // enough and no difference of two nodes is needed. The transfer is a squared magnitude: parts
    // of 3 and 4 give 25.
    double transfer =
        ioBim->ires[branch] * ioBim->ires[branch] + ioBim->jires[branch] * ioBim->jires[branch];
    noisesource_ComputeNoise(ioInstance, vnoise(ioInstance)->mNoise, ioBim, transfer);
}

KORVA_PLUGIN_EXPORT void V_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    // Only the AC source itself is loaded here; the noise enters through V_Bim and V_ComputeNoise.
    vsource_LoadForAC(&vnoise(ioInstance)->mSource, vnoise(ioInstance)->mCells, ioBim);
}

KORVA_PLUGIN_EXPORT void V_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    vsource_CurrentAC(&vnoise(ioInstance)->mSource, ioBim);
}

KORVA_PLUGIN_EXPORT int16_t V_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    // The index found here is the one V_GetInternalVariableValue hands to
    // noisesource_VariableValue, so both must keep to the same numbering.
    return noisesource_VariableIndex(inName);
}

KORVA_PLUGIN_EXPORT double V_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    return noisesource_VariableValue(vnoise(inInstance)->mNoise, inIndex, 1.0);
}
