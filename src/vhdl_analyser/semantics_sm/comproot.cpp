// Composite names and calls: association lists completed in formal order, overloaded calls fixed
// by their context, index expressions checked against their index ranges.
#include "vhdl_analyser/semantics_sm/comproot.h"

#include <map>
#include <string>

#include "vhdl_analyser/semantics_sm/compform.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/shapes.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// The named actuals and targets of each call left overloaded, by call node.
struct PendingCalls {
    // Match data moved out of an AssociationList while its call waits for a context. Entry n of
    // namedActuals pairs with entry n of the namedFormals in each target, so the two must stay in
    // step.
    struct Call {
        std::vector<vifNode> namedActuals;
        std::vector<AssociationTarget> targets;
    };
    // An entry lives from comproot_KeepPendingCall until comproot_AnalyzeCompositeName erases it,
    // so each is used at most once.
    std::map<vifNode, Call> calls;
};

namespace {

const char *const kComprootSource = "semantics_sm/comproot";

// A null node, or one whose kind carries no evaluation time, counts as dynamic, so missing
// information never makes an expression look static.
int comproot_Level(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? vifGet_has_evaluation_time(inNode)
               : vifEnum::Dynamic_Evaluation;
}

// A name built on a prefix is at best globally static.
int comproot_NameLevel(int inLevel) {
    // Only the locally static level is lowered; the others pass through. A(1) with a locally
    // static prefix and index therefore still ends globally static.
    return inLevel == vifEnum::Locally_Static_Evaluation ? vifEnum::Globally_Static_Evaluation
                                                         : inLevel;
}

// An aggregate, allocator, null literal or absent expression takes its type from the context.
bool comproot_TakesContextType(vifNode inExpression) {
    int kind = vif_KindOf(inExpression);
    return inExpression == kVifNullNode || vif_IsMember(va_TOP_LEVEL_AGG, kind) ||
           vif_IsMember(va_SUB_AGG, kind) || kind == va_allocator || kind == va_null_literal;
}

// The expression settled for the expected constraint: an overloaded one resolved for its type,
// one typed by its context checked against it; null after a message.
vifNode comproot_Settle(vifNode inExpression, vifNode inConstraint) {
    // OPEN has no type to settle, so it comes back unchanged and the callers test for its kind
    // again.
    if (vif_KindOf(inExpression) == va_unconnected)
        return inExpression;
    // Two steps: sem_ResolveForType picks the interpretation that fits the expected type, then
    // sem_CheckExpressionType fixes the expression to that choice. With no choice the result is
    // null.
    if (sem_IsOverloaded(inExpression)) {
        vifNode chosen = sem_ResolveForType(inExpression, sem_TypeOfNode(inConstraint));
        return chosen != kVifNullNode ? sem_CheckExpressionType(inExpression, chosen)
                                      : kVifNullNode;
    }
    if (comproot_TakesContextType(inExpression))
        return sem_CheckExpressionType(inExpression, inConstraint);
    // An expression that already has its own type is not compared with the constraint here; for an
    // actual, lstasso1_CheckActual follows.
    return inExpression;
}

// The actual checked against its formal, or the subelement of the formal of the constraint; the
// level takes the actual's (an absent one makes a function call's level not applicable).
vifNode comproot_CheckActual(vifNode inFormal, vifNode inActual, vifNode inConstraint,
                             bool inFunction, int &ioLevel) {
    // Settling comes first because the later checks need one typed expression, not a set of
    // interpretations.
    vifNode actual = comproot_Settle(inActual, inConstraint);
    if (actual == kVifNullNode) {
        // The null actual is still stored by the caller, so the association stays in the list and
        // the level alone records that the call cannot be evaluated.
        if (inFunction)
            ioLevel = vifEnum::Not_Applicable;
        return kVifNullNode;
    }
    actual = lstasso1_CheckActual(inFormal, actual);
    // An OPEN actual has neither shape nor level, so it leaves ioLevel as it was.
    if (vif_KindOf(actual) == va_unconnected)
        return actual;
    // The constraint is the caller's choice: that of the whole formal, of a conversion on it, or
    // of the subelement named by the formal part.
    sem_CheckArrayShape(actual, inConstraint);
    if (inFunction)
        ioLevel = isstatic_CombineLevels({ioLevel, comproot_Level(actual)});
    return actual;
}

// The checks of a conversion function or type conversion on a formal, whole or subelement: the
// formal's class and mode, and an OPEN actual.
void comproot_CheckFormalConversion(vifNode inFormal, vifNode inFormalPart, vifNode inActual) {
    bool function = vif_KindOf(inFormalPart) == va_func_call;
    uint32_t position = msg_NodePosition(inFormalPart);
    std::string formal = lstasso1_InterfaceText(inFormal);
    const char *what = function ? "conversion function" : "type conversion";
    // The chain gives at most one message, testing class before mode before OPEN. Nothing is
    // returned, so the caller goes on to build the association even after a message.
    if (vifGet_has_class(inFormal) == vifEnum::File_Object)
        msg_Report(SEVERITY_ERROR, position,
                   "Conversion function is not allowed for file parameters");
    else if (vifGet_has_mode(inFormal) == vifEnum::In_Mode)
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal %s on formal: formal %s should be of mode other than IN", what,
                   formal.c_str());
    else if (vif_KindOf(inActual) == va_unconnected)
        msg_Report(SEVERITY_ERROR, position, "Illegal %s on formal %s: actual is OPEN", what,
                   formal.c_str());
}

