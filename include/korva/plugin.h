/* The records shared by the kernel and its device-model plug-ins: parameter values, the load
   record, the heads of model and instance records, and the plug-in operation types. Both sides
   read these fields in place, so their order and widths are an ABI: change them only together
   with every plug-in. */
#ifndef KORVA_PLUGIN_H
#define KORVA_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#include "korva/formula.h"
#include "korva_export.h"

/* Layout checks of the records the other side reads in place (offsets of the 64-bit build). */
#ifdef __cplusplus
#define KORVA_LAYOUT(condition) static_assert(condition, #condition)
#else
#define KORVA_LAYOUT(condition) _Static_assert(condition, #condition)
#endif
#if INTPTR_MAX == INT64_MAX
#define KORVA_LAYOUT_64(condition) KORVA_LAYOUT(condition)
#else
#define KORVA_LAYOUT_64(condition) KORVA_LAYOUT(1)
#endif

/* ---- Parameter values of device lines, model cards and directives ---- */

typedef enum T_ParamKind {
    PARAM_EMPTY = 0,
    PARAM_REAL = 1,          /* a real constant */
    PARAM_CONSUMED = 2,      /* taken by the kernel already (LEVEL, a model reference): skip it */
    PARAM_NAME = 3,          /* a name not yet resolved */
    PARAM_PARAMETER = 4,     /* a reference to a .PARAM parameter */
    PARAM_TEXT = 5,          /* a text that could not be read as a value */
    PARAM_FORMULA = 6,       /* a formula not known to be static */
    PARAM_STATIC_FORMULA = 7 /* a formula that does not depend on time */
} T_ParamKind;

typedef struct T_ParamValue {
    uint32_t mKind;    /* T_ParamKind */
    const char *mName; /* interned; null for a positional value */
    const char *mText; /* the value as written */
    double mValue;     /* valid for kinds 1, 4 and 7 */
} T_ParamValue;

typedef struct T_ParamValueArray {
    int32_t mCapacity;
    int32_t mCount;
    T_ParamValue **mItems; /* in the order of the line */
} T_ParamValueArray;

/* ---- Device kinds, by SPICE letter ---- */

typedef enum T_DeviceKind {
    DEVICE_UNKNOWN = 0,
    DEVICE_C = 1,
    DEVICE_D = 2,
    DEVICE_E = 3,
    DEVICE_F = 4,
    DEVICE_G = 5,
    DEVICE_H = 6,
    DEVICE_I = 7,
    DEVICE_J = 8,
    DEVICE_K = 9,
    DEVICE_L = 10,
    DEVICE_M = 11,
    DEVICE_Q = 12,
    DEVICE_R = 13,
    DEVICE_V = 14,
    DEVICE_A = 15,
    DEVICE_N = 16,
    DEVICE_S = 17,
    DEVICE_X = 18,
    DEVICE_Y = 19,
    DEVICE_Z = 20
} T_DeviceKind;

/* ---- Analyses and the load record ---- */

typedef enum ANALYSISTYPE {
    ANALYSIS_NONE = 0,
    ANALYSIS_OP = 1,
    ANALYSIS_POWERUP = 2,
    ANALYSIS_DC = 3,
    ANALYSIS_AC = 4,
    ANALYSIS_TRAN = 5,
    ANALYSIS_NOISE = 6,
    ANALYSIS_MATH = 7
} ANALYSISTYPE;

typedef enum T_IntegrationMethod {
    METHOD_NONE = 0, /* operating point and DC loads */
    METHOD_TRAP = 1,
    METHOD_GEAR = 2,
    METHOD_BDF = 3,
    METHOD_BACKWARD_EULER = 4
} T_IntegrationMethod;

