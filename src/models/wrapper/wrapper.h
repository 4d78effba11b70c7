// The frame of the noise and mismatch wrappers: a plug-in that loads another plug-in of its
// letter (chosen by SUBLEVEL through the level map), hands the kernel that plug-in's own model
// and instance records, and adds mismatch and transient noise around the forwarded calls. Each
// wrapper describes itself once (gWrapper) and exports the operations with
// KORVA_WRAPPER_EXPORTS(letter); its own source holds only its deviations and noise.
#pragma once

#include <cstdint>

#include "korva/plugin.h"
#include "korva/transient_noise.h"

#define KORVA_WRAPPER_EXPORT extern "C" __attribute__((visibility("default")))

constexpr int kWrapperParameters = 12;
constexpr int kWrapperSublevelSize = 20;
constexpr int kWrapperWrappedVariables = 8;
constexpr int kWrapperAccess = 3; // access resistances with a noise source
constexpr int kWrapperWhite = 6;

// The wrapped plug-in's operations, in binding order.
struct T_WrappedOperations {
    T_LoadModelFunc mLoadModel;
    T_FreeModelFunc mFreeModel;
    T_AllocInstanceFunc mAllocInstance;
    T_FreeInstanceFunc mFreeInstance;
    T_GetVersionFunc mGetVersion;
    T_GetRevisionFunc mGetRevision;
    T_GetVersionStringFunc mGetVersionString;
    T_InitModelFunc mInitModel;
    T_OutputOpInfoFunc mOutputOpInfo;
    T_CurrentFunc mCurrent;
    T_ShiftTemporalParametersFunc mShiftTemporalParameters;
    T_AssignTemporalParametersFunc mAssignTemporalParameters;
    T_LoadForACFunc mLoadForAC;
    T_CurrentACFunc mCurrentAC;
    T_GetInternalVariableIndexFunc mGetInternalVariableIndex;
    T_GetInternalVariableValueFunc mGetInternalVariableValue;
    T_CreateInstanceFunc mCreateInstance;
    T_InitInstanceFunc mInitInstance;
    T_BimFunc mBim;
    void (*mCreateLookupTable)(T_DeviceModel *ioModel);
    T_ComputeNoiseFunc mComputeNoise;
    T_SMLinkFunc mSMLink;
    T_DumpModelFunc mDumpModels;
};

struct T_NoiseWrapperModel {
    T_DeviceModel *mWrapped;
    void *mLibrary;
    T_ParamValueArray *mCard;
    char mSublevel[kWrapperSublevelSize];
    int16_t mVariables[kWrapperWrappedVariables]; // the wrapped plug-in's, NEXT_INDEX last
    double mParameters[kWrapperParameters];       // by the wrapper's parameter table
    T_WrappedOperations mOps;
};

// One record serves every wrapper; each names the slots it uses.
struct T_NoiseWrapperInstance {
    T_NoiseWrapperModel *mModel;
    T_DeviceInstance *mWrapped;
    int32_t mMatching;
    int16_t mForwarding;
    int16_t mReversed; // the mismatch current of a JFET or MOS runs from source to drain
    int16_t mRedraw;   // MOS: the geometry changed, the offset and current are drawn again
    double mDeviations[4];
    double mNominal[3];  // W0, L0 and the nominal value (G0, C0 or AREA0)
    double mLastSeen[2]; // W and L as last seen (MOS)
    double mWritten;     // R, C: the value last written into the wrapped instance
    double mMismatchCurrent;
    Formula *mDynamic;
    double *mNominalValues; // C: the nominal coefficients
    double mNoise[2];       // device noise currents (Q: base, collector)
    double mAccessCurrent[kWrapperAccess];
    double mAccessVoltage[kWrapperAccess];
    double mAccessLast[kWrapperAccess];
    T_SpectrumNoise *mSpectrum;
    T_WhiteNoise *mWhite[kWrapperWhite];
    // Elements of vt and vt_react shifted around a forwarded load, restored after it.
    int32_t mSavedCount;
    int32_t mSavedNode[2 * (kWrapperAccess + 1)];
    double *mSavedVector[2 * (kWrapperAccess + 1)];
    double mSavedValue[2 * (kWrapperAccess + 1)];
};

// One model parameter of a wrapper card.
struct T_WrapperParameter {
    const char *mName;
    double mDefault;
    bool mSwitch; // rounded to a whole number
};

