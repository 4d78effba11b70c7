// The expression, object-name and literal writers on analysed packages: literals, folded
// values, operators of the language and of packages, calls, conversions, attributes and names.
#include <gtest/gtest.h>

#include "analysed_units.h"

namespace {

// Compares, character by character, the C++ text the compiler writes for nodes picked out of an
// analysed package. The fixture turns a declaration or a statement into its expression node and
// captures what WriteExpression prints for it. Most tests share the package below and reach the
// statements of F by position: 0 to 12 pair with a table of expected texts, 13 is the assignment
// through PP and 14 the return. Reordering F therefore means reordering the table and those two
// numbers. The writer's depth counter is checked along the way, since one compiler object serves
// all the writes of a test.
constexpr const char *kExpressions = R"(
library ieee; use ieee.std_logic_1164.all;
package X is
  type R is record F : integer; G : bit; end record;
  type M is array (1 to 2, 0 to 3) of bit;
  type E3 is (RED, GREEN, BLUE);
  type P is access integer;
  constant MINI : integer := -2147483648;
  constant SEVEN : integer := 7;
  constant HALF : real := 1.5;
  constant TEXT : string := "a\b""c";
  constant EMPTY : string := "";
  signal SIG : bit;
  function F (X : integer) return bit;
  impure function LE return time;
end X;
package body X is
  function F (X : integer) return bit is
    variable A, B : integer := X;
    variable RL : real := 1.0;
    variable T : time := 1 ns;
    variable V : bit_vector(0 to 3);
    variable S : std_logic_vector(0 to 3);
    variable MM : M;
    variable RR : R;
    variable PP : P;
    variable BB, CC : bit;
  begin
    A := A + B;
    A := -A;
    BB := BB and CC;
    A := abs A;
    RL := abs RL;
    T := abs T;
    A := 3 + 4;
    BB := MM(1, 2);
    A := RR.F;
    V := V(0 to 1) & V(2 to 3);
    A := PP.all;
    S := S and S;
    A := integer(RL);
    PP.all := 3;
    return F(A);
  end;
  impure function LE return time is begin return SIG'last_event; end;
end X;
)";

class Expressions : public AnalysedUnits {
protected:
    // The value of a declaration as the expression writer gives it.
    std::string value(vifNode inDeclaration) {
        // The declaration serves twice: it holds the value to write, and it is the context node
        // handed to the writer.
        return written([&] {
            mCompiler->WriteExpression(vifGet_has_value_exp(inDeclaration), inDeclaration,
                                       kVifNullNode);
        });
    }
    // The expression of the statement (assigned value or returned value).
    std::string expression(vifNode inStatement) {
        // A return statement keeps its expression under another attribute than an assignment does.
        // Whatever is not a return is read as an assignment, so pass no other kind of statement.
        vifNode expression = vhdl_IsKind(inStatement, {va_return_stm})
                                 ? vifGet_has_return_exp(inStatement)
                                 : vifGet_has_assigned_exp(inStatement);
        return written([&] { mCompiler->WriteExpression(expression, inStatement, kVifNullNode); });
    }
};

TEST_F(Expressions, LiteralsAndFoldedValuesAreWrittenAsValues) {
    analyse(kExpressions);
    vifNode package = unit("X");
    // MINI is written as a subtraction because C++ reads -2147483648 as a minus applied to
    // 2147483648, which does not fit a 32-bit long. TEXT has the bounds 1 to 5 since the doubled
    // quote in the VHDL source stands for one character: a, backslash, b, quote, c.
    struct Case {
        const char *mConstant;
        const char *mText;
    } cases[] = {
        {"MINI", "(-2147483647L - 1)"},
        {"SEVEN", "7L"},
        {"HALF", "1.5000000000000e+00"},
        // Inside the constructor of the string's subtype, with the backslash and the quote
        // escaped.
        {"TEXT", "STANDARD_STRING(1L, 5L, true, \"a\\\\b\\\"c\")"},
        {"EMPTY", "STANDARD_STRING(1L, 0L, true, \"\")"},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(value(declaration(package, test.mConstant)), test.mText) << test.mConstant;
        // A count left above zero would carry over into the next case, which writes through the
        // same compiler.
        EXPECT_EQ(mCompiler->mExpressionDepth, 0);
    }
}

