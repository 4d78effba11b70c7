// The C++ text of expressions over the run-time value classes. Every operator writes its own
// parentheses or run-time call, so generated text never depends on C++ precedence; the run
// time decides four-state semantics. Widths and signedness are Verilog's, as sizing stored them
// in the nodes: an operand whose text has another width or signedness than its node is
// converted, and sums, differences, products, negations and powers, which the run time lets
// grow, are cut back to their node's width.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/bits.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The null test has to come before the virtual call. The code relies on VERILOG_NotSupported not
// returning, because nothing else stops a null node from being dereferenced on the next step.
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
        // The exponent form keeps whole numbers floating-point in the generated C++: 2 is written
        // as 2.000000000000000e+00, not as an integer literal.
        PrintfContext(ioContext, "vdtReal(%.15e)", inValue.realValue());
        return;
    case V2K_VALUE_BASED: {
        int isSigned = 0;
        // The caller owns the buffer that bits() returns, so the digits are copied into a
        // std::string before V2K_Free releases it. A null buffer is written as the single unknown
        // digit x.
        char *bits = inValue.bits(&isSigned);
        std::string text = bits != nullptr ? bits : "x";
        V2K_Free(bits);
        // One digit becomes a scalar constant, several become a vector: a lone z gives vctLogicZ,
        // while 10 gives a two-character vector string. The cast to unsigned char is needed
        // because toupper is undefined for negative char values.
        if (text.size() == 1)
            PrintfContext(ioContext, "vctLogic%c",
                          std::toupper(static_cast<unsigned char>(text[0])));
        else
            PrintfContext(ioContext, "vdtLogicVector<vdtLogic>(\"%s\")", text.c_str());
        return;
    }
    case V2K_VALUE_STRING:
        // The text lands inside a C++ string literal, so it goes through VERILOG_EscapeText first.
        // The extra true argument separates this constructor call from the one used for digit
        // strings.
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

// One row of an operator table: the node kind and the fixed text written around its operands. The
// emitters print these pieces in order, so the parentheses opened in mOpen must be balanced by
// mClose.
struct expressions_Form {
    int mKind;
    // The text before the left operand, between the operands and after the right one.
    const char *mOpen;
    // Null in the unary rows, whose emitter does not print it.
    const char *mMiddle;
    const char *mClose;
};

// Looked up by kind, so the order of rows does not matter, but a binary kind without a row makes
// V2K_BinaryOp::emitExpression give up. BITXNOR opens two parentheses and closes two, giving
// (~(left ^ right)), so that the complement covers the whole exclusive or.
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

// Has the same layout as the binary table, with operators that C++ lacks, such as the reductions,
// written as run-time calls. A new row here also needs a matching case in expressions_ShapeOf,
// which otherwise treats a unary result as one unsigned bit.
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

// N is deduced from the array argument, so one search serves both tables and no length has to be
// kept in step. A null result means the kind has no row, and the callers test for it before
// writing text.
template <size_t N>
const expressions_Form *expressions_FormOf(const expressions_Form (&inForms)[N], int inKind) {
    for (const expressions_Form &form : inForms)
        if (form.mKind == inKind)
            return &form;
    return nullptr;
}

// The constant of a strength keyword, and whether it is a 0-strength.
const char *expressions_Strength(int inCode, bool *outZero) {
    // The codes are plain numbers, so both tables have to follow the tree's keyword numbering; a
    // shift there would silently pick another strength.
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
    // On a miss outZero keeps its old value, so callers must look at the returned name before they
    // trust the flag.
    return nullptr;
}

// The kind test is what makes the downcast valid. The returned value still belongs to the node,
// and callers use null to mean that the expression is not a literal and must take the general
// path.
const V2K_ConstValue *expressions_LiteralOf(V2K_Object *inNode) {
    if (inNode == nullptr || inNode->kind() != V2K_VALUE)
        return nullptr;
    return static_cast<V2K_Value *>(inNode)->value();
}

// What the text of an expression gives at run time: a logic vector (or scalar) of a width and
// signedness, an integer (32 bits, signed), a real, or a value no conversion applies to.
struct expressions_Shape {
    // kUnknown is what an empty initializer gives. Callers read it as a reason to leave the text
    // alone, so a shape function that cannot be sure returns it rather than a guess.
    enum Kind { kUnknown, kVector, kInteger, kReal };
    Kind mKind = kUnknown;
    // Meaningful for vectors and integers; it stays 0 for reals and unknown shapes.
    int32_t mWidth = 0;
    bool mSigned = false;
};

