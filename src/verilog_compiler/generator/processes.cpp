// The process pass: every initial and always block, continuous assignment, net declaration
// assignment, output register, task, function and suspending fork branch becomes a member
// function of the module's class. A function that can wait returns to the kernel at each
// waiting point after recording a label of itself in its state member; called again, it jumps
// there and goes on. Locals that must outlive a waiting point are members. Tasks and functions
// are static, as Verilog-2001 has them: their variables keep their values from one call to the
// next (the module's initialisation resets them once).
#include <cstdint>
#include <string>

#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/process_members.h"
#include "verilog_compiler/generator/processes.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Children of a node may be null, as with an empty statement or a missing body, and then nothing
// is written. The pass recurses through here so that callers need no test of their own.
void processes_Emit(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    if (inNode != nullptr)
        inNode->emitProcess(ioContext);
}

// The class path of the class that holds the node's process members: the module's class, and
// inside a task object the task's.
void processes_Qualifier(VERILOG_GenerationContext &ioContext, const V2K_Object *inNode) {
    // For a node inside a task t that can wait, in module class m, this gives cm::ct::, otherwise
    // cm::. A task without timing control has no class of its own: its body becomes a member of
    // the module's class, so it adds nothing to the path.
    PrintfContext(ioContext, "c%s::", ioContext.mClassName);
    const V2K_Object *task = inNode->findAncestor(V2K_TASK_DECL);
    if (task != nullptr && task->hasTimingControl())
        PrintfContext(ioContext, "c%s::", VERILOG_ScopeName(task));
}

// The same choice as in processes_Qualifier, without the trailing colons. The two must agree,
// because the static callback takes a pointer to the very class it is a member of and calls the m
// function through it.
void processes_ClassName(VERILOG_GenerationContext &ioContext, const V2K_Object *inNode) {
    const V2K_Object *task = inNode->findAncestor(V2K_TASK_DECL);
    if (task != nullptr && task->hasTimingControl())
        PrintfContext(ioContext, "c%s::c%s", ioContext.mClassName, VERILOG_ScopeName(task));
    else
        PrintfContext(ioContext, "c%s", ioContext.mClassName);
}

// An always block becomes an endless loop between its label and a goto, left through the returns
// at its waiting points; an initial block runs through once. The body is child 1 of an always node
// but child 0 of an initial node.
void processes_InitialOrAlways(VERILOG_GenerationContext &ioContext, V2K_Node *inProcess) {
    bool always = inProcess->kind() == V2K_ALWAYS;
    const char *name = inProcess->getGeneratedName();
    // Task calls and forks inside the body build the names mState and sm from this, so it must be
    // set before the body is written and stay set until its end.
    ioContext.mProcessName = name;
    VERILOG_WriteProcessHead(ioContext, inProcess, name, always || inProcess->hasTimingControl());
    if (always) {
        PrintfContext(ioContext, "label_%s:\n;\n", name);
        processes_Emit(ioContext, inProcess->childOrNull(1));
        // The state is cleared before the next round, so that between rounds no label of the
        // finished one is left in it. The error block that follows is still needed: it closes the
        // try and the function.
        PrintfContext(ioContext, "mState%s = NULL;\ngoto label_%s;\n", name, name);
        VERILOG_WriteErrorBlock(ioContext, "true");
    } else {
        processes_Emit(ioContext, inProcess->childOrNull(0));
        VERILOG_WriteErrorBlock(ioContext, "ok");
    }
    ioContext.mProcessName = nullptr;
}

// The head of a function that the kernel or a dispatcher calls without a static callback.
void processes_PlainHead(VERILOG_GenerationContext &ioContext, const char *inName) {
    // Opens a function and a try block that the caller must close with VERILOG_WriteErrorBlock.
    // There is no jump to a recorded label, so a body written after this head runs from its start
    // at each call.
    PrintfContext(ioContext, "short c%s::m%s()\n{\nshort ok = 1;\ntry {\n", ioContext.mClassName,
                  inName);
}

// Writes the two bounds in the order of the range's children, for [7:4] the text for 7, a comma
// and the text for 4. The target, the last value and the drivers of a part select all take their
// bounds from here and so cover the same bits.
void processes_Bounds(VERILOG_GenerationContext &ioContext, V2K_Object *inRange) {
    auto *range = static_cast<V2K_Node *>(inRange);
    ioContext.printScalar(range->childOrNull(0), 2);
    PrintfContext(ioContext, ", ");
    ioContext.printScalar(range->childOrNull(1), 2);
}

