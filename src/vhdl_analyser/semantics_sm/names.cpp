// The first designator of a name, the statement label it may declare, and signatures. A string
// literal is an operator symbol only where a call, a selection or a signature can follow it.
#include "vhdl_analyser/semantics_sm/names.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/primary.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// The signature read last, held here between its brackets and the end of the name it qualifies.
// pending says that one waits to be applied, inside that its type marks are still being read;
// name0_SelectSubprogram applies and clears it.
PendingSignature gSignature;

namespace {

const char *const kIllegalHere = "Use of name %s is illegal at this place";
const char *const kHidden = "Name %s is unknown: possible declarations exist but are hidden...";
const char *const kUnknown = "Name %s is unknown";

// Looks at the current token, so the designator must have been consumed. A tick is not in the set:
// a string literal before a tick stands alone.
bool names_SuffixFollows() {
    return lex_TokenCode == TOKEN_DOT || lex_TokenCode == TOKEN_LEFT_PAREN ||
           lex_TokenCode == TOKEN_LEFT_BRACKET;
}

// The name's error messages, each naming the designator.
enum NameError { NAME_ERROR_ILLEGAL_HERE, NAME_ERROR_HIDDEN, NAME_ERROR_UNKNOWN };

void names_Error(NameState &ioName, NameClass inClass, NameError inError) {
    const char *name = ioName.upperName.c_str();
    if (inError == NAME_ERROR_ILLEGAL_HERE)
        msg_Report(SEVERITY_ERROR, ioName.position, kIllegalHere, name);
    else if (inError == NAME_ERROR_HIDDEN)
        msg_Report(SEVERITY_ERROR, ioName.position, kHidden, name);
    else
        msg_Report(SEVERITY_ERROR, ioName.position, kUnknown, name);
    ioName.nameClass = inClass;
}

// The declarations of the name among those made visible by use clauses: regions first, then
// single items, both from the bottom of their stacks.
void names_CollectUsed(const char *inName, vifList &ioFound) {
    const ReferenceStack &regions = gScopes.UseRegionStack;
    for (int32_t i = regions.base; i <= regions.top; i++) {
        vifList found = kVifEmptyList;
        sem_LookupInRegion(regions.items[static_cast<size_t>(i)], inName, found);
        vif_ForEachElement(found, [&](vifNode inDeclaration) {
            vif_AppendVolatile(ioFound, va_ITEM, inDeclaration);
        });
        vif_FreeVolatileList(found);
    }
    const ReferenceStack &items = gScopes.UseItemStack;
    for (int32_t i = items.base; i <= items.top; i++) {
        SymbolEntry entry = items.items[static_cast<size_t>(i)];
        // The tests are ordered: the null check guards the reading of the name, and an entry
        // without a declaration is passed over.
        if (entry != kVifNullNode &&
            std::string(vif_Text(vifGet_has_simple_name(entry))) == inName &&
            vifGet_has_def(entry) != kVifNullNode)
            vif_AppendVolatile(ioFound, va_ITEM, vifGet_has_def(entry));
    }
}

// In the extended language kinds a component and an entity of the same name made visible by
// different use clauses do not hide each other: the name denotes the component.
bool names_ComponentOverEntity(NameState &ioName) {
    if (!gAnalysis.languageExtended)
        return false;
    vifList found = kVifEmptyList;
    names_CollectUsed(ioName.upperName.c_str(), found);
    vifNode component = kVifNullNode;
    int components = 0, entities = 0, others = 0;
    vif_ForEachElement(found, [&](vifNode inDeclaration) {
        int kind = vif_KindOf(inDeclaration);
        if (kind == va_component_decl) {
            components++;
            component = inDeclaration;
        } else if (kind == va_entity_decl) {
            entities++;
        } else {
            others++;
        }
    });
    vif_FreeVolatileList(found);
    // One component and at most one entity resolve to the component. Two components, two entities,
    // or any declaration of another kind leave the conflict standing, and the caller reports it.
    if (components != 1 || entities > 1 || others != 0)
        return false;
    vif_FreeVolatileList(ioName.candidates);
    vif_AppendVolatile(ioName.candidates, va_ITEM, component);
    ioName.nameClass = NAME_DECLARATION;
    return true;
}

// A library unit found by its simple name is loaded from its library.
vifNode names_LoadPrimaryUnit(vifNode inDeclaration, const std::string &inUpper) {
    SymbolEntry entry = vifGet_has_id(inDeclaration);
    SymbolEntry library = entry != kVifNullNode ? vifGet_has_name_prefix(entry) : kVifNullNode;
    if (library == kVifNullNode)
        return inDeclaration;
    std::string name = gAnalysis.languageIs93 ? vif_Text(vifGet_has_simple_name(entry)) : inUpper;
    vifNode loaded = names_LoadLibraryUnit(library, name);
    // A failed load falls back to the declaration found, so the caller does not receive null in
    // place of a declaration it already had.
    return loaded != kVifNullNode ? loaded : inDeclaration;
}

// One declaration found: a unit is loaded, an object becomes a used object.
void names_TakeSingle(NameState &ioName) {
    vifNode declaration = vif_FirstElement(ioName.candidates);
    int kind = vif_KindOf(declaration);
    // Units are replaced before the object test, and the kind is read again, since the loaded node
    // takes over as the name's candidate.
    if (kind == va_configuration_decl || kind == va_entity_decl || kind == va_package_decl) {
        vifNode loaded = names_LoadPrimaryUnit(declaration, ioName.upperName);
        vif_FreeVolatileList(ioName.candidates);
        vif_AppendVolatile(ioName.candidates, va_ITEM, loaded);
        declaration = loaded;
        kind = vif_KindOf(loaded);
    }
    if (vif_IsMember(va_OBJECT_ITEM, kind)) {
        ioName.node = sem_NewUsedObject(declaration, ioName.position);
        ioName.nameClass = NAME_EXPRESSION;
        return;
    }
    ioName.nameClass = NAME_DECLARATION;
}

// A new label entry in the current region (and in the innermost one when that differs).
vifNode names_NewLabelEntry(const std::string &inName, const std::string &inWritten,
                            SymbolEntry inInnermost, vifNode inConstruct) {
    AnalysisState &state = gAnalysis;
    SymbolEntry entry = symtab_Enter(state.currentRegion, inName.c_str());
    vifSet_has_real_name(entry, vif_NewString(inWritten.c_str()));
    vifNode label = sem_NewLabel(entry, inConstruct);
    // When the innermost scope is another region, it gets a second entry for the same label node,
    // so a lookup in either place finds one label.
    if (inInnermost != state.currentRegion && inInnermost != kVifNullNode) {
        SymbolEntry inner = symtab_Enter(inInnermost, inName.c_str());
        vifSet_has_def(inner, label);
    }
    return label;
}

void names_DeclareLabel(NameState &ioName) {
    AnalysisState &state = gAnalysis;
    SymbolEntry innermost = symtab_InnermostScope();
    vifNode construct = state.currentRegionNode;
    vifNode innerNode = innermost != kVifNullNode ? vifGet_has_def(innermost) : kVifNullNode;
    // If the innermost scope belongs to a label, the new label is placed in the statement that
    // label marks, not in the region's node.
    if (vif_KindOf(innerNode) == va_label_decl)
        construct = vifGet_has_labeled_stm(innerNode);
    state.currentPosition = ioName.position;
    vifNode label = kVifNullNode;
    // A string or a second label is an error, yet a label is still entered, so that the statement
    // after it has one to attach to.
    if (ioName.token == TOKEN_STRING) {
        msg_Report(SEVERITY_ERROR, ioName.position, "%s cannot be used as a label",
                   ioName.upperName.c_str());
        label = names_NewLabelEntry(ioName.upperName, ioName.writtenName, innermost, construct);
    } else if (state.pendingLabel) {
        msg_Report(SEVERITY_ERROR, ioName.position, "Unexpected label");
        label = names_NewLabelEntry(ioName.upperName, ioName.writtenName, innermost, construct);
    } else {
        SymbolEntry existing = kVifNullNode;
        // In a secondary unit the primary unit's declarations are searched first, so a label of an
        // architecture is also checked against the names of its entity. The innermost scope is
        // tried when that finds no declaration.
        if (state.isSecondaryUnit && state.primaryUnitEntry != kVifNullNode)
            existing = symtab_Find(state.primaryUnitEntry, ioName.upperName.c_str());
        if (existing == kVifNullNode || vifGet_has_def(existing) == kVifNullNode)
            existing = symtab_Find(innermost, ioName.upperName.c_str());
        vifNode declared = existing != kVifNullNode ? vifGet_has_def(existing) : kVifNullNode;
        vifNode conflict = kVifNullNode;
        if (declared == kVifNullNode) {
            label = names_NewLabelEntry(ioName.upperName, ioName.writtenName, innermost, construct);
        } else if (vif_KindOf(declared) == va_label_decl &&
                   vifGet_has_labeled_stm(declared) == kVifNullNode) {
            // A label that has no statement yet is completed rather than declared again, and its
            // position moves to the place where it marks the statement.
            label = declared;
            vifSet_has_srcpos(label, ioName.position);
        } else if (sem_FindHomograph(existing, conflict) != 0) {
            label = names_NewLabelEntry(ioName.upperName, ioName.writtenName, innermost, construct);
        } else {
            std::string region = sem_RegionText(innermost);
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Identifier %s already declared in declarative region of %s",
                       ioName.upperName.c_str(), region.c_str());
            // A generated name keeps the analysis going after the conflict: with the counter at 3
            // the label becomes _P3 and the counter 4. A VHDL identifier cannot begin with an
            // underscore, so no written label collides with it.
            std::string generated = "_P" + std::to_string(state.nextProcessLabel++);
            label = names_NewLabelEntry(generated, generated, innermost, construct);
        }
    }
    // These are set on the error paths too. A second label before a statement then meets
    // pendingLabel and is reported as unexpected, and lastDeclaration gives
    // name4_AnalyzeProcedureCall the label's position.
    state.pendingLabel = true;
    state.lastDeclaration = label;
    ioName.node = label;
    ioName.nameClass = NAME_LABEL;
}

