// Alias declarations. An object alias whose checks fail hides its designator and stays out of
// the declarative part; a non-object alias is always appended.
#include "vhdl_analyser/semantics_sm/aliadcl.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// Reads an alias declaration, finds out what the aliased name denotes and enters the designator in
// the symbol table. sem_ParseAliasDecl fills gAlias through aliadcl_BeginAlias, reads the optional
// subtype indication into gSubtypeIndication and then the name; aliadcl_AnalyzeAlias sends the
// result down the object or the non-object path. Both paths read these two shared states, so the
// steps must run in that order. An alias of a type also brings implicit aliases of its literals or
// units and of the implicit subprograms that work on it, entered by the functions starting with
// alias_.
struct AliasState {
    // The form used for lookup: upper case, except that a character literal keeps its spelling.
    std::string name;
    // The spelling in the source, kept for the real name of the entry.
    std::string written;
    uint32_t position = 0;
    bool character = false;
    bool operatorSymbol = false;
    // Stays -1 unless the designator is an operator symbol; aliadcl_CheckOperatorArity chooses the
    // allowed parameter counts by it.
    int operatorCode = -1;
    vifNode node = kVifNullNode;
    bool subtypeGiven = false;
    // The error count just before `is` is required. A different count later makes an object alias
    // fail, while errors in the subtype indication, read earlier, are already included.
    int32_t errorsBefore = 0;
};

// One record serves all the steps and is overwritten by aliadcl_BeginAlias, so an alias must be
// finished before the next one begins.
AliasState gAlias;

const char *const kLabelAlias =
    "An alias cannot be declared for labels, loop parameters or generate parameters";
const char *const kObjectExpected =
    "Aliased name must denote an object (constant, variable, or signal)";
const char *const kOperatorAlias =
    "Use of operator literal is allowed only to alias function or operator";
const char *const kCharacterAlias =
    "Use of character literal is allowed only to alias enumeration value";

void aliadcl_Error(uint32_t inPosition, const char *inText) {
    msg_Report(SEVERITY_ERROR, inPosition, "%s", inText);
}

// The aliased node, or null; outObject tells an object alias.
vifNode aliadcl_CheckAliasedName(vifList inCandidates, vifNode inNode, int inClass,
                                 bool &outObject) {
    const AnalysisState &state = gAnalysis;
    uint32_t position = state.expressionPosition;
    outObject = false;
    switch (inClass) {
    // These classes end the alias without a message from here; the null result makes
    // aliadcl_AnalyzeAlias return at once.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return kVifNullNode;
    case NAME_DECLARATION: {
        vifNode declaration = vif_FirstElement(inCandidates);
        // An object is accepted in both language versions; a declaration that is not an object
        // needs the 93 rules.
        if (sem_DenotedObjectOfName(declaration) != kVifNullNode) {
            outObject = true;
            return declaration;
        }
        if (!state.languageIs93) {
            aliadcl_Error(position, kObjectExpected);
            return kVifNullNode;
        }
        int kind = vif_KindOf(declaration);
        // The report does not end the analysis: the declaration is still returned and goes down
        // the non-object path.
        if (kind == va_label_decl || kind == va_for_generation)
            aliadcl_Error(position, kLabelAlias);
        return declaration;
    }
    case NAME_OVERLOADED:
    case NAME_SIGNATURE: {
        if (!state.languageIs93) {
            aliadcl_Error(position, kObjectExpected);
            return kVifNullNode;
        }
        vifNode first = vif_FirstElement(inCandidates);
        // Words 1 and 2 of a list are its first and last cells. Equal and non-zero means exactly
        // one candidate; an empty or longer list leaves no clear choice and is reported with its
        // candidates.
        bool single = vif_Word(inCandidates, 1) != 0 &&
                      vif_Word(inCandidates, 1) == vif_Word(inCandidates, 2);
        if (single)
            return first;
        messages_ListCandidates(CANDIDATES_EXPRESSION, inCandidates, position);
        return kVifNullNode;
    }
    case NAME_EXPRESSION:
        if (sem_DenotedObjectOfName(inNode) != kVifNullNode) {
            outObject = true;
            // A generate parameter is used like an object but is declared by the generate
            // statement itself, so it is recognised by the kind of its definition. It is still
            // returned as an object.
            if (state.languageIs93 && vif_KindOf(inNode) == va_general_used_object &&
                vif_KindOf(vifGet_has_obj_def(inNode)) == va_for_generation)
                aliadcl_Error(position, kLabelAlias);
            return inNode;
        }
        if (!state.languageIs93) {
            aliadcl_Error(position, kObjectExpected);
            return kVifNullNode;
        }
        return inNode;
    case NAME_RANGE:
        msg_Report(SEVERITY_ERROR, position, "Expression error: %s is not an expression",
                   "a constraint");
        return kVifNullNode;
    case NAME_LABEL:
        msg_Report(SEVERITY_ERROR, position, "Expression error: %s is not an expression",
                   "a label");
        return kVifNullNode;
    default:
        sem_RuleNotImplemented("semantics_sm/aliadcl", 209);
        return kVifNullNode;
    }
}

