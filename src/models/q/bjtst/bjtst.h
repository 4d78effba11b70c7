// The bipolar transistor of model BJTST: a Gummel-Poon transport model with base currents of
// their own (ISF/NBF forward, ISR/NBR reverse), a reverse transport current ISN, the nominal
// temperature TMEAS, avalanche multiplication at both junctions, a quasi-saturation (soft-knee)
// factor on the forward knee and a collector resistance that follows it. The records shared by
// the card (bjtst_model.cpp), the equations (bjtst_eval.cpp) and the load (bjtst_device.cpp).
#pragma once

#include <cstdint>

#include "models/q/common/bipolar.h"

// The card's table: name, default, accepted range.
#define BJTST_PARAMETERS(X)                                                                        \
    X(IS, 1e-16, 0.0, 1.0)                                                                         \
    X(BF, 100.0, 0.0, 1e5)                                                                         \
    X(NF, 1.0, 0.001, 100.0)                                                                       \
    X(VAF, 0.0, 0.0, 1e4)                                                                          \
    X(IKF, 0.0, 0.0, 1e6)                                                                          \
    X(ISE, 0.0, 0.0, 1.0)                                                                          \
    X(NE, 1.5, 0.001, 100.0)                                                                       \
    X(BR, 1.0, 0.0, 1e5)                                                                           \
    X(NR, 1.0, 0.001, 100.0)                                                                       \
    X(VAR, 0.0, 0.0, 1e4)                                                                          \
    X(IKR, 0.0, 0.0, 1e6)                                                                          \
    X(ISC, 0.0, 0.0, 1.0)                                                                          \
    X(NC, 2.0, 0.001, 100.0)                                                                       \
    X(RB, 0.0, 0.0, 1e6)                                                                           \
    X(IRB, 0.0, 0.0, 1e6)                                                                          \
    X(RBM, -999.0, 0.0, 1e6)                                                                       \
    X(RE, 0.0, 0.0, 1e6)                                                                           \
    X(RC, 0.0, -1.0, 1e6)                                                                          \
    X(CJE, 0.0, 0.0, 1e-6)                                                                         \
    X(VJE, 0.75, 1e-6, 10.0)                                                                       \
    X(MJE, 0.33, 1e-30, 1e30)                                                                      \
    X(TF, 0.0, 0.0, 1.0)                                                                           \
    X(XTF, 0.0, 0.0, 1000.0)                                                                       \
    X(VTF, 0.0, 0.0, 1000.0)                                                                       \
    X(ITF, 0.0, 0.0, 1e6)                                                                          \
    X(PTF, 0.0, 0.0, 360.0)                                                                        \
    X(CJC, 0.0, 0.0, 1e-6)                                                                         \
    X(VJC, 0.75, 1e-6, 10.0)                                                                       \
    X(MJC, 0.33, 1e-30, 1e30)                                                                      \
    X(XJBC, 1.0, 0.0, 1.0)                                                                         \
    X(TR, 0.0, 0.0, 1.0)                                                                           \
    X(CJS, 0.0, 0.0, 1e-6)                                                                         \
    X(VJS, 0.75, 1e-6, 10.0)                                                                       \
    X(MJS, 0.0, 0.0, 1e30)                                                                         \
    X(XTB, 0.0, -10.0, 10.0)                                                                       \
    X(EG, -1.0, -5.0, 5.0)                                                                         \
    X(XTI, 3.0, -10.0, 10.0)                                                                       \
    X(KF, 0.0, 0.0, 1.0)                                                                           \
    X(AF, 1.0, 0.0, 10.0)                                                                          \
    X(FC, 0.5, 0.0, 0.99)                                                                          \
    X(VRP, 1e-9, 1e-12, 1e6)                                                                       \
    X(RP, 0.001, 1e-12, 1000.0)                                                                    \
    X(RW, 0.0, 0.0, 1000.0)                                                                        \
    X(ENP, 2.0, 0.0, 30.0)                                                                         \
    X(VJJ, 0.8, 0.0, 10.0)                                                                         \
    X(SUBSN, 0.0, 0.0, 1.0)                                                                        \
    X(TFCC, 0.0, 0.0, 1.0)                                                                         \
    X(NOSOFT, 1.0, 0.0, 1.0)                                                                       \
    X(ALFAI, 10.0, 1.0, 100.0)                                                                     \
    X(RELBS, 1e-4, 1e-8, 1.0)                                                                      \
    X(EPSF, 1e-7, 1e-12, 1.0)                                                                      \
    X(EPSCHN, 1e-10, 1e9, 1e11)                                                                    \
    X(XJBS, 1.0, 0.0, 1.0)                                                                         \
    X(VERT, 0.0, 0.0, 1.0)                                                                         \
    X(XJBE, 1.0, 0.0, 1.0)                                                                         \
    X(TMEAS, 27.0, -200.0, 300.0)                                                                  \
    X(ISF, -999.0, 0.0, 1.0)                                                                       \
    X(NBF, -999.0, 0.001, 100.0)                                                                   \
    X(ISR, -999.0, 0.0, 1.0)                                                                       \
    X(NBR, -999.0, 0.001, 100.0)                                                                   \
    X(ISN, -999.0, 0.0, 1.0)                                                                       \
    X(RCS, 0.0, 0.0, 1e6)                                                                          \
    X(AVC, 1.0, 0.0, 1000.0)                                                                       \
    X(BVC, 0.0, 0.0, 1e4)                                                                          \
    X(MF, 0.0, 0.0, 30.0)                                                                          \
    X(AVE, 1.0, 0.0, 1000.0)                                                                       \
    X(BVE, 0.0, 0.0, 1e4)                                                                          \
    X(MR, 0.0, 0.0, 30.0)                                                                          \
    X(FA, 0.95, 0.0, 2.0)                                                                          \
    X(FB, 0.95, 0.0, 2.0)                                                                          \
    X(TRE1, 0.0, -1e6, 1e6)                                                                        \
    X(TRE2, 0.0, -1e6, 1e6)                                                                        \
    X(TRC1, 0.0, -1e6, 1e6)                                                                        \
    X(TRC2, 0.0, -1e6, 1e6)                                                                        \
    X(TRCS1, 0.0, -1e6, 1e6)                                                                       \
    X(TRCS2, 0.0, -1e6, 1e6)                                                                       \
    X(TRB1, 0.0, -1e6, 1e6)                                                                        \
    X(TRB2, 0.0, -1e6, 1e6)                                                                        \
    X(TRBM1, 0.0, -1e6, 1e6)                                                                       \
    X(TRBM2, 0.0, -1e6, 1e6)

