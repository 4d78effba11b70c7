// Sequential statements: each VHDL statement of a process or subprogram becomes C++ statements
// of its member or function. A process or a procedure that can suspend resumes through a label
// stored before it returns to the kernel (GET_LABEL) and jumped to on the next call (GOTO), so
// everything that must outlive a suspension is a member.
#include <cstdio>
#include <string>
#include <vector>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// A process, or a concurrent procedure call, which is its own equivalent process.
bool sequential_IsProcessContext(vifNode inContext) {
    // Both kinds own a numbered resume point and a numbered static callback, mCG<n> and smP<n>,
    // where a subprogram uses plain mCG and its class's SCall. The writers of waits and procedure
    // calls choose between the two forms by this test.
    return vhdl_IsKind(inContext, {va_process_stm, va_concurrent_proc_call_stm});
}

// The loops being written, innermost last: an exit or next of the innermost one is a C++ break
// or continue, one of an outer loop a jump to that loop's label.
std::vector<vifNode> sLoopsBeingWritten;

// False means a plain break or continue will do. That is also the answer when the statement has no
// loop node or no loop is being written.
bool sequential_LeavesOuterLoop(vifNode inStatement) {
    vifNode loop = vifGet_has_loop_stm(inStatement);
    return loop != kVifNullNode && !sLoopsBeingWritten.empty() && loop != sLoopsBeingWritten.back();
}

// Whether a statement of the list exits or continues the loop from inside a nested loop.
bool sequential_TargetsFromInside(vifList inStatements, vifNode inLoop, int32_t inKind,
                                  bool inNested) {
    // This search has to agree with sequential_LeavesOuterLoop: each goto written for an outer
    // loop needs its label, and this decides whether the label is written. An empty list has no
    // first item and yields false.
    for (vifItem item = inStatements != kVifEmptyList ? vifListFirst(inStatements) : 0; item != 0;
         item = vifItemNext(item)) {
        vifNode statement = vifItemNode(item);
        switch (vif_KindOf(statement)) {
        case va_exit_stm:
        case va_next_stm:
            // A match directly in the loop's own body does not count, because it becomes a break
            // or continue and needs no label.
            if (inNested && vif_KindOf(statement) == inKind &&
                vifGet_has_loop_stm(statement) == inLoop)
                return true;
            break;
        // From here down everything is nested, however deep, so the flag stays true for the rest
        // of this branch of the search.
        case va_loop_stm:
            if (sequential_TargetsFromInside(vifGet_has_stm_s(statement), inLoop, inKind, true))
                return true;
            break;
        // An if or case is not a loop, so its alternatives inherit the flag unchanged: an exit
        // inside an if of the loop's own body is still a plain break.
        case va_if_stm:
        case va_case_stm: {
            vifList alternatives = vifGet_has_alternative_s(statement);
            for (vifItem alt = alternatives != kVifEmptyList ? vifListFirst(alternatives) : 0;
                 alt != 0; alt = vifItemNext(alt))
                if (sequential_TargetsFromInside(vifGet_has_stm_s(vifItemNode(alt)), inLoop, inKind,
                                                 inNested))
                    return true;
            break;
        }
        default:
            break;
        }
    }
    return false;
}

} // namespace

// If, case and loop statements hold statement lists of their own, and the loop writer comes back
// here for each statement of its body. The context is handed down unchanged, so a wait deep inside
// still knows whose resume point to use.
void VHDL_Compiler::WriteSequentialStatement(vifNode inContext, vifNode inStatement) {
    switch (vif_KindOf(inStatement)) {
    case va_assertion_stm:
        WriteAssertionStatement(inContext, inStatement);
        return;
    case va_case_stm:
        WriteCaseStatement(inContext, inStatement);
        return;
    case va_exit_stm:
        WriteExitStatement(inContext, inStatement);
        return;
    case va_if_stm:
        WriteIfStatement(inContext, inStatement);
        return;
    case va_loop_stm:
        WriteLoopStatement(inContext, inStatement);
        return;
    case va_next_stm:
        WriteNextStatement(inContext, inStatement);
        return;
    case va_null_stm:
        return;
    case va_proc_call_stm:
        WriteProcedureCall(inContext, inStatement);
        return;
    case va_report_stm:
        WriteReportStatement(inContext, inStatement);
        return;
    case va_return_stm:
        WriteReturnStatement(inContext, inStatement);
        return;
    case va_signal_assign_stm:
        WriteSequentialSignalAssignment(inContext, inStatement);
        return;
    case va_variable_assign_stm:
        WriteVariableAssignment(inContext, inStatement);
        return;
    case va_wait_stm:
        WriteWaitStatement(inContext, inStatement);
        return;
    case va_break_stm:
        WriteBreakStatement(inStatement);
        return;
    // A statement kind without a writer fails here rather than being dropped silently from the
    // generated code.
    default:
        vhdl_FailBadNode(inStatement, VHDL_HERE);
    }
}