/* One load call: filled by the solver, handed unchanged to every device load. */
typedef struct TRANS_PARAM_BIM {
    int16_t method;    /* T_IntegrationMethod */
    int32_t mAnalysis; /* ANALYSISTYPE */
    int16_t mConductanceOnly;
    int16_t mLoadMatrix; /* 1: stamp the matrix as well as the right-hand side */
    int16_t mTimeDomain; /* 1 in transient loads */
    int16_t mColdStart;  /* 1 in an operating point solved from scratch */
    int16_t mSwift;
    int16_t mGminUseMultiplicity;
    int16_t mGminInDeviceCurrent;
    int16_t mToggle;     /* inverted at every filling of the record */
    double mTemperature; /* kelvin */
    double h_current;    /* current time step */
    double h_prime;      /* derivative coefficient: dx/dt = (x - vt_react) / h_prime */
    double mVoltageAccuracy;
    double mCurrentAccuracy;
    double mDvlin;
    double mGmin;
    double mGmindc;
    double mGdsmos;
    double mGbdsmos;
    double mGminjunc;
    double omega; /* angular frequency (AC and noise) */
    double mTime;
    double mPowerupRise;
    double mPowerupRamp; /* factor on independent sources during power-up, else 1.0 */
    int16_t mPowerupDone;
    double *ires;     /* right-hand side; a solve overwrites it with the correction */
    double *vt;       /* solution being computed */
    double *vt_react; /* history term of the integration method */
    double *vtm1;     /* previous accepted solution */
    double *jires;    /* imaginary right-hand side (AC and noise) */
    double *vtdc;     /* stored operating point (AC) */
    double mNoiseTotal;
    double mNoiseFlicker;
    double mNoiseThermal;
    double mNoiseShot;
    double mFourKT;
    double mNoiseGain;
} TRANS_PARAM_BIM;

KORVA_LAYOUT_64(offsetof(TRANS_PARAM_BIM, mTemperature) == 24);
KORVA_LAYOUT_64(offsetof(TRANS_PARAM_BIM, mPowerupRamp) == 136);
KORVA_LAYOUT_64(offsetof(TRANS_PARAM_BIM, ires) == 152);
KORVA_LAYOUT_64(offsetof(TRANS_PARAM_BIM, mNoiseGain) == 240);

/* ---- Record heads ---- */

struct T_DeviceModelEntry;

/* Head of every plug-in model record; the plug-in's own fields follow. */
typedef struct T_DeviceModel {
    int32_t mPluginWord; /* the plug-in's own */
    int16_t mPolarity;   /* +1 N-type card, -1 P-type, 0 for letters without polarity */
    const char *mName;   /* kernel-owned */
    const char *mLevel;  /* kernel-owned level key */
    struct T_DeviceModelEntry *mEntry; /* written by the kernel after LoadModel */
} T_DeviceModel;

KORVA_LAYOUT_64(offsetof(T_DeviceModel, mName) == 8);
KORVA_LAYOUT_64(offsetof(T_DeviceModel, mEntry) == 24);

/* MOS model records continue with the bin bounds (metres), which the kernel reads. */
typedef struct T_MosModelHead {
    T_DeviceModel mHead;
    double mWmin;
    double mWmax;
    double mLmin;
    double mLmax;
} T_MosModelHead;

KORVA_LAYOUT_64(offsetof(T_MosModelHead, mWmin) == 32);

/* Flags of an instance head. */
#define INSTANCE_INTERNAL 0x1 /* created by the kernel on a plug-in's behalf: not listed */
#define INSTANCE_HAS_AC 0x2   /* a source with a small-signal (AC) value */

/* Head of every plug-in instance record; the family's node indexes follow. */
typedef struct T_DeviceInstance {
    T_DeviceModel *mModel;
    int32_t mIndex;    /* position in the kernel's family table */
    const char *mName; /* instance key, kernel-owned */
    int32_t mKind;     /* T_DeviceKind, written by AllocInstance */
    int32_t mFlags;
} T_DeviceInstance;

KORVA_LAYOUT_64(offsetof(T_DeviceInstance, mName) == 16);
KORVA_LAYOUT_64(offsetof(T_DeviceInstance, mFlags) == 28);
KORVA_LAYOUT_64(sizeof(T_DeviceInstance) == 32);

/* R, C and D: two nodes. */
typedef struct T_TwoNodeInstance {
    T_DeviceInstance mHead;
    int32_t mNode1;
    int32_t mNode2;
} T_TwoNodeInstance;

#ifdef __cplusplus
class Formula;
#else
typedef struct Formula Formula;
#endif

/* R: the device current from node 1 to node 2 (after an AC point its real and imaginary parts)
   and the nominal conductance, which the kernel's value sweeps read and write as 1/G. The
   devices that own series resistors (D, J, M, Q) write both conductances of theirs and read
   back their power and noise. */
