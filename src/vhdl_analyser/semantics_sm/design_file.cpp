// The design-file rule and the productions of the five library units, with the semantic
// action taken at each point. A unit ends at its ';', which stays current while the library
// manager stores the unit, so that the stored text and the note end there.
#include "vhdl_analyser/semantics_sm/design_file.h"

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/attdcsp.h"
#include "vhdl_analyser/semantics_sm/blkconf.h"
#include "vhdl_analyser/semantics_sm/context.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/design_unit.h"
#include "vhdl_analyser/semantics_sm/groups.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/typedecl.h"
#include "vhdl_analyser/session/session.h"

namespace {

// Parses a design file unit by unit, calling a semantic action at each point where enough has been
// read. A call of sem_ParseDesignFile takes one comment token or one design unit: context clauses
// first, then the library unit chosen by its keyword. The unit rules share a pattern of begin
// action, declarative part, optional statements, and design_ParseUnitEnd, which leaves the ';'
// current. The end actions run on that token, and sem_ParseDesignUnit moves past it last. Progress
// between rules is held in the scanner's current token and gAnalysis.
const int16_t kDesignUnitStarts[] = {
    TOKEN_COMMENT, TOKEN_ARCHITECTURE, TOKEN_CONFIGURATION, TOKEN_ENTITY,
    TOKEN_LIBRARY, TOKEN_PACKAGE,      TOKEN_USE,           0};
const int16_t kDesignLibraryUnits[] = {TOKEN_ARCHITECTURE, TOKEN_CONFIGURATION, TOKEN_ENTITY,
                                       TOKEN_PACKAGE, 0};

// Tokens that start a declarative item of each part (the VHDL-AMS words reach the parser only
// in VHDL-AMS mode).
const int16_t kDesignEntityItems[] = {TOKEN_ALIAS,     TOKEN_ATTRIBUTE,
                                      TOKEN_CONSTANT,  TOKEN_DISCONNECT,
                                      TOKEN_FILE,      TOKEN_FUNCTION,
                                      TOKEN_GROUP,     TOKEN_IMPURE,
                                      TOKEN_PROCEDURE, TOKEN_PURE,
                                      TOKEN_SHARED,    TOKEN_SIGNAL,
                                      TOKEN_SUBTYPE,   TOKEN_TYPE,
                                      TOKEN_USE,       TOKEN_VARIABLE,
                                      TOKEN_NATURE,    TOKEN_TERMINAL,
                                      TOKEN_QUANTITY,  TOKEN_SUBNATURE,
                                      TOKEN_LIMIT,     0};
// Keep this in step with decl_Accepts for packages. A keyword added here but refused there is a
// syntax error in the item rule; one missing here ends the loop and is reported where 'end' is
// expected.
const int16_t kDesignPackageItems[] = {TOKEN_ALIAS,      TOKEN_ATTRIBUTE,
                                       TOKEN_COMPONENT,  TOKEN_CONSTANT,
                                       TOKEN_DISCONNECT, TOKEN_FILE,
                                       TOKEN_FUNCTION,   TOKEN_GROUP,
                                       TOKEN_IMPURE,     TOKEN_PROCEDURE,
                                       TOKEN_PURE,       TOKEN_SHARED,
                                       TOKEN_SIGNAL,     TOKEN_SUBTYPE,
                                       TOKEN_TYPE,       TOKEN_USE,
                                       TOKEN_VARIABLE,   TOKEN_NATURE,
                                       TOKEN_TERMINAL,   TOKEN_QUANTITY,
                                       TOKEN_SUBNATURE,  0};
const int16_t kDesignPackageBodyItems[] = {
    TOKEN_ALIAS,   TOKEN_CONSTANT,  TOKEN_FILE, TOKEN_FUNCTION, TOKEN_GROUP,
    TOKEN_IMPURE,  TOKEN_PROCEDURE, TOKEN_PURE, TOKEN_SHARED,   TOKEN_SIGNAL,
    TOKEN_SUBTYPE, TOKEN_TYPE,      TOKEN_USE,  TOKEN_VARIABLE, 0};
// These three items are dispatched by sem_ParseConfigurationDeclarativePart itself, not by
// decl_ParseItem.
const int16_t kDesignConfigurationItems[] = {TOKEN_ATTRIBUTE, TOKEN_GROUP, TOKEN_USE, 0};

// 'end' [unit word] [IDENTIFIER]: the unit word is '93 syntax, the identifier the unit's name.
void design_ParseUnitEnd(int16_t inUnitWord) {
    sem_Require(TOKEN_END);
    if (lex_TokenCode == inUnitWord) {
        sem_Require93();
        lex_NextToken();
        // The unit word for both package forms is 'package', so the unit kind decides: "end
        // package body" closes a body, and "end package" alone is an error there.
        if (inUnitWord == TOKEN_PACKAGE && gAnalysis.unitKind == UNIT_PACKAGE_BODY)
            sem_Require(TOKEN_BODY);
    }
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckUnitEndLabel();
        lex_NextToken();
    }
    // Tested but not consumed, as the end actions of the unit still need the ';' as current token.
    sem_Expect(TOKEN_SEMICOLON);
}

