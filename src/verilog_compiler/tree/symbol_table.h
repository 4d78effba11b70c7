// Symbol tables: one per scope (library, design unit, task, function, named block, discipline),
// a multi-map from names to bindings. The binding entered first for a name is found first and
// the bindings of one name stay adjacent. The class argument of a search or a declaration picks
// the table it starts at; only lookup also skips bindings not yet classified.
#pragma once

#include <cstdint>

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/hash_tables.h"
#include "verilog_compiler/tree/object.h"

class V2K_Binding;

class V2K_SymbolTable : public V2K_Allocated {
public:
    explicit V2K_SymbolTable(int inKind);
    // Detaches from the parent, hands the children to it and deletes every binding.
    ~V2K_SymbolTable();
    V2K_SymbolTable(const V2K_SymbolTable &) = delete;
    V2K_SymbolTable &operator=(const V2K_SymbolTable &) = delete;

    int kind() const { return mKind; }
    // A new empty table of the kind under this one.
    V2K_SymbolTable *createChild(int inKind);
    // With a table: records it as the parent and joins its children; with null: leaves the
    // parent. An old parent is not told: callers leave it first.
    void setParent(V2K_SymbolTable *inParent);
    void addChild(V2K_SymbolTable *inChild) { mChildren.append(inChild); }
    // Empties the slot that holds the child.
    void removeChild(V2K_SymbolTable *inChild);
    V2K_SymbolTable *getParent() const { return mParent; }
    size_t childSlotCount() const { return mChildren.count(); }
    // A child slot (emptied slots hold null).
    V2K_SymbolTable *childSlot(size_t inIndex) const {
        return static_cast<V2K_SymbolTable *>(mChildren.at(inIndex));
    }
    V2K_SymbolTable *outermost();
    // This table or the nearest enclosing design-unit table; the outermost when there is none.
    V2K_SymbolTable *nearestUnit();

    // The first binding of the name in this table, whatever the class argument.
    V2K_Binding *findLocal(int inClass, const char *inName) const;
    // From the class's start table outward: the first binding of the name that is classified.
    V2K_Binding *lookup(int inClass, const char *inName);
    // From the class's start table outward: the first binding of the name.
    V2K_Binding *lookupAny(int inClass, const char *inName);
    // As lookupAny, but the library level is never searched.
    V2K_Binding *lookupInUnit(int inClass, const char *inName);
    // A new binding in the class's declaration table.
    V2K_Binding *declare(int inClass, const char *inName, int inPortFlag);
    // A new binding in this table, a port-capable one with the port flag; a name already
    // present is not refused.
    V2K_Binding *addBinding(int inClass, const char *inName, int inPortFlag);
    // Files an existing binding under its own name here.
    void insertEntry(V2K_Binding *inBinding);
    // Takes that very binding out of the map (not deleted).
    void removeBinding(V2K_Binding *inBinding);
    // A copy of the binding filed under the new name, or under the first free
    // "<name>_copy<N>" name.
    V2K_Binding *copyEntry(const V2K_Binding *inSource, const char *inNewName);
    // A copy of the table and of its bindings, under the copy of its parent when there is one
    // in the map (else under the same parent); the map takes both.
    V2K_SymbolTable *copy(V2K_CopyMap *ioMap) const;
    // A new hierarchical binding "hier <n>" holding the parts, not filed yet.
    V2K_Binding *makeHierarchicalBinding(const V2K_PtrArray *inParts);

    // Every binding, in map order, for the passes that walk a table.
    const V2K_HashMap &bindings() const { return mBindings; }

private:
    // This table, the outermost or the nearest design unit's, by the start rule; or null.
    V2K_SymbolTable *startTable(int inStart);
    // The table a search of the class starts at, or null.
    V2K_SymbolTable *searchStart(int inClass);
    V2K_SymbolTable *declarationTable(int inClass);

    int32_t mHierarchicalCounter = 0;
    int mKind;
    V2K_HashMap mBindings;
    V2K_SymbolTable *mParent = nullptr;
    V2K_PtrArray mChildren{1};
};
