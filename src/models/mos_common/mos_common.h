// The layer every MOS plug-in (letter M) is built on: the model and instance records with the
// fields all levels share, the common .MODEL keywords, the three pools, instance creation
// with the optional drain and source series resistors, the per-geometry cache, the junction
// geometry chosen by ACM, the matrix link, power, region, noise and internal variables.
//
// A level describes itself once (gMosLevel) and registers the common exports with
// KORVA_MOS_COMMON_EXPORTS; its own source holds its card, temperature, geometry and device
// equations. Levels that share the SPICE-level load frame add KORVA_MOS_FRAME_EXPORTS
// (mos_frame.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "korva/plugin.h"
#include "korva/pools.h"
#include "models/common/skeleton.h"

// One record per distinct (W, L) of a model, shared by the instances of that size; the level's
// per-geometry values follow.
struct T_MosGeometry {
    T_MosGeometry *mNext;
    double mW; // the key
    double mL;
    double mTemperature; // kelvin of the last evaluation
    double mWeff;
    double mLeff;
};

// The model record: the head the kernel reads, the common fields, then the level's.
struct T_MosModel {
    T_MosModelHead mHead; // polarity, name, level; WMIN, WMAX, LMIN, LMAX
    T_MosGeometry *mGeometries;
    double mDvlin;
    double mCoeflin;
    double mW;
    double mL;
    double mWmlt;
    double mLmlt;
    double mCjT;
    double mCjswT;
    double mMj;
    double mMjsw;
    double mCox; // F/m^2
    double mTox;
    double mTlev;
    double mTlevc;
    double mEg;
    double mGap1;
    double mGap2;
    double mTcj;
    double mTcjsw;
    double mUoT;
    double mPbT;
    double mCbdT;
    double mCbsT;
    double mVtoT;
    double mVfb;
    double mDelvto;
    double mCj;
    double mCjsw;
    double mUo; // in the level's stored unit
    double mCbd;
    double mCbs;
    double mPb;
    double mPbsw;
    double mKp;
    double mVto;
    double mTnom; // kelvin
    double mBex;
    double mTpb;
    double mTpbsw;
    double mPtc;
    double mTcv;
    double mNj;
    double mXti;
    double mTrd;
    double mTrs;
    double mNsub; // per m^3
    double mIsT;
    double mJsT;
    double mJsswT;
    double mIs;
    double mJs;
    double mJssw;
    double mNrs;
    double mNrd;
    double mAcm;
    double mHdif;
    double mGeo;
    double mUpdate;
    double mLdif;
    double mLd;
    double mRdT;
    double mRsT;
    double mRshT;
    double mRdc;
    double mRsc;
    double mRsh;
    double mTrsh1;
    double mTrsh2;
    double mRd;
    double mRs;
    double mAf;
    double mKf;
    double mBypass;
    double mMerger;
    double mMergerDelta;
    double mMergerMaxIter;
    double mNlev;
    double mGdsnoi;
    int16_t mTable;
    int16_t mVtoGiven;
    int16_t mVfbGiven;
    int16_t mPhiGiven;
    int16_t mCbdGiven;
    int16_t mCbsGiven;
    int16_t mPbswGiven;
    int16_t mNlevGiven;
    int16_t mUoGiven;
    int16_t mTcvGiven;
    int32_t mIterMin;
    double mLinExpValM;
    double mLinExpVal;
};

