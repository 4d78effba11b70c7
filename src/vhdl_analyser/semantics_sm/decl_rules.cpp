// Declarative items: which declarations each kind of declarative part holds is the set of
// keywords its item rule dispatches on; any other keyword is a syntax error there.
#include "vhdl_analyser/semantics_sm/decl_rules.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/aliadcl.h"
#include "vhdl_analyser/semantics_sm/attdcsp.h"
#include "vhdl_analyser/semantics_sm/compspe.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/context.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/design_unit.h"
#include "vhdl_analyser/semantics_sm/discspe.h"
#include "vhdl_analyser/semantics_sm/filedecl.h"
#include "vhdl_analyser/semantics_sm/groups.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/natures.h"
#include "vhdl_analyser/semantics_sm/objtdcl.h"
#include "vhdl_analyser/semantics_sm/quantities.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/steplim.h"
#include "vhdl_analyser/semantics_sm/subpdcl.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/typedecl.h"
#include "vhdl_analyser/semantics_sm/typedef.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Recognises one declarative item at a time and hands it to the rule for its declaration. A
// region's entry rule calls decl_ParseItem, which checks the keyword against the region, derives
// the object class from it, dispatches, and then asks for the closing ';'. Rules share gAnalysis
// and the scanner's current token: a rule starts at the current token and leaves the first one it
// did not use. sem_Expect tests the current token and leaves it, while sem_Require also moves past
// it. The package frames open the declaration list and afterwards look for unfinished types,
// bodies and deferred constants.
const int16_t kDeclSubprogramItemStarts[] = {
    TOKEN_ALIAS,    TOKEN_ATTRIBUTE, TOKEN_CONSTANT, TOKEN_FILE,
    TOKEN_FUNCTION, TOKEN_GROUP,     TOKEN_IMPURE,   TOKEN_PROCEDURE,
    TOKEN_PURE,     TOKEN_SHARED,    TOKEN_SIGNAL,   TOKEN_SUBTYPE,
    TOKEN_TYPE,     TOKEN_USE,       TOKEN_VARIABLE, 0};