// A conversion function or type conversion of the whole formal: its node in the association.
vifNode comproot_FormalConversion(vifNode inFormal, vifNode inFormalPart, vifNode inActual) {
    bool function = vif_KindOf(inFormalPart) == va_func_call;
    vifNode node = vif_AllocPermanentNode(function ? va_conversion_function_on_assoc
                                                   : va_type_conversion_on_assoc);
    if (function)
        vifSet_has_convert_func_name(node, vifGet_has_func_name(inFormalPart));
    // The node takes the constraint of the conversion, the same one sem_CompleteAssociations
    // checks the actual against, and not the constraint of the formal.
    vifSet_has_constraint(node, vifGet_has_constraint(inFormalPart));
    vifSet_has_converted_exp(node, sem_SingleConversionArgument(inFormalPart));
    comproot_CheckFormalConversion(inFormal, inFormalPart, inActual);
    return node;
}

// The order of has_param_s is kept: positional actuals are matched by index in this vector, and
// comproot_CompleteCall takes its front and back as the operands of an operator.
std::vector<vifNode> comproot_Formals(vifNode inSubprogram) {
    std::vector<vifNode> formals;
    vif_ForEachElement(vifGet_has_param_s(inSubprogram),
                       [&](vifNode inFormal) { formals.push_back(inFormal); });
    return formals;
}

// An indexed name completed against the index ranges of its settled prefix's array.
void comproot_CompleteIndexedOn(vifNode ioIndexed, vifNode inPrefix) {
    // Filled in by sem_ArrayIndexConstraint, so it may only be read after that call;
    // fromIndexConstraint is needed for the call but not used afterwards.
    vifNode arrayType = kVifNullNode;
    bool fromIndexConstraint = false;
    std::vector<vifNode> ranges;
    vif_ForEachElement(
        sem_ArrayIndexConstraint(vifGet_has_constraint(inPrefix), arrayType, fromIndexConstraint),
        [&](vifNode inRange) { ranges.push_back(inRange); });
    sem_CompleteIndexedName(ioIndexed, ranges, arrayType);
}