bool aliadcl_CheckOperatorArity(vifNode inFunction) {
    const AliasState &alias = gAlias;
    int count = 0;
    vif_ForEachElement(vifGet_has_param_s(inFunction), [&](vifNode) {
        // Counting stops at 3, since the rules below tell apart only one, two and some other
        // number of parameters.
        if (count < 3)
            count++;
    });
    const char *text = alias.name.c_str();
    int code = alias.operatorCode;
    if (code == vifEnum::Built_In_Abs || code == vifEnum::Built_In_Not) {
        if (count == 1)
            return true;
        msg_Report(SEVERITY_ERROR, alias.position,
                   "Overloaded operator %s must have exactly 1 parameter", text);
        return false;
    }
    // Plus and minus exist as sign and as binary operator, so both 1 and 2 pass and 3 is refused.
    // An operator that is in neither group above, such as \"and\", needs exactly 2.
    if (code == vifEnum::Minus || code == vifEnum::Plus) {
        if (count == 1 || count == 2)
            return true;
        msg_Report(SEVERITY_ERROR, alias.position,
                   "Overloaded operator %s may have only 1 or 2 parameters", text);
        return false;
    }
    if (count == 2)
        return true;
    msg_Report(SEVERITY_ERROR, alias.position,
               "Overloaded operator %s must have exactly 2 parameters", text);
    return false;
}

// Declares the designator for the alias; false after the redeclaration report.
bool aliadcl_Declare() {
    AliasState &alias = gAlias;
    bool ok = true;
    // When the name cannot be entered, the alias node gets no entry, so the caller must stop
    // before using has_id.
    SymbolEntry entry = declare_EnterName(alias.name, alias.written, alias.position, ok);
    if (!ok)
        return false;
    // Entry and node point at each other: lookup goes from name to alias, and the later checks
    // reach the entry through the node to hide it.
    vifSet_has_def(entry, alias.node);
    vifSet_has_id(alias.node, entry);
    return true;
}

void aliadcl_Append() {
    vif_Append(gAnalysis.currentDeclarationList, va_ITEM, gAlias.node);
}

vifNode aliadcl_Range(vifNode inConstraint) {
    // The effective constraint is taken first, so that a subtype is followed to its range before
    // the range is normalised.
    return sem_NormalizeRange(sem_EffectiveConstraint(inConstraint));
}

bool aliadcl_IsScalar(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_enum_type_decl || kind == va_integer_type_decl ||
           kind == va_floating_type_decl || kind == va_physical_type_decl;
}