// The cast is unchecked, so the caller must have tested the node's kind first.
void processes_Reference(VERILOG_GenerationContext &ioContext, V2K_Object *inId) {
    static_cast<V2K_Id *>(inId)->writeReference(ioContext);
}

// Without a delay the function is a single target.mSchedule(0.0, drivers, value). With one it
// becomes: if the new value differs from mTmp, schedule it after the delay chosen for the
// transition, then store it in mTmp. The right side is written out anew at each place that needs
// it, up to four times.
void processes_ContAssign(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    auto *assignment = static_cast<V2K_ContAssign *>(inAssignment);
    const char *name = assignment->getGeneratedName();
    ioContext.mProcessName = name;
    processes_PlainHead(ioContext, name);
    V2K_Object *target = assignment->getLeft();
    V2K_Object *right = assignment->getRight();
    V2K_Object *delay = assignment->getDelay();
    // A missing target gets the kind -1, which matches no node kind tested below and so ends in
    // the internal error instead of a null access.
    int kind = target != nullptr ? target->kind() : -1;
    V2K_Object *select = nullptr;
    if (kind == V2K_SELECT) {
        auto *selected = static_cast<V2K_Select *>(target);
        // A select without any index leaves this null; the target is then neither a part nor a bit
        // select and is written as the whole signal.
        select = selected->getSelectCount() > 0 ? selected->getSelect(0) : nullptr;
        int selectKind = select != nullptr ? select->kind() : -1;
        if (selectKind == V2K_ADDCOLON_RANGE || selectKind == V2K_SUBCOLON_RANGE)
            VERILOG_Fail<VERILOG_Unsupported>(target, "add and sub range are not yet supported\n");
    } else if (kind != V2K_ID && kind != V2K_CONCAT) {
        V2K_ReportInternal(inAssignment);
        VERILOG_Fail<VERILOG_BadNodeType>(inAssignment, "internal error\n");
    }
    // Four shapes of target follow from these flags: a[3:0] is a part select, a[2] a bit select, a
    // plain a is neither, and {a, b} is a concatenation. Only the last has no single binding, so
    // code that uses the binding must rule it out first.
    bool partSelect = select != nullptr && select->kind() == V2K_RANGE;
    bool bitSelect = select != nullptr && !partSelect;
    V2K_Binding *binding = kind == V2K_CONCAT ? nullptr : V2K_TargetBinding(target);
    if (kind != V2K_CONCAT && binding == nullptr)
        VERILOG_Fail<VERILOG_BadNodeType>(inAssignment, "internal error\n");
    // The value last scheduled, from which the delay of the next transition is chosen.
    auto oldValue = [&]() {
        // This text is used three times: in the comparison, as the start of the transition, and at
        // the end as the destination of mAssign. A part select therefore has to be a view onto
        // mTmp that can be assigned through, not just a value.
        if (bitSelect) {
            PrintfContext(ioContext, "mTmp_%s[", name);
            ioContext.printScalar(select, 2);
            PrintfContext(ioContext, "]");
        } else if (partSelect) {
            PrintfContext(ioContext, "vdtLogicVector<vdtLogic>(");
            processes_Bounds(ioContext, select);
            PrintfContext(ioContext, ", mTmp_%s, true)", name);
        } else {
            PrintfContext(ioContext, "mTmp_%s", name);
        }
    };
    // A value equal to the one already on its way changes nothing: scheduling it again would
    // replace the pending transition by one without delay.
    if (delay != nullptr) {
        PrintfContext(ioContext, "if (!(mCaseEqual(");
        oldValue();
        PrintfContext(ioContext, ", ");
        right->emitExpression(ioContext);
        PrintfContext(ioContext, ")).mToBool()) {\n");
    }
    // The flag is meant for the reference to the target alone. It is reset before the delay, the
    // drivers and the right side are written, so that names in those are written in the ordinary
    // way.
    ioContext.mPortObjects = 1;
    // The target signal.
    if (partSelect) {
        PrintfContext(ioContext, "vprSignalLogicVector<vdtLogic>(");
        processes_Bounds(ioContext, select);
        PrintfContext(ioContext, ", ");
        processes_Reference(ioContext, target);
        PrintfContext(ioContext, ", true)");
    } else if (kind == V2K_CONCAT) {
        // The parentheses make the .mSchedule that follows apply to the whole concatenation and
        // not to its last part.
        PrintfContext(ioContext, "(");
        VERILOG_WriteTarget(ioContext, target, false);
        PrintfContext(ioContext, ")");
    } else {
        processes_Reference(ioContext, target);
        if (bitSelect) {
            PrintfContext(ioContext, "[");
            ioContext.printScalar(select, 2);
            PrintfContext(ioContext, "]");
        }
    }
    ioContext.mPortObjects = 0;
    PrintfContext(ioContext, ".mSchedule(");
    // The delay of the transition from the value before to the new one.
    if (delay == nullptr) {
        PrintfContext(ioContext, "0.0");
    } else {
        // The transition function must belong to the type of the value. For wire [3:0] w, the
        // targets w and w[2:1] take the vector class, while w[1] takes vdtLogic although its
        // binding has a range.
        bool vector = kind == V2K_CONCAT || partSelect ||
                      (!bitSelect && binding != nullptr && binding->getRange() != nullptr);
        PrintfContext(ioContext, "mDelay_%lx.mGetDelay(%s::smGetTransition(",
                      VERILOG_NodeKey(delay), vector ? "vdtLogicVector<vdtLogic>" : "vdtLogic");
        oldValue();
        PrintfContext(ioContext, ", ");
        right->emitExpression(ioContext);
        PrintfContext(ioContext, "))");
    }
    // The drivers.
    if (kind == V2K_CONCAT) {
        // A concatenation has one driver member named after the assignment alone; otherwise the
        // name also carries the target's. Part and bit selects pick out of that member with the
        // same bounds or index as the target, so each bit is driven through its own handle.
        PrintfContext(ioContext, ", mDr_%s, ", name);
    } else if (partSelect) {
        PrintfContext(ioContext, ", vdtBaseArray<T_Z3AVHandle>(");
        processes_Bounds(ioContext, select);
        PrintfContext(ioContext, ",mDr_%s_%s, true), ", name, binding->getGeneratedName());
    } else if (bitSelect) {
        PrintfContext(ioContext, ", mDr_%s_%s[", name, binding->getGeneratedName());
        ioContext.printScalar(select, 2);
        PrintfContext(ioContext, "], ");
    } else {
        PrintfContext(ioContext, ", mDr_%s_%s, ", name, binding->getGeneratedName());
    }
    right->emitExpression(ioContext);
    // The strength is attached just to the value being scheduled. The comparison and the stored
    // last value are written without it.
    if (V2K_Object *strength = assignment->getStrength()) {
        PrintfContext(ioContext, ".mDriveStrength(");
        strength->emitExpression(ioContext);
        PrintfContext(ioContext, ")");
    }
    PrintfContext(ioContext, ");\n");
    // Storing must come after mSchedule, whose delay is chosen from the old value: stored earlier,
    // the transition would run from the new value to itself. The closing brace ends the if opened
    // by the comparison.
    if (delay != nullptr) {
        oldValue();
        PrintfContext(ioContext, ".mAssign(");
        right->emitExpression(ioContext);
        PrintfContext(ioContext, ");\n}\n");
    }
    VERILOG_WriteErrorBlock(ioContext, "ok");
    ioContext.mProcessName = nullptr;
}

