// The leaves of the tree: keywords, names, identifiers (plain, with selects, and the bound
// references that register as uses of their binding), constant values, scopes and the symbols
// of primitive tables. Leaves keep no location of their own but a select's line.
#pragma once

#include <cstdint>

#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/tree/object.h"

class V2K_ConstValue;
class V2K_PtrArray;

class V2K_Keyword : public V2K_Leaf {
public:
    // Keeps the low 31 bits; a keyword is always created marked.
    explicit V2K_Keyword(int inCode);
    int kind() const override { return V2K_KEYWORD; }
    int code() const { return mCode; }

private:
    int mCode;
};

class V2K_Name : public V2K_Leaf {
public:
    explicit V2K_Name(const char *inText) : mText(inText) {}
    int kind() const override { return V2K_NAME; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    const char *text() const { return mText.text(); }

private:
    V2K_InternedString mText;
};

// A use of a name: the name text while unbound, the binding while bound.
class V2K_Id : public V2K_Leaf {
public:
    explicit V2K_Id(const char *inName);
    explicit V2K_Id(V2K_Binding *inBinding);

    int kind() const override { return V2K_ID; }
    uint32_t setSize(uint32_t inWidth) override { return Field::set(mWord, inWidth); }
    uint32_t getSize() const override { return mWord & Field::kWidthMask; }
    void setSigned(int inFlag) override { Field::setSigned(mWord, inFlag); }
    bool isSigned() const override { return (mWord & Field::kSigned) != 0; }
    bool hasSize() const override { return (mWord & Field::kHasSize) != 0; }
    const char *getGeneratedName() const override;
    // Names the binding with the current prefix.
    void assignNames(VERILOG_GenerationContext &ioContext) override;
    // The bound declaration's affixed name into the header.
    void writeAffixedName(VERILOG_GenerationContext &ioContext, const char *inPrefix,
                          const char *inSuffix) override;
    // The C++ expression that reaches the declared object.
    void writeReference(VERILOG_GenerationContext &ioContext);
    void emitExpression(VERILOG_GenerationContext &ioContext) override;

    // Binds to the binding; with null the identifier keeps the binding's name and is unbound.
    virtual void setBinding(V2K_Binding *inBinding);
    // The object a reference stands for, set by the checks.
    virtual V2K_Object *getReferencedObject() const { return nullptr; }
    // A reference of the reference creators, which registers with its binding.
    virtual bool isReference() const { return false; }

    bool isBound() const { return (mWord & kBound) != 0; }
    // The binding, or null while unbound.
    V2K_Binding *getBinding() const { return isBound() ? mBinding : nullptr; }
    // The binding's name when bound, else the name text.
    const char *getName() const;
    // Unbinds without telling the binding (its destructor calls this).
    void forgetBinding();
    // A name (or, for a select, a selected name) assigned in the region: its class and type
    // must fit; an undeclared name may become an implicit net.
    int checkLValue(V2K_SymbolTable *inTable, int inRegion, V2K_Object *inStatement, int inReserved,
                    int inImplicit, int inAnalog) override;
    // A name used as an operand: declared, of a class that may stand there, its selects fitting
    // its declaration (a V2K_SELECT answers by its own kind).
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    bool isReal() const override;

protected:
    using Field = V2K_SizeField<28>;
    static constexpr uint32_t kBound = 1u << 30;

    union {
        const char *mName;
        V2K_Binding *mBinding;
    };
    uint32_t mWord = 0;
};

// An identifier with bit or part selects; the selects are its children. It keeps a line of its
// own.
class V2K_Select : public V2K_GeneratedName<V2K_Id> {
public:
    // The list is only read: the node takes the expressions over, not the list.
    V2K_Select(const char *inName, const V2K_PtrArray *inSelects);
    V2K_Select(V2K_Binding *inBinding, const V2K_PtrArray *inSelects);
    ~V2K_Select() override;
    // A single part select gets a member of its own.
    void assignNames(VERILOG_GenerationContext &ioContext) override;

