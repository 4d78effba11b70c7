// Design units: each starts with fresh tables and the implicit context, declares itself to the
// library manager (which removes a stored unit of the same name from the library's region),
// opens its region (a secondary unit also its primary unit's, below the search base) and at
// its end is stored when it had no error.
#include "vhdl_analyser/semantics_sm/design_unit.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/context.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/procstm.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subpdcl.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// The entities of the built-in attribute models, which VHDL-AMS compiles into STD.
const char *const kDesignAttributeModels[] = {"S_RAMP", "S_SLEW", "Q_LTF",
                                              "Q_SLEW", "Q_ZOH",  "Q_ZTF"};

// The match is exact and case-sensitive and the table is in capitals, so a caller must pass a name
// read through lex_CopyTokenUpper, as both uses in design_ApplyStdRule do.
bool design_IsAttributeModel(const std::string &inName) {
    for (const char *model : kDesignAttributeModels)
        if (inName == model)
            return true;
    return false;
}

// The unit's name (the current token), as delivered and as written.
void design_TakeUnitName() {
    // The upper-case form is the one used for symbol entries, lookups and library names; the
    // spelling from the source goes only into has_real_name of the unit's entry, set in
    // design_NewUnitNode.
    gAnalysis.unitName = vif_Text(lex_CopyTokenUpper());
    gAnalysis.unitRealName = vif_Text(lex_CopyTokenText());
    gAnalysis.currentPosition = lex_TokenPosition();
    // For a package body both names are provisional: sem_BeginPackageBody replaces them by the
    // "BODY/" form once it has saved the plain name.
    gAnalysis.currentRegionName = gAnalysis.unitName;
}

// The name the library manager knows the unit by, before "/" or "BODY/" are added.
const std::string &design_SimpleName() {
    // A package body of P has the unitName "BODY/P" when this is called, so the plain "P" must
    // come from primaryUnitName. Architecture RTL of E gives "RTL", not "E".
    return gAnalysis.unitKind == UNIT_PACKAGE_BODY ? gAnalysis.primaryUnitName : gAnalysis.unitName;
}

// A unit compiled into library STD must be one of its own.
void design_ApplyStdRule() {
    AnalysisState &state = gAnalysis;
    // Outside STD there is nothing to check, and package STANDARD was already made visible by
    // sem_BeginDesignUnit.
    if (!state.compilingIntoStd)
        return;
    const std::string &name = design_SimpleName();
    bool own = false;
    switch (state.unitKind) {
    case UNIT_PACKAGE:
        // The early return also skips sem_UseStandardPackage at the end, because STANDARD is the
        // very package being compiled. The flag makes sem_BeginPackage record its entry as
        // standardPackageEntry.
        if (name == "STANDARD") {
            state.analysingStandard = true;
            return;
        }
        own = name == "TEXTIO" || name == "KORVA";
        break;
    case UNIT_PACKAGE_BODY:
        if (name == "STANDARD")
            msg_Report(SEVERITY_FAILURE, 0,
                       "No package body is allowed for predefined package STANDARD...");
        own = name == "TEXTIO";
        break;
    case UNIT_ENTITY:
        own = state.languageIsAms && design_IsAttributeModel(name);
        break;
    case UNIT_ARCHITECTURE:
        // Both halves of the name must fit: BEHAV of S_RAMP is accepted under VHDL-AMS, while RTL
        // of S_RAMP or BEHAV of another entity is reported.
        own = state.languageIsAms && name == "BEHAV" &&
              design_IsAttributeModel(state.primaryUnitName);
        break;
    // A configuration ends up here, so in library STD it is reported whatever its name.
    default:
        break;
    }
    // The same misplaced unit is a failure under VHDL'93 and a warning otherwise.
    if (!own)
        msg_Report(state.languageIs93 ? SEVERITY_FAILURE : SEVERITY_WARNING, 0,
                   "Design unit %s stored in STD is neither package STANDARD nor package "
                   "TEXTIO...",
                   name.c_str());
    // sem_BeginDesignUnit holds this back for units of STD, since the unit's name is not known
    // there and STANDARD itself must not use STANDARD. By now the name has been examined, so the
    // package can be made visible.
    sem_UseStandardPackage();
}

