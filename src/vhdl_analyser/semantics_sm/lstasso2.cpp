// Association lists: set-up when '(' opens the list, the choice among an overloaded call's
// targets and the completion of the node when ')' closes it, and the type checks of actuals and
// index expressions.
#include "vhdl_analyser/semantics_sm/lstasso2.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/bindind.h"
#include "vhdl_analyser/semantics_sm/comproot.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/cstaflb.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Carries an association list from '(' to ')'. lstasso2_AnalyzeMapAspect fills the AssociationList
// with the possible targets and their formals, or with the index ranges of an array, and
// lstasso2_EndAssociationList drops the targets that cannot be complete and finishes the node. In
// between, lstasso2_CheckPairTypes and lstasso2_CheckIndexType test single elements. The list's
// kind selects the branch at both ends, and SUFFIX_NONE stands for a list that failed. Both ends
// must get the same AssociationList, as closing relies on the node, position and targets stored at
// the opening.
bool lstasso2_CarriesConversion(vifNode inSide) {
    int kind = vif_KindOf(inSide);
    return kind == va_func_call || kind == va_indexed_func_call || kind == va_type_conversion;
}

// The subtypes a side may have: its own, or one per interpretation while it is overloaded.
template <typename F> void lstasso2_ForEachMeaning(vifNode inSide, F inAction) {
    // A side that is not overloaded is handed over as the node itself, while an overloaded one is
    // handed over as the type of each interpretation. Interpretations without a type are skipped,
    // so the action may not run at all and the side then matches nothing.
    if (!sem_IsOverloaded(inSide)) {
        inAction(inSide);
        return;
    }
    vif_ForEachElement(vifGet_has_tmp(inSide), [&](vifNode inMeaning) {
        vifNode type = semutil_DenotedType(inSide, inMeaning);
        if (type != kVifNullNode)
            inAction(type);
    });
}

} // namespace

int lstasso2_CheckPairTypes(vifNode inTarget, vifNode inFormal, vifNode inActual, bool inReport) {
    // A null formal means that the list holds more actuals than the target has formals: the third
    // actual for a function with two parameters arrives here without one. It fails in either mode,
    // but gives a message only when asked.
    if (inFormal == kVifNullNode) {
        if (inReport) {
            std::string target = lstasso1_RegionText(inTarget);
            msg_BeginGroup();
            msg_Report(SEVERITY_ERROR, msg_NodePosition(inActual),
                       "All formals of %s have been associated: current actual is illegal",
                       target.c_str());
            // The second line needs a declaration to point at, so it is left out for a target that
            // carries no has_id.
            if (vif_HasAttribute(inTarget, vifAttr_has_id))
                msg_SemanticError(inTarget, "%s is used with an illegal association list...",
                                  target.c_str());
            msg_EndGroup();
        }
        return 0;
    }
    vifNode object = sem_InterfaceObjectOfFormal(inFormal);
    // Mode 0 stands for a formal part that reaches no interface object; it then takes the plain
    // comparison below.
    int mode = object != kVifNullNode ? vifGet_has_mode(object) : 0;
    // Values may pass both ways through INOUT and LINKAGE formals, so with a conversion on either
    // side comparing the two outer types is not enough. Both sides go to sem_CheckConversionTypes
    // with the argument inside each conversion, and null marks a side without one.
    if ((mode == vifEnum::Inout_Mode || mode == vifEnum::Linkage_Mode) &&
        (lstasso2_CarriesConversion(inFormal) || lstasso2_CarriesConversion(inActual)))
        return sem_CheckConversionTypes(
            inFormal,
            lstasso2_CarriesConversion(inFormal) ? sem_SingleConversionArgument(inFormal)
                                                 : kVifNullNode,
            inActual,
            lstasso2_CarriesConversion(inActual) ? sem_SingleConversionArgument(inActual)
                                                 : kVifNullNode,
            inReport);
    // One fitting pair of meanings is enough, so two meanings of the formal and three of the
    // actual allow up to six comparisons. No meaning is chosen here; the result only says that a
    // choice is possible. The actual's type goes first in sem_TypesMatch.
    bool matched = false;
    lstasso2_ForEachMeaning(inFormal, [&](vifNode inFormalType) {
        lstasso2_ForEachMeaning(inActual, [&](vifNode inActualType) {
            matched = matched || sem_TypesMatch(inActualType, inFormalType);
        });
    });
    if (!matched && inReport)
        sem_ReportAssociationTypeMismatch(inFormal, inActual);
    return matched ? 1 : 0;
}