// ---- Reports ----

namespace {

// The design unit that holds the statement, as reports name it: "LIB.ENTITY(ARCH)" or
// "LIB.PACKAGE".
std::string sequential_UnitPath(vifNode inStatement) {
    // Climbs region by region past processes, blocks and subprograms to the first design unit. A
    // process in architecture RTL of entity CPU in library WORK is reported as WORK.CPU(RTL).
    vifNode unit = vhdl_EnclosingRegion(inStatement);
    while (unit != kVifNullNode && !vhdl_IsKind(unit, {va_architecture_body, va_entity_decl,
                                                       va_package_decl, va_package_body}))
        unit = vhdl_EnclosingRegion(unit);
    // Without an enclosing unit the path is empty, but the caller still writes it as a quoted
    // argument, so the argument count of the report stays the same.
    if (unit == kVifNullNode)
        return "";
    std::string path = vhdl_LibraryName(unit) + ".";
    if (vhdl_IsKind(unit, {va_architecture_body}))
        return path + vhdl_SimpleName(vifGet_has_entity_name(unit)) + "(" + vhdl_SimpleName(unit) +
               ")";
    // A package body takes its name from its name node, where a package declaration or entity
    // falls through to its own simple name.
    if (vhdl_IsKind(unit, {va_package_body}))
        return path + vhdl_SimpleName(vifGet_has_name(unit));
    return path + vhdl_SimpleName(unit);
}

// The instance and path arguments of a report: the instance's name where the statement's region
// has one, and the statement's unit as a C string.
void sequential_WriteReportPlace(FILE *inStream, vifNode inStatement) {
    // Only the nearest region is asked. A statement in a subprogram therefore gets the empty
    // string, even when that subprogram is declared inside a process. Both branches end with a
    // comma, because the unit path follows either way.
    vifNode region = vhdl_EnclosingRegion(inStatement);
    if (vhdl_IsKind(region,
                    {va_architecture_body, va_block_stm, va_generate_stm, va_process_stm})) {
        vhdl_WriteParentPath(inStream, inStatement, region);
        fputs("mInstanceName, ", inStream);
    } else {
        fputs("\"\", ", inStream);
    }
    // The path lands inside a C string literal, so it is escaped first.
    fprintf(inStream, "\"%s\", ", vhdl_EscapeText(sequential_UnitPath(inStatement)).c_str());
}

} // namespace

namespace {

// A call of the run time's report: kind, place, the message (or the text given when the
// statement has none) and the severity after the separator.
void sequential_WriteReport(VHDL_Compiler &inCompiler, vifNode inStatement, const char *inKind,
                            const char *inNoReport, const char *inSeparator) {
    FILE *out = inCompiler.mStream;
    fprintf(out, "STANDARD_REPORT(\"%s\", ", inKind);
    sequential_WriteReportPlace(out, inStatement);
    // The fallback text is written as a literal without escaping, so callers must pass text that
    // needs none.
    vifNode report = vifGet_has_report_exp(inStatement);
    if (report != kVifNullNode)
        inCompiler.WriteExpression(report, inStatement, kVifNullNode);
    else
        fprintf(out, "\"%s\"", inNoReport);
    fputs(inSeparator, out);
    inCompiler.WriteExpression(vifGet_has_severity_exp(inStatement), inStatement, kVifNullNode);
    fputs(");\n", out);
}

} // namespace

void VHDL_Compiler::WriteAssertionStatement(vifNode, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_assertion_stm, VHDL_HERE);
    // The report goes inside the generated if, so its message and severity expressions are
    // evaluated only when the assertion fails.
    fputs("if (!", mStream);
    WriteExpression(vifGet_has_assert_exp(inStatement), inStatement, kVifNullNode);
    fputs(") {\n", mStream);
    sequential_WriteReport(*this, inStatement, "ASSERTION", "Assertion violation.", ",");
    fputs("}\n", mStream);
}

