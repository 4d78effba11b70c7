// Processes and the other concurrent statements become resumable members mP<n>() of their
// region's class, each with a static trampoline smP<n> the kernel calls, a resume point mCG<n>
// and an armed flag mF<n> that the signals' dispatchers test. Blocks are flattened into the
// class of their architecture or generate statement.
#include <cstdio>

#include "korva/messages.h"

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// Writes the C++ text for a region's concurrent statements to mStream in separate passes: member
// declarations, constructor-style initialisers, state reset, subprogram bodies, and the mP<n>()
// definitions. Each pass switches on the node kind and walks into blocks where it has to. The
// passes share no table of what was emitted; they agree because the member names come from the
// node's generated index and because the same tests for sensitivity, time limit and concurrency
// decide which members exist. A change to such a test in one pass therefore has to be made in the
// others.
long processes_Number(vifNode inNode) {
    return vhdl_GeneratedIndex(inNode);
}

// Calls the action for each node of the list.
template <typename Action> void processes_Each(vifList inList, Action inAction) {
    // The empty list is tested first, so vifListFirst is not called on kVifEmptyList and the
    // action simply never runs. The item value 0 marks the end of the list.
    for (vifItem item = inList != kVifEmptyList ? vifListFirst(inList) : 0; item != 0;
         item = vifItemNext(item))
        inAction(vifItemNode(item));
}

bool processes_HasSensitivityList(vifNode inProcess) {
    return vifListLength(vifGet_has_sensitivity_s(inProcess)) > 0;
}

// A wait is sensitive with a sensitivity clause or, failing one, a condition.
bool processes_WaitIsSensitive(vifNode inWait) {
    // A wait that has only a time limit, or nothing at all, yields false here and so gets no mF
    // flag or mPE pointer from WriteWaitMembers.
    return vifListLength(vifGet_has_sensitive_s(inWait)) > 0 ||
           vifGet_has_condition(inWait) != kVifNullNode;
}

// The waits of a statement list, through if, case and loop statements, in order. Break
// statements are skipped in VHDL-AMS; any other kind is refused.
template <typename Action>
void processes_EachWait(vifList inStatements, bool inAms, Action inAction) {
    // Recurses with the same action, so a wait inside a loop inside an if is reported at its place
    // in source order. The descent has to reach the same waits as WriteStatementMembers, since one
    // declares the members and the other resets them.
    processes_Each(inStatements, [&](vifNode inStatement) {
        switch (vif_KindOf(inStatement)) {
        case va_wait_stm:
            inAction(inStatement);
            return;
        case va_if_stm:
        case va_case_stm:
            // If and case statements share the alternative list, so one branch serves both; the
            // kind of each alternative is not checked here, as it is in WriteStatementMembers.
            processes_Each(vifGet_has_alternative_s(inStatement), [&](vifNode inAlternative) {
                processes_EachWait(vifGet_has_stm_s(inAlternative), inAms, inAction);
            });
            return;
        case va_loop_stm:
            processes_EachWait(vifGet_has_stm_s(inStatement), inAms, inAction);
            return;
        case va_assertion_stm:
        case va_exit_stm:
        case va_next_stm:
        case va_null_stm:
        case va_proc_call_stm:
        case va_report_stm:
        case va_return_stm:
        case va_signal_assign_stm:
        case va_variable_assign_stm:
            return;
        // Only AMS returns early; in other modes a break is refused in the same way as an unknown
        // kind.
        case va_break_stm:
            if (inAms)
                return;
            vhdl_FailBadNode(inStatement, VHDL_HERE);
        default:
            vhdl_FailBadNode(inStatement, VHDL_HERE);
        }
    });
}

} // namespace

// ---- Class members ----