struct T_WrapperDescription {
    const char *mLetter;
    const char *mKindName;                 // RNOISE ...
    int16_t mDeviceKind;                   // for the matching registry
    const T_WrapperParameter *mParameters; // ends with a null name
    const char *const *mWrappedVariables;  // ends with "NEXT_INDEX"
    const char *const *mVariables;         // the wrapper's own, ends with "NEXT_INDEX"
    bool mBindsLookupTable;
    bool mAcceptsFliker; // FLIKER stands for FLICKER
    // Rewrites the card copy before the wrapped LoadModel sees it, or null.
    void (*mPrepareCard)(T_ParamValueArray *ioCard);

    // Before the forwarded CreateInstance (false fails it), after it returned 1.
    bool (*mPreCreate)(T_NoiseWrapperInstance *ioWrapper, const char *inScope,
                       T_ParamValueArray *inParams);
    int16_t (*mPostCreate)(T_NoiseWrapperInstance *ioWrapper);
    void (*mInitInstance)(T_NoiseWrapperInstance *ioWrapper, double inTemperature);
    void (*mBim)(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim);
    void (*mAssignTemporal)(T_NoiseWrapperInstance *ioWrapper, int32_t inZero, double *inVt);
    void (*mCurrent)(T_NoiseWrapperInstance *ioWrapper, double *inVt);
    void (*mLoadForAC)(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim);
    void (*mShift)(T_NoiseWrapperInstance *ioWrapper);
    double (*mVariable)(const T_NoiseWrapperInstance *inWrapper, int inPosition);
    // The header, the wrapper's own lines and the forwarded print-out.
    void (*mOutputOpInfo)(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel);
    void (*mDumpModel)(const T_NoiseWrapperModel *inModel);
    void (*mFreeInstance)(T_NoiseWrapperInstance *ioWrapper);
};

// Defined by each wrapper.
extern const T_WrapperDescription gWrapper;

// The wrapper record of a wrapped instance and of a wrapped model.
T_NoiseWrapperInstance *wrapper_Instance(T_DeviceInstance *inInstance);
T_NoiseWrapperModel *wrapper_Model(T_DeviceModel *inModel);

double wrapper_Parameter(const T_NoiseWrapperModel *inModel, int inIndex);
// A value of the instance's card.
double wrapper_InstanceParameter(const T_NoiseWrapperInstance *inWrapper, int inIndex);
const char *wrapper_Name(const T_NoiseWrapperInstance *inWrapper);
int16_t wrapper_Polarity(const T_NoiseWrapperInstance *inWrapper);
// A wrapped internal variable by its place in the wrapper's list (analysis 5).
double wrapper_WrappedValue(const T_NoiseWrapperInstance *inWrapper, int inPosition);

// A deviation of sigma / sqrt(size) scaled by the matching coefficient, drawn again until the
// acceptance test holds; 0 outside randomized runs.
bool wrapper_Randomized();
double wrapper_Draw(const T_NoiseWrapperInstance *inWrapper, double inSigma, double inSize,
                    bool (*inAccept)(double inDeviation, double inBase), double inBase);
// Transient noise is asked for and the card's GNOISE is positive.
bool wrapper_NoiseActive(const T_NoiseWrapperInstance *inWrapper, double inGain,
                         const TRANS_PARAM_BIM *inBim);
bool wrapper_NoiseAsked(double inGain);

// Shifts an element of a vector for the forwarded call; wrapper_Restore puts all back.
void wrapper_Shift(T_NoiseWrapperInstance *ioWrapper, double *ioVector, int32_t inNode,
                   double inBy);
void wrapper_Restore(T_NoiseWrapperInstance *ioWrapper);

// The header line "%s (%s, [type %s, ]KIND, locate = n/N, dispersion = yes|no):".
void wrapper_PrintHeader(const T_NoiseWrapperInstance *inWrapper, const char *inType);

