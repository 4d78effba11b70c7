#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/captured.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/useelem.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Regions and declarations built by code: the unit U in WORK with its scope open, packages whose
// regions use clauses make visible, and the types INT and BOOL of a package TY.
class VisibilityTest : public testing::Test {
protected:
    void SetUp() override {
        gSession.mCommand = T_Options();
        gMessages = T_MessageState();
        vif_InitUnitTables();
        symtab_Init();
        sem_ResetUnitState();
        mWork = symtab_EnterGlobal("WORK");
        mUnit = region(mWork, "U");
        mTypes = region(mWork, "TY");
        mInteger = vifGet_has_id(declare(mTypes, "INT", va_integer_type_decl));
        mBoolean = vifGet_has_id(declare(mTypes, "BOOL", va_enum_type_decl));
        symtab_PushScope(mUnit);
    }
    void TearDown() override { vif_FreeStore(); }

    SymbolEntry region(SymbolEntry inParent, const char *inName) {
        return symtab_Enter(inParent, inName);
    }
    // A non-overloadable declaration of the kind.
    static vifNode declare(SymbolEntry inRegion, const char *inName, int inKind) {
        vifNode node = vif_AllocPermanentNode(inKind);
        SymbolEntry entry = symtab_Enter(inRegion, inName);
        vifSet_has_def(entry, node);
        vifSet_has_id(node, entry);
        return node;
    }
    // An overloadable declaration of the kind with its parameter types and result.
    static vifNode overload(SymbolEntry inRegion, const char *inName, int inKind,
                            std::initializer_list<SymbolEntry> inTypes, SymbolEntry inResult) {
        vifNode node = vif_AllocPermanentNode(inKind);
        SymbolEntry name = symtab_Enter(inRegion, inName);
        vifList definitions = vifGet_has_def_s(name);
        vif_Append(definitions, va_ITEM, node);
        vifSet_has_def_s(name, definitions);
        vifList profile = kVifEmptyList;
        vif_Append(profile, va_symbol_entry_in_table, inRegion);
        for (SymbolEntry type : inTypes)
            vif_Append(profile, va_symbol_entry_in_table, type);
        vif_Append(profile, va_symbol_entry_in_table, kVifNullNode);
        vif_Append(profile, va_symbol_entry_in_table, inResult);
        SymbolEntry entry = symtab_EnterOverloaded(inRegion, inName, profile);
        vifSet_has_def(entry, node);
        vifSet_has_id(node, entry);
        return node;
    }
    // The code of a lookup and the declarations it found, in order.
    static std::pair<int, std::vector<vifNode>> lookup(const char *inName) {
        vifList found = kVifEmptyList;
        int code = sem_LookupVisible(inName, found);
        std::vector<vifNode> nodes;
        vif_ForEachElement(found, [&](vifNode inNode) { nodes.push_back(inNode); });
        vif_FreeVolatileList(found);
        return {code, nodes};
    }
    static std::pair<int, std::vector<vifNode>> lookupIn(SymbolEntry inRegion, const char *inName) {
        vifList found = kVifEmptyList;
        int code = sem_LookupInRegion(inRegion, inName, found);
        std::vector<vifNode> nodes;
        vif_ForEachElement(found, [&](vifNode inNode) { nodes.push_back(inNode); });
        vif_FreeVolatileList(found);
        return {code, nodes};
    }
    using Found = std::pair<int, std::vector<vifNode>>;

    SymbolEntry mWork = kVifNullNode;
    SymbolEntry mUnit = kVifNullNode;
    SymbolEntry mTypes = kVifNullNode;
    SymbolEntry mInteger = kVifNullNode;
    SymbolEntry mBoolean = kVifNullNode;
};

