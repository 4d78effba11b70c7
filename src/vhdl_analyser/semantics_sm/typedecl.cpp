// Type, subtype and component declarations and enumeration literals.
#include "vhdl_analyser/semantics_sm/typedecl.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"

// Describes the one type declaration being analysed: sem_EnterTypeName resets and fills it,
// sem_MakeIncompleteType or typedecl_BindType attaches a node to its entry, and
// sem_EndTypeDeclaration closes it. The steps must run in that order, and one declaration must end
// before the next begins.
TypeDeclarationState gTypeDeclaration;

namespace {

// The enumeration type whose literals are being declared.
struct EnumerationState {
    vifNode type = kVifNullNode;
    // Position number of the next literal: for (A, B, C) the literals get 0, 1 and 2, and the
    // count ends at 3.
    int32_t count = 0;
    // Stays set once a literal clashes; the remaining literals are still declared, and the type's
    // name is hidden at the end.
    bool error = false;
    // Null until the first literal is declared, which is how the left bound is set once; at the
    // end it supplies the right bound.
    vifNode last = kVifNullNode;
};

EnumerationState gEnumeration;

// The name being declared by a subtype declaration.
SymbolEntry gSubtypeEntry = kVifNullNode;
// Kept from the moment the name is read, because the subtype node is only made after the whole
// indication has been analysed.
uint32_t gSubtypePosition = 0;

// Counts the incomplete types of the innermost scope still waiting for a full declaration. It
// returns a reference so that callers can raise or lower the count in place.
int32_t &typedecl_OpenIncompleteTypes() {
    return gScopes.scopes[static_cast<size_t>(gScopes.depth)].openIncompleteTypes;
}

// The name of the current token, upper-cased and as written; its position is current.
void typedecl_TakeName(std::string &outName, std::string &outWritten) {
    // All three values come from the current token, so this must run before the scanner moves past
    // the name.
    outName = vif_Text(lex_CopyTokenUpper());
    outWritten = vif_Text(lex_CopyTokenText());
    gAnalysis.currentPosition = lex_TokenPosition();
}

// The append works on a local copy of the list, so the list has to be written back to the entry
// afterwards.
void typedecl_AddOverload(SymbolEntry inName, vifNode inLiteral) {
    vifList definitions = vifGet_has_def_s(inName);
    vif_Append(definitions, va_ITEM, inLiteral);
    vifSet_has_def_s(inName, definitions);
}

// Null means the name is not a subtype expected in STANDARD, and the caller refuses it;
// DELAY_LENGTH is accepted only when languageIs93 is set.
const char *typedecl_StandardSubtype(const std::string &inName) {
    const AnalysisState &state = gAnalysis;
    if (inName == "NATURAL")
        return "NATURAL";
    if (inName == "POSITIVE" || (inName == "DELAY_LENGTH" && state.languageIs93))
        return "";
    return nullptr;
}

} // namespace

// Looks the name up before entering it. If it already denotes an incomplete type of the same
// construct, this declaration completes that type and reuses its entry, as the second line of
// "type T; type T is record ..." does. Otherwise the name is entered as a new one.
void sem_EnterTypeName() {
    TypeDeclarationState &type = gTypeDeclaration;
    // Clears completing and incomplete, which would otherwise carry over from the previous
    // declaration.
    type = TypeDeclarationState();
    declare_CheckAllSpecification(ALL_SPEC_TYPE, "type");
    // A type declaration also brings implicit functions, so it is checked against ALL
    // specifications for functions as well.
    declare_CheckAllSpecification(ALL_SPEC_FUNCTION, "implicit functions");
    std::string written;
    typedecl_TakeName(type.name, written);
    type.position = gAnalysis.currentPosition;
    SymbolEntry existing = declare_Find(type.name.c_str());
    vifNode definition = declare_Definition(existing);
    // An incomplete type of an enclosing construct does not match here: a type of the same name in
    // an inner construct is a new type, not its completion.
    if (existing != kVifNullNode && vif_KindOf(definition) == va_incomplete_type_decl &&
        vifGet_has_enclosing_scope(definition) == gAnalysis.currentConstruct) {
        type.completing = true;
        type.incomplete = definition;
        type.entry = existing;
        // Until a full type is bound, lastDeclaration is the incomplete node itself;
        // sem_EndTypeDeclaration compares the two to see whether a full type was made.
        gAnalysis.lastDeclaration = definition;
        typedecl_OpenIncompleteTypes()--;
    } else {
        bool ok = true;
        type.entry = declare_EnterName(type.name, written, type.position, ok);
    }
    gAnalysis.currentEntry = type.entry;
    declare_HideUntilEnd(type.entry);
}

