// The EKV 2.5 MOS transistor: the model record (card values, the unit switch, the values
// derived from the card and those at the circuit temperature), the size record and the
// instance record on the common MOS layer and the load frame. VTO is signed as in SPICE; the
// working threshold VTO(T) is that of the n-type frame.
#pragma once

#include <cstdint>

#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_compact.h"
#include "models/mos_common/mos_frame.h"

// The words of the model's own table.
enum {
    EKV_SCALEM,
    EKV_COX,
    EKV_GAMMA,
    EKV_PHI,
    EKV_KP,
    EKV_THETA,
    EKV_UCRIT,
    EKV_UCEX,
    EKV_LAMBDA,
    EKV_LAMEX,
    EKV_XJ,
    EKV_DL,
    EKV_DW,
    EKV_LETA,
    EKV_WETA,
    EKV_Q0,
    EKV_LK,
    EKV_IBA,
    EKV_IBB,
    EKV_IBN,
    EKV_IBBT,
    EKV_EKVINT,
    EKV_CREC,
    EKV_CGB0,
    EKV_FC,
    EKV_NQS,
    EKV_SATLIM,
    EKV_NFS,
    EKV_TT,
    EKV_TR1,
    EKV_TR2,
    EKV_PARAMETERS
};

struct T_EkvModel {
    T_MosModel mCommon;
    double mP[EKV_PARAMETERS];
    double mScale; // 1, or 1e-6 when the card speaks in micrometres
    double mEpsOverCox;
    double mLc;
    double mLcLambda;
    double mTwoIbn;
    double mTwoQ0OverCox;
    // At the circuit temperature.
    double mVt;
    double mKpT;
    double mUcritT;
    double mIbbT;
    double mLambdaT;
    double mPhiT;
    double mVtoT;
    T_MosGradedJunctions mJunctions;
};

struct T_EkvGeometry {
    T_MosGeometry mCommon;
    double mCgso;
    double mCgbo;
    double mVc;
    double mVcOffset; // Vt (ln(VC / (2 Vt)) - 1)
    double mCoxTotal;
    double mKpW;
    double mEpsL;
    double mEpsW;
};

struct T_EkvInstance {
    T_SpiceMosInstance mSpice;
    T_MosCompactCharges mCharges;
    double mVdss;
    double mIsub;
};

inline const T_EkvModel &ekv_Model(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_EkvModel *>(mos_ModelOf(inInstance));
}

inline const T_EkvGeometry &ekv_Geometry(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_EkvGeometry *>(inInstance->mGeometry);
}

void ekv_SetDefaults(T_MosModel *ioModel);
bool ekv_ReadKeyword(T_MosModel *ioModel, const char *inName, double inValue);
void ekv_Derive(T_MosModel *ioModel);
void ekv_InitModel(T_EkvModel *ioModel, double inTemperature);
void ekv_InitGeometry(T_MosInstance *ioInstance, double inTemperature);
void ekv_DumpModel(const T_EkvModel &inModel);
