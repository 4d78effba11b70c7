// Constant evaluation. Every node's result is brought to the width and signedness that sizing
// stored in the node, so an operator finds its operands at their context's width; 32-bit signed
// integers stay integers and reals stay reals where the operators have a numeric form.
#include "verilog_compiler/tree/evaluation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/bits.h"
#include "verilog_compiler/tree/declarations.h"
#include "verilog_compiler/tree/evaluation_internal.h"
#include "verilog_compiler/tree/expressions.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/values.h"

namespace {

// The text of an expression that a message quotes.
char *evaluation_Text(const V2K_Object *inNode) {
    // The sink lives only in this call, so the text is copied out and the caller releases it with
    // V2K_Free. A node that writes nothing gives an empty string, not null. The cast is needed
    // because write is not a const method.
    V2K_StringSink sink;
    const_cast<V2K_Object *>(inNode)->write(sink, 0);
    return V2K_StrDup(sink.text() != nullptr ? sink.text() : "");
}

} // namespace

// Without a message catalogue the report is dropped silently, so callers signal failure through
// their own result and don't rely on a message having appeared.
void evaluation_Report(int inSeverity, int inNumber, const V2K_Object *inNode) {
    if (V2K_MessageCatalogue *messages = V2K_GetMessages())
        messages->report(inSeverity, inNumber, inNode->fileName(), inNode->line());
}

void evaluation_ReportWithText(int inSeverity, int inNumber, const V2K_Object *inNode) {
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    if (messages == nullptr)
        return;
    // The text is built only once a catalogue is known to exist. It must outlive the report call
    // and is released straight after it.
    char *text = evaluation_Text(inNode);
    messages->report(inSeverity, inNumber, inNode->fileName(), inNode->line(), text);
    V2K_Free(text);
}

bool evaluation_IsKind(const V2K_ConstValue *inValue, int inKind) {
    return inValue != nullptr && inValue->valueKind() == inKind;
}

// The node's width, or inDefault when it has none.
int32_t evaluation_Width(const V2K_Object *inNode, int32_t inDefault) {
    // A stored size of 0 counts as no width, just like a missing one. Callers pass 0 to ask
    // whether there is a width at all, or a natural width to fall back on.
    return inNode->hasSize() && inNode->getSize() > 0 ? static_cast<int32_t>(inNode->getSize())
                                                      : inDefault;
}

// Bit strings hold one character per bit with the most significant bit first, so the string's
// length is the width and the first character is the sign bit of a signed value.
int32_t evaluation_Length(const char *inBits) {
    return static_cast<int32_t>(V2K_StrLen(inBits));
}

// A based value of the bits (taken over) with 'X' and 'Z' written in lower case.
V2K_ConstValue *evaluation_Vector(char *ioBits, bool inSigned) {
    // The buffer is changed in place before the value is built from it. The caller gives it up
    // here and must not use it afterwards.
    for (char *bit = ioBits; *bit != '\0'; bit++)
        *bit = *bit == 'X' ? 'x' : *bit == 'Z' ? 'z' : *bit;
    // V2K_MakeResultValue builds unsigned based values only, so a signed result has to call
    // fromBits itself.
    V2K_ConstValue *value = inSigned ? V2K_BasedValue::fromBits(ioBits, true)
                                     : V2K_MakeResultValue(V2K_VALUE_BASED, 0.0, ioBits);
    V2K_Free(ioBits);
    return value;
}

// The bits at the width: cut on the left, or extended by the first bit or by '0'.
char *evaluation_Resized(const char *inBits, int32_t inWidth, bool inSignExtend) {
    return V2K_BitsResize(inBits, inWidth, inSignExtend ? 1 : 0);
}

// The value (taken over) at the node's width and signedness: vectors become based values of
// that width, an integer stays one only at 32 signed bits. Extension is by the node's sign, as
// a context converts its operands; an unsized literal whose first bit is x or z fills with it.
V2K_ConstValue *evaluation_Fit(V2K_ConstValue *inValue, const V2K_Object *inNode) {
    // Null passes through, so an evaluation step can hand over its result unchecked. A node
    // without a width leaves the value alone, as do the real, list and min:typ:max kinds tested
    // below.
    if (inValue == nullptr || evaluation_Width(inNode, 0) == 0)
        return inValue;
    int kind = inValue->valueKind();
    if (kind != V2K_VALUE_BASED && kind != V2K_VALUE_INTEGER && kind != V2K_VALUE_STRING)
        return inValue;
    int32_t width = evaluation_Width(inNode, 0);
    bool isSigned = inNode->isSigned();
    // At any other width or sign an integer turns into a vector. The integer 5 at an unsigned node
    // of 8 bits becomes 00000101.
    if (kind == V2K_VALUE_INTEGER && width == 32 && isSigned)
        return inValue;
    char *bits = inValue->bits(nullptr);
    if (bits == nullptr) {
        delete inValue;
        return nullptr;
    }
    // A vector that already has the node's width and sign needs no new object. Integers are
    // excluded because those that get this far must become based values.
    if (evaluation_Length(bits) == width && inValue->isSigned() == isSigned &&
        kind != V2K_VALUE_INTEGER) {
        V2K_Free(bits);
        return inValue;
    }
    char *resized = nullptr;
    const char *text = inValue->text();
    // A leading apostrophe in the text marks a literal written without a size. If its first bit is
    // x or z, that bit fills the new positions even at an unsigned node: bits z1 become zzz1 at
    // width 4, where the ordinary route would give 00z1.
    bool unsizedUnknown = kind == V2K_VALUE_BASED && text != nullptr && text[0] == '\'' &&
                          V2K_BitsHasUnknown(bits) && bits[0] != '0' && bits[0] != '1';
    if (unsizedUnknown && evaluation_Length(bits) < width) {
        resized = V2K_BitsResize(bits, width, 1);
    } else {
        resized = evaluation_Resized(bits, width, isSigned);
    }
    V2K_Free(bits);
    delete inValue;
    return evaluation_Vector(resized, isSigned);
}

// The bits of a vector result (taken over) as the node's value.
V2K_ConstValue *evaluation_NodeVector(char *ioBits, const V2K_Object *inNode) {
    // Null stands for a failure further up and is passed on. Selects, concatenations and
    // replications finish here because V2K_EvaluateNode returns their results without
    // evaluation_Fit. Without a node width the bits keep their own length.
    if (ioBits == nullptr)
        return nullptr;
    int32_t width = evaluation_Width(inNode, evaluation_Length(ioBits));
    char *resized = evaluation_Resized(ioBits, width, inNode->isSigned());
    V2K_Free(ioBits);
    return evaluation_Vector(resized, inNode->isSigned());
}

V2K_ConstValue *evaluation_Integer(int64_t inValue) {
    // Only the low 32 bits survive, read as two's complement: 4294967295 becomes -1. The detour
    // through double loses nothing, since a double holds every 32-bit integer exactly.
    return V2K_MakeResultValue(
        V2K_VALUE_INTEGER,
        static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(inValue))), nullptr);
}

V2K_ConstValue *evaluation_Real(double inValue) {
    return V2K_MakeResultValue(V2K_VALUE_REAL, inValue, nullptr);
}

// A one-bit truth: 1, 0, or -1 for x.
V2K_ConstValue *evaluation_Truth(int inTruth) {
    // evaluation_Vector takes its buffer over and frees it, so the constant text has to be copied
    // first.
    return evaluation_Vector(V2K_StrDup(inTruth < 0 ? "x" : inTruth > 0 ? "1" : "0"), false);
}