// A designator not found: a string literal standing alone, else an operator symbol looked up
// under its normalised spelling.
void names_Unknown(NameState &ioName) {
    AnalysisState &state = gAnalysis;
    if (ioName.token == TOKEN_STRING) {
        // Where no suffix follows, the text is a plain string value. With one, or in a subtype
        // indication where it can name a resolution function, the text may be an operator, as in
        // "and"(A, B).
        if (!names_SuffixFollows() && ioName.mode != MODE_SUBTYPE_INDICATION) {
            ioName.node = name0_NewStringLiteral(ioName.writtenName.c_str(), ioName.position);
            ioName.nameClass = NAME_EXPRESSION;
            return;
        }
        // The symbol is checked on a copy, which the check may rewrite; the name takes it over
        // only if it is valid, so the final message otherwise shows the text as it was scanned.
        std::string symbol = ioName.upperName;
        int valid = 0;
        sem_CheckOperatorSymbol(symbol, valid);
        if (valid != 0) {
            ioName.upperName = symbol;
            vif_FreeVolatileList(ioName.candidates);
            // The flag covers this one lookup and is dropped before the result is looked at,
            // because the cases below return directly.
            state.lookupOperatorSymbol = true;
            int result = sem_LookupVisible(symbol.c_str(), ioName.candidates);
            state.lookupOperatorSymbol = false;
            switch (result) {
            case LOOKUP_ILLEGAL:
                return names_Error(ioName, NAME_ILLEGAL, NAME_ERROR_ILLEGAL_HERE);
            case LOOKUP_CONFLICT:
                return names_Error(ioName, NAME_HIDDEN, NAME_ERROR_HIDDEN);
            case LOOKUP_SINGLE:
                return names_TakeSingle(ioName);
            case LOOKUP_OVERLOADED:
                ioName.nameClass = NAME_OVERLOADED;
                return;
            default:
                break;
            }
        }
    }
    // With messages switched off the report below would be lost, so the name and its position are
    // kept in the analysis state.
    if (!gMessages.mEnabled) {
        state.pendingUnknownName = ioName.upperName;
        state.pendingUnknownPosition = ioName.position;
    }
    names_Error(ioName, NAME_ERROR, NAME_ERROR_UNKNOWN);
}

} // namespace