void VHDL_Compiler::WriteReportStatement(vifNode, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_report_stm, VHDL_HERE);
    // A report has no condition to test, and its fallback message is empty.
    sequential_WriteReport(*this, inStatement, "REPORT", "", ", ");
}

void VHDL_Compiler::WriteBreakStatement(vifNode inStatement) {
    // The concurrent form is accepted too, since both carry the same condition and element list.
    vhdl_CheckNodeKindIn(inStatement, {va_break_stm, va_concurrent_break_stm}, VHDL_HERE);
    vifNode condition = vifGet_has_condition(inStatement);
    if (condition != kVifNullNode) {
        fputs("if (", mStream);
        WriteExpression(condition, inStatement, kVifNullNode);
        fputs(") {\n", mStream);
    }
    // The flags of the break elements are set before the kernel is told of the break. With no
    // elements the kernel call is still written, and a condition encloses both.
    vifList elements = vifGet_has_break_elem_s(inStatement);
    for (vifItem item = elements != kVifEmptyList ? vifListFirst(elements) : 0; item != 0;
         item = vifItemNext(item))
        fprintf(mStream, "mB%ld = true;\n",
                static_cast<long>(vhdl_GeneratedIndex(vifItemNode(item))));
    fputs("Z3AV_SetAnalogBreak();\n", mStream);
    if (condition != kVifNullNode)
        fputs("}\n", mStream);
}

// ---- Control structures ----

void VHDL_Compiler::WriteIfStatement(vifNode inRegion, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_if_stm, VHDL_HERE);
    vifList alternatives = vifGet_has_alternative_s(inStatement);
    // A single alternative has no others to skip, so it needs no end label. The same flag goes to
    // WriteIfAlternative, which must agree with the label written below. The label carries its own
    // empty statement, so it stays valid directly before a closing brace.
    bool several = vifListLength(alternatives) > 1;
    for (vifItem item = alternatives != kVifEmptyList ? vifListFirst(alternatives) : 0; item != 0;
         item = vifItemNext(item))
        WriteIfAlternative(inRegion, inStatement, vifItemNode(item), several);
    if (several)
        fprintf(mStream, "end%ld:;\n", static_cast<long>(vhdl_GeneratedIndex(inStatement)));
}

void VHDL_Compiler::WriteCaseStatement(vifNode inRegion, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_case_stm, VHDL_HERE);
    vifNode expression = vifGet_has_case_exp(inStatement);
    vifList alternatives = vifGet_has_alternative_s(inStatement);
    for (vifItem item = alternatives != kVifEmptyList ? vifListFirst(alternatives) : 0; item != 0;
         item = vifItemNext(item))
        WriteSequentialCaseAlternative(inRegion, inStatement, vifItemNode(item), expression);
    // Unlike an if, a case gets its end label whatever the number of alternatives, even none. It
    // is numbered by the case statement, so nested cases do not share a label.
    fprintf(mStream, "end%ld:;\n", static_cast<long>(vhdl_GeneratedIndex(inStatement)));
}

void VHDL_Compiler::WriteLoopStatement(vifNode inRegion, vifNode inLoop) {
    vhdl_CheckNodeKind(inLoop, va_loop_stm, VHDL_HERE);
    vifNode scheme = vifGet_has_scheme(inLoop);
    vifList statements = vifGet_has_stm_s(inLoop);
    long number = vhdl_GeneratedIndex(inLoop);
    // Without a scheme the loop is endless and is left by an exit, a return or a jump. With one,
    // the opening and closing calls of WriteIterationScheme must stay paired around the body.
    if (scheme == kVifNullNode)
        fputs("while (true) {\n", mStream);
    else
        WriteIterationScheme(scheme, inLoop, true);
    // The loop goes on the stack after its header and comes off before its labels are written.
    // While it is the last entry, an exit or next naming it becomes a break or continue.
    sLoopsBeingWritten.push_back(inLoop);
    {
        // Popping in a destructor keeps the stack balanced even if writing a statement throws. A
        // stale entry would make later exits compare against the wrong loop.
        struct Pop {
            ~Pop() { sLoopsBeingWritten.pop_back(); }
        } pop;
        for (vifItem item = statements != kVifEmptyList ? vifListFirst(statements) : 0; item != 0;
             item = vifItemNext(item))
            WriteSequentialStatement(inRegion, vifItemNode(item));
    }
    // A next or exit of a nested loop naming this one jumps to its continue point or its end.
    if (sequential_TargetsFromInside(statements, inLoop, va_next_stm, false))
        fprintf(mStream, "next%ld:;\n", number);
    // The next label must be out before the loop is closed: a jump to it lands at the end of the
    // body, and the loop goes on to its next iteration as after a continue.
    if (scheme == kVifNullNode)
        fputs("}\n", mStream);
    else
        WriteIterationScheme(scheme, inLoop, false);
    // The exit label stands behind the closing brace, so a jump to it leaves the loop altogether.
    // It is written only when some goto needs it.
    if (sequential_TargetsFromInside(statements, inLoop, va_exit_stm, false))
        fprintf(mStream, "exit%ld:;\n", number);
}