namespace {

// The declarative parts, by the keywords their item rules refuse.
enum ItemRegion {
    REGION_BLOCK,
    REGION_ENTITY,
    REGION_PACKAGE,
    REGION_PACKAGE_BODY,
    REGION_SUBPROGRAM,
    REGION_PROCESS
};

// Token lists like this one end in 0, which the loops over them use as the stop mark, so the 0
// must stay last.
const int16_t kDeclNameStarts[] = {TOKEN_IDENTIFIER, 0};
const int16_t kDeclAliasStarts[] = {TOKEN_IDENTIFIER, TOKEN_CHARACTER, TOKEN_STRING, 0};
const int16_t kDeclSpecificationStarts[] = {TOKEN_ALL, TOKEN_OTHERS, TOKEN_IDENTIFIER, 0};
const int16_t kDeclSignalListStarts[] = {TOKEN_ALL, TOKEN_OTHERS, TOKEN_IDENTIFIER, TOKEN_STRING,
                                         0};
const int16_t kDeclModes[] = {TOKEN_IN, TOKEN_OUT, TOKEN_INOUT, TOKEN_BUFFER, TOKEN_LINKAGE, 0};
// The subprogram item starts plus 'begin', since a body may have no declarations. Keep it in step
// with kDeclSubprogramItemStarts, or a body opening with a new item keyword fails right after
// 'is'.
const int16_t kDeclBodyStarts[] = {TOKEN_ALIAS,
                                   TOKEN_ATTRIBUTE,
                                   TOKEN_BEGIN,
                                   TOKEN_CONSTANT,
                                   TOKEN_FILE,
                                   TOKEN_FUNCTION,
                                   TOKEN_GROUP,
                                   TOKEN_IMPURE,
                                   TOKEN_PROCEDURE,
                                   TOKEN_PURE,
                                   TOKEN_SHARED,
                                   TOKEN_SIGNAL,
                                   TOKEN_SUBTYPE,
                                   TOKEN_TYPE,
                                   TOKEN_USE,
                                   TOKEN_VARIABLE,
                                   0};
// Signal and shared are in the list although sequential regions refuse them: they pass this test
// so that decl_SelectSequentialClass can report the specific refusal instead of a general syntax
// error.
bool decl_IsSubprogramItemStart(int16_t inToken) {
    for (const int16_t *k = kDeclSubprogramItemStarts; *k != 0; k++)
        if (*k == inToken)
            return true;
    return false;
}

// Entity, package and package body are tested by exclusion, so a token that starts no declaration
// at all also gets true here. Callers must combine the answer with kFrameBlockItemStarts, as
// decl_ParseItem and decl_Keywords do.
bool decl_Accepts(ItemRegion inRegion, int16_t inToken) {
    switch (inRegion) {
    case REGION_ENTITY:
        return inToken != TOKEN_COMPONENT && inToken != TOKEN_FOR;
    case REGION_PACKAGE:
        return inToken != TOKEN_FOR && inToken != TOKEN_LIMIT;
    // The same keywords are absent from kDesignPackageBodyItems in the design-file rules, which
    // decides whether the item rule is entered in the first place.
    case REGION_PACKAGE_BODY:
        switch (inToken) {
        case TOKEN_ATTRIBUTE:
        case TOKEN_COMPONENT:
        case TOKEN_DISCONNECT:
        case TOKEN_FOR:
        case TOKEN_NATURE:
        case TOKEN_SUBNATURE:
        case TOKEN_TERMINAL:
        case TOKEN_QUANTITY:
        case TOKEN_LIMIT:
            return false;
        default:
            return true;
        }
    case REGION_SUBPROGRAM:
    case REGION_PROCESS:
        return decl_IsSubprogramItemStart(inToken);
    default:
        return true;
    }
}

// The keywords of the region's item rule, for the syntax error.
std::vector<int16_t> decl_Keywords(ItemRegion inRegion) {
    // Built by filtering the block's list, so the message offers what decl_Accepts lets through
    // for this region.
    std::vector<int16_t> keywords;
    for (const int16_t *k = kFrameBlockItemStarts; *k != 0; k++)
        if (decl_Accepts(inRegion, *k))
            keywords.push_back(*k);
    // The list is read up to its 0, so the vector needs the end mark before its data is handed on.
    keywords.push_back(0);
    return keywords;
}

// The current token must be one of the codes: consumed, else the syntax error.
void decl_RequireNext(const int16_t *inCodes) {
    // The advance comes first: the token current on entry is dropped, and the one after it is
    // tested and stays current for the next rule.
    lex_NextToken();
    if (!sem_TokenIn(inCodes))
        sem_SyntaxError(inCodes);
}

// The position is that of the current token, so this must run while the refused keyword is still
// current. With "Signal" and "a package body" the text reads "Signal declaration is not allowed in
// a package body declarative part".
void decl_RefuseClass(const char *inClass, const char *inRegion) {
    msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
               "%s declaration is not allowed in %s declarative part", inClass, inRegion);
}

// The class selectors of the three tables: the region text names the part in refusals.
void decl_SelectClass(const char *inRegion, bool inSignalAllowed, bool inAmsObjects,
                      bool inVariableAllowed = false) {
    // Looks at the item's first keyword and leaves the scanner where it is. Keywords without an
    // object class, such as 'type', leave the OBJECT_NONE that decl_ParseItem stored beforehand.
    AnalysisState &state = gAnalysis;
    switch (lex_TokenCode) {
    case TOKEN_CONSTANT:
        state.objectClass = OBJECT_CONSTANT;
        break;
    // 'pure' needs no case, because decl_ParseItem has already set the flag to false.
    case TOKEN_IMPURE:
        state.impureFunction = true;
        break;
    // The class is fixed at 'shared'. The 'variable' that follows is not run through this switch,
    // so "shared variable" is not refused where a plain variable is.
    case TOKEN_SHARED:
        state.objectClass = OBJECT_SHARED_VARIABLE;
        break;
    // A refusal does not skip the assignment: the declaration still gets its class and can be
    // analysed as a signal.
    case TOKEN_SIGNAL:
        if (!inSignalAllowed)
            decl_RefuseClass("Signal", inRegion);
        state.objectClass = OBJECT_SIGNAL;
        break;
    case TOKEN_VARIABLE:
        if (!inVariableAllowed)
            decl_RefuseClass("Variable", inRegion);
        state.objectClass = OBJECT_VARIABLE;
        break;
    // Where these objects are not allowed the class stays as it was, without a report from here.
    case TOKEN_TERMINAL:
        if (inAmsObjects)
            state.objectClass = OBJECT_TERMINAL;
        break;
    case TOKEN_QUANTITY:
        if (inAmsObjects)
            state.objectClass = OBJECT_QUANTITY;
        break;
    default:
        break;
    }
}

