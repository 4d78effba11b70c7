// Dispatchers: before any text of a module is written, one walk over its processes, continuous
// assignments, net declaration assignments, output regs and tasks records for every signal the
// processes that wait on it, with the node they wait on, the edge and the fork branch. The
// writers turn the table into one member function per signal that tests the waiting processes'
// flags and edges and calls them, and into the kernel registration of those functions; processes
// of tasks that can suspend register themselves at run time instead.
#include "verilog_compiler/generator/dispatchers.h"

#include <algorithm>
#include <string>

#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/processes.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Central recursion of the extraction. It carries its position in four context fields
// (mDispProcess, mDispEvent, mDispEdge, mDispBranch) instead of parameters; a case that finds a
// waiting construct sets them, and the identifiers reached below it are recorded with whatever
// values hold at that moment. So a case must set its fields before it descends into the expression
// waited on.
void dispatchers_Walk(VERILOG_GenerationContext &ioContext, V2K_Object *inNode);

// A statement position: only statements record anything.
void dispatchers_Statement(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    // Expressions are filtered out here because Walk records every identifier it meets: without
    // the test, an expression standing where a statement is expected would add its signals as if
    // the process waited on them.
    if (inNode != nullptr && inNode->isDispatchingStatement())
        dispatchers_Walk(ioContext, inNode);
}

// Goes through Walk and not through Statement, so expression lists, event lists and case item
// lists pass; using the statement filter here could drop the operands that have to be recorded.
void dispatchers_Children(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    V2K_Node *node = V2K_AsNode(inNode);
    for (size_t i = 0; node != nullptr && i < node->childCount(); i++)
        dispatchers_Walk(ioContext, node->child(i));
}

void dispatchers_Statements(VERILOG_GenerationContext &ioContext, V2K_Object *inList) {
    V2K_Node *list = V2K_AsNode(inList);
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++)
        dispatchers_Statement(ioContext, list->child(i));
}

// The intra-assignment event control of an assignment: the signals it waits on.
void dispatchers_IntraControl(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    // Child 1 is the right side. A plain right side is read once when the assignment runs and
    // records nothing; one wrapped in an event or repeat control is walked for the signals of that
    // control, so in `q = @(posedge clk) d` the wait on clk is what matters.
    V2K_Object *right = inAssignment->childOrNull(1);
    if (right != nullptr &&
        (right->kind() == V2K_EVENT_CONTROL_EXPR || right->kind() == V2K_REPEAT_CONTROL_EXPR))
        dispatchers_Walk(ioContext, right);
}

// The output reg whose variable a copy process writes to its port.
bool dispatchers_IsOutputReg(const V2K_Binding *inBinding) {
    // Used both to pick the declared items that need a copy process and, in dispatchers_Member, to
    // choose the variable over the port object, so the two stay in agreement on which signal the
    // copy waits on.
    return inBinding != nullptr && inBinding->direction() == V2K_DIR_OUTPUT &&
           inBinding->typeCode() == V2K_TYPE_REG;
}

// The declared items of a net or variable declaration: only output regs and net declaration
// assignments have processes; every other item (a plain net, a memory) records nothing.
void dispatchers_DeclaredItems(VERILOG_GenerationContext &ioContext, V2K_Object *inItems) {
    V2K_Node *items = V2K_AsNode(inItems);
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        if (item->kind() == V2K_ID) {
            V2K_Binding *binding = V2K_BindingOf(item);
            if (!dispatchers_IsOutputReg(binding))
                continue;
            // The identifier node serves as process and as event. dispatchers_Body recognises the
            // copy by the event's kind V2K_ID and writes `mPrC_<name>();`. The edge is left as it
            // stands, since no edge test is written for this kind.
            ioContext.mDispProcess = item;
            ioContext.mDispEvent = item;
            VERILOG_AddSensitivity(ioContext, *binding);
        } else if (item->kind() == V2K_ASSIGN) {
            // A net declared with a value, as in `wire y = a & b;`, behaves like a continuous
            // assignment: the assignment is its own process and event, and walking child 1 records
            // it under both a and b. Body ignores the edge for this kind too.
            ioContext.mDispProcess = item;
            ioContext.mDispEvent = item;
            dispatchers_Walk(ioContext, static_cast<V2K_Node *>(item)->childOrNull(1));
        }
    }
}