typedef struct T_ResistorInstanceHead {
    T_TwoNodeInstance mHead;
    double mCurrent;
    double mCurrentImag;
    double mConductance;
    Formula *mDynamic;    /* a value given as a formula, re-evaluated at every load */
    double mConductanceT; /* temperature, dispersion and multiplicity applied: what loads stamp */
    double mC;            /* accepted from the line, unused */
    double mL;
    double mW;
    double mMultiplicity;
    double mDtemp;
    double mPower; /* of the last load */
    double mNoise; /* output noise density of one device at the last noise frequency */
} T_ResistorInstanceHead;

KORVA_LAYOUT_64(offsetof(T_ResistorInstanceHead, mConductance) == 56);
KORVA_LAYOUT_64(offsetof(T_ResistorInstanceHead, mConductanceT) == 72);
KORVA_LAYOUT_64(offsetof(T_ResistorInstanceHead, mPower) == 120);
KORVA_LAYOUT_64(offsetof(T_ResistorInstanceHead, mNoise) == 128);

/* C: the device current (after an AC point its real and imaginary parts) and the coefficients
   of C(V) = C0 + C1 V + C2 V^2 + ...; the kernel's value sweeps read and write C0. The mismatch
   wrapper rescales the coefficients by the geometry and takes over the formula. */
typedef struct T_CapacitorInstanceHead {
    T_TwoNodeInstance mHead;
    double mCurrent;
    double mCurrentImag;
    double *mValues;
    Formula *mDynamic; /* C0 given as a formula, else null */
    int16_t mCount;    /* of mValues */
    double mL;
    double mW;
    double mM;
} T_CapacitorInstanceHead;

KORVA_LAYOUT_64(offsetof(T_CapacitorInstanceHead, mCurrent) == 40);
KORVA_LAYOUT_64(offsetof(T_CapacitorInstanceHead, mValues) == 56);
KORVA_LAYOUT_64(offsetof(T_CapacitorInstanceHead, mCount) == 72);
KORVA_LAYOUT_64(offsetof(T_CapacitorInstanceHead, mM) == 96);

/* L: two nodes and the branch-current unknown (written before SMLink). */
typedef struct T_InductorInstanceHead {
    T_DeviceInstance mHead;
    int32_t mNode1;
    int32_t mNode2;
    int32_t mBranch;
} T_InductorInstanceHead;

/* The whole L record: the coupling plug-in reads the branch and the present inductance and may
   exchange the nodes; the kernel's value sweeps read and write L0 of L(i) = L0 + L1 i + ...,
   and it adds initial-condition terms into the (branch, branch) cell. */
typedef struct T_InductorInstance {
    T_InductorInstanceHead mHead;
    double mCurrent; /* branch current of the last load; after an AC point its real part */
    double mCurrentImag;
    double *mValues;     /* nominal coefficients L0..L(n-1) */
    double *mBranchCell; /* (branch, branch) */
    Formula *mDynamic;   /* L0 given as a formula, else null */
    int16_t mCount;      /* n */
    double *mEffective;  /* temperature, dispersion and multiplicity applied */
    double mInductance;  /* L(i) at the last evaluated current */
    double mMultiplicity;
    double mResistance; /* series (winding) resistance */
    double mDtemp;
    double mPower;
    double mIc;                  /* initial current */
    T_DeviceInstance *mResistor; /* the internal series resistor, or null */
    double *mCells[4]; /* (node 1, branch), (node 2, branch), (branch, node 1), (branch, node 2) */
    double mTc[3];     // TC1, TC2, TC3
} T_InductorInstance;

KORVA_LAYOUT_64(offsetof(T_InductorInstance, mCurrent) == 48);
KORVA_LAYOUT_64(offsetof(T_InductorInstance, mValues) == 64);
KORVA_LAYOUT_64(offsetof(T_InductorInstance, mBranchCell) == 72);
KORVA_LAYOUT_64(offsetof(T_InductorInstance, mInductance) == 104);

/* K: the two inductors by name, resolved by the kernel at elaboration. */
typedef struct T_CouplingInstanceHead {
    T_DeviceInstance mHead;
    const char *mInductorName1;
    const char *mInductorName2;
    T_InductorInstanceHead *mInductor1;
    T_InductorInstanceHead *mInductor2;
    double mCoefficient;
} T_CouplingInstanceHead;

