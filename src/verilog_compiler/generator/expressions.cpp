// The C++ text of expressions over the run-time value classes. Every operator writes its own
// parentheses or run-time call, so generated text never depends on C++ precedence; the run
// time decides widths and four-state semantics.
#include <cctype>
#include <cmath>
#include <string>

#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

void expressions_Emit(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    if (inNode == nullptr)
        VERILOG_NotSupported(nullptr);
    inNode->emitExpression(ioContext);
}

void expressions_Literal(VERILOG_GenerationContext &ioContext, const V2K_ConstValue &inValue) {
    switch (inValue.valueKind()) {
    case V2K_VALUE_INTEGER:
        PrintfContext(ioContext, "vdtInteger(%ldL)", static_cast<long>(inValue.intValue()));
        return;
    case V2K_VALUE_REAL:
        PrintfContext(ioContext, "vdtReal(%.15e)", inValue.realValue());
        return;
    case V2K_VALUE_BASED: {
        int isSigned = 0;
        char *bits = inValue.bits(&isSigned);
        std::string text = bits != nullptr ? bits : "x";
        V2K_Free(bits);
        if (text.size() == 1)
            PrintfContext(ioContext, "vctLogic%c",
                          std::toupper(static_cast<unsigned char>(text[0])));
        else
            PrintfContext(ioContext, "vdtLogicVector<vdtLogic>(\"%s\")", text.c_str());
        return;
    }
    case V2K_VALUE_STRING:
        PrintfContext(ioContext, "vdtLogicVector<vdtLogic>(\"%s\", true)",
                      VERILOG_EscapeText(inValue.text() != nullptr ? inValue.text() : ""));
        return;
    default: {
        char *text = inValue.toString();
        PrintfContext(ioContext, "vdtLogicVector<vdtLogic>(\"%s\")",
                      VERILOG_EscapeText(text != nullptr ? text : ""));
        V2K_Free(text);
        return;
    }
    }
}

struct expressions_Form {
    int mKind;
    // The text before the left operand, between the operands and after the right one.
    const char *mOpen;
    const char *mMiddle;
    const char *mClose;
};

const expressions_Form kBinaryForms[] = {
    {V2K_ADD, "(", " + ", ")"},
    {V2K_SUB, "(", " - ", ")"},
    {V2K_MUL, "(", " * ", ")"},
    {V2K_DIV, "(", " / ", ")"},
    {V2K_MOD, "(", " % ", ")"},
    {V2K_EXP, "mPwrOp(", ", ", ")"},
    {V2K_LOGEQUALITY, "(", " == ", ")"},
    {V2K_LOGINEQUALITY, "(", " != ", ")"},
    {V2K_CASEEQUALITY, "mCaseEqual(", ", ", ")"},
    {V2K_CASEINEQUALITY, "mCaseNotEqual(", ", ", ")"},
    {V2K_LOGAND, "(", " && ", ")"},
    {V2K_LOGOR, "(", " || ", ")"},
    {V2K_BITXNOR, "(~(", " ^ ", "))"},
    {V2K_BITXOR, "(", " ^ ", ")"},
    {V2K_BITAND, "(", " & ", ")"},
    {V2K_BITOR, "(", " | ", ")"},
    {V2K_LT, "(", " < ", ")"},
    {V2K_GT, "(", " > ", ")"},
    {V2K_LEQ, "(", " <= ", ")"},
    {V2K_GEQ, "(", " >= ", ")"},
    {V2K_LSHIFT, "(", " << ", ")"},
    {V2K_ALSHIFT, "mArithLeftShiftOp(", ", ", ")"},
    {V2K_RSHIFT, "(", " >> ", ")"},
    {V2K_ARSHIFT, "mArithRightShiftOp(", " , ", ")"},
};

const expressions_Form kUnaryForms[] = {
    {V2K_UNARY_ADD, "(", nullptr, ")"},
    {V2K_UNARY_SUB, "(- ", nullptr, ")"},
    {V2K_UNARY_LOGNOT, "(!", nullptr, ")"},
    {V2K_UNARY_BITNOT, "(~", nullptr, ")"},
    {V2K_UNARY_BITAND, "mReductionAndOp(", nullptr, ")"},
    {V2K_UNARY_BITOR, "mReductionOrOp(", nullptr, ")"},
    {V2K_UNARY_BITNAND, "mReductionNandOp(", nullptr, ")"},
    {V2K_UNARY_BITNOR, "mReductionNorOp(", nullptr, ")"},
    {V2K_UNARY_BITXNOR, "mReductionXnorOp(", nullptr, ")"},
    {V2K_UNARY_BITXOR, "mReductionXorOp(", nullptr, ")"},
};

template <size_t N>
const expressions_Form *expressions_FormOf(const expressions_Form (&inForms)[N], int inKind) {
    for (const expressions_Form &form : inForms)
        if (form.mKind == inKind)
            return &form;
    return nullptr;
}

