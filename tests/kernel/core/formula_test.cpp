/*
 * Checks the formula language from text to number: grammar, number suffixes, functions, error
 * messages, complex arithmetic and functions with memory. Tables of texts and expected results run
 * through the parse and evaluation helpers of the Formulas fixture, and an entry of a
 * FormulaValues suite becomes a test of its own. D, S, phase and group delay depend on earlier
 * points, so their tests call formula_AssignParameters first, then evaluate and call
 * formula_ShiftParameters at each point. Complex inputs come from bindings or from SQRT of a
 * negative number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "korva/plugin.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

struct ValueCase {
    const char *mText;
    double mValue;
};

// Combines the circuit fixture with one table entry per test, so each formula starts from a fresh
// fixture and fails on its own.
class FormulaValues : public Formulas, public testing::WithParamInterface<ValueCase> {};

TEST_P(FormulaValues, Evaluate) {
    EXPECT_DOUBLE_EQ(value(GetParam().mText), GetParam().mValue) << GetParam().mText;
}

// Several entries differ from C. Unary minus binds tighter than power, so -2^2 is (-2)^2 = 4, and
// power groups to the right: 2^3^2 is 2^9 = 512. The conditional groups to the left: 1 ? 0 : 1 ? 4
// : 5 is (1 ? 0 : 1) ? 4 : 5, which gives 5, where C would give 0. Comparisons bind tighter than
// ==, so 1<2==1 compares 1 with 1. Braces work as parentheses, and line breaks and tabs count as
// blanks.
INSTANTIATE_TEST_SUITE_P(
    PrecedenceAndAssociativity, FormulaValues,
    testing::Values(ValueCase{"1+2*3", 7}, ValueCase{"(1+2)*3", 9}, ValueCase{"{1+2}*3", 9},
                    ValueCase{"8-3-2", 3}, ValueCase{"16/4/2", 2}, ValueCase{"2^3^2", 512},
                    ValueCase{"2**3**2", 512}, ValueCase{"-2^2", 4}, ValueCase{"2^-1", 0.5},
                    ValueCase{"-3*-2", 6}, ValueCase{"+4", 4}, ValueCase{"!2+1", 1},
                    ValueCase{"!0", 1}, ValueCase{"7%3", 1}, ValueCase{"2*7%3", 2},
                    ValueCase{"1<2==1", 1}, ValueCase{"1+1==2", 1}, ValueCase{"3>2", 1},
                    ValueCase{"2>=3", 0}, ValueCase{"3<=3", 1}, ValueCase{"2!=2", 0},
                    ValueCase{"1&&0||1", 1}, ValueCase{"0||1&&0", 0}, ValueCase{"1 ? 2 : 3", 2},
                    ValueCase{"0 ? 2 : 3", 3}, ValueCase{"1 ? 0 : 1 ? 4 : 5", 5},
                    ValueCase{"1 ? 1 ? 2 : 3 : 4", 2}, ValueCase{"0 ? 1 ? 2 : 3 : 4", 4},
                    ValueCase{"1+1 ? 2 : 3+4", 2}, ValueCase{"IF(0) THEN(2) ELSE(3)", 3},
                    ValueCase{"IF{1} THEN{2} ELSE{3}", 2},
                    ValueCase{"if (1) then (5) else\t(6)", 5}, ValueCase{"\r\n 1\n+\t2 ", 3}));

// A scale factor may be followed by a unit letter that has no effect: 1FF is 1 femto with unit F,
// and 1MF is 1 milli with unit F, giving 1e-3. M alone is milli, so a million needs MEG or X. A
// letter that is no scale factor is taken as a unit, as in 1A and 1e3V. Blanks may stand before
// the scale factor, so 1 K is 1000.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormulaValues,
    testing::Values(ValueCase{"4.7K", 4700}, ValueCase{"1 MEG", 1e6}, ValueCase{"1meg", 1e6},
                    ValueCase{"2T", 2e12}, ValueCase{"1e3V", 1000}, ValueCase{"1FF", 1e-15},
                    ValueCase{"1A", 1}, ValueCase{"1 K", 1000}, ValueCase{"1MF", 1e-3},
                    ValueCase{"3x", 3e6}, ValueCase{"2G", 2e9}, ValueCase{"5P", 5e-12},
                    ValueCase{"5n", 5e-9}, ValueCase{"5U", 5e-6}, ValueCase{".5", 0.5},
                    ValueCase{"5.", 5}, ValueCase{"1.5e-3", 1.5e-3}, ValueCase{"2E+2", 200},
                    ValueCase{"1_", 1}, ValueCase{"2*1 K", 2000}));

// Arguments and results are kept in range instead of giving infinities: EXP stops at exponents of
// 85 either way, logarithms take at least 1e-15, and a quotient by 0 is 1e12 with the sign of the
// numerator, even for 2/0. INT rounds down while TRUNC rounds toward 0. POW cuts its exponent to a
// whole number, so POW(-8,2.9) is (-8)^2 = 64; PWR raises the magnitude and keeps the sign of the
// base, so PWR(-2,2) is -4. The random functions give their nominal value here, and D and S give 0
// without an earlier point.
INSTANTIATE_TEST_SUITE_P(
    Functions, FormulaValues,
    testing::Values(
        ValueCase{"sin (0)", 0}, ValueCase{"COS(0)", 1}, ValueCase{"ABS(-3)", 3},
        ValueCase{"SQRT(16)", 4}, ValueCase{"SQR(3)", 9}, ValueCase{"EXP(100)", std::exp(85.0)},
        ValueCase{"EXP(-100)", std::exp(-85.0)}, ValueCase{"LOG10(1000)", 3},
        ValueCase{"LN(0)", std::log(1e-15)}, ValueCase{"LN(-3)", std::log(1e-15)},
        ValueCase{"LOG10(-100)", -15}, ValueCase{"INT(-1.5)", -2}, ValueCase{"TRUNC(-1.5)", -1},
        ValueCase{"SGN(0)", 0}, ValueCase{"SGN(-2)", -1}, ValueCase{"SIGN(0)", 1},
        ValueCase{"SIGN(-2)", -1}, ValueCase{"SIGN(3,-2)", -3}, ValueCase{"SIGN(-3,0)", 3},
        ValueCase{"MOD(7.4,2.6)", 1}, ValueCase{"MOD(-7,2)", -1}, ValueCase{"FMOD(9,4)", 1},
        ValueCase{"MOD(5)", 1}, ValueCase{"MOD(-2.5)", -1}, ValueCase{"7.4%2.6", 1},
        ValueCase{"POW(-8,2.9)", 64}, ValueCase{"PWR(-2,2)", -4}, ValueCase{"(-8)^(1/3)", -2},
        ValueCase{"(-2)^3", -8}, ValueCase{"PWR(-8,1/3)", -2}, ValueCase{"2^0.5", M_SQRT2},
        ValueCase{"1/0", 1e12}, ValueCase{"-1/0", -1e12}, ValueCase{"0/0", 1},
        ValueCase{"INT(2/0)", 1e12}, ValueCase{"MIN(2,3)", 2}, ValueCase{"DMIN(3,2)", 2},
        ValueCase{"MAX(2,3)", 3}, ValueCase{"DMAX(3,2)", 3}, ValueCase{"P10(2)", 100},
        ValueCase{"AND(1,2)", 1}, ValueCase{"OR(0,0)", 0}, ValueCase{"NOT(0)", 1},
        ValueCase{"VALIF(1,2,3)", 2}, ValueCase{"EVAL(0,2,3)", 3}, ValueCase{"ACOS(1)", 0},
        ValueCase{"ARCSIN(1)", M_PI / 2}, ValueCase{"ARCTAN(1)", M_PI / 4}, ValueCase{"COSH(0)", 1},
        ValueCase{"SINH(0)", 0}, ValueCase{"TAN(0)", 0}, ValueCase{"TANH(0)", 0},
        ValueCase{"AGAUSS(1, 0.1, 3)", 1}, ValueCase{"GAUSS(2, 0.1, 3, 4)", 2},
        ValueCase{"UNIF(5, 0.1, 2)", 5}, ValueCase{"AUNIF(5, 0.1, 3)", 5},
        ValueCase{"AUNIF(5, 0)", 5}, ValueCase{"UNIF(5, 0)", 5}, ValueCase{"D(3)", 0},
        ValueCase{"S(3)", 0}));

TEST_F(Formulas, LogFollowsTheDialect) {
    struct Case {
        int32_t mFlavor;
        double mValue;
    };
    // The expected value tells the two meanings apart: the natural logarithm of 100 is about 4.6,
    // the decimal one is 2.
    const Case cases[] = {{FLAVOR_ELDO, std::log(100.0)},
                          {FLAVOR_HSPICE, std::log(100.0)},
                          {FLAVOR_PSPICE, 2},
                          {FLAVOR_KORVA, 2}};
    for (const Case &c : cases) {
        gCircuit.mOptions.mFlavor = c.mFlavor;
        EXPECT_DOUBLE_EQ(value("LOG(100)"), c.mValue) << c.mFlavor;
    }
    // With no dialect selected, LOG is decimal and a warning goes to standard output, so the
    // output is captured around the evaluation.
    gCircuit.mOptions.mFlavor = 0;
    CaptureStdout();
    EXPECT_DOUBLE_EQ(value("log(100)"), 2);
    EXPECT_EQ(GetCapturedStdout(),
              "WARNING: Depending on the selected flavor 'LOG(VAL)' can be the decimal logarithm "
              "of 'VAL', or the neperian logarithm of 'VAL'.\n"
              "    By default 'LOG(VAL)' is the decimal logarithm of 'VAL'.\n");
}

TEST_F(Formulas, NegativeLogarithmsInTheHspiceDialect) {
    // In this dialect a negative argument gives minus the logarithm of its magnitude: LOG10(-100)
    // is -log10(100) = -2, where the default gives -15. Zero still takes the 1e-15 limit.
    gCircuit.mOptions.mFlavor = FLAVOR_HSPICE;
    EXPECT_DOUBLE_EQ(value("LOG10(-100)"), -2);
    EXPECT_DOUBLE_EQ(value("LN(-1)"), 0);
    EXPECT_DOUBLE_EQ(value("LN(0)"), std::log(1e-15));
}

TEST_F(Formulas, ParseErrors) {
    // A number with an exponent takes a unit letter but no scale factor, and a scale factor takes
    // one unit letter, not a word such as OHM. After a blank a scale factor is accepted but a unit
    // is not, so 1 A fails where 1A is valid.
    expectParseError("1e3K", "unable to parse formula '1e3K' (syntax error)");
    expectParseError("4.7KOHM", "unable to parse formula '4.7KOHM' (syntax error)");
    expectParseError("1 GAIN", "unable to parse formula '1 GAIN' (syntax error)");
    expectParseError("1 A", "unable to parse formula '1 A' (syntax error)");
    expectParseError("1 +", "unable to parse formula '1 +' (syntax error)");
    expectParseError("", "unable to parse formula '' (syntax error)");
    expectParseError("1 ? 2", "unable to parse formula '1 ? 2' (syntax error)");
    expectParseError("IF(1) THEN(2)", "unable to parse formula 'IF(1) THEN(2)' (syntax error)");
    // A name is looked up as soon as it is read, before what follows it.
    expectParseError("SIN\n(0)", "unknown parameter or signal 'SIN' in formula 'SIN\n(0)'");
    // The argument count is checked during the parse, with the function named as it was written in
    // the text.
    expectParseError("SQRT(1,2)", "unexpected or invalid number of arguments for function "
                                  "'SQRT' in formula 'SQRT(1,2)'");
    expectParseError("TIME(1)", "unexpected or invalid number of arguments for function 'TIME' "
                                "in formula 'TIME(1)'");
    expectParseError("SIN(1,2,3,4,5)", "unexpected or invalid number of arguments for function "
                                       "'SIN' in formula 'SIN(1,2,3,4,5)'");
    // An argument that does not parse is reported as a wrong argument list of the enclosing
    // function, not as a syntax error.
    expectParseError("Sin(1+)", "unexpected or invalid number of arguments for function 'Sin' "
                                "in formula 'Sin(1+)'");
    // Both calls have a wrong count here, and the inner one is reported because its arguments are
    // read first.
    expectParseError("SIN(COS(1,2),3)", "unexpected or invalid number of arguments for function "
                                        "'COS' in formula 'SIN(COS(1,2),3)'");
    expectParseError("FOO(1)", "unknown function 'FOO' in formula 'FOO(1)'");
    // The unknown name is reported even though five arguments would be too many for a known
    // function such as SIN.
    expectParseError("FOO(1,2,3,4,5)", "unknown function 'FOO' in formula 'FOO(1,2,3,4,5)'");
    expectParseError("I(a,b)", "unexpected or invalid number of arguments for function 'I' in "
                               "formula 'I(a,b)'");
    // V takes names of nodes, not an expression, so a sum inside it counts as a wrong argument.
    expectParseError("V(a+b)", "unexpected or invalid number of arguments for function 'V' in "
                               "formula 'V(a+b)'");
    // Messages about an unexpected character end with a line break, unlike the other parse errors,
    // and the exact comparison depends on it.
    expectParseError("1+2#3", "unexpected character '#' found in formula '1+2#3'\n");
    expectParseError("SIN(1#)", "unexpected character '#' found in formula 'SIN(1#)'\n");
    expectParseError("'1'", "unexpected character ''' found in formula ''1''\n");
    expectParseError("1 & 2", "unexpected character '&' found in formula '1 & 2'\n");
    expectParseError("1 = 1", "unexpected character '=' found in formula '1 = 1'\n");
    expectParseError("NOPE", "unknown parameter or signal 'NOPE' in formula 'NOPE'");
    // TIME is a function and needs its parentheses; on its own it is looked up like an ordinary
    // name.
    expectParseError("TIME", "unknown parameter or signal 'TIME' in formula 'TIME'");
    expectParseError("2*nope", "unknown parameter or signal 'nope' in formula '2*nope'");
    // Signals are reported in upper case whatever the text used, while plain names such as nope
    // above keep their spelling.
    expectParseError("V(nope)", "unknown voltage 'V(NOPE)' in formula 'V(nope)'");
    expectParseError("I(R9)", "unknown current 'I(R9)' in formula 'I(R9)'");
    expectParseError("IC(Q1)", "unknown current 'IC(Q1)' in formula 'IC(Q1)'");
    expectParseError("in(M1.VTH)", "unknown internal variable 'IN(M1.VTH)' in formula "
                                   "'in(M1.VTH)'");
    // With A present, NOPE is the missing node, yet the message names the whole difference.
    addNode("A");
    expectParseError("V(a,nope)", "unknown voltage difference 'V(A,NOPE)' in formula "
                                  "'V(a,nope)'");
    EXPECT_EQ(formula_Parse(0, nullptr, nullptr, nullptr, mError, sizeof mError), nullptr);
}

// The parser stack grows up to 10000 entries; each open bracket takes one.
TEST_F(Formulas, DeepNestingOverflowsTheParserStack) {
    // One bracket more than the stack can hold.
    const size_t depth = 10001;
    std::string text = std::string(depth, '(') + "1" + std::string(depth, ')');
    // The message repeats the whole text of 20003 characters, far more than mError holds, so this
    // test brings its own buffer.
    std::vector<char> error(2 * text.size() + 100);
    EXPECT_EQ(formula_Parse(0, nullptr, text.c_str(), nullptr, error.data(),
                            static_cast<int32_t>(error.size())),
              nullptr);
    EXPECT_EQ(std::string(error.data()),
              "unable to parse formula '" + text + "' (parser stack overflow)");

    // Half the limit in depth must still parse, which shows that the stack really grows and that
    // the failure above comes from the depth alone.
    text = std::string(5000, '(') + "1" + std::string(5000, ')');
    FormulaPtr formula(formula_Parse(0, nullptr, text.c_str(), nullptr, mError, sizeof mError));
    EXPECT_NE(formula, nullptr);
}

TEST_F(Formulas, ParsingWithoutABufferStillFails) {
    EXPECT_EQ(formula_Parse(0, nullptr, "1+", nullptr, nullptr, 0), nullptr);
    // Room for 11 characters and the terminator: the message is cut to fit and still ends
    // properly.
    char small[12];
    EXPECT_EQ(formula_Parse(0, nullptr, "FOO(1)", nullptr, small, sizeof small), nullptr);
    EXPECT_STREQ(small, "unknown fun");
}

TEST_F(Formulas, EvaluationErrors) {
    struct Case {
        const char *mText;
        int32_t mAnalysis;
        const char *mMessage;
    };
    // The analysis is given at evaluation, so all of these texts parse. SQRT(-1) supplies a
    // complex value without bindings, even when the analysis is 0. MOD and % bring their divisor
    // to a whole number first, so 0.4 counts as 0. In the last row the condition 1 selects FREQ(),
    // so the failing INT in the other branch is not reached.
    const Case cases[] = {
        {"2*TIME()", ANALYSIS_AC, "TIME/X can not be evaluated in small-signal analysis"},
        {"X()", ANALYSIS_AC, "TIME/X can not be evaluated in small-signal analysis"},
        {"FREQ()", ANALYSIS_TRAN, "FREQ can only be evaluated in small-signal analysis"},
        {"MOD(1,0.4)", 0, "FMOD/MOD can not be evaluated when divisor is 0"},
        {"1%0.4", 0, "% can not be evaluated when divisor is 0"},
        {"7%3", ANALYSIS_AC, "% can not be evaluated in small-signal analysis"},
        {"1>0", ANALYSIS_AC, "comparison (>) can not be evaluated in small-signal analysis"},
        {"1>=0", ANALYSIS_AC, "comparison (>=) can not be evaluated in small-signal analysis"},
        {"1<0", ANALYSIS_AC, "comparison (<) can not be evaluated in small-signal analysis"},
        {"1<=0", ANALYSIS_AC, "comparison (<=) can not be evaluated in small-signal analysis"},
        {"DB(1)", ANALYSIS_TRAN, "DB/MAGDB can only be evaluated in small-signal analysis"},
        {"M(1)", ANALYSIS_DC, "M/MAG/MAGNITUDE can only be evaluated in small-signal analysis"},
        {"IMAG(1)", 0, "IM/IMG/IMAG can only be evaluated in small-signal analysis"},
        {"REAL(1)", 0, "REAL can only be evaluated in small-signal analysis"},
        {"CONJ(1)", 0, "CONJ can only be evaluated in small-signal analysis"},
        {"PHASE(1)", 0, "P/PHASE/G/GROUPDELAY can only be evaluated in small-signal analysis"},
        {"INT(SQRT(-1))", 0, "INT can not be evaluated with a complex argument"},
        {"1+NOT(SQRT(-1))", 0, "NOT can not be evaluated with a complex argument"},
        {"ACOS(SQRT(-1))", 0, "ACOS can not be evaluated with a complex argument"},
        {"ASIN(SQRT(-1))", 0, "ASIN can not be evaluated with a complex argument"},
        {"ATAN(SQRT(-1))", 0, "ATAN can not be evaluated with a complex argument"},
        {"MOD(SQRT(-1))", 0, "FMOD/MOD can not be evaluated with a complex argument"},
        {"P10(SQRT(-1))", 0, "P10 can not be evaluated with a complex argument"},
        {"SGN(SQRT(-1))", 0, "SGN can not be evaluated with a complex argument"},
        {"SIGN(SQRT(-1))", 0, "SIGN can not be evaluated with a complex argument"},
        {"TRUNC(SQRT(-1))", 0, "TRUNC can not be evaluated with a complex argument"},
        {"SQRT(-1)^2", 0, "**/PWR can not be evaluated with a complex argument"},
        {"PWR(SQRT(-1),2)", 0, "**/PWR can not be evaluated with a complex argument"},
        // The first failure is the one reported.
        {"INT(SQRT(-1))+FREQ()", ANALYSIS_TRAN, "INT can not be evaluated with a complex argument"},
        {"1 ? FREQ() : INT(SQRT(-1))", 0, "FREQ can only be evaluated in small-signal analysis"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(evaluationError(c.mText, c.mAnalysis), c.mMessage) << c.mText;
}