// A width of zero or less turns into kUnknown, so a vector shape built here has at least one bit
// and later code can write width - 1 as its upper bound.
expressions_Shape expressions_Vector(int32_t inWidth, bool inSigned) {
    if (inWidth <= 0)
        return {};
    return {expressions_Shape::kVector, inWidth, inSigned};
}

const expressions_Shape kInteger = {expressions_Shape::kInteger, 32, true};
const expressions_Shape kReal = {expressions_Shape::kReal, 0, false};

// The node's own width and signedness as sizing stored them; none when it was not sized.
expressions_Shape expressions_NodeShape(const V2K_Object *inNode) {
    // The size is read after hasSize() confirms it, so an unsized node yields an unknown target
    // and its text is later written without conversion.
    if (!inNode->hasSize())
        return {};
    return expressions_Vector(static_cast<int32_t>(inNode->getSize()), inNode->isSigned());
}

// A declared object's value: integers (and times) are run-time integers, reals reals, the rest
// vectors of the declared width; parameters hold their value in the type of its kind.
expressions_Shape expressions_ObjectShape(V2K_Object *inName, V2K_Binding *inBinding) {
    if (inBinding == nullptr)
        return {};
    int domain = V2K_GetExpressionType(inName);
    if (domain == V2K_DOMAIN_REAL)
        return kReal;
    int type = V2K_BindingTypeCode(inBinding);
    // An integer-domain name whose binding has no type of its own skips this return and is
    // described as a vector of its declared width below.
    if (domain == V2K_DOMAIN_INTEGER && type != V2K_TYPE_ABSENT && type != V2K_TYPE_NONE)
        return kInteger;
    if (domain != V2K_DOMAIN_VECTOR && domain != V2K_DOMAIN_INTEGER)
        return {};
    int isSigned = 0;
    int32_t width = V2K_DeclaredWidth(inBinding, &isSigned);
    return expressions_Vector(width, isSigned != 0);
}

// Declared ahead because the shape functions are mutually recursive: concatenations, replications,
// operators and sign casts ask for the shapes of their children, and this function dispatches back
// to them.
expressions_Shape expressions_ShapeOf(V2K_Object *inNode);

expressions_Shape expressions_LiteralShape(const V2K_ConstValue &inValue) {
    switch (inValue.valueKind()) {
    case V2K_VALUE_INTEGER:
        return kInteger;
    case V2K_VALUE_REAL:
        return kReal;
    case V2K_VALUE_BASED:
    case V2K_VALUE_STRING: {
        // The sign is dropped because expressions_Literal writes a based literal as a plain vector
        // without the signed constructor. A signed literal therefore differs from its node's
        // signedness, and expressions_EmitOperand rewrites it in the signed form.
        int ignored = 0;
        int32_t width = V2K_ValueWidth(&inValue, &ignored);
        // The empty string is one NUL character.
        return expressions_Vector(width > 0 ? width : 8, false);
    }
    default:
        return {};
    }
}

expressions_Shape expressions_SelectShape(V2K_Select *inSelect) {
    V2K_Binding *binding = V2K_TargetBinding(inSelect);
    if (binding == nullptr)
        return {};
    // A memory's first select names a word.
    if (V2K_ArrayDimensionsOf(binding) != nullptr)
        return expressions_ObjectShape(inSelect, binding);
    // The first select decides the shape: a constant range gives a vector of the range's width,
    // anything else a single bit. Both are unsigned, since Verilog makes bit and part selects
    // unsigned even when the object is signed.
    V2K_Object *select = inSelect->getSelect(0);
    if (select != nullptr && select->kind() == V2K_RANGE) {
        int32_t msb = 0;
        int32_t lsb = 0;
        // Bounds that cannot be worked out leave the shape unknown, which prevents a conversion
        // based on a wrong width.
        if (!V2K_RangeBounds(select, &msb, &lsb))
            return {};
        return expressions_Vector(V2K_RangeWidth(msb, lsb), false);
    }
    return expressions_Vector(1, false);
}

