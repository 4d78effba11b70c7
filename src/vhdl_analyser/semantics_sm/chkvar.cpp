// Variable assignment targets: a walk from the target name down to the object it assigns, and
// for an aggregate target the check that no two element names reach the same element.
#include "vhdl_analyser/semantics_sm/chkvar.h"

#include <utility>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/assign.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Decides whether a name or aggregate may be assigned as a variable, and parses waveform elements
// against the current target. chkvar_CheckVariableTarget follows prefixes and aliases down to a
// declaration; for an aggregate it hands itself to chkvar_CheckAggregateTarget, which checks the
// elements and compares each with those accepted before it through chkvar_Overlap. The variable
// and waveform halves share gAssignment, whose target must be set before they run. A null target
// there means that an earlier check failed: parsing goes on, but the checks that depend on the
// target are skipped.
CurrentAssignment gAssignment;

namespace {

const char *const kIllegalTarget = "Assignment error: %s is illegal target of variable assignment";

// Reports and returns 0, the answer for an illegal target, so that a caller can refuse in a single
// return statement. inWhat becomes the subject of the message.
int chkvar_Refuse(const char *inWhat, uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition, kIllegalTarget, inWhat);
    return 0;
}

// Through aliases and used objects to what they name.
vifNode chkvar_Skip(vifNode inNode) {
    // A loop, since an alias may name another alias or a used object. It stops at an indexed name,
    // selected element or slice, whose own prefix may still be an alias.
    for (;;) {
        int kind = vif_KindOf(inNode);
        if (kind == va_alias_decl)
            inNode = vifGet_has_aliased_object(inNode);
        else if (kind == va_general_used_object)
            inNode = vifGet_has_obj_def(inNode);
        else
            return inNode;
    }
}

// The name kinds that have a prefix and denote a part of it.
bool chkvar_IsName(int inKind) {
    return inKind == va_indexed || inKind == va_selected_element || inKind == va_slice;
}

// The first index expression of an indexed name.
vifNode chkvar_FirstIndex(vifNode inIndexed) {
    // Word 1 of the list leads to the first cell. In a cell, word 1 leads to the next cell and
    // word 3 is the expression; 0 ends the chain.
    vifList indexes = vifGet_has_index_exp_s(inIndexed);
    vifRef cell = indexes != kVifEmptyList ? vif_Word(indexes, 1) : 0;
    return cell != 0 ? vif_Word(cell, 3) : kVifNullNode;
}

// The bounded range of the first index of an object's subtype, or null.
vifNode chkvar_FirstIndexRange(vifNode inObject) {
    // Not every node that can be a prefix has a constraint attribute, so its presence is tested
    // before it is read.
    if (inObject == kVifNullNode || !vif_HasAttribute(inObject, vifAttr_has_constraint))
        return kVifNullNode;
    vifNode constraint = sem_EffectiveConstraint(vifGet_has_constraint(inObject));
    vifNode range = kVifNullNode;
    if (vif_KindOf(constraint) == va_index_constraint)
        vif_ForEachElement(vifGet_has_index_range_s(constraint), [&](vifNode inRange) {
            // The walk visits all the index ranges; the null test keeps the first one that could
            // be normalized.
            if (range == kVifNullNode)
                range = sem_NormalizeRange(inRange);
        });
    return range;
}

// Judges a subprogram parameter by its class first and its mode second. Constant and signal
// parameters are refused whatever their mode, and a variable parameter must be one that the
// subprogram may write.
int chkvar_CheckParameter(vifNode inParameter, uint32_t inPosition) {
    switch (vifGet_has_class(inParameter)) {
    case vifEnum::Constant_Object:
        return chkvar_Refuse("constant parameter (of mode IN)", inPosition);
    case vifEnum::Signal_Object:
        return chkvar_Refuse("signal parameter", inPosition);
    case vifEnum::Variable_Object:
        // A reference that is not allowed here ends the check before the mode is looked at, so no
        // second message is added by this function.
        if (sem_CheckObjectReference(inParameter, inPosition) == 0)
            return 0;
        switch (vifGet_has_mode(inParameter)) {
        case vifEnum::Inout_Mode:
        case vifEnum::Buffer_Mode:
        case vifEnum::Out_Mode:
            return 1;
        case vifEnum::Linkage_Mode:
            return chkvar_Refuse("parameter of mode LINKAGE", inPosition);
        default:
            return chkvar_Refuse("parameter of mode IN", inPosition);
        }
    default:
        sem_RuleNotImplemented("semantics_af/chkvar", 289);
        return 0;
    }
}

} // namespace

