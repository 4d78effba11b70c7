// The Laplace transfer block (letter S): the voltage between the output nodes is the voltage
// between the input nodes filtered by H(s) = N(s)/D(s), given by coefficients (A<k>, B<k>) or
// by poles and zeros, optionally scaled to a gain at one frequency. DC takes H(0), AC H(jw);
// the transient steps a controllable canonical realisation by backward Euler:
//
//   (x_i - x_i') / h + x_(i+1) = 0             i = 0..n-1   (x_(i+1) = -d x_i)
//   sum_j (-1)^(n-1-j) b_j x_j - x_n = -u                     (D(d) x_0 = (-1)^n u)
//   y = sum_k (-1)^(n-k) a_k x_k                               (y = N(d)/D(d) u)
//
// The output current flows in the branch of a voltage source the block creates for itself.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "korva/devices.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/params.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/skeleton.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Above this order the state matrix alone would take more memory than any filter needs.
constexpr int32_t kMaxOrder = 100;

// One block's data from parsing to the last time point. create fills the polynomials and makes the
// source, S_SMLink connects the cells, S_AssignTemporalParameters sets the starting history, S_Bim
// solves each step into mState, and S_ShiftTemporalParameters moves that state into the history.
// mHead must stay the first member, because blockOf casts the instance pointer straight to this
// type.
struct T_Laplace {
    T_SwitchInstanceHead mHead; // out+, out-, in+, in-
    T_DeviceInstance *mSource;  // the voltage source of the output branch
    int32_t mOrder;
    double *mA;        // numerator, n + 1
    double *mB;        // denominator, n + 1, b_n = 1
    // Stored row by row. After factorise the multipliers of L lie below the diagonal, with L's
    // unit diagonal implied, and U lies on and above it.
    double *mMatrix;   // (n + 1)^2, LU factors of the step mStep
    // Result of the latest solve, so it changes with every Newton iteration; only
    // S_ShiftTemporalParameters makes it history.
    double *mState;    // n + 1
    double *mPrevious; // n + 1, the state of the last accepted point
    // The factors depend on nothing but the step and mB, so this one number tells whether mMatrix
    // can be reused.
    double mStep;      // 0: not factorised
    double *mCells[6]; // (+, br), (-, br), (br, +), (br, -), (br, in+), (br, in-)
};

T_Laplace *blockOf(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_Laplace *>(inInstance);
}

// Frees the five arrays and clears their pointers, so a second call does no harm. The pointers
// must be null or owned by the block on entry, as create calls this before it reads anything.
void release(T_DeviceInstance *ioInstance) {
    T_Laplace *block = blockOf(ioInstance);
    free(block->mA);
    free(block->mB);
    free(block->mMatrix);
    free(block->mState);
    free(block->mPrevious);
    block->mA = block->mB = block->mMatrix = block->mState = block->mPrevious = nullptr;
    // The factors are gone with the matrix, so the next refactorise must not take an equal step
    // for a valid one.
    block->mStep = 0.0;
}

// One factor of a product of poles or zeros: real z, or with an imaginary part the pair.
struct T_Root {
    // The constant term of the factor s + mReal, so a positive value puts the root in the left
    // half plane at -mReal.
    double mReal;
    double mImaginary;
    bool mPair;
};

// A line being read.
struct T_Reading {
    // Borrowed from the instance, for messages only.
    const char *mName;
    bool mRadians = false;
    // The highest index seen, with -1 for no such coefficient; index 0 is a valid one, so 0 could
    // not stand for none.
    int32_t mHighestA = -1;
    int32_t mHighestB = -1;
    int32_t mRootCount[2] = {0, 0}; // zeros, poles
    // The value -1 means that no gain was given, and normalise then leaves the numerator as it is.
    double mGainFrequency = -1.0;
    double mGain = 1.0;
};

void warnUnexpected(const char *inName, const T_ParamValue *inValue) {
    KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s' ignored\n", inName,
                       KORVA_ParamGetDisplayString(inValue));
}

