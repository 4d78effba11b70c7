// Constant functions: a call in a constant expression runs the function at compile time. Its
// inputs, variables and name take values in a context of their own; assignments, if, case,
// loops, blocks and disable execute as the simulated function would (IEEE 1364-2001 10.3.5).
// A function that reads anything outside itself, calls a task or recurses without being
// automatic is not constant; loops stop after a fixed number of iterations.
#include <string>
#include <vector>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/bits.h"
#include "verilog_compiler/tree/checks.h"
#include "verilog_compiler/tree/declarations.h"
#include "verilog_compiler/tree/evaluation.h"
#include "verilog_compiler/tree/evaluation_internal.h"
#include "verilog_compiler/tree/expressions.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/modules.h"
#include "verilog_compiler/tree/reference_checks.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/statements.h"
#include "verilog_compiler/tree/symbol_table.h"
#include "verilog_compiler/tree/values.h"

namespace {

// The numbers that functions_Report sends as errors; a call with its report switch off fails with
// the same null result and no message from it.
enum {
    V2K_MSG_GLOBAL_IN_FUNCTION = 92,
    V2K_MSG_CONSTANT_REQUIRED = 94,
    V2K_MSG_RECURSION_NOT_AUTOMATIC = 95,
    V2K_MSG_HIERARCHICAL_IN_FUNCTION = 96,
    V2K_MSG_LOOP_LIMIT = 98,
    V2K_MSG_ARRAY_IN_FUNCTION = 330,
};

// Calls nested deeper than this are not evaluated.
constexpr int kRecursionLimit = 150;
// How many calls are being evaluated at this moment, one inside the other. Only
// functions_DepthGuard changes it, so it falls back to its old value on every way out of a call.
int sDepth = 0;
// The loops of one call run at most this many iterations in all.
int64_t sIterationLimit = kConstantLoopLimit;

// One call being evaluated: its context, the function, the messages switch, the iterations its
// loops have run, and whether a statement could not be executed.
struct functions_Call {
    // Made afresh for each call, so a recursive call has its own inputs, variables and result and
    // leaves those of its caller alone.
    V2K_EvalContext context;
    V2K_FunctionDecl *function = nullptr;
    int report = 0;
    // Counted over all loops of this call together, nested ones included, and not reset between
    // them; a function called from here starts its own count at 0.
    int64_t iterations = 0;
    // Once set it stays set. functions_Execute then returns without running anything, the loops
    // stop, and V2K_EvaluateFunctionCall gives null whatever has been stored so far.
    bool failed = false;
};

// Counts one call for as long as the guard lives, which covers all the early returns of
// V2K_EvaluateFunctionCall. It cannot be copied, because the copy's destructor would lower the
// count a second time.
class functions_DepthGuard {
public:
    functions_DepthGuard() { ++sDepth; }
    ~functions_DepthGuard() { --sDepth; }
    functions_DepthGuard(const functions_DepthGuard &) = delete;
    functions_DepthGuard &operator=(const functions_DepthGuard &) = delete;
};

void functions_Report(const functions_Call &inCall, int inNumber, const V2K_Object *inAt,
                      const char *inName = nullptr, const char *inSecond = nullptr) {
    if (inCall.report)
        V2K_CheckReport(V2K_SEVERITY_ERROR, inNumber, inAt, inName, inSecond);
}

// A value that is needed and not constant fails the statement.
V2K_ConstValue *functions_Evaluate(functions_Call &ioCall, V2K_Object *inExpression,
                                   const V2K_Object *inAt) {
    // A missing expression counts as not constant. A value that comes back belongs to the caller,
    // which deletes it.
    V2K_ConstValue *value = inExpression != nullptr
                                ? V2K_EvaluateNode(inExpression, ioCall.context, ioCall.report)
                                : nullptr;
    if (value == nullptr) {
        functions_Report(ioCall, V2K_MSG_CONSTANT_REQUIRED, inAt);
        ioCall.failed = true;
    }
    return value;
}

bool functions_IsInside(const V2K_SymbolTable *inTable, const V2K_SymbolTable *inOuter) {
    // The walk starts at inTable itself, so the function's own scope counts as inside, as do the
    // scopes of blocks nested in it at any depth.
    for (const V2K_SymbolTable *table = inTable; table != nullptr; table = table->getParent())
        if (table == inOuter)
            return true;
    return false;
}

// The function reads only its own names: no task, no variable of another scope, no dotted name.
bool functions_ReadsOnlyItself(const functions_Call &inCall, const V2K_Object *inObject) {
    // The test walks the text of the body before anything runs. A reference to an outside variable
    // therefore rejects the function even when it stands in a branch that this call would not
    // take.
    if (inObject == nullptr)
        return true;
    int kind = inObject->kind();
    if (kind == V2K_TASK_CALL)
        return false;
    if (kind == V2K_ID || kind == V2K_SELECT) {
        V2K_Binding *binding = static_cast<const V2K_Id *>(inObject)->getBinding();
        int bindingClass = binding != nullptr ? binding->bindingClass() : BC_UNRESOLVED;
        // Tested before the scope, so a dotted name is refused with its own message even when it
        // leads back into the function.
        if (binding != nullptr && binding->isHierarchical()) {
            functions_Report(inCall, V2K_MSG_HIERARCHICAL_IN_FUNCTION, inObject);
            return false;
        }
        // A missing binding was given the class BC_UNRESOLVED above, so it leaves here and the
        // scope test below can use the binding without a null check.
        if (bindingClass == BC_TASK || bindingClass == BC_UNRESOLVED)
            return false;
        // Only ports and objects must belong to the function. Names of the remaining classes are
        // accepted wherever they are declared.
        if ((bindingClass == BC_PORT || bindingClass == BC_OBJECT) &&
            !functions_IsInside(binding->scopeTable(), inCall.function->getSymbolTable())) {
            functions_Report(inCall, V2K_MSG_GLOBAL_IN_FUNCTION, inObject, binding->name());
            return false;
        }
        // This branch returns before the general walk over children, so the index expressions have
        // to be visited here: in a[i] the name i needs the same test as a.
        if (kind == V2K_SELECT) {
            auto *select = static_cast<const V2K_Select *>(inObject);
            for (size_t i = 0; i < select->getSelectCount(); i++)
                if (!functions_ReadsOnlyItself(inCall, select->getSelect(i)))
                    return false;
        }
        return true;
    }
    auto *node = inObject->isNode() ? static_cast<const V2K_Node *>(inObject) : nullptr;
    for (size_t i = 0; node != nullptr && i < node->childCount(); i++)
        if (!functions_ReadsOnlyItself(inCall, node->child(i)))
            return false;
    return true;
}

// Appends the functions the subtree calls.
void functions_Callees(const V2K_Object *inObject, std::vector<V2K_Object *> &ioCallees) {
    if (inObject == nullptr || !inObject->isNode())
        return;
    // The same callee is appended once for each call found, and the walk goes on below the call,
    // so calls nested in its children are found too. functions_IsRecursive sorts out the repeats.
    if (inObject->kind() == V2K_FUNCTION_CALL)
        if (V2K_Object *callee =
                static_cast<const V2K_FunctionCall *>(inObject)->getCalledDeclaration())
            ioCallees.push_back(callee);
    auto *node = static_cast<const V2K_Node *>(inObject);
    for (size_t i = 0; i < node->childCount(); i++)
        functions_Callees(node->child(i), ioCallees);
}

// True when the function calls itself, directly or through other functions.
bool functions_IsRecursive(V2K_FunctionDecl *inFunction) {
    // A search of the call graph: pending holds the callees still to be followed, seen those whose
    // bodies have already been searched.
    std::vector<V2K_Object *> pending;
    std::vector<V2K_Object *> seen;
    functions_Callees(inFunction->getBody(), pending);
    while (!pending.empty()) {
        V2K_Object *callee = pending.back();
        pending.pop_back();
        if (callee == inFunction)
            return true;
        // Without this test a cycle that does not pass through inFunction would never end. With f
        // calling g, g calling h and h calling g, the second g is skipped, pending runs empty and
        // the answer for f is false.
        bool known = false;
        for (V2K_Object *other : seen)
            known = known || other == callee;
        if (known || callee->kind() != V2K_FUNCTION_DECL)
            continue;
        seen.push_back(callee);
        functions_Callees(static_cast<V2K_FunctionDecl *>(callee)->getBody(), pending);
    }
    return false;
}

// Stores the value in the name, as a real for a real variable.
void functions_Store(V2K_EvalContext &ioContext, V2K_Binding *inBinding,
                     const V2K_ConstValue *inValue) {
    // The value remains the property of the caller, which deletes it after the store. A null value
    // skips the conversion and goes to the context as it is; functions_Declare uses this for a
    // variable without an initial value.
    int type = V2K_BindingTypeCode(inBinding);
    if ((type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME) && inValue != nullptr &&
        inValue->valueKind() != V2K_VALUE_REAL) {
        V2K_ConstValue *real = evaluation_Real(evaluation_RealOf(inValue));
        ioContext.setValue(inBinding, real);
        delete real;
        return;
    }
    ioContext.setValue(inBinding, inValue);
}

// The slice [first:second] a select target names, in its declaration's indices; false when the
// select cannot be resolved, with *outIgnored set when an index holds x or z (IEEE: the write
// is lost).
bool functions_TargetSlice(functions_Call &ioCall, V2K_Select *inTarget, int32_t *outFirst,
                           int32_t *outSecond, bool *outIgnored) {
    *outIgnored = false;
    // Only a target with a single select is handled. With two, such as an array word followed by a
    // bit, the answer is false and functions_Assign fails the call.
    if (inTarget->getSelectCount() != 1)
        return false;
    int32_t msb = 0;
    int32_t lsb = 0;
    V2K_Binding *binding = inTarget->getBinding();
    // The direction of the declaration, handed on for working out the select: [7:0] is descending,
    // [0:7] is not. A name without known bounds is taken as descending.
    bool descending =
        binding == nullptr || !evaluation_DeclaredBounds(binding, &msb, &lsb) || msb >= lsb;
    int64_t first = 0;
    int64_t second = 0;
    if (!evaluation_SelectBounds(inTarget->getSelect(0), descending, ioCall.context, ioCall.report,
                                 &first, &second, outIgnored))
        return false;
    *outFirst = static_cast<int32_t>(first);
    *outSecond = static_cast<int32_t>(second);
    return true;
}

// The width of an assignment target, for the parts of a concatenation; 0 when unknown.
int32_t functions_TargetWidth(functions_Call &ioCall, V2K_Object *inTarget) {
    V2K_Binding *binding = V2K_BindingOf(inTarget);
    if (binding == nullptr)
        return 0;
    // A plain name takes its whole declared width. A select has to be resolved first, because its
    // width comes from the bounds of its slice.
    if (inTarget->kind() != V2K_SELECT)
        return V2K_DeclaredWidth(binding);
    int32_t first = 0;
    int32_t second = 0;
    bool ignored = false;
    if (!functions_TargetSlice(ioCall, static_cast<V2K_Select *>(inTarget), &first, &second,
                               &ignored))
        return 0;
    return V2K_RangeWidth(first, second);
}

void functions_FlattenTargets(V2K_Object *inTarget, std::vector<V2K_Object *> &ioTargets) {
    // Nested concatenations come out as one list in source order: {a, {b, c}} gives a, b, c.
    if (inTarget != nullptr && inTarget->kind() == V2K_CONCAT) {
        auto *concat = static_cast<V2K_Node *>(inTarget);
        for (size_t i = 0; i < concat->childCount(); i++)
            functions_FlattenTargets(concat->child(i), ioTargets);
        return;
    }
    ioTargets.push_back(inTarget);
}

// Assigns the value to an identifier, a select or a concatenation of them.
void functions_Assign(functions_Call &ioCall, V2K_Object *inTarget, const V2K_ConstValue *inValue) {
    int kind = inTarget != nullptr ? inTarget->kind() : -1;
    V2K_Binding *binding = V2K_BindingOf(inTarget);
    // A concatenation has no binding of its own, so only identifiers and selects are refused for
    // lacking one.
    if ((kind == V2K_ID || kind == V2K_SELECT) && binding == nullptr) {
        ioCall.failed = true;
        return;
    }
    if (kind == V2K_ID) {
        functions_Store(ioCall.context, binding, inValue);
        return;
    }
    if (kind == V2K_SELECT) {
        int32_t first = 0;
        int32_t second = 0;
        bool ignored = false;
        if (!functions_TargetSlice(ioCall, static_cast<V2K_Select *>(inTarget), &first, &second,
                                   &ignored)) {
            ioCall.failed = true;
            return;
        }
        // A select that was resolved but marked as ignored drops this one write; the call carries
        // on with the variable unchanged.
        if (!ignored)
            ioCall.context.setPart(binding, first, second, inValue);
        return;
    }
    if (kind != V2K_CONCAT) {
        V2K_ReportInternal(inTarget);
        ioCall.failed = true;
        return;
    }
    // The parts take the value's bits from its right end, each as wide as itself.
    std::vector<V2K_Object *> targets;
    functions_FlattenTargets(inTarget, targets);
    std::vector<int32_t> widths;
    int64_t total = 0;
    // All widths are worked out before anything is stored, so a part of unknown width fails the
    // call with none of the parts written.
    for (V2K_Object *target : targets) {
        int32_t width = functions_TargetWidth(ioCall, target);
        if (width <= 0) {
            ioCall.failed = true;
            return;
        }
        widths.push_back(width);
        total += width;
    }
    char *raw = inValue->bits(nullptr);
    // The sum is kept in 64 bits and checked against the limit before it is narrowed to 32 bits
    // for the resize below.
    if (raw == nullptr || total > kMaxConstantWidth) {
        V2K_Free(raw);
        ioCall.failed = true;
        return;
    }
    // The value is brought to exactly the total width, without sign extension, so that the offsets
    // below stay inside the string.
    char *bits = evaluation_Resized(raw, static_cast<int32_t>(total), false);
    V2K_Free(raw);
    int64_t end = total;
    // Runs from the last target to the first, with end marking where the unused bits stop. For {a,
    // b} of widths 2 and 4 and the value 110101, b takes positions 2 to 5 (0101), then a takes
    // positions 0 and 1 (11). A part that fails stops the rest.
    for (size_t i = targets.size(); i-- > 0 && !ioCall.failed;) {
        int64_t start = end - widths[i];
        V2K_ConstValue *part = evaluation_Vector(
            V2K_StrDup(std::string(bits + start, static_cast<size_t>(widths[i])).c_str()), false);
        // The list is already flat, so this call meets an identifier or a select and goes no
        // deeper for a nested concatenation.
        functions_Assign(ioCall, targets[i], part);
        delete part;
        end = start;
    }
    V2K_Free(bits);
}

// True when the condition holds a 1; x, z and 0 take the other way.
bool functions_Holds(const V2K_ConstValue *inValue) {
    return evaluation_TruthOf(inValue) == 1;
}

// One more iteration of the call's loops; false (after a report) beyond the limit.
bool functions_Iterate(functions_Call &ioCall, const V2K_Object *inLoop) {
    // Counts first and compares afterwards: with a limit of 3 the iterations numbered 1 to 3 run
    // and the fourth fails the whole call, not just the loop.
    if (++ioCall.iterations <= sIterationLimit)
        return true;
    std::string limit = std::to_string(sIterationLimit);
    functions_Report(ioCall, V2K_MSG_LOOP_LIMIT, inLoop, ioCall.function->getName(), limit.c_str());
    ioCall.failed = true;
    return false;
}

// The bits of a case operand at the width, extended as its signedness says.
std::string functions_CaseBits(const V2K_ConstValue *inValue, int32_t inWidth, bool inSigned) {
    // Sign extension needs both the operand's own signedness and inSigned, which functions_Case
    // sets only when the selector and all labels are signed. The signed 1000 at width 8 is then
    // 11111000, and 00001000 as soon as one of them is unsigned.
    int valueSigned = 0;
    char *raw = inValue->bits(&valueSigned);
    if (raw == nullptr)
        return std::string();
    char *bits = evaluation_Resized(raw, inWidth, inSigned && valueSigned != 0);
    std::string text = bits != nullptr ? bits : "";
    V2K_Free(raw);
    V2K_Free(bits);
    return text;
}

bool functions_IsWildcard(char inBit, int inCaseKind) {
    // Setting this bit turns X and Z into lower case and leaves '0', '1' and '?' as they are.
    char bit = static_cast<char>(inBit | 0x20);
    if (bit == 'z' || inBit == '?')
        return inCaseKind != V2K_CASE;
    return bit == 'x' && inCaseKind == V2K_CASEX;
}

// Case equality of two strings of one width: x matches x and z matches z; casez takes z and ?
// as any bit, casex also x.
bool functions_CaseMatches(const std::string &inA, const std::string &inB, int inCaseKind) {
    // The length of inA drives the loop, so inB must be at least as long; functions_Case brings
    // both to one width first.
    for (size_t i = 0; i < inA.size(); i++) {
        // A wildcard counts on either side, in the selector as well as in the label. Under casez,
        // 1z0 matches both 100 and 110.
        if (functions_IsWildcard(inA[i], inCaseKind) || functions_IsWildcard(inB[i], inCaseKind))
            continue;
        // In a plain case '?' is no wildcard but another spelling of z, so the two compare equal.
        char a = inA[i] == '?' ? 'z' : static_cast<char>(inA[i] | 0x20);
        char b = inB[i] == '?' ? 'z' : static_cast<char>(inB[i] | 0x20);
        if (a != b)
            return false;
    }
    return true;
}

// Declared ahead because functions_Case and functions_Loop run their bodies through it while it
// calls them for their statements.
V2K_Object *functions_Execute(functions_Call &ioCall, V2K_Object *inStatement);

V2K_Object *functions_Case(functions_Call &ioCall, V2K_Node *inCase) {
    // Child 0 is the selector and child 2 the list of items. In an item, child 0 is the list of
    // labels and child 1 the body.
    V2K_ConstValue *selector = functions_Evaluate(ioCall, inCase->childOrNull(0), inCase);
    if (selector == nullptr)
        return nullptr;
    // Every label is evaluated first: all are compared at the widest width.
    std::vector<V2K_ConstValue *> labels;
    // Runs parallel to labels: owners[k] is the index of the item that label k belongs to, so
    // several labels of one item lead to the same body.
    std::vector<size_t> owners;
    V2K_Object *defaultBody = nullptr;
    auto *items = V2K_AsNode(inCase->childOrNull(2));
    int valueSigned = 0;
    char *selectorBits = selector->bits(&valueSigned);
    int32_t width = evaluation_Length(selectorBits);
    bool allSigned = valueSigned != 0;
    V2K_Free(selectorBits);
    for (size_t i = 0; items != nullptr && i < items->childCount() && !ioCall.failed; i++) {
        auto *item = V2K_AsNode(items->child(i));
        auto *list = item != nullptr ? V2K_AsNode(item->childOrNull(0)) : nullptr;
        // An item without a list of labels is the default. Its body is only remembered here, so
        // the default may stand anywhere among the items without hiding the labels after it.
        if (item != nullptr && list == nullptr)
            defaultBody = item->childOrNull(1);
        for (size_t j = 0; list != nullptr && j < list->childCount() && !ioCall.failed; j++) {
            V2K_ConstValue *label = functions_Evaluate(ioCall, list->child(j), list->child(j));
            if (label == nullptr)
                break;
            char *bits = label->bits(&valueSigned);
            // Grows to the widest operand seen: a selector of 4 bits with labels of 2 and 8 bits
            // is compared at 8.
            width = evaluation_Length(bits) > width ? evaluation_Length(bits) : width;
            allSigned = allSigned && valueSigned != 0;
            V2K_Free(bits);
            labels.push_back(label);
            owners.push_back(i);
        }
    }
    V2K_Object *body = nullptr;
    bool matched = false;
    // A label that could not be evaluated rules out any choice, even if an earlier label would
    // have matched. There is no return at this point because the selector and the labels gathered
    // so far must still be deleted.
    if (!ioCall.failed) {
        std::string wanted = functions_CaseBits(selector, width, allSigned);
        // Labels are tried in source order and the first match wins, which matters when wildcards
        // let several of them match.
        for (size_t k = 0; k < labels.size() && !matched; k++)
            if (functions_CaseMatches(wanted, functions_CaseBits(labels[k], width, allSigned),
                                      inCase->kind())) {
                matched = true;
                body = static_cast<V2K_Node *>(items->child(owners[k]))->childOrNull(1);
            }
    }
    for (V2K_ConstValue *label : labels)
        delete label;
    delete selector;
    if (ioCall.failed)
        return nullptr;
    return functions_Execute(ioCall, matched ? body : defaultBody);
}

// for (init; condition; step) body, while and repeat.
V2K_Object *functions_Loop(functions_Call &ioCall, V2K_Node *inLoop) {
    int kind = inLoop->kind();
    // A for loop holds its start, condition, step and body as children 0 to 3; while and repeat
    // hold the condition or count as child 0 and the body as child 1.
    V2K_Object *body = kind == V2K_FOR ? inLoop->childOrNull(3) : inLoop->childOrNull(1);
    int64_t count = -1;
    if (kind == V2K_FOR) {
        functions_Execute(ioCall, inLoop->childOrNull(0));
    } else if (kind == V2K_REPEAT) {
        // The count is evaluated once, before the first iteration, so assignments in the body do
        // not change how often it runs.
        V2K_ConstValue *times = functions_Evaluate(ioCall, inLoop->childOrNull(0), inLoop);
        if (times == nullptr)
            return nullptr;
        char *bits = times->bits(nullptr);
        // A count holding x or z runs no iteration.
        count = bits == nullptr || V2K_BitsHasUnknown(bits) ? 0 : times->intValue();
        V2K_Free(bits);
        delete times;
    }
    while (!ioCall.failed) {
        if (kind == V2K_REPEAT) {
            // A count of 2 passes at 2 and at 1 and stops at 0. A zero or negative count stops at
            // the first test.
            if (count-- <= 0)
                break;
        } else {
            V2K_Object *condition =
                kind == V2K_FOR ? inLoop->childOrNull(1) : inLoop->childOrNull(0);
            V2K_ConstValue *value = functions_Evaluate(ioCall, condition, inLoop);
            if (value == nullptr)
                break;
            bool holds = functions_Holds(value);
            delete value;
            if (!holds)
                break;
        }
        // Charged only after the condition has held, so a loop that finishes exactly at the limit
        // is not reported.
        if (!functions_Iterate(ioCall, inLoop))
            break;
        // A disable of something outside the body leaves the loop at once, without the step, and
        // is handed to the enclosing statement. A disable of a block within the body has already
        // been absorbed by that block, so the loop goes on with its step.
        if (V2K_Object *disabled = functions_Execute(ioCall, body))
            return disabled;
        if (kind == V2K_FOR)
            functions_Execute(ioCall, inLoop->childOrNull(2));
    }
    return nullptr;
}

// Runs the statement; the block a disable addresses, or null.
V2K_Object *functions_Execute(functions_Call &ioCall, V2K_Object *inStatement) {
    auto *node = V2K_AsNode(inStatement);
    // After a failure this test turns the statements still to come into no-ops, so the callers
    // need not check after each one.
    if (node == nullptr || ioCall.failed)
        return nullptr;
    switch (node->kind()) {
    case V2K_ASSIGN:
    // Both kinds of assignment store their value at once, so the next statement already sees it.
    case V2K_NBASSIGN: {
        auto *assignment = static_cast<V2K_AssignmentBase *>(node);
        V2K_ConstValue *value = functions_Evaluate(ioCall, assignment->getRight(), node);
        if (value != nullptr)
            functions_Assign(ioCall, assignment->getLeft(), value);
        delete value;
        return nullptr;
    }
    case V2K_IF: {
        V2K_ConstValue *condition = functions_Evaluate(ioCall, node->childOrNull(0), node);
        if (condition == nullptr)
            return nullptr;
        bool holds = functions_Holds(condition);
        delete condition;
        // Child 2 is the statement for a condition that holds, child 4 the one for else.
        return functions_Execute(ioCall, holds ? node->childOrNull(2) : node->childOrNull(4));
    }
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        return functions_Case(ioCall, node);
    case V2K_FOR:
    case V2K_WHILE:
    case V2K_REPEAT:
        return functions_Loop(ioCall, node);
    // A forever loop is not run at all; reaching one fails the call without a message.
    case V2K_FOREVER:
        ioCall.failed = true;
        return nullptr;
    case V2K_STMT_LIST:
        // A disable coming out of one statement skips the rest of the list and travels on to the
        // enclosing block.
        for (size_t i = 0; i < node->childCount() && !ioCall.failed; i++)
            if (V2K_Object *disabled = functions_Execute(ioCall, node->child(i)))
                return disabled;
        return nullptr;
    case V2K_SEQ_BLOCK: {
        V2K_Object *disabled =
            functions_Execute(ioCall, static_cast<V2K_BlockBase *>(node)->getStatements());
        // The disabled block ends here and execution resumes after it; a disable of any other
        // block is passed outward. With inner inside outer, a disable of outer goes through inner
        // and stops at outer.
        return disabled == node ? nullptr : disabled;
    }
    case V2K_DISABLE: {
        V2K_Binding *target = V2K_BindingOf(node->childOrNull(0));
        V2K_Object *block = target != nullptr ? target->getDeclaration() : nullptr;
        // A disable of the function returns from it.
        return block != nullptr ? block : ioCall.function;
    }
    // Other kinds of node are passed over without effect and without failing the call.
    default:
        return nullptr;
    }
}

// The inputs of the function in order.
void functions_Inputs(V2K_FunctionDecl *inFunction, std::vector<V2K_Binding *> &ioInputs) {
    std::vector<V2K_SubprogramPort> ports;
    V2K_SubprogramPorts(inFunction, ports);
    // The position in this list is the position of the argument in the call; ports of other
    // directions and ports without a binding take no place in it.
    for (const V2K_SubprogramPort &port : ports)
        if (port.declarationKind == V2K_INPUT_DECL && port.binding != nullptr)
            ioInputs.push_back(port.binding);
}

// The variables of the body take x or their initial values; an array is not supported.
bool functions_Declare(functions_Call &ioCall) {
    auto *declarations = V2K_AsNode(ioCall.function->getDeclarations());
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *declaration = declarations->child(i);
        int kind = declaration != nullptr ? declaration->kind() : -1;
        // Inputs were given their arguments before this runs, and parameters are not variables of
        // the call.
        if (kind == V2K_INPUT_DECL || kind == V2K_PARAM_DECL || kind == V2K_LOCALPARAM_DECL)
            continue;
        if (kind != V2K_DECL) {
            V2K_ReportInternal(declaration);
            return false;
        }
        auto *items = V2K_AsNode(static_cast<V2K_Declaration *>(declaration)->getItems());
        for (size_t j = 0; items != nullptr && j < items->childCount(); j++) {
            V2K_Object *item = items->child(j);
            if (item != nullptr && item->kind() == V2K_ARRAY_ID) {
                functions_Report(ioCall, V2K_MSG_ARRAY_IN_FUNCTION, item,
                                 V2K_NameOf(static_cast<V2K_ArrayId *>(item)->child(0)));
                return false;
            }
            V2K_Object *name = item;
            V2K_ConstValue *initial = nullptr;
            if (item != nullptr && item->kind() == V2K_ASSIGN) {
                name = static_cast<V2K_Assign *>(item)->getLeft();
                // Evaluated in the call's own context and in order of declaration, so an initial
                // value may use the inputs and the variables declared before it.
                initial =
                    functions_Evaluate(ioCall, static_cast<V2K_Assign *>(item)->getRight(), item);
                if (initial == nullptr)
                    return false;
            }
            if (V2K_Binding *binding = V2K_BindingOf(name))
                if (ioCall.context.lookup(binding) == nullptr || initial != nullptr)
                    functions_Store(ioCall.context, binding, initial);
            delete initial;
        }
    }
    return true;
}

} // namespace

