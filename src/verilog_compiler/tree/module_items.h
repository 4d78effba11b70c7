// Generate constructs and specify blocks.
#pragma once

#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/object.h"

// Generate regions and the generate if, case and for; they are array nodes with fixed places.
class V2K_GenerateBase : public V2K_ArrayNode {
public:
    // Child 1 of a node whose child 1 is a body (case items included), or the single item of a
    // V2K_GENERATE_BLOCK_INT there; another count of items is reported and item 0 answered.
    static V2K_Object *getSingleItem(const V2K_Node *inNode);
    // The items of a generate region or branch as module items; a loop's assignments may
    // assign its genvar.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;

protected:
    explicit V2K_GenerateBase(std::initializer_list<V2K_Object *> inChildren);
};

// Child: the items. The attribute instance is a member of its own.
class V2K_Generate : public V2K_GenerateBase {
public:
    explicit V2K_Generate(V2K_Object *inItems) : V2K_GenerateBase({inItems}) {}
    ~V2K_Generate() override { release(mAttributes); }
    int kind() const override { return V2K_GENERATE; }
    // The items, then the rules of generate code: constant conditions, named loop bodies, and
    // genvars only where a loop over them encloses the use.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    V2K_Object *getAttributes() const override { return mAttributes; }
    void setAttributes(V2K_Object *inAttributes) override;

private:
    V2K_Object *mAttributes = nullptr;
};

// Children: condition, a second child, then item, a fourth child, else item; the parser
// leaves the second and the fourth empty.
class V2K_GenerateIf : public V2K_GenerateBase {
public:
    V2K_GenerateIf(V2K_Object *inCondition, V2K_Object *inSecond, V2K_Object *inThen,
                   V2K_Object *inFourth, V2K_Object *inElse)
        : V2K_GenerateBase({inCondition, inSecond, inThen, inFourth, inElse}) {}
    int kind() const override { return V2K_GENERATE_IF; }
};

// Children: expression, a second child the parser leaves empty, case items.
class V2K_GenerateCase : public V2K_GenerateBase {
public:
    V2K_GenerateCase(V2K_Object *inExpression, V2K_Object *inSecond, V2K_Object *inItems)
        : V2K_GenerateBase({inExpression, inSecond, inItems}) {}
    int kind() const override { return V2K_GENERATE_CASE; }
};

// Children: initial assignment, condition, step assignment, item.
class V2K_GenerateFor : public V2K_GenerateBase {
public:
    V2K_GenerateFor(V2K_Object *inInitial, V2K_Object *inCondition, V2K_Object *inStep,
                    V2K_Object *inItem)
        : V2K_GenerateBase({inInitial, inCondition, inStep, inItem}) {}
    int kind() const override { return V2K_GENERATE_FOR; }
};

// Children: name id, items, scope. A bound name is declared by its first block.
class V2K_GenerateBlock : public V2K_ScopeNode {
public:
    V2K_GenerateBlock(V2K_Object *inName, V2K_Object *inItems, V2K_Object *inScope);
    ~V2K_GenerateBlock() override;
    int kind() const override { return V2K_GENERATE_BLOCK; }
    V2K_Binding *getNameBinding() const override { return getOperandBinding(); }
    void detachNameBinding() override;
    V2K_Object *getItems() const { return child(1); }
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;

protected:
    int scopeIndex() const override { return 2; }
};

// The block the parser wraps around a single generate item; written as its items only.
class V2K_GenerateBlockInt : public V2K_GenerateBlock {
public:
    using V2K_GenerateBlock::V2K_GenerateBlock;
    int kind() const override { return V2K_GENERATE_BLOCK_INT; }
};

using V2K_GenerateItemList = V2K_List<V2K_GENERATE_ITEM_LIST>;

// Children: items, attributes.
class V2K_SpecifyBlock : public V2K_Members<2> {
public:
    explicit V2K_SpecifyBlock(V2K_Object *inItems) { setMembers({inItems}); }
    int kind() const override { return V2K_SPECIFY_BLOCK; }
    V2K_Object *getItems() const { return child(0); }
    // Each item; the paths by V2K_CheckPathDeclaration.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // Its specify parameters and timing checks as members of the module's class.
    void declare(VERILOG_GenerationContext &ioContext) override;
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
};

// Children: keyword, output terminals.
template <int K> class V2K_KeywordDecl : public V2K_Members<2> {
public:
    V2K_KeywordDecl(V2K_Object *inKeyword, V2K_Object *inTerminals) {
        setMembers({inKeyword, inTerminals});
    }
    int kind() const override { return K; }
    int getKeywordCode() const { return V2K_KeywordCodeOf(child(0)); }
};

using V2K_PulsestyleDecl = V2K_KeywordDecl<V2K_PULSESTYLE_DECL>;
using V2K_ShowcancelledDecl = V2K_KeywordDecl<V2K_SHOWCANCELLED_DECL>;