// Splits a fork into one process per branch that can suspend. Such a branch is recorded with the
// fork as process and its position as branch number, which later becomes the suffix of the
// generated function's name. For a fork whose second branch waits on clk, i is 1, the item holds
// branch 1 and the call reads `m<name>_b1()`.
void dispatchers_Fork(VERILOG_GenerationContext &ioContext, V2K_Node *inFork) {
    V2K_Node *branches = V2K_AsNode(static_cast<V2K_BlockBase *>(inFork)->getStatements());
    for (size_t i = 0; branches != nullptr && i < branches->childCount(); i++) {
        V2K_Object *branch = branches->child(i);
        if (branch == nullptr)
            continue;
        // A branch without timing control cannot suspend, so it needs no function of its own;
        // anything recorded below it stays with the enclosing process and branch.
        if (!branch->hasTimingControl()) {
            dispatchers_Statement(ioContext, branch);
            continue;
        }
        // Saved and put back around the branch, so that forks can nest and the statements after
        // the fork are again recorded for the process that contains it.
        V2K_Object *process = ioContext.mDispProcess;
        long index = ioContext.mDispBranch;
        ioContext.mDispProcess = inFork;
        // The index counts null branches as well, so it is the position in the source list and not
        // a running number of suspending branches. Code that names the branch functions has to
        // number them the same way.
        ioContext.mDispBranch = static_cast<long>(i);
        dispatchers_Statement(ioContext, branch);
        ioContext.mDispProcess = process;
        ioContext.mDispBranch = index;
    }
}

// Records the selected signal and the signals in its index. For `a[i]` both a and i get an item
// for the same process, because a change of i picks another bit and can change the value as much
// as a change of a.
void dispatchers_Select(VERILOG_GenerationContext &ioContext, V2K_Select *inSelect) {
    V2K_Binding *binding = V2K_TargetBinding(inSelect);
    if (binding == nullptr) {
        VERILOG_ReportError("internal error during dispatchers extraction\n");
        throw VERILOG_InternalError();
    }
    // A memory word has no signal of its own to wait on.
    if (V2K_ArrayDimensionsOf(binding) != nullptr)
        VERILOG_NotSupported(inSelect);
    VERILOG_AddSensitivity(ioContext, *binding);
    for (size_t i = 0; i < inSelect->getSelectCount(); i++) {
        V2K_Object *select = inSelect->getSelect(i);
        if (select == nullptr)
            VERILOG_Fail<VERILOG_InternalError>(inSelect,
                                                "internal error during dispatchers extraction\n");
        switch (select->kind()) {
        // The bounds of a plain part select are constant in Verilog, so there is no further signal
        // to wait on; the vector itself was recorded above.
        case V2K_RANGE:
            break;
        case V2K_ADDCOLON_RANGE:
        case V2K_SUBCOLON_RANGE:
            VERILOG_Fail<VERILOG_Unsupported>(inSelect,
                                              "such part selection are not yet supported\n");
        default:
            dispatchers_Walk(ioContext, select);
            break;
        }
    }
}

// Accepts an analog block whose single statement has one of the four kinds listed; another kind
// stops with an unsupported error. An empty block records nothing.
void dispatchers_AnalogBlock(VERILOG_GenerationContext &ioContext, V2K_Node *inBlock) {
    V2K_Object *statement = inBlock->childOrNull(0);
    if (statement == nullptr)
        return;
    switch (statement->kind()) {
    case V2K_ASSIGN:
    case V2K_IF:
    case V2K_SEQ_BLOCK:
    case V2K_BRANCH_CONTRIBUTION:
        dispatchers_Statement(ioContext, statement);
        return;
    default:
        VERILOG_Fail<VERILOG_Unsupported>(statement, "not yet supported statement\n");
    }
}