// The prefix of a name fixed to the interpretation of the name's root; an access value is
// dereferenced unless the name is itself the dereference. Null after a message.
vifNode comproot_FixPrefix(vifNode ioName, vifNode inInterpretation, bool inDereference) {
    vifNode prefix = vifGet_has_prefix(ioName);
    // A prefix that is already settled is kept; only an open one is narrowed to the
    // interpretation, which may give back a different node.
    if (sem_IsOverloaded(prefix))
        prefix = sem_CheckExpressionType(prefix, inInterpretation);
    if (prefix == kVifNullNode)
        return kVifNullNode;
    // For an indexed name or slice on an access value P, the prefix becomes P.all, so the index
    // ranges are looked up on the designated array. For an allocated name inDereference is false,
    // as another level would be one too many.
    if (inDereference && vif_KindOf(sem_TypeOfNode(prefix)) == va_access_type_decl)
        prefix = sem_NewAllocatedName(prefix, vifGet_has_srcpos(ioName));
    // The possibly replaced prefix must be stored, and the base object taken from it, before the
    // caller completes the rest of the name.
    vifSet_has_prefix(ioName, prefix);
    sem_SetBaseObject(ioName, prefix);
    return prefix;
}

// The element named by a selected name whose prefix was open: its placeholder keeps the text.
vifNode comproot_SelectedElement(vifNode inSelected, vifNode inPrefix) {
    vifNode type = sem_TypeOfNode(inPrefix);
    vifNode placeholder = vifGet_has_suffix(inSelected);
    // Without a record type, or without a text to look up, the suffix is returned as it stands,
    // null included, and the caller gives up on null.
    if (vif_KindOf(type) != va_record_type_decl || placeholder == kVifNullNode ||
        !vif_HasAttribute(placeholder, vifAttr_has_tmp))
        return placeholder;
    return name1_FindRecordElement(type, vif_Text(vifGet_has_tmp(placeholder)));
}

// A slice's discrete range checked against the index subtype of its fixed prefix; the slice takes
// its own constraint.
void comproot_FixSlice(vifNode ioSlice, vifNode inPrefix) {
    vifNode arrayType = kVifNullNode;
    bool fromIndexConstraint = false;
    // Only the first index range matters, because a slice is taken of a one-dimensional array.
    vifNode first = vif_FirstElement(
        sem_ArrayIndexConstraint(vifGet_has_constraint(inPrefix), arrayType, fromIndexConstraint));
    vifNode constraint = vifGet_has_constraint(ioSlice);
    vifNode range = vifGet_has_index_range(ioSlice);
    // With any of the three absent there is nothing to compare, and the slice is left untouched
    // without a message.
    if (first == kVifNullNode || constraint == kVifNullNode || range == kVifNullNode)
        return;
    vifNode prefixType = sem_TypeOfNode(inPrefix);
    // The slice shares the array type of its prefix but keeps its own constraint node, which
    // carries its bounds.
    vifSet_is_type(constraint, arrayType);
    vifSet_is_subtype(constraint, vif_KindOf(prefixType) == va_access_type_decl
                                      ? vifGet_is_subtype(vifGet_has_value_constraint(prefixType))
                                      : vifGet_is_subtype(vifGet_has_constraint(inPrefix)));
    vifNode index = vifGet_has_constraint(first);
    vifNode indexType = sem_TypeOfNode(index);
    uint32_t position = vifGet_has_srcpos(ioSlice);
    int rangeKind = vif_KindOf(range);
    if (rangeKind == va_ascending_range_constraint || rangeKind == va_descending_range_constraint) {
        vifNode left = vifGet_has_left_bound(range);
        vifNode right = vifGet_has_right_bound(range);
        // Each bound is settled on its own, so an error in one does not hide an error in the
        // other. A bound that fails becomes null.
        for (vifNode *bound : {&left, &right}) {
            if (sem_IsOverloaded(*bound)) {
                vifNode chosen = sem_ResolveForType(*bound, indexType);
                *bound =
                    chosen != kVifNullNode ? sem_CheckExpressionType(*bound, chosen) : kVifNullNode;
            }
            // The null test comes first, so a bound that could not be resolved gets no second
            // message about its type.
            if (*bound != kVifNullNode && !sem_TypesMatch(*bound, index)) {
                msg_Report(SEVERITY_ERROR, msg_NodePosition(*bound),
                           "Type check error: %s is not of type %s", "Expression",
                           msg_ExpandedName(indexType).c_str());
                *bound = kVifNullNode;
            }
        }
        // Written back even when null: resolving may have replaced the nodes, and a null bound
        // stops the range from passing as checked.
        vifSet_has_left_bound(range, left);
        vifSet_has_right_bound(range, right);
        // The range checks, the level and the null-range indicator all need both bounds; after a
        // failure the range keeps the values it had.
        if (left != kVifNullNode && right != kVifNullNode) {
            sem_ReportOutOfRange(left, index, "subtype", "constraint", msg_NodePosition(left));
            sem_ReportOutOfRange(right, index, "subtype", "constraint", msg_NodePosition(right));
            int level = isstatic_CombineLevels({comproot_Level(left), comproot_Level(right)});
            vifSet_has_evaluation_time(range, level);
            // The indicator stays unknown unless both bounds are locally static, since otherwise
            // they cannot be compared during analysis.
            int null = vifEnum::VIF_Range_Unknown;
            if (level == vifEnum::Locally_Static_Evaluation) {
                bool ascending = rangeKind == va_ascending_range_constraint;
                // The operands swap with the direction. For 3 to 1 the test is 3 <= 1, which
                // fails, so the range is null; for 3 downto 1 it is 1 <= 3, so it is not null.
                bool notNull = ascending ? sem_StaticLessOrEqual(left, right) != 0
                                         : sem_StaticLessOrEqual(right, left) != 0;
                null = notNull ? vifEnum::VIF_Range_Is_Not_Null : vifEnum::VIF_Range_Is_Null;
            }
            vifSet_has_null_range_indicator(range, null);
        }
    } else if (comproot_Level(range) == vifEnum::Locally_Static_Evaluation &&
               comproot_Level(index) == vifEnum::Locally_Static_Evaluation &&
               sem_RangeIsNullOrStatic(range, index) == 0) {
        msg_Report(SEVERITY_ERROR, position, "Range is not included inside the range of %s %s",
                   "subtype", "constraint");
    }
    // The range takes the subtype and type of the index even after a message, so later code finds
    // it typed.
    vifSet_is_subtype(range, vifGet_is_subtype(index));
    vifSet_is_type(range, vifGet_is_type(index));
}

