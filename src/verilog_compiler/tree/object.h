// The root classes of the syntax tree. Every construct the parser recognises is a tree object:
// leaves (keywords, names, identifiers, values, scopes, table symbols) derive from V2K_Object
// directly; nodes own children, either a fixed sequence of members (V2K_FixedNode) or a growable
// list (V2K_ArrayNode); a V2K_ScopeNode is a list that opens a name scope. A node owns its
// children and deletes them last to first; the parent pointer is the only back pointer.
//
// The checks, the deep copy, the writer and the code generator are virtual operations of these
// classes; their per-kind bodies belong to those passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/tree/kinds.h"

class V2K_Binding;
class V2K_ConstValue;
class V2K_HashMap;
class V2K_Scope;
class V2K_SymbolTable;
class V2K_TextSink;
class VERILOG_GenerationContext;

// Old tree objects and bindings to their copies, filled while a subtree is copied.
using V2K_CopyMap = V2K_HashMap;

// Reports message 1398 "Internal tool error!!!" as information at the object's location, or at
// "No file info available" and line -1 without an object.
void V2K_ReportInternal(const class V2K_Object *inObject);

class V2K_Object : public V2K_Allocated {
public:
    V2K_Object() = default;
    virtual ~V2K_Object() = default;
    V2K_Object(const V2K_Object &) = delete;
    V2K_Object &operator=(const V2K_Object &) = delete;

    virtual int kind() const = 0;
    // Writes the object as Verilog text.
    virtual void write(V2K_TextSink &ioSink, int inIndent);
    // One level of the console tree debugger on the object: 1 when the user quit, 0 when the
    // user went back.
    int debug(FILE *inInput = stdin, FILE *outOutput = stdout);
    // The attribute instance attached to the object.
    virtual V2K_Object *getAttributes() const { return nullptr; }
    virtual void setAttributes(V2K_Object *) {}

    virtual bool isNode() const { return false; }
    virtual bool isFixedNode() const { return false; }
    virtual bool isArrayNode() const { return false; }
    virtual bool isList() const { return false; }
    virtual bool isDeclaration() const { return false; }
    virtual bool isUnaryOperator() const { return false; }
    virtual bool isBinaryOperator() const { return false; }
    virtual bool isSubprogram() const { return false; }

    // The location: a leaf answers its parent's ("(null)", -1 and -1 without parent).
    virtual const char *fileName() const;
    virtual int32_t line() const;
    virtual int32_t fileIndex() const;
    virtual void setFileAndLine(const char *, int32_t) {}
    virtual void setLine(int32_t) {}
    virtual void copyLocation(const V2K_Object *) {}

    // The size attribute of expressions; setSize answers the previous size word.
    virtual uint32_t setSize(uint32_t) { return 0; }
    virtual uint32_t getSize() const { return 0; }
    virtual void setSigned(int) {}
    virtual bool isSigned() const { return false; }
    virtual bool hasSize() const { return false; }
    // The expression has a real value.
    virtual bool isReal() const { return false; }

    // The per-kind copy of the subtree; the copy map takes the tables and bindings it
    // duplicates (without a map, a deep copy).
    virtual V2K_Object *clone(V2K_CopyMap *ioMap) const;
    // An independent copy of the subtree, without parent and sized: new tables for the scopes
    // inside it, new bindings for the names declared inside it, identifiers bound to those and
    // to the same bindings as before for the names declared outside.
    V2K_Object *deepCopy() const;
    // The value of the object as a constant expression, a new value the caller deletes, or null
    // when it is not constant; the report flag governs the messages of constant functions.
    V2K_ConstValue *evaluateConstant(int inReport);
    // The V2K_SCOPE leaf of a scope-owning node.
    virtual V2K_Scope *getScope() const { return nullptr; }

    // The semantic checks: true when the object passes. The structure pass (table of the
    // enclosing scope, region bits, analog flag) classifies names; the operand pass runs after
    // instance binding. A leaf passes both.
    virtual int check(V2K_SymbolTable *, int, int) { return 1; }
    virtual int checkOperands(V2K_SymbolTable *, int) { return 1; }
    // The check of an assignment target (table, region, using statement, reserved, implicit-net
    // flag, analog flag): message 9 and failure, since only identifiers, selects and
    // concatenations may be targets.
    virtual int checkLValue(V2K_SymbolTable *inTable, int inRegion, V2K_Object *inStatement,
                            int inReserved, int inImplicit, int inAnalog);
    // A named block lets go of the binding of its name.
    virtual void detachNameBinding() {}
    virtual void checkAccessContext() {}

    // The mark: setMark answers the previous one.
    virtual bool setMark(bool inMark) = 0;
    virtual bool isMarked() const = 0;

