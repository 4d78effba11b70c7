// Selected names: a unit of a library, an expanded name inside a library unit, package,
// labelled construct or subprogram, an element of a record (also of one a function returns),
// and .ALL, the object an access value designates.
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Takes the upper-cased suffix as its one argument, while kNotAccess takes none.
const char *const kNotRecord =
    "Prefix of selected name is not of some record type with an element %s";
const char *const kNotAccess = "Prefix of selected name is not of access type";

// A null entry gives an empty string, so callers can compare or print the result without a test of
// their own.
const char *selected_EntryName(SymbolEntry inEntry) {
    return inEntry != kVifNullNode ? vif_Text(vifGet_has_simple_name(inEntry)) : "";
}

// The record type a type reaches, directly or as the designated type of an access type.
vifNode selected_RecordOf(vifNode inType, bool &outThroughAccess) {
    // Just one access level is followed: an access to a record gives the record, while an access
    // to an access to a record gives null. The flag tells whether a dereference is needed and can
    // be true even when the result is null.
    outThroughAccess = false;
    if (vif_KindOf(inType) == va_access_type_decl) {
        outThroughAccess = true;
        inType = sem_BaseTypeOf(vifGet_has_value_type(inType));
    }
    return vif_KindOf(inType) == va_record_type_decl ? inType : kVifNullNode;
}

// Returns the access type itself and not the type it designates; the callers here just test the
// result against null.
vifNode selected_AccessDesignated(vifNode inType) {
    return vif_KindOf(inType) == va_access_type_decl ? inType : kVifNullNode;
}

// A new name node takes its prefix's staticness, locally static becoming globally static.
void sem_CopyStaticness(vifNode ioNode, vifNode inPrefix) {
    // Without a prefix, or with one that carries no evaluation time, the name counts as dynamic.
    int level = inPrefix != kVifNullNode && vif_HasAttribute(inPrefix, vifAttr_has_evaluation_time)
                    ? vifGet_has_evaluation_time(inPrefix)
                    : vifEnum::Dynamic_Evaluation;
    // For example, an element of a locally static prefix becomes globally static, while a globally
    // static or dynamic prefix passes its level on unchanged.
    if (level == vifEnum::Locally_Static_Evaluation)
        level = vifEnum::Globally_Static_Evaluation;
    vifSet_has_evaluation_time(ioNode, level);
}

// The constraint comes from the element declaration, but the base object and staticness come from
// the prefix, so the prefix must be settled before this is called.
vifNode selected_NewElementName(vifNode inPrefix, vifNode inElement, uint32_t inPosition) {
    vifNode node = vif_AllocPermanentNode(va_selected_element);
    vifSet_has_srcpos(node, inPosition);
    vifSet_has_prefix(node, inPrefix);
    vifSet_has_suffix(node, inElement);
    vifSet_has_constraint(node, vifGet_has_constraint(inElement));
    sem_SetBaseObject(node, inPrefix);
    sem_CopyStaticness(node, inPrefix);
    return node;
}

// The element name on a settled prefix, dereferenced first when it is an access value.
vifNode selected_OnSettledPrefix(vifNode inPrefix, const char *inSuffix, uint32_t inPosition) {
    bool throughAccess = false;
    vifNode record = selected_RecordOf(sem_TypeOfNode(inPrefix), throughAccess);
    vifNode element = name1_FindRecordElement(record, inSuffix);
    // No node has been made up to this point, so a failed search leaves nothing behind. The caller
    // gives the message.
    if (element == kVifNullNode)
        return kVifNullNode;
    // For an access value P, the name P.X becomes element X of a new dereference of P, the same
    // form that an explicit P.ALL.X has.
    vifNode prefix = throughAccess ? sem_NewAllocatedName(inPrefix, inPosition) : inPrefix;
    return selected_NewElementName(prefix, element, inPosition);
}

