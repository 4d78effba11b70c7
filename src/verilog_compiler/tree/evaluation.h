// Constant evaluation: the value of a constant expression computed from the sized tree, on
// bit strings of any width for vectors and on 32-bit integers and doubles where both operands
// are such. Every result is a new value that the caller deletes, or null when the expression is
// not constant. The values are those the run time computes for the same operands (IEEE 1364),
// so that a parameter and the same expression simulated agree.
#pragma once

#include <cstdint>

#include "verilog_compiler/front_end/hash_tables.h"

class V2K_Binding;
class V2K_ConstValue;
class V2K_Object;

// The current values of the names a constant function works on, each a based value of its
// name's declared width; and the values of the parameters met so far, which cannot change
// while one evaluation lasts.
class V2K_EvalContext : public V2K_Allocated {
public:
    V2K_EvalContext();
    ~V2K_EvalContext();
    V2K_EvalContext(const V2K_EvalContext &) = delete;
    V2K_EvalContext &operator=(const V2K_EvalContext &) = delete;

    // Stores a copy of the value (all x for null), its bits right-aligned in the declared width.
    void setValue(V2K_Binding *inBinding, const V2K_ConstValue *inValue);
    // Stores the value's bits right-aligned in the slice [inFirst:inSecond] of the current value,
    // clipped to the declared bounds; a slice against the declaration's direction, or wholly
    // outside it, changes nothing.
    void setPart(V2K_Binding *inBinding, int32_t inFirst, int32_t inSecond,
                 const V2K_ConstValue *inValue);
    // The current value, or null.
    const V2K_ConstValue *lookup(const V2K_Binding *inBinding) const;
    // The value a parameter was found to have, or null; keeping one takes it over.
    const V2K_ConstValue *parameterValue(const V2K_Binding *inBinding) const;
    void keepParameterValue(const V2K_Binding *inBinding, V2K_ConstValue *inValue);

private:
    // Takes the value over, replacing the old one.
    void store(V2K_Binding *inBinding, V2K_ConstValue *inValue);

    V2K_HashMap mValues;
    V2K_HashMap mParameters;
};

// The recursive evaluator; the other messages are reported whatever the report flag, which
// governs the constant functions' own.
V2K_ConstValue *V2K_EvaluateNode(V2K_Object *inNode, V2K_EvalContext &ioContext, int inReport);

// Runs a constant function for the call: its arguments are evaluated in the caller's context,
// its body in a context of its own. Null when the function is not constant (it reads a name
// outside itself, calls a task, recurses without being automatic or nests calls beyond the
// limit) or a statement cannot be executed; the report flag governs the messages.
V2K_ConstValue *V2K_EvaluateFunctionCall(class V2K_FunctionCall *inCall, V2K_EvalContext &ioCaller,
                                         int inReport);

// The iterations the loops of one constant-function call may run in all; beyond them the call
// is not constant (message 98). The setter answers the old limit.
constexpr int64_t kConstantLoopLimit = 1000000;
int64_t V2K_SetConstantLoopLimit(int64_t inLimit);

// Result kinds of V2K_MakeResultValue: a based value "%d'b%s" of the bits, an integer of the
// number truncated toward zero (low 32 bits), a real.
V2K_ConstValue *V2K_MakeResultValue(int inKind, double inNumber, const char *inBits);

// The width a constant function gives the name's values; 0 when it is wider than constants may
// be (such a name takes no value).
int32_t V2K_DeclaredWidth(const V2K_Binding *inBinding);
