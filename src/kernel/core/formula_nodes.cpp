// Evaluation of the operator and function nodes of formulas. Every node yields a complex pair;
// a node that fails writes one message and yields 0, and its parents fail without a further
// message.
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/number.h"
#include "kernel/core/sweep.h"
#include "korva/plugin.h"
#include "korva/random.h"

// Computes a formula by recursion over its tree: a node evaluates its operands into local pairs,
// picks the operation by mCode and leaves through done, which settles the outputs and the status.
// The nodes take x, the analysis and the error buffer from gFormulaContext, which must be filled
// before the root is evaluated. Nodes with a history keep a current and a previous set of values:
// AssignParameters clears the previous set, Evaluate writes the current one, and ShiftParameters
// copies current to previous. Evaluating a point again before the shift therefore starts from the
// same history.
T_FormulaContext gFormulaContext;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;
constexpr double kDivisionByZero = 1e12;
// EXP clamps the real part of its exponent to plus or minus this, so its magnitude stays between
// about 1e-37 and 8e36.
constexpr double kExpLimit = 85.0;
// Stands in for a logarithm's argument of 0 or less, which makes LOG10 bottom out at -15.
constexpr double kLogFloor = 1e-15;
// Applied to the squared magnitude, so DB of 0 is 10 * log10(1e-30) = -300.
constexpr double kDbFloor = 1e-30;
constexpr double kArgumentFloor = 1e-15;

bool smallSignal() {
    return gFormulaContext.mAnalysis == ANALYSIS_AC;
}

// False, with the message, when the value is complex.
bool realOnly(double inImag, const char *inMessage) {
    if (inImag == 0.0)
        return true;
    formula_EvaluationError("%s", inMessage);
    return false;
}

// False, with the message, outside small-signal analysis.
bool smallSignalOnly(const char *inMessage) {
    if (smallSignal())
        return true;
    formula_EvaluationError("%s", inMessage);
    return false;
}

// The argument of a + ib in radians.
double argument(double inReal, double inImag) {
    // The angle of a value this close to 0 would be noise, so both parts under the floor count as
    // angle 0.
    if (fabs(inReal) < kArgumentFloor && fabs(inImag) < kArgumentFloor)
        return 0.0;
    // On the imaginary axis the quotient below would divide by 0, so the angle is set directly.
    if (inReal == 0.0)
        return inImag > 0.0 ? kPi / 2 : -kPi / 2;
    // atan covers the right half plane only, so the left half is moved by half a turn: -1 - 1i
    // gives 45 - 180 = -135 degrees. An imaginary part of 0 goes to +180, the same side that
    // FormulaPhaseNode::Evaluate uses when it counts turns.
    double angle = atan(inImag / inReal);
    if (inReal < 0.0)
        angle += inImag >= 0.0 ? kPi : -kPi;
    return angle;
}

// LN and LOG10 through the given logarithm; the argument part is in degrees for both.
void logarithm(double (*inLog)(double), double inReal, double inImag, double *outReal,
               double *outImag) {
    // The real cases leave outImag alone, so the caller must have set it to 0. The order of the
    // tests matters: under FLAVOR_HSPICE a negative value gives the negated logarithm of its
    // magnitude, LOG10 of -100 being -2, even at load time. A value of exactly 0 falls through to
    // the load-time test and otherwise to the floor.
    if (inImag != 0.0) {
        *outReal = inLog(hypot(inReal, inImag));
        *outImag = argument(inReal, inImag) * kDegrees;
    } else if (gCircuit.mOptions.mFlavor == FLAVOR_HSPICE && inReal < 0.0) {
        *outReal = -inLog(-inReal);
    } else if (inReal <= 0.0 && gFormulaContext.mLoadTimeValue) {
        *outReal = std::nan("");
    } else {
        *outReal = inLog(inReal > 0.0 ? inReal : kLogFloor);
    }
}

