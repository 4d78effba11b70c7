// The charges of the levels on the load frame whose gate charges are Meyer's (levels 1 and 2):
// Meyer's capacitances taken as charge increments since the last accepted point, the depletion
// charges of the bulk junctions and the overlap charges; and the settling of the increments
// into the history at each accepted point.
#pragma once

#include "models/mos_common/mos_frame.h"
#include "models/mos_common/mos_spice.h"

// The instance record of the Meyer levels; the level's own fields follow.
struct T_MeyerMosInstance {
    T_SpiceMosInstance mSpice;
    double mVbs; // oriented
    double mVgb; // Meyer bias quantities: vgs - vbs and vgs - vds
    double mVgd;
    double mVgsPrev; // at the previous accepted point
    double mVgbPrev;
    double mVgdPrev;
    double mCapGb; // at the terminals, after a reversed device's exchange
    double mCapGs;
    double mCapGd;
    double mCapBd;
    double mCapBs;
    double mQbdDrain;
    double mQbsSource;
    double mQbJunction;
    double mMeyerIncrement[3]; // the Meyer part of the charges of D, G, S
    double mVthSlope[3];       // of mVth and mVdsat by the oriented vgs, vds, vbs
    double mVdsatSlope[3];
};

inline T_MeyerMosInstance *mos_MeyerInstance(T_MosInstance *inInstance) {
    return reinterpret_cast<T_MeyerMosInstance *>(inInstance);
}

inline const T_MeyerMosInstance *mos_MeyerInstance(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_MeyerMosInstance *>(inInstance);
}

// The device at the terminal voltages D, G, S, B of one pass, oriented and stored (mVds,
// mVgs, mVbs, mReversed), with the bulk junction diodes (linear leakage as the level has it).
T_MosBias mos_MeyerBias(T_MosInstance *ioInstance, const double inV[4], double inLeakage);

// The threshold and saturation voltage of an evaluation with their slopes by the oriented vgs,
// vds and vbs, which the charge routine's capacitances follow.
inline void mos_MeyerThresholds(T_MosInstance *ioInstance, const T_Dual &inVth,
                                const T_Dual &inVdsat) {
    T_MeyerMosInstance *instance = mos_MeyerInstance(ioInstance);
    ioInstance->mVth = inVth.v;
    ioInstance->mVdsat = inVdsat.v;
    for (int u = 0; u < 3; u++) {
        instance->mVthSlope[u] = inVth.d[u];
        instance->mVdsatSlope[u] = inVdsat.d[u];
    }
}

// The frame's charge routine, on what the last evaluation stored (mVgs, mVds, mVbs, mVth,
// mVdsat with their slopes, mReversed in the n-type frame). The capacitances are the exact
// derivatives of the charges: each Meyer increment C (v - v at the last accepted point) also
// moves with C's own slope.
void mos_MeyerCharges(T_MosInstance *ioInstance, const double *inVt);
void mos_SettleMeyerCharges(T_MosInstance *ioInstance);
// COX_WL and the capacitances and charges, for one device.
double mos_MeyerVariable(const T_MosInstance *inInstance, int16_t inIndex);

// A Meyer level: its records, card, geometry and evaluation pass (T_MosPass) make the plug-in,
// with the common exports, the load frame and M_Current.
#define KORVA_MOS_MEYER_LEVEL(name, model, geometry, instance, setDefaults, readKeyword, derive,   \
                              initGeometry, pass)                                                  \
    KORVA_MOS_MEYER_PLUGIN(name, model, geometry, instance, setDefaults, readKeyword, derive,      \
                           initGeometry, pass)                                                     \
    KORVA_MOS_VARIABLE_EXPORTS

// The same without the internal-variable exports, for a level with a table of its own.
#define KORVA_MOS_MEYER_PLUGIN(name, model, geometry, instance, setDefaults, readKeyword, derive,  \
                               initGeometry, pass)                                                 \
    namespace {                                                                                    \
    void meyerCurrent(T_MosInstance *ioInstance, const double *inVt) {                             \
        T_SpiceMosInstance &spice = *mos_Spice(ioInstance);                                        \
        mos_EvaluateMerged(ioInstance, inVt, pass, spice.mDrainConductances,                       \
                           &spice.mSourceChannelCurrent, spice.mSourceConductances);               \
    }                                                                                              \
    }                                                                                              \
    const T_MosLevel gMosLevel = {name,                                                            \
                                  sizeof(model),                                                   \
                                  sizeof(geometry),                                                \
                                  sizeof(instance),                                                \
                                  setDefaults,                                                     \
                                  readKeyword,                                                     \
                                  derive,                                                          \
                                  initGeometry,                                                    \
                                  mos_KeepBeta,                                                    \
                                  mos_MeyerVariable,                                               \
                                  meyerCurrent,                                                    \
                                  mos_MeyerCharges,                                                \
                                  mos_SettleMeyerCharges};                                         \
    KORVA_MOS_MODEL_EXPORTS                                                                        \
    KORVA_MOS_INSTANCE_EXPORTS                                                                     \
    KORVA_MOS_FRAME_EXPORTS                                                                        \
    KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {               \
        meyerCurrent(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);                         \
    }