int lstasso2_CheckIndexType(vifNode inArrayType, vifNode inIndexSubtype, vifNode inIndex,
                            bool inReport) {
    // A null index subtype means that the array has no further dimension for this index, as with
    // the second index of a one-dimensional array.
    if (inIndexSubtype == kVifNullNode) {
        if (inReport) {
            // An index on an access value applies to the array it points to, so the message takes
            // the name and the number of dimensions from there.
            vifNode array = vif_KindOf(inArrayType) == va_access_type_decl
                                ? vifGet_has_value_type(inArrayType)
                                : inArrayType;
            msg_Report(SEVERITY_ERROR, msg_NodePosition(inIndex),
                       "Wrong number of dimensions: the array type %s has %ld dimension(s)",
                       msg_ExpandedName(array).c_str(),
                       static_cast<long>(vifGet_has_dimension(array)));
        }
        return 0;
    }
    // An overloaded index expression passes as soon as one of its meanings fits the index subtype.
    bool matched = false;
    lstasso2_ForEachMeaning(inIndex, [&](vifNode inType) {
        matched = matched || sem_TypesMatch(inType, inIndexSubtype);
    });
    if (!matched && inReport)
        msg_Report(SEVERITY_ERROR, msg_NodePosition(inIndex),
                   "Type check error: %s is not of type %s", "index expression",
                   msg_ExpandedName(sem_TypeOfNode(inIndexSubtype)).c_str());
    return matched ? 1 : 0;
}

