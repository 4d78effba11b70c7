/*
 * Checks how a name is classified, first for a single designator and then for selected names,
 * signatures and names that hide each other. Each test starts with beginWithFix() and then adds
 * its own declarations to the current region by hand. Single designators go through simpleName(),
 * which leaves its messages in mReported; longer names go through parse() with sem_ParseName,
 * which returns class, node, candidates and messages together. The tests read and set the global
 * gAnalysis, so a flag or declaration made in one step is still in force in the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/symtab.h"

namespace {

// Both helpers rely on the analysis state that beginWithFix() sets up, so a test calls that first.
class NamesTest : public ExpressionTest {
protected:
    // The first designator of the text decided, the scanner on the token after it.
    NameState simpleName(const std::string &inText, int inMode = MODE_EXPRESSION) {
        NameState name;
        scan(inText);
        mReported = reported([&] {
            // The designator is taken before the scanner moves on, because its class depends on
            // the token behind it. In "L1 : process", for example, the colon is what makes L1 a
            // label.
            name0_ScanDesignator(name.upperName, name.token, name.position, name.writtenName);
            lex_NextToken();
            name0_AnalyzeSimpleName(name, inMode);
        });
        return name;
    }
    // A type of the kind declared in P, with its own constraint.
    static vifNode declareType(int inKind, const char *inName) {
        // The entry and the type point at each other, so the type can be found by name and its
        // name can be found from the type. The constraint restricts nothing and gives the type
        // itself as both type and subtype, which lets objects and elements share it.
        vifNode type = vif_AllocPermanentNode(inKind);
        SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, inName);
        vifSet_has_def(entry, type);
        vifSet_has_id(type, entry);
        vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
        vifSet_is_type(constraint, type);
        vifSet_is_subtype(constraint, type);
        vifSet_has_constraint(type, constraint);
        return type;
    }

    // Messages of the latest simpleName() call only; each call replaces them.
    std::string mReported;
};

// The same literal "+" is tried before a parenthesis and before an ampersand. In the first case it
// yields the overloaded operator functions, in the second a string value.
TEST_F(NamesTest, AStringLiteralIsAnOperatorSymbolOnlyBeforeACallSelectionOrSignature) {
    beginWithFix();
    NameState call = simpleName("\"+\" (1, 2)");
    EXPECT_EQ(call.nameClass, NAME_OVERLOADED);
    EXPECT_GE(count(call.candidates), 2); // INTEGER's, REAL's, the universal ones ...
    vif_ForEachElement(call.candidates, [](vifNode inCandidate) {
        EXPECT_TRUE(vif_IsMember(va_FUNC_DEF, vif_KindOf(inCandidate)));
    });
    NameState alone = simpleName("\"+\" & \"a\"");
    EXPECT_EQ(alone.nameClass, NAME_EXPRESSION);
    ASSERT_EQ(vif_KindOf(alone.node), va_string_literal);
    // The stored text keeps its quotation marks, so the value is three characters long here.
    EXPECT_STREQ(vif_Text(vifGet_has_str_rep(vifGet_has_value(alone.node))), "\"+\"");
    EXPECT_EQ(typeOf(alone.node), sem_StringLiteralType);
    // "and" is spelled in any case; a text that is no operator symbol is an unknown name.
    EXPECT_EQ(simpleName("\"and\" [").nameClass, NAME_OVERLOADED);
    // The parenthesis makes this a call, so the literal is looked up as a name, and the lookup is
    // what fails.
    NameState nonsense = simpleName("\"abc\" (1)");
    EXPECT_EQ(nonsense.nameClass, NAME_ERROR);
    EXPECT_NE(mReported.find("[Error] Name \"abc\" is unknown"), std::string::npos) << mReported;
    EXPECT_EQ(mReported.find("illegal operator literal"), std::string::npos) << mReported;
    // In a choice a simple name before '=>' is left to the association.
    NameState formal = simpleName("X => 1", MODE_CHOICE);
    EXPECT_EQ(formal.nameClass, NAME_FORMAL);
    EXPECT_EQ(gAnalysis.pendingFormalName, "X");
    // K is a known name, yet it is refused when the mode allows no use of it. In the choice on the
    // next line no '=>' follows K, so it is an ordinary expression and not a formal.
    EXPECT_EQ(simpleName("K", MODE_NONE).nameClass, NAME_ILLEGAL);
    EXPECT_EQ(simpleName("K + 1", MODE_CHOICE).nameClass, NAME_EXPRESSION);
    // While a trial analysis keeps messages off, the unknown name waits for its caller.
    gMessages.mEnabled = false;
    EXPECT_EQ(simpleName("NOPE2").nameClass, NAME_ERROR);
    // Messages are switched on again before the checks, since the flag is global and would silence
    // later analysis.
    gMessages.mEnabled = true;
    EXPECT_EQ(mReported, "");
    EXPECT_EQ(gAnalysis.pendingUnknownName, "NOPE2");
}

TEST_F(NamesTest, ARepeatedLabelIsReportedOnceAndRenamed) {
    beginWithFix();
    NameState label = simpleName("L1 : process");
    ASSERT_EQ(label.nameClass, NAME_LABEL);
    EXPECT_EQ(vif_KindOf(label.node), va_label_decl);
    // The label is now waiting for a statement, and this flag is what makes the next label
    // unexpected.
    EXPECT_TRUE(gAnalysis.pendingLabel);
    EXPECT_EQ(mReported, "");
    // A label no statement has taken yet makes the next one unexpected.
    simpleName("L2 : process");
    EXPECT_NE(mReported.find("[Error] Unexpected label"), std::string::npos) << mReported;
    // These two lines stand in for a process statement that takes L1. Without them the repeated
    // label would meet the pending one first, and the test would not isolate the duplicate.
    vifSet_has_labeled_stm(label.node, vif_AllocPermanentNode(va_process_stm));
    gAnalysis.pendingLabel = false;
    NameState again = simpleName("L1 : process");
    EXPECT_EQ(again.nameClass, NAME_LABEL);
    EXPECT_NE(mReported.find("[Error] Identifier L1 already declared in declarative region of P"),
              std::string::npos)
        << mReported;
    // The second L1 is entered under a generated name, so the first keeps its own entry. The name
    // uses the process counter, which gives _P1 and then stands at 2.
    SymbolEntry renamed = symtab_Find(gAnalysis.currentRegion, "_P1");
    ASSERT_NE(renamed, kVifNullNode);
    EXPECT_EQ(vifGet_has_def(renamed), again.node);
    EXPECT_EQ(gAnalysis.nextProcessLabel, 2);
    // Inside the signal list of a specification ':' ends the list.
    gAnalysis.pendingLabel = false;
    gAnalysis.readingSpecificationList = true;
    EXPECT_EQ(simpleName("K : INTEGER").nameClass, NAME_EXPRESSION);
}

TEST_F(NamesTest, SelectedNamesSignaturesAndAll) {
    beginWithFix();
    // The element is entered in the region of the record's own entry, not in the current one, so X
    // is found only through a prefix of this type. The record also lists it among its elements.
    vifNode record = declareType(va_record_type_decl, "REC");
    vifNode element = vif_AllocPermanentNode(va_element_decl);
    vifSet_has_id(element, symtab_Enter(vifGet_has_id(record), "X"));
    vifSet_has_constraint(element, vifGet_has_constraint(gAnalysis.integerType));
    vifList elements = kVifEmptyList;
    vif_Append(elements, va_element_decl, element);
    vifSet_has_element_s(record, elements);
    declareObject(va_constant_decl, "R", record);
    // An access type carries both the type and the constraint of what it points to, and V.all has
    // to come out as INTEGER from them.
    vifNode pointer = declareType(va_access_type_decl, "PTR");
    vifSet_has_value_type(pointer, gAnalysis.integerType);
    vifSet_has_value_constraint(pointer, vifGet_has_constraint(gAnalysis.integerType));
    declareObject(va_variable_decl, "V", pointer);
    struct T_Case {
        const char *mText;
        int mClass;
        int mKind;            // of the node, or of the only candidate; 0: not checked
        const char *mMessage; // null: none
    };
    // The classes follow a pattern: NAME_ERROR stands for a name that is unknown or a signature
    // that fails, and NAME_ILLEGAL for a known prefix that cannot take the suffix, as in K.X or
    // R.Y.
    const T_Case cases[] = {
        {"WORK.FIX.K", NAME_EXPRESSION, va_general_used_object, nullptr},
        {"WORK.FIX", NAME_DECLARATION, va_package_decl, nullptr},
        {"STD.STANDARD.\"xor\"", NAME_OVERLOADED, 0, nullptr},
        {"R.X", NAME_EXPRESSION, va_selected_element, nullptr},
        {"V.all", NAME_EXPRESSION, va_allocated, nullptr},
        {"F [INTEGER return INTEGER]", NAME_SIGNATURE, va_func_decl, nullptr},
        {"WORK.NOPE", NAME_ERROR, 0, "[Error] NOPE is not a primary unit of library WORK"},
        {"WORK.FIX.NOPE", NAME_ERROR, 0,
         "[Error] Name NOPE is unknown in declarative region of FIX"},
        {"STD.STANDARD.\"abc\"", NAME_ERROR, 0,
         "[Error] Name \"abc\" is unknown in declarative region of STANDARD"},
        {"WORK.FIX.all", NAME_ILLEGAL, 0,
         "[Error] Illegal prefix: FIX should be a variable of some access type"},
        {"BOOLEAN.X", NAME_ILLEGAL, 0,
         "[Error] Illegal selected name: BOOLEAN is not a valid prefix for this selected name"},
        {"K.X", NAME_ILLEGAL, 0,
         "[Error] Prefix of selected name is not of some record type with an element X"},
        {"R.Y", NAME_ILLEGAL, 0,
         "[Error] Prefix of selected name is not of some record type with an element Y"},
        {"K.all", NAME_ILLEGAL, 0, "[Error] Prefix of selected name is not of access type"},
        {"F.X", NAME_ILLEGAL, 0,
         "[Error] Illegal prefix: no such function F returns a record value with an element X"},
        {"F [INTEGER return BOOLEAN]", NAME_ERROR, 0,
         "[Error] Several subprograms named F exist, but no-one matches"},
        {"K [INTEGER]", NAME_ERROR, 0, "[Error] Signature is not allowed at this place"},
        // The element is dropped, so the signature matches nothing.
        {"F [K]", NAME_ERROR, 0, "[Error] Illegal signature element : K is not a type or subtype"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_Parsed parsed = parse(c.mText, sem_ParseName);
        EXPECT_FALSE(parsed.mFatal) << parsed.mMessages;
        // The texts themselves end without a semicolon, so stopping there shows that the whole
        // name was consumed, even after an error.
        EXPECT_EQ(parsed.mStop, TOKEN_SEMICOLON);
        EXPECT_EQ(parsed.mClass, c.mClass) << parsed.mMessages;
        if (c.mMessage == nullptr) {
            EXPECT_EQ(parsed.mMessages, "");
        } else {
            EXPECT_NE(parsed.mMessages.find(c.mMessage), std::string::npos) << parsed.mMessages;
        }
        if (c.mKind != 0) {
            // A decided expression comes back as a node, while a declaration or signature comes
            // back as a list of candidates. The kind is checked on whichever of the two is
            // present.
            vifNode node = parsed.mNode != kVifNullNode ? parsed.mNode : first(parsed.mCandidates);
            EXPECT_EQ(vif_KindOf(node), c.mKind);
        }
        if (c.mClass == NAME_SIGNATURE) {
            EXPECT_EQ(count(parsed.mCandidates), 1);
        }
        vif_FreeVolatileList(parsed.mCandidates);
    }
    // The table compares kinds only. These lines check that the suffix is the very element
    // declared above and that the type is carried through.
    T_Parsed selected = parse("R.X", sem_ParseName);
    EXPECT_EQ(vifGet_has_suffix(selected.mNode), element);
    EXPECT_EQ(typeOf(selected.mNode), gAnalysis.integerType);
    T_Parsed all = parse("V.all", sem_ParseName);
    EXPECT_EQ(typeOf(all.mNode), gAnalysis.integerType);

    // A parameterless function returning the record: an element of its call; with a second
    // such function the element stays open until the context chooses.
    SymbolEntry getter = symtab_Enter(gAnalysis.currentRegion, "GETR");
    // Each call adds one more function without parameters under the same entry. Its constraint is
    // that of the record, which makes the record its result type. The overload list is read,
    // extended and written back.
    auto addGetter = [&] {
        vifNode function = vif_AllocPermanentNode(va_func_decl);
        vifSet_has_constraint(function, vifGet_has_constraint(record));
        vifSet_has_id(function, getter);
        vifList overloads = vifGet_has_def_s(getter);
        vif_Append(overloads, va_ITEM, function);
        vifSet_has_def_s(getter, overloads);
    };
    addGetter();
    T_Parsed call = parse("GETR.X", sem_ParseName);
    ASSERT_EQ(call.mClass, NAME_EXPRESSION) << call.mMessages;
    EXPECT_EQ(vif_KindOf(vifGet_has_prefix(call.mNode)), va_func_call);
    EXPECT_EQ(vifGet_has_suffix(call.mNode), element);
    addGetter();
    T_Parsed open = parse("GETR.X", sem_ParseName);
    ASSERT_EQ(open.mClass, NAME_EXPRESSION) << open.mMessages;
    // Both functions return a record with an element X, so neither can be ruled out yet. The two
    // readings are kept in the node's has_tmp field.
    EXPECT_EQ(count(static_cast<vifList>(vifGet_has_tmp(open.mNode))), 2);
}

TEST_F(NamesTest, UnderTheExtendedKindsALibraryOfTheContextPrefixesANameThatHidesIt) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        beginWithFix();
        gAnalysis.languageExtended = extended;
        // A type named STD in the current region hides the library of that name. A type is no
        // valid prefix here, so the name is refused unless the extended kinds let the library
        // through.
        declareType(va_enum_type_decl, "STD");
        T_Parsed parsed = parse("STD.STANDARD", sem_ParseName);
        if (extended) {
            EXPECT_EQ(parsed.mClass, NAME_DECLARATION) << parsed.mMessages;
            EXPECT_EQ(vif_KindOf(first(parsed.mCandidates)), va_package_decl);
        } else {
            EXPECT_EQ(parsed.mClass, NAME_ILLEGAL);
            EXPECT_NE(parsed.mMessages.find("[Error] Illegal selected name: STD is not a valid "
                                            "prefix for this selected name"),
                      std::string::npos)
                << parsed.mMessages;
        }
        vif_FreeVolatileList(parsed.mCandidates);
        // The fixture is taken down and set up again by hand so that the second round does not
        // inherit the type STD or the flag. The last SetUp() is matched by the TearDown() that the
        // test framework runs.
        TearDown();
        SetUp();
    }
}

TEST_F(NamesTest, AComponentAndAnEntityOfOneNameHideEachOtherButUnderTheExtendedKinds) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        beginWithFix();
        gAnalysis.languageExtended = extended;
        // Two packages made visible by use clauses: one declares a component C, the other an
        // entity C.
        vifNode component = kVifNullNode;
        // Each declaration gets a region of its own, PC or PE, and both regions are made visible.
        // The two entries C therefore meet only in the lookup, on equal terms.
        for (int kind : {va_component_decl, va_entity_decl}) {
            SymbolEntry region =
                symtab_Enter(gAnalysis.currentRegion, kind == va_component_decl ? "PC" : "PE");
            vifNode declaration = vif_AllocPermanentNode(kind);
            SymbolEntry entry = symtab_Enter(region, "C");
            vifSet_has_def(entry, declaration);
            vifSet_has_id(declaration, entry);
            if (kind == va_component_decl)
                component = declaration;
            useelem_PushRegion(region);
        }
        T_Parsed parsed = parse("C", sem_ParseName);
        if (extended) {
            EXPECT_EQ(parsed.mClass, NAME_DECLARATION) << parsed.mMessages;
            // Comparing with the remembered node shows that the component is chosen and not the
            // entity, which was made visible after it.
            EXPECT_EQ(first(parsed.mCandidates), component);
            EXPECT_EQ(parsed.mMessages, "");
        } else {
            // Without the extended kinds neither declaration wins, and the name counts as hidden,
            // not as ambiguous or missing altogether.
            EXPECT_EQ(parsed.mClass, NAME_HIDDEN);
            EXPECT_NE(parsed.mMessages.find("[Error] Name C is unknown: possible declarations "
                                            "exist but are hidden..."),
                      std::string::npos)
                << parsed.mMessages;
        }
        vif_FreeVolatileList(parsed.mCandidates);
        TearDown();
        SetUp();
    }
}

} // namespace