void dispatchers_Walk(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    if (inNode == nullptr)
        return;
    // Null for the leaves, which use nothing of a node.
    V2K_Node *node = V2K_AsNode(inNode);
    switch (inNode->kind()) {
    case V2K_MODULE:
    case V2K_MACROMODULE:
    case V2K_CONNECT_MODULE:
        dispatchers_Walk(ioContext, static_cast<V2K_Module *>(inNode)->getItems());
        return;
    case V2K_MODULE_ITEM_LIST:
        // Picks the item kinds that can hold a waiting process. Others, such as functions and
        // instances, are passed over here without an error, since Verilog functions cannot contain
        // timing controls and so have nothing that waits.
        for (size_t i = 0; i < node->childCount(); i++) {
            V2K_Object *item = node->child(i);
            if (item == nullptr)
                continue;
            switch (item->kind()) {
            case V2K_DECL:
            case V2K_TASK_DECL:
            case V2K_CONT_ASSIGN:
            case V2K_ALWAYS:
            case V2K_INITIAL:
            case V2K_ANALOG_BLOCK:
                dispatchers_Walk(ioContext, item);
                break;
            default:
                break;
            }
        }
        return;
    case V2K_DECL:
        dispatchers_DeclaredItems(ioContext, static_cast<V2K_Decl *>(inNode)->getItems());
        return;
    case V2K_TASK_DECL:
        // The task itself becomes the process of the waits in its body. dispatchers_Body leaves
        // such items out of the static dispatchers, but they must still be in the table: the edge
        // wrappers and the run-time registration look them up there by event node.
        ioContext.mDispProcess = inNode;
        dispatchers_Statement(ioContext, static_cast<V2K_TaskDecl *>(inNode)->getBody());
        return;
    case V2K_CONT_ASSIGN:
        // The assignment is process and event in one. For `assign y = a & b;` the walk of child 1
        // reaches the operator and then both operands, giving a record for a and one for b, each
        // with this node and any-change.
        ioContext.mDispProcess = inNode;
        ioContext.mDispEvent = inNode;
        ioContext.mDispEdge = V2K_KW_ANY_CHANGE;
        dispatchers_Walk(ioContext, node->childOrNull(1));
        return;
    case V2K_ALWAYS:
        ioContext.mDispProcess = inNode;
        dispatchers_Statement(ioContext, node->childOrNull(1));
        return;
    case V2K_INITIAL:
        ioContext.mDispProcess = inNode;
        dispatchers_Statement(ioContext, node->childOrNull(0));
        return;
    case V2K_SEQ_BLOCK:
        dispatchers_Statements(ioContext, static_cast<V2K_BlockBase *>(inNode)->getStatements());
        return;
    case V2K_FORK:
        dispatchers_Fork(ioContext, node);
        return;
    case V2K_ANALOG_BLOCK:
        dispatchers_AnalogBlock(ioContext, node);
        return;
    case V2K_NBASSIGN: {
        // The block goes on past a nonblocking assignment while the assignment waits for its own
        // event, so the wait belongs to the assignment as a process of its own and outside any
        // fork branch. Process and branch are restored for the statements that follow.
        V2K_Object *process = ioContext.mDispProcess;
        long branch = ioContext.mDispBranch;
        ioContext.mDispProcess = inNode;
        ioContext.mDispBranch = -1;
        dispatchers_IntraControl(ioContext, node);
        ioContext.mDispProcess = process;
        ioContext.mDispBranch = branch;
        return;
    }
    case V2K_ASSIGN:
    case V2K_PARAM_DECL_INIT:
    case V2K_BRANCH_CONTRIBUTION:
    case V2K_INDIRECT_ASSIGN:
        dispatchers_IntraControl(ioContext, node);
        return;
    case V2K_PROC_ASSIGN:
    case V2K_FORCE: {
        // While a procedural assign or a force is in effect it follows its right side, so the node
        // is recorded as its own process under each signal read there. Body guards the call with
        // the node's mPrF_ flag, so the item does nothing while that flag is clear.
        V2K_Object *process = ioContext.mDispProcess;
        long branch = ioContext.mDispBranch;
        ioContext.mDispProcess = inNode;
        ioContext.mDispEvent = inNode;
        ioContext.mDispBranch = -1;
        dispatchers_Walk(ioContext, node->childOrNull(1));
        ioContext.mDispProcess = process;
        ioContext.mDispBranch = branch;
        return;
    }
    case V2K_IF:
        // Just the two alternatives are walked. The condition is evaluated when control reaches
        // the statement and is not waited on, so its signals must not get an item; the loops,
        // cases and delays below follow the same rule.
        dispatchers_Statement(ioContext, node->childOrNull(2));
        dispatchers_Statement(ioContext, node->childOrNull(4));
        return;
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        dispatchers_Walk(ioContext, node->childOrNull(2));
        return;
    case V2K_CASE_ITEM:
        dispatchers_Statement(ioContext, node->childOrNull(1));
        return;
    case V2K_FOR:
        dispatchers_Statement(ioContext, node->childOrNull(3));
        return;
    case V2K_FOREVER:
        dispatchers_Statement(ioContext, node->childOrNull(0));
        return;
    case V2K_REPEAT:
    case V2K_WHILE:
    case V2K_DELAY_CONTROL_STMT:
        dispatchers_Statement(ioContext, node->childOrNull(1));
        return;
    case V2K_WAIT:
        // Event and edge have to be set first and the condition walked before the statement: a
        // nested event control in child 1 overwrites both fields, and they are not restored. Any
        // change of a signal in the condition makes the wait test it again.
        ioContext.mDispEvent = inNode;
        ioContext.mDispEdge = V2K_KW_ANY_CHANGE;
        dispatchers_Walk(ioContext, node->childOrNull(0));
        dispatchers_Statement(ioContext, node->childOrNull(1));
        return;
    case V2K_EVENT_CONTROL_STMT:
        // The control comes first for the same reason as in a wait: the controlled statement may
        // hold further event controls that replace mDispEvent and mDispEdge.
        dispatchers_Walk(ioContext, node->childOrNull(0));
        dispatchers_Statement(ioContext, node->childOrNull(1));
        return;
    case V2K_EVENT_CONTROL_EXPR:
    case V2K_REPEAT_CONTROL_EXPR:
        dispatchers_Walk(ioContext, node->childOrNull(0));
        return;
    case V2K_REPEAT_CONTROL:
        dispatchers_Walk(ioContext, node->childOrNull(1));
        return;
    case V2K_EVENT_CONTROL:
        // This node identifies the wait. For `@(posedge clk or negedge rst)` clk and rst each get
        // an item with this same event but with their own edge, set by the event expression above
        // each of them.
        ioContext.mDispEvent = inNode;
        dispatchers_Walk(ioContext, node->childOrNull(0));
        return;
    case V2K_EVENT_EXPR:
        ioContext.mDispEdge = V2K_KeywordCodeOf(node->childOrNull(0));
        dispatchers_Walk(ioContext, node->childOrNull(1));
        return;
    case V2K_EVENT_EXPR_LIST:
    // Every child counts here. For a conditional operator that means the condition and both
    // alternatives, since a change in any of them can change the result.
    case V2K_EXPR_LIST:
    case V2K_TASK_FUNCTION_DECL_LIST:
    case V2K_CASE_ITEM_LIST:
    case V2K_CONCAT:
    case V2K_MULT_CONCAT:
    case V2K_QUESTION_COLON:
        dispatchers_Children(ioContext, inNode);
        return;
    case V2K_ANALOG_EVENT_EXPR: {
        // A cross event waits on an analog quantity and not on a signal, so it goes to
        // mAnalogEvents, for which the writers create and delete a dispatcher list of its own. An
        // initial step needs no entry.
        int event = static_cast<V2K_AnalogEventExpr *>(inNode)->getEventCode();
        if (event == V2K_KW_CROSS)
            ioContext.mAnalogEvents.push_back(inNode);
        else if (event != V2K_KW_INITIAL_STEP)
            VERILOG_Fail<VERILOG_Unsupported>(inNode,
                                              "not yet supported analog event expression\n");
        return;
    }
    case V2K_ID:
        if (V2K_Binding *binding = V2K_TargetBinding(inNode))
            VERILOG_AddSensitivity(ioContext, *binding);
        return;
    case V2K_SELECT:
        dispatchers_Select(ioContext, static_cast<V2K_Select *>(inNode));
        return;
    case V2K_MINTYPEMAX_EXPR:
        // The expression holds one value or three. The second child decides: when it is present
        // the third is walked as well.
        dispatchers_Walk(ioContext, node->childOrNull(0));
        if (node->childOrNull(1) != nullptr) {
            dispatchers_Walk(ioContext, node->childOrNull(1));
            dispatchers_Walk(ioContext, node->childOrNull(2));
        }
        return;
    case V2K_FUNCTION_CALL:
    case V2K_SYS_FUNCTION_CALL:
        // Just the arguments are recorded. Signals that the function's body reads by itself do not
        // wake the caller.
        dispatchers_Walk(ioContext, static_cast<V2K_CallBase *>(inNode)->getArguments());
        return;
    case V2K_MATH_FUNC_CALL:
        dispatchers_Walk(ioContext, static_cast<V2K_MathFuncCall *>(inNode)->getArguments());
        return;
    case V2K_VALUE:
    // A literal cannot change, and a task's waits are recorded once, at its declaration, so a call
    // adds nothing.
    case V2K_TASK_CALL:
        return;
    case V2K_ARRAY_ID:
        VERILOG_NotSupported(inNode);
    default:
        if (inNode->isUnaryOperator()) {
            dispatchers_Walk(ioContext, static_cast<V2K_UnaryOp *>(inNode)->getOperand());
        } else if (inNode->isBinaryOperator()) {
            dispatchers_Walk(ioContext, static_cast<V2K_BinaryOp *>(inNode)->getLeft());
            dispatchers_Walk(ioContext, static_cast<V2K_BinaryOp *>(inNode)->getRight());
        } else {
            // Reported without stopping the build.
            inNode->extractDispatchers(ioContext);
        }
        return;
    }
}

