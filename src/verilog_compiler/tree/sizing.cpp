// Expression sizing: widths and signedness computed bottom-up and stored in every node, then
// context widths pushed down into the context-determined operands. Parameters take the width
// of their declared type or range, else of their value.
#include "verilog_compiler/tree/sizing.h"

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/bits.h"
#include "verilog_compiler/tree/declarations.h"
#include "verilog_compiler/tree/expressions.h"
#include "verilog_compiler/tree/factory.h"
#include "verilog_compiler/tree/modules.h"
#include "verilog_compiler/tree/statements.h"
#include "verilog_compiler/tree/values.h"

namespace {

enum { V2K_MSG_CANNOT_EVALUATE = 109, V2K_MSG_CANNOT_SIZE = 110 };

// The widths of the parameters of the module being sized, or null outside a module.
V2K_HashMap *sParameterWidths = nullptr;
// The parameters whose widths are being computed.
V2K_ParameterTrail sSizing;

// The one place where most sizing steps finish: width and signedness go into the node, and the
// same pair goes back to the caller. Widths are stored unsigned, so a negative marker such as the
// -1 of sizing_Element must be caught before it gets here.
int32_t sizing_Store(V2K_Object *inNode, int32_t inWidth, int inSigned, int *outSigned) {
    inNode->setSize(static_cast<uint32_t>(inWidth));
    inNode->setSigned(inSigned);
    *outSigned = inSigned;
    return inWidth;
}

// A missing child has width 0 and is unsigned, so callers can take the maximum or the sum of
// widths without testing for null.
int32_t sizing_Child(V2K_Object *inChild, int *outSigned, int inMode) {
    *outSigned = 0;
    return inChild != nullptr ? computeExprWidth(inChild, outSigned, inMode) : 0;
}

// Sizes the child and pushes its own width down into it.
int32_t sizing_SelfDetermined(V2K_Object *inChild, int *outSigned, int inMode) {
    // For operands whose width does not depend on what surrounds them. Pushing down the width just
    // computed makes the operands inside meet at it: in {a + b} with 4 and 8 bits, the sum is 8
    // bits wide whatever the concatenation is assigned to.
    int32_t width = sizing_Child(inChild, outSigned, inMode);
    if (inChild != nullptr)
        V2K_PropagateWidth(inChild, width, inMode);
    return width;
}

void sizing_SetSigned(V2K_Object *inNode, int inSigned) {
    if (inNode != nullptr)
        inNode->setSigned(inSigned);
}

const V2K_Declaration *sizing_Declaration(const V2K_Binding *inBinding) {
    V2K_Object *declaration = inBinding->getDeclaration();
    return declaration != nullptr && declaration->isDeclaration()
               ? static_cast<const V2K_Declaration *>(declaration)
               : nullptr;
}

// Either source is enough: the flag on the binding or the signed declaration. The binding's flag
// may have been set by an earlier sizing, for example of an integer.
bool sizing_IsSigned(const V2K_Binding *inBinding) {
    const V2K_Declaration *declaration = sizing_Declaration(inBinding);
    return inBinding->isSigned() || (declaration != nullptr && declaration->isSignedDeclaration());
}

bool sizing_IsParameter(int inClass) {
    return inClass == BC_PARAMETER || inClass == BC_LOCALPARAM || inClass == BC_SPECPARAM;
}

// The width of a range node, 0 when its bounds are not constant.
int32_t sizing_Range(V2K_Object *inRange, int *outSigned, int inMode) {
    V2K_Node *range = V2K_AsNode(inRange);
    *outSigned = 0;
    if (range == nullptr)
        return 0;
    int ignored = 0;
    // Both bounds are sized before they are evaluated, and only the signedness of the second one
    // is kept for the range node.
    sizing_SelfDetermined(range->childOrNull(0), &ignored, inMode);
    sizing_SelfDetermined(range->childOrNull(1), outSigned, inMode);
    int32_t msb = 0;
    int32_t lsb = 0;
    if (!V2K_RangeBounds(inRange, &msb, &lsb))
        return 0;
    // For [7:0] this stores 8 in the range node. On the failing paths above nothing is stored and
    // 0 is returned, which callers take as a range without a width.
    return sizing_Store(inRange, V2K_RangeWidth(msb, lsb), *outSigned, outSigned);
}

// The integer of a constant expression, sized first; false when it is not constant.
bool sizing_Constant(V2K_Object *inExpression, int32_t *outValue) {
    if (inExpression == nullptr)
        return false;
    // Evaluation needs a sized tree. An expression that has a size already is not sized again,
    // which keeps widths pushed into it from outside.
    if (!inExpression->hasSize()) {
        int isSigned = 0;
        sizing_SelfDetermined(inExpression, &isSigned, V2K_SIZE_FULL);
    }
    V2K_ConstValue *value = inExpression->evaluateConstant(1);
    if (value == nullptr)
        return false;
    char *bits = value->bits(nullptr);
    // A value with x or z bits has no usable integer, so it counts as not constant here although
    // the evaluation succeeded. A value that gives no bit text is taken as known. The output is
    // written in both cases, so callers must test the result before using it.
    bool known = bits == nullptr || !V2K_BitsHasUnknown(bits);
    *outValue = value->intValue();
    // The bit text and the value are both owned here and are released on their own; the integer
    // was copied out before.
    V2K_Free(bits);
    delete value;
    return known;
}

// The width of an indexed part select [base+:w] or [base-:w]: w when it is constant, positive
// and within kMaxConstantWidth, else 0.
int32_t sizing_IndexedWidth(V2K_Node *inRange) {
    int32_t width = 0;
    if (!sizing_Constant(inRange->childOrNull(1), &width) || width <= 0 ||
        width > kMaxConstantWidth)
        return 0;
    return width;
}

void sizing_ReportSize(const V2K_Object *inAt, const V2K_Binding *inBinding) {
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    if (messages == nullptr)
        return;
    messages->report(V2K_SEVERITY_INFO, V2K_MSG_CANNOT_EVALUATE, inAt->fileName(), inAt->line());
    messages->report(V2K_SEVERITY_INFO, V2K_MSG_CANNOT_SIZE, inAt->fileName(), inAt->line(),
                     inBinding->name());
}

// The width of a parameter: its declared type's or range's, else its value's. With inRecord
// the width is remembered for the module and the declaration gets the implied range [w-1:0].
int32_t sizing_Parameter(V2K_Binding *inBinding, int inMode, bool inRecord, int *outSigned) {
    // The table is used only for references that record. A select neither reads nor fills it and
    // computes the width anew.
    if (inRecord && sParameterWidths != nullptr) {
        if (V2K_HashEntry *entry = sParameterWidths->find(inBinding)) {
            *outSigned = inBinding->isSigned() ? 1 : 0;
            return static_cast<int32_t>(reinterpret_cast<intptr_t>(entry->mValue));
        }
    }
    auto *declaration = const_cast<V2K_Declaration *>(sizing_Declaration(inBinding));
    int type = V2K_BindingTypeCode(inBinding);
    int32_t width = 0;
    int isSigned = declaration != nullptr && declaration->isSignedDeclaration() ? 1 : 0;
    V2K_Object *range = declaration != nullptr ? declaration->getRange() : nullptr;
    if (type == V2K_TYPE_INTEGER || type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME) {
        width = 32;
        isSigned = 1;
    } else if (type == V2K_TYPE_TIME) {
        // For this type the signedness stays what the declaration says, unlike the branch above,
        // which makes the number types signed.
        width = 64;
    } else if (range != nullptr && !declaration->hasImpliedRange()) {
        // An implied range is one that this function attached earlier. It must not be taken for a
        // declared one, or a width derived from the value would then be treated as fixed by the
        // declaration.
        int ignored = 0;
        width = sizing_Range(range, &ignored, V2K_SIZE_FULL);
    } else {
        auto *item = static_cast<V2K_Node *>(V2K_FindDeclarationItem(inBinding));
        // The guard covers the sizing of the value, which may lead back here. With parameter A =
        // B, B = A the second visit of A finds itself on the trail and gives 0. The signedness
        // output is not written then, so callers set it to 0 beforehand.
        V2K_ParameterGuard guard(sSizing, inBinding);
        if (item == nullptr || guard.isRecursive())
            return 0;
        // A value sized before keeps its width: sizing it again for every reference would cost
        // as much as the references to references.
        V2K_Object *value = item->childOrNull(1);
        int valueSigned = value != nullptr && value->isSigned() ? 1 : 0;
        width = value != nullptr && value->hasSize() ? static_cast<int32_t>(value->getSize())
                                                     : sizing_Child(value, &valueSigned, inMode);
        isSigned = isSigned != 0 || valueSigned != 0 ? 1 : 0;
        int32_t msb = 0;
        int32_t lsb = 0;
        // An implied range that already has the right width is kept, so repeated sizing does not
        // build a new node each time. If the value is now 8 bits wide and the range is [7:0],
        // nothing changes.
        bool keep = range != nullptr && V2K_RangeBounds(range, &msb, &lsb) &&
                    V2K_RangeWidth(msb, lsb) == width;
        if (inRecord && width > 0 && declaration != nullptr && !keep) {
            // For a width of 8 this builds [7:0]. It is sized at once, because its bounds are new
            // nodes that the walk over the tree may already have passed.
            V2K_Range *implied = V2K_Factory().createRange(width - 1, 0);
            implied->copyLocation(declaration);
            int ignored = 0;
            computeExprWidth(implied, &ignored, V2K_SIZE_FULL);
            declaration->setImpliedRange(implied);
        }
    }
    // The signedness is written back to the binding because a later hit in the table reads it from
    // there; the table holds only the width.
    inBinding->setSigned(isSigned != 0);
    if (inRecord && sParameterWidths != nullptr)
        sParameterWidths->replace(inBinding, reinterpret_cast<void *>(intptr_t{width}), nullptr);
    *outSigned = isSigned;
    return width;
}

// The width of one element of the named object; -1 after messages 109 and 110 when its range
// has no width (reported only for identifiers, not selects).
int32_t sizing_Element(V2K_Binding *inBinding, int inMode, bool inIdentifier, int *outSigned) {
    // A genvar is treated as a signed 32-bit integer and has no declaration to consult.
    if (inBinding->bindingClass() == BC_GENVAR) {
        *outSigned = 1;
        return 32;
    }
    // inIdentifier also decides whether the parameter's width is recorded. A select of a parameter
    // therefore leaves no trace in the table or the declaration.
    if (sizing_IsParameter(inBinding->bindingClass()))
        return sizing_Parameter(inBinding, inMode, inIdentifier, outSigned);
    *outSigned = sizing_IsSigned(inBinding) ? 1 : 0;
    if (V2K_Object *range = inBinding->getRange()) {
        int ignored = 0;
        int32_t width = sizing_Range(range, &ignored, inMode);
        // The -1 tells the caller that messages were already given. A select gets a plain 0
        // instead, since its own bounds may still give it a width.
        if (width == 0 && inIdentifier) {
            sizing_ReportSize(range, inBinding);
            return -1;
        }
        return width;
    }
    int type = V2K_BindingTypeCode(inBinding);
    if (type == V2K_TYPE_INTEGER || type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME) {
        inBinding->setSigned(true);
        *outSigned = 1;
        return 32;
    }
    // What has neither a range nor a number type is a single bit, apart from the 64 bits of a
    // time.
    return type == V2K_TYPE_TIME ? 64 : 1;
}

int32_t sizing_Identifier(V2K_Object *inId, int *outSigned, int inMode) {
    V2K_Binding *binding = V2K_TargetBinding(inId);
    if (binding == nullptr)
        return sizing_Store(inId, 0, 0, outSigned);
    int isSigned = 0;
    int32_t width = sizing_Element(binding, inMode, true, &isSigned);
    // After the messages the identifier counts as one bit wide, so the expression around it can
    // still be sized. Nothing is stored in the node, so it gains no size from this visit.
    if (width < 0) {
        *outSigned = 0;
        return 1;
    }
    if (auto *dimensions = V2K_AsNode(V2K_ArrayDimensionsOf(binding))) {
        // A memory named as a whole has the width of all its elements: 8 bits with dimensions
        // [0:3] and [0:1] give 8 * 4 * 2 = 64. The product is kept in 64 bits because the limit is
        // tested only after each multiplication.
        int64_t total = width;
        for (size_t i = 0; i < dimensions->childCount(); i++) {
            int ignored = 0;
            int32_t count = sizing_Child(dimensions->child(i), &ignored, inMode);
            if (count == 0) {
                sizing_ReportSize(
                    dimensions->child(i) != nullptr ? dimensions->child(i) : dimensions, binding);
                *outSigned = 0;
                return 1;
            }
            total *= count;
            // Once the limit is passed the total stays 0 through the remaining dimensions, so an
            // oversized memory ends with width 0 and no message.
            if (total > kMaxConstantWidth)
                total = 0;
        }
        width = static_cast<int32_t>(total);
    }
    return sizing_Store(inId, width, isSigned, outSigned);
}

int32_t sizing_Select(V2K_Select *inSelect, int *outSigned, int inMode) {
    size_t count = inSelect->getSelectCount();
    // The selects are sized even though their widths are not used here: the nodes need a size
    // before they are evaluated or processed further.
    for (size_t i = 0; i < count; i++) {
        int ignored = 0;
        sizing_Child(inSelect->getSelect(i), &ignored, inMode);
    }
    V2K_Binding *binding = V2K_TargetBinding(inSelect);
    if (binding == nullptr)
        return sizing_Store(inSelect, 0, 0, outSigned);
    int ignored = 0;
    int32_t width = sizing_Element(binding, inMode, false, &ignored);
    auto *dimensions = V2K_AsNode(V2K_ArrayDimensionsOf(binding));
    size_t dimensionCount = dimensions != nullptr ? dimensions->childCount() : 0;
    for (size_t i = 0; i < dimensionCount; i++)
        sizing_Child(dimensions->child(i), &ignored, inMode);
    // With as many selects as dimensions the select names a whole element and keeps its width.
    // Otherwise the last select decides. For an 8-bit memory with one dimension m[2] is 8 bits,
    // m[2][3:0] is 4 and m[2][5] is 1. A vector has no dimensions, so v[3] is 1 bit.
    if (count > 0 && count != dimensionCount) {
        V2K_Object *last = inSelect->getSelect(count - 1);
        switch (last != nullptr ? last->kind() : -1) {
        case V2K_RANGE:
            width = sizing_Range(last, &ignored, inMode);
            break;
        case V2K_ADDCOLON_RANGE:
        case V2K_SUBCOLON_RANGE:
            width = sizing_IndexedWidth(static_cast<V2K_Node *>(last));
            break;
        default:
            width = 1;
            break;
        }
    }
    // A select is stored as unsigned even when the object it selects from is signed, so one select
    // among the operands makes the arithmetic around it unsigned.
    return sizing_Store(inSelect, width, 0, outSigned);
}

// The width of a system function's result, from the session's table.
int32_t sizing_SystemCall(V2K_SysFunctionCall *inCall, int *outSigned, int inMode) {
    V2K_Object *arguments = inCall->getArguments();
    int32_t lastWidth = 0;
    if (arguments != nullptr && arguments->kind() == V2K_EXPR_LIST) {
        auto *list = static_cast<V2K_Node *>(arguments);
        for (size_t i = 0; i < list->childCount(); i++) {
            int ignored = 0;
            // Each argument is sized on its own. The width of the last one is remembered because
            // the two conversions below have no fixed width of their own.
            lastWidth = sizing_SelfDetermined(list->child(i), &ignored, inMode);
        }
    } else if (arguments != nullptr) {
        int ignored = 0;
        lastWidth = sizing_SelfDetermined(arguments, &ignored, inMode);
    }
    const char *name = inCall->getCalledName();
    V2K_Session *session = V2K_GetSession();
    const V2K_SystemTaskInfo *info =
        session != nullptr && name != nullptr ? session->findSystemTask(name) : nullptr;
    if (info == nullptr)
        return sizing_Store(inCall, 0, 0, outSigned);
    int isSigned = (info->mFlags & V2K_SystemTaskInfo::kSigned) != 0 ? 1 : 0;
    // $signed and $unsigned change only how the bits are read, so their result is as wide as their
    // argument. Their signedness comes from the flag in the table, as for any other system
    // function. Elsewhere a width in the table that is not positive becomes 0.
    bool conversion = V2K_StrCmp(name, "$signed") == 0 || V2K_StrCmp(name, "$unsigned") == 0;
    int32_t width = conversion ? lastWidth : info->mWidth > 0 ? info->mWidth : 0;
    return sizing_Store(inCall, width, isSigned, outSigned);
}

// The width and signedness of a function's result.
int32_t sizing_FunctionWidth(const V2K_Object *inDeclaration, int *outSigned, int inMode) {
    *outSigned = 0;
    if (inDeclaration == nullptr || inDeclaration->kind() != V2K_FUNCTION_DECL)
        return 1;
    auto *function = static_cast<const V2K_FunctionDecl *>(inDeclaration);
    int type = function->declaredTypeCode();
    bool numeric = type == V2K_TYPE_INTEGER || type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME;
    // A declared range comes before the type, and then only the signed keyword makes the result
    // signed. Without a range a number type gives 32 signed bits, and anything else one bit.
    if (V2K_Object *range = function->getRange()) {
        int ignored = 0;
        *outSigned = function->hasSignedKeyword() ? 1 : 0;
        return sizing_Range(range, &ignored, inMode);
    }
    *outSigned = function->hasSignedKeyword() || numeric ? 1 : 0;
    return numeric ? 32 : 1;
}

int32_t sizing_FunctionCall(V2K_FunctionCall *inCall, int *outSigned, int inMode) {
    V2K_SizeCallArguments(inCall, inMode);
    V2K_Object *name = inCall->getNameId();
    if (name == nullptr) {
        V2K_ReportInternal(inCall);
        return sizing_Store(inCall, 1, 0, outSigned);
    }
    int isSigned = 0;
    int32_t width = sizing_FunctionWidth(inCall->getCalledDeclaration(), &isSigned, inMode);
    int ignored = 0;
    // The name node gets the same width and signedness as the call, so code that looks at either
    // of them sees the function's result.
    sizing_Store(name, width, isSigned, &ignored);
    return sizing_Store(inCall, width, isSigned, outSigned);
}

int32_t sizing_Assignment(V2K_Node *inNode, int *outSigned, int inMode) {
    if (inNode->kind() == V2K_PARAM_DECL_INIT) {
        int ignored = 0;
        sizing_Child(static_cast<V2K_ParamDeclInit *>(inNode)->getConstraints(), &ignored, inMode);
    }
    int ignored = 0;
    int isSigned = 0;
    int32_t left = sizing_Child(inNode->childOrNull(0), &ignored, inMode);
    int32_t right = sizing_Child(inNode->childOrNull(1), &isSigned, inMode);
    // The right side is evaluated at the target's width when that is wider.
    if (right < left && inNode->childOrNull(1) != nullptr)
        V2K_PropagateWidth(inNode->childOrNull(1), left, inMode);
    return sizing_Store(inNode, left, isSigned, outSigned);
}

int32_t sizing_Case(V2K_Node *inCase, int *outSigned, int inMode) {
    int ignored = 0;
    // The widest of the selector and all labels is needed before any width can be pushed down, so
    // the labels are visited twice. A 4-bit selector with labels of 2 and 8 bits ends with all of
    // them at 8 bits.
    int32_t widest = sizing_Child(inCase->childOrNull(0), &ignored, inMode);
    auto *items = V2K_AsNode(inCase->childOrNull(2));
    // The labels of every item: a list of expressions, or one expression.
    auto visitLabels = [&](auto inVisit) {
        for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
            auto *item = V2K_AsNode(items->child(i));
            V2K_Object *labels = item != nullptr ? item->childOrNull(0) : nullptr;
            if (labels != nullptr && labels->kind() == V2K_EXPR_LIST) {
                auto *list = static_cast<V2K_Node *>(labels);
                for (size_t j = 0; j < list->childCount(); j++)
                    inVisit(list->child(j));
            } else if (labels != nullptr) {
                inVisit(labels);
            }
        }
    };
    visitLabels([&](V2K_Object *inLabel) {
        int32_t width = sizing_Child(inLabel, &ignored, inMode);
        widest = width > widest ? width : widest;
    });
    if (inCase->childOrNull(0) != nullptr)
        V2K_PropagateWidth(inCase->childOrNull(0), widest, inMode);
    visitLabels([&](V2K_Object *inLabel) {
        if (inLabel != nullptr)
            V2K_PropagateWidth(inLabel, widest, inMode);
    });
    // The statements are sized last and on their own; they have no part in the common width of the
    // selector and the labels.
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        auto *item = V2K_AsNode(items->child(i));
        if (item != nullptr)
            sizing_Child(item->childOrNull(1), &ignored, inMode);
    }
    return sizing_Store(inCase, 0, 0, outSigned);
}

