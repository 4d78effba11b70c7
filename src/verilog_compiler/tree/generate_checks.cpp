// The rules of generate code, checked after its items: conditions, case labels and loop headers
// are constant, a loop's body is a named block, declarations stand in named blocks, and a genvar
// is read only inside a loop over it and never assigned.
#include <algorithm>
#include <vector>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/tree/checks.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Walks a generate construct depth first and reports what breaks its rules. walk picks the rule by
// node kind and hands names to walkName, loops to walkLoop and other kinds to walkChildren, which
// come back to walk for what lies below. walkLoop pushes its genvar on active before the body and
// pops it after, so walkName can tell whether a genvar is read inside its own loop. inGenvarUse
// turns false for the target of an assignment. Results are 1 for legal and 0 for an error that
// counted.
struct generate_Walk {
    // The genvars of the loops that enclose the node walked.
    std::vector<V2K_Binding *> active;

    int walk(V2K_Object *inNode, bool inGenvarUse);
    int walkChildren(V2K_Object *inNode, bool inGenvarUse);
    int walkName(V2K_Id *inId, bool inGenvarUse);
    int walkLoop(V2K_Node *inLoop);
};

// Passes on the result of the report. Callers fail the check only when it is nonzero, so a report
// that returns 0 leaves the construct accepted.
int generate_Error(int inNumber, const V2K_Object *inAt, const char *inName = nullptr) {
    return V2K_CheckReport(V2K_SEVERITY_ERROR, inNumber, inAt, inName);
}

// 1 when the expression is constant, else 28 and 0.
int generate_RequireConstant(V2K_Object *inExpression, const V2K_Object *inAt) {
    // A missing expression passes, so optional parts of a construct need no test at the call.
    if (inExpression == nullptr || V2K_IsConstantExpression(inExpression, nullptr, 1))
        return 1;
    return !generate_Error(V2K_CHK_ONLY_CONSTANT, inExpression != nullptr ? inExpression : inAt);
}

bool generate_IsGenvar(const V2K_Binding *inBinding) {
    return inBinding != nullptr && inBinding->bindingClass() == BC_GENVAR;
}

// A declaration that the source wrote, not an implicit net the checks added.
bool generate_IsWrittenDeclaration(const V2K_Object *inItem) {
    if (inItem == nullptr || inItem->kind() != V2K_DECL)
        return false;
    // Only the first declared item is looked at, and it speaks for the whole declaration. One
    // without items or without a binding counts as written.
    auto *items = V2K_AsNode(static_cast<const V2K_Decl *>(inItem)->getItems());
    V2K_Binding *first = items != nullptr ? V2K_BindingOf(items->childOrNull(0)) : nullptr;
    return first == nullptr || !first->isImplicit();
}

int generate_Walk::walkChildren(V2K_Object *inNode, bool inGenvarUse) {
    auto *node = V2K_AsNode(inNode);
    int result = 1;
    // A failing child does not end the loop, so one pass reports the errors of its siblings too.
    for (size_t i = 0; node != nullptr && i < node->childCount(); i++)
        if (!walk(node->child(i), inGenvarUse))
            result = 0;
    return result;
}

int generate_Walk::walkName(V2K_Id *inId, bool inGenvarUse) {
    V2K_Binding *binding = inId->getBinding();
    bool select = inId->kind() == V2K_SELECT;
    if (generate_IsGenvar(binding)) {
        bool enclosing = std::find(active.begin(), active.end(), binding) != active.end();
        // A genvar passes only as a plain name, read, inside a loop over it. In a loop over i,
        // "a[i] = i" passes, while "i = 2" there, "i[0]", or i read after the loop is reported.
        if ((select || !inGenvarUse || !enclosing) &&
            generate_Error(V2K_CHK_GENVAR_ASSIGNED, inId, binding->name()))
            return 0;
        return 1;
    }
    if (!select)
        return 1;
    // The indices are read even where the name is assigned.
    auto *selected = static_cast<V2K_Select *>(inId);
    int result = 1;
    for (size_t i = 0; i < selected->getSelectCount(); i++)
        if (!walk(selected->getSelect(i), true))
            result = 0;
    return result;
}