// The signal's member: its port object for a port, the variable of an output reg.
std::string dispatchers_Member(VERILOG_GenerationContext &ioContext, V2K_Binding &inSignal) {
    std::string text;
    // Redirects the printing functions into a local string and then puts the former target back,
    // so the call is harmless in the middle of other output or of another capture. mPortObjects,
    // in contrast, ends at 0 whatever it was before; a caller that needs it set has to set it
    // again afterwards.
    std::string *capture = ioContext.mCapture;
    ioContext.mCapture = &text;
    ioContext.mPortObjects = dispatchers_IsOutputReg(&inSignal) ? 0 : 1;
    inSignal.writeReference(ioContext);
    ioContext.mPortObjects = 0;
    ioContext.mCapture = capture;
    return text;
}

bool dispatchers_IsWait(const V2K_Object *inEvent) {
    return inEvent->kind() == V2K_EVENT_CONTROL || inEvent->kind() == V2K_WAIT;
}

// The "_b<branch>" of a fork branch's function, else nothing.
std::string dispatchers_Branch(long inBranch) {
    // Branch 2 gives "_b2" and the value -1, meaning no fork branch, gives an empty string. The
    // same suffix is used for static calls and for the functions registered at run time.
    return inBranch < 0 ? std::string() : "_b" + std::to_string(inBranch);
}