// A<k> or B<k>: the index, or false when the name is no such coefficient.
bool coefficientIndex(const char *inName, char inLetter, long *outIndex) {
    if (inName[0] != inLetter)
        return false;
    char *end = nullptr;
    *outIndex = strtol(inName + 1, &end, 10);
    // At least one digit must follow the letter and nothing may follow the digits: A12 gives 12,
    // while A and A1X are refused. The range is left to the caller, since strtol also accepts a
    // sign.
    return end != inName + 1 && *end == '\0';
}

// The first UNIT with a known word decides, and unknown words are passed over. Returns whether one
// was found; if not, *outRadians keeps the caller's value, which create leaves at false, meaning
// hertz.
bool unitIsRadians(const T_ParamValue *const *inItems, int32_t inCount, bool *outRadians) {
    for (int32_t k = 0; k < inCount; k++) {
        if (!skeleton_Named(inItems[k], "UNIT") || inItems[k]->mText == nullptr)
            continue;
        const char *text = inItems[k]->mText;
        for (const char *word : {"RADIAN", "RAD", "R", "RD"})
            if (strcasecmp(text, word) == 0)
                return *outRadians = true;
        // The assignment stores false and the negation turns it into the return value true, for
        // found.
        for (const char *word : {"HERTZ", "H", "HZ"})
            if (strcasecmp(text, word) == 0)
                return !(*outRadians = false);
    }
    return false;
}

// Multiplies the polynomial (degree *ioDegree) by the root's factor.
void multiplyFactor(double *ioPolynomial, int32_t *ioDegree, const T_Root &inRoot) {
    double factor[3] = {inRoot.mReal, 1.0, 0.0};
    int32_t width = 1;
    if (inRoot.mPair) {
        // (s + r + jm)(s + r - jm) = s^2 + 2 r s + r^2 + m^2, which keeps the coefficients real
        // and makes the sign of the imaginary part irrelevant.
        factor[0] = inRoot.mReal * inRoot.mReal + inRoot.mImaginary * inRoot.mImaginary;
        factor[1] = 2.0 * inRoot.mReal;
        factor[2] = 1.0;
        width = 2;
    }
    // Runs downwards because the product is built in place: coefficient k needs the old values at
    // k and below, which an upward loop would have overwritten.
    for (int32_t k = *ioDegree + width; k >= 0; k--) {
        double sum = 0.0;
        for (int32_t f = 0; f <= width; f++)
            if (k - f >= 0 && k - f <= *ioDegree)
                sum += factor[f] * ioPolynomial[k - f];
        ioPolynomial[k] = sum;
    }
    *ioDegree += width;
}

// H(jw) as a sum over rising powers of jw. normalise uses it to measure the gain, S_Bim for the DC
// value and S_LoadForAC for the small-signal value.
std::complex<double> response(const T_Laplace *inBlock, double inOmega) {
    std::complex<double> numerator = 0.0;
    std::complex<double> denominator = 0.0;
    std::complex<double> power = 1.0;
    const std::complex<double> jw(0.0, inOmega);
    for (int32_t k = 0; k <= inBlock->mOrder; k++) {
        numerator += inBlock->mA[k] * power;
        denominator += inBlock->mB[k] * power;
        power *= jw;
    }
    double magnitude = std::norm(denominator);
    // With a zero denominator its conjugate is zero too, so a finite numerator gives 0 and not
    // infinity. The replacement value merely avoids the division by zero.
    double inverse = magnitude != 0.0 ? 1.0 / magnitude : 1e-12;
    return numerator * std::conj(denominator) * inverse;
}