// The unit as the library manager stores it; a stored unit of its name gives way.
void design_DeclareUnit() {
    T_LibactUnit &unit = gLibactUnit;
    // A fresh record drops whatever the previous unit left in the fields that are not assigned
    // here.
    unit = T_LibactUnit();
    unit.mName = design_SimpleName();
    // A configuration also gets "@": its primaryUnitName holds the entity it configures, but
    // isSecondaryUnit is false, so the library manager receives it as a unit without a primary.
    unit.mPrimary = gAnalysis.isSecondaryUnit ? gAnalysis.primaryUnitName : "@";
    unit.mKind = gAnalysis.unitKind;
    unit.mRoot = gAnalysis.currentDesignUnit;
    // libact_DeclareUnit takes no arguments, so the record and the library region must both be set
    // before the call. The declaration node does not exist yet; design_NewUnitNode adds it to the
    // same record later.
    symtab_LibraryRegion = gAnalysis.workLibraryEntry;
    libact_DeclareUnit();
}

// The library unit node of the kind, named by the entry, in the design unit.
vifNode design_NewUnitNode(int inKind, SymbolEntry inEntry) {
    vifNode node = vif_AllocPermanentNode(inKind);
    vifSet_has_root(node, gAnalysis.currentDesignUnit);
    // Node and entry point at each other: has_id leads from the unit to its name, has_def from the
    // name back to the unit. design_LoadPrimaryUnit relies on has_def to learn the kind of unit
    // behind an entry.
    vifSet_has_id(node, inEntry);
    vifSet_has_def(inEntry, node);
    vifSet_has_real_name(inEntry, vif_NewString(gAnalysis.unitRealName.c_str()));
    vifSet_has_enclosing_scope(node, gAnalysis.workLibraryNode);
    vifSet_has_srcpos(node, gAnalysis.currentPosition);
    vifSet_has_unit(gAnalysis.currentDesignUnit, node);
    // The end actions find the unit again through these fields; sem_EndPrimaryUnit and
    // sem_EndEntity, for example, work on libraryUnitNode. currentConstruct starts as the unit
    // itself and tells the declaration rules which construct they are in.
    gAnalysis.unitEntry = inEntry;
    gAnalysis.libraryUnitNode = node;
    gAnalysis.currentConstruct = node;
    // This completes the record begun in design_DeclareUnit, which therefore has to run first: it
    // resets the whole record and would wipe the node.
    gLibactUnit.mDeclaration = node;
    // Comments are kept from the unit's header on.
    sem_KeepComments = true;
    return node;
}

// A primary unit: its region is its entry in the working library.
vifNode design_OpenPrimaryUnit(int inKind) {
    // The name is entered after design_DeclareUnit has cleared a stored unit of the same name from
    // the library's region, so the new unit does not meet its predecessor's entry.
    SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, gAnalysis.unitName.c_str());
    symtab_PushScope(entry);
    vifNode node = design_NewUnitNode(inKind, entry);
    gAnalysis.currentRegionNode = node;
    return node;
}

