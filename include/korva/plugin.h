/* The records shared by the kernel and its device-model plug-ins: parameter values, the load
   record, the heads of model and instance records, and the plug-in operation types. Both sides
   read these fields in place, so their order and widths are an ABI: change them only together
   with every plug-in. */
#ifndef KORVA_PLUGIN_H
#define KORVA_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#include "korva_export.h"

/* ---- Parameter values of device lines, model cards and directives ---- */

typedef enum T_ParamKind {
    PARAM_EMPTY = 0,
    PARAM_REAL = 1,         /* a real constant */
    PARAM_CONSUMED = 2,     /* taken by the kernel already (LEVEL, a model reference): skip it */
    PARAM_NAME = 3,         /* a name not yet resolved */
    PARAM_PARAMETER = 4,    /* a reference to a .PARAM parameter */
    PARAM_TEXT = 5,         /* a text that could not be read as a value */
    PARAM_FORMULA = 6,      /* a formula not known to be static */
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
    T_ParamValue **mItems; /* positional values first */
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
    int16_t method; /* T_IntegrationMethod */
    int32_t mAnalysis; /* ANALYSISTYPE */
    int16_t mConductanceOnly;
    int16_t mLoadMatrix;  /* 1: stamp the matrix as well as the right-hand side */
    int16_t mTimeDomain;  /* 1 in transient loads */
    int16_t mColdStart;   /* 1 in an operating point solved from scratch */
    int16_t mSwift;
    int16_t mGminUseMultiplicity;
    int16_t mGminInDeviceCurrent;
    int16_t mToggle; /* inverted at every filling of the record */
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

/* ---- Record heads ---- */

struct T_DeviceModelEntry;

/* Head of every plug-in model record; the plug-in's own fields follow. */
typedef struct T_DeviceModel {
    int32_t mPluginWord;  /* the plug-in's own */
    int16_t mPolarity;    /* +1 N-type card, -1 P-type, 0 for letters without polarity */
    const char *mName;    /* kernel-owned */
    const char *mLevel;   /* kernel-owned level key */
    struct T_DeviceModelEntry *mEntry; /* written by the kernel after LoadModel */
} T_DeviceModel;

/* MOS model records continue with the bin bounds (metres), which the kernel reads. */
typedef struct T_MosModelHead {
    T_DeviceModel mHead;
    double mWmin;
    double mWmax;
    double mLmin;
    double mLmax;
} T_MosModelHead;

/* Flags of an instance head. */
#define INSTANCE_INTERNAL 0x1 /* created by the kernel on a plug-in's behalf: not listed */
#define INSTANCE_HAS_AC 0x2   /* a source with a small-signal specification */

/* Head of every plug-in instance record; the family's node indexes follow. */
typedef struct T_DeviceInstance {
    T_DeviceModel *mModel;
    int32_t mIndex;     /* position in the kernel's family table */
    const char *mName;  /* instance key, kernel-owned */
    int32_t mKind;      /* T_DeviceKind, written by AllocInstance */
    int32_t mFlags;
} T_DeviceInstance;

/* R, C and D: two nodes. */
typedef struct T_TwoNodeInstance {
    T_DeviceInstance mHead;
    int32_t mNode1;
    int32_t mNode2;
} T_TwoNodeInstance;

/* L: two nodes and the branch-current unknown (written before SMLink). */
typedef struct T_InductorInstanceHead {
    T_DeviceInstance mHead;
    int32_t mNode1;
    int32_t mNode2;
    int32_t mBranch;
} T_InductorInstanceHead;

/* K: the two inductors by name, resolved by the kernel at elaboration. */
typedef struct T_CouplingInstanceHead {
    T_DeviceInstance mHead;
    const char *mInductorName1;
    const char *mInductorName2;
    T_InductorInstanceHead *mInductor1;
    T_InductorInstanceHead *mInductor2;
} T_CouplingInstanceHead;

/* V, E and H: a word of the plug-in (the waveform kind of V), the nodes, the branch unknown. */
typedef struct T_VoltageSourceHead {
    T_DeviceInstance mHead;
    int32_t mWaveform;
    int32_t mNodePlus;
    int32_t mNodeMinus;
    int32_t mBranch;
} T_VoltageSourceHead;

/* I, F and G: a word of the plug-in (the waveform kind of I) and the nodes. */
typedef struct T_CurrentSourceHead {
    T_DeviceInstance mHead;
    int32_t mWaveform;
    int32_t mNodePlus;
    int32_t mNodeMinus;
} T_CurrentSourceHead;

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
typedef int16_t (*T_GetBreakTimeFunc)(T_DeviceInstance *inInstance, double inTime,
                                      double *ioBreak, int16_t *outFlag);

/* The interface release every plug-in reports through GetVersion and GetRevision. */
#define KORVA_PLUGIN_VERSION 5.5
#define KORVA_PLUGIN_REVISION 0

#endif
