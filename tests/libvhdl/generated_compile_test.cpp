// Expressions, loops and constructor arguments written from an analysed package compile with
// g++ against the run time's headers, inside a function that declares the objects they name as
// the object writers will.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "analysed_units.h"

namespace {

// Assembles one C++ unit from the text the writers give for an analysed package and lets g++ check
// it with -fsyntax-only, so nothing is linked or run. The test opens a namespace, declares by hand
// the objects the written text will name, adds the statements of F and a few other values inside
// one function, then gives each loop a function of its own. The declarations have to precede the
// text that uses them. The helper puts the include lines in front and answers with an empty string
// on success, so a failed comparison shows the messages of g++ together with the code.
class GeneratedCompile : public AnalysedUnits {
protected:
    // "" when the unit text compiles as generated units do, else the compiler's messages.
    std::string compile(const std::string &inCode) {
        std::string source = mDir / "unit.cpp";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before g++ reads it.
        std::ofstream(source) << "#include \"std_standard.hpp\"\n#include <cmath>\n#include "
                                 "<cstdlib>\nusing namespace STD;\n"
                              << inCode;
        std::string log = mDir / "unit.log";
        // Standard error joins standard output in the log, since g++ reports its errors there.
        std::string command = "g++ -std=gnu++17 -fsyntax-only -I\"" VHDL_INCLUDE_DIR "\" \"" +
                              source + "\" > \"" + log + "\" 2>&1";
        int status = std::system(command.c_str());
        std::string messages = readFile(log);
        // A failure that leaves the log empty still gives a text, so it cannot pass for success.
        return status == 0 ? "" : messages.empty() ? "g++ failed" : messages + "\n" + inCode;
    }
};

TEST_F(GeneratedCompile, WrittenExpressionsLoopsAndConstructorsCompileAgainstTheRunTime) {
    analyse(R"(
package G is
  type E3 is (RED, GREEN, BLUE);
  subtype B8 is bit_vector(7 downto 0);
  constant MINI : integer := -2147483648;
  constant TEXT : string := "a\b""c";
  signal SIG : bit;
  function F (X : integer) return bit;
  impure function LE return time;
  function REVERSED (X : bit_vector) return integer;
  procedure UP;
end G;
package body G is
  function F (X : integer) return bit is
    variable A, B : integer := X;
    variable RL : real := 1.0;
    variable T : time := 1 ns;
    variable V : bit_vector(0 to 3);
    variable BB, CC : bit;
  begin
    A := A + B;
    A := -A;
    BB := BB and CC;
    A := abs A;
    RL := abs RL;
    T := abs T;
    A := A * 3 - B / 2;
    BB := not BB;
    V := V(0 to 1) & V(2 to 3);
    A := integer(RL);
    RL := real(A) ** 2;
    A := A mod 3;
    return F(A);
  end;
  impure function LE return time is begin return SIG'last_event; end;
  function REVERSED (X : bit_vector) return integer is variable N : integer := 0; begin
    for I in X'reverse_range loop N := N + I; end loop;
    return N;
  end;
  procedure UP is variable N : integer := 0; begin
    for I in 1 to 10 loop N := N + I; end loop;
  end;
end G;
)");
    vifNode package = unit("G");
    vifNode bodies = unit("BODY/G");
    auto text = [&](const std::function<void()> &inWriter) { return written(inWriter); };
    auto value = [&](vifNode inNode, vifNode inContext) {
        return text([&] { mCompiler->WriteExpression(inNode, inContext, kVifNullNode); });
    };

    // The names must match what the writers produce: the package signal SIG becomes G_SIG, and the
    // call in the return statement of F goes to G_F_INTEGER_BIT. V has the bounds 0 to 3 it has in
    // F, and X is a parameter because the loops and calls of the package use it as one.
    std::string code = "namespace WORK {\nSTANDARD_BIT G_SIG;\n"
                       "long G_F_INTEGER_BIT(long X) { return X; }\n"
                       "void Expressions(long X) {\n"
                       "STANDARD_INTEGER A, B; STANDARD_REAL RL; STANDARD_TIME T;\n"
                       "STANDARD_BIT_VECTOR V(0L, 3L, true); STANDARD_BIT BB, CC;\n";
    vifNode f = vifGet_has_body_decl(declaration(bodies, "F"));
    vifList statements = vifGet_has_stm_s(f);
    for (vifItem item = vifListFirst(statements); item != 0; item = vifItemNext(item)) {
        vifNode statement = vifItemNode(item);
        // The enclosing C++ function returns void, so the returned value is written as a discarded
        // expression. It also has no target, which the code below expects of every other
        // statement.
        if (vhdl_IsKind(statement, {va_return_stm})) {
            code += "(void)" + value(vifGet_has_return_exp(statement), statement) + ";\n";
            continue;
        }
        std::string target = text([&] {
            mCompiler->WriteObjectName(vifGet_has_variable_name(statement), statement, false, false,
                                       false, false);
        });
        code += target + " = " + value(vifGet_has_assigned_exp(statement), statement) + ";\n";
    }
    for (const char *constant : {"MINI", "TEXT"}) {
        // The local variable hides the fixture's declaration() from its own initialiser onwards,
        // hence the search through find().
        vifNode declaration = find(vifGet_has_decl_s(package), constant);
        code += "(void)" + value(vifGet_has_value_exp(declaration), declaration) + ";\n";
    }
    vifNode le = vifGet_has_body_decl(declaration(bodies, "LE"));
    vifNode returned = vifGet_has_return_exp(statement(vifGet_has_stm_s(le), 0));
    code += "double theLast = " + value(returned, le) + ";\n(void)theLast;\n";
    // The written text follows the equals sign directly, so the writer must supply a complete
    // initialiser for the range 7 downto 0, not a bare list of bounds.
    vifNode byte = vifGet_has_constraint(declaration(package, "B8"));
    code += "STANDARD_BIT_VECTOR theByte = " +
            text([&] { mCompiler->WriteConstraintArguments(byte, package); }) + ";\n";
    // Closes the function only; the namespace stays open for the loop functions.
    code += "}\n";

    // The loops, each in the function of its subprogram.
    for (const char *subprogram : {"REVERSED", "UP"}) {
        vifNode body = vifGet_has_body_decl(declaration(bodies, subprogram));
        // The loop must stay the first statement of both subprograms. Its scheme is the loop
        // parameter, whose constraint is the range: X'reverse_range in one, 1 to 10 in the other.
        vifNode loop = statement(vifGet_has_stm_s(body), 0);
        vifNode parameter = vifGet_has_scheme(loop);
        vifNode range = vifGet_has_constraint(parameter);
        // The loop body is fixed text that uses I, so the written head has to declare it and the
        // tail has to close what the head opened. UP takes X as well, although its range does not
        // need it, so that one template serves both.
        code +=
            std::string("long ") + subprogram +
            "(const STANDARD_BIT_VECTOR &X) {\nSTANDARD_INTEGER N = 0L;\n(void)X;\n" +
            text([&] { mCompiler->WriteForLoopHead(range, parameter, loop); }) + "N = N + I;\n" +
            text([&] { mCompiler->WriteForLoopTail(range, parameter, loop); }) + "return N;\n}\n";
    }
    code += "}\n";
    EXPECT_EQ(compile(code), "");
}

} // namespace