void design_ParseEntity() {
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    sem_BeginEntity();
    lex_NextToken();
    sem_Require(TOKEN_IS);
    // The header and the item loop are entered only on a matching token, so an entity can go
    // straight from 'is' to 'end'.
    if (lex_TokenCode == TOKEN_GENERIC || lex_TokenCode == TOKEN_PORT)
        sem_ParseEntityHeader();
    if (sem_TokenIn(kDesignEntityItems))
        sem_ParseEntityDeclarativePart();
    // 'begin' is optional in an entity. Its statements go through the same rule as those of an
    // architecture.
    if (lex_TokenCode == TOKEN_BEGIN) {
        gAnalysis.inDeclarativePart = false;
        lex_NextToken();
        if (sem_StartsConcurrentStatement())
            sem_ParseArchitectureStatementPart();
    }
    design_ParseUnitEnd(TOKEN_ENTITY);
    sem_EndEntity();
}

void design_ParseArchitecture() {
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    // Beginning the unit takes two actions, because the entity it belongs to is known only after
    // the name following 'of' has been parsed.
    sem_BeginArchitectureName();
    lex_NextToken();
    sem_Require(TOKEN_OF);
    sem_ParsePrimaryUnitName();
    sem_BeginArchitecture();
    sem_Require(TOKEN_IS);
    if (sem_StartsBlockItem())
        sem_ParseBlockDeclarativePart();
    // Outside the test above, so it also runs for an architecture without declarations.
    sem_EndArchitectureDeclarations();
    // sem_Expect leaves 'begin' current, so the declarative flag is cleared before the first token
    // of the statement part is read.
    sem_Expect(TOKEN_BEGIN);
    gAnalysis.inDeclarativePart = false;
    lex_NextToken();
    if (sem_StartsConcurrentStatement())
        sem_ParseArchitectureStatementPart();
    design_ParseUnitEnd(TOKEN_ARCHITECTURE);
    sem_EndArchitecture();
}

void design_ParsePackage() {
    lex_NextToken();
    // One token after 'package' separates the two forms: 'body' or the package's name.
    if (lex_TokenCode == TOKEN_BODY) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        sem_BeginPackageBody();
        lex_NextToken();
        sem_ParsePackageBodyRest();
    } else {
        sem_Expect(TOKEN_IDENTIFIER);
        sem_BeginPackage();
        lex_NextToken();
        sem_ParsePackageRest();
    }
    // design_ParseUnitEnd, reached through the rest rules, has stopped at this ';' already;
    // testing it again consumes nothing.
    sem_Expect(TOKEN_SEMICOLON);
    sem_EndPrimaryUnit();
}

void design_ParseConfiguration() {
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    sem_BeginConfigurationName();
    lex_NextToken();
    sem_Require(TOKEN_OF);
    sem_ParsePrimaryUnitName();
    sem_BeginConfiguration();
    sem_Require(TOKEN_IS);
    if (sem_TokenIn(kDesignConfigurationItems))
        sem_ParseConfigurationDeclarativePart();
    // 'for' remains current, since the block configuration rule is entered at that token.
    sem_Expect(TOKEN_FOR);
    sem_ParseBlockConfigurationStart();
    design_ParseUnitEnd(TOKEN_CONFIGURATION);
    sem_EndPrimaryUnit();
}

} // namespace

void sem_ParseDesignFile() {
    gMessages.mEnabled = true;
    // A comment token in front of a unit is consumed as a call of its own, without starting a unit
    // or clearing mNothingAnalysed.
    if (lex_TokenCode == TOKEN_COMMENT) {
        lex_NextToken();
        return;
    }
    gParse.mNothingAnalysed = false;
    // Skips the first element, TOKEN_COMMENT, which was handled above. It must therefore stay
    // first in kDesignUnitStarts; the message below uses the full list.
    if (!sem_TokenIn(kDesignUnitStarts + 1)) {
        sem_StartUnitAfterError();
        sem_SyntaxError(kDesignUnitStarts);
        return;
    }
    sem_StartUnit();
    sem_ParseDesignUnit();
}

