// The check-expression language: what each text parses to (its value at x = 2.5 without a
// device) or the one message that refuses it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "kernel/results/erc_check.h"

namespace {

// Passed to Evaluate as x. TIME() and X() both return it, so their sum is 5.
constexpr double kX = 2.5;

// A row is either a refusal, with mMessage set and mValue unused, or a text that parses. mValue is
// compared only when mEvaluates holds as well.
struct Case {
    const char *mText;
    // Decides which device functions the text may call: VGS(@) is refused for DEVICE_C but parses
    // for DEVICE_M.
    int32_t mDeviceKind;
    double mValue;          // when the text parses and evaluates
    const char *mMessage;   // the refusal, or null
    bool mEvaluates = true; // false: parses, but the evaluation clears the flag
};

// The first rows pin down grouping. 2 < 3 && 5 > 4 is read as 2 < (3 && 5) > 4, so 2 < 1 gives 0
// and 0 > 4 gives 0. Powers group from the right, 2^3^2 being 2^9 = 512, and bind tighter than the
// minus sign, so -2^2 is -4. Conditionals group from the left: 1 ? 2 : 3 ? 4 : 5 is (1 ? 2 : 3) ?
// 4 : 5 = 4, where grouping from the right would give 2.
TEST(ErcCheckLanguage, ParsesEvaluatesOrRefuses) {
    // Edge values stay finite. Logarithms take arguments of zero or less as 1e-12, so LOG(0) is
    // -12, and EXP stops at an exponent of 85. MOD rounds its operands to whole numbers first:
    // -7.5 becomes -8, which leaves 0, where cutting it to -7 would leave -1. A divisor of 0.4
    // rounds to 0, and so the evaluation clears the flag. A number takes an exponent or a scale
    // suffix, not both, which is why 1e3k is refused.
    const Case cases[] = {
        // Comparisons bind more loosely than the logic operators.
        {"2 < 3 && 5 > 4", DEVICE_R, 0.0, nullptr},
        {"(2 < 3) && (5 > 4)", DEVICE_R, 1.0, nullptr},
        {"-2^2", DEVICE_R, -4.0, nullptr},
        {"2^-1", DEVICE_R, 0.5, nullptr},
        {"2^3^2", DEVICE_R, 512.0, nullptr},
        {"2**3", DEVICE_R, 8.0, nullptr},
        {"-2*3 + 1", DEVICE_R, -5.0, nullptr},
        {"1 ? 2 : 3 ? 4 : 5", DEVICE_R, 4.0, nullptr},
        {"0 ? 1 : 0 ? 4 : 5", DEVICE_R, 5.0, nullptr},
        {"1 ? 0 ? 6 : 7 : 8", DEVICE_R, 7.0, nullptr},
        {"0 || 3", DEVICE_R, 1.0, nullptr},
        {"1 == 1 != 0", DEVICE_R, 1.0, nullptr},
        // Numbers and scale suffixes.
        {"1t + 1T", DEVICE_R, 2e12, nullptr},
        {"2meg", DEVICE_R, 2e6, nullptr},
        {"1.5k", DEVICE_R, 1500.0, nullptr},
        {"3u*1e6", DEVICE_R, 3.0, nullptr},
        {".5 + 5.", DEVICE_R, 5.5, nullptr},
        {"1e3", DEVICE_R, 1000.0, nullptr},
        {"1e3k", DEVICE_R, 0.0, "unable to parse erc check '1e3k' (syntax error)"},
        {"1mil", DEVICE_R, 0.0, "unable to parse erc check '1mil' (syntax error)"},
        // Functions and their edge values.
        {"MOD(7)", DEVICE_R, 1.0, nullptr},
        {"MOD(-7.5, 2)", DEVICE_R, 0.0, nullptr},
        {"7 % 2.4", DEVICE_R, 1.0, nullptr},
        {"-7 % 2", DEVICE_R, -1.0, nullptr},
        {"MOD(5, 0.4)", DEVICE_R, 0.0, nullptr, false},
        {"1/0", DEVICE_R, 1e12, nullptr},
        {"-1/0", DEVICE_R, -1e12, nullptr},
        {"0/0", DEVICE_R, 1.0, nullptr},
        {"LOG(0)", DEVICE_R, -12.0, nullptr},
        {"ln(-1)", DEVICE_R, log(1e-12), nullptr},
        {"EXP(1000)", DEVICE_R, exp(85.0), nullptr},
        {"SQRT(-4)", DEVICE_R, 0.0, nullptr},
        {"sgn(-3) + SIGN(0)", DEVICE_R, -1.0, nullptr},
        {"MAX(1, 2) + MIN(1, 2) + POWER(2, 3)", DEVICE_R, 11.0, nullptr},
        {"VALIF(0, 2, 3)", DEVICE_R, 3.0, nullptr},
        {"TIME() + X()", DEVICE_R, 2 * kX, nullptr},
        {"UNDEFINED_PARAMETER", DEVICE_R, 0.0, nullptr, false},
        // Device functions are checked against the rule's device kind.
        {"VGS(@) < 5.5", DEVICE_C, 0.0,
         "invalid function 'VGS' in erc check 'VGS(@) < 5.5' for C device"},
        {"VGS(M1)", DEVICE_M, 0.0, "bad argument for device function 'VGS' in erc check 'VGS(M1)'"},
        {"IN(VTH)", DEVICE_M, 0.0,
         "bad argument 'VTH' for function 'IN' in erc check 'IN(VTH)' (expected '@.<internal "
         "variable>')"},
        {"IN(@.)", DEVICE_M, 0.0,
         "bad argument '@.' for function 'IN' in erc check 'IN(@.)' (expected '@.<internal "
         "variable>')"},
        {"IN(1)", DEVICE_M, 0.0, "bad argument for device function 'IN' in erc check 'IN(1)'"},
        {"ABS(@)", DEVICE_R, 0.0, "bad argument '@' for function 'ABS' in erc check 'ABS(@)'"},
        {"NOPE(@)", DEVICE_R, 0.0, "unknown function 'NOPE' in erc check 'NOPE(@)'"},
        // Argument lists.
        {"SIN()", DEVICE_R, 0.0,
         "invalid number of arguments for function 'SIN' in erc check "
         "'SIN()'"},
        {"MAX(1)", DEVICE_R, 0.0,
         "invalid number of arguments for function 'MAX' in erc check "
         "'MAX(1)'"},
        {"VALIF(1, 2)", DEVICE_R, 0.0,
         "invalid number of arguments for function 'VALIF' in erc check 'VALIF(1, 2)'"},
        {"NOPE()", DEVICE_R, 0.0, "unknown function 'NOPE' in erc check 'NOPE()'"},
        {"MAX(1,2,3,4)", DEVICE_R, 0.0,
         "invalid arguments for function 'MAX' in erc check 'MAX(1,2,3,4)'"},
        {"MAX(@, 1)", DEVICE_R, 0.0,
         "invalid arguments for function 'MAX' in erc check 'MAX(@, 1)'"},
        {"NOPE(1,2,3,4)", DEVICE_R, 0.0, "unknown function 'NOPE' in erc check 'NOPE(1,2,3,4)'"},
        // Other syntax errors.
        {"a ! b", DEVICE_R, 0.0, "unexpected character '!' found in erc check 'a ! b'"},
        {"1 = 1", DEVICE_R, 0.0, "unexpected character '=' found in erc check '1 = 1'"},
        {"1 +", DEVICE_R, 0.0, "unable to parse erc check '1 +' (syntax error)"},
        {"(1", DEVICE_R, 0.0, "unable to parse erc check '(1' (syntax error)"},
        {"MAX(1, 2", DEVICE_R, 0.0, "unable to parse erc check 'MAX(1, 2' (syntax error)"},
        {"@", DEVICE_R, 0.0, "unable to parse erc check '@' (syntax error)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mText);
        char message[1024] = "";
        // The caller owns the returned tree, so it goes straight into a unique_ptr.
        std::unique_ptr<ErcNode> tree(erc_ParseCheck(c.mDeviceKind, c.mText, message, 1024));
        // The texts must match in full, which also fixes the order of the checks: NOPE(1,2,3,4) is
        // reported as an unknown function, not for its argument count.
        if (c.mMessage != nullptr) {
            EXPECT_EQ(tree, nullptr);
            EXPECT_STREQ(message, c.mMessage);
            continue;
        }
        ASSERT_NE(tree, nullptr) << message;
        // Evaluate reports failure by clearing the flag, so it has to start nonzero.
        uint8_t flag = 1;
        // A null device is enough because the rows that get this far call no device function.
        double value = tree->Evaluate(nullptr, 5, kX, &flag);
        EXPECT_EQ(flag != 0, c.mEvaluates);
        if (c.mEvaluates) {
            EXPECT_DOUBLE_EQ(value, c.mValue);
        }
    }
}

// These texts are only parsed, since evaluating them would need a device. The lower-case vbs shows
// that the case of a function name does not matter.
TEST(ErcCheckLanguage, DeviceFunctionsParseForTheirKinds) {
    for (const char *text : {"VGS(@) < 5.5", "IN(@.VTH) > 0.6", "vbs(@) + ID(@) + IE(@)"}) {
        char message[1024] = "";
        std::unique_ptr<ErcNode> tree(erc_ParseCheck(DEVICE_M, text, message, 1024));
        EXPECT_NE(tree, nullptr) << text << ": " << message;
    }
}

// 700 nested parentheses exceed the parser's stack and must end in a message, while 100 still
// parse.
TEST(ErcCheckLanguage, DeepNestingIsRefusedNotCrashed) {
    std::string text = std::string(700, '(') + "1" + std::string(700, ')');
    // The refusal quotes the whole text of 1401 characters before its reason, so a buffer of 1024
    // would cut off the words searched for below.
    char message[2048] = "";
    std::unique_ptr<ErcNode> tree(erc_ParseCheck(DEVICE_R, text.c_str(), message, 2048));
    EXPECT_EQ(tree, nullptr);
    EXPECT_NE(std::string(message).find("(parser stack overflow)"), std::string::npos) << message;
    std::string shallow = std::string(100, '(') + "1" + std::string(100, ')');
    tree.reset(erc_ParseCheck(DEVICE_R, shallow.c_str(), message, 1024));
    EXPECT_NE(tree, nullptr) << message;
}

TEST(ErcCheckLanguage, MessagesAreCutToTheBuffer) {
    char message[16];
    EXPECT_EQ(erc_ParseCheck(DEVICE_R, "a ! b", message, sizeof message), nullptr);
    // 15 characters and the terminator fill the 16 bytes exactly.
    EXPECT_STREQ(message, "unexpected char");
}

} // namespace