/* V, E and H: a word of the plug-in (the waveform kind of V), the nodes, the branch unknown
   and the branch current of the last load, which the current-controlled sources read. */
typedef struct T_VoltageSourceHead {
    T_DeviceInstance mHead;
    int32_t mWaveform;
    int32_t mNodePlus;
    int32_t mNodeMinus;
    int32_t mBranch;
    double mCurrent;
} T_VoltageSourceHead;

KORVA_LAYOUT_64(offsetof(T_VoltageSourceHead, mBranch) == 44);
KORVA_LAYOUT_64(offsetof(T_VoltageSourceHead, mCurrent) == 48);

/* I, F and G: a word of the plug-in (the waveform kind of I), the nodes and the device current
   (after an AC point its real and imaginary parts). */
typedef struct T_CurrentSourceHead {
    T_DeviceInstance mHead;
    int32_t mWaveform;
    int32_t mNodePlus;
    int32_t mNodeMinus;
    double mCurrent;
    double mCurrentImag;
} T_CurrentSourceHead;

KORVA_LAYOUT_64(offsetof(T_CurrentSourceHead, mCurrent) == 48);

/* J: drain, gate, source. */
typedef struct T_ThreeNodeInstance {
    T_DeviceInstance mHead;
    int32_t mNodes[3];
} T_ThreeNodeInstance;

/* Q and S: four nodes (Q: collector, base, emitter, substrate). */
typedef struct T_FourNodeInstance {
    T_DeviceInstance mHead;
    int32_t mNodes[4];
} T_FourNodeInstance;

/* ---- Bipolar (Q) and JFET (J) instances: what the kernel reads in place ---- */

/* Head of the instance record of both bipolar plug-ins. The noise fields are output noise
   densities (V^2/Hz) of one device at the last noise frequency, read by the noise report: base
   shot, flicker and collector shot noise, then the thermal noise of the series resistors,
   copied from their R instances. AREA is read by the kernel's bipolar accessors. */
typedef struct T_BipolarInstanceHead {
    T_FourNodeInstance mHead; /* collector, base, emitter, substrate */
    double mM;
    double mArea;
    double mNoiseIB;
    double mNoiseFN;
    double mNoiseIC;
    double mNoiseRB;
    double mNoiseRC;
    double mNoiseRE;
    double mIb; /* base and collector currents of one device at the last evaluation */
    double mIc;
    double mCurrents[4][2]; /* collector, base, emitter, substrate: (real, imaginary) */
    /* The plug-in's registered cells, written by SMLink; the first nine are (C,C) (C,B) (C,E)
       (B,C) (B,B) (B,E) (E,C) (E,B) (E,E). */
    double **mCells;
} T_BipolarInstanceHead;

KORVA_LAYOUT_64(offsetof(T_BipolarInstanceHead, mM) == 48);
KORVA_LAYOUT_64(offsetof(T_BipolarInstanceHead, mArea) == 56);
KORVA_LAYOUT_64(offsetof(T_BipolarInstanceHead, mNoiseIB) == 64);
KORVA_LAYOUT_64(offsetof(T_BipolarInstanceHead, mNoiseRE) == 104);
KORVA_LAYOUT_64(offsetof(T_BipolarInstanceHead, mIc) == 120);
KORVA_LAYOUT_64(offsetof(T_BipolarInstanceHead, mCells) == 192);

/* JFET operating regions of mRegion. */
#define JFET_REGION_OFF 0
#define JFET_REGION_LINEAR 1
#define JFET_REGION_SUBTHRESHOLD 2
#define JFET_REGION_SATURATION 3

/* Head of the JFET instance record, in the plug-in's field order up to its series resistors.
   The noise report reads the channel (ID) and flicker (FN) noise densities of one device here
   and the RS and RD noise from the resistor instances. */
typedef struct T_JfetInstanceHead {
    T_ThreeNodeInstance mHead; /* drain, gate, source; moved to internal nets by RD and RS */
    int16_t mRegion;
    double mM;
    double mArea;
    double mL;
    double mW;
    double mPower;
    double mNoiseID;
    double mNoiseFN;
    double mCurrents[3][2]; /* drain, gate, source: (real, imaginary) */
    double *mCells[9];      /* (D,D) (D,G) (D,S) (G,D) (G,G) (G,S) (S,D) (S,G) (S,S) */
    double mIds;
    double mGm;
    T_ResistorInstanceHead *mRdDevice;
    T_ResistorInstanceHead *mRsDevice;
} T_JfetInstanceHead;

