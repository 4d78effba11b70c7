// Statement emission: the procedural statements of a process, task, function or fork branch as
// C++ over the run time's signals. Statements that wait record a resume label and return to the
// kernel; else-branches and case items stand outside braces that a resume would have to enter,
// so that every label stays reachable by the jump that resumes a function.
#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/dispatchers.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/processes.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// A null node stands for an absent statement, such as an empty branch or a loop without a body,
// and writes nothing. Callers rely on this and pass the result of childOrNull without testing it.
void statements_Emit(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    if (inNode != nullptr)
        inNode->emitProcess(ioContext);
}

// The cast is unchecked, so the caller must have looked at the kind first. Both identifiers and
// selects come through here; for a select this writes the signal's name part, and the caller adds
// the index or bounds.
void statements_Reference(VERILOG_GenerationContext &ioContext, V2K_Object *inId) {
    static_cast<V2K_Id *>(inId)->writeReference(ioContext);
}

void statements_Long(VERILOG_GenerationContext &ioContext, V2K_Object *inExpression) {
    ioContext.printScalar(inExpression, 2);
}

// The inner parentheses make .mToBool() apply to the whole expression and not just to its last
// operand: a || b becomes (a || b).mToBool(). The condition must not be null; the for loop, whose
// condition may be missing, tests it before calling.
void statements_Condition(VERILOG_GenerationContext &ioContext, V2K_Object *inCondition) {
    PrintfContext(ioContext, "(");
    inCondition->emitExpression(ioContext);
    PrintfContext(ioContext, ").mToBool()");
}

// Being marked noreturn, this can end a branch or a switch without a return behind it. The node is
// reported before the failure is raised.
[[noreturn]] void statements_BadNode(const V2K_Object *inNode) {
    V2K_ReportInternal(inNode);
    VERILOG_Fail<VERILOG_BadNodeType>(inNode, "bad node type\n");
}

// Gives the first select entry, or null when there is none. On null the callers write the plain
// signal reference, as for an identifier.
V2K_Object *statements_SelectOf(V2K_Object *inSelect) {
    auto *select = static_cast<V2K_Select *>(inSelect);
    return select->getSelectCount() > 0 ? select->getSelect(0) : nullptr;
}

bool statements_IsIndexedRange(const V2K_Object *inSelect) {
    int kind = inSelect != nullptr ? inSelect->kind() : -1;
    return kind == V2K_ADDCOLON_RANGE || kind == V2K_SUBCOLON_RANGE;
}

// An element of a concatenation target: an identifier by reference, a select as a view.
void statements_ConcatElement(VERILOG_GenerationContext &ioContext, V2K_Object *inElement) {
    // A nested concatenation goes back through VERILOG_WriteTarget, which calls
    // statements_Concatenation again, so nesting may have any depth. The false passed there has no
    // effect, since the concatenation case does not read that flag.
    if (inElement->kind() == V2K_ID)
        statements_Reference(ioContext, inElement);
    else if (inElement->kind() == V2K_SELECT)
        VERILOG_WriteSelectView(ioContext, inElement);
    else if (inElement->kind() == V2K_CONCAT)
        VERILOG_WriteTarget(ioContext, inElement, false);
    else
        statements_BadNode(inElement);
}

void statements_Concatenation(VERILOG_GenerationContext &ioContext, V2K_Node *inConcat) {
    size_t count = inConcat->childCount();
    // An empty list has to fail here: the loops below would write nothing, and the caller would
    // append its assignment call to an empty pair of parentheses.
    if (count == 0)
        VERILOG_Fail<VERILOG_Semantic>(inConcat, "concatenation without any element\n");
    // Pairs are nested to the right, as each constructor takes one element and the rest. For {a,
    // b, c} the text is V(a, V(b, c)), where V stands for vprSignalLogicVector<vdtLogic>. A single
    // element is written bare, without a constructor.
    for (size_t i = 0; i < count; i++) {
        if (i + 1 < count)
            PrintfContext(ioContext, "vprSignalLogicVector<vdtLogic>(");
        statements_ConcatElement(ioContext, inConcat->child(i));
        if (i + 1 < count)
            PrintfContext(ioContext, ", ");
    }
    // Closes one parenthesis for each constructor opened above, which is one fewer than the
    // elements: three elements give two. Starting at 1 keeps the count right for a single element,
    // which opened none.
    for (size_t i = 1; i < count; i++)
        PrintfContext(ioContext, ")");
}

