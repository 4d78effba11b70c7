// Expression kinds: unary and binary operators, concatenations, the conditional operator,
// min:typ:max expressions, function and task calls, and the Verilog-AMS calls and events.
#pragma once

#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/object.h"

// Children: attributes, operand; built as (operand, attributes).
class V2K_UnaryOp : public V2K_Sized<V2K_Members<2>> {
public:
    V2K_UnaryOp(V2K_Object *inOperand, V2K_Object *inAttributes) {
        setMembers({inAttributes, inOperand});
    }
    bool isUnaryOperator() const override { return true; }
    V2K_Object *getAttributes() const override { return child(0); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 0); }
    V2K_Object *getOperand() const { return child(1); }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    bool isReal() const override;
    // A real operand is warned about where the operator takes none.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
};

template <int K> class V2K_UnaryOperator : public V2K_UnaryOp {
public:
    using V2K_UnaryOp::V2K_UnaryOp;
    int kind() const override { return K; }
};

using V2K_UnaryAdd = V2K_UnaryOperator<V2K_UNARY_ADD>;
using V2K_UnarySub = V2K_UnaryOperator<V2K_UNARY_SUB>;
using V2K_UnaryLognot = V2K_UnaryOperator<V2K_UNARY_LOGNOT>;
using V2K_UnaryBitnot = V2K_UnaryOperator<V2K_UNARY_BITNOT>;
using V2K_UnaryBitand = V2K_UnaryOperator<V2K_UNARY_BITAND>;
using V2K_UnaryBitor = V2K_UnaryOperator<V2K_UNARY_BITOR>;
using V2K_UnaryBitnand = V2K_UnaryOperator<V2K_UNARY_BITNAND>;
using V2K_UnaryBitnor = V2K_UnaryOperator<V2K_UNARY_BITNOR>;
using V2K_UnaryBitxnor = V2K_UnaryOperator<V2K_UNARY_BITXNOR>;
using V2K_UnaryBitxor = V2K_UnaryOperator<V2K_UNARY_BITXOR>;

// The Verilog-AMS port access operator: a unary operator without attributes.
class V2K_PortAccessOp : public V2K_UnaryOp {
public:
    explicit V2K_PortAccessOp(V2K_Object *inOperand) : V2K_UnaryOp(inOperand, nullptr) {}
    int kind() const override { return V2K_PORT_ACCESS_OP; }
};

// Children: left, attributes, right; built as (left, right, attributes).
class V2K_BinaryOp : public V2K_Sized<V2K_Members<3>> {
public:
    V2K_BinaryOp(V2K_Object *inLeft, V2K_Object *inRight, V2K_Object *inAttributes) {
        setMembers({inLeft, inAttributes, inRight});
    }
    bool isBinaryOperator() const override { return true; }
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
    V2K_Object *getLeft() const { return child(0); }
    V2K_Object *getRight() const { return child(2); }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    bool isReal() const override;
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
};

template <int K> class V2K_BinaryOperator : public V2K_BinaryOp {
public:
    using V2K_BinaryOp::V2K_BinaryOp;
    int kind() const override { return K; }
};

