// Generated names of analysed declarations: objects and types by their regions, subprograms by
// their profiles, extended identifiers encoded, the cache, unique numbers, value-type codes and
// the paths and instance arguments between regions.
#include <gtest/gtest.h>

#include "analysed_units.h"
#include "korva/z3av.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Checks names against the units of one analysed source and against the standard packages which
// that analysis loaded; it adds the lookup of those packages to the base fixture.
class GeneratedNames : public AnalysedUnits {
protected:
    // A package of the library that the units read so far loaded.
    static vifNode loadedPackage(const char *inLibrary, const char *inName) {
        // The lookup needs a handle to fill, which is not used further. A package that was not
        // loaded is recorded as a failure and comes back as the null node.
        vifUnitHandle *handle = nullptr;
        vifNode root = vifFindLoadedUnit(inLibrary, inName, handle);
        EXPECT_NE(root, kVifNullNode) << inLibrary << "." << inName;
        return root != kVifNullNode ? vifGet_has_unit(root) : kVifNullNode;
    }
};

constexpr const char *kPackage = R"(
library ieee; use ieee.std_logic_1164.all;
package P is
  constant K : integer := 7;
  signal S : bit;
  signal \bus\ : integer;
  function F (X : integer) return bit;
  function F (X : real) return bit;
  procedure Q (X : in natural; Y : out bit);
  type R is record A : integer; B : bit; end record;
  subtype SMALL is integer range 0 to 7;
  function G (X : std_ulogic) return std_ulogic;
end P;
package body P is
  function F (X : integer) return bit is begin return '0'; end;
  function F (X : real) return bit is
    variable V : real := X * 1.5;
  begin
    return F(integer(V));
  end;
  procedure Q (X : in natural; Y : out bit) is begin Y := '0'; end;
  function G (X : std_ulogic) return std_ulogic is begin return X; end;
end P;
package NUMERIC_STD is
  type SIGNED is array (natural range <>) of bit;
  function "+" (L : integer; R : SIGNED) return SIGNED;
end NUMERIC_STD;
entity E is port (PORT1 : in bit); end E;
architecture A of E is
  signal S : bit;
  signal \bus\ : integer;
  function F (X : integer) return bit is begin return '0'; end;
  function F (X : real) return bit is begin return '1'; end;
  procedure PR (X : integer) is begin null; end;
  type T is range 0 to 7;
begin
end A;
)";

