// Declarations (ports, nets and variables, parameters, genvars, events, Verilog-AMS nets), the
// declared items and their ranges, tasks and functions, attributes and strengths.
#pragma once

#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/object.h"

// A declaration: its children hold the declared items (identifiers, V2K_ARRAY_ID nodes or
// V2K_ASSIGN nodes with an initial or parameter value); it keeps a type code, a signed flag and
// an attribute instance of its own.
class V2K_Declaration : public V2K_ArrayNode {
public:
    ~V2K_Declaration() override;
    bool isDeclaration() const override { return true; }
    V2K_Object *getAttributes() const override { return mAttributes; }
    // Deletes the attribute instance held before.
    void setAttributes(V2K_Object *inAttributes) override;

    // The V2K_ID_LIST or V2K_ASSIGN_LIST of the declared items.
    virtual V2K_Object *getItems() const = 0;
    virtual V2K_Object *getRange() const { return nullptr; }
    virtual int getDirection() const { return V2K_DIR_NONE; }
    int typeCode() const { return static_cast<int>((mWord >> 1) & 0x3F); }
    bool isSignedDeclaration() const { return (mWord & 1) != 0; }
    // The range of a parameter declared without one: sizing gives it the width of the value,
    // and a later value of another width replaces it.
    bool hasImpliedRange() const { return (mWord & kImpliedRange) != 0; }
    // Replaces the range (deleting the old one) by an implied one; reported for the kinds
    // without a range.
    virtual void setImpliedRange(V2K_Object *inRange);
    // Classifies the declared names and reports their redeclarations.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    int checkOperands(V2K_SymbolTable *, int) override { return 1; }
    // The declared objects' members of the generated class.
    void declare(VERILOG_GenerationContext &ioContext) override;
    // Their initialisers in the module constructor.
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
    void emitProcess(VERILOG_GenerationContext &ioContext) override;

protected:
    V2K_Declaration(int inTypeCode, int inSigned, std::initializer_list<V2K_Object *> inChildren);
    void markImpliedRange() { mWord |= kImpliedRange; }

private:
    static constexpr uint32_t kImpliedRange = 1u << 7;

    // Bit 0 signed, bits 1 to 6 the type code, bit 7 the implied range.
    uint32_t mWord;
    V2K_Object *mAttributes = nullptr;
};

// Children: range, declared items.
template <int K, int kDirection> class V2K_PortDeclaration : public V2K_Declaration {
public:
    V2K_PortDeclaration(int inTypeCode, int inSigned, V2K_Object *inRange, V2K_Object *inAttributes,
                        V2K_Object *inItems)
        : V2K_Declaration(inTypeCode, inSigned, {inRange, inItems}) {
        setAttributes(inAttributes);
    }
    int kind() const override { return K; }
    V2K_Object *getItems() const override { return child(1); }
    V2K_Object *getRange() const override { return child(0); }
    int getDirection() const override { return kDirection; }
};

using V2K_InputDecl = V2K_PortDeclaration<V2K_INPUT_DECL, V2K_DIR_INPUT>;
using V2K_OutputDecl = V2K_PortDeclaration<V2K_OUTPUT_DECL, V2K_DIR_OUTPUT>;
using V2K_InoutDecl = V2K_PortDeclaration<V2K_INOUT_DECL, V2K_DIR_INOUT>;

// Nets and variables. Children: strength, vectored or scalared keyword, range, delay, items.
class V2K_Decl : public V2K_Declaration {
public:
    V2K_Decl(int inTypeCode, V2K_Object *inStrength, V2K_Object *inKeyword, int inSigned,
             V2K_Object *inRange, V2K_Object *inDelay, V2K_Object *inAttributes,
             V2K_Object *inItems);
    int kind() const override { return V2K_DECL; }
    V2K_Object *getItems() const override { return child(4); }
    V2K_Object *getRange() const override { return child(2); }
    V2K_Object *getDeclStrength() const { return child(0); }
    // The vectored or scalared code, or V2K_KW_NONE.
    int getVectorCode() const { return V2K_KeywordCodeOf(child(1)); }
    V2K_Object *getDeclDelay() const { return child(3); }
};

