// What the SPICE levels 1, 2 and 3 share beyond the common layer: the card values every one of
// them reads (overlaps, PHI, GAMMA, KP, NSUB and what they derive from it), the threshold and
// junction-charge coefficients at temperature, the per-geometry values of the channel, the
// orientation of the device in the n-type frame, the bulk junction diodes, the depletion
// charges of the junctions, Meyer's gate capacitances, the folding of the series resistances
// into the evaluation (MERGER), the operating-point listing and the model dump.
//
// Meyer's capacitances by vgst = vgs - threshold (C = Cox W L, full values):
//
//   vgst <= -PHI             Cgb = C
//   vgst <= -PHI / 2         Cgb = -vgst C / PHI
//   vgst <= 0                Cgb = -vgst C / PHI,  Cgs = 2/3 C + 4/3 vgst C / PHI
//   vds >= vdsat             Cgs = 2/3 C
//   below vdsat              d = 2 vdsat - vds,  Cgd = 2/3 C (1 - vdsat^2 / d^2),
//                            Cgs = 2/3 C (1 - (vdsat - vds)^2 / d^2)
#pragma once

#include <cstdint>

#include "models/common/dual.h"
#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"

// The model record of the SPICE levels; the level's own fields follow.
struct T_SpiceMosModel {
    T_MosModel mCommon;
    double mCrec; // overlap capacitance per metre of width, gate-source and gate-drain
    double mDl;
    double mDw;
    double mFc;
    double mCgbo;
    double mLambdaT;
    double mLambda;
    double mLamex;
    double mPhiT;
    double mPhi;
    double mGamma;
    double mVbiT; // n-type threshold at temperature without the body term
    double mNss;
    double mKpT;
    // Junction charge above FC PB(T): C0 (PB(T) F4 + v (F2 + F3 v / 2)); capacitance
    // C0 (F2 + F3 v).
    double mF2Bot;
    double mF3Bot;
    double mF4Bot;
    double mF2Sw;
    double mF3Sw;
    double mF4Sw;
    int16_t mKpGiven;
    int16_t mGammaGiven;
    int16_t mNsubGiven;
};

// The geometry record of the SPICE levels; the level's own values follow.
struct T_SpiceMosGeometry {
    T_MosGeometry mCommon;
    double mCox23;
    double mBetaGeo;
    double mCgsOverlap; // used for the drain side as well
    double mCgbOverlap;
    double mCoxWL;
    double mCoxOverPhi;
};

// Where the levels' cards differ.
struct T_SpiceCard {
    bool mLambda;           // LAMBDA and LAMEX are keywords of the level
    bool mGammaAlways;      // GAMMA comes from NSUB also when NSUB is not on the card
    bool mNsubPerCm3;       // the level speaks of nsub per cm^3
    bool mUoInSquareMetres; // UO is stored as given, in m^2/Vs, and never too small
};

inline const T_SpiceMosModel &mos_SpiceModel(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_SpiceMosModel *>(mos_ModelOf(inInstance));
}

inline T_SpiceMosModel *mos_SpiceModel(T_MosModel *inModel) {
    return reinterpret_cast<T_SpiceMosModel *>(inModel);
}

inline const T_SpiceMosGeometry &mos_SpiceGeometry(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_SpiceMosGeometry *>(inInstance->mGeometry);
}

// Card.
void mos_SetSpiceDefaults(T_MosModel *ioModel);
// A level's own keyword: its field and the factor of the card value.
struct T_MosKeyword {
    const char *mName;
    double *mField;
    double mScale;
};
// Stores the value of a keyword of the table; false for a name the table does not hold.
bool mos_StoreKeyword(const T_MosKeyword *inTable, int inCount, const char *inName, double inValue);
bool mos_ReadSpiceKeyword(T_MosModel *ioModel, const char *inName, double inValue,
                          const T_SpiceCard &inCard);
void mos_DeriveSpiceCard(T_MosModel *ioModel, const T_SpiceCard &inCard);

// The temperature update of the SPICE levels: the common steps, PHI(T), the n-type VTO(T) and
// VBI(T), KP(T), LAMBDA(T) and the junction-charge coefficients.
T_MosTemperature mos_InitSpiceModel(T_MosModel *ioModel, double inTemperature);

// Effective size, beta, overlaps and oxide capacitance of the instance's geometry record,
// with the lateral diffusion the level reads.
void mos_InitSpiceGeometry(T_MosInstance *ioInstance, double inLd);
void mos_KeepBeta(T_MosInstance *ioInstance);

// The device in the n-type frame: the source is the lower of drain and source (the higher for
// P-type); vds >= 0, vgs and vbs referred to the source side.
struct T_MosBias {
    double mVds;
    double mVgs;
    double mVbs;
    bool mReversed;
};
T_MosBias mos_Orient(double inPolarity, double inVd, double inVg, double inVs, double inVb);