using V2K_Add = V2K_BinaryOperator<V2K_ADD>;
using V2K_Sub = V2K_BinaryOperator<V2K_SUB>;
using V2K_Mul = V2K_BinaryOperator<V2K_MUL>;
using V2K_Div = V2K_BinaryOperator<V2K_DIV>;
using V2K_Mod = V2K_BinaryOperator<V2K_MOD>;
// Named apart from the math wrapper V2K_Exp.
using V2K_ExpOperator = V2K_BinaryOperator<V2K_EXP>;
using V2K_Logequality = V2K_BinaryOperator<V2K_LOGEQUALITY>;
using V2K_Loginequality = V2K_BinaryOperator<V2K_LOGINEQUALITY>;
using V2K_Caseequality = V2K_BinaryOperator<V2K_CASEEQUALITY>;
using V2K_Caseinequality = V2K_BinaryOperator<V2K_CASEINEQUALITY>;
using V2K_Logand = V2K_BinaryOperator<V2K_LOGAND>;
using V2K_Logor = V2K_BinaryOperator<V2K_LOGOR>;
using V2K_Bitxnor = V2K_BinaryOperator<V2K_BITXNOR>;
using V2K_Bitxor = V2K_BinaryOperator<V2K_BITXOR>;
using V2K_Bitand = V2K_BinaryOperator<V2K_BITAND>;
using V2K_Bitor = V2K_BinaryOperator<V2K_BITOR>;
using V2K_Lt = V2K_BinaryOperator<V2K_LT>;
using V2K_Gt = V2K_BinaryOperator<V2K_GT>;
using V2K_Leq = V2K_BinaryOperator<V2K_LEQ>;
using V2K_Geq = V2K_BinaryOperator<V2K_GEQ>;
using V2K_Lshift = V2K_BinaryOperator<V2K_LSHIFT>;
using V2K_Alshift = V2K_BinaryOperator<V2K_ALSHIFT>;
using V2K_Rshift = V2K_BinaryOperator<V2K_RSHIFT>;
using V2K_Arshift = V2K_BinaryOperator<V2K_ARSHIFT>;