// The shape of an operator's text from its operands' shapes: a real operand makes a real, two
// integers meet in the integer operators, anything else is a vector of the node's width.
expressions_Shape expressions_OperatorShape(V2K_Object *inNode,
                                            std::initializer_list<V2K_Object *> inOperands) {
    // Stays true while each operand's text is an integer that expressions_EmitOperand will leave
    // as one. An integer operand sized to 40 bits gets wrapped in mResizeOp and becomes a vector,
    // so the test on its target makes the operator a vector too.
    bool integers = true;
    for (V2K_Object *operand : inOperands) {
        expressions_Shape shape = expressions_ShapeOf(operand);
        // The first real or unknown operand, in list order, settles the result at once; later
        // operands are not examined.
        if (shape.mKind == expressions_Shape::kReal)
            return kReal;
        if (shape.mKind == expressions_Shape::kUnknown)
            return {};
        expressions_Shape target = expressions_NodeShape(operand);
        integers = integers && shape.mKind == expressions_Shape::kInteger &&
                   (target.mKind == expressions_Shape::kUnknown ||
                    (target.mWidth == 32 && target.mSigned));
    }
    if (integers)
        return kInteger;
    return expressions_NodeShape(inNode);
}

expressions_Shape expressions_ConcatShape(V2K_Node *inConcat) {
    // A single item keeps its own kind and sign, because V2K_Concat::emitExpression writes it with
    // no call around it.
    if (inConcat->childCount() == 1)
        return expressions_ShapeOf(inConcat->child(0));
    // Summed in 64 bits so that many wide items cannot wrap before the limit is tested. Items of
    // 4, 8 and 32 bits give an unsigned vector of 44. An item that is real or unknown makes the
    // whole width unknown.
    int64_t width = 0;
    for (size_t i = 0; i < inConcat->childCount(); i++) {
        expressions_Shape item = expressions_ShapeOf(inConcat->child(i));
        if (item.mKind != expressions_Shape::kVector && item.mKind != expressions_Shape::kInteger)
            return {};
        width += item.mWidth;
    }
    return width <= kMaxConstantWidth ? expressions_Vector(static_cast<int32_t>(width), false)
                                      : expressions_Shape();
}

expressions_Shape expressions_ReplicationShape(V2K_MultConcat *inReplication) {
    V2K_Object *count = inReplication->child(0);
    expressions_Shape item = expressions_ShapeOf(inReplication->child(1));
    if (count == nullptr ||
        (item.mKind != expressions_Shape::kVector && item.mKind != expressions_Shape::kInteger))
        return {};
    // The result of evaluateConstant belongs to this function, so the number is read out before
    // the object is deleted. A count that is not constant returns null and leaves the shape
    // unknown.
    V2K_ConstValue *value = count->evaluateConstant(0);
    if (value == nullptr)
        return {};
    int64_t times = value->intValue();
    delete value;
    int64_t width = times * item.mWidth;
    // A count of 3 over a 4-bit item gives 12 bits. Zero or negative counts and results above the
    // limit have no usable width.
    if (times < 1 || width > kMaxConstantWidth)
        return {};
    return expressions_Vector(static_cast<int32_t>(width), false);
}

expressions_Shape expressions_SystemCallShape(V2K_SysFunctionCall *inCall) {
    const char *name = inCall->getCalledName();
    if (name == nullptr)
        return {};
    // The casts keep the argument's width and change the sign only. Once the name is known to be
    // one of these two, its second character tells them apart: s for $signed, u for $unsigned.
    if (std::strcmp(name, "$signed") == 0 || std::strcmp(name, "$unsigned") == 0) {
        expressions_Shape argument = expressions_ShapeOf(inCall->getArguments());
        if (argument.mKind != expressions_Shape::kVector &&
            argument.mKind != expressions_Shape::kInteger)
            return {};
        return expressions_Vector(argument.mWidth, name[1] == 's');
    }
    for (const char *integer : {"$time", "$stime", "$rtoi", "$fopen"})
        if (std::strcmp(name, integer) == 0)
            return kInteger;
    for (const char *real :
         {"$realtime", "$itor", "$abstime", "$temperature", "$vt", "$bitstoreal"})
        if (std::strcmp(name, real) == 0)
            return kReal;
    // Other system functions have no known result here, so their text is passed on without
    // conversion.
    return {};
}