// The static subtypes of an alias and of its object: same bounds and direction for scalars,
// same length for arrays.
void aliadcl_CompareSubtypes(vifNode inAlias, vifNode inObject, vifNode inType) {
    uint32_t position = gAnalysis.currentPosition;
    if (aliadcl_IsScalar(inType)) {
        // The scalar comparison is made under the 93 rules only; the array lengths below are
        // compared in both versions.
        if (!gAnalysis.languageIs93)
            return;
        vifNode alias = aliadcl_Range(inAlias);
        vifNode object = aliadcl_Range(inObject);
        if (alias == kVifNullNode || object == kVifNullNode)
            return;
        bool same = vifGet_has_direction(alias) == vifGet_has_direction(object);
        if (!same)
            aliadcl_Error(position,
                          "Scalar ranges of alias and aliased object must have the same direction");
        // With opposite directions the object's bounds are swapped before the comparison. For an
        // alias `0 to 7` of an object `7 downto 0`, 0 meets 0 and 7 meets 7, so only the direction
        // is reported and not the bounds as well.
        vifNode objectLeft = same ? vifGet_has_left_bound(object) : vifGet_has_right_bound(object);
        vifNode objectRight = same ? vifGet_has_right_bound(object) : vifGet_has_left_bound(object);
        if (sem_SameStaticValue(vifGet_has_left_bound(alias), objectLeft) == 0 ||
            sem_SameStaticValue(vifGet_has_right_bound(alias), objectRight) == 0)
            aliadcl_Error(position,
                          "Scalar ranges of alias and aliased object must have the same bounds");
        return;
    }
    vifNode alias = sem_EffectiveConstraint(inAlias);
    vifNode object = sem_EffectiveConstraint(inObject);
    // Without an index constraint on both sides there are no lengths to compare.
    if (vif_KindOf(alias) != va_index_constraint || vif_KindOf(object) != va_index_constraint)
        return;
    vifNode aliasRange = vif_FirstElement(vifGet_has_index_range_s(alias));
    vifNode objectRange = vif_FirstElement(vifGet_has_index_range_s(object));
    if (aliasRange == kVifNullNode || objectRange == kVifNullNode)
        return;
    // Only the length of the first index counts, not its bounds or direction: `7 downto 0` against
    // `1 to 8` is 8 elements on both sides and passes.
    vifNode a = sem_NormalizeRange(vifGet_has_constraint(aliasRange));
    vifNode b = sem_NormalizeRange(vifGet_has_constraint(objectRange));
    if (a != kVifNullNode && b != kVifNullNode && sem_SameRangeLength(a, b) == 0)
        aliadcl_Error(position, "Lengths of the alias and aliased object arrays do not match");
}

void aliadcl_AnalyzeObjectAlias(vifNode inObject, int inClass) {
    AliasState &alias = gAlias;
    const SubtypeIndicationState &indication = gSubtypeIndication;
    // The name is entered before the other checks, because each failure below hides the entry. If
    // entering fails there is nothing to hide, so the function just returns.
    if (inClass != NAME_OVERLOADED && inClass != NAME_SIGNATURE && !aliadcl_Declare())
        return;
    if (alias.character)
        aliadcl_Error(alias.position, kCharacterAlias);
    if (alias.operatorSymbol)
        aliadcl_Error(alias.position, kOperatorAlias);
    // Evaluated after the two designator checks, so that errors counted there, or while the
    // aliased name was read and checked, also make the alias fail.
    bool ok = gMessages.mErrorCount == alias.errorsBefore && gAnalysis.nameAnalysisOk;
    vifNode objectConstraint = vifGet_has_constraint(inObject);
    vifNode constraint = objectConstraint;
    vifNode resolution = kVifNullNode;
    // Without a subtype indication, or after an error, the object's own constraint stays in use
    // and the resolution is null.
    if (ok && alias.subtypeGiven) {
        constraint = indication.constraint;
        resolution = indication.resolution;
        int kind = vif_KindOf(indication.baseType);
        if ((kind == va_unconstrained_array_type_decl || kind == va_constrained_array_type_decl) &&
            vifGet_has_dimension(indication.baseType) != 1)
            msg_Report(SEVERITY_ERROR, indication.typeMarkPosition,
                       "Illegal type %s: alias type must not be a multi-dimensional array type",
                       msg_ExpandedName(indication.typeMark).c_str());
    }
    SymbolEntry entry = vifGet_has_id(alias.node);
    // Tested before ok, so a name that is not static is reported even when an earlier error has
    // already spoilt the alias.
    if (sem_IsOverloaded(inObject) || !isstatic_IsStaticPrefix(inObject)) {
        aliadcl_Error(gAnalysis.currentPosition, "Aliased name must be a static name");
        declare_HideName(entry);
        return;
    }
    if (!ok) {
        declare_HideName(entry);
        return;
    }
    vifNode type = sem_TypeOfNode(constraint);
    // The match is against the type behind the chosen constraint. The message names the written
    // type mark if there is one, because that is what the reader sees in the source.
    if (!sem_TypesMatch(inObject, type)) {
        msg_Report(SEVERITY_ERROR, msg_NodePosition(inObject),
                   "Type check error: %s is not of type %s", "expression",
                   msg_ExpandedName(alias.subtypeGiven ? indication.typeMark : type).c_str());
        declare_HideName(entry);
        return;
    }
    // Bounds and lengths can be compared only when both constraints are locally static. The
    // reports made there do not stop the alias from being declared.
    if (vifGet_has_evaluation_time(constraint) == vifEnum::Locally_Static_Evaluation &&
        vifGet_has_evaluation_time(objectConstraint) == vifEnum::Locally_Static_Evaluation)
        aliadcl_CompareSubtypes(constraint, objectConstraint, type);
    // An alias written with an unconstrained array type takes its bounds from the object: for an
    // object with range `7 downto 0` it gets the same range, as a copied tree so that the two
    // nodes do not share one.
    if (vif_KindOf(type) == va_unconstrained_array_type_decl &&
        vif_KindOf(sem_EffectiveConstraint(constraint)) == va_non_constraint) {
        vifNode copy = kVifNullNode;
        vif_CopyTree(objectConstraint, copy);
        constraint = copy;
    }
    vifNode node = alias.node;
    vifSet_has_aliased_object(node, inObject);
    // The alias is as static as its object. The value is stored only for a locally static object,
    // where it can be computed during analysis.
    int level = vifGet_has_evaluation_time(inObject);
    vifSet_has_evaluation_time(node, level);
    if (level == vifEnum::Locally_Static_Evaluation)
        vifSet_has_value(node, sem_StaticValueOf(inObject));
    vifSet_has_constraint(node, constraint);
    vifSet_has_resolution(node, resolution);
    // Reached only when no check above has returned, so an alias whose name was hidden does not
    // enter the declarative part.
    aliadcl_Append();
}