// Handles a declaration that gives only the name. When completing is set, the name was already
// declared incomplete in this construct, so this is a repeat: it is reported and the first node
// remains the definition.
void sem_MakeIncompleteType() {
    TypeDeclarationState &type = gTypeDeclaration;
    if (type.completing) {
        declare_ReportRedeclaration(type.name.c_str(), type.incomplete, gAnalysis.currentPosition);
        // Takes back the decrement made by sem_EnterTypeName, since the type is still not
        // completed: the count goes 1, 0, 1.
        typedecl_OpenIncompleteTypes()++;
        return;
    }
    vifNode incomplete = vif_AllocPermanentNode(va_incomplete_type_decl);
    typedecl_OpenIncompleteTypes()++;
    // This link and the enclosing scope set below are what sem_EnterTypeName tests to recognise
    // the later full declaration.
    vifSet_has_def(type.entry, incomplete);
    vifSet_has_id(incomplete, type.entry);
    vifSet_has_srcpos(incomplete, type.position);
    vifSet_has_enclosing_scope(incomplete, gAnalysis.currentConstruct);
    vif_Append(gAnalysis.currentDeclarationList, va_ITEM, incomplete);
    gAnalysis.lastDeclaration = incomplete;
}

// Once a full type has replaced an incomplete one, redirects the access types declared in between.
// For "type T; type P is access T; type T is record ...", P's value type changes from the
// incomplete T to the record.
void sem_EndTypeDeclaration() {
    const TypeDeclarationState &type = gTypeDeclaration;
    vifNode full = gAnalysis.lastDeclaration;
    if (type.completing && full != type.incomplete) {
        bool after = false;
        vif_ForEachElement(gAnalysis.currentDeclarationList, [&](vifNode inDeclaration) {
            // Declarations ahead of the incomplete type cannot designate it, so they are skipped.
            after = after || inDeclaration == type.incomplete;
            if (!after || vif_KindOf(inDeclaration) != va_access_type_decl ||
                vifGet_has_value_type(inDeclaration) != type.incomplete)
                return;
            vifSet_has_value_type(inDeclaration, full);
            // The designated constraint holds its own references to the type, so type, subtype and
            // evaluation time must change together with the value type.
            vifNode designated = vifGet_has_value_constraint(inDeclaration);
            if (designated != kVifNullNode) {
                vifSet_is_type(designated, full);
                vifSet_is_subtype(designated, full);
                vifSet_has_evaluation_time(designated, vifGet_has_evaluation_time(full));
            }
        });
    }
    // Runs whether or not a type was completed, to undo the hiding begun in sem_EnterTypeName.
    sem_ResetHiddenEntries();
}

// Gives the type node its entry, scope and position. When a type is being completed, the entry's
// definition moves from the incomplete node to this one while the incomplete node stays in the
// declaration list; sem_CheckIncompleteTypes relies on that difference.
void typedecl_BindType(vifNode inType) {
    const TypeDeclarationState &type = gTypeDeclaration;
    vifSet_has_id(inType, type.entry);
    vifSet_has_def(type.entry, inType);
    vifSet_has_enclosing_scope(inType, gAnalysis.currentConstruct);
    vifSet_has_srcpos(inType, type.position);
    vif_Append(gAnalysis.currentDeclarationList, va_ITEM, inType);
    gAnalysis.lastDeclaration = inType;
}

