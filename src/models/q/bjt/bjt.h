// The bipolar transistor of model BJT: a Gummel-Poon transistor with separate base-emitter and
// base-collector saturation currents, high-injection and Early base charge, bias-dependent
// base resistance, transit-time modulation, a vertical or lateral substrate junction, a split
// base-collector capacitance and the TLEV/TLEVC temperature laws. The records shared by the
// card (bjt_model.cpp) and the device (bjt_device.cpp) sources.
#pragma once

#include <cstdint>

#include "models/q/common/bipolar.h"

// Card parameters. The first kTlev3Count are the ones with TLEV 3 coefficient pairs, and the
// first kTemperatureCount have a value at temperature.
enum T_BjtParam {
    BJT_BF,
    BJT_BR,
    BJT_IKF,
    BJT_IKR,
    BJT_IRB,
    BJT_ISC,
    BJT_IS,
    BJT_ISE,
    BJT_ISS,
    BJT_ITF,
    BJT_MJC,
    BJT_MJE,
    BJT_MJS,
    BJT_NC,
    BJT_NE,
    BJT_NF,
    BJT_NR,
    BJT_NS,
    BJT_TF,
    BJT_TR,
    BJT_VAF,
    BJT_VAR,
    BJT_IBE,
    BJT_IBC,
    BJT_VJE,
    BJT_VJC,
    BJT_VJS,
    BJT_CJE,
    BJT_CJC,
    BJT_CJS,
    BJT_RE,
    BJT_RB,
    BJT_RC,
    BJT_RBM,
    BJT_M,
    BJT_TNOM, // kelvin once the card is read
    BJT_FC,
    BJT_NKF,
    BJT_XCJC,
    BJT_XJBS,
    BJT_XTF,
    BJT_VTF,
    BJT_PTF,
    BJT_AF,
    BJT_KF,
    BJT_UPDATE,
    BJT_SUBS,
    BJT_DCAP,
    BJT_EG,
    BJT_XTI,
    BJT_XTB,
    BJT_TLEV,
    BJT_TLEVC,
    BJT_GAP1,
    BJT_GAP2,
    BJT_CTE,
    BJT_CTC,
    BJT_CTS,
    BJT_TVJE,
    BJT_TVJC,
    BJT_TVJS,
    BJT_TRB1,
    BJT_TRB2,
    BJT_TRC1,
    BJT_TRC2,
    BJT_TRE1,
    BJT_TRE2,
    BJT_TRM1,
    BJT_TRM2,
    BJT_LINEXPVAL,
    BJT_LINEXPVALM,
    BJT_PARAM_COUNT
};

constexpr int kTlev3Count = BJT_VAR + 1;
constexpr int kTemperatureCount = BJT_RBM + 1;

// The junction diodes of the evaluation, each with its linear extension above V1 (where the
// current reaches IMAX).
enum T_BjtDiode { DIODE_BE, DIODE_BC, DIODE_LE, DIODE_LC, DIODE_COUNT };

struct T_JunctionDiode {
    double mIsat; // at temperature, per unit area; 0: no such diode
    double mN;
    double mLnIsat;
    double mV1;
    double mSlope;  // G
    double mOffset; // O
};

// The emitter and collector depletion capacitances: below the threshold (1 - V/VJ)^-MJ, at or
// above it K1 V + K2.
enum T_BjtJunction { JUNCTION_E, JUNCTION_C, JUNCTION_COUNT };

struct T_BjtModel {
    T_DeviceModel mHead;
    double mCard[BJT_PARAM_COUNT];
    double mTx[kTlev3Count][2]; // TLEV 3 coefficients, first and second order
    char mGiven[BJT_PARAM_COUNT];
    double mAt[kTemperatureCount]; // the values at the last temperature
    double mThreshold[JUNCTION_COUNT];
    double mK1[JUNCTION_COUNT];
    double mK2[JUNCTION_COUNT];
    double mMjsOverVjs;
    T_JunctionDiode mDiode[DIODE_COUNT];
    double mVt; // emission thermal voltage at the circuit temperature
    double mImax;
};

// Jacobian entries: derivative of the current into the row terminal by the voltage of the
// column terminal.
enum T_BjtJacobian { G_EC, G_EE, G_EB, G_CC, G_CE, G_CB, G_BC, G_BE, G_BB, G_COUNT };

// Matrix cells in the order they are linked.
enum T_BjtCell {
    CELL_CC,
    CELL_CB,
    CELL_CE,
    CELL_BC,
    CELL_BB,
    CELL_BE,
    CELL_EC,
    CELL_EB,
    CELL_EE,
    CELL_CS,
    CELL_SS,
    CELL_SC,
    CELL_CBX,
    CELL_BXC,
    CELL_BXBX,
    CELL_EBX,
    CELL_BXE,
    CELL_BS,
    CELL_SB,
    CELL_BXS,
    CELL_SBX,
    CELL_BXB,
    CELL_COUNT
};

struct T_BjtInstance {
    T_BipolarInstanceHead mHead;
    double mPower;
    double mRb; // base resistance of a unit-area device
    double *mCells[CELL_COUNT];
    T_ResistorInstanceHead *mResistorE;
    T_ResistorInstanceHead *mResistorB;
    T_ResistorInstanceHead *mResistorC;
    int16_t mOff; // recorded only
    int32_t mBaseExternal;
    double mIe;
    double mIsub;
    T_BipolarCharges mCharges;
    double mG[G_COUNT];
    double mPrevIc;
    double mPrevIe;
    double mPrevIb;
    double mPrevIsub;
    double mGpi;
    double mGmu;
    double mGo;
    double mGm;
    double mAreaB;
    double mAreaC;
    // Area-scaled values, by A = AREA, Ab and As (base-collector and substrate junction areas).
    double mIbeA;
    double mIsA;
    double mIseA;
    double mIkfA;
    double mIkrA;
    double mIrbA;
    double mIbcAb;
    double mIscAb;
    double mIssAs;
    double mCjeA;
    double mCjcAb;
    double mCjsAs;
    double mLateral; // substrate diode current, lateral or vertical position
    double mVertical;
};

inline T_BjtModel *bjt_Model(T_DeviceModel *inModel) {
    return reinterpret_cast<T_BjtModel *>(inModel);
}

inline const T_BjtModel *bjt_ModelOf(const T_BjtInstance *inInstance) {
    return reinterpret_cast<const T_BjtModel *>(inInstance->mHead.mHead.mHead.mModel);
}

// A vertical device has its substrate junction at the collector.
inline bool bjt_IsVertical(const T_BjtModel *inModel) {
    return inModel->mCard[BJT_SUBS] == 1.0;
}

// L(x), with the model's limits.
double bjt_Exp(const T_BjtModel *inModel, double inX);