// The limit is shared by all calls, those already running included. The old limit is returned so
// that the caller can put it back.
int64_t V2K_SetConstantLoopLimit(int64_t inLimit) {
    int64_t old = sIterationLimit;
    sIterationLimit = inLimit;
    return old;
}

// The checks come first, then the result name, the inputs, the variables and last the body. A
// result is a new value that the caller owns; null means that the call has no constant value.
V2K_ConstValue *V2K_EvaluateFunctionCall(V2K_FunctionCall *inCall, V2K_EvalContext &ioCaller,
                                         int inReport) {
    V2K_Object *declaration = inCall->getCalledDeclaration();
    V2K_Binding *name = inCall->getNameBinding();
    if (declaration == nullptr || declaration->kind() != V2K_FUNCTION_DECL || name == nullptr)
        return nullptr;
    functions_DepthGuard depth;
    // The guard above has already counted this call, so the 150th nested call still runs and the
    // 151st is refused.
    if (sDepth > kRecursionLimit) {
        if (inReport)
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_MSG_RECURSION_LIMIT, inCall);
        return nullptr;
    }
    functions_Call call;
    call.function = static_cast<V2K_FunctionDecl *>(declaration);
    call.report = inReport;
    // The call is made to have the function sized before its first use; the signedness it also
    // returns is not needed here.
    if (!call.function->hasSize()) {
        int isSigned = 0;
        computeExprWidth(call.function, &isSigned, V2K_SIZE_FULL);
    }
    if (!functions_ReadsOnlyItself(call, call.function->getBody()))
        return nullptr;
    // An automatic function skips this search, and its recursion is bounded only by the depth test
    // above.
    if (!call.function->isAutomatic() && functions_IsRecursive(call.function)) {
        functions_Report(call, V2K_MSG_RECURSION_NOT_AUTOMATIC, inCall, name->name());
        return nullptr;
    }
    // The function's name is its result variable, entered before the body runs so that statements
    // can read and assign it.
    call.context.setValue(name, nullptr);

    std::vector<V2K_Binding *> inputs;
    functions_Inputs(call.function, inputs);
    auto *arguments = V2K_AsNode(inCall->getArguments());
    // Driven by the inputs, not by the arguments: an input without an argument fails the call and
    // is reported at the call itself.
    for (size_t i = 0; i < inputs.size(); i++) {
        V2K_Object *argument =
            arguments != nullptr && i < arguments->childCount() ? arguments->child(i) : nullptr;
        // Arguments are evaluated in the caller's context and stored in the new one. In a
        // recursive f(n - 1), n is therefore still the caller's n.
        V2K_ConstValue *value =
            argument != nullptr ? V2K_EvaluateNode(argument, ioCaller, inReport) : nullptr;
        if (value == nullptr) {
            functions_Report(call, V2K_MSG_CONSTANT_REQUIRED,
                             argument != nullptr ? argument : inCall);
            return nullptr;
        }
        if (call.context.lookup(inputs[i]) == nullptr)
            functions_Store(call.context, inputs[i], value);
        delete value;
    }
    // Must follow the inputs, because functions_Declare leaves alone the names that already have a
    // value.
    if (!functions_Declare(call))
        return nullptr;
    functions_Execute(call, call.function->getBody());
    if (call.failed)
        return nullptr;
    // The result still belongs to the context, which ends with this call, so each way out below
    // returns a new value or a clone.
    const V2K_ConstValue *result = call.context.lookup(name);
    if (result == nullptr)
        return nullptr;
    switch (call.function->declaredTypeCode()) {
    case V2K_TYPE_INTEGER: {
        char *bits = result->bits(nullptr);
        // Bits holding x or z have no integer value, so such a result is returned as its bit
        // string instead.
        bool known = bits != nullptr && !V2K_BitsHasUnknown(bits);
        V2K_Free(bits);
        return known ? evaluation_Integer(result->intValue()) : result->clone();
    }
    case V2K_TYPE_REAL:
    case V2K_TYPE_REALTIME:
        return evaluation_Real(evaluation_RealOf(result));
    default:
        return result->clone();
    }
}