void typedecl_WarnUnnecessaryIncomplete() {
    const TypeDeclarationState &type = gTypeDeclaration;
    if (type.completing)
        msg_Report(SEVERITY_WARNING, vifGet_has_srcpos(type.incomplete),
                   "The declaration of incomplete type %s was unnecessary...", type.name.c_str());
}

// Acts on the entry of the current type declaration, so it must be called before another type name
// is entered.
void typedecl_HideType() {
    declare_HideName(gTypeDeclaration.entry);
}

void sem_EnterSubtypeName() {
    declare_CheckAllSpecification(ALL_SPEC_SUBTYPE, "subtype");
    std::string name, written;
    typedecl_TakeName(name, written);
    gSubtypePosition = gAnalysis.currentPosition;
    bool ok = true;
    gSubtypeEntry = declare_EnterName(name, written, gSubtypePosition, ok);
    gAnalysis.currentEntry = gSubtypeEntry;
    // An entry that already has a definition may stand for an earlier declaration, so it is not
    // hidden here.
    if (ok && vifGet_has_def(gSubtypeEntry) == kVifNullNode)
        declare_HideUntilEnd(gSubtypeEntry);
}

void sem_EndSubtypeDeclaration() {
    AnalysisState &state = gAnalysis;
    const SubtypeIndicationState &indication = gSubtypeIndication;
    // Without a valid name analysis and a constraint no subtype node is made; the name is hidden
    // instead, and the entries hidden for this declaration are still reset.
    if (!state.nameAnalysisOk || indication.constraint == kVifNullNode) {
        declare_HideName(gSubtypeEntry);
        sem_ResetHiddenEntries();
        return;
    }
    bool resolved = indication.resolution != kVifNullNode;
    // A resolution function decides the node kind, and a tolerance is stored only when there is no
    // such function.
    vifNode subtype =
        vif_AllocPermanentNode(resolved ? va_resolvable_subtype_decl : va_general_subtype_decl);
    vifSet_has_enclosing_scope(subtype, state.currentConstruct);
    vifSet_has_evaluation_time(subtype, vifGet_has_evaluation_time(indication.constraint));
    vifSet_has_id(subtype, gSubtypeEntry);
    vifSet_has_constraint(subtype, indication.constraint);
    vifSet_has_srcpos(subtype, gSubtypePosition);
    if (resolved)
        vifSet_has_resolve_func(subtype, indication.resolution);
    else if (indication.tolerance != kVifNullNode)
        vifSet_has_tolerance(subtype, indication.tolerance);
    // Back link, so that the constraint leads to the subtype declaration that owns it.
    vifSet_in_enclosing_decl(indication.constraint, subtype);
    vifSet_has_def(gSubtypeEntry, subtype);
    state.lastDeclaration = subtype;
    if (declare_InStandard()) {
        std::string name = vif_Text(vifGet_has_simple_name(gSubtypeEntry));
        const char *standard = typedecl_StandardSubtype(name);
        if (standard == nullptr)
            declare_RefuseInStandard(gSubtypePosition);
        // Only a result that is neither null nor empty is registered as a standard type; NATURAL
        // takes this path and becomes naturalSubtype.
        if (standard != nullptr && *standard != '\0') {
            declare_RequireStandard(state.timeType, "TIME");
            state.naturalSubtype = subtype;
            declare_AppendStandardType(subtype);
        }
    }
    vif_Append(state.currentDeclarationList, va_ITEM, subtype);
    sem_ResetHiddenEntries();
}