class V2K_Concat : public V2K_GeneratedName<V2K_Sized<V2K_ArrayNode>> {
public:
    V2K_Concat() = default;
    // Takes the items of the list over one by one, emptying its entries.
    explicit V2K_Concat(V2K_ArrayNode *ioItems);
    int kind() const override { return V2K_CONCAT; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    bool isList() const override { return true; }
    // Every element as a target.
    int checkLValue(V2K_SymbolTable *inTable, int inRegion, V2K_Object *inStatement, int inReserved,
                    int inImplicit, int inAnalog) override;
    // Unsized based numbers among the elements are warned about.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // Real elements are warned about; the elements are checked up to the first that fails.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
};

// Children: count, concatenation.
class V2K_MultConcat : public V2K_GeneratedName<V2K_Sized<V2K_Members<2>>> {
public:
    V2K_MultConcat(V2K_Object *inCount, V2K_Object *inConcat) { setMembers({inCount, inConcat}); }
    int kind() const override { return V2K_MULT_CONCAT; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
};

class V2K_MintypemaxExpr : public V2K_Sized<V2K_Members<3>, 14> {
public:
    V2K_MintypemaxExpr(V2K_Object *inMin, V2K_Object *inTyp, V2K_Object *inMax) {
        setMembers({inMin, inTyp, inMax});
    }
    int kind() const override { return V2K_MINTYPEMAX_EXPR; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
};

// Children: condition, true value, false value, attributes. Width, signedness and has-size are
// words of their own.
class V2K_QuestionColon : public V2K_Members<4> {
public:
    V2K_QuestionColon(V2K_Object *inCondition, V2K_Object *inTrue, V2K_Object *inFalse,
                      V2K_Object *inAttributes) {
        setMembers({inCondition, inTrue, inFalse, inAttributes});
    }
    int kind() const override { return V2K_QUESTION_COLON; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    V2K_Object *getAttributes() const override { return child(3); }
    uint32_t setSize(uint32_t inWidth) override;
    uint32_t getSize() const override { return mWidth; }
    void setSigned(int inFlag) override { mSigned = (inFlag & 1) != 0; }
    bool isSigned() const override { return mSigned; }
    bool hasSize() const override { return mHasSize; }

private:
    uint32_t mWidth = 0;
    bool mSigned = false;
    bool mHasSize = false;
};

// Task, function, system and PLA calls: child 0 names the callee.
class V2K_CallBase : public V2K_ArrayNode {
public:
    // The binding of child 0 when it is a bound identifier.
    virtual V2K_Binding *getNameBinding() const { return V2K_BindingOf(childOrNull(0)); }
    virtual const char *getCalledName() const;
    virtual V2K_Object *getArguments() const = 0;
    // The declaration of the callee, except for a name of class BC_ACCESS_FUNCTION.
    V2K_Object *getCalledDeclaration() const;
    virtual V2K_Object *getNameId() const { return childOrNull(0); }
    // The calls are checked by the operand pass: the callee is resolved, the arguments counted
    // against its ports and checked.
    int check(V2K_SymbolTable *, int, int) override { return 1; }
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    // The callee found for a name that was not yet declared where the call stands.
    virtual void rebindCallee(V2K_Binding *inBinding);

protected:
    V2K_CallBase(std::initializer_list<V2K_Object *> inChildren);
};

// A call that is on the reference list of its name's binding while it holds it.
class V2K_RegisteredCall : public V2K_CallBase {
public:
    ~V2K_RegisteredCall() override;
    // The binding is going away: the name loses it.
    void forgetBinding();
    // The call moves to the new binding's references with its name.
    void rebindCallee(V2K_Binding *inBinding) override;

protected:
    V2K_RegisteredCall(std::initializer_list<V2K_Object *> inChildren);

private:
    V2K_Binding *mRegistered;
};

// Children: name id, arguments, attributes.
class V2K_FunctionCall : public V2K_GeneratedName<V2K_Sized<V2K_RegisteredCall>> {
public:
    V2K_FunctionCall(V2K_Object *inName, V2K_Object *inArguments, V2K_Object *inAttributes)
        : V2K_GeneratedName({inName, inArguments, inAttributes}) {}
    int kind() const override { return V2K_FUNCTION_CALL; }
    bool isReal() const override;
    // The call of the function's member with the arguments' values.
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    V2K_Object *getArguments() const override { return child(1); }
    V2K_Object *getAttributes() const override { return child(2); }
};

// Children: name id, attributes, arguments.
class V2K_TaskCall : public V2K_RegisteredCall {
public:
    V2K_TaskCall(V2K_Object *inName, V2K_Object *inAttributes, V2K_Object *inArguments)
        : V2K_RegisteredCall({inName, inAttributes, inArguments}) {}
    int kind() const override { return V2K_TASK_CALL; }
    V2K_Object *getArguments() const override { return child(2); }
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
};

// System and PLA calls name the callee with a V2K_NAME.
class V2K_SystemCallBase : public V2K_CallBase {
public:
    V2K_Binding *getNameBinding() const override { return nullptr; }
    const char *getCalledName() const override { return V2K_NameOf(childOrNull(0)); }
    V2K_Object *getNameId() const override { return nullptr; }

protected:
    using V2K_CallBase::V2K_CallBase;
};

// Children: name, arguments, a third child the parser leaves empty.
class V2K_SysFunctionCall : public V2K_Sized<V2K_SystemCallBase> {
public:
    V2K_SysFunctionCall(V2K_Object *inName, V2K_Object *inArguments, V2K_Object *inThird)
        : V2K_Sized({inName, inArguments, inThird}) {}
    int kind() const override { return V2K_SYS_FUNCTION_CALL; }
    bool isReal() const override;
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    V2K_Object *getArguments() const override { return child(1); }
};

// Children: name, a second child the parser leaves empty, arguments, attributes.
class V2K_SysTaskCall : public V2K_GeneratedName<V2K_SystemCallBase> {
public:
    V2K_SysTaskCall(V2K_Object *inName, V2K_Object *inSecond, V2K_Object *inArguments)
        : V2K_GeneratedName({inName, inSecond, inArguments, nullptr}) {}
    int kind() const override { return V2K_SYS_TASK_CALL; }
    void emitProcess(VERILOG_GenerationContext &ioContext) override;
    V2K_Object *getArguments() const override { return child(2); }
    V2K_Object *getAttributes() const override { return child(3); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 3); }
};

// Children: name, arguments, attributes.
class V2K_PlaSysTaskCall : public V2K_SystemCallBase {
public:
    V2K_PlaSysTaskCall(V2K_Object *inName, V2K_Object *inArguments)
        : V2K_SystemCallBase({inName, inArguments, nullptr}) {}
    int kind() const override { return V2K_PLA_SYS_TASK_CALL; }
    // The name, the memory and the input and output terms.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    void emitProcess(VERILOG_GenerationContext &ioContext) override;
    V2K_Object *getArguments() const override { return child(1); }
    V2K_Object *getAttributes() const override { return child(2); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 2); }
};

// The Verilog-AMS calls named by a function keyword code; one child, the arguments.
class V2K_AnalogCallBase : public V2K_Members<1> {
public:
    int functionCode() const { return mFunctionCode; }
    V2K_Object *getArguments() const { return child(0); }

protected:
    V2K_AnalogCallBase(int inFunctionCode, V2K_Object *inArguments)
        : mFunctionCode(inFunctionCode) {
        setMembers({inArguments});
    }

private:
    int mFunctionCode;
};

class V2K_MathFuncCall : public V2K_Sized<V2K_AnalogCallBase, 14> {
public:
    V2K_MathFuncCall(int inCode, V2K_Object *inArguments) : V2K_Sized(inCode, inArguments) {}
    int kind() const override { return V2K_MATH_FUNC_CALL; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
};

class V2K_AnalysisFuncCall : public V2K_GeneratedName<V2K_AnalogCallBase> {
public:
    V2K_AnalysisFuncCall(int inCode, V2K_Object *inArguments)
        : V2K_GeneratedName(inCode, inArguments) {}
    int kind() const override { return V2K_ANALYSIS_FUNC_CALL; }
};

class V2K_AnalogOp : public V2K_GeneratedName<V2K_AnalogCallBase> {
public:
    V2K_AnalogOp(int inCode, V2K_Object *inArguments) : V2K_GeneratedName(inCode, inArguments) {}
    int kind() const override { return V2K_ANALOG_OP; }
    // A coefficient list in braces is a list of values, not a concatenation of bits.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    // The quantity of a ddt or idt, whose equation makes it the operand's derivative or
    // integral.
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
};

class V2K_DriverAccessFunc : public V2K_AnalogCallBase {
public:
    V2K_DriverAccessFunc(int inCode, V2K_Object *inArguments)
        : V2K_AnalogCallBase(inCode, inArguments) {}
    int kind() const override { return V2K_DRIVER_ACCESS_FUNC; }
    // Only a connect module calls these, with their own numbers of arguments.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
};

// Children: access function name (a V2K_NAME or an identifier), first node or branch, second
// node.
class V2K_AccessFuncCall : public V2K_GeneratedName<V2K_Members<3>> {
public:
    V2K_AccessFuncCall(V2K_Object *inName, V2K_Object *inFirst, V2K_Object *inSecond) {
        setMembers({inName, inFirst, inSecond});
    }
    int kind() const override { return V2K_ACCESS_FUNC_CALL; }
    // The bound name's text, else the text of child 0; another kind of child 0 is reported.
    const char *getAccessTarget() const;
    // Nodes, selects of nodes, branches or port accesses as arguments.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // The nets the call's target names are now driven from analog code.
    void checkAccessContext() override;
};

// Children: event keyword (above, cross, initial_step, final_step, timer), arguments.
class V2K_AnalogEventExpr : public V2K_GeneratedName<V2K_Members<2>> {
public:
    V2K_AnalogEventExpr(V2K_Object *inKeyword, V2K_Object *inArguments) {
        setMembers({inKeyword, inArguments});
    }
    int kind() const override { return V2K_ANALOG_EVENT_EXPR; }
    // The first and last steps are analog events only.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    int getEventCode() const { return V2K_KeywordCodeOf(child(0)); }
};
