// Formulas: the kernel's one expression language. A parse builds a tree of the node classes
// below; every node evaluates to a complex pair (real, imaginary), of which real analyses use
// the real part only.
#pragma once

#include <cstdint>
#include <memory>

#include "korva/formula.h"

struct T_OutputItem;

// A caller's named value that formulas parsed with bindings read instead of circuit signals.
// Arrays of bindings end with a record whose name is null; the caller writes the current
// values before each evaluation.
struct FormulaBinding {
    const char *mName;
    double mReal;
    double mImag;
};

// Operator and function codes of the nodes.
enum T_FormulaCode : int32_t {
    FORMULA_ADD = 0,
    FORMULA_SUBTRACT = 1,
    FORMULA_MULTIPLY = 2,
    FORMULA_DIVIDE = 3,
    FORMULA_MODULO = 4,
    FORMULA_POWER = 5,
    FORMULA_GT = 6,
    FORMULA_GE = 7,
    FORMULA_LT = 8,
    FORMULA_LE = 9,
    FORMULA_EQ = 10,
    FORMULA_NE = 11,
    FORMULA_AND = 12,
    FORMULA_OR = 13,
    FORMULA_NOT = 14,
    FORMULA_ABS = 15,
    FORMULA_ACOS = 16,
    FORMULA_AGAUSS = 17,
    FORMULA_ASIN = 18,
    FORMULA_ATAN = 19,
    FORMULA_AUNIF = 20,
    FORMULA_CONJ = 21,
    FORMULA_COS = 22,
    FORMULA_COSH = 23,
    FORMULA_DERIV = 24,
    FORMULA_DB = 25,
    FORMULA_EVAL = 26,
    FORMULA_EXP = 27,
    FORMULA_FREQ = 28,
    FORMULA_GROUPDELAY = 29,
    FORMULA_GAUSS = 30,
    FORMULA_IMAG = 31,
    FORMULA_INT = 32,
    FORMULA_LN = 33,
    FORMULA_LOG10 = 34,
    FORMULA_MIN = 35,
    FORMULA_MAG = 36,
    FORMULA_MAX = 37,
    FORMULA_MOD = 38,
    FORMULA_PHASE = 39,
    FORMULA_P10 = 40,
    FORMULA_POW = 41,
    FORMULA_PWR = 42,
    FORMULA_REAL = 43,
    FORMULA_INTEGRAL = 44,
    FORMULA_SGN = 45,
    FORMULA_SIGN = 46,
    FORMULA_SIN = 47,
    FORMULA_SINH = 48,
    FORMULA_SQR = 49,
    FORMULA_SQRT = 50,
    FORMULA_TAN = 51,
    FORMULA_TANH = 52,
    FORMULA_TIME = 53,
    FORMULA_TRUNC = 54,
    FORMULA_UNIF = 55,
    FORMULA_VALIF = 56,
    FORMULA_X = 57,
    FORMULA_UNKNOWN = 58
};

class FormulaNode {
public:
    virtual ~FormulaNode() = default;
    // Appends the solver unknowns the node reads to a malloc'ed array; 0 when memory ran out.
    virtual int16_t CollectIndexes(int32_t **ioIndexes, int16_t *ioCount);
    // Resets the history of derivative, integral and phase nodes before a run.
    virtual void AssignParameters() {}
    // Moves that history on after an accepted point.
    virtual void ShiftParameters() {}
    // 1 when evaluated; 0 after one message in the evaluation context, outputs then 0.
    virtual uint8_t Evaluate(double *outReal, double *outImag) = 0;
    virtual uint8_t IsComplex(int32_t inAnalysis) = 0;
    // The value can change during a run (time, frequency, swept value, circuit signals).
    virtual uint8_t DependsOnTime() = 0;
    // Every reference was resolved.
    virtual uint8_t IsValid() { return 1; }
};

class Formula : public FormulaNode {
public:
    explicit Formula(FormulaNode *inRoot) : mRoot(inRoot) {}
    int16_t CollectIndexes(int32_t **ioIndexes, int16_t *ioCount) override;
    void AssignParameters() override;
    void ShiftParameters() override;
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t inAnalysis) override;
    uint8_t DependsOnTime() override;

    std::unique_ptr<FormulaNode> mRoot;
};

// FREQ, TIME and X: the independent variable.
class FormulaOperatorNode : public FormulaNode {
public:
    explicit FormulaOperatorNode(int32_t inCode) : mCode(inCode) {}
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t) override { return 0; }
    uint8_t DependsOnTime() override { return 1; }

    int32_t mCode;
};