    // The code generator's operations, one per pass.
    virtual bool computeTimingControl();
    virtual bool hasTimingControl() const { return false; }
    virtual const char *getGeneratedName() const { return nullptr; }
    virtual void build(VERILOG_GenerationContext &ioContext);
    virtual void assignNames(VERILOG_GenerationContext &ioContext);
    virtual void writeDependencies(VERILOG_GenerationContext &ioContext);
    virtual void writeAffixedName(VERILOG_GenerationContext &ioContext, const char *inPrefix,
                                  const char *inSuffix);
    virtual void declare(VERILOG_GenerationContext &ioContext);
    virtual void emitDestructor(VERILOG_GenerationContext &ioContext);
    virtual void emitConstructor(VERILOG_GenerationContext &ioContext);
    virtual void emitExpression(VERILOG_GenerationContext &ioContext);
    virtual void emitProcess(VERILOG_GenerationContext &ioContext);
    virtual void emitElaborate(VERILOG_GenerationContext &ioContext);
    virtual void emitFinalize(VERILOG_GenerationContext &ioContext);
    virtual void emitNameSwitches(VERILOG_GenerationContext &ioContext);
    virtual void emitInitialize(VERILOG_GenerationContext &ioContext);
    virtual void extractDispatchers(VERILOG_GenerationContext &ioContext);
    // Hands the call to extractDispatchers for the statement kinds, nothing for the others.
    void extractStatementDispatchers(VERILOG_GenerationContext &ioContext);
    // True for the statement kinds that can wait on signals or contain statements that can.
    bool isDispatchingStatement() const;
    virtual void declareAms(VERILOG_GenerationContext &ioContext);
    virtual void emitAmsLink(VERILOG_GenerationContext &ioContext);
    virtual void emitAmsBim(VERILOG_GenerationContext &ioContext);
    virtual void emitAmsConstructor(VERILOG_GenerationContext &ioContext);
    virtual void writeClassName(VERILOG_GenerationContext &ioContext);
    virtual void writeClassQualifier(VERILOG_GenerationContext &ioContext);
    virtual void writeObjectPath(VERILOG_GenerationContext &ioContext);
    virtual void writeScopePath(VERILOG_GenerationContext &ioContext);
    // True inside a task: a task answers true, a library, design unit or function false, every
    // other object its parent's answer.
    bool isInTask() const;

    V2K_Object *getParent() const { return mParent; }
    // Puts the replacement in this object's place and deletes this object; 1 when done.
    int replaceWith(V2K_Object *inReplacement);
    // Inserts the object into the parent list before this one; 1 when done.
    int insertBefore(V2K_Object *inObject);
    // Gives every descendant without a line this node's location.
    void propagateLocation();
    // The first ancestor of the kind, or null.
    V2K_Object *findAncestor(int inKind) const;

protected:
    friend class V2K_ArrayNode;
    friend class V2K_Node;
    friend class V2K_Select;
    // Takes the child over: 1398 when it already has a parent, which it loses all the same.
    void adopt(V2K_Object *inChild);
    // Clears the child's parent and deletes it (null is skipped).
    static void release(V2K_Object *inChild);
    // Deletes the object a member owns and makes the member own the new one.
    void replaceOwned(V2K_Object *&ioMember, V2K_Object *inNew);

    V2K_Object *mParent = nullptr;
};

// The mark of a leaf: a flag byte of its own, taken from the session's default at creation.
class V2K_Leaf : public V2K_Object {
public:
    bool setMark(bool inMark) override;
    bool isMarked() const override { return mMark != 0; }

protected:
    V2K_Leaf();

    uint8_t mMark;
};

// An object with children and a location of its own.
class V2K_Node : public V2K_Object {
public:
    bool isNode() const override { return true; }
    const char *fileName() const override;
    int32_t line() const override { return mLine; }
    int32_t fileIndex() const override { return mFileIndex; }
    void setFileAndLine(const char *inName, int32_t inLine) override;
    void setLine(int32_t inLine) override;
    void copyLocation(const V2K_Object *inOther) override;
    // The location from a file index of the session's file names and a line.
    void setLocation(int32_t inFileIndex, int32_t inLine) {
        mFileIndex = inFileIndex;
        mLine = inLine;
    }
    bool setMark(bool inMark) override;
    bool isMarked() const override { return (mNodeFlags & kMark) != 0; }
    bool hasTimingControl() const override { return (mNodeFlags & kTimingControl) != 0; }
    void setTimingControl(bool inFlag);
    // The timing-control analysis and the naming pass of the node kinds, by kind.
    bool computeTimingControl() override;
    void assignNames(VERILOG_GenerationContext &ioContext) override;
    // The members, constructors and code of processes, tasks, functions, blocks and
    // statements, by kind.
    void declare(VERILOG_GenerationContext &ioContext) override;
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
    void emitProcess(VERILOG_GenerationContext &ioContext) override;