TEST_F(GeneratedNames, DeclarationsAreNamedByTheirRegionsAndSubprogramsByTheirProfiles) {
    analyse(kPackage);
    vifNode package = unit("P");
    vifNode body = unit("BODY/P");
    vifNode numeric = unit("NUMERIC_STD");
    vifNode architecture = unit("A/E");
    vifNode bodyF = vifGet_has_body_decl(declaration(body, "F", 1));
    // A subprogram's name is region, simple name, parameter types and, for a function, the result
    // type: F (X : integer) return bit in P gives P_F_INTEGER_BIT, and Q, having no result, ends
    // with the type of its out parameter Y. A package and its body share one name, so a subprogram
    // is named alike from either, as bodyF shows.
    struct Case {
        vifNode mNode;
        const char *mName;
    } cases[] = {
        {package, "P"},
        {body, "P"},
        {declaration(package, "K"), "P_K"},
        {declaration(package, "S"), "P_S"},
        {declaration(package, "\\bus\\"), "P_ei5c627573"},
        {declaration(package, "F"), "P_F_INTEGER_BIT"},
        {declaration(package, "F", 1), "P_F_REAL_BIT"},
        // A parameter of subtype NATURAL names NATURAL, not its base type.
        {declaration(package, "Q"), "P_Q_NATURAL_BIT"},
        {declaration(package, "R"), "P_R"},
        {declaration(package, "SMALL"), "P_SMALL"},
        {declaration(package, "G"), "P_G_STD_ULOGIC_STD_ULOGIC"},
        {bodyF, "P_F_REAL_BIT"},
        {declaration(bodyF, "V"), "V"},
        {declaration(numeric, "\"+\""), "NUMERIC_STD_plus_INTEGER_SIGNED_SIGNED"},
        {architecture, "E_A"},
        {declaration(architecture, "S"), "S"},
        {declaration(architecture, "\\bus\\"), "ei5c627573"},
        // Functions of an architecture have no prefix, its procedures the class's name.
        {declaration(architecture, "F"), "F_INTEGER_BIT"},
        {declaration(architecture, "F", 1), "F_REAL_BIT"},
        {declaration(architecture, "PR"), "E_A_PR_INTEGER"},
        {declaration(architecture, "T"), "T"},
        {find(vifGet_has_port_s(unit("E")), "PORT1"), "PORT1"},
    };
    for (const Case &test : cases)
        EXPECT_STREQ(vhdl_GeneratedName(test.mNode), test.mName) << vhdl_KindName(test.mNode);

    // NOW has no parameters, so just its result type follows. The operator "and" keeps its word
    // where "+" is spelled plus, and its result stays the subtype UX01, as NATURAL did above.
    vifNode standard = loadedPackage("STD", "STANDARD");
    vifNode logic = loadedPackage("IEEE", "STD_LOGIC_1164");
    EXPECT_STREQ(vhdl_GeneratedName(declaration(standard, "NOW")), "STANDARD_NOW_DELAY_LENGTH");
    EXPECT_STREQ(vhdl_GeneratedName(declaration(logic, "TO_BIT")),
                 "STD_LOGIC_1164_TO_BIT_STD_ULOGIC_BIT_BIT");
    EXPECT_STREQ(vhdl_GeneratedName(declaration(logic, "\"and\"")),
                 "STD_LOGIC_1164_and_STD_ULOGIC_STD_ULOGIC_UX01");
}

TEST_F(GeneratedNames, NamesAreCachedExceptTheUniversalTypesAndNumbersRestartPerUnit) {
    analyse(kPackage);
    vifNode architecture = unit("A/E");
    vifNode bus = declaration(architecture, "\\bus\\");
    const char *first = vhdl_GeneratedName(bus);
    EXPECT_STREQ(first, "ei5c627573");
    EXPECT_NE(vifGet_has_generated_name(bus), 0u);
    // Compares addresses, not text: the second call has to return the very string the first one
    // stored.
    EXPECT_EQ(vhdl_GeneratedName(bus), first);

    vifNode universal =
        find(vifGet_has_decl_s(loadedPackage("STD", "STANDARD")), "_UNIVERSAL_INTEGER");
    ASSERT_NE(universal, kVifNullNode);
    EXPECT_STREQ(vhdl_GeneratedName(universal), "long");
    // Still zero after the name was asked for: the universal type is answered without storing
    // anything on its node.
    EXPECT_EQ(vifGet_has_generated_name(universal), 0u);

    // The counter is set back by hand, as the names asked for above may have drawn from it. A
    // number is given on the first request and kept, so S gets 1, F gets 2 and S is 1 again.
    mCompiler->mUniqueIndex = 0;
    vifNode signal = declaration(architecture, "S");
    vifNode function = declaration(architecture, "F");
    EXPECT_EQ(vhdl_GeneratedIndex(signal), 1);
    EXPECT_EQ(vhdl_GeneratedIndex(function), 2);
    EXPECT_EQ(vhdl_GeneratedIndex(signal), 1);
}