vifNode names_LoadLibraryUnit(SymbolEntry inLibrary, const std::string &inName) {
    vifNode loaded = kVifNullNode;
    vifNode root = kVifNullNode;
    if (libact_LoadUnitForName(inLibrary, inName.c_str(), loaded, root) == 0 ||
        loaded == kVifNullNode)
        return kVifNullNode;
    // A configuration brings in its entity as well. The result of that second load is not passed
    // on: the name still denotes the configuration.
    if (vif_KindOf(loaded) == va_configuration_decl) {
        vifNode entity = vifGet_has_entity_name(loaded);
        SymbolEntry entityEntry = entity != kVifNullNode ? vifGet_has_id(entity) : kVifNullNode;
        if (entityEntry != kVifNullNode) {
            vifNode entityDeclaration = kVifNullNode;
            libact_LoadUnitForName(inLibrary, vif_Text(vifGet_has_simple_name(entityEntry)),
                                   entityDeclaration, root);
        }
    }
    return loaded;
}

void name0_ScanDesignator(std::string &outUpper, int16_t &outToken, uint32_t &outPosition,
                          std::string &outWritten) {
    // Both spellings and the position are taken while the designator is the current token, so this
    // has to run before the scanner moves on.
    outUpper = vif_Text(lex_CopyTokenUpper());
    outWritten = vif_Text(lex_CopyTokenText());
    outToken = lex_TokenCode;
    outPosition = lex_TokenPosition();
    gAnalysis.currentPosition = outPosition;
    gAnalysis.expressionPosition = outPosition;
}