// An element name whose prefix still has several interpretations: they stay in has_tmp, and the
// suffix waits in a placeholder element.
vifNode selected_OnOpenPrefix(vifNode inPrefix, vifList inKept, const char *inSuffix,
                              uint32_t inPosition) {
    vifNode node = vif_AllocPermanentNode(va_selected_element);
    vifSet_has_srcpos(node, inPosition);
    vifSet_has_prefix(node, inPrefix);
    vifSet_has_tmp(node, inKept);
    vifNode placeholder = vif_NewVolatileNode(va_element_decl);
    vifSet_has_tmp(placeholder, vif_NewString(inSuffix));
    vifSet_has_suffix(node, placeholder);
    return node;
}

// The common answers of a lookup of the suffix in a region.
void selected_InRegion(NameState &ioName, SymbolEntry inRegion, const std::string &inPrefix) {
    switch (sem_LookupInRegion(inRegion, ioName.upperName.c_str(), ioName.candidates)) {
    case LOOKUP_ILLEGAL:
        msg_Report(SEVERITY_ERROR, ioName.position, "Use of name %s is illegal at this place",
                   ioName.upperName.c_str());
        ioName.nameClass = NAME_ILLEGAL;
        return;
    case LOOKUP_UNKNOWN:
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Name %s is unknown in declarative region of %s", ioName.upperName.c_str(),
                   inPrefix.c_str());
        ioName.nameClass = NAME_ERROR;
        return;
    case LOOKUP_SINGLE: {
        vifNode declaration = vif_FirstElement(ioName.candidates);
        // An object can be used as a value at once, so it gets an expression node. A type or a
        // nested package, for example, stays a declaration and can be the prefix of a further
        // selection.
        if (vif_IsMember(va_OBJECT_ITEM, vif_KindOf(declaration))) {
            ioName.node = sem_NewUsedObject(declaration, ioName.position);
            ioName.nameClass = NAME_EXPRESSION;
        } else {
            ioName.nameClass = NAME_DECLARATION;
        }
        return;
    }
    // The candidates stay in the list, so that a later step can choose among them.
    case LOOKUP_OVERLOADED:
        ioName.nameClass = NAME_OVERLOADED;
        return;
    default:
        sem_RuleNotImplemented("semantics_sm/name1", 0);
    }
}

// Searches from the innermost scope outwards and stops at level 1; level 0 is not considered.
bool selected_ScopeIsOpen(SymbolEntry inRegion) {
    for (int32_t s = gScopes.depth; s >= 1; s--)
        if (gScopes.scopes[static_cast<size_t>(s)].region == inRegion)
            return true;
    return false;
}

// A labelled construct whose declarations an expanded name may reach.
bool selected_IsNamedConstruct(vifNode inDeclaration) {
    int kind = vif_KindOf(inDeclaration);
    if (kind == va_architecture_body || kind == va_entity_decl)
        return true;
    if (kind != va_label_decl)
        return false;
    // A label alone is not enough; it depends on the statement it marks. A labelled assignment,
    // for example, has no declarations to reach.
    int statement = vif_KindOf(vifGet_has_labeled_stm(inDeclaration));
    return statement == va_block_stm || statement == va_generate_stm || statement == va_loop_stm ||
           statement == va_process_stm;
}