// Gets the integer value of an expression that is known at analysis time. outValue is written only
// on success, so a caller must test the result before using it.
bool chkvar_StaticInteger(vifNode inExpression, int64_t &outValue) {
    vifNode value = sem_StaticValueOf(inExpression);
    WideInteger wide = 0;
    if (value == kVifNullNode || !arith_IntegerOfValue(value, wide))
        return false;
    outValue = static_cast<int64_t>(wide);
    return true;
}

// Checks the elements of an aggregate target in order and stops at the first error, so one
// aggregate gets at most one message from this loop. inCheckElement decides whether an element
// alone is a legal target, and inObjectWord ends the duplicate message.
int chkvar_CheckAggregateTarget(vifNode inAggregate, int (*inCheckElement)(vifNode, uint32_t),
                                const char *inObjectWord) {
    vifList accepted = kVifEmptyList;
    int legal = 1;
    vif_ForEachElement(vifGet_has_assoc_s(inAggregate), [&](vifNode inAssociation) {
        // This return leaves only the visitor, not the function, so the elements after an error
        // are still visited but do nothing.
        if (legal == 0)
            return;
        vifNode element = vifGet_has_associated_exp(inAssociation);
        uint32_t position = msg_NodePosition(element);
        // A null element skips this check and falls into the next branch, which reports it.
        if (element != kVifNullNode && inCheckElement(element, position) == 0) {
            legal = 0;
        } else if (element == kVifNullNode || vif_IsMember(va_SUB_AGG, vif_KindOf(element))) {
            msg_Report(SEVERITY_ERROR, position,
                       "Assignment error : aggregate with multiple dimensions cannot be target "
                       "of assignments");
            // The static test has to come before the overlap test: chkvar_SameElement treats
            // indexes without a static value as different, so a repeated element could pass
            // unnoticed.
            legal = 0;
        } else if (!isstatic_IsStaticName(element)) {
            msg_Report(SEVERITY_ERROR, position, "Name is not locally static");
            legal = 0;
        } else if (chkvar_OverlapsAny(element, accepted) != 0) {
            msg_Report(SEVERITY_ERROR, position,
                       "Aggregate assignment error: multiple assignments to the same identified "
                       "%s",
                       inObjectWord);
            legal = 0;
        } else {
            // Only accepted names are kept for comparison. For the target (a(0), a(1), a(0)) the
            // third element is compared with a(0) and a(1), matches the first and is reported.
            vif_AppendVolatile(accepted, va_NAME_EXP, element);
        }
    });
    // Reached after success and failure alike, so the temporary list is released on both paths.
    vif_FreeVolatileList(accepted);
    return legal;
}

// Finds the whole object that a name is part of, r for r.f(3), by going through prefixes and
// aliases. Two names with different results here are taken not to overlap.
vifNode chcktarg_TargetObject(vifNode inName) {
    vifNode node = chkvar_Skip(inName);
    while (chkvar_IsName(vif_KindOf(node)) || vif_KindOf(node) == va_allocated) {
        vifNode object = vifGet_has_base_obj_def(node);
        // The recorded base object, when there is one, saves the walk through the prefixes.
        // Otherwise the loop goes down one prefix at a time.
        node = chkvar_Skip(object != kVifNullNode ? object : vifGet_has_prefix(node));
    }
    return node;
}

