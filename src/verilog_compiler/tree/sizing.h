// Expression typing and sizing: the value domain of an expression, and the bit width and
// signedness of every node of an expression, stored in the nodes. Operands of context-determined
// operators take the width of their context (Verilog-2001's rules); self-determined operands
// (shift amounts, exponents, concatenation items, condition, reduction and logical operands)
// keep their own.
#pragma once

#include <cstdint>

class V2K_Binding;
class V2K_ConstValue;
class V2K_Object;

// Sizing modes: the context width reaches identifiers and literals (evaluation, deep copy, code
// generation), or they keep their own widths (parameter values, call arguments; unsized x and z
// literals still widen).
enum V2K_SizeMode : int {
    V2K_SIZE_OWN = 0,
    V2K_SIZE_FULL = 1,
};

// Value domains, equal to the value kinds of constants where they meet.
enum V2K_Domain : int {
    V2K_DOMAIN_STRING = 0,
    V2K_DOMAIN_VECTOR = 1,
    V2K_DOMAIN_INTEGER = 2,
    V2K_DOMAIN_REAL = 3,
    V2K_DOMAIN_MINTYPMAX = 4,
    V2K_DOMAIN_LIST = 5,
    V2K_DOMAIN_UNKNOWN = 6,
};

int V2K_GetExpressionType(V2K_Object *inExpression);

// The unpacked dimensions of a name (a V2K_RANGE_LIST): those its binding knows, else those of
// its declaration's array item; null for a name that is not an array.
V2K_Object *V2K_ArrayDimensionsOf(const V2K_Binding *inBinding);

// Sizes the node and everything below it; the width (0: the node has none, or it cannot be
// computed) and the signedness. Statements, declarations and design units size their
// expressions.
int32_t computeExprWidth(V2K_Object *inNode, int *outSigned, int inMode);
// Pushes a context width down an operator tree to its context-determined operands.
void V2K_PropagateWidth(V2K_Object *inNode, int32_t inWidth, int inMode);
// The width and signedness of a constant value.
int32_t V2K_ValueWidth(const V2K_ConstValue *inValue, int *outSigned);
// The declared width and signedness of one element of the named object (a parameter's: of its
// type or range, else of its value); 0 when its range has no constant width.
int32_t V2K_DeclaredWidth(V2K_Binding *inBinding, int *outSigned);
// Sizes the arguments of a task or function call against the formals they are passed to.
void V2K_SizeCallArguments(V2K_Object *inCall, int inMode);
// The port direction of the binding of an identifier or select (3: not a port); of a
// concatenation, that of its first item that is a port.
int V2K_GetBindingClass(V2K_Object *inExpression);

// The type code of the name's declaration (its binding's, else its declaration's), 0 for none.
int V2K_BindingTypeCode(const V2K_Binding *inBinding);

// The parameters whose values are being sized or evaluated, innermost last. Sizing and
// evaluation keep one trail each.
struct V2K_ParameterTrail {
    static constexpr int kDepth = 1024;
    const V2K_Binding *mEntries[kDepth];
    int mCount = 0;
};

// Marks a parameter on a trail while its value is computed: a value that names its own
// parameter finds the mark and is not constant, instead of recursing without end (so is a
// nesting deeper than the trail).
class V2K_ParameterGuard {
public:
    V2K_ParameterGuard(V2K_ParameterTrail &ioTrail, const V2K_Binding *inBinding);
    ~V2K_ParameterGuard();
    V2K_ParameterGuard(const V2K_ParameterGuard &) = delete;
    V2K_ParameterGuard &operator=(const V2K_ParameterGuard &) = delete;

    bool isRecursive() const { return mRecursive; }

private:
    V2K_ParameterTrail &mTrail;
    bool mRecursive = false;
};

// Constants and widths are not computed beyond this many bits: a range or a replication count
// from bad input must not take the machine's memory.
constexpr int32_t kMaxConstantWidth = 1 << 24;
// The width of the range [inMsb:inLsb], or 0 beyond kMaxConstantWidth.
int32_t V2K_RangeWidth(int32_t inMsb, int32_t inLsb);

// The bounds of a range whose bounds are constant; false otherwise.
bool V2K_RangeBounds(V2K_Object *inRange, int32_t *outMsb, int32_t *outLsb);
// The declaration item of a parameter (the assignment whose left side names the binding), or
// null.
V2K_Object *V2K_FindDeclarationItem(const V2K_Binding *inBinding);