void VHDL_Compiler::WriteProcessMembers(vifNode inStatement) {
    FILE *out = mStream;
    long n = 0;
    // Captures n by reference, so a case must assign n before it calls this. For n = 4 it writes
    // the declarations of mP4 and of the static smP4, whose parameter is a pointer to the region's
    // class.
    auto resumable = [&] {
        fprintf(out, "short mP%ld();\nstatic short smP%ld(", n, n);
        vhdl_ScopedName(out, inStatement, true);
        fputs(" *);\n", out);
    };
    switch (vif_KindOf(inStatement)) {
    case va_process_stm: {
        n = processes_Number(inStatement);
        fprintf(out, "void *mCG%ld;\n", n);
        // A process without a sensitivity list has no flag of its own; what arms it are the mF
        // flags of its sensitive waits, which WriteStatementMembers adds below.
        if (processes_HasSensitivityList(inStatement))
            fprintf(out, "unsigned mF%ld : 1;\n", n);
        // Objects declared in the process become class members rather than locals of mP<n>(),
        // because the function returns at each suspension and their values have to outlive that.
        // Declarations are written in list order, so a type precedes the objects that use it.
        processes_Each(vifGet_has_decl_s(inStatement), [&](vifNode inDeclaration) {
            switch (vif_KindOf(inDeclaration)) {
            case va_access_type_decl:
            case va_constrained_array_type_decl:
            case va_enum_type_decl:
            case va_file_type_decl:
            case va_floating_type_decl:
            case va_general_subtype_decl:
            case va_incomplete_type_decl:
            case va_integer_type_decl:
            case va_physical_type_decl:
            case va_record_type_decl:
            case va_resolvable_subtype_decl:
            case va_unconstrained_array_type_decl:
                WriteTypeDeclaration(inDeclaration);
                return;
            case va_attribute_decl:
                WriteAttributeDeclaration(inDeclaration);
                return;
            case va_attribute_spec:
                WriteAttributeSpecification(inDeclaration);
                return;
            case va_group_template_decl:
                WriteGroupTemplateDeclaration(inDeclaration);
                return;
            case va_group_decl:
                WriteGroupDeclaration(inDeclaration);
                return;
            case va_alias_decl:
            case va_constant_decl:
            case va_file_decl:
            case va_shared_variable_decl:
            case va_signal_decl:
            case va_variable_decl:
                WriteObjectMember(inStatement, inDeclaration);
                return;
            case va_func_decl:
                WriteFunctionDeclaration(inDeclaration, true);
                return;
            case va_operator_decl:
                WriteOperatorDeclaration(inDeclaration, true);
                return;
            case va_proc_decl:
                WriteProcedureDeclaration(inDeclaration, true);
                return;
            // Nothing is written for these here. Function and procedure bodies follow later from
            // WriteProcessPostDeclarations, outside the member list.
            case va_component_decl:
            case va_func_body:
            case va_proc_body:
            case va_implicit_func_decl:
            case va_implicit_operator_decl:
            case va_implicit_proc_decl:
            case va_use_clause:
                return;
            default:
                vhdl_FailInternalNode(inDeclaration, VHDL_HERE);
            }
        });
        WriteStatementMembers(inStatement, vifGet_has_stm_s(inStatement));
        resumable();
        return;
    }
    // The call needs a resume point only when the called procedure can suspend.
    // WriteProcessStateReset and WriteConcurrentStatement repeat this test, and all three must
    // agree, or the generated code would name an mCG<n> that was not declared.
    case va_concurrent_proc_call_stm:
        n = processes_Number(inStatement);
        if (vhdl_NodeHasConcurrency(vifGet_has_proc_name(vifGet_has_proc_call_stm(inStatement))))
            fprintf(out, "void *mCG%ld;\n", n);
        fprintf(out, "unsigned mF%ld : 1;\n", n);
        resumable();
        return;
    // No resume point is declared, because the bodies of these statements run from head to end on
    // each activation and have nowhere to resume.
    case va_concurrent_assertion_stm:
    case va_conditional_signal_assign_stm:
    case va_selected_signal_assign_stm:
        n = processes_Number(inStatement);
        fprintf(out, "unsigned mF%ld : 1;\n", n);
        resumable();
        return;
    case va_concurrent_break_stm:
        n = processes_Number(inStatement);
        fprintf(out, "unsigned mF%ld : 1;\n", n);
        // Each break element gets its own bit, numbered by the element and not by the statement,
        // so a break with elements 8 and 9 adds mB8 and mB9.
        processes_Each(vifGet_has_break_elem_s(inStatement), [&](vifNode inElement) {
            fprintf(out, "unsigned mB%ld : 1;\n", processes_Number(inElement));
        });
        resumable();
        return;
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm: {
        // An instance has no mP<n>() and no flag. Its handle member carries the generated label as
        // its name, the same name that WriteInstancePointerResets sets to NULL.
        WriteSliceMembers(inStatement);
        const char *label = vhdl_GeneratedName(vifGet_has_label(inStatement));
        fprintf(out, "T_Z3AVHandle %s;\nT_Z3AVModelCallbacks *cb%s;\n", label, label);
        return;
    }
    case va_block_stm:
        processes_Each(vifGet_has_stm_s(inStatement),
                       [&](vifNode inInner) { WriteProcessMembers(inInner); });
        return;
    case va_generate_stm:
        WriteGenerateClass(inStatement);
        return;
    case va_simple_simultaneous_stm:
    case va_simultaneous_case_stm:
    case va_simultaneous_if_stm:
    case va_simultaneous_null_stm:
        return;
    // Only a message is issued; no member is written and generation goes on with the next
    // statement.
    case va_simultaneous_procedural_stm:
        KORVA_Message("INTEGRATION AMS/VHDL: The following AMS node are not yet handled in VHDL "
                      "code : %s\n",
                      vhdl_KindName(inStatement).c_str());
        return;
    default:
        vhdl_FailBadNode(inStatement, VHDL_HERE);
    }
}

