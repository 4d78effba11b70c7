// Evaluating the control law at a load: the inputs, the law's value and its slopes. The
// Newton load stamps exact partial derivatives of a polynomial, the secant of a table and
// finite differences of a formula; the small-signal load stamps the derivative of the whole
// law at the operating point, limits and ABS included.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "korva/formula.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "korva/z3av.h"
#include "models/controlled/law.h"
#include "models/controlled/lookup.h"

namespace {

// At 300.15 K, which is 27 degrees Celsius, dT is zero and the temperature factor is just mScale.
constexpr double kReferenceKelvin = 300.15;
// An absolute step, added to an unknown whatever its size.
constexpr double kFormulaStep = 1e-7;
constexpr int32_t kMessageSize = 1024;

// The exponents of the controlling inputs in one polynomial term.
struct T_Exponents {
    // Entries beyond the law's dimension stay 0, so they multiply a term by one.
    int mPower[3];
};

// Calls inTerm(exponents) for each term after P0 in the standard order, one per coefficient.
template <typename Term> void forEachTerm(const T_ControlLaw *inLaw, Term inTerm) {
    // The index passed to inTerm is the place in mCoefficients, so this order fixes which constant
    // on the line belongs to which product. With two inputs it runs x0, x1, x0^2, x0 x1, x1^2;
    // with three, the second degree runs x0^2, x0 x1, x0 x2, x1^2, x1 x2, x2^2.
    int16_t count = inLaw->mCoefficientCount;
    int16_t index = 0;
    // One input needs no degree: readPolynomial leaves mDegree at 0 here, and coefficient k simply
    // goes with power k + 1.
    if (inLaw->mDimension == 1) {
        for (; index < count; index++)
            inTerm(index, T_Exponents{{index + 1, 0, 0}});
        return;
    }
    for (int d = 1; d <= inLaw->mDegree; d++) {
        if (inLaw->mDimension == 2) {
            for (int j = 0; j <= d && index < count; j++)
                inTerm(index++, T_Exponents{{d - j, j, 0}});
            continue;
        }
        // The power of x0 falls from d to 0; for each value the rest, d - a, moves from x1 to x2
        // one step at a time.
        for (int a = d; a >= 0; a--)
            for (int b = 0; b <= d - a && index < count; b++)
                inTerm(index++, T_Exponents{{a, d - a - b, b}});
    }
}

// Sums the terms and their exact partial derivatives in one pass. The slopes are accumulated, so
// they must start at zero.
double polynomial(T_ControlLaw *ioLaw) {
    const double *x = ioLaw->mInputs;
    int16_t dimension = ioLaw->mDimension;
    double value = ioLaw->mConstant;
    std::fill(ioLaw->mSlopes, ioLaw->mSlopes + dimension, 0.0);
    forEachTerm(ioLaw, [&](int16_t inIndex, const T_Exponents &inTerm) {
        double coefficient = ioLaw->mCoefficients[inIndex];
        double term = coefficient;
        for (int16_t k = 0; k < dimension; k++)
            term *= std::pow(x[k], inTerm.mPower[k]);
        value += term;
        for (int16_t k = 0; k < dimension; k++) {
            // An input absent from the term adds nothing; skipping it also avoids pow(0, -1),
            // which is infinite and would spoil the slope.
            int power = inTerm.mPower[k];
            if (power == 0)
                continue;
            // For 3 x0^2 x1 at x0 = 2 and x1 = 5, the term is 60, the partial for x0 is 3 * 2 * 2
            // * 5 = 60 and the one for x1 is 3 * 1 * 1 * 4 = 12.
            double partial = coefficient * power * std::pow(x[k], power - 1);
            for (int16_t j = 0; j < dimension; j++)
                if (j != k)
                    partial *= std::pow(x[j], inTerm.mPower[j]);
            ioLaw->mSlopes[k] += partial;
        }
    });
    return value;
}

// P0 plus one coefficient per input; coefficients beyond the inputs take no part.
double linearPolynomial(T_ControlLaw *ioLaw) {
    double value = ioLaw->mConstant;
    for (int16_t k = 0; k < ioLaw->mDimension; k++) {
        // Fewer coefficients than inputs is allowed; the inputs left over get a zero slope.
        double coefficient = k < ioLaw->mCoefficientCount ? ioLaw->mCoefficients[k] : 0.0;
        value += coefficient * ioLaw->mInputs[k];
        ioLaw->mSlopes[k] = coefficient;
    }
    return value;
}

// The table at u, with the local slope: 0 outside the table.
double lookup(const T_ControlLaw *inLaw, double inU, double *outSlope) {
    const T_TablePoint *table = inLaw->mTable;
    int16_t last = inLaw->mTableCount - 1;
    *outSlope = 0.0;
    // The two end tests hold the end values and leave the search only points strictly inside. A
    // table of one point is a constant.
    if (inU <= table[0].mX)
        return table[0].mY;
    if (inU >= table[last].mX)
        return table[last].mY;
    int16_t k = 1;
    // Stops at the first point not below u, and the last point is known to be above it, so k stays
    // in range. Since point k - 1 lies strictly below u, the division below never meets two equal
    // x values, even where the table has a vertical step.
    while (inU > table[k].mX)
        k++;
    double x0 = table[k - 1].mX;
    double y0 = table[k - 1].mY;
    *outSlope = (table[k].mY - y0) / (table[k].mX - x0);
    return y0 + (inU - x0) * *outSlope;
}

// A table law: the secant slope for the first input in Newton, the local slope of the input
// that the AND or OR reduction selected for small signals.
double table(T_ControlLaw *ioLaw) {
    const double *x = ioLaw->mInputs;
    int16_t selected = 0;
    for (int16_t k = 1; k < ioLaw->mDimension; k++) {
        bool smaller = x[k] < x[selected];
        // AND keeps the smallest input, OR the largest, and with neither flag the first input
        // stays selected. The strict comparisons give a tie to the lower index.
        if ((ioLaw->mFlags & CL_AND) ? smaller : (ioLaw->mFlags & CL_OR) && x[k] > x[selected])
            selected = k;
    }
    double u = x[selected];
    double local = 0.0;
    double value = lookup(ioLaw, u, &local);
    // The secant makes slope times u equal the value: u = 2 and a value of 6 give 3. At u = 0
    // there is no secant, so 1 stands in.
    ioLaw->mSlopes[0] = u != 0.0 ? value / u : 1.0;
    ioLaw->mAcSlopes[selected] = local;
    return value;
}

// The limits: a clamped value does not move with its inputs; ABS turns the slopes with it.
double limit(T_ControlLaw *ioLaw, double inValue) {
    // The order matters: MAX, then MIN, then ABS. With MIN = -3 and ABS, a value of -8 becomes -3
    // and then 3. If MIN lies above MAX, MIN wins.
    double value = inValue;
    bool clamped = false;
    if ((ioLaw->mFlags & CL_MAX) && value > ioLaw->mMaximum) {
        value = ioLaw->mMaximum;
        clamped = true;
    }
    if ((ioLaw->mFlags & CL_MIN) && value < ioLaw->mMinimum) {
        value = ioLaw->mMinimum;
        clamped = true;
    }
    double sign = 1.0;
    if ((ioLaw->mFlags & CL_ABS) && value < 0.0) {
        value = -value;
        sign = -1.0;
    }
    // Only the small-signal slopes change; mSlopes keeps those of the unlimited law.
    for (int16_t k = 0; k < ioLaw->mDimension; k++)
        ioLaw->mAcSlopes[k] = clamped ? 0.0 : sign * ioLaw->mAcSlopes[k];
    return value;
}

// Index 0 and below reads as zero, without touching the solution vector.
double unknown(const TRANS_PARAM_BIM *inBim, int32_t inIndex) {
    return inIndex > 0 ? inBim->vt[inIndex] : 0.0;
}

// Outside a transient IC values replace the inputs; E and G reduce AND and OR over the
// solution after the first input.
bool isFixed(const T_ControlLaw *inLaw, const TRANS_PARAM_BIM *inBim, int16_t inInput) {
    // Both gatherInputs and ctlaw_Evaluate ask this, so an input taken from IC is the same one
    // whose slopes are cleared.
    bool reduced = (inLaw->mFlags & (CL_AND | CL_OR)) != 0;
    return inLaw->mInitialValues != nullptr && inBim->mAnalysis != ANALYSIS_TRAN &&
           !(inLaw->mPairs != nullptr && reduced && inInput > 0);
}

// The controlling inputs of this load.
void gatherInputs(T_ControlLaw *ioLaw, const TRANS_PARAM_BIM *inBim, int32_t inOutputPlus) {
    bool reduced = (ioLaw->mFlags & (CL_AND | CL_OR)) != 0;
    for (int16_t k = 0; k < ioLaw->mDimension; k++) {
        if (isFixed(ioLaw, inBim, k))
            ioLaw->mInputs[k] = k < ioLaw->mInitialCount ? ioLaw->mInitialValues[k] : 0.0;
        else if (ioLaw->mPairs != nullptr)
            ioLaw->mInputs[k] =
                unknown(inBim, ioLaw->mPairs[k].mPlus) - unknown(inBim, ioLaw->mPairs[k].mMinus);
        else
            ioLaw->mInputs[k] = unknown(inBim, ioLaw->mSources[k]->mBranch);
    }
    if (reduced || (ioLaw->mFlags & (CL_NPWL | CL_PPWL)) == 0)
        return;
    double u = ioLaw->mInputs[0];
    // When the control voltage changes sign against the output, the input is measured from the
    // output plus node instead. With the plus control node at 1 V, the minus one (also output
    // minus) at 3 V and output plus at 0 V, u = -2 is replaced by 1.
    if (((ioLaw->mFlags & CL_CTRL_MINUS_IS_OUT_MINUS) && u < 0.0) ||
        ((ioLaw->mFlags & CL_CTRL_MINUS_IS_OUT_PLUS) && u > 0.0))
        ioLaw->mInputs[0] = unknown(inBim, ioLaw->mPairs[0].mPlus) - unknown(inBim, inOutputPlus);
}

} // namespace

