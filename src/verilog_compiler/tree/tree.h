// The design tree as the front end's session sees it: a root whose children are libraries, and
// the node factory that makes them.
//
// STANDIN: only the root and the library exist, as array nodes without locations, name nodes
// or symbol tables, and their checks pass; the other node kinds, the factory's other creators
// and the tree's operations come with the syntax-tree classes.
#pragma once

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/strings.h"

class V2K_SymbolTable;
class VERILOG_GenerationContext;

enum V2K_NodeKind {
    V2K_ROOT = 45,
    V2K_LIB = 47,
};

class V2K_Object : public V2K_Allocated {
public:
    V2K_Object() = default;
    virtual ~V2K_Object() = default;
    V2K_Object(const V2K_Object &) = delete;
    V2K_Object &operator=(const V2K_Object &) = delete;

    virtual int kind() const = 0;
    V2K_Object *getParent() const { return mParent; }
    // Puts the replacement in this object's place in its parent and deletes this object; 1
    // when done, 0 when the replacement has a parent or this object has none.
    int replaceWith(V2K_Object *inReplacement);

    // The semantic checks: 1 when the object passed.
    virtual int check(V2K_SymbolTable *inScope, int inRegion, int inAnalog);
    virtual int checkOperands(V2K_SymbolTable *inScope, int inRegion);

protected:
    friend class V2K_ArrayNode;

    V2K_Object *mParent = nullptr;
};

// A node whose children are a growable array; it deletes them last to first.
class V2K_ArrayNode : public V2K_Object {
public:
    ~V2K_ArrayNode() override;

    size_t childCount() const { return mChildren.count(); }
    V2K_Object *child(size_t inIndex) const {
        return static_cast<V2K_Object *>(mChildren.at(inIndex));
    }
    // Appends the object and makes this node its parent.
    void append(V2K_Object *inChild);
    // Takes the child out of the array and clears its parent; 0 when it is not a child here.
    int detach(V2K_Object *inChild);

private:
    friend class V2K_Object;

    V2K_PtrArray mChildren{1};
};

class V2K_Lib : public V2K_ArrayNode {
public:
    explicit V2K_Lib(const char *inName) : mName(inName) {}
    int kind() const override { return V2K_LIB; }
    const char *name() const { return mName.text(); }

private:
    V2K_InternedString mName;
};

class V2K_Root : public V2K_ArrayNode {
public:
    int kind() const override { return V2K_ROOT; }
    // The first child library whose name equals the name ignoring case, or null.
    V2K_Lib *findLibrary(const char *inName) const;
    // Builds every library into its unit libraries (the code generator's operation).
    void build(VERILOG_GenerationContext &ioContext);
};

// The one place where tree nodes and the program-wide allocator are made.
class V2K_NodeFactory {
public:
    virtual ~V2K_NodeFactory() = default;
    virtual V2K_Lib *createLibrary(const char *inName);
    virtual V2K_Root *createRoot();
    // The small-object pool that the session installs behind V2K_Malloc.
    virtual V2K_Allocator *createAllocator();
};