// Adds the members that a statement list needs to survive a suspension, descending through loops
// and alternatives. inRegion is passed down unchanged, because WriteWaitMembers picks different
// members for a procedure body than for a process.
void VHDL_Compiler::WriteStatementMembers(vifNode inRegion, vifList inStatements) {
    processes_Each(inStatements, [&](vifNode inStatement) {
        switch (vif_KindOf(inStatement)) {
        case va_loop_stm: {
            vifNode scheme = vifGet_has_scheme(inStatement);
            // A loop that can suspend keeps its parameter across the suspension.
            if (vhdl_IsKind(scheme, {va_for_iteration}) &&
                vhdl_StatementHasConcurrency(inStatement))
                fprintf(mStream, "long %s;\n", vhdl_GeneratedName(scheme));
            // The body is searched whether or not the loop parameter became a member, since breaks
            // inside it need their bits too.
            WriteStatementMembers(inRegion, vifGet_has_stm_s(inStatement));
            return;
        }
        case va_wait_stm:
            WriteWaitMembers(inRegion, inStatement);
            return;
        case va_break_stm:
            processes_Each(vifGet_has_break_elem_s(inStatement), [&](vifNode inElement) {
                fprintf(mStream, "unsigned mB%ld : 1;\n", processes_Number(inElement));
            });
            return;
        case va_if_stm:
        case va_case_stm:
            processes_Each(vifGet_has_alternative_s(inStatement), [&](vifNode inAlternative) {
                vhdl_CheckNodeKindIn(inAlternative,
                                     {va_cond_alternative, va_case_alternative_for_discrete,
                                      va_case_alternative_for_string, va_others_case_alternative},
                                     VHDL_HERE);
                WriteStatementMembers(inRegion, vifGet_has_stm_s(inAlternative));
            });
            return;
        case va_assertion_stm:
        case va_exit_stm:
        case va_next_stm:
        case va_null_stm:
        case va_proc_call_stm:
        case va_report_stm:
        case va_return_stm:
        case va_signal_assign_stm:
        case va_variable_assign_stm:
            return;
        default:
            vhdl_FailBadNode(inStatement, VHDL_HERE);
        }
    });
}

