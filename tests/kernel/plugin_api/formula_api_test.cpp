// The formula and random functions as a device-model plug-in calls them, through libkorva.so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "korva_api.h"

namespace {

// Returns the formula to the library that made it, also when a failed assertion leaves the test
// early.
struct FormulaDeleter {
    void operator()(Formula *inFormula) const { KORVA_FormulaDelete(inFormula); }
};
using FormulaPtr = std::unique_ptr<Formula, FormulaDeleter>;

TEST(FormulaApi, ParseOnceEvaluateOften) {
    // The buffer starts with text in it, so the empty string after parsing shows that success
    // clears it.
    char error[1024] = "stale";
    FormulaPtr formula(KORVA_FormulaParseString(nullptr, "2*TIME()", error, sizeof error));
    ASSERT_NE(formula, nullptr) << error;
    EXPECT_STREQ(error, "");

    int32_t *indexes = nullptr;
    int16_t count = -1;
    EXPECT_EQ(KORVA_FormulaGetIndexes(formula.get(), &indexes, &count), 1);
    EXPECT_EQ(count, 0);
    // The caller frees the index array; free also accepts null, should a formula without indexes
    // give none.
    free(indexes);

    // Parameters are assigned before the formula is evaluated and shifted after it.
    KORVA_FormulaAssignParameters(formula.get());
    double value = 0;
    EXPECT_EQ(
        KORVA_FormulaEvaluate(formula.get(), ANALYSIS_TRAN, 1e-3, &value, error, sizeof error), 1);
    EXPECT_DOUBLE_EQ(value, 2e-3);
    KORVA_FormulaShiftParameters(formula.get());
    // TIME has no meaning in AC analysis, so the call fails and sets the value to 0; the 2e-3 from
    // before must not remain.
    EXPECT_EQ(KORVA_FormulaEvaluate(formula.get(), ANALYSIS_AC, 1e3, &value, error, sizeof error),
              0);
    EXPECT_STREQ(error, "TIME/X can not be evaluated in small-signal analysis");
    EXPECT_EQ(value, 0);
}

TEST(FormulaApi, FailuresComeBackInTheBuffer) {
    char error[1024] = "";
    EXPECT_EQ(KORVA_FormulaParseString(nullptr, "SQRT(1,2)", error, sizeof error), nullptr);
    EXPECT_STREQ(error, "unexpected or invalid number of arguments for function 'SQRT' in "
                        "formula 'SQRT(1,2)'");
    EXPECT_EQ(KORVA_FormulaParseString("X1", "-2^2+x", error, sizeof error), nullptr);
    EXPECT_STREQ(error, "unknown parameter or signal 'x' in formula '-2^2+x'");
    double value = 1;
    // A null formula fails without a message, and the text left by the previous failure is
    // cleared.
    EXPECT_EQ(KORVA_FormulaEvaluate(nullptr, ANALYSIS_TRAN, 0, &value, error, sizeof error), 0);
    EXPECT_STREQ(error, "");
}

TEST(FormulaApi, NullHandlesAreIgnored) {
    // The pointer starts as a non-null value and the count as 4, so the checks prove that the call
    // resets both even when it fails.
    int32_t *indexes = reinterpret_cast<int32_t *>(&indexes);
    int16_t count = 4;
    EXPECT_EQ(KORVA_FormulaGetIndexes(nullptr, &indexes, &count), 0);
    EXPECT_EQ(indexes, nullptr);
    EXPECT_EQ(count, 0);
    KORVA_FormulaAssignParameters(nullptr);
    KORVA_FormulaShiftParameters(nullptr);
    KORVA_FormulaDelete(nullptr);
}

TEST(RandomApi, DrawsAndDerivedValues) {
    EXPECT_EQ(KORVA_GetRandomMax(), 32767);
    for (int i = 0; i < 1000; i++) {
        int32_t draw = KORVA_Random();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
        // A relative spread of 0.1 around 100 allows 90 to 110. The Gaussian call below has an
        // absolute spread of 1 around 5, so its draws must lie within 4 to 6.
        double relative = KORVA_UniformRel(100, 0.1, 2);
        ASSERT_GE(relative, 90);
        ASSERT_LE(relative, 110);
        double gaussian = KORVA_GaussianAbs(5, 1, 3, 1);
        ASSERT_GE(gaussian, 4);
        ASSERT_LE(gaussian, 6);
    }
}

} // namespace