// Needs mOrder set. calloc matters here: coefficients the line does not mention stay 0. After a
// failure some arrays may exist, and create frees them through release.
bool allocate(T_Laplace *ioBlock, const char *inName) {
    size_t size = static_cast<size_t>(ioBlock->mOrder) + 1;
    ioBlock->mA = static_cast<double *>(calloc(size, sizeof(double)));
    ioBlock->mB = static_cast<double *>(calloc(size, sizeof(double)));
    ioBlock->mMatrix = static_cast<double *>(calloc(size * size, sizeof(double)));
    ioBlock->mState = static_cast<double *>(calloc(size, sizeof(double)));
    ioBlock->mPrevious = static_cast<double *>(calloc(size, sizeof(double)));
    if (ioBlock->mA == nullptr || ioBlock->mB == nullptr || ioBlock->mMatrix == nullptr ||
        ioBlock->mState == nullptr || ioBlock->mPrevious == nullptr) {
        KORVA_Error("%s: unable to allocate Laplace matrix (out of memory)\n", inName);
        return false;
    }
    return true;
}

// Reports the error and returns false, so a check can print and fail in a single return statement.
__attribute__((format(printf, 1, 2))) bool refuse(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    KORVA_vError(inFormat, arguments);
    va_end(arguments);
    return false;
}

// The first pass: counts, highest indexes, the gain; false after an error.
bool scan(T_Reading &ioReading, const T_ParamValueArray *inParams, int32_t inFrom) {
    for (int32_t k = inFrom; k < inParams->mCount; k++) {
        const T_ParamValue *item = inParams->mItems[k];
        if (item->mKind == PARAM_EMPTY || skeleton_Named(item, "UNIT"))
            continue;
        if (item->mName == nullptr) {
            warnUnexpected(ioReading.mName, item);
            continue;
        }
        long index = 0;
        if (strncasecmp(item->mName, "GAIN", 4) == 0) {
            char frequency[256] = "";
            // The frequency is part of the parameter's name and the gain is its value, as in
            // GAIN(1k)=2. The width 255 leaves room for the terminator in the buffer, and a gain
            // of 0 is replaced by 1.
            if (sscanf(item->mName, "GAIN(%255[^)])", frequency) == 1 &&
                KORVA_ConvertKtoE3(frequency, &ioReading.mGainFrequency))
                ioReading.mGain = item->mValue != 0.0 ? item->mValue : 1.0;
        } else if (skeleton_Named(item, "ZERO") || skeleton_Named(item, "POLE")) {
            ioReading.mRootCount[skeleton_Named(item, "POLE") ? 1 : 0]++;
            const T_ParamValue *next = k + 1 < inParams->mCount ? inParams->mItems[k + 1] : nullptr;
            // An unnamed constant right after ZERO or POLE is the imaginary part. It is stepped
            // over here, or the next turn would report it as unexpected.
            if (next != nullptr && next->mName == nullptr &&
                KORVA_ParamIsStaticRealValue(nullptr, next))
                k++;
        } else if (coefficientIndex(item->mName, 'A', &index) ||
                   coefficientIndex(item->mName, 'B', &index)) {
            if (index < 0 || index > kMaxOrder) {
                KORVA_Error("%s: coefficient index of %s out of range 0..%d\n", ioReading.mName,
                            item->mName, kMaxOrder);
                return false;
            }
            int32_t &highest = item->mName[0] == 'A' ? ioReading.mHighestA : ioReading.mHighestB;
            if (index > highest)
                highest = static_cast<int32_t>(index);
        } else {
            warnUnexpected(ioReading.mName, item);
        }
    }
    bool roots = ioReading.mRootCount[0] + ioReading.mRootCount[1] > 0;
    bool coefficients = ioReading.mHighestA >= 0 || ioReading.mHighestB >= 0;
    if (roots && coefficients)
        return refuse("%s: mixing POLE/ZERO and An/Bm descriptions is not allowed\n",
                      ioReading.mName);
    if (!roots && !coefficients)
        return refuse("%s: neither POLE/ZERO nor An/Bm coefficients specified\n", ioReading.mName);
    // A missing denominator ends here as well: its highest index is still -1, below that of any
    // numerator coefficient.
    if (coefficients && ioReading.mHighestA > ioReading.mHighestB)
        return refuse("%s: numerator degree must be less than or equal to the denominator "
                      "degree\n",
                      ioReading.mName);
    return true;
}