// Nothing is written for a wait that is not sensitive. In a process, sensitive wait 7 gets mF7,
// and with a time limit also mPE7. In a procedure body it gets no flag, and only a time limit adds
// members: mD7, a dispatcher pointer, and mPE7.
void VHDL_Compiler::WriteWaitMembers(vifNode inRegion, vifNode inWait) {
    vhdl_CheckNodeKind(inWait, va_wait_stm, VHDL_HERE);
    if (!processes_WaitIsSensitive(inWait))
        return;
    long w = processes_Number(inWait);
    bool timeout = vifGet_has_time_limit(inWait) != kVifNullNode;
    if (vhdl_IsKind(inRegion, {va_proc_body})) {
        if (timeout)
            fprintf(mStream, "VHDL_Dispatcher *mD%ld;\nvoid *mPE%ld;\n", w, w);
        return;
    }
    fprintf(mStream, "unsigned mF%ld : 1;\n", w);
    if (timeout)
        fprintf(mStream, "void *mPE%ld;\n", w);
}

// Goes through the same objects that WriteProcessMembers declared with WriteObjectMember, aliases
// included. Types, subprograms and attributes have no object to initialise and are passed over, as
// are the statement kinds that land in the default branch.
void VHDL_Compiler::WriteProcessMemberInitialisers(vifNode inStatement) {
    switch (vif_KindOf(inStatement)) {
    case va_process_stm:
        processes_Each(vifGet_has_decl_s(inStatement), [&](vifNode inDeclaration) {
            if (vhdl_IsKind(inDeclaration,
                            {va_alias_decl, va_constant_decl, va_file_decl, va_shared_variable_decl,
                             va_signal_decl, va_variable_decl}))
                WriteObjectInitialiser(inStatement, inDeclaration);
        });
        return;
    case va_block_stm:
        processes_Each(vifGet_has_stm_s(inStatement),
                       [&](vifNode inInner) { WriteProcessMemberInitialisers(inInner); });
        return;
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
        WriteSliceInitialisers(inStatement);
        return;
    default:
        return;
    }
}

// Writes the code that puts a statement back to its state before the first activation. A NULL
// resume point makes the next activation begin at the top, and a false flag keeps the statement
// unarmed until its body has run up to the point where it arms itself.
void VHDL_Compiler::WriteProcessStateReset(vifNode inStatement) {
    FILE *out = mStream;
    switch (vif_KindOf(inStatement)) {
    case va_process_stm: {
        long p = processes_Number(inStatement);
        fprintf(out, "mCG%ld = NULL;\n", p);
        if (processes_HasSensitivityList(inStatement))
            fprintf(out, "mF%ld = false;\n", p);
        processes_Each(vifGet_has_decl_s(inStatement), [&](vifNode inDeclaration) {
            // Aliases are missing from this list on purpose of effect: they get an initialiser in
            // WriteProcessMemberInitialisers but no assignment on reset.
            if (vhdl_IsKind(inDeclaration, {va_constant_decl, va_file_decl, va_shared_variable_decl,
                                            va_signal_decl, va_variable_decl}))
                WriteObjectInitialisation(inDeclaration, inStatement);
        });
        // Mirrors the process branch of WriteWaitMembers: the same two tests decide which mF and
        // mPE members exist, so only declared members are assigned. Wait 7 with a time limit
        // yields mF7 = false and mPE7 = NULL.
        processes_EachWait(vifGet_has_stm_s(inStatement), mVhdlKind == VHDL_KIND_AMS,
                           [&](vifNode inWait) {
                               if (!processes_WaitIsSensitive(inWait))
                                   return;
                               long w = processes_Number(inWait);
                               fprintf(out, "mF%ld = false;\n", w);
                               if (vifGet_has_time_limit(inWait) != kVifNullNode)
                                   fprintf(out, "mPE%ld = NULL;\n", w);
                           });
        return;
    }
    case va_concurrent_proc_call_stm:
        if (vhdl_NodeHasConcurrency(vifGet_has_proc_name(vifGet_has_proc_call_stm(inStatement))))
            fprintf(out, "mCG%ld = NULL;\n", processes_Number(inStatement));
        fprintf(out, "mF%ld = false;\n", processes_Number(inStatement));
        return;
    case va_concurrent_assertion_stm:
    case va_conditional_signal_assign_stm:
    case va_selected_signal_assign_stm:
    case va_concurrent_break_stm:
        fprintf(out, "mF%ld = false;\n", processes_Number(inStatement));
        return;
    case va_block_stm:
        processes_Each(vifGet_has_stm_s(inStatement),
                       [&](vifNode inInner) { WriteProcessStateReset(inInner); });
        return;
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
        // An instance has no flag or resume point to clear; what it contributes to this pass is
        // the check of its actuals.
        CheckActualsAtInitialize(inStatement);
        return;
    default:
        return;
    }
}