namespace {

const char *const kListSource = "semantics_sm/lstasso2";

bool lstasso2_FormalsLeftOutMayBe(const AssociationTarget &inTarget, uint32_t inPosition,
                                  bool inReport);

AssociationTarget lstasso2_NewTarget(vifNode inSubprogram) {
    // The cursor starts with the formals in declaration order, since positional actuals are
    // matched by place. For an indexed_func_decl the list in parentheses indexes the function's
    // result, so the index ranges of the result type stand in for the formals.
    AssociationTarget target;
    target.target = inSubprogram;
    if (vif_KindOf(inSubprogram) == va_indexed_func_decl) {
        bool fromIndexConstraint = false;
        vif_ForEachElement(
            sem_ArrayIndexConstraint(vifGet_has_constraint(vifGet_has_func_name(inSubprogram)),
                                     target.arrayType, fromIndexConstraint),
            [&](vifNode inRange) { target.formals.push_back(vifGet_has_constraint(inRange)); });
        return target;
    }
    vif_ForEachElement(vifGet_has_param_s(inSubprogram),
                       [&](vifNode inFormal) { target.formals.push_back(inFormal); });
    return target;
}

// A reading of an overloaded prefix as an array: a cursor over the index ranges of the array it
// denotes (through an access value).
AssociationTarget lstasso2_NewIndexTarget(vifNode inPrefix, vifNode inInterpretation) {
    AssociationTarget target;
    target.target = inInterpretation;
    // The type depends on the interpretation, so each reading of the prefix gets its own ranges.
    // For an access type the constraint of the value it points to is used, because that is the
    // array being indexed.
    vifNode type = semutil_DenotedObject(inPrefix, inInterpretation);
    vifNode constraint = vif_KindOf(type) == va_access_type_decl ? vifGet_has_value_constraint(type)
                                                                 : vifGet_has_constraint(type);
    bool fromIndexConstraint = false;
    vif_ForEachElement(
        sem_ArrayIndexConstraint(constraint, target.arrayType, fromIndexConstraint),
        [&](vifNode inRange) { target.formals.push_back(vifGet_has_constraint(inRange)); });
    return target;
}

// Whether the parenthesis completes the target's reading: every index of an index reading, or
// formals left out that may stay unassociated.
bool lstasso2_TargetComplete(const AssociationTarget &inTarget, uint32_t inPosition) {
    // A set arrayType marks a reading as an index. Such a reading needs exactly one index per
    // range, so one index on a two-dimensional array is incomplete. A call may leave formals out:
    // one actual for two parameters is complete when the second has a default.
    if (inTarget.arrayType != kVifNullNode)
        return inTarget.nextPositional == inTarget.formals.size();
    return lstasso2_FormalsLeftOutMayBe(inTarget, inPosition, false);
}

// Whether every formal the list leaves out of the target may stay unassociated; reported at the
// position when asked.
bool lstasso2_FormalsLeftOutMayBe(const AssociationTarget &inTarget, uint32_t inPosition,
                                  bool inReport) {
    bool passed = true;
    // Formals before nextPositional already have their actual by place, so only the rest is looked
    // at. For f(x, c => 1) with formals a, b and c the loop starts at b: b must be one that can be
    // left out, and c is found among the named formals. It runs to the end so that each missing
    // formal is reported.
    for (size_t f = inTarget.nextPositional; f < inTarget.formals.size(); f++) {
        vifNode formal = inTarget.formals[f];
        bool named = false;
        for (vifNode formalPart : inTarget.namedFormals)
            named = named || sem_InterfaceObjectOfFormal(formalPart) == formal;
        if (!named && lstasso1_CheckUnassociated(formal, inPosition, inReport) == 0)
            passed = false;
    }
    return passed;
}

void lstasso2_ReportDimensions(vifNode inArrayType, uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition,
               "Wrong number of dimensions: the array type %s has %ld dimension(s)",
               msg_ExpandedName(inArrayType).c_str(),
               static_cast<long>(vifGet_has_dimension(inArrayType)));
}

int lstasso2_Level(vifNode inNode) {
    // A missing node or one without an evaluation time counts as dynamic, so an unknown level
    // cannot make a name static.
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? vifGet_has_evaluation_time(inNode)
               : vifEnum::Dynamic_Evaluation;
}

// An indexed name or slice is at best globally static.
int lstasso2_NameLevel(int inLevel) {
    return inLevel == vifEnum::Locally_Static_Evaluation ? vifEnum::Globally_Static_Evaluation
                                                         : inLevel;
}