int16_t ctlaw_InputCount(const T_ControlLaw *inLaw) {
    return inLaw->mFormula != nullptr ? inLaw->mFormulaIndexCount : inLaw->mDimension;
}

bool ctlaw_CollectFormulaIndexes(T_ControlLaw *ioLaw, const char *inInstance) {
    // The old list is released first, so the unknowns can be collected more than once. The work
    // arrays keep the size ctlaw_Prepare gave them.
    free(ioLaw->mFormulaIndexes);
    if (!KORVA_FormulaGetIndexes(ioLaw->mFormula, &ioLaw->mFormulaIndexes,
                                 &ioLaw->mFormulaIndexCount)) {
        KORVA_Error("%s: unable to get node indexes from formula value \n", inInstance);
        return false;
    }
    return true;
}

// Runs after reading, because the formula's unknowns must be known before the work arrays can be
// sized.
bool ctlaw_Prepare(T_ControlLaw *ioLaw, const char *inInstance, const T_LawForm &inForm) {
    if (ioLaw->mFormula != nullptr) {
        if (!ctlaw_CollectFormulaIndexes(ioLaw, inInstance))
            return false;
    } else if (ioLaw->mPairs != nullptr || ioLaw->mSourceNames != nullptr) {
        // Each kind of law is tested for the array its evaluation reads without a further null
        // check.
        bool given = (ioLaw->mFlags & CL_POLY)                ? ioLaw->mCoefficients != nullptr
                     : (ioLaw->mFlags & (CL_PWL | CL_LOOKUP)) ? ioLaw->mTable != nullptr
                                                              : ioLaw->mCoefficients != nullptr;
        if (!given) {
            KORVA_Error("%s: no gain, polynomial coefficients or PWL table given\n", inInstance);
            return false;
        }
    }
    // Inputs, Newton slopes and small-signal slopes in one block.
    size_t count = static_cast<size_t>(ctlaw_InputCount(ioLaw)) + 1;
    ioLaw->mInputs = static_cast<double *>(calloc(3 * count, sizeof(double)));
    if (ioLaw->mInputs == nullptr) {
        if (ioLaw->mFormula != nullptr)
            KORVA_Error("%s: unable to allocate %c instance formula value (out of memory)\n",
                        inInstance, inForm.mLetter);
        else
            KORVA_Error("%s: unable to allocate %c instance polynomial value (out of memory)\n",
                        inInstance, inForm.mLetter);
        return false;
    }
    // Both slope arrays point into the block of mInputs, so that pointer alone is freed.
    ioLaw->mSlopes = ioLaw->mInputs + count;
    ioLaw->mAcSlopes = ioLaw->mSlopes + count;
    return true;
}