TEST_F(Formulas, IndependentVariables) {
    // TIME() and X() give the x value passed to the evaluation outside small-signal analysis, and
    // FREQ() gives it inside.
    EXPECT_DOUBLE_EQ(value("2*TIME()", ANALYSIS_TRAN, 1e-3), 2e-3);
    EXPECT_DOUBLE_EQ(value("X()", ANALYSIS_DC, 2.5), 2.5);
    EXPECT_DOUBLE_EQ(value("FREQ()", ANALYSIS_AC, 1e3), 1e3);
    // Only the branch taken is evaluated.
    EXPECT_DOUBLE_EQ(value("0 ? FREQ() : 4", ANALYSIS_TRAN), 4);
}

// Complex values come in through bindings and are compared with the standard library.
TEST_F(Formulas, ComplexFunctions) {
    const std::complex<double> z(0.3, 0.7);
    const std::complex<double> w(-1.5, 2);
    // The real and imaginary parts are given separately, and the entry with the null name ends the
    // list.
    FormulaBinding bindings[] = {{"Z", z.real(), z.imag()},
                                 {"W", w.real(), w.imag()},
                                 {"BIG", 0.3, 2.0},
                                 {"ZERO", 0, 0},
                                 {nullptr, 0, 0}};
    const double degrees = 180 / M_PI;
    struct Case {
        const char *mText;
        std::complex<double> mValue;
    };
    // The logarithms do not follow std::log: their imaginary part is the phase in degrees. W has
    // magnitude 2.5 and a phase of about 126.87 degrees, so LN(W) is about 0.916 + 126.87i.
    // Division by zero limits each part by its own sign, turning (-1.5, 2) into (-1e12, 1e12). DB
    // of zero stops at -300 instead of minus infinity. W differs from CONJ(W) only in the
    // imaginary part, so != has to compare both parts.
    const Case cases[] = {
        {"Z+W", z + w},
        {"Z-W", z - w},
        {"Z*W", z * w},
        {"Z/W", z / w},
        {"W/ZERO", {-1e12, 1e12}},
        {"-Z", -z},
        {"+W", w},
        {"SIN(Z)", std::sin(z)},
        {"COS(Z)", std::cos(z)},
        {"SINH(Z)", std::sinh(z)},
        {"COSH(Z)", std::cosh(z)},
        {"TAN(Z)", std::tan(z)},
        {"TAN(BIG)", std::tan(std::complex<double>(0.3, 2.0))},
        {"TANH(W)", std::tanh(w)},
        {"EXP(W)", std::exp(w)},
        {"SQRT(W)", std::sqrt(w)},
        {"SQRT(-4)", {0, 2}},
        {"SQR(W)", w * w},
        {"LN(W)", {std::log(std::abs(w)), std::arg(w) * degrees}},
        {"LOG10(Z)", {std::log10(std::abs(z)), std::arg(z) * degrees}},
        {"CONJ(W)", std::conj(w)},
        {"ABS(W)", std::abs(w)},
        {"MAG(W)", std::abs(w)},
        {"M(Z)", std::abs(z)},
        {"REAL(W)", w.real()},
        {"IMG(W)", w.imag()},
        {"DB(W)", 10 * std::log10(std::norm(w))},
        {"DB(ZERO)", -300},
        {"PHASE(W)", std::arg(w) * degrees},
        {"W==W", 1},
        {"W!=CONJ(W)", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mText);
        FormulaPtr formula = parse(c.mText, 0, bindings);
        ASSERT_NE(formula, nullptr) << mError;
        // The fixture's evaluate is used because formula_Evaluate returns a single double and
        // would drop the imaginary part.
        std::complex<double> result =
            evaluate(formula.get(), ANALYSIS_AC, 1, mError, sizeof mError);
        // The tolerance grows with the expected value, and the added 1 keeps it above zero where 0
        // is expected. At 1e12 it allows a difference of about 1.
        EXPECT_NEAR(result.real(), c.mValue.real(), 1e-12 * (1 + std::abs(c.mValue.real())));
        EXPECT_NEAR(result.imag(), c.mValue.imag(), 1e-12 * (1 + std::abs(c.mValue.imag())));
    }
}

