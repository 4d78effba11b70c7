// MOS Model 9 in its geometry-scaled form: the model record (reference parameters with their
// length, width and temperature coefficients), the size record that holds the electrical
// parameters of one drawn width and length at one temperature, and the instance record on the
// common MOS layer and the load frame. Parameters are those of the n-type frame.
#pragma once

#include <cmath>
#include <cstdint>

#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_compact.h"
#include "models/mos_common/mos_frame.h"

// The words of the model's own table, in the dump's order of first appearance.
enum {
    MM9_LER,
    MM9_WER,
    MM9_LVAR,
    MM9_LAP,
    MM9_WVAR,
    MM9_WOT,
    MM9_TR,
    MM9_VTOR,
    MM9_STVTO,
    MM9_SLVTO,
    MM9_SL2VTO,
    MM9_SWVTO,
    MM9_KOR,
    MM9_SLKO,
    MM9_SWKO,
    MM9_KR,
    MM9_SLK,
    MM9_SWK,
    MM9_PHIBR,
    MM9_VSBXR,
    MM9_SLVSBX,
    MM9_SWVSBX,
    MM9_BETSQ,
    MM9_ETABET,
    MM9_THE1R,
    MM9_STTHE1R,
    MM9_SLTHE1R,
    MM9_STLTHE1,
    MM9_SWTHE1,
    MM9_THE2R,
    MM9_STTHE2R,
    MM9_SLTHE2R,
    MM9_STLTHE2,
    MM9_SWTHE2,
    MM9_THE3R,
    MM9_STTHE3R,
    MM9_SLTHE3R,
    MM9_STLTHE3,
    MM9_SWTHE3,
    MM9_GAM1R,
    MM9_SLGAM1,
    MM9_SWGAM1,
    MM9_ETADSR,
    MM9_ALPR,
    MM9_ETAALP,
    MM9_SLALP,
    MM9_SWALP,
    MM9_VPR,
    MM9_GAMOOR,
    MM9_SLGAMOO,
    MM9_ETAGAMR,
    MM9_MOR,
    MM9_STMO,
    MM9_SLMO,
    MM9_ETAMR,
    MM9_ZET1R,
    MM9_ETAZET,
    MM9_SLZET1,
    MM9_VSBTR,
    MM9_SLVSBT,
    MM9_A1R,
    MM9_STA1,
    MM9_SLA1,
    MM9_SWA1,
    MM9_A2R,
    MM9_SLA2,
    MM9_SWA2,
    MM9_A3R,
    MM9_SLA3,
    MM9_SWA3,
    MM9_TOX,
    MM9_COL,
    MM9_NTR,
    MM9_NFR,
    MM9_FC,
    MM9_CGB0,
    MM9_MULT,
    MM9_RLEV,
    MM9_ALEV,
    MM9_DCAPLEV,
    MM9_PARAMETERS
};

struct T_Mm9Parameter {
    const char *mName;
    const char *mAlias; // or null
    double mNmos;       // defaults
    double mPmos;
};

extern const T_Mm9Parameter kMm9Parameters[MM9_PARAMETERS];

struct T_Mm9Model {
    T_MosModel mCommon;
    double mP[MM9_PARAMETERS];
    T_MosGradedJunctions mJunctions;
};

// The electrical parameters of one size at one temperature.
struct T_Mm9Geometry {
    T_MosGeometry mCommon;
    double mBet;
    double mVto;
    double mKo;
    double mK;
    double mPhib;
    double mVsbx;
    double mThe1;
    double mThe2;
    double mThe3;
    double mGam1;
    double mEtads;
    double mAlp;
    double mVp;
    double mGamoo;
    double mEtagam;
    double mMo;
    double mEtam;
    double mPhit;
    double mZet1;
    double mVsbt;
    double mA1;
    double mA2;
    double mA3;
    double mCox; // the whole gate
    double mNt;
    double mNf;
    double mCgbo;
    double mCgso;
    double mKOverKo;
    double mKoMinusK;
};

// What the noise reads of the drain-current evaluation at the operating point.
struct T_Mm9Noise {
    double mU;
    double mF;
    double mThe3Vds1;
    double mVdss;
};

struct T_Mm9Instance {
    T_SpiceMosInstance mSpice;
    T_MosCompactCharges mCharges;
    T_Mm9Noise mNoise;
};

inline const T_Mm9Model &mm9_Model(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_Mm9Model *>(mos_ModelOf(inInstance));
}

inline const T_Mm9Geometry &mm9_Geometry(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_Mm9Geometry *>(inInstance->mGeometry);
}

// smax(x, e) = (x + sqrt(x^2 + 4 e^2)) / 2.
inline double mm9_Smax(double inX, double inE) {
    return (inX + std::sqrt(inX * inX + 4.0 * inE * inE)) / 2.0;
}

void mm9_SetDefaults(T_MosModel *ioModel);
bool mm9_ReadKeyword(T_MosModel *ioModel, const char *inName, double inValue);
void mm9_Derive(T_MosModel *ioModel);
void mm9_InitModel(T_Mm9Model *ioModel, double inTemperature);
void mm9_InitGeometry(T_MosInstance *ioInstance, double inTemperature);
void mm9_DumpModel(const T_Mm9Model &inModel);