// The profile of an overloadable entity, its first element an entry naming the alias.
vifList aliadcl_AliasProfile(vifNode inEntity) {
    vifList profile = vifGet_has_profile_s(vifGet_has_id(inEntity));
    // A new list is built so that the entity's own profile stays as it is. Only the first element
    // is replaced; the others are shared, and an empty profile stays empty.
    vifList copy = vif_NewList(va_symbol_entry_in_table);
    SymbolEntry head = vif_AllocPermanentNode(va_symbol_entry_in_table);
    vifSet_has_def(head, gAlias.node);
    bool first = true;
    vif_ForEachElement(profile, [&](vifNode inItem) {
        vif_Append(copy, va_symbol_entry_in_table, first ? head : inItem);
        first = false;
    });
    return copy;
}

// Tells which declarations an explicit alias may replace instead of being reported as a homograph
// of them.
bool aliadcl_IsImplicit(vifNode inDeclaration) {
    int kind = vif_KindOf(inDeclaration);
    return kind == va_implicit_func_decl || kind == va_implicit_operator_decl ||
           kind == va_implicit_proc_decl || kind == va_implicit_alias_decl;
}

// An alias of a subprogram or literal: entered under the entity's profile beside the
// designator's other meanings.
void aliadcl_DeclareOverloadable(vifNode inEntity) {
    AliasState &alias = gAlias;
    const AnalysisState &state = gAnalysis;
    SymbolEntry found = declare_Find(alias.name.c_str());
    vifList profile = aliadcl_AliasProfile(inEntity);
    // A non-null has_def marks a name with one single meaning, which cannot be overloaded; a name
    // with several meanings keeps them in has_def_s and passes on.
    if (found != kVifNullNode && vifGet_has_def(found) != kVifNullNode) {
        declare_ReportRedeclaration(alias.name.c_str(), vifGet_has_def(found), alias.position);
        return;
    }
    SymbolEntry region =
        found != kVifNullNode ? vifGet_has_name_prefix(found) : state.currentRegion;
    if (found != kVifNullNode) {
        SymbolEntry homograph = symtab_FindOverloaded(region, alias.name.c_str(), profile);
        vifNode existing = declare_Definition(homograph);
        // Same name and same profile: an explicit declaration is a conflict, while an implicit one
        // gives way below.
        if (homograph != kVifNullNode && !aliadcl_IsImplicit(existing)) {
            // Both messages go into one group, the first at the alias and the second at the
            // declaration it collides with.
            msg_BeginGroup();
            std::string regionText = sem_RegionText(state.currentRegion);
            if (vif_IsMember(va_ENUMERATION_LITERAL, vif_KindOf(inEntity)))
                msg_Report(SEVERITY_ERROR, alias.position,
                           "Homograph declaration of enumeration literal %s in type %s",
                           alias.name.c_str(), msg_ExpandedName(sem_TypeOfNode(inEntity)).c_str());
            else
                msg_Report(SEVERITY_ERROR, alias.position,
                           "Homograph declaration of subprogram %s in declarative region of %s",
                           alias.name.c_str(), regionText.c_str());
            msg_SemanticError(existing,
                              "Homograph declaration of subprogram %s in declarative region of %s",
                              alias.name.c_str(), regionText.c_str());
            msg_EndGroup();
            return;
        }
        if (homograph != kVifNullNode) {
            // The alias takes the implicit declaration's place.
            vifList definitions = vifGet_has_def_s(found);
            // The walk goes through the raw cells, word 1 being the next cell and word 3 the
            // element, so the old definition is replaced in place and the order of the meanings is
            // kept.
            for (vifRef cell = definitions != kVifEmptyList ? vif_Word(definitions, 1) : 0;
                 cell != 0; cell = vif_Word(cell, 1))
                if (vif_Word(cell, 3) == existing)
                    vif_Word(cell, 3) = inEntity;
            vifSet_has_def(homograph, inEntity);
            // The existing overload entry now leads to the aliased entity. The alias itself gets a
            // copy with its own profile, so the fields of the shared entry are not overwritten.
            SymbolEntry own = declare_CopyEntry(homograph);
            vifSet_has_profile_s(own, profile);
            vifSet_has_def(own, alias.node);
            vifSet_has_id(alias.node, own);
            return;
        }
    } else {
        found = symtab_Enter(region, alias.name.c_str());
        vifSet_has_real_name(found, vif_NewString(alias.written.c_str()));
    }
    vifList definitions = vifGet_has_def_s(found);
    vif_Append(definitions, va_ITEM, inEntity);
    vifSet_has_def_s(found, definitions);
    SymbolEntry overload = symtab_EnterOverloaded(region, alias.name.c_str(), profile);
    vifSet_has_real_name(overload, vif_NewString(alias.written.c_str()));
    // Lookup through the new entry gives the aliased entity, not the alias node; the alias can be
    // recognised from the first element of the profile.
    vifSet_has_def(overload, inEntity);
    vifSet_has_id(alias.node, overload);
}