// Describes the text that the emitExpression methods write, not what sizing asked for; the
// difference between the two drives the conversions in expressions_EmitOperand. A change to the
// text of a node kind must be matched here, or conversions will be missed or misplaced. Nothing is
// cached, so each call walks the subtree again.
expressions_Shape expressions_ShapeOf(V2K_Object *inNode) {
    if (inNode == nullptr)
        return {};
    int kind = inNode->kind();
    switch (kind) {
    case V2K_VALUE: {
        const V2K_ConstValue *value = expressions_LiteralOf(inNode);
        return value != nullptr ? expressions_LiteralShape(*value) : expressions_Shape();
    }
    case V2K_ID:
        return expressions_ObjectShape(inNode, V2K_TargetBinding(inNode));
    case V2K_SELECT:
        return expressions_SelectShape(static_cast<V2K_Select *>(inNode));
    case V2K_ARRAY_ID:
        return expressions_ObjectShape(inNode, static_cast<V2K_ArrayId *>(inNode)->getBinding());
    case V2K_CONCAT:
        return expressions_ConcatShape(static_cast<V2K_Node *>(inNode));
    case V2K_MULT_CONCAT:
        return expressions_ReplicationShape(static_cast<V2K_MultConcat *>(inNode));
    // The condition is left out on purpose: it picks a branch but does not affect the type of the
    // result.
    case V2K_QUESTION_COLON: {
        auto *conditional = static_cast<V2K_QuestionColon *>(inNode);
        return expressions_OperatorShape(inNode, {conditional->child(1), conditional->child(2)});
    }
    case V2K_FUNCTION_CALL: {
        int domain = V2K_GetExpressionType(inNode);
        if (domain == V2K_DOMAIN_REAL)
            return kReal;
        // A function that is neither real nor integer is taken to return its node's own size, so
        // no conversion is added unless sizing left it unsized.
        return domain == V2K_DOMAIN_INTEGER ? kInteger : expressions_NodeShape(inNode);
    }
    case V2K_SYS_FUNCTION_CALL:
        return expressions_SystemCallShape(static_cast<V2K_SysFunctionCall *>(inNode));
    case V2K_MATH_FUNC_CALL:
        return kReal;
    default:
        break;
    }
    if (inNode->isUnaryOperator()) {
        // Logical not and the reductions collapse their operand to one unsigned bit; plus, minus
        // and complement keep an operand-dependent shape.
        if (kind != V2K_UNARY_ADD && kind != V2K_UNARY_SUB && kind != V2K_UNARY_BITNOT)
            return expressions_Vector(1, false);
        return expressions_OperatorShape(inNode,
                                         {static_cast<V2K_UnaryOp *>(inNode)->getOperand()});
    }
    if (inNode->isBinaryOperator()) {
        auto *binary = static_cast<V2K_BinaryOp *>(inNode);
        // Kinds that V2K_IsTruthKind accepts yield one bit whatever the widths of their operands,
        // so this test must precede the operand-based rules.
        if (V2K_IsTruthKind(kind))
            return expressions_Vector(1, false);
        // The right operand is a shift count or an exponent and does not enter the shape. An 8-bit
        // vector shifted by an integer is still described by the node's own size.
        if (kind == V2K_EXP || V2K_IsShiftKind(kind))
            return expressions_OperatorShape(inNode, {binary->getLeft()});
        return expressions_OperatorShape(inNode, {binary->getLeft(), binary->getRight()});
    }
    return {};
}

// True when the text of the node is a run-time vector that may have grown beyond the node's
// width: a sum, difference, product, negation or power outside the integer and real operators.
bool expressions_MayGrow(V2K_Object *inNode) {
    int kind = inNode->kind();
    if (kind != V2K_ADD && kind != V2K_SUB && kind != V2K_MUL && kind != V2K_EXP &&
        kind != V2K_UNARY_SUB)
        return false;
    // Integer and real results are not cut. For a 4-bit vector node, 15 + 1 can be 16 in the run
    // time's wider result, and the cut brings it back to 0.
    return expressions_ShapeOf(inNode).mKind == expressions_Shape::kVector;
}

// Literals longer than this are converted at run time rather than written out.
constexpr int32_t kLongestWrittenLiteral = 4096;

