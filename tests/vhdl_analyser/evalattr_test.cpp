/*
 * Folds predefined attributes by handing hand-built tree nodes straight to the evaluator, without
 * parsing any VHDL. A test calls begin() first, since the types and ranges come from gAnalysis,
 * then builds parameters and ranges and passes them to fold(), which evaluates a fresh attribute
 * node and turns its value into text. The messages, legality flag and evaluation time of that run
 * stay in the fixture's members until the next fold() overwrites them, so they are checked
 * straight after it. The last test needs no fixture and calls the text helpers behind literal
 * reading directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis_fixture.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/attrval.h"
#include "vhdl_analyser/semantics_sm/evalattr.h"

namespace {

// Attribute names of the predefined attributes built by code, folded against ranges of
// STANDARD's types.
class EvalAttrTest : public AnalysisTest {
protected:
    // The text carries its own double quotes, the same form in which 'IMAGE gives its results
    // back, such as "TRUE" with the quotes included.
    static vifNode string(const char *inText) {
        vifNode value = vif_AllocPermanentNode(va_string_value);
        vifSet_has_str_rep(value, vif_NewString(inText));
        return expression(gAnalysis.stringType, value);
    }
    // The attribute of the name with its parameter (null for none), at line 5.
    static vifNode attribute(const char *inName, vifNode inParameter) {
        vifNode node = vif_AllocPermanentNode(va_indexed_attribute_ref);
        vifSet_has_attribute(
            node, vifGet_has_def(symtab_Find(gAnalysis.predefinedAttributeRegion, inName)));
        vifSet_has_index(node, inParameter);
        vifSet_has_srcpos(node, (1u << 24) + 5);
        // Starts as locally static so that a change made by the evaluator shows: fold() reads the
        // field back into mLastTime, and a refused 'VALUE text leaves it globally static.
        vifSet_has_evaluation_time(node, vifEnum::Locally_Static_Evaluation);
        return node;
    }

    // The folded value as text: an integer, a real, a string, or "none"; the messages and the
    // legality flag are kept.
    std::string fold(const char *inName, vifNode inParameter, vifNode inRange) {
        vifNode node = attribute(inName, inParameter);
        // The evaluator clears this flag through its reference when it refuses a case. Without the
        // reset, one refused row would make the following accepted rows look illegal.
        mLegal = 1;
        mMessages = reported([&] { evalattr_EvaluateAttribute(node, inRange, mLegal, 0, 0); });
        mLastTime = vifGet_has_evaluation_time(node);
        vifNode value = vifGet_has_value(node);
        std::string prefix;
        // A physical value wraps a number and a unit. The unit's name becomes the prefix and the
        // inner number takes the value's place, so five femtoseconds read "FS 5".
        if (vif_KindOf(value) == va_physical_value) {
            prefix = std::string(
                         vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_base(value))))) +
                     " ";
            value = vifGet_has_value(value);
        }
        WideInteger number = 0;
        if (vif_KindOf(value) == va_string_value)
            return vifGet_has_str_rep(value) != 0 ? vif_Text(vifGet_has_str_rep(value)) : "";
        // std::to_string writes six decimals, which is why the tables expect 150 as "150.000000".
        if (vif_KindOf(value) == va_real_value)
            return prefix + std::to_string(vif_ReadDouble(vifGet_has_double(value)));
        // An absent value ends here too. The prefix is dropped, so the answer is plain "none" for
        // physical types as well.
        if (!arith_IntegerOfValue(value, number))
            return "none";
        // "wide" marks a number stored as a 64-bit value node, so the tables check the chosen
        // storage along with the number.
        return prefix + (vif_KindOf(value) == va_int_64_value ? "wide " : "") +
               std::to_string(number);
    }

    int mLegal = 1;
    std::string mMessages;
    uint32_t mLastTime = 0;
};

TEST_F(EvalAttrTest, IntegerRangesFoldTheirAttributesAndCheckTheParameter) {
    begin();
    vifNode type = gAnalysis.integerType;
    vifNode up = range(integer(0), integer(7));
    // The false makes the range descending: 7 downto 0.
    vifNode down = range(integer(7), integer(0), false);
    struct T_Case {
        const char *mName;
        vifNode mParameter;
        vifNode mRange;
        const char *mValue;
        const char *mMessage; // null: none
    };
    // SUCC and PRED follow the values, LEFTOF and RIGHTOF the direction. In 7 downto 0, LEFTOF 3
    // is 4 and RIGHTOF 3 is 2, while PRED of 0 fails at the low bound although that is the right
    // end. IMAGE does not test its parameter against the range: 42 and -7 both pass with 0 to 7.
    // LENGTH of INTEGER is 2147483647 + 2147483648 + 1 = 4294967296, too large for 32 bits and
    // therefore wide.
    const T_Case cases[] = {
        {"SUCC", integer(7), up, "none",
         "[Error] Attribute parameter is the high bound of the range [0 to 7]"},
        {"SUCC", integer(3), up, "4", nullptr},
        {"PRED", integer(0), up, "none",
         "[Error] Attribute parameter is the low bound of the range [0 to 7]"},
        {"PRED", integer(0), down, "none",
         "[Error] Attribute parameter is the low bound of the range [7 downto 0]"},
        {"LEFTOF", integer(3), down, "4", nullptr},
        {"RIGHTOF", integer(3), down, "2", nullptr},
        {"RIGHTOF", integer(0), down, "none",
         "[Error] Attribute parameter is the right bound of the range [7 downto 0]"},
        {"VAL", integer(9), up, "none",
         "[Error] Attribute value is 9 and does not belong to range [0 to 7]"},
        {"VAL", integer(5), up, "5", nullptr},
        {"POS", integer(6), up, "6", nullptr},
        {"LENGTH", kVifNullNode, down, "8", nullptr},
        {"LEFT", kVifNullNode, down, "7", nullptr},
        {"RIGHT", kVifNullNode, down, "0", nullptr},
        {"HIGH", kVifNullNode, down, "7", nullptr},
        {"LOW", kVifNullNode, down, "0", nullptr},
        {"LENGTH", kVifNullNode, vifGet_has_constraint(type), "wide 4294967296", nullptr},
        {"HIGH", kVifNullNode, vifGet_has_constraint(type), "2147483647", nullptr},
        {"IMAGE", integer(42), up, "\"42\"", nullptr},
        {"IMAGE", integer(-7), up, "\"-7\"", nullptr},
    };
    for (const T_Case &c : cases) {
        std::string value = fold(c.mName, c.mParameter, c.mRange);
        EXPECT_EQ(value, c.mValue) << c.mName;
        // The message column also settles the legality: a text must occur somewhere in the
        // messages and clear the flag, while null demands no message at all and an untouched flag.
        if (c.mMessage != nullptr) {
            EXPECT_NE(mMessages.find(c.mMessage), std::string::npos)
                << c.mName << ": " << mMessages;
            EXPECT_EQ(mLegal, 0) << c.mName;
        } else {
            EXPECT_EQ(mMessages, "") << c.mName;
            EXPECT_EQ(mLegal, 1) << c.mName;
        }
    }
    // The range 1 to 0 is marked as null explicitly, and its length must be 0, not an error.
    vifNode empty = range(integer(1), integer(0));
    vifSet_has_null_range_indicator(empty, vifEnum::VIF_Range_Is_Null);
    EXPECT_EQ(fold("LENGTH", kVifNullNode, empty), "0");
    // A parameter without a static value folds nothing and says nothing.
    vifNode unknown = integer(1);
    // The expression keeps its type and loses only its value. The same node serves below as the
    // upper bound of a range.
    vifSet_has_value(unknown, kVifNullNode);
    EXPECT_EQ(fold("SUCC", unknown, up), "none");
    EXPECT_EQ(mMessages, "");
    // A range of bounds without static values still gives its type to 'IMAGE, not to 'HIGH.
    vifNode open = range(integer(0), unknown);
    EXPECT_EQ(fold("IMAGE", integer(42), open), "\"42\"");
    EXPECT_EQ(fold("HIGH", kVifNullNode, open), "none");
}

TEST_F(EvalAttrTest, EnumerationAndPhysicalRanges) {
    begin();
    vifNode boolean = gAnalysis.booleanType;
    vifNode booleans = vifGet_has_constraint(boolean);
    // BOOLEAN values are given by position, 0 for FALSE and 1 for TRUE; other numbers make a value
    // that no literal has.
    auto truth = [&](int inPosition) {
        return expression(boolean, sem_NewIntegerValue(inPosition));
    };
    EXPECT_EQ(fold("PRED", truth(0), booleans), "none");
    EXPECT_NE(mMessages.find("[Error] Attribute parameter is the low bound of the range [FALSE to "
                             "TRUE]"),
              std::string::npos)
        << mMessages;
    // Position 5 names no literal of BOOLEAN, so the parameter itself is refused.
    EXPECT_EQ(fold("VAL", truth(5), booleans), "none");
    EXPECT_NE(mMessages.find("[Error] Attribute parameter is 5: out of range [BOOLEAN'POS(FALSE) "
                             "to BOOLEAN'POS(TRUE)]"),
              std::string::npos)
        << mMessages;
    // Here position 0 is a literal, FALSE, and passes that first check, but it lies outside TRUE
    // to TRUE. The message therefore speaks of the value instead of the parameter.
    vifNode onlyTrue = range(truth(1), truth(1));
    EXPECT_EQ(fold("VAL", truth(0), onlyTrue), "none");
    EXPECT_NE(mMessages.find("[Error] Attribute value is FALSE and does not belong to range [TRUE "
                             "to TRUE]"),
              std::string::npos)
        << mMessages;
    EXPECT_EQ(fold("SUCC", truth(0), booleans), "1");
    EXPECT_EQ(fold("IMAGE", truth(1), booleans), "\"TRUE\"");
    // The image of a character keeps its apostrophes inside the string's quotes.
    EXPECT_EQ(fold("IMAGE", expression(gAnalysis.characterType, sem_NewIntegerValue('a')),
                   vifGet_has_constraint(gAnalysis.characterType)),
              "\"'a'\"");
    // TIME: its bounds fold like INTEGER's; neighbours count primary units.
    vifNode times = vifGet_has_constraint(gAnalysis.timeType);
    EXPECT_EQ(fold("HIGH", kVifNullNode, times), "FS wide 9223372036854775807");
    EXPECT_EQ(fold("SUCC", time(5), times), "FS 6");
    EXPECT_EQ(fold("VAL", integer(5), times), "FS 5");
    // 'POS leaves the physical type, so the result carries no unit, unlike 'VAL just above.
    EXPECT_EQ(fold("POS", time(9), times), "9");
    EXPECT_EQ(fold("IMAGE", time(5000000), times), "\"5000000 FS\"");
    // INT64_MAX is the high bound of TIME, so there is no successor and the addition must not wrap
    // round.
    EXPECT_EQ(fold("SUCC", time(INT64_MAX), times), "none");
    EXPECT_NE(mMessages.find("[Error] Attribute parameter is the high bound of the physical range"),
              std::string::npos)
        << mMessages;
    // Passing the bound of a physical range reports an error but leaves the flag at 1, whereas the
    // integer ranges clear it. The flag still belongs to the SUCC above, so this check has to stay
    // ahead of the next fold().
    EXPECT_EQ(mLegal, 1);
    EXPECT_EQ(fold("VAL", integer(9), range(time(0), time(7))), "none");
    EXPECT_NE(
        mMessages.find("[Error] Attribute value does not belong to range of physical subtype"),
        std::string::npos)
        << mMessages;
    EXPECT_EQ(fold("IMAGE", expression(gAnalysis.realType, sem_NewRealValue(1.5)),
                   vifGet_has_constraint(gAnalysis.realType)),
              "\"1.500000e+00\"");
    // 'SIMPLE_NAME of a name of K.
    vifNode constant = vif_AllocPermanentNode(va_constant_decl);
    vifSet_has_id(constant, symtab_Enter(gAnalysis.currentRegion, "K"));
    vifNode named = vif_AllocPermanentNode(va_general_used_object);
    vifSet_has_obj_def(named, constant);
    // 'SIMPLE_NAME works from its prefix, with neither parameter nor range. As fold() sets no
    // prefix, the node is built and evaluated by hand with a flag of its own.
    vifNode simpleName = attribute("SIMPLE_NAME", kVifNullNode);
    vifSet_has_attribute_prefix(simpleName, named);
    int legal = 1;
    evalattr_EvaluateAttribute(simpleName, kVifNullNode, legal, 0, 0);
    EXPECT_EQ(std::string(vif_Text(vifGet_has_str_rep(vifGet_has_value(simpleName)))), "\"K\"");
}

TEST_F(EvalAttrTest, ValueReadsTheTextsOfItsType) {
    begin();
    struct T_Case {
        vifNode mType;
        const char *mText;
        const char *mValue;
        const char *mRefused; // the text named in the message, null: accepted
    };
    // Blanks around a literal are skipped, but underscores are refused, and so are a point for
    // INTEGER and a based literal without a point for REAL. A time keeps the written unit as its
    // base while its number counts femtoseconds: 1.5 ns is 1.5 * 1000000 = 1500000, and a unit
    // alone counts as one. An unknown unit is reported by its own name in upper case, an
    // unreadable number with the whole text.
    const T_Case cases[] = {
        {gAnalysis.integerType, "\" 16#FF# \"", "255", nullptr},
        {gAnalysis.integerType, "\"1E3\"", "1000", nullptr},
        {gAnalysis.integerType, "\"1_000\"", "none", "1_000"},
        {gAnalysis.integerType, "\"1.5E2\"", "none", "1.5E2"},
        {gAnalysis.integerType, "\"3000000000\"", "none", "3000000000"},
        {gAnalysis.integerType, "\"\"", "none", ""},
        {gAnalysis.realType, "\"1.5E2\"", "150.000000", nullptr},
        {gAnalysis.realType, "\"150\"", "150.000000", nullptr},
        {gAnalysis.realType, "\"2#1.1#\"", "1.500000", nullptr},
        {gAnalysis.realType, "\"16#FF#\"", "none", "16#FF#"},
        {gAnalysis.timeType, "\"1.5 ns\"", "NS 1500000", nullptr},
        {gAnalysis.timeType, "\"10  ns\"", "NS 10000000", nullptr},
        {gAnalysis.timeType, "\"ns\"", "NS 1000000", nullptr},
        {gAnalysis.timeType, "\"10 parsec\"", "none", "PARSEC"},
        {gAnalysis.timeType, "\"x ns\"", "none", "x ns"},
        {gAnalysis.booleanType, "\"true\"", "1", nullptr},
        {gAnalysis.booleanType, "\"maybe\"", "none", "maybe"},
        {gAnalysis.characterType, "\"'a'\"", "97", nullptr},
    };
    for (const T_Case &c : cases) {
        vifNode range = vifGet_has_constraint(c.mType);
        EXPECT_EQ(fold("VALUE", string(c.mText), range), c.mValue) << c.mText;
        if (c.mRefused != nullptr) {
            // The STD.STANDARD prefix is fixed, so a row with a type from another package would
            // need a different message.
            std::string message = std::string("[Error] ") + c.mRefused +
                                  " is not a value of type STD.STANDARD." +
                                  vif_Text(vifGet_has_simple_name(vifGet_has_id(c.mType)));
            EXPECT_NE(mMessages.find(message), std::string::npos) << c.mText << ": " << mMessages;
            EXPECT_EQ(mLastTime, vifEnum::Globally_Static_Evaluation) << c.mText;
        } else {
            EXPECT_EQ(mMessages, "") << c.mText;
            EXPECT_EQ(mLastTime, vifEnum::Locally_Static_Evaluation) << c.mText;
        }
    }
}

TEST(AttrValTest, AbstractLiteralsOfValueTexts) {
    struct T_Case {
        const char *mText;
        bool mReal;
        int mBase; // 0: refused
        const char *mDigits;
    };
    // The digits start after the opening base mark and keep the closing mark and exponent, with
    // letters in upper case: 16:ff: gives base 16 and FF:. Both marks must be the same character.
    // A negative exponent needs a real literal, and a based real needs a point, so 2#1.1#E-1
    // passes where 2#11#E-1 does not.
    const T_Case cases[] = {
        {"16#FF#", false, 16, "FF#"},
        {"16:ff:", false, 16, "FF:"},
        {"16:FF#", false, 0, ""},
        {"16#1#E2", false, 16, "1#E2"},
        {"1E-2", false, 0, ""},
        {"1.0E-2", true, 10, "1.0E-2"},
        {"2#1.1#E-1", true, 2, "1.1#E-1"},
        {"2#11#E-1", true, 0, ""},
        {"17#1#", false, 0, ""},
        {"#1#", false, 0, ""},
        {"1_0", false, 0, ""},
        {"1..2", true, 0, ""},
        {"", false, 0, ""},
        {"16#FF", false, 0, ""},
        {"1E", false, 0, ""},
        {"16#FF#1", false, 0, ""},
        {"1.5", false, 0, ""},
        {"12", false, 10, "12"},
    };
    for (const T_Case &c : cases) {
        LiteralText literal;
        int base = attrval_CheckLiteralText(c.mText, c.mReal, literal);
        EXPECT_EQ(base, c.mBase) << c.mText;
        // The digits are compared for accepted texts only; the empty strings in the refused rows
        // are fillers.
        if (base != 0) {
            EXPECT_EQ(literal.digits, c.mDigits) << c.mText;
        }
    }
    // The outer quotes go and a doubled quote inside becomes a single one.
    EXPECT_EQ(attrval_Unquote("\"a\"\"b\""), "a\"b");
    // The byte a0 is the no-break space of Latin-1, trimmed at both ends like a blank, while the
    // space between x and y stays. A hex escape runs on through any hex digits, so a letter from a
    // to f could not directly follow it here.
    std::string blanks = " \xa0x y \xa0";
    attrval_TrimBlanks(blanks);
    EXPECT_EQ(blanks, "x y");
}

} // namespace
