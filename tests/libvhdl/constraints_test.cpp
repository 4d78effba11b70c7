// Constraints and ranges on analysed packages: constructor and range arguments of one and two
// dimensions, lengths, and the loops of for statements with and without suspension, over plain,
// enumeration and attribute ranges.
#include <gtest/gtest.h>

#include "analysed_units.h"

namespace {

// One package serves all the tests here. M has two dimensions, B8 runs downwards, and each
// subprogram checked for its loop has that loop as its first statement.
constexpr const char *kConstraints = R"(
package C is
  type M is array (1 to 2, 0 to 3) of bit;
  subtype B8 is bit_vector(7 downto 0);
  type E3 is (RED, GREEN, BLUE);
  procedure UP;
  procedure WAITING;
  function REVERSED (X : bit_vector) return integer;
  procedure COLOURS;
  procedure DOWN;
end C;
package body C is
  procedure UP is variable N : integer := 0; begin
    for I in 1 to 10 loop N := N + I; end loop;
  end;
  procedure WAITING is begin
    for I in 1 to 10 loop wait for 1 ns; end loop;
  end;
  function REVERSED (X : bit_vector) return integer is variable N : integer := 0; begin
    for I in X'reverse_range loop N := N + I; end loop;
    return N;
  end;
  procedure COLOURS is begin
    for K in E3 loop null; end loop;
  end;
  procedure DOWN is variable N : integer := 0; begin
    for I in 10 downto 1 loop N := N + I; end loop;
  end;
end C;
)";

// Fixture that captures what the generator writes for a constraint or loop, so that tests compare
// the exact C++ text, line breaks included.
class Constraints : public AnalysedUnits {
protected:
    // The first statement of the body of the package's subprogram.
    vifNode firstStatement(const char *inSubprogram) {
        vifNode body = vifGet_has_body_decl(declaration(unit("BODY/C"), inSubprogram));
        return statement(vifGet_has_stm_s(body), 0);
    }
    // The loop's scheme is its parameter, and the parameter's constraint is the range to run over;
    // the writer needs both as well as the loop itself.
    std::string head(vifNode inLoop) {
        vifNode parameter = vifGet_has_scheme(inLoop);
        return written([&] {
            mCompiler->WriteForLoopHead(vifGet_has_constraint(parameter), parameter, inLoop);
        });
    }
    // Takes the same arguments as the head, because the number of braces to close depends on what
    // the head opened.
    std::string tail(vifNode inLoop) {
        vifNode parameter = vifGet_has_scheme(inLoop);
        return written([&] {
            mCompiler->WriteForLoopTail(vifGet_has_constraint(parameter), parameter, inLoop);
        });
    }
};

TEST_F(Constraints, ArgumentsOfTwoDimensionsAreNestedOrFlatInAggregateBoundsMode) {
    analyse(kConstraints);
    vifNode package = unit("C");
    vifNode matrix = vifGet_has_constraint(declaration(package, "M"));
    vifNode byte = declaration(package, "B8");
    // The same call is made in both modes, so only the mode can explain the different text.
    auto range = [&] { mCompiler->WriteRangeArguments(matrix, package); };
    EXPECT_EQ(written(range), "1L, 2L, true,\nC_M_d1(0L, 3L, true)");
    mCompiler->mAggregateBoundsMode = true;
    EXPECT_EQ(written(range), "1L, 2L, true,\n0L, 3L, true");
    // The mode is state of the generator and would otherwise also affect the constraint arguments
    // written next.
    mCompiler->mAggregateBoundsMode = false;
    // The element type is the last argument of the innermost dimension, so STANDARD_BIT appears
    // once, inside C_M_d1.
    EXPECT_EQ(written([&] { mCompiler->WriteConstraintArguments(matrix, package); }),
              "C_M(\n1L, 2L, true,\nC_M_d1(\n0L, 3L, true, STANDARD_BIT()))");
    EXPECT_EQ(
        written([&] { mCompiler->WriteConstraintArguments(vifGet_has_constraint(byte), package); }),
        "STANDARD_BIT_VECTOR(\n7L, 0L, false, STANDARD_BIT())");
    // An enumeration type named without constraint runs over its literals' positions.
    vifNode colours = vifGet_has_constraint(declaration(package, "E3"));
    // The three literals have positions 0 to 2, so the expression gives 2 - 0 + 1 = 3.
    EXPECT_EQ(written([&] { mCompiler->WriteConstraintLength(colours, package); }), "2L - 0L + 1");
    // For a descending range the right bound is subtracted from the left: 1 + (7 - 0) = 8.
    EXPECT_EQ(written([&] { mCompiler->WriteRangeLength(vifGet_has_constraint(byte), package); }),
              "(1L + (7L - 0L))");

    std::string message =
        failure<VHDL_Unsupported>([&] { mCompiler->WriteRangeLength(matrix, package); });
    // The number after the colon is left out of the expected text, so the check does not depend on
    // where the source raises the error.
    EXPECT_NE(message.find("multiple ranges not yet supported (src/libvhdl/constraints:"),
              std::string::npos)
        << message;
}

TEST_F(Constraints, LoopsKeepTheirParameterInAMemberOnlyWhenTheyCanSuspend) {
    analyse(kConstraints);
    // The name p1_I of a suspending loop carries a number, so the counter starts from a known
    // value.
    mCompiler->mUniqueIndex = 0;
    // A loop that cannot suspend declares its parameter locally inside an extra block, which is
    // why its tail closes two braces. The block is there even for COLOURS, which needs no bound
    // variable. WAITING uses a member, opens no block and closes one brace.
    struct Case {
        const char *mSubprogram;
        const char *mHead;
        const char *mTail;
    } cases[] = {
        {"UP", "{\nlong I_rb = 10L;\nfor (long I = 1L; I <= I_rb; ++I) {\n", "}\n}\n"},
        {"DOWN", "{\nlong I_lb = 1L;\nfor (long I = 10L; I >= I_lb; --I) {\n", "}\n}\n"},
        {"WAITING", "for (p1_I = 1L; p1_I <= 10L; ++p1_I) {\n", "}\n"},
        {"COLOURS", "{\nfor (long K = 0L; K <= 2L; ++K) {\n", "}\n}\n"},
        // The bounds of X are open at analysis: the start is its right bound, the limit its
        // left bound, and the steps go against its direction.
        {"REVERSED",
         "{\nbool I_ascending = X.ASCENDING(1L);\nlong I_rb = X.LEFT(1L);\nfor (long I = "
         "X.RIGHT(1L); (I_ascending ? (I >= I_rb) : (I <= I_rb)); (I_ascending ? --I : ++I)) {\n",
         "}\n}\n"},
    };
    for (const Case &test : cases) {
        // For REVERSED with X indexed 1 to 4, the written loop starts at 4 and steps down to 1;
        // with 7 downto 0 it starts at 0 and steps up to 7.
        vifNode loop = firstStatement(test.mSubprogram);
        EXPECT_EQ(head(loop), test.mHead) << test.mSubprogram;
        EXPECT_EQ(tail(loop), test.mTail) << test.mSubprogram;
    }
}

} // namespace