// Port connections and parameter value assignments: an actual is evaluated at the width of
// the formal it is passed to when that is wider.
int32_t sizing_Connections(V2K_ConnectionList *inList, int *outSigned, int inMode) {
    int32_t formalWidth = 0;
    for (size_t i = 0; i < inList->childCount(); i++) {
        int ignored = 0;
        V2K_Object *actual = inList->getActual(i);
        V2K_Object *formal = inList->getFormalPort(i);
        int32_t actualWidth = sizing_Child(actual, &ignored, inMode);
        // The formal is sized in V2K_SIZE_OWN whatever mode the caller uses. An 8-bit actual for a
        // 16-bit formal is evaluated at 16 bits, while a 16-bit actual for an 8-bit formal keeps
        // its 16.
        formalWidth = sizing_Child(formal, &ignored, V2K_SIZE_OWN);
        if (actual != nullptr)
            V2K_PropagateWidth(actual, formalWidth > actualWidth ? formalWidth : actualWidth,
                               inMode);
    }
    // The list keeps the width of its last formal only, or 0 when it is empty.
    return sizing_Store(inList, formalWidth, 0, outSigned);
}

// Every child sized; the node has no width of its own.
int32_t sizing_Children(V2K_Node *inNode, int *outSigned, int inMode) {
    for (size_t i = 0; i < inNode->childCount(); i++) {
        int ignored = 0;
        sizing_Child(inNode->child(i), &ignored, inMode);
    }
    return sizing_Store(inNode, 0, 0, outSigned);
}