// The cases of the lookup, one world each.
TEST_F(VisibilityTest, NamesDenoteWhatIsVisibleAtThePoint) {
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"an inner constant hides a signal of the unit; outside the process the signal stands",
         [this] {
             vifNode signal = declare(mUnit, "C", va_signal_decl);
             SymbolEntry process = region(mUnit, "_P1");
             vifNode constant = declare(process, "C", va_constant_decl);
             symtab_PushScope(process);
             EXPECT_EQ(lookup("C"), Found(LOOKUP_SINGLE, {constant}));
             symtab_PopScope();
             EXPECT_EQ(lookup("C"), Found(LOOKUP_SINGLE, {signal}));
         }},
        {"a use-visible function with the profile of the unit's own is hidden; one of another "
         "profile follows the unit's",
         [this] {
             vifNode own = overload(mUnit, "F", va_func_decl, {mInteger}, mInteger);
             SymbolEntry package = region(mWork, "PK");
             overload(package, "F", va_func_decl, {mInteger}, mInteger);
             vifNode other = overload(package, "F", va_func_decl, {mBoolean}, mInteger);
             useelem_PushRegion(package);
             EXPECT_EQ(lookup("F"), Found(LOOKUP_OVERLOADED, {own, other}));
             EXPECT_EQ(gAnalysis.lastHomograph, vifGet_has_id(own));
         }},
        {"two use clauses that make different constants K visible cancel each other",
         [this] {
             SymbolEntry first = region(mWork, "P1");
             SymbolEntry second = region(mWork, "P2");
             declare(first, "K", va_constant_decl);
             declare(second, "K", va_constant_decl);
             useelem_PushRegion(first);
             useelem_PushRegion(second);
             EXPECT_EQ(lookup("K"), Found(LOOKUP_CONFLICT, {}));
             // A directly visible K wins over both.
             vifNode own = declare(mUnit, "K", va_constant_decl);
             EXPECT_EQ(lookup("K"), Found(LOOKUP_SINGLE, {own}));
         }},
        {"the designator being declared and an entry still being analysed may not be named",
         [this] {
             vifNode f = overload(mUnit, "F", va_func_decl, {}, mInteger);
             gAnalysis.nameBeingDeclared = "F";
             EXPECT_EQ(lookup("F").first, LOOKUP_ILLEGAL);
             gAnalysis.nameBeingDeclared.clear();
             EXPECT_EQ(lookup("F"), Found(LOOKUP_OVERLOADED, {f}));
             declare(mUnit, "X", va_constant_decl);
             symtab_PushReference(gScopes.HiddenEntryList, symtab_Find(mUnit, "X"));
             EXPECT_EQ(lookup("X").first, LOOKUP_ILLEGAL);
             EXPECT_EQ(lookup("NOWHERE"), Found(LOOKUP_UNKNOWN, {}));
         }},
        {"the unit's own name gives its unit node, a library name its design_library",
         [this] {
             gAnalysis.unitName = "U";
             gAnalysis.libraryUnitNode = vif_AllocPermanentNode(va_entity_decl);
             EXPECT_EQ(lookup("U"), Found(LOOKUP_SINGLE, {gAnalysis.libraryUnitNode}));
             SymbolEntry ieee = symtab_EnterGlobal("IEEE");
             vifNode library = vif_AllocPermanentNode(va_design_library);
             vifSet_has_def(ieee, library);
             EXPECT_EQ(lookup("IEEE"), Found(LOOKUP_SINGLE, {library}));
         }},
        {"an operator, while the unit declares none, comes from the use clauses unchecked",
         [this] {
             SymbolEntry standard = region(mWork, "STANDARD");
             vifNode plus =
                 overload(standard, "\"+\"", va_implicit_operator_decl, {mInteger}, mInteger);
             vifNode own = overload(mUnit, "\"+\"", va_func_decl, {mBoolean}, mBoolean);
             useelem_PushRegion(standard);
             gAnalysis.lookupOperatorSymbol = true;
             EXPECT_EQ(lookup("\"+\""), Found(LOOKUP_OVERLOADED, {plus}));
             gAnalysis.noOperatorFunctionDeclared = false;
             EXPECT_EQ(lookup("\"+\""), Found(LOOKUP_OVERLOADED, {own, plus}));
         }},
        {"a secondary unit sees its primary unit's declarations below its own",
         [this] {
             SymbolEntry entity = region(mWork, "E");
             vifNode port = declare(entity, "P", va_port_decl);
             vifNode g = overload(entity, "G", va_func_decl, {}, mInteger);
             SymbolEntry architecture = region(region(mWork, "A/E"), "A");
             symtab_PopScope();
             symtab_PushScope(entity);
             symtab_PushScope(architecture);
             gScopes.searchBase = 2;
             gAnalysis.isSecondaryUnit = true;
             gAnalysis.primaryUnitEntry = entity;
             gAnalysis.unitEntry = architecture;
             EXPECT_EQ(lookup("P"), Found(LOOKUP_SINGLE, {port}));
             EXPECT_EQ(lookup("G"), Found(LOOKUP_OVERLOADED, {g}));
             // A process of the architecture hides the entity's homograph.
             SymbolEntry process = region(architecture, "_P1");
             vifNode local = overload(process, "G", va_func_decl, {}, mInteger);
             symtab_PushScope(process);
             EXPECT_EQ(lookup("G"), Found(LOOKUP_OVERLOADED, {local}));
         }},
    };
    for (const auto &[name, check] : cases) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        check();
    }
}