// Declarations whose children are a range and the items (assignments for parameters).
template <int K> class V2K_RangedDeclaration : public V2K_Declaration {
public:
    V2K_RangedDeclaration(int inTypeCode, int inSigned, V2K_Object *inRange, V2K_Object *inItems)
        : V2K_Declaration(inTypeCode, inSigned, {inRange, inItems}) {}
    int kind() const override { return K; }
    V2K_Object *getItems() const override { return child(1); }
    V2K_Object *getRange() const override { return child(0); }
    void setImpliedRange(V2K_Object *inRange) override {
        replaceChild(inRange, 0);
        markImpliedRange();
    }
};

using V2K_ParamDecl = V2K_RangedDeclaration<V2K_PARAM_DECL>;
using V2K_LocalparamDecl = V2K_RangedDeclaration<V2K_LOCALPARAM_DECL>;

class V2K_SpecparamDecl : public V2K_RangedDeclaration<V2K_SPECPARAM_DECL> {
public:
    V2K_SpecparamDecl(V2K_Object *inRange, V2K_Object *inAssignments)
        : V2K_RangedDeclaration(V2K_TYPE_ABSENT, 0, inRange, inAssignments) {}
};

class V2K_GroundDecl : public V2K_RangedDeclaration<V2K_GROUND_DECL> {
public:
    V2K_GroundDecl(V2K_Object *inRange, V2K_Object *inItems)
        : V2K_RangedDeclaration(V2K_TYPE_ABSENT, 0, inRange, inItems) {}
    // Marks its nets as ground.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
};

// Declarations whose only child is the item list.
template <int K, int kType = V2K_TYPE_ABSENT> class V2K_ItemDeclaration : public V2K_Declaration {
public:
    explicit V2K_ItemDeclaration(V2K_Object *inItems) : V2K_Declaration(kType, 0, {inItems}) {}
    int kind() const override { return K; }
    V2K_Object *getItems() const override { return child(0); }
};

using V2K_GenvarDecl = V2K_ItemDeclaration<V2K_GENVAR_DECL>;
using V2K_EventDecl = V2K_ItemDeclaration<V2K_EVENT_DECL>;
using V2K_WrealDecl = V2K_ItemDeclaration<V2K_WREAL_DECL, V2K_TYPE_WREAL>;

// Nets of a discipline. Children: discipline id, range, items.
class V2K_NetDisciplineDecl : public V2K_Declaration {
public:
    V2K_NetDisciplineDecl(V2K_Object *inDiscipline, V2K_Object *inRange, V2K_Object *inItems)
        : V2K_Declaration(V2K_TYPE_ABSENT, 0, {inDiscipline, inRange, inItems}) {}
    int kind() const override { return V2K_NET_DISCIPLINE_DECL; }
    V2K_Object *getItems() const override { return child(2); }
    V2K_Object *getRange() const override { return child(1); }
    const char *getDisciplineName() const { return V2K_NameOf(child(0)); }
    // Gives its nets the discipline.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
};