// A unit of a library: a primary unit is loaded.
void selected_InLibrary(NameState &ioName, vifNode inLibrary, const std::string &inPrefix) {
    SymbolEntry library = vifGet_has_id(inLibrary);
    int result = sem_LookupInRegion(library, ioName.upperName.c_str(), ioName.candidates);
    vifNode unit = vif_FirstElement(ioName.candidates);
    int kind = vif_KindOf(unit);
    if (result == LOOKUP_ILLEGAL) {
        msg_Report(SEVERITY_ERROR, ioName.position, "Use of name %s is illegal at this place",
                   ioName.upperName.c_str());
        ioName.nameClass = NAME_ILLEGAL;
        return;
    }
    // Secondary units are refused here: an architecture, for example, can be named only through
    // its entity.
    if (result != LOOKUP_SINGLE ||
        (kind != va_configuration_decl && kind != va_entity_decl && kind != va_package_decl)) {
        msg_Report(SEVERITY_ERROR, ioName.position, "%s is not a primary unit of library %s",
                   ioName.upperName.c_str(), inPrefix.c_str());
        ioName.nameClass = NAME_ERROR;
        return;
    }
    // In VHDL'93 the unit is loaded under the name its symbol entry holds, otherwise under the
    // upper-cased suffix.
    std::string name =
        gAnalysis.languageIs93 ? selected_EntryName(vifGet_has_id(unit)) : ioName.upperName;
    vifNode loaded = kVifNullNode;
    vifNode root = kVifNullNode;
    // If loading gives no unit, the declaration found by the lookup stays in the list and the name
    // is still accepted as a declaration.
    if (libact_LoadUnitForName(library, name.c_str(), loaded, root) != 0 &&
        loaded != kVifNullNode) {
        if (kind == va_configuration_decl && vifGet_has_entity_name(loaded) != kVifNullNode) {
            // The entity of a configuration is loaded along with it. It is sought in the same
            // library, since VHDL requires a configuration to reside in the library of its entity.
            // The result is not examined.
            vifNode entity = kVifNullNode;
            libact_LoadUnitForName(
                library, selected_EntryName(vifGet_has_id(vifGet_has_entity_name(loaded))), entity,
                root);
        }
        // The loaded unit replaces the entry found by the lookup, so later steps see just one
        // candidate, with its contents available.
        vif_FreeVolatileList(ioName.candidates);
        vif_AppendVolatile(ioName.candidates, va_ITEM, loaded);
    }
    ioName.nameClass = NAME_DECLARATION;
}

// The kind of the prefix decides: a library, a construct that must be open, or a package. In the
// extended language, a context library of the same name is the last resort.
void selected_OfDeclaration(vifList inPrefixList, NameState &ioName, const std::string &inPrefix) {
    vifNode declaration = vif_FirstElement(inPrefixList);
    int kind = vif_KindOf(declaration);
    if (kind == va_design_library) {
        selected_InLibrary(ioName, declaration, inPrefix);
        return;
    }
    if (selected_IsNamedConstruct(declaration)) {
        SymbolEntry region = vifGet_has_id(declaration);
        // An entity, architecture or labelled construct can be a prefix only from inside itself,
        // so its region must be among the open scopes.
        if (!selected_ScopeIsOpen(region)) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Illegal expanded name: form only allowed within construct %s itself",
                       inPrefix.c_str());
            ioName.nameClass = NAME_ERROR;
            return;
        }
        // An entity or architecture may share its name with a library. If the suffix is unknown in
        // the unit, the prefix is tried as that library. The lookup is called directly here
        // because selected_InRegion would already report the unknown name.
        bool retry = gAnalysis.languageExtended && kind != va_label_decl;
        if (retry && sem_LookupInRegion(region, ioName.upperName.c_str(), ioName.candidates) ==
                         LOOKUP_UNKNOWN) {
            vif_FreeVolatileList(ioName.candidates);
            vifList prefix = kVifEmptyList;
            if (name1_FindContextLibrary(inPrefix, prefix)) {
                selected_InLibrary(ioName, vif_FirstElement(prefix), inPrefix);
                vif_FreeVolatileList(prefix);
                return;
            }
        }
        // The trial lookup may have filled the list. It is emptied because selected_InRegion looks
        // the suffix up again.
        vif_FreeVolatileList(ioName.candidates);
        selected_InRegion(ioName, region, inPrefix);
        return;
    }
    if (kind == va_package_decl) {
        selected_InRegion(ioName, vifGet_has_id(declaration), inPrefix);
        return;
    }
    vifList library = kVifEmptyList;
    // Some other declaration may hide a library of the same name; the extended language then still
    // accepts the library as prefix.
    if (gAnalysis.languageExtended && name1_FindContextLibrary(inPrefix, library)) {
        selected_InLibrary(ioName, vif_FirstElement(library), inPrefix);
        vif_FreeVolatileList(library);
        return;
    }
    msg_Report(SEVERITY_ERROR, ioName.position,
               "Illegal selected name: %s is not a valid prefix for this selected name",
               inPrefix.c_str());
    ioName.nameClass = NAME_ILLEGAL;
}