// A net declared with an assignment drives it through a process of its own.
void processes_NetAssignment(VERILOG_GenerationContext &ioContext, V2K_Assign *inAssignment) {
    const char *name = inAssignment->getGeneratedName();
    V2K_Object *left = inAssignment->getLeft();
    // The driver's name is built from the binding of one net, so a missing target or one of
    // another kind is refused before any text is written.
    if (left == nullptr || left->kind() != V2K_ID)
        VERILOG_Fail<VERILOG_Unsupported>(
            inAssignment, "only simple identifier is supported in left-hand-side\n");
    ioContext.mProcessName = name;
    processes_PlainHead(ioContext, name);
    processes_Reference(ioContext, left);
    // The driver's name has an m before the net's name, which the drivers of continuous
    // assignments lack. The declaration of the member has to use the same spelling.
    PrintfContext(ioContext, ".mSchedule(0.0, mDr_%s_m%s, ", name,
                  V2K_TargetBinding(left)->getGeneratedName());
    inAssignment->getRight()->emitExpression(ioContext);
    PrintfContext(ioContext, ");\n");
    VERILOG_WriteErrorBlock(ioContext, "ok");
    ioContext.mProcessName = nullptr;
}

// An output port declared reg: the port follows the variable.
void processes_OutputRegCopy(VERILOG_GenerationContext &ioContext, V2K_Object *inId) {
    // For the generated name q this writes mPrC_q, which schedules the value of mq on the port
    // through the driver mDr_mPoq without delay.
    const char *name = V2K_TargetBinding(inId)->getGeneratedName();
    PrintfContext(ioContext, "short c%s::mPrC_%s()\n{\n", ioContext.mClassName, name);
    ioContext.mPortObjects = 1;
    processes_Reference(ioContext, inId);
    ioContext.mPortObjects = 0;
    PrintfContext(ioContext, ".mSchedule(0.0, mDr_mPo%s, m%s);\nreturn true;\n}\n", name, name);
}