// Waits for the delay (seconds text written by the caller) and resumes at the node's label.
void statements_DelayWait(VERILOG_GenerationContext &ioContext, V2K_Object *inDelay,
                          const V2K_Object *inKeyNode) {
    // The generated order matters: the wake-up is scheduled and the resume point recorded before
    // the return, and the label stands directly behind the return so that the resumed function
    // goes on with the next statement. A missing delay is written as 0.0, which still returns to
    // the kernel instead of running straight on.
    const char *process = ioContext.mProcessName;
    PrintfContext(ioContext, "Z3AV_ScheduleProcessEvent(");
    if (inDelay != nullptr)
        ioContext.printSeconds(inDelay);
    else
        PrintfContext(ioContext, "0.0");
    // The same key goes into the recorded resume point and into the label, so both must come from
    // one node. A key of 0x1a gives label_ctrl_delay_1a in both places. Two waits in one function
    // must not share a key node, or the label would be defined twice.
    unsigned long key = VERILOG_NodeKey(inKeyNode);
    PrintfContext(ioContext,
                  ", TIME_REL, this, (T_Z3AVCbHandle)sm%s, false, Z3AV_EVENT_LOGIC);\n"
                  "GET_LABEL(mState%s, label_ctrl_delay_%lx);\nreturn true;\n"
                  "label_ctrl_delay_%lx:\n;\n",
                  process, process, key, key);
}

// The delay value of a delay control node.
V2K_Object *statements_DelayValue(V2K_Object *inControl) {
    // Accepts either the control node, whose child 0 is the delay, or the delay expression itself,
    // which is returned unchanged. Null comes back when the argument is not a node, and
    // statements_DelayWait then writes 0.0.
    V2K_Node *control = V2K_AsNode(inControl);
    if (control == nullptr)
        return nullptr;
    return control->kind() == V2K_DELAY_CONTROL ? control->childOrNull(0) : control;
}

// Evaluates the right side into the member mTmp_<name> at the moment the statement is reached. A
// local variable would not do: the function returns while it waits, and the value is used only
// after it resumes or in another function.
void statements_HoldValue(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment,
                          V2K_Object *inValue) {
    PrintfContext(ioContext, "mTmp_%s.mAssign(", inAssignment->getGeneratedName());
    inValue->emitExpression(ioContext);
    PrintfContext(ioContext, ");\n");
}

// With an intra-assignment control the generated order is: hold the value, wait, then assign the
// held value. Without one the right side is evaluated directly inside the assignment call.
void statements_Blocking(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    auto *assignment = static_cast<V2K_AssignmentBase *>(inAssignment);
    V2K_Object *right = assignment->getRight();
    bool controlled = VERILOG_HasIntraControl(inAssignment);
    const char *name = inAssignment->getGeneratedName();
    if (controlled) {
        // When a control is present, the right side is not the value but a control expression
        // node: child 0 is the delay, event or repeat control, and child 1 is the value to assign.
        auto *controlExpression = static_cast<V2K_Node *>(right);
        V2K_Node *control = V2K_AsNode(controlExpression->childOrNull(0));
        statements_HoldValue(ioContext, inAssignment, controlExpression->childOrNull(1));
        switch (controlExpression->kind()) {
        // The count is evaluated once and kept in a member, because every pass leaves the function
        // at the waiting point and resumes inside the loop body. A count of 3 waits for three
        // events before the assignment; a count of 0 or less skips the loop and assigns at once.
        case V2K_REPEAT_CONTROL_EXPR: {
            const char *counter = control->getGeneratedName();
            PrintfContext(ioContext, "for (m%s = ", counter);
            statements_Long(ioContext, control->childOrNull(0));
            PrintfContext(ioContext, "; m%s > 0; --m%s) {\n", counter, counter);
            VERILOG_WriteEventWait(ioContext, V2K_AsNode(control->childOrNull(1)));
            PrintfContext(ioContext, "}\n");
            break;
        }
        case V2K_EVENT_CONTROL_EXPR:
            VERILOG_WriteEventWait(ioContext, control);
            break;
        // What remains is a delay control. The control node supplies the key of the resume label,
        // not the assignment.
        default:
            PrintfContext(ioContext, "// conversion from module time scale to s\n");
            statements_DelayWait(ioContext, statements_DelayValue(control), control);
            break;
        }
    }
    // The target is written behind the waiting point, so an index in it is evaluated on resume: in
    // a[i] = #5 b, b is read before the delay and i after it.
    VERILOG_WriteTarget(ioContext, assignment->getLeft(), false);
    PrintfContext(ioContext, ioContext.mInConcurrentTask ? ".mAssign(" : ".mBlockingAssign(");
    if (controlled)
        PrintfContext(ioContext, "mTmp_%s", name);
    else
        right->emitExpression(ioContext);
    PrintfContext(ioContext, ");\n");
}