// Uses tan(a + ib) = (sin 2a + i sinh 2b) / 2 / (cos^2 a + sinh^2 b). With b = 0 this reduces to
// the real tangent.
void tangent(double inReal, double inImag, double *outReal, double *outImag) {
    double cosine = cos(inReal);
    if (fabs(inImag) < 1.0) {
        double denominator = cosine * cosine + sinh(inImag) * sinh(inImag);
        *outReal = sin(2 * inReal) / 2 / denominator;
        *outImag = sinh(2 * inImag) / 2 / denominator;
    } else {
        // Divided through by sinh^2 b, which stays finite where cosh 2b would not.
        double csch = 1.0 / sinh(inImag);
        // As b grows, csch goes to 0 and the result settles at 0 with an imaginary part of plus or
        // minus 1. The form divides by sinh b, so it cannot serve b near 0.
        double denominator = 1.0 + cosine * cosine * csch * csch;
        *outReal = csch * csch * sin(2 * inReal) / 2 / denominator;
        *outImag = 1.0 / tanh(inImag) / denominator;
    }
}

// The remainder of the rounded operands, its sign following the dividend; false, with the
// message, when the divisor rounds to 0.
bool roundedRemainder(double inDividend, double inDivisor, const char *inZeroMessage,
                      double *outValue) {
    // Both operands are rounded before the remainder is taken: 7.6 and 3 give 8 % 3 = 2, and -7
    // and 3 give -1. A divisor such as 0.3 rounds to 0 and fails, leaving outValue unwritten.
    int64_t divisor = math_RoundToLong(inDivisor);
    if (divisor == 0) {
        formula_EvaluationError("%s", inZeroMessage);
        return false;
    }
    // x % -1 is 0, and would overflow for the most negative x.
    *outValue = divisor == -1 ? 0.0 : static_cast<double>(math_RoundToLong(inDividend) % divisor);
    return true;
}

// Drops the fraction and saturates, since converting an out-of-range double to int16_t is
// undefined: 2.9 becomes 2 and 40000 becomes 32767.
int16_t drawCount(double inValue) {
    double count = trunc(inValue);
    // Written as a negated comparison so that NaN, which fails any ordering test, also ends here
    // and never reaches the cast.
    if (!(count > INT16_MIN))
        return INT16_MIN;
    return count < INT16_MAX ? static_cast<int16_t>(count) : INT16_MAX;
}

// The common exit of the node evaluations. A case may go on computing after its check has failed,
// because the results are replaced by 0 here.
uint8_t done(bool inEvaluated, double inReal, double inImag, double *outReal, double *outImag) {
    *outReal = inEvaluated ? inReal : 0.0;
    *outImag = inEvaluated ? inImag : 0.0;
    return inEvaluated;
}

} // namespace

void formula_EvaluationError(const char *inFormat, ...) {
    // Without a buffer the text is dropped, but the node still reports its failure through its
    // return value.
    if (gFormulaContext.mErrorBuffer == nullptr || gFormulaContext.mErrorSize <= 0)
        return;
    va_list args;
    va_start(args, inFormat);
    // Writes from the start of the buffer and cuts text that is too long. An earlier message would
    // be overwritten, which is why nodes stop at the first failing operand.
    vsnprintf(gFormulaContext.mErrorBuffer, static_cast<size_t>(gFormulaContext.mErrorSize),
              inFormat, args);
    va_end(args);
}

bool formula_AppendIndex(int32_t **ioIndexes, int16_t *ioCount, int32_t inIndex) {
    // The count is 16 bits wide, so a full list is reported in the same way as exhausted memory.
    if (*ioCount == INT16_MAX)
        return false;
    auto *grown = static_cast<int32_t *>(
        realloc(*ioIndexes, static_cast<size_t>(*ioCount + 1) * sizeof(int32_t)));
    // A failed realloc leaves the old block valid and ioIndexes still pointing to it, so the
    // caller can free what was gathered so far.
    if (grown == nullptr)
        return false;
    grown[(*ioCount)++] = inIndex;
    *ioIndexes = grown;
    return true;
}

// For nodes that read no unknowns: nothing is appended, and that is a success.
int16_t FormulaNode::CollectIndexes(int32_t **, int16_t *) {
    return 1;
}

int16_t Formula::CollectIndexes(int32_t **ioIndexes, int16_t *ioCount) {
    return mRoot->CollectIndexes(ioIndexes, ioCount);
}
void Formula::AssignParameters() {
    mRoot->AssignParameters();
}
void Formula::ShiftParameters() {
    mRoot->ShiftParameters();
}
uint8_t Formula::Evaluate(double *outReal, double *outImag) {
    return mRoot->Evaluate(outReal, outImag);
}
uint8_t Formula::IsComplex(int32_t inAnalysis) {
    return mRoot->IsComplex(inAnalysis);
}
uint8_t Formula::DependsOnTime() {
    return mRoot->DependsOnTime();
}