void processes_Task(VERILOG_GenerationContext &ioContext, V2K_Node *inTask) {
    auto *task = static_cast<V2K_TaskDecl *>(inTask);
    const char *name = VERILOG_ScopeName(task);
    const char *cls = ioContext.mClassName;
    const char *written = VERILOG_EscapeText(task->getName());
    std::vector<VERILOG_SubprogramPort> ports = VERILOG_SubprogramPorts(task);
    ioContext.mProcessName = name;
    // A task that can wait may be active several times at once, so each activation is an object of
    // the task's own class with its state member and return point. A task that cannot wait is a
    // plain member function of the module's class.
    if (task->hasTimingControl()) {
        // Read while the body is written: VERILOG_WriteErrorBlock then reaches the file and
        // instance names through mParent, and a nested task call hands on mParent as the module
        // instance. It must be reset at the end, or later processes would be written as if inside
        // a task.
        ioContext.mInConcurrentTask = 1;
        PrintfContext(ioContext,
                      "void c%s::c%s::smDelete(c%s *inInstance)\n{\ndelete inInstance;\n}\n"
                      "short c%s::c%s::sm%s(c%s *inInstance)\n{\nreturn inInstance->mCall();\n}\n"
                      "short c%s::c%s::mCall()\n{\nshort ok = 1;\ntry {\n"
                      "if (mState%s != NULL) { GOTO(mState%s); }\n",
                      cls, name, name, cls, name, name, name, cls, name, name, name);
        ioContext.mUseParentPath = 1;
        // Values come in here: an input from mInTPo, an inout from mIoTPo, while an output has
        // nothing to bring. This text stands after the jump to the recorded label, so a resumed
        // activation does not copy its arguments again.
        for (const VERILOG_SubprogramPort &port : ports) {
            if (port.mDirection == V2K_DIR_OUTPUT)
                continue;
            port.mBinding->writeReference(ioContext);
            PrintfContext(ioContext,
                          port.mDirection == V2K_DIR_INPUT ? ".mAssign(mInTPo%s);\n"
                                                           : ".mAssign(mIoTPo%s);\n",
                          port.mBinding->getGeneratedName());
        }
        processes_Emit(ioContext, task->getBody());
        // Values go out once the body has ended: an inout x, read from mIoTPox at the start, is
        // written back to the same member here. Inputs are left out. Waiting points inside the
        // body return earlier, so the caller's signals change only at the end.
        for (const VERILOG_SubprogramPort &port : ports) {
            if (port.mDirection == V2K_DIR_INPUT)
                continue;
            PrintfContext(ioContext,
                          port.mDirection == V2K_DIR_OUTPUT ? "mOutTPo%s.mBlockingAssign("
                                                            : "mIoTPo%s.mBlockingAssign(",
                          port.mBinding->getGeneratedName());
            port.mBinding->writeReference(ioContext);
            PrintfContext(ioContext, ");\n");
        }
        // The caller goes on at its return point; the activation ends with it.
        PrintfContext(ioContext, "mRP(mRI);\ndelete this;\n");
        ioContext.mUseParentPath = 0;
        VERILOG_WriteErrorBlock(ioContext, "true", written);
        ioContext.mUseParentPath = 1;
    } else {
        PrintfContext(ioContext, "short c%s::m%s_call(\n", cls, name);
        bool first = true;
        for (const VERILOG_SubprogramPort &port : ports) {
            if (!first)
                PrintfContext(ioContext, ",\n");
            first = false;
            // Inputs are passed as values, outputs and inouts as references, so that what is
            // assigned to the parameter reaches the caller's signal.
            bool input = port.mDirection == V2K_DIR_INPUT;
            VERILOG_WriteDeclaredType(ioContext, 0, port.mRange, nullptr, !input);
            PrintfContext(ioContext, input ? " mTPo%s" : " &mTPo%s",
                          port.mBinding->getGeneratedName());
        }
        PrintfContext(ioContext, ")\n{\nshort ok = 1;\ntry {\n");
        processes_Emit(ioContext, task->getBody());
        VERILOG_WriteErrorBlock(ioContext, "true", written);
    }
    PrintfContext(ioContext, "\n");
    ioContext.mInConcurrentTask = 0;
    ioContext.mProcessName = nullptr;
}

