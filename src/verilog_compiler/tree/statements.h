// Assignments, procedural statements, blocks and timing controls. Every statement that has a
// body keeps it as a V2K_SEQ_BLOCK: its constructor wraps any other body (and a missing one) in
// an unnamed block.
#pragma once

#include "verilog_compiler/tree/object.h"

// Children: left side, right side, attributes.
class V2K_AssignmentBase : public V2K_Members<3> {
public:
    V2K_AssignmentBase(V2K_Object *inLeft, V2K_Object *inRight) { setMembers({inLeft, inRight}); }
    V2K_Object *getAttributes() const override { return child(2); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 2); }
    V2K_Object *getLeft() const { return child(0); }
    V2K_Object *getRight() const { return child(1); }
};

class V2K_Nbassign : public V2K_GeneratedName<V2K_AssignmentBase> {
public:
    using V2K_GeneratedName::V2K_GeneratedName;
    int kind() const override { return V2K_NBASSIGN; }
    // The target as a procedural one, then the value.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
};

// Also the continuous, procedural continuous and force assignments, parameter values and the
// Verilog-AMS contributions, each checked by its kind.
class V2K_Assign : public V2K_GeneratedName<V2K_AssignmentBase> {
public:
    using V2K_GeneratedName::V2K_GeneratedName;
    int kind() const override { return V2K_ASSIGN; }
    // The target in the region of the kind (a continuous assignment may declare an implicit
    // net), then the value.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // A procedural continuous assignment takes no select on its target.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
};

// The short continuous assignment: no drive strength, no delay.
class V2K_ContAssign : public V2K_Assign {
public:
    using V2K_Assign::V2K_Assign;
    int kind() const override { return V2K_CONT_ASSIGN; }
    virtual V2K_Object *getStrength() const { return nullptr; }
    virtual V2K_Object *getDelay() const { return nullptr; }
};

// Children 3 and 4: drive strength, delay.
class V2K_ContAssignStrengthDelay : public V2K_Members<2, V2K_ContAssign> {
public:
    V2K_ContAssignStrengthDelay(V2K_Object *inStrength, V2K_Object *inDelay, V2K_Object *inLeft,
                                V2K_Object *inRight)
        : V2K_Members(inLeft, inRight) {
        setMembers({inStrength, inDelay});
    }
    V2K_Object *getStrength() const override { return child(3); }
    V2K_Object *getDelay() const override { return child(4); }
};

template <int K> class V2K_AssignKind : public V2K_Assign {
public:
    using V2K_Assign::V2K_Assign;
    int kind() const override { return K; }
};

// The procedural "assign" and "force".
using V2K_ProcAssign = V2K_AssignKind<V2K_PROC_ASSIGN>;
using V2K_Force = V2K_AssignKind<V2K_FORCE>;

// A Verilog-AMS contribution (" <+ ": access call, value) and an indirect branch assignment
// (access call, equation); only an analog block holds them.
template <int K> class V2K_AnalogAssignment : public V2K_Assign {
public:
    using V2K_Assign::V2K_Assign;
    int kind() const override { return K; }
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override {
        return V2K_Node::checkOperands(inTable, inRegion);
    }
};

using V2K_BranchContribution = V2K_AnalogAssignment<V2K_BRANCH_CONTRIBUTION>;
using V2K_IndirectAssign = V2K_AnalogAssignment<V2K_INDIRECT_ASSIGN>;

// A parameter value with its permissible and excluded ranges (a V2K_RANGE_LIST, owned, not a
// child).
class V2K_ParamDeclInit : public V2K_Assign {
public:
    V2K_ParamDeclInit(V2K_Object *inName, V2K_Object *inValue, V2K_Object *inConstraints)
        : V2K_Assign(inName, inValue), mConstraints(inConstraints) {}
    ~V2K_ParamDeclInit() override { delete mConstraints; }
    int kind() const override { return V2K_PARAM_DECL_INIT; }
    V2K_Object *getConstraints() const { return mConstraints; }

private:
    V2K_Object *mConstraints;
};

// The checks of deassign, release, disable, event triggers and defparam by kind.
int V2K_CheckTargetStatement(V2K_Node *inStatement, V2K_SymbolTable *inTable, int inRegion,
                             int inAnalog);
int V2K_CheckTargetStatementOperands(V2K_Node *inStatement, V2K_SymbolTable *inTable, int inRegion);

// Children: target, attributes.
template <int K> class V2K_TargetStatement : public V2K_Members<2> {
public:
    explicit V2K_TargetStatement(V2K_Object *inTarget) { setMembers({inTarget}); }
    int kind() const override { return K; }
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override {
        return V2K_CheckTargetStatement(this, inTable, inRegion, inAnalog);
    }
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override {
        return V2K_CheckTargetStatementOperands(this, inTable, inRegion);
    }
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
};