// FREQ, TIME and X all read the same mX; the analysis decides which name is allowed. FREQ needs
// small-signal analysis, while TIME and X need any other.
uint8_t FormulaOperatorNode::Evaluate(double *outReal, double *outImag) {
    bool evaluated = false;
    switch (mCode) {
    case FORMULA_FREQ:
        evaluated = smallSignalOnly("FREQ can only be evaluated in small-signal analysis");
        break;
    case FORMULA_TIME:
    case FORMULA_X:
        evaluated = !smallSignal();
        if (!evaluated)
            formula_EvaluationError("TIME/X can not be evaluated in small-signal analysis");
        break;
    default:
        break;
    }
    return done(evaluated, gFormulaContext.mX, 0.0, outReal, outImag);
}

// Reaches the operands through the virtual operandCount and operand, so the nodes with two, three
// and four operands inherit this walk unchanged. An unknown used twice is appended twice;
// formula_GetIndexes removes the repeats.
int16_t FormulaUnaryNode::CollectIndexes(int32_t **ioIndexes, int16_t *ioCount) {
    for (int i = operandCount() - 1; i >= 0; i--) {
        if (!operand(i)->CollectIndexes(ioIndexes, ioCount))
            return 0;
    }
    return 1;
}

void FormulaUnaryNode::AssignParameters() {
    // Visits operands whether or not they get evaluated, so a history inside an unchosen branch of
    // a condition is reset as well.
    for (int i = operandCount() - 1; i >= 0; i--)
        operand(i)->AssignParameters();
}

void FormulaUnaryNode::ShiftParameters() {
    for (int i = operandCount() - 1; i >= 0; i--)
        operand(i)->ShiftParameters();
}

// Decided from the tree and the analysis kind without evaluating, so it can be asked right after
// parsing.
uint8_t FormulaUnaryNode::IsComplex(int32_t inAnalysis) {
    switch (mCode) {
    case FORMULA_ADD:
    case FORMULA_SUBTRACT:
    case FORMULA_CONJ:
    case FORMULA_COS:
    case FORMULA_COSH:
    case FORMULA_EXP:
    case FORMULA_SIN:
    case FORMULA_SINH:
    case FORMULA_SQRT:
    case FORMULA_TAN:
        return mFirst->IsComplex(inAnalysis);
    default:
        return 0;
    }
}

uint8_t FormulaUnaryNode::DependsOnTime() {
    for (int i = 0; i < operandCount(); i++) {
        if (operand(i)->DependsOnTime())
            return 1;
    }
    return 0;
}