void sem_BeginComponentDeclaration() {
    AnalysisState &state = gAnalysis;
    declare_CheckAllSpecification(ALL_SPEC_COMPONENT, "component");
    std::string name, written;
    typedecl_TakeName(name, written);
    bool ok = true;
    SymbolEntry entry = declare_EnterName(name, written, state.currentPosition, ok);
    vifNode component = vif_AllocPermanentNode(va_component_decl);
    // The list and construct used here are still the enclosing ones, so the component must be
    // attached before its own scope is pushed and it becomes the current construct.
    vif_Append(state.currentDeclarationList, va_ITEM, component);
    vifSet_has_enclosing_scope(component, state.currentConstruct);
    vifSet_has_id(component, entry);
    vifSet_has_def(entry, component);
    vifSet_has_srcpos(component, state.currentPosition);
    state.lastDeclaration = component;
    state.currentEntry = entry;
    symtab_PushScope(entry);
    state.currentRegionName = name;
    state.currentConstruct = component;
}

void sem_EndComponentDeclaration() {
    AnalysisState &state = gAnalysis;
    // Must come before the pop, while the current construct is still the component.
    sem_SetNodePositionHere(state.currentConstruct);
    symtab_PopScope();
    vifNode construct = state.currentConstruct;
    // After the pop the construct is the enclosing one, so its implicit declarations become
    // current again; a kind without that attribute gets an empty list.
    state.currentImplicitDeclarationList = vif_HasAttribute(construct, vifAttr_has_implicit_decl_s)
                                               ? vifGet_has_implicit_decl_s(construct)
                                               : kVifEmptyList;
}

// Must precede the first literal of each type: it restarts the position numbers at 0 and clears
// the error flag.
void sem_BeginEnumerationType(vifNode inType) {
    gEnumeration = EnumerationState();
    gEnumeration.type = inType;
}