// The function a dispatcher calls when the event of a non-blocking assignment's control occurs:
// it schedules the held value, after as many occurrences as the repeat count asks.
void statements_NonBlockingEvent(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment,
                                 V2K_Node *inEvent, const char *inCounter) {
    auto *assignment = static_cast<V2K_AssignmentBase *>(inAssignment);
    const char *name = inAssignment->getGeneratedName();
    // The generated function cannot stand inside the function body now being written, so the
    // output is switched to the temporary file and put back at the end. Everything written in
    // between, including by the helpers, goes to that file.
    FILE *output = ioContext.mOutput;
    ioContext.mOutput = ioContext.mTempFile;
    PrintfContext(ioContext, "short ");
    inAssignment->writeClassQualifier(ioContext);
    // Two functions are written: the static sm<name>, which takes the instance as its argument,
    // and the member m<name> it forwards to, where the work is done.
    PrintfContext(ioContext, "sm%s(", name);
    inAssignment->writeClassName(ioContext);
    PrintfContext(ioContext, " *inInstance)\n{\nreturn inInstance->m%s();\n}\nshort ", name);
    inAssignment->writeClassQualifier(ioContext);
    PrintfContext(ioContext, "m%s()\n{\ntry {\n", name);
    // With a count of 3 the first two calls leave 2 and 1 and return true with the event still
    // armed; the third leaves 0 and goes on to schedule. Without a counter the first occurrence
    // schedules.
    if (inCounter != nullptr)
        PrintfContext(ioContext, "if (--m%s > 0) {\nreturn true;\n}\n", inCounter);
    // Disarming comes before the scheduling, so that further occurrences do not schedule the value
    // again until the statement is executed anew.
    VERILOG_WriteArm(ioContext, inEvent, false);
    VERILOG_WriteTarget(ioContext, assignment->getLeft(), true);
    PrintfContext(ioContext, ".mSchedule(0.0, mTmp_%s);\n", name);
    VERILOG_WriteErrorBlock(ioContext, "true");
    ioContext.mOutput = output;
}

// Unlike a blocking assignment, no variant records a resume label or returns: the process runs on,
// and a delay or event is handled by the signal's scheduling or by a separate function.
void statements_NonBlocking(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    auto *assignment = static_cast<V2K_AssignmentBase *>(inAssignment);
    V2K_Object *right = assignment->getRight();
    const char *name = inAssignment->getGeneratedName();
    if (!VERILOG_HasIntraControl(inAssignment)) {
        VERILOG_WriteTarget(ioContext, assignment->getLeft(), true);
        PrintfContext(ioContext, ".mSchedule(0.0, ");
        right->emitExpression(ioContext);
        PrintfContext(ioContext, ");\n");
        return;
    }
    auto *controlExpression = static_cast<V2K_Node *>(right);
    V2K_Node *control = V2K_AsNode(controlExpression->childOrNull(0));
    // The value is taken now, whatever the control does later; the delayed, event and repeat forms
    // all schedule mTmp_<name> and not the expression.
    statements_HoldValue(ioContext, inAssignment, controlExpression->childOrNull(1));
    switch (controlExpression->kind()) {
    // The delay becomes the first argument of mSchedule, in seconds, so the process itself does
    // not wait. The form without a control passes 0.0 in the same place.
    case V2K_DELAY_CONTROL_EXPR:
        VERILOG_WriteTarget(ioContext, assignment->getLeft(), true);
        PrintfContext(ioContext, ".mSchedule(");
        ioContext.printSeconds(statements_DelayValue(control));
        PrintfContext(ioContext, ", mTmp_%s);\n", name);
        break;
    case V2K_EVENT_CONTROL_EXPR:
        // The arming goes into the current function, while the function that reacts to the event
        // goes to the temporary file.
        VERILOG_WriteArm(ioContext, control, true);
        statements_NonBlockingEvent(ioContext, inAssignment, control, nullptr);
        break;
    default: {
        // A count of 0 or less waits for nothing: the value is scheduled at once.
        V2K_Node *event = V2K_AsNode(control->childOrNull(1));
        const char *counter = control->getGeneratedName();
        PrintfContext(ioContext, "m%s = ", counter);
        statements_Long(ioContext, control->childOrNull(0));
        PrintfContext(ioContext, ";\nif (m%s <= 0) {\n", counter);
        VERILOG_WriteTarget(ioContext, assignment->getLeft(), true);
        PrintfContext(ioContext, ".mSchedule(0.0, mTmp_%s);\n} else {\n", name);
        VERILOG_WriteArm(ioContext, event, true);
        PrintfContext(ioContext, "}\n");
        // The event function is written whatever the count is, since the count is known only when
        // the generated code runs. The if above decides there whether the event is armed at all.
        statements_NonBlockingEvent(ioContext, inAssignment, event, counter);
        break;
    }
    }
}

