/*
 * Checks which operators and file operations a type declaration brings with it, in which order,
 * with which parameters and under which symbol table entries. Helpers build the types directly in
 * package P, the tests pass them to sem_DeclarePredefinedOperators or sem_DeclareFileOperations,
 * and the results are read from the implicit declarations of gAnalysis.currentConstruct. That list
 * keeps growing within a test, so positions in it count from the first type declared. The regions
 * of the subprograms are numbered by a shared counter, which makes the order of declarations part
 * of what is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "analysis_fixture.h"
#include "vhdl_analyser/semantics_sm/implicit.h"

namespace {

// Types declared by code in package P, and the implicit declarations they bring.
class ImplicitTest : public AnalysisTest {
protected:
    // A declaration of the kind named in P.
    static vifNode declare(int inKind, const char *inName) {
        vifNode node = vif_AllocPermanentNode(inKind);
        SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, inName);
        // The entry and the node refer to each other, so the type can be found by name and its
        // name can be read back from the node, as signature does.
        vifSet_has_def(entry, node);
        vifSet_has_id(node, entry);
        vifSet_has_enclosing_scope(node, gAnalysis.currentConstruct);
        return node;
    }
    // Types are reached through a constraint's is_type, so even a type without bounds needs a
    // constraint node, one that names the type itself as both type and subtype.
    static vifNode nonConstraint(vifNode inType) {
        vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
        vifSet_is_type(constraint, inType);
        vifSet_is_subtype(constraint, inType);
        vifSet_has_evaluation_time(constraint, vifEnum::Locally_Static_Evaluation);
        return constraint;
    }
    static vifNode integerType(const char *inName) {
        vifNode type = declare(va_integer_type_decl, inName);
        // The range gets no bounds: the tests look at its type and at the evaluation time, which
        // is marked locally static as the operators are expected to be.
        vifNode range = vif_AllocPermanentNode(va_ascending_range_constraint);
        vifSet_is_type(range, type);
        vifSet_is_subtype(range, type);
        vifSet_has_evaluation_time(range, vifEnum::Locally_Static_Evaluation);
        vifSet_has_constraint(type, range);
        return type;
    }
    // An unconstrained array of the dimensions, indexed by NATURAL, of the element type.
    static vifNode arrayType(const char *inName, vifNode inElement, int inDimensions = 1) {
        vifNode type = declare(va_unconstrained_array_type_decl, inName);
        vifSet_has_dimension(type, inDimensions);
        vifNode element = vif_AllocPermanentNode(va_subtype_indicator);
        // The element shares the constraint node of its type, and the element type is found
        // through that node's is_type.
        vifSet_has_constraint(element, vifGet_has_constraint(inElement));
        vifSet_has_elem_subtype(type, element);
        vifSet_has_constraint(type, nonConstraint(type));
        return type;
    }
    static vifNode fileType(const char *inName, vifNode inValues) {
        vifNode type = declare(va_file_type_decl, inName);
        vifSet_has_value_type(type, inValues);
        vifSet_has_constraint(type, nonConstraint(type));
        return type;
    }

    // Copies the list into a vector in order of declaration, so that tests can index it and count
    // from its end.
    static std::vector<vifNode> implicitDeclarations() {
        std::vector<vifNode> found;
        vif_ForEachElement(vifGet_has_implicit_decl_s(gAnalysis.currentConstruct),
                           [&](vifNode inNode) { found.push_back(inNode); });
        return found;
    }
    // For an operator the name includes its quotes, as in "=" or "ABS"; for a file operation it is
    // a plain name such as READ.
    static std::string designator(vifNode inDeclaration) {
        return vif_Text(vifGet_has_simple_name(vifGet_has_id(inDeclaration)));
    }
    // "DESIGNATOR(T1,T2)" with the base types of the parameters, by their simple names.
    static std::string signature(vifNode inDeclaration) {
        std::string text = designator(inDeclaration) + "(";
        std::string separator;
        vif_ForEachElement(vifGet_has_param_s(inDeclaration), [&](vifNode inParameter) {
            // is_type gives the base type and not the subtype, so the LENGTH parameter of READ, a
            // NATURAL, appears as INTEGER in a signature.
            vifNode type = vifGet_is_type(vifGet_has_constraint(inParameter));
            text += separator + vif_Text(vifGet_has_simple_name(vifGet_has_id(type)));
            separator = ",";
        });
        return text + ")";
    }
    static std::vector<std::string> signatures(const std::vector<vifNode> &inDeclarations) {
        std::vector<std::string> found;
        for (vifNode declaration : inDeclarations)
            found.push_back(signature(declaration));
        return found;
    }
    // Each declaration is listed under its designator in P, owns its region "_S%d$%s" with its
    // parameters, and is found under its profile.
    static void expectEntered(vifNode inDeclaration, int inRegionNumber) {
        std::string name = designator(inDeclaration);
        SymbolEntry unit = gAnalysis.currentRegion;
        // Number 1 and the designator "=" give the region name _S1$"=", with the quotes kept.
        SymbolEntry region =
            symtab_Find(unit, ("_S" + std::to_string(inRegionNumber) + "$" + name).c_str());
        // A failed ASSERT leaves this helper alone; the calling test goes on with its next
        // declaration.
        ASSERT_NE(region, kVifNullNode) << name << " " << inRegionNumber;
        EXPECT_EQ(vifGet_has_def(region), inDeclaration);
        int parameter = 0;
        vif_ForEachElement(vifGet_has_param_s(inDeclaration), [&](vifNode inParameter) {
            SymbolEntry entry = vifGet_has_id(inParameter);
            EXPECT_EQ(vifGet_has_name_prefix(entry), region);
            if (vif_KindOf(inDeclaration) == va_implicit_operator_decl) {
                // Operators have no parameter names in the source, so theirs are made up by
                // position: $1, then $2. File operations have real names such as F and VALUE,
                // which their own test checks.
                EXPECT_EQ(std::string(vif_Text(vifGet_has_simple_name(entry))),
                          "$" + std::to_string(++parameter));
            }
        });
        bool listed = false;
        vif_ForEachElement(vifGet_has_def_s(symtab_Find(unit, name.c_str())),
                           [&](vifNode inListed) { listed = listed || inListed == inDeclaration; });
        EXPECT_TRUE(listed) << name;
        SymbolEntry entry = vifGet_has_id(inDeclaration);
        // Looking up the designator with the declaration's own profile must lead back to its own
        // entry, not to that of another overload.
        EXPECT_EQ(symtab_FindOverloaded(unit, name.c_str(), vifGet_has_profile_s(entry)), entry);
    }
};

TEST_F(ImplicitTest, AnIntegerTypeGetsItsOperatorsInGroupOrder) {
    begin();
    vifNode t = integerType("T");
    sem_DeclarePredefinedOperators(t);
    std::vector<vifNode> declared = implicitDeclarations();
    // The comparisons come first, then the signs and additions, the multiplying operators, and **
    // last. "+" and "-" appear twice, with two operands and with one, and the right operand of **
    // is INTEGER whatever the type T.
    EXPECT_EQ(signatures(declared),
              std::vector<std::string>({"\"=\"(T,T)", "\"/=\"(T,T)", "\"<\"(T,T)", "\"<=\"(T,T)",
                                        "\">\"(T,T)", "\">=\"(T,T)", "\"+\"(T,T)", "\"+\"(T)",
                                        "\"-\"(T,T)", "\"-\"(T)", "\"*\"(T,T)", "\"/\"(T,T)",
                                        "\"ABS\"(T)", "\"MOD\"(T,T)", "\"REM\"(T,T)",
                                        "\"**\"(T,INTEGER)"}));
    for (size_t d = 0; d < declared.size(); d++) {
        SCOPED_TRACE(d);
        vifNode op = declared[d];
        EXPECT_EQ(vif_KindOf(op), va_implicit_operator_decl);
        EXPECT_EQ(vifGet_has_pureness(op), vifEnum::Pure);
        EXPECT_EQ(vifGet_has_evaluation_time(op), vifEnum::Locally_Static_Evaluation);
        EXPECT_EQ(vifGet_has_enclosing_scope(op), gAnalysis.currentConstruct);
        vifNode result = vifGet_is_type(vifGet_has_constraint(op));
        // The first six, positions 0 to 5, are comparisons and return BOOLEAN; the others return T
        // itself.
        EXPECT_EQ(result, d < 6 ? gAnalysis.booleanType : t);
        // Region numbers start at 1 while the vector starts at 0, hence the 1 added.
        expectEntered(op, static_cast<int>(d) + 1);
    }
    // Position 13 is the fourteenth in the list above, "MOD".
    EXPECT_EQ(vifGet_has_operator(declared[13]), vifEnum::Built_In_Mod);
    EXPECT_FALSE(gAnalysis.noImplicitOperatorDeclared);
}

TEST_F(ImplicitTest, ArrayTypesGetTheGroupsOfTheirElementAndDimensions) {
    struct T_Case {
        FixtureLanguage mLanguage;
        const char *mElement;
        int mDimensions;
        size_t mCount;
        const char *mLast;
    };
    // The counts are sums of groups. BIT in '93 has 6 comparisons, 4 concatenations, 7 logical
    // operators and 6 shifts, 23 in all; '87 lacks xnor and the shifts, which leaves 16. CHARACTER
    // has no logical operators, so 10. REAL is not discrete and loses the four ordering operators,
    // so 6. With two dimensions just "=" and "/=" remain.
    const T_Case cases[] = {
        {FIXTURE_VHDL93, "BIT", 1, 23, "\"ROR\"(BV,INTEGER)"},
        {FIXTURE_VHDL87, "BIT", 1, 16, "\"NOT\"(BV)"},
        {FIXTURE_VHDL93, "CHARACTER", 1, 10, "\">=\"(BV,BV)"},
        {FIXTURE_VHDL93, "REAL", 1, 6, "\"&\"(REAL,REAL)"},
        {FIXTURE_VHDL93, "BIT", 2, 2, "\"/=\"(BV,BV)"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(std::string(c.mElement) + " " + std::to_string(c.mDimensions));
        begin(c.mLanguage);
        vifNode array = arrayType("BV", standard(c.mElement), c.mDimensions);
        sem_DeclarePredefinedOperators(array);
        std::vector<vifNode> declared = implicitDeclarations();
        ASSERT_EQ(declared.size(), c.mCount);
        EXPECT_EQ(signature(declared.back()), c.mLast);
        // Operators of an array type are globally static, unlike those of the integer type above,
        // which are locally static.
        for (vifNode op : declared)
            EXPECT_EQ(vifGet_has_evaluation_time(op), vifEnum::Globally_Static_Evaluation)
                << signature(op);
        // Starts the next case with an empty implicit list, so that its count covers one array
        // type.
        TearDown();
        SetUp();
    }
}

TEST_F(ImplicitTest, PhysicalAndUniversalOperatorsHaveTheirMixedOperands) {
    begin();
    vifNode time = gAnalysis.timeType;
    // STANDARD's own TIME got its group when STANDARD was built: "/"(TIME, TIME) returns
    // universal_integer.
    bool found = false;
    // The designator is entered with its quotes, so they are part of the name to look up.
    vif_ForEachElement(vifGet_has_def_s(symtab_Find(gAnalysis.standardPackageEntry, "\"/\"")),
                       [&](vifNode inOp) {
                           std::vector<vifNode> types;
                           vif_ForEachElement(vifGet_has_param_s(inOp), [&](vifNode inParameter) {
                               types.push_back(vifGet_is_type(vifGet_has_constraint(inParameter)));
                           });
                           // "/" is overloaded for TIME, and the other forms have a different
                           // second operand, so both parameter types are compared before the
                           // result is checked.
                           if (types == std::vector<vifNode>({time, time})) {
                               found = true;
                               EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(inOp)),
                                         gAnalysis.universalIntegerType);
                           }
                       });
    // Without this, the test would pass if no such overload were listed at all.
    EXPECT_TRUE(found);
    // A user "=" on BIT declared before a new enumeration type: both are listed under "=".
    vifNode user = vif_AllocPermanentNode(va_operator_decl);
    SymbolEntry equal = symtab_Enter(gAnalysis.currentRegion, "\"=\"");
    vifList overloads = vifGet_has_def_s(equal);
    vif_Append(overloads, va_ITEM, user);
    // Appending to an empty list can change its head, so the list is stored back in the entry.
    vifSet_has_def_s(equal, overloads);
    // Takes a region number for the user operator as its declaration would and moves the counter
    // on. The "=" of COLOUR therefore gets number 2.
    symtab_Enter(gAnalysis.currentRegion,
                 ("_S" + std::to_string(gAnalysis.nextSubprogramRegion++) + "$\"=\"").c_str());
    vifNode colour = declare(va_enum_type_decl, "COLOUR");
    vifSet_has_constraint(colour, nonConstraint(colour));
    sem_DeclarePredefinedOperators(colour);
    std::vector<vifNode> listed;
    vif_ForEachElement(vifGet_has_def_s(equal), [&](vifNode inOp) { listed.push_back(inOp); });
    // Both operators stand under one entry, the user's first; declaring the implicit one adds to
    // the list and does not replace what is there.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], user);
    EXPECT_EQ(signature(listed[1]), "\"=\"(COLOUR,COLOUR)");
    // The regions of user and implicit subprograms share one count.
    expectEntered(listed[1], 2);
    // An enumeration type brings the six comparisons. The user operator is not among them, since
    // it was added to the entry's list alone.
    EXPECT_EQ(signatures(implicitDeclarations()).size(), 6u);
}

TEST_F(ImplicitTest, FileTypesDeclareTheFileOperationsOfTheirLanguage) {
    begin();
    vifNode file = fileType("FT", gAnalysis.stringType);
    sem_DeclareFileOperations(file, gAnalysis.stringType);
    std::vector<vifNode> declared = implicitDeclarations();
    // READ has a LENGTH parameter because STRING is unconstrained and the number of elements read
    // must be returned. FILE_OPEN comes in two forms, the second with a status parameter in front.
    EXPECT_EQ(signatures(declared),
              std::vector<std::string>({"READ(FT,STRING,INTEGER)", "WRITE(FT,STRING)",
                                        "ENDFILE(FT)", "FILE_OPEN(FT,STRING,FILE_OPEN_KIND)",
                                        "FILE_OPEN(FILE_OPEN_STATUS,FT,STRING,FILE_OPEN_KIND)",
                                        "FILE_CLOSE(FT)"}));
    for (size_t d = 0; d < declared.size(); d++)
        expectEntered(declared[d], static_cast<int>(d) + 1);
    // Names, modes and classes of READ's parameters; LENGTH is a NATURAL.
    std::vector<std::tuple<std::string, int, int>> read;
    vif_ForEachElement(vifGet_has_param_s(declared[0]), [&](vifNode inParameter) {
        read.emplace_back(vif_Text(vifGet_has_simple_name(vifGet_has_id(inParameter))),
                          vifGet_has_mode(inParameter), vifGet_has_class(inParameter));
    });
    EXPECT_EQ(read, (std::vector<std::tuple<std::string, int, int>>{
                        {"F", vifEnum::Inout_Mode, vifEnum::File_Object},
                        {"VALUE", vifEnum::Out_Mode, vifEnum::Variable_Object},
                        {"LENGTH", vifEnum::Out_Mode, vifEnum::Variable_Object}}));
    // Word 2 of the list leads to its last cell, and word 3 of the cell holds the element, so this
    // is the third parameter, LENGTH.
    vifNode length = vif_Word(vif_Word(vifGet_has_param_s(declared[0]), 2), 3);
    // The signature shows INTEGER for this parameter because it prints the base type; the subtype
    // is what carries the limit to NATURAL.
    EXPECT_EQ(vifGet_is_subtype(vifGet_has_constraint(length)), gAnalysis.naturalSubtype);
    EXPECT_EQ(vif_KindOf(declared[2]), va_implicit_func_decl);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(declared[2])), gAnalysis.booleanType);
    // OPEN_KIND defaults to READ_MODE.
    vifNode openKind = vif_Word(vif_Word(vifGet_has_param_s(declared[3]), 2), 3);
    vifNode byDefault = vifGet_has_default(openKind);
    ASSERT_EQ(vif_KindOf(byDefault), va_general_used_object);
    // The default is stored as a use of the enumeration literal, so the literal's declaration is
    // reached through has_obj_def.
    EXPECT_EQ(designator(vifGet_has_obj_def(byDefault)), "READ_MODE");
    // A second file type, of INTEGER: its own READ of two parameters under the same designator.
    vifNode second = fileType("FI", gAnalysis.integerType);
    sem_DeclareFileOperations(second, gAnalysis.integerType);
    declared = implicitDeclarations();
    ASSERT_EQ(declared.size(), 12u);
    // The first file type took positions 0 to 5, so the second begins at 6. INTEGER has a fixed
    // size, so this READ has no LENGTH.
    EXPECT_EQ(signature(declared[6]), "READ(FI,INTEGER)");
    int reads = 0;
    vif_ForEachElement(vifGet_has_def_s(symtab_Find(gAnalysis.currentRegion, "READ")),
                       [&](vifNode) { reads++; });
    EXPECT_EQ(reads, 2);
    // Both READ declarations are listed under one designator, yet each has an entry of its own,
    // told apart by the profile.
    EXPECT_NE(vifGet_has_id(declared[0]), vifGet_has_id(declared[6]));
    // DEALLOCATE of an access type.
    vifNode access = declare(va_access_type_decl, "ACC");
    vifSet_has_constraint(access, nonConstraint(access));
    sem_DeclarePredefinedOperators(access);
    declared = implicitDeclarations();
    // An access type has equality but no ordering, and DEALLOCATE follows as the last declaration,
    // just after "/=".
    EXPECT_EQ(signature(declared.back()), "DEALLOCATE(ACC)");
    EXPECT_EQ(signature(declared[declared.size() - 2]), "\"/=\"(ACC,ACC)");
}

TEST_F(ImplicitTest, FileOperationsOfVhdl87AndOfAVhdl87Standard) {
    begin(FIXTURE_VHDL87);
    std::string text = reported([] {
        vifNode file = fileType("FT", gAnalysis.stringType);
        sem_DeclareFileOperations(file, gAnalysis.stringType);
    });
    EXPECT_EQ(text, "");
    std::vector<vifNode> declared = implicitDeclarations();
    // '87 has READ, WRITE and ENDFILE; files are opened by their declaration, so there is no
    // FILE_OPEN or FILE_CLOSE.
    ASSERT_EQ(declared.size(), 3u);
    // Word 1 of the list leads to its first cell, which holds F, the file parameter of WRITE. In
    // '87 a file is passed as a variable, with mode OUT for writing, where the '93 test finds
    // File_Object.
    vifNode f = vif_Word(vif_Word(vifGet_has_param_s(declared[1]), 1), 3);
    EXPECT_EQ(vifGet_has_mode(f), vifEnum::Out_Mode);
    EXPECT_EQ(vifGet_has_class(f), vifEnum::Variable_Object);
    // '93 rules over the '87 STANDARD: a warning once per file type, and no FILE_OPEN.
    gAnalysis.languageIs93 = true;
    text = reported([] {
        sem_DeclareFileOperations(fileType("F2", gAnalysis.integerType), gAnalysis.integerType);
        sem_DeclareFileOperations(fileType("F3", gAnalysis.integerType), gAnalysis.integerType);
    });
    const std::string warning = "[Warning] Implicit subprograms have not been declared "
                                "(STD.STANDARD is VHDL'87)";
    size_t first = text.find(warning);
    ASSERT_NE(first, std::string::npos) << text;
    // The second search starts one character after the first match, so it finds a separate
    // warning, the one for F3.
    EXPECT_NE(text.find(warning, first + 1), std::string::npos) << text;
    // The three file types have three operations each. READ, WRITE and ENDFILE are still declared
    // beside the warning; the operations for opening and closing are what is left out.
    EXPECT_EQ(implicitDeclarations().size(), 9u);
}

} // namespace