void aliadcl_AnalyzeNonObjectAlias(vifNode inEntity, int inClass) {
    AliasState &alias = gAlias;
    const SubtypeIndicationState &indication = gSubtypeIndication;
    // Reported, but the alias is still declared: the subtype is simply not used on this path.
    if (alias.subtypeGiven)
        aliadcl_Error(indication.typeMarkPosition,
                      "A subtype indication may not appear in a non-object alias");
    int kind = vif_KindOf(inEntity);
    // The tests form one chain. An operator symbol needs a function with a fitting parameter
    // count, a character literal needs an enumeration literal, and the incomplete type is tested
    // for the remaining designators.
    if (alias.operatorSymbol) {
        if (!vif_IsMember(va_FUNC_DEF, kind)) {
            aliadcl_Error(alias.position, kOperatorAlias);
            return;
        }
        if (!aliadcl_CheckOperatorArity(inEntity))
            return;
    } else if (alias.character && !vif_IsMember(va_ENUMERATION_LITERAL, kind)) {
        aliadcl_Error(alias.position, kCharacterAlias);
        return;
    } else if (kind == va_incomplete_type_decl) {
        msg_Report(SEVERITY_ERROR, alias.position,
                   "Illegal use of incomplete type %s: only permitted use is as designated type "
                   "of an access type definition",
                   msg_ExpandedName(inEntity).c_str());
        return;
    }
    // Subprograms and literals may share a name, so they go to the overloading path; the other
    // entities need the designator for themselves.
    if (inClass == NAME_OVERLOADED || inClass == NAME_SIGNATURE) {
        aliadcl_DeclareOverloadable(inEntity);
        return;
    }
    bool ok = true;
    SymbolEntry entry = declare_EnterName(alias.name, alias.written, alias.position, ok);
    if (!ok)
        return;
    // Unlike an object alias, the entry leads straight to the aliased entity, so a use of the name
    // finds the type or unit itself.
    vifSet_has_def(entry, inEntity);
    vifSet_has_id(alias.node, entry);
    vifSet_has_aliased_object(alias.node, inEntity);
    if (vif_IsMember(va_TYPE_DECL, kind))
        alias_DeclareImplicitAliases(inEntity);
}