// assign and force: the statement holds its target through a function of its own, which the
// dispatchers of the value's signals call again while the statement's flag is set.
void statements_ProcAssign(VERILOG_GenerationContext &ioContext, V2K_Node *inStatement) {
    auto *assignment = static_cast<V2K_AssignmentBase *>(inStatement);
    bool force = inStatement->kind() == V2K_FORCE;
    const char *name = inStatement->getGeneratedName();
    // The flag is set before the first call, which applies the value at once. The argument false
    // skips the check for a lost hold, because the target is not yet held by this statement. After
    // an earlier failure, ok && keeps the call from being made.
    PrintfContext(ioContext, "mPrF_%s = true;\nok = ok && m%s(false);\n", name, name);
    FILE *output = ioContext.mOutput;
    ioContext.mOutput = ioContext.mTempFile;
    PrintfContext(ioContext, "short c%s::m%s(short inCheck)\n{\ntry {\n", ioContext.mClassName,
                  name);
    // An assign gives way to a force: while the target reports that it is forced, the function
    // returns true without writing. The flag stays set, so a later change of the value's signals
    // calls the function again.
    if (!force) {
        PrintfContext(ioContext, "if (");
        VERILOG_WriteTarget(ioContext, assignment->getLeft(), false);
        PrintfContext(ioContext, ".mIsForced(NULL)) {\nreturn true;\n}\n");
    }
    // On a checked call the target is asked whether it is still held under this statement's flag,
    // whose address is also handed to mBlockingAssign below. If not, another statement or a
    // release has ended the hold, and the flag is cleared so that the dispatchers stop calling.
    PrintfContext(ioContext, "if (inCheck && !");
    VERILOG_WriteTarget(ioContext, assignment->getLeft(), false);
    PrintfContext(ioContext, force ? ".mIsForced(&mPrF_%s)) {\n" : ".mIsAssigned(&mPrF_%s)) {\n",
                  name);
    PrintfContext(ioContext, "mPrF_%s = false;\nreturn true;\n}\n", name);
    VERILOG_WriteTarget(ioContext, assignment->getLeft(), false);
    PrintfContext(ioContext, ".mBlockingAssign(");
    assignment->getRight()->emitExpression(ioContext);
    PrintfContext(ioContext, force ? ", MODE_FORCE, &mPrF_%s);\n" : ", MODE_ASSIGN, &mPrF_%s);\n",
                  name);
    VERILOG_WriteErrorBlock(ioContext, "true");
    ioContext.mOutput = output;
}

// Only the target is told to let go. The flag of the assign or force that took the hold is not
// touched here; that statement's own function clears it when its check finds the hold gone.
void statements_Unhold(VERILOG_GenerationContext &ioContext, V2K_Node *inStatement) {
    bool release = inStatement->kind() == V2K_RELEASE;
    if (ioContext.mInFunction)
        VERILOG_Fail<VERILOG_Semantic>(
            inStatement, release ? "procedural continuous assignment ('release') is not allowed "
                                   "in function declaration\n"
                                 : "procedural continuous assignment ('deassign') is not allowed "
                                   "in function declaration\n");
    if (ioContext.mInConcurrentTask)
        VERILOG_Fail<VERILOG_Unsupported>(
            inStatement, release ? "procedural continuous assignment 'force - release' are not "
                                   "yet supported in task declaration\n"
                                 : "procedural continuous assignment 'assign - deassign' are not "
                                   "yet supported in task declaration\n");
    VERILOG_WriteTarget(ioContext, inStatement->childOrNull(0), false);
    PrintfContext(ioContext, release ? ".mRelease();\n" : ".mDeassign();\n");
}