// An expanded name inside a subprogram, or an element of the record a function returns.
void selected_OfOverloaded(vifList inPrefixList, NameState &ioName, const std::string &inPrefix) {
    SymbolEntry region = kVifNullNode;
    vif_ForEachElement(inPrefixList, [&](vifNode inCandidate) {
        int kind = vif_KindOf(inCandidate);
        if (region != kVifNullNode || (!vif_IsMember(va_FUNC_DEF, kind) && kind != va_proc_decl))
            return;
        // A candidate counts when an open scope is defined by it. The search runs outwards from
        // the innermost scope, and the first candidate that matches settles the region.
        for (int32_t s = gScopes.depth; s >= 1 && region == kVifNullNode; s--) {
            SymbolEntry open = gScopes.scopes[static_cast<size_t>(s)].region;
            if (open != kVifNullNode && vifGet_has_def(open) == inCandidate)
                region = open;
        }
    });
    if (region != kVifNullNode) {
        selected_InRegion(ioName, region, inPrefix);
        return;
    }
    vifList kept = kVifEmptyList;
    vif_ForEachElement(inPrefixList, [&](vifNode inCandidate) {
        bool throughAccess = false;
        // With no argument list before the '.', the call must work without actuals. Whether the
        // record is reached through an access type does not matter yet; selected_OnSettledPrefix
        // finds that out again.
        if (sem_CallableWithoutActuals(inCandidate) &&
            name1_FindRecordElement(selected_RecordOf(sem_TypeOfNode(inCandidate), throughAccess),
                                    ioName.upperName.c_str()) != kVifNullNode)
            vif_AppendVolatile(kept, va_ITEM, inCandidate);
    });
    if (kept == kVifEmptyList) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Illegal prefix: no such function %s returns a record value with an "
                   "element %s",
                   inPrefix.c_str(), ioName.upperName.c_str());
        ioName.nameClass = NAME_ILLEGAL;
        return;
    }
    vifNode call = sem_NewFunctionCall(kept, ioName.position);
    if (sem_IsOverloaded(call)) {
        // The element name gets its own copy of the interpretations and does not share the list
        // held by the call.
        vifList open = kVifEmptyList;
        vif_ForEachElement(vifGet_has_tmp(call), [&](vifNode inCandidate) {
            vif_AppendVolatile(open, va_ITEM, inCandidate);
        });
        ioName.node = selected_OnOpenPrefix(call, open, ioName.upperName.c_str(), ioName.position);
    } else {
        ioName.node = selected_OnSettledPrefix(call, ioName.upperName.c_str(), ioName.position);
    }
    ioName.nameClass = NAME_EXPRESSION;
}