// The second pass: the polynomials of the block.
bool fill(T_Laplace *ioBlock, const T_Reading &inReading, const T_ParamValueArray *inParams,
          int32_t inFrom) {
    const char *name = inReading.mName;
    double unit = inReading.mRadians ? 1.0 : kTwoPi;
    if (inReading.mHighestB >= 0 || inReading.mHighestA >= 0) {
        ioBlock->mOrder = inReading.mHighestB < 0 ? 0 : inReading.mHighestB;
        if (!allocate(ioBlock, name))
            return false;
        for (int32_t k = inFrom; k < inParams->mCount; k++) {
            const T_ParamValue *item = inParams->mItems[k];
            long index = 0;
            if (item->mName == nullptr)
                continue;
            if (coefficientIndex(item->mName, 'A', &index))
                ioBlock->mA[index] = item->mValue * unit;
            else if (coefficientIndex(item->mName, 'B', &index))
                ioBlock->mB[index] = item->mValue * unit;
        }
        return true;
    }
    // Degrees of the products: a pair counts twice.
    int32_t degree[2] = {0, 0};
    // Counts the degrees first, since the arrays must have their final size before multiplyFactor
    // extends the products in them. One real pole and one pair give 1 + 2 = 3.
    for (int32_t k = inFrom; k < inParams->mCount; k++) {
        const T_ParamValue *item = inParams->mItems[k];
        if (!skeleton_Named(item, "ZERO") && !skeleton_Named(item, "POLE"))
            continue;
        const T_ParamValue *next = k + 1 < inParams->mCount ? inParams->mItems[k + 1] : nullptr;
        bool pair = next != nullptr && next->mName == nullptr &&
                    KORVA_ParamIsStaticRealValue(nullptr, next);
        degree[skeleton_Named(item, "POLE") ? 1 : 0] += pair ? 2 : 1;
    }
    if (degree[0] > degree[1])
        return refuse("%s: numerator degree must be less than or equal to the denominator "
                      "degree\n",
                      name);
    if (degree[1] > kMaxOrder) {
        KORVA_Error("%s: order %d above %d\n", name, degree[1], kMaxOrder);
        return false;
    }
    ioBlock->mOrder = degree[1];
    if (!allocate(ioBlock, name))
        return false;
    // Both products start as the constant 1 with degree 0. Without zeros the numerator simply
    // stays 1.
    ioBlock->mA[0] = 1.0;
    ioBlock->mB[0] = 1.0;
    int32_t built[2] = {0, 0};
    for (int32_t k = inFrom; k < inParams->mCount; k++) {
        const T_ParamValue *item = inParams->mItems[k];
        if (!skeleton_Named(item, "ZERO") && !skeleton_Named(item, "POLE"))
            continue;
        int which = skeleton_Named(item, "POLE") ? 1 : 0;
        const T_ParamValue *next = k + 1 < inParams->mCount ? inParams->mItems[k + 1] : nullptr;
        T_Root root = {item->mValue * unit, 0.0, false};
        if (next != nullptr && next->mName == nullptr &&
            KORVA_ParamIsStaticRealValue(nullptr, next)) {
            root.mImaginary = next->mValue * unit;
            root.mPair = true;
            k++;
        }
        multiplyFactor(which == 1 ? ioBlock->mB : ioBlock->mA, &built[which], root);
    }
    return true;
}