// Returns 1 for a legal target and 0 after a refusal. Names are followed in the loop rather than
// by recursion; only aggregates call back into this function, for their elements.
int chkvar_CheckVariableTarget(vifNode inTarget, uint32_t inPosition) {
    vifNode node = inTarget;
    uint32_t position = inPosition;
    for (;;) {
        switch (vif_KindOf(node)) {
        case va_variable_decl:
        case va_shared_variable_decl:
        case va_allocated:
            return sem_CheckObjectReference(node, position);
        case va_general_used_object:
            node = vifGet_has_obj_def(node);
            continue;
        case va_alias_decl:
            node = vifGet_has_aliased_object(node);
            continue;
        case va_indexed:
        case va_selected_element:
        case va_slice: {
            vifNode prefix = vifGet_has_prefix(node);
            // A function result cannot itself be assigned, but an access value returned by a
            // function points to an object that can. This must be tested before the walk moves to
            // the prefix, where the call would be refused as a function call.
            if (vif_KindOf(prefix) == va_func_call &&
                vif_KindOf(sem_TypeOfNode(prefix)) == va_access_type_decl)
                return 1;
            node = prefix;
            continue;
        }
        case va_named_agg_assoc:
        case va_positional_agg_assoc:
            node = vifGet_has_associated_exp(node);
            // The position moves along with the node, so that a message points at the element and
            // not at the start of the aggregate.
            position = msg_NodePosition(node);
            continue;
        case va_named_array_agg:
        case va_named_sub_agg:
        case va_positional_array_agg:
        case va_record_agg:
            // Passing this same function makes the elements obey the rules of a plain target,
            // nested aggregates included.
            return chkvar_CheckAggregateTarget(node, chkvar_CheckVariableTarget, "variable");
        case va_non_static_array_agg:
        case va_non_static_sub_agg:
            return chkvar_Refuse("non locally static aggregate object", position);
        case va_binary_operation:
        case va_unary_operation:
            return chkvar_Refuse("operation", position);
        case va_func_call:
            return chkvar_Refuse("function call", position);
        case va_constant_decl:
            return chkvar_Refuse("constant", position);
        case va_file_decl:
            return chkvar_Refuse("file", position);
        case va_signal_decl:
        case va_port_decl:
            return chkvar_Refuse("signal", position);
        case va_subp_param_decl:
            return chkvar_CheckParameter(node, position);
        case va_free_quantity_decl:
        case va_across_quantity_decl:
        case va_through_quantity_decl:
            // Quantities are assignable only while a simultaneous procedural statement is being
            // analysed. Elsewhere they are refused with the same words as an expression, so the
            // result depends on gAnalysis.currentConstruct.
            if (vif_KindOf(gAnalysis.currentConstruct) == va_simultaneous_procedural_stm)
                return 1;
            return chkvar_Refuse("expression", position);
        default:
            return chkvar_Refuse("expression", position);
        }
    }
}

// Completes the statement in gAssignment once its source is known. The expression and the name are
// stored only after the target has passed, so a refused assignment leaves both unset and gives
// null.
vifNode chkvar_EndVariableAssignment(vifNode inSource) {
    vifNode target = gAssignment.target;
    if (target == kVifNullNode || chkvar_CheckVariableTarget(target, msg_NodePosition(target)) == 0)
        return kVifNullNode;
    vifSet_has_assigned_exp(gAssignment.statement, inSource);
    vifSet_has_variable_name(gAssignment.statement, target);
    return inSource;
}

// Compares a name with those in the list until one overlaps. An empty list gives 0.
int chkvar_OverlapsAny(vifNode inName, vifList inNames) {
    int overlaps = 0;
    vif_ForEachElement(inNames, [&](vifNode inOther) {
        if (overlaps == 0)
            overlaps = chkvar_Overlap(inName, inOther);
    });
    return overlaps;
}

// Tells whether two names can reach a common element. Two slices of one prefix are compared by
// their bounds; other pairs overlap when they are the same element or one lies inside the other.
int chkvar_Overlap(vifNode inFirst, vifNode inSecond) {
    if (chcktarg_TargetObject(inFirst) != chcktarg_TargetObject(inSecond))
        return 0;
    vifNode first = chkvar_Skip(inFirst);
    vifNode second = chkvar_Skip(inSecond);
    if (vif_KindOf(first) == va_slice && vif_KindOf(second) == va_slice &&
        chkvar_SamePrefix(first, second) != 0) {
        int64_t firstLow = 0, firstHigh = 0, secondLow = 0, secondHigh = 0;
        // Bounds that cannot be determined count as an overlap, so two such slices of the same
        // prefix are refused together.
        if (!chkvar_ElementRange(first, firstLow, firstHigh) ||
            !chkvar_ElementRange(second, secondLow, secondHigh))
            return 1;
        auto order = [](int64_t &ioLow, int64_t &ioHigh) {
            if (ioLow > ioHigh)
                std::swap(ioLow, ioHigh);
        };
        // chkvar_ElementRange gives bounds as left and right, so a descending slice arrives with
        // the larger one first and must be put in order before the test. 7 downto 4 becomes 4 to 7
        // and 3 downto 0 becomes 0 to 3; 3 >= 4 fails, so they do not overlap. With 4 downto 0
        // both comparisons hold and they do.
        order(firstLow, firstHigh);
        order(secondLow, secondHigh);
        return firstHigh >= secondLow && secondHigh >= firstLow ? 1 : 0;
    }
    // Containment is tested in both directions because chkvar_Contains looks only for the second
    // name around the first: r.f lies in r, but r does not lie in r.f.
    return chkvar_SameElement(first, second) != 0 || chkvar_Contains(first, second) != 0 ||
                   chkvar_Contains(second, first) != 0
               ? 1
               : 0;
}

