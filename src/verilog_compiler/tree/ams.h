// Verilog-AMS structure: natures and disciplines with their attribute tables, branch
// declarations and connect rules.
#pragma once

#include "verilog_compiler/front_end/hash_tables.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/object.h"

class V2K_Discipline;

// Attribute names to value nodes; the table owns the values.
class V2K_AttributeTable {
public:
    V2K_AttributeTable() = default;
    ~V2K_AttributeTable();
    V2K_AttributeTable(const V2K_AttributeTable &) = delete;
    V2K_AttributeTable &operator=(const V2K_AttributeTable &) = delete;

    // Takes the value over; false (the value stays the caller's) when the name is present.
    bool add(const char *inName, V2K_Object *inValue);
    // Takes the value over, deleting the one the name had.
    void replace(const char *inName, V2K_Object *inValue);
    V2K_Object *find(const char *inName) const;
    size_t count() const { return mTable != nullptr ? mTable->count() : 0; }
    // The i-th entry in the table's order, or null.
    const char *nameAt(size_t inIndex) const;
    V2K_Object *valueAt(size_t inIndex) const;

private:
    bool entryAt(size_t inIndex, const void **outName, void **outValue) const;

    V2K_NameValueMap *mTable = nullptr;
};

// Children: name id, parent (a nature, or a discipline's potential or flow).
class V2K_Nature : public V2K_GeneratedName<V2K_Members<2>> {
public:
    V2K_Nature(V2K_Object *inName, V2K_Object *inParent) { setMembers({inName, inParent}); }
    int kind() const override { return V2K_NATURE; }
    const char *getName() const { return V2K_NameOf(child(0)); }
    size_t getAttributeCount() const { return mAttributes.count(); }
    const char *getAttributeName(size_t inIndex) const { return mAttributes.nameAt(inIndex); }
    V2K_Object *getAttributeValue(size_t inIndex) const { return mAttributes.valueAt(inIndex); }
    // Takes the value over; a name given before reports message 291 (the value stays the
    // caller's) and answers 0 when the report was an error.
    int addAttribute(const char *inName, V2K_Object *inValue);
    V2K_Object *findOwnAttribute(const char *inName) const { return mAttributes.find(inName); }
    // The own attribute, else the parent nature's, else the parent discipline's potential or
    // flow attribute.
    V2K_Object *findAttribute(const char *inName) const;
    // The discipline whose potential or flow the parent names, or null.
    V2K_Discipline *getParentDiscipline() const;
    // V2K_KW_POTENTIAL or V2K_KW_FLOW for such a parent, else V2K_KW_NONE.
    int getParentAccess() const;
    // A base nature's access function, tolerance and units.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // The natures its attributes name; what a derived nature may set; its parent.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    // The nature's class into the header, its statics into the implementation.
    void declare(VERILOG_GenerationContext &ioContext) override;

private:
    V2K_AttributeTable mAttributes;
};

// Children: name id, potential nature id, flow nature id, attribute overrides.
class V2K_Discipline : public V2K_GeneratedName<V2K_Members<4>> {
public:
    V2K_Discipline(V2K_Object *inName, V2K_Object *inPotential, V2K_Object *inFlow, int inDomain,
                   V2K_Object *inOverrides);
    ~V2K_Discipline() override;
    int kind() const override { return V2K_DISCIPLINE; }
    const char *getName() const { return V2K_NameOf(child(0)); }
    const char *getPotentialName() const;
    const char *getFlowName() const;
    V2K_Binding *getPotentialNature() const { return V2K_BindingOf(child(1)); }
    V2K_Binding *getFlowNature() const { return V2K_BindingOf(child(2)); }
    // Continuous for a discipline with a potential nature and no domain of its own.
    int getDomain() const;
    V2K_Object *findPotentialAttribute(const char *inName) const {
        return mPotentialAttributes.find(inName);
    }
    V2K_Object *findFlowAttribute(const char *inName) const { return mFlowAttributes.find(inName); }
    V2K_AttributeTable &potentialAttributes() { return mPotentialAttributes; }
    V2K_AttributeTable &flowAttributes() { return mFlowAttributes; }
    // The binding of the "access" value of the potential or flow table when it is bound.
    V2K_Binding *getPotentialAccess() const;
    V2K_Binding *getFlowAccess() const;
    V2K_Object *getOverrides() const { return child(3); }
    // The table of the access-function names; the discipline owns it.
    V2K_SymbolTable *getSymbolTable() const { return mTable; }
    void setSymbolTable(V2K_SymbolTable *inTable);
    // Takes a copy of the source's table of access functions, and makes the "access" values of
    // the potential and flow attributes name the copied functions.
    void copyAccessTable(const V2K_Discipline &inSource, V2K_CopyMap *ioMap);
    // The domain as declared (V2K_KW_NONE when none was).
    int getDeclaredDomain() const { return mDomain; }
    // The natures and the overrides, which enter the attribute tables.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // Completes the attribute tables from the natures and makes the table of the access
    // functions.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    // Every attribute of the table is one the nature's chain has.
    int checkOverrides(V2K_AttributeTable &inAttributes, V2K_Binding *inNature);
    // The discipline's class into the header, its statics into the implementation.
    void declare(VERILOG_GenerationContext &ioContext) override;

private:
    int mDomain;
    V2K_AttributeTable mPotentialAttributes;
    V2K_AttributeTable mFlowAttributes;
    V2K_SymbolTable *mTable = nullptr;
};