// The primary unit of a secondary unit or configuration, of the node kind, loaded from the
// working library; a secondary unit takes over its context.
void design_LoadPrimaryUnit(int inKind) {
    AnalysisState &state = gAnalysis;
    // The working library is asked first. Only when it has no entry of that name does the search
    // go on to the names visible at this point.
    SymbolEntry entry = symtab_Find(state.workLibraryEntry, state.primaryUnitName.c_str());
    if (entry == kVifNullNode) {
        vifList found = kVifEmptyList;
        // The fallback takes a result only when the lookup is unambiguous. The declaration found
        // supplies the entry, and primaryUnitName is replaced by that entry's simple name, so that
        // the load and the messages below use the name of the unit itself.
        if (sem_LookupVisible(state.primaryUnitName.c_str(), found) == LOOKUP_SINGLE &&
            vif_Word(vif_Word(found, 1), 1) == 0) {
            vifNode declaration = vif_Word(vif_Word(found, 1), 3);
            if (vif_HasAttribute(declaration, vifAttr_has_id)) {
                entry = vifGet_has_id(declaration);
                state.primaryUnitName = vif_Text(vifGet_has_simple_name(entry));
            }
        }
        // The list is freed on each path through the fallback, whether or not it gave an entry.
        vif_FreeVolatileList(found);
    }
    vifNode declaration = kVifNullNode, root = kVifNullNode;
    // The order of the tests matters. A null entry is ruled out before its has_def is read, and an
    // entry of the wrong kind, such as a package where an entity is wanted, is refused before
    // anything is loaded. The kind is tested once more on the loaded declaration.
    if (entry == kVifNullNode || vif_KindOf(vifGet_has_def(entry)) != inKind ||
        libact_LoadUnitForName(state.workLibraryEntry, state.primaryUnitName.c_str(), declaration,
                               root) == 0 ||
        vif_KindOf(declaration) != inKind) {
        // The callers pass one of two kinds, va_entity_decl or va_package_decl, so the other
        // branch can speak of a package.
        if (inKind == va_entity_decl)
            msg_Report(SEVERITY_FAILURE, state.primaryUnitPosition,
                       "Entity declaration %s not found in library WORK",
                       state.primaryUnitName.c_str());
        else
            msg_Report(SEVERITY_FAILURE, state.primaryUnitPosition,
                       "Package declaration %s not found in library WORK",
                       state.primaryUnitName.c_str());
        return;
    }
    state.primaryUnitNode = declaration;
    // The entry is read from the loaded declaration and not kept from the lookup above, so node
    // and entry belong together. design_OpenSecondaryScopes opens this entry as the outer region.
    state.primaryUnitEntry = vifGet_has_id(declaration);
    // A configuration reaches this point too, but it is not a secondary unit and keeps to its own
    // context clause.
    if (state.isSecondaryUnit)
        sem_ReapplyPrimaryContext();
}

// A secondary unit's regions: scope 1 is its primary unit's, scope 2 its own, where lookups
// start.
void design_OpenSecondaryScopes(SymbolEntry inOwn) {
    // The order of the two pushes gives the scopes their numbers. sem_CountPrimaryDeclarations and
    // sem_EndArchitectureDeclarations index scope 2 directly, so no other scope may be open when
    // this is called.
    symtab_PushScope(gAnalysis.primaryUnitEntry);
    symtab_PushScope(inOwn);
    gScopes.searchBase = 2;
}

// The highest number of the generated labels "_P%d" in the entity's statements.
int32_t gDesignHighestProcess = 0;

// This is the visitor for vif_WalkTreeFrom in sem_BeginArchitecture. It returns 1 on each path and
// leaves its result in gDesignHighestProcess, which must be zeroed before the walk.
int design_NoteProcessLabel(vifNode inNode) {
    if (!vif_HasAttribute(inNode, vifAttr_has_label))
        return 1;
    vifNode label = vifGet_has_label(inNode);
    SymbolEntry entry = label != kVifNullNode ? vifGet_has_id(label) : kVifNullNode;
    const char *name = entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "";
    if (strncmp(name, "_P", 2) == 0) {
        // strtol stops at the first character that is no digit: "_P12" gives 12, while "_PROC"
        // gives 0 and cannot raise the maximum. A basic identifier in VHDL cannot begin with an
        // underscore, so written labels do not get mixed up with generated ones.
        int32_t number = static_cast<int32_t>(strtol(name + 2, nullptr, 10));
        if (number > gDesignHighestProcess)
            gDesignHighestProcess = number;
    }
    return 1;
}

// Whether a statement list holds a statement; kept comments are none.
bool design_HoldsStatements(vifList inList) {
    // Comments can stand in the list because sem_KeepComments is on from the unit's header, so
    // testing for an empty list would not be enough.
    bool found = false;
    vif_ForEachElement(
        inList, [&](vifNode inNode) { found = found || vif_KindOf(inNode) != va_vhdl_comment; });
    return found;
}

} // namespace