TEST_F(GeneratedNames, ValueTypeCodesFollowTheKernelsValueKinds) {
    analyse(kPackage);
    vifNode package = unit("P");
    vifNode standard = loadedPackage("STD", "STANDARD");
    vifNode logic = loadedPackage("IEEE", "STD_LOGIC_1164");
    // STD_ULOGIC is an enumeration with a code of its own, unlike BIT and BOOLEAN. TIME shares the
    // code of REAL, and a record and an array share Z3AV_STR.
    struct Case {
        vifNode mType;
        int16_t mCode;
    } cases[] = {
        {declaration(logic, "STD_ULOGIC"), Z3AV_LOG},  {declaration(standard, "BIT"), Z3AV_ENUM},
        {declaration(standard, "BOOLEAN"), Z3AV_ENUM}, {declaration(standard, "INTEGER"), Z3AV_INT},
        {declaration(standard, "REAL"), Z3AV_REAL},    {declaration(standard, "TIME"), Z3AV_REAL},
        {declaration(package, "R"), Z3AV_STR},         {declaration(standard, "STRING"), Z3AV_STR},
    };
    for (const Case &test : cases)
        EXPECT_EQ(vhdl_ValueTypeCode(test.mType), test.mCode) << vhdl_SimpleName(test.mType);
    // A constant is not a type, so the call throws. The message is matched up to the colon and
    // again from the node kind, which leaves the position between them free to change.
    std::string message =
        failure<VHDL_BadNodeType>([&] { vhdl_ValueTypeCode(declaration(package, "K")); });
    EXPECT_NE(message.find("bad node type (internal error in src/libvhdl/names:"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(" - got va_constant_decl)"), std::string::npos) << message;
}

TEST_F(GeneratedNames, PathsAndInstanceArgumentsReachTheDeclaringRegion) {
    analyse(R"(
package P is
  constant K : integer := 1;
end P;
use work.P.all;
entity E is end E;
architecture A of E is
  signal S : bit;
  impure function F (X : integer) return bit is
    variable V : integer := X;
  begin
    return S;
  end;
  impure function G return bit is begin return F(K); end;
begin
end A;
)");
    vifNode package = unit("P");
    vifNode architecture = unit("A/E");
    vifNode f = declaration(architecture, "F");
    vifNode fBody = vifGet_has_body_decl(f);
    vifNode gBody = vifGet_has_body_decl(declaration(architecture, "G"));
    vifNode x = statement(vifGet_has_param_s(f), 0);
    vifNode v = declaration(fBody, "V");
    // One string serves all the calls. It is still empty after the first three, so the inParent->
    // found at the end comes from S alone.
    std::string path;
    // A parameter and a package object are always in reach; a function body reaches its
    // architecture's objects through its argument; its own locals are in reach.
    vhdl_ParentPathString(path, fBody, x);
    vhdl_ParentPathString(path, fBody, declaration(package, "K"));
    EXPECT_EQ(path, "");
    vhdl_ParentPathString(path, fBody, v);
    EXPECT_EQ(path, "");
    vhdl_ParentPathString(path, fBody, declaration(architecture, "S"));
    EXPECT_EQ(path, "inParent->");

    // Reports whether an argument was written; it is set to false before each call so that an
    // earlier result cannot show through. The architecture itself passes this, a function body
    // passes on the parent it was given, and a package needs no instance, so nothing is written.
    bool wrote = false;
    std::string text = written(
        [&] { vhdl_WriteInstanceArgument(mCompiler->mStream, architecture, architecture, wrote); });
    EXPECT_TRUE(wrote);
    EXPECT_EQ(text, "this");
    wrote = false;
    text = written(
        [&] { vhdl_WriteInstanceArgument(mCompiler->mStream, gBody, architecture, wrote); });
    EXPECT_EQ(text, "inParent");
    wrote = false;
    text = written([&] { vhdl_WriteInstanceArgument(mCompiler->mStream, gBody, package, wrote); });
    EXPECT_FALSE(wrote);
    EXPECT_EQ(text, "");
}

} // namespace