// The truth of a condition: a number is true when it is not 0; a vector when it holds a 1,
// false when it holds only 0s, unknown (-1) otherwise.
int evaluation_TruthOf(const V2K_ConstValue *inValue) {
    // The value must not be null. Numbers are compared directly; only vectors can give -1.
    switch (inValue->valueKind()) {
    case V2K_VALUE_REAL:
        return inValue->realValue() != 0.0 ? 1 : 0;
    case V2K_VALUE_INTEGER:
        return inValue->intValue() != 0 ? 1 : 0;
    default:
        break;
    }
    char *bits = inValue->bits(nullptr);
    if (bits == nullptr)
        return -1;
    // A single 1 decides the matter whatever the other bits are: 1x is true, 00 is false and 0x is
    // unknown.
    int truth = V2K_BitsHasOne(bits) ? 1 : V2K_BitsIsZero(bits) ? 0 : -1;
    V2K_Free(bits);
    return truth;
}

// The number a value stands for in real arithmetic; x and z bits count as 0.
double evaluation_RealOf(const V2K_ConstValue *inValue) {
    int kind = inValue->valueKind();
    if (kind == V2K_VALUE_REAL || kind == V2K_VALUE_INTEGER)
        return inValue->realValue();
    int isSigned = 0;
    char *bits = inValue->bits(&isSigned);
    if (bits == nullptr)
        return 0.0;
    double value = 0.0;
    // Working from the most significant bit, each step doubles the sum and adds the next bit.
    // Using a double instead of an integer lets vectors wider than 64 bits through, with the
    // precision of a double.
    for (const char *bit = bits; *bit != '\0'; bit++)
        value = value * 2.0 + (*bit == '1' ? 1.0 : 0.0);
    // In two's complement the first bit weighs minus 2 to the power n-1, but the loop added it as
    // plus, so 2 to the power n is taken off. Signed 1110 sums to 14, and 14 - 16 gives -2.
    if (isSigned != 0 && bits[0] == '1')
        value -= std::ldexp(1.0, evaluation_Length(bits));
    V2K_Free(bits);
    return value;
}

// The two's complement bits of a real rounded to the nearest integer (halves away from zero).
char *evaluation_RealBits(double inValue, int32_t inWidth) {
    double rounded = std::round(inValue);
    bool negative = rounded < 0.0;
    double magnitude = std::fabs(rounded);
    // The buffer starts as all 0s at the full width, so the loop can stop as soon as the magnitude
    // is used up. NaN fails the loop's comparison and leaves the zeros.
    char *bits = V2K_BitsResize("0", inWidth, 0);
    // Bits are produced from the right by halving, and those that don't fit the width are dropped.
    // For -2.5 at width 4 the rounded magnitude 3 gives 0011, and the negation below turns that
    // into 1101.
    for (int32_t i = inWidth; i-- > 0 && magnitude >= 1.0;) {
        double half = std::floor(magnitude / 2.0);
        bits[i] = magnitude - 2.0 * half >= 1.0 ? '1' : '0';
        magnitude = half;
    }
    return negative ? evaluation_Negated(bits) : bits;
}

char *evaluation_Negated(char *ioBits) {
    // The argument is taken over: its buffer is freed and a new one of the same width comes back,
    // so callers must go on with the returned pointer.
    char *negated = V2K_BitsNegate(ioBits);
    V2K_Free(ioBits);
    // The negation is one bit wider than its operand: its first bit goes.
    size_t length = strlen(negated);
    // Moving length bytes from the second character onwards brings the terminating NUL along, so
    // the shortened string stays terminated.
    if (length > 0)
        memmove(negated, negated + 1, length);
    return negated;
}

V2K_ConstValue *evaluation_DivisionByZero(const V2K_Object *inNode) {
    // The error goes out whatever the caller's report setting is, as this function isn't given
    // one. The null result then makes the whole enclosing expression non-constant.
    evaluation_Report(V2K_SEVERITY_ERROR, V2K_MSG_DIVISION_BY_ZERO, inNode);
    return nullptr;
}