// The constant of a strength keyword, and whether it is a 0-strength.
const char *expressions_Strength(int inCode, bool *outZero) {
    struct Entry {
        int mCode;
        const char *mName;
    };
    // Keyword codes of the tree (V2K_KeywordCode numbering).
    static const Entry kZero[] = {{14, "Z3AV_STRENGTH_SUPPLY0"},
                                  {28, "Z3AV_STRENGTH_STRONG0"},
                                  {30, "Z3AV_STRENGTH_PULL0"},
                                  {32, "Z3AV_STRENGTH_WEAK0"},
                                  {34, "Z3AV_STRENGTH_HIZ0"}};
    static const Entry kOne[] = {{17, "Z3AV_STRENGTH_SUPPLY1"},
                                 {29, "Z3AV_STRENGTH_STRONG1"},
                                 {31, "Z3AV_STRENGTH_PULL1"},
                                 {33, "Z3AV_STRENGTH_WEAK1"},
                                 {35, "Z3AV_STRENGTH_HIZ1"}};
    for (const Entry &entry : kZero)
        if (entry.mCode == inCode) {
            *outZero = true;
            return entry.mName;
        }
    for (const Entry &entry : kOne)
        if (entry.mCode == inCode) {
            *outZero = false;
            return entry.mName;
        }
    return nullptr;
}

const V2K_ConstValue *expressions_LiteralOf(V2K_Object *inNode) {
    if (inNode == nullptr || inNode->kind() != V2K_VALUE)
        return nullptr;
    return static_cast<V2K_Value *>(inNode)->value();
}

} // namespace

double VERILOG_RoundHalfAway(double inValue) {
    if (inValue > 0)
        return std::floor(inValue + 0.5);
    if (inValue < 0)
        return std::ceil(inValue - 0.5);
    return 0.0;
}

void VERILOG_GenerationContext::printScalar(V2K_Object *inExpression, int inTarget) {
    if (const V2K_ConstValue *value = expressions_LiteralOf(inExpression)) {
        switch (inTarget) {
        case 0:
            PrintfContext(*this, "\"%s\"",
                          VERILOG_EscapeText(value->text() != nullptr ? value->text() : ""));
            return;
        case 2:
            PrintfContext(*this, "%dL", static_cast<int>(value->intValue()));
            return;
        case 3:
            PrintfContext(*this, "%.15e", value->realValue());
            return;
        default:
            return;
        }
    }
    const char *conversion = inTarget == 0   ? ").mGetStr()"
                             : inTarget == 2 ? ").mToLong()"
                             : inTarget == 3 ? ").mToDouble()"
                                             : nullptr;
    if (conversion == nullptr)
        return;
    PrintfContext(*this, "(");
    expressions_Emit(*this, inExpression);
    PrintfContext(*this, "%s", conversion);
}

void VERILOG_GenerationContext::printSeconds(V2K_Object *inExpression) {
    if (const V2K_ConstValue *value = expressions_LiteralOf(inExpression)) {
        double ticks =
            VERILOG_RoundHalfAway(value->realValue() * std::pow(10.0, mTimePrecision - mTimeUnit));
        PrintfContext(*this, "%.15e", ticks * std::pow(10.0, -mTimePrecision));
        return;
    }
    if (inExpression != nullptr && inExpression->kind() == V2K_MINTYPEMAX_EXPR) {
        expressions_Emit(*this, inExpression);
        return;
    }
    PrintfContext(*this, "vbtScaleToSec((");
    expressions_Emit(*this, inExpression);
    PrintfContext(*this, ").mToDouble(), %d, %d)", mTimeUnit, mTimePrecision);
}

void V2K_Value::emitExpression(VERILOG_GenerationContext &ioContext) {
    if (mValue != nullptr)
        expressions_Literal(ioContext, *mValue);
}

void V2K_Id::emitExpression(VERILOG_GenerationContext &ioContext) {
    writeReference(ioContext);
}

void V2K_Name::emitExpression(VERILOG_GenerationContext &ioContext) {
    PrintfContext(ioContext, "m%s", text());
}

void V2K_UnaryOp::emitExpression(VERILOG_GenerationContext &ioContext) {
    const expressions_Form *form = expressions_FormOf(kUnaryForms, kind());
    if (form == nullptr) {
        if (kind() == V2K_PORT_ACCESS_OP)
            VERILOG_Fail<VERILOG_Unsupported>(this, "port access operator not yet supported\n");
        VERILOG_NotSupported(this);
    }
    PrintfContext(ioContext, "%s", form->mOpen);
    expressions_Emit(ioContext, getOperand());
    PrintfContext(ioContext, "%s", form->mClose);
}

void V2K_BinaryOp::emitExpression(VERILOG_GenerationContext &ioContext) {
    const expressions_Form *form = expressions_FormOf(kBinaryForms, kind());
    if (form == nullptr)
        VERILOG_NotSupported(this);
    PrintfContext(ioContext, "%s", form->mOpen);
    expressions_Emit(ioContext, getLeft());
    PrintfContext(ioContext, "%s", form->mMiddle);
    expressions_Emit(ioContext, getRight());
    PrintfContext(ioContext, "%s", form->mClose);
}