int32_t sizing_Module(V2K_Node *inModule, int *outSigned, int inMode) {
    // The table lives on the stack for the length of this call. The pointer to the outer one is
    // put back afterwards, so a module sized within another does not lose it and no pointer to a
    // dead table remains.
    V2K_HashMap *outer = sParameterWidths;
    V2K_HashMap widths(V2K_IdentityEqual, V2K_IdentityHash, 1);
    sParameterWidths = &widths;
    sizing_Children(inModule, outSigned, inMode);
    sParameterWidths = outer;
    return 0;
}

int32_t sizing_Operator(V2K_Node *inNode, int *outSigned, int inMode) {
    int kind = inNode->kind();
    if (inNode->isUnaryOperator()) {
        V2K_Object *operand = static_cast<V2K_UnaryOp *>(inNode)->getOperand();
        int isSigned = 0;
        int32_t width = sizing_SelfDetermined(operand, &isSigned, inMode);
        // These operators give a result as wide and as signed as the operand. The other unary
        // operators give one unsigned bit, and their operand is made unsigned too.
        if (kind == V2K_UNARY_ADD || kind == V2K_UNARY_SUB || kind == V2K_UNARY_BITNOT ||
            kind == V2K_PORT_ACCESS_OP)
            return sizing_Store(inNode, width, isSigned, outSigned);
        sizing_SetSigned(operand, 0);
        return sizing_Store(inNode, 1, 0, outSigned);
    }
    auto *binary = static_cast<V2K_BinaryOp *>(inNode);
    V2K_Object *left = binary->getLeft();
    V2K_Object *right = binary->getRight();
    int signedLeft = 0;
    int signedRight = 0;
    int32_t widthLeft = sizing_Child(left, &signedLeft, inMode);
    int32_t widthRight = sizing_Child(right, &signedRight, inMode);
    int32_t widest = widthLeft > widthRight ? widthLeft : widthRight;
    int bothSigned = signedLeft != 0 && signedRight != 0 ? 1 : 0;
    // The amount and the exponent are self-determined: the left operand alone decides.
    bool ownRight = kind == V2K_EXP || V2K_IsShiftKind(kind);
    // One unsigned operand makes both unsigned. The flags are set before the widths are pushed
    // down, because V2K_PropagateWidth hands the flag of each node on to the operands below it.
    if (!ownRight) {
        sizing_SetSigned(left, bothSigned);
        sizing_SetSigned(right, bothSigned);
    }
    // Adding 4 and 8 bits makes both operands 8 bits wide. Shifting 8 bits by a 3-bit amount
    // leaves them at 8 and 3, since the amount must not widen the result.
    if (left != nullptr)
        V2K_PropagateWidth(left, ownRight ? widthLeft : widest, inMode);
    if (right != nullptr)
        V2K_PropagateWidth(right, ownRight ? widthRight : widest, inMode);
    if (ownRight)
        return sizing_Store(inNode, widthLeft, signedLeft, outSigned);
    // The operands of a comparison have met at the wider width by now, but the result is one
    // unsigned bit: 4 bits against 8 are compared in 8 bits and give 1.
    if (V2K_IsTruthKind(kind))
        return sizing_Store(inNode, 1, 0, outSigned);
    return sizing_Store(inNode, widest, bothSigned, outSigned);
}