// Subprograms, processes and procedurals declare variables, neither signals nor shared ones.
void decl_SelectSequentialClass(const char *inRegion) {
    bool shared = lex_TokenCode == TOKEN_SHARED;
    decl_SelectClass(inRegion, false, false, true);
    // decl_SelectClass takes 'shared' without a refusal in every region, so the one for sequential
    // regions is added here. The class remains OBJECT_SHARED_VARIABLE.
    if (shared)
        decl_RefuseClass("Shared variable", inRegion);
}

// A subprogram specification, then its body when 'is' follows and bodies are allowed.
void decl_ParseSubprogram(bool inFunction, bool inBodyAllowed) {
    // On entry 'function' or 'procedure' is current. The designator may be an identifier or an
    // operator symbol written as a string, the same two tokens that start a type mark, hence the
    // shared list.
    decl_RequireNext(kSemTypeMarkStarts);
    if (inFunction)
        sem_ParseFunctionSpec();
    else
        sem_ParseProcedureSpec();
    // Without a body the token after the specification stays current for the ';' test in
    // decl_ParseItem. In a package an 'is' is left there too, and that test then meets 'is' where
    // it wants ';'.
    if (!inBodyAllowed || lex_TokenCode != TOKEN_IS)
        return;
    decl_RequireNext(kDeclBodyStarts);
    sem_ParseSubprogramBody();
}

