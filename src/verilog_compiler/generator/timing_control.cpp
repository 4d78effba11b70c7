// Timing-control analysis: before any text of a module is written, finds for every process, task
// and statement whether running it can suspend (an event or delay control, a wait, an
// intra-assignment control, or a call of a task that can), and keeps the answer in the node for
// the passes that generate suspendable code only where it is needed. An always process that can
// never suspend would loop forever at time zero and is refused; so is one whose only controls
// are those of non-blocking assignments, which run as processes of their own while the always
// goes round again.
#include <cstring>

#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// What the analysis asks: whether a node can suspend (the answer the passes read back, stored
// in the nodes), or whether it holds its own process up (nothing stored).
enum class T_Question { SUSPENDS, BLOCKS };

bool timing_Answer(V2K_Node *ioNode, T_Question inQuestion);

bool timing_Of(V2K_Object *inNode, T_Question inQuestion = T_Question::SUSPENDS) {
    if (inNode == nullptr)
        return false;
    if (inQuestion == T_Question::SUSPENDS)
        return inNode->computeTimingControl();
    V2K_Node *node = V2K_AsNode(inNode);
    return node != nullptr && timing_Answer(node, inQuestion);
}

// The OR over the children; every child is analysed, whatever the ones before answered.
bool timing_AnyOf(const V2K_Node *inNode, T_Question inQuestion) {
    bool any = false;
    for (size_t i = 0; i < inNode->childCount(); i++)
        any = timing_Of(inNode->child(i), inQuestion) || any;
    return any;
}

bool timing_StatementList(const V2K_Node *inList, T_Question inQuestion) {
    bool any = false;
    for (size_t i = 0; i < inList->childCount(); i++) {
        V2K_Object *statement = inList->child(i);
        if (statement == nullptr)
            continue;
        switch (statement->kind()) {
        case V2K_ASSIGN:
        case V2K_NBASSIGN:
        case V2K_FORK:
        case V2K_IF:
        case V2K_CASE:
        case V2K_CASEX:
        case V2K_CASEZ:
        case V2K_SEQ_BLOCK:
        case V2K_TASK_CALL:
        case V2K_FOR:
        case V2K_WHILE:
        case V2K_FOREVER:
        case V2K_REPEAT:
            any = timing_Of(statement, inQuestion) || any;
            break;
        case V2K_PROC_ASSIGN:
        case V2K_DEASSIGN:
        case V2K_FORCE:
        case V2K_RELEASE:
        case V2K_DISABLE:
        case V2K_EVENT_TRIGGER:
            break;
        case V2K_SYS_TASK_CALL:
            // $stop pauses the run and resumes the process after it.
            if (const char *name = static_cast<V2K_SysTaskCall *>(statement)->getCalledName())
                any = std::strcmp(name, "$stop") == 0 || any;
            break;
        case V2K_WAIT:
        case V2K_EVENT_CONTROL_STMT:
        case V2K_DELAY_CONTROL_STMT:
            timing_Of(statement, inQuestion);
            any = true;
            break;
        default:
            VERILOG_Fail<VERILOG_Unsupported>(statement, "not yet supported\n");
        }
    }
    return any;
}

void timing_ModuleItems(V2K_Node *inItems) {
    // Every task counts as suspending before any caller is analysed, so a call of a task
    // declared further down is treated as one that can suspend.
    for (size_t i = 0; i < inItems->childCount(); i++)
        if (V2K_Node *item = V2K_AsNode(inItems->child(i)); item && item->kind() == V2K_TASK_DECL)
            item->setTimingControl(true);
    for (size_t i = 0; i < inItems->childCount(); i++) {
        V2K_Object *item = inItems->child(i);
        if (item != nullptr && (item->kind() == V2K_TASK_DECL || item->kind() == V2K_ALWAYS ||
                                item->kind() == V2K_INITIAL))
            item->computeTimingControl();
    }
}

bool timing_Answer(V2K_Node *ioNode, T_Question inQuestion) {
    bool answer = false;
    switch (ioNode->kind()) {
    case V2K_MODULE:
    case V2K_MACROMODULE:
    case V2K_CONNECT_MODULE:
        if (V2K_Node *items = V2K_AsNode(static_cast<V2K_Module *>(ioNode)->getItems()))
            items->computeTimingControl();
        return false;
    case V2K_MODULE_ITEM_LIST:
        timing_ModuleItems(ioNode);
        return false;
    case V2K_ALWAYS:
        if (!timing_Of(ioNode->childOrNull(1)) ||
            !timing_Of(ioNode->childOrNull(1), T_Question::BLOCKS))
            VERILOG_Fail<VERILOG_Semantic>(
                ioNode, "'always' without event or delay control statement is not allowed "
                        "(infinite loop)\n");
        return true;
    case V2K_STMT_LIST:
        return timing_StatementList(ioNode, inQuestion);
    case V2K_CASE_ITEM_LIST:
        return timing_AnyOf(ioNode, inQuestion);
    case V2K_CASE_ITEM:
        return timing_Of(ioNode->childOrNull(1), inQuestion);
    case V2K_NBASSIGN:
        return inQuestion == T_Question::SUSPENDS && VERILOG_HasIntraControl(ioNode);
    case V2K_ASSIGN:
    case V2K_CONT_ASSIGN:
    case V2K_PROC_ASSIGN:
    case V2K_FORCE:
    case V2K_PARAM_DECL_INIT:
    case V2K_BRANCH_CONTRIBUTION:
    case V2K_INDIRECT_ASSIGN:
        return VERILOG_HasIntraControl(ioNode);
    case V2K_TASK_DECL:
        answer = timing_Of(ioNode->childOrNull(5), inQuestion);
        break;
    case V2K_INITIAL:
        answer = timing_Of(ioNode->childOrNull(0), inQuestion);
        break;
    case V2K_SEQ_BLOCK:
    case V2K_FORK:
    case V2K_FOR:
        answer = timing_Of(ioNode->childOrNull(3), inQuestion);
        break;
    case V2K_IF: {
        bool thenBranch = timing_Of(ioNode->childOrNull(2), inQuestion);
        answer = timing_Of(ioNode->childOrNull(4), inQuestion) || thenBranch;
        break;
    }
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        answer = timing_Of(ioNode->childOrNull(2), inQuestion);
        break;
    case V2K_WHILE:
    case V2K_REPEAT:
        answer = timing_Of(ioNode->childOrNull(1), inQuestion);
        break;
    case V2K_FOREVER:
        answer = timing_Of(ioNode->childOrNull(0), inQuestion);
        break;
    case V2K_WAIT:
    case V2K_EVENT_CONTROL_STMT:
    case V2K_DELAY_CONTROL_STMT:
        timing_Of(ioNode->childOrNull(1), inQuestion);
        answer = true;
        break;
    case V2K_TASK_CALL: {
        V2K_Binding *task = static_cast<V2K_TaskCall *>(ioNode)->getNameBinding();
        V2K_Object *declaration = task != nullptr ? task->getDeclaration() : nullptr;
        answer = declaration != nullptr && declaration->kind() == V2K_TASK_DECL &&
                 declaration->hasTimingControl();
        break;
    }
    default:
        VERILOG_NotSupported(ioNode);
    }
    if (inQuestion == T_Question::SUSPENDS)
        ioNode->setTimingControl(answer);
    return answer;
}

} // namespace

bool V2K_Node::computeTimingControl() {
    return timing_Answer(this, T_Question::SUSPENDS);
}
