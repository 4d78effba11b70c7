// The ST level 3 MOS transistor: its model record (card values, their working copies at the
// circuit temperature and the values derived from them), its size record and its instance
// record on the common MOS layer and the load frame. Card values are those of the n-type frame.
#pragma once

#include <cstdint>
#include <limits>

#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"

// Card words in the order the reader looks them up: alphabetical, then XA and IMIN.
enum {
    ST3_A1,
    ST3_A2,
    ST3_A3,
    ST3_AF,
    ST3_ALPW,
    ST3_AN,
    ST3_ANGA,
    ST3_ANGI,
    ST3_B1,
    ST3_B2,
    ST3_B3,
    ST3_BETA,
    ST3_BN,
    ST3_CJC,
    ST3_CJP,
    ST3_CJS,
    ST3_CMWVB,
    ST3_CMWVG,
    ST3_CN,
    ST3_DCRAT,
    ST3_DDEL,
    ST3_DEL,
    ST3_DELVG,
    ST3_DEX,
    ST3_DL,
    ST3_DMUT,
    ST3_DN,
    ST3_DSURF,
    ST3_DVT,
    ST3_DW,
    ST3_EALPW,
    ST3_EOX,
    ST3_EPS,
    ST3_EUO,
    ST3_EVL,
    ST3_EXALPW,
    ST3_EXANG,
    ST3_FC,
    ST3_FM,
    ST3_FMW,
    ST3_GL,
    ST3_GLVG,
    ST3_GW,
    ST3_GWVG,
    ST3_IP,
    ST3_IS,
    ST3_K0,
    ST3_KB1,
    ST3_KB2,
    ST3_KE,
    ST3_KF,
    ST3_L0,
    ST3_LDB,
    ST3_LDEF,
    ST3_LMIN,
    ST3_MJP,
    ST3_MJS,
    ST3_N1,
    ST3_N2,
    ST3_NAB,
    ST3_NAI,
    ST3_NB,
    ST3_ND,
    ST3_NSS,
    ST3_PB,
    ST3_PHI1,
    ST3_PHIMS,
    ST3_QSS,
    ST3_RACC,
    ST3_REC,
    ST3_RECL,
    ST3_REOX,
    ST3_RESEP,
    ST3_RSH,
    ST3_SIZD,
    ST3_SIZG,
    ST3_TG,
    ST3_TMEAS,
    ST3_TW,
    ST3_UO,
    ST3_VC,
    ST3_VL,
    ST3_VT0,
    ST3_WDEF,
    ST3_WEP,
    ST3_XB,
    ST3_XI,
    ST3_XTI,
    ST3_XA,
    ST3_IMIN,
    ST3_PARAMETERS
};

// Values derived at temperature, in the order the dump prints them.
enum {
    ST3_VT,
    ST3_V1,
    ST3_RAC,
    ST3_LO,
    ST3_COX,
    ST3_KO,
    ST3_F1,
    ST3_F2,
    ST3_F3,
    ST3_F1P,
    ST3_F2P,
    ST3_F3P,
    ST3_IS0,
    ST3_IP0,
    ST3_CS0,
    ST3_CP0,
    ST3_CC0,
    ST3_DERIVED
};

// The words printed by the dump: the alphabetical ones, before XA.
constexpr int kSt3Listed = ST3_XA;

constexpr double kSt3Unbounded = std::numeric_limits<double>::infinity();

struct T_St3Parameter {
    const char *mName;
    double mDefault;
    double mMin; // a value outside is kept and reported
    double mMax;
};

extern const T_St3Parameter kSt3Parameters[ST3_PARAMETERS];
extern const char *const kSt3DerivedNames[ST3_DERIVED];

struct T_St3Model {
    T_MosModel mCommon;
    double mCard[ST3_PARAMETERS];
    double mWork[ST3_PARAMETERS];
    double mDerived[ST3_DERIVED];
};

// One per width and length: the effective size lives in the common part.
struct T_St3Geometry {
    T_MosGeometry mCommon;
    double mCov;  // gate-drain and gate-source overlap
    double mCgbo; // gate-bulk overlap
};

// Intrinsic charges and capacitances are those of the evaluation orientation, polarity applied;
// capacitance rows drain, gate, bulk by columns drain, gate, source.
struct T_St3Instance {
    T_SpiceMosInstance mSpice;
    double mQd;
    double mQg;
    double mQb;
    double mC[3][3];
    double mQbdj;
    double mQbsj;
    double mCbdj;
    double mCbsj;
};

inline const T_St3Model &st3_Model(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_St3Model *>(mos_ModelOf(inInstance));
}

inline const T_St3Geometry &st3_Geometry(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_St3Geometry *>(inInstance->mGeometry);
}

T_DeviceModel *st3_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                             T_ParamValueArray *inParams);
void st3_InitModel(T_St3Model *ioModel, double inTemperature);
void st3_DumpModel(const T_St3Model &inModel);