// Parses one item, from its keyword to the token after its ';'. The order matters: the shared
// state is reset, the keyword is checked, the class is selected while the keyword is still
// current, and the declaration rule runs last because it moves the scanner.
void decl_ParseItem(ItemRegion inRegion) {
    AnalysisState &state = gAnalysis;
    // Reset for each item, so that a constant's class or an impure flag does not carry over into
    // the next declaration.
    state.objectClass = OBJECT_NONE;
    state.impureFunction = false;
    int16_t keyword = lex_TokenCode;
    // Both tests are needed: decl_Accepts knows what the region refuses, and the block list knows
    // what is an item keyword at all. For example 'begin' in an entity passes the first test and
    // depends on the second.
    if (!decl_Accepts(inRegion, keyword) || !sem_TokenIn(kFrameBlockItemStarts)) {
        // A named local keeps the list alive for the duration of the call that receives its
        // pointer.
        std::vector<int16_t> keywords = decl_Keywords(inRegion);
        sem_SyntaxError(keywords.data());
    }
    switch (inRegion) {
    case REGION_ENTITY:
        sem_SelectEntityItemClass();
        break;
    case REGION_PACKAGE_BODY:
        sem_SelectPackageBodyItemClass();
        break;
    case REGION_SUBPROGRAM:
        decl_SelectSequentialClass("a subprogram");
        break;
    case REGION_PROCESS:
        decl_SelectSequentialClass("a process");
        break;
    // Blocks and packages share this selector, which finds out from the current construct which of
    // the two its message has to name.
    default:
        sem_SelectBlockItemClass();
        break;
    }
    // A package declaration holds subprogram specifications without bodies. Other regions may
    // continue with 'is'.
    bool bodies = inRegion != REGION_PACKAGE;
    switch (keyword) {
    case TOKEN_ALIAS:
        decl_RequireNext(kDeclAliasStarts);
        sem_ParseAliasDecl();
        break;
    case TOKEN_ATTRIBUTE:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseAttributeDeclOrSpec();
        break;
    case TOKEN_COMPONENT:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseComponentDecl();
        break;
    case TOKEN_CONSTANT:
    case TOKEN_SIGNAL:
    case TOKEN_VARIABLE:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseObjectDecl();
        break;
    // Takes two steps, to 'variable' and then to the name, so that sem_ParseObjectDecl starts at
    // the identifier just as it does for a plain variable.
    case TOKEN_SHARED: {
        sem_Require93();
        static const int16_t variable[] = {TOKEN_VARIABLE, 0};
        decl_RequireNext(variable);
        decl_RequireNext(kDeclNameStarts);
        sem_ParseObjectDecl();
        break;
    }
    case TOKEN_DISCONNECT:
        decl_RequireNext(kDeclSignalListStarts);
        sem_ParseDisconnectionSpec();
        break;
    case TOKEN_LIMIT:
        decl_RequireNext(kDeclSignalListStarts);
        sem_ParseStepLimitSpec();
        break;
    case TOKEN_FILE:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseFileDecl();
        break;
    case TOKEN_FOR:
        decl_RequireNext(kDeclSpecificationStarts);
        sem_ParseConfigurationSpec();
        break;
    case TOKEN_GROUP:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseGroupDeclOrTemplate();
        break;
    case TOKEN_IMPURE:
    // Afterwards 'function' is the current token, which is where decl_ParseSubprogram starts. The
    // impure flag was set during class selection and survives the step.
    case TOKEN_PURE: {
        sem_Require93();
        static const int16_t function[] = {TOKEN_FUNCTION, 0};
        decl_RequireNext(function);
        decl_ParseSubprogram(true, bodies);
        break;
    }
    case TOKEN_FUNCTION:
        decl_ParseSubprogram(true, bodies);
        break;
    case TOKEN_PROCEDURE:
        decl_ParseSubprogram(false, bodies);
        break;
    case TOKEN_SUBTYPE:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseSubtypeDecl();
        break;
    case TOKEN_TYPE:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseTypeDecl();
        break;
    case TOKEN_USE:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseUseClauseNames();
        break;
    case TOKEN_TERMINAL:
        decl_RequireNext(kDeclNameStarts);
        sem_ParseTerminalDecl();
        break;
    // The nature, quantity and subnature rules are entered with their keyword still current,
    // unlike the others, which start at the token after it.
    case TOKEN_NATURE:
        sem_ParseNatureDecl();
        break;
    case TOKEN_QUANTITY:
        sem_ParseQuantityDecl();
        break;
    default:
        sem_ParseSubnatureDecl();
        break;
    }
    // Declaration rules stop at the ';' without consuming it. The advance then puts the next
    // item's keyword, or the end of the part, in front of the caller's loop.
    sem_Expect(TOKEN_SEMICOLON);
    lex_NextToken();
}

// Gives the lookup name of an entry as message text. The entry must not be null, since its name is
// read without a test.
const char *decl_Name(SymbolEntry inEntry) {
    return vif_Text(vifGet_has_simple_name(inEntry));
}

} // namespace

// Applies the package's restrictions when the current construct is a package declaration, so 'for'
// and 'limit' are refused there but accepted in a block.
void sem_ParseBlockItem() {
    bool package = vif_KindOf(gAnalysis.currentConstruct) == va_package_decl;
    decl_ParseItem(package ? REGION_PACKAGE : REGION_BLOCK);
}

void sem_ParseEntityItem() {
    decl_ParseItem(REGION_ENTITY);
}

void sem_ParsePackageItem() {
    decl_ParseItem(REGION_PACKAGE);
}

void sem_ParsePackageBodyItem() {
    decl_ParseItem(REGION_PACKAGE_BODY);
}

void sem_ParseSubprogramItem() {
    decl_ParseItem(REGION_SUBPROGRAM);
}