uint8_t FormulaUnaryNode::Evaluate(double *outReal, double *outImag) {
    double a = 0.0;
    double b = 0.0;
    // The failing operand has already written its message, so none is added here.
    if (!mFirst->Evaluate(&a, &b))
        return done(false, 0, 0, outReal, outImag);
    double re = 0.0;
    double im = 0.0;
    bool evaluated = true;
    switch (mCode) {
    case FORMULA_ADD:
        re = a;
        im = b;
        break;
    case FORMULA_SUBTRACT:
        re = -a;
        im = -b;
        break;
    case FORMULA_NOT:
        evaluated = realOnly(b, "NOT can not be evaluated with a complex argument");
        re = a == 0.0 ? 1.0 : 0.0;
        break;
    case FORMULA_ABS:
        // hypot gives the magnitude without the overflow that squaring large parts could cause.
        re = b == 0.0 ? fabs(a) : hypot(a, b);
        break;
    case FORMULA_ACOS:
        evaluated = realOnly(b, "ACOS can not be evaluated with a complex argument");
        re = evaluated ? acos(a) : 0.0;
        break;
    case FORMULA_ASIN:
        evaluated = realOnly(b, "ASIN can not be evaluated with a complex argument");
        re = evaluated ? asin(a) : 0.0;
        break;
    case FORMULA_ATAN:
        evaluated = realOnly(b, "ATAN can not be evaluated with a complex argument");
        re = atan(a);
        break;
    case FORMULA_CONJ:
        evaluated = smallSignalOnly("CONJ can only be evaluated in small-signal analysis");
        re = a;
        im = -b;
        break;
    case FORMULA_COS:
        re = cos(a) * cosh(b);
        im = -sin(a) * sinh(b);
        break;
    case FORMULA_COSH:
        re = cosh(a) * cos(b);
        im = sinh(a) * sin(b);
        break;
    case FORMULA_DB:
        evaluated = smallSignalOnly("DB/MAGDB can only be evaluated in small-signal analysis");
        // The squares are summed without a root, hence the factor 10 and not 20: 3 + 4i gives 10 *
        // log10(25), about 13.98.
        re = 10.0 * log10(fmax(a * a + b * b, kDbFloor));
        break;
    case FORMULA_EXP: {
        // Only the real part is clamped, as it alone sets the magnitude; b merely turns the
        // result.
        double magnitude = exp(fmin(fmax(a, -kExpLimit), kExpLimit));
        re = magnitude * cos(b);
        im = magnitude * sin(b);
        break;
    }
    case FORMULA_IMAG:
        evaluated = smallSignalOnly("IM/IMG/IMAG can only be evaluated in small-signal analysis");
        re = b;
        break;
    case FORMULA_INT:
        evaluated = realOnly(b, "INT can not be evaluated with a complex argument");
        // Rounds down, unlike TRUNC, which rounds towards 0: -2.5 gives -3 here and -2 there.
        re = floor(a);
        break;
    case FORMULA_LN:
        logarithm(log, a, b, &re, &im);
        break;
    case FORMULA_LOG10:
        logarithm(log10, a, b, &re, &im);
        break;
    case FORMULA_MAG:
        evaluated =
            smallSignalOnly("M/MAG/MAGNITUDE can only be evaluated in small-signal analysis");
        re = hypot(a, b);
        break;
    case FORMULA_MOD:
        evaluated = realOnly(b, "FMOD/MOD can not be evaluated with a complex argument");
        // The divisor is the constant 2, so this step cannot fail: 7 gives 1 and -7 gives -1. The
        // && keeps the earlier check's result.
        evaluated = evaluated && roundedRemainder(a, 2, "", &re);
        break;
    case FORMULA_P10:
        evaluated = realOnly(b, "P10 can not be evaluated with a complex argument");
        re = pow(10.0, a);
        break;
    case FORMULA_REAL:
        evaluated = smallSignalOnly("REAL can only be evaluated in small-signal analysis");
        re = a;
        break;
    case FORMULA_SGN:
        evaluated = realOnly(b, "SGN can not be evaluated with a complex argument");
        // SGN gives 0 for 0, where SIGN below gives 1.
        re = a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0);
        break;
    case FORMULA_SIGN:
        evaluated = realOnly(b, "SIGN can not be evaluated with a complex argument");
        re = a < 0.0 ? -1.0 : 1.0;
        break;
    case FORMULA_SIN:
        re = sin(a) * cosh(b);
        im = cos(a) * sinh(b);
        break;
    case FORMULA_SINH:
        re = sinh(a) * cos(b);
        im = cosh(a) * sin(b);
        break;
    case FORMULA_SQR:
        // The complex square: 3 + 4i gives -7 + 24i.
        re = a * a - b * b;
        im = 2 * a * b;
        break;
    case FORMULA_SQRT: {
        // Takes the root of the magnitude and half the angle. A real -4 has the angle pi, so the
        // result is 2i apart from rounding in the real part.
        double root = sqrt(hypot(a, b));
        double half = argument(a, b) / 2;
        re = root * cos(half);
        im = root * sin(half);
        break;
    }
    case FORMULA_TAN:
        tangent(a, b, &re, &im);
        break;
    case FORMULA_TANH: {
        // The same identity as in tangent with the roles of a and b exchanged; with b = 0 it gives
        // the real tanh.
        double denominator = cos(b) * cos(b) + sinh(a) * sinh(a);
        re = sinh(a) * cosh(a) / denominator;
        im = sin(2 * b) / 2 / denominator;
        break;
    }
    case FORMULA_TRUNC:
        evaluated = realOnly(b, "TRUNC can not be evaluated with a complex argument");
        re = trunc(a);
        break;
    default:
        evaluated = false;
        break;
    }
    return done(evaluated, re, im, outReal, outImag);
}

uint8_t FormulaBinaryNode::IsComplex(int32_t inAnalysis) {
    // Relies on the order of T_FormulaCode: the codes up to FORMULA_DIVIDE are the four basic
    // operations, which pass complex operands on. A new code that can yield complex values must be
    // numbered among them or tested for here.
    if (mCode > FORMULA_DIVIDE)
        return 0;
    return mFirst->IsComplex(inAnalysis) || mSecond->IsComplex(inAnalysis);
}