int32_t sizing_Conditional(V2K_QuestionColon *inNode, int *outSigned, int inMode) {
    int ignored = 0;
    // The condition does not take part in the common width. Only the two branches meet: branches
    // of 4 and 8 bits both become 8, and the result is signed only if both are.
    sizing_SelfDetermined(inNode->child(0), &ignored, inMode);
    int signedTrue = 0;
    int signedFalse = 0;
    int32_t widthTrue = sizing_Child(inNode->child(1), &signedTrue, inMode);
    int32_t widthFalse = sizing_Child(inNode->child(2), &signedFalse, inMode);
    int32_t widest = widthTrue > widthFalse ? widthTrue : widthFalse;
    int isSigned = signedTrue != 0 && signedFalse != 0 ? 1 : 0;
    for (size_t i = 1; i <= 2; i++) {
        if (inNode->child(i) == nullptr)
            continue;
        inNode->child(i)->setSigned(isSigned);
        V2K_PropagateWidth(inNode->child(i), widest, inMode);
    }
    return sizing_Store(inNode, widest, isSigned, outSigned);
}

int32_t sizing_Replication(V2K_MultConcat *inNode, int *outSigned, int inMode) {
    int ignored = 0;
    sizing_SelfDetermined(inNode->child(0), &ignored, inMode);
    int32_t width = sizing_Child(inNode->child(1), &ignored, inMode);
    int32_t count = 0;
    // A count that is not constant leaves the replication without a width. A count of 0 is
    // taken as 1, as evaluation takes it.
    int64_t total = 0;
    // {3{a}} with an 8-bit a gives 3 * 8 = 24. The product is formed in 64 bits so that a large
    // count cannot overflow before it is compared with the limit; beyond the limit the width is 0.
    if (sizing_Constant(inNode->child(0), &count) && count >= 0)
        total = int64_t{count > 0 ? count : 1} * width;
    return sizing_Store(inNode, total > kMaxConstantWidth ? 0 : static_cast<int32_t>(total), 0,
                        outSigned);
}