// The instance record: the head the kernel reads, the common fields, then the level's (the
// levels on the load frame first add the frame's fields, mos_frame.h). Oriented values are
// those of the n-type frame: voltages times the polarity, drain and source interchanged while
// the instance runs reversed.
struct T_MosInstance {
    T_MosInstanceHead mHead;
    double *mSlot[4][4];         // (row, column) in the order D, G, S, B
    double mDrainChannelCurrent; // into the drain, polarity and reversal applied
    double mGm;
    double mGds;
    double mGmbs;
    double mVdsat; // oriented
    T_MosGeometry *mGeometry;
    double mVds; // oriented, never negative
    double mVgs;
    double mVth;
    double mLastV[4]; // D, G, S, B seen by the last load
    double mBulkDrainJunctionCurrent;
    double mBulkSourceJunctionCurrent;
    double mIsatBd;
    double mIsatBs;
    double mPower;
    double mBulkDrainJunctionConductance;
    double mBulkSourceJunctionConductance;
    double mBeta;
    double mDelvto; // the model's plus the sum of the line's
    int16_t mReversed;
    int16_t mHasJunctionCaps;
    double mCbd0; // zero-bias junction capacitances of one device
    double mCbdsw0;
    double mCbs0;
    double mCbssw0;
    // The bulk-source and bulk-drain junction voltages (polarity applied) of the last
    // evaluation, from which a time-domain load limits the next ones' steps.
    double mJunctionV[2];
    // The cells of mSlot on ground, never read, like the matrix's own ground element: the
    // stamps of every device would add into that one element one after another, each waiting
    // for the last.
    double mGroundCell[4][4][2];
};

// The wrappers read these fields through T_MosLoadHead.
#define MOS_SAME_PLACE(field)                                                                      \
    static_assert(offsetof(T_MosInstance, field) == offsetof(T_MosLoadHead, field), #field)
MOS_SAME_PLACE(mSlot);
MOS_SAME_PLACE(mDrainChannelCurrent);
MOS_SAME_PLACE(mGm);
MOS_SAME_PLACE(mGds);
MOS_SAME_PLACE(mGmbs);
MOS_SAME_PLACE(mVdsat);
#undef MOS_SAME_PLACE

// Internal variables, in index order.
enum {
    MOS_TYPE,
    MOS_RD_NET,
    MOS_RS_NET,
    MOS_IDS,
    MOS_GM,
    MOS_GDS,
    MOS_GMBS,
    MOS_VDSAT,
    MOS_VTH,
    MOS_DELVTO,
    MOS_COX,
    MOS_COX_WL,
    MOS_W,
    MOS_L,
    MOS_WEFF,
    MOS_LEFF,
    MOS_POWER,
    MOS_AD,
    MOS_AS,
    MOS_PD,
    MOS_PS,
    MOS_ITHN,
    MOS_IFLN,
    MOS_OTHN,
    MOS_OFLN,
    MOS_INOISE,
    MOS_ONOISE,
    MOS_BETA,
    MOS_IBD,
    MOS_IBS,
    MOS_GBD,
    MOS_GBS,
    MOS_CGB,
    MOS_CGS,
    MOS_CGD,
    MOS_CBDJ,
    MOS_CBSJ,
    MOS_QBDJ,
    MOS_QBSJ,
    MOS_VARIABLES, // "NEXT_INDEX", the count
    // Answered by name beyond the count: a noise wrapper numbers its own variables from it.
    MOS_GMONIDS
};

// What a level supplies to the common layer.
struct T_MosLevel {
    const char *mName; // of the version text
    int16_t mModelSize;
    int16_t mGeometrySize;
    int16_t mInstanceSize;
    // The level's fields and its own defaults of common fields, before the card.
    void (*mSetDefaults)(T_MosModel *ioModel);
    // Stores a level keyword; false for a name the level does not know.
    bool (*mReadKeyword)(T_MosModel *ioModel, const char *inName, double inValue);
    // The process values derived from the card.
    void (*mDerive)(T_MosModel *ioModel);
    // Fills the level's values of the instance's geometry record at a temperature.
    void (*mInitGeometry)(T_MosInstance *ioInstance, double inTemperature);
    // Copies what the instance keeps of its geometry record.
    void (*mInitInstance)(T_MosInstance *ioInstance);
    // The variables whose values are the level's, for one device: COX_WL and the
    // capacitances and charges.
    double (*mVariable)(const T_MosInstance *inInstance, int16_t inIndex);
    // The load frame's device evaluation and charge routine; null in levels with loads of
    // their own.
    void (*mCurrent)(T_MosInstance *ioInstance, const double *inVt);
    void (*mCharges)(T_MosInstance *ioInstance, const double *inVt);
    // Levels whose charges hold increments since the last accepted point (Meyer): makes the
    // increments part of the history, so that the next point starts from no increment. Null
    // for levels with absolute charges.
    void (*mSettleCharges)(T_MosInstance *ioInstance);
};

// Defined by each level.
extern const T_MosLevel gMosLevel;

inline const T_MosModel *mos_ModelOf(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_MosModel *>(inInstance->mHead.mHead.mModel);
}

inline double mos_Polarity(const T_MosInstance *inInstance) {
    return mos_ModelOf(inInstance)->mHead.mHead.mPolarity;
}

// Model side.
T_BlockPool *mos_CreatePools();
T_MosModel *mos_AllocModel(const char *inName, int16_t inPolarity, const char *inLevel);
bool mos_ReadModelKeyword(T_MosModel *ioModel, const char *inName, double inValue);
T_DeviceModel *mos_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                             T_ParamValueArray *inParams);
void mos_FreeModel(T_DeviceModel *ioModel);