using V2K_Deassign = V2K_TargetStatement<V2K_DEASSIGN>;
using V2K_Release = V2K_TargetStatement<V2K_RELEASE>;
using V2K_Disable = V2K_TargetStatement<V2K_DISABLE>;
using V2K_EventTrigger = V2K_TargetStatement<V2K_EVENT_TRIGGER>;
using V2K_Defparam = V2K_TargetStatement<V2K_DEFPARAM>;

// The body as statements keep it: a V2K_SEQ_BLOCK, or the body wrapped in a new unnamed block
// whose statement list carries the body's line (or inLine when there is no body).
V2K_Object *V2K_WrapBody(V2K_Object *inBody, int32_t inLine);

// Children: attributes, body.
class V2K_Always : public V2K_GeneratedName<V2K_Members<2>> {
public:
    V2K_Always(V2K_Object *inAttributes, V2K_Object *inBody);
    int kind() const override { return V2K_ALWAYS; }
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    V2K_Object *getAttributes() const override { return child(0); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 0); }
};

// Children: body, attributes.
class V2K_Initial : public V2K_GeneratedName<V2K_Members<2>> {
public:
    explicit V2K_Initial(V2K_Object *inBody);
    int kind() const override { return V2K_INITIAL; }
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
};

// Sequential and fork blocks. Children: name id, attributes, declarations, statements, scope.
// A bound name is declared by its first block.
class V2K_BlockBase : public V2K_ScopeNode {
public:
    ~V2K_BlockBase() override;
    V2K_Binding *getNameBinding() const override { return getOperandBinding(); }
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
    void detachNameBinding() override;
    V2K_Object *getDeclarations() const { return child(2); }
    V2K_Object *getStatements() const { return child(3); }
    // A name used by something else is redeclared; the rest is checked in the block's scope.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;

    V2K_BlockBase(V2K_Object *inName, V2K_Object *inAttributes, V2K_Object *inDeclarations,
                  V2K_Object *inStatements, V2K_Object *inScope);

protected:
    int scopeIndex() const override { return 4; }
};

// A named block's binding takes the block as its declaration and becomes a named block.
void V2K_NameBlock(V2K_ScopeNode *inBlock);
// The block is going: its bound name forgets it.
void V2K_UnnameBlock(V2K_ScopeNode *inBlock);
// The name's binding is going: the block's name id keeps only the name.
void V2K_DetachBlockName(V2K_Node *inBlock);

class V2K_SeqBlock : public V2K_BlockBase {
public:
    using V2K_BlockBase::V2K_BlockBase;
    int kind() const override { return V2K_SEQ_BLOCK; }
};

class V2K_Fork : public V2K_GeneratedName<V2K_BlockBase> {
public:
    using V2K_GeneratedName::V2K_GeneratedName;
    int kind() const override { return V2K_FORK; }
};

// Children: condition, attributes, then branch, a reserved child, else branch (empty when
// absent).
class V2K_If : public V2K_GeneratedName<V2K_Members<5>> {
public:
    V2K_If(V2K_Object *inCondition, V2K_Object *inAttributes, V2K_Object *inThen,
           V2K_Object *inReserved, V2K_Object *inElse);
    int kind() const override { return V2K_IF; }
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
};

// Children: expression, attributes, case items.
class V2K_Case : public V2K_Members<3> {
public:
    V2K_Case(V2K_Object *inExpression, V2K_Object *inAttributes, V2K_Object *inItems) {
        setMembers({inExpression, inAttributes, inItems});
    }
    int kind() const override { return V2K_CASE; }
    // The default item goes last (an empty one is added when there is none); a second one
    // fails.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
};

class V2K_Casex : public V2K_Case {
public:
    using V2K_Case::V2K_Case;
    int kind() const override { return V2K_CASEX; }
};

class V2K_Casez : public V2K_Case {
public:
    using V2K_Case::V2K_Case;
    int kind() const override { return V2K_CASEZ; }
};

// Children: labels (empty for default), body; generate items are kept as they are.
class V2K_CaseItem : public V2K_Members<2> {
public:
    V2K_CaseItem(V2K_Object *inLabels, V2K_Object *inBody);
    int kind() const override { return V2K_CASE_ITEM; }
};

// Children: initial assignment, condition, step assignment, body, attributes.
class V2K_For : public V2K_Members<5> {
public:
    V2K_For(V2K_Object *inInitial, V2K_Object *inCondition, V2K_Object *inStep, V2K_Object *inBody);
    int kind() const override { return V2K_FOR; }
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // A loop over a genvar whose bounds and step are static.
    int isStaticGenvarLoop() const;
    V2K_Object *getAttributes() const override { return child(4); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 4); }
};