// The profile of an overloadable item: that of its entry.
vifList alias_Profile(vifNode inItem) {
    // An item without an entry counts as having an empty profile, which spares the callers a null
    // test.
    SymbolEntry entry = vifGet_has_id(inItem);
    return entry != kVifNullNode ? vifGet_has_profile_s(entry) : kVifEmptyList;
}

void alias_NewImplicitAlias(SymbolEntry inEntry, vifNode inItem, bool inNew) {
    AnalysisState &state = gAnalysis;
    vifNode alias = vif_AllocPermanentNode(va_implicit_alias_decl);
    vifSet_has_enclosing_scope(alias, state.currentConstruct);
    vifSet_has_id(alias, inEntry);
    vifSet_has_aliased_object(alias, inItem);
    // Not all kinds of item have these attributes, so each is tested for before it is read and
    // copied to the alias.
    if (vif_HasAttribute(inItem, vifAttr_has_evaluation_time))
        vifSet_has_evaluation_time(alias, vifGet_has_evaluation_time(inItem));
    if (vif_HasAttribute(inItem, vifAttr_has_constraint))
        vifSet_has_constraint(alias, vifGet_has_constraint(inItem));
    // The node is appended before the function can return, because callers fetch it afterwards as
    // the last element of the implicit declaration list.
    implicit_AppendDeclaration(alias);
    // For a fresh entry the definition is set and no clash is possible. Otherwise the existing
    // definition stays, and the rest only decides whether a clash with an earlier implicit alias
    // is reported.
    if (inNew) {
        vifSet_has_def(inEntry, inItem);
        return;
    }
    vifNode existing = vifGet_has_def(inEntry);
    bool implicitAlias = false;
    // An entry without a single definition is looked up again as an overloaded name with the
    // item's profile; the definition of that profile's first element shows whether an implicit
    // alias put it there.
    if (existing == kVifNullNode) {
        SymbolEntry same =
            symtab_FindOverloaded(vifGet_has_name_prefix(inEntry),
                                  vif_Text(vifGet_has_simple_name(inEntry)), alias_Profile(inItem));
        vifList profile = same != kVifNullNode ? vifGet_has_profile_s(same) : kVifEmptyList;
        SymbolEntry head = vif_FirstElement(profile);
        implicitAlias =
            head != kVifNullNode && vif_KindOf(vifGet_has_def(head)) == va_implicit_alias_decl;
    } else if (vif_KindOf(existing) == va_phy_unit_decl) {
        implicitAlias =
            vif_KindOf(vif_FirstElement(vifGet_has_def_s(inEntry))) == va_implicit_alias_decl;
    }
    if (implicitAlias)
        msg_Report(SEVERITY_ERROR, gAlias.position,
                   "Implicit alias %s is homograph with former implicit alias declaration",
                   vif_Text(vifGet_has_simple_name(inEntry)));
}

void alias_AliasOverloadable(vifNode inItem) {
    const AnalysisState &state = gAnalysis;
    SymbolEntry itemEntry = vifGet_has_id(inItem);
    if (itemEntry == kVifNullNode)
        return;
    const char *name = vif_Text(vifGet_has_simple_name(itemEntry));
    vifList profile = alias_Profile(inItem);
    SymbolEntry found = declare_Find(name);
    // A name with one single meaning cannot take an overload, so the existing entry stays and only
    // the alias node is recorded.
    if (found != kVifNullNode && vifGet_has_def(found) != kVifNullNode) {
        alias_NewImplicitAlias(found, inItem, false);
        return;
    }
    SymbolEntry region =
        found != kVifNullNode ? vifGet_has_name_prefix(found) : state.currentRegion;
    if (found != kVifNullNode) {
        SymbolEntry same = symtab_FindOverloaded(region, name, profile);
        // The same name with the same profile is already known: no second overload is entered.
        if (same != kVifNullNode) {
            alias_NewImplicitAlias(same, inItem, false);
            return;
        }
    } else {
        found = symtab_Enter(region, name);
        // The real name is taken from the aliased item, so the spelling of its own declaration is
        // kept.
        vifSet_has_real_name(found, vifGet_has_real_name(itemEntry));
    }
    vifList definitions = vifGet_has_def_s(found);
    vif_Append(definitions, va_ITEM, inItem);
    vifSet_has_def_s(found, definitions);
    // The alias's own profile names it first, for the homograph checks of later aliases.
    vifList own = vif_NewList(va_symbol_entry_in_table);
    bool first = true;
    SymbolEntry overload = kVifNullNode;
    vif_ForEachElement(profile, [&](vifNode inElement) {
        // The first element is a blank entry for now: the alias it has to name is not created
        // until alias_NewImplicitAlias runs.
        vif_Append(own, va_symbol_entry_in_table,
                   first ? vif_AllocPermanentNode(va_symbol_entry_in_table) : inElement);
        first = false;
    });
    overload = symtab_EnterOverloaded(region, name, own);
    vifSet_has_real_name(overload, vifGet_has_real_name(itemEntry));
    alias_NewImplicitAlias(overload, inItem, true);
    vifNode head = vif_FirstElement(own);
    if (head != kVifNullNode)
        vifSet_has_def(head, vif_LastElement(gAnalysis.currentImplicitDeclarationList));
}