// An allocated, indexed, selected or sliced name whose root was left overloaded, fixed from the
// root outward once the context chose the root's interpretation.
vifNode comproot_FixOpenName(vifNode ioName, vifNode inInterpretation) {
    int kind = vif_KindOf(ioName);
    // Emptied before the prefix is fixed, so the list is gone even when that fails and null is
    // returned.
    vifSet_has_tmp(ioName, kVifEmptyList);
    // An allocated name is itself the dereference, and a selected element inserts its own below,
    // so neither asks comproot_FixPrefix for one.
    vifNode prefix = comproot_FixPrefix(ioName, inInterpretation,
                                        kind != va_allocated && kind != va_selected_element);
    if (prefix == kVifNullNode)
        return kVifNullNode;
    switch (kind) {
    case va_allocated:
        // The name denotes the designated object, so its constraint comes from the access type.
        // Its level is dynamic whatever the prefix, as the object exists only at run time.
        vifSet_has_constraint(ioName, sem_DesignatedConstraint(vifGet_has_constraint(prefix)));
        vifSet_has_evaluation_time(ioName, vifEnum::Dynamic_Evaluation);
        return ioName;
    case va_indexed:
        comproot_CompleteIndexedOn(ioName, prefix);
        return ioName;
    case va_selected_element: {
        // For P.X with P an access to a record, the prefix becomes P.all, so that the element is
        // looked up in the record type and not in the access type.
        if (vif_KindOf(sem_TypeOfNode(prefix)) == va_access_type_decl) {
            prefix = sem_NewAllocatedName(prefix, vifGet_has_srcpos(ioName));
            vifSet_has_prefix(ioName, prefix);
        }
        vifNode element = comproot_SelectedElement(ioName, prefix);
        if (element == kVifNullNode)
            return kVifNullNode;
        vifSet_has_suffix(ioName, element);
        vifSet_has_constraint(ioName, vifGet_has_constraint(element));
        // Set again because the prefix may have been replaced by its dereference after
        // comproot_FixPrefix set the base object.
        sem_SetBaseObject(ioName, prefix);
        vifSet_has_evaluation_time(ioName, comproot_NameLevel(comproot_Level(prefix)));
        return ioName;
    }
    default: {
        // Must run before the level is computed: it settles the bounds and stores the evaluation
        // time of the range, which is read next.
        comproot_FixSlice(ioName, prefix);
        vifSet_has_evaluation_time(
            ioName, comproot_NameLevel(isstatic_CombineLevels(
                        {comproot_Level(prefix), comproot_Level(vifGet_has_index_range(ioName))})));
        return ioName;
    }
    }
}

} // namespace