// Tells whether two names, possibly built from separate nodes, denote the same element. Kinds
// without a case below, such as declarations, are equal only when they are the same node.
int chkvar_SameElement(vifNode inFirst, vifNode inSecond) {
    vifNode first = chkvar_Skip(inFirst);
    vifNode second = chkvar_Skip(inSecond);
    if (first == second)
        return 1;
    int kind = vif_KindOf(first);
    if (kind != vif_KindOf(second) || chcktarg_TargetObject(first) != chcktarg_TargetObject(second))
        return 0;
    switch (kind) {
    case va_indexed: {
        vifNode firstPrefix = vifGet_has_prefix(first);
        vifNode secondPrefix = vifGet_has_prefix(second);
        // The prefixes are read without chkvar_Skip so that an alias still shows. Its index
        // numbering can differ from the object's, and the written indexes cannot then be compared
        // directly.
        bool aliased =
            vif_KindOf(firstPrefix) == va_alias_decl || vif_KindOf(secondPrefix) == va_alias_decl;
        if (aliased) {
            int64_t firstLow = 0, firstHigh = 0, secondLow = 0, secondHigh = 0;
            // chkvar_ElementRange translates both indexes to the object's numbering. For an
            // indexed name low and high are the same value, so comparing the low ones is enough.
            return chkvar_ElementRange(first, firstLow, firstHigh) &&
                           chkvar_ElementRange(second, secondLow, secondHigh) &&
                           firstLow == secondLow
                       ? 1
                       : 0;
        }
        if (chkvar_SameElement(firstPrefix, secondPrefix) == 0)
            return 0;
        vifList firstIndexes = vifGet_has_index_exp_s(first);
        vifList secondIndexes = vifGet_has_index_exp_s(second);
        vifRef a = firstIndexes != kVifEmptyList ? vif_Word(firstIndexes, 1) : 0;
        vifRef b = secondIndexes != kVifEmptyList ? vif_Word(secondIndexes, 1) : 0;
        for (; a != 0 && b != 0; a = vif_Word(a, 1), b = vif_Word(b, 1)) {
            int64_t x = 0, y = 0;
            // An index without a static value makes the names unequal, as a different value does.
            if (!chkvar_StaticInteger(vif_Word(a, 3), x) ||
                !chkvar_StaticInteger(vif_Word(b, 3), y) || x != y)
                return 0;
        }
        // Both lists must end together; names with different numbers of indexes are not equal.
        return a == 0 && b == 0 ? 1 : 0;
    }
    case va_selected_element:
        return chkvar_SameElement(vifGet_has_prefix(first), vifGet_has_prefix(second)) != 0 &&
                       vifGet_has_int_32(vifGet_has_suffix(first)) ==
                           vifGet_has_int_32(vifGet_has_suffix(second))
                   ? 1
                   : 0;
    case va_slice: {
        int64_t firstLow = 0, firstHigh = 0, secondLow = 0, secondHigh = 0;
        if (!chkvar_ElementRange(first, firstLow, firstHigh) ||
            !chkvar_ElementRange(second, secondLow, secondHigh))
            return 0;
        // The bounds are accepted in either order, since they come back as left and right and the
        // direction is not part of the comparison.
        return (firstLow == secondLow && firstHigh == secondHigh) ||
                       (firstLow == secondHigh && firstHigh == secondLow)
                   ? 1
                   : 0;
    }
    default:
        return 0;
    }
}