// The header of a generate loop is constant and steps a genvar; the body is a named block.
int generate_Walk::walkLoop(V2K_Node *inLoop) {
    V2K_Binding *genvar = nullptr;
    // Children 0 and 2 are the first assignment and the step; child 1, the condition, is tested
    // after them. The header is tested here and not walked, because walk would see its genvar as
    // an ordinary assignment target.
    for (size_t i : {0, 2}) {
        auto *assignment = V2K_AsNode(inLoop->childOrNull(i));
        if (assignment == nullptr)
            continue;
        V2K_Object *target = assignment->childOrNull(0);
        V2K_Binding *binding = V2K_BindingOf(target);
        if (!generate_IsGenvar(binding))
            return !generate_Error(V2K_CHK_ONLY_CONSTANT, target != nullptr ? target : assignment);
        if (!generate_RequireConstant(target, assignment) ||
            !generate_RequireConstant(assignment->childOrNull(1), assignment))
            return 0;
        genvar = binding;
    }
    if (!generate_RequireConstant(inLoop->childOrNull(1), inLoop))
        return 0;
    V2K_Object *body = inLoop->childOrNull(3);
    int result = 1;
    // A block whose child 0, the name, is null counts as unnamed. The body is still walked after
    // this error, so its declarations can be reported as well.
    if ((body == nullptr || body->kind() != V2K_GENERATE_BLOCK ||
         static_cast<V2K_Node *>(body)->childOrNull(0) == nullptr) &&
        generate_Error(V2K_CHK_UNNAMED_GENERATE_LOOP, body != nullptr ? body : inLoop))
        result = 0;
    // Loops nest, so inside an inner loop the genvars of both are active. When the header had no
    // assignments a null is pushed, which matches no genvar and keeps the pop below in balance.
    active.push_back(genvar);
    if (!walk(body, true))
        result = 0;
    active.pop_back();
    return result;
}

int generate_Walk::walk(V2K_Object *inNode, bool inGenvarUse) {
    if (inNode == nullptr)
        return 1;
    switch (inNode->kind()) {
    case V2K_ID:
    case V2K_SELECT:
        return walkName(static_cast<V2K_Id *>(inNode), inGenvarUse);
    case V2K_GENVAR_DECL:
        return 1;
    case V2K_ASSIGN: {
        auto *assignment = static_cast<V2K_Node *>(inNode);
        // The target is walked with inGenvarUse false, so a genvar is reported there even inside
        // its own loop. It is walked before the value and its result joined last, so both sides
        // get their messages.
        int target = walk(assignment->childOrNull(0), false);
        return walk(assignment->childOrNull(1), inGenvarUse) && target;
    }
    case V2K_GENERATE_IF: {
        auto *branch = static_cast<V2K_Node *>(inNode);
        // A condition that is not constant ends the check of this construct; its branches are not
        // walked.
        if (!generate_RequireConstant(branch->childOrNull(0), branch))
            return 0;
        int then = walk(branch->childOrNull(2), inGenvarUse);
        return walk(branch->childOrNull(4), inGenvarUse) && then;
    }
    case V2K_GENERATE_CASE: {
        auto *choice = static_cast<V2K_Node *>(inNode);
        if (!generate_RequireConstant(choice->childOrNull(0), choice))
            return 0;
        return walk(choice->childOrNull(2), inGenvarUse);
    }
    case V2K_CASE_ITEM: {
        auto *item = static_cast<V2K_Node *>(inNode);
        V2K_Object *list = item->getParent();
        V2K_Object *owner = list != nullptr ? list->getParent() : nullptr;
        // The labels of a procedural case inside generate code are its own business.
        auto *labels = V2K_AsNode(item->childOrNull(0));
        // The item's parent is the item list and the list's parent the case, so two steps up tell
        // a generate case from a procedural one.
        if (owner != nullptr && owner->kind() == V2K_GENERATE_CASE) {
            for (size_t i = 0; labels != nullptr && i < labels->childCount(); i++)
                if (!generate_RequireConstant(labels->child(i), item))
                    return 0;
        } else if (!walk(labels, inGenvarUse)) {
            return 0;
        }
        return walk(item->childOrNull(1), inGenvarUse);
    }
    case V2K_GENERATE_BLOCK: {
        auto *block = static_cast<V2K_GenerateBlock *>(inNode);
        auto *items = V2K_AsNode(block->getItems());
        // Items of an unexpected kind give an internal message but do not fail the check, and they
        // are not walked.
        if (items != nullptr && items->kind() != V2K_GENERATE_ITEM_LIST) {
            V2K_ReportInternal(items);
            return 1;
        }
        int result = 1;
        for (size_t i = 0;
             block->childOrNull(0) == nullptr && items != nullptr && i < items->childCount(); i++)
            if (generate_IsWrittenDeclaration(items->child(i)) &&
                generate_Error(V2K_CHK_DECLARATION_IN_UNNAMED_BLOCK, items->child(i)))
                result = 0;
        return walk(items, inGenvarUse) && result;
    }
    case V2K_GENERATE_FOR:
        return walkLoop(static_cast<V2K_Node *>(inNode));
    default:
        return walkChildren(inNode, inGenvarUse);
    }
}

} // namespace

int V2K_Generate::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    // The base check runs first and its result is joined last, so the walk takes place even when
    // an operand failed. No loop is active at the start, so a genvar read outside the loops is
    // reported although inGenvarUse is true.
    int items = V2K_Node::checkOperands(inTable, inRegion);
    generate_Walk walk;
    return walk.walkChildren(this, true) && items;
}