void sem_ParseProcessDeclarativeItem() {
    decl_ParseItem(REGION_PROCESS);
}

// Tests the current construct and not the caller's region, so currentConstruct must already be set
// for the unit or block being parsed.
void sem_SelectBlockItemClass() {
    bool package = vif_KindOf(gAnalysis.currentConstruct) == va_package_decl;
    decl_SelectClass(package ? "a package" : "a block", true, true);
}

void sem_SelectEntityItemClass() {
    decl_SelectClass("an entity", true, true);
}

// Refuses plain signals and variables. A shared variable passes, as decl_SelectClass has no
// refusal for it.
void sem_SelectPackageBodyItemClass() {
    decl_SelectClass("a package body", false, false);
}

const int16_t kSemEntityClassTokens[] = {TOKEN_ENTITY,        TOKEN_ARCHITECTURE,
                                         TOKEN_CONFIGURATION, TOKEN_PROCEDURE,
                                         TOKEN_FUNCTION,      TOKEN_PACKAGE,
                                         TOKEN_TYPE,          TOKEN_SUBTYPE,
                                         TOKEN_CONSTANT,      TOKEN_SIGNAL,
                                         TOKEN_VARIABLE,      TOKEN_COMPONENT,
                                         TOKEN_LABEL,         TOKEN_LITERAL,
                                         TOKEN_UNITS,         TOKEN_GROUP,
                                         TOKEN_FILE,          TOKEN_QUANTITY,
                                         TOKEN_TERMINAL,      TOKEN_NATURE,
                                         TOKEN_SUBNATURE,     0};
// Runs parallel to kSemEntityClassTokens: index 3 is TOKEN_PROCEDURE there and "procedure" here. A
// new class must go to the same place in both arrays, and this one has no end mark to stop a loop.
const char *const kSemEntityClassWords[] = {
    "entity",  "architecture", "configuration", "procedure", "function",  "package", "type",
    "subtype", "constant",     "signal",        "variable",  "component", "label",   "literal",
    "units",   "group",        "file",          "quantity",  "terminal",  "nature",  "subnature"};

// Moves past the keyword, so a caller that needs to know which class was written has to read
// lex_TokenCode before the call.
void sem_ParseEntityClass() {
    if (!sem_TokenIn(kSemEntityClassTokens))
        sem_SyntaxError(kSemEntityClassTokens);
    lex_NextToken();
}

// Enters the name before looking further, then tells "type t;" (incomplete) from "type t is ..."
// (full) by the next token. Both forms end in sem_EndTypeDeclaration with the ';' still current.
void sem_ParseTypeDecl() {
    static const int16_t afterName[] = {TOKEN_IS, TOKEN_SEMICOLON, 0};
    static const int16_t definitionStarts[] = {
        TOKEN_LEFT_PAREN, TOKEN_ACCESS, TOKEN_ARRAY, TOKEN_FILE, TOKEN_RANGE, TOKEN_RECORD, 0};
    sem_EnterTypeName();
    lex_NextToken();
    if (lex_TokenCode == TOKEN_SEMICOLON) {
        sem_MakeIncompleteType();
    } else if (lex_TokenCode == TOKEN_IS) {
        // An identifier is not among the definition starts, so "type t is other;" is a syntax
        // error; renaming a type takes a subtype or an alias.
        decl_RequireNext(definitionStarts);
        sem_ParseTypeDefinition();
    } else {
        sem_SyntaxError(afterName);
    }
    sem_EndTypeDeclaration();
}

void sem_ParseSubtypeDecl() {
    sem_EnterSubtypeName();
    lex_NextToken();
    // 'is' is tested but not consumed, because decl_RequireNext steps over it while moving to the
    // type mark.
    sem_Expect(TOKEN_IS);
    decl_RequireNext(kSemTypeMarkStarts);
    sem_ParseSubtypeIndication();
    sem_EndSubtypeDeclaration();
}