// Normalises to b_n = 1 and applies the gain; false after an error.
bool normalise(T_Laplace *ioBlock, const T_Reading &inReading) {
    int32_t n = ioBlock->mOrder;
    // Copied before the loop, whose last turn changes mB[n] itself.
    double leading = ioBlock->mB[n];
    if (leading == 0.0 || !std::isfinite(leading))
        return refuse("%s: leading denominator coefficient is zero\n", inReading.mName);
    for (int32_t k = 0; k <= n; k++) {
        ioBlock->mA[k] /= leading;
        ioBlock->mB[k] /= leading;
    }
    if (inReading.mGainFrequency == -1.0)
        return true;
    double omega = inReading.mGainFrequency * (inReading.mRadians ? 1.0 : kTwoPi);
    double magnitude = std::abs(response(ioBlock, omega));
    // Written as a negated comparison so that NaN is refused too. A zero denominator at this
    // frequency also ends here, as response then gives 0.
    if (!(magnitude > 0.0) || !std::isfinite(magnitude))
        return refuse("%s: transfer function has no magnitude at the GAIN frequency\n",
                      inReading.mName);
    // Only the numerator is scaled, so the poles stay in place. A measured magnitude of 0.5 and a
    // wanted gain of 2 multiply each a_k by 4.
    for (int32_t k = 0; k <= n; k++)
        ioBlock->mA[k] *= inReading.mGain / magnitude;
    return true;
}

// Returns 1 on success and 0 after an error, with the arrays released. The voltage source comes
// last, so a line that cannot be read leaves no source behind.
int16_t create(T_DeviceInstance *ioInstance, const char *, T_ParamValueArray *inParams) {
    T_Laplace *block = blockOf(ioInstance);
    release(ioInstance);
    T_Reading reading;
    reading.mName = ioInstance->mName;
    if (inParams == nullptr)
        return refuse("%s: neither POLE/ZERO nor An/Bm coefficients specified\n", reading.mName)
                   ? 1
                   : 0;
    int32_t from = inParams->mCount > 0 && skeleton_Skipped(inParams->mItems[0]) ? 1 : 0;
    // Must precede fill and normalise, which both convert with mRadians. The result is not needed,
    // because without a UNIT the default stands.
    unitIsRadians(inParams->mItems + from, inParams->mCount - from, &reading.mRadians);
    if (!scan(reading, inParams, from) || !fill(block, reading, inParams, from) ||
        !normalise(block, reading)) {
        release(ioInstance);
        return 0;
    }
    const int32_t *nodes = block->mHead.mHead.mNodes;
    block->mSource = KORVA_CreateVoltageSource("ZMODULE", ioInstance->mName, nodes[0], nodes[1]);
    if (block->mSource == nullptr) {
        release(ioInstance);
        return refuse("%s: unable to create voltage source for Laplace description\n",
                      reading.mName)
                   ? 1
                   : 0;
    }
    // Marks the source as created by the program and not by the netlist.
    block->mSource->mFlags |= INSTANCE_INTERNAL;
    return 1;
}

// The voltage between in+ and in-. Node 0 is ground and counts as 0 V without a look into the
// vector.
double input(const T_Laplace *inBlock, const double *inVt) {
    const int32_t *nodes = inBlock->mHead.mHead.mNodes;
    return (nodes[2] > 0 ? inVt[nodes[2]] : 0.0) - (nodes[3] > 0 ? inVt[nodes[3]] : 0.0);
}

// Builds and factorises the matrix of the step (LU without pivoting: the chain's diagonal
// carries it); false on a zero pivot.
bool factorise(T_Laplace *ioBlock, double inStep) {
    int32_t size = ioBlock->mOrder + 1;
    int32_t n = ioBlock->mOrder;
    double *m = ioBlock->mMatrix;
    std::fill(m, m + size * size, 0.0);
    for (int32_t i = 0; i < n; i++) {
        m[i * size + i] = 1.0 / inStep;
        m[i * size + i + 1] = 1.0;
    }
    for (int32_t j = 0; j < n; j++)
        m[n * size + j] = ((n - 1 - j) % 2 == 0 ? 1.0 : -1.0) * ioBlock->mB[j];
    m[n * size + n] = -1.0;
    for (int32_t i = 0; i < size; i++) {
        // Checked for the last row too, because solve divides by each diagonal entry.
        if (m[i * size + i] == 0.0 || !std::isfinite(m[i * size + i]))
            return false;
        for (int32_t j = i + 1; j < size; j++) {
            double factor = m[j * size + i];
            if (factor == 0.0)
                continue;
            factor /= m[i * size + i];
            m[j * size + i] = factor;
            for (int32_t c = i + 1; c < size; c++)
                m[j * size + c] -= factor * m[i * size + c];
        }
    }
    // Set only once all pivots have passed. After a failure the matrix is already overwritten, and
    // refactorise clears mStep.
    ioBlock->mStep = inStep;
    return true;
}