TEST_F(VisibilityTest, ARegionGivesItsOwnDeclarations) {
    vifNode k = declare(mUnit, "K", va_constant_decl);
    vifNode f1 = overload(mUnit, "F", va_func_decl, {mInteger}, mInteger);
    vifNode f2 = overload(mUnit, "F", va_func_decl, {mBoolean}, mInteger);
    symtab_Enter(mUnit, "EMPTY");
    EXPECT_EQ(lookupIn(mUnit, "K"), Found(LOOKUP_SINGLE, {k}));
    EXPECT_EQ(lookupIn(mUnit, "F"), Found(LOOKUP_OVERLOADED, {f1, f2}));
    EXPECT_EQ(lookupIn(mUnit, "EMPTY"), Found(LOOKUP_UNKNOWN, {}));
    EXPECT_EQ(lookupIn(mUnit, "NONE"), Found(LOOKUP_UNKNOWN, {}));
    gAnalysis.nameBeingDeclared = "K";
    EXPECT_EQ(lookupIn(mUnit, "K").first, LOOKUP_ILLEGAL);
}

// A new declaration may hide implicit operations of its name, never explicit ones.
TEST_F(VisibilityTest, HomographsOfImplicitOperationsGiveWay) {
    vifNode implicit =
        overload(mUnit, "\"=\"", va_implicit_operator_decl, {mInteger, mInteger}, mBoolean);
    SymbolEntry operators = symtab_Find(mUnit, "\"=\"");
    vifNode conflict = kVifNullNode;
    EXPECT_EQ(sem_FindHomograph(operators, conflict), 1);
    EXPECT_EQ(vifGet_has_def_s(operators), kVifEmptyList);
    (void)implicit;

    vifNode function = overload(mUnit, "F", va_func_decl, {mInteger}, mInteger);
    SymbolEntry functions = symtab_Find(mUnit, "F");
    EXPECT_EQ(sem_FindHomograph(functions, conflict), 0);
    EXPECT_EQ(conflict, function);

    vifNode constant = declare(mUnit, "K", va_constant_decl);
    EXPECT_EQ(sem_FindHomograph(symtab_Find(mUnit, "K"), conflict), 0);
    EXPECT_EQ(conflict, constant);
}

