// What the parts of constant evaluation share: the messages they report, the values they make
// and the operator rules. Not for use outside the evaluator.
#pragma once

#include <cstdint>

class V2K_BinaryOp;
class V2K_Binding;
class V2K_EvalContext;
class V2K_ConstValue;
class V2K_Object;
class V2K_UnaryOp;

enum {
    V2K_MSG_REAL_MODULUS = 166,
    V2K_MSG_OUT_OF_DOMAIN = 316,
    V2K_MSG_UNSIZED = 324,
    V2K_MSG_DIVISION_BY_ZERO = 329,
};

// A message at the node; the second form quotes the node's expression.
void evaluation_Report(int inSeverity, int inNumber, const V2K_Object *inNode);
void evaluation_ReportWithText(int inSeverity, int inNumber, const V2K_Object *inNode);

bool evaluation_IsKind(const V2K_ConstValue *inValue, int inKind);
// The node's width, or inDefault when it has none.
int32_t evaluation_Width(const V2K_Object *inNode, int32_t inDefault);
int32_t evaluation_Length(const char *inBits);
char *evaluation_Resized(const char *inBits, int32_t inWidth, bool inSignExtend);
// A based value of the bits (taken over).
V2K_ConstValue *evaluation_Vector(char *ioBits, bool inSigned);
// The value (taken over) at the node's width and signedness.
V2K_ConstValue *evaluation_Fit(V2K_ConstValue *inValue, const V2K_Object *inNode);
// The bits (taken over) at the node's width and signedness.
V2K_ConstValue *evaluation_NodeVector(char *ioBits, const V2K_Object *inNode);
V2K_ConstValue *evaluation_Integer(int64_t inValue);
V2K_ConstValue *evaluation_Real(double inValue);
// A one-bit truth: 1, 0, or -1 for x.
V2K_ConstValue *evaluation_Truth(int inTruth);
// 1, 0, or -1 when the value is neither true nor false.
int evaluation_TruthOf(const V2K_ConstValue *inValue);
double evaluation_RealOf(const V2K_ConstValue *inValue);
// The two's complement bits of a real rounded to the nearest integer.
char *evaluation_RealBits(double inValue, int32_t inWidth);
// The two's complement negation at the same width (taken over).
char *evaluation_Negated(char *ioBits);
// The declared bounds of a name's values: its range, [31:0] for an integer, a genvar and a
// typed function without range, [63:0] for a real or a time; false for a scalar.
bool evaluation_DeclaredBounds(const V2K_Binding *inBinding, int32_t *outMsb, int32_t *outLsb);
// The integer of an index expression; false when it is not constant, with *outUnknown set when
// it holds x or z.
bool evaluation_Index(V2K_Object *inExpression, V2K_EvalContext &ioContext, int inReport,
                      int64_t *outIndex, bool *outUnknown);
// The indices [left:right] a bit select, a part select or an indexed part select names, in a
// name declared descending or ascending; false when an index is not constant, with *outUnknown
// set when one holds x or z.
bool evaluation_SelectBounds(V2K_Object *inSelect, bool inDescending, V2K_EvalContext &ioContext,
                             int inReport, int64_t *outLeft, int64_t *outRight, bool *outUnknown);
// Reports "Division by zero." at the node; null.
V2K_ConstValue *evaluation_DivisionByZero(const V2K_Object *inNode);

// The operators applied to their operands' values at the node.
V2K_ConstValue *evaluation_Unary(int inKind, const V2K_ConstValue *inValue, V2K_UnaryOp *inNode);
V2K_ConstValue *evaluation_Binary(int inKind, const V2K_ConstValue *inA, const V2K_ConstValue *inB,
                                  V2K_BinaryOp *inNode);