// Solves the step for the input; returns the output.
double solve(T_Laplace *ioBlock, double inInput) {
    int32_t size = ioBlock->mOrder + 1;
    int32_t n = ioBlock->mOrder;
    const double *m = ioBlock->mMatrix;
    double *x = ioBlock->mState;
    // The right-hand side of backward Euler: the old state over h in the chain rows, and the input
    // in the last row.
    for (int32_t i = 0; i < n; i++)
        x[i] = ioBlock->mPrevious[i] / ioBlock->mStep;
    x[n] = -inInput;
    // Forward substitution with the stored multipliers; back substitution with U follows and
    // overwrites x in place.
    for (int32_t i = 0; i < size; i++)
        for (int32_t j = 0; j < i; j++)
            x[i] -= m[i * size + j] * x[j];
    for (int32_t i = size - 1; i >= 0; i--) {
        for (int32_t c = i + 1; c < size; c++)
            x[i] -= m[i * size + c] * x[c];
        x[i] /= m[i * size + i];
    }
    double output = 0.0;
    for (int32_t k = 0; k <= n; k++)
        output += ((n - k) % 2 == 0 ? 1.0 : -1.0) * ioBlock->mA[k] * x[k];
    return output;
}

// An exact comparison is enough: Newton iterations at one time point pass the same step and reuse
// the factors, while any other step builds them anew.
void refactorise(T_Laplace *ioBlock, double inStep) {
    if (inStep == ioBlock->mStep)
        return;
    if (!factorise(ioBlock, inStep)) {
        KORVA_Error("%s: singular Laplace state equations at step %g\n",
                    ioBlock->mHead.mHead.mHead.mName, inStep);
        // Cleared before the jump, or mStep could still name the earlier step while the matrix no
        // longer holds its factors.
        ioBlock->mStep = 0.0;
        KORVA_MathErrorJump();
    }
}

// The part that does not depend on H: the branch current leaves out+ and enters out-, and the
// branch residual starts as V(out+) - V(out-). S_Bim then subtracts the output value.
void stampBranch(T_Laplace *ioBlock, TRANS_PARAM_BIM *ioBim) {
    const int32_t *nodes = ioBlock->mHead.mHead.mNodes;
    int32_t branch = ioBlock->mHead.mBranch;
    double current = ioBim->vt[branch];
    ioBim->ires[nodes[0]] += current;
    ioBim->ires[nodes[1]] -= current;
    ioBim->ires[branch] += ioBim->vt[nodes[0]] - ioBim->vt[nodes[1]];
    if (ioBim->mLoadMatrix == 1)
        device_StampBranch(ioBlock->mCells);
}

} // namespace

// The instance size is that of T_Laplace, not of the common head, so the memory behind each
// instance has room for the block's own fields.
const T_PluginDescription gPlugin = {
    "S", "LAPLACE", DEVICE_S, sizeof(T_DeviceModel), sizeof(T_Laplace), nullptr, nullptr};

// release also serves as the plugin's hook for freeing an instance.
KORVA_PLUGIN_SKELETON(S)
KORVA_PLUGIN_FREE_INSTANCE(S, release)

KORVA_PLUGIN_EXPORT int16_t S_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double) {
    return create(ioInstance, inScope, inParams);
}