SuffixKind lstasso2_EndCall(AssociationList &ioList) {
    vifNode call = ioList.node;
    std::vector<AssociationTarget> kept;
    // This is the path for a name that was never overloaded. Each missing formal is reported by
    // itself, which is possible because the target is certain. The call is completed even after
    // such an error, and only the result tells the caller. A call that still has candidates in
    // has_tmp takes the other path, even when one target is left.
    if (ioList.targets.size() == 1 && vifGet_has_tmp(call) == kVifEmptyList) {
        bool passed = lstasso2_FormalsLeftOutMayBe(ioList.targets[0], ioList.position, true);
        comproot_CompleteCall(call, ioList.targets[0].target, ioList.namedActuals,
                              &ioList.targets[0]);
        return passed ? ioList.kind : SUFFIX_NONE;
    }
    // Overloaded candidates are tested without messages, since failing one only rules it out.
    // Survivors are moved, not copied, so the old vector must not be read again before it is
    // replaced.
    for (AssociationTarget &target : ioList.targets)
        if (lstasso2_FormalsLeftOutMayBe(target, ioList.position, false))
            kept.push_back(std::move(target));
    ioList.targets = std::move(kept);
    if (ioList.targets.empty()) {
        msg_Report(SEVERITY_ERROR, ioList.position,
                   "Several subprograms named %s exist, but no-one matches",
                   ioList.calleeName.c_str());
        // The candidates are cleared so that the failed call is no longer treated as overloaded.
        vifSet_has_tmp(call, kVifEmptyList);
        return SUFFIX_NONE;
    }
    if (ioList.targets.size() == 1) {
        // The choice is made, so the candidates are cleared before the call is completed against
        // the one target left.
        vifSet_has_tmp(call, kVifEmptyList);
        comproot_CompleteCall(call, ioList.targets[0].target, ioList.namedActuals,
                              &ioList.targets[0]);
        return ioList.kind;
    }
    // The candidate list is built anew from the survivors, so that later steps do not see targets
    // which this list has ruled out.
    vifList candidates = kVifEmptyList;
    for (const AssociationTarget &target : ioList.targets)
        vif_AppendVolatile(candidates, va_ITEM, target.target);
    vifSet_has_tmp(call, candidates);
    // A procedure call is a statement, so no surrounding expression can settle which procedure is
    // meant and the ambiguity is final. A function call may still be decided by the type its
    // context expects, so it is kept pending with its associations.
    if (ioList.kind == SUFFIX_PROCEDURE_CALL) {
        messages_ListCandidates(CANDIDATES_EXPRESSION, candidates, ioList.position);
        return SUFFIX_NONE;
    }
    vifSet_has_assoc_s(call, ioList.associations);
    comproot_KeepPendingCall(call, ioList);
    return ioList.kind;
}

// An indexed_func_call, or an indexed name of an overloaded prefix: the readings the list
// completes; one fixes the name, several leave it to the context.
SuffixKind lstasso2_EndReadings(AssociationList &ioList) {
    vifNode name = ioList.node;
    vifList kept = kVifEmptyList;
    for (const AssociationTarget &target : ioList.targets)
        if (lstasso2_TargetComplete(target, ioList.position))
            vif_AppendVolatile(kept, va_ITEM, target.target);
    // First and last element being the same node means that exactly one reading is left; a null
    // first element means none.
    vifNode only = vif_FirstElement(kept);
    if (only == kVifNullNode) {
        msg_Report(SEVERITY_ERROR, ioList.position,
                   "Several functions exist, but no match for function call or indexed name");
        return SUFFIX_NONE;
    }
    if (vif_LastElement(kept) == only) {
        // The list is freed only in this branch. With several readings it is stored at the name
        // and must stay alive.
        vif_FreeVolatileList(kept);
        // The finished name takes the place of ioList.node, so the caller must read the node again
        // after closing the list and not keep the one it had at the opening.
        ioList.node = vif_KindOf(name) == va_indexed_func_call
                          ? sem_MakeIndexedFunctionCall(name, only, ioList.position)
                          : comproot_AnalyzeCompositeName(name, only);
        return ioList.node != kVifNullNode ? ioList.kind : SUFFIX_NONE;
    }
    vifSet_has_tmp(name, kept);
    return ioList.kind;
}