[[noreturn]] void dispatchers_BadNode(const V2K_Object *inNode, int inLine) {
    if (inNode != nullptr)
        V2K_ReportInternal(inNode);
    VERILOG_ReportError("bad node type (internal error in %s:%d)\n", "verilog_dispatcher", inLine);
    throw VERILOG_BadNodeType();
}

// The edge test of a waiting item, after its flag.
void dispatchers_EdgeTest(VERILOG_GenerationContext &ioContext,
                          const VERILOG_SensitivityItem &inItem, const std::string &inMember,
                          const char *inWildcardText) {
    switch (inItem.mEdge) {
    case V2K_KW_POSEDGE:
        PrintfContext(ioContext, " && %s.mEdge(vpiPosedge)", inMember.c_str());
        return;
    case V2K_KW_NEGEDGE:
        PrintfContext(ioContext, " && %s.mEdge(vpiNegedge)", inMember.c_str());
        return;
    case V2K_KW_ANY_CHANGE:
    case V2K_KW_NONE:
        return;
    case V2K_KW_STAR:
        VERILOG_Fail<VERILOG_Unsupported>(inItem.mEvent, inWildcardText);
    default:
        VERILOG_Fail<VERILOG_BadNodeType>(inItem.mEvent, "bad node type\n");
    }
}

// The body of one dispatcher: the waiting processes' calls, consecutive waits of one function
// joined into one test.
void dispatchers_Body(VERILOG_GenerationContext &ioContext, VERILOG_DispatcherRecord &ioRecord,
                      const std::string &inMember) {
    // Name and branch of the test still open in the output, or null when none is. Waits of one
    // function are joined so that one change calls it once: with separate tests, the first call
    // could move the process on to its second wait, and the second test would then wake it again
    // on the same change.
    const char *pendingName = nullptr;
    long pendingBranch = -1;
    // Ends the open test with the call. For function p with waits e1 (posedge) and e2 (any change)
    // on a member clk, the finished text is `if ((mPrF_e1 && clk.mEdge(vpiPosedge)) || (mPrF_e2))
    // { ok = ok && mp(); }`.
    auto close = [&]() {
        if (pendingName == nullptr)
            return;
        PrintfContext(ioContext, ")) { ok = ok && m%s%s(); }\n", pendingName,
                      dispatchers_Branch(pendingBranch).c_str());
        pendingName = nullptr;
    };
    for (const VERILOG_SensitivityItem &item : ioRecord.mItems) {
        // Items of tasks are left out because their functions run on task objects and enter the
        // signal's list through WriteDynamicDispatchers.
        if (item.mProcess->isInTask() || item.mProcess->kind() == V2K_TASK_DECL)
            continue;
        const char *name = VERILOG_DispatchedFunctionName(item.mProcess);
        if (name == nullptr)
            dispatchers_BadNode(nullptr, __LINE__);
        int event = item.mEvent->kind();
        if (event == V2K_ID) {
            // An open test has to be finished before any other kind of call is written, or that
            // call would land inside its condition. The copy call does not take part in ok, so it
            // runs even after an earlier call has returned 0.
            close();
            PrintfContext(ioContext, "mPrC_%s();\n", name);
        } else if (event == V2K_CONT_ASSIGN || event == V2K_ASSIGN) {
            close();
            // The generated `ok && ...` stops at the first failure: once a call returns 0, the
            // later calls written in this form are skipped and the dispatcher returns 0.
            PrintfContext(ioContext, "ok = ok && m%s();\n", name);
        } else if (event == V2K_PROC_ASSIGN || event == V2K_FORCE) {
            close();
            PrintfContext(ioContext, "if (mPrF_%s) { ok = ok && m%s%s(true); }\n", name, name,
                          dispatchers_Branch(item.mBranch).c_str());
        } else if (dispatchers_IsWait(item.mEvent)) {
            const char *flag = item.mEvent->getGeneratedName();
            // Compares the name pointers and not the text, so waits are joined when both items
            // yield the very same name string. The branch must match too, since branches of one
            // fork share the name and differ in the suffix.
            if (pendingName == name && pendingBranch == item.mBranch) {
                PrintfContext(ioContext, ") || (mPrF_%s", flag);
            } else {
                close();
                PrintfContext(ioContext, "if ((mPrF_%s", flag);
            }
            pendingName = name;
            pendingBranch = item.mBranch;
            dispatchers_EdgeTest(ioContext, item, inMember,
                                 "wildcard not yet supported in edge condition\n");
        } else {
            dispatchers_BadNode(item.mEvent, __LINE__);
        }
    }
    // The last item may have left its test open, and there is no following item to finish it.
    close();
}