int32_t sizing_IndexedRange(V2K_Node *inNode, int *outSigned, int inMode) {
    int ignored = 0;
    sizing_SelfDetermined(inNode->childOrNull(0), &ignored, inMode);
    int isSigned = 0;
    sizing_SelfDetermined(inNode->childOrNull(1), &isSigned, inMode);
    int32_t width = sizing_IndexedWidth(inNode);
    *outSigned = 0;
    // Without a constant positive width the node is left without a stored size, as sizing_Range
    // does for bounds that are not constant.
    if (width == 0)
        return 0;
    return sizing_Store(inNode, width, isSigned, outSigned);
}

// Children 0 and 1 of the control kinds: the control, then the expression it delays.
int32_t sizing_ControlExpression(V2K_Node *inNode, int *outSigned, int inMode) {
    int ignored = 0;
    sizing_Child(inNode->childOrNull(0), &ignored, inMode);
    int isSigned = 0;
    int32_t width = sizing_SelfDetermined(inNode->childOrNull(1), &isSigned, inMode);
    return sizing_Store(inNode, width, isSigned, outSigned);
}

int32_t sizing_Subprogram(V2K_SubprogramDecl *inDeclaration, int *outSigned, int inMode) {
    // The name is child 1 of a task and child 4 of a function. It gets the result width directly
    // and is left out of the loop below, which would size it like an ordinary identifier and
    // overwrite that width.
    V2K_Object *name = inDeclaration->child(inDeclaration->kind() == V2K_TASK_DECL ? 1 : 4);
    if (name != nullptr) {
        int isSigned = 0;
        int32_t width = inDeclaration->kind() == V2K_TASK_DECL
                            ? 0
                            : sizing_FunctionWidth(inDeclaration, &isSigned, inMode);
        int ignored = 0;
        sizing_Store(name, width, isSigned, &ignored);
    }
    for (size_t i = 0; i < inDeclaration->childCount(); i++) {
        V2K_Object *item = inDeclaration->child(i);
        if (item != nullptr && item != name) {
            int ignored = 0;
            sizing_Child(item, &ignored, inMode);
        }
    }
    return sizing_Store(inDeclaration, 0, 0, outSigned);
}

} // namespace

V2K_Object *V2K_ArrayDimensionsOf(const V2K_Binding *inBinding) {
    // The binding's own dimensions come first. Otherwise the declaration is searched for the array
    // item of this very binding, since one declaration may hold several names with different
    // dimensions.
    if (V2K_Object *dimensions = inBinding->getDimensions())
        return dimensions;
    const V2K_Declaration *declaration = sizing_Declaration(inBinding);
    auto *items = declaration != nullptr ? V2K_AsNode(declaration->getItems()) : nullptr;
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item != nullptr && item->kind() == V2K_ARRAY_ID &&
            static_cast<V2K_ArrayId *>(item)->getBinding() == inBinding)
            return static_cast<V2K_ArrayId *>(item)->child(1);
    }
    return nullptr;
}

V2K_ParameterGuard::V2K_ParameterGuard(V2K_ParameterTrail &ioTrail, const V2K_Binding *inBinding)
    : mTrail(ioTrail) {
    // A full trail counts as recursion too, so a chain of parameters deeper than kDepth is given
    // up like a cycle. Only a guard that is not recursive adds an entry.
    mRecursive = ioTrail.mCount >= V2K_ParameterTrail::kDepth;
    for (int i = 0; i < ioTrail.mCount && !mRecursive; i++)
        mRecursive = ioTrail.mEntries[i] == inBinding;
    if (!mRecursive)
        ioTrail.mEntries[ioTrail.mCount++] = inBinding;
}

V2K_ParameterGuard::~V2K_ParameterGuard() {
    // Entries leave in the reverse order of their arrival, so guards must be local objects that
    // end in nesting order. A recursive guard added nothing and must not remove the entry of an
    // outer one.
    if (!mRecursive)
        mTrail.mCount--;
}

int V2K_BindingTypeCode(const V2K_Binding *inBinding) {
    // Type code 0 stands for no type given, so the declaration is asked next. The number types of
    // a function come from its declaration in the same way.
    if (inBinding->typeCode() != 0)
        return inBinding->typeCode();
    V2K_Object *declaration = inBinding->getDeclaration();
    if (declaration == nullptr)
        return 0;
    if (declaration->isDeclaration())
        return static_cast<V2K_Declaration *>(declaration)->typeCode();
    return declaration->kind() == V2K_FUNCTION_DECL
               ? static_cast<V2K_Node *>(declaration)->declaredTypeCode()
               : 0;
}

int32_t V2K_RangeWidth(int32_t inMsb, int32_t inLsb) {
    // The direction of the range does not matter: [7:0] and [0:7] both give 8. The difference is
    // taken in 64 bits, since 2147483647 - (-1) does not fit in 32. Widths above the limit give 0.
    int64_t width = (inMsb > inLsb ? int64_t{inMsb} - inLsb : int64_t{inLsb} - inMsb) + 1;
    return width > kMaxConstantWidth ? 0 : static_cast<int32_t>(width);
}

bool V2K_RangeBounds(V2K_Object *inRange, int32_t *outMsb, int32_t *outLsb) {
    if (inRange == nullptr || !inRange->isNode())
        return false;
    auto *range = static_cast<V2K_Node *>(inRange);
    // The second bound is evaluated only when the first is constant, so after a false result the
    // outputs may be partly written and must not be used.
    return sizing_Constant(range->childOrNull(0), outMsb) &&
           sizing_Constant(range->childOrNull(1), outLsb);
}

V2K_Object *V2K_FindDeclarationItem(const V2K_Binding *inBinding) {
    const V2K_Declaration *declaration = sizing_Declaration(inBinding);
    auto *items = declaration != nullptr ? V2K_AsNode(declaration->getItems()) : nullptr;
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr || (item->kind() != V2K_ASSIGN && item->kind() != V2K_PARAM_DECL_INIT))
            continue;
        V2K_Object *left = static_cast<V2K_Node *>(item)->childOrNull(0);
        // The left side may be a plain identifier or an array name, and each keeps its binding in
        // a different way. The value of the item found is its child 1.
        V2K_Binding *binding = left != nullptr && left->kind() == V2K_ARRAY_ID
                                   ? static_cast<V2K_ArrayId *>(left)->getBinding()
                                   : V2K_BindingOf(left);
        if (binding == inBinding)
            return item;
    }
    return nullptr;
}

int32_t V2K_DeclaredWidth(V2K_Binding *inBinding, int *outSigned) {
    *outSigned = 0;
    if (inBinding == nullptr)
        return 0;
    // Asked as for a select, so that a range without a width gives no message and a parameter is
    // neither recorded nor given an implied range.
    int32_t width = sizing_Element(inBinding, V2K_SIZE_OWN, false, outSigned);
    return width > 0 ? width : 0;
}

