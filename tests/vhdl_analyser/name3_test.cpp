/*
 * Compiles calls whose actuals are attribute names or qualified expressions and checks the outcome
 * in three ways. Accepted calls are read back from the stored unit to see their folded values,
 * refused calls are matched against their message, and accepted and refused texts are also handed
 * to the comparison with GHDL. calls() wraps statements into a compilable text and comp() runs the
 * analyser on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_fixture.h"

namespace {

// Attribute names and qualified expressions as actuals of FIX's procedures: the stored actuals
// carry their static values where the attribute is locally static.
TEST_F(CallTest, AttributesAndQualifiedExpressionsFoldWhenLocallyStatic) {
    // Values are compared as text in stored form: INTEGER'HIGH - K gives 2147483644, which is
    // 2147483647 less K's 3, and a BOOLEAN that is true shows as 1. A null value keeps a call out
    // of the compilation. Such entries must stay at the end, because stored calls are matched to
    // cases by index and a gap earlier on would shift the ones after it.
    const struct {
        const char *mCall;
        const char *mValue; // "-": not locally static
    } cases[] = {
        {"Q(INTEGER'HIGH - K);", "2147483644"},
        {"Q(IV'LENGTH);", "8"},
        {"Q(IV'LENGTH(1));", "8"},
        {"Q(IV'HIGH);", "7"},
        {"Q(IVEC3'LEFT);", "0"},
        {"PB(IV'ASCENDING);", "1"},
        {"Q(INTEGER'(3));", "3"},
        {"Q(INTEGER'POS(3));", "3"},
        {"Q(BOOLEAN'POS(TRUE));", "1"},
        {"Q(NATURAL'BASE'LOW);", "-2147483648"},
        {"PSTR(INTEGER'IMAGE(42));", "\"42\""},
        {"PSTR(K'SIMPLE_NAME);", "\"K\""},
        {"PB(S'EVENT);", "-"},
        {"PB(S'STABLE(1 ns));", "-"},
        {"Q(F(K)'LENGTH);", nullptr},
    };
    std::vector<std::string> statements;
    for (const auto &c : cases)
        if (c.mValue != nullptr)
            statements.push_back(c.mCall);
    // The statements go through one compilation, so a single refused call fails the whole test;
    // the printed output shows which.
    T_TavikRun run = comp(calls(statements));
    ASSERT_EQ(run.mResult, 1) << run.mOut << run.mErr;
    std::vector<T_Call> stored = storedCalls();
    // The loop below indexes both lists with the same counter, so their sizes have to agree first.
    ASSERT_EQ(stored.size(), statements.size());
    for (size_t c = 0; c < stored.size(); c++) {
        SCOPED_TRACE(statements[c]);
        ASSERT_EQ(stored[c].mActuals.size(), 1u);
        EXPECT_EQ(stored[c].mActuals[0], cases[c].mValue);
    }
}

TEST_F(CallTest, AttributesThatAreRefusedSayWhy) {
    // The texts tell apart refusals that look alike: a wrong prefix, a missing or unexpected
    // parameter, an unknown attribute and an expression that isn't static. IV'LENGTH(2), for
    // instance, fails because IVEC has one dimension, whereas IV'LENGTH(K) fails because the
    // dimension must be a universal integer and K is not.
    const struct {
        const char *mCall;
        const char *mText;
    } cases[] = {
        {"Q(IV'LENGTH(2));", "[Error] Expression is equal to 2 and does not match any dimension "
                             "of array type WORK.FIX.IVEC (having 1 dimensions)"},
        {"Q(INTEGER'LENGTH);", "[Error] Illegal prefix of predefined attribute 'LENGTH: prefix "
                               "must be an array object or a constrained array subtype"},
        {"Q(IV'LENGTH(K));", "[Error] Expecting expression of type _UNIVERSAL_INTEGER"},
        {"PB(K'EVENT);",
         "[Error] Illegal prefix of predefined attribute 'EVENT: prefix must be a signal"},
        {"Q(K'POS(1));", "[Error] Illegal prefix of predefined attribute 'POS: prefix must be a "
                         "discrete or physical type or subtype"},
        {"PSTR(IVEC'IMAGE(1));", "[Error] Illegal prefix of predefined attribute 'IMAGE: prefix "
                                 "must be a scalar type or subtype"},
        {"Q(INTEGER'POS);", "[Error] Expecting parameter: POS is a predefined attribute of kind "
                            "function"},
        {"PB(S'EVENT(1));", "[Error] Unexpected parenthesis: EVENT is not a predefined attribute "
                            "with parameter(s)"},
        {"Q(IV'FOO);", "[Error] FOO is not an attribute associated with IV"},
        {"Q(K'(3));", "[Error] Illegal qualified expression: prefix is not a type mark"},
        {"Q(F'(3));", "[Error] Illegal qualified expression: F is not a type mark"},
        {"Q(INTEGER'BASE);",
         "[Error] 'BASE attribute is only allowed as the prefix of another attribute"},
        {"PB(S'STABLE(IV(0) * 1 ns));", "[Error] Expression must be static"},
        {"PB(S'BEHAVIOR);", "[Error] Predefined attribute 'BEHAVIOR has been removed in VHDL'93"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mCall);
        // Each call is compiled on its own, so the message found can't come from another case.
        T_TavikRun run = comp(calls({c.mCall}));
        EXPECT_EQ(run.mResult, 0);
        EXPECT_TRUE(says(run, c.mText)) << run.mErr;
    }
}

// The file of calls with attributes, and its refusals, against GHDL under both rules.
TEST_F(CallTest, AttributesAgreeWithGhdl) {
    // The cases further down keep only the character pointers of these texts, so the strings have
    // to outlive the comparison. A temporary passed straight to c_str() would leave a dangling
    // pointer.
    static const std::vector<std::string> common = {"Q(INTEGER'HIGH - K);", "PB(S'EVENT);",
                                                    "Q(IV'LENGTH);",        "Q(INTEGER'(3));",
                                                    "Q(IV'HIGH);",          "Q(IVEC3'LEFT);",
                                                    "PB(S'STABLE(1 ns));",  "Q(BOOLEAN'POS(TRUE));",
                                                    "PV(IV(IV'RANGE));",    "Q(NATURAL'BASE'LOW);"};
    static const std::string stores87 = calls(common);
    // 'IMAGE and 'ASCENDING are added only to the copy that is compiled under the '93 rules; the
    // common list has to hold for both.
    std::vector<std::string> only93 = common;
    only93.push_back("PSTR(INTEGER'IMAGE(42));");
    only93.push_back("PB(IV'ASCENDING);");
    static const std::string stores = calls(only93);
    // 'IMAGE came with VHDL'93: under '87 rules it names no attribute.
    static const std::string image87 = calls({"PSTR(INTEGER'IMAGE(42));"});
    static const std::string refusals[] = {
        calls({"Q(IV'LENGTH(2));"}), calls({"Q(INTEGER'LENGTH);"}), calls({"Q(IV'LENGTH(K));"}),
        calls({"PB(K'EVENT);"}),     calls({"Q(K'POS(1));"}),       calls({"Q(IV'FOO);"}),
    };
    // A case gives the text, the expected result (0 where it is accepted, 4 for the refusals here)
    // and, when true, the choice of the '87 rules.
    std::vector<T_GhdlCase> cases = {
        {stores.c_str(), 0}, {stores87.c_str(), 0, true}, {image87.c_str(), 4, true}};
    // The refusals don't depend on the language version, so each is entered twice, once under
    // either set of rules.
    for (const std::string &refused : refusals) {
        cases.push_back({refused.c_str(), 4});
        cases.push_back({refused.c_str(), 4, true});
    }
    compareWithGhdl(cases);
}

// An access value that designates an array stands for that array before an array attribute
// (L'LENGTH of a LINE); one that designates a scalar is no array prefix.
TEST_F(DesignUnitTest, ArrayAttributesReadTheArrayAnAccessValueDesignates) {
    // Builds a whole design unit around one statement. The type given is what P designates, V is
    // the access variable under test and N takes the result, so a statement may use just these
    // names besides its own loop parameter.
    auto process = [](const std::string &inType, const std::string &inStatement) {
        return "entity E is end;\narchitecture A of E is begin\n  process\n    type P is access " +
               inType + ";\n    variable V : P;\n    variable N : INTEGER;\n  begin\n    " +
               inStatement + "\n    wait;\n  end process;\nend;\n";
    };
    // The array is reached implicitly through V in the first three texts and explicitly through
    // V.all in the fourth. The two loops use the attribute as a range rather than a value. The
    // last text designates INTEGER, which has no length.
    const std::string texts[] = {
        process("STRING", "N := V'LENGTH + V'HIGH + V'LEFT(1);"),
        process("STRING", "for I in V'RANGE loop N := I; end loop;"),
        process("BIT_VECTOR", "for I in V'REVERSE_RANGE loop N := I; end loop;"),
        process("STRING", "N := V.all'LOW;"),
        process("INTEGER", "N := V'LENGTH;"),
    };
    // The pointers refer into the texts above, which must stay in place until the comparison is
    // done. Only the scalar case expects something other than 0.
    const T_GhdlCase cases[] = {
        {texts[0].c_str(), 0}, {texts[1].c_str(), 0}, {texts[2].c_str(), 0},
        {texts[3].c_str(), 0}, {texts[4].c_str(), 8},
    };
    compareWithGhdl(cases);
}

} // namespace