void processes_Function(VERILOG_GenerationContext &ioContext, V2K_Node *inFunction) {
    auto *function = static_cast<V2K_FunctionDecl *>(inFunction);
    const char *name = VERILOG_ScopeName(function);
    std::vector<VERILOG_SubprogramPort> ports = VERILOG_SubprogramPorts(function);
    // Unlike tasks, a function gets no try block, state member or process name: it cannot wait,
    // and it returns its value instead of a status.
    ioContext.mInFunction = 1;
    PrintfContext(ioContext, "%s c%s::m%s_call(\n", VERILOG_FunctionResultType(function),
                  ioContext.mClassName, name);
    for (size_t i = 0; i < ports.size(); i++) {
        if (i > 0)
            PrintfContext(ioContext, ",\n");
        VERILOG_WriteDeclaredType(ioContext, 0, ports[i].mRange, nullptr, false);
        PrintfContext(ioContext, " mTPo%s", ports[i].mBinding->getGeneratedName());
    }
    PrintfContext(ioContext, ")\n{\n");
    processes_Emit(ioContext, function->getBody());
    // The result is what the body assigned to the variable bearing the function's own name. It is
    // not declared in the text written here, so it has to exist as a member.
    PrintfContext(ioContext, "return m%s;\n} // endtask\n\n", name);
    ioContext.mInFunction = 0;
}

// A fork whose branches can wait starts them and returns; every branch that ends calls the
// enclosing function back, which goes on once none is left running.
void processes_Fork(VERILOG_GenerationContext &ioContext, V2K_Node *inFork) {
    auto *fork = static_cast<V2K_BlockBase *>(inFork);
    V2K_Node *branches = V2K_AsNode(fork->getStatements());
    // When nothing in the fork waits, its branches are written one after another like a sequential
    // list, and no join is needed. An empty fork writes nothing.
    if (!inFork->hasTimingControl() || branches == nullptr) {
        processes_Emit(ioContext, branches);
        return;
    }
    const char *name = inFork->getGeneratedName();
    const char *process = ioContext.mProcessName;
    // A branch that ends without waiting must not call the join while others are still to be
    // started: the join learns its return point once all have started, and goes on at once
    // when none is left running.
    PrintfContext(ioContext, "b%s.setReturn(NULL, NULL);\n", name);
    // The label is recorded before any branch starts, because a branch that ends calls the
    // enclosing function from its top, and only this state leads it to the join.
    PrintfContext(ioContext, "GET_LABEL(mState%s, label_fork_%s);\n", process, name);
    // A branch function whose state is not NULL jumps to the label in it. All states are cleared
    // first so that every branch begins at its first statement.
    for (size_t i = 0; i < branches->childCount(); i++) {
        V2K_Object *branch = branches->child(i);
        if (branch != nullptr && branch->hasTimingControl())
            PrintfContext(ioContext, "mState%s_b%zu = NULL;\n", name, i);
    }
    for (size_t i = 0; i < branches->childCount(); i++) {
        V2K_Object *branch = branches->child(i);
        if (branch == nullptr)
            continue;
        // A waiting branch is started by a call that returns at its first waiting point; the
        // others run in place, in the order of the source.
        if (branch->hasTimingControl())
            PrintfContext(ioContext, "m%s_b%zu();\n", name, i);
        else
            processes_Emit(ioContext, branch);
    }
    PrintfContext(ioContext, "b%s.setReturn(this, (T_Z3AVCbHandle)sm%s);\nlabel_fork_%s:\n;\nif (",
                  name, process, name);
    bool first = true;
    // The first pass and each later callback run the same test. With two waiting branches, the end
    // of the first finds the other's state still set and returns; the end of the second finds both
    // NULL and goes on behind the join.
    for (size_t i = 0; i < branches->childCount(); i++) {
        V2K_Object *branch = branches->child(i);
        if (branch == nullptr || !branch->hasTimingControl())
            continue;
        PrintfContext(ioContext, "%s(mState%s_b%zu != NULL)", first ? "" : " ||\n", name, i);
        first = false;
    }
    PrintfContext(ioContext, ") { return true; }\n");

    // The branch functions go after the enclosing function.
    FILE *output = ioContext.mOutput;
    // One C++ function cannot be defined inside another, so the branch functions are collected in
    // a separate file. A fork nested in a branch does the same and puts mOutput back, so the file
    // closed below is the one opened here.
    ioContext.mOutput = VERILOG_OpenTempFile(ioContext);
    for (size_t i = 0; i < branches->childCount(); i++) {
        V2K_Object *branch = branches->child(i);
        if (branch == nullptr || !branch->hasTimingControl())
            continue;
        // The index counts all statements of the fork, including those that do not wait: if the
        // first and third wait, the names end in _b0 and _b2. The calls and state tests above
        // spell the name out themselves, so VERILOG_BranchName must give the same text.
        std::string branchName = VERILOG_BranchName(name, i);
        // mProcessName is a bare pointer, while branchName ends with this round of the loop; the
        // interned text outlives it.
        ioContext.mProcessName = V2K_InternedString(branchName.c_str()).text();
        VERILOG_WriteProcessHead(ioContext, inFork, ioContext.mProcessName, true);
        processes_Emit(ioContext, branch);
        // The state is cleared before the callback, since the join counts a branch with a state as
        // still running. The return point is NULL while the fork is still starting branches, and
        // the callback is then left out.
        PrintfContext(ioContext, "mState%s = NULL;\nif (b%s.mRP != NULL) { b%s.mRP(b%s.mRI); }\n",
                      ioContext.mProcessName, name, name, name);
        VERILOG_WriteErrorBlock(ioContext, "true");
    }
    VERILOG_CloseTempFile(ioContext.mOutput);
    ioContext.mOutput = output;
    ioContext.mProcessName = process;
}