// An integer or based literal written at the width and signedness of its context.
bool expressions_WriteConvertedLiteral(VERILOG_GenerationContext &ioContext, V2K_Object *inNode,
                                       const expressions_Shape &inTarget) {
    const V2K_ConstValue *value = expressions_LiteralOf(inNode);
    // Each return of false happens before anything is printed, so the caller can still fall back
    // to mResizeOp without leaving half a literal in the output.
    if (value == nullptr || inTarget.mWidth > kLongestWrittenLiteral ||
        (value->valueKind() != V2K_VALUE_INTEGER && value->valueKind() != V2K_VALUE_BASED))
        return false;
    int ignored = 0;
    char *bits = value->bits(&ignored);
    if (bits == nullptr)
        return false;
    // Both the original digits and the resized copy are owned here; the first is freed as soon as
    // the second exists, and the second after it has been printed.
    char *sized = V2K_BitsResize(bits, inTarget.mWidth, inTarget.mSigned ? 1 : 0);
    V2K_Free(bits);
    if (sized == nullptr)
        return false;
    // The signed constructor takes explicit bounds. An integer 5 in an 8-bit signed context is
    // written with 7L, 0L and 00000101; in an unsigned one the digit string alone carries the
    // width. An unsigned target of one bit becomes a scalar constant such as vctLogic1.
    if (inTarget.mSigned)
        PrintfContext(ioContext, "vdtLogicVector<vdtLogic>(true, %ldL, 0L, \"%s\")",
                      static_cast<long>(inTarget.mWidth - 1), sized);
    else if (inTarget.mWidth == 1)
        PrintfContext(ioContext, "vctLogic%c", std::toupper(static_cast<unsigned char>(*sized)));
    else
        PrintfContext(ioContext, "vdtLogicVector<vdtLogic>(\"%s\")", sized);
    V2K_Free(sized);
    return true;
}

// An operand at the width and signedness sizing gave it in its operator's context.
void expressions_EmitOperand(VERILOG_GenerationContext &ioContext, V2K_Object *inOperand) {
    if (inOperand == nullptr)
        VERILOG_NotSupported(nullptr);
    // The target is what sizing requires and the shape is what the text will really give. Only a
    // disagreement between two known values calls for conversion.
    expressions_Shape target = expressions_NodeShape(inOperand);
    expressions_Shape shape = expressions_ShapeOf(inOperand);
    bool convertible =
        shape.mKind == expressions_Shape::kVector || shape.mKind == expressions_Shape::kInteger;
    // The text goes out unchanged in three cases: the node was not sized, the value is real or
    // unknown and cannot be resized, or width and sign already agree.
    if (target.mKind == expressions_Shape::kUnknown || !convertible ||
        (shape.mWidth == target.mWidth && shape.mSigned == target.mSigned)) {
        inOperand->emitExpression(ioContext);
        return;
    }
    // Literals are converted while generating, which saves a run-time call. Anything else is
    // wrapped: a 4-bit unsigned operand in an 8-bit unsigned context becomes mResizeOp(operand,
    // 8L, false).
    if (expressions_WriteConvertedLiteral(ioContext, inOperand, target))
        return;
    PrintfContext(ioContext, "mResizeOp(");
    inOperand->emitExpression(ioContext);
    PrintfContext(ioContext, ", %ldL, %s)", static_cast<long>(target.mWidth),
                  target.mSigned ? "true" : "false");
}

// Opens and closes the cut of a result that may have grown.
void expressions_OpenCut(VERILOG_GenerationContext &ioContext, bool inCut) {
    // Must be paired with expressions_CloseCut under the same flag, otherwise the generated
    // parentheses do not balance.
    if (inCut)
        PrintfContext(ioContext, "mResizeOp(");
}

// Reading the size is valid because inCut comes from expressions_MayGrow: for those operators a
// vector shape can only come from a node that sizing gave a width.
void expressions_CloseCut(VERILOG_GenerationContext &ioContext, V2K_Object *inNode, bool inCut) {
    if (inCut)
        PrintfContext(ioContext, ", %ldL, %s)", static_cast<long>(inNode->getSize()),
                      inNode->isSigned() ? "true" : "false");
}

} // namespace