uint8_t FormulaBinaryNode::Evaluate(double *outReal, double *outImag) {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    // Both operands are evaluated for every code, AND and OR included, so a right side that fails
    // makes the whole node fail even when the left side would settle the answer.
    if (!mFirst->Evaluate(&a, &b) || !mSecond->Evaluate(&c, &d))
        return done(false, 0, 0, outReal, outImag);
    double re = 0.0;
    double im = 0.0;
    bool evaluated = true;
    switch (mCode) {
    case FORMULA_ADD:
        re = a + c;
        im = b + d;
        break;
    case FORMULA_SUBTRACT:
        re = a - c;
        im = b - d;
        break;
    case FORMULA_MULTIPLY:
        re = a * c - b * d;
        im = a * d + b * c;
        break;
    case FORMULA_DIVIDE: {
        double denominator = c * c + d * d;
        // The test is on the squares, so a divisor of 1e-200, whose square underflows to 0, is
        // handled as 0 too.
        if (denominator == 0.0) {
            // A large number of the dividend's sign, or 1 for 0/0. A real dividend keeps a
            // real result, so that a real formula stays real.
            re = a > 0.0 ? kDivisionByZero : (a < 0.0 ? -kDivisionByZero : 1.0);
            im = b > 0.0 ? kDivisionByZero : (b < 0.0 ? -kDivisionByZero : 0.0);
        } else {
            // Multiplies by the conjugate of the divisor: (1 + 2i) / (3 + 4i) gives 11 / 25 = 0.44
            // and 2 / 25 = 0.08.
            re = (a * c + b * d) / denominator;
            im = (b * c - a * d) / denominator;
        }
        break;
    }
    case FORMULA_MODULO:
        if (smallSignal()) {
            // This text is itself the format, so the percent sign is doubled; the message handed
            // to roundedRemainder is printed through "%s" and has a single one.
            formula_EvaluationError("%% can not be evaluated in small-signal analysis");
            evaluated = false;
        } else {
            evaluated = roundedRemainder(a, c, "% can not be evaluated when divisor is 0", &re);
        }
        break;
    // The two codes differ for a negative base with a whole exponent: -2 and 2 give 4 for
    // FORMULA_POWER but -4 for FORMULA_PWR.
    case FORMULA_POWER:
    case FORMULA_PWR:
        evaluated = realOnly(b, "**/PWR can not be evaluated with a complex argument");
        // A negative base gives the negated power of its magnitude (the cube root of -8 is -2),
        // except that the operator raises it to a whole exponent as it is: (-2)^2 is 4.
        if (a >= 0.0 || (mCode == FORMULA_POWER && c == trunc(c)))
            re = pow(a, c);
        else
            re = -pow(-a, c);
        break;
    case FORMULA_GT:
    case FORMULA_GE:
    case FORMULA_LT:
    case FORMULA_LE: {
        // Indexed by mCode - FORMULA_GT, so the order must match the four consecutive enum codes.
        static const char *const kComparisons[] = {">", ">=", "<", "<="};
        evaluated = !smallSignal();
        if (!evaluated)
            formula_EvaluationError("comparison (%s) can not be evaluated in small-signal "
                                    "analysis",
                                    kComparisons[mCode - FORMULA_GT]);
        bool holds = mCode == FORMULA_GT   ? a > c
                     : mCode == FORMULA_GE ? a >= c
                     : mCode == FORMULA_LT ? a < c
                                           : a <= c;
        re = holds ? 1.0 : 0.0;
        break;
    }
    case FORMULA_EQ:
        // Compares both parts exactly, without a tolerance. Unlike the ordering comparisons, this
        // has a meaning for complex values and is allowed in small-signal analysis.
        re = a == c && b == d ? 1.0 : 0.0;
        break;
    case FORMULA_NE:
        re = a == c && b == d ? 0.0 : 1.0;
        break;
    case FORMULA_AND:
        re = a != 0.0 && c != 0.0 ? 1.0 : 0.0;
        break;
    case FORMULA_OR:
        re = a != 0.0 || c != 0.0 ? 1.0 : 0.0;
        break;
    case FORMULA_AUNIF:
        // The last argument is the draw count, which the three-operand form takes from its third
        // operand.
        re = KORVA_UniformAbs(a, c, 1);
        break;
    case FORMULA_MIN:
        re = c <= a ? c : a;
        break;
    case FORMULA_MAX:
        re = c < a ? a : c;
        break;
    case FORMULA_MOD:
        evaluated = roundedRemainder(a, c, "FMOD/MOD can not be evaluated when divisor is 0", &re);
        break;
    case FORMULA_POW:
        // The exponent loses its fraction, so 2 and 3.9 give 8, and a negative base keeps a real
        // result.
        re = pow(a, trunc(c));
        break;
    case FORMULA_SIGN:
        // The magnitude of the first operand with the sign of the second, where 0 counts as
        // positive: -3 and 0 give 3.
        re = c >= 0.0 ? fabs(a) : -fabs(a);
        break;
    case FORMULA_UNIF:
        re = KORVA_UniformRel(a, c, 1);
        break;
    default:
        evaluated = false;
        break;
    }
    return done(evaluated, re, im, outReal, outImag);
}