// Supplies the bodies of the subprograms that WriteProcessMembers only declared. Other
// declarations are skipped, and a generate statement leaves just a marker comment in the output.
void VHDL_Compiler::WriteProcessPostDeclarations(vifNode inStatement) {
    switch (vif_KindOf(inStatement)) {
    case va_process_stm:
        processes_Each(vifGet_has_decl_s(inStatement), [&](vifNode inDeclaration) {
            if (vhdl_IsKind(inDeclaration, {va_func_body}))
                WriteFunctionBody(inDeclaration);
            else if (vhdl_IsKind(inDeclaration, {va_proc_body}))
                WriteProcedureBody(inDeclaration);
        });
        return;
    case va_generate_stm:
        fputs("// generate_stm post_declaration\n", mStream);
        return;
    case va_block_stm:
        processes_Each(vifGet_has_stm_s(inStatement),
                       [&](vifNode inInner) { WriteProcessPostDeclarations(inInner); });
        return;
    default:
        return;
    }
}

// Reaches instances at any depth of nested blocks, since those share the class. Generate
// statements are not entered, and other kinds write nothing.
void VHDL_Compiler::WriteInstancePointerResets(vifNode inStatement) {
    if (vhdl_IsKind(inStatement, {va_comp_instantiate_stm, va_entity_instantiate_stm}))
        fprintf(mStream, "%s = NULL;\n", vhdl_GeneratedName(vifGet_has_label(inStatement)));
    else if (vhdl_IsKind(inStatement, {va_block_stm}))
        processes_Each(vifGet_has_stm_s(inStatement),
                       [&](vifNode inInner) { WriteInstancePointerResets(inInner); });
}

void VHDL_Compiler::WriteNestedRegions(vifNode inStatement, vifNode inParentContext,
                                       int32_t inLevel) {
    // A block hands on its statements together with the parent context, while a generate statement
    // has a class of its own written.
    if (vhdl_IsKind(inStatement, {va_block_stm}))
        WriteBlockNestedRegions(inStatement, inParentContext, vifGet_has_stm_s(inStatement));
    else if (vhdl_IsKind(inStatement, {va_generate_stm}))
        WriteGenerateClass(inStatement);
    (void)inLevel;
}

// ---- Member definitions ----