// Whether the argument can stand for an output or inout port: the task writes through a
// reference of the port's kind, a vector register for a vector port, a scalar one or a bit of a
// vector for a scalar port.
bool processes_IsWritableArgument(V2K_Object *inArgument, const VERILOG_SubprogramPort &inPort) {
    V2K_Binding *binding = V2K_TargetBinding(inArgument);
    if (binding == nullptr || binding->getDeclaration() == nullptr)
        return false;
    int type = binding->typeCode();
    // The range test relies on the order of the type codes between V2K_TYPE_UNTYPED_NET and
    // V2K_TYPE_REG. A new code placed between them would be accepted here unless excluded like
    // V2K_TYPE_WREAL.
    bool logic = type == V2K_TYPE_ABSENT ||
                 (type >= V2K_TYPE_UNTYPED_NET && type <= V2K_TYPE_REG && type != V2K_TYPE_WREAL);
    if (!logic)
        return false;
    if (inArgument->kind() == V2K_ID)
        return (binding->getRange() != nullptr) == (inPort.mRange != nullptr);
    // For reg [7:0] r and a scalar port, r[3] is accepted, while r[3:0] is refused as a range.
    // More than one index is refused as well.
    auto *select = static_cast<V2K_Select *>(inArgument);
    V2K_Object *part = select->getSelectCount() == 1 ? select->getSelect(0) : nullptr;
    return part != nullptr && part->kind() != V2K_RANGE && part->kind() != V2K_ADDCOLON_RANGE &&
           part->kind() != V2K_SUBCOLON_RANGE && binding->getRange() != nullptr &&
           inPort.mRange == nullptr;
}

// The arguments of a task enable: an input's value by its expression, an output or inout as
// the signal the task writes through.
void processes_Arguments(VERILOG_GenerationContext &ioContext, V2K_Node *inArguments,
                         const std::vector<VERILOG_SubprogramPort> &inPorts) {
    for (size_t i = 0; i < inArguments->childCount(); i++) {
        V2K_Object *argument = inArguments->child(i);
        if (i > 0)
            PrintfContext(ioContext, " , ");
        if (argument == nullptr)
            continue;
        // The size test must come first, as it guards the access to inPorts. An argument beyond
        // the last port is written as an input's value.
        if (i >= inPorts.size() || inPorts[i].mDirection == V2K_DIR_INPUT) {
            argument->emitExpression(ioContext);
            continue;
        }
        if (!processes_IsWritableArgument(argument, inPorts[i]))
            VERILOG_Fail<VERILOG_Unsupported>(
                argument, "task output argument other than a register of the port's size or a "
                          "bit of one not yet supported\n");
        if (argument->kind() == V2K_SELECT)
            VERILOG_WriteSelectView(ioContext, argument);
        else
            processes_Reference(ioContext, argument);
    }
}