// Children: path description, path delay.
template <int K> class V2K_PathDeclaration : public V2K_Members<2> {
public:
    V2K_PathDeclaration(V2K_Object *inDescription, V2K_Object *inDelay) {
        setMembers({inDescription, inDelay});
    }
    int kind() const override { return K; }
};

using V2K_PathDecl = V2K_PathDeclaration<V2K_PATH_DECL>;
using V2K_EdgeSensitivePathDecl = V2K_PathDeclaration<V2K_EDGE_SENSITIVE_PATH_DECL>;

// Children: keyword (if or ifnone), condition, path declaration.
class V2K_StateDependPathDecl : public V2K_Members<3> {
public:
    V2K_StateDependPathDecl(V2K_Object *inKeyword, V2K_Object *inCondition, V2K_Object *inPath) {
        setMembers({inKeyword, inCondition, inPath});
    }
    int kind() const override { return V2K_STATE_DEPEND_PATH_DECL; }
    // A missing keyword is reported.
    int getKeywordCode() const;
};

// Children: edge keyword, input terminals, polarity keyword, connection keyword (=> or *>),
// output terminals.
class V2K_PathDesc : public V2K_Members<5> {
public:
    V2K_PathDesc(V2K_Object *inEdge, V2K_Object *inInputs, V2K_Object *inPolarity,
                 V2K_Object *inConnection, V2K_Object *inOutputs) {
        setMembers({inEdge, inInputs, inPolarity, inConnection, inOutputs});
    }
    int kind() const override { return V2K_PATH_DESC; }
    int getEdgeCode() const { return V2K_KeywordCodeOf(child(0)); }
    int getPolarityCode() const { return V2K_KeywordCodeOf(child(2)); }
    int getConnectionCode() const { return V2K_KeywordCodeOf(child(3)); }
};

// Children: edge keyword, input terminals, connection keyword, output description.
class V2K_EdgePathDesc : public V2K_Members<4> {
public:
    V2K_EdgePathDesc(V2K_Object *inEdge, V2K_Object *inInputs, V2K_Object *inConnection,
                     V2K_Object *inOutput) {
        setMembers({inEdge, inInputs, inConnection, inOutput});
    }
    int kind() const override { return V2K_EDGE_PATH_DESC; }
    int getEdgeCode() const { return V2K_KeywordCodeOf(child(0)); }
    int getConnectionCode() const { return V2K_KeywordCodeOf(child(2)); }
};

// Twelve delay values (absent ones empty); not a list.
class V2K_PathDelay : public V2K_ArrayNode {
public:
    static constexpr size_t kValues = 12;
    // Takes the first inCount values (at most twelve); the others stay empty.
    V2K_PathDelay(V2K_Object *const *inValues, size_t inCount);
    int kind() const override { return V2K_PATH_DELAY; }
};

// Children: terminal, polarity keyword (+ or -, or empty), data expression; not a list.
class V2K_SpecifyTermDesc : public V2K_ArrayNode {
public:
    V2K_SpecifyTermDesc(V2K_Object *inTerminal, V2K_Object *inPolarity, V2K_Object *inData);
    int kind() const override { return V2K_SPECIFY_TERM_DESC; }
};

// Children: check name (a V2K_NAME such as $setup), arguments.
class V2K_SystemTimingCheck : public V2K_GeneratedName<V2K_Members<2>> {
public:
    V2K_SystemTimingCheck(V2K_Object *inName, V2K_Object *inArguments) {
        setMembers({inName, inArguments});
    }
    int kind() const override { return V2K_SYSTEM_TIMING_CHECK; }
    const char *getCheckName() const { return V2K_NameOf(child(0)); }
    V2K_Object *getArguments() const { return child(1); }
    // The timing-check object and the functions that evaluate its events.
    void declare(VERILOG_GenerationContext &ioContext) override;
};

// Children: edge control (a keyword or a V2K_EDGE_CONTROL_SPEC), terminal, condition.
class V2K_TimingCheckEvent : public V2K_Members<3> {
public:
    V2K_TimingCheckEvent(V2K_Object *inEdge, V2K_Object *inTerminal, V2K_Object *inCondition) {
        setMembers({inEdge, inTerminal, inCondition});
    }
    int kind() const override { return V2K_TIMING_CHECK_EVENT; }
};

class V2K_TimingCheckCond : public V2K_Members<1> {
public:
    explicit V2K_TimingCheckCond(V2K_Object *inExpression) { setMembers({inExpression}); }
    int kind() const override { return V2K_TIMING_CHECK_COND; }
};

class V2K_EdgeControlSpec : public V2K_Members<1> {
public:
    explicit V2K_EdgeControlSpec(V2K_Object *inDescriptors) { setMembers({inDescriptors}); }
    int kind() const override { return V2K_EDGE_CONTROL_SPEC; }
};

using V2K_SpecifyItemList = V2K_List<V2K_SPECIFY_ITEM_LIST>;
using V2K_PathList = V2K_List<V2K_PATH_LIST>;
using V2K_EdgePathList = V2K_List<V2K_EDGE_PATH_LIST>;