namespace {

// The trampoline and the head of mP<n>() of a concurrent statement, and the note of a postponed
// one (which runs like any other).
void processes_WriteHead(VHDL_Compiler &inCompiler, vifNode inStatement) {
    FILE *out = inCompiler.mStream;
    long n = processes_Number(inStatement);
    // The static function takes the instance as an argument and forwards to the member, so it can
    // be held in a plain function pointer. Number 4 gives smP4, which returns inInstance->mP4().
    fputs("short ", out);
    vhdl_ScopedName(out, inStatement, false);
    fprintf(out, "::smP%ld(", n);
    vhdl_ScopedName(out, inStatement, false);
    fprintf(out, " *inInstance)\n{\nreturn inInstance->mP%ld();\n}\n", n);
    // The opening brace of mP<n>() is left open. The caller must write the body and then close it,
    // through processes_WriteRearm or, for a process, at the end of WriteProcessBody.
    fputs("short ", out);
    vhdl_ScopedName(out, inStatement, false);
    fprintf(out, "::mP%ld()\n{\n", n);
}

// Affects the report only; the generated code is the same for a postponed statement.
void processes_NotePostponed(VHDL_Compiler &inCompiler, vifNode inStatement) {
    if (vifGet_has_postponed(inStatement))
        inCompiler.AddReportItem(2, vifFormatNodeMessage(inStatement, "%s", ""));
}

// The end of a statement with a static sensitivity: armed again until the next event.
void processes_WriteRearm(FILE *inStream, vifNode inStatement) {
    // Closes the brace that processes_WriteHead opened. The flag is set after the body, as the
    // last step before returning, and true reports a normal end, whereas the runaway loop check in
    // WriteProcessBody returns false.
    fprintf(inStream, "mF%ld = true;\nreturn true;\n}\n", processes_Number(inStatement));
}

} // namespace

void VHDL_Compiler::WriteProcessBody(vifNode inProcess) {
    vhdl_CheckNodeKind(inProcess, va_process_stm, VHDL_HERE);
    FILE *out = mStream;
    long p = processes_Number(inProcess);
    bool sensitivityList = processes_HasSensitivityList(inProcess);
    vifList statements = vifGet_has_stm_s(inProcess);
    // One statement that can suspend is enough to pass. An empty statement list leaves suspends
    // false and is rejected as well. The test comes before processes_WriteHead, so a rejected
    // process leaves no half-written function in the output.
    if (!sensitivityList) {
        bool suspends = false;
        processes_Each(statements, [&](vifNode inStatement) {
            suspends = suspends || vhdl_StatementHasConcurrency(inStatement);
        });
        if (!suspends) {
            KORVA_Error("%s", vifFormatNodeMessage(inProcess, "%s",
                                                   "processes without sensitivity list or wait "
                                                   "statement are infinite loops"));
            throw VHDL_Exception();
        }
    }
    processes_WriteHead(*this, inProcess);
    // Declared ahead of the resume jump, so it is set to 0 on each activation, also when execution
    // continues in the middle of the body.
    fputs("short theLoopCount = 0;\n", out);
    processes_NotePostponed(*this, inProcess);
    // With a NULL resume point control falls through to start; otherwise it jumps to the stored
    // label. WriteProcessStateReset has to have written the NULL, or the first activation would
    // jump through an unset pointer.
    fprintf(out, "if (mCG%ld != NULL) { GOTO(mCG%ld); }\nstart:;\n", p, p);
    processes_Each(statements,
                   [&](vifNode inStatement) { WriteSequentialStatement(inProcess, inStatement); });
    // A wait that suspends returns from mP<n>() and thereby discards the count, so only passes
    // that run straight through add up. After 1000 such passes the test is still false.
    if (!sensitivityList) {
        // Counted within one activation: the 1001st pass without a suspension ends it.
        fputs("++theLoopCount;\nif (theLoopCount > 1000) {\n", out);
        WriteRuntimeError(inProcess, "process with no sensitivity list and no active wait "
                                     "statement is an infinite loop");
        fputs("return false;\n}\n", out);
    } else {
        // For process 3 the end of a pass arms mF3, stores label end3 in mCG3 and returns true.
        // The next activation jumps to end3, clears mF3 and goes back to start, so the flag is
        // down while the statements run.
        fprintf(out, "mF%ld = true;\nGET_LABEL(mCG%ld, end%ld);\nreturn true;\nend%ld:\n", p, p, p,
                p);
        fprintf(out, "mF%ld = false;\n", p);
    }
    // Jumping back to start gives a process its endless repetition. The return after the jump is
    // not reached; it only ends the function text.
    fputs("goto start;\nreturn false;\n}\n", out);
}