// Declares one literal as an overloadable name, much like a function without parameters that
// returns the type. The plain entry carries the list of all meanings of the name, and an
// overloaded entry, told apart by profile, stands for this literal.
vifNode sem_DeclareEnumerationLiteral(bool inCharacter) {
    AnalysisState &state = gAnalysis;
    EnumerationState &enumeration = gEnumeration;
    std::string written = vif_Text(lex_CopyTokenText());
    // Character literals keep their spelling, so 'a' and 'A' stay distinct, while identifiers are
    // upper-cased.
    std::string name = inCharacter ? written : vif_Text(lex_CopyTokenUpper());
    uint32_t position = lex_TokenPosition();
    vifNode type = enumeration.type;
    vifList collected = kVifEmptyList;
    // The profile is a null element followed by the type's entry. Profiles are compared from the
    // second element on, so RED in two different types gives two profiles and both can coexist.
    vif_AppendVolatile(collected, va_symbol_entry_in_table, kVifNullNode);
    vif_AppendVolatile(collected, va_symbol_entry_in_table, vifGet_has_id(type));
    vifList profile = sem_BuildProfile(collected);
    vif_FreeVolatileList(collected);
    vifNode literal =
        vif_AllocPermanentNode(inCharacter ? va_char_literal_decl : va_enum_literal_decl);
    vifSet_has_enclosing_scope(literal, state.currentConstruct);
    vifSet_has_evaluation_time(literal, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(literal, vifGet_has_constraint(type));
    vifSet_has_srcpos(literal, position);
    // The count rises even if the literal turns out to clash below, so later literals keep their
    // positions.
    vifSet_has_value(literal, arith_IntegerValueNode(enumeration.count++));
    SymbolEntry plain = declare_Find(name.c_str());
    SymbolEntry overload = kVifNullNode;
    if (plain == kVifNullNode) {
        plain = symtab_Enter(state.currentRegion, name.c_str());
        vifSet_has_real_name(plain, vif_NewString(written.c_str()));
        overload = symtab_EnterOverloaded(state.currentRegion, name.c_str(), profile);
        typedecl_AddOverload(plain, literal);
    } else if (vifGet_has_def(plain) == kVifNullNode) {
        SymbolEntry same =
            symtab_FindOverloaded(vifGet_has_name_prefix(plain), name.c_str(), profile);
        vifNode existing = declare_Definition(same);
        if (same != kVifNullNode && existing != kVifNullNode) {
            enumeration.error = true;
            std::string typeName = vif_Text(vifGet_has_simple_name(vifGet_has_id(type)));
            // Equal kinds mean the literal is repeated within its type; otherwise the clash is
            // with a subprogram of the same profile, and both places are reported as one group.
            if (vif_KindOf(existing) == vif_KindOf(literal)) {
                msg_Report(SEVERITY_ERROR, position,
                           "Enumeration literal %s already declared in type %s", name.c_str(),
                           typeName.c_str());
            } else {
                msg_BeginGroup();
                msg_Report(SEVERITY_ERROR, position,
                           "Homograph declaration of enumeration literal %s in type %s",
                           name.c_str(), typeName.c_str());
                msg_SemanticError(existing,
                                  "Homograph declaration of subprogram %s in declarative region "
                                  "of %s",
                                  name.c_str(), sem_RegionText(state.currentRegion).c_str());
                msg_EndGroup();
            }
        } else {
            overload = symtab_EnterOverloaded(vifGet_has_name_prefix(plain), name.c_str(), profile);
            typedecl_AddOverload(plain, literal);
        }
    } else {
        // The name has a definition of its own and so cannot be overloaded.
        enumeration.error = true;
        declare_ReportRedeclaration(name.c_str(), vifGet_has_def(plain), position);
    }
    // Overload is null only after a clash; the literal then refers to the plain entry, whose
    // definitions are left unchanged.
    if (overload != kVifNullNode) {
        vifSet_has_def(overload, literal);
        vifSet_has_real_name(overload, vif_NewString(written.c_str()));
        vifSet_has_id(literal, overload);
    } else {
        vifSet_has_id(literal, plain);
    }
    vifList literals = vifGet_has_enumeral_s(type);
    vif_Append(literals, va_ENUMERATION_LITERAL, literal);
    vifSet_has_enumeral_s(type, literals);
    vifNode range = vifGet_has_constraint(type);
    // Only the first literal sets the left bound. With a single literal, both bounds end up naming
    // it.
    if (enumeration.last == kVifNullNode)
        vifSet_has_left_bound(range, sem_NewUsedObject(literal, position));
    if (inCharacter) {
        vifSet_is_char_type(type, vifEnum::True);
        // Character literals are now looked up in the unit's own regions too.
        state.noCharacterLiteralDeclared = false;
    }
    enumeration.last = literal;
    return literal;
}

void sem_EndEnumerationLiterals() {
    const EnumerationState &enumeration = gEnumeration;
    // The range is closed here because the last literal is known only once the list ends; if none
    // was declared, the right bound is left unset.
    vifNode range = vifGet_has_constraint(enumeration.type);
    if (enumeration.last != kVifNullNode)
        vifSet_has_right_bound(
            range, sem_NewUsedObject(enumeration.last, vifGet_has_srcpos(enumeration.last)));
    if (enumeration.error)
        typedecl_HideType();
}

// Reports each incomplete type in the current declaration list whose entry still points to the
// incomplete node. It must run while the list and region of that declarative part are current.
void sem_CheckIncompleteTypes() {
    vif_ForEachElement(gAnalysis.currentDeclarationList, [](vifNode inDeclaration) {
        if (vif_KindOf(inDeclaration) != va_incomplete_type_decl)
            return;
        SymbolEntry entry = vifGet_has_id(inDeclaration);
        // A different definition means that a full type has since been bound to the name.
        if (vifGet_has_def(entry) != inDeclaration)
            return;
        msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(inDeclaration),
                   "Missing full declaration of incomplete type %s in declarative part of %s",
                   vif_Text(vifGet_has_simple_name(entry)),
                   sem_RegionText(gAnalysis.currentRegion).c_str());
    });
}
