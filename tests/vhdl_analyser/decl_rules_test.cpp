/*
 * Runs the analyser on package STANDARD and on short VHDL texts, then checks the result, the
 * messages and, in two tests, the stored tree. STANDARD is first built for three languages and
 * read back node by node, then spoilt on purpose to provoke its fatal checks. Two tables of
 * verdicts follow, each used twice: once against the analyser and once against GHDL, so both are
 * held to the same expectations. The last two tests look at one stored attribute specification and
 * at one note. In a given directory standard() has to run before work(), because each WORK library
 * maps the STD library that standard() put there.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "declaration_fixture.h"
#include "program_run.h"
#include "tavik_fixture.h"
#include "unit_checks.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The lines that carry a severity of warning or above.
std::vector<std::string> complaints(const std::string &inText) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < inText.size()) {
        // find gives npos when no newline is left, and the minimum then falls back to the text
        // size, so a last line without a newline is still examined.
        size_t end = std::min(inText.find('\n', start), inText.size());
        std::string line = inText.substr(start, end - start);
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test: a tag quoted in the middle of a message does not count. Lines tagged [Note] are
        // left out.
        if (line.rfind("[Warning]", 0) == 0 || line.rfind("[Error]", 0) == 0 ||
            line.rfind("[Failure]", 0) == 0)
            lines.push_back(line);
        // Skips the newline itself. For "a\nb", of size 3, start goes 0, 2, 4, and 4 ends the
        // loop: after an unterminated last line start lies one past the size, which the loop
        // condition allows for.
        start = end + 1;
    }
    return lines;
}

// Each language goes through the same cycle in its own directory: analyse STANDARD, load the
// stored unit, compare its lists with the case, then analyse again and compare the two files.
TEST_F(DeclarationTest, TheStandardPackageOfEachLanguageIsStoredInItsLayout) {
    // Puts the nine names shared by the three languages before those of one language. The order
    // counts, since the result is compared element by element with the declarations as stored.
    auto with = [](std::vector<std::string> inTail) {
        std::vector<std::string> types = {"BOOLEAN",
                                          "BIT",
                                          "CHARACTER",
                                          "SEVERITY_LEVEL",
                                          "_UNIVERSAL_INTEGER",
                                          "_UNIVERSAL_REAL",
                                          "INTEGER",
                                          "REAL",
                                          "TIME"};
        types.insert(types.end(), inTail.begin(), inTail.end());
        return types;
    };
    struct T_Case {
        const char *mDir;
        std::vector<std::string> mOptions;
        // The value expected of has_hdl_kind: 0 under -k 87, 1 under -k 93 and 2 when no language
        // option is given. The checks on DOMAIN, FREQUENCY and the number of NOWs depend on it
        // too.
        int mLanguage;
        std::vector<std::string> mTypes;
        // How many predefined attributes are declared. It also fixes their numbering: 25 means the
        // numbers 0 to 24.
        int mAttributes;
        bool mForeign;
    };
    const T_Case cases[] = {
        {"k87", {"-k", "87"}, 0, with({"NATURAL", "STRING", "BIT_VECTOR"}), 25, false},
        {"k93",
         {"-k", "93"},
         1,
         with({"NATURAL", "STRING", "BIT_VECTOR", "FILE_OPEN_KIND", "FILE_OPEN_STATUS"}),
         33,
         true},
        {"ams",
         {},
         2,
         with({"DOMAIN_TYPE", "NATURAL", "REAL_VECTOR", "STRING", "BIT_VECTOR", "FILE_OPEN_KIND",
               "FILE_OPEN_STATUS"}),
         46,
         true},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mDir);
        T_TavikRun result = standard(c.mDir, c.mOptions);
        EXPECT_EQ(result.mResult, 1) << result.mErr;
        // A successful run can still print messages, so the result alone does not show that
        // STANDARD passes without complaint. Comparing with an empty list makes a failure print
        // the offending lines.
        EXPECT_EQ(complaints(result.mOut + result.mErr), std::vector<std::string>())
            << result.mOut << result.mErr;
        std::string unit = path(std::string(c.mDir) + "/lib/STD/PACK/STANDARD.vif");
        // Kept for the comparison at the end of the loop, because the second analysis writes to
        // this same path.
        std::string first = readFile(unit);
        ASSERT_TRUE(pathExists(unit));

        // Begins with an empty store and no open library, as the fixture's load() does, so that
        // the tree examined below comes from the stored unit.
        vif_FreeStore();
        lib_CloseAllLibraries();
        captured([&] {
            ASSERT_NE(lib_OpenWorkLibrary(path(std::string(c.mDir) + "/lib/STD"), nullptr),
                      nullptr);
        });
        vif_InitUnitTables();
        symtab_Init();
        // The library name is WORK and not STD because the directory lib/STD was opened above as
        // the work library.
        vifNode root = vif_LoadUnitTimed("WORK", "STANDARD");
        ASSERT_NE(root, kVifNullNode);
        EXPECT_EQ(vifGet_has_hdl_kind(root), c.mLanguage);
        vifNode package = vifGet_has_unit(root);
        std::vector<std::string> types;
        // Collects the names in stored order, so a type out of place fails the comparison just as
        // a missing or an extra one does.
        vif_ForEachElement(vifGet_has_type_decl_s(package), [&](vifNode inType) {
            types.push_back(vif_Text(vifGet_has_simple_name(vifGet_has_id(inType))));
        });
        EXPECT_EQ(types, c.mTypes);
        SymbolEntry dollar = symtab_Find(vifGet_has_id(package), "$");
        // Must hold before the loop below, which compares the prefix of each predefined attribute
        // with this entry; with a null entry, attributes lacking a prefix could pass.
        ASSERT_NE(dollar, kVifNullNode);
        int attributes = 0;
        vif_ForEachElement(vifGet_has_implicit_decl_s(package), [&](vifNode inDeclaration) {
            // The implicit declarations may hold other kinds of node, and these must not disturb
            // the count.
            if (vif_KindOf(inDeclaration) != va_pre_defined_att_decl)
                return;
            // The count so far is the number expected next, so the attributes must be numbered 0,
            // 1, 2 and so on in stored order, with no gap. The macro evaluates its arguments once,
            // hence one increment for each declaration.
            EXPECT_EQ(vifGet_has_attribute_number(inDeclaration), attributes++);
            EXPECT_EQ(vifGet_has_name_prefix(vifGet_has_id(inDeclaration)), dollar);
        });
        EXPECT_EQ(attributes, c.mAttributes);
        SymbolEntry foreign = symtab_Find(vifGet_has_id(package), "FOREIGN");
        // NOW is dynamic, in both forms of VHDL-AMS.
        int nows = 0;
        vif_ForEachElement(vifGet_has_subprogram_decl_s(package), [&](vifNode inFunction) {
            std::string name = vif_Text(vifGet_has_simple_name(vifGet_has_id(inFunction)));
            if (name == "NOW") {
                nows++;
                EXPECT_EQ(vifGet_has_evaluation_time(inFunction), vifEnum::Dynamic_Evaluation);
            } else {
                // A function that is not NOW can only be FREQUENCY, and only in the case of
                // language 2.
                EXPECT_EQ(name, "FREQUENCY");
                EXPECT_EQ(c.mLanguage, 2);
            }
        });
        // The loop above would pass silently over a package without NOW, so the number found is
        // checked as well: two for language 2, one for the others.
        EXPECT_EQ(nows, c.mLanguage == 2 ? 2 : 1);
        SymbolEntry domain = symtab_Find(vifGet_has_id(package), "DOMAIN");
        // The whole condition is compared with the language, so the check works both ways: a
        // signal DOMAIN must be there for language 2 and must not be there otherwise. The null
        // test comes first to keep vifGet_has_def from being called on a null entry.
        EXPECT_EQ(domain != kVifNullNode && vif_KindOf(vifGet_has_def(domain)) == va_signal_decl,
                  c.mLanguage == 2);
        EXPECT_EQ(foreign != kVifNullNode &&
                      vif_KindOf(vifGet_has_def(foreign)) == va_attribute_decl,
                  c.mForeign);
        // TIME's units count in femtoseconds, each based on the unit before it.
        vifNode hour = vifGet_has_def(symtab_Find(vifGet_has_id(package), "HR"));
        ASSERT_EQ(vif_KindOf(hour), va_phy_unit_decl);
        vifNode value = vifGet_has_value(hour);
        // An hour is 3600 seconds of 10^15 femtoseconds each, so 3.6 * 10^18. That is far beyond
        // 32 bits but below the signed 64-bit limit of about 9.2 * 10^18, hence the 64-bit kind of
        // value.
        EXPECT_EQ(vif_KindOf(vifGet_has_value(value)), va_int_64_value);
        EXPECT_EQ(vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_base(value)))),
                  std::string("MIN"));
        // The nodes and symbol entries taken above belong to the store being freed, so none of
        // them may be used after this point.
        vif_FreeStore();
        lib_CloseAllLibraries();

        // A second analysis writes the same unit but for its time stamps.
        EXPECT_EQ(standard(c.mDir, c.mOptions).mResult, 1);
        EXPECT_EQ(withoutTimeWords(readFile(unit)), withoutTimeWords(first));
    }
}

// Each case edits the text written by createstd before it is analysed, and expects the run to
// fail. The edits remove a required type, add a declaration before the end, or put one in front of
// a required type.
TEST_F(DeclarationTest, TheChecksOfPackageStandardAreFatal) {
    struct T_Case {
        std::vector<std::string> mOptions;
        // The text to replace, written as createstd lays it out, with its indentation and newline.
        // An empty string would switch the edit off in standard(), and the untouched package would
        // be analysed.
        std::string mFrom;
        std::string mTo;
        const char *mFailure;
    };
    // Shared by the four cases that add a declaration just before the end. FILE_OPEN_KIND and
    // DELAY_LENGTH belong to STANDARD from VHDL'93 on, so under -k 87 they count as foreign to it.
    const char *const nonStandard =
        "Illegal package STANDARD: non-standard declarations have been found...";
    // In the last case TIME is still in the text, right after the inserted subtype, yet the
    // message expected is that TIME was not found: being declared somewhere in the package is not
    // enough.
    const T_Case cases[] = {
        {{"-k", "93"},
         "   TYPE INTEGER IS RANGE -2147483648 TO 2147483647;\n",
         "",
         "Illegal package STANDARD: INTEGER not found..."},
        {{"-k", "93"},
         "   TYPE BOOLEAN IS (FALSE,TRUE);\n",
         "",
         "Illegal package STANDARD: BOOLEAN not found..."},
        {{"-k", "93"}, "END STANDARD;", "TYPE EXTRA IS (A, B);\nEND STANDARD;", nonStandard},
        {{"-k", "93"}, "END STANDARD;", "SUBTYPE EXTRA IS INTEGER;\nEND STANDARD;", nonStandard},
        {{"-k", "87"},
         "END STANDARD;",
         "TYPE FILE_OPEN_KIND IS (READ_MODE, WRITE_MODE);\nEND STANDARD;",
         nonStandard},
        {{"-k", "87"},
         "END STANDARD;",
         "SUBTYPE DELAY_LENGTH IS TIME RANGE 0 FS TO TIME'HIGH;\nEND STANDARD;",
         nonStandard},
        {{"-k", "87"},
         "   TYPE TIME IS",
         "   SUBTYPE NATURAL IS INTEGER RANGE 0 TO 1;\n   TYPE TIME IS",
         "Illegal package STANDARD: TIME not found..."},
    };
    int number = 0;
    for (const T_Case &c : cases) {
        // A removal has an empty mTo, which would leave the trace blank, so the removed text names
        // the case instead.
        SCOPED_TRACE(c.mTo.empty() ? c.mFrom : c.mTo);
        // The directories s0, s1 and so on give each case an STD library of its own, so no case
        // meets a unit stored by an earlier one.
        T_TavikRun result = standard("s" + std::to_string(number++), c.mOptions, c.mFrom, c.mTo);
        EXPECT_EQ(result.mResult, 0);
        // The severity tag is part of the text looked for, so the same words reported at a lower
        // severity would fail the test.
        EXPECT_TRUE(contains(result.mErr, std::string("[Failure] ") + c.mFailure)) << result.mErr;
    }
}

// Each text alone in a WORK library, its verdict and our first message; GHDL agrees.
const T_Verdict kDeclarationCases[] = {
    {"package p is\n"
     "  type color is (red, green, 'x', 'y');\n"
     "  type small is range 1 to 10;\n"
     "  type down is range 10 downto 1;\n"
     "  type volt is range -1.0e3 to 1.0e3;\n"
     "  type dist is range 0 to 1000000 units um; mm = 1000 um; m = 1000 mm; end units;\n"
     "  type word is array (0 to 7) of bit;\n"
     "  type words is array (natural range <>) of bit_vector(0 to 3);\n"
     "  type matrix is array (1 to 3, 1 to 4) of integer;\n"
     "  type rec is record a, b : integer; c : word; end record;\n"
     "  type node;\n"
     "  type link is access node;\n"
     "  type node is record value : integer; next_node : link; end record;\n"
     "  type ifile is file of integer;\n"
     "  subtype idx is integer range 0 to 15;\n"
     "  subtype rgb is color range red to green;\n"
     "  subtype w8 is bit_vector(7 downto 0);\n"
     "  attribute mark : string;\n"
     "end p;\n",
     false, true, nullptr},
    {"package p is type t is range 1 to 10.0; end p;", false, false,
     "Bounds of numeric type range constraint must both be of the same integer or real type"},
    {"package p is type a is array (natural range <>, 1 to 3) of bit; end p;", false, false,
     "Illegal definition of array type A: contains constrained & unconstrained index ranges"},
    {"package p is type r is record e : bit_vector; end record; end p;", false, false,
     "Subtype STD.STANDARD.BIT_VECTOR is unconstrained: elements of a composite type must be "
     "constrained"},
    {"package p is type f is file of integer; type a is access f; end p;", false, false,
     "WORK.P.F is a file subtype: the designated type of an access type must not be a file type"},
    {"package p is type a is access integer; type f is file of a; end p;", false, false,
     "WORK.P.A is an access subtype: the type mark in a file type definition must not be an "
     "access type"},
    {"package p is type m is array (1 to 2, 1 to 2) of bit; type f is file of m; end p;", false,
     false,
     "WORK.P.M is a multi-dimensional array subtype: only one-dimensional array types are "
     "allowed as type marks in a file type definition"},
    {"package p is type e is (x, y, x); end p;", false, false,
     "Enumeration literal X already declared in type E"},
    {"package p is type t is (a, b); type e is (t, c); end p;", false, false,
     "Identifier T already declared in declarative region of P"},
    {"package p is type t is range 1 to 2; type t is range 1 to 3; end p;", false, false,
     "Identifier T already declared in declarative region of P"},
    {"package p is variable v : integer; end p;", false, false,
     "Variable declaration is not allowed in a package declarative part"},
    {"package p is subtype s is integer range 1 to 10.0; end p;", false, false, nullptr},
    {"package p is type a is access integer; attribute at : a; end p;", false, false,
     "Attribute type cannot be an access type (such as WORK.P.A)"},
    {"entity e is end e; architecture a of e is type t; begin end a;", false, false,
     "Missing full declaration of incomplete type T in declarative part of A"},
    {"package p is type t; type t is (a, b); end p;", false, true,
     "The declaration of incomplete type T was unnecessary..."},
    {"package p is component c is end component; end p;", true, false,
     "[Legal in VHDL'93] Syntax error"},
    {"package p is type ft is file of integer; file f : ft; end p;", true, false,
     "[Legal in VHDL'93] Syntax error"},
    {"package p is type ft is file of integer; file f : ft is in \"x\"; end p;", false, false,
     "[Old syntax VHDL'87] Syntax error"},
    {"entity e is component c end component; end e;", false, false,
     "Syntax error: received 'component'"},
    {"package p is subtype s is bit_vector(0 to 7, 1 to 2); end p;", false, false,
     "Wrong number of dimensions: the array type STD.STANDARD.BIT_VECTOR has 1 dimension(s)"},
    {"package p is subtype s is integer(0 to 7); end p;", false, false,
     "Illegal index constraint: STD.STANDARD.INTEGER should be an unconstrained array type"},
    {"package p is type ph is range 0.0 to 1.0 units a; end units; end p;", false, false,
     "Bounds of physical range constraint must both be of the same integer type"},
    {"package p is type ph is range 0 to 9 units a; b = 10 c; end units; end p;", false, false,
     "Name C is unknown"},
    {"package p is type r is record a : integer; a : bit; end record; end p;", false, false,
     "Identifier A already declared in declarative region of R"},
};

// A null message in the table means that only the verdict is checked, as for the subtype with
// bounds 1 and 10.0, not that the run is silent. A message does not imply refusal either: the
// needless incomplete type T is reported and its package still stored. Messages are matched as a
// part of the whole output, so an entry may give just the beginning of one.
TEST_F(DeclarationTest, WorkDeclarationsAreStoredOrRefused) {
    checkVerdicts(kDeclarationCases);
}

// Kept apart from the test above because it is skipped where GHDL is not installed, while the
// analyser's own verdicts are still checked. Only GHDL's exit status is compared, 0 for a stored
// text and 1 for a refused one, so a text on which the two disagree cannot go into this table.
TEST_F(DeclarationTest, GhdlGivesTheSameVerdicts) {
    checkGhdlVerdicts(kDeclarationCases);
}

// Attribute specifications: the attribute, the designators and class, the value against the
// attribute's type; the text, '87 or not, and our first message.
const T_Verdict kSpecificationCases[] = {
    {"package p is\n"
     "  attribute cap : integer;\n"
     "  attribute name : string;\n"
     "  type colour is (red, green, 'y');\n"
     "  constant k : integer := 3;\n"
     "  signal s : bit;\n"
     "  function f (x : integer) return integer;\n"
     "  function f (x : bit) return integer;\n"
     "  attribute cap of k : constant is 4;\n"
     "  attribute cap of s : signal is k + 1;\n"
     "  attribute name of f [integer return integer] : function is \"f_int\";\n"
     "  attribute cap of red, 'y' : literal is 1;\n"
     "  attribute name of colour : type is \"c\";\n"
     "  attribute cap of all : variable is 2;\n"
     "  attribute cap of others : component is 3;\n"
     "end p;\n"
     "entity e is\n"
     "  attribute cap : integer;\n"
     "  attribute cap of e : entity is 5;\n"
     "end e;\n"
     "architecture x of e is\n"
     "  attribute cap of x : architecture is 6;\n"
     "begin\n"
     "end x;\n",
     false, true, nullptr},
    {"package p is attribute a : integer; constant k : integer := 1;\n"
     "attribute a of k : constant is 2; end p;",
     true, true, nullptr},
    {"package p is attribute a : integer; attribute a of q : constant is 1; end p;", false, false,
     "Name Q is unknown"},
    {"package p is attribute b of k : constant is 1; constant k : integer := 1; end p;", false,
     false, "Name B is unknown"},
    {"package p is constant k : integer := 1; attribute k of k : constant is 1; end p;", false,
     false, "K must be the name of some user-defined attribute"},
    {"package p is attribute a : integer; constant k : integer := 1;\n"
     "attribute a of k : constant is 'x'; end p;",
     false, false, "Type check error: expression is not of type STD.STANDARD.INTEGER"},
    {"entity e is attribute a : integer; attribute a of e : block is 1; end e;", false, false,
     "Syntax error: received 'block'"},
    {"package p is attribute a : integer; type t is (x, 'y');\n"
     "attribute a of 'y' : literal is 1; end p;",
     true, false, "[Legal in VHDL'93] Syntax error"},
    // A later declaration of a class given for ALL or OTHERS is refused.
    {"package p is attribute a : integer; attribute a of all : signal is 1; signal s : bit;\n"
     "end p;",
     false, false,
     "Illegal signal declaration: following attribute specification on ALL such declarations"},
    {"package p is attribute a : integer; attribute a of others : function is 1;\n"
     "function f return bit; end p;",
     false, false,
     "Illegal function declaration: following attribute specification on ALL such "
     "declarations"},
};

// The long first text gathers the accepted forms; its signature [integer return integer] picks one
// of the two functions F. The refused texts also show an order of checks: in "attribute b of k"
// neither name is declared yet, and the message is about B, the attribute. A specification for ALL
// is fine by itself; what is refused is a later declaration of that class.
TEST_F(DeclarationTest, AttributeSpecificationsAreStoredOrRefused) {
    checkVerdicts(kSpecificationCases);
}

// Nearly all these texts declare a unit P or E, so checkGhdlVerdicts gives each one its own
// directory and GHDL work library to keep them from meeting.
TEST_F(DeclarationTest, GhdlGivesAttributeSpecificationsTheSameVerdicts) {
    checkGhdlVerdicts(kSpecificationCases);
}

// A specification is stored in its declarative part with its attribute and its value.
TEST_F(DeclarationTest, ASpecificationKeepsItsAttributeAndValue) {
    // Has to come first: work() maps k93/lib/STD, and the INTEGER used in the text is declared
    // there.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(work("k93",
                   "package p is attribute a : integer; constant k : integer := 1;\n"
                   "attribute a of k : constant is k + 2; end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    // Opens the library made by the latest work() call, so another work() in between would change
    // what is loaded. The unit is asked for in upper case although the text writes it in lower
    // case.
    vifNode root = load("P");
    ASSERT_NE(root, kVifNullNode);
    // Both start as null, so that a declaration the loop does not meet can be told from one it
    // found. The text holds one of each kind, so it does not matter that a later match would
    // replace an earlier one.
    vifNode specification = kVifNullNode, attribute = kVifNullNode;
    vif_ForEachElement(vifGet_has_decl_s(vifGet_has_unit(root)), [&](vifNode inItem) {
        if (vif_KindOf(inItem) == va_attribute_spec)
            specification = inItem;
        if (vif_KindOf(inItem) == va_attribute_decl)
            attribute = inItem;
    });
    ASSERT_NE(specification, kVifNullNode);
    // Compares the nodes themselves: the specification must refer to the declaration found in this
    // same list, not merely to an attribute of the same name.
    EXPECT_EQ(vifGet_has_attribute_def(specification), attribute);
    vifNode value = vifGet_has_value_exp(specification);
    ASSERT_NE(value, kVifNullNode);
    // K is a constant set by a literal and the + of INTEGER is predefined, so K + 2 is locally
    // static under the rules of VHDL. Only this classification is checked, not the sum, 3.
    EXPECT_EQ(vifGet_has_evaluation_time(value), vifEnum::Locally_Static_Evaluation);
}

// A declaration that is also a predefined attribute's name is legal: a note says so.
TEST_F(DeclarationTest, AnAttributeNamedLikeAPredefinedOneIsNoted) {
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    // The option -s NOTE is added because the message looked for is a note; the runs of the
    // verdict tables do without it.
    T_TavikRun result =
        work("k93", "package p is attribute LEFT : integer; end p;", {"-k", "93", "-s", "NOTE"});
    EXPECT_EQ(result.mResult, 1) << result.mErr;
    // Only the standard output is searched, since notes are printed there. The result of 1 checked
    // above shows that the note does not keep the package from being accepted.
    EXPECT_TRUE(contains(result.mOut, "[Note] 'LEFT is also a predefined attribute: legal but "
                                      "confusing..."))
        << result.mOut;
}

} // namespace
