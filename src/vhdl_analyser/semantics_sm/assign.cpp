// Assignment targets and sources: the check that a target is a name, which objects a signal
// assignment may drive from where, the typing of a source against its target, and the waveform
// elements of a signal assignment.
#include "vhdl_analyser/semantics_sm/assign.h"

#include "vhdl_analyser/semantics_sm/chkvar.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/seqstm.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const char *const kSignalTarget = "Assignment error: %s is illegal target of signal assignment";

// The waveform element last added, for its 'after' time.
vifNode gCurrentElement = kVifNullNode;

int assign_Refuse(const char *inWhat, uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition, kSignalTarget, inWhat);
    return 0;
}

// A signal that is no parameter may be driven from a process, not from a procedure.
int assign_DriverRule(uint32_t inPosition) {
    vifNode body = sem_EnclosingBody();
    if (vif_KindOf(body) != va_proc_body)
        return 1;
    vifNode procedure = vifGet_has_name(body);
    msg_Report(SEVERITY_ERROR, inPosition,
               "Illegal target assignment: signal must be a formal parameter of procedure %s",
               vif_Text(vifGet_has_simple_name(vifGet_has_id(procedure))));
    return 0;
}

int assign_SignalMode(int inMode, uint32_t inPosition, const char *inWhat) {
    switch (inMode) {
    case vifEnum::Inout_Mode:
    case vifEnum::Buffer_Mode:
    case vifEnum::Out_Mode:
        return 1;
    case vifEnum::Linkage_Mode:
        return assign_Refuse(inWhat[0] == 'p' && inWhat[1] == 'o' ? "port of mode LINKAGE"
                                                                  : "parameter of mode LINKAGE",
                             inPosition);
    default:
        return assign_Refuse(inWhat[0] == 'p' && inWhat[1] == 'o' ? "port of mode IN"
                                                                  : "parameter of mode IN",
                             inPosition);
    }
}

} // namespace

vifNode chcktarg_CheckTargetName(vifNode inName, int inClass, const char *inAssignment) {
    if (inClass == NAME_EXPRESSION)
        return inName;
    if (inClass > NAME_ERROR)
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Assignment error: %s is illegal target of %s", "name", inAssignment);
    return kVifNullNode;
}

int chksign_CheckSignalTarget(vifNode inTarget, uint32_t inPosition) {
    vifNode node = inTarget;
    uint32_t position = inPosition;
    for (;;) {
        switch (vif_KindOf(node)) {
        case va_alias_decl:
            node = vifGet_has_aliased_object(node);
            continue;
        case va_general_used_object:
            node = vifGet_has_obj_def(node);
            continue;
        case va_indexed:
        case va_selected_element:
        case va_slice:
            if (vifGet_has_base_obj_def(node) != kVifNullNode) {
                node = vifGet_has_base_obj_def(node);
            } else {
                node = vifGet_has_prefix(node);
                position = msg_NodePosition(node);
            }
            continue;
        case va_binary_operation:
        case va_unary_operation:
            return assign_Refuse("operation", position);
        case va_func_call:
            return assign_Refuse("function call", position);
        case va_non_static_array_agg:
        case va_non_static_sub_agg:
            return assign_Refuse("non locally static aggregate object", position);
        case va_variable_decl:
        case va_shared_variable_decl:
            return assign_Refuse("variable", position);
        case va_signal_decl:
            if (sem_CheckObjectReference(node, position) == 0)
                return 0;
            return assign_DriverRule(position);
        case va_port_decl:
            if (vifGet_has_class(node) != vifEnum::Signal_Object)
                return assign_Refuse("this object", position);
            if (sem_CheckObjectReference(node, position) == 0 ||
                assign_SignalMode(vifGet_has_mode(node), position, "port") == 0)
                return 0;
            return assign_DriverRule(position);
        case va_subp_param_decl:
            switch (vifGet_has_class(node)) {
            case vifEnum::Signal_Object:
                if (sem_CheckObjectReference(node, position) == 0)
                    return 0;
                return assign_SignalMode(vifGet_has_mode(node), position, "parameter");
            case vifEnum::Constant_Object:
                return assign_Refuse("constant parameter (of mode IN)", position);
            default:
                return assign_Refuse("variable", position);
            }
        case va_named_array_agg:
        case va_named_sub_agg:
        case va_positional_array_agg:
        case va_record_agg:
            return chkvar_CheckAggregateTarget(node, chksign_CheckSignalTarget, "signal");
        default:
            return assign_Refuse("this object", position);
        }
    }
}

vifNode sem_CheckAssignmentTypes(vifNode inTarget, vifNode inSource) {
    if (inTarget == kVifNullNode || inSource == kVifNullNode)
        return kVifNullNode;
    if (inTarget == inSource)
        return inSource;
    if (!vif_IsMember(va_VHDL_NAME_EXP, vif_KindOf(inSource))) {
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Expression error: %s is not an expression", "name");
        return kVifNullNode;
    }
    int targetKind = vif_KindOf(inTarget);
    bool targetOpen = sem_IsOverloaded(inTarget) || vif_IsMember(va_TOP_LEVEL_AGG, targetKind);
    if (!targetOpen)
        return sem_CheckExpressionOfType(inSource, vifGet_has_constraint(inTarget));
    // The target's type comes from the source.
    bool sourceOpen = sem_IsOverloaded(inSource) ||
                      vif_IsMember(va_TOP_LEVEL_AGG, vif_KindOf(inSource)) ||
                      sem_TypeOfNode(inSource) == sem_AggregateType;
    if (sourceOpen) {
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Type error: type of %s not determinable from the context",
                   "source and target aggregates");
        return kVifNullNode;
    }
    vifNode target = sem_CheckExpressionOfType(inTarget, vifGet_has_constraint(inSource));
    if (target == kVifNullNode)
        return kVifNullNode;
    gAssignment.target = target;
    if (gAssignment.statement != kVifNullNode &&
        vif_KindOf(gAssignment.statement) == va_signal_assign_stm)
        vifSet_has_signal_name(gAssignment.statement, target);
    return inSource;
}

vifNode chksign_KeepLiteralConcatenation(vifNode inValue) {
    return inValue;
}

void chksign_AddWaveformElement(vifNode inValue) {
    vifNode statement = gAssignment.statement;
    if (statement == kVifNullNode)
        return;
    vifNode element = vif_AllocPermanentNode(inValue == kVifNullNode ? va_null_waveform_element
                                                                     : va_waveform_element);
    if (inValue != kVifNullNode)
        vifSet_has_waveform_value_exp(element, inValue);
    vifList waveform = vifGet_has_waveform_s(statement);
    vif_Append(waveform, va_WAVEFORM_ELEM, element);
    vifSet_has_waveform_s(statement, waveform);
    gCurrentElement = element;
}

void chksign_SetAfterTime(vifNode inTime) {
    if (gAssignment.statement != kVifNullNode && gCurrentElement != kVifNullNode)
        vifSet_has_time_exp(gCurrentElement, inTime);
}