// An overloaded prefix is first narrowed to the interpretations that have such an element. One
// survivor settles the prefix, several leave it open, and none is an error.
void selected_OfExpression(NameState &ioName) {
    vifNode prefix = ioName.node;
    const char *suffix = ioName.upperName.c_str();
    if (sem_IsOverloaded(prefix)) {
        vifList kept = kVifEmptyList;
        vif_ForEachElement(vifGet_has_tmp(prefix), [&](vifNode inCandidate) {
            bool throughAccess = false;
            vifNode type = semutil_DenotedObject(prefix, inCandidate);
            if (name1_FindRecordElement(selected_RecordOf(type, throughAccess), suffix) !=
                kVifNullNode)
                vif_AppendVolatile(kept, va_ITEM, inCandidate);
        });
        if (kept == kVifEmptyList) {
            msg_Report(SEVERITY_ERROR, ioName.position, kNotRecord, suffix);
            ioName.nameClass = NAME_ILLEGAL;
            return;
        }
        // This takes the list as holding a single interpretation, which is then read before the
        // list is released.
        if (vif_Word(vif_Word(kept, 1), 1) == 0) {
            vifNode chosen = vif_FirstElement(kept);
            vif_FreeVolatileList(kept);
            vifNode settled = sem_CheckExpressionType(prefix, chosen);
            ioName.node = settled != kVifNullNode
                              ? selected_OnSettledPrefix(settled, suffix, ioName.position)
                              : kVifNullNode;
            // A prefix that cannot be settled makes the name an error, and no further message is
            // given here.
            ioName.nameClass = settled != kVifNullNode ? NAME_EXPRESSION : NAME_ERROR;
            return;
        }
        // The kept list passes to the new node and is therefore not freed.
        ioName.node = selected_OnOpenPrefix(prefix, kept, suffix, ioName.position);
        ioName.nameClass = NAME_EXPRESSION;
        return;
    }
    // A literal or an operator result is an expression too, but it is no name and cannot be
    // selected from.
    if (!vif_IsMember(va_NAME_EXP, vif_KindOf(prefix))) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Illegal prefix of selected name: expecting a name or a function call");
        ioName.nameClass = NAME_ILLEGAL;
        return;
    }
    vifNode element = selected_OnSettledPrefix(prefix, suffix, ioName.position);
    if (element == kVifNullNode) {
        msg_Report(SEVERITY_ERROR, ioName.position, kNotRecord, suffix);
        ioName.nameClass = NAME_ILLEGAL;
        return;
    }
    ioName.node = element;
    ioName.nameClass = NAME_EXPRESSION;
}

// The suffix's designator: an operator symbol in its normalised spelling, a character literal as
// written; false after the message of a string that is no operator.
bool selected_Suffix(NameState &ioName, const std::string &inPrefix) {
    if (lex_TokenCode == TOKEN_CHARACTER) {
        // Case matters in a character literal: 'a' and 'A' are different designators, so the text
        // is not upper-cased.
        ioName.upperName = vif_Text(lex_CopyTokenText());
        return true;
    }
    ioName.upperName = vif_Text(lex_CopyTokenUpper());
    // Identifiers are accepted as they are; a string is legal only as an operator symbol, such as
    // "+" after the name of a package.
    if (lex_TokenCode != TOKEN_STRING)
        return true;
    int valid = 0;
    sem_CheckOperatorSymbol(ioName.upperName, valid);
    if (valid != 0)
        return true;
    msg_Report(SEVERITY_ERROR, ioName.position, "Name %s is unknown in declarative region of %s",
               ioName.upperName.c_str(), inPrefix.c_str());
    ioName.nameClass = NAME_ERROR;
    return false;
}

} // namespace

vifNode name1_FindRecordElement(vifNode inRecordType, const char *inSuffix) {
    // Callers pass the result of selected_RecordOf directly, so a type that is no record arrives
    // here as null and simply has no element.
    if (inRecordType == kVifNullNode)
        return kVifNullNode;
    std::string suffix = inSuffix;
    vifNode found = kVifNullNode;
    // The walk covers the whole list, and the test on found keeps the first match. The suffix V
    // matches an element V, but also one stored as __ACROSS_V or __THROUGH_V.
    vif_ForEachElement(vifGet_has_element_s(inRecordType), [&](vifNode inElement) {
        std::string name = selected_EntryName(vifGet_has_id(inElement));
        if (found == kVifNullNode &&
            (name == suffix || name == "__ACROSS_" + suffix || name == "__THROUGH_" + suffix))
            found = inElement;
    });
    return found;
}