// Child 0 is the condition, child 2 the then-branch and child 4 the else-branch. With an
// else-branch the text is: if (c) { then; goto end; } else-statements; end label. The goto is what
// keeps a taken then-branch from running on into the else statements.
void statements_If(VERILOG_GenerationContext &ioContext, V2K_Node *inIf) {
    PrintfContext(ioContext, "if (");
    statements_Condition(ioContext, inIf->childOrNull(0));
    PrintfContext(ioContext, ") {\n");
    statements_Emit(ioContext, inIf->childOrNull(2));
    V2K_Object *otherwise = inIf->childOrNull(4);
    if (otherwise == nullptr) {
        PrintfContext(ioContext, "}\n");
        return;
    }
    unsigned long key = VERILOG_NodeKey(inIf);
    PrintfContext(ioContext, "goto label_if_end_%lx;\n}\n", key);
    statements_Emit(ioContext, otherwise);
    PrintfContext(ioContext, "label_if_end_%lx:\n;\n", key);
}

// Labels of one item are joined with ||, and the case expression is written out again for each.
// For casez (s) with labels 1 and 2 the test is mCaseEqualXZ(s,1, 'z') || mCaseEqualXZ(s,2, 'z'),
// converted to bool as a whole. An item without labels becomes a bare block that is entered
// unconditionally.
void statements_CaseItem(VERILOG_GenerationContext &ioContext, V2K_Node *inCase, V2K_Node *inItem,
                         unsigned long inKey) {
    V2K_Node *labels = V2K_AsNode(inItem->childOrNull(0));
    if (labels != nullptr && labels->childCount() > 0) {
        PrintfContext(ioContext, "if ((");
        for (size_t i = 0; i < labels->childCount(); i++) {
            if (i > 0)
                PrintfContext(ioContext, " || ");
            PrintfContext(ioContext, inCase->kind() == V2K_CASE ? "mCaseEqual(" : "mCaseEqualXZ(");
            inCase->childOrNull(0)->emitExpression(ioContext);
            PrintfContext(ioContext, ",");
            labels->child(i)->emitExpression(ioContext);
            PrintfContext(ioContext, inCase->kind() == V2K_CASE    ? ")"
                                     : inCase->kind() == V2K_CASEX ? ", 'x')"
                                                                   : ", 'z')");
        }
        PrintfContext(ioContext, ").mToBool()) {\n");
    } else {
        PrintfContext(ioContext, "{\n");
    }
    statements_Emit(ioContext, inItem->childOrNull(1));
    // Leaves the whole case after the first matching item, so later items are not tested and a
    // default block written behind them is not reached.
    PrintfContext(ioContext, "goto label_case_end_%lx;\n}\n", inKey);
}

bool statements_IsDefault(const V2K_Node *inItem) {
    const V2K_Node *labels = V2K_AsNode(inItem->childOrNull(0));
    return labels == nullptr || labels->childCount() == 0;
}

void statements_Case(VERILOG_GenerationContext &ioContext, V2K_Node *inCase) {
    unsigned long key = VERILOG_NodeKey(inCase);
    V2K_Node *items = V2K_AsNode(inCase->childOrNull(2));
    // The default item runs only when no other item matched, wherever it stands.
    for (bool defaults : {false, true}) {
        for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
            V2K_Node *item = V2K_AsNode(items->child(i));
            if (item == nullptr || item->childOrNull(1) == nullptr ||
                statements_IsDefault(item) != defaults)
                continue;
            statements_CaseItem(ioContext, inCase, item, key);
        }
    }
    // The end label is written even when there are no items, and the empty statement behind it
    // gives it something to label if the case ends a block.
    PrintfContext(ioContext, "label_case_end_%lx:\n;\n", key);
}