vifNode name0_NewStringLiteral(const char *inText, uint32_t inPosition) {
    vifNode literal = vif_AllocPermanentNode(primary_AggregateSizedKind());
    vif_RetagNode(va_string_literal, literal);
    vifSet_has_dimension(literal, 1);
    vifSet_has_evaluation_time(literal, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(literal, vifGet_has_constraint(sem_StringLiteralType));
    vifSet_has_srcpos(literal, inPosition);
    vifNode value = vif_AllocPermanentNode(va_string_value);
    vifSet_has_str_rep(value, vif_NewString(inText));
    vifSet_has_value(literal, value);
    return literal;
}

void name0_AnalyzeSimpleName(NameState &ioName, int &ioMode) {
    AnalysisState &state = gAnalysis;
    ioName.mode = static_cast<NameMode>(ioMode);
    if (ioMode == MODE_NONE) {
        ioName.nameClass = NAME_ILLEGAL;
        return;
    }
    if (ioMode == MODE_CHOICE) {
        // In a choice, A => and A | leave the name unresolved: it may be a formal or an element,
        // so it is kept as text with its position. Any other token makes it the start of an
        // expression, as in A + 1 =>, and the mode changes for the caller as well.
        if (lex_TokenCode == TOKEN_ARROW || lex_TokenCode == TOKEN_BAR) {
            state.pendingFormalName = ioName.upperName;
            state.pendingFormalPosition = ioName.position;
            ioName.nameClass = NAME_FORMAL;
            return;
        }
        ioMode = MODE_EXPRESSION;
        ioName.mode = MODE_EXPRESSION;
    }
    // A name before a colon declares a label, except in a specification list, where the colon
    // separates the names from the component, as in for U1 : COMP. This comes before the lookup,
    // since a label need not be declared yet.
    if (lex_TokenCode == TOKEN_COLON && !state.readingSpecificationList) {
        names_DeclareLabel(ioName);
        return;
    }
    switch (sem_LookupVisible(ioName.upperName.c_str(), ioName.candidates)) {
    case LOOKUP_ILLEGAL:
        names_Error(ioName, NAME_ILLEGAL, NAME_ERROR_ILLEGAL_HERE);
        return;
    case LOOKUP_CONFLICT:
        if (!names_ComponentOverEntity(ioName))
            names_Error(ioName, NAME_HIDDEN, NAME_ERROR_HIDDEN);
        return;
    case LOOKUP_UNKNOWN:
        names_Unknown(ioName);
        return;
    case LOOKUP_SINGLE:
        names_TakeSingle(ioName);
        return;
    case LOOKUP_OVERLOADED:
        // The scanner gives strings and operator symbols the same token. "and" standing alone is
        // text even though operators of that name are visible, so the candidates found are
        // dropped; "and"(A, B) keeps them.
        if (ioName.token == TOKEN_STRING && !names_SuffixFollows() &&
            ioMode != MODE_SUBTYPE_INDICATION) {
            vif_FreeVolatileList(ioName.candidates);
            ioName.node = name0_NewStringLiteral(ioName.writtenName.c_str(), ioName.position);
            ioName.nameClass = NAME_EXPRESSION;
            return;
        }
        ioName.nameClass = NAME_OVERLOADED;
        return;
    default:
        sem_RuleNotImplemented("semantics_sm/name0", 0);
    }
}

void sem_ParseSignature() {
    sem_Require93();
    name0_BeginSignature();
    lex_NextToken();
    auto typeMark = [] {
        sem_Expect(TOKEN_IDENTIFIER);
        vifList candidates = sem_NewScratchList();
        vifNode node = kVifNullNode;
        int modeClass = MODE_ENTITY_SPEC;
        // inside is true during this call, so name0_SelectSubprogram hands the type mark back
        // without applying the half-read signature to it.
        sem_ParseNameList(candidates, node, modeClass);
        name0_AddSignatureTypeMark(candidates);
        sem_FreeScratchList(candidates);
    };
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        typeMark();
        while (lex_TokenCode == TOKEN_COMMA) {
            lex_NextToken();
            typeMark();
        }
    } else if (lex_TokenCode != TOKEN_RETURN && lex_TokenCode != TOKEN_RIGHT_BRACKET) {
        static const int16_t expected[] = {TOKEN_IDENTIFIER, TOKEN_RETURN, TOKEN_RIGHT_BRACKET, 0};
        sem_SyntaxError(expected);
    }
    // A null entry closes the parameters whether or not a result follows: [INTEGER return BIT]
    // gives INTEGER, null, BIT and [INTEGER] gives INTEGER, null.
    name0_MarkSignatureReturn();
    if (lex_TokenCode == TOKEN_RETURN) {
        lex_NextToken();
        typeMark();
    }
    // From here on the signature counts as complete, and the next name0_SelectSubprogram or
    // parenthesis acts on it.
    gSignature.inside = false;
    sem_Require(TOKEN_RIGHT_BRACKET);
}