namespace {

// An exit or next: the innermost loop's break or continue, or a jump to the named loop's label.
void sequential_WriteLoopJump(VHDL_Compiler &inCompiler, vifNode inStatement, const char *inJump,
                              const char *inLabel) {
    FILE *out = inCompiler.mStream;
    vifNode condition = vifGet_has_condition(inStatement);
    if (condition != kVifNullNode) {
        fputs("if (", out);
        inCompiler.WriteExpression(condition, inStatement, kVifNullNode);
        fputs(") {\n", out);
    }
    // With loop 9 nested in loop 7, an exit of 7 written inside 9 becomes "goto exit7;" and an
    // exit of 9 becomes "break;". A C++ break binds to the nearest loop or switch, so the code
    // written around a statement must not open another one between it and its VHDL loop.
    if (sequential_LeavesOuterLoop(inStatement))
        fprintf(out, "goto %s%ld;\n", inLabel,
                static_cast<long>(vhdl_GeneratedIndex(vifGet_has_loop_stm(inStatement))));
    else
        fprintf(out, "%s;\n", inJump);
    if (condition != kVifNullNode)
        fputs("}\n", out);
}

} // namespace

void VHDL_Compiler::WriteExitStatement(vifNode, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_exit_stm, VHDL_HERE);
    // The label prefix here, like "next" below, must match the one WriteLoopStatement writes.
    sequential_WriteLoopJump(*this, inStatement, "break", "exit");
}

void VHDL_Compiler::WriteNextStatement(vifNode, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_next_stm, VHDL_HERE);
    sequential_WriteLoopJump(*this, inStatement, "continue", "next");
}

void VHDL_Compiler::WriteIterationScheme(vifNode inScheme, vifNode inLoop, bool inOpen) {
    // Runs twice for each loop with a scheme, once to open it and once to close it.
    vhdl_CheckNodeKindIn(inScheme, {va_for_iteration, va_while_iteration}, VHDL_HERE);
    WriteLoopScheme(inScheme, inLoop, inOpen);
}

void VHDL_Compiler::WriteReturnStatement(vifNode, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_return_stm, VHDL_HERE);
    vifNode expression = vifGet_has_return_exp(inStatement);
    // A return with a value belongs to a function, which cannot suspend, so it needs no handing
    // back of control.
    if (expression != kVifNullNode) {
        fputs("return ", mStream);
        WriteExpression(expression, inStatement, kVifNullNode);
        fputs(";\n", mStream);
        return;
    }
    vifNode region = vhdl_EnclosingRegion(inStatement);
    // A procedure that can suspend is a heap object whose caller has already returned to the
    // kernel. It calls the return callback first, because mRP and mRI are members and are gone
    // after the delete; what follows the delete touches no member.
    if (vhdl_IsKind(region, {va_proc_body}) && vhdl_ProcedureHasConcurrency(region))
        fputs("mRP(mRI);\ndelete this;\n", mStream);
    fputs("return true;\n", mStream);
}

// ---- Assignments ----

void VHDL_Compiler::WriteSequentialSignalAssignment(vifNode, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_signal_assign_stm, VHDL_HERE);
    vifList elements = vifGet_has_waveform_s(inStatement);
    // Stays true until an element other than a null one has been written, so WriteWaveformElement
    // can tell the first from those that follow.
    bool first = true;
    for (vifItem item = elements != kVifEmptyList ? vifListFirst(elements) : 0; item != 0;
         item = vifItemNext(item)) {
        vifNode element = vifItemNode(item);
        if (vhdl_IsKind(element, {va_null_waveform_element})) {
            fputs(";\n", mStream);
            continue;
        }
        WriteWaveformElement(inStatement, element, first);
        first = false;
    }
}