void ctlaw_UpdateTemperature(T_ControlLaw *ioLaw, double inKelvin) {
    double dT = inKelvin - kReferenceKelvin;
    // With TC1 = 0.01, TC2 = 0 and SCALE = 2, a temperature of 310.15 K gives (1 + 0.1) * 2 = 2.2.
    ioLaw->mScaleT = (1.0 + ioLaw->mTc1 * dT + ioLaw->mTc2 * dT * dT) * ioLaw->mScale;
}

double ctlaw_Evaluate(T_ControlLaw *ioLaw, const TRANS_PARAM_BIM *inBim, int32_t inOutputPlus) {
    int16_t dimension = ioLaw->mDimension;
    gatherInputs(ioLaw, inBim, inOutputPlus);
    std::fill(ioLaw->mSlopes, ioLaw->mSlopes + dimension, 0.0);
    std::fill(ioLaw->mAcSlopes, ioLaw->mAcSlopes + dimension, 0.0);
    double value = 0.0;
    // This test must come before CL_POLY: a PSpice polynomial carries both flags and would
    // otherwise be read as one with higher-order terms.
    if (ioLaw->mFlags & CL_LINEAR_POLY) {
        value = linearPolynomial(ioLaw);
    } else if (ioLaw->mFlags & CL_POLY) {
        value = polynomial(ioLaw);
    } else if (ioLaw->mFlags & CL_PWL) {
        value = table(ioLaw);
    } else if (ioLaw->mFlags & CL_LOOKUP) {
        value = lookup_Evaluate(ioLaw, ioLaw->mInputs[0], &ioLaw->mSlopes[0]);
    } else {
        value = ioLaw->mInputs[0] * ioLaw->mCoefficients[0];
        ioLaw->mSlopes[0] = ioLaw->mCoefficients[0];
    }
    // A PWL table has already written its own small-signal slope, which differs from the secant,
    // so it must not be overwritten.
    if ((ioLaw->mFlags & CL_PWL) == 0)
        std::copy(ioLaw->mSlopes, ioLaw->mSlopes + dimension, ioLaw->mAcSlopes);
    // An input an IC value replaces does not move the output.
    for (int16_t k = 0; k < dimension; k++)
        if (isFixed(ioLaw, inBim, k)) {
            ioLaw->mSlopes[k] = 0.0;
            ioLaw->mAcSlopes[k] = 0.0;
        }
    return limit(ioLaw, value);
}