// Replaces the list only when a library is found; otherwise it stays as passed. The caller owns
// the result and must free it.
bool name1_FindContextLibrary(const std::string &inPrefixName, vifList &ioPrefixList) {
    auto findIn = [&](vifNode inUnit) {
        bool found = false;
        if (inUnit == kVifNullNode)
            return false;
        vif_ForEachElement(vifGet_has_referenced_lib_s(inUnit), [&](vifNode inLibrary) {
            if (found || inPrefixName != selected_EntryName(vifGet_has_id(inLibrary)))
                return;
            vif_FreeVolatileList(ioPrefixList);
            vif_AppendVolatile(ioPrefixList, va_ITEM, inLibrary);
            found = true;
        });
        return found;
    };
    const AnalysisState &state = gAnalysis;
    if (findIn(state.currentDesignUnit))
        return true;
    // A secondary unit also sees the library clauses of its primary unit, so an architecture can
    // use a library named just before its entity. Its own context is searched first.
    return state.isSecondaryUnit && state.primaryUnitNode != kVifNullNode &&
           findIn(vifGet_has_root(state.primaryUnitNode));
}

// On entry ioName describes the prefix and on return the whole selected name. The current token
// must be the suffix, whose text and position are read here but which is not consumed.
void name1_AnalyzeSelectedName(vifList inPrefixList, NameState &ioName) {
    // Saved now because selected_Suffix overwrites upperName with the suffix, and the messages and
    // library searches need both.
    std::string prefix = ioName.upperName;
    ioName.position = lex_TokenPosition();
    if (!selected_Suffix(ioName, prefix))
        return;
    switch (ioName.nameClass) {
    case NAME_DECLARATION:
        selected_OfDeclaration(inPrefixList, ioName, prefix);
        break;
    case NAME_OVERLOADED:
        selected_OfOverloaded(inPrefixList, ioName, prefix);
        break;
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, gSignature.position, "Signature is not allowed at this place");
        // The signature is released after its position has been used for the message.
        name0_FreeSignature();
        ioName.nameClass = NAME_ERROR;
        break;
    case NAME_EXPRESSION:
        selected_OfExpression(ioName);
        break;
    case NAME_RANGE:
        msg_Report(SEVERITY_ERROR, ioName.position, kNotRecord, ioName.upperName.c_str());
        ioName.nameClass = NAME_ILLEGAL;
        break;
    default:
        sem_RuleNotImplemented("semantics_sm/name1", 0);
    }
    gAnalysis.currentPosition = ioName.position;
}

