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
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Checks the target and source of an assignment and fills in the nodes of a signal assignment. A
// target is followed from aliases, indexes and slices down to its declared object, then accepted
// or refused by the object's kind, class and mode and by where the statement stands. The steps
// share gAssignment, which holds the current statement, alternative and target. The guard must be
// resolved before chksign_CheckGuardedTargets, which reads it from the statement. A step that
// refuses the target sets it to null, and the guarded-target check then returns without another
// message.
const char *const kSignalTarget = "Assignment error: %s is illegal target of signal assignment";

// The waveform element last added, for its 'after' time.
vifNode gCurrentElement = kVifNullNode;

// What the last target check met: a part that is a guarded signal, a part that is not.
bool gTargetGuarded = false;
// Both flags can be true at once, when an aggregate target mixes the two sorts of signal. The walk
// only ever sets them, so chksign_CheckGuardedTargets clears both before it starts.
bool gTargetUnguarded = false;

void assign_NoteGuardedKind(vifNode inSignal) {
    if (vifGet_has_guarded_kind(inSignal) != 0)
        gTargetGuarded = true;
    else
        gTargetUnguarded = true;
}

// A concurrent statement may not drive the GUARD that its guarded block declares.
bool assign_DrivesImplicitGuard(vifNode inSignal) {
    // Inside sequential statements this rule does not apply.
    if (gAnalysis.sequentialDepth != 0)
        return false;
    // The attribute is tested before it is read, since a construct need not have a guard.
    vifNode construct = gAnalysis.currentConstruct;
    if (!vif_HasAttribute(construct, vifAttr_has_guard) || vifGet_has_guard(construct) != inSignal)
        return false;
    // Being the construct's guard is not enough: only a block with a guard expression makes the
    // signal implicit. A guard signal declared in a block without one may still be driven.
    vifNode block = vifGet_has_enclosing_scope(inSignal);
    return vif_KindOf(block) == va_block_stm && vifGet_has_guard_exp(block) != kVifNullNode;
}

// Returns 0 in every case, so a check can report and fail in one return statement.
int assign_Refuse(const char *inWhat, uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition, kSignalTarget, inWhat);
    return 0;
}

// A signal that is no parameter may be driven from a process, not from a procedure.
int assign_DriverRule(uint32_t inPosition) {
    // The refusal needs both conditions: insideProcess is clear and the enclosing body is a
    // procedure's. Signal parameters never come here; they are checked by mode alone.
    vifNode body = sem_EnclosingBody();
    if (gAnalysis.insideProcess || vif_KindOf(body) != va_proc_body)
        return 1;
    vifNode procedure = vifGet_has_name(body);
    msg_Report(SEVERITY_ERROR, inPosition,
               "Illegal target assignment: signal must be a formal parameter of procedure %s",
               vif_Text(vifGet_has_simple_name(vifGet_has_id(procedure))));
    return 0;
}

// The mode alone decides the result; inWhat only picks the wording. "port" and "parameter" share
// their first letter, so the second tells them apart.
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
    // A mode not listed above is reported as IN.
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
    // Depends on the order of the NAME_ constants: only classes above NAME_ERROR are reported
    // here, and the others return null silently.
    if (inClass > NAME_ERROR)
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Assignment error: %s is illegal target of %s", "name", inAssignment);
    return kVifNullNode;
}

int chksign_CheckSignalTarget(vifNode inTarget, uint32_t inPosition) {
    vifNode node = inTarget;
    uint32_t position = inPosition;
    // The first two groups of cases move node closer to the declared object and go round again;
    // the others return. An alias of a slice of a port, for example, passes through the alias and
    // the slice and is judged as the port.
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
            // A recorded base object skips the chain of prefixes. Without one the walk goes a
            // single prefix down and takes its position, so that a message points at the refused
            // part, such as a function call being indexed.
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
            // A reference that is refused ends the check here with no second message.
            if (sem_CheckObjectReference(node, position) == 0)
                return 0;
            assign_NoteGuardedKind(node);
            if (assign_DrivesImplicitGuard(node)) {
                msg_Report(SEVERITY_ERROR, position,
                           "Implicit signal GUARD must not have a source");
                return 0;
            }
            return assign_DriverRule(position);
        case va_port_decl:
            // The node kind does not prove that the object is a signal, so its class is tested
            // before guard and mode are looked at.
            if (vifGet_has_class(node) != vifEnum::Signal_Object)
                return assign_Refuse("this object", position);
            if (sem_CheckObjectReference(node, position) == 0)
                return 0;
            assign_NoteGuardedKind(node);
            // Mode comes before the driver rule, so an IN port assigned within a procedure gets
            // only the message about its mode.
            if (assign_SignalMode(vifGet_has_mode(node), position, "port") == 0)
                return 0;
            return assign_DriverRule(position);
        case va_subp_param_decl:
            // Parameters do not go through assign_NoteGuardedKind, so a target that is just a
            // signal parameter leaves both guard flags false.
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
            // Passes this function along as the check for the parts, so their signals are judged
            // by the same rules and add to the same guard flags.
            return chkvar_CheckAggregateTarget(node, chksign_CheckSignalTarget, "signal");
        default:
            return assign_Refuse("this object", position);
        }
    }
}