namespace {

// ---- Names ----

// The parameters whose values are being evaluated.
V2K_ParameterTrail sEvaluating;

// The value (taken over) as the declaration makes it: a real, a 32-bit integer, a 64-bit time,
// the declared range and signedness, or the value as it is when the declaration says neither.
V2K_ConstValue *evaluation_ToDeclaration(V2K_ConstValue *inValue, const V2K_Object *inDeclaration) {
    // Without a declaration to convert to, the value goes straight back. On every path the
    // argument is either returned or deleted, so the caller owns just the result.
    if (inValue == nullptr || inDeclaration == nullptr || !inDeclaration->isDeclaration())
        return inValue;
    int kind = inValue->valueKind();
    // Values with several parts are left as they are, even under a declared real or integer type.
    if (kind == V2K_VALUE_MINTYPMAX || kind == V2K_VALUE_LIST)
        return inValue;
    auto *declaration = static_cast<const V2K_Declaration *>(inDeclaration);
    int type = declaration->typeCode();
    if (type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME) {
        double real = evaluation_RealOf(inValue);
        delete inValue;
        return evaluation_Real(real);
    }
    bool isSigned = declaration->isSignedDeclaration();
    // A width of 0 means that the declaration fixes none. Past the chain below this happens only
    // for a signed declaration without a range of its own, which keeps the value's width and
    // changes the sign alone.
    int32_t width = 0;
    int32_t msb = 0;
    int32_t lsb = 0;
    if (type == V2K_TYPE_INTEGER) {
        width = 32;
        isSigned = true;
    } else if (type == V2K_TYPE_TIME) {
        width = 64;
        isSigned = false;
    } else if (declaration->getRange() != nullptr && !declaration->hasImpliedRange()) {
        // If the bounds can't be computed, the value stays unconverted and is not lost.
        if (!V2K_RangeBounds(declaration->getRange(), &msb, &lsb))
            return inValue;
        width = V2K_RangeWidth(msb, lsb);
        if (width == 0)
            return inValue;
    } else if (!isSigned) {
        return inValue;
    }
    char *bits = nullptr;
    if (kind == V2K_VALUE_REAL) {
        // A real has no bit width of its own, so a signed declaration without a range gives it 32
        // bits.
        bits = evaluation_RealBits(inValue->realValue(), width > 0 ? width : 32);
    } else {
        int valueSigned = 0;
        char *raw = inValue->bits(&valueSigned);
        if (raw == nullptr)
            return inValue;
        // Extension follows the sign of the value, not that of the declaration. Signed 1000 put
        // into [7:0] becomes 11111000 even if the declaration is unsigned; the declared sign only
        // marks the result.
        bits = width > 0 ? evaluation_Resized(raw, width, valueSigned != 0) : V2K_StrDup(raw);
        V2K_Free(raw);
    }
    delete inValue;
    // An integer value can't hold x or z, so a declared integer with unknown bits stays a 32-bit
    // vector.
    if (type == V2K_TYPE_INTEGER && !V2K_BitsHasUnknown(bits)) {
        V2K_ConstValue *integer = evaluation_Integer(V2K_BitsToInt(bits, 1));
        V2K_Free(bits);
        return integer;
    }
    return evaluation_Vector(bits, isSigned);
}

bool evaluation_IsParameter(int inClass) {
    return inClass == BC_PARAMETER || inClass == BC_LOCALPARAM || inClass == BC_SPECPARAM;
}

bool evaluation_IsVariable(int inClass) {
    // The values of these classes come from the evaluation context, where the running evaluation
    // stores them. Parameters are computed from their declaration instead.
    return inClass == BC_FUNCTION || inClass == BC_PORT || inClass == BC_GENVAR ||
           inClass == BC_OBJECT;
}

// A parameter's value, computed from its declaration item at every reference.
V2K_ConstValue *evaluation_Parameter(V2K_Binding *inBinding, const V2K_Object *inUser,
                                     V2K_EvalContext &ioContext, int inReport) {
    auto *item = static_cast<V2K_Node *>(V2K_FindDeclarationItem(inBinding));
    if (item == nullptr) {
        V2K_ReportInternal(inUser);
        return nullptr;
    }
    V2K_Object *right = item->childOrNull(1);
    if (right == nullptr) {
        V2K_ReportInternal(item);
        return nullptr;
    }
    // Evaluation reads the widths that sizing stored, so the value expression has to be sized
    // before it is evaluated. The whole item is sized, not just its right side.
    if (!right->hasSize()) {
        int isSigned = 0;
        computeExprWidth(item, &isSigned, V2K_SIZE_OWN);
    }
    // A parameter that has been computed in this context is not evaluated again. The caller gets a
    // clone because it deletes what it receives, while the context keeps its own. Failures aren't
    // kept, so a later reference tries again.
    if (const V2K_ConstValue *known = ioContext.parameterValue(inBinding))
        return known->clone();
    // This stops circular definitions. With p = q + 1 and q = p, evaluating p leads through q back
    // to p, which is then found on the trail and has no value. The trail is shared by all
    // contexts, so a cycle through a nested evaluation with a context of its own is found too. The
    // guard must exist before the evaluation below, since that may re-enter this function.
    V2K_ParameterGuard guard(sEvaluating, inBinding);
    if (guard.isRecursive())
        return nullptr;
    V2K_ConstValue *value = evaluation_ToDeclaration(V2K_EvaluateNode(right, ioContext, inReport),
                                                     inBinding->getDeclaration());
    // Two objects are needed here: the clone goes to the context and the original to the caller.
    if (value != nullptr)
        ioContext.keepParameterValue(inBinding, value->clone());
    return value;
}

V2K_ConstValue *evaluation_Identifier(const V2K_Object *inId, V2K_EvalContext &ioContext,
                                      int inReport) {
    V2K_Binding *binding = V2K_TargetBinding(inId);
    if (binding == nullptr)
        return nullptr;
    int bindingClass = binding->bindingClass();
    if (evaluation_IsParameter(bindingClass))
        return evaluation_Parameter(binding, inId, ioContext, inReport);
    // A name of another class, such as a net, has no constant value. That is an ordinary outcome
    // and draws no message.
    if (!evaluation_IsVariable(bindingClass))
        return nullptr;
    // A variable has a value only once something was stored for it in this context. In the fresh
    // context of evaluateConstant none has, so an expression that reads a variable is not constant
    // there.
    const V2K_ConstValue *value = ioContext.lookup(binding);
    return value != nullptr ? value->clone() : nullptr;
}

V2K_ConstValue *evaluation_ArrayId(V2K_ArrayId *inArray, V2K_EvalContext &ioContext, int inReport) {
    V2K_Binding *binding = inArray->getBinding();
    if (binding == nullptr)
        return nullptr;
    int bindingClass = binding->bindingClass();
    // Arrays of these classes are read whole from the context. For parameters the list is built
    // below from the declaration's initial value.
    if (bindingClass == BC_GENVAR || bindingClass == BC_OBJECT || bindingClass == BC_PORT) {
        const V2K_ConstValue *value = ioContext.lookup(binding);
        return value != nullptr ? value->clone() : nullptr;
    }
    if (bindingClass != BC_PARAMETER && bindingClass != BC_LOCALPARAM)
        return nullptr;
    auto *item = static_cast<V2K_Node *>(V2K_FindDeclarationItem(binding));
    V2K_Object *right = item != nullptr ? item->childOrNull(1) : nullptr;
    if (right == nullptr)
        return nullptr;
    // The initial value may already be a list constant, in which case there are no element
    // expressions to evaluate.
    if (right->kind() == V2K_VALUE) {
        V2K_ConstValue *value = static_cast<V2K_Value *>(right)->value();
        if (evaluation_IsKind(value, V2K_VALUE_LIST))
            return value->clone();
    }
    // A plain concatenation is treated as a replication with a count of 1, so one loop serves both
    // forms.
    int32_t count = 1;
    V2K_Object *elements = right;
    if (right->kind() == V2K_MULT_CONCAT) {
        auto *replication = static_cast<V2K_MultConcat *>(right);
        V2K_ConstValue *countValue = V2K_EvaluateNode(replication->child(0), ioContext, inReport);
        if (countValue == nullptr)
            return nullptr;
        count = countValue->intValue();
        delete countValue;
        elements = replication->child(1);
    }
    if (elements == nullptr || elements->kind() != V2K_CONCAT) {
        V2K_ReportInternal(right);
        return nullptr;
    }
    auto *list = new V2K_ConstValueList();
    auto *concat = static_cast<V2K_Concat *>(elements);
    // The copies follow each other in order: two copies of the elements 1, 2 give the list 1, 2,
    // 1, 2. One element without a value discards the whole list, including the elements appended
    // so far.
    for (int32_t copy = 0; copy < count; copy++)
        for (size_t i = 0; i < concat->childCount(); i++) {
            V2K_ConstValue *element = V2K_EvaluateNode(concat->child(i), ioContext, 1);
            if (element == nullptr) {
                delete list;
                return nullptr;
            }
            list->append(element);
        }
    return list;
}

// The bits from index inLeft to index inRight of a value declared [inMsb:inLsb]; positions
// outside the declaration are x.
char *evaluation_Slice(const char *inBits, int32_t inMsb, int32_t inLsb, int64_t inLeft,
                       int64_t inRight) {
    // The slice runs from inLeft towards inRight in whichever direction that is. Indices are 64
    // bits wide so that the difference of two extreme 32-bit bounds can't overflow.
    int64_t step = inLeft <= inRight ? 1 : -1;
    int64_t count = (inLeft <= inRight ? inRight - inLeft : inLeft - inRight) + 1;
    // The limit is checked before the allocation, so an enormous part select yields no value and
    // claims no memory for it.
    if (count > kMaxConstantWidth)
        return nullptr;
    char *slice = V2K_AllocZeroed(static_cast<size_t>(count));
    int32_t low = inMsb < inLsb ? inMsb : inLsb;
    int32_t high = inMsb < inLsb ? inLsb : inMsb;
    for (int64_t i = 0; i < count; i++) {
        int64_t index = inLeft + i * step;
        // The position counts from the most significant character. Index 5 is position 2 in a
        // value declared [7:0] and position 5 in one declared [0:7].
        int64_t position = inMsb >= inLsb ? inMsb - index : index - inMsb;
        // The range test comes first, so the bits are never read at a position outside the
        // declaration. Taking 5 down to 2 from 1010 declared [3:0] gives xx10.
        slice[i] = index >= low && index <= high ? inBits[position] : 'x';
    }
    return slice;
}

// A bit or part select of a parameter or of a constant function's variable.
V2K_ConstValue *evaluation_Select(V2K_Select *inSelect, V2K_EvalContext &ioContext, int inReport) {
    // A select node with no selects is a plain name. More than one would address an array element,
    // which has no constant value here.
    if (inSelect->getSelectCount() == 0)
        return evaluation_Identifier(inSelect, ioContext, inReport);
    if (inSelect->getSelectCount() > 1)
        return nullptr;
    V2K_Binding *binding = V2K_TargetBinding(inSelect);
    if (binding == nullptr)
        return nullptr;
    int bindingClass = binding->bindingClass();
    V2K_ConstValue *value = nullptr;
    int32_t msb = 0;
    int32_t lsb = 0;
    bool bounded = false;
    if (bindingClass == BC_PARAMETER || bindingClass == BC_LOCALPARAM) {
        value = evaluation_Parameter(binding, inSelect, ioContext, inReport);
        const V2K_Object *declaration = binding->getDeclaration();
        auto *parameter = declaration != nullptr && declaration->isDeclaration()
                              ? static_cast<const V2K_Declaration *>(declaration)
                              : nullptr;
        // Only a range that the declaration itself carries may number the bits. Otherwise the
        // fallback below numbers them from the value's width.
        if (parameter != nullptr && parameter->getRange() != nullptr &&
            !parameter->hasImpliedRange())
            bounded = V2K_RangeBounds(parameter->getRange(), &msb, &lsb);
    } else if (evaluation_IsVariable(bindingClass)) {
        const V2K_ConstValue *current = ioContext.lookup(binding);
        value = current != nullptr ? current->clone() : nullptr;
        bounded = evaluation_DeclaredBounds(binding, &msb, &lsb);
    }
    char *bits = value != nullptr ? value->bits(nullptr) : nullptr;
    // The bits are a separate buffer, so the value can go as soon as they are taken.
    delete value;
    if (bits == nullptr)
        return nullptr;
    int32_t width = evaluation_Length(bits);
    if (!bounded) {
        // A parameter without a range of its own: the width of its value.
        msb = width - 1;
        lsb = 0;
    }
    // evaluation_Slice computes positions from the bounds and doesn't know the string's length.
    // This check guarantees that each declared index falls inside the bits.
    if (V2K_RangeWidth(msb, lsb) != width) {
        V2K_Free(bits);
        return nullptr;
    }
    bool descending = msb >= lsb;
    int64_t left = 0;
    int64_t right = 0;
    bool unknown = false;
    bool constant = evaluation_SelectBounds(inSelect->getSelect(0), descending, ioContext, inReport,
                                            &left, &right, &unknown);
    // A part select runs in the declaration's direction.
    if (constant && !unknown && left != right && (left > right) != descending)
        constant = false;
    char *result = nullptr;
    if (constant) {
        int64_t count = (left > right ? left - right : right - left) + 1;
        // An unknown index gives x in as many bits as the select covers; a bit select gives a
        // single x. A count beyond the limit is replaced by 1, and evaluation_NodeVector brings
        // the result to the node's width in either case.
        result = unknown ? V2K_BitsAllX(static_cast<int32_t>(count < kMaxConstantWidth ? count : 1))
                         : evaluation_Slice(bits, msb, lsb, left, right);
    }
    V2K_Free(bits);
    return evaluation_NodeVector(result, inSelect);
}

// ---- Concatenations, conditions, analog functions ----

V2K_ConstValue *evaluation_Concat(V2K_Concat *inConcat, V2K_EvalContext &ioContext, int inReport) {
    // The joined text starts empty and grows to the right, so the first child ends up most
    // significant: 10 followed by 1 gives 101.
    char *joined = V2K_StrDup("");
    for (size_t i = 0; i < inConcat->childCount(); i++) {
        V2K_ConstValue *element = V2K_EvaluateNode(inConcat->child(i), ioContext, inReport);
        char *bits = element != nullptr ? element->bits(nullptr) : nullptr;
        delete element;
        // The null test must stand first because the length is taken from the same pointer. The
        // limit is checked before joining, and one element without a value leaves the whole
        // concatenation without one.
        if (bits == nullptr ||
            V2K_StrLen(joined) + V2K_StrLen(bits) > static_cast<size_t>(kMaxConstantWidth)) {
            V2K_Free(bits);
            V2K_Free(joined);
            return nullptr;
        }
        char *longer = V2K_StrConcat(joined, bits);
        V2K_Free(bits);
        V2K_Free(joined);
        joined = longer;
    }
    return evaluation_NodeVector(joined, inConcat);
}

V2K_ConstValue *evaluation_Replication(V2K_MultConcat *inNode, V2K_EvalContext &ioContext,
                                       int inReport) {
    V2K_Object *countNode = inNode->child(0);
    V2K_Object *concatNode = inNode->child(1);
    if (countNode == nullptr || concatNode == nullptr) {
        V2K_ReportInternal(inNode);
        return nullptr;
    }
    V2K_ConstValue *countValue = V2K_EvaluateNode(countNode, ioContext, inReport);
    if (countValue == nullptr)
        return nullptr;
    char *countBits = countValue->bits(nullptr);
    // A count with x or z bits gives the replication no value. Both the bits and the integer are
    // read before the value that holds them is deleted.
    bool unknown = countBits == nullptr || V2K_BitsHasUnknown(countBits);
    int32_t count = countValue->intValue();
    V2K_Free(countBits);
    delete countValue;
    if (unknown)
        return nullptr;
    if (count < 0) {
        V2K_ReportInternal(inNode);
        return nullptr;
    }
    // A count of 0 is taken as 1.
    if (count == 0)
        count = 1;
    V2K_ConstValue *concat = V2K_EvaluateNode(concatNode, ioContext, inReport);
    char *bits = concat != nullptr ? concat->bits(nullptr) : nullptr;
    delete concat;
    if (bits == nullptr)
        return nullptr;
    // The product is formed in 64 bits: 65536 copies of 65536 bits would overflow a 32-bit integer
    // and could slip past the limit.
    int64_t width = int64_t{count} * evaluation_Length(bits);
    if (width > kMaxConstantWidth) {
        V2K_Free(bits);
        return nullptr;
    }
    char *result = V2K_AllocZeroed(static_cast<size_t>(width));
    // The zeroed buffer starts as an empty string, to which each copy is appended. Three copies of
    // 10 give 101010.
    for (int32_t copy = 0; copy < count; copy++)
        V2K_StrCat(result, bits);
    V2K_Free(bits);
    return evaluation_NodeVector(result, inNode);
}

V2K_ConstValue *evaluation_MinTypMax(V2K_Node *inNode, V2K_EvalContext &ioContext, int inReport) {
    V2K_ConstValue *parts[3] = {};
    bool complete = true;
    // All three parts are evaluated even after one has failed. Every slot is then either null or
    // owned, and the loop at the end can delete them alike.
    for (size_t i = 0; i < 3; i++) {
        parts[i] = V2K_EvaluateNode(inNode->childOrNull(i), ioContext, inReport);
        complete = complete && parts[i] != nullptr;
    }
    V2K_ConstValue *result =
        complete ? new V2K_MinTypMaxValue(*parts[0], *parts[1], *parts[2]) : nullptr;
    for (V2K_ConstValue *part : parts)
        delete part;
    return result;
}

// Two arms merged bit by bit: equal bits stay, the others are x.
V2K_ConstValue *evaluation_Merge(const V2K_ConstValue *inTrue, const V2K_ConstValue *inFalse,
                                 const V2K_Object *inNode) {
    // A real has no bits to compare, so one real arm is enough to make the merged result 0.0.
    if (evaluation_IsKind(inTrue, V2K_VALUE_REAL) || evaluation_IsKind(inFalse, V2K_VALUE_REAL))
        return evaluation_Real(0.0);
    char *rawTrue = inTrue->bits(nullptr);
    char *rawFalse = inFalse->bits(nullptr);
    char *merged = nullptr;
    if (rawTrue != nullptr && rawFalse != nullptr) {
        int32_t widthTrue = evaluation_Length(rawTrue);
        int32_t widthFalse = evaluation_Length(rawFalse);
        // Both arms are brought to one width before the comparison, so that the same index means
        // the same bit in each. The wider arm decides if the node has no width.
        int32_t width = evaluation_Width(inNode, widthTrue > widthFalse ? widthTrue : widthFalse);
        char *a = evaluation_Resized(rawTrue, width, inNode->isSigned());
        merged = evaluation_Resized(rawFalse, width, inNode->isSigned());
        for (int32_t i = 0; i < width; i++) {
            // Letter case is evened out first, or X against x would count as a difference. Arms
            // 1010 and 1001 merge to 10xx.
            char x = a[i] == 'X' ? 'x' : a[i] == 'Z' ? 'z' : a[i];
            char y = merged[i] == 'X' ? 'x' : merged[i] == 'Z' ? 'z' : merged[i];
            merged[i] = x == y ? x : 'x';
        }
        V2K_Free(a);
    }
    V2K_Free(rawTrue);
    V2K_Free(rawFalse);
    return evaluation_NodeVector(merged, inNode);
}

V2K_ConstValue *evaluation_Conditional(V2K_QuestionColon *inNode, V2K_EvalContext &ioContext,
                                       int inReport) {
    V2K_Object *condition = inNode->child(0);
    V2K_Object *onTrue = inNode->child(1);
    V2K_Object *onFalse = inNode->child(2);
    if (condition == nullptr || onTrue == nullptr || onFalse == nullptr) {
        V2K_ReportInternal(inNode);
        return nullptr;
    }
    V2K_ConstValue *conditionValue = V2K_EvaluateNode(condition, ioContext, inReport);
    if (conditionValue == nullptr)
        return nullptr;
    int truth = evaluation_TruthOf(conditionValue);
    delete conditionValue;
    // The types of both arms count, including the one that isn't chosen: 1 ? 3 : 2.5 yields the
    // real 3.0.
    bool real = V2K_GetExpressionType(onTrue) == V2K_DOMAIN_REAL ||
                V2K_GetExpressionType(onFalse) == V2K_DOMAIN_REAL;
    V2K_ConstValue *result = nullptr;
    if (truth >= 0) {
        // Just the chosen arm is evaluated, so the other may be non-constant without spoiling the
        // result. This also lets a recursive constant function stop at a condition, as the arm
        // with the further call is not entered.
        result = V2K_EvaluateNode(truth > 0 ? onTrue : onFalse, ioContext, inReport);
    } else {
        // A condition without a 1 but with an unknown bit: both arms, merged.
        V2K_ConstValue *a = V2K_EvaluateNode(onTrue, ioContext, inReport);
        V2K_ConstValue *b = a != nullptr ? V2K_EvaluateNode(onFalse, ioContext, inReport) : nullptr;
        result = a != nullptr && b != nullptr ? evaluation_Merge(a, b, inNode) : nullptr;
        delete a;
        delete b;
    }
    // A real arm makes the whole expression real.
    if (real && result != nullptr && !evaluation_IsKind(result, V2K_VALUE_REAL) &&
        !evaluation_IsKind(result, V2K_VALUE_MINTYPMAX)) {
        double number = evaluation_RealOf(result);
        delete result;
        return evaluation_Real(number);
    }
    return result;
}

// The Verilog-AMS mathematical functions by their function codes.
enum {
    // The enumerators count up from here without gaps and must agree with what functionCode
    // returns. Inserting one in the middle shifts all those after it, and
    // evaluation_MathArgumentCount relies on MATH_ABS and MATH_TANH being the ends of the range.
    MATH_ABS = 73,
    MATH_CEIL,
    MATH_EXP,
    MATH_FLOOR,
    MATH_HYPOT,
    MATH_LIMEXP,
    MATH_LN,
    MATH_LOG,
    MATH_MAX,
    MATH_MIN,
    MATH_POW,
    MATH_SQRT,
    MATH_ACOS,
    MATH_ACOSH,
    MATH_ASIN,
    MATH_ASINH,
    MATH_ATAN,
    MATH_ATAN2,
    MATH_ATANH,
    MATH_COS,
    MATH_COSH,
    MATH_SIN,
    MATH_SINH,
    MATH_TAN,
    MATH_TANH,
};

int evaluation_MathArgumentCount(int inCode) {
    switch (inCode) {
    case MATH_HYPOT:
    case MATH_MAX:
    case MATH_MIN:
    case MATH_POW:
    case MATH_ATAN2:
        return 2;
    default:
        // A count of 0 means that the function isn't evaluated as a constant. It applies to codes
        // outside the range and to MATH_LIMEXP, and evaluation_MathCall turns it into no value.
        return inCode >= MATH_ABS && inCode <= MATH_TANH && inCode != MATH_LIMEXP ? 1 : 0;
    }
}

// The function of x (and y); false when x lies outside the function's domain.
bool evaluation_Math(int inCode, double inX, double inY, int32_t inIntegerY, double *outResult) {
    // Every case writes a result, even when it returns false, so the caller must look at the
    // return value before using the number. Where a domain is tested, the test also keeps the
    // library function from being called outside it.
    switch (inCode) {
    case MATH_ABS:
        *outResult = V2K_Fabs(inX);
        return true;
    case MATH_CEIL:
        *outResult = V2K_Ceil(inX);
        return true;
    case MATH_EXP:
        *outResult = V2K_Exp(inX);
        // Arguments from 80 upwards count as outside the domain, which limits the size of the
        // result. MATH_COSH and MATH_SINH apply the same limit.
        return inX < 80.0;
    case MATH_FLOOR:
        *outResult = V2K_Floor(inX);
        return true;
    case MATH_HYPOT:
        *outResult = V2K_Sqrt(inX * inX + inY * inY);
        return true;
    case MATH_LN:
        *outResult = inX > 0.0 ? V2K_Ln(inX) : 0.0;
        return inX > 0.0;
    case MATH_LOG:
        *outResult = inX > 0.0 ? V2K_Log10(inX) : 0.0;
        return inX > 0.0;
    case MATH_MAX:
        *outResult = inY < inX ? inX : inY;
        return true;
    case MATH_MIN:
        *outResult = inY <= inX ? inY : inX;
        return true;
    // A negative base takes the integer form of y, because a fractional power of a negative number
    // is not real. With x = -2 and an integer exponent of 3 the result is -8.
    case MATH_POW:
        *outResult = V2K_Pow(inX, inX < 0.0 ? inIntegerY : inY);
        return true;
    case MATH_SQRT:
        *outResult = inX >= 0.0 ? V2K_Sqrt(inX) : 0.0;
        return inX >= 0.0;
    case MATH_ACOS:
        *outResult = inX >= -1.0 && inX <= 1.0 ? V2K_Acos(inX) : 0.0;
        return inX >= -1.0 && inX <= 1.0;
    case MATH_ACOSH:
        *outResult = inX >= 1.0 ? V2K_Acosh(inX) : 0.0;
        return inX >= 1.0;
    case MATH_ASIN:
        *outResult = inX >= -1.0 && inX <= 1.0 ? V2K_Asin(inX) : 0.0;
        return inX >= -1.0 && inX <= 1.0;
    case MATH_ASINH:
        *outResult = V2K_Asinh(inX);
        return true;
    case MATH_ATAN:
        *outResult = V2K_Atan(inX);
        return true;
    case MATH_ATAN2:
        *outResult = V2K_Atan2(inX, inY);
        return true;
    case MATH_ATANH:
        *outResult = inX >= -1.0 && inX <= 1.0 ? V2K_Atanh(inX) : 0.0;
        return inX >= -1.0 && inX <= 1.0;
    case MATH_COS:
        *outResult = V2K_Cos(inX);
        return true;
    case MATH_COSH:
        *outResult = V2K_Cosh(inX);
        return inX < 80.0;
    case MATH_SIN:
        *outResult = V2K_Sin(inX);
        return true;
    case MATH_SINH:
        *outResult = V2K_Sinh(inX);
        return inX < 80.0;
    case MATH_TAN:
        *outResult = V2K_Tan(inX);
        return true;
    // This branch computes tanh and would do so for any code without a case. Callers must
    // therefore first turn away codes for which evaluation_MathArgumentCount gives 0.
    default:
        *outResult = V2K_Tanh(inX);
        return true;
    }
}

V2K_ConstValue *evaluation_MathCall(V2K_MathFuncCall *inCall, V2K_EvalContext &ioContext,
                                    int inReport) {
    V2K_Object *arguments = inCall->getArguments();
    size_t given = 0;
    V2K_Object *argument[2] = {};
    // Arguments arrive either as a list node or as one bare expression. Both forms are brought
    // into the same small array.
    if (arguments != nullptr && arguments->kind() == V2K_EXPR_LIST) {
        auto *list = static_cast<V2K_Node *>(arguments);
        given = list->childCount();
        // The array has two slots, so this check has to come before the loop that fills it.
        if (given > 2) {
            V2K_ReportInternal(inCall);
            return nullptr;
        }
        for (size_t i = 0; i < given; i++)
            argument[i] = list->child(i);
    } else if (arguments != nullptr) {
        given = 1;
        argument[0] = arguments;
    }
    int code = inCall->functionCode();
    int needed = evaluation_MathArgumentCount(code);
    // A wrong number of arguments gives no value and no message here. Past this point the first
    // argument slot has been filled, and the second too if two are needed.
    if (needed == 0 || static_cast<size_t>(needed) != given)
        return nullptr;
    V2K_ConstValue *x = V2K_EvaluateNode(argument[0], ioContext, inReport);
    V2K_ConstValue *y =
        needed == 2 && x != nullptr ? V2K_EvaluateNode(argument[1], ioContext, inReport) : nullptr;
    V2K_ConstValue *result = nullptr;
    if (x != nullptr && (needed == 1 || y != nullptr)) {
        double number = 0.0;
        // The integer form of y is passed beside the real one for the power function. The result
        // is always real, so abs of the integer -3 gives 3.0. Outside the domain an error is
        // reported and no value results.
        if (evaluation_Math(code, evaluation_RealOf(x), y != nullptr ? evaluation_RealOf(y) : 0.0,
                            y != nullptr ? y->intValue() : 0, &number))
            result = evaluation_Real(number);
        else
            evaluation_Report(V2K_SEVERITY_ERROR, V2K_MSG_OUT_OF_DOMAIN, inCall);
    }
    delete x;
    delete y;
    return result;
}

bool evaluation_HasSizeWord(int inKind) {
    switch (inKind) {
    case V2K_VALUE:
    case V2K_ID:
    case V2K_SELECT:
    case V2K_CONCAT:
    case V2K_MULT_CONCAT:
    case V2K_MINTYPEMAX_EXPR:
    case V2K_QUESTION_COLON:
    case V2K_FUNCTION_CALL:
    case V2K_MATH_FUNC_CALL:
        return true;
    default:
        // Operators are recognised by their place in the kind enumeration. An operator kind added
        // outside this span would be evaluated without the check that it has been sized.
        return inKind >= V2K_UNARY_ADD && inKind <= V2K_ARSHIFT;
    }
}

} // namespace