// The records and items waiting on the event node, in table order.
template <class Each>
void dispatchers_EachItemOf(VERILOG_GenerationContext &ioContext, const V2K_Object *inEvent,
                            Each inEach) {
    for (VERILOG_DispatcherRecord &record : ioContext.mDispatchers)
        for (const VERILOG_SensitivityItem &item : record.mItems)
            if (item.mEvent == inEvent)
                inEach(record, item);
}

// The name of a signal in an edge wrapper's name: its generated name, else its source name.
const char *dispatchers_SignalName(const V2K_Binding &inSignal) {
    const char *name = inSignal.getGeneratedName();
    return name != nullptr ? name : inSignal.name();
}

// Tells whether an item needs an edge wrapper. The run-time list stores plain functions without an
// edge, so a posedge or negedge has to be tested in a function of its own; false means the process
// function can be registered directly.
bool dispatchers_CheckEdge(const VERILOG_SensitivityItem &inItem) {
    switch (inItem.mEdge) {
    case V2K_KW_POSEDGE:
    case V2K_KW_NEGEDGE:
        return true;
    case V2K_KW_ANY_CHANGE:
    case V2K_KW_NONE:
        return false;
    case V2K_KW_STAR:
        VERILOG_Fail<VERILOG_Unsupported>(inItem.mEvent, "wildcard not yet supported\n");
    default:
        VERILOG_Fail<VERILOG_BadNodeType>(inItem.mEvent, "bad node type\n");
    }
}

} // namespace

void VERILOG_AddSensitivity(VERILOG_GenerationContext &ioContext, V2K_Binding &inSignal) {
    // Ports and objects can change and go on to be recorded. Other resolved names, which have no
    // signal behind them, return without an item, so callers may pass any identifier they meet in
    // an expression.
    switch (inSignal.bindingClass()) {
    case BC_NAMED_PORT:
    case BC_PORT:
    case BC_OBJECT:
        break;
    case BC_UNRESOLVED:
        VERILOG_ReportError("internal error: cannot extract dispatcher for identifier '%s'\n",
                            inSignal.name());
        throw VERILOG_BadNodeType();
    default:
        return;
    }
    // Takes a snapshot of the walk's position; later changes of the context fields do not affect
    // items already recorded.
    VERILOG_SensitivityItem item = {ioContext.mDispProcess, ioContext.mDispEvent,
                                    ioContext.mDispEdge, ioContext.mDispBranch};
    // Signals are told apart by the address of their binding, so equal names in different scopes
    // keep separate records.
    auto record = std::find_if(
        ioContext.mDispatchers.begin(), ioContext.mDispatchers.end(),
        [&](const VERILOG_DispatcherRecord &inRecord) { return inRecord.mSignal == &inSignal; });
    if (record == ioContext.mDispatchers.end()) {
        ioContext.mDispatchers.push_back({&inSignal, {item}});
        return;
    }
    // Keeps the items of a signal unique: in `assign y = a ^ a;` the second a finds an equal item
    // and adds nothing, so the dispatcher does not call the assignment twice. New items go to the
    // end, which makes walk order the call order and keeps waits of one process next to each other
    // for joining.
    if (std::find(record->mItems.begin(), record->mItems.end(), item) == record->mItems.end())
        record->mItems.push_back(item);
}

const char *VERILOG_DispatchedFunctionName(const V2K_Object *inProcess) {
    if (inProcess == nullptr)
        return nullptr;
    switch (inProcess->kind()) {
    // For an output reg's copy and for a task the name sits on the binding; other processes carry
    // it on their own node. Null means no name was generated, and callers have to check for it.
    case V2K_ID: {
        const V2K_Binding *binding = V2K_BindingOf(inProcess);
        return binding != nullptr ? binding->getGeneratedName() : nullptr;
    }
    case V2K_TASK_DECL: {
        const V2K_Binding *binding = static_cast<const V2K_TaskDecl *>(inProcess)->getNameBinding();
        return binding != nullptr ? binding->getGeneratedName() : nullptr;
    }
    default:
        return inProcess->getGeneratedName();
    }
}