void name0_BeginSignature() {
    name0_FreeSignature();
    gSignature.position = lex_TokenPosition();
    gSignature.pending = true;
    gSignature.inside = true;
}

void name0_AddSignatureTypeMark(vifList inCandidates) {
    vifNode first = vif_FirstElement(inCandidates);
    if (first == kVifNullNode)
        return;
    if (!vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(first))) {
        msg_Report(SEVERITY_ERROR, 0, "Illegal signature element : %s is not a type or subtype",
                   vif_Text(vifGet_has_simple_name(vifGet_has_id(first))));
        return;
    }
    // The entry of the type is stored, not that of the subtype, so NATURAL and INTEGER in a
    // signature come out the same.
    vifNode base = vifGet_is_type(vifGet_has_constraint(first));
    vif_AppendVolatile(gSignature.types, va_symbol_entry_in_table, vifGet_has_id(base));
}

void name0_MarkSignatureReturn() {
    vif_AppendVolatile(gSignature.types, va_symbol_entry_in_table, kVifNullNode);
}

void sem_FilterBySignature(vifList &ioCandidates, vifList inTypes) {
    vifList kept = kVifEmptyList;
    vif_ForEachElement(ioCandidates, [&](vifNode inCandidate) {
        SymbolEntry entry = vif_HasAttribute(inCandidate, vifAttr_has_id)
                                ? vifGet_has_id(inCandidate)
                                : kVifNullNode;
        vifList profile = entry != kVifNullNode ? vifGet_has_profile_s(entry) : kVifEmptyList;
        vifRef own = profile != kVifEmptyList ? vif_Word(profile, 1) : 0;
        own = own != 0 ? vif_Word(own, 1) : 0; // the profile's first element is no type
        vifRef wanted = inTypes != kVifEmptyList ? vif_Word(inTypes, 1) : 0;
        bool same = profile != kVifEmptyList;
        // Both lists are walked in step and compared by entry, not by name. INTEGER, null, BIT
        // against INTEGER, null stops with one list left over, so the test after the loop, that
        // both have ended, rejects the candidate.
        for (; same && own != 0 && wanted != 0;
             own = vif_Word(own, 1), wanted = vif_Word(wanted, 1))
            same = vif_Word(own, 3) == vif_Word(wanted, 3);
        if (same && own == 0 && wanted == 0)
            vif_AppendVolatile(kept, va_ITEM, inCandidate);
    });
    vif_FreeVolatileList(ioCandidates);
    ioCandidates = kept;
}