namespace {

// The tests pick statements by position, so adding or moving one breaks them: in second, 0 is the
// if, 1 the call of F and 2 the two delayed signals; in fourth, 0 is the call and 1 the copy of S.
constexpr const char *kConcurrent = R"(
entity E is port (P : in bit); end E;
architecture A of E is
  signal S, T : bit;
  impure function F (X : integer) return bit is begin return S; end;
begin
  first : process (S) begin T <= S; end process;
  second : process
    variable V : integer;
  begin
    if S = '1' then
      for I in 1 to 3 loop wait for 1 ns; end loop;
    end if;
    T <= F(V);
    T <= S'delayed(1 ns) and S'delayed(2 ns);
    wait;
  end process;
  B1 : block
    signal BS : bit;
  begin
    third : process (BS) begin null; end process;
  end block;
  G1 : for I in 0 to 3 generate
    fourth : process (S) variable W : bit; begin W := F(I); W := S; end process;
  end generate;
end A;
)";

// Keeps the statements of kConcurrent at hand, with third taken from inside the block and fourth
// from inside the generate statement.
class ConcurrentNames : public AnalysedUnits {
protected:
    void SetUp() override {
        AnalysedUnits::SetUp();
        analyse(kConcurrent);
        mArchitecture = unit("A/E");
        vifList statements = vifGet_has_stm_s(mArchitecture);
        mFirst = statement(statements, 0);
        mSecond = statement(statements, 1);
        mBlock = statement(statements, 2);
        mGenerate = statement(statements, 3);
        mThird = statement(vifGet_has_stm_s(mBlock), 0);
        mFourth = statement(vifGet_has_stm_s(mGenerate), 0);
        // Cleared last, so numbers drawn during the analysis do not count and the first node asked
        // for gets 1.
        mCompiler->mUniqueIndex = 0;
    }
    // The text of the assigned value. A variable assignment holds its expression directly; a
    // signal assignment holds it in the first element of its waveform.
    std::string value(vifNode inStatement) {
        vifNode expression =
            vhdl_IsKind(inStatement, {va_variable_assign_stm})
                ? vifGet_has_assigned_exp(inStatement)
                : vifGet_has_waveform_value_exp(statement(vifGet_has_waveform_s(inStatement), 0));
        return written([&] { mCompiler->WriteExpression(expression, inStatement, kVifNullNode); });
    }
    vifNode mArchitecture = kVifNullNode, mFirst = kVifNullNode, mSecond = kVifNullNode,
            mBlock = kVifNullNode, mGenerate = kVifNullNode, mThird = kVifNullNode,
            mFourth = kVifNullNode;
};

TEST_F(ConcurrentNames, ProcessesAreNumberedPerUnitAndTheirObjectsNamedAfterThem) {
    // The order of the rows decides the numbers: third is asked for before its block and gets 3,
    // and fourth still gets 4 after the block and the generate statement, which are named by their
    // labels and use no number. A process in a block carries the block's prefix; one in a generate
    // statement does not.
    struct Case {
        vifNode mNode;
        const char *mName;
    } cases[] = {
        {mFirst, "p1"},
        {mSecond, "p2"},
        {mThird, "bB1_p3"},
        {mBlock, "bB1"},
        {mGenerate, "gG1"},
        {mFourth, "p4"},
        {find(vifGet_has_decl_s(mSecond), "V"), "p2_V"},
        {find(vifGet_has_decl_s(mBlock), "BS"), "bB1_BS"},
        {find(vifGet_has_decl_s(mFourth), "W"), "p4_W"},
    };
    for (const Case &test : cases)
        EXPECT_STREQ(vhdl_GeneratedName(test.mNode), test.mName) << vhdl_KindName(test.mNode);
    // A node asked again keeps its number.
    EXPECT_STREQ(vhdl_GeneratedName(mFirst), "p1");
    EXPECT_EQ(vhdl_GeneratedIndex(mFirst), 1);

    // A wait in a for loop inside an if makes the process suspend; assignments alone do not.
    EXPECT_FALSE(vhdl_StatementHasConcurrency(mFirst));
    EXPECT_TRUE(vhdl_StatementHasConcurrency(mSecond));
    EXPECT_TRUE(vhdl_StatementHasConcurrency(mBlock));
}