int32_t V2K_ValueWidth(const V2K_ConstValue *inValue, int *outSigned) {
    *outSigned = 0;
    if (inValue == nullptr)
        return 1;
    switch (inValue->valueKind()) {
    case V2K_VALUE_STRING:
        // Each character of the text takes 8 bits, so three characters give 24.
        return static_cast<int32_t>(V2K_StrLen(inValue->text()) * 8);
    case V2K_VALUE_BASED: {
        // The bit text has one character for each bit, so its length is the width. The call fills
        // in the signedness as well, and the text must be released here.
        char *bits = inValue->bits(outSigned);
        auto width = static_cast<int32_t>(V2K_StrLen(bits));
        V2K_Free(bits);
        return width;
    }
    case V2K_VALUE_INTEGER:
    case V2K_VALUE_REAL:
        *outSigned = 1;
        return 32;
    case V2K_VALUE_MINTYPMAX:
        // Of the three values only the typical one decides the width and the signedness.
        return V2K_ValueWidth(&static_cast<const V2K_MinTypMaxValue *>(inValue)->typical(),
                              outSigned);
    default:
        return 1;
    }
}

// The result is a direction, not a binding class. A concatenation takes the direction of its first
// element that has one, and V2K_DIR_NONE means that none was found.
int V2K_GetBindingClass(V2K_Object *inExpression) {
    if (inExpression == nullptr)
        return V2K_DIR_NONE;
    switch (inExpression->kind()) {
    case V2K_ID:
    case V2K_SELECT: {
        V2K_Binding *binding = V2K_BindingOf(inExpression);
        return binding != nullptr ? binding->direction() : V2K_DIR_NONE;
    }
    case V2K_CONCAT: {
        auto *concat = static_cast<V2K_Node *>(inExpression);
        for (size_t i = 0; i < concat->childCount(); i++) {
            int direction = V2K_GetBindingClass(concat->child(i));
            if (direction != V2K_DIR_NONE)
                return direction;
        }
        return V2K_DIR_NONE;
    }
    default:
        return V2K_DIR_NONE;
    }
}

void V2K_SizeCallArguments(V2K_Object *inCall, int inMode) {
    auto *call = static_cast<V2K_CallBase *>(inCall);
    auto *arguments = V2K_AsNode(call->getArguments());
    if (arguments == nullptr)
        return;
    size_t next = 0;
    // Pairs the next argument with a formal of the width; an argument narrower than its formal
    // is evaluated at the formal's width.
    auto pass = [&](int32_t inFormalWidth) {
        // The counter moves on even when the slot is empty, so a skipped argument does not shift
        // the later ones onto the wrong formals. Formals beyond the last argument find null and do
        // nothing.
        V2K_Object *argument = arguments->childOrNull(next++);
        if (argument == nullptr)
            return;
        int ignored = 0;
        int32_t width = sizing_SelfDetermined(argument, &ignored, V2K_SIZE_OWN);
        if (width < inFormalWidth)
            V2K_PropagateWidth(argument, inFormalWidth, inMode);
    };
    V2K_Object *declaration = call->getCalledDeclaration();
    if (declaration == nullptr || !declaration->isSubprogram()) {
        // Without a known subprogram each argument is passed with formal width 0. No width is
        // below 0, so each one keeps the width it has by itself.
        while (next < arguments->childCount())
            pass(0);
        return;
    }
    auto *subprogram = static_cast<V2K_SubprogramDecl *>(declaration);
    // The formals: the port declarations of the header, else the input, output and inout
    // declarations of the body.
    auto *ports = V2K_AsNode(subprogram->getPorts());
    auto *formals = ports != nullptr && ports->childCount() > 0
                        ? ports
                        : V2K_AsNode(subprogram->getDeclarations());
    for (size_t i = 0; formals != nullptr && i < formals->childCount(); i++) {
        V2K_Object *formal = formals->child(i);
        // Body declarations without a direction are local variables and use up no argument.
        if (formal == nullptr || !formal->isDeclaration() ||
            static_cast<V2K_Declaration *>(formal)->getDirection() == V2K_DIR_NONE)
            continue;
        auto *items = V2K_AsNode(static_cast<V2K_Declaration *>(formal)->getItems());
        for (size_t j = 0; items != nullptr && j < items->childCount(); j++) {
            int ignored = 0;
            pass(sizing_Child(items->child(j), &ignored, V2K_SIZE_OWN));
        }
    }
    // Arguments left over when the formals run out are still sized, on their own, so that no node
    // of the call stays without a width.
    while (next < arguments->childCount())
        pass(0);
}