// The declared bounds of a name's values: its range, [31:0] for an integer, a genvar and a
// typed function without range, [63:0] for a real or a time.
bool evaluation_DeclaredBounds(const V2K_Binding *inBinding, int32_t *outMsb, int32_t *outLsb) {
    // A false return means that there are no usable bounds, and evaluation_Select then numbers the
    // bits from the value's own width.
    if (V2K_Object *range = inBinding->getRange())
        return V2K_RangeBounds(range, outMsb, outLsb);
    int32_t width = V2K_DeclaredWidth(inBinding);
    *outMsb = width - 1;
    *outLsb = 0;
    // A one-bit name without a range counts as unbounded even though the bounds have been written.
    // The fallback to the value's width gives the same [0:0] for a one-bit value.
    return width > 1;
}

// The integer of a select's index expression; false when it is not constant, with *outUnknown
// set when it holds x or z.
bool evaluation_Index(V2K_Object *inExpression, V2K_EvalContext &ioContext, int inReport,
                      int64_t *outIndex, bool *outUnknown) {
    V2K_ConstValue *value = V2K_EvaluateNode(inExpression, ioContext, inReport);
    // On failure neither output is touched, so callers must have initialised them. An index with x
    // or z still returns true, which is why the unknown flag has to be checked separately.
    if (value == nullptr)
        return false;
    char *bits = value->bits(nullptr);
    *outUnknown = bits != nullptr && V2K_BitsHasUnknown(bits);
    *outIndex = value->intValue();
    V2K_Free(bits);
    delete value;
    return true;
}