void sem_StartUnitAfterError() {
    // The tables and the symbol table are emptied before the state is reset, and the flags below
    // are set after the reset, so that they hold for the new unit.
    vif_InitUnitTables();
    symtab_Init();
    sem_ResetUnitState();
    gLibactUnit = T_LibactUnit();
    AnalysisState &state = gAnalysis;
    // The language switches are copied into the state at the start of each unit; the rules read
    // these copies.
    state.languageIs93 = lex_Vhdl93Switch;
    state.languageIsAms = lex_AmsSwitch;
    state.languageExtended = gSession.mCommand.mExceptionRule != 0;
    state.insideUnit = true;
    state.unitStarted = true;
    // sem_EndPrimaryUnit clears this flag again when the unit's final semicolon is current.
    lex_InsideUnit = true;
    gParse.mUnitBegun = true;
}

void sem_StartUnit() {
    sem_StartUnitAfterError();
    // The libraries are compared by the path they map to, so a WORK that is mapped to the place of
    // STD counts as STD. The state reset must come first, and a start through
    // sem_StartUnitAfterError alone does not make this comparison.
    gAnalysis.compilingIntoStd = lib_LogicalLibraryPath("WORK") == lib_LogicalLibraryPath("STD");
}

void sem_BeginDesignUnit() {
    AnalysisState &state = gAnalysis;
    state.currentPosition = lex_TokenPosition();
    vifNode unit = vif_AllocPermanentNode(va_design_unit);
    vifSet_has_srcpos(unit, state.currentPosition);
    // AMS is tested first and therefore wins when the AMS and the VHDL'93 flags are both set.
    vifSet_has_hdl_kind(unit, state.languageIsAms  ? vifEnum::VHDLAMS_Kind
                              : state.languageIs93 ? vifEnum::VHDL93_Kind
                                                   : vifEnum::VHDL87_Kind);
    vifList imports = vif_NewList(va_use_clause);
    vifSet_has_import_s(unit, imports);
    vifList libraries = vif_NewList(va_design_library);
    vifSet_has_referenced_lib_s(unit, libraries);
    state.currentDesignUnit = unit;
    // The context clause precedes the unit's declarative part, so the import list serves as the
    // current declaration list for now. It must exist before the implicit libraries and STANDARD
    // are brought in.
    state.currentDeclarationList = imports;
    sem_DeclareWorkLibrary();
    sem_DeclareStdLibrary();
    // A unit of STD waits for design_ApplyStdRule, which knows its name.
    if (!state.compilingIntoStd)
        sem_UseStandardPackage();
    state.inDeclarativePart = true;
}

void sem_EndDesignUnit() {
    // The library manager finishes the unit while currentDesignUnit still refers to it; only then
    // is the reference dropped.
    libact_EndUnit();
    gAnalysis.currentDesignUnit = kVifNullNode;
}

void sem_BeginEntity() {
    gAnalysis.unitKind = UNIT_ENTITY;
    design_TakeUnitName();
    // A primary unit is entered as its own primary unit, so code that reads primaryUnitName finds
    // a valid name for each kind of unit.
    gAnalysis.primaryUnitName = gAnalysis.unitName;
    gAnalysis.primaryUnitPosition = gAnalysis.currentPosition;
    if (!gAnalysis.quietMode)
        session_Print("Compiling Entity Declaration %s", gAnalysis.unitName.c_str());
    // The steps build on one another: the STD rule needs the kind and name, the declaration clears
    // the old unit away and fills the library record, and opening the unit then adds the node to
    // that record.
    design_ApplyStdRule();
    design_DeclareUnit();
    design_OpenPrimaryUnit(va_entity_decl);
}

void sem_BeginPackage() {
    gAnalysis.unitKind = UNIT_PACKAGE;
    design_TakeUnitName();
    gAnalysis.primaryUnitName = gAnalysis.unitName;
    gAnalysis.primaryUnitPosition = gAnalysis.currentPosition;
    if (!gAnalysis.quietMode)
        session_Print("Compiling Package Declaration %s", gAnalysis.unitName.c_str());
    design_ApplyStdRule();
    design_DeclareUnit();
    design_OpenPrimaryUnit(va_package_decl);
    // unitEntry is set while the unit is opened, so this has to follow design_OpenPrimaryUnit.
    if (gAnalysis.analysingStandard)
        gAnalysis.standardPackageEntry = gAnalysis.unitEntry;
}