TEST_F(Formulas, ComplexFormulasAreRefusedForSmallSignal) {
    addNode("A");
    // One complex operand is enough to make the whole formula complex, also through SIN, D or a
    // branch of the conditional. The bare name A is the node voltage, so it is refused as well.
    const char *refused[] = {"V(A)", "2*V(A)+1", "SIN(V(A))", "D(V(A))", "1 ? V(A) : 0", "A"};
    for (const char *text : refused) {
        EXPECT_EQ(parse(text, ANALYSIS_AC), nullptr);
        EXPECT_EQ(std::string(mError), std::string("evaluation of formula '") + text +
                                           "' returns complex values (formulas must return "
                                           "real values)");
    }
    // DB and PHASE, for instance, turn a complex voltage into a real value, so the parse lets them
    // pass.
    const char *accepted[] = {"DB(V(A))", "PHASE(V(A))", "V(A)>1", "SQR(V(A))", "LN(V(A))"};
    for (const char *text : accepted)
        EXPECT_NE(parse(text, ANALYSIS_AC), nullptr) << text << ": " << mError;
    // The refusal depends on the analysis given to the parse: the same text is accepted for a
    // transient analysis.
    EXPECT_NE(parse("V(A)", ANALYSIS_TRAN), nullptr);
}

TEST_F(Formulas, DerivativeAndIntegralKeepHistory) {
    FormulaPtr derivative = parse("D(TIME())");
    FormulaPtr integral = parse("S(1)+0*TIME()");
    ASSERT_NE(derivative, nullptr);
    ASSERT_NE(integral, nullptr);
    formula_AssignParameters(derivative.get());
    formula_AssignParameters(integral.get());
    // The steps of 1, 2 and 4 ms are uneven, so a wrong step length would show in the results. At
    // 3 ms, for example, the integral of 1 is 1e-3 + 1 * (3e-3 - 1e-3) = 3e-3. The first point has
    // nothing before it, so both functions give 0 there.
    const double times[] = {0, 1e-3, 3e-3, 7e-3};
    const double derivatives[] = {0, 1, 1, 1};
    const double integrals[] = {0, 1e-3, 3e-3, 7e-3};
    for (int i = 0; i < 4; i++) {
        double d = NAN;
        double s = NAN;
        // A repeated evaluation at the same point leaves the history as it is.
        for (int repeat = 0; repeat < 2; repeat++) {
            ASSERT_EQ(formula_Evaluate(derivative.get(), ANALYSIS_TRAN, times[i], &d, mError,
                                       sizeof mError),
                      1);
            ASSERT_EQ(formula_Evaluate(integral.get(), ANALYSIS_TRAN, times[i], &s, mError,
                                       sizeof mError),
                      1);
        }
        EXPECT_DOUBLE_EQ(d, derivatives[i]) << i;
        EXPECT_DOUBLE_EQ(s, integrals[i]) << i;
        // Makes the point just evaluated the earlier point for the next one. It comes after both
        // repeats, which therefore start from the same history.
        formula_ShiftParameters(derivative.get());
        formula_ShiftParameters(integral.get());
    }
    // Assigning the parameters again drops the history, so the derivative at 1 is 0 as at a first
    // point.
    formula_AssignParameters(derivative.get());
    double d = NAN;
    formula_Evaluate(derivative.get(), ANALYSIS_TRAN, 1, &d, mError, sizeof mError);
    EXPECT_EQ(d, 0);
}