// An identifier with dimensions. Children: identifier, dimensions (V2K_RANGE_LIST).
class V2K_ArrayId : public V2K_Members<2> {
public:
    V2K_ArrayId(V2K_Object *inId, V2K_Object *inDimensions) { setMembers({inId, inDimensions}); }
    int kind() const override { return V2K_ARRAY_ID; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    V2K_Binding *getBinding() const { return V2K_BindingOf(child(0)); }
};

// Children: left bound, right bound.
class V2K_Range : public V2K_Members<2> {
public:
    V2K_Range(V2K_Object *inLeft, V2K_Object *inRight) { setMembers({inLeft, inRight}); }
    // Each bound made an integer value through the session's factory.
    V2K_Range(int32_t inLeft, int32_t inRight);
    int kind() const override { return V2K_RANGE; }
};

// The Verilog-AMS ranges of parameter values: flag bit 0 the low bound excluded, bit 1 the high
// bound excluded.
template <int K> class V2K_ValueRange : public V2K_Range {
public:
    static constexpr uint32_t kLowExcluded = 1u << 0;
    static constexpr uint32_t kHighExcluded = 1u << 1;

    V2K_ValueRange(V2K_Object *inLow, V2K_Object *inHigh, int inLowExcluded, int inHighExcluded)
        : V2K_Range(inLow, inHigh), mFlags((inLowExcluded != 0 ? kLowExcluded : 0) |
                                           (inHighExcluded != 0 ? kHighExcluded : 0)) {}
    int kind() const override { return K; }
    uint32_t rangeFlags() const { return mFlags; }

private:
    uint32_t mFlags;
};

using V2K_FromRange = V2K_ValueRange<V2K_FROM_RANGE>;

class V2K_ExcludeRange : public V2K_ValueRange<V2K_EXCLUDE_RANGE> {
public:
    using V2K_ValueRange::V2K_ValueRange;
    // One excluded value: both ends the value, the high one a deep copy.
    explicit V2K_ExcludeRange(V2K_Object *inValue);
};

// The indexed part selects +: and -:. Children: base, width.
template <int K> class V2K_IndexedRange : public V2K_Members<2> {
public:
    V2K_IndexedRange(V2K_Object *inBase, V2K_Object *inWidth) { setMembers({inBase, inWidth}); }
    int kind() const override { return K; }
    V2K_Object *getBase() const { return child(0); }
    V2K_Object *getWidth() const { return child(1); }
};

using V2K_AddcolonRange = V2K_IndexedRange<V2K_ADDCOLON_RANGE>;
using V2K_SubcolonRange = V2K_IndexedRange<V2K_SUBCOLON_RANGE>;

// Tasks and functions: scope nodes whose name id, ports, declarations and body sit at fixed
// places; they wait in the session's pending checks while they exist.
class V2K_SubprogramDecl : public V2K_ScopeNode {
public:
    ~V2K_SubprogramDecl() override;
    bool isSubprogram() const override { return true; }
    V2K_Binding *getNameBinding() const override { return V2K_BindingOf(child(nameIndex())); }
    const char *getName() const;
    bool isAutomatic() const { return child(0) != nullptr; }
    V2K_Object *getPorts() const { return child(nameIndex() + 1); }
    V2K_Object *getAttributes() const override { return child(nameIndex() + 2); }
    void setAttributes(V2K_Object *inAttributes) override {
        replaceChild(inAttributes, nameIndex() + 2);
    }
    V2K_Object *getDeclarations() const { return child(nameIndex() + 3); }
    V2K_Object *getBody() const { return child(nameIndex() + 4); }
    using V2K_ScopeNode::declare;
    // Classifies the name as a task, function or analog function before the passes; a name
    // declared before is reported (58 or 14) and gives 0.
    int declare();
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;

protected:
    explicit V2K_SubprogramDecl(std::initializer_list<V2K_Object *> inChildren);
    virtual size_t nameIndex() const = 0;
    int scopeIndex() const override { return static_cast<int>(nameIndex()) + 5; }
};

// Children: automatic keyword, name id, ports, attributes, declarations, body, scope.
class V2K_TaskDecl : public V2K_SubprogramDecl {
public:
    V2K_TaskDecl(int inAutomatic, V2K_Object *inName, V2K_Object *inPorts, V2K_Object *inAttributes,
                 V2K_Object *inDeclarations, V2K_Object *inBody, V2K_Object *inScope);
    int kind() const override { return V2K_TASK_DECL; }
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;

protected:
    size_t nameIndex() const override { return 1; }
};

// Children: automatic keyword, return type keyword, signed keyword, range, name id, ports,
// attributes, declarations, body, scope.
class V2K_FunctionDecl : public V2K_Sized<V2K_SubprogramDecl> {
public:
    V2K_FunctionDecl(int inAutomatic, int inTypeCode, int inSigned, V2K_Object *inRange,
                     V2K_Object *inName, V2K_Object *inPorts, V2K_Object *inAttributes,
                     V2K_Object *inDeclarations, V2K_Object *inBody, V2K_Object *inScope);
    int kind() const override { return V2K_FUNCTION_DECL; }
    // Inputs only, at least one; no task enable or event control in the body.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    bool hasSignedKeyword() const { return child(2) != nullptr; }
    V2K_Object *getRange() const { return child(3); }

protected:
    size_t nameIndex() const override { return 4; }
};

class V2K_AnalogFuncDecl : public V2K_FunctionDecl {
public:
    V2K_AnalogFuncDecl(int inTypeCode, V2K_Object *inName, V2K_Object *inDeclarations,
                       V2K_Object *inBody, V2K_Object *inScope)
        : V2K_FunctionDecl(0, inTypeCode, 0, nullptr, inName, nullptr, nullptr, inDeclarations,
                           inBody, inScope) {}
    int kind() const override { return V2K_ANALOG_FUNC_DECL; }
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
};

// A keyword node for the type code through the session's factory, or null for the codes that
// have no keyword.
V2K_Object *V2K_MakeTypeKeyword(int inTypeCode);
// A "signed" keyword node when the flag is set, else null.
V2K_Object *V2K_MakeSignedKeyword(int inSigned);

class V2K_AttrInstance : public V2K_Members<1> {
public:
    explicit V2K_AttrInstance(V2K_Object *inSpecs) { setMembers({inSpecs}); }
    int kind() const override { return V2K_ATTR_INSTANCE; }
    int check(V2K_SymbolTable *, int, int) override { return 1; }
    // Every attribute's value is constant.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
};

// Child: the attribute's name id, or an assignment name = value.
class V2K_AttrSpec : public V2K_Members<1> {
public:
    explicit V2K_AttrSpec(V2K_Object *inNameOrAssignment) { setMembers({inNameOrAssignment}); }
    int kind() const override { return V2K_ATTR_SPEC; }
    V2K_Binding *getAttributeBinding() const;
    V2K_Object *getAttributeValue() const;
};

class V2K_ChargeStrenght : public V2K_Members<1> {
public:
    explicit V2K_ChargeStrenght(V2K_Object *inKeyword) { setMembers({inKeyword}); }
    int kind() const override { return V2K_CHARGE_STRENGHT; }
};

// Children: strength0 keyword, strength1 keyword.
class V2K_DriveStrength : public V2K_Members<2> {
public:
    V2K_DriveStrength(V2K_Object *inStrength0, V2K_Object *inStrength1) {
        setMembers({inStrength0, inStrength1});
    }
    int kind() const override { return V2K_DRIVE_STRENGTH; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    // ".mAddStrength(...)" after the member of the gate that carries it.
    void emitElaborate(VERILOG_GenerationContext &ioContext) override;
    int getStrength0() const { return V2K_KeywordCodeOf(child(0)); }
    int getStrength1() const { return V2K_KeywordCodeOf(child(1)); }
};

using V2K_DeclList = V2K_List<V2K_DECL_LIST>;
using V2K_IdList = V2K_List<V2K_ID_LIST>;
using V2K_AssignList = V2K_List<V2K_ASSIGN_LIST>;
using V2K_ExprList = V2K_List<V2K_EXPR_LIST>;
using V2K_ParamDeclList = V2K_List<V2K_PARAM_DECL_LIST>;
using V2K_TaskFunctionDeclList = V2K_List<V2K_TASK_FUNCTION_DECL_LIST>;
using V2K_IndexRangeList = V2K_List<V2K_INDEX_RANGE_LIST>;
using V2K_RangeList = V2K_List<V2K_RANGE_LIST>;
using V2K_AttrSpecList = V2K_List<V2K_ATTR_SPEC_LIST>;