// The branch is the one of the block's own voltage source.
KORVA_PLUGIN_EXPORT int16_t S_SMLink(T_DeviceInstance *ioInstance) {
    T_Laplace *block = blockOf(ioInstance);
    const auto *source = reinterpret_cast<const T_VoltageSourceHead *>(block->mSource);
    block->mHead.mBranch = source->mBranch;
    const int32_t *nodes = block->mHead.mHead.mNodes;
    // A copy of the source's head with the block's own output nodes, so that device_LinkBranch can
    // fill the first four cells without the source being altered.
    T_VoltageSourceHead output = *source;
    output.mNodePlus = nodes[0];
    output.mNodeMinus = nodes[1];
    // The links are made in order and the first failure ends them with 0. Cells 4 and 5 couple the
    // branch equation to the input nodes.
    return device_LinkBranch(&output, block->mCells) &&
                   KORVA_MakeLinkEntry(&block->mCells[4], source->mBranch, nodes[2]) &&
                   KORVA_MakeLinkEntry(&block->mCells[5], source->mBranch, nodes[3])
               ? 1
               : 0;
}

// Adds the residual V(out+) - V(out-) - y(u) of the branch and, when the matrix is wanted, its
// derivatives. Outside the time domain y is H(0) u; otherwise it comes from one backward Euler
// step.
KORVA_PLUGIN_EXPORT void S_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_Laplace *block = blockOf(ioInstance);
    stampBranch(block, ioBim);
    double u = input(block, ioBim->vt);
    double value = 0.0;
    double slope = 0.0;
    if (ioBim->mTimeDomain != 1) {
        slope = response(block, 0.0).real();
        value = slope * u;
    } else {
        refactorise(block, ioBim->h_current);
        // The output is linear in the input: the slope is the response to a unit input on top
        // of the same history.
        value = solve(block, u);
        slope = solve(block, u + 1.0) - value;
        // The unit-step solve left the state for u + 1 in mState. Solving again for u restores it,
        // since S_ShiftTemporalParameters would otherwise carry the wrong state into the next
        // step.
        solve(block, u);
    }
    ioBim->ires[block->mHead.mBranch] -= value;
    // The residual contains -y, hence the derivative is -slope for in+ and +slope for in-.
    if (ioBim->mLoadMatrix == 1) {
        *block->mCells[4] -= slope;
        *block->mCells[5] += slope;
    }
}

// The steady state of the chain for the operating point's input. Without b_0 (a pole at 0)
// the block starts from rest, as its operating point (output 0) says.
KORVA_PLUGIN_EXPORT void S_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t,
                                                    double *inVt) {
    T_Laplace *block = blockOf(ioInstance);
    int32_t n = block->mOrder;
    std::fill(block->mPrevious, block->mPrevious + n + 1, 0.0);
    // At rest all derivatives vanish, so x_1 to x_n are 0 and the last row leaves x_0 = (-1)^n u /
    // b_0. With n = 1, b_0 = 2 and u = 6 that is -3, and A = {1, 0} gives the output 3, equal to
    // H(0) u.
    if (block->mB[0] != 0.0)
        block->mPrevious[0] = (n % 2 == 0 ? 1.0 : -1.0) * input(block, inVt) / block->mB[0];
    std::copy(block->mPrevious, block->mPrevious + n + 1, block->mState);
}

// Makes the latest solution the history of the next step. Until this call each solve starts from
// the same mPrevious, so a step can be repeated with another length.
KORVA_PLUGIN_EXPORT void S_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_Laplace *block = blockOf(ioInstance);
    std::copy(block->mState, block->mState + block->mOrder + 1, block->mPrevious);
}

// The same signs as in S_Bim, with the complex H(jw) in place of the slope. Each cell pointer
// leads to two neighbouring doubles, the real part and then the imaginary part.
KORVA_PLUGIN_EXPORT void S_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_Laplace *block = blockOf(ioInstance);
    std::complex<double> h = response(block, ioBim->omega);
    device_StampBranch(block->mCells);
    block->mCells[4][0] -= h.real();
    block->mCells[4][1] -= h.imag();
    block->mCells[5][0] += h.real();
    block->mCells[5][1] += h.imag();
}

// No internal variables.
KORVA_PLUGIN_EXPORT int16_t S_GetInternalVariableIndex(T_DeviceModel *, const char *) {
    return -1;
}

KORVA_PLUGIN_EXPORT double S_GetInternalVariableValue(T_DeviceInstance *, int16_t, int32_t) {
    return 0.0;
}