// The square-law channel of level 1 and U52 in the n-type frame, with
// vth = GAMMA A(vsb) + VBI(T) + DELVTO, A = sqrt(PHI + vsb) continued linearly (down to 0)
// for vsb < 0, g = beta (1 + LAMBDA vds):
//   vgst <= 0    ids = 0, gds = 1e-12
//   vds >= vgst  ids = g vgst^2 / 2
//   vds <  vgst  ids = g vds (vgst - vds / 2)
struct T_MosSquareLaw {
    double mIds;
    double mGm;
    double mGds;
    double mGmbs;
    double mVth;
    double mDvthDvsb;
    double mVgst;
};
T_MosSquareLaw mos_SquareLaw(const T_SpiceMosModel &inModel, double inBeta, double inDelvto,
                             double inVgs, double inVds, double inVsb);

// The drain row of the channel current by vD, vG, vS, vB from the n-type frame's conductances.
void mos_DrainRow(double inGm, double inGds, double inGmbs, bool inReversed, double outRow[4]);

// The channel currents of a level that evaluates in the n-type frame a current i1 into the
// acting drain and i2 into the acting source, from their slopes by vds, vgs and vsb: the
// currents into the instance's drain and source with their rows by vD, vG, vS, vB. Whatever
// leaves through the bulk (a substrate current in i1) does so at the terminal acting as drain.
struct T_MosChannelSide {
    double mI;
    double mSlope[3]; // by vds, vgs, vsb
};
void mos_ChannelRows(double inPolarity, bool inReversed, const T_MosChannelSide &inI1,
                     const T_MosChannelSide &inI2, double *outDrainCurrent, double outDrainRow[4],
                     double *outSourceCurrent, double outSourceRow[4]);

// The capacitance matrix by vD, vG, vS of the instance's drain, gate and source charges: the
// intrinsic part (rows and columns the acting drain, gate and source) placed on the terminals
// they act at, the gate-drain and gate-source overlaps Cov, the gate-bulk overlap Cgbo and the
// drain and source junction capacitances.
void mos_PlaceCapacitances(bool inReversed, const double inActing[3][3], double inCov,
                           double inCgbo, double inCbd, double inCbs, double outC[3][3]);

// exp(x), held below -500 and continued linearly above 500.
double mos_LimitedExp(double inX);

// Both bulk junctions at the drain and source voltages given: exponent clamped at 1 V, with a
// linear leakage (times the saturation current) where the level has one. While junction steps
// are limited, a forward voltage far from the last evaluation's is evaluated at a limited
// voltage and continued along its tangent.
void mos_LimitJunctionSteps(bool inLimit);
// The junction voltages a run's first limited step starts from: those at the vector given.
void mos_StartJunctionSteps(T_MosInstance *ioInstance, const double *inVt);
void mos_JunctionDiodes(T_MosInstance *ioInstance, double inVd, double inVs, double inVb,
                        double inVt, double inLeakage);

// The depletion charge and capacitance of one junction at v (polarity applied): bottom and
// sidewall zero-bias capacitances.
void mos_JunctionCharge(const T_SpiceMosModel &inModel, double inBottom, double inSidewall,
                        double inV, double *outCharge, double *outCapacitance);

// The depletion charges and capacitances of both bulk junctions at the vector (a bulk tied to
// drain or source adds the zero-bias capacitance and no charge).
struct T_MosJunctionCharges {
    double mCapBd;
    double mCapBs;
    double mQbdDrain;
    double mQbsSource;
    double mQbJunction;
};
T_MosJunctionCharges mos_JunctionCharges(const T_MosInstance *inInstance, const double *inVt);

// Meyer's capacitances in the n-type frame, before a reversed device exchanges Cgs and Cgd,
// with their slopes by vgst, vds and vdsat.
enum { MEYER_GB, MEYER_GS, MEYER_GD, MEYER_CAPACITANCES };
enum { MEYER_BY_VGST, MEYER_BY_VDS, MEYER_BY_VDSAT };
struct T_MosMeyer {
    double mC[MEYER_CAPACITANCES];
    double mSlope[MEYER_CAPACITANCES][3]; // set only when mSloped
    bool mSloped;                         // whether any slope is not 0
};
T_MosMeyer mos_Meyer(double inVgst, double inPhi, double inCox, double inVds, double inVdsat);

// One pass of a level's evaluation at the terminal voltages D, G, S, B given: writes the
// instance's drain current and the drain row of the channel current by vD, vG, vS, vB.
using T_MosPass = void (*)(T_MosInstance *ioInstance, const double inV[4], double outRow[4]);

// A pass of a level whose source-side channel current is its own (substrate current): both
// currents and rows; the drain current goes to the instance.
using T_MosRowsPass = void (*)(T_MosInstance *ioInstance, const double inV[4], double outRow[4],
                               double *outSourceCurrent, double outSourceRow[4]);