uint8_t FormulaTernaryNode::evaluateDraw(double *outReal, double *outImag, FormulaNode *inCount) {
    double nominal = 0.0;
    double ignored = 0.0;
    // The nominal value is needed in every run mode, so it comes first; the imaginary parts of the
    // operands are discarded throughout.
    if (!mFirst->Evaluate(&nominal, &ignored))
        return done(false, 0, 0, outReal, outImag);
    // Only the runs that disperse the circuit draw; every other run sees the nominal value.
    if (gRunMode != RUNMODE_MONTECARLO && gRunMode != RUNMODE_IMBALANCE_ONLY &&
        gRunMode != RUNMODE_IMBALANCE_EXCEPT)
        return done(true, nominal, 0.0, outReal, outImag);
    double deviation = 0.0;
    double third = 0.0;
    double count = 1.0;
    // These operands are evaluated in dispersing runs only, so a fault in one of them does not
    // show in a nominal run. Without a count operand, count stays 1.
    if (!mSecond->Evaluate(&deviation, &ignored) || !mThird->Evaluate(&third, &ignored) ||
        (inCount != nullptr && !inCount->Evaluate(&count, &ignored)))
        return done(false, 0, 0, outReal, outImag);
    double value = 0.0;
    // The third operand changes its role with the code: for the Gaussian draws it is the divisor,
    // for the uniform ones the draw count.
    switch (mCode) {
    case FORMULA_AGAUSS:
        value = KORVA_GaussianAbs(nominal, deviation, third, drawCount(count));
        break;
    case FORMULA_GAUSS:
        value = KORVA_GaussianRel(nominal, deviation, third, drawCount(count));
        break;
    case FORMULA_AUNIF:
        value = KORVA_UniformAbs(nominal, deviation, drawCount(third));
        break;
    case FORMULA_UNIF:
        value = KORVA_UniformRel(nominal, deviation, drawCount(third));
        break;
    default:
        return done(false, 0, 0, outReal, outImag);
    }
    return done(true, value, 0.0, outReal, outImag);
}

uint8_t FormulaTernaryNode::Evaluate(double *outReal, double *outImag) {
    return evaluateDraw(outReal, outImag, nullptr);
}

uint8_t FormulaQuaternaryNode::Evaluate(double *outReal, double *outImag) {
    return evaluateDraw(outReal, outImag, mFourth.get());
}

uint8_t FormulaTernaryFunctionNode::IsComplex(int32_t inAnalysis) {
    // The condition is left out because it only selects a branch and its value never reaches the
    // result.
    return mSecond->IsComplex(inAnalysis) || mThird->IsComplex(inAnalysis);
}

uint8_t FormulaTernaryFunctionNode::Evaluate(double *outReal, double *outImag) {
    double condition = 0.0;
    double ignored = 0.0;
    if (!mFirst->Evaluate(&condition, &ignored))
        return done(false, 0, 0, outReal, outImag);
    // Only the chosen branch is evaluated, so a condition can guard an expression that would fail.
    // A history node in the other branch keeps its current values from its last evaluation.
    FormulaNode *chosen = condition != 0.0 ? mSecond.get() : mThird.get();
    double re = 0.0;
    double im = 0.0;
    bool evaluated = chosen->Evaluate(&re, &im);
    return done(evaluated, re, im, outReal, outImag);
}