void VERILOG_DeclareDispatchers(VERILOG_GenerationContext &ioContext) {
    for (VERILOG_DispatcherRecord &record : ioContext.mDispatchers) {
        std::string member = dispatchers_Member(ioContext, *record.mSignal);
        // Two functions per signal: the static one has the plain signature that the kernel can be
        // given as a callback, and it forwards to the member function through the instance
        // pointer.
        PrintfContext(ioContext, "static short s%s_DiP(c%s *inInstance);\nshort %s_DiP();\n",
                      member.c_str(), ioContext.mClassName, member.c_str());
    }
    PrintfContext(ioContext, "void mCreateDispatchers(void);\nvoid mDeleteDispatchers(void);\n");
}

void VERILOG_WriteDispatchers(VERILOG_GenerationContext &ioContext) {
    const char *cls = ioContext.mClassName;
    for (VERILOG_DispatcherRecord &record : ioContext.mDispatchers) {
        std::string member = dispatchers_Member(ioContext, *record.mSignal);
        const char *m = member.c_str();
        PrintfContext(ioContext,
                      "short c%s::s%s_DiP(c%s *inInstance)\n{\nreturn inInstance->%s_DiP();\n}\n",
                      cls, m, cls, m);
        // The body starts with ok at 1, makes the calls known at generation time and then runs the
        // signal's `_DiS` list, which holds what suspended tasks registered at run time. So static
        // processes run before those of tasks.
        PrintfContext(ioContext, "short c%s::%s_DiP()\n{\nshort ok = 1;\n", cls, m);
        dispatchers_Body(ioContext, record, member);
        PrintfContext(ioContext, "Z3AV_DispatchListLoop(%s_DiS);\nreturn ok;\n}\n", m);
    }
    // The lists start out as NULL and are emptied by the delete function, which ends by calling
    // the create function again, so that no list keeps a pointer to freed entries and new ones can
    // be added. Both functions must cover the same signals and analog events.
    PrintfContext(ioContext, "void c%s::mCreateDispatchers()\n{\n", cls);
    for (VERILOG_DispatcherRecord &record : ioContext.mDispatchers)
        PrintfContext(ioContext, "%s_DiS = NULL;\n",
                      dispatchers_Member(ioContext, *record.mSignal).c_str());
    for (V2K_Object *event : ioContext.mAnalogEvents)
        PrintfContext(ioContext, "m%s.mDispatchers = NULL;\n", event->getGeneratedName());
    PrintfContext(ioContext, "}\nvoid c%s::mDeleteDispatchers()\n{\n", cls);
    for (VERILOG_DispatcherRecord &record : ioContext.mDispatchers)
        PrintfContext(ioContext, "Z3AV_DispatchListDelete(%s_DiS);\n",
                      dispatchers_Member(ioContext, *record.mSignal).c_str());
    for (V2K_Object *event : ioContext.mAnalogEvents)
        PrintfContext(ioContext, "Z3AV_DispatchListDelete(m%s.mDispatchers);\n",
                      event->getGeneratedName());
    PrintfContext(ioContext, "mCreateDispatchers();\n}\n");
}

void VERILOG_InstantiateDispatchers(VERILOG_GenerationContext &ioContext) {
    for (VERILOG_DispatcherRecord &record : ioContext.mDispatchers) {
        std::string member = dispatchers_Member(ioContext, *record.mSignal);
        // The generated text returns false from mElaborate at the first signal that cannot be
        // bound. The source name is escaped because it lands inside a C++ string literal and an
        // escaped Verilog identifier may hold characters that would end or alter it.
        PrintfContext(ioContext,
                      "if (!Z3AV_InstantiateProcess(%s.mIndex, this, (T_Z3AVCbHandle)s%s_DiP))\n{\n"
                      "KORVA_VERILOG_Error(\"unable to instantiate dispatcher of signal "
                      "'%s'\\n\");\nreturn false;\n}\n",
                      member.c_str(), member.c_str(),
                      VERILOG_EscapeText(record.mSignal->name(), true));
    }
}

void VERILOG_DeclareEdgeWrappers(VERILOG_GenerationContext &ioContext, V2K_Object *inEvent) {
    dispatchers_EachItemOf(
        ioContext, inEvent,
        [&](VERILOG_DispatcherRecord &inRecord, const VERILOG_SensitivityItem &inItem) {
            if (!dispatchers_CheckEdge(inItem))
                return;
            const char *signal = dispatchers_SignalName(*inRecord.mSignal);
            // Signal and event key together make the wrapper's name, so two event controls on one
            // signal do not clash. The key is printed in hexadecimal: key 26 on signal clk gives
            // smPr_clk_1a. WriteDynamicDispatchers has to build exactly the same names.
            unsigned long identity = VERILOG_NodeKey(inEvent);
            PrintfContext(ioContext, "static short smPr_%s_%lx(", signal, identity);
            inEvent->writeClassName(ioContext);
            PrintfContext(ioContext, " *inInstance);\nshort mPr_%s_%lx();\n", signal, identity);
        });
}