// One cursor runs over the formals in two passes: positional associations take the first ones,
// then each remaining formal is appended with its named actual or default. For formals X, Y, Z and
// the call F(A, Z => C), A goes to X, Y gets its default and Z gets C, so the list ends in the
// order X, Y, Z.
void sem_CompleteAssociations(vifNode inSubprogram, vifList &ioAssociations,
                              const std::vector<vifNode> &inNamedActuals,
                              const AssociationTarget *inTarget, bool inFunction, int &ioLevel) {
    // A component, entity or block has no parameters: its formals are the map's generics or
    // ports, which the target holds.
    bool map = !vif_HasAttribute(inSubprogram, vifAttr_has_param_s);
    // A map must be passed with a target, since only the target can supply its formals.
    std::vector<vifNode> formals =
        map && inTarget != nullptr ? inTarget->formals : comproot_Formals(inSubprogram);
    size_t next = 0;
    vif_ForEachElement(ioAssociations, [&](vifNode inAssociation) {
        // Positional associations beyond the last formal are left as they are.
        if (next >= formals.size())
            return;
        vifNode formal = formals[next++];
        vifNode actual = vifGet_has_actual(inAssociation);
        // Read before the actual is replaced, as the checked actual may be null. A positional
        // association has no formal part in the source, so the formal's reference takes the
        // position of the actual.
        uint32_t position = msg_NodePosition(actual);
        vifSet_has_actual(inAssociation,
                          comproot_CheckActual(formal, actual, vifGet_has_constraint(formal),
                                               inFunction, ioLevel));
        vifSet_has_formal(inAssociation, sem_NewUsedObject(formal, position));
    });
    // The cursor continues after the last positional formal, which keeps the appended associations
    // in formal order.
    for (; next < formals.size(); next++) {
        vifNode formal = formals[next];
        // namedFormals and inNamedActuals run in parallel: entry n of both belongs to the same
        // named association.
        size_t named = inTarget != nullptr ? inTarget->namedFormals.size() : 0;
        vifNode association = kVifNullNode;
        uint32_t first = 0;
        // Cleared only by a subelement that could not be added. An association of the whole formal
        // leaves it true and so also passes through compform_CheckSubelementCoverage.
        bool placed = true;
        for (size_t n = 0; n < named; n++) {
            vifNode formalPart = inTarget->namedFormals[n];
            if (sem_InterfaceObjectOfFormal(formalPart) != formal)
                continue;
            // One association serves all parts of the formal. For F(1) => A, F(2) => B it is
            // created at the first part, whose position is kept for the coverage check, and the
            // second part joins it.
            if (association == kVifNullNode) {
                association = vif_AllocPermanentNode(va_complete_association_of_formal);
                first = msg_NodePosition(formalPart);
            }
            int kind = vif_KindOf(formalPart);
            bool conversion = sem_IsFormalConversion(formalPart);
            // A conversion whose argument is the formal itself covers the whole formal. One around
            // a subelement, such as a conversion of F(1), falls through to the gathering below.
            if (conversion &&
                vif_KindOf(sem_ConvertedFormal(formalPart)) == va_general_used_object) {
                vifSet_has_formal(association,
                                  comproot_FormalConversion(formal, formalPart, inNamedActuals[n]));
                // The actual has to fit the conversion, so the constraint is that of the formal
                // part and not of the formal.
                vifSet_has_actual(association,
                                  comproot_CheckActual(formal, inNamedActuals[n],
                                                       vifGet_has_constraint(formalPart),
                                                       inFunction, ioLevel));
                // The whole formal is now associated, so no further parts are looked for.
                break;
            }
            if (kind == va_general_used_object) {
                vifSet_has_formal(association, formalPart);
                vifSet_has_actual(association, comproot_CheckActual(formal, inNamedActuals[n],
                                                                    vifGet_has_constraint(formal),
                                                                    inFunction, ioLevel));
                break;
            }
            // A converted subelement gets the same checks as a converted formal, but no conversion
            // node is built here; the formal part itself goes to compform_AddSubelement.
            if (conversion)
                comproot_CheckFormalConversion(formal, formalPart, inNamedActuals[n]);
            vifNode actual = comproot_CheckActual(
                formal, inNamedActuals[n], vifGet_has_constraint(formalPart), inFunction, ioLevel);
            placed = compform_AddSubelement(association, formal, formalPart, actual);
            // After a rejected subelement the rest are skipped, and so is the coverage check,
            // which would otherwise report elements that were written but never added.
            if (!placed)
                break;
        }
        // Appended even after a failed subelement: the formal was named, so it must not receive
        // its default as well.
        if (association != kVifNullNode) {
            if (placed)
                compform_CheckSubelementCoverage(association, formal, first);
            vif_Append(ioAssociations, va_complete_association_of_formal, association);
            continue;
        }
        // No actual names this formal, so its default is used; a map and a subprogram build that
        // association differently.
        vifNode left = map ? sem_NewMapDefaultAssociation(formal, vifGet_has_srcpos(formal))
                           : sem_NewDefaultAssociation(formal, inSubprogram, 0);
        // An omitted argument counts towards the level just as a written one does, because its
        // default is evaluated for the call.
        if (inFunction)
            ioLevel = isstatic_CombineLevels({ioLevel, comproot_Level(vifGet_has_actual(left))});
        vif_Append(ioAssociations, va_complete_association_of_formal, left);
    }
}

