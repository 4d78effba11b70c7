/*
 * Runs VHDL texts with sequential statements through the analyser and checks that legal ones are
 * accepted, illegal ones are refused with a given message, and a case statement is stored in the
 * expected form. Two builder functions wrap statements into a complete package and body, so each
 * case spells out little more than the statement of interest. The accepted texts are also given to
 * GHDL as a second opinion. Tests that call work() first build the standard library for the same
 * library name and language version.
 */
#include <gtest/gtest.h>

#include <string>

#include "declaration_fixture.h"

namespace {

// A package with a signal, and its body holding the subprograms given.
std::string package(const std::string &inBody) {
    // The package declares both pr and fn, so the given body must complete both. The signal s is
    // visible in the body without being a parameter of pr, which the illegal target case relies
    // on.
    return "package p is\n"
           "  signal s : bit;\n"
           "  type rec is record a, b : integer; end record;\n"
           "  procedure pr (signal t : out bit; x : inout integer);\n"
           "  function fn (x : integer) return integer;\n"
           "end p;\n"
           "package body p is\n" +
           inBody + "end p;\n";
}

const char *const kFunction =
    "  function fn (x : integer) return integer is begin return x + 1; end fn;\n";

// A procedure with the statements given, and the ordinary function.
std::string procedure(const std::string &inStatements, const std::string &inDeclarations = "") {
    // The declarations land between "is" and "begin", and fn is appended so that a case about pr
    // does not fail for a missing function body. Cases that need their own fn call package()
    // directly.
    return package("  procedure pr (signal t : out bit; x : inout integer) is\n" + inDeclarations +
                   "  begin\n" + inStatements + "\n  end pr;\n" + kFunction);
}

// One legal procedure that goes through the statement forms, including labelled next and exit
// across nested loops, a waveform with two elements, an aggregate as target and an allocator. The
// tables below take a pointer to its characters, so it must be defined before them: objects in one
// source file are initialised in order of definition.
const std::string kEveryStatement =
    procedure("    if x > 0 then v := 1; elsif x < 0 then v := 2; else v := 3; end if;\n"
              "    case x is\n"
              "      when 1 to 3 => null;\n"
              "      when 4 | 5 => v := 4;\n"
              "      when others => v := 5;\n"
              "    end case;\n"
              "    outer: loop\n"
              "      inner: for i in 0 to 3 loop\n"
              "        next outer when i = 2;\n"
              "        exit inner when i = 3;\n"
              "      end loop inner;\n"
              "      while v < 10 loop v := v + 1; end loop;\n"
              "      exit;\n"
              "    end loop outer;\n"
              "    wait on s until s = '1' for 10 ns;\n"
              "    assert v = 5 report \"bad\" severity note;\n"
              "    report \"done\";\n"
              "    null;\n"
              "    t <= '1' after 1 ns, '0' after 2 ns;\n"
              "    (v, w) := r;\n"
              "    x := v;\n"
              "    a := new integer'(5);\n"
              "    return;",
              "    variable v, w : integer := 0;\n    variable r : rec;\n"
              "    type ip is access integer;\n    variable a : ip;\n");

// The fields are the source text, whether it is analysed as VHDL'87, whether it must be accepted,
// and the expected message, null where none is looked for. The second text keeps to constructs
// that are legal in VHDL'87.
const T_Verdict kStatementCases[] = {
    {kEveryStatement.c_str(), false, true, nullptr},
    {"package p is procedure pr; end p;\npackage body p is\n"
     "  procedure pr is begin null; end pr;\nend p;\n",
     true, true, nullptr},
    // The array attributes of an access value are those of the array it designates.
    {"package p is procedure pr; end p;\npackage body p is\n"
     "  procedure pr is\n"
     "    type text is access string;\n"
     "    type holder is record store : text; end record;\n"
     "    variable l : text := new string'(\"abc\");\n"
     "    variable h : holder := (store => new string(1 to 4));\n"
     "    variable n : natural;\n"
     "  begin\n"
     "    n := l'length + h.store'length;\n"
     "    for i in h.store'range loop h.store(i) := l(l'low); end loop;\n"
     "  end pr;\nend p;\n",
     false, true, nullptr},
};

TEST_F(DeclarationTest, SubprogramBodiesWithEveryStatementAreStored) {
    checkVerdicts(kStatementCases);
}

TEST_F(DeclarationTest, SubprogramBodiesWithEveryStatementAreAcceptedByGhdl) {
    checkGhdlVerdicts(kStatementCases);
}

// Refused statements, one per text, with the message each gives.
struct T_Refusal {
    // Owns the text, because the cases are assembled at run time and a T_Verdict holds nothing but
    // a pointer.
    std::string mText;
    // Selects VHDL'87 for constructs that are legal in VHDL'93, such as a report statement or a
    // label on null.
    bool m87;
    const char *mMessage;
};

std::vector<T_Refusal> refusals() {
    // The first entry must remain the incomplete case: its bit selector has a choice for '0' and
    // none for '1', and the test below analyses it again under the extended rules.
    return {
        {procedure("    case b is when '0' => null; end case;", "    variable b : bit;\n"), false,
         "Choices do not cover all cases"},
        {procedure("    case x is when others => null; when 1 => null; end case;"), false,
         "Others choice must be the last one"},
        {procedure("    case x is when 1 to 3 => null; when 2 => null; when others => null; "
                   "end case;"),
         false, "Choices must not intersect"},
        {procedure("    exit;"), false, "Exit statement is only allowed within a loop statement"},
        {procedure("    return 5;"), false,
         "Return statement in a procedure body must not have an expression"},
        {procedure("    s <= '1';"), false,
         "Illegal target assignment: signal must be a formal parameter of procedure PR"},
        {procedure("    v := 'a';", "    variable v : integer;\n"), false,
         "Type check error: expression is not of type STD.STANDARD.INTEGER"},
        {procedure("    L1: for i in 0 to 1 loop null; end loop L2;"), false,
         "Loop labels do not match : L2 & L1"},
        {package("  procedure pr (signal t : out bit; x : inout integer) is begin null; end "
                 "pr;\n"
                 "  function fn (x : integer) return integer is begin wait for 1 ns; return x; "
                 "end fn;\n"),
         false, "Illegal wait statement: cannot appear inside function body"},
        {procedure("    report \"x\";"), true, "[Legal in VHDL'93] Syntax error"},
        {procedure("    L: null;"), true, "[Legal in VHDL'93] Label is not allowed in VHDL'87"},
        {procedure("    a := new string;",
                   "    type line is access string;\n    variable a : line;\n"),
         false, "Allocator error: subtype indication STD.STANDARD.STRING is unconstrained"},
        {procedure("    wait on v;", "    variable v : bit;\n"), false,
         "V is not a signal: only signal names are allowed in sensivity list"},
        {procedure("    null;", "    signal g : bit;\n"), false,
         "Signal declaration is not allowed in a subprogram declarative part"},
    };
}

TEST_F(DeclarationTest, IllegalStatementsAreRefusedWithTheirMessage) {
    std::vector<T_Refusal> cases = refusals();
    std::vector<T_Verdict> verdicts;
    // The verdicts point into the strings of cases, so that vector has to stay alive and unchanged
    // until the loop below is done.
    for (const T_Refusal &r : cases)
        verdicts.push_back({r.mText.c_str(), r.m87, false, r.mMessage});
    // Each language version gets its own library with its own standard package, and the units are
    // later analysed in the library that matches their version.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(standard("k87", {"-k", "87"}).mResult, 1);
    for (const T_Verdict &v : verdicts) {
        // Prints the VHDL text with a failure, since the loop gives no other hint of which case
        // went wrong.
        SCOPED_TRACE(v.mText);
        T_TavikRun result =
            v.m87 ? work("k87", v.mText, {"-k", "87"}) : work("k93", v.mText, {"-k", "93"});
        EXPECT_EQ(result.mResult, 0) << result.mOut << result.mErr;
        // Looks in both streams together, so the test does not depend on which one carries the
        // message.
        EXPECT_TRUE(contains(result.mOut + result.mErr, v.mMessage)) << result.mOut << result.mErr;
    }
    // Under the extended rules a case that misses values is only warned about.
    T_TavikRun extended = work("k93", cases[0].mText, {"-k", "93e"});
    EXPECT_EQ(extended.mResult, 1) << extended.mOut << extended.mErr;
    EXPECT_TRUE(contains(extended.mOut + extended.mErr, "[Warning] Choices do not cover all cases"))
        << extended.mOut << extended.mErr;
}

// The case alternatives are stored by their values, one after the other, and the others
// alternative takes the values no choice names.
TEST_F(DeclarationTest, CaseAlternativesCoverTheSelectorInTheOrderOfItsValues) {
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    std::string text = "package q is end q;\npackage body q is\n"
                       "  function f (c : character) return integer is\n"
                       "  begin\n"
                       "    case c is\n"
                       "      when 'c' | 'a' => return 1;\n"
                       "      when 'x' to 'z' => return 2;\n"
                       "      when others => return 3;\n"
                       "    end case;\n"
                       "  end f;\nend q;\n";
    ASSERT_EQ(work("k93", text, {"-k", "93"}).mResult, 1);
    vifNode body = load("BODY/Q");
    ASSERT_NE(body, kVifNullNode);
    vifNode function = kVifNullNode;
    // Picks the function body out of the package body's declarations by kind, so its position in
    // the list does not matter. The text has just one.
    vif_ForEachElement(vifGet_has_decl_s(vifGet_has_unit(body)), [&](vifNode inItem) {
        if (vif_KindOf(inItem) == va_func_body)
            function = inItem;
    });
    ASSERT_NE(function, kVifNullNode);
    vifNode statement = vif_FirstElement(vifGet_has_stm_s(function));
    ASSERT_EQ(vif_KindOf(statement), va_case_stm);
    // Upper bounds of the stored ranges; each range starts one past the previous bound. The
    // choices give 97 for 'a', 99 for 'c' and 120 to 122 for 'x' to 'z'. The others alternative
    // fills the gaps 0 to 96, 98, 100 to 119 and 123 to 255. That makes seven bounds, although the
    // source has three alternatives and lists 'c' before 'a'.
    std::vector<int> upTo;
    std::vector<int> kinds;
    vif_ForEachElement(vifGet_has_alternative_s(statement), [&](vifNode inAlternative) {
        kinds.push_back(vif_KindOf(inAlternative));
        // An upper bound is read from discrete alternatives alone, while the kind is recorded for
        // each one, so the closing others alternative appears in kinds but not in upTo.
        if (vif_KindOf(inAlternative) == va_case_alternative_for_discrete)
            upTo.push_back(vifGet_has_int_32(vifGet_is_associated_up_to(inAlternative)));
    });
    // 'a' is 97, 'c' 99, 'x' to 'z' 120 to 122, CHARACTER ends at 255.
    EXPECT_EQ(upTo, std::vector<int>({96, 97, 98, 99, 119, 122, 255}));
    // Calling back() on an empty vector is undefined, so an empty list has to stop the test first.
    ASSERT_FALSE(kinds.empty());
    // The others alternative still has a node of its own at the end, besides the ranges that were
    // filled in for it.
    EXPECT_EQ(kinds.back(), va_others_case_alternative);
}

} // namespace