namespace {

// The declaration the clause belongs to stays the last one, for its closing identifier.
void decl_ParseInterfaceClause(void (*inBegin)()) {
    vifNode owner = gAnalysis.lastDeclaration;
    // Runs before the list is parsed, as it creates the list on the current construct and sets the
    // object class under which the interface elements are declared.
    inBegin();
    lex_NextToken();
    sem_Expect(TOKEN_LEFT_PAREN);
    sem_ParseInterfaceList();
    // Consumes the ';', unlike the item rules, so the caller can test for a following 'port' or
    // 'end' at once.
    sem_Require(TOKEN_SEMICOLON);
    // Entries hidden while the list was being read become nameable here, once the clause is
    // complete.
    sem_ResetHiddenEntries();
    gAnalysis.lastDeclaration = owner;
}

} // namespace

void sem_ParseGenericClause() {
    decl_ParseInterfaceClause(sem_BeginGenericClause);
}

void sem_ParsePortClause() {
    decl_ParseInterfaceClause(sem_BeginPortClause);
}

// The construct that owns the clause must already be current: entity and component rules call
// their begin action first. The class is set here because the 'generic' keyword does not pass
// through decl_SelectClass.
void sem_BeginGenericClause() {
    vifSet_has_generic_s(gAnalysis.currentConstruct, vif_NewList(va_generic_param_decl));
    gAnalysis.objectClass = OBJECT_GENERIC;
}

void sem_BeginPortClause() {
    vifSet_has_port_s(gAnalysis.currentConstruct, vif_NewList(va_port_decl));
    gAnalysis.objectClass = OBJECT_PORT;
}

// Accepts an optional 'is', then a generic clause, then a port clause, and stops at the ';'. The
// two clauses are tested once in this order, so a generic clause after the port clause ends at the
// check for 'end'.
void sem_ParseComponentDecl() {
    sem_BeginComponentDeclaration();
    lex_NextToken();
    if (lex_TokenCode == TOKEN_IS) {
        sem_Require93();
        lex_NextToken();
    }
    if (lex_TokenCode == TOKEN_GENERIC)
        sem_ParseGenericClause();
    if (lex_TokenCode == TOKEN_PORT)
        sem_ParsePortClause();
    // The clauses are optional, so the message lists whatever could have stood here as well as
    // 'end'.
    if (lex_TokenCode != TOKEN_END) {
        static const int16_t expected[] = {TOKEN_IS, TOKEN_GENERIC, TOKEN_PORT, TOKEN_END, 0};
        sem_SyntaxError(expected);
    }
    static const int16_t component[] = {TOKEN_COMPONENT, 0};
    // 'component' is mandatory after 'end', whereas the closing name after it is optional.
    decl_RequireNext(component);
    lex_NextToken();
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckClosingIdentifier("Component");
        lex_NextToken();
    }
    sem_EndComponentDeclaration();
}

// Handles three endings: "file f : t open kind is name", "file f : t is name", optionally with a
// mode before the name, and the bare "file f : t". Every name in the list is entered before the
// subtype is known, and sem_SetFileSubtype follows once it has been parsed.
void sem_ParseFileDecl() {
    static const int16_t literalOrName[] = {
        TOKEN_IDENTIFIER, TOKEN_INTEGER, TOKEN_FLOAT,      TOKEN_BASED,
        TOKEN_CHARACTER,  TOKEN_STRING,  TOKEN_BIT_STRING, 0};
    sem_ResetFileDeclaration();
    sem_EnterFileName();
    lex_NextToken();
    while (lex_TokenCode == TOKEN_COMMA) {
        decl_RequireNext(kDeclNameStarts);
        // A list of several names is '93 syntax; the check sits inside the loop, so a single name
        // does not trigger it.
        sem_Require93();
        sem_EnterFileName();
        lex_NextToken();
    }
    sem_Require(TOKEN_COLON);
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    sem_ParseSubtypeIndication();
    sem_SetFileSubtype();
    if (lex_TokenCode == TOKEN_OPEN || lex_TokenCode == TOKEN_IS) {
        if (lex_TokenCode == TOKEN_OPEN) {
            sem_Require93();
            decl_RequireNext(literalOrName);
            // Called once the scanner is on the open kind expression; its result is handed
            // unchanged to the analysis of that expression.
            int mode = sem_CheckOpenKindAvailable();
            sem_AnalyzeFileOpenKind(mode);
            sem_Expect(TOKEN_IS);
        }
        lex_NextToken();
        // A mode such as 'in' before the logical name is the older form. Its position is marked
        // before sem_ParseMode moves on.
        if (sem_TokenIn(kDeclModes)) {
            sem_MarkFileModePosition();
            sem_Reject87Syntax();
            sem_ParseMode();
        }
        if (!sem_TokenIn(literalOrName))
            sem_SyntaxError(literalOrName);
        sem_AnalyzeFileLogicalName();
    } else {
        // Neither 'open' nor 'is' follows, so no logical name is given, which is '93 syntax.
        sem_Require93();
    }
    sem_EndFileDeclaration();
}