// Tells whether inName is a part of inOther. The first loop looks for inOther among the prefixes
// of inName, so a(3).f is found inside both a(3) and a. The rest handles an index that falls
// inside a slice, where neither name is a prefix of the other.
int chkvar_Contains(vifNode inName, vifNode inOther) {
    vifNode name = chkvar_Skip(inName);
    for (vifNode prefix = name; chkvar_IsName(vif_KindOf(prefix));) {
        // The step comes before the comparison, so inName itself is not compared; equality is left
        // to chkvar_SameElement.
        prefix = chkvar_Skip(vifGet_has_prefix(prefix));
        if (chkvar_SameElement(prefix, inOther) != 0)
            return 1;
    }
    vifNode other = chkvar_Skip(inOther);
    if (vif_KindOf(name) != va_indexed || vif_KindOf(other) != va_slice ||
        chkvar_SameElement(vifGet_has_prefix(name), vifGet_has_prefix(other)) == 0)
        return 0;
    vifNode index = chkvar_FirstIndex(name);
    vifNode range = sem_NormalizeRange(vifGet_has_index_range(other));
    // For a(5) against a(7 downto 4) the prefixes agree and 5 lies in the range, which gives 1. A
    // missing index or range gives 0.
    return index != kVifNullNode && range != kVifNullNode && sem_StaticRangeTest(index, range) != 0
               ? 1
               : 0;
}

int chkvar_SamePrefix(vifNode inFirst, vifNode inSecond) {
    auto skip = [](vifNode inNode) {
        vifNode node = chkvar_Skip(inNode);
        // A slice keeps the index values of the array it is taken from, so nested slices can be
        // peeled away and their bounds still compared: a(7 downto 0)(5 downto 2) and a(3 downto 0)
        // both lead to a.
        while (vif_KindOf(node) == va_slice)
            node = chkvar_Skip(vifGet_has_prefix(node));
        return node;
    };
    vifNode first = skip(inFirst);
    vifNode second = skip(inSecond);
    if (vif_KindOf(first) != vif_KindOf(second))
        return 0;
    if (vif_KindOf(first) == va_selected_element)
        return vifGet_has_suffix(first) == vifGet_has_suffix(second) ? 1 : 0;
    return first == second ? 1 : 0;
}

// Gives the static bounds of a slice, or the first index of an indexed name as both bounds.
// Despite the parameter names they are the left and right bounds, not sorted, so 7 downto 4 gives
// 7 and 4. Other names and bounds without a static value give false.
bool chkvar_ElementRange(vifNode inName, int64_t &outLow, int64_t &outHigh) {
    vifNode name = chkvar_Skip(inName);
    bool found = false;
    if (vif_KindOf(name) == va_slice) {
        vifNode range = sem_NormalizeRange(vifGet_has_index_range(name));
        found = range != kVifNullNode &&
                chkvar_StaticInteger(vifGet_has_left_bound(range), outLow) &&
                chkvar_StaticInteger(vifGet_has_right_bound(range), outHigh);
    } else if (vif_KindOf(name) == va_indexed) {
        vifNode index = chkvar_FirstIndex(name);
        found = index != kVifNullNode && chkvar_StaticInteger(index, outLow);
        outHigh = outLow;
    }
    if (!found)
        return false;
    // Through an alias an index counts from the left bound of the alias's index range; it is
    // taken to the aliased object's index of the same element, so that names of one element
    // compare equal whichever object they start from.
    vifNode prefix = vifGet_has_prefix(name);
    // Without both ranges and static left bounds no translation is possible, and the indexes stay
    // as they were written.
    if (vif_KindOf(prefix) == va_alias_decl) {
        vifNode aliasRange = chkvar_FirstIndexRange(prefix);
        vifNode objectRange = chkvar_FirstIndexRange(chkvar_Skip(prefix));
        int64_t aliasLeft = 0, objectLeft = 0;
        if (aliasRange != kVifNullNode && objectRange != kVifNullNode &&
            chkvar_StaticInteger(vifGet_has_left_bound(aliasRange), aliasLeft) &&
            chkvar_StaticInteger(vifGet_has_left_bound(objectRange), objectLeft)) {
            bool aliasDescending = vif_KindOf(aliasRange) == va_descending_range_constraint;
            bool objectDescending = vif_KindOf(objectRange) == va_descending_range_constraint;
            auto toObject = [&](int64_t inIndex) {
                // The offset counts elements from the left end, whichever way the range runs. With
                // an alias range of 0 to 7 over an object range of 7 downto 0, alias index 2 has
                // offset 2 and becomes object index 7 - 2 = 5.
                int64_t offset = aliasDescending ? aliasLeft - inIndex : inIndex - aliasLeft;
                return objectDescending ? objectLeft - offset : objectLeft + offset;
            };
            outLow = toObject(outLow);
            outHigh = toObject(outHigh);
        }
    }
    return true;
}

