/*
 * Covers the conversion between number texts and doubles: reading values with scale suffixes,
 * falling back to formulas over circuit parameters, rounding to integers and writing engineering
 * notation. The readers return 1 or 0 and hand the value back through a pointer, with an optional
 * buffer for the error message. They do not agree on every suffix or blank, so each has its own
 * table of cases. Tests that need parameters or the circuit's word table run on the loaded circuit
 * fixture, the others without any circuit. The last test repeats some conversions under a locale
 * with a decimal comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "kernel/core/number.h"
#include "kernel/core/params.h"
#include "loaded_circuit.h"
#include "support/scratch.h"

namespace {

// Shared by the tests of the value reader, the engineering notation reader and the parameter text
// parser.
struct NumberValueCase {
    const char *mText;
    double mValue;
};

// M is milli in either case and MEG is 1e6, so "10M" gives 0.01. DB converts an amplitude ratio:
// "20DB" is 10^(20/20) = 10. A lone A is a unit with factor 1, while AF scales by 1e-18. MIL is
// 2.54e-5, so "25MIL" gives 6.35e-4. Text after a recognised suffix may be ignored, as in "1k5",
// which reads as 1000.
TEST(ExtractValue, NumbersWithScaleSuffixes) {
    const NumberValueCase cases[] = {
        {"10MEG", 1e7},     {"10meg", 1e7},    {"10M", 0.01}, {"10MEGOHM", 1e7}, {"2X", 2e6},
        {"25MIL", 6.35e-4}, {"20DB", 10},      {"20db", 10},  {"1A", 1},         {"1AF", 1e-18},
        {"5%", 0.05},       {"4.7KOHM", 4700}, {"1k5", 1000}, {"3F", 3e-15},     {"2p", 2e-12},
        {"7N", 7e-9},       {"3.3u", 3.3e-6},  {"1G", 1e9},   {"2T", 2e12},      {"1Y", 2.54e-5},
        {"4Z", 4e-18},      {"10HZ", 10},      {"10Hz", 10},  {"1V", 1},         {"1_", 1},
        {"1e3", 1000},      {"-5", -5},        {"+2.5", 2.5}, {"  42", 42},      {".5", 0.5},
        {"1.", 1},          {"1.5E-3K", 1.5},  {"2K ", 2000}, {"0x10", 0},
    };
    for (const NumberValueCase &c : cases) {
        // A value that no case expects, so a call that reports success without writing the result
        // is noticed.
        double value = -99;
        char error[256] = "untouched";
        EXPECT_EQ(KORVA_ExtractValue(nullptr, c.mText, &value, error, sizeof error), 1)
            << c.mText << ": " << error;
        EXPECT_DOUBLE_EQ(value, c.mValue) << c.mText;
    }
}

// A trailing blank after the suffix is accepted in the test above, but a blank directly after the
// number is refused here. The parameter text parser does accept "1 K".
TEST(ExtractValue, RefusedTextsSayWhy) {
    const struct {
        const char *mText;
        const char *mError;
    } cases[] = {
        {"3Q", "invalid postfix in numeric value \"3Q\" (valid postfixes are: F,N,U,M,K,MEG,T)"},
        // The blank is the suffix.
        {"1 K", "invalid postfix in numeric value \"1 K\" (valid postfixes are: F,N,U,M,K,MEG,T)"},
        {"20DBV",
         "invalid postfix in numeric value \"20DBV\" (valid postfixes are: F,N,U,M,K,MEG,T)"},
        {"'2*3", "numeric value expected in string \"'2*3\""},
        {"'", "numeric value expected in string \"'\""},
        // Words are neither infinity nor NaN: they are formulas naming an unknown parameter.
        {"INFO", "unknown parameter or signal 'INFO' in formula 'INFO'"},
        {"inf", "unknown parameter or signal 'inf' in formula 'inf'"},
        {"NaN", "unknown parameter or signal 'NaN' in formula 'NaN'"},
    };
    for (const auto &c : cases) {
        double value = -99;
        char error[256] = "";
        EXPECT_EQ(KORVA_ExtractValue(nullptr, c.mText, &value, error, sizeof error), 0) << c.mText;
        EXPECT_STREQ(error, c.mError);
        // A refused text leaves the caller's value alone, so a default set beforehand survives.
        EXPECT_EQ(value, -99) << c.mText;
    }
}

using ExtractValueInCircuit = LoadedCircuit;

// W is 3 at the top level and 5 inside X1, so the scope argument decides which one a formula sees:
// 'W+1' in X1 gives 5 + 1 = 6. Expressions such as W/2 are evaluated with or without ticks.
TEST_F(ExtractValueInCircuit, ParametersAndFormulas) {
    param_Create(&gCircuit.mParams, nullptr, "W", 3, "3", 1);
    param_Create(&gCircuit.mParams, "X1", "W", 5, "5", 1);
    const struct {
        const char *mScope;
        const char *mText;
        double mValue;
    } cases[] = {{nullptr, "'W*2'", 6}, {nullptr, "W/2", 1.5}, {nullptr, "2*3", 6},
                 {nullptr, "W", 3},     {"X1", "W", 5},        {"X1", "'W+1'", 6}};
    for (const auto &c : cases) {
        double value = -99;
        char error[256] = "";
        EXPECT_EQ(KORVA_ExtractValue(c.mScope, c.mText, &value, error, sizeof error), 1)
            << c.mText << ": " << error;
        EXPECT_DOUBLE_EQ(value, c.mValue) << c.mText;
    }

    T_ParamValue parsed{};
    char error[256] = "";
    ASSERT_EQ(paramvalue_ParseText(nullptr, &parsed, "W", error, sizeof error), 1);
    // A text that is just a parameter name gets kind 4, a ticked formula kind 7, and a plain
    // number kind 1 in the number test further down.
    EXPECT_EQ(parsed.mKind, 4u);
    EXPECT_EQ(parsed.mValue, 3);
    ASSERT_EQ(paramvalue_ParseText(nullptr, &parsed, "'W*4'", error, sizeof error), 1);
    EXPECT_EQ(parsed.mKind, 7u);
    // The ticks delimit the formula and are not part of the stored text.
    EXPECT_STREQ(parsed.mText, "W*4");
    EXPECT_EQ(parsed.mValue, 12);
}

TEST(ExtractValue, EmptyStringAndErrorBuffers) {
    double value = 0;
    char error[64];
    EXPECT_EQ(KORVA_ExtractValue(nullptr, nullptr, &value, error, sizeof error), 0);
    EXPECT_STREQ(error, "numeric value expected in empty string ");
    // Callers that do not want the message may pass a null buffer of size 0.
    EXPECT_EQ(KORVA_ExtractValue(nullptr, "3Q", &value, nullptr, 0), 0);
    // A small buffer gets the start of the message.
    char small[8];
    EXPECT_EQ(KORVA_ExtractValue(nullptr, "3Q", &value, small, sizeof small), 0);
    // Eight bytes hold the seven letters of "invalid" and the terminating null, so truncation
    // still leaves a proper string.
    EXPECT_STREQ(small, "invalid");
}

// Scaling comes before rounding, so "1.5K" is 1500 and not 2000. Results outside 32 bits are
// clamped: 3e9 becomes INT32_MAX instead of wrapping to a negative number.
TEST(ExtractIntegerValue, RoundsHalfAwayFromZero) {
    const struct {
        const char *mText;
        int32_t mValue;
    } cases[] = {{"2.5", 3},     {"-2.5", -3}, {"0.4", 0},         {"-0.4", 0},
                 {"1.5K", 1500}, {"0.5", 1},   {"3e9", INT32_MAX}, {"-3e9", INT32_MIN}};
    for (const auto &c : cases) {
        int32_t value = 7;
        EXPECT_EQ(KORVA_ExtractIntegerValue(nullptr, c.mText, &value, nullptr, 0), 1);
        EXPECT_EQ(value, c.mValue) << c.mText;
    }
    int32_t value = 7;
    EXPECT_EQ(KORVA_ExtractIntegerValue(nullptr, "3Q", &value, nullptr, 0), 0);
    EXPECT_EQ(value, 7);
}

TEST(RoundToLong, HalfAwayFromZeroWithinRange) {
    EXPECT_EQ(math_RoundToLong(2.5), 3);
    EXPECT_EQ(math_RoundToLong(-2.5), -3);
    EXPECT_EQ(math_RoundToLong(2.49), 2);
    EXPECT_EQ(math_RoundToLong(-0.5), -1);
    EXPECT_EQ(math_RoundToLong(0.0), 0);
    EXPECT_EQ(math_RoundToLong(4e9), 4000000000);
    EXPECT_EQ(math_RoundToLong(1e30), INT64_MAX);
    EXPECT_EQ(math_RoundToLong(-1e30), INT64_MIN);
    EXPECT_EQ(math_RoundToLong(NAN), 0);
}

// Works on a single letter and so cannot tell MEG from M, which is milli here. Since no real
// factor is negative, -1 marks a character that is no scale letter, including the blank and the
// terminating null.
TEST(ConvertUnit, ScaleLetters) {
    const struct {
        char mLetter;
        double mFactor;
    } cases[] = {{'%', 0.01},    {'a', 1},     {'S', 1},    {'v', 1},    {'W', 1},
                 {'_', 1},       {'f', 1e-15}, {'G', 1e9},  {'k', 1e3},  {'M', 1e-3},
                 {'N', 1e-9},    {'p', 1e-12}, {'T', 1e12}, {'u', 1e-6}, {'X', 1e6},
                 {'y', 2.54e-5}, {'Z', 1e-18}, {'Q', -1},   {' ', -1},   {'\0', -1}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(KORVA_ConvertUnit(c.mLetter), c.mFactor) << c.mLetter;
}

// The digit count applies after the decimal point, and trailing zeros are dropped when a scale
// letter is used: 4700 with 3 digits is 4.700K, written "4.7K". Rounding can carry into the next
// scale, so 999.9999 becomes "1K" and not "1000". Values below 1e-18, or from 1e14 up, switch to
// exponent form and keep their zeros. A count of -1 gives three decimals here.
TEST(ConvertE3toK, EngineeringNotation) {
    const struct {
        double mValue;
        int16_t mDigits;
        const char *mText;
    } cases[] = {
        {4700, 3, "4.7K"},
        {0.00022, 3, "220u"},
        {15, 3, "15"},
        {0, 3, "0"},
        {1.5e-13, 3, "150f"},
        {2e6, 3, "2MEG"},
        {-4700, 3, "-4.7K"},
        {1e-18, 3, "1a"},
        {1e13, 3, "10T"},
        {999.9999, 3, "1K"},
        {4.7e-19, 3, "4.700E-19"},
        {1e15, 3, "1.000E+15"},
        {1e14, 3, "1.000E+14"},
        {4700, 0, "5K"},
        {1234.5678, 6, "1.234568K"},
        {1234.5678, -1, "1.235K"},
        {INFINITY, 3, "INF"},
    };
    for (const auto &c : cases) {
        char text[64];
        EXPECT_STREQ(KORVA_ConvertE3toK(c.mValue, text, c.mDigits), c.mText) << c.mValue;
    }
}

// Unlike the value reader above, this one takes a lone A as 1e-18, matching the "1a" that the
// writer produces, and allows a blank before the scale word.
TEST(ConvertKtoE3, NumberAndScaleWord) {
    const NumberValueCase cases[] = {{"2MEG", 2e6}, {"2M", 0.002},  {"3A", 3e-18},
                                     {"7OHM", 7},   {"5 k", 5e3},   {"1.5e3", 1500},
                                     {"4f", 4e-15}, {"2 meg", 2e6}, {"8", 8}};
    for (const NumberValueCase &c : cases) {
        double value = 0;
        EXPECT_EQ(KORVA_ConvertKtoE3(c.mText, &value), 1) << c.mText;
        EXPECT_DOUBLE_EQ(value, c.mValue) << c.mText;
    }
    double value = 5;
    EXPECT_EQ(KORVA_ConvertKtoE3("K5", &value), 0);
    EXPECT_EQ(KORVA_ConvertKtoE3("inf", &value), 0);
    EXPECT_EQ(value, 5);
    // A null result pointer is allowed, which turns the call into a pure check of the text.
    EXPECT_EQ(KORVA_ConvertKtoE3("3K", nullptr), 1);
}

// Number texts are interned in the word table of the circuit.
using ParamText = LoadedCircuit;

TEST_F(ParamText, NumbersWithOneWord) {
    const NumberValueCase cases[] = {{"1 K", 1000},    {"10 MEGOHM", 1e7}, {"20DB", 10},
                                     {"2.2u", 2.2e-6}, {"5", 5},           {"1 AF", 1e-18}};
    for (const NumberValueCase &c : cases) {
        // The preset "name" must be gone after the parse: the name ends up null and the text is
        // the number as written.
        T_ParamValue value = {0, "name", nullptr, 0};
        char error[64] = "";
        EXPECT_EQ(paramvalue_ParseText(nullptr, &value, c.mText, error, sizeof error), 1)
            << c.mText;
        EXPECT_EQ(value.mKind, 1u);
        EXPECT_EQ(value.mName, nullptr);
        EXPECT_STRCASEEQ(value.mText, c.mText); // interned upper-cased
        EXPECT_DOUBLE_EQ(value.mValue, c.mValue) << c.mText;
    }
}

TEST_F(ParamText, FormulaWithoutClosingTick) {
    T_ParamValue value = {};
    char error[64] = "";
    EXPECT_EQ(paramvalue_ParseText(nullptr, &value, "'W*2", error, sizeof error), 0);
    // The same mistake gets a more specific message here than from the value reader, which only
    // says that a numeric value was expected.
    EXPECT_STREQ(error, "missing closing tick in formula 'W*2");
}

// A host that sets a locale with a decimal comma changes neither reading nor writing.
TEST(Numbers, StayInTheCLocale) {
    // The C library consults LOCPATH when it loads a locale, so the variable has to be set before
    // setlocale.
    ScopedEnv localePath("LOCPATH", std::string(KORVA_TEST_LOCALE_DIR));
    // Copied because a later setlocale call may overwrite the string it returned.
    std::string previous = setlocale(LC_ALL, nullptr);
    if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma";
    char text[64];
    // Shows that plain snprintf now writes a comma; without this the checks below could pass
    // without testing anything.
    snprintf(text, sizeof text, "%g", 1.5);
    EXPECT_STREQ(text, "1,5"); // the locale is in effect

    double value = 0;
    EXPECT_EQ(KORVA_ExtractValue(nullptr, "1.5K", &value, nullptr, 0), 1);
    EXPECT_DOUBLE_EQ(value, 1500);
    EXPECT_STREQ(KORVA_ConvertE3toK(0.0015, text, 3), "1.5m");
    EXPECT_EQ(KORVA_ConvertKtoE3("2.5u", &value), 1);
    EXPECT_DOUBLE_EQ(value, 2.5e-6);
    number_Format(text, sizeof text, "%g", 0.25);
    EXPECT_STREQ(text, "0.25");
    // The locale belongs to the whole process. The checks above are EXPECTs, so even a failing one
    // still gets here and later tests start with the old locale.
    setlocale(LC_ALL, previous.c_str());
}

} // namespace