// Handles .ALL along the same lines as name1_AnalyzeSelectedName: the class of the prefix selects
// the case, and interpretations that give no access value are dropped. The name text stays that of
// the prefix.
void name2_AnalyzeSelectedPrefix(vifList inPrefixList, NameState &ioName) {
    std::string prefix = ioName.upperName;
    ioName.position = lex_TokenPosition();
    switch (ioName.nameClass) {
    // A bare declaration has no value to dereference; objects arrive as expressions.
    case NAME_DECLARATION:
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Illegal prefix: %s should be a variable of some access type", prefix.c_str());
        ioName.nameClass = NAME_ILLEGAL;
        break;
    case NAME_OVERLOADED: {
        vifList kept = kVifEmptyList;
        vif_ForEachElement(inPrefixList, [&](vifNode inCandidate) {
            // As for record elements, only functions callable without actuals qualify, here those
            // that return an access value.
            if (sem_CallableWithoutActuals(inCandidate) &&
                selected_AccessDesignated(sem_TypeOfNode(inCandidate)) != kVifNullNode)
                vif_AppendVolatile(kept, va_ITEM, inCandidate);
        });
        if (kept == kVifEmptyList) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Illegal prefix: no such function %s returns an access value",
                       prefix.c_str());
            ioName.nameClass = NAME_ILLEGAL;
            break;
        }
        vifNode call = sem_NewFunctionCall(kept, ioName.position);
        if (sem_IsOverloaded(call)) {
            // While the call is open, its designated type is unknown, so the node is built by hand
            // with the interpretations in has_tmp. A settled call goes through
            // sem_NewAllocatedName.
            vifNode node = vif_AllocPermanentNode(va_allocated);
            vifSet_has_srcpos(node, ioName.position);
            vifSet_has_prefix(node, call);
            vifSet_has_evaluation_time(node, vifEnum::Dynamic_Evaluation);
            vifList open = kVifEmptyList;
            vif_ForEachElement(vifGet_has_tmp(call), [&](vifNode inCandidate) {
                vif_AppendVolatile(open, va_ITEM, inCandidate);
            });
            vifSet_has_tmp(node, open);
            ioName.node = node;
        } else {
            ioName.node = sem_NewAllocatedName(call, ioName.position);
        }
        ioName.nameClass = NAME_EXPRESSION;
        break;
    }
    case NAME_EXPRESSION: {
        vifNode prefixNode = ioName.node;
        if (sem_IsOverloaded(prefixNode)) {
            vifList kept = kVifEmptyList;
            vif_ForEachElement(vifGet_has_tmp(prefixNode), [&](vifNode inCandidate) {
                if (selected_AccessDesignated(semutil_DenotedObject(prefixNode, inCandidate)) !=
                    kVifNullNode)
                    vif_AppendVolatile(kept, va_ITEM, inCandidate);
            });
            if (kept == kVifEmptyList) {
                msg_Report(SEVERITY_ERROR, ioName.position, "%s", kNotAccess);
                ioName.nameClass = NAME_ILLEGAL;
                break;
            }
            // With one interpretation left, the prefix is settled and control falls through to the
            // checks that a plain prefix also passes.
            if (vif_Word(vif_Word(kept, 1), 1) == 0) {
                vifNode chosen = vif_FirstElement(kept);
                vif_FreeVolatileList(kept);
                prefixNode = sem_CheckExpressionType(prefixNode, chosen);
                if (prefixNode == kVifNullNode) {
                    ioName.nameClass = NAME_ERROR;
                    break;
                }
            } else {
                vifNode node = vif_AllocPermanentNode(va_allocated);
                vifSet_has_srcpos(node, ioName.position);
                vifSet_has_prefix(node, prefixNode);
                vifSet_has_evaluation_time(node, vifEnum::Dynamic_Evaluation);
                // The node keeps the list, so it is not freed. The name class is already that of
                // an expression and needs no change.
                vifSet_has_tmp(node, kept);
                ioName.node = node;
                break;
            }
        }
        if (!vif_IsMember(va_NAME_EXP, vif_KindOf(prefixNode))) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Illegal prefix of selected name: expecting a name or a function call");
            ioName.nameClass = NAME_ILLEGAL;
            break;
        }
        // An overloaded prefix has been filtered for access types above; a prefix that was
        // unambiguous from the start gets its test here.
        if (selected_AccessDesignated(sem_TypeOfNode(prefixNode)) == kVifNullNode) {
            msg_Report(SEVERITY_ERROR, ioName.position, "%s", kNotAccess);
            ioName.nameClass = NAME_ILLEGAL;
            break;
        }
        ioName.node = sem_NewAllocatedName(prefixNode, ioName.position);
        ioName.nameClass = NAME_EXPRESSION;
        break;
    }
    case NAME_RANGE:
        msg_Report(SEVERITY_ERROR, ioName.position, "%s", kNotAccess);
        ioName.nameClass = NAME_ILLEGAL;
        break;
    default:
        sem_RuleNotImplemented("semantics_sm/name2", 0);
    }
    // Errors reach this point as well, so the current position moves to the suffix whether or not
    // the name was accepted.
    gAnalysis.currentPosition = ioName.position;
}