// The temperature values of the common part of InitModel that a level builds on.
struct T_MosTemperature {
    double mDeltaT; // T - TNOM
    double mRatio;  // T / TNOM
    double mVt;     // thermal voltage at T
    double mVtNom;  // at TNOM
    double mEgNom;  // band gaps at TNOM and at T
    double mEgT;
    double mDPhi;     // slope of PHI(T) of the last TLEVC rule
    double mPhiT;     // PHI(T) of a level with PHI
    double mMobility; // (T / TNOM)^BEX, the factor of UO and KP
};

// The common part of InitModel at temperature T: band gaps, saturation currents, junction
// potential and capacitances, PHI(T) of a level with PHI, mobility and resistances.
T_MosTemperature mos_InitModel(T_MosModel *ioModel, double inTemperature, double inPhi);
// The n-type threshold VTO(T) by TLEV: P VTO at TNOM, moved with the surface potential and band
// gap (TLEV 0), by TCV (TLEV 1) or along the slope of PHI(T) (otherwise).
double mos_ThresholdAtTemperature(const T_MosModel &inModel, const T_MosTemperature &inT,
                                  double inGamma, double inPhi);

// Instance side.
T_DeviceInstance *mos_AllocInstance();
T_MosGeometry *mos_AllocGeometry(); // null when the pool is exhausted
int16_t mos_CreateInstance(T_DeviceInstance *ioInstance, T_ParamValueArray *inParams,
                           double inMultiplicity);
// The instance without its series resistors.
int16_t mos_CreatePlainInstance(T_DeviceInstance *ioInstance, T_ParamValueArray *inParams,
                                double inMultiplicity);
int16_t mos_ReadInstanceParameters(T_MosInstance *ioInstance, const T_ParamValueArray *inParams);
void mos_NeedSeriesResistors(const T_MosInstance *inInstance, bool *outDrain, bool *outSource);
int16_t mos_FindGeometry(T_MosInstance *ioInstance);
void mos_InitJunctionGeometry(T_MosInstance *ioInstance);
int32_t mos_InitInstance(T_DeviceInstance *ioInstance, double inTemperature);
// The junction-capacitance flag after a level changed the zero-bias capacitances.
void mos_UpdateJunctionFlag(T_MosInstance *ioInstance);
// CBD and CBS of the card, where given, in place of CJ AD and CJ AS (as given or at
// temperature, by the level).
void mos_CardJunctionCapacitances(T_MosInstance *ioInstance, double inCbd, double inCbs);
int16_t mos_SMLink(T_DeviceInstance *ioInstance);
void mos_ComputePower(T_MosInstance *ioInstance, const double *inVt);
// The minimum conductances drain-source and of the junctions, for one load.
void mos_MinimumConductances(const T_MosInstance *inInstance, const TRANS_PARAM_BIM *inBim,
                             double *outGds0, double *outGb0);
// Adds a 4 x 4 stamp (rows and columns D, G, S, B) into the real (0) or imaginary (1) parts.
void mos_StampSlots(T_MosInstance *ioInstance, const double inG[4][4], int inPart);
// The device's terminal currents D, G, S, B of a load into the right-hand side with the minimum
// conductances' currents; the instance keeps them, with those currents when asked.
void mos_AddTerminalCurrents(T_MosInstance *ioInstance, TRANS_PARAM_BIM *ioBim,
                             const double inCurrents[4], double inGds0, double inGb0);