// Gives the width of the generated text, which can differ from the node's stored size. An integer
// reports 32; real and unknown shapes report 0, so callers must treat 0 as no width.
int32_t VERILOG_TextWidth(V2K_Object *inExpression) {
    expressions_Shape shape = expressions_ShapeOf(inExpression);
    bool sized =
        shape.mKind == expressions_Shape::kVector || shape.mKind == expressions_Shape::kInteger;
    return sized ? shape.mWidth : 0;
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Adding 0.5 before floor
// alone would turn -2.5 into -2.
double VERILOG_RoundHalfAway(double inValue) {
    if (inValue > 0)
        return std::floor(inValue + 0.5);
    if (inValue < 0)
        return std::ceil(inValue - 0.5);
    return 0.0;
}

// Writes an expression as a plain C++ scalar for places that cannot take a run-time value object.
// Target 0 asks for a string, 2 for a long and 3 for a double. Literals are written directly, so a
// literal 5 with target 2 is just 5L.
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
    // Each suffix starts with the parenthesis that closes the one printed below, so the member
    // call applies to the whole expression, as in (expr).mToLong(). Another target leaves this
    // null, and the function returns before printing.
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
        // Rounds a literal delay to whole ticks of the precision, then converts ticks to seconds.
        // Both fields hold negated powers of ten: with unit 9 and precision 12, 1.2346 becomes
        // 1234.6, rounds to 1235 ticks and is written as 1.235e-09.
        double ticks =
            VERILOG_RoundHalfAway(value->realValue() * std::pow(10.0, mTimePrecision - mTimeUnit));
        PrintfContext(*this, "%.15e", ticks * std::pow(10.0, -mTimePrecision));
        return;
    }
    // The min:typ:max emitter already passes each of its values through printSeconds, so scaling
    // the result here would apply the time unit twice.
    if (inExpression != nullptr && inExpression->kind() == V2K_MINTYPEMAX_EXPR) {
        expressions_Emit(*this, inExpression);
        return;
    }
    // A delay not known until run time gets the same unit and precision as arguments, so the
    // scaling is left to the run time.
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
    // The prefix is part of the generated name: clk is written as mclk.
    PrintfContext(ioContext, "m%s", text());
}

void V2K_UnaryOp::emitExpression(VERILOG_GenerationContext &ioContext) {
    const expressions_Form *form = expressions_FormOf(kUnaryForms, kind());
    if (form == nullptr) {
        if (kind() == V2K_PORT_ACCESS_OP)
            VERILOG_Fail<VERILOG_Unsupported>(this, "port access operator not yet supported\n");
        VERILOG_NotSupported(this);
    }
    // Decided before any text is written, because the opening of the cut has to precede the
    // operator's own text.
    bool cut = expressions_MayGrow(this);
    expressions_OpenCut(ioContext, cut);
    PrintfContext(ioContext, "%s", form->mOpen);
    expressions_EmitOperand(ioContext, getOperand());
    PrintfContext(ioContext, "%s", form->mClose);
    expressions_CloseCut(ioContext, this, cut);
}

void V2K_BinaryOp::emitExpression(VERILOG_GenerationContext &ioContext) {
    const expressions_Form *form = expressions_FormOf(kBinaryForms, kind());
    if (form == nullptr)
        VERILOG_NotSupported(this);
    // For an 8-bit unsigned sum of vectors the pieces combine to mResizeOp((left + right), 8L,
    // false). The operands are converted inside and the result is cut outside, so an enclosing
    // operator sees exactly the node's width.
    bool cut = expressions_MayGrow(this);
    expressions_OpenCut(ioContext, cut);
    PrintfContext(ioContext, "%s", form->mOpen);
    expressions_EmitOperand(ioContext, getLeft());
    PrintfContext(ioContext, "%s", form->mMiddle);
    expressions_EmitOperand(ioContext, getRight());
    PrintfContext(ioContext, "%s", form->mClose);
    expressions_CloseCut(ioContext, this, cut);
}

void V2K_QuestionColon::emitExpression(VERILOG_GenerationContext &ioContext) {
    PrintfContext(ioContext, "mConditionalOp( ");
    expressions_EmitOperand(ioContext, child(0));
    PrintfContext(ioContext, ", ");
    // Both branches are brought to the size sizing gave them, so the result does not change type
    // with the condition. Selecting a value cannot make it grow, so no cut is needed.
    expressions_EmitOperand(ioContext, child(1));
    PrintfContext(ioContext, ", ");
    expressions_EmitOperand(ioContext, child(2));
    PrintfContext(ioContext, ") ");
}