void sem_BeginArchitectureName() {
    // Only the name is taken here. The entity's name comes after it in the source, and the unit
    // cannot be declared or opened until that is read, which is left to sem_BeginArchitecture.
    gAnalysis.unitKind = UNIT_ARCHITECTURE;
    gAnalysis.isSecondaryUnit = true;
    design_TakeUnitName();
}

void sem_BeginConfigurationName() {
    gAnalysis.unitKind = UNIT_CONFIGURATION;
    // A configuration names an entity but counts as a primary unit: it is declared with "@", is
    // entered straight into the current region and does not take over the entity's context.
    gAnalysis.isSecondaryUnit = false;
    design_TakeUnitName();
}

void sem_RecordPrimaryUnitName() {
    gAnalysis.primaryUnitName = vif_Text(lex_CopyTokenUpper());
    gAnalysis.primaryUnitPosition = lex_TokenPosition();
}

void sem_CheckPrimaryUnitLibrary() {
    // This is called on the name after a prefix. In "of WORK.E" the first name recorded is WORK,
    // which is checked here, and then E takes its place. With "of LIB.E" the failure is reported
    // at the position of LIB.
    if (gAnalysis.primaryUnitName != "WORK")
        msg_Report(SEVERITY_FAILURE, gAnalysis.primaryUnitPosition,
                   "The primary unit must be in the same library (WORK) as its secondary unit");
    sem_RecordPrimaryUnitName();
}

void sem_BeginArchitecture() {
    AnalysisState &state = gAnalysis;
    if (!state.quietMode)
        session_Print("Compiling Architecture %s of %s", state.unitName.c_str(),
                      state.primaryUnitName.c_str());
    design_ApplyStdRule();
    design_DeclareUnit();
    design_LoadPrimaryUnit(va_entity_decl);
    // Architecture RTL of E is entered as "RTL/E" in the library, with an inner entry "RTL" for
    // its own region. Another entity can thus have an RTL as well, "RTL/F", without a clash.
    std::string libraryName = state.unitName + "/" + state.primaryUnitName;
    SymbolEntry outer = symtab_Enter(state.workLibraryEntry, libraryName.c_str());
    SymbolEntry own = symtab_Enter(outer, state.unitName.c_str());
    design_OpenSecondaryScopes(own);
    vifNode architecture = design_NewUnitNode(va_architecture_body, own);
    vifSet_has_entity_name(architecture, state.primaryUnitNode);
    state.currentRegionNode = architecture;
    state.currentImplicitDeclarationList = kVifEmptyList;
    // This adds to the counter of scope 2, so it must follow design_OpenSecondaryScopes.
    sem_CountPrimaryDeclarations();
    // Generated process labels continue after those of the entity: with _P1 and _P3 there the
    // architecture starts at 4, and with none at 1. The maximum is a file-level variable and must
    // be cleared for each architecture.
    gDesignHighestProcess = 0;
    vif_WalkTreeFrom(state.primaryUnitNode, design_NoteProcessLabel, nullptr, nullptr);
    state.nextProcessLabel = gDesignHighestProcess + 1;
}

void sem_BeginPackageBody() {
    AnalysisState &state = gAnalysis;
    state.unitKind = UNIT_PACKAGE_BODY;
    state.isSecondaryUnit = true;
    design_TakeUnitName();
    state.primaryUnitName = state.unitName;
    state.primaryUnitPosition = state.currentPosition;
    // The plain name has to be saved in primaryUnitName before unitName is overwritten. For a body
    // of P the pair is then "P" and "BODY/P".
    state.unitName = "BODY/" + state.primaryUnitName;
    state.currentRegionName = state.unitName;
    if (!state.quietMode)
        session_Print("Compiling Package Body %s", state.primaryUnitName.c_str());
    design_ApplyStdRule();
    design_DeclareUnit();
    design_LoadPrimaryUnit(va_package_decl);
    // The body gets an entry of its own beside the package's, and the "BODY/" prefix keeps the two
    // apart in the same library region.
    SymbolEntry own = symtab_Enter(state.workLibraryEntry, state.unitName.c_str());
    design_OpenSecondaryScopes(own);
    vifNode body = design_NewUnitNode(va_package_body, own);
    vifSet_has_name(body, state.primaryUnitNode);
    sem_CountPrimaryDeclarations();
}