void V2K_QuestionColon::emitExpression(VERILOG_GenerationContext &ioContext) {
    PrintfContext(ioContext, "mConditionalOp( ");
    expressions_Emit(ioContext, child(0));
    PrintfContext(ioContext, ", ");
    expressions_Emit(ioContext, child(1));
    PrintfContext(ioContext, ", ");
    expressions_Emit(ioContext, child(2));
    PrintfContext(ioContext, ") ");
}

void V2K_Concat::emitExpression(VERILOG_GenerationContext &ioContext) {
    size_t count = childCount();
    for (size_t i = 0; i < count; i++)
        if (child(i) == nullptr)
            VERILOG_Fail<VERILOG_InternalError>(this,
                                                "unable to generate concatenation (null item)\n");
    if (count == 1) {
        expressions_Emit(ioContext, child(0));
        return;
    }
    for (size_t i = 0; i < count; i++) {
        if (i + 1 < count)
            PrintfContext(ioContext, "mConcatOp(");
        expressions_Emit(ioContext, child(i));
        if (i + 1 < count)
            PrintfContext(ioContext, ", ");
    }
    for (size_t i = 1; i < count; i++)
        PrintfContext(ioContext, ")");
}

void V2K_MultConcat::emitExpression(VERILOG_GenerationContext &ioContext) {
    if (child(0) == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(this, "unable to generate replication\n");
    if (child(1) == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(this, "unable to generate concatenation\n");
    PrintfContext(ioContext, "mConcatNOp(");
    ioContext.printScalar(child(0), 2);
    PrintfContext(ioContext, ", ");
    expressions_Emit(ioContext, child(1));
    PrintfContext(ioContext, ")");
}

void V2K_MintypemaxExpr::emitExpression(VERILOG_GenerationContext &ioContext) {
    if (child(0) == nullptr)
        VERILOG_Fail<VERILOG_Semantic>(this, "unable to extract min:typ:max expression\n");
    PrintfContext(ioContext, " vbtMTM(");
    ioContext.printSeconds(child(0));
    if (child(1) != nullptr && child(2) != nullptr) {
        PrintfContext(ioContext, ",");
        ioContext.printSeconds(child(1));
        PrintfContext(ioContext, ",");
        ioContext.printSeconds(child(2));
    }
    PrintfContext(ioContext, ").mGetDelay()");
}

void V2K_DriveStrength::emitExpression(VERILOG_GenerationContext &ioContext) {
    bool firstZero = false;
    bool secondZero = false;
    const char *first = expressions_Strength(getStrength0(), &firstZero);
    const char *second = expressions_Strength(getStrength1(), &secondZero);
    if (first != nullptr && second != nullptr && firstZero == secondZero)
        VERILOG_Fail<VERILOG_Semantic>(this, "not allowed driving strength specification\n");
    const char *zero = first != nullptr && firstZero     ? first
                       : second != nullptr && secondZero ? second
                                                         : nullptr;
    const char *one = first != nullptr && !firstZero     ? first
                      : second != nullptr && !secondZero ? second
                                                         : nullptr;
    PrintfContext(ioContext, "%s, %s", zero != nullptr ? zero : "", one != nullptr ? one : "");
}

void V2K_Select::emitExpression(VERILOG_GenerationContext &ioContext) {
    // A name the analysis kept as a select without selects stands for itself.
    if (getSelectCount() == 0) {
        writeReference(ioContext);
        return;
    }
    V2K_Object *select = getSelect(0);
    switch (select != nullptr ? select->kind() : -1) {
    case V2K_RANGE: {
        V2K_Binding *binding = getBinding();
        VERILOG_WriteTypeOfDimensions(ioContext, binding != nullptr ? binding->typeCode() : 0, 1,
                                      false);
        PrintfContext(ioContext, "(");
        ioContext.printScalar(V2K_AsNode(select)->childOrNull(0), 2);
        PrintfContext(ioContext, ", ");
        ioContext.printScalar(V2K_AsNode(select)->childOrNull(1), 2);
        PrintfContext(ioContext, ", ");
        writeReference(ioContext);
        PrintfContext(ioContext, ", true)");
        return;
    }
    case V2K_ADDCOLON_RANGE:
    case V2K_SUBCOLON_RANGE:
        VERILOG_Fail<VERILOG_Unsupported>(this, "add and sub range are not yet supported\n");
    default:
        writeReference(ioContext);
        PrintfContext(ioContext, "[");
        ioContext.printScalar(select, 2);
        PrintfContext(ioContext, "]");
        return;
    }
}

void V2K_ArrayId::emitExpression(VERILOG_GenerationContext &ioContext) {
    expressions_Emit(ioContext, child(0));
    // Each index of a memory word as a subscript of the array signal.
    V2K_Node *indexes = V2K_AsNode(child(1));
    for (size_t i = 0; indexes != nullptr && i < indexes->childCount(); i++) {
        PrintfContext(ioContext, "[");
        ioContext.printScalar(indexes->child(i), 2);
        PrintfContext(ioContext, "]");
    }
}