TEST_F(ConcurrentNames, ClassesQualifiersAndIdentifiersFollowTheRegions) {
    auto text = [&](const std::function<void(FILE *)> &inWriter) {
        return written([&] { inWriter(mCompiler->mStream); });
    };
    // A generate statement is a class nested in the architecture's, while a block adds none, so
    // fourth belongs to E_A::gG1 and third to E_A.
    EXPECT_EQ(text([&](FILE *inStream) { vhdl_WriteClassQualifier(inStream, mFourth); }),
              "E_A::gG1::");
    EXPECT_EQ(text([&](FILE *inStream) { vhdl_WriteClassQualifier(inStream, mThird); }), "E_A::");
    EXPECT_EQ(text([&](FILE *inStream) { vhdl_ScopedName(inStream, mFourth, false); }), "E_A::gG1");
    // With true the enclosing class is left out. The suffixed form below puts the suffix on each
    // level.
    EXPECT_EQ(text([&](FILE *inStream) { vhdl_ScopedName(inStream, mGenerate, true); }), "gG1");
    EXPECT_EQ(text([&](FILE *inStream) { vhdl_WriteRegionSuffixedName(inStream, mFourth, "X"); }),
              "E_A_X::gG1_X");
    EXPECT_EQ(vhdl_NodeIdentifier(mFirst), "FIRST");
    EXPECT_EQ(vhdl_NodeIdentifier(statement(vifGet_has_stm_s(mFirst), 0)), "FIRST");
    EXPECT_STREQ(vhdl_QualifiedName(declaration(mArchitecture, "S")), "S");
    EXPECT_STREQ(vhdl_QualifiedName(find(vifGet_has_port_s(unit("E")), "P")), "P");
    // The mapping is not one to one: modes 0 and 1 share the code 1, and 3 and 5 share 0.
    for (auto [mode, code] : {std::pair{0, 1}, {1, 1}, {2, 3}, {3, 0}, {4, 2}, {5, 0}})
        EXPECT_EQ(vhdl_PortModeCode(mode), code) << mode;
}

TEST_F(ConcurrentNames, CallsAndNamesReachTheArchitectureFromProcessesAndGenerateStatements) {
    // Naming first and second here fixes the numbers that follow: the processes take 1 and 2, the
    // two delayed signals 3 and 4, and the loop 5, which gives p5_I. Asking for another numbered
    // name in between would shift them.
    EXPECT_STREQ(vhdl_GeneratedName(mFirst), "p1");
    EXPECT_STREQ(vhdl_GeneratedName(mSecond), "p2");
    vifList second = vifGet_has_stm_s(mSecond);
    vifList fourth = vifGet_has_stm_s(mFourth);
    // The architecture's function takes the instance: this from its process, the parent
    // from a process of a generate statement, which reaches the signal through it too.
    EXPECT_EQ(value(statement(second, 1)), "F_INTEGER_BIT(this, p2_V)");
    EXPECT_EQ(value(statement(fourth, 0)), "mParent->F_INTEGER_BIT(mParent, I)");
    EXPECT_EQ(value(statement(fourth, 1)), "mParent->S");
    // Each 'DELAYED reference has its own implicit signal.
    EXPECT_EQ(value(statement(second, 2)), "builtin_and(S_DELAYED_3, S_DELAYED_4)");

    // A loop with a wait keeps its parameter in a member named after the loop.
    vifNode loop = statement(
        vifGet_has_stm_s(statement(vifGet_has_alternative_s(statement(second, 0)), 0)), 0);
    // The loop was reached through the first alternative of the if statement; its scheme is the
    // loop parameter.
    vifNode parameter = vifGet_has_scheme(loop);
    EXPECT_EQ(written([&] {
                  mCompiler->WriteForLoopHead(vifGet_has_constraint(parameter), parameter, loop);
              }),
              "for (p5_I = 1L; p5_I <= 3L; ++p5_I) {\n");
}

} // namespace

