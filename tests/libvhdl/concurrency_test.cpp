// Whether analysed code can suspend: waits nested in statements, procedures that call
// themselves, the run time's procedures, and procedures whose bodies lie in another library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "analysed_units.h"

namespace {

// Fixture for questions about suspension, asked of units that were analysed from VHDL text. The
// tests pick nodes by name and position, so the order of statements in the embedded sources is
// part of each test.
class Concurrency : public AnalysedUnits {
protected:
    // Goes from the procedure's declaration to its body through the link in the node; inUnit is
    // the unit that is searched for the declaration.
    vifNode body(vifNode inUnit, const char *inProcedure) {
        return vifGet_has_body_decl(declaration(inUnit, inProcedure));
    }
};

TEST_F(Concurrency, AWaitNestedInStatementsOrCalledProceduresMakesCodeSuspend) {
    analyse(R"(
use std.textio.all;
package Q is
  procedure NESTED (C : boolean);
  procedure PLAIN (N : integer);
  procedure SELF (N : integer);
  procedure SELF_WAITING (N : integer);
  procedure CALLER;
  procedure PRINTS;
end Q;
package body Q is
  procedure NESTED (C : boolean) is begin
    if C then
      for I in 1 to 3 loop wait for 1 ns; end loop;
    end if;
  end;
  procedure PLAIN (N : integer) is variable V : integer; begin V := N; end;
  procedure SELF (N : integer) is begin
    if N > 0 then SELF(N - 1); end if;
  end;
  procedure SELF_WAITING (N : integer) is begin
    if N > 0 then SELF_WAITING(N - 1); end if;
    wait for 1 ns;
  end;
  procedure CALLER is begin NESTED(true); end;
  procedure PRINTS is variable L : line; begin writeline(output, L); end;
end Q;
)");
    vifNode package = unit("Q");
    vifNode bodies = unit("BODY/Q");
    // The call inside the if statement that opens each body.
    auto innerCall = [&](const char *inProcedure) {
        // Follows the first statement, its first alternative and the first statement in that, so
        // it fits only bodies that open with an if statement.
        vifNode ifStatement = statement(vifGet_has_stm_s(body(bodies, inProcedure)), 0);
        return statement(vifGet_has_stm_s(statement(vifGet_has_alternative_s(ifStatement), 0)), 0);
    };
    // A recursive call answers no while its body is examined, and nothing is kept for it: asked
    // later, it follows the body's own answer.
    vifNode selfCall = innerCall("SELF");
    // The whole procedure is asked about first, so that the recursive call is met while its own
    // body is still being examined.
    EXPECT_FALSE(vhdl_NodeHasConcurrency(declaration(package, "SELF")));
    // Zero means that no answer is kept on the node, while 1 on the body below is a kept no.
    EXPECT_EQ(vifGet_has_concurrent_stms(selfCall), 0);
    EXPECT_EQ(vifGet_has_concurrent_stms(body(bodies, "SELF")), 1);
    vifNode waitingCall = innerCall("SELF_WAITING");
    // The wait stands after the recursive call, so the provisional no for that call is wrong in
    // the end. Had it been kept, the direct question two lines below would get false.
    EXPECT_TRUE(vhdl_NodeHasConcurrency(declaration(package, "SELF_WAITING")));
    EXPECT_EQ(vifGet_has_concurrent_stms(waitingCall), 0);
    EXPECT_TRUE(vhdl_StatementHasConcurrency(waitingCall));

    struct Case {
        const char *mProcedure;
        bool mSuspends;
    } cases[] = {{"NESTED", true},       {"PLAIN", false}, {"SELF", false},
                 {"SELF_WAITING", true}, {"CALLER", true}, {"PRINTS", false}};
    for (const Case &test : cases) {
        EXPECT_EQ(vhdl_NodeHasConcurrency(declaration(package, test.mProcedure)), test.mSuspends)
            << test.mProcedure;
        // The first statement of each body decides the result. In SELF_WAITING that is the if
        // statement, which suspends only through its recursive call and so relies on the answer
        // for the body.
        EXPECT_EQ(vhdl_StatementHasConcurrency(
                      statement(vifGet_has_stm_s(body(bodies, test.mProcedure)), 0)),
                  test.mSuspends)
            << test.mProcedure;
    }
    // TEXTIO's procedures are the run time's: no body is looked for.
    vifUnitHandle *handle = nullptr;
    // PRINTS calls writeline, so a search for its body would have loaded this unit.
    EXPECT_EQ(vifFindLoadedUnit("STD", "BODY/TEXTIO", handle), kVifNullNode);
}

TEST_F(Concurrency, APackageProcedureOfAnotherLibraryIsExaminedThroughItsPackageBody) {
    // This package goes into library OTHER and must be analysed first, because the use clause of
    // the next source refers to it.
    analyse(R"(
package PW is
  procedure PAUSE; procedure NOTHING;
  procedure SOME (X : integer); procedure SOME (X : real);
end PW;
package body PW is
  procedure PAUSE is begin wait for 1 ns; end;
  procedure NOTHING is begin null; end;
  procedure SOME (X : integer) is begin null; end;
  procedure SOME (X : real) is begin wait for 1 ns; end;
end PW;
)",
            "OTHER");
    analyse(R"(
library OTHER; use OTHER.PW.all;
package U is procedure RUN; procedure IDLE; procedure OVERLOADED; end U;
package body U is
  procedure RUN is begin PAUSE; end;
  procedure IDLE is begin NOTHING; end;
  procedure OVERLOADED is begin SOME(1); SOME(1.0); end;
end U;
)");
    vifNode bodies = unit("BODY/U");
    // RUN holds no wait of its own; the answer comes from PAUSE, whose body lies in the other
    // library.
    EXPECT_TRUE(vhdl_StatementHasConcurrency(statement(vifGet_has_stm_s(body(bodies, "RUN")), 0)));
    EXPECT_FALSE(
        vhdl_StatementHasConcurrency(statement(vifGet_has_stm_s(body(bodies, "IDLE")), 0)));
    // Each of two overloaded procedures is examined through its own body.
    vifList overloaded = vifGet_has_stm_s(body(bodies, "OVERLOADED"));
    // The call with 1 resolves to the integer version, which does nothing, and the call with 1.0
    // to the real version, which waits. A search by name alone would give both calls the same
    // answer.
    EXPECT_FALSE(vhdl_StatementHasConcurrency(statement(overloaded, 0)));
    EXPECT_TRUE(vhdl_StatementHasConcurrency(statement(overloaded, 1)));
}