TEST_F(Expressions, OperatorsCallsConversionsAndNamesTakeTheirRunTimeForms) {
    analyse(kExpressions);
    // The statements hang from the declaration of F in the package body, BODY/X; unit X holds just
    // the specification.
    vifNode body = vifGet_has_body_decl(declaration(unit("BODY/X"), "F"));
    vifList statements = vifGet_has_stm_s(body);
    // Entries follow the order of the statements in F. The operand types decide the form: abs
    // becomes labs for an integer but fabs for a real or a time, and "and" on bits is a built-in,
    // while on std_logic_vector it is a function named after the package, the operator, both
    // operand types and the result type.
    const char *expected[] = {
        "(A + B)",
        "(- A)",
        "builtin_and(BB, CC)",
        "labs(A)",
        "fabs(RL)",
        "fabs(T)",
        // Folded by the analyser.
        "7L",
        "MM[1L][2L]",
        "RR.F",
        "(STANDARD_BIT_VECTOR)VHDL_CharArrayConcat<STANDARD_BIT, STANDARD_NATURAL_RANGE>("
        "STANDARD_BIT_VECTOR(\n0L, 1L, true,\nV, true /* slice */),\n"
        "STANDARD_BIT_VECTOR(\n2L, 3L, true,\nV, true /* slice */))",
        "(*(PP))",
        "STD_LOGIC_1164_and_STD_LOGIC_VECTOR_STD_LOGIC_VECTOR_STD_LOGIC_VECTOR(S,\nS)",
        "STANDARD_INTEGER(RL)",
    };
    // The index is also the position of the statement in F, so a statement inserted there shifts
    // every entry after it.
    for (size_t index = 0; index < std::size(expected); index++) {
        EXPECT_EQ(expression(statement(statements, static_cast<int>(index))), expected[index])
            << index;
        EXPECT_EQ(mCompiler->mExpressionDepth, 0);
    }
    // A dereference at the top of a statement goes without the outer parentheses.
    vifNode target = vifGet_has_variable_name(statement(statements, 13));
    // The target of PP.all := 3 goes through the object-name writer directly. Statement 10 reads
    // the same PP.all as a value and gets "(*(PP))".
    EXPECT_EQ(
        written([&] { mCompiler->WriteObjectName(target, body, false, false, false, false); }),
        "*(PP)");
    // A package function takes no instance argument.
    EXPECT_EQ(expression(statement(statements, 14)), "X_F_INTEGER_BIT(A)");

    // A conversion listed for the unit calls its conversion function.
    vifNode conversion = vifGet_has_assigned_exp(statement(statements, 12));
    // This has to come after the table loop: the list is matched against this very node, which was
    // written as STANDARD_INTEGER(RL) there. Once listed, the same node yields a call whose name
    // joins the target type and the source type.
    mCompiler->mTypeConversions.push_back(conversion);
    EXPECT_EQ(expression(statement(statements, 12)), "STANDARD_INTEGER_STANDARD_REAL(RL)");
}

TEST_F(Expressions, SignalAttributesNameTheirTypeAndThePreviousValue) {
    analyse(kExpressions);
    vifNode body = vifGet_has_body_decl(declaration(unit("BODY/X"), "LE"));
    vifNode returned = statement(vifGet_has_stm_s(body), 0);
    EXPECT_EQ(expression(returned), "X_SIG.LAST_EVENT_TIME()");
    // The mode changes the signal's name alone, which gains the mM1_ prefix; the attribute call
    // after it stays as it was.
    mCompiler->mPreviousValueMode = true;
    EXPECT_EQ(expression(returned), "mM1_X_SIG.LAST_EVENT_TIME()");
}

TEST_F(Expressions, AnExpressionWithoutAFormFailsTheUnitNamingItsPlace) {
    analyse(kExpressions);
    vifNode package = unit("X");
    // The element subtype of the array M is a valid node but denotes a type, not a value, so the
    // expression writer has no form for it.
    vifNode indication = vifGet_has_elem_subtype(declaration(package, "M"));
    std::string message = failure<VHDL_Unsupported>(
        [&] { mCompiler->WriteExpression(indication, package, kVifNullNode); });
    // The match stops at the colon after the source path, so the test does not depend on what the
    // message puts there.
    EXPECT_NE(message.find("expression of type 'va_subtype_indicator' not yet supported "
                           "(src/libvhdl/expressions:"),
              std::string::npos)
        << message;
    // The depth must return to zero when the writer leaves by an exception too, not just on a
    // normal return.
    EXPECT_EQ(mCompiler->mExpressionDepth, 0);
    message = failure<VHDL_BadNodeType>(
        [&] { mCompiler->WriteExpression(kVifNullNode, package, kVifNullNode); });
    EXPECT_NE(message.find("bad node type (internal error in src/libvhdl/expressions:"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(" - got null)"), std::string::npos) << message;
}

TEST_F(Expressions, EnumerationLiteralsArePositionsAndImagesCStrings) {
    analyse(R"(
package L is
  type T is (A, 'x', '"', '\', \ext\);
end L;
)");
    vifList literals = vifGet_has_enumeral_s(declaration(unit("L"), "T"));
    const char *images[] = {"\"A\"", "\"x\"", "\"\\\"\"", "\"\\\\\"", "\"\\\\ext\\\\\""};
    for (int index = 0; index < 5; index++) {
        vifNode literal = statement(literals, index);
        EXPECT_EQ(
            written([&] { mCompiler->WriteEnumerationLiteralValue(mCompiler->mStream, literal); }),
            std::to_string(index) + "L");
        EXPECT_EQ(
            written([&] { mCompiler->WriteEnumerationLiteralImage(mCompiler->mStream, literal); }),
            images[index]);
    }
}

} // namespace