// A loop header's assignment: the target's blocking assignment without its line end.
void statements_LoopAssignment(VERILOG_GenerationContext &ioContext, V2K_Object *inAssignment) {
    // No control is looked for on the right side, since a for header takes expressions only and
    // has no room for a waiting point.
    auto *assignment = static_cast<V2K_AssignmentBase *>(inAssignment);
    VERILOG_WriteTarget(ioContext, assignment->getLeft(), false);
    PrintfContext(ioContext, ".mBlockingAssign(");
    assignment->getRight()->emitExpression(ioContext);
    PrintfContext(ioContext, ")");
}

void statements_Loop(VERILOG_GenerationContext &ioContext, V2K_Node *inLoop) {
    switch (inLoop->kind()) {
    case V2K_FOR:
        PrintfContext(ioContext, "for (");
        // Each part of the header may be missing and then leaves its place empty between the
        // semicolons; a missing condition gives an endless loop, as in C++.
        if (V2K_Object *initial = inLoop->childOrNull(0))
            statements_LoopAssignment(ioContext, initial);
        PrintfContext(ioContext, "; ");
        if (V2K_Object *condition = inLoop->childOrNull(1))
            statements_Condition(ioContext, condition);
        PrintfContext(ioContext, "; ");
        if (V2K_Object *step = inLoop->childOrNull(2))
            statements_LoopAssignment(ioContext, step);
        PrintfContext(ioContext, ") {\n");
        statements_Emit(ioContext, inLoop->childOrNull(3));
        break;
    case V2K_WHILE:
        PrintfContext(ioContext, "while (\n");
        statements_Condition(ioContext, inLoop->childOrNull(0));
        PrintfContext(ioContext, ") {\n");
        statements_Emit(ioContext, inLoop->childOrNull(1));
        break;
    case V2K_FOREVER:
        PrintfContext(ioContext, "while (1) {\n");
        statements_Emit(ioContext, inLoop->childOrNull(0));
        break;
    default: {
        // A counter that must survive a waiting point is a member.
        const char *counter = inLoop->getGeneratedName();
        // Without timing control the counter is a local of the for statement. With a waiting point
        // in the body that would not even compile, as C++ forbids a jump into the scope past an
        // initialised variable. The count is evaluated once: 3 runs the body three times, 0 or
        // less not at all.
        PrintfContext(ioContext,
                      inLoop->hasTimingControl() ? "for (m%s = " : "for (long m%s = ", counter);
        statements_Long(ioContext, inLoop->childOrNull(0));
        PrintfContext(ioContext, "; m%s > 0; --m%s) {\n", counter, counter);
        statements_Emit(ioContext, inLoop->childOrNull(1));
        break;
    }
    }
    PrintfContext(ioContext, "}\n");
}

// The label stands before the test, so every resume tests the condition again. If a is 0 at wait
// (a), the function arms, records the label and returns; a wake-up with a still 0 does the same
// once more, and only when a is true does control pass on to disarm and run the statement.
void statements_Wait(VERILOG_GenerationContext &ioContext, V2K_Node *inWait) {
    const char *name = inWait->getGeneratedName();
    PrintfContext(ioContext, "label_wait_%s:\n;\nif (!(", name);
    statements_Condition(ioContext, inWait->childOrNull(0));
    PrintfContext(ioContext, ")) {\n");
    VERILOG_WriteArm(ioContext, inWait, true);
    PrintfContext(ioContext, "GET_LABEL(mState%s, label_wait_%s);\nreturn true;\n}\n",
                  ioContext.mProcessName, name);
    // Stands outside the braces, so it runs once the condition holds, whether or not the function
    // had to wait for it.
    VERILOG_WriteArm(ioContext, inWait, false);
    statements_Emit(ioContext, inWait->childOrNull(1));
}

} // namespace