    int kind() const override { return V2K_SELECT; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    int32_t line() const override { return mLine; }
    // The file name is the parent's; the select keeps only the line.
    void setFileAndLine(const char *, int32_t inLine) override { mLine = inLine; }
    void setLine(int32_t inLine) override { mLine = inLine; }
    void copyLocation(const V2K_Object *inOther) override;

    size_t getSelectCount() const { return mSelectCount; }
    // Unchecked: callers stay below the count.
    V2K_Object *getSelect(size_t inIndex) const {
        return mSelectCount == 1 ? mSingle : mArray[inIndex];
    }
    // Deletes the old select and puts the new one (or none) in its place; 1 when done.
    int replaceSelect(V2K_Object *inOld, V2K_Object *inNew);

private:
    void takeSelects(const V2K_PtrArray *inSelects);
    // Keeps the selects given (the array is freed by the caller).
    void storeSelects(V2K_Object *const *inSelects, size_t inCount);

    // One select is held directly, any other number in an array.
    union {
        V2K_Object *mSingle;
        V2K_Object **mArray;
    };
    uint32_t mSelectCount = 0;
    int32_t mLine = 0;
};

// The identifier of the reference creators: a V2K_ID without selects, a V2K_SELECT with; while
// bound it is on its binding's reference list.
class V2K_Reference : public V2K_Select {
public:
    V2K_Reference(const char *inName, const V2K_PtrArray *inSelects)
        : V2K_Select(inName, inSelects) {}
    V2K_Reference(V2K_Binding *inBinding, const V2K_PtrArray *inSelects);
    ~V2K_Reference() override;

    int kind() const override { return getSelectCount() > 0 ? V2K_SELECT : V2K_ID; }
    void setBinding(V2K_Binding *inBinding) override;
    V2K_Object *getReferencedObject() const override { return mReferencedObject; }
    bool isReference() const override { return true; }
    void setReferencedObject(V2K_Object *inObject) { mReferencedObject = inObject; }

private:
    V2K_Object *mReferencedObject = nullptr;
};

class V2K_Value : public V2K_Sized<V2K_Leaf, 29> {
public:
    // Takes the value over (it may be null).
    explicit V2K_Value(V2K_ConstValue *inValue) : mValue(inValue) {}
    ~V2K_Value() override;
    int kind() const override { return V2K_VALUE; }
    void emitExpression(VERILOG_GenerationContext &ioContext) override;
    V2K_ConstValue *value() const { return mValue; }
    // Takes the new value over and deletes the one held.
    void replaceValue(V2K_ConstValue *inValue);
    bool isReal() const override;

private:
    V2K_ConstValue *mValue;
};

// The leaf that owns a scope's symbol table.
class V2K_Scope : public V2K_Leaf {
public:
    // Takes the table over.
    explicit V2K_Scope(V2K_SymbolTable *inTable) : mTable(inTable) {}
    ~V2K_Scope() override;
    int kind() const override { return V2K_SCOPE; }
    V2K_SymbolTable *getSymbolTable() const { return mTable; }

private:
    V2K_SymbolTable *mTable;
};

class V2K_TableEdge : public V2K_Leaf {
public:
    V2K_TableEdge(char inFrom, char inTo) : mFrom(inFrom), mTo(inTo) {}
    int kind() const override { return V2K_TABLE_EDGE; }
    char from() const { return mFrom; }
    char to() const { return mTo; }

private:
    char mFrom;
    char mTo;
};

class V2K_TableSymbol : public V2K_Leaf {
public:
    explicit V2K_TableSymbol(char inSymbol) : mSymbol(inSymbol) {}
    int kind() const override { return V2K_TABLE_SYMBOL; }
    char symbol() const { return mSymbol; }

private:
    char mSymbol;
};

// The code of a keyword object, or V2K_KW_NONE for anything else.
int V2K_KeywordCodeOf(const V2K_Object *inObject);
// The binding of a bound V2K_ID or V2K_SELECT, else null.
V2K_Binding *V2K_BindingOf(const V2K_Object *inObject);
// The name of an identifier (V2K_ID or V2K_SELECT) or the text of a V2K_NAME, else null.
const char *V2K_NameOf(const V2K_Object *inObject);