double ctlaw_EvaluateFormula(T_ControlLaw *ioLaw, TRANS_PARAM_BIM *ioBim) {
    char message[kMessageSize] = "";
    double base = 0.0;
    // A failed evaluation only warns; the load goes on with whatever base holds, which starts at
    // 0.
    if (!KORVA_FormulaEvaluate(ioLaw->mFormula, ioBim->mAnalysis, ioBim->mTime, &base, message,
                               sizeof message))
        KORVA_TypedWarning(WARNING_DEVPARAM, "%s\n", message);
    for (int16_t k = 0; k < ioLaw->mFormulaIndexCount; k++) {
        // A reference into the solution itself: each unknown is moved in place, one at a time, so
        // n unknowns cost n + 1 evaluations.
        double &entry = ioBim->vt[ioLaw->mFormulaIndexes[k]];
        double kept = entry;
        entry = kept + kFormulaStep;
        // Starting from base gives a zero slope if the evaluation fails without writing a result.
        double moved = base;
        if (!KORVA_FormulaEvaluate(ioLaw->mFormula, ioBim->mAnalysis, KORVA_SimulationAnalogTime,
                                   &moved, message, sizeof message))
            KORVA_TypedWarning(WARNING_DEVPARAM, "%s\n", message);
        // Restored from the copy, since subtracting the step again could leave a rounding error in
        // the solution.
        entry = kept;
        ioLaw->mSlopes[k] = (moved - base) / kFormulaStep;
        ioLaw->mAcSlopes[k] = ioLaw->mSlopes[k];
    }
    return base;
}

void ctlaw_AssignParameters(T_ControlLaw *ioLaw) {
    if (ioLaw->mFormula != nullptr)
        KORVA_FormulaAssignParameters(ioLaw->mFormula);
}

void ctlaw_ShiftParameters(T_ControlLaw *ioLaw) {
    if (ioLaw->mFormula != nullptr)
        KORVA_FormulaShiftParameters(ioLaw->mFormula);
}

void ctlaw_Free(T_ControlLaw *ioLaw) {
    KORVA_FreePolynomArray(ioLaw->mCoefficients);
    KORVA_FormulaDelete(ioLaw->mFormula);
    free(ioLaw->mTable);
    free(ioLaw->mSecond);
    free(ioLaw->mPairs);
    free(ioLaw->mSourceNames);
    free(ioLaw->mSources);
    free(ioLaw->mInitialValues);
    free(ioLaw->mFormulaIndexes);
    free(ioLaw->mInputs);
    // Resetting leaves every pointer null, including the slope pointers into the freed block, so a
    // second call finds nothing to release.
    ctlaw_Init(ioLaw);
}