void sem_BeginConfiguration() {
    AnalysisState &state = gAnalysis;
    if (!state.quietMode)
        session_Print("Compiling Configuration %s of %s", state.unitName.c_str(),
                      state.primaryUnitName.c_str());
    design_ApplyStdRule();
    design_DeclareUnit();
    design_LoadPrimaryUnit(va_entity_decl);
    // There is one scope here and the entity's region is not opened; the entity is reached through
    // has_entity_name.
    SymbolEntry entry = symtab_Enter(state.currentRegion, state.unitName.c_str());
    symtab_PushScope(entry);
    vifNode configuration = design_NewUnitNode(va_configuration_decl, entry);
    vifSet_has_entity_name(configuration, state.primaryUnitNode);
}

void sem_EndArchitectureDeclarations() {
    // The depth test guards the access to scope 2. The counter started in
    // sem_CountPrimaryDeclarations; a value other than zero means that some declared subprogram
    // still lacks its body.
    if (gScopes.depth >= 2 && gScopes.scopes[2].openSubprogramBodies != 0)
        sem_ReportMissingPrimaryBodies();
}

void sem_EndArchitecture() {
    // Only the innermost scope is examined, so the architecture's own scope must be on top when
    // this is called. Both checks come before sem_EndPrimaryUnit, which marks the unit as left.
    const Scope &top = gScopes.scopes[static_cast<size_t>(gScopes.depth)];
    if (top.labelRefs != 0)
        sem_CheckStatementLabels();
    if (top.configSpecs != 0)
        sem_CheckConfigurationSpecs();
    sem_EndPrimaryUnit();
}

void sem_EndEntity() {
    if (gScopes.scopes[static_cast<size_t>(gScopes.depth)].labelRefs != 0)
        sem_CheckStatementLabels();
    // Kept comments alone do not trigger the check that the entity's statements are passive.
    if (design_HoldsStatements(vifGet_has_stm_s(gAnalysis.libraryUnitNode)))
        sem_CheckEntityStatementsPassive();
    sem_EndPrimaryUnit();
}

void sem_EndPrimaryUnit() {
    // The node's position is set anew with the unit's final semicolon current. The ends of
    // entities and architectures also finish through this function.
    sem_SetNodePositionHere(gAnalysis.libraryUnitNode);
    gAnalysis.insideUnit = false;
    // The end of the text after the unit's ';' ends the file, not the unit.
    lex_InsideUnit = false;
    sem_KeepComments = false;
}

void sem_CountPrimaryDeclarations() {
    vifNode primary = gAnalysis.primaryUnitNode;
    bool package = vif_KindOf(primary) == va_package_decl;
    // The counter belongs to the secondary unit's own scope, where the bodies are expected.
    int32_t &open = gScopes.scopes[2].openSubprogramBodies;
    vif_ForEachElement(vifGet_has_subprogram_decl_s(primary), [&](vifNode inSubprogram) {
        // Each subprogram declared in a package needs a body, so it counts without further tests.
        // In an entity the body may already follow the declaration: of two procedures, one with a
        // body and one without, one is counted.
        if (package || !vif_HasAttribute(inSubprogram, vifAttr_has_body_decl) ||
            vifGet_has_body_decl(inSubprogram) == kVifNullNode)
            open++;
    });
}

void sem_CountDeferredConstants() {
    int count = 0;
    vif_ForEachElement(vifGet_has_deferred_constant_s(gAnalysis.primaryUnitNode),
                       [&](vifNode) { count++; });
    // The number is added to what the state already holds, so one call per package body is right;
    // a second would count the same constants twice.
    gAnalysis.deferredConstantCount += count;
}