void VHDL_Compiler::WriteVariableAssignment(vifNode, vifNode inStatement) {
    vhdl_CheckNodeKind(inStatement, va_variable_assign_stm, VHDL_HERE);
    WriteTarget(vifGet_has_variable_name(inStatement), inStatement, false, false);
    fputs(" = ", mStream);
    WriteExpression(vifGet_has_assigned_exp(inStatement), inStatement, kVifNullNode);
    fputs(";\n", mStream);
}

void VHDL_Compiler::WriteTarget(vifNode inTarget, vifNode inStatement, bool inFirstFlag,
                                bool inSecondFlag) {
    // GetTargetSubtype accepts the same kinds of target; the two lists have to be changed
    // together.
    vhdl_CheckNodeKindIn(
        inTarget, {va_allocated, va_general_used_object, va_indexed, va_selected_element, va_slice},
        VHDL_HERE);
    WriteObjectName(inTarget, inStatement, inFirstFlag, inSecondFlag, false, false);
}

vifNode VHDL_Compiler::GetTargetSubtype(vifNode inTarget, bool inFirstFlag, bool inSecondFlag) {
    vhdl_CheckNodeKindIn(
        inTarget, {va_allocated, va_general_used_object, va_indexed, va_selected_element, va_slice},
        VHDL_HERE);
    return GetObjectNameSubtype(inTarget, inFirstFlag, inSecondFlag);
}

// ---- Waits ----

void VHDL_Compiler::WriteWaitStatement(vifNode inRegion, vifNode inWait) {
    vhdl_CheckNodeKind(inWait, va_wait_stm, VHDL_HERE);
    bool process = sequential_IsProcessContext(inRegion);
    vifNode condition = vifGet_has_condition(inWait);
    vifNode timeout = vifGet_has_time_limit(inWait);
    // A condition makes the wait sensitive even without a sensitivity list, because VHDL then
    // waits on the signals of the condition. A wait with a timeout alone is woken only by its
    // timer and needs no armed flag.
    bool sensitive = vifListLength(vifGet_has_sensitive_s(inWait)) > 0 || condition != kVifNullNode;
    long w = vhdl_GeneratedIndex(inWait);
    long p = process ? vhdl_GeneratedIndex(inRegion) : 0;
    FILE *out = mStream;
    if (timeout != kVifNullNode) {
        // The braces keep theDelay local, so several waits in one function can each declare it. A
        // timeout of 10 ns is 10,000,000 in TIME units and becomes 1e-8 seconds.
        fputs("{\ndouble theDelay = ", out);
        WriteExpression(timeout, inWait, kVifNullNode);
        // TIME counts femtoseconds, the kernel seconds; a REAL timeout is seconds already.
        if (vhdl_IsKind(vhdl_BaseType(vifGet_has_constraint(timeout)), {va_physical_type_decl}))
            fputs(" * 1e-15", out);
        // A negative timeout is reported and then replaced by zero, so the scheduling call below
        // never gets a negative delay.
        fputs(";\nif (theDelay < 0.0) {\n", out);
        fputs("STANDARD_REPORT(\"RUNTIME\", \"\", \"\", \"negative value not allowed in timeout "
              "clause time expression\", 2); \n",
              out);
        WriteRuntimeError(inWait, "");
        fputs("theDelay = 0.0;\n}\n", out);
        // The event is kept only when a signal may end the wait first, since that is when it has
        // to be withdrawn.
        if (sensitive)
            fprintf(out, "mPE%ld = ", w);
        fputs("Z3AV_ScheduleProcessEvent(theDelay, TIME_REL, this, ", out);
        // The timer re-enters the code by the same callback as any other wake-up: the static
        // function of the process, or the SCall of the procedure's class.
        if (process) {
            fprintf(out, "(T_Z3AVCbHandle)smP%ld, ", p);
        } else {
            fputs("(T_Z3AVCbHandle)", out);
            fprintf(out, "%s::SCall, ", vhdl_GeneratedName(vhdl_EnclosingRegion(inWait)));
        }
        fputs("false, Z3AV_EVENT_LOGIC);\n}\n", out);
    }
    // The retry label stands after the scheduling of the timeout. A wake-up with a false condition
    // comes back here and suspends again without starting the timeout anew, so the limit runs from
    // the start of the wait.
    if (condition != kVifNullNode)
        fprintf(out, "d%ld:\n", w);
    if (process) {
        // The flag is armed on each pass through the retry label, so it is set again before every
        // suspension.
        if (sensitive)
            fprintf(out, "mF%ld = true;\n", w);
        // The resume label is stored before the return, and the label itself directly follows it.
        // The next call jumps there and goes on with the test of what woke it.
        fprintf(out, "GET_LABEL(mCG%ld, l%ld);\nreturn true;\nl%ld:;\n", p, w, w);
    } else {
        // A procedure has no numbered flag: it queues a dispatcher on the signals, and that
        // dispatcher's mIsActive serves as the armed flag. A retry queues again.
        WriteWaitDispatch(inRegion, inWait);
        fprintf(out, "GET_LABEL(mCG, l%ld);\nreturn true;\nl%ld:;\n", w, w);
    }
    // A still armed wait was woken by its timeout, which ends it whatever the condition; a
    // disarmed one by a signal: the condition decides, and only then is the pending timeout
    // withdrawn.
    if (timeout != kVifNullNode && sensitive) {
        if (process)
            fprintf(out, "if (mF%ld) { mF%ld = false; } else {\n", w, w);
        else
            fprintf(out, "if (mD%ld->mIsActive) { mD%ld->mIsActive = false; } else {\n", w, w);
        // The jump back comes before the removal of the event, so a false condition leaves the
        // timer pending.
        if (condition != kVifNullNode) {
            fputs("if (!(", out);
            WriteExpression(condition, inWait, kVifNullNode);
            fprintf(out, ")) { goto d%ld; }\n", w);
        }
        // Reached when a signal ended the wait. Without the removal the old timer would later wake
        // the code at some other suspension.
        fprintf(out, "Z3AV_RemoveEvent(mPE%ld);\n}\n", w);
        return;
    }
    // A condition implies sensitivity, so a wait that has one and arrives here has no timeout. It
    // is tested again after every wake-up until it holds.
    if (condition != kVifNullNode) {
        fputs("if (!(", out);
        WriteExpression(condition, inWait, kVifNullNode);
        fprintf(out, ")) { goto d%ld; }\n", w);
    }
    // The flag is cleared once the wait is over, so that it does not stay armed while the process
    // goes on to other statements.
    if (process && sensitive)
        fprintf(out, "mF%ld = false;\n", w);
}