KORVA_LAYOUT_64(offsetof(T_JfetInstanceHead, mRegion) == 48);
KORVA_LAYOUT_64(offsetof(T_JfetInstanceHead, mM) == 56);
KORVA_LAYOUT_64(offsetof(T_JfetInstanceHead, mNoiseID) == 96);
KORVA_LAYOUT_64(offsetof(T_JfetInstanceHead, mRdDevice) == 248);
KORVA_LAYOUT_64(offsetof(T_JfetInstanceHead, mRsDevice) == 256);

/* ---- Diodes and MOS transistors: what the kernel reads in place ---- */

/* D, both plug-ins (junction and tunnelling diode): the area the kernel's diode accessors read
   and the noise generators of the noise report. The tunnelling diode has no perimeter and no
   series resistor: those stay 0 and null. */
typedef struct T_DiodeInstanceHead {
    T_TwoNodeInstance mHead; /* anode, cathode; behind a series resistor the anode is its net */
    double mMultiplicity;
    double mArea;
    double mPeri;
    double mPower;        /* of the last load */
    double mShotNoise;    /* ID noise: output noise density of one device, last noise frequency */
    double mFlickerNoise; /* FN noise, likewise */
    double mCurrent[2];   /* terminal current: real part, imaginary part */
    T_ResistorInstanceHead *mSeriesResistor; /* RS$, or null; its noise is the RS noise */
    double *mCells[4];                       /* (a,a), (a,c), (c,a), (c,c) */
    double mIdc; /* junction current of one device at the last evaluation */
} T_DiodeInstanceHead;

KORVA_LAYOUT_64(offsetof(T_DiodeInstanceHead, mArea) == 48);
KORVA_LAYOUT_64(offsetof(T_DiodeInstanceHead, mShotNoise) == 72);
KORVA_LAYOUT_64(offsetof(T_DiodeInstanceHead, mSeriesResistor) == 104);
KORVA_LAYOUT_64(offsetof(T_DiodeInstanceHead, mIdc) == 144);

/* Region codes of a MOS instance. */
#define MOS_REGION_OFF 0
#define MOS_REGION_LIN 1
#define MOS_REGION_SUB 2
#define MOS_REGION_SAT 3

/* M, every level: the nodes, the region, the multiplicity, the width and length as entered
   (the kernel's width and length accessors and its bin check), the junction geometry, the
   noise generators of the noise report and the series resistors. Behind a series resistor
   the drain (or source) node is the resistor's internal net. */
typedef struct T_MosInstanceHead {
    T_DeviceInstance mHead;
    int32_t mDrain;
    int32_t mGate;
    int32_t mSource;
    int32_t mBulk;
    int32_t mFifthNode; /* -1 when the line gives none */
    int16_t mRegion;    /* MOS_REGION_* */
    double mM;          /* multiplicity */
    double mNs;
    double mGeo;
    double mW; /* the working width and length */
    double mL;
    double mWGiven; /* as entered */
    double mLGiven;
    double mAs;
    double mAd;
    double mPs;
    double mPd;
    double mAsGiven;
    double mAdGiven;
    double mPsGiven;
    double mPdGiven;
    double mNrd;
    double mNrs;
    double mRdc;
    double mRsc;
    double mRdValue;
    double mRsValue;
    double mThermalNoise;           /* ID noise density of one device at the last noise frequency */
    double mFlickerNoise;           /* FN noise, likewise */
    double mTerminalCurrents[4][2]; /* D, G, S, B, into the device: real part, imaginary part */
    T_ResistorInstanceHead *mRdDevice; /* RD$ and RS$, or null */
    T_ResistorInstanceHead *mRsDevice;
} T_MosInstanceHead;

KORVA_LAYOUT_64(offsetof(T_MosInstanceHead, mRegion) == 52);
KORVA_LAYOUT_64(offsetof(T_MosInstanceHead, mWGiven) == 96);
KORVA_LAYOUT_64(offsetof(T_MosInstanceHead, mThermalNoise) == 224);
KORVA_LAYOUT_64(offsetof(T_MosInstanceHead, mRdDevice) == 304);