// The phase runs on past 180 degrees: a value turning from the second quadrant into the third
// gives 190 degrees, not -170, and turning back undoes it.
TEST_F(Formulas, PhaseUnwraps) {
    FormulaBinding bindings[] = {{"V(OUT)", 0, 0}, {nullptr, 0, 0}};
    FormulaPtr phase = parse("P(V(out))", ANALYSIS_AC, bindings);
    ASSERT_NE(phase, nullptr) << mError;
    formula_AssignParameters(phase.get());
    // The angles rise through 180 and 360 degrees, come back and fall through -180. No step is
    // larger than 110 degrees, so the direction of each turn stays clear.
    const double angles[] = {150, 170, 190, 250, 300,  370,  300,
                             190, 170, 100, 10,  -100, -170, -190};
    double frequency = 1;
    for (double angle : angles) {
        // The parsed formula reads these values through the bindings, so writing them here moves
        // the signal without a new parse. The radius of 2 must not affect the phase.
        bindings[0].mReal = 2 * std::cos(angle * M_PI / 180);
        bindings[0].mImag = 2 * std::sin(angle * M_PI / 180);
        double p = NAN;
        ASSERT_EQ(
            formula_Evaluate(phase.get(), ANALYSIS_AC, frequency++, &p, mError, sizeof mError), 1);
        EXPECT_NEAR(p, angle, 1e-9);
        // The next phase is continued from the one kept here. After 170, the sample at 190 degrees
        // has a principal angle of -170, and adding a whole turn gives 190.
        formula_ShiftParameters(phase.get());
    }
}