// The passes at the vector; with MERGER the series resistances are folded in, starting from
// the drain and source currents of the previous evaluation.
void mos_EvaluateMergedRows(T_MosInstance *ioInstance, const double *inVt, T_MosRowsPass inPass,
                            double ioRow[4], double *ioSourceCurrent, double ioSourceRow[4]);

// The current operation of a model whose pass gives both rows: the passes into the instance's
// own rows.
template <T_MosRowsPass Pass>
void mos_EvaluateOwnRows(T_MosInstance *ioInstance, const double *inVt) {
    T_SpiceMosInstance &spice = *mos_Spice(ioInstance);
    mos_EvaluateMergedRows(ioInstance, inVt, Pass, spice.mDrainConductances,
                           &spice.mSourceChannelCurrent, spice.mSourceConductances);
}

// The level's passes at the vector; with MERGER the series resistances are folded in, starting
// from the drain current of the previous evaluation. The source row is the negated drain row.
void mos_EvaluateMerged(T_MosInstance *ioInstance, const double *inVt, T_MosPass inPass,
                        double ioRow[4], double *outSourceCurrent, double outSourceRow[4]);

// "NMOS" or "PMOS"; the text of a region code.
const char *mos_PolarityName(const T_MosModel &inModel);
const char *mos_RegionName(int16_t inRegion);

// Vds, Vgs and Vbs as the listings print them: Vds signed by the polarity, Vgs and Vbs the
// larger (N) or smaller (P) of their values against drain and source.
void mos_ListedBias(const T_MosInstance *inInstance, const double *inVt, double *outVds,
                    double *outVgs, double *outVbs);

// What a model's operating-point listing reads after its first line: the instance, its
// polarity and multiplicity, and the bias the listing prints.
struct T_MosListingStart {
    const T_MosInstance *mInstance;
    double mPolarity;
    double mM;
    double mVds;
    double mVgs;
    double mVbs;
};
// Prints the first line of a model's listing, naming its model ("model EKV 2.5", "level U52").
T_MosListingStart mos_BeginListing(const T_DeviceInstance *inInstance, const double *inVt,
                                   const char *inModelName);

// The listing's lines of the bias (Vds, Vgs, Vbs), the conductances (Gds, Gm, Gmbs) and the
// overlap capacitances of one device (gate-bulk inCgbo, gate-source and gate-drain inCgso),
// times the multiplicity.
void mos_ListBias(const T_MosListingStart &inStart, double inCgbo, double inCgso);

// The operating-point listing of a SPICE level.
struct T_MosListing {
    int mLevel;
    double mCbd; // junction capacitances of one device
    double mCbs;
    double mVdsat; // what the short form subtracts from Vds
};
void mos_ListOperatingPoint(const T_MosInstance *inInstance, const double *inVt, int16_t inMode,
                            const T_MosListing &inListing);

// The sizes block of a listing: Weff, Leff, Beta; ad, pd, as, ps; nrd, Rd, nrs, Rs.
void mos_ListSizes(const T_MosInstance *inInstance);

// The C-V block and the geometry ranges of a model dump.
void mos_DumpCapacitances(const T_SpiceMosModel &inModel);
void mos_DumpGeometryRange(const T_MosModel &inModel);

// The model dump of a SPICE level.
struct T_MosDump {
    int mLevel;
    const char *mDcHeading;
    double mVtoT;             // as the level prints it
    const char *mOwnNames[3]; // the level's line of three DC values, or null names
    double mOwn[3];
    double mLd;
    const char *mNsubName;
    double mNsub;
};
void mos_DumpSpiceModel(const T_MosModel *inModel, const T_MosDump &inDump);

// sqrt(phi - v) and its derivative by v, continued for v > 0 (forward bias) by
// sqrt(phi) / (1 + v / (2 phi)).
inline void mos_DepletionRoot(const T_Dual &inV, double inPhi, double inSqrtPhi, double inPhi32,
                              T_Dual *outRoot, T_Dual *outSlope) {
    // Written out with one division: every evaluation of the levels that use it takes two.
    if (inV.v <= 0.0) {
        double root = std::sqrt(inPhi - inV.v);
        double inverse = 1.0 / root;
        *outRoot = dual_Chain(inV, root, -0.5 * inverse);
        *outSlope = dual_Chain(inV, -0.5 * inverse, -0.25 * inverse * inverse * inverse);
    } else {
        double inverse = 1.0 / (1.0 + 0.5 * inV.v / inPhi);
        double root = inSqrtPhi * inverse;
        double rootSlope = -0.5 * root * inverse / inPhi;
        *outRoot = dual_Chain(inV, root, rootSlope);
        *outSlope = dual_Chain(inV, -0.5 * root * root / inPhi32, -root * rootSlope / inPhi32);
    }
}