void processes_TaskCall(VERILOG_GenerationContext &ioContext, V2K_Node *inCall) {
    auto *call = static_cast<V2K_TaskCall *>(inCall);
    V2K_Binding *binding = call->getNameBinding();
    V2K_Object *task = binding != nullptr ? binding->getDeclaration() : nullptr;
    if (task == nullptr || task->kind() != V2K_TASK_DECL) {
        std::string text = std::string("task '") + call->getCalledName() + "' is not declared\n";
        VERILOG_Fail<VERILOG_Semantic>(inCall, text.c_str());
    }
    const char *name = VERILOG_ScopeName(task);
    V2K_Node *arguments = V2K_AsNode(call->getArguments());
    bool hasArguments = arguments != nullptr && arguments->childCount() > 0;
    std::vector<VERILOG_SubprogramPort> ports = VERILOG_SubprogramPorts(task);
    // This test must match the one in processes_Task, which decides whether the task exists as an
    // _call function or as a class.
    if (!task->hasTimingControl()) {
        PrintfContext(ioContext, "m%s_call( ", name);
        if (hasArguments)
            processes_Arguments(ioContext, arguments, ports);
        PrintfContext(ioContext, " );\n");
        return;
    }
    const char *process = ioContext.mProcessName;
    // The key of the call node keeps the labels apart when one process enables the same task
    // twice.
    unsigned long key = VERILOG_NodeKey(inCall);
    PrintfContext(ioContext, "{\nc%s *theTaskInstance = new c%s(%s, this, (T_Z3AVCbHandle)sm%s",
                  name, name, ioContext.mInConcurrentTask ? "mParent" : "this", process);
    if (hasArguments) {
        PrintfContext(ioContext, ", ");
        processes_Arguments(ioContext, arguments, ports);
    }
    // The label is recorded before mCall because a task that ends without waiting calls the
    // process back from within mCall. That callback resumes at the label and runs the rest of the
    // process, so the outer call must return at once or the rest would run twice.
    PrintfContext(ioContext,
                  ");\nGET_LABEL(mState%s, label_task_call_%lx);\ntheTaskInstance->mCall();\n"
                  "return true;\nlabel_task_call_%lx:\n;\n}\n",
                  process, key, key);
}

void processes_Declaration(VERILOG_GenerationContext &ioContext, V2K_Declaration *inDecl) {
    V2K_Node *items = V2K_AsNode(inDecl->getItems());
    // An assignment in a declaration gets a process only for a net with a driver; for other types
    // it is passed over here.
    bool netWithDriver = VERILOG_IsNetWithDriver(inDecl->typeCode());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        switch (item->kind()) {
        case V2K_ID: {
            V2K_Binding *binding = V2K_TargetBinding(item);
            // A port can be declared twice, as in output q; reg q;. Only the declaration that the
            // binding names writes the copy function, so that it is not defined twice.
            if (binding != nullptr && binding->getDeclaration() == inDecl &&
                binding->direction() == V2K_DIR_OUTPUT && binding->typeCode() == V2K_TYPE_REG)
                processes_OutputRegCopy(ioContext, item);
            break;
        }
        case V2K_ARRAY_ID:
            break;
        case V2K_ASSIGN:
            if (netWithDriver)
                processes_NetAssignment(ioContext, static_cast<V2K_Assign *>(item));
            break;
        default:
            V2K_ReportInternal(item);
            VERILOG_Fail<VERILOG_BadNodeType>(item, "bad node type\n");
        }
    }
}

} // namespace

unsigned long VERILOG_NodeKey(const V2K_Object *inNode) {
    // The key is the node's address, so the same node gives the same name wherever it is used
    // during one run, but the names differ between runs.
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(inNode));
}

void VERILOG_WriteErrorBlock(VERILOG_GenerationContext &ioContext, const char *inReturn,
                             const char *inTask) {
    // Closes the try block and the function opened by a head. The file and instance names belong
    // to the module's object, which a task object reaches through mParent.
    const char *owner = ioContext.mInConcurrentTask ? "mParent->" : "";
    PrintfContext(ioContext, "return %s;\n}\ncatch (...) {\n", inReturn);
    if (inTask != nullptr)
        PrintfContext(ioContext,
                      "return vbtReportProcessError(%smFileName, %smInstanceName, \"%s\");\n",
                      owner, owner, inTask);
    else
        PrintfContext(ioContext,
                      "return vbtReportProcessError(%smFileName, %smInstanceName, NULL);\n", owner,
                      owner);
    PrintfContext(ioContext, "}\n}\n");
}