bool evaluation_SelectBounds(V2K_Object *inSelect, bool inDescending, V2K_EvalContext &ioContext,
                             int inReport, int64_t *outLeft, int64_t *outRight, bool *outUnknown) {
    // Each bound needs its own flag because evaluation_Index overwrites the one it is given. With
    // a single flag, a known right bound would hide an unknown left one. They are combined at the
    // end.
    bool unknownOther = false;
    *outUnknown = false;
    // A bit select is an expression of any kind, a part select a node of two members.
    auto *range = V2K_AsNode(inSelect);
    bool constant = true;
    switch (inSelect->kind()) {
    case V2K_RANGE:
        constant =
            evaluation_Index(range->childOrNull(0), ioContext, inReport, outLeft, outUnknown) &&
            evaluation_Index(range->childOrNull(1), ioContext, inReport, outRight, &unknownOther);
        break;
    case V2K_ADDCOLON_RANGE:
    case V2K_SUBCOLON_RANGE: {
        int64_t base = 0;
        int64_t count = 0;
        // The width must be known and positive, or the size of the select would be undefined. An
        // unknown base is let through with the flag set, so that the caller can still produce x
        // bits of the right width.
        constant =
            evaluation_Index(range->childOrNull(0), ioContext, inReport, &base, outUnknown) &&
            evaluation_Index(range->childOrNull(1), ioContext, inReport, &count, &unknownOther) &&
            !unknownOther && count > 0;
        // [base+:w] covers base upward, [base-:w] base downward, written in the declaration's
        // direction.
        int64_t other =
            inSelect->kind() == V2K_ADDCOLON_RANGE ? base + count - 1 : base - count + 1;
        // For [4+:3] the other end is 6, written 6 to 4 in a descending declaration and 4 to 6 in
        // an ascending one. For [4-:3] the other end is 2, giving 4 to 2 or 2 to 4. If the bounds
        // weren't constant these numbers mean nothing, and the caller ignores them.
        int64_t low = base < other ? base : other;
        int64_t high = base < other ? other : base;
        *outLeft = inDescending ? high : low;
        *outRight = inDescending ? low : high;
        break;
    }
    default:
        // A bit select is a slice of one bit, so both ends get the same index.
        constant = evaluation_Index(inSelect, ioContext, inReport, outLeft, outUnknown);
        *outRight = *outLeft;
        break;
    }
    *outUnknown = *outUnknown || unknownOther;
    return constant;
}