void alias_AliasUnit(vifNode inUnit) {
    SymbolEntry unitEntry = vifGet_has_id(inUnit);
    const char *name = vif_Text(vifGet_has_simple_name(unitEntry));
    SymbolEntry found = declare_Find(name);
    // Units are not overloaded, so a name that is already taken is not entered again.
    if (found != kVifNullNode) {
        alias_NewImplicitAlias(found, inUnit, false);
        return;
    }
    found = symtab_Enter(gAnalysis.currentRegion, name);
    vifSet_has_real_name(found, vifGet_has_real_name(unitEntry));
    alias_NewImplicitAlias(found, inUnit, true);
    vifList definitions = vif_NewList(va_ITEM);
    // The entry leads to the unit through has_def, while has_def_s holds the alias node, which
    // alias_NewImplicitAlias reads to recognise a repeated unit alias.
    vif_Append(definitions, va_ITEM, vif_LastElement(gAnalysis.currentImplicitDeclarationList));
    vifSet_has_def_s(found, definitions);
}

// The type a declaration's constraint belongs to: the result type for a function, the declared
// type for a parameter. Null without a constraint, which then matches no type in the comparisons
// of alias_DeclareImplicitAliases.
vifNode alias_BaseOf(vifNode inDeclaration) {
    vifNode constraint = vif_HasAttribute(inDeclaration, vifAttr_has_constraint)
                             ? vifGet_has_constraint(inDeclaration)
                             : kVifNullNode;
    return constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
}

} // namespace