class FormulaUnaryNode : public FormulaOperatorNode {
public:
    FormulaUnaryNode(int32_t inCode, FormulaNode *inFirst)
        : FormulaOperatorNode(inCode), mFirst(inFirst) {}
    int16_t CollectIndexes(int32_t **ioIndexes, int16_t *ioCount) override;
    void AssignParameters() override;
    void ShiftParameters() override;
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t inAnalysis) override;
    uint8_t DependsOnTime() override;

    std::unique_ptr<FormulaNode> mFirst;

protected:
    // The operands, first to last; the history and index walks take them last first.
    virtual int operandCount() const { return 1; }
    virtual FormulaNode *operand(int) const { return mFirst.get(); }
};

class FormulaBinaryNode : public FormulaUnaryNode {
public:
    FormulaBinaryNode(int32_t inCode, FormulaNode *inFirst, FormulaNode *inSecond)
        : FormulaUnaryNode(inCode, inFirst), mSecond(inSecond) {}
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t inAnalysis) override;

    std::unique_ptr<FormulaNode> mSecond;

protected:
    int operandCount() const override { return 2; }
    FormulaNode *operand(int inIndex) const override {
        return inIndex == 1 ? mSecond.get() : FormulaUnaryNode::operand(inIndex);
    }
};

// AGAUSS, GAUSS (divisor as third operand) and AUNIF, UNIF (draw count as third operand).
class FormulaTernaryNode : public FormulaBinaryNode {
public:
    FormulaTernaryNode(int32_t inCode, FormulaNode *inFirst, FormulaNode *inSecond,
                       FormulaNode *inThird)
        : FormulaBinaryNode(inCode, inFirst, inSecond), mThird(inThird) {}
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t) override { return 0; }

    std::unique_ptr<FormulaNode> mThird;

protected:
    int operandCount() const override { return 3; }
    FormulaNode *operand(int inIndex) const override {
        return inIndex == 2 ? mThird.get() : FormulaBinaryNode::operand(inIndex);
    }
    // The statistical draw with the given count operand (null: one draw).
    uint8_t evaluateDraw(double *outReal, double *outImag, FormulaNode *inCount);
};

// AGAUSS and GAUSS with a draw count as fourth operand.
class FormulaQuaternaryNode : public FormulaTernaryNode {
public:
    FormulaQuaternaryNode(int32_t inCode, FormulaNode *inFirst, FormulaNode *inSecond,
                          FormulaNode *inThird, FormulaNode *inFourth)
        : FormulaTernaryNode(inCode, inFirst, inSecond, inThird), mFourth(inFourth) {}
    uint8_t Evaluate(double *outReal, double *outImag) override;

    std::unique_ptr<FormulaNode> mFourth;

protected:
    int operandCount() const override { return 4; }
    FormulaNode *operand(int inIndex) const override {
        return inIndex == 3 ? mFourth.get() : FormulaTernaryNode::operand(inIndex);
    }
};

// Condition, then-value, else-value: "?:", IF THEN ELSE, EVAL and VALIF.
class FormulaTernaryFunctionNode : public FormulaTernaryNode {
public:
    FormulaTernaryFunctionNode(FormulaNode *inCondition, FormulaNode *inThen, FormulaNode *inElse)
        : FormulaTernaryNode(FORMULA_VALIF, inCondition, inThen, inElse) {}
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t inAnalysis) override;
};

// Nodes with a history: derivative, group delay, phase and integral.
class FormulaPhaseNode : public FormulaUnaryNode {
public:
    FormulaPhaseNode(int32_t inCode, FormulaNode *inFirst) : FormulaUnaryNode(inCode, inFirst) {}
    void AssignParameters() override;
    void ShiftParameters() override;
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t inAnalysis) override;

    double mReal = 0.0;
    double mImag = 0.0;
    double mX = 0.0;
    double mPhase = 0.0;
    int16_t mTurns = 0;
    double mPreviousReal = 0.0;
    double mPreviousImag = 0.0;
    double mPreviousX = 0.0;
    double mPreviousPhase = 0.0;
    int16_t mPreviousTurns = 0;
    uint8_t mNoHistory = 1;
};

class FormulaNumberNode : public FormulaNode {
public:
    explicit FormulaNumberNode(double inValue) : mValue(inValue) {}
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t) override { return 0; }
    uint8_t DependsOnTime() override { return 0; }

    double mValue;
};