void VHDL_Compiler::WriteWaitDispatch(vifNode inContext, vifNode inWait) {
    SensitivityMap map;
    CollectWaitSensitivity(inWait, map);
    const char *procedure = vhdl_GeneratedName(vhdl_EnclosingRegion(inWait));
    FILE *out = mStream;
    // Each pass writes a braced block of its own, so theDL can be declared again in the next.
    for (const SensitivityEntry &entry : map)
        for (size_t owner = 0; owner < entry.mOwners.size(); owner++) {
            fputs("{\nVHDL_Dispatcher *theDL = VHDL_MallocDispatcher();\nif (theDL == NULL) {\n",
                  out);
            WriteRuntimeError(inWait, "unable to allocate dynamic process dispatcher (out of "
                                      "memory)");
            // A failed allocation ends the call with false, where a normal suspension returns
            // true.
            fputs("return false;\n}\n", out);
            fprintf(out, "theDL->mDispatch = (T_Z3AVCbHandle)%s::SCall;\n", procedure);
            // The dispatcher is filled in completely, with the callback, this object and the
            // active flag, before it is linked into a list.
            fputs("theDL->mInstance = (T_Z3AVHandle)this;\n"
                  "theDL->mDelete = (T_Z3AVCbHandle)SDelete;\ntheDL->mIsActive = true;\n",
                  out);
            // Pushes the dispatcher at the head of the signal's list. The old head must be saved
            // in mNext before the head is overwritten, or the rest of the list would be lost.
            fputs("theDL->mNext = ", out);
            vhdl_WriteParentPath(out, inContext, entry.mKey);
            fprintf(out, "%s_dispatchers;\n", vhdl_GeneratedName(entry.mKey));
            vhdl_WriteParentPath(out, inContext, entry.mKey);
            fprintf(out, "%s_dispatchers = theDL;\n", vhdl_GeneratedName(entry.mKey));
            // With a timeout the dispatcher has to be reachable after the resumption, where
            // WriteWaitStatement tests it to tell a timeout from a signal.
            if (vifGet_has_time_limit(inWait) != kVifNullNode)
                fprintf(out, "mD%ld = theDL;\n", static_cast<long>(vhdl_GeneratedIndex(inWait)));
            fputs("}\n", out);
        }
}

