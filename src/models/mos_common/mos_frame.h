// The load frame of the SPICE-level MOS plug-ins (levels 1 and 2, U52, switch): it turns the
// level's evaluation (channel and junction currents with their conductances, terminal charges
// with their capacitances) into the stamps of the large-signal and small-signal loads, keeps
// the charge history of accepted time points and, in transient and power-up runs, bypasses the
// evaluation of a device whose terminals moved less than DVLIN since the last evaluated point:
// held on its linearisation about that point, blended towards a new evaluation with the weight
// COEFLIN (1 - dist / tol), or updated linearly.
#pragma once

#include <cstdint>

#include "models/mos_common/mos_common.h"

// The last accepted point at which the device was evaluated.
struct T_MosBypassBase {
    double mCd;
    double mCs;
    double mIbd;
    double mIbs;
    double mV[4]; // D, G, S, B
    double mDrainConductances[4];
    double mSourceConductances[4];
    double mQ[3];
    double mC[3][3];
    double mGbd;
    double mGbs;
};

// Bypass states of a load.
enum { MOS_EVALUATED = 0, MOS_BLENDED = 1, MOS_HELD = 2 };

// The instance record of the levels on the frame: the common fields, the frame's, then the
// level's own. Conductances are derivatives by vD, vG, vS, vB; charges and capacitances are
// those of D, G, S, by the bulk-referred Vdb, Vgb, Vsb (the bulk charge is minus their sum).
struct T_SpiceMosInstance {
    T_MosInstance mCommon;
    double mIdDc; // drain and source currents without charge currents, after the bypass
    double mIsDc;
    int32_t mBlendCount; // accepted points in a row that ended blended
    int32_t mBypassState;
    T_MosBypassBase mBypassBase;
    double mEvalBias[3]; // Vdb, Vgb, Vsb of the last evaluation
    double mSourceChannelCurrent;
    double mDrainConductances[4];
    double mSourceConductances[4];
    double mQ[3];
    double mC[3][3];
    // The part of mC that comes from charges moved since the last accepted point (the slopes of
    // Meyer's capacitances times the increments): no part of a small-signal capacitance.
    double mMovedC[3][3];
    double mIq[3][2]; // charge currents of D, G, S: present, previous accepted point
    double mQPrev[3];
};

inline T_SpiceMosInstance *mos_Spice(T_MosInstance *inInstance) {
    return reinterpret_cast<T_SpiceMosInstance *>(inInstance);
}

inline const T_SpiceMosInstance *mos_Spice(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_SpiceMosInstance *>(inInstance);
}

void mos_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void mos_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void mos_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void mos_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t inKeepHistory,
                                  const double *inVt);
void mos_ShiftTemporalParameters(T_DeviceInstance *ioInstance);
void mos_EvaluateAndSetBypassBase(T_MosInstance *ioInstance, const double *inVt);
void mos_AdvanceBypassBase(T_MosInstance *ioInstance);

#define KORVA_MOS_FRAME_EXPORTS                                                                    \
    KORVA_PLUGIN_EXPORT void M_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {         \
        mos_Bim(ioInstance, ioBim);                                                                \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void M_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {   \
        mos_LoadForAC(ioInstance, ioBim);                                                          \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void M_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {   \
        mos_CurrentAC(ioInstance, ioBim);                                                          \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void M_AssignTemporalParameters(T_DeviceInstance *ioInstance,              \
                                                        int32_t inKeepHistory, double *inVt) {     \
        mos_AssignTemporalParameters(ioInstance, inKeepHistory, inVt);                             \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void M_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {             \
        mos_ShiftTemporalParameters(ioInstance);                                                   \
    }