V2K_ConstValue *V2K_EvaluateNode(V2K_Object *inNode, V2K_EvalContext &ioContext, int inReport) {
    // Null means "no constant value" throughout: a missing node gives it and every caller passes
    // it on. Any other result is a new object that the caller must delete.
    if (inNode == nullptr)
        return nullptr;
    int kind = inNode->kind();
    // A node that should carry a width but doesn't is reported and then sized on the spot. This
    // must precede the evaluation, because evaluation_Fit and the operators read the stored width
    // and sign.
    if (evaluation_HasSizeWord(kind) && !inNode->hasSize()) {
        evaluation_ReportWithText(V2K_SEVERITY_WARNING, V2K_MSG_UNSIZED, inNode);
        int isSigned = 0;
        computeExprWidth(inNode, &isSigned, V2K_SIZE_FULL);
    }
    V2K_ConstValue *result = nullptr;
    switch (kind) {
    case V2K_VALUE: {
        V2K_ConstValue *value = static_cast<V2K_Value *>(inNode)->value();
        if (value == nullptr) {
            V2K_ReportInternal(inNode);
            return nullptr;
        }
        // The literal's own value stays with the tree. evaluation_Fit may delete its argument, so
        // it has to be given a clone.
        result = value->clone();
        break;
    }
    case V2K_ID:
        result = evaluation_Identifier(inNode, ioContext, inReport);
        break;
    case V2K_ARRAY_ID:
        // The cases that return directly skip evaluation_Fit. A list or min:typ:max value has no
        // single width to fit, and selects, concatenations and replications have already been
        // brought to the node's width.
        return evaluation_ArrayId(static_cast<V2K_ArrayId *>(inNode), ioContext, inReport);
    case V2K_SELECT:
        return evaluation_Select(static_cast<V2K_Select *>(inNode), ioContext, inReport);
    case V2K_CONCAT:
        return evaluation_Concat(static_cast<V2K_Concat *>(inNode), ioContext, inReport);
    case V2K_MULT_CONCAT:
        return evaluation_Replication(static_cast<V2K_MultConcat *>(inNode), ioContext, inReport);
    case V2K_MINTYPEMAX_EXPR:
        return evaluation_MinTypMax(static_cast<V2K_Node *>(inNode), ioContext, inReport);
    case V2K_QUESTION_COLON:
        result =
            evaluation_Conditional(static_cast<V2K_QuestionColon *>(inNode), ioContext, inReport);
        break;
    case V2K_FUNCTION_CALL:
        return V2K_EvaluateFunctionCall(static_cast<V2K_FunctionCall *>(inNode), ioContext,
                                        inReport);
    case V2K_MATH_FUNC_CALL:
        return evaluation_MathCall(static_cast<V2K_MathFuncCall *>(inNode), ioContext, inReport);
    default:
        if (inNode->isUnaryOperator()) {
            auto *unary = static_cast<V2K_UnaryOp *>(inNode);
            if (unary->getOperand() == nullptr) {
                V2K_ReportInternal(inNode);
                return nullptr;
            }
            // Operands are evaluated first and come back at the width stored in their own nodes.
            // The operator function only reads them, so they are deleted here after the call.
            V2K_ConstValue *operand = V2K_EvaluateNode(unary->getOperand(), ioContext, inReport);
            if (operand == nullptr)
                return nullptr;
            result = evaluation_Unary(kind, operand, unary);
            delete operand;
        } else if (inNode->isBinaryOperator()) {
            auto *binary = static_cast<V2K_BinaryOp *>(inNode);
            if (binary->getLeft() == nullptr || binary->getRight() == nullptr) {
                V2K_ReportInternal(inNode);
                return nullptr;
            }
            V2K_ConstValue *left = V2K_EvaluateNode(binary->getLeft(), ioContext, inReport);
            // The right operand is skipped if the left has no value, but a known left side never
            // decides alone: 0 && n has no value when n has none.
            V2K_ConstValue *right = left != nullptr
                                        ? V2K_EvaluateNode(binary->getRight(), ioContext, inReport)
                                        : nullptr;
            result = left != nullptr && right != nullptr
                         ? evaluation_Binary(kind, left, right, binary)
                         : nullptr;
            delete left;
            delete right;
        } else {
            // Every other kind, system function calls among them, has no constant value.
            return nullptr;
        }
        break;
    }
    // A null result is passed through, so the cases above needn't test for it.
    return evaluation_Fit(result, inNode);
}