void VERILOG_WriteDynamicDispatchers(VERILOG_GenerationContext &ioContext, V2K_Object *inEvent) {
    dispatchers_EachItemOf(
        ioContext, inEvent,
        [&](VERILOG_DispatcherRecord &inRecord, const VERILOG_SensitivityItem &inItem) {
            bool edge = dispatchers_CheckEdge(inItem);
            const char *name = VERILOG_DispatchedFunctionName(inItem.mProcess);
            if (name == nullptr)
                dispatchers_BadNode(inItem.mProcess, __LINE__);
            // The static form of the process function: name P in branch 2 gives smP_b2. It takes
            // the object as argument, which lets it be stored in a list and called by a wrapper as
            // well.
            std::string function = std::string("sm") + name + dispatchers_Branch(inItem.mBranch);
            std::string member = dispatchers_Member(ioContext, *inRecord.mSignal);
            const char *signal = dispatchers_SignalName(*inRecord.mSignal);
            unsigned long identity = VERILOG_NodeKey(inEvent);
            // A removal has to name the same list, object and function as the registration did,
            // which is why both choose between wrapper and process function by the same edge flag.
            // Wrapper bodies are written with the registration alone, so a removal does not define
            // them again.
            if (!ioContext.mDispatcherAdd) {
                if (edge)
                    PrintfContext(ioContext,
                                  "Z3AV_RemoveDispatcher(&(%s_DiS), this, "
                                  "(T_Z3AVCbHandle)smPr_%s_%lx);\n",
                                  member.c_str(), signal, identity);
                else
                    PrintfContext(ioContext,
                                  "Z3AV_RemoveDispatcher(&(%s_DiS), this, (T_Z3AVCbHandle)%s);\n",
                                  member.c_str(), function.c_str());
                return;
            }
            // Starts the call in the current output and leaves it unfinished. The edge case below
            // writes elsewhere in between, so the output must be back in place before the
            // remaining arguments are printed.
            PrintfContext(ioContext, "Z3AV_AddDispatcher(&(%s_DiS)", member.c_str());
            if (!edge) {
                PrintfContext(ioContext, ", this, (T_Z3AVCbHandle)%s, (T_Z3AVCbHandle)smDelete);\n",
                              function.c_str());
                return;
            }
            // The wrapper bodies go to the end of the implementation, after the code they call.
            FILE *output = ioContext.mOutput;
            std::string *capture = ioContext.mCapture;
            FILE *wrappers = VERILOG_OpenTempFile(ioContext);
            ioContext.mOutput = wrappers;
            ioContext.mCapture = nullptr;
            PrintfContext(ioContext, "short ");
            inEvent->writeClassQualifier(ioContext);
            PrintfContext(ioContext, "smPr_%s_%lx(", signal, identity);
            inEvent->writeClassName(ioContext);
            PrintfContext(ioContext,
                          " *inInstance)\n{\nreturn inInstance->mPr_%s_%lx();\n}\nshort ", signal,
                          identity);
            inEvent->writeClassQualifier(ioContext);
            // The wrapper runs on each change of the signal but calls the process function only on
            // the awaited edge; its result is true when it did so and false otherwise.
            PrintfContext(ioContext,
                          "mPr_%s_%lx()\n{\nif (%s.mEdge(%s)) { %s(this); return true; }\n"
                          "return false;\n}\n",
                          signal, identity, member.c_str(),
                          inItem.mEdge == V2K_KW_POSEDGE ? "vpiPosedge" : "vpiNegedge",
                          function.c_str());
            VERILOG_CloseTempFile(wrappers);
            ioContext.mOutput = output;
            ioContext.mCapture = capture;
            PrintfContext(ioContext,
                          ", this, (T_Z3AVCbHandle)smPr_%s_%lx, (T_Z3AVCbHandle)smDelete);\n",
                          signal, identity);
        });
}

// Entry point for a whole module. It fills the table that the declaring and writing functions
// read, so it has to run before them.
void V2K_Module::extractDispatchers(VERILOG_GenerationContext &ioContext) {
    dispatchers_Walk(ioContext, this);
}

void V2K_ModuleItemList::extractDispatchers(VERILOG_GenerationContext &ioContext) {
    dispatchers_Walk(ioContext, this);
}