void FormulaPhaseNode::AssignParameters() {
    // Makes the next evaluation a first point, which has no step to work with. The current values
    // need no reset, as Evaluate writes them before it uses them.
    mNoHistory = 1;
    mPreviousReal = 0.0;
    mPreviousImag = 0.0;
    mPreviousX = 0.0;
    mPreviousPhase = 0.0;
    mTurns = 0;
    mPreviousTurns = 0;
    // Passes the reset down, so that nested histories such as a derivative of a derivative start
    // afresh too.
    FormulaUnaryNode::AssignParameters();
}

// Must follow an evaluation at the accepted point, whose values become the base of the next step.
// Calling it after a rejected trial point would put that trial into the history.
void FormulaPhaseNode::ShiftParameters() {
    mPreviousReal = mReal;
    mPreviousImag = mImag;
    mPreviousX = mX;
    mPreviousPhase = mPhase;
    mPreviousTurns = mTurns;
    mNoHistory = 0;
    FormulaUnaryNode::ShiftParameters();
}

uint8_t FormulaPhaseNode::IsComplex(int32_t inAnalysis) {
    // Derivative and integral treat the two parts separately and stay complex with a complex
    // operand; phase and group delay are real numbers.
    return mCode == FORMULA_DERIV || mCode == FORMULA_INTEGRAL ? mFirst->IsComplex(inAnalysis) : 0;
}

uint8_t FormulaPhaseNode::Evaluate(double *outReal, double *outImag) {
    double a = 0.0;
    double b = 0.0;
    if (!mFirst->Evaluate(&a, &b))
        return done(false, 0, 0, outReal, outImag);
    // Kept for the next shift. INTEGRAL overwrites the pair with its running sum below, so for
    // that code the previous pair holds the sum and not the operand.
    mReal = a;
    mImag = b;
    mX = gFormulaContext.mX;
    // Measured from the last accepted point. DERIV and GROUPDELAY divide by it, so x must have
    // moved since the last shift.
    double step = mX - mPreviousX;
    switch (mCode) {
    case FORMULA_DERIV:
        if (mNoHistory)
            return done(true, 0.0, 0.0, outReal, outImag);
        return done(true, (a - mPreviousReal) / step, (b - mPreviousImag) / step, outReal, outImag);
    case FORMULA_GROUPDELAY:
    case FORMULA_PHASE: {
        if (!smallSignalOnly("P/PHASE/G/GROUPDELAY can only be evaluated in small-signal "
                             "analysis"))
            return done(false, 0, 0, outReal, outImag);
        // Count the turns as the value crosses the negative real axis, so that the phase runs
        // on past +-180 degrees instead of jumping.
        mTurns = 0;
        if (!mNoHistory) {
            // Starts from the accepted turns and not from the last trial, so that evaluating a
            // point twice does not count a crossing twice.
            mTurns = mPreviousTurns;
            // Both points must lie in the left half plane; a change of sign in the right half
            // passes through 0 degrees, where the angle does not jump.
            if (a < 0.0 && mPreviousReal < 0.0) {
                if (mPreviousImag >= 0.0 && b < 0.0)
                    mTurns++;
                else if (mPreviousImag < 0.0 && b >= 0.0)
                    mTurns--;
            }
        }
        // Going from 179 to -179 degrees adds one turn, so the phase reads -179 + 360 = 181.
        mPhase = argument(a, b) * kDegrees + 360.0 * mTurns;
        if (mCode == FORMULA_PHASE)
            return done(true, mPhase, 0.0, outReal, outImag);
        if (mNoHistory)
            return done(true, 0.0, 0.0, outReal, outImag);
        // Dividing degrees by 360 gives cycles, and cycles per hertz are seconds: a phase falling
        // by 36 degrees over 100 Hz gives 0.1 / 100 = 0.001 s.
        return done(true, -(mPhase - mPreviousPhase) / step / 360.0, 0.0, outReal, outImag);
    }
    case FORMULA_INTEGRAL:
        // The first point only fixes where the integration starts, so the sum is 0 there whatever
        // the operand is.
        if (mNoHistory) {
            mReal = 0.0;
            mImag = 0.0;
        } else {
            // Adds a rectangle of the current value's height: a sum of 2, a value of 3 and a step
            // of 0.5 give 3.5.
            mReal = mPreviousReal + a * step;
            mImag = mPreviousImag + b * step;
        }
        return done(true, mReal, mImag, outReal, outImag);
    default:
        return done(false, 0, 0, outReal, outImag);
    }
}

uint8_t FormulaNumberNode::Evaluate(double *outReal, double *outImag) {
    return done(true, mValue, 0.0, outReal, outImag);
}