SuffixKind lstasso2_EndIndex(AssociationList &ioList) {
    vifNode name = ioList.node;
    // Readings that are still open have no single array to count dimensions against, so they are
    // sorted out before anything is read from the prefix.
    if (vif_KindOf(name) == va_indexed_func_call || ioList.openPrefix)
        return lstasso2_EndReadings(ioList);
    vifNode prefix = vifGet_has_prefix(name);
    int level = lstasso2_Level(prefix);
    if (vif_KindOf(name) == va_slice) {
        // A slice is as static as the weaker of its prefix and its range, then limited to globally
        // static: two locally static parts give a globally static slice. It returns before the
        // count below, which applies to index expressions only.
        level = isstatic_CombineLevels({level, lstasso2_Level(vifGet_has_index_range(name))});
        vifSet_has_evaluation_time(name, lstasso2_NameLevel(level));
        return ioList.kind;
    }
    size_t count = 0;
    vif_ForEachElement(vifGet_has_index_exp_s(name), [&](vifNode) { count++; });
    // Only a shortage can be seen at the closing parenthesis: m(1) on a two-dimensional array has
    // a count of 1 against 2 ranges. The error is placed at the position saved when the list was
    // opened.
    if (count < ioList.indexRanges.size()) {
        lstasso2_ReportDimensions(ioList.arrayType, ioList.position);
        return SUFFIX_NONE;
    }
    sem_CompleteIndexedName(name, ioList.indexRanges, ioList.arrayType);
    return ioList.kind;
}

// The unit whose generics or ports a map of the node associates: an instance's component or
// entity, a block itself, a binding indication's entity.
vifNode lstasso2_MappedUnit(vifNode inNode) {
    switch (vif_KindOf(inNode)) {
    // The map is written at the instance or binding, but its formals belong to the unit behind it.
    // A block has its own generics and ports, so the node itself is returned.
    case va_comp_instantiate_stm:
        return vifGet_has_component(inNode);
    case va_entity_instantiate_stm:
    case va_binding_indication:
        return vifGet_has_bound_entity(inNode);
    default:
        return inNode;
    }
}

// A generic or port map: the unit's interface list is the one target's formals.
vifNode lstasso2_BeginMap(vifNode inNode, AssociationList &ioList) {
    bool generics = ioList.kind == SUFFIX_GENERIC_MAP;
    vifNode unit = lstasso2_MappedUnit(inNode);
    vifList formals = generics ? vifGet_has_generic_s(unit) : vifGet_has_port_s(unit);
    // The list may be missing altogether or be present without elements; both mean that there is
    // nothing to associate.
    if (formals == kVifEmptyList || vif_FirstElement(formals) == kVifNullNode) {
        std::string region = lstasso1_RegionText(unit);
        // The format wants the kind and the name separately, so "entity adder" is split into
        // "entity" and "adder". With an empty text no blank is found; adding 1 then wraps to 0,
        // and both parts are empty.
        size_t blank = region.find(' ');
        msg_Report(SEVERITY_ERROR, ioList.position,
                   generics ? "Illegal generic map: %s %s does not have generics"
                            : "Illegal port map: %s %s does not have ports",
                   region.substr(0, blank).c_str(), region.substr(blank + 1).c_str());
        // With the kind cleared, lstasso2_EndAssociationList takes its default branch.
        // lstasso2_EndMap therefore runs only for maps that did get a target.
        ioList.kind = SUFFIX_NONE;
        return kVifNullNode;
    }
    ioList.associations = vif_NewList(va_complete_association_of_formal);
    if (generics)
        vifSet_has_generic_assoc_s(inNode, ioList.associations);
    else
        vifSet_has_port_assoc_s(inNode, ioList.associations);
    AssociationTarget target;
    target.target = unit;
    vif_ForEachElement(formals, [&](vifNode inFormal) { target.formals.push_back(inFormal); });
    ioList.targets.push_back(std::move(target));
    // A map has one possible unit, so there is no overload to resolve and missing formals can be
    // reported at once when the list closes.
    ioList.single = true;
    ioList.calleeName = lstasso1_RegionText(unit);
    return inNode;
}