// The small-signal terminal currents of the AC solution (ires, jires) through the admittance
// G + j B of the device.
void mos_SmallSignalCurrents(T_MosInstance *ioInstance, const TRANS_PARAM_BIM *inBim,
                             const double inG[4][4], const double inB[4][4]);
void mos_UpdateRegion(T_MosInstance *ioInstance, const double *inVt);
void mos_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
// Stores one device's thermal and flicker densities (gain applied) and adds the instance's
// share, M times each, to the noise record.
void mos_AccumulateNoise(T_MosInstance *ioInstance, TRANS_PARAM_BIM *ioBim, double inThermal,
                         double inFlicker);
double mos_ThermalNoiseDensity(const T_MosInstance *inInstance, double inThermalFactor);
double mos_FlickerNoiseDensity(const T_MosInstance *inInstance, double inThermalFactor,
                               double inFrequency);
int16_t mos_GetInternalVariableIndex(const char *inName);
double mos_GetInternalVariableValue(const T_DeviceInstance *inInstance, int16_t inIndex);

// The exports every MOS plug-in has in common: the model side, the instance side and the
// internal variables; a level with tables of its own takes the groups it shares.
#define KORVA_MOS_COMMON_EXPORTS                                                                   \
    KORVA_MOS_MODEL_EXPORTS                                                                        \
    KORVA_MOS_INSTANCE_EXPORTS                                                                     \
    KORVA_MOS_VARIABLE_EXPORTS

#define KORVA_MOS_MODEL_EXPORTS KORVA_MOS_DATED_MODEL_EXPORTS(__DATE__)

#define KORVA_MOS_DATED_MODEL_EXPORTS(date)                                                        \
    KORVA_PLUGIN_DATED_VERSION_EXPORTS(M, gMosLevel.mName, date)                                   \
    KORVA_PLUGIN_EXPORT T_DeviceModel *M_LoadModel(const char *inName, int16_t inPolarity,         \
                                                   const char *inLevel,                            \
                                                   T_ParamValueArray *inParams) {                  \
        return mos_LoadModel(inName, inPolarity, inLevel, inParams);                               \
    }                                                                                              \
    KORVA_MOS_STORE_EXPORTS

// The exports of a level with its own card reader: freeing models, instance records, linking.
#define KORVA_MOS_STORE_EXPORTS                                                                    \
    KORVA_PLUGIN_EXPORT void M_FreeModel(T_DeviceModel *ioModel) {                                 \
        mos_FreeModel(ioModel);                                                                    \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT T_DeviceInstance *M_AllocInstance(T_DeviceModel *, int32_t) {              \
        return mos_AllocInstance();                                                                \
    }                                                                                              \
    KORVA_PLUGIN_FREE_INSTANCE(M, skeleton_KeepInstance)                                           \
    KORVA_PLUGIN_EXPORT int16_t M_SMLink(T_DeviceInstance *ioInstance) {                           \
        return mos_SMLink(ioInstance);                                                             \
    }

#define KORVA_MOS_INSTANCE_EXPORTS                                                                 \
    KORVA_PLUGIN_EXPORT int16_t M_CreateInstance(T_DeviceInstance *ioInstance, const char *,       \
                                                 T_ParamValueArray *inParams,                      \
                                                 double inMultiplicity) {                          \
        return mos_CreateInstance(ioInstance, inParams, inMultiplicity);                           \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void M_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {  \
        mos_InitInstance(ioInstance, inTemperature);                                               \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void M_ComputeNoise(T_DeviceInstance *ioInstance,                          \
                                            TRANS_PARAM_BIM *ioBim) {                              \
        mos_ComputeNoise(ioInstance, ioBim);                                                       \
    }

#define KORVA_MOS_VARIABLE_EXPORTS                                                                 \
    KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {  \
        return mos_GetInternalVariableIndex(inName);                                               \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance,            \
                                                          int16_t inIndex, int32_t) {              \
        return mos_GetInternalVariableValue(inInstance, inIndex);                                  \
    }