    // Both passes check every child; a child inserted before the one checked (an implicit
    // declaration) is not checked again.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;

    // Writes the node as Verilog text to the stream, standard output without one.
    void writeToFile(FILE *inStream, int inLevel);
    // The node's Verilog text, a new string the caller frees, also stored through the pointer.
    char *writeToString(char **outText, int inLevel);
    // Writes the node to standard output and flushes it.
    void print();

    virtual size_t childCount() const = 0;
    // Unchecked: callers stay below childCount.
    virtual V2K_Object *child(size_t inIndex) const = 0;
    // Stores the object (null clears the entry) and makes this node its parent.
    virtual void setChild(V2K_Object *inChild, size_t inIndex) = 0;
    // As setChild, deleting the child it replaces.
    void replaceChild(V2K_Object *inChild, size_t inIndex);
    // Empties the entry and clears the child's parent without deleting it; the child, or null.
    V2K_Object *takeChild(size_t inIndex);

    V2K_Object *getChild0() const { return childOrNull(0); }
    V2K_Object *getChild1() const { return childOrNull(1); }
    V2K_Object *getChild2() const { return childOrNull(2); }
    V2K_Object *getChild3() const { return childOrNull(3); }
    V2K_Object *getChild4() const { return childOrNull(4); }
    V2K_Object *firstMember() const { return childOrNull(0); }
    V2K_Object *secondMember() const { return childOrNull(1); }
    V2K_Object *thirdMember() const { return childOrNull(2); }
    V2K_Object *fourthMember() const { return childOrNull(3); }
    // The keyword or number code of the second member, or V2K_KW_NONE.
    int secondMemberCode() const;
    // Child i, or null beyond the children.
    V2K_Object *childOrNull(size_t inIndex) const;

    // The binding of child 0 when it is a bound identifier.
    V2K_Binding *getOperandBinding() const;
    // As getOperandBinding; a missing child 0 is reported as message 1398.
    V2K_Binding *requireNameBinding() const;
    // The declaration node of that binding; a missing binding is reported as message 1398.
    V2K_Object *requireNameDeclaration() const;
    // The type code of the keyword in child 1, 0 when there is none.
    int declaredTypeCode() const;
    // Child 0 when it is a V2K_DELAY, else null; the strength is child 0 otherwise.
    V2K_Object *getDelay() const;
    V2K_Object *getStrength() const;

protected:
    V2K_Node();

    static constexpr uint8_t kMark = 1u << 0;
    static constexpr uint8_t kTimingControl = 1u << 1;

    int32_t mFileIndex = 0;
    int32_t mLine = 0;
    uint8_t mNodeFlags;
};

// The object as a node, or null for a leaf and for null.
inline V2K_Node *V2K_AsNode(V2K_Object *inObject) {
    return inObject != nullptr && inObject->isNode() ? static_cast<V2K_Node *>(inObject) : nullptr;
}

// A node whose children are a fixed sequence of members.
class V2K_FixedNode : public V2K_Node {
public:
    static constexpr size_t kMemberCount = 0;

    bool isFixedNode() const override { return true; }
    size_t childCount() const override { return 0; }
    V2K_Object *child(size_t) const override { return nullptr; }
    void setChild(V2K_Object *inChild, size_t inIndex) override;

protected:
    V2K_FixedNode() = default;
};

// Adds N members behind those of the base; they are deleted last to first, before the base's.
template <size_t N, class Base = V2K_FixedNode> class V2K_Members : public Base {
public:
    static constexpr size_t kMemberCount = Base::kMemberCount + N;

    size_t childCount() const override { return kMemberCount; }
    V2K_Object *child(size_t inIndex) const override {
        return inIndex < Base::kMemberCount ? Base::child(inIndex)
                                            : mSlots[inIndex - Base::kMemberCount];
    }
    void setChild(V2K_Object *inChild, size_t inIndex) override {
        if (inIndex < Base::kMemberCount) {
            Base::setChild(inChild, inIndex);
            return;
        }
        if (inIndex >= kMemberCount) {
            V2K_ReportInternal(this);
            return;
        }
        mSlots[inIndex - Base::kMemberCount] = inChild;
        this->adopt(inChild);
    }

protected:
    using Base::Base;
    ~V2K_Members() override {
        for (size_t i = N; i-- > 0;)
            V2K_Object::release(mSlots[i]);
    }
    // Stores the members of a constructor in order.
    void setMembers(std::initializer_list<V2K_Object *> inMembers) {
        size_t i = Base::kMemberCount;
        for (V2K_Object *member : inMembers)
            setChild(member, i++);
    }

    V2K_Object *mSlots[N] = {};
};