TEST_F(Concurrency, AMissingPackageBodyFailsTheUnitNamingLibraryUnitAndProcedure) {
    // The package declares a procedure but no body is analysed for it. Analysis of the caller
    // still succeeds, and the gap shows only when suspension is asked about.
    analyse("package LONE is procedure P; end LONE;\n", "OTHER");
    analyse(R"(
library OTHER; use OTHER.LONE.all;
package U is procedure RUN; end U;
package body U is procedure RUN is begin P; end; end U;
)");
    vifNode call = statement(vifGet_has_stm_s(body(unit("BODY/U"), "RUN")), 0);
    // The question cannot be answered without the body, so it throws instead of assuming no.
    std::string message = failure<VHDL_Exception>([&] { vhdl_StatementHasConcurrency(call); });
    EXPECT_NE(message.find("unable to open library 'OTHER' unit 'BODY/LONE' \nto find the "
                           "procedure body 'P'\n"),
              std::string::npos)
        << message;
}

} // namespace

namespace {

TEST_F(Concurrency, ABreakStatementNeverSuspendsAndKeepsNoAnswer) {
    // VHDL-AMS, against a STANDARD of its own.
    std::string standard = mDir / "ams";
    // The libraries created below go into this directory, so it is made first.
    mkdir(standard.c_str(), 0777);
    const char *directory = mDir.path().c_str();
    std::string source = mDir / "breaks.vhd";
    writeFile(source, R"(
entity E is end E;
architecture A of E is
  quantity Q : real;
begin
  Q == 1.0;
  process begin
    break;
    wait;
  end process;
end A;
)");
    bool analysed = false;
    auto [out, err] = captured([&] {
        // Each step needs the one before it, and the chain stops at the first that fails: the
        // language kind, the standard libraries, WORK, its reference to the new STD, and then the
        // compilation.
        analysed =
            TAVIK_SetLanguageKind("ams") && TAVIK_CreateStdIeee(standard.c_str()) &&
            TAVIK_CreateLibrary(directory, "WORK") &&
            TAVIK_AddReferenceLibrary(directory, "WORK", "STD", (standard + "/STD").c_str()) &&
            TAVIK_Compile(directory, "WORK", source.c_str());
        // The language kind is not tied to an object here, so it is set back to 93 even when the
        // analysis failed; otherwise later tests would run as AMS.
        TAVIK_SetLanguageKind("93");
    });
    // Done before the assertion, so that a failed analysis leaves no library open either.
    lib_CloseAllLibraries();
    ASSERT_TRUE(analysed) << out << err;
    // Index 0 is the simultaneous equation on Q, so the process is statement 1.
    vifNode process = statement(vifGet_has_stm_s(unit("A/E")), 1);
    vifNode breakStatement = statement(vifGet_has_stm_s(process), 0);
    // Confirms that the positions above found the break statement before anything is concluded
    // from it.
    ASSERT_TRUE(vhdl_IsKind(breakStatement, {va_break_stm})) << vhdl_KindName(breakStatement);
    EXPECT_FALSE(vhdl_StatementHasConcurrency(breakStatement));
    EXPECT_EQ(vifGet_has_concurrent_stms(breakStatement), 0);
    // The process still suspends, through the wait that follows the break.
    EXPECT_TRUE(vhdl_StatementHasConcurrency(process));
}

} // namespace