// A map closes: every formal left out may be, then the list is completed against the formals.
SuffixKind lstasso2_EndMap(AssociationList &ioList) {
    // Relies on the one target that lstasso2_BeginMap adds whenever it leaves the kind unchanged.
    AssociationTarget &target = ioList.targets.front();
    vifNode node = ioList.node;
    bool binding = vif_KindOf(node) == va_binding_indication;
    // An incremental binding leaves the formals it does not name to the primary binding.
    bool passed = (binding && sem_IncrementalBindingActive()) ||
                  lstasso2_FormalsLeftOutMayBe(target, ioList.position, true);
    int level = vifEnum::Locally_Static_Evaluation;
    // The associations are completed even when a formal was missing, so the node is filled in and
    // the error shows only in the result.
    sem_CompleteAssociations(target.target, ioList.associations, ioList.namedActuals, &target,
                             false, level);
    bool generics = ioList.kind == SUFFIX_GENERIC_MAP;
    // The list is stored at the node once more after completion, so the node holds the
    // associations in the state that step left them.
    if (generics)
        vifSet_has_generic_assoc_s(node, ioList.associations);
    else
        vifSet_has_port_assoc_s(node, ioList.associations);
    // Only a binding indication with a current instance has component generics or ports whose use
    // can be checked; the same kind of list is taken from the component as the map belongs to.
    if (binding && gInstance.unit != kVifNullNode)
        sem_CheckComponentActualsUsed(generics ? vifGet_has_generic_s(gInstance.unit)
                                               : vifGet_has_port_s(gInstance.unit),
                                      ioList.associations);
    return passed ? ioList.kind : SUFFIX_NONE;
}

} // namespace

vifNode lstasso2_AnalyzeMapAspect(vifNode inNode, AssociationList &ioList) {
    // The node and the position of the opening are kept because the errors about missing formals
    // are raised only at ')', when the current position has moved on.
    ioList.node = inNode;
    ioList.position = gAnalysis.currentPosition;
    switch (ioList.kind) {
    case SUFFIX_CALL:
    case SUFFIX_PROCEDURE_CALL: {
        ioList.associations = vif_NewList(va_complete_association_of_formal);
        vifSet_has_assoc_s(inNode, ioList.associations);
        vifList candidates = vifGet_has_tmp(inNode);
        // Candidates in has_tmp mean an overloaded name, and each becomes a target with its own
        // cursor. Without them the name stored at the call is the only target, so the target
        // vector is not empty after this step.
        if (candidates != kVifEmptyList && vif_FirstElement(candidates) != kVifNullNode) {
            vif_ForEachElement(candidates, [&](vifNode inCandidate) {
                ioList.targets.push_back(lstasso2_NewTarget(inCandidate));
            });
        } else {
            ioList.targets.push_back(lstasso2_NewTarget(ioList.kind == SUFFIX_CALL
                                                            ? vifGet_has_func_name(inNode)
                                                            : vifGet_has_proc_name(inNode)));
        }
        ioList.single = ioList.targets.size() == 1;
        // The candidates are overloads of one name, so the first is enough to give the name used
        // in messages.
        vifNode first = ioList.targets.front().target;
        ioList.calleeName = vif_Text(vifGet_has_simple_name(vifGet_has_id(first)));
        return inNode;
    }
    // These two kinds need no targets or ranges; the node passes through, and closing the list
    // just returns the kind.
    case SUFFIX_CONVERSION:
    case SUFFIX_ATTRIBUTE_PARAMETER:
        return inNode;
    case SUFFIX_INDEX: {
        // The three cases differ in how much is known. A call whose parentheses may index its
        // result gets a target for each candidate, an overloaded prefix gets one for each reading,
        // and a settled prefix needs only the ranges of its array. The first two are closed by
        // lstasso2_EndReadings.
        if (vif_KindOf(inNode) == va_indexed_func_call) {
            vif_ForEachElement(vifGet_has_tmp(inNode), [&](vifNode inCandidate) {
                ioList.targets.push_back(lstasso2_NewTarget(inCandidate));
            });
            return inNode;
        }
        if (sem_IsOverloaded(inNode)) {
            ioList.openPrefix = true;
            vif_ForEachElement(vifGet_has_tmp(inNode), [&](vifNode inCandidate) {
                ioList.targets.push_back(lstasso2_NewIndexTarget(inNode, inCandidate));
            });
            return inNode;
        }
        vifList ranges = sem_ArrayIndexConstraint(vifGet_has_constraint(inNode), ioList.arrayType,
                                                  ioList.constrainedPrefix);
        vif_ForEachElement(ranges, [&](vifNode inRange) { ioList.indexRanges.push_back(inRange); });
        return inNode;
    }
    case SUFFIX_INDEX_CONSTRAINT: {
        // The node starts with an empty range list, while the expected ranges come from the array
        // type. Unlike the other kinds, this one returns the constraint of the first index instead
        // of the node, or null for a type without index ranges.
        vifSet_has_index_range_s(inNode, vif_NewList(va_subtype_indicator));
        ioList.arrayType = vifGet_is_type(inNode);
        vif_ForEachElement(vifGet_has_index_range_s(ioList.arrayType),
                           [&](vifNode inRange) { ioList.indexRanges.push_back(inRange); });
        return ioList.indexRanges.empty() ? kVifNullNode
                                          : vifGet_has_constraint(ioList.indexRanges[0]);
    }
    case SUFFIX_GENERIC_MAP:
    case SUFFIX_PORT_MAP:
        return lstasso2_BeginMap(inNode, ioList);
    case SUFFIX_NONE:
        return kVifNullNode;
    default:
        sem_RuleNotImplemented(kListSource, __LINE__);
        return kVifNullNode;
    }
}