TEST_F(VisibilityTest, UsedObjectsCopyTheDeclarationAndGuardDeferredConstants) {
    vifNode signal = declare(mUnit, "S", va_signal_decl);
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    vifSet_has_constraint(signal, constraint);
    vifSet_has_evaluation_time(signal, vifEnum::Dynamic_Evaluation);
    vifNode used = sem_NewUsedObject(signal, 7);
    EXPECT_EQ(vifGet_has_obj_def(used), signal);
    EXPECT_EQ(vifGet_has_constraint(used), constraint);
    EXPECT_EQ(vifGet_has_evaluation_time(used), vifEnum::Dynamic_Evaluation);
    EXPECT_EQ(vifGet_has_srcpos(used), 7u);
    vifNode indexed = vif_AllocPermanentNode(va_indexed);
    sem_SetBaseObject(indexed, used);
    EXPECT_EQ(vifGet_has_base_obj_def(indexed), signal);

    // A deferred constant of the package is named only by defaults of interfaces.
    gAnalysis.libraryUnitNode = vif_AllocPermanentNode(va_package_decl);
    vifNode deferred = declare(mUnit, "D", va_constant_decl);
    vifSet_has_enclosing_scope(deferred, gAnalysis.libraryUnitNode);
    const char *const message =
        "Use of deferred constant is only allowed in default expression of an interface element";
    auto [out, err] = captured([&] { sem_NewUsedObject(deferred, 0); });
    EXPECT_NE(err.find(message), std::string::npos) << err;
    gAnalysis.interfaceContext = true;
    auto [out2, err2] = captured([&] { sem_NewUsedObject(deferred, 0); });
    EXPECT_EQ(err2.find(message), std::string::npos) << err2;
}

TEST_F(VisibilityTest, ACallOfOneCandidateIsResolvedWithItsDefaults) {
    vifNode function = overload(mUnit, "G", va_func_decl, {mInteger, mInteger}, mInteger);
    vifList parameters = kVifEmptyList;
    vifNode defaults[2] = {vif_AllocPermanentNode(va_numeric_value), kVifNullNode};
    const char *const names[2] = {"A", "S"};
    const int classes[2] = {vifEnum::Constant_Object, vifEnum::Signal_Object};
    SymbolEntry subprogram = region(mUnit, "_S1$G");
    for (int p = 0; p < 2; p++) {
        vifNode parameter = declare(subprogram, names[p], va_subp_param_decl);
        vifSet_has_class(parameter, classes[p]);
        vifSet_has_mode(parameter, vifEnum::In_Mode);
        vifSet_has_default(parameter, defaults[p]);
        vif_Append(parameters, va_subp_param_decl, parameter);
    }
    vifSet_has_param_s(function, parameters);
    vifList candidates = kVifEmptyList;
    vif_AppendVolatile(candidates, va_ITEM, function);
    vifNode call = kVifNullNode;
    auto [out, err] = captured([&] { call = sem_NewFunctionCall(candidates, 0); });
    EXPECT_EQ(candidates, kVifEmptyList);
    EXPECT_EQ(vifGet_has_func_name(call), function);
    std::vector<vifNode> actuals;
    vif_ForEachElement(vifGet_has_assoc_s(call), [&](vifNode inAssociation) {
        actuals.push_back(vifGet_has_actual(inAssociation));
        EXPECT_EQ(vif_KindOf(vifGet_has_formal(inAssociation)), va_general_used_object);
    });
    ASSERT_EQ(actuals.size(), 2u);
    // The default is copied, not shared.
    EXPECT_EQ(vif_KindOf(actuals[0]), va_numeric_value);
    EXPECT_NE(actuals[0], defaults[0]);
    EXPECT_NE(err.find("Formal parameter S of function G must be associated to a signal"),
              std::string::npos)
        << err;

    // Several candidates wait for the expected type.
    vif_AppendVolatile(candidates, va_ITEM, function);
    vif_AppendVolatile(candidates, va_ITEM, function);
    vifList kept = candidates;
    call = sem_NewFunctionCall(candidates, 0);
    EXPECT_EQ(vifGet_has_tmp(call), kept);
    EXPECT_EQ(vifGet_has_func_name(call), kVifNullNode);
}

} // namespace
