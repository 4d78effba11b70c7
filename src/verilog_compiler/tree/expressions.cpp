// Expression kinds: attributes of operators, concatenations, calls and their names.
#include "verilog_compiler/tree/expressions.h"

#include "verilog_compiler/tree/bindings.h"

// A null list gives an empty concatenation. The index moves on after each take, so takeChild must
// leave an empty entry behind instead of closing the gap.
V2K_Concat::V2K_Concat(V2K_ArrayNode *ioItems) {
    for (size_t i = 0; ioItems != nullptr && i < ioItems->childCount(); i++)
        append(ioItems->takeChild(i));
}

// Any call marks the node as sized, even with width 0; the previous width is returned.
uint32_t V2K_QuestionColon::setSize(uint32_t inWidth) {
    uint32_t old = mWidth;
    mWidth = inWidth;
    mHasSize = true;
    return old;
}

V2K_CallBase::V2K_CallBase(std::initializer_list<V2K_Object *> inChildren)
    : V2K_ArrayNode(inChildren.size()) {
    for (V2K_Object *item : inChildren)
        append(item);
}

const char *V2K_CallBase::getCalledName() const {
    V2K_Binding *binding = getNameBinding();
    return binding != nullptr ? binding->name() : nullptr;
}

V2K_Object *V2K_CallBase::getCalledDeclaration() const {
    V2K_Binding *binding = getNameBinding();
    if (binding == nullptr || binding->bindingClass() == BC_ACCESS_FUNCTION)
        return nullptr;
    return binding->getDeclaration();
}

// The base has already stored the children, so the name can be read here. The binding is
// remembered, so that the destructor unregisters from the same one.
V2K_RegisteredCall::V2K_RegisteredCall(std::initializer_list<V2K_Object *> inChildren)
    : V2K_CallBase(inChildren), mRegistered(getNameBinding()) {
    if (mRegistered != nullptr)
        mRegistered->addReference(this);
}

V2K_RegisteredCall::~V2K_RegisteredCall() {
    if (mRegistered != nullptr)
        mRegistered->removeReference(this);
}

// A name that has meanwhile been bound elsewhere keeps its binding. Clearing mRegistered stops the
// destructor from touching the vanished binding.
void V2K_RegisteredCall::forgetBinding() {
    if (auto *name = childOrNull(0); name != nullptr && V2K_BindingOf(name) == mRegistered)
        static_cast<V2K_Id *>(name)->forgetBinding();
    mRegistered = nullptr;
}

const char *V2K_AccessFuncCall::getAccessTarget() const {
    V2K_Object *name = child(0);
    if (name == nullptr)
        return nullptr;
    // The binding's name takes precedence over the written text.
    if (V2K_Binding *binding = V2K_BindingOf(name))
        return binding->name();
    if (const char *text = V2K_NameOf(name))
        return text;
    V2K_ReportInternal(this);
    return nullptr;
}

// Names of other kinds are left as they are, without a report.
void V2K_CallBase::rebindCallee(V2K_Binding *inBinding) {
    V2K_Object *name = childOrNull(0);
    if (name != nullptr && (name->kind() == V2K_ID || name->kind() == V2K_SELECT))
        static_cast<V2K_Id *>(name)->setBinding(inBinding);
}

// Name and registration must change together, since forgetBinding compares them.
void V2K_RegisteredCall::rebindCallee(V2K_Binding *inBinding) {
    V2K_CallBase::rebindCallee(inBinding);
    V2K_Rebind(mRegistered, inBinding, this);
}