bool lstasso2_PrefixIsIndexed(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_indexed || kind == va_indexed_func_call;
}

void lstasso2_CheckIndexCount(AssociationList &ioList) {
    // Here elementCount reaching the number of ranges is already too many, whereas the closing
    // check wants the two equal. With two ranges a count of 2 leaves no room for another element.
    bool tooMany = ioList.kind == SUFFIX_INDEX_CONSTRAINT &&
                   static_cast<size_t>(ioList.elementCount) >= ioList.indexRanges.size();
    if ((ioList.kind == SUFFIX_INDEX && !ioList.prefixIndexed) || tooMany) {
        lstasso2_ReportDimensions(ioList.arrayType, lex_TokenPosition());
        // Clearing the kind makes this report happen once: further calls for the same list match
        // neither condition.
        ioList.kind = SUFFIX_NONE;
    }
}

SuffixKind lstasso2_EndAssociationList(AssociationList &ioList) {
    switch (ioList.kind) {
    case SUFFIX_CALL:
    case SUFFIX_PROCEDURE_CALL:
        return lstasso2_EndCall(ioList);
    case SUFFIX_GENERIC_MAP:
    case SUFFIX_PORT_MAP:
        return lstasso2_EndMap(ioList);
    case SUFFIX_INDEX:
        return lstasso2_EndIndex(ioList);
    case SUFFIX_INDEX_CONSTRAINT: {
        // A constraint must give every dimension, so the count has to match exactly: one range for
        // a two-dimensional array type fails here.
        if (static_cast<size_t>(ioList.elementCount) != ioList.indexRanges.size()) {
            lstasso2_ReportDimensions(ioList.arrayType, lex_TokenPosition());
            return SUFFIX_NONE;
        }
        // The level starts at the most static value and each index range can only weaken it, so
        // one dynamic range makes the whole constraint dynamic.
        int level = vifEnum::Locally_Static_Evaluation;
        vif_ForEachElement(vifGet_has_index_range_s(ioList.node), [&](vifNode inIndicator) {
            level =
                isstatic_CombineLevels({level, lstasso2_Level(vifGet_has_constraint(inIndicator))});
        });
        vifSet_has_evaluation_time(ioList.node, level);
        return SUFFIX_INDEX_CONSTRAINT;
    }
    default:
        // Conversions, attribute parameters and lists that have already failed need no closing
        // work, so SUFFIX_NONE passes through without another message.
        return ioList.kind;
    }
}