int32_t computeExprWidth(V2K_Object *inNode, int *outSigned, int inMode) {
    *outSigned = 0;
    if (inNode == nullptr)
        return 0;
    int kind = inNode->kind();
    switch (kind) {
    case V2K_ID:
        return sizing_Identifier(inNode, outSigned, inMode);
    case V2K_SELECT:
        return sizing_Select(static_cast<V2K_Select *>(inNode), outSigned, inMode);
    case V2K_VALUE: {
        V2K_ConstValue *value = static_cast<V2K_Value *>(inNode)->value();
        if (value == nullptr) {
            V2K_ReportInternal(inNode);
            return 0;
        }
        int isSigned = 0;
        int32_t width = V2K_ValueWidth(value, &isSigned);
        return sizing_Store(inNode, width, isSigned, outSigned);
    }
    case V2K_CONCAT: {
        auto *concat = static_cast<V2K_Node *>(inNode);
        int64_t width = 0;
        for (size_t i = 0; i < concat->childCount(); i++) {
            int ignored = 0;
            // The sum is kept in 64 bits and compared with the limit once, at the end. Elements do
            // not influence each other: 4 and 8 bits give 12, stored as unsigned even when every
            // element is signed.
            width += sizing_SelfDetermined(concat->child(i), &ignored, inMode);
        }
        return sizing_Store(inNode, width > kMaxConstantWidth ? 0 : static_cast<int32_t>(width), 0,
                            outSigned);
    }
    case V2K_MULT_CONCAT:
        return sizing_Replication(static_cast<V2K_MultConcat *>(inNode), outSigned, inMode);
    case V2K_QUESTION_COLON:
        return sizing_Conditional(static_cast<V2K_QuestionColon *>(inNode), outSigned, inMode);
    case V2K_MINTYPEMAX_EXPR: {
        auto *node = static_cast<V2K_Node *>(inNode);
        int ignored = 0;
        sizing_Child(node->childOrNull(0), &ignored, inMode);
        sizing_Child(node->childOrNull(2), &ignored, inMode);
        int isSigned = 0;
        // The middle expression stands for the whole node. The other two are sized only so that
        // they can be evaluated later.
        int32_t width = sizing_Child(node->childOrNull(1), &isSigned, inMode);
        return sizing_Store(inNode, width, isSigned, outSigned);
    }
    case V2K_RANGE:
    case V2K_FROM_RANGE:
    case V2K_EXCLUDE_RANGE:
        return sizing_Range(inNode, outSigned, inMode);
    case V2K_ADDCOLON_RANGE:
    case V2K_SUBCOLON_RANGE:
        return sizing_IndexedRange(static_cast<V2K_Node *>(inNode), outSigned, inMode);
    case V2K_SYS_FUNCTION_CALL:
        return sizing_SystemCall(static_cast<V2K_SysFunctionCall *>(inNode), outSigned, inMode);
    case V2K_FUNCTION_CALL:
        return sizing_FunctionCall(static_cast<V2K_FunctionCall *>(inNode), outSigned, inMode);
    case V2K_TASK_CALL: {
        V2K_SizeCallArguments(inNode, inMode);
        V2K_Object *name = static_cast<V2K_TaskCall *>(inNode)->getNameId();
        int ignored = 0;
        // The name of a task has no value, so it is stored with width 0 and not sized as an
        // identifier.
        if (name != nullptr && name->kind() == V2K_ID)
            sizing_Store(name, 0, 0, &ignored);
        return sizing_Store(inNode, 0, 0, outSigned);
    }
    case V2K_MATH_FUNC_CALL: {
        int ignored = 0;
        sizing_Child(static_cast<V2K_MathFuncCall *>(inNode)->getArguments(), &ignored,
                     V2K_SIZE_FULL);
        return sizing_Store(inNode, 64, 1, outSigned);
    }
    case V2K_ASSIGN:
    case V2K_NBASSIGN:
    case V2K_PROC_ASSIGN:
    case V2K_FORCE:
    case V2K_PARAM_DECL_INIT:
        return sizing_Assignment(static_cast<V2K_Node *>(inNode), outSigned, inMode);
    case V2K_CONT_ASSIGN: {
        auto *assignment = static_cast<V2K_ContAssign *>(inNode);
        int ignored = 0;
        sizing_Child(assignment->getDelay(), &ignored, inMode);
        sizing_Child(assignment->getStrength(), &ignored, inMode);
        return sizing_Assignment(assignment, outSigned, inMode);
    }
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        return sizing_Case(static_cast<V2K_Node *>(inNode), outSigned, inMode);
    case V2K_REPEAT_CONTROL_EXPR:
    case V2K_EVENT_CONTROL_EXPR:
    case V2K_DELAY_CONTROL_EXPR:
        return sizing_ControlExpression(static_cast<V2K_Node *>(inNode), outSigned, inMode);
    case V2K_NAMED_PARAM_ASSIGN_LIST:
    case V2K_POS_PARAM_ASSIGN_LIST:
    case V2K_NAMED_PORT_CONN_LIST:
    case V2K_POS_PORT_CONN_LIST:
        return sizing_Connections(static_cast<V2K_ConnectionList *>(inNode), outSigned, inMode);
    case V2K_TASK_DECL:
    case V2K_FUNCTION_DECL:
        return sizing_Subprogram(static_cast<V2K_SubprogramDecl *>(inNode), outSigned, inMode);
    case V2K_MODULE:
    case V2K_MACROMODULE:
        return sizing_Module(static_cast<V2K_Node *>(inNode), outSigned, inMode);
    // The rows of a table are not expressions, so the walk stops here and stores nothing.
    case V2K_TABLE:
        return 0;
    default:
        // Operators are tested before the general node case, since they are nodes too and would
        // otherwise only have their children sized and get width 0.
        if (inNode->isUnaryOperator() || inNode->isBinaryOperator())
            return sizing_Operator(static_cast<V2K_Node *>(inNode), outSigned, inMode);
        if (inNode->isNode())
            return sizing_Children(static_cast<V2K_Node *>(inNode), outSigned, inMode);
        return 0;
    }
}

void V2K_PropagateWidth(V2K_Object *inNode, int32_t inWidth, int inMode) {
    // The last operand of a node is handled by the next round of the loop and not by a call, so
    // long chains along that side do not deepen the stack.
    for (V2K_Object *node = inNode; node != nullptr;) {
        auto width = static_cast<int32_t>(node->getSize());
        int isSigned = node->isSigned() ? 1 : 0;
        // Widths only grow here. A context narrower than the node changes no size, though the
        // signedness below may already have been passed on. An equal width still goes down,
        // because the operands may be narrower than the node.
        bool widens = inWidth >= width;
        int kind = node->kind();
        V2K_Object *next = nullptr;
        switch (kind) {
        case V2K_ID:
        case V2K_SELECT:
            // Leaves take the context's width only in V2K_SIZE_FULL. In other modes an identifier
            // keeps its own width, and the operators above it carry the wider one.
            if (inMode == V2K_SIZE_FULL && widens)
                node->setSize(static_cast<uint32_t>(inWidth));
            return;
        case V2K_VALUE: {
            V2K_ConstValue *value = static_cast<V2K_Value *>(node)->value();
            // An unsized x or z value is widened in every mode, since it has to fill whatever
            // width surrounds it.
            if (widens && (inMode == V2K_SIZE_FULL || (value != nullptr && value->isUnsizedXZ())))
                node->setSize(static_cast<uint32_t>(inWidth));
            return;
        }
        case V2K_UNARY_ADD:
        case V2K_UNARY_SUB:
        case V2K_UNARY_BITNOT:
        case V2K_REPEAT_CONTROL_EXPR:
        case V2K_EVENT_CONTROL_EXPR:
        case V2K_DELAY_CONTROL_EXPR:
            next = static_cast<V2K_Node *>(node)->childOrNull(1);
            // The signedness goes down before the width is compared, so it reaches the operand
            // even when the context is too narrow to change any size.
            sizing_SetSigned(next, isSigned);
            if (!widens)
                return;
            node->setSize(static_cast<uint32_t>(inWidth));
            if (kind == V2K_DELAY_CONTROL_EXPR)
                node->setSigned(isSigned);
            break;
        case V2K_QUESTION_COLON: {
            auto *conditional = static_cast<V2K_QuestionColon *>(node);
            sizing_SetSigned(conditional->child(1), isSigned);
            sizing_SetSigned(conditional->child(2), isSigned);
            if (!widens)
                return;
            node->setSize(static_cast<uint32_t>(inWidth));
            V2K_PropagateWidth(conditional->child(1), inWidth, inMode);
            next = conditional->child(2);
            break;
        }
        case V2K_CONCAT:
        case V2K_MULT_CONCAT:
            // The elements keep their widths, because a concatenation fixes them by itself. Only
            // the node is widened: 12 bits in a 16-bit context become 16, while the parts still
            // add up to 12.
            if (inWidth > width)
                node->setSize(static_cast<uint32_t>(inWidth));
            return;
        case V2K_SYS_FUNCTION_CALL: {
            const char *name = static_cast<V2K_SysFunctionCall *>(node)->getCalledName();
            // Only the two conversions follow their context. Every other system function keeps the
            // width from the table, and the arguments are left alone in both cases.
            if ((V2K_StrCmp(name, "$signed") == 0 || V2K_StrCmp(name, "$unsigned") == 0) &&
                inWidth > width)
                node->setSize(static_cast<uint32_t>(inWidth));
            return;
        }
        case V2K_INDEX:
            V2K_ReportInternal(node);
            return;
        default: {
            if (!node->isBinaryOperator())
                return;
            auto *binary = static_cast<V2K_BinaryOp *>(node);
            V2K_Object *left = binary->getLeft();
            V2K_Object *right = binary->getRight();
            if (kind == V2K_EXP || V2K_IsShiftKind(kind)) {
                // The context reaches only the left operand. With an 8-bit value shifted by 3 bits
                // in a 16-bit context, the node and the value become 16 bits wide and the amount
                // stays at 3.
                sizing_SetSigned(left, isSigned);
                if (!widens)
                    return;
                node->setSize(static_cast<uint32_t>(inWidth));
                next = left;
                break;
            }
            if (V2K_IsTruthKind(kind)) {
                // One bit wide: the operands meet at the wider of them.
                if (left == nullptr || right == nullptr)
                    return;
                // The width from outside is ignored, since a truth value does not grow with its
                // context. In (a < b) + c a 16-bit c leaves a and b at the wider of their own
                // widths.
                auto widthLeft = static_cast<int32_t>(left->getSize());
                auto widthRight = static_cast<int32_t>(right->getSize());
                int32_t widest = widthLeft > widthRight ? widthLeft : widthRight;
                V2K_PropagateWidth(left, widest, inMode);
                V2K_PropagateWidth(right, widest, inMode);
                return;
            }
            sizing_SetSigned(left, isSigned);
            sizing_SetSigned(right, isSigned);
            if (!widens)
                return;
            node->setSize(static_cast<uint32_t>(inWidth));
            V2K_PropagateWidth(left, inWidth, inMode);
            next = right;
            break;
        }
        }
        node = next;
    }
}