void comproot_CompleteCall(vifNode ioCall, vifNode inSubprogram,
                           const std::vector<vifNode> &inNamedActuals,
                           const AssociationTarget *inTarget) {
    bool function = vif_KindOf(ioCall) == va_func_call;
    // Starts from the subprogram's own level, which the actuals are then combined into, so the
    // declaration has its say even in a call without arguments.
    int level = comproot_Level(inSubprogram);
    vifList associations = vifGet_has_assoc_s(ioCall);
    // A call written without arguments has no list yet, but its defaults still need one to be
    // appended to.
    if (associations == kVifEmptyList)
        associations = vif_NewList(va_complete_association_of_formal);
    // A predefined operator of a constrained array type takes operands of any bounds.
    vifNode relaxed = kVifNullNode;
    if (vif_KindOf(inSubprogram) == va_implicit_operator_decl) {
        std::vector<vifNode> formals = comproot_Formals(inSubprogram);
        // Front and back are the two operands, or the same formal for a unary operator; the
        // formals must not be empty. Testing relaxed keeps a type shared by both operands from
        // being relaxed twice.
        for (vifNode formal : {formals.front(), formals.back()}) {
            vifNode type = sem_TypeOfNode(formal);
            if (relaxed == kVifNullNode && vif_KindOf(type) == va_constrained_array_type_decl) {
                sem_RelaxIndexConstraint(type);
                relaxed = type;
            }
        }
    }
    sem_CompleteAssociations(inSubprogram, associations, inNamedActuals, inTarget, function, level);
    // The change is made on the type declaration itself, which other uses share, so it must be
    // undone as soon as the actuals have been checked.
    if (relaxed != kVifNullNode)
        sem_RestoreIndexConstraint(relaxed);
    // Stored only now because the list is passed by reference and may be the one created above.
    vifSet_has_assoc_s(ioCall, associations);
    vifSet_has_tmp(ioCall, kVifEmptyList);
    // A procedure call has no result, so neither constraint nor level is recorded for it.
    if (!function) {
        vifSet_has_proc_name(ioCall, inSubprogram);
        return;
    }
    vifSet_has_func_name(ioCall, inSubprogram);
    vifSet_has_constraint(ioCall, vifGet_has_constraint(inSubprogram));
    vifSet_has_evaluation_time(ioCall, level);
    // Folding receives only the call node, so the function, associations, constraint and level
    // must be set on it beforehand.
    if (vif_HasAttribute(inSubprogram, vifAttr_has_operator))
        sem_FoldOperatorCall(ioCall);
    sem_CheckImpureCall(ioCall, vifGet_has_srcpos(ioCall));
}