// Keeps only the name of each row and drops the default and range. The ST_ prefix keeps short
// names such as IS or FA from clashing with others.
#define BJTST_ENUM(name, value, minimum, maximum) ST_##name,
// The enumerators start at 0 and follow the rows, so ST_COUNT is the number of parameters and a
// new row also enlarges mCard and mEff. The default -999 of RBM, ISF, NBF, ISR, NBR and ISN lies
// below their accepted range, so no accepted value can be mistaken for it; the -1 of EG lies
// inside its range.
enum T_BjtstParam { BJTST_PARAMETERS(BJTST_ENUM) ST_COUNT };
#undef BJTST_ENUM

// The emitter and collector junctions keep SPICE's forward-bias coefficients.
enum T_BjtstJunction { ST_JUNCTION_E, ST_JUNCTION_C, ST_JUNCTION_COUNT };

// Two parallel arrays hold the parameters, both indexed by T_BjtstParam. Rebuilding mEff from an
// untouched mCard means that a second temperature starts from the card again and not from values
// already scaled.
struct T_BjtstModel {
    // This must stay the first member: bjtst_ModelOf casts a pointer to the model head straight to
    // T_BjtstModel.
    T_DeviceModel mHead;
    double mM;
    double mTnom; // kelvin; no equation reads it
    double mImaxjunc;
    double mCard[ST_COUNT]; // the card's values, or the defaults
    double mEff[ST_COUNT];  // what the equations read, rebuilt at every temperature
    double mVt;
    // These arrays have an entry for the emitter and one for the collector junction; there is none
    // for the substrate junction. With the default FC = 0.5 and VJ = 0.75 the product FC VJ is
    // 0.375 V.
    double mFcVj[ST_JUNCTION_COUNT];
    double mF1[ST_JUNCTION_COUNT];
    // In SPICE's convention F2 is (1 - FC)^(1 + MJ) and F3 is 1 - FC (1 + MJ), about 0.398 and
    // 0.335 for FC = 0.5 and MJ = 0.33. They describe one line together, so they change together.
    double mF2[ST_JUNCTION_COUNT];
    double mF3[ST_JUNCTION_COUNT];
};

// The conductance combinations of the stamps.
enum T_BjtstStamp {
    // The combinations come in three groups of three, and each group adds up to zero, as a current
    // must not change when all node voltages shift together. With go = 1, gm = 40, gmu = 2 and gpi
    // = 5 this group is 3, -41 and 38. The order is not that of T_BjtstCell: stamp 1 is -go - gm,
    // while cell 1 is STC_CB, so one enum must not index the other.
    ST_GO_GMU,    // go + gmu
    ST_NGO_NGM,   // -go - gm
    ST_GM_NGMU,   // gm - gmu
    // The second group, -2, -5 and 7 with the same numbers. It holds no go or gm.
    ST_NGMU,      // -gmu
    ST_NGPI,      // -gpi
    ST_GMU_GPI,   // gmu + gpi
    // The third group, -1, -45 and 46. It is also minus the sum of the first two groups, terminal
    // by terminal, which keeps the three terminal currents in balance.
    ST_NGO,       // -go
    ST_NGM_NGPI,  // -gm - gpi
    ST_GO_GM_GPI, // go + gm + gpi
    ST_STAMP_COUNT
};