// The common operations.
double wrapper_GetVersion();
int16_t wrapper_GetRevision();
const char *wrapper_GetVersionString();
T_DeviceModel *wrapper_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                                 T_ParamValueArray *inParams);
void wrapper_FreeModel(T_DeviceModel *ioModel);
void wrapper_InitModel(T_DeviceModel *ioModel, double inTemperature);
int32_t wrapper_DumpModels(T_DeviceModel *inModel);
int16_t wrapper_GetInternalVariableIndex(T_DeviceModel *inModel, const char *inName);
double wrapper_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                        int32_t inAnalysis);
T_DeviceInstance *wrapper_AllocInstance(T_DeviceModel *inModel, int32_t inCount);
int16_t wrapper_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                               T_ParamValueArray *inParams, double inMultiplicity);
void wrapper_FreeInstance(T_DeviceInstance *ioInstance);
void wrapper_InitInstance(T_DeviceInstance *ioInstance, double inTemperature);
int16_t wrapper_SMLink(T_DeviceInstance *ioInstance);
void wrapper_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void wrapper_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t inZero, double *inVt);
void wrapper_ShiftTemporalParameters(T_DeviceInstance *ioInstance);
void wrapper_Current(T_DeviceInstance *ioInstance, double *inVt);
void wrapper_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void wrapper_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void wrapper_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void wrapper_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt, int16_t inLevel);

#define KORVA_WRAPPER_EXPORTS(L)                                                                   \
    KORVA_WRAPPER_EXPORT double L##_GetVersion() {                                                 \
        return wrapper_GetVersion();                                                               \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT int16_t L##_GetRevision() {                                               \
        return wrapper_GetRevision();                                                              \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT const char *L##_GetVersionString() {                                      \
        return wrapper_GetVersionString();                                                         \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT T_DeviceModel *L##_LoadModel(const char *n, int16_t p, const char *l,     \
                                                      T_ParamValueArray *a) {                      \
        return wrapper_LoadModel(n, p, l, a);                                                      \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_FreeModel(T_DeviceModel *m) {                                    \
        wrapper_FreeModel(m);                                                                      \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_InitModel(T_DeviceModel *m, double t) {                          \
        wrapper_InitModel(m, t);                                                                   \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT int32_t L##_DumpModels(T_DeviceModel *m) {                                \
        return wrapper_DumpModels(m);                                                              \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT int16_t L##_GetInternalVariableIndex(T_DeviceModel *m, const char *n) {   \
        return wrapper_GetInternalVariableIndex(m, n);                                             \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT double L##_GetInternalVariableValue(T_DeviceInstance *i, int16_t x,       \
                                                             int32_t a) {                          \
        return wrapper_GetInternalVariableValue(i, x, a);                                          \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT T_DeviceInstance *L##_AllocInstance(T_DeviceModel *m, int32_t c) {        \
        return wrapper_AllocInstance(m, c);                                                        \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT int16_t L##_CreateInstance(T_DeviceInstance *i, const char *s,            \
                                                    T_ParamValueArray *a, double m) {              \
        return wrapper_CreateInstance(i, s, a, m);                                                 \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_FreeInstance(T_DeviceInstance *i) {                              \
        wrapper_FreeInstance(i);                                                                   \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_InitInstance(T_DeviceInstance *i, double t) {                    \
        wrapper_InitInstance(i, t);                                                                \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT int16_t L##_SMLink(T_DeviceInstance *i) {                                 \
        return wrapper_SMLink(i);                                                                  \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_Bim(T_DeviceInstance *i, TRANS_PARAM_BIM *b) {                   \
        wrapper_Bim(i, b);                                                                         \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_AssignTemporalParameters(T_DeviceInstance *i, int32_t z,         \
                                                           double *v) {                            \
        wrapper_AssignTemporalParameters(i, z, v);                                                 \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_ShiftTemporalParameters(T_DeviceInstance *i) {                   \
        wrapper_ShiftTemporalParameters(i);                                                        \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_Current(T_DeviceInstance *i, double *v) {                        \
        wrapper_Current(i, v);                                                                     \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_CurrentAC(T_DeviceInstance *i, TRANS_PARAM_BIM *b) {             \
        wrapper_CurrentAC(i, b);                                                                   \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_LoadForAC(T_DeviceInstance *i, TRANS_PARAM_BIM *b) {             \
        wrapper_LoadForAC(i, b);                                                                   \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_ComputeNoise(T_DeviceInstance *i, TRANS_PARAM_BIM *b) {          \
        wrapper_ComputeNoise(i, b);                                                                \
    }                                                                                              \
    KORVA_WRAPPER_EXPORT void L##_OutputOpInfo(T_DeviceInstance *i, double *v, int16_t l) {        \
        wrapper_OutputOpInfo(i, v, l);                                                             \
    }