void sem_ParseAliasDecl() {
    AliasState &alias = gAlias;
    // Must run while the designator is still the current token, because its text, position and
    // token kind are read from the scanner.
    aliadcl_BeginAlias();
    if (alias.character || alias.operatorSymbol)
        sem_Require93();
    lex_NextToken();
    alias.subtypeGiven = false;
    sem_ResetNameCheck();
    // Cleared because the subtype state is shared: without this, an alias with no subtype
    // indication would still see the one read before it.
    gSubtypeIndication.constraint = gSubtypeIndication.typeMark = kVifNullNode;
    if (lex_TokenCode == TOKEN_COLON) {
        lex_NextToken();
        if (!sem_TokenIn(kSemTypeMarkStarts))
            sem_SyntaxError(kSemTypeMarkStarts);
        sem_ParseSubtypeIndication();
        alias.subtypeGiven = true;
    }
    // Taken after the subtype indication, so that only errors from `is` onwards count against the
    // alias.
    alias.errorsBefore = gMessages.mErrorCount;
    sem_Require(TOKEN_IS);
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseName(candidates, node, modeClass);
    aliadcl_AnalyzeAlias(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
}

void aliadcl_BeginAlias() {
    AnalysisState &state = gAnalysis;
    AliasState &alias = gAlias;
    alias = AliasState();
    alias.written = vif_Text(lex_CopyTokenText());
    // Character literals are not folded to upper case, because 'a' and 'A' are different literals;
    // identifiers and operator symbols are.
    alias.name = lex_TokenCode == TOKEN_CHARACTER ? alias.written : vif_Text(lex_CopyTokenUpper());
    alias.position = lex_TokenPosition();
    alias.character = lex_TokenCode == TOKEN_CHARACTER;
    if (lex_TokenCode == TOKEN_STRING) {
        alias.operatorSymbol = true;
        int report = 1;
        sem_CheckOperatorSymbol(alias.name, report);
        // Copied at once from the shared variable, since the aliased name is analysed before the
        // code is needed.
        alias.operatorCode = sem_CurrentOperator;
    }
    state.currentPosition = alias.position;
    alias.node = vif_AllocPermanentNode(va_alias_decl);
    vifSet_has_enclosing_scope(alias.node, state.currentConstruct);
    vifSet_has_srcpos(alias.node, alias.position);
    state.lastDeclaration = alias.node;
}

void aliadcl_AnalyzeAlias(vifList inCandidates, vifNode inNode, int inClass) {
    bool object = false;
    vifNode aliased = aliadcl_CheckAliasedName(inCandidates, inNode, inClass, object);
    if (aliased == kVifNullNode)
        return;
    if (object) {
        // The object path appends the alias itself, and only on success, so it must not reach the
        // append at the end.
        aliadcl_AnalyzeObjectAlias(aliased, inClass);
        return;
    }
    if (!vif_HasAttribute(aliased, vifAttr_has_id)) {
        aliadcl_Error(msg_NodePosition(aliased),
                      "Aliased expression must be either an object or a named entity");
    } else {
        aliadcl_AnalyzeNonObjectAlias(aliased, inClass);
    }
    // The tolerance is not among the fields cleared in sem_ParseAliasDecl, so subtypeGiven has to
    // confirm that it comes from this alias.
    if (gSubtypeIndication.tolerance != kVifNullNode && gAlias.subtypeGiven)
        vifSet_has_tolerance(gAlias.node, gSubtypeIndication.tolerance);
    aliadcl_Append();
}

void alias_DeclareImplicitAliases(vifNode inType) {
    AnalysisState &state = gAnalysis;
    switch (vif_KindOf(inType)) {
    case va_enum_type_decl:
        vif_ForEachElement(vifGet_has_enumeral_s(inType), [&](vifNode inLiteral) {
            alias_AliasOverloadable(inLiteral);
            // Notes that the program now has a character literal declared by way of an alias.
            if (vif_KindOf(inLiteral) == va_char_literal_decl)
                state.noCharacterLiteralDeclared = false;
        });
        break;
    case va_physical_type_decl:
        // The base unit is entered before the secondary units, so it comes first among the
        // implicit declarations.
        alias_AliasUnit(vifGet_has_base(inType));
        vif_ForEachElement(vifGet_has_secondary_s(inType),
                           [&](vifNode inUnit) { alias_AliasUnit(inUnit); });
        break;
    default:
        break;
    }
    vifNode scope = vifGet_has_enclosing_scope(inType);
    // A scope kind that cannot hold implicit declarations has no operations to alias.
    if (!vif_HasAttribute(scope, vifAttr_has_implicit_decl_s))
        return;
    bool started = false;
    bool done = false;
    vif_ForEachElement(vifGet_has_implicit_decl_s(scope), [&](vifNode inOperation) {
        if (done)
            return;
        bool function = vif_IsMember(va_FUNC_DEF, vif_KindOf(inOperation));
        bool procedure = vif_IsMember(va_PROC_DEF, vif_KindOf(inOperation));
        if (!function && !procedure) {
            // The type's operations are expected to lie together. Other entries are skipped until
            // the first match; after it, the next entry that is no subprogram ends the search, and
            // done turns the remaining calls into no-ops.
            done = started;
            return;
        }
        std::vector<vifNode> parameters;
        vif_ForEachElement(vifGet_has_param_s(inOperation),
                           [&](vifNode inParameter) { parameters.push_back(inParameter); });
        // The result or one of the first two parameters must have the type. Equality on type T
        // returns a boolean, so it qualifies by its first parameter and not by its result.
        bool qualifies = (function && alias_BaseOf(inOperation) == inType) ||
                         (!parameters.empty() && alias_BaseOf(parameters[0]) == inType) ||
                         (parameters.size() > 1 && alias_BaseOf(parameters[1]) == inType);
        if (!qualifies)
            return;
        started = true;
        alias_AliasOverloadable(inOperation);
        if (function)
            state.noOperatorFunctionDeclared = false;
    });
}