V2K_ConstValue *V2K_MakeResultValue(int inKind, double inNumber, const char *inBits) {
    switch (inKind) {
    case V2K_VALUE_BASED:
        // Based results made here are unsigned; evaluation_Vector handles the signed ones.
        return inBits != nullptr ? V2K_BasedValue::fromBits(inBits, false) : nullptr;
    case V2K_VALUE_INTEGER: {
        double truncated = std::trunc(inNumber);
        // Infinity and NaN have no integer form and become 0. The test must come before the
        // conversion below, which is undefined for them.
        if (!std::isfinite(truncated))
            return new V2K_IntegerValue(0);
        // The remainder by 2 to the power 32 brings the number into a range where the cast to 64
        // bits is defined, and the cast to unsigned then wraps it. 3000000000 becomes -1294967296,
        // and -1.7, truncated to -1, stays -1.
        return new V2K_IntegerValue(static_cast<int32_t>(
            static_cast<uint32_t>(static_cast<int64_t>(std::fmod(truncated, 4294967296.0)))));
    }
    case V2K_VALUE_REAL:
        return new V2K_RealValue(inNumber);
    default:
        return nullptr;
    }
}

int32_t V2K_DeclaredWidth(const V2K_Binding *inBinding) {
    int32_t msb = 0;
    int32_t lsb = 0;
    if (V2K_Object *range = inBinding->getRange())
        return V2K_RangeBounds(range, &msb, &lsb) ? V2K_RangeWidth(msb, lsb) : 1;
    int type = V2K_BindingTypeCode(inBinding);
    if (inBinding->bindingClass() == BC_GENVAR || type == V2K_TYPE_INTEGER)
        return 32;
    if (type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME || type == V2K_TYPE_TIME)
        return 64;
    if (inBinding->bindingClass() == BC_FUNCTION) {
        V2K_Object *declaration = inBinding->getDeclaration();
        // A function declared with a type but no range returns 32 bits, and one with neither
        // returns a single bit. V2K_EvalContext::setPart recognises the typed form by this 32.
        return declaration != nullptr && declaration->kind() == V2K_FUNCTION_DECL &&
                       static_cast<V2K_Node *>(declaration)->declaredTypeCode() != 0
                   ? 32
                   : 1;
    }
    return 1;
}

