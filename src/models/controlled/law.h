// The control law of the controlled sources E, G, H and F: the output as a function of the
// controlling inputs (node-pair voltages for E and G, branch currents of V, E or H instances for
// H and F), read from the instance line, scaled by temperature and evaluated at every load:
//
//   linear      y = A x0
//   polynomial  y = P0 + sum Pk * term_k(x0, x1, x2)   (standard POLY order)
//   table       y = PWL(u), u = x0, min(x) (AND) or max(x) (OR)
//   formula     y = f(unknowns)
//   then MAX, MIN and ABS; the caller multiplies by the temperature factor (and M).
//
// The PSpice forms read a smaller syntax whose polynomial is linear: y = P0 + sum Pk xk.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// Flags of mFlags.
constexpr uint32_t CL_ABS = 0x01;
constexpr uint32_t CL_PWL = 0x02;
constexpr uint32_t CL_POLY = 0x08;
constexpr uint32_t CL_AND = 0x10;
constexpr uint32_t CL_OR = 0x20;
constexpr uint32_t CL_MIN = 0x40;
constexpr uint32_t CL_MAX = 0x80;
constexpr uint32_t CL_NPWL = 0x100;
constexpr uint32_t CL_PPWL = 0x200;
constexpr uint32_t CL_CTRL_MINUS_IS_OUT_MINUS = 0x400;
constexpr uint32_t CL_CTRL_MINUS_IS_OUT_PLUS = 0x800;
// The polynomial of the PSpice forms: constant and one linear coefficient per input.
constexpr uint32_t CL_LINEAR_POLY = 0x1000;
// The look-up tables of the table-controlled sources, linear unless a spline kind is set.
constexpr uint32_t CL_LOOKUP = 0x2000;
constexpr uint32_t CL_SPLINE_FLAT = 0x4000; // zero slope at both ends
constexpr uint32_t CL_SPLINE_FREE = 0x8000; // natural: zero second derivative at both ends

// Which plug-in reads and evaluates the law.
struct T_LawForm {
    char mLetter; // E, G, H or F
    bool mPspice;
    bool mTable; // the table-controlled sources
};

struct T_TablePoint {
    double mX;
    double mY;
};

struct T_NodePair {
    const char *mPlusName;
    const char *mMinusName;
    int32_t mPlus; // unknown indexes, set at SMLink
    int32_t mMinus;
};

struct T_ControlLaw {
    uint32_t mFlags;
    int16_t mDimension;
    int16_t mDegree;
    int16_t mTableCount;
    int16_t mCoefficientCount;
    double mConstant;
    double *mCoefficients;          // after P0, or the single gain (polynom array of the circuit)
    T_TablePoint *mTable;           // x not decreasing
    double *mSecond;                // a look-up spline's second derivatives, per point
    T_NodePair *mPairs;             // E, G
    const char **mSourceNames;      // F, H: device keys
    T_VoltageSourceHead **mSources; // F, H: set at SMLink
    double *mInitialValues;
    int16_t mInitialCount;
    double mMinimum;
    double mMaximum;
    double mTc1;
    double mTc2;
    double mScale;
    double mScaleT;
    double mMultiplier; // F, G
    Formula *mFormula;  // E, G
    int32_t *mFormulaIndexes;
    int16_t mFormulaIndexCount;
    // Per input (or per formula unknown): the inputs of the last load, the slopes the Newton
    // load stamps and the small-signal slopes, the derivatives of the law at the last load.
    double *mInputs;
    double *mSlopes;
    double *mAcSlopes;
};

// The empty law of a new instance: dimension 1, scale and multiplier 1.
void ctlaw_Init(T_ControlLaw *outLaw);
// Reads the inputs and the law of an instance line; false after the error.
bool ctlaw_ReadInstanceParameters(T_ControlLaw *ioLaw, const char *inInstance, const char *inScope,
                                  const T_ParamValueArray *inParams, const T_LawForm &inForm);
// The controlling inputs alone, from the item at inFrom on; *outNext is the item after them.
bool ctlaw_ReadInputs(T_ControlLaw *ioLaw, const char *inInstance, const char *inScope,
                      const T_ParamValueArray *inParams, int32_t inFrom, const T_LawForm &inForm,
                      int32_t *outNext);
// A linear law of the gain.
bool ctlaw_SetGain(T_ControlLaw *ioLaw, const char *inInstance, const T_LawForm &inForm,
                   double inGain);
// Completes a law once read: the formula's unknowns and the per-input work arrays; a law with
// inputs but nothing to compute them with is refused. False after the error.
bool ctlaw_Prepare(T_ControlLaw *ioLaw, const char *inInstance, const T_LawForm &inForm);
// The unknowns a formula law reads, collected again; false after the error.
bool ctlaw_CollectFormulaIndexes(T_ControlLaw *ioLaw, const char *inInstance);
// The number of slopes: formula unknowns, else inputs.
int16_t ctlaw_InputCount(const T_ControlLaw *inLaw);
void ctlaw_UpdateTemperature(T_ControlLaw *ioLaw, double inKelvin);
// The law's value at the inputs of the present solution (IC values outside a transient), before
// the temperature factor; the slopes are written alongside. G's NPWL and PPWL tables need the
// output plus node.
double ctlaw_Evaluate(T_ControlLaw *ioLaw, const TRANS_PARAM_BIM *inBim, int32_t inOutputPlus);
// The formula's value at the present solution, with one finite-difference slope per unknown.
double ctlaw_EvaluateFormula(T_ControlLaw *ioLaw, TRANS_PARAM_BIM *ioBim);
void ctlaw_AssignParameters(T_ControlLaw *ioLaw);
void ctlaw_ShiftParameters(T_ControlLaw *ioLaw);
// Releases what the law owns; safe on a law whose reading failed half-way, and twice.
void ctlaw_Free(T_ControlLaw *ioLaw);