// Matrix cells in the order they are linked.
enum T_BjtstCell {
    // The nine cells over C, B and E come first, row by row, as 0 to 8. These values index mCells,
    // so an insertion or a swap here has to be matched where the cells are linked.
    STC_CC,
    STC_CB,
    STC_CE,
    STC_BC,
    STC_BB,
    STC_BE,
    STC_EC,
    STC_EB,
    STC_EE,
    // The remaining ten cells bring in S and BX. Every coupling appears in both directions, CS
    // with SC, CBX with BXC, SB with BS and SBX with BXS, beside the diagonals SS and BXBX; E is
    // coupled to neither of the two.
    STC_CS,
    STC_SS,
    STC_SC,
    STC_CBX,
    STC_BXC,
    STC_BXBX,
    STC_SB,
    STC_BS,
    STC_SBX,
    STC_BXS,
    STC_COUNT
};

// The fields have three lifetimes: the connections, the values of the present temperature, and the
// results of the last evaluation. An evaluation relies on the second group, so that group must be
// refreshed whenever the temperature or the model's mEff changes.
struct T_BjtstInstance {
    // The generic head comes first, and bjtst_ModelOf reaches the model through its nested heads.
    T_BipolarInstanceHead mHead;
    int32_t mBaseExternal;
    int16_t mOff; // recorded only
    T_ResistorInstanceHead *mResistorE;
    // The base and collector resistances depend on bias, so the RB$ and RC$ resistors get new
    // conductances from bjtst_Evaluate and do not keep those of the temperature setup.
    T_ResistorInstanceHead *mResistorB;
    T_ResistorInstanceHead *mResistorC;
    // Values of the present temperature: products N vt, and the area-scaled ones.
    double mNfVt;
    double mNbfVt;
    double mNrVt;
    double mNbrVt;
    double mNeVt;
    double mNcVt;
    // A trailing A marks a value that already contains the area, so the equations must not apply
    // the area to it again.
    double mIsA;
    double mIsfA;
    double mIseA;
    double mIsnA;
    double mIsrA;
    double mIscA;
    double mIrbA;
    double mItfA;
    double mCjeA;
    double mCjcA;
    double mCjsA;
    double mRcA;
    double mRcsA;
    double mReA;
    double mRbmA;
    double mRbRbmA;
    // Storing the reciprocal lets the default IKF of 0 mean "no knee": the term it multiplies
    // vanishes and nothing is divided by zero. IKF = 0.01 and an area of 2 give 1 / 0.02 = 50.
    double mKf; // 1 / (IKF A), 0 without a knee
    double mKr;
    // The last evaluation, of one device.
    double mIe;
    double mGpi;
    double mGmu;
    double mGo;
    double mGm;
    // Indexed by T_BjtstStamp and formed from the four conductances above, so it is valid only
    // together with them.
    double mStamp[ST_STAMP_COUNT];
    double mRb;
    // The value at the present bias, unlike mRcA, which changes only with temperature.
    double mRc;
    T_BipolarCharges mCharges;
    double mPower;
    // Pointers to the matrix entries, indexed by T_BjtstCell, so a load can add to the matrix
    // without searching for a position.
    double *mCells[STC_COUNT];
};

// The plug-in-wide record of the last evaluation, which the load of the same instance reads
// right after it.
struct T_BjtstEval {
    double mVbe;
    double mVbc;
    double mCbe; // unclipped forward transport current
    double mGbe;
    double mCbc;
    double mGbc;
    // In SPICE's Gummel-Poon form qb is q1 (1 + sqarg) / 2, so at low injection, where sqarg is 1,
    // qb equals q1.
    double mQ1;
    double mQb;
    double mSqarg;
    double mS;      // soft factor
    double mSPrime; // its derivative by the collector current
    double mAPrime;
    double mD;
    // The transport current is divided by the base charge, so its conductances need the change of
    // that charge with each junction voltage as well as the change of the exponentials.
    double mDqbDve;
    double mDqbDvc;
};

// There is one record for all instances, and each evaluation overwrites it. Evaluating A, then B,
// and then loading A would combine the currents of A with the base charge of B, so each evaluation
// must be followed at once by its own load, and two instances cannot be evaluated in parallel.
extern T_BjtstEval gBjtstEval;

// The cast holds only for an instance whose model is a T_BjtstModel; nothing here checks that. The
// result is const because instances may share a model, and an evaluation must not change it.
inline const T_BjtstModel *bjtst_ModelOf(const T_BjtstInstance *inInstance) {
    return reinterpret_cast<const T_BjtstModel *>(inInstance->mHead.mHead.mHead.mModel);
}

// Evaluates the device at the solution v: currents, conductances, rb and Rc into the instance,
// the rest into gBjtstEval; the RB$ and RC$ resistors take the new conductances.
void bjtst_Evaluate(T_BjtstInstance *ioInstance, const double *inV);