// Both maps use the address of a binding as the key, so equal names from different scopes stay
// apart. Bindings must stay at the same address as long as the context is used.
V2K_EvalContext::V2K_EvalContext()
    : mValues(V2K_IdentityEqual, V2K_IdentityHash, 1),
      mParameters(V2K_IdentityEqual, V2K_IdentityHash, 1) {}

V2K_EvalContext::~V2K_EvalContext() {
    // The context owns the values in both maps and deletes them here. The bindings used as keys
    // are left alone.
    for (V2K_HashMap *map : {&mValues, &mParameters}) {
        V2K_HashSetIterator iterator(*map);
        void *value = nullptr;
        for (; iterator.current(nullptr, &value); iterator.advance())
            delete static_cast<V2K_ConstValue *>(value);
    }
}

const V2K_ConstValue *V2K_EvalContext::parameterValue(const V2K_Binding *inBinding) const {
    V2K_HashEntry *entry = mParameters.find(inBinding);
    // The value still belongs to the context, and a later replacement deletes it. Callers that
    // need to keep it must clone it.
    return entry != nullptr ? static_cast<const V2K_ConstValue *>(entry->mValue) : nullptr;
}

void V2K_EvalContext::keepParameterValue(const V2K_Binding *inBinding, V2K_ConstValue *inValue) {
    // The context takes the new value over and deletes the one it displaces. With no earlier entry
    // the pointer stays null, and deleting null does nothing.
    void *old = nullptr;
    mParameters.replace(inBinding, inValue, &old);
    delete static_cast<V2K_ConstValue *>(old);
}

// Ownership passes to the context here too. A pointer obtained earlier from lookup for the same
// binding is dangling after this call.
void V2K_EvalContext::store(V2K_Binding *inBinding, V2K_ConstValue *inValue) {
    void *old = nullptr;
    mValues.replace(inBinding, inValue, &old);
    delete static_cast<V2K_ConstValue *>(old);
}

const V2K_ConstValue *V2K_EvalContext::lookup(const V2K_Binding *inBinding) const {
    V2K_HashEntry *entry = mValues.find(inBinding);
    return entry != nullptr ? static_cast<const V2K_ConstValue *>(entry->mValue) : nullptr;
}

void V2K_EvalContext::setValue(V2K_Binding *inBinding, const V2K_ConstValue *inValue) {
    int type = V2K_BindingTypeCode(inBinding);
    // A real assigned to a real variable is kept as it is. Going through bits would round it to an
    // integer.
    if (evaluation_IsKind(inValue, V2K_VALUE_REAL) &&
        (type == V2K_TYPE_REAL || type == V2K_TYPE_REALTIME)) {
        store(inBinding, inValue->clone());
        return;
    }
    int32_t width = V2K_DeclaredWidth(inBinding);
    // Without a usable width nothing is stored, and the variable keeps its earlier value.
    if (width == 0)
        return;
    char *bits = nullptr;
    // Assigning null makes the variable unknown in every bit, which is different from having no
    // entry: lookup then finds an x value instead of nothing.
    if (inValue == nullptr) {
        bits = V2K_BitsAllX(width);
    } else if (evaluation_IsKind(inValue, V2K_VALUE_REAL)) {
        bits = evaluation_RealBits(inValue->realValue(), width);
    } else {
        int valueSigned = 0;
        char *raw = inValue->bits(&valueSigned);
        // The value is extended by its own sign: signed 1110 stored in 8 bits becomes 11111110.
        // The binding's sign is applied only to the stored result.
        bits =
            raw != nullptr ? evaluation_Resized(raw, width, valueSigned != 0) : V2K_BitsAllX(width);
        V2K_Free(raw);
    }
    store(inBinding, evaluation_Vector(bits, inBinding->isSigned()));
}

void V2K_EvalContext::setPart(V2K_Binding *inBinding, int32_t inFirst, int32_t inSecond,
                              const V2K_ConstValue *inValue) {
    int32_t msb = 0;
    int32_t lsb = 0;
    V2K_Object *range = inBinding->getRange();
    // A typed function without a range can still be assigned in parts, as if it were declared
    // [31:0]. Any other name without a range is left unchanged.
    bool typedFunction = inBinding->bindingClass() == BC_FUNCTION && range == nullptr &&
                         V2K_DeclaredWidth(inBinding) == 32;
    if (inValue == nullptr || (range == nullptr && !typedFunction))
        return;
    if (range != nullptr && !V2K_RangeBounds(range, &msb, &lsb))
        return;
    if (typedFunction)
        msb = 31;
    bool descending = msb >= lsb;
    // A slice written against the declared direction is ignored, as is one that lies wholly
    // outside the declaration. A single bit has no direction and always passes this test.
    if (inFirst != inSecond && (inFirst > inSecond) != descending)
        return;
    int32_t low = msb < lsb ? msb : lsb;
    int32_t high = msb < lsb ? lsb : msb;
    int32_t sliceLow = inFirst < inSecond ? inFirst : inSecond;
    int32_t sliceHigh = inFirst < inSecond ? inSecond : inFirst;
    if (sliceHigh < low || sliceLow > high)
        return;
    const V2K_ConstValue *current = lookup(inBinding);
    int32_t width = V2K_RangeWidth(msb, lsb);
    if (width == 0)
        return;
    // This is a read, change and store: bits outside the slice keep their present values. If there
    // is no earlier value of the declared width, they start as x.
    char *bits = current != nullptr ? current->bits(nullptr) : nullptr;
    if (bits == nullptr || evaluation_Length(bits) != width) {
        V2K_Free(bits);
        bits = V2K_BitsAllX(width);
    }
    char *raw = inValue->bits(nullptr);
    if (raw == nullptr) {
        V2K_Free(bits);
        return;
    }
    // The width is computed in 64 bits because the slice may reach far beyond the declaration at
    // either end. Above the limit no part is made, the loop below doesn't run and the earlier bits
    // are stored again.
    int64_t sliceWidth = int64_t{sliceHigh} - sliceLow + 1;
    char *part = sliceWidth <= kMaxConstantWidth
                     ? evaluation_Resized(raw, static_cast<int32_t>(sliceWidth), false)
                     : nullptr;
    V2K_Free(raw);
    // The slice's rightmost index takes the value's last bit.
    int32_t rightIndex = descending ? sliceLow : sliceHigh;
    for (int64_t j = 0; part != nullptr && j < sliceWidth; j++) {
        // The walk goes from the least significant bit leftwards. Writing 10 to [5:4] of a value
        // declared [7:0] puts the 0 at index 4, position 3, and then the 1 at index 5, position 2.
        int64_t index = descending ? rightIndex + j : rightIndex - j;
        // Indices outside the declaration are skipped, but they still use up their bit of the
        // value, so the bits that do land stay aligned.
        if (index < low || index > high)
            continue;
        int64_t position = descending ? msb - index : index - msb;
        bits[position] = part[sliceWidth - 1 - j];
    }
    V2K_Free(part);
    // Storing deletes the value that current points to, so this has to be the last step that could
    // depend on it.
    store(inBinding, evaluation_Vector(bits, inBinding->isSigned()));
}

V2K_ConstValue *V2K_Object::evaluateConstant(int inReport) {
    // The context is new for each call: it holds no variables, and parameter values are reused
    // only within this one evaluation. The caller owns the result, and null means that the
    // expression isn't constant.
    V2K_EvalContext context;
    return V2K_EvaluateNode(this, context, inReport);
}
