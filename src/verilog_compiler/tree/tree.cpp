// The design tree's root and libraries, and the default node factory.
#include "verilog_compiler/tree/tree.h"

#include "verilog_compiler/front_end/pool_allocator.h"

// On 0 nothing has changed and the caller still holds the replacement. On 1 this object has been
// deleted and must not be touched again, and the parent owns the replacement.
int V2K_Object::replaceWith(V2K_Object *inReplacement) {
    auto *parent = static_cast<V2K_ArrayNode *>(mParent);
    if (inReplacement == nullptr || inReplacement->mParent != nullptr || parent == nullptr)
        return 0;
    for (size_t i = 0; i < parent->childCount(); i++) {
        if (parent->child(i) != this)
            continue;
        // The replacement takes over the same slot, so the positions of the siblings stay as they
        // were.
        parent->mChildren.set(inReplacement, i);
        inReplacement->mParent = parent;
        mParent = nullptr;
        delete this;
        return 1;
    }
    return 0;
}

// Objects that do not override the pass succeed, so a walk over mixed children can call it on
// each.
int V2K_Object::check(V2K_SymbolTable *, int, int) {
    return 1;
}

int V2K_Object::checkOperands(V2K_SymbolTable *, int) {
    return 1;
}

V2K_ArrayNode::~V2K_ArrayNode() {
    for (size_t i = mChildren.count(); i-- > 0;) {
        V2K_Object *item = child(i);
        if (item == nullptr)
            continue;
        // The back link is cut before the delete, so that the child's destructor does not see a
        // parent that is half destroyed.
        item->mParent = nullptr;
        delete item;
    }
}

// A null child still takes a slot, which keeps fixed positions valid for nodes whose optional
// parts are absent.
void V2K_ArrayNode::append(V2K_Object *inChild) {
    mChildren.append(inChild);
    if (inChild != nullptr)
        inChild->mParent = this;
}

int V2K_ArrayNode::detach(V2K_Object *inChild) {
    for (size_t i = 0; i < mChildren.count(); i++) {
        if (child(i) != inChild)
            continue;
        // The slot goes away and later children move down by one. The caller owns the detached
        // object from here on.
        mChildren.remove(i, 1);
        inChild->mParent = nullptr;
        return 1;
    }
    return 0;
}

V2K_Lib *V2K_Root::findLibrary(const char *inName) const {
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *item = child(i);
        if (item != nullptr && item->kind() == V2K_LIB &&
            V2K_StrICmp(static_cast<V2K_Lib *>(item)->name(), inName) == 0)
            return static_cast<V2K_Lib *>(item);
    }
    return nullptr;
}

V2K_Lib *V2K_NodeFactory::createLibrary(const char *inName) {
    return new V2K_Lib(inName);
}

V2K_Root *V2K_NodeFactory::createRoot() {
    return new V2K_Root();
}

V2K_Allocator *V2K_NodeFactory::createAllocator() {
    return V2K_PoolAllocator::createStandard();
}