// A node whose children are a growable array.
class V2K_ArrayNode : public V2K_Node {
public:
    explicit V2K_ArrayNode(size_t inCapacity = 1) : mChildren(inCapacity) {}
    ~V2K_ArrayNode() override;

    bool isArrayNode() const override { return true; }
    size_t childCount() const override { return mChildren.count(); }
    V2K_Object *child(size_t inIndex) const override {
        return static_cast<V2K_Object *>(mChildren.at(inIndex));
    }
    // Grows the array when the index is at or beyond the count.
    void setChild(V2K_Object *inChild, size_t inIndex) override;
    // Appends at the end (a null object as an empty entry).
    void append(V2K_Object *inChild);
    // Takes the child out of the array and clears its parent; 0 when it is not a child here.
    int detach(V2K_Object *inChild);

protected:
    friend class V2K_Object;

    V2K_PtrArray mChildren;
};

// The kinds whose objects are lists: the parser appends to them.
template <int K> class V2K_List : public V2K_ArrayNode {
public:
    explicit V2K_List(size_t inCapacity = 1) : V2K_ArrayNode(inCapacity) {}
    int kind() const override { return K; }
    bool isList() const override { return true; }
};

// An array node that opens a name scope; one of its children is the V2K_SCOPE leaf that owns the
// scope's symbol table.
class V2K_ScopeNode : public V2K_ArrayNode {
public:
    using V2K_ArrayNode::V2K_ArrayNode;

    // The checked flag: set on a design unit that passed its library's operand check.
    bool isChecked() const { return (mScopeFlags & kChecked) != 0; }
    void setChecked(bool inChecked);
    // The naming flag: set on a named block that its name's binding took as its declaration.
    // Only such a block may reach the binding as it goes: the binding, going first, clears the
    // block's name, but not that of a second block of the same name.
    bool namesItsBinding() const { return (mScopeFlags & kNamesItsBinding) != 0; }
    void setNamesItsBinding(bool inNames);
    V2K_Scope *getScope() const override;
    // The symbol table of the scope, or null.
    V2K_SymbolTable *getSymbolTable() const;
    // The binding of the scope's name identifier when it is bound.
    virtual V2K_Binding *getNameBinding() const { return nullptr; }
    // A new identifier bound to the binding the name has from this scope outwards; message 0
    // when it has none, 301 for a node without scope (both information), and null.
    virtual V2K_Object *createReference(const char *inName);

protected:
    // The child index of the scope leaf; none for a node whose scope is kept elsewhere.
    virtual int scopeIndex() const = 0;

    static constexpr uint32_t kChecked = 1u << 0;
    static constexpr uint32_t kNamesItsBinding = 1u << 1;
    uint32_t mScopeFlags = 0;
};

// The generated-name word that the code generator gives expressions and statements.
template <class Base> class V2K_GeneratedName : public Base {
public:
    using Base::Base;
    const char *getGeneratedName() const override { return mGeneratedName; }
    void setGeneratedName(const char *inName) { mGeneratedName = inName; }

private:
    const char *mGeneratedName = nullptr;
};

// The size word of the operator family: width in the low bits, then the signed and has-size
// flags; the remaining bits belong to the class.
template <unsigned kWidthBits> struct V2K_SizeField {
    static constexpr uint32_t kWidthMask =
        (kWidthBits >= 32 ? 0xFFFFFFFFu : (1u << kWidthBits) - 1);
    static constexpr uint32_t kSigned = 1u << kWidthBits;
    static constexpr uint32_t kHasSize = 1u << (kWidthBits + 1);

    static uint32_t set(uint32_t &ioWord, uint32_t inWidth) {
        uint32_t old = ioWord;
        ioWord = (ioWord & ~kWidthMask) | (inWidth & kWidthMask) | kHasSize;
        return old;
    }
    static void setSigned(uint32_t &ioWord, int inFlag) {
        ioWord = (inFlag & 1) != 0 ? ioWord | kSigned : ioWord & ~kSigned;
    }
};

// Adds a size word to a class: expressions that carry a bit width.
template <class Base, unsigned kWidthBits = 30> class V2K_Sized : public Base {
public:
    using Base::Base;
    using Field = V2K_SizeField<kWidthBits>;

    uint32_t setSize(uint32_t inWidth) override { return Field::set(mSizeWord, inWidth); }
    uint32_t getSize() const override { return mSizeWord & Field::kWidthMask; }
    void setSigned(int inFlag) override { Field::setSigned(mSizeWord, inFlag); }
    bool isSigned() const override { return (mSizeWord & Field::kSigned) != 0; }
    bool hasSize() const override { return (mSizeWord & Field::kHasSize) != 0; }

protected:
    uint32_t mSizeWord = 0;
};
