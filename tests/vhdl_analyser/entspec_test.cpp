/*
 * Analyses small VHDL packages and entities that hold attribute declarations, specifications and
 * references, and compares acceptance and first message with tables of expected verdicts. Two of
 * the three tables are also put to GHDL. The last test looks behind the verdicts: it compiles a
 * package into a library, loads the stored tree, collects the specifications attached to the
 * declarations and has the package printed back as VHDL. Its steps build on each other, so the
 * ones that later steps rely on are ASSERTs.
 */
#include <gtest/gtest.h>

#include <map>

#include "declaration_fixture.h"

namespace {

// Attribute specifications decorating named entities, with their verdict and first message
// ('93 rules); GHDL gives each the same verdict.
const T_Verdict kDecorationCases[] = {
    {"package p is signal s, t : bit; attribute a : integer;\n"
     "attribute a of s : signal is 1; attribute a of others : signal is 2; end p;",
     false, true, nullptr},
    {"package p is function f return integer; function f return bit; attribute a : integer;\n"
     "attribute a of f : function is 1; end p;",
     false, true, nullptr},
    {"package p is constant k : integer := 0; attribute a : integer;\n"
     "attribute a of others : signal is 1; end p;",
     false, true, nullptr},
    {"package p is type c is (r, g); attribute a : integer; attribute a of all : literal is 1;\n"
     "end p;",
     false, true, nullptr},
    {"entity e is attribute a : integer; attribute a of e : entity is 1; end e;", false, true,
     nullptr},
    {"package p is signal s : bit; alias al is s; attribute a : integer;\n"
     "attribute a of al : signal is 1; end p;",
     false, true, nullptr},
    {"package p is signal s : bit; attribute a : integer;\n"
     "attribute a of s : signal is 1; attribute a of s : signal is 2; end p;",
     false, false, "An attribute named 'A is already associated with the signal S"},
    {"package p is signal s : bit; attribute a : integer;\n"
     "attribute a of all : signal is 1; attribute a of all : signal is 2; end p;",
     false, false, "An attribute named 'A is already associated with the signal S"},
    {"package p is constant k : integer := 0; attribute a : integer;\n"
     "attribute a of k : signal is 1; end p;",
     false, false, "K is not of the entity class signal"},
    {"package p is signal v : bit_vector(0 to 3); alias al is v(1); attribute a : integer;\n"
     "attribute a of al : signal is 1; end p;",
     false, false,
     "Illegal attributed name: AL is an alias that denotes a subelement or slice of an object"},
    {"package p is signal s : bit; attribute event : integer;\n"
     "attribute event of s : signal is 1; end p;",
     false, false, "Predefined attribute 'EVENT is already associated with signal S"},
    {"package p is signal v : bit_vector(0 to 3); attribute length : integer;\n"
     "attribute length of v : signal is 1; end p;",
     false, false, "Predefined attribute 'LENGTH is already associated with array object V"},
    {"package p is type c is (r, g); attribute left : integer;\n"
     "attribute left of c : type is 1; end p;",
     false, false, "Predefined attribute 'LEFT is already associated with scalar subtype C"},
    {"package p is type t is range 0 to 3 units u; v = 2 u; end units;\n"
     "attribute left : integer; attribute left of t : type is 1; end p;",
     false, false, "Predefined attribute 'LEFT is already associated with scalar subtype T"},
    {"package p is subtype b4 is bit_vector(0 to 3); attribute length : integer;\n"
     "attribute length of b4 : subtype is 1; end p;",
     false, false,
     "Predefined attribute 'LENGTH is already associated with constrained array subtype B4"},
};

// Attributes named like predefined ones that no predefined attribute of the entity's class
// takes: GHDL refuses their declaration ("predefined attribute overriden"), we keep the note.
const T_Verdict kPredefinedNameCases[] = {
    {"package p is attribute pos : integer; subtype r is real range 0.0 to 1.0;\n"
     "attribute pos of r : subtype is 1; end p;",
     false, true, nullptr},
    {"package p is type bv is array (natural range <>) of bit; attribute length : integer;\n"
     "attribute length of bv : type is 1; end p;",
     false, true, nullptr},
};

// Reading user-defined attributes of the entities they decorate.
const T_Verdict kUserAttributeCases[] = {
    {"package p is signal s : bit; attribute width : integer;\n"
     "attribute width of s : signal is 4; constant c : integer := s'width;\n"
     "subtype w is bit_vector(1 to s'width); end p;",
     false, true, nullptr},
    {"package p is signal s, t : bit; attribute width : integer;\n"
     "attribute width of s : signal is 4; constant c : integer := t'width; end p;",
     false, false, "WIDTH is not an attribute associated with T"},
    {"package p is type c is (r, g); attribute code : string;\n"
     "attribute code of r : literal is \"00\"; constant k : string := r'code; end p;",
     false, true, nullptr},
};

// An attribute belongs to the decorated entity, not to its whole class: with S and T declared
// together and only S decorated, s'width is 4 while t'width is refused. The accepted rows read the
// attribute from a signal, also as an index bound, and from an enumeration literal, whose
// attribute is a string.
TEST_F(DeclarationTest, UserAttributesAreReadFromTheirEntities) {
    checkVerdicts(kUserAttributeCases);
    checkGhdlVerdicts(kUserAttributeCases);
}

// A clash with a predefined attribute depends on the entity as well as on the name: LENGTH is
// refused on B4, whose bounds are fixed, but accepted on BV, which is unconstrained. OTHERS and
// ALL differ in the same table: OTHERS passes over a signal already decorated, whereas a second
// ALL meets S again and is refused.
TEST_F(DeclarationTest, AttributeSpecificationsDecorateOrAreRefused) {
    checkVerdicts(kDecorationCases);
    checkVerdicts(kPredefinedNameCases);
}

// A row added to kDecorationCases has to hold for both analysers. One on which they disagree
// belongs in kPredefinedNameCases, which is not passed here.
TEST_F(DeclarationTest, GhdlGivesDecorationsTheSameVerdicts) {
    checkGhdlVerdicts(kDecorationCases);
}

// Each decorated entity lists the specifications that name it: OTHERS skips the one decorated
// already, both overloads of a function are decorated, and the reverse analyser prints the
// specifications back from them.
TEST_F(DeclarationTest, DecoratedEntitiesCarryTheirSpecifications) {
    // STANDARD is analysed first and with the same name and language option as the package, which
    // uses BIT and INTEGER from it.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(work("k93",
                   "package p is\n"
                   "  signal s, t : bit;\n"
                   "  function f return integer; function f return bit;\n"
                   "  attribute a : integer;\n"
                   "  attribute a of s : signal is 1;\n"
                   "  attribute a of others : signal is 2;\n"
                   "  attribute a of f : function is 3;\n"
                   "end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    // The source writes the name in lower case, but the stored names are upper case, hence "P"
    // here and "S", "T" and "F" as keys below.
    vifNode root = load("P");
    ASSERT_NE(root, kVifNullNode);
    // Keyed by simple name, so the two functions F, which are separate declarations, add to one
    // list.
    std::map<std::string, std::vector<vifNode>> decorations;
    vif_ForEachElement(vifGet_has_decl_s(vifGet_has_unit(root)), [&](vifNode inItem) {
        // Items of a kind that lacks either attribute are left out before the getters below are
        // applied to them.
        if (!vif_HasAttribute(inItem, vifAttr_has_user_att_s) ||
            !vif_HasAttribute(inItem, vifAttr_has_id))
            return;
        std::string name = vif_Text(vifGet_has_simple_name(vifGet_has_id(inItem)));
        vif_ForEachElement(vifGet_has_user_att_s(inItem), [&](vifNode inSpecification) {
            decorations[name].push_back(inSpecification);
        });
    });
    // Indexing the map with an absent name creates an empty list, so an undecorated signal fails
    // here on its size instead of letting [0] read past the end.
    ASSERT_EQ(decorations["S"].size(), 1u);
    ASSERT_EQ(decorations["T"].size(), 1u);
    // S holds the specification with value 1 and T the one written for OTHERS, so the nodes must
    // differ.
    EXPECT_NE(decorations["S"][0], decorations["T"][0]);
    ASSERT_EQ(decorations["F"].size(), 2u);
    // One specification covers both overloads: each F refers to the same node, not to a copy of
    // its own.
    EXPECT_EQ(decorations["F"][0], decorations["F"][1]);
    ASSERT_EQ(run({"reverse", "-w", mLastWork, "-o", path("p.vhd"), "P"}).mResult, 1);
    std::string printed = readFile(path("p.vhd"));
    EXPECT_TRUE(contains(printed, "attribute A of S: signal is 1;")) << printed;
    // OTHERS is printed as the entity it stood for, here T, because the text is rebuilt from the
    // decorated entities.
    EXPECT_TRUE(contains(printed, "attribute A of T: signal is 2;")) << printed;
    // The signatures tell the overloads apart in the printed list. The match stops at "is", so the
    // value 3 is not compared.
    EXPECT_TRUE(contains(printed, "attribute A of F[ return INTEGER],F[ return BIT]: function is"))
        << printed;
    EXPECT_FALSE(contains(printed, "VIF Error")) << printed;
}

} // namespace