void sem_ParseDesignUnit() {
    sem_BeginDesignUnit();
    for (;;) {
        if (lex_TokenCode == TOKEN_LIBRARY) {
            sem_ParseLibraryClause();
        } else if (lex_TokenCode == TOKEN_USE) {
            lex_NextToken();
            sem_ParseUseClauseNames();
            sem_Expect(TOKEN_SEMICOLON);
            lex_NextToken();
        } else {
            break;
        }
    }
    // Library and use clauses cannot stand alone: once they are read, a unit keyword has to
    // follow.
    if (!sem_TokenIn(kDesignLibraryUnits))
        sem_SyntaxError(kDesignLibraryUnits);
    sem_ParseLibraryUnit();
    sem_EndDesignUnit();
    // Comes after the end action, so the first token of the next unit is not read until this one
    // is finished.
    lex_NextToken();
}

void sem_ParseLibraryUnit() {
    switch (lex_TokenCode) {
    case TOKEN_ENTITY:
        design_ParseEntity();
        break;
    case TOKEN_ARCHITECTURE:
        design_ParseArchitecture();
        break;
    case TOKEN_PACKAGE:
        design_ParsePackage();
        break;
    // The caller has checked the keyword against kDesignLibraryUnits, so configuration is what
    // remains.
    default:
        design_ParseConfiguration();
        break;
    }
}

// Accepts "ent" or "work.ent" and stops after the name. The first identifier is recorded before it
// is known whether a dot follows; if one does, sem_CheckPrimaryUnitLibrary runs with the second
// identifier current, when the first has turned out to be a library name.
void sem_ParsePrimaryUnitName() {
    sem_Expect(TOKEN_IDENTIFIER);
    sem_RecordPrimaryUnitName();
    lex_NextToken();
    if (lex_TokenCode != TOKEN_DOT)
        return;
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    sem_CheckPrimaryUnitLibrary();
    lex_NextToken();
}

// Generic before port, each at most once. The port clause is read second and so can refer to the
// generics.
void sem_ParseEntityHeader() {
    if (lex_TokenCode == TOKEN_GENERIC)
        sem_ParseGenericClause();
    if (lex_TokenCode == TOKEN_PORT)
        sem_ParsePortClause();
}

void sem_ParseEntityDeclarativePart() {
    sem_OpenDeclarationList();
    while (sem_TokenIn(kDesignEntityItems))
        sem_ParseEntityItem();
    // An incomplete type must be completed within the same declarative part, so the count is
    // examined once the last item has been read.
    if (gScopes.scopes[static_cast<size_t>(gScopes.depth)].openIncompleteTypes != 0)
        sem_CheckIncompleteTypes();
}

void sem_ParsePackageRest() {
    sem_Require(TOKEN_IS);
    // Called even when no item follows, with the first token after 'is' current; the action itself
    // recognises an empty package by 'end'.
    sem_OpenPackageDeclarations();
    while (sem_TokenIn(kDesignPackageItems))
        sem_ParsePackageItem();
    sem_EndPackageDeclarations();
    design_ParseUnitEnd(TOKEN_PACKAGE);
}

void sem_ParsePackageBodyRest() {
    // Runs before any item, so the check for missing full declarations at the end of the body has
    // its count, also when the body is empty.
    sem_CountDeferredConstants();
    sem_Require(TOKEN_IS);
    if (sem_TokenIn(kDesignPackageBodyItems)) {
        sem_OpenPackageBodyDeclarations();
        while (sem_TokenIn(kDesignPackageBodyItems))
            sem_ParsePackageBodyItem();
        sem_EndPackageBodyDeclarations();
    } else {
        sem_EndEmptyPackageBody();
    }
    design_ParseUnitEnd(TOKEN_PACKAGE);
}

void sem_ParseConfigurationDeclarativePart() {
    sem_OpenDeclarationList();
    while (sem_TokenIn(kDesignConfigurationItems)) {
        // Saved because the scanner moves on before the dispatch. All three items continue with an
        // identifier, which allows a common test.
        int16_t item = lex_TokenCode;
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        if (item == TOKEN_ATTRIBUTE)
            sem_ParseAttributeDeclOrSpec();
        else if (item == TOKEN_GROUP)
            sem_ParseGroupDeclOrTemplate();
        else
            sem_ParseUseClauseNames();
        // Consumes the ';', so the loop condition sees the next item or the 'for' that
        // design_ParseConfiguration expects.
        sem_Require(TOKEN_SEMICOLON);
    }
}
