/*
 * Analyses constants, signals, shared variables, generics and ports, and checks both the verdicts
 * and the trees that are stored. Two tables hold texts with their expected outcome, and each table
 * is used by two tests, one through checkVerdicts and one through checkGhdlVerdicts. The remaining
 * two tests build a standard library for VHDL'93 under the name k93, analyse one accepted text
 * against it, load the stored unit and walk its nodes. In those the order matters: standard
 * library, text, load, then the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "declaration_fixture.h"
#include "program_run.h"
#include "unit_checks.h"
#include "vhdl_analyser/semantics_sm/symtab.h"

namespace {

// Each text alone in a WORK library ('93 rules), its verdict and our first message.
const T_Verdict kObjectCases[] = {
    {"package p is\n"
     "  constant k : integer := 3;\n"
     "  signal a : bit;\n"
     "  signal b : bit_vector(0 to 3);\n"
     "  signal c : integer := 5;\n"
     "  type r is record x : integer; y : bit; end record;\n"
     "  signal d : r;\n"
     "  shared variable v : integer;\n"
     "  constant d2 : integer;\n"
     "end p;\n"
     "package body p is constant d2 : integer := k + 1; end p;\n",
     false, true, nullptr},
    {"entity e is end e; architecture a of e is constant c : integer; begin end a;", false, false,
     "Missing expression: a deferred constant is only allowed in a package declaration"},
    {"package p is constant c : natural; end p;\n"
     "package body p is constant c : integer := 1; end p;",
     false, false, "Subtypes of deferred and full declarations of constant C do not conform"},
    {"package p is constant c : integer; end p; package body p is end p;", false, false,
     "Deferred constant C declared in package P does not have full declaration"},
    {"package p is signal s : bit_vector; end p;", false, false,
     "Subtype STD.STANDARD.BIT_VECTOR is unconstrained: variables and signals must be "
     "constrained"},
    {"package p is type a is access integer; constant c : a := null; end p;", false, false,
     "WORK.P.A is an access type: such a type is legal for variables only"},
    {"package p is constant c : in integer := 1; end p;", false, false,
     "Mode indication is illegal in such an object declaration"},
    {"package p is constant c : integer := 1 bus; end p;", false, false, nullptr},
    {"package p is signal s : bit bus; end p;", false, false,
     "Guarded signals must be resolved: STD.STANDARD.BIT is not a resolved subtype"},
    {"package p is shared variable v : integer register; end p;", false, false,
     "Guard indication is only allowed for objects of class SIGNAL"},
    {"entity e is end e; architecture a of e is signal s, t : bit_vector(0 to 7);\n"
     "signal u : bit := s(0); begin end a;",
     false, true, nullptr},
};

// Generic and port clauses of entities and components: the text, then our first message.
const T_Verdict kInterfaceCases[] = {
    {"entity e is\n"
     "  generic (n : integer := 4; constant w : natural);\n"
     "  port (a, b : in bit; y : out bit_vector(0 to n - 1); z : inout bit := '0';\n"
     "        q : buffer integer; l : linkage bit; v : in bit_vector);\n"
     "  constant k : integer := n + 1;\n"
     "end e;\n"
     "architecture x of e is\n"
     "  signal s : bit_vector(0 to w - 1);\n"
     "  alias yy : bit_vector(0 to n - 1) is y;\n"
     "  component c is\n"
     "    generic (t : time := 1 ns);\n"
     "    port (p : in bit; r : out bit_vector(1 to 3));\n"
     "  end component c;\n"
     "begin\n"
     "end x;\n",
     false, true, nullptr},
    {"entity e is generic (n : integer := 2); port (a : bit; g : bit bus := '1'); end e;\n"
     "architecture x of e is component c generic (t : time); port (p : in bit_vector(1 to n));\n"
     "end component; begin end x;\n",
     true, false, "Guarded signals must be resolved: STD.STANDARD.BIT is not a resolved subtype"},
    {"entity e is generic (n : integer := 2); port (a : bit); end e;\n"
     "architecture x of e is component c generic (t : time); port (p : in bit_vector(1 to n));\n"
     "end component; begin end x;\n",
     true, true, nullptr},
    {"entity e is generic (g : out integer); end e;", false, false,
     "Only mode IN is allowed for generic parameters"},
    {"entity e is generic (signal g : integer); end e;", false, false,
     "The object class of generic parameters must be CONSTANT"},
    {"entity e is port (variable a : inout bit); end e;", false, false,
     "The object class of ports must be SIGNAL"},
    {"entity e is port (p : linkage bit := '0'); end e;", false, false,
     "Default expression not allowed for ports of mode LINKAGE"},
    {"entity e is port (p : bit register); end e;", false, false,
     "REGISTER kind is not allowed for ports or subprogram signal parameters"},
    {"package p is type a is access integer; end p;\n"
     "use work.p.all; entity e is port (x : a); end e;",
     false, false, "WORK.P.A is an access type: legal for parameters of class variable only"},
    {"package p is type f is file of integer; end p;\n"
     "use work.p.all; entity e is generic (x : f); end e;",
     false, false, "WORK.P.F is a file type: legal for parameters of class variable only"},
    {"entity e is port (a : bit; a : bit); end e;", false, false,
     "Identifier A already declared in declarative region of E"},
    // Names of a clause become visible when the clause ends.
    {"entity e is generic (n : integer := 1; m : integer := n); end e;", false, false,
     "Use of name N is illegal at this place"},
    {"entity e is generic (n : integer := 1) port (a : bit); end e;", false, false,
     "Syntax error: received 'port'"},
};

// The second and third texts form a pair: they differ in the port g : bit bus, and without it the
// text is accepted, so the refusal comes from the guarded port. The accepted texts also use
// generics after their clause has ended, as in constant k := n + 1 in the entity, the signal sized
// by w in the architecture and the component port sized by n, while m : integer := n inside the
// same clause is refused.
TEST_F(DeclarationTest, GenericAndPortClausesAreStoredOrRefused) {
    checkVerdicts(kInterfaceCases);
}

// This runs the same table as the test above, so a case added or changed there has to hold for
// both tests.
TEST_F(DeclarationTest, GhdlGivesGenericAndPortClausesTheSameVerdicts) {
    checkGhdlVerdicts(kInterfaceCases);
}

// Generics are constants of mode in, ports signals of their mode, each in the list of its
// entity in the order written; a port's default is only the one written.
TEST_F(DeclarationTest, GenericsAndPortsJoinTheirEntitysLists) {
    // The unit is analysed against this standard library, so a failure here ends the test before
    // the text is tried.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    // The text mixes what the lists must tell apart: a generic with and one without a default, two
    // ports from one declaration with no mode written, and an out port with a default.
    ASSERT_EQ(work("k93",
                   "entity e is\n"
                   "  generic (n : integer := 4; w : natural);\n"
                   "  port (a, b : bit; y : out bit_vector(0 to n - 1) := (others => '1'));\n"
                   "end e;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    // Loading gives the root of the stored unit, and the entity itself hangs below it. The lists
    // are thus read from what was stored.
    vifNode root = load("E");
    ASSERT_NE(root, kVifNullNode);
    vifNode entity = vifGet_has_unit(root);
    // A flat copy of what is compared for one generic or port. Kind, class and mode are plain
    // integers, so that values of different enumerations fit one initialiser list and are printed
    // as numbers when a check fails.
    struct T_Interface {
        std::string mName;
        int mKind, mClass, mMode;
        // This records whether a default expression is attached. Its content isn't compared.
        bool mDefault;
    };
    // Turns a list of interface objects into comparable records, in list order, so a wrong order
    // shows up as a wrong name. On the way it also requires that every object has a constraint,
    // which isn't part of the record.
    auto describe = [](vifList inList) {
        std::vector<T_Interface> found;
        vif_ForEachElement(inList, [&](vifNode inObject) {
            EXPECT_NE(vifGet_has_constraint(inObject), kVifNullNode);
            found.push_back({vif_Text(vifGet_has_simple_name(vifGet_has_id(inObject))),
                             vif_KindOf(inObject), static_cast<int>(vifGet_has_class(inObject)),
                             static_cast<int>(vifGet_has_mode(inObject)),
                             vifGet_has_default(inObject) != kVifNullNode});
        });
        return found;
    };
    // Compares field by field, so a failure names the field that differs and not just the list.
    auto same = [](const std::vector<T_Interface> &inFound,
                   const std::vector<T_Interface> &inExpected) {
        // The sizes have to agree before the loop, which indexes both vectors with one counter. A
        // failed ASSERT leaves this lambda alone, so the other list is still checked by the
        // caller.
        ASSERT_EQ(inFound.size(), inExpected.size());
        for (size_t i = 0; i < inFound.size(); i++) {
            // The expected name is shown with a failure, as the index alone would say little.
            SCOPED_TRACE(inExpected[i].mName);
            EXPECT_EQ(inFound[i].mName, inExpected[i].mName);
            EXPECT_EQ(inFound[i].mKind, inExpected[i].mKind);
            EXPECT_EQ(inFound[i].mClass, inExpected[i].mClass);
            EXPECT_EQ(inFound[i].mMode, inExpected[i].mMode);
            EXPECT_EQ(inFound[i].mDefault, inExpected[i].mDefault);
        }
    };
    // The enumerators are copied into integers to match the fields of T_Interface.
    const int generic = va_generic_param_decl, port = va_port_decl;
    const int constant = vifEnum::Constant_Object, signal = vifEnum::Signal_Object;
    // Neither generic has a class or a mode in the text, yet both must be constants of mode in. N
    // has the default 4, while W has none and must not be given one.
    same(describe(vifGet_has_generic_s(entity)),
         {{"N", generic, constant, vifEnum::In_Mode, true},
          {"W", generic, constant, vifEnum::In_Mode, false}});
    // The declaration a, b : bit gives two separate ports, both of mode in because no mode was
    // written. They get no default, although a signal of type bit declared in a package would get
    // BIT'LEFT. Y keeps its mode out and its written aggregate.
    same(describe(vifGet_has_port_s(entity)), {{"A", port, signal, vifEnum::In_Mode, false},
                                               {"B", port, signal, vifEnum::In_Mode, false},
                                               {"Y", port, signal, vifEnum::Out_Mode, true}});
}

// The deferred constant is covered from several sides: d2 is completed in the package body and
// accepted, a full declaration with integer for natural is refused, one that never comes is
// refused, and a missing value in an architecture is refused because only a package may defer it.
TEST_F(DeclarationTest, ObjectDeclarationsAreStoredOrRefused) {
    checkVerdicts(kObjectCases);
}

// The table is shared with the test above, so its texts have to suit both ways of checking.
TEST_F(DeclarationTest, GhdlGivesObjectDeclarationsTheSameVerdicts) {
    checkGhdlVerdicts(kObjectCases);
}

// The default of a signal without one is its subtype's: T'LEFT, others aggregates around the
// element's default for arrays (one per dimension), a positional aggregate for records.
TEST_F(DeclarationTest, SignalsWithoutDefaultTakeTheirSubtypesDefault) {
    // The text needs the VHDL'93 standard library in place, so this step must succeed first.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    // The signals cover a scalar, a vector, a matrix and a record, none with a written default.
    // The two constants share one declaration and one written value.
    ASSERT_EQ(work("k93",
                   "package p is\n"
                   "  type m is array (1 to 2, 0 to 1) of bit;\n"
                   "  type r is record x : integer; y : bit_vector(0 to 7); end record;\n"
                   "  signal a : bit;\n"
                   "  signal b : bit_vector(0 to 7);\n"
                   "  signal c : m;\n"
                   "  signal d : r;\n"
                   "  constant k1, k2 : integer := 4;\n"
                   "end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    vifNode root = load("P");
    ASSERT_NE(root, kVifNullNode);
    // The symbol of the package serves as the region in which the names below are looked up.
    SymbolEntry package = vifGet_has_id(vifGet_has_unit(root));
    // Goes from a name to its symbol, from there to the declaration node and then to its value
    // expression. Names are given in upper case, and they must exist, since the result of the
    // search is used without a check.
    auto valueOf = [&](const char *inName) {
        return vifGet_has_value_exp(vifGet_has_def(symtab_Find(package, inName)));
    };
    // For A the default is the expression BIT'LEFT, kept as an attribute reference and not folded
    // to the literal '0'.
    vifNode left = valueOf("A");
    ASSERT_EQ(vif_KindOf(left), va_simple_attribute_ref);
    EXPECT_EQ(vifGet_has_attribute_number(vifGet_has_attribute(left)), vifEnum::Left_Attr);

    // For B the tree reads (others => BIT'LEFT), one association for all eight elements.
    vifNode vector = valueOf("B");
    ASSERT_EQ(vif_KindOf(vector), va_named_array_agg);
    EXPECT_EQ(vifGet_has_dimension(vector), 1);
    vifNode others = vif_FirstElement(vifGet_has_assoc_s(vector));
    ASSERT_EQ(vif_KindOf(others), va_others_agg_assoc);
    // The default of the element is built the same way as that of A, as an attribute reference.
    EXPECT_EQ(vif_KindOf(vifGet_has_associated_exp(others)), va_simple_attribute_ref);

    // For C the tree reads (others => (others => BIT'LEFT)). The dimension counts the levels still
    // to come: the outer aggregate has 2, the inner one 1.
    vifNode matrix = valueOf("C");
    ASSERT_EQ(vif_KindOf(matrix), va_named_array_agg);
    EXPECT_EQ(vifGet_has_dimension(matrix), 2);
    vifNode row = vifGet_has_associated_exp(vif_FirstElement(vifGet_has_assoc_s(matrix)));
    // The inner level is a sub-aggregate with a kind of its own, because a row of a
    // two-dimensional array isn't an array value by itself.
    ASSERT_EQ(vif_KindOf(row), va_named_sub_agg);
    EXPECT_EQ(vifGet_has_dimension(row), 1);

    // For D the tree reads (INTEGER'LEFT, (others => BIT'LEFT)), one association per field in
    // field order.
    vifNode record = valueOf("D");
    ASSERT_EQ(vif_KindOf(record), va_record_agg);
    std::vector<int> kinds;
    vif_ForEachElement(vifGet_has_assoc_s(record), [&](vifNode inAssociation) {
        EXPECT_EQ(vif_KindOf(inAssociation), va_positional_agg_assoc);
        kinds.push_back(vif_KindOf(vifGet_has_associated_exp(inAssociation)));
    });
    // The first kind belongs to x, an integer, and the second to y, a vector. Each field thus gets
    // the default that a signal of its subtype would get.
    EXPECT_EQ(kinds, std::vector<int>({va_simple_attribute_ref, va_named_array_agg}));

    // Each identifier of one declaration owns its trees, and a static constant its value.
    vifNode k1 = vifGet_has_def(symtab_Find(package, "K1"));
    vifNode k2 = vifGet_has_def(symtab_Find(package, "K2"));
    // Comparing the nodes and not their content shows that the expression 4 and the subtype were
    // built twice, so a change to the tree of K1 can't reach K2.
    EXPECT_NE(vifGet_has_constraint(k1), vifGet_has_constraint(k2));
    EXPECT_NE(vifGet_has_value_exp(k1), vifGet_has_value_exp(k2));
    // The literal 4 makes the constant locally static, so its value is stored on the declaration
    // as well, next to the expression. K2 is checked because it comes second in the declaration.
    EXPECT_EQ(vifGet_has_evaluation_time(k2), vifEnum::Locally_Static_Evaluation);
    EXPECT_EQ(vifGet_has_int_32(vifGet_has_value(k2)), 4);
}

} // namespace