/* M, every level, right after the head: the registered cells, then the channel values of one
   device after each load, which the mismatch wrapper reads. Oriented values are those of the
   n-type frame (voltages times the polarity), the drain current signed by the reversal. */
typedef struct T_MosLoadHead {
    T_MosInstanceHead mHead;
    double *mSlot[4][4]; /* (row, column) in the order D, G, S, B */
    double mDrainChannelCurrent;
    double mGm;
    double mGds;
    double mGmbs;
    double mVdsat; /* oriented */
} T_MosLoadHead;

KORVA_LAYOUT_64(offsetof(T_MosLoadHead, mSlot) == 320);
KORVA_LAYOUT_64(offsetof(T_MosLoadHead, mVdsat) == 480);

/* S: four nodes and the base branch unknown, the first voltage-source branch (written before
   SMLink; the plug-in adds the table index of the source it created for itself). */
typedef struct T_SwitchInstanceHead {
    T_FourNodeInstance mHead;
    int32_t mBranch;
} T_SwitchInstanceHead;

/* ---- Independent sources ---- */

typedef enum T_SourceKind {
    SOURCE_V_DC = 1,
    SOURCE_V_AM = 2,
    SOURCE_V_EXP = 3,
    SOURCE_V_PULSE = 4,
    SOURCE_V_PWL = 5,
    SOURCE_V_SFFM = 6,
    SOURCE_V_SIN = 7,
    SOURCE_V_ZMODULE = 8, /* also the voltage noise source */
    SOURCE_I_DC = 9,
    SOURCE_I_AM = 10,
    SOURCE_I_EXP = 11,
    SOURCE_I_PULSE = 12,
    SOURCE_I_PWL = 13,
    SOURCE_I_SFFM = 14,
    SOURCE_I_SIN = 15,
    SOURCE_I_NOISE = 16
} T_SourceKind;

/* The DC and small-signal values every independent source carries. The "given" values are the
   inputs (device line, waveform exchange, the kernel's source-value services); the others are
   what the loads use, refreshed from them at every InitInstance. */
typedef struct T_SourceValues {
    double mDcGiven;
    double mAcMagnitudeGiven;
    double mAcPhaseGiven; /* degrees */
    double mDc;
    double mAcMagnitude;
    double mAcPhase; /* radians */
} T_SourceValues;

/* Voltage sources: the waveform fields and the matrix cells of each plug-in follow. */
typedef struct T_VSourceInstance {
    T_VoltageSourceHead mHead; /* mWaveform holds the T_SourceKind */
    double mCurrentImag;
    T_SourceValues mValues;
} T_VSourceInstance;

KORVA_LAYOUT_64(offsetof(T_VSourceInstance, mValues.mDcGiven) == 64);

/* E and H: the small-signal branch current's imaginary part where V keeps it; the plug-in's
   control law follows. */
typedef struct T_ControlledVSourceHead {
    T_VoltageSourceHead mHead;
    double mCurrentImag;
} T_ControlledVSourceHead;

KORVA_LAYOUT(offsetof(T_ControlledVSourceHead, mCurrentImag) ==
             offsetof(T_VSourceInstance, mCurrentImag));

/* Current sources: the waveform fields of each plug-in follow. */
typedef struct T_ISourceInstance {
    T_CurrentSourceHead mHead; /* mWaveform holds the T_SourceKind */
    T_SourceValues mValues;
    double mMultiplicity;
} T_ISourceInstance;

KORVA_LAYOUT_64(offsetof(T_ISourceInstance, mValues.mDcGiven) == 64);

/* The waveform exchange record of the stimulus dialogs. The caller allocates the form of the
   source's waveform and fills the head; a plug-in accepts the record only when both the size
   and the kind are those of the instance's form. */
typedef struct T_SourceData {
    int32_t mSize; /* sizeof the whole form */
    int32_t mKind; /* T_SourceKind */
} T_SourceData;

/* DC sources: kinds 1 and 9. */
typedef struct T_SourceDataDc {
    T_SourceData mHead;
    double mDc;
} T_SourceDataDc;