TEST_F(Formulas, GroupDelayOfAFallingPhase) {
    FormulaBinding bindings[] = {{"V(OUT)", 0, 0}, {nullptr, 0, 0}};
    // The delay is a real value, so this parse for small-signal analysis is accepted although
    // V(OUT) is complex.
    FormulaPtr delay = parse("GROUPDELAY(V(OUT))", ANALYSIS_AC, bindings);
    ASSERT_NE(delay, nullptr) << mError;
    formula_AssignParameters(delay.get());
    // 36 degrees less per hertz, through the negative real axis and a whole turn.
    for (int f = 0; f <= 12; f++) {
        // After 12 steps the angle has fallen by 12 * 36 = 432 degrees. From f = 5 to 6 it goes
        // from -180 to -216, whose principal angle is 144; a plain difference of principal angles
        // would look like a large rise there.
        bindings[0].mReal = std::cos(-36.0 * f * M_PI / 180);
        bindings[0].mImag = std::sin(-36.0 * f * M_PI / 180);
        double g = NAN;
        ASSERT_EQ(formula_Evaluate(delay.get(), ANALYSIS_AC, f, &g, mError, sizeof mError), 1);
        // The delay is the fall in phase per hertz as a part of a whole turn: 36 / 360 = 0.1
        // seconds. At f = 0 there is no earlier point, so it is 0.
        EXPECT_NEAR(g, f == 0 ? 0 : 0.1, 1e-12) << f;
        // Without this shift the next evaluation would have no earlier phase and frequency to take
        // the difference from.
        formula_ShiftParameters(delay.get());
    }
}

} // namespace