int V2K_GetExpressionType(V2K_Object *inExpression) {
    if (inExpression == nullptr)
        return V2K_DOMAIN_UNKNOWN;
    int kind = inExpression->kind();
    switch (kind) {
    case V2K_ID:
    case V2K_SELECT:
    case V2K_ARRAY_ID: {
        V2K_Binding *binding = kind == V2K_ARRAY_ID
                                   ? static_cast<V2K_ArrayId *>(inExpression)->getBinding()
                                   : V2K_TargetBinding(inExpression);
        if (binding == nullptr)
            return V2K_DOMAIN_UNKNOWN;
        // The declared type decides first. Only a plain identifier of a parameter without a type
        // goes on to its value; a select of the same parameter is a vector.
        int type = V2K_BindingTypeCode(binding);
        if (type == V2K_TYPE_INTEGER)
            return V2K_DOMAIN_INTEGER;
        if (type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME)
            return V2K_DOMAIN_REAL;
        if (kind != V2K_ID || !sizing_IsParameter(binding->bindingClass()) || type != 0)
            return V2K_DOMAIN_VECTOR;
        // A parameter without a type has the kind of its value.
        auto *item = static_cast<V2K_Node *>(V2K_FindDeclarationItem(binding));
        V2K_Object *right = item != nullptr ? item->childOrNull(1) : nullptr;
        // This is the same trail that sizing uses, so a parameter already being sized or
        // classified further up is recognised here and gives the unknown domain.
        V2K_ParameterGuard guard(sSizing, binding);
        if (right == nullptr || guard.isRecursive())
            return V2K_DOMAIN_UNKNOWN;
        if (!right->hasSize()) {
            int ignored = 0;
            computeExprWidth(item, &ignored, V2K_SIZE_OWN);
        }
        V2K_ConstValue *value = right->evaluateConstant(1);
        // The kind of a value is returned as a domain, here and for V2K_VALUE below, so the
        // numbers of the two enumerations must agree. The value belongs to this function and is
        // deleted once its kind is read.
        int domain = value != nullptr ? value->valueKind() : V2K_DOMAIN_UNKNOWN;
        delete value;
        return domain;
    }
    case V2K_VALUE: {
        V2K_ConstValue *value = static_cast<V2K_Value *>(inExpression)->value();
        return value != nullptr ? value->valueKind() : V2K_DOMAIN_UNKNOWN;
    }
    case V2K_UNARY_ADD:
    case V2K_UNARY_SUB:
        return V2K_GetExpressionType(static_cast<V2K_UnaryOp *>(inExpression)->getOperand());
    case V2K_ADD:
    case V2K_SUB:
    case V2K_MUL:
    case V2K_DIV:
    case V2K_MOD:
    case V2K_EXP: {
        auto *binary = static_cast<V2K_BinaryOp *>(inExpression);
        // One real operand makes the whole expression real, so 1 + 2.5 is real. Without one the
        // result is a vector, even when both operands are integers.
        return V2K_GetExpressionType(binary->getLeft()) == V2K_DOMAIN_REAL ||
                       V2K_GetExpressionType(binary->getRight()) == V2K_DOMAIN_REAL
                   ? V2K_DOMAIN_REAL
                   : V2K_DOMAIN_VECTOR;
    }
    case V2K_MINTYPEMAX_EXPR:
        return V2K_DOMAIN_MINTYPMAX;
    case V2K_QUESTION_COLON: {
        auto *conditional = static_cast<V2K_QuestionColon *>(inExpression);
        if (conditional->child(0) == nullptr || conditional->child(1) == nullptr ||
            conditional->child(2) == nullptr) {
            V2K_ReportInternal(inExpression);
            return V2K_DOMAIN_UNKNOWN;
        }
        // Only the branch that the condition selects decides the type, so the condition must be
        // constant; otherwise the type is unknown. With 1 ? 2.5 : 3 the result is real.
        V2K_ConstValue *condition = conditional->child(0)->evaluateConstant(1);
        if (condition == nullptr)
            return V2K_DOMAIN_UNKNOWN;
        int32_t truth = condition->intValue();
        delete condition;
        return V2K_GetExpressionType(conditional->child(truth != 0 ? 1 : 2));
    }
    case V2K_FUNCTION_CALL: {
        V2K_Object *declaration =
            static_cast<V2K_FunctionCall *>(inExpression)->getCalledDeclaration();
        int type = declaration != nullptr && declaration->kind() == V2K_FUNCTION_DECL
                       ? static_cast<V2K_Node *>(declaration)->declaredTypeCode()
                       : 0;
        if (type == V2K_TYPE_INTEGER)
            return V2K_DOMAIN_INTEGER;
        return type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME ? V2K_DOMAIN_REAL
                                                                  : V2K_DOMAIN_VECTOR;
    }
    case V2K_SYS_FUNCTION_CALL:
        return V2K_DOMAIN_INTEGER;
    default:
        // The remaining operators and both concatenations produce bit vectors whatever their
        // operands are. Nodes that are not expressions have no domain.
        if (inExpression->isUnaryOperator() || inExpression->isBinaryOperator() ||
            kind == V2K_CONCAT || kind == V2K_MULT_CONCAT)
            return V2K_DOMAIN_VECTOR;
        return V2K_DOMAIN_UNKNOWN;
    }
}