/* PULSE sources: kinds 4 and 12. */
typedef struct T_SourceDataPulse {
    T_SourceData mHead;
    double mInitial;
    double mPulsed;
    double mDelay;
    double mRise;
    double mFall;
    double mWidth;
    double mPeriod;
} T_SourceDataPulse;

/* SIN sources: kinds 7 and 15. */
typedef struct T_SourceDataSin {
    T_SourceData mHead;
    double mOffset;
    double mAmplitude;
    double mFrequency;
    double mDelay;
    double mTheta; /* damping factor, 1/s */
    double mPhase; /* degrees */
} T_SourceDataSin;

/* PWL sources: kinds 5 and 13. The pairs are (time, value); an array handed out by Get
   belongs to the caller (free), one handed to Set stays the caller's. */
typedef struct T_SourceDataPwl {
    T_SourceData mHead;
    double mRepeat; /* 0: none */
    double mPeriod; /* used when mRepeat is 0 */
    double mDelay;
    double *mPairs;
    int32_t mPairCount;
} T_SourceDataPwl;

/* AM sources: kinds 2 and 10; nothing is transferred. EXP and SFFM sources (kinds 3, 11, 6
   and 14) exchange the head alone. */
typedef struct T_SourceDataAm {
    T_SourceData mHead;
    double mReserved[5];
} T_SourceDataAm;

/* ---- Plug-in operations, bound by name as <letter>_<operation> ---- */

typedef double (*T_GetVersionFunc)(void);
typedef int16_t (*T_GetRevisionFunc)(void);
typedef const char *(*T_GetVersionStringFunc)(void);
typedef T_DeviceModel *(*T_LoadModelFunc)(const char *inName, int16_t inPolarity,
                                          const char *inLevel, T_ParamValueArray *inParams);
typedef void (*T_FreeModelFunc)(T_DeviceModel *ioModel);
typedef void (*T_InitModelFunc)(T_DeviceModel *ioModel, double inTemperature);
typedef int32_t (*T_DumpModelFunc)(T_DeviceModel *inModel);
typedef int16_t (*T_GetInternalVariableIndexFunc)(T_DeviceModel *inModel, const char *inName);
typedef T_DeviceInstance *(*T_AllocInstanceFunc)(T_DeviceModel *inModel, int32_t inCount);
typedef int16_t (*T_CreateInstanceFunc)(T_DeviceInstance *ioInstance, const char *inScope,
                                        T_ParamValueArray *inParams, double inMultiplicity);