// Typing runs in one of two directions. A target with a type of its own gives its constraint to
// the source; an overloaded or aggregate target takes its type from the source instead.
vifNode sem_CheckAssignmentTypes(vifNode inTarget, vifNode inSource) {
    if (inTarget == kVifNullNode || inSource == kVifNullNode)
        return kVifNullNode;
    if (inTarget == inSource)
        return inSource;
    // The constraint of the source may be read further down, so anything that is not an expression
    // has to be stopped here.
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
    // With both sides open, as in (a, b) <= (c, d), neither can give the other a type.
    if (sourceOpen) {
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Type error: type of %s not determinable from the context",
                   "source and target aggregates");
        return kVifNullNode;
    }
    // An aggregate target is written, not read: its out ports are legal elements.
    vifNode target = sem_CheckExpressionOfType(inTarget, vifGet_has_constraint(inSource), false);
    if (target == kVifNullNode)
        return kVifNullNode;
    // Later steps read the target from gAssignment, so the resolved node must replace the open one
    // there, and also in a signal assignment that may already name it.
    gAssignment.target = target;
    if (gAssignment.statement != kVifNullNode &&
        vif_KindOf(gAssignment.statement) == va_signal_assign_stm)
        vifSet_has_signal_name(gAssignment.statement, target);
    return inSource;
}

// Hands back the very node it was given; nothing is folded or copied.
vifNode chksign_KeepLiteralConcatenation(vifNode inValue) {
    return inValue;
}

void chksign_AddWaveformElement(vifNode inValue) {
    // An alternative takes precedence over its statement, so each alternative collects its own
    // waveform.
    vifNode owner =
        gAssignment.alternative != kVifNullNode ? gAssignment.alternative : gAssignment.statement;
    if (owner == kVifNullNode)
        return;
    vifNode element = vif_AllocPermanentNode(inValue == kVifNullNode ? va_null_waveform_element
                                                                     : va_waveform_element);
    if (inValue != kVifNullNode)
        vifSet_has_waveform_value_exp(element, inValue);
    // The append works on a local variable, so the list is set on the owner again afterwards.
    // Elements keep the order in which they are added.
    vifList waveform = vifGet_has_waveform_s(owner);
    vif_Append(waveform, va_WAVEFORM_ELEM, element);
    vifSet_has_waveform_s(owner, waveform);
    // Remembered for chksign_SetAfterTime, which must run before the next element is added or the
    // time would go to the wrong one.
    gCurrentElement = element;
}

void chksign_SetAfterTime(vifNode inTime) {
    if (gAssignment.statement != kVifNullNode && gCurrentElement != kVifNullNode)
        vifSet_has_time_exp(gCurrentElement, inTime);
}

void chksign_ResolveGuard() {
    vifNode statement = gAssignment.statement;
    vifNode construct = gAnalysis.currentConstruct;
    // The guard of the current construct wins; the name GUARD is looked up only when there is
    // none.
    vifNode guard =
        vif_HasAttribute(construct, vifAttr_has_guard) ? vifGet_has_guard(construct) : kVifNullNode;
    if (guard == kVifNullNode) {
        vifList candidates = kVifEmptyList;
        // Only a single match counts. Several candidates, or none, leave guard null and lead to
        // the error below.
        if (sem_LookupVisible("GUARD", candidates) == LOOKUP_SINGLE) {
            vifNode found = vif_FirstElement(candidates);
            int kind = vif_KindOf(found);
            bool signal =
                kind == va_signal_decl ||
                (kind == va_port_decl && vifGet_has_class(found) == vifEnum::Signal_Object);
            // A constant or variable called GUARD, or a signal of another type, is passed over.
            if (signal && sem_TypeOfNode(found) == gAnalysis.booleanType)
                guard = found;
        }
        // Freed whatever the lookup found; guard refers to the node itself and not to the list.
        vif_FreeVolatileList(candidates);
    }
    if (statement == kVifNullNode)
        return;
    if (guard == kVifNullNode) {
        msg_ReportAtNode(SEVERITY_ERROR, statement,
                         "Illegal guarded signal assignment: no boolean signal guard is visible");
        // The null target makes chksign_CheckGuardedTargets return at once, so this mistake gives
        // one message.
        gAssignment.target = kVifNullNode;
        return;
    }
    vifSet_has_guard(statement, guard);
}

void chksign_CheckGuardedTargets() {
    vifNode statement = gAssignment.statement;
    vifNode target = gAssignment.target;
    if (statement == kVifNullNode || target == kVifNullNode)
        return;
    // Flags left by an earlier target would otherwise count towards this one.
    gTargetGuarded = gTargetUnguarded = false;
    if (chksign_CheckSignalTarget(target, msg_NodePosition(target)) == 0) {
        gAssignment.target = kVifNullNode;
        return;
    }
    // Set before the guard rules run, so a target they refuse is dropped from gAssignment but
    // stays named in the statement.
    vifSet_has_signal_name(statement, target);
    // Only the driver of a guarded signal can be disconnected, whatever the statement.
    if (gAssignment.nullElement && gTargetUnguarded) {
        // One unguarded part is enough: an aggregate of a guarded and an unguarded signal is
        // refused here too.
        msg_ReportAtNode(SEVERITY_ERROR, statement,
                         "Illegal null waveform assignment to unguarded target");
        gAssignment.target = kVifNullNode;
        return;
    }
    // From here on only statements of other kinds with at least one guarded part remain.
    if (vif_KindOf(statement) == va_signal_assign_stm || !gTargetGuarded)
        return;
    // The mixed target is tested first, so it is refused even when the statement has a guard. A
    // purely guarded target passes only with a guard, through the last return.
    if (gTargetUnguarded)
        msg_ReportAtNode(SEVERITY_ERROR, statement,
                         "Illegal signal assignment target which is both guarded and unguarded");
    else if (vifGet_has_guard(statement) == kVifNullNode)
        msg_ReportAtNode(SEVERITY_ERROR, statement,
                         "Illegal unguarded signal assignment to guarded target");
    else
        return;
    // Reached only after one of the two messages above.
    gAssignment.target = kVifNullNode;
}