// Children: condition or count, body, attributes.
template <int K, class Base = V2K_Members<3>> class V2K_LoopStatement : public Base {
public:
    V2K_LoopStatement(V2K_Object *inHead, V2K_Object *inBody) {
        this->setMembers({inHead, inBody});
    }
    int kind() const override { return K; }
    V2K_Object *getAttributes() const override { return this->child(2); }
    void setAttributes(V2K_Object *inAttributes) override { this->replaceChild(inAttributes, 2); }
};

class V2K_While : public V2K_LoopStatement<V2K_WHILE> {
public:
    V2K_While(V2K_Object *inCondition, V2K_Object *inBody);
};

class V2K_Repeat : public V2K_LoopStatement<V2K_REPEAT, V2K_GeneratedName<V2K_Members<3>>> {
public:
    // An event-controlled body is kept as it is.
    V2K_Repeat(V2K_Object *inCount, V2K_Object *inBody);
};

class V2K_Wait : public V2K_LoopStatement<V2K_WAIT, V2K_GeneratedName<V2K_Members<3>>> {
public:
    V2K_Wait(V2K_Object *inCondition, V2K_Object *inBody);
};

// Children: body, attributes.
class V2K_Forever : public V2K_Members<2> {
public:
    explicit V2K_Forever(V2K_Object *inBody);
    int kind() const override { return V2K_FOREVER; }
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
};

// Children: count, event control.
class V2K_RepeatControl : public V2K_GeneratedName<V2K_Members<2>> {
public:
    V2K_RepeatControl(V2K_Object *inCount, V2K_Object *inControl) {
        setMembers({inCount, inControl});
    }
    int kind() const override { return V2K_REPEAT_CONTROL; }
};

// An intra-assignment control and its expression. Children: control, expression.
template <int K> class V2K_ControlExpr : public V2K_Sized<V2K_Members<2>> {
public:
    V2K_ControlExpr(V2K_Object *inControl, V2K_Object *inExpression) {
        setMembers({inControl, inExpression});
    }
    int kind() const override { return K; }
};

using V2K_RepeatControlExpr = V2K_ControlExpr<V2K_REPEAT_CONTROL_EXPR>;
using V2K_EventControlExpr = V2K_ControlExpr<V2K_EVENT_CONTROL_EXPR>;
using V2K_DelayControlExpr = V2K_ControlExpr<V2K_DELAY_CONTROL_EXPR>;

// Children: event expression or list.
class V2K_EventControl : public V2K_GeneratedName<V2K_Members<1>> {
public:
    explicit V2K_EventControl(V2K_Object *inEvent) { setMembers({inEvent}); }
    int kind() const override { return V2K_EVENT_CONTROL; }
};

// A statement under a timing control. Children: control, statement, attributes.
template <int K> class V2K_ControlStatement : public V2K_Members<3> {
public:
    V2K_ControlStatement(V2K_Object *inControl, V2K_Object *inStatement);
    int kind() const override { return K; }
    V2K_Object *getAttributes() const override { return child(2); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 2); }
};

using V2K_EventControlStmt = V2K_ControlStatement<V2K_EVENT_CONTROL_STMT>;
using V2K_DelayControlStmt = V2K_ControlStatement<V2K_DELAY_CONTROL_STMT>;

// Children: edge keyword (posedge, negedge or none), expression.
class V2K_EventExpr : public V2K_Members<2> {
public:
    V2K_EventExpr(V2K_Object *inEdge, V2K_Object *inExpression) {
        setMembers({inEdge, inExpression});
    }
    int kind() const override { return V2K_EVENT_EXPR; }
};

// Children: rise, fall and turn-off delays (absent ones empty).
class V2K_Delay : public V2K_Members<3> {
public:
    V2K_Delay(V2K_Object *inRise, V2K_Object *inFall, V2K_Object *inTurnOff) {
        setMembers({inRise, inFall, inTurnOff});
    }
    int kind() const override { return V2K_DELAY; }
    // The delay object of the construct that carries it, and its initialiser.
    void declare(VERILOG_GenerationContext &ioContext) override;
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
};

class V2K_DelayControl : public V2K_Members<1> {
public:
    explicit V2K_DelayControl(V2K_Object *inValue) { setMembers({inValue}); }
    int kind() const override { return V2K_DELAY_CONTROL; }
};

class V2K_AnalogBlock : public V2K_Members<1> {
public:
    explicit V2K_AnalogBlock(V2K_Object *inStatement) { setMembers({inStatement}); }
    int kind() const override { return V2K_ANALOG_BLOCK; }
    // The statement in the analog region, and the statements an analog block may hold.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
};

using V2K_StmtList = V2K_List<V2K_STMT_LIST>;
using V2K_CaseItemList = V2K_List<V2K_CASE_ITEM_LIST>;
using V2K_EventExprList = V2K_List<V2K_EVENT_EXPR_LIST>;
