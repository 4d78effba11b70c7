// The noise current source (letter I, waveform kind 16): a DC and AC current source whose value
// carries noise in the noise analysis and in transient runs with noise. M sources in parallel
// add their currents, and their independent noise in power.
#include <cmath>

#include "models/common/noise.h"
#include "models/common/skeleton.h"
#include "models/noise/noise_source.h"
#include "models/sources/source_core.h"

namespace {

// Holds the plain current source record first and the noise state after it. mSource must stay the
// first member, because inoise() reaches the whole struct by casting the T_DeviceInstance pointer
// the kernel passes in.
struct T_INoiseInstance {
    T_ISourceInstance mSource;
    T_NoiseState mNoise;
};

T_INoiseInstance *inoise(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_INoiseInstance *>(inInstance);
}

constexpr T_NoiseSourceKind kKind = {"INOISE", "current", "computing"};

// Releases the generator that noisesource_Init allocates; KORVA_PLUGIN_FREE_INSTANCE below takes
// this function as its hook.
void freeGenerator(T_DeviceInstance *ioInstance) {
    KORVA_FreeSpectrumNoise(inoise(ioInstance)->mNoise.mGenerator);
}

} // namespace

const T_PluginDescription gPlugin = {"I",
                                     "Current Noise Source",
                                     DEVICE_I,
                                     sizeof(T_NoiseModel),
                                     sizeof(T_INoiseInstance),
                                     nullptr,
                                     nullptr};

KORVA_PLUGIN_FRAME(I)

KORVA_PLUGIN_EXPORT T_DeviceModel *I_LoadModel(const char *inName, int16_t inPolarity,
                                               const char *inLevel, T_ParamValueArray *inParams) {
    return noisesource_LoadModel(kKind, inName, inPolarity, inLevel, inParams);
}

KORVA_PLUGIN_EXPORT int16_t I_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    T_INoiseInstance *instance = inoise(ioInstance);
    T_ISourceInstance &source = instance->mSource;
    source.mHead.mWaveform = SOURCE_I_NOISE;
    source.mMultiplicity = 1.0;
    // The settings are copied by value, so what the line overrides stays with this instance and
    // leaves the model alone. The copy has to come before noisesource_ReadLine, or it would
    // overwrite the line's values.
    instance->mNoise.mSettings = reinterpret_cast<T_NoiseModel *>(ioInstance->mModel)->mSettings;
    noisesource_ReadLine(ioInstance, source.mValues, instance->mNoise, &source.mMultiplicity,
                         inScope, inParams);
    // The M of the line and the multiplicity passed in multiply: M=2 on the line with
    // inMultiplicity 3 gives 6. Without an M on the line the 1.0 set above stands.
    source.mMultiplicity *= inMultiplicity;
    return 1;
}

KORVA_PLUGIN_FREE_INSTANCE(I, freeGenerator)

KORVA_PLUGIN_EXPORT void I_InitInstance(T_DeviceInstance *ioInstance, double) {
    source_Init(inoise(ioInstance)->mSource.mValues);
    noisesource_Init(inoise(ioInstance)->mNoise);
}

// The current is M s + sqrt(M) times the noise term.
KORVA_PLUGIN_EXPORT void I_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_INoiseInstance *instance = inoise(ioInstance);
    double multiplicity = instance->mSource.mMultiplicity;
    double noise = noisesource_Term(instance->mNoise, ioBim);
    // The division makes up for the factor M that the load applies to the whole value. With M=4
    // and a noise term of 2 uA, perSource is 1 uA and the loaded noise is 4 uA, which is sqrt(4)
    // times 2 uA. At M=0 the term is dropped instead of dividing by zero.
    double perSource = multiplicity > 0.0 ? noise / sqrt(multiplicity) : 0.0;
    isource_Load(&instance->mSource, ioBim,
                 source_DcValue(instance->mSource.mValues, ioBim) + perSource);
}

KORVA_PLUGIN_EXPORT void I_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t inZero,
                                                    double *) {
    noisesource_BuildSequence(kKind, ioInstance, inoise(ioInstance)->mNoise, inZero);
}

KORVA_PLUGIN_EXPORT void I_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    const T_ISourceInstance &source = inoise(ioInstance)->mSource;
    // Independent sources add in power, so the transfer takes M once and not squared. M=4 gives
    // four times the density, or twice the amplitude, in step with the sqrt(M) of I_Bim.
    double transfer = noise_Transfer(ioBim, source.mHead.mNodePlus, source.mHead.mNodeMinus) *
                      source.mMultiplicity;
    noisesource_ComputeNoise(ioInstance, inoise(ioInstance)->mNoise, ioBim, transfer);
}

KORVA_PLUGIN_EXPORT void I_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    isource_LoadForAC(&inoise(ioInstance)->mSource, ioBim);
}

KORVA_PLUGIN_EXPORT void I_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *) {
    isource_CurrentAC(&inoise(ioInstance)->mSource);
}

KORVA_PLUGIN_EXPORT int16_t I_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return noisesource_VariableIndex(inName);
}

KORVA_PLUGIN_EXPORT double I_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    // M is handed over because the noise state keeps its density and term for a single source.
    return noisesource_VariableValue(inoise(inInstance)->mNoise, inIndex,
                                     inoise(inInstance)->mSource.mMultiplicity);
}