// The tokens that may begin a waveform element, handed to sem_SyntaxError. No length goes with the
// list, so the closing 0 must stay last.
const int16_t kSemWaveformStarts[] = {
    TOKEN_LEFT_PAREN, TOKEN_PLUS,       TOKEN_MINUS,      TOKEN_ABS,
    TOKEN_NEW,        TOKEN_NOT,        TOKEN_NULL,       TOKEN_IDENTIFIER,
    TOKEN_INTEGER,    TOKEN_FLOAT,      TOKEN_BASED,      TOKEN_CHARACTER,
    TOKEN_STRING,     TOKEN_BIT_STRING, TOKEN_UNAFFECTED, 0};

namespace {

// The value of a waveform element, checked against the current target while it is valid.
void chkvar_ParseWaveformValue(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    ioModeClass = MODE_EXPRESSION;
    // Parsing does not depend on the target, so the tokens are consumed even when an earlier error
    // has cleared it.
    sem_ParseExpression(ioCandidates, ioNode, ioModeClass);
    if (gAssignment.target != kVifNullNode) {
        vifNode value = exputil_AnalyzeExpression(ioCandidates, ioNode, ioModeClass);
        value = sem_CheckAssignmentTypes(gAssignment.target, value);
        if (value == kVifNullNode) {
            // Clearing the target switches off the type checks for the rest of the assignment, so
            // that one mismatch does not cause further messages.
            gAssignment.target = kVifNullNode;
        } else {
            ioNode = chksign_KeepLiteralConcatenation(value);
            chksign_AddWaveformElement(ioNode);
        }
    }
}

} // namespace

// Parses one element of a waveform: unaffected, null or a value, the last two with an optional
// after time. What it finds is added to the current assignment while the target is valid.
void sem_ParseWaveformElement(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    if (lex_TokenCode == TOKEN_UNAFFECTED) {
        vifNode target = gAssignment.target;
        // There is no value to compare, so the target is checked against itself, which leaves only
        // the conditions on the target to fail.
        if (target != kVifNullNode && sem_CheckAssignmentTypes(target, target) != kVifNullNode)
            chksign_AddWaveformElement(kVifNullNode);
        else
            gAssignment.target = kVifNullNode;
        // Returning here means that no after clause is accepted following unaffected.
        lex_NextToken();
        return;
    }
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemWaveformStarts);
    // 'null' for a target that is no access value is the null element that disconnects a driver.
    vifNode target = gAssignment.target;
    // For an access target null is an ordinary value and takes the other branch. With no valid
    // target it is also just parsed as an expression.
    if (lex_TokenCode == TOKEN_NULL && target != kVifNullNode &&
        vif_KindOf(sem_TypeOfNode(target)) != va_access_type_decl) {
        lex_NextToken();
        chksign_AddWaveformElement(kVifNullNode);
        gAssignment.nullElement = true;
    } else {
        chkvar_ParseWaveformValue(ioCandidates, ioNode, ioModeClass);
    }
    if (lex_TokenCode != TOKEN_AFTER)
        return;
    lex_NextToken();
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemWaveformStarts);
    // The time expression gets its own candidate list, so its interpretations do not mix with
    // those of the value in ioCandidates.
    vifList timeList = sem_NewScratchList();
    vifNode time = kVifNullNode;
    int timeClass = MODE_EXPRESSION;
    sem_ParseExpression(timeList, time, timeClass);
    // The target is read again rather than taken from the local copy, because parsing the value
    // above may have cleared it. The time has been parsed by now in either case, and the scratch
    // list is freed below.
    if (gAssignment.target != kVifNullNode)
        chksign_SetAfterTime(
            sem_AnalyzeExpressionOfType(timeList, time, timeClass, gAnalysis.timeType));
    sem_FreeScratchList(timeList);
}