void VERILOG_WriteProcessHead(VERILOG_GenerationContext &ioContext, V2K_Object *inNode,
                              const char *inName, bool inResume) {
    // Two functions are written: a static sm that the kernel can hold as a callback with an
    // instance, and the member m that does the work. The body and VERILOG_WriteErrorBlock must
    // follow.
    PrintfContext(ioContext, "short ");
    processes_Qualifier(ioContext, inNode);
    PrintfContext(ioContext, "sm%s(", inName);
    processes_ClassName(ioContext, inNode);
    PrintfContext(ioContext, " *inInstance)\n{\nreturn inInstance->m%s();\n}\nshort ", inName);
    processes_Qualifier(ioContext, inNode);
    PrintfContext(ioContext, "m%s()\n{\nshort ok = 1;\ntry {\n", inName);
    // The jump stands before the body so that a resumed call repeats none of it. It needs a state
    // member of this name, so it is written only when the caller asks for it.
    if (inResume)
        PrintfContext(ioContext, "if (mState%s != NULL) { GOTO(mState%s); }\n", inName, inName);
}

void V2K_FunctionCall::emitExpression(VERILOG_GenerationContext &ioContext) {
    // Port flows and branch accesses look like function calls in the source. They are handled
    // first because the lookup below demands a declared function.
    if (V2K_Binding *port = VERILOG_PortFlowOf(this)) {
        PrintfContext(ioContext, " vdtPortFlow(mPo%s)", port->getGeneratedName());
        return;
    }
    if (VERILOG_IsAccessCall(this)) {
        analog_Access access = VERILOG_ReadAccess(this);
        if (access.mFirst.mBranch)
            PrintfContext(ioContext, access.mPotential ? " m%s.mAcrossQty" : " m%s.mThroughQty",
                          access.mFirst.mMember.c_str());
        else {
            VERILOG_IndexAccess(ioContext, access);
            PrintfContext(ioContext, access.mPotential ? " mAcQty%s%s" : " mThQty%s%s",
                          access.mSuffix.c_str(), access.mElement.c_str());
        }
        return;
    }
    V2K_Binding *binding = getNameBinding();
    if (binding == nullptr || binding->getDeclaration() == nullptr) {
        std::string text = std::string("function '") + getCalledName() + "' is not declared\n";
        VERILOG_Fail<VERILOG_Semantic>(this, text.c_str());
    }
    // The reference followed by _call must give the name that processes_Function defines, m, the
    // function's name and _call.
    binding->writeReference(ioContext);
    PrintfContext(ioContext, "_call(");
    V2K_Node *arguments = V2K_AsNode(getArguments());
    for (size_t i = 0; arguments != nullptr && i < arguments->childCount(); i++) {
        if (i > 0)
            PrintfContext(ioContext, ", ");
        if (V2K_Object *argument = arguments->child(i))
            argument->emitExpression(ioContext);
    }
    PrintfContext(ioContext, ")");
}

void V2K_Declaration::emitProcess(VERILOG_GenerationContext &ioContext) {
    // Other kinds of declaration write nothing in this pass.
    if (kind() == V2K_DECL)
        processes_Declaration(ioContext, this);
}

void V2K_Node::emitProcess(VERILOG_GenerationContext &ioContext) {
    // Serves both the items of a module and the statements in their bodies. Blocks and lists add
    // no text of their own and just pass on to their children in order; kinds without a case here
    // are left to VERILOG_EmitStatement.
    switch (kind()) {
    case V2K_INITIAL:
    case V2K_ALWAYS:
        processes_InitialOrAlways(ioContext, this);
        break;
    case V2K_CONT_ASSIGN:
        processes_ContAssign(ioContext, this);
        break;
    case V2K_TASK_DECL:
        processes_Task(ioContext, this);
        break;
    case V2K_FUNCTION_DECL:
    case V2K_ANALOG_FUNC_DECL:
        processes_Function(ioContext, this);
        break;
    case V2K_SEQ_BLOCK:
        processes_Emit(ioContext, static_cast<V2K_BlockBase *>(this)->getStatements());
        break;
    case V2K_STMT_LIST:
        for (size_t i = 0; i < childCount(); i++)
            processes_Emit(ioContext, child(i));
        break;
    case V2K_FORK:
        processes_Fork(ioContext, this);
        break;
    case V2K_TASK_CALL:
        processes_TaskCall(ioContext, this);
        break;
    default:
        VERILOG_EmitStatement(ioContext, this);
        break;
    }
}
