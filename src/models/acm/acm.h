// The ACM MOS transistor: the model record (card values and those at the circuit temperature),
// the size record and the instance record on the common MOS layer and the load frame. VTO is
// signed as in SPICE; the working threshold VTO(T) is that of the n-type frame.
#pragma once

#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_compact.h"
#include "models/mos_common/mos_frame.h"

struct T_AcmModel {
    T_MosModel mCommon;
    double mGamma;
    double mPhi;
    double mSigma;
    double mTheta;
    double mVmax;
    double mPclm;
    double mLamex;
    double mXj;
    double mDl;
    double mDw;
    double mCrec;
    double mCgbo;
    double mFc;
    double mF1ex;
    double mLc; // characteristic length of the channel-length modulation
    // At the circuit temperature.
    double mVt;
    double mPhiT;
    double mPclmT;
    T_MosGradedJunctions mJunctions;
};

struct T_AcmGeometry {
    T_MosGeometry mCommon;
    double mCoxWL;
    double mCgbo;
    double mCov;
};

struct T_AcmInstance {
    T_SpiceMosInstance mSpice;
    T_MosCompactCharges mCharges;
    double mGms;
    double mVp; // with the drain-induced shift
    double mN;
    double mMu;
    double mLprime; // the channel shortened by the saturated part
    double mQi;     // total inversion charge, n-type frame
};

inline const T_AcmModel &acm_Model(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_AcmModel *>(mos_ModelOf(inInstance));
}

inline const T_AcmGeometry &acm_Geometry(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_AcmGeometry *>(inInstance->mGeometry);
}

void acm_SetDefaults(T_MosModel *ioModel);
bool acm_ReadKeyword(T_MosModel *ioModel, const char *inName, double inValue);
void acm_Derive(T_MosModel *ioModel);
void acm_InitModel(T_AcmModel *ioModel, double inTemperature);
void acm_InitGeometry(T_MosInstance *ioInstance, double inTemperature);
void acm_DumpModel(const T_AcmModel &inModel);