// There are two schemes. Outside a task object a member flag mPrF_<name> is set or cleared; inside
// one the registration code is written instead. Analog arming is added in both, but only for event
// controls, so a wait statement gets none.
void VERILOG_WriteArm(VERILOG_GenerationContext &ioContext, V2K_Node *inControl, bool inArm) {
    if (ioContext.mInConcurrentTask) {
        if (inControl->kind() == V2K_EVENT_CONTROL)
            VERILOG_WriteAnalogArm(ioContext, inControl, inArm);
        // A task object registers itself on the dispatchers of the signals while it waits.
        ioContext.mDispatcherAdd = inArm ? 1 : 0;
        VERILOG_WriteDynamicDispatchers(ioContext, inControl);
        // Put back to 0 because the value lives in the shared context and would otherwise still be
        // seen by code written after this control.
        ioContext.mDispatcherAdd = 0;
        return;
    }
    PrintfContext(ioContext, inArm ? "mPrF_%s = true;\n" : "mPrF_%s = false;\n",
                  inControl->getGeneratedName());
    if (inControl->kind() == V2K_EVENT_CONTROL)
        VERILOG_WriteAnalogArm(ioContext, inControl, inArm);
}

// In contrast to a wait statement the label stands behind the return, so the resumed function goes
// on without testing anything again. Disarming follows the label and is therefore the first thing
// done on resume.
void VERILOG_WriteEventWait(VERILOG_GenerationContext &ioContext, V2K_Node *inControl) {
    const char *name = inControl->getGeneratedName();
    VERILOG_WriteArm(ioContext, inControl, true);
    PrintfContext(ioContext,
                  "GET_LABEL(mState%s, label_ctrl_evt_%s);\nreturn true;\nlabel_ctrl_evt_%s:\n;\n",
                  ioContext.mProcessName, name, name);
    VERILOG_WriteArm(ioContext, inControl, false);
}

// Follows the select case of VERILOG_WriteTarget, except that a part select is built with the
// signal's declared type instead of a fixed vector type. It writes elements of concatenation
// targets.
void VERILOG_WriteSelectView(VERILOG_GenerationContext &ioContext, V2K_Object *inSelect) {
    V2K_Object *part = statements_SelectOf(inSelect);
    if (statements_IsIndexedRange(part))
        VERILOG_Fail<VERILOG_Unsupported>(inSelect, "add and sub range not yet supported\n");
    if (part == nullptr) {
        statements_Reference(ioContext, inSelect);
        return;
    }
    if (part->kind() == V2K_RANGE) {
        // The binding supplies the type code and range of the declared signal, so a part select
        // that has none cannot be written and fails as a bad node.
        V2K_Binding *binding = static_cast<V2K_Select *>(inSelect)->getBinding();
        if (binding == nullptr)
            statements_BadNode(inSelect);
        VERILOG_WriteDeclaredType(ioContext, binding->typeCode(), binding->getRange(), nullptr,
                                  true);
        PrintfContext(ioContext, "(");
        statements_Long(ioContext, static_cast<V2K_Node *>(part)->childOrNull(0));
        PrintfContext(ioContext, ", ");
        statements_Long(ioContext, static_cast<V2K_Node *>(part)->childOrNull(1));
        PrintfContext(ioContext, ",");
        statements_Reference(ioContext, inSelect);
        PrintfContext(ioContext, ", true)");
        return;
    }
    statements_Reference(ioContext, inSelect);
    PrintfContext(ioContext, "[");
    statements_Long(ioContext, part);
    PrintfContext(ioContext, "]");
}

// Writes just the target, without an assignment call or line end; callers append
// .mBlockingAssign(, .mSchedule(, .mRelease() and the like directly behind it. The text must
// therefore always be something a member call can follow.
void VERILOG_WriteTarget(VERILOG_GenerationContext &ioContext, V2K_Object *inTarget,
                         bool inNonBlocking) {
    // A null target is mapped to -1 so that it ends in the default case and fails there, instead
    // of being dereferenced.
    switch (inTarget != nullptr ? inTarget->kind() : -1) {
    case V2K_ID:
        statements_Reference(ioContext, inTarget);
        return;
    case V2K_SELECT: {
        V2K_Object *part = statements_SelectOf(inTarget);
        if (statements_IsIndexedRange(part))
            VERILOG_Fail<VERILOG_Unsupported>(inTarget,
                                              "add and sub range are not yet supported\n");
        if (part == nullptr) {
            statements_Reference(ioContext, inTarget);
        } else if (part->kind() == V2K_RANGE) {
            // A part select becomes a temporary vector over the signal, built from the two bounds:
            // for v[7:4] the bounds 7 and 4 come first, then v, then true.
            PrintfContext(ioContext, "vprSignalLogicVector<vdtLogic>(");
            statements_Long(ioContext, static_cast<V2K_Node *>(part)->childOrNull(0));
            PrintfContext(ioContext, ", ");
            statements_Long(ioContext, static_cast<V2K_Node *>(part)->childOrNull(1));
            PrintfContext(ioContext, inNonBlocking ? "," : ", ");
            statements_Reference(ioContext, inTarget);
            PrintfContext(ioContext, ", true)");
        } else {
            statements_Reference(ioContext, inTarget);
            PrintfContext(ioContext, "[");
            statements_Long(ioContext, part);
            PrintfContext(ioContext, "]");
        }
        return;
    }
    case V2K_CONCAT:
        // The parentheses keep the nested constructors together as one operand for the member call
        // the caller appends.
        PrintfContext(ioContext, "(");
        statements_Concatenation(ioContext, static_cast<V2K_Node *>(inTarget));
        PrintfContext(ioContext, ")");
        return;
    default:
        statements_BadNode(inTarget != nullptr ? inTarget : nullptr);
    }
}