void name0_FreeSignature() {
    vif_FreeVolatileList(gSignature.types);
    gSignature.pending = false;
    gSignature.inside = false;
}

void name0_SelectSubprogram(NameState &ioName, vifList &ioCallerList, vifNode &outNode,
                            int &outClass) {
    vif_ForEachElement(ioName.candidates, [&](vifNode inCandidate) {
        vif_AppendVolatile(ioCallerList, va_ITEM, inCandidate);
    });
    outNode = ioName.node;
    outClass = ioName.nameClass;
    gAnalysis.currentPosition = ioName.position;
    // Nothing more to do without a signature, or for a type mark inside one, which must leave the
    // signature untouched.
    if (!gSignature.pending || gSignature.inside)
        return;
    if (outClass == NAME_OVERLOADED) {
        outClass = NAME_SIGNATURE;
        // The first candidate is fetched before the filter frees the list, since the message needs
        // its name.
        vifNode first = vif_FirstElement(ioCallerList);
        sem_FilterBySignature(ioCallerList, gSignature.types);
        if (ioCallerList == kVifEmptyList) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Several subprograms named %s exist, but no-one matches",
                       first != kVifNullNode
                           ? vif_Text(vifGet_has_simple_name(vifGet_has_id(first)))
                           : "of this name");
            outClass = NAME_ERROR;
        }
    } else if (outClass > NAME_ERROR) {
        // A signature on anything but an overload set is an error; a name that has already failed
        // gets no second message.
        msg_Report(SEVERITY_ERROR, gSignature.position, "%s", kNoSignature);
        outClass = NAME_ERROR;
    }
    // Cleared on success and on error alike, so that the signature cannot reach the next name.
    name0_FreeSignature();
}