// Moves both vectors out of the list, so the caller must not rely on them afterwards. Keeping the
// same call again replaces its earlier data.
void comproot_KeepPendingCall(vifNode inCall, AssociationList &ioList) {
    if (!gAnalysis.pendingCalls)
        gAnalysis.pendingCalls = std::make_shared<PendingCalls>();
    PendingCalls::Call &call = gAnalysis.pendingCalls->calls[inCall];
    call.namedActuals = std::move(ioList.namedActuals);
    call.targets = std::move(ioList.targets);
}

// The caller must go on with the returned node: an indexed_func_call is replaced by a new call or
// indexed name, while the other kinds are completed in place.
vifNode comproot_AnalyzeCompositeName(vifNode inName, vifNode inInterpretation) {
    switch (vif_KindOf(inName)) {
    case va_func_call: {
        std::vector<vifNode> named;
        AssociationTarget chosen;
        bool found = false;
        // A call with no pending entry, or none for this interpretation, is completed without a
        // target; formals past the positional actuals then get their defaults.
        if (gAnalysis.pendingCalls) {
            auto pending = gAnalysis.pendingCalls->calls.find(inName);
            if (pending != gAnalysis.pendingCalls->calls.end()) {
                named = std::move(pending->second.namedActuals);
                // Targets are matched by declaration node. The chosen one is moved into a local,
                // since erasing the entry destroys the others and would leave a reference into it
                // dangling.
                for (AssociationTarget &target : pending->second.targets) {
                    if (target.target == inInterpretation) {
                        chosen = std::move(target);
                        found = true;
                    }
                }
                gAnalysis.pendingCalls->calls.erase(pending);
            }
        }
        comproot_CompleteCall(inName, inInterpretation, named, found ? &chosen : nullptr);
        return inName;
    }
    case va_indexed_func_call:
        return sem_MakeIndexedFunctionCall(inName, inInterpretation, vifGet_has_srcpos(inName));
    case va_allocated:
    case va_indexed:
    case va_selected_element:
    case va_slice:
        return comproot_FixOpenName(inName, inInterpretation);
    default:
        sem_RuleNotImplemented(kComprootSource, __LINE__);
        return kVifNullNode;
    }
}

