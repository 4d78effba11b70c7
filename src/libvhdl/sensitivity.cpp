// Sensitivity: which processes, waits, concurrent statements and implicit processes an event on
// each signal must wake. A read-only walk over the analysed statements builds the ordered map
// from signals (and the implicit signals of 'DELAYED and 'ABOVE) to their owners, from which the
// dispatchers are written. On the way it records the type conversions between different
// subtypes, which become conversion functions of the unit.
#include <algorithm>
#include <cstdio>

#include "korva/messages.h"

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// Compared with the class stored in port, generic and subprogram parameter declarations. A
// declaration whose class has any other value never becomes a key of the map.
enum : int32_t { kSensitivitySignalClass = 2 };
// Of the modes a signal formal can carry, these two and 0 count as being read by the callee;
// CollectAssociationSensitivity skips the actual for any other value.
enum : int32_t { kSensitivityInMode = 1, kSensitivityInoutMode = 2 };
// Numbers of the two predefined attributes whose reference node is itself a key in the map. They
// are matched only against va_pre_defined_att_decl nodes, so a user-declared attribute cannot be
// taken for one of them.
enum : int32_t { kDelayedAttribute = 14, kAboveAttribute = 42 };

// The empty list is a sentinel value and is tested before vifListFirst is asked for an item. The
// next item is fetched only after the action has returned, so an action must leave the list it
// runs on intact.
template <typename Action> void sensitivity_Each(vifList inList, Action inAction) {
    for (vifItem item = inList != kVifEmptyList ? vifListFirst(inList) : 0; item != 0;
         item = vifItemNext(item))
        inAction(vifItemNode(item));
}

// Reports a construct the walk does not handle, then abandons the whole walk by throwing. Since it
// never returns, the switch cases that end in it need no return of their own. The guards in
// ComputeSensitivity and CollectConcurrentSensitivity reset the walk's state while the exception
// passes through.
[[noreturn]] void sensitivity_FailUnsupported(vifNode inNode, const char *inText) {
    KORVA_Error("%s", vifFormatNodeMessage(inNode, "%s", inText));
    throw VHDL_Unsupported();
}

// Adds the owner to the key's entry, creating the entry at the end of the map.
void sensitivity_Add(VHDL_Compiler::SensitivityMap &ioMap, vifNode inKey, vifNode inOwner) {
    // Keys are compared as nodes, not by name or structure. A signal has one declaration node and
    // so one entry, while two separate references to the same 'DELAYED signal are two nodes and
    // get two entries.
    for (VHDL_Compiler::SensitivityEntry &entry : ioMap)
        if (entry.mKey == inKey) {
            // An owner may reach the same signal several times, as in wait until a = '1' or a =
            // 'H', yet must be listed once. The second read of a finds the wait already there and
            // changes nothing.
            if (std::find(entry.mOwners.begin(), entry.mOwners.end(), inOwner) ==
                entry.mOwners.end())
                entry.mOwners.push_back(inOwner);
            return;
        }
    VHDL_Compiler::SensitivityEntry entry;
    entry.mKey = inKey;
    entry.mOwners.push_back(inOwner);
    ioMap.push_back(entry);
}

} // namespace

// Adds to outMap without clearing it, so the caller decides whether it starts empty. Entries
// appear in the order the walk first meets each signal, which puts procedure bodies of the
// declarative part before the concurrent statements. Only architectures, entities and generate
// statements are accepted as regions.
void VHDL_Compiler::ComputeSensitivity(vifNode inRegion, SensitivityMap &outMap) {
    switch (vif_KindOf(inRegion)) {
    case va_architecture_body:
    case va_entity_decl: {
        // The destructor lowers the flag on every way out, including an exception from an
        // unsupported construct. A flag left raised would make a later walk of a generate
        // statement drop signal parameters in AddSensitivityEntry. It sets false instead of
        // restoring an earlier value, so the guard is not meant for nesting.
        struct WholeUnit {
            bool &mFlag;
            ~WholeUnit() { mFlag = false; }
        } wholeUnit{mWholeUnitSensitivity};
        mWholeUnitSensitivity = true;
        sensitivity_Each(vifGet_has_decl_s(inRegion), [&](vifNode inDeclaration) {
            if (vhdl_IsKind(inDeclaration, {va_proc_body}))
                sensitivity_Each(vifGet_has_stm_s(inDeclaration), [&](vifNode inStatement) {
                    CollectSequentialSensitivity(inDeclaration, inStatement, outMap);
                });
        });
        sensitivity_Each(vifGet_has_stm_s(inRegion), [&](vifNode inStatement) {
            CollectConcurrentSensitivity(kVifNullNode, inStatement, outMap);
        });
        return;
    }
    // A generate statement as region is walked with mWholeUnitSensitivity left down, and takes the
    // two passes described in CollectConcurrentSensitivity.
    case va_generate_stm:
        CollectConcurrentSensitivity(kVifNullNode, inRegion, outMap);
        return;
    default:
        KORVA_Error("%s", vifFormatNodeMessage(inRegion, "%s", "not yet supported"));
        vhdl_FailBadNode(inRegion, VHDL_HERE);
    }
}