typedef void (*T_FreeInstanceFunc)(T_DeviceInstance *ioInstance);
typedef void (*T_InitInstanceFunc)(T_DeviceInstance *ioInstance, double inTemperature);
typedef int16_t (*T_SMLinkFunc)(T_DeviceInstance *ioInstance);
typedef void (*T_BimFunc)(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
typedef void (*T_AssignTemporalParametersFunc)(T_DeviceInstance *ioInstance, int32_t inZero,
                                               double *inVt);
typedef void (*T_ShiftTemporalParametersFunc)(T_DeviceInstance *ioInstance);
typedef void (*T_CurrentFunc)(T_DeviceInstance *ioInstance, double *inVt);
typedef void (*T_CurrentACFunc)(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
typedef void (*T_LoadForACFunc)(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
typedef void (*T_ComputeNoiseFunc)(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
typedef double (*T_GetInternalVariableValueFunc)(T_DeviceInstance *inInstance, int16_t inIndex,
                                                 int32_t inAnalysis);
typedef void (*T_OutputOpInfoFunc)(T_DeviceInstance *inInstance, double *inVt, int16_t inLevel);
typedef int16_t (*T_GetBreakTimeFunc)(T_DeviceInstance *inInstance, double inTime, double *ioBreak,
                                      int16_t *outFlag);
typedef int16_t (*T_SourceDataGetFunc)(T_DeviceInstance *inInstance, T_SourceData *outData);
/* With inCheckOnly non-zero nothing changes; a refusal is written into outMessage. */
typedef int16_t (*T_SourceDataSetFunc)(T_DeviceInstance *ioInstance, const T_SourceData *inData,
                                       int16_t inCheckOnly, char *outMessage,
                                       int32_t inMessageSize);

/* A plug-in's operations in the order the kernel binds them; an operation the plug-in does not
   export is null. */
typedef struct T_DeviceModelOperations {
    T_GetVersionFunc mGetVersion;
    T_GetRevisionFunc mGetRevision;
    T_GetVersionStringFunc mGetVersionString;
    T_LoadModelFunc mLoadModel;
    T_FreeModelFunc mFreeModel;
    T_InitModelFunc mInitModel;
    T_DumpModelFunc mDumpModel; /* DumpModel, else DumpModels */
    T_GetInternalVariableIndexFunc mGetInternalVariableIndex;
    T_AllocInstanceFunc mAllocInstance;
    T_CreateInstanceFunc mCreateInstance;
    T_FreeInstanceFunc mFreeInstance;
    T_InitInstanceFunc mInitInstance;
    T_SMLinkFunc mSMLink;
    T_BimFunc mBim;
    T_AssignTemporalParametersFunc mAssignTemporalParameters;
    T_ShiftTemporalParametersFunc mShiftTemporalParameters;
    T_CurrentFunc mCurrent;
    T_CurrentACFunc mCurrentAC;
    T_LoadForACFunc mLoadForAC;
    T_ComputeNoiseFunc mComputeNoise;
    T_GetInternalVariableValueFunc mGetInternalVariableValue;
    T_OutputOpInfoFunc mOutputOpInfo;
    T_GetBreakTimeFunc mGetBreakTime;   /* letters E, F, G, H, I and V only */
    T_SourceDataGetFunc mSourceDataGet; /* likewise */
    T_SourceDataSetFunc mSourceDataSet; /* likewise */
} T_DeviceModelOperations;

/* The interface release every plug-in reports through GetVersion and GetRevision, and the
   release numbers of its version text. */
#define KORVA_PLUGIN_VERSION 5.5
#define KORVA_PLUGIN_REVISION 0
#define KORVA_RELEASE_MAJOR 5
#define KORVA_RELEASE_MINOR 5
#define KORVA_RELEASE_BUILD 0

/* ---- Convergence heuristics ---- */

/* One Newton iteration of the operating-point loop, handed to a heuristic after the solve.
   Every vector has mUnknownCount entries: 0 ground, 1..mNodeCount the nodes, then branch
   currents. */
typedef struct T_HeuristicsIteration {
    int32_t mNodeCount;
    int32_t mUnknownCount;
    int32_t mIteration;    /* 1 at the first iteration */
    int32_t mMaxIteration; /* the iteration limit */
    int32_t mWorstUnknown; /* of the convergence test; a heuristic may replace it */
    int16_t mBounded;      /* clamp node voltages to mVmin..mVmax */
    double mResidual;      /* convergence measure of this iteration (the norm) */
    double mPreviousResidual;
    double mVmin;
    double mVmax;
    double mDeltaV;
    double mImaxjunc;        /* residual-current threshold of linear damping */
    double mCurrentAccuracy; /* tolerance of the convergence measure */
    double *ires;            /* solved correction c: the Newton iterate is vt_base - c */
    double *vt;              /* the next iterate, written by the heuristic */
    double *mResidualVector; /* the right-hand side before the solve */
    double *vt_base;         /* the iterate the devices were loaded at */
    double *mPrevious;       /* the one loaded an iteration earlier */
    double *mPrevious2;      /* two iterations earlier; heuristics may use it as work space */
} T_HeuristicsIteration;

KORVA_LAYOUT_64(offsetof(T_HeuristicsIteration, mResidual) == 24);
KORVA_LAYOUT_64(offsetof(T_HeuristicsIteration, ires) == 80);
KORVA_LAYOUT_64(offsetof(T_HeuristicsIteration, mPrevious2) == 120);

/* Heuristic results: go on, or give up. */
#define HEURISTICS_CONTINUE 0
#define HEURISTICS_LIMIT 2 /* the iteration limit is reached */
#define HEURISTICS_OUTSIDE                                                                         \
    3 /* the norm no longer changes: the solution lies outside the domain                          \
       */

/* The three operations of a heuristics library, bound by name. */
typedef const char *(*T_HeuristicsDescriptionFunc)(void);
typedef void (*T_HeuristicsInitFunc)(T_HeuristicsIteration *ioIteration);
typedef int16_t (*T_HeuristicsFunc)(T_HeuristicsIteration *ioIteration);

#endif