// A discipline's potential or flow item, before the parser builds the discipline. Children:
// potential or flow keyword, nature id.
class V2K_NatureBindingInt : public V2K_Members<2> {
public:
    V2K_NatureBindingInt(V2K_Object *inKeyword, V2K_Object *inNature) {
        setMembers({inKeyword, inNature});
    }
    int kind() const override { return V2K_NATURE_BINDING_INT; }
    V2K_Binding *getBinding() const { return V2K_BindingOf(child(1)); }
    void write(V2K_TextSink &, int) override {}
};

// A discipline's domain item. Child: domain keyword.
class V2K_DomainBindingInt : public V2K_Members<1> {
public:
    explicit V2K_DomainBindingInt(V2K_Object *inKeyword) { setMembers({inKeyword}); }
    int kind() const override { return V2K_DOMAIN_BINDING_INT; }
    int getKeywordCode() const { return V2K_KeywordCodeOf(child(0)); }
    void write(V2K_TextSink &, int) override {}
};

// Children: first terminal, second terminal (may be empty), branch names.
class V2K_BranchDecl : public V2K_GeneratedName<V2K_Members<3>> {
public:
    V2K_BranchDecl(V2K_Object *inFirst, V2K_Object *inSecond, V2K_Object *inNames) {
        setMembers({inFirst, inSecond, inNames});
    }
    int kind() const override { return V2K_BRANCH_DECL; }
    // Declared terminals that are not variables, and a name of its own.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
};

// The items of one "branch" declaration, before the parser splits it; no children, an owned
// array of V2K_BRANCH_DECL_ITEM_INT nodes.
class V2K_BranchDeclInt : public V2K_FixedNode {
public:
    // Takes the array and its items over.
    explicit V2K_BranchDeclInt(V2K_PtrArray *inItems) : mItems(inItems) {}
    ~V2K_BranchDeclInt() override;
    int kind() const override { return V2K_BRANCH_DECL_INT; }
    size_t getItemCount() const { return mItems != nullptr ? mItems->count() : 0; }
    V2K_Object *getItem(size_t inIndex) const;

private:
    V2K_PtrArray *mItems;
};

// One branch of a "branch" declaration. Members: first terminal, second terminal, branch name;
// they are owned but keep no parent.
class V2K_BranchDeclItemInt : public V2K_Members<3> {
public:
    V2K_BranchDeclItemInt(V2K_Object *inFirst, V2K_Object *inSecond, V2K_Object *inName) {
        mSlots[0] = inFirst;
        mSlots[1] = inSecond;
        mSlots[2] = inName;
    }
    int kind() const override { return V2K_BRANCH_DECL_ITEM_INT; }
};

// "connectrules". Children: name id, rules (V2K_CONNECT_SPEC_ITEM_LIST).
class V2K_ConnectSpec : public V2K_Members<2> {
public:
    V2K_ConnectSpec(V2K_Object *inName, V2K_Object *inItems) { setMembers({inName, inItems}); }
    int kind() const override { return V2K_CONNECT_SPEC; }
    // The connect modules and disciplines the rules name.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // The parameter overrides against the connect modules' parameters.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
};

// The rules of a connect-rule set; not a list.
class V2K_ConnectSpecItemList : public V2K_ArrayNode {
public:
    int kind() const override { return V2K_CONNECT_SPEC_ITEM_LIST; }
};

// Children: connect module name id, split or merged keyword, parameter assignments, first
// discipline, second discipline; each discipline with a direction (3: none).
class V2K_ConnectInsertion : public V2K_Members<5> {
public:
    V2K_ConnectInsertion(V2K_Object *inModule, V2K_Object *inKeyword, V2K_Object *inParameters,
                         int inFirstDirection, V2K_Object *inFirst, int inSecondDirection,
                         V2K_Object *inSecond);
    int kind() const override { return V2K_CONNECT_INSERTION; }
    // V2K_KW_MERGED when no keyword was given.
    int getSplitCode() const;
    // n is 0 or 1.
    V2K_Object *getDiscipline(int inIndex) const;
    int getDirection(int inIndex) const;
    // The binding of the connect module of that name in the library, or null.
    V2K_Binding *getConnectModuleBinding() const;

private:
    uint8_t mDirections;
};

// Children: disciplines, resolved discipline.
class V2K_ConnectResolution : public V2K_Members<2> {
public:
    V2K_ConnectResolution(V2K_Object *inDisciplines, V2K_Object *inResolved) {
        setMembers({inDisciplines, inResolved});
    }
    int kind() const override { return V2K_CONNECT_RESOLUTION; }
};