// F(1) can mean a call of F with the actual 1, or element 1 of the array returned by F called
// without arguments. The kind of the interpretation decides which one is built.
vifNode sem_MakeIndexedFunctionCall(vifNode inName, vifNode inInterpretation, uint32_t inPosition) {
    vifList expressions = vifGet_has_index_exp_s(inName);
    if (vif_KindOf(inInterpretation) != va_indexed_func_decl) {
        vifNode call = vif_AllocPermanentNode(va_func_call);
        vifSet_has_srcpos(call, inPosition);
        vifList associations = vif_NewList(va_complete_association_of_formal);
        // The elements of the parenthesis become positional associations without a formal;
        // sem_CompleteAssociations fills the formals in by order.
        vif_ForEachElement(expressions, [&](vifNode inExpression) {
            vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
            vifSet_has_actual(association, inExpression);
            vif_Append(associations, va_complete_association_of_formal, association);
        });
        vifSet_has_assoc_s(call, associations);
        // There are no named actuals in this form, so formals beyond the given elements can only
        // take their defaults.
        comproot_CompleteCall(call, inInterpretation, {}, nullptr);
        return call;
    }
    vifList function = kVifEmptyList;
    // sem_NewFunctionCall takes a list of candidates, so the single function is wrapped in a
    // volatile one.
    vif_AppendVolatile(function, va_ITEM, vifGet_has_func_name(inInterpretation));
    vifNode prefix = sem_NewFunctionCall(function, inPosition);
    // A function returning an access value is dereferenced first, so the index applies to the
    // designated array.
    if (vif_KindOf(sem_TypeOfNode(prefix)) == va_access_type_decl)
        prefix = sem_NewAllocatedName(prefix, inPosition);
    vifNode indexed = vif_AllocPermanentNode(va_indexed);
    vifSet_has_srcpos(indexed, inPosition);
    vifSet_has_prefix(indexed, prefix);
    // The elements go into a new list, because sem_CheckIndexExpressions writes the settled
    // expressions back into the cells it walks.
    vifList permanent = vif_NewList(va_NAME_EXP);
    vif_ForEachElement(expressions, [&](vifNode inExpression) {
        vif_Append(permanent, va_NAME_EXP, inExpression);
    });
    vifSet_has_index_exp_s(indexed, permanent);
    sem_SetBaseObject(indexed, prefix);
    // Comes last: completing the name reads the prefix and the index expressions just stored in
    // it.
    comproot_CompleteIndexedOn(indexed, prefix);
    return indexed;
}

void sem_CompleteIndexedName(vifNode ioIndexed, const std::vector<vifNode> &inIndexRanges,
                             vifNode inArrayType) {
    // The level starts from the prefix and each index is combined into it, so one dynamic index is
    // enough to keep A(I) from being static.
    int level = comproot_Level(vifGet_has_prefix(ioIndexed));
    sem_CheckIndexExpressions(inIndexRanges, vifGet_has_index_exp_s(ioIndexed), level);
    vifSet_has_evaluation_time(ioIndexed, comproot_NameLevel(level));
    // An element of a terminal of an array nature is of the element subnature.
    vifNode element = vif_HasAttribute(inArrayType, vifAttr_has_elem_subnature)
                          ? vifGet_has_elem_subnature(inArrayType)
                          : vifGet_has_elem_subtype(inArrayType);
    vifSet_has_constraint(ioIndexed, vifGet_has_constraint(element));
}

// Walks the two lists side by side and stops at the end of the shorter. A differing number of
// indexes is not reported here, and surplus expressions stay unchecked.
void sem_CheckIndexExpressions(const std::vector<vifNode> &inIndexRanges, vifList inExpressions,
                               int &ioLevel) {
    size_t index = 0;
    // Word 1 of the list leads to the first cell and word 1 of a cell to the next, with 0 at the
    // end; word 3 of a cell holds the expression.
    for (vifRef cell = inExpressions != kVifEmptyList ? vif_Word(inExpressions, 1) : 0;
         cell != 0 && index < inIndexRanges.size(); cell = vif_Word(cell, 1), index++) {
        vifNode range = vifGet_has_constraint(inIndexRanges[index]);
        vifNode expression = vif_Word(cell, 3);
        // An expression still waiting for a type is settled against the index range; one that has
        // its type only needs to be readable, and becomes null if it is not.
        if (sem_IsOverloaded(expression) || comproot_TakesContextType(expression))
            expression = comproot_Settle(expression, range);
        else if (sem_CheckReadAccess(expression, msg_NodePosition(expression)) == 0)
            expression = kVifNullNode;
        // The cell is overwritten in place, so the name ends up holding the settled expression, or
        // null after an error.
        vif_Word(cell, 3) = expression;
        // A failed index is skipped and does not touch the level, unlike a failed actual of a
        // function in comproot_CheckActual.
        if (expression == kVifNullNode)
            continue;
        sem_CheckArrayShape(expression, range);
        ioLevel = isstatic_CombineLevels({ioLevel, comproot_Level(expression)});
    }
}
