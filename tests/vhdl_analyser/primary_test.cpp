/*
 * Checks how literal tokens become value and literal nodes: integers and reals in several bases,
 * physical literals, bit strings, null and characters. A test calls begin to start an analysis,
 * scans a text so that its token is current, and calls the function for that kind of token. Most
 * functions also return a name class through a reference, which tells the caller whether an
 * expression, a declaration or an error came out. Cases that depend on the language are run for
 * VHDL'93 and VHDL'87 in one test.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis_fixture.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/primary.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Literal tokens read by the scanner inside package P.
class PrimaryTest : public AnalysisTest {
protected:
    // The integer or real of a value node, as text.
    static std::string valueText(vifNode inValue) {
        WideInteger integer = 0;
        // Reals are handled first and get a mark of their own, so a real 1.0 can't pass for the
        // integer 1. The text has six decimals, as std::to_string writes them.
        if (vif_KindOf(inValue) == va_real_value)
            return "real " + std::to_string(vif_ReadDouble(vifGet_has_double(inValue)));
        // A node that has no integer value gives "none", which matches no expected text.
        if (!arith_IntegerOfValue(inValue, integer))
            return "none";
        // The word "wide" marks a 64-bit value node, so the tests also see which node kind was
        // chosen.
        return (vif_KindOf(inValue) == va_int_64_value ? "wide " : "") + std::to_string(integer);
    }
    // A physical literal: the abstract literal's value times the unit.
    vifNode physical(const std::string &inValue, const char *inUnit) {
        scan(inValue);
        vifNode value = primary_NumericTokenValue();
        vifList candidates = kVifEmptyList;
        // The unit has to be found as a single visible declaration before it can be checked.
        EXPECT_EQ(sem_LookupVisible(inUnit, candidates), LOOKUP_SINGLE);
        int nameClass = NAME_DECLARATION;
        vifNode unit =
            primary_CheckPhysicalUnit(candidates, vif_Word(vif_Word(candidates, 1), 3), nameClass);
        // The candidates are released after the unit was taken from them.
        vif_FreeVolatileList(candidates);
        EXPECT_EQ(nameClass, NAME_DECLARATION);
        return primary_NewNumericLiteral(unit, value, nameClass);
    }
};

TEST_F(PrimaryTest, NumericLiteralsHaveTheValuesOfTheirText) {
    begin();
    struct T_Case {
        const char *mText;
        const char *mValue;
        const char *mMessage; // null: none
    };
    // An exponent counts in the base of the literal: 16#1#E2 is 1 * 256, and 16#F.8#E1 is 15.5 *
    // 16 = 248. 2147483648 is one more than 32 bits can hold with a sign, so it becomes a wide
    // value. Past 9223372036854775807 the value stays at that limit and an overflow is reported,
    // for 2#1#E100 too. A negative exponent on an integer gives 0 and an error.
    const T_Case cases[] = {
        {"16#FF#", "255", nullptr},
        {"16#ff#", "255", nullptr},
        {"2#1.1#", "real 1.500000", nullptr},
        {"16#1#E2", "256", nullptr},
        {"16#F.8#E1", "real 248.000000", nullptr},
        {"1_000", "1000", nullptr},
        {"1E3", "1000", nullptr},
        {"1E-2", "0", "[Error] An integer expression cannot be raised to a negative power"},
        {"2147483648", "wide 2147483648", nullptr},
        {"9223372036854775807", "wide 9223372036854775807", nullptr},
        {"9223372036854775808", "wide 9223372036854775807", kOverflow64},
        {"2#1#E100", "wide 9223372036854775807", kOverflow64},
        {"1.5E2", "real 150.000000", nullptr},
        {"0.25", "real 0.250000", nullptr},
        {"8#777#", "511", nullptr},
    };
    for (const T_Case &c : cases) {
        std::string value;
        std::string text = reported([&] {
            scan(c.mText);
            value = valueText(primary_NumericTokenValue());
        });
        EXPECT_EQ(value, c.mValue) << c.mText;
        if (c.mMessage != nullptr) {
            EXPECT_NE(text.find(c.mMessage), std::string::npos) << c.mText << ": " << text;
        } else {
            // A valid literal must stay silent, so any message fails the case.
            EXPECT_EQ(text, "") << c.mText;
        }
    }
    // Without a unit: universal types, locally static, at the literal's position.
    scan("  42");
    // The start value differs from the expected one, so the check below shows that the call has
    // set it.
    int nameClass = NAME_ILLEGAL;
    vifNode literal =
        primary_NewNumericLiteral(kVifNullNode, primary_NumericTokenValue(), nameClass);
    EXPECT_EQ(nameClass, NAME_EXPRESSION);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(literal)), gAnalysis.universalIntegerType);
    EXPECT_EQ(vifGet_has_evaluation_time(literal), vifEnum::Locally_Static_Evaluation);
    EXPECT_EQ(vifGet_has_srcpos(literal), (4u << 24) + 1);
    scan("4.5");
    literal = primary_NewNumericLiteral(kVifNullNode, primary_NumericTokenValue(), nameClass);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(literal)), gAnalysis.universalRealType);
}

TEST_F(PrimaryTest, PhysicalLiteralsCountPrimaryUnitsAndTimeIsGloballyStaticUnder93) {
    for (FixtureLanguage language : {FIXTURE_VHDL93, FIXTURE_VHDL87}) {
        SCOPED_TRACE(language);
        begin(language);
        vifNode literal = physical("10", "NS");
        // The literal holds a physical value, which in turn holds the number and the unit as
        // written.
        vifNode value = vifGet_has_value(literal);
        ASSERT_EQ(vif_KindOf(value), va_physical_value);
        // The number counts femtoseconds, the primary unit of TIME: 10 ns are 10 * 1000000 fs. For
        // 2.5 ps further down it is 2.5 * 1000 = 2500.
        EXPECT_EQ(valueText(vifGet_has_value(value)), "10000000");
        EXPECT_EQ(vifGet_has_base(value), standard("NS"));
        EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(literal)), gAnalysis.timeType);
        EXPECT_EQ(vifGet_has_evaluation_time(literal), language == FIXTURE_VHDL93
                                                           ? vifEnum::Globally_Static_Evaluation
                                                           : vifEnum::Locally_Static_Evaluation);
        // A real literal is taken to the nearest whole number of primary units.
        EXPECT_EQ(valueText(vifGet_has_value(vifGet_has_value(physical("2.5", "PS")))), "2500");
        // The second language needs a fresh analysis, so the fixture is taken down and set up by
        // hand. After the last pass it is left set up, ready for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(PrimaryTest, NamesThatAreNoPhysicalUnits) {
    begin();
    // Whatever the reason, the answer must be a null unit and the class NAME_ERROR. The message is
    // returned, as it differs from case to case.
    auto check = [](int inClass, vifList inCandidates) {
        int nameClass = inClass;
        vifNode unit = kVifNullNode;
        std::string text = reported(
            [&] { unit = primary_CheckPhysicalUnit(inCandidates, kVifNullNode, nameClass); });
        EXPECT_EQ(unit, kVifNullNode);
        EXPECT_EQ(nameClass, NAME_ERROR);
        return text;
    };
    EXPECT_NE(check(NAME_EXPRESSION, kVifEmptyList).find("[Error] Name is not a physical unit"),
              std::string::npos);
    vifList candidates = kVifEmptyList;
    sem_LookupVisible("NATURAL", candidates);
    // With a declaration at hand the message can give its name, while the expression above is just
    // called a name.
    EXPECT_NE(check(NAME_DECLARATION, candidates).find("[Error] NATURAL is not a physical unit"),
              std::string::npos);
    vif_FreeVolatileList(candidates);
    // A name that is already an error gives no further message, so one mistake isn't reported
    // twice.
    EXPECT_EQ(check(NAME_ERROR, kVifEmptyList), "");
}

TEST_F(PrimaryTest, BitStringLiteralsSpellTheirBits) {
    for (FixtureLanguage language : {FIXTURE_VHDL93, FIXTURE_VHDL87}) {
        SCOPED_TRACE(language);
        begin(language);
        // A hexadecimal digit gives four bits and an octal digit three, with leading zeros kept:
        // X"5" is 0101. Underscores are dropped and case doesn't matter, so x"f_A" is 1111
        // followed by 1010. Percent signs may replace the quotes, and an empty literal stays
        // empty. The stored text includes its quotes.
        const std::pair<const char *, const char *> cases[] = {
            {"X\"5\"", "\"0101\""},       {"O\"7\"", "\"111\""},  {"B%1010%", "\"1010\""},
            {"x\"f_A\"", "\"11111010\""}, {"B\"1_0\"", "\"10\""}, {"O\"\"", "\"\""},
        };
        for (const auto &[written, bits] : cases) {
            scan(written);
            int nameClass = NAME_ILLEGAL;
            vifNode literal = primary_BitStringValue(nameClass);
            ASSERT_EQ(nameClass, NAME_EXPRESSION) << written;
            // Under VHDL'93 a bit string is stored as an ordinary string literal, with the type of
            // one. Under VHDL'87 it keeps a node kind and a type of its own.
            EXPECT_EQ(vif_KindOf(literal),
                      language == FIXTURE_VHDL93 ? va_string_literal : va_bit_string_literal);
            EXPECT_EQ(std::string(vif_Text(vifGet_has_str_rep(vifGet_has_value(literal)))), bits);
            EXPECT_EQ(vifGet_has_evaluation_time(literal), vifEnum::Locally_Static_Evaluation);
            EXPECT_EQ(vifGet_has_dimension(literal), 1u);
            EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(literal)),
                      language == FIXTURE_VHDL93 ? sem_StringLiteralType
                                                 : sem_BitStringLiteralType);
        }
        // The next language starts from a fresh fixture, as the analysis of the first is still in
        // place.
        TearDown();
        SetUp();
    }
}

TEST_F(PrimaryTest, NullAndCharacterLiterals) {
    begin();
    scan("null");
    int nameClass = NAME_ILLEGAL;
    vifNode literal = primary_NewNullLiteral(nameClass);
    EXPECT_EQ(nameClass, NAME_EXPRESSION);
    EXPECT_EQ(vifGet_has_evaluation_time(literal), vifEnum::Dynamic_Evaluation);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(literal)), sem_NullLiteralType);
    for (const char *written : {"'a'", "'A'", "'1'"}) {
        scan(written);
        vifList candidates = kVifEmptyList;
        // The answer is overloaded even for 'a', which has just one candidate here, so a caller
        // can't tell from it how many there are.
        EXPECT_EQ(primary_LookupCharacterLiteral(candidates), LOOKUP_OVERLOADED) << written;
        std::vector<std::string> found;
        vif_ForEachElement(candidates, [&](vifNode inLiteral) {
            found.push_back(vif_Text(vifGet_has_simple_name(vifGet_has_id(inLiteral))));
        });
        vif_FreeVolatileList(candidates);
        // '1' is a literal of BIT and of CHARACTER.
        EXPECT_EQ(found.size(), std::string(written) == "'1'" ? 2u : 1u) << written;
        // Case counts in character literals: 'a' and 'A' each find their own literal.
        EXPECT_EQ(found[0], written);
        // The switch in the global state must be off again after the lookup, or it would affect
        // the lookup of ordinary names that follows.
        EXPECT_FALSE(gAnalysis.lookupCharacterLiteral);
    }
}

} // namespace