// ---- Procedure calls ----

void VHDL_Compiler::WriteProcedureCall(vifNode inContext, vifNode inStatement) {
    // A concurrent call wraps the plain call. The callee and associations come from the inner
    // node, while numbering and context keep to the outer statement.
    vifNode call = vhdl_IsKind(inStatement, {va_concurrent_proc_call_stm})
                       ? vifGet_has_proc_call_stm(inStatement)
                       : inStatement;
    vhdl_CheckNodeKind(call, va_proc_call_stm, VHDL_HERE);
    vifNode callee = vifGet_has_proc_name(call);
    // Only a declared procedure can be resumable; an implicit one is called like an ordinary
    // function.
    bool resumable = vhdl_IsKind(callee, {va_proc_decl}) && vhdl_NodeHasConcurrency(callee);
    bool process = sequential_IsProcessContext(inContext);
    // A concurrent call suspends on its own statement's resume point and label.
    long c = vhdl_GeneratedIndex(inStatement);
    FILE *out = mStream;
    // The label is stored before the call, because the callee is given the callback and may use it
    // before the call returns. For call 12 in process 3 the output is "GET_LABEL(mCG3, l12);", the
    // call with smP3 as callback, then "return true;" and "l12:;".
    if (resumable) {
        if (process)
            fprintf(out, "GET_LABEL(mCG%ld, l%ld);\n",
                    static_cast<long>(vhdl_GeneratedIndex(inContext)), c);
        else
            fprintf(out, "GET_LABEL(mCG, l%ld);\n", c);
    }
    vhdl_WriteParentPath(out, inStatement, callee);
    fprintf(out, resumable ? "%s_Call(" : "%s(", vhdl_GeneratedName(callee));
    // Records whether an argument is already out, so that a comma goes between arguments and not
    // before the first.
    bool written = false;
    if (!vhdl_IsKind(callee, {va_implicit_proc_decl}))
        vhdl_WriteInstanceArgument(out, inStatement, vhdl_EnclosingRegion(callee), written);
    // A resumable callee receives the caller's object and callback ahead of the VHDL parameters.
    // The order instance, caller, associations, drivers has to match the signature of the
    // generated procedure.
    if (resumable) {
        if (written)
            fputs(", ", out);
        if (process)
            fprintf(out, "this, (T_Z3AVCbHandle)smP%ld",
                    static_cast<long>(vhdl_GeneratedIndex(inContext)));
        else
            fprintf(out, "this, (T_Z3AVCbHandle)%s::SCall",
                    vhdl_GeneratedName(vhdl_EnclosingRegion(inStatement)));
        written = true;
    }
    vifList associations = vifGet_has_assoc_s(call);
    for (vifItem item = associations != kVifEmptyList ? vifListFirst(associations) : 0; item != 0;
         item = vifItemNext(item)) {
        if (written)
            fputs(",\n", out);
        written = true;
        WriteAssociation(vifItemNode(item), inStatement, kVifNullNode);
        // A signal actual can need more than one C++ argument; these extras directly follow their
        // own association.
        WriteSignalActualExtras(vifItemNode(item), call, resumable);
    }
    // Driver arguments come last, and only for a procedure whose body stands directly in one of
    // the listed regions, so not for one nested in another subprogram.
    vifNode body = vhdl_IsKind(callee, {va_proc_decl}) ? vhdl_ProcedureBody(callee) : kVifNullNode;
    if (body != kVifNullNode && vhdl_IsKind(vhdl_EnclosingRegion(body),
                                            {va_architecture_body, va_block_stm, va_generate_stm,
                                             va_package_body, va_package_decl, va_process_stm}))
        WriteDriverArguments(body, inContext, written);
    fputs(");\n", out);
    // The caller gives up control right after the call, and the statements behind it run once the
    // callback re-enters at this label.
    if (resumable)
        fprintf(out, "return true;\nl%ld:;\n", c);
}
