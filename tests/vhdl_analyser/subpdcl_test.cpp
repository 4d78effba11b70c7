/*
 * Runs small VHDL sources through the analyser and checks how function declarations and bodies are
 * judged and how they are stored. One table of sources, verdicts and first messages drives two of
 * the tests, so a changed row has to hold in both. The other two tests build their own library
 * set: they compile the standard packages first, then a package P that relies on them, and look at
 * the run's result or at the nodes loaded back. A result of 1 is the value they expect from a
 * successful run.
 */
#include <gtest/gtest.h>

#include "declaration_fixture.h"
#include "vhdl_analyser/semantics_sm/symtab.h"

namespace {

// Function specifications and bodies ('93 rules unless said), their verdict and first message.
const T_Verdict kFunctionCases[] = {
    {"package p is\n"
     "  function f (x : integer) return integer;\n"
     "  function \"+\" (a, b : bit_vector) return bit_vector;\n"
     "  impure function g return integer;\n"
     "end p;\n"
     "package body p is\n"
     "  function f (x : integer) return integer is begin end f;\n"
     "  function \"+\" (a, b : bit_vector) return bit_vector is begin end \"+\";\n"
     "  impure function g return integer is begin end;\n"
     "end p;\n",
     false, true, "Missing return statement in function body"},
    {"package p is function \"+\" (a, b, c : integer) return integer; end p;", false, false,
     "Overloaded operator \"+\" may have only 1 or 2 parameters"},
    {"package p is function \"abs\" (a, b : integer) return integer; end p;", false, false,
     "Overloaded operator \"ABS\" must have exactly 1 parameter"},
    {"package p is function f (x : integer) return integer;\n"
     "function f (x : integer) return integer; end p;",
     false, false, "Homograph declaration of subprogram F in declarative region of P"},
    {"package p is constant f : integer := 1; function f (x : integer) return integer; end p;",
     false, false, "Identifier F already declared in declarative region of P"},
    {"package p is function f (x : integer) return integer; end p;\n"
     "package body p is function f (y : integer) return integer is begin end f; end p;",
     false, false, "Parameter name mismatch: declaration and body of subprogram F do not conform"},
    {"package p is function f (x : integer) return integer; end p; package body p is end p;", false,
     false, "Subprogram F declared in P does not have body"},
    {"package p is type t is range 0 to 9; function \"=\" (a, b : t) return boolean; end p;\n"
     "package body p is function \"=\" (a, b : t) return boolean is begin end; end p;",
     false, true, nullptr},
    {"entity e is end e;\n"
     "architecture a of e is function f return bit is begin end g; begin end a;",
     false, false, "Subprogram end label does not match subprogram name : G & F"},
    {"package p is function f (x : integer := 1) return integer; end p;\n"
     "package body p is function f (x : integer := 2) return integer is begin end f; end p;",
     false, false, "Default value mismatch: declaration and body of function F do not conform"},
    {"package p is function f (variable x : integer) return integer; end p;", false, false,
     "The object class of function parameters must be CONSTANT or SIGNAL"},
    {"package p is function f (x : out integer) return integer; end p;", false, false,
     "Only mode IN is allowed for function parameters"},
    {"package p is function f return natural; end p;\n"
     "package body p is function f return integer is begin end f; end p;",
     false, false, "Result subtype mismatch: declaration and body of function F do not conform"},
    {"package p is signal s : bit; function f return s; end p;", false, false,
     "Illegal function result subtype"},
    {"package p is function f return integer is begin end f; end p;", false, false, "Syntax error"},
    {"package p is impure function f return integer; end p;", true, false, "Syntax error"},
};

// An accepted row may still carry a message: the first package passes although its body of F has
// no return statement. The last row switches to the older language rules, where impure is not a
// reserved word, so a declaration that is legal in '93 ends as a syntax error.
TEST_F(DeclarationTest, FunctionDeclarationsAreStoredOrRefused) {
    checkVerdicts(kFunctionCases);
}

// Reuses the table above unchanged, so a row added there is also a statement about this second
// check.
TEST_F(DeclarationTest, GhdlGivesFunctionDeclarationsTheSameVerdicts) {
    checkGhdlVerdicts(kFunctionCases);
}

// A declaration and its body share the parameter list's shape; an explicit operator of a type
// hides its implicit one.
TEST_F(DeclarationTest, ABodyIsBoundToItsDeclaration) {
    // Both runs name the same library set and the same language switch. ASSERT ends the test here
    // if the first run fails, because P needs INTEGER, NATURAL and BOOLEAN from it.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(work("k93",
                   "package p is\n"
                   "  type t is range 0 to 9;\n"
                   "  function \"=\" (a, b : t) return boolean;\n"
                   "  function f (x, y : integer) return natural;\n"
                   "end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    // The nodes are read back by unit name, so what follows describes the stored form of P and not
    // just the verdict. The null check has to come before the first attribute is read.
    vifNode root = load("P");
    ASSERT_NE(root, kVifNullNode);
    vifNode package = vifGet_has_unit(root);
    std::vector<std::string> names;
    // Walks the declarations in stored order, which the comparison below relies on.
    vif_ForEachElement(vifGet_has_subprogram_decl_s(package), [&](vifNode inFunction) {
        names.push_back(vif_Text(vifGet_has_simple_name(vifGet_has_id(inFunction))));
    });
    // An exact comparison of the whole list: an implicit "=" of T listed beside the explicit one
    // would make it fail. Names are stored in upper case, and an operator keeps its quotes as part
    // of the name.
    EXPECT_EQ(names, std::vector<std::string>({"\"=\"", "F"}));
    // F was declared last, so the last element is F.
    vifNode f = vif_LastElement(vifGet_has_subprogram_decl_s(package));
    EXPECT_EQ(vif_KindOf(f), va_func_decl);
    // A function written without pure or impure is stored as pure.
    EXPECT_EQ(vifGet_has_pureness(f), vifEnum::Pure);
    std::vector<std::string> parameters;
    // The single declaration x, y : integer yields two parameter nodes, X and Y.
    vif_ForEachElement(vifGet_has_param_s(f), [&](vifNode inParameter) {
        parameters.push_back(vif_Text(vifGet_has_simple_name(vifGet_has_id(inParameter))));
        // The source names neither class nor mode, so these are the defaults the analyser filled
        // in.
        EXPECT_EQ(vifGet_has_class(inParameter), vifEnum::Constant_Object);
        EXPECT_EQ(vifGet_has_mode(inParameter), vifEnum::In_Mode);
    });
    EXPECT_EQ(parameters, std::vector<std::string>({"X", "Y"}));
    vifNode equal = vif_FirstElement(vifGet_has_subprogram_decl_s(package));
    // An operator gets a node kind of its own, and its meaning is held as an enum value beside the
    // quoted name.
    EXPECT_EQ(vif_KindOf(equal), va_operator_decl);
    EXPECT_EQ(vifGet_has_operator(equal), vifEnum::Equal);
}

// A unit of a library that maps the VHDL-AMS STD sees both forms of NOW, FREQUENCY and the
// DOMAIN signal.
TEST_F(DeclarationTest, AmsUnitsSeeNowFrequencyAndDomain) {
    // No language switch is passed here or below, in contrast to the '93 runs, and the package
    // depends on the AMS declarations.
    ASSERT_EQ(standard("ams", {}).mResult, 1);
    // T and R both read now, once as a time and once as a real number, so the expected type has to
    // pick the right form of the function.
    T_TavikRun result = work("ams",
                             "package p is\n"
                             "  constant t : delay_length := now;\n"
                             "  constant r : real := now;\n"
                             "  constant f : real := frequency;\n"
                             "  constant d : domain_type := domain;\n"
                             "end p;\n",
                             {});
    // Prints both output streams on failure, since the result number alone does not tell which
    // constant was refused.
    EXPECT_EQ(result.mResult, 1) << result.mOut << result.mErr;
}

} // namespace