void sem_OpenPackageDeclarations() {
    AnalysisState &state = gAnalysis;
    // An empty package, with 'end' directly after 'is', gets no declaration list, but the context
    // flag below is set in either case.
    if (lex_TokenCode != TOKEN_END) {
        sem_OpenDeclarationList();
        // Package STANDARD needs its type list before the first item, because
        // declare_AppendStandardType appends to it.
        if (state.analysingStandard) {
            vifSet_has_type_decl_s(state.libraryUnitNode, vif_NewList(va_TYPE_MARK_DECL));
            sem_DeclarePredefinedAttributes();
        }
    }
    state.inDeclarationContext = true;
}

// Subprograms without a body are not reported here, since the package body may still supply them;
// sem_EndPackageBodyDeclarations looks for those.
void sem_EndPackageDeclarations() {
    const Scope &top = gScopes.scopes[static_cast<size_t>(gScopes.depth)];
    if (top.labelRefs != 0)
        sem_CheckStatementLabels();
    if (top.openIncompleteTypes != 0)
        sem_CheckIncompleteTypes();
    gAnalysis.inDeclarationContext = false;
}

void sem_OpenPackageBodyDeclarations() {
    sem_OpenDeclarationList();
}

void sem_EndPackageBodyDeclarations() {
    const Scope &top = gScopes.scopes[static_cast<size_t>(gScopes.depth)];
    if (top.openIncompleteTypes != 0)
        sem_CheckIncompleteTypes();
    if (top.openSubprogramBodies != 0)
        sem_ReportMissingBodies();
    // What the package declaration still owes is read from scope 2, so the depth is tested first.
    // This comes in addition to the body's own scope checked above.
    if (gScopes.depth >= 2 && gScopes.scopes[2].openSubprogramBodies != 0)
        sem_ReportMissingPrimaryBodies();
    sem_CheckDeferredConstants();
}

// For a body without declarations: no list was opened, so there is no scope check of its own.
// Subprograms and constants promised by the package are still due, and an empty body supplies none
// of them.
void sem_EndEmptyPackageBody() {
    if (gScopes.depth >= 2 && gScopes.scopes[2].openSubprogramBodies != 0)
        sem_ReportMissingPrimaryBodies();
    sem_CheckDeferredConstants();
}

void sem_CheckDeferredConstants() {
    const AnalysisState &state = gAnalysis;
    // A zero count avoids walking the list. sem_ParsePackageBodyRest calls
    // sem_CountDeferredConstants before any declaration of the body is read.
    if (state.deferredConstantCount == 0)
        return;
    vifNode package = state.primaryUnitNode;
    // A value expression on the constant marks it as completed. Every constant without one gets
    // its own error, placed at its declaration in the package.
    vif_ForEachElement(vifGet_has_deferred_constant_s(package), [&](vifNode inConstant) {
        if (vifGet_has_value_exp(inConstant) != kVifNullNode)
            return;
        msg_ReportAtNode(SEVERITY_ERROR, inConstant,
                         "Deferred constant %s declared in package %s does not have full "
                         "declaration",
                         decl_Name(vifGet_has_id(inConstant)), decl_Name(vifGet_has_id(package)));
    });
}