// Writes the definitions that match the declarations from WriteProcessMembers. Each branch with a
// body starts with processes_WriteHead and has to end by closing the function, and blocks recurse
// so that their statements land in the enclosing class.
void VHDL_Compiler::WriteConcurrentStatement(vifNode inStatement) {
    FILE *out = mStream;
    long n = 0;
    switch (vif_KindOf(inStatement)) {
    case va_process_stm:
        WriteProcessBody(inStatement);
        return;
    case va_concurrent_assertion_stm:
        processes_WriteHead(*this, inStatement);
        processes_NotePostponed(*this, inStatement);
        WriteAssertionStatement(inStatement, vifGet_has_assertion_stm(inStatement));
        processes_WriteRearm(out, inStatement);
        return;
    case va_concurrent_proc_call_stm: {
        n = processes_Number(inStatement);
        bool suspends =
            vhdl_NodeHasConcurrency(vifGet_has_proc_name(vifGet_has_proc_call_stm(inStatement)));
        processes_WriteHead(*this, inStatement);
        processes_NotePostponed(*this, inStatement);
        // The jump precedes the call code, so a procedure that suspended is continued instead of
        // being called afresh.
        if (suspends)
            fprintf(out, "if (mCG%ld != NULL) { GOTO(mCG%ld); }\n", n, n);
        WriteProcedureCall(inStatement, inStatement);
        // Reached once the call has completed. Without this reset the next event would jump back
        // into the finished call rather than start a new one.
        if (suspends)
            fprintf(out, "mCG%ld = NULL;\n", n);
        processes_WriteRearm(out, inStatement);
        return;
    }
    case va_conditional_signal_assign_stm:
    case va_selected_signal_assign_stm: {
        n = processes_Number(inStatement);
        bool conditional = vhdl_IsKind(inStatement, {va_conditional_signal_assign_stm});
        processes_WriteHead(*this, inStatement);
        processes_NotePostponed(*this, inStatement);
        processes_Each(conditional ? vifGet_has_conditional_waveform_s(inStatement)
                                   : vifGet_has_selected_waveform_s(inStatement),
                       [&](vifNode inAlternative) {
                           // The list and the writer must be chosen by the same condition, because
                           // the two statement kinds hold different kinds of alternatives.
                           if (conditional)
                               WriteConditionalWaveformAlternative(inAlternative, inStatement);
                           else
                               WriteSelectedWaveformAlternative(inAlternative, inStatement);
                       });
        // The label stands after the last alternative and before the rearming code, so a jump to
        // it still sets the flag and returns true.
        fprintf(out, "end%ld:\n", n);
        processes_WriteRearm(out, inStatement);
        return;
    }
    case va_concurrent_break_stm:
        processes_WriteHead(*this, inStatement);
        WriteBreakStatement(inStatement);
        processes_WriteRearm(out, inStatement);
        return;
    case va_block_stm:
        processes_Each(vifGet_has_stm_s(inStatement),
                       [&](vifNode inInner) { WriteConcurrentStatement(inInner); });
        return;
    case va_generate_stm:
        WriteGenerateStatementCode(inStatement);
        return;
    // WriteProcessMembers declares no mP<n>() for these kinds, so there is nothing to define.
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
    case va_simple_simultaneous_stm:
    case va_simultaneous_case_stm:
    case va_simultaneous_if_stm:
    case va_simultaneous_null_stm:
    case va_simultaneous_procedural_stm:
        return;
    case va_break_stm:
        if (mVhdlKind == VHDL_KIND_AMS)
            return;
        vhdl_FailBadNode(inStatement, VHDL_HERE);
    default:
        vhdl_FailBadNode(inStatement, VHDL_HERE);
    }
}