void V2K_Concat::emitExpression(VERILOG_GenerationContext &ioContext) {
    size_t count = childCount();
    // All items are checked before the first character is written, so a null item fails without
    // leaving a partial concatenation behind.
    for (size_t i = 0; i < count; i++)
        if (child(i) == nullptr)
            VERILOG_Fail<VERILOG_InternalError>(this,
                                                "unable to generate concatenation (null item)\n");
    if (count == 1) {
        expressions_Emit(ioContext, child(0));
        return;
    }
    // The run-time call takes two operands, so longer lists nest to the right: three items give
    // mConcatOp(a, mConcatOp(b, c)). The last item opens no call.
    for (size_t i = 0; i < count; i++) {
        if (i + 1 < count)
            PrintfContext(ioContext, "mConcatOp(");
        expressions_EmitOperand(ioContext, child(i));
        if (i + 1 < count)
            PrintfContext(ioContext, ", ");
    }
    // Closes the count - 1 calls opened above.
    for (size_t i = 1; i < count; i++)
        PrintfContext(ioContext, ")");
}

void V2K_MultConcat::emitExpression(VERILOG_GenerationContext &ioContext) {
    if (child(0) == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(this, "unable to generate replication\n");
    if (child(1) == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(this, "unable to generate concatenation\n");
    PrintfContext(ioContext, "mConcatNOp(");
    // The count is written as a plain long rather than a run-time value, so {3{a}} starts with
    // mConcatNOp(3L, and the operand follows at its own sized width.
    ioContext.printScalar(child(0), 2);
    PrintfContext(ioContext, ", ");
    expressions_EmitOperand(ioContext, child(1));
    PrintfContext(ioContext, ")");
}

void V2K_MintypemaxExpr::emitExpression(VERILOG_GenerationContext &ioContext) {
    if (child(0) == nullptr)
        VERILOG_Fail<VERILOG_Semantic>(this, "unable to extract min:typ:max expression\n");
    PrintfContext(ioContext, " vbtMTM(");
    ioContext.printSeconds(child(0));
    // The call gets either one delay or all three; if one of the later two is absent, the first
    // stands alone.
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
    // The source may give the two strengths in either order, but they must be on opposite sides.
    // Codes 28 and 30 are both 0-strengths, so that pair is rejected.
    if (first != nullptr && second != nullptr && firstZero == secondZero)
        VERILOG_Fail<VERILOG_Semantic>(this, "not allowed driving strength specification\n");
    // Sorts the pair so that the 0-strength is written first. Codes 31 and 28 come out as
    // Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_PULL1.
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
        // A part select is written as a constructed object: its type first, then the two bounds as
        // longs, the referenced object and a final true. With no binding, type code 0 is passed.
        VERILOG_WriteTypeOfDimensions(ioContext, binding != nullptr ? binding->typeCode() : 0, 1,
                                      ioContext.mSignalForm != 0);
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
        // There is no break here, so the code depends on VERILOG_Fail not returning; otherwise
        // control would run into the subscript case.
        VERILOG_Fail<VERILOG_Unsupported>(this, "add and sub range are not yet supported\n");
    default:
        writeReference(ioContext);
        PrintfContext(ioContext, "[");
        // The index is converted to a long: a literal 3 gives [3L], and a computed index gives
        // [(expr).mToLong()].
        ioContext.printScalar(select, 2);
        PrintfContext(ioContext, "]");
        return;
    }
}

void V2K_ArrayId::emitExpression(VERILOG_GenerationContext &ioContext) {
    expressions_Emit(ioContext, child(0));
    // Each index of a memory word as a subscript of the array signal.
    V2K_Node *indexes = V2K_AsNode(child(1));
    // A missing index list writes the array name alone. Indexes 2 and 5 add [2L][5L], in source
    // order, after the name.
    for (size_t i = 0; indexes != nullptr && i < indexes->childCount(); i++) {
        PrintfContext(ioContext, "[");
        ioContext.printScalar(indexes->child(i), 2);
        PrintfContext(ioContext, "]");
    }
}