namespace {

class StaticNames : public AnalysedUnits {};

TEST_F(StaticNames, EntityEntryFunctionsReachGenericsAndPortsThroughTheEntityStatics) {
    analyse(R"(
package \ext pkg\ is
  type \T T\ is range 0 to 3;
  function \f\ (X : \T T\) return \T T\;
end \ext pkg\;
entity E is
  generic (G : integer := 1; GV : bit_vector := "01");
  port (P : in bit; D : in bit_vector);
end E;
architecture A of E is
begin
  G1 : for I in 0 to 3 generate end generate;
  G2 : for J in D'reverse_range generate end generate;
end A;
)");
    vifNode package = unit("\\ext pkg\\");
    // Extended identifiers are encoded in every part of a subprogram's name.
    EXPECT_STREQ(vhdl_GeneratedName(declaration(package, "\\f\\")),
                 "ei5c65787420706b67_ei5c66_ei5c542054_ei5c542054");

    vifNode entity = unit("E");
    vifNode architecture = unit("A/E");
    // Each object is written twice, through the entity's static member and as a plain member.
    // Generics go through smG_ and ports through smP_; GV, an unconstrained array, is dereferenced
    // where the scalars G and P are not.
    struct Case {
        const char *mName;
        bool mPort;
        const char *mStatic;
        const char *mMember;
    } cases[] = {
        {"G", false, "E::smG_G", "G"},
        {"GV", false, "(*(E::smG_GV))", "GV"},
        {"P", true, "E::smP_P", "P"},
    };
    for (const Case &test : cases) {
        vifNode declaration =
            find(test.mPort ? vifGet_has_port_s(entity) : vifGet_has_generic_s(entity), test.mName);
        // A used-object node of the declaration, as the writers meet it in expressions.
        vifNode used = vif_NewVolatileNode(va_general_used_object);
        vifSet_has_obj_def(used, declaration);
        auto name = [&] {
            mCompiler->WriteObjectName(used, architecture, false, false, false, false);
        };
        // The mode is switched back to false in each round, so the loop heads checked below are
        // written with plain member names.
        mCompiler->mStaticNameMode = true;
        EXPECT_EQ(written(name), test.mStatic);
        mCompiler->mStaticNameMode = false;
        EXPECT_EQ(written(name), test.mMember);
    }

    // The for-generate loops and their parameters' offsets from the low ends.
    vifNode ascending = statement(vifGet_has_stm_s(architecture), 0);
    vifNode reversed = statement(vifGet_has_stm_s(architecture), 1);
    EXPECT_EQ(written([&] { mCompiler->WriteGenerateLoopHead(ascending); }),
              "for (gG1_I = 0L; gG1_I <= 3L; ++gG1_I) {\n");
    EXPECT_EQ(written([&] { mCompiler->WriteRangeExtent(vifGet_has_scheme(ascending)); }),
              "(gG1_I - 0L)");
    // The direction of D is not known when the text is written, so the head tests it at run time.
    // For D (2 to 5) the loop starts at the right bound 5 and counts down while the value is at
    // least 2; for D (5 downto 2) it starts at 2 and counts up to 5.
    EXPECT_EQ(written([&] { mCompiler->WriteGenerateLoopHead(reversed); }),
              "bool gG2_J_ascending = D.ASCENDING(1L);\nfor (gG2_J = D.RIGHT(1L);\n"
              "(gG2_J_ascending ? (gG2_J >= D.LEFT(1L)) : (gG2_J <= D.LEFT(1L)));\n"
              "(gG2_J_ascending ? --gG2_J : ++gG2_J)) {\n");
    // Over the reverse of an ascending D the low end is D's left bound, its right bound
    // otherwise.
    EXPECT_EQ(written([&] { mCompiler->WriteRangeExtent(vifGet_has_scheme(reversed)); }),
              "(gG2_J - (D.ASCENDING(1L) ? D.LEFT(1L) : D.RIGHT(1L)))");
}

} // namespace