// Chooses the emitter by node kind. Emitters reach nested statements through statements_Emit and
// emitProcess, so the context's output, process name and task or function flags must already be
// set for the function being written.
void VERILOG_EmitStatement(VERILOG_GenerationContext &ioContext, V2K_Node *inStatement) {
    switch (inStatement->kind()) {
    case V2K_ASSIGN:
    case V2K_PARAM_DECL_INIT:
    case V2K_BRANCH_CONTRIBUTION:
    case V2K_INDIRECT_ASSIGN:
        statements_Blocking(ioContext, inStatement);
        break;
    case V2K_NBASSIGN:
        statements_NonBlocking(ioContext, inStatement);
        break;
    case V2K_PROC_ASSIGN:
    case V2K_FORCE:
        statements_ProcAssign(ioContext, inStatement);
        break;
    case V2K_DEASSIGN:
    case V2K_RELEASE:
        statements_Unhold(ioContext, inStatement);
        break;
    case V2K_EVENT_TRIGGER:
        if (ioContext.mInFunction)
            VERILOG_Fail<VERILOG_Semantic>(inStatement, "event trigger statement ('->') is not "
                                                        "allowed in function declaration\n");
        statements_Reference(ioContext, inStatement->childOrNull(0));
        PrintfContext(ioContext, ".mTrigger();\n");
        break;
    case V2K_IF:
        statements_If(ioContext, inStatement);
        break;
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        statements_Case(ioContext, inStatement);
        break;
    case V2K_FOR:
    case V2K_WHILE:
    case V2K_FOREVER:
    case V2K_REPEAT:
        statements_Loop(ioContext, inStatement);
        break;
    case V2K_WAIT:
        statements_Wait(ioContext, inStatement);
        break;
    // Child 0 is the event control and child 1 the statement it guards, which is written behind
    // the resume label and so runs after the event.
    case V2K_EVENT_CONTROL_STMT:
        VERILOG_WriteEventWait(ioContext, V2K_AsNode(inStatement->childOrNull(0)));
        statements_Emit(ioContext, inStatement->childOrNull(1));
        break;
    case V2K_EVENT_CONTROL:
        VERILOG_WriteEventWait(ioContext, inStatement);
        break;
    // The label's key comes from the statement node here, whereas a bare delay control below uses
    // itself. Only the delay control is passed to be unwrapped.
    case V2K_DELAY_CONTROL_STMT:
        statements_DelayWait(ioContext, statements_DelayValue(inStatement->childOrNull(0)),
                             inStatement);
        statements_Emit(ioContext, inStatement->childOrNull(1));
        break;
    case V2K_DELAY_CONTROL:
        statements_DelayWait(ioContext, statements_DelayValue(inStatement), inStatement);
        break;
    case V2K_DISABLE:
        VERILOG_Fail<VERILOG_Unsupported>(inStatement, "'disable' statement not yet supported\n");
    // These nodes are the right side of an assignment with an intra-assignment control and are
    // taken apart by the assignment emitters, so they write nothing as statements.
    case V2K_REPEAT_CONTROL_EXPR:
    case V2K_EVENT_CONTROL_EXPR:
    case V2K_DELAY_CONTROL_EXPR:
        break;
    default:
        // The qualified name calls the base class version directly; a plain emitProcess call would
        // be virtual and go to the node's own override.
        inStatement->V2K_Object::emitProcess(ioContext);
        break;
    }
}