// A node voltage, voltage difference or current of the circuit, read through its output item.
class FormulaElectricalNode : public FormulaNode {
public:
    // Nets are created for voltage references while gDeviceFormulaMode is set.
    FormulaElectricalNode(int32_t inAnalysis, const char *inScope, const char *inText,
                          const char *inFirstNode, const char *inSecondNode, bool inVoltage);
    ~FormulaElectricalNode() override;
    int16_t CollectIndexes(int32_t **ioIndexes, int16_t *ioCount) override;
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t inAnalysis) override { return inAnalysis == 4; }
    uint8_t DependsOnTime() override { return 1; }
    uint8_t IsValid() override { return mResolved; }

    char *mScope;
    const char *mText;
    T_OutputItem *mItem;
    uint8_t mResolved;
};

// A reference bound to a caller's FormulaBinding record.
class FormulaIdentifierNode : public FormulaNode {
public:
    // Binds to the first record named like the text or the alternative name (may be null).
    FormulaIdentifierNode(const FormulaBinding *inBindings, const char *inText,
                          const char *inAlternative);
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t inAnalysis) override { return inAnalysis == 4; }
    uint8_t DependsOnTime() override { return 1; }
    uint8_t IsValid() override { return mResolved; }

    const char *mText;
    int32_t mBinding = -1;
    const double *mReal = nullptr;
    const double *mImag = nullptr;
    uint8_t mResolved = 0;
};

class FormulaParamNode : public FormulaNode {
public:
    explicit FormulaParamNode(int32_t inIndex) : mIndex(inIndex) {}
    uint8_t Evaluate(double *outReal, double *outImag) override;
    uint8_t IsComplex(int32_t) override { return 0; }
    uint8_t DependsOnTime() override { return 0; }

    int32_t mIndex;
};

// What one evaluation runs for; set by formula_Evaluate.
struct T_FormulaContext {
    int32_t mAnalysis; // ANALYSISTYPE, 0 for none
    double mX;         // time, frequency or swept value
    char *mErrorBuffer;
    int32_t mErrorSize;
    // Set while a parameter's value is computed at load: a logarithm of a value <= 0 is then
    // no number, which the load refuses naming the parameter, where a running formula takes
    // the floor and goes on.
    bool mLoadTimeValue;
};

extern T_FormulaContext gFormulaContext;

// Set by the device elaboration while it evaluates a device line's values: voltage references
// then create the nets they name.
extern int16_t gDeviceFormulaMode;

// The circuit's side of electrical references (V(...), I(...)), which the result lists
// register at start-up: the output item a reference names (creating first, in device formula
// mode, the nets a voltage names; null when unknown), the unknowns its value depends on (0 when
// memory ran out) and its value in the evaluation's analysis at x (0 when it has none there).
struct T_FormulaReferences {
    T_OutputItem *(*mResolve)(int32_t inAnalysis, const char *inScope, const char *inText,
                              const char *inFirstNode, const char *inSecondNode, bool inVoltage);
    int16_t (*mCollectIndexes)(const T_OutputItem *inItem, int32_t **ioIndexes, int16_t *ioCount);
    uint8_t (*mEvaluate)(const T_OutputItem *inItem, int32_t inAnalysis, double inX,
                         double *outReal, double *outImag);
};
void formula_SetReferences(const T_FormulaReferences &inReferences);

// Writes an evaluation failure into the context's error buffer.
void formula_EvaluationError(const char *inFormat, ...) KORVA_PRINTF(1, 2);
// Appends one unknown to a growing index array; false when memory ran out.
bool formula_AppendIndex(int32_t **ioIndexes, int16_t *ioCount, int32_t inIndex);

// Parses a formula for an analysis kind (0: none) in a scope (null: top level), against the
// bindings when given; null with the message in the buffer.
Formula *formula_ParseText(int32_t inAnalysis, const char *inScope, const char *inText,
                           const FormulaBinding *inBindings, char *ioError, int32_t inErrorSize);
// Whether the last parse met a call of a function the formula engine does not have: a fault of
// the formula itself, not of what it names.
int16_t formula_LastParseMetUnknownFunction();
// As formula_ParseText, refusing formulas that would yield complex values in the kind.
Formula *formula_Parse(int32_t inAnalysis, const char *inScope, const char *inText,
                       const FormulaBinding *inBindings, char *ioError, int32_t inErrorSize);
int16_t formula_GetIndexes(Formula *inFormula, int32_t **outIndexes, int16_t *outCount);
int16_t formula_Evaluate(Formula *inFormula, int32_t inAnalysis, double inX, double *outValue,
                         char *ioError, int32_t inErrorSize);
void formula_AssignParameters(Formula *ioFormula);
void formula_ShiftParameters(Formula *ioFormula);
void formula_Delete(Formula *inFormula);