// Each concurrent statement becomes the owner of what it reads, which is why the first parameter
// has no name and is passed as the null node by the calls here. Blocks are transparent: their
// statements are entered as if they stood in the enclosing region.
void VHDL_Compiler::CollectConcurrentSensitivity(vifNode, vifNode inNode, SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    case va_block_stm:
        sensitivity_Each(vifGet_has_stm_s(inNode), [&](vifNode inStatement) {
            CollectConcurrentSensitivity(kVifNullNode, inStatement, ioMap);
        });
        return;
    // These statements add no entries; in particular the actuals of an instantiation are not
    // walked.
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
    case va_break_stm:
    case va_simple_simultaneous_stm:
    case va_simultaneous_case_stm:
    case va_simultaneous_if_stm:
    case va_simultaneous_null_stm:
    case va_simultaneous_procedural_stm:
        return;
    // The owner is the concurrent statement, not the assertion statement wrapped inside it. Only
    // the asserted condition is walked, not the report or severity expressions.
    case va_concurrent_assertion_stm:
        CollectExpressionSensitivity(
            inNode, vifGet_has_assert_exp(vifGet_has_assertion_stm(inNode)), ioMap);
        return;
    // Unlike a sequential call, the associations are walked without first asking whether the
    // callee has concurrency, because the concurrent call must run again whenever an actual it
    // reads changes.
    case va_concurrent_proc_call_stm:
        sensitivity_Each(vifGet_has_assoc_s(vifGet_has_proc_call_stm(inNode)),
                         [&](vifNode inAssociation) {
                             CollectAssociationSensitivity(inNode, inAssociation, ioMap);
                         });
        return;
    case va_conditional_signal_assign_stm:
        sensitivity_Each(vifGet_has_conditional_waveform_s(inNode), [&](vifNode inAlternative) {
            CollectConditionalWaveformSensitivity(inNode, inAlternative, ioMap);
        });
        return;
    // The selector and the waveform values are read; the choices of the alternatives are not
    // walked.
    case va_selected_signal_assign_stm:
        CollectExpressionSensitivity(inNode, vifGet_has_select_exp(inNode), ioMap);
        sensitivity_Each(vifGet_has_selected_waveform_s(inNode), [&](vifNode inAlternative) {
            CollectSelectedWaveformSensitivity(inNode, inAlternative, ioMap);
        });
        return;
    // An explicit sensitivity list takes precedence over the condition. With neither, the
    // statement gets no entry at all.
    case va_concurrent_break_stm: {
        vifList names = vifGet_has_sensitive_s(inNode);
        if (vifListLength(names) > 0)
            sensitivity_Each(names, [&](vifNode inName) {
                CollectExpressionSensitivity(inNode, inName, ioMap);
            });
        else if (vifGet_has_condition(inNode) != kVifNullNode)
            CollectExpressionSensitivity(inNode, vifGet_has_condition(inNode), ioMap);
        return;
    }
    case va_process_stm:
        CollectProcessSensitivity(inNode, inNode, ioMap);
        return;
    case va_generate_stm: {
        auto walk = [&] {
            sensitivity_Each(vifGet_has_stm_s(inNode), [&](vifNode inStatement) {
                CollectConcurrentSensitivity(kVifNullNode, inStatement, ioMap);
            });
        };
        // Inside the first pass of an outer generate statement one walk is enough, since every
        // signal read is credited to that outermost statement. The nested statement gets its own
        // two passes when the outer one makes its second. For g1 holding g2 holding a process p
        // sensitive to s, the owners of s become g1, g2, p in that order.
        if (mOuterGenerate != kVifNullNode) {
            walk();
            return;
        }
        // First pass: the generate statement owns what its statements read; second pass: the
        // statements themselves, for the generate statement's own class.
        mOuterGenerate = inNode;
        // Clears the member even if a walk throws, so that a later computation does not credit its
        // reads to this generate statement.
        struct Clear {
            vifNode &mOuter;
            ~Clear() { mOuter = kVifNullNode; }
        } clear{mOuterGenerate};
        walk();
        // Must be cleared before the second walk: AddSensitivityEntry prefers mOuterGenerate to
        // the owner it is given, and a nested generate statement would otherwise take the short
        // path above.
        mOuterGenerate = kVifNullNode;
        walk();
        return;
    }
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// Covers three sources: the process's own sensitivity list, owned by the process; the bodies of
// procedures declared in it; and its statements, where waits and procedure calls own their entries
// themselves.
void VHDL_Compiler::CollectProcessSensitivity(vifNode inOwner, vifNode inNode,
                                              SensitivityMap &ioMap) {
    sensitivity_Each(vifGet_has_sensitivity_s(inNode),
                     [&](vifNode inName) { CollectExpressionSensitivity(inOwner, inName, ioMap); });
    sensitivity_Each(vifGet_has_decl_s(inNode), [&](vifNode inDeclaration) {
        if (vhdl_IsKind(inDeclaration, {va_proc_body}))
            sensitivity_Each(vifGet_has_stm_s(inDeclaration), [&](vifNode inStatement) {
                CollectSequentialSensitivity(inDeclaration, inStatement, ioMap);
            });
    });
    sensitivity_Each(vifGet_has_stm_s(inNode), [&](vifNode inStatement) {
        CollectSequentialSensitivity(inOwner, inStatement, ioMap);
    });
}

// inOwner is only handed down through if, case and loop statements and is never entered for a read
// made here. Waits, procedure calls and signal assignments each replace it with their own node, so
// the map tells apart two waits of the same process.
void VHDL_Compiler::CollectSequentialSensitivity(vifNode inOwner, vifNode inNode,
                                                 SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    // These statements read signals only at the moment they execute and never suspend on them, so
    // their expressions give no entry.
    case va_assertion_stm:
    case va_exit_stm:
    case va_next_stm:
    case va_null_stm:
    case va_report_stm:
    case va_return_stm:
    case va_variable_assign_stm:
    case va_break_stm:
        return;
    case va_if_stm:
    case va_case_stm:
        sensitivity_Each(vifGet_has_alternative_s(inNode), [&](vifNode inAlternative) {
            CollectAlternativeSensitivity(inOwner, inAlternative, ioMap);
        });
        return;
    case va_loop_stm:
        sensitivity_Each(vifGet_has_stm_s(inNode), [&](vifNode inStatement) {
            CollectSequentialSensitivity(inOwner, inStatement, ioMap);
        });
        return;
    // The call statement itself is the owner, since a wait inside the callee may suspend on a
    // signal passed to it as an actual.
    case va_proc_call_stm:
        CollectProcedureCallSensitivity(inNode, inNode, ioMap);
        return;
    // No signal read in a waveform is entered, because an assignment does not wait for its
    // operands: AddSensitivityEntry and the attribute cases reject this kind of owner. The walk is
    // still made because it records the type conversions inside the values.
    case va_signal_assign_stm:
        sensitivity_Each(vifGet_has_waveform_s(inNode), [&](vifNode inElement) {
            CollectWaveformElementSensitivity(inNode, inElement, ioMap);
        });
        return;
    case va_wait_stm:
        CollectWaitSensitivity(inNode, ioMap);
        return;
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// Only the statements of the alternative are walked. Its condition or choices are evaluated when
// execution gets there and wake nothing.
void VHDL_Compiler::CollectAlternativeSensitivity(vifNode inOwner, vifNode inNode,
                                                  SensitivityMap &ioMap) {
    if (!vhdl_IsKind(inNode, {va_cond_alternative, va_case_alternative_for_discrete,
                              va_case_alternative_for_string, va_others_case_alternative}))
        vhdl_FailInternalNode(inNode, VHDL_HERE);
    sensitivity_Each(vifGet_has_stm_s(inNode), [&](vifNode inStatement) {
        CollectSequentialSensitivity(inOwner, inStatement, ioMap);
    });
}

void VHDL_Compiler::CollectProcedureCallSensitivity(vifNode inOwner, vifNode inNode,
                                                    SensitivityMap &ioMap) {
    vifNode callee = vifGet_has_proc_name(inNode);
    // A call needs an entry only if the callee is a declared procedure that passes the concurrency
    // test; any other call is left out of the map, and its actuals are not walked.
    if (!vhdl_IsKind(callee, {va_proc_decl}) || !vhdl_NodeHasConcurrency(callee))
        return;
    sensitivity_Each(vifGet_has_assoc_s(inNode), [&](vifNode inAssociation) {
        CollectAssociationSensitivity(inOwner, inAssociation, ioMap);
    });
}

// Follows the language rule for the implicit sensitivity set: the condition supplies the signals
// only when there is no explicit list. So wait on a until b = '1' is entered under a alone, wait
// until b = '1' under b, and a wait with neither list nor condition, such as wait for 10 ns, under
// nothing.
void VHDL_Compiler::CollectWaitSensitivity(vifNode inWait, SensitivityMap &ioMap) {
    vifList names = vifGet_has_sensitive_s(inWait);
    if (vifListLength(names) > 0)
        sensitivity_Each(
            names, [&](vifNode inName) { CollectExpressionSensitivity(inWait, inName, ioMap); });
    else if (vifGet_has_condition(inWait) != kVifNullNode)
        CollectExpressionSensitivity(inWait, vifGet_has_condition(inWait), ioMap);
}

void VHDL_Compiler::CollectConditionalWaveformSensitivity(vifNode inOwner, vifNode inNode,
                                                          SensitivityMap &ioMap) {
    // An alternative may come without a condition, as a final else does, and then only its
    // waveform is read.
    if (vifGet_has_condition(inNode) != kVifNullNode)
        CollectExpressionSensitivity(inOwner, vifGet_has_condition(inNode), ioMap);
    sensitivity_Each(vifGet_has_waveform_s(inNode), [&](vifNode inElement) {
        CollectWaveformElementSensitivity(inOwner, inElement, ioMap);
    });
}

void VHDL_Compiler::CollectSelectedWaveformSensitivity(vifNode inOwner, vifNode inNode,
                                                       SensitivityMap &ioMap) {
    sensitivity_Each(vifGet_has_waveform_s(inNode), [&](vifNode inElement) {
        CollectWaveformElementSensitivity(inOwner, inElement, ioMap);
    });
}

// Only the value expression counts; the delay of the element is not walked. A null element has no
// value to read.
void VHDL_Compiler::CollectWaveformElementSensitivity(vifNode inOwner, vifNode inNode,
                                                      SensitivityMap &ioMap) {
    if (vhdl_IsKind(inNode, {va_null_waveform_element}))
        return;
    CollectExpressionSensitivity(inOwner, vifGet_has_waveform_value_exp(inNode), ioMap);
}

// Central dispatch for anything evaluated as a value. It recurses until it reaches object names,
// which end in AddSensitivityEntry, or literals, which add nothing. An unknown kind is an error,
// so a new expression node must be given a case here.
void VHDL_Compiler::CollectExpressionSensitivity(vifNode inOwner, vifNode inNode,
                                                 SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    case va_allocated:
    case va_general_used_object:
    case va_indexed:
    case va_selected_element:
    case va_slice:
        CollectObjectNameSensitivity(inOwner, inNode, ioMap);
        return;
    case va_binary_operation:
        CollectBinaryOperationSensitivity(inOwner, inNode, ioMap);
        return;
    case va_unary_operation:
        CollectUnaryOperationSensitivity(inOwner, inNode, ioMap);
        return;
    case va_func_call:
        CollectFunctionCallSensitivity(inOwner, inNode, ioMap);
        return;
    case va_bit_string_literal:
    case va_null_literal:
    case va_numeric_value:
    case va_string_literal:
        return;
    case va_named_array_agg:
    case va_positional_array_agg:
    case va_record_agg:
        sensitivity_Each(vifGet_has_assoc_s(inNode), [&](vifNode inAssociation) {
            CollectAssociationSensitivity(inOwner, inAssociation, ioMap);
        });
        return;
    case va_non_static_array_agg:
        CollectExpressionSensitivity(inOwner, vifGet_has_associated_exp(inNode), ioMap);
        return;
    case va_qualified:
        CollectExpressionSensitivity(inOwner, vifGet_has_qualified_exp(inNode), ioMap);
        return;
    // The prefix counts as read whichever attribute is asked for, so s'EVENT makes the owner
    // sensitive to s.
    case va_simple_attribute_ref:
        CollectNameSensitivity(inOwner, vifGet_has_attribute_prefix(inNode), ioMap);
        return;
    case va_indexed_attribute_ref: {
        vifNode attribute = vifGet_has_attribute(inNode);
        // A user-declared attribute gets -1, which matches neither special number, and so falls
        // through to the general handling of prefix and index.
        int32_t number = vhdl_IsKind(attribute, {va_pre_defined_att_decl})
                             ? vifGet_has_attribute_number(attribute)
                             : -1;
        // The two special cases below call sensitivity_Add directly and bypass the filter in
        // AddSensitivityEntry, so they have to turn signal assignments away themselves.
        bool assignment = vhdl_IsKind(inOwner, {va_signal_assign_stm});
        // The delayed signal is a signal of its own with its own events, so the key is the
        // attribute node and the prefix is not entered. A wait on s'DELAYED(5 ns) must wake 5 ns
        // after s changes, not when s does. If the prefix does not resolve to a signal or a port
        // of signal class, nothing is added.
        if (number == kDelayedAttribute) {
            vifNode object = vhdl_PrefixObject(vifGet_has_attribute_prefix(inNode));
            bool signal = vhdl_IsKind(object, {va_signal_decl}) ||
                          (vhdl_IsKind(object, {va_port_decl}) &&
                           vifGet_has_class(object) == kSensitivitySignalClass);
            if (signal && !assignment)
                sensitivity_Add(ioMap, inNode, inOwner);
            return;
        }
        // The prefix is a quantity, which has no events; the implicit boolean signal is what wakes
        // the owner, so the reference node is the key and the prefix needs no test.
        if (number == kAboveAttribute) {
            if (!assignment)
                sensitivity_Add(ioMap, inNode, inOwner);
            return;
        }
        CollectNameSensitivity(inOwner, vifGet_has_attribute_prefix(inNode), ioMap);
        CollectExpressionSensitivity(inOwner, vifGet_has_index(inNode), ioMap);
        return;
    }
    case va_type_conversion: {
        vifNode converted = vifGet_has_converted_exp(inNode);
        vifNode target = vifGet_has_constraint(inNode);
        vifNode source = vifGet_has_constraint(converted);
        // One conversion function serves every conversion between the same pair of subtypes, so
        // only the first node of each pair is kept. With i and j of one subtype, REAL(i) and
        // REAL(j) leave one record. The check also absorbs the repeated visits made by the passes
        // over a generate statement. Conversions whose two subtypes are the same node need no
        // function.
        if (target != source &&
            std::none_of(mTypeConversions.begin(), mTypeConversions.end(), [&](vifNode inOther) {
                return vifGet_has_constraint(inOther) == target &&
                       vifGet_has_constraint(vifGet_has_converted_exp(inOther)) == source;
            }))
            mTypeConversions.push_back(inNode);
        // The operand is walked whether or not the conversion was recorded, since the signals
        // under it are read either way.
        CollectExpressionSensitivity(inOwner, converted, ioMap);
        return;
    }
    case va_allocator:
        sensitivity_FailUnsupported(inNode, "sensitivity on allocator not yet supported");
    case va_bit_string_literal_sub_agg:
    case va_named_sub_agg:
    case va_non_static_sub_agg:
    case va_null_sub_agg:
    case va_positional_sub_agg:
    case va_string_literal_sub_agg:
        sensitivity_FailUnsupported(inNode, "sensitivity on sub aggregate not yet supported");
    case va_null_array_agg:
        sensitivity_FailUnsupported(inNode,
                                    "sensitivity on null array aggregate not yet supported");
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// Handles what may stand before an index, a selector, a slice or an attribute. Besides objects
// this can be a function call, whose arguments are then the things read, or a directly named
// entity.
void VHDL_Compiler::CollectNameSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    case va_allocated:
    case va_general_used_object:
    case va_indexed:
    case va_selected_element:
    case va_slice:
        CollectObjectNameSensitivity(inOwner, inNode, ioMap);
        return;
    case va_func_call:
        CollectFunctionCallSensitivity(inOwner, inNode, ioMap);
        return;
    case va_general_named_entity:
        CollectNamedEntitySensitivity(inOwner, vifGet_has_named_entity_def(inNode), ioMap);
        return;
    case va_indexed_attribute_ref:
        CollectNameSensitivity(inOwner, vifGet_has_attribute_prefix(inNode), ioMap);
        CollectExpressionSensitivity(inOwner, vifGet_has_index(inNode), ioMap);
        return;
    case va_simple_attribute_ref:
        CollectNameSensitivity(inOwner, vifGet_has_attribute_prefix(inNode), ioMap);
        return;
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

void VHDL_Compiler::CollectObjectNameSensitivity(vifNode inOwner, vifNode inNode,
                                                 SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    // Every object name ends here with its declaration. Prefixes are stripped on the way, so
    // sensitivity is kept for whole objects: reading bus(3) enters bus, and an event on any of its
    // elements wakes the owner.
    case va_general_used_object:
        AddSensitivityEntry(inOwner, vifGet_has_obj_def(inNode), ioMap);
        return;
    // The index is read as well as the array: mem(addr) enters both mem and addr, provided both
    // are signals.
    case va_indexed:
        CollectNameSensitivity(inOwner, vifGet_has_prefix(inNode), ioMap);
        sensitivity_Each(vifGet_has_index_exp_s(inNode), [&](vifNode inIndex) {
            CollectExpressionSensitivity(inOwner, inIndex, ioMap);
        });
        return;
    case va_selected_element:
    case va_allocated:
        CollectNameSensitivity(inOwner, vifGet_has_prefix(inNode), ioMap);
        return;
    case va_slice: {
        CollectNameSensitivity(inOwner, vifGet_has_prefix(inNode), ioMap);
        // The range is either a constraint or a subtype indication wrapping one.
        // CollectRangeSensitivity accepts only the bare constraint, so the wrapper is taken off
        // first.
        vifNode range = vifGet_has_index_range(inNode);
        CollectRangeSensitivity(
            inOwner,
            vhdl_IsKind(range, {va_subtype_indicator}) ? vifGet_has_constraint(range) : range,
            ioMap);
        return;
    }
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

void VHDL_Compiler::CollectBinaryOperationSensitivity(vifNode inOwner, vifNode inNode,
                                                      SensitivityMap &ioMap) {
    // An operator must already be resolved to a function declaration, predefined or user-defined.
    // Anything else stops the walk here, before the operands are visited.
    vhdl_CheckNodeKindIn(
        vifGet_has_func_name(inNode),
        {va_func_decl, va_implicit_func_decl, va_implicit_operator_decl, va_operator_decl},
        VHDL_HERE);
    CollectExpressionSensitivity(inOwner, vifGet_has_left_exp(inNode), ioMap);
    CollectExpressionSensitivity(inOwner, vifGet_has_right_exp(inNode), ioMap);
}

void VHDL_Compiler::CollectUnaryOperationSensitivity(vifNode inOwner, vifNode inNode,
                                                     SensitivityMap &ioMap) {
    vhdl_CheckNodeKindIn(
        vifGet_has_func_name(inNode),
        {va_func_decl, va_implicit_func_decl, va_implicit_operator_decl, va_operator_decl},
        VHDL_HERE);
    // The single operand of a unary operation is stored as the right expression.
    CollectExpressionSensitivity(inOwner, vifGet_has_right_exp(inNode), ioMap);
}

void VHDL_Compiler::CollectFunctionCallSensitivity(vifNode inOwner, vifNode inNode,
                                                   SensitivityMap &ioMap) {
    sensitivity_Each(vifGet_has_assoc_s(inNode), [&](vifNode inAssociation) {
        CollectAssociationSensitivity(inOwner, inAssociation, ioMap);
    });
}

void VHDL_Compiler::CollectAssociationSensitivity(vifNode inOwner, vifNode inNode,
                                                  SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    case va_complete_association_of_formal: {
        vifNode formal = vifGet_has_formal(inNode);
        // Refused before the class and mode are looked at, since those are fields of a plain
        // formal declaration and not of a conversion wrapped round it.
        if (vhdl_IsKind(formal, {va_conversion_function_on_partial_formal,
                                 va_type_conversion_on_partial_formal}))
            sensitivity_FailUnsupported(inNode, "conversion on formal not yet supported");
        // Only what the callee reads: a signal formal of mode out, buffer or linkage is not.
        if (vhdl_IsKind(formal, {va_subp_param_decl, va_port_decl}) &&
            vifGet_has_class(formal) == kSensitivitySignalClass) {
            // Mode 0 is let through together with in and inout. The filter concerns signal formals
            // only; the actual of a constant or variable formal is walked whatever its mode.
            int32_t mode = vifGet_has_mode(formal);
            if (mode != 0 && mode != kSensitivityInMode && mode != kSensitivityInoutMode)
                return;
        }
        CollectActualSensitivity(inOwner, vifGet_has_actual(inNode), ioMap);
        return;
    }
    // In aggregates only the associated value is read; the choices are not walked.
    case va_named_agg_assoc:
    case va_others_agg_assoc:
    case va_positional_agg_assoc:
        CollectExpressionSensitivity(inOwner, vifGet_has_associated_exp(inNode), ioMap);
        return;
    case va_partial_association_of_formal:
        sensitivity_FailUnsupported(inNode, "sensitivity on partial association of formal not yet "
                                            "supported");
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// Sorts out the forms that exist only as actuals and are not handled; any other actual is an
// ordinary expression.
void VHDL_Compiler::CollectActualSensitivity(vifNode inOwner, vifNode inNode,
                                             SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    case va_conversion_function_on_assoc:
        sensitivity_FailUnsupported(inNode, "sensitivity on conversion_function_on_assoc not yet "
                                            "supported");
    case va_gathered_partial_associations:
        sensitivity_FailUnsupported(inNode, "gathered partial associations not yet supported");
    case va_type_conversion_on_assoc:
        sensitivity_FailUnsupported(inNode,
                                    "sensitivity on type_conversion_on_assoc not yet supported");
    case va_unconnected:
        sensitivity_FailUnsupported(inNode, "sensitivity on unconnected not yet supported");
    default:
        CollectExpressionSensitivity(inOwner, inNode, ioMap);
    }
}

// Bounds are expressions and may themselves read signals, as in v(to_integer(n) downto 0), which
// adds n.
void VHDL_Compiler::CollectRangeSensitivity(vifNode inOwner, vifNode inNode,
                                            SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    case va_ascending_range_constraint:
    case va_descending_range_constraint:
        CollectExpressionSensitivity(inOwner, vifGet_has_left_bound(inNode), ioMap);
        CollectExpressionSensitivity(inOwner, vifGet_has_right_bound(inNode), ioMap);
        return;
    case va_range_attribute_constraint:
    case va_reverse_range_attribute_constraint:
        // For a range taken from an attribute either bound may be absent, so each is tested before
        // it is walked.
        if (vifGet_has_left_bound(inNode) != kVifNullNode)
            CollectExpressionSensitivity(inOwner, vifGet_has_left_bound(inNode), ioMap);
        if (vifGet_has_right_bound(inNode) != kVifNullNode)
            CollectExpressionSensitivity(inOwner, vifGet_has_right_bound(inNode), ioMap);
        return;
    // One range per dimension, each unwrapped from its subtype indication as for a slice.
    case va_index_constraint:
        sensitivity_Each(vifGet_has_index_range_s(inNode), [&](vifNode inRange) {
            CollectRangeSensitivity(inOwner,
                                    vhdl_IsKind(inRange, {va_subtype_indicator})
                                        ? vifGet_has_constraint(inRange)
                                        : inRange,
                                    ioMap);
        });
        return;
    case va_non_constraint:
        return;
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// Serves prefixes that name a declaration directly. The listed kinds only mean that the node is a
// legal object here; AddSensitivityEntry then decides which of them can have events.
void VHDL_Compiler::CollectNamedEntitySensitivity(vifNode inOwner, vifNode inNode,
                                                  SensitivityMap &ioMap) {
    switch (vif_KindOf(inNode)) {
    case va_alias_decl:
    case va_char_literal_decl:
    case va_constant_decl:
    case va_enum_literal_decl:
    case va_file_decl:
    case va_for_generation:
    case va_for_iteration:
    case va_generic_param_decl:
    case va_port_decl:
    case va_shared_variable_decl:
    case va_signal_decl:
    case va_subp_param_decl:
    case va_variable_decl:
    case va_implicit_alias_decl:
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
    case va_terminal_decl:
    case va_reference_terminal_decl:
        AddSensitivityEntry(inOwner, inNode, ioMap);
        return;
    default:
        // Other named items, such as a type used as an attribute prefix, carry no events and are
        // passed over. Only a node without an identifier counts as a malformed tree.
        if (vif_HasAttribute(inNode, vifAttr_has_id))
            return;
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// All plain signal reads pass through here, and this is where non-signals are dropped, aliases
// resolved and the final owner chosen. The kinds listed without action are legal names that cannot
// wake anything; an unlisted kind is an error.
void VHDL_Compiler::AddSensitivityEntry(vifNode inOwner, vifNode inDeclaration,
                                        SensitivityMap &ioMap) {
    switch (vif_KindOf(inDeclaration)) {
    case va_generic_param_decl:
    case va_subp_param_decl: {
        if (vifGet_has_class(inDeclaration) != kSensitivitySignalClass)
            return;
        // A procedure's signal parameters are reached through its own class's dispatchers.
        vifNode region = inOwner != kVifNullNode ? vhdl_EnclosingRegion(inOwner) : kVifNullNode;
        // Applies only while a whole architecture or entity is being walked. A wait inside a
        // procedure body on its signal parameter s is then dropped, whereas the same wait on a
        // signal of the architecture is kept.
        if (mWholeUnitSensitivity &&
            (region == kVifNullNode || vhdl_IsKind(region, {va_proc_body})))
            return;
        break;
    }
    case va_port_decl:
        if (vifGet_has_class(inDeclaration) != kSensitivitySignalClass)
            return;
        break;
    case va_signal_decl:
        break;
    case va_alias_decl: {
        // A signal read through an alias wakes as the aliased signal does.
        vifNode aliased = vifGet_has_aliased_object(inDeclaration);
        // The aliased name is walked like any other object name, so an alias of an alias is
        // followed to the end, and an alias of bus(7 downto 4) enters bus. An alias of anything
        // that is not an object name adds nothing.
        if (vhdl_IsKind(aliased, {va_general_used_object, va_indexed, va_selected_element, va_slice,
                                  va_allocated}))
            CollectObjectNameSensitivity(inOwner, aliased, ioMap);
        return;
    }
    case va_char_literal_decl:
    case va_constant_decl:
    case va_enum_literal_decl:
    case va_file_decl:
    case va_for_generation:
    case va_for_iteration:
    case va_shared_variable_decl:
    case va_variable_decl:
    case va_implicit_alias_decl:
    case va_break_element:
    case va_step_limit_spec:
    case va_phy_unit_decl:
    case va_scalar_nature_decl:
    case va_record_nature_decl:
    case va_constrained_array_nature_decl:
    case va_unconstrained_array_nature_decl:
    case va_general_subnature_decl:
    case va_nature_element_decl:
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
    case va_terminal_decl:
    case va_reference_terminal_decl:
        return;
    default:
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    }
    // In the first pass over a generate statement the outermost one replaces the actual reader; in
    // the second pass, and outside generate statements, the reader itself is entered.
    vifNode owner = mOuterGenerate != kVifNullNode ? mOuterGenerate : inOwner;
    // Both nodes are tested because the substitution above hides the assignment: within a first
    // pass owner is the generate statement, and without the check on inOwner it would be woken by
    // signals that its assignments merely read.
    if (vhdl_IsKind(owner, {va_signal_assign_stm}) || vhdl_IsKind(inOwner, {va_signal_assign_stm}))
        return;
    sensitivity_Add(ioMap, inDeclaration, owner);
}
