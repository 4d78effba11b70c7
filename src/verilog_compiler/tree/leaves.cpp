// Keywords, names, identifiers with their selects, values, scopes and table symbols.
#include "verilog_compiler/tree/leaves.h"

#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/symbol_table.h"
#include "verilog_compiler/tree/values.h"

// Implements the leaves, chiefly identifiers, which hold either a name or a binding in one union,
// with the kBound bit telling which. Selects share a second union, where the count decides between
// a direct pointer and an array. References add registration with the binding on top, so each
// change of binding has to update its reference list as well. Unbinding reads the name from the
// binding, which must therefore still be alive at that moment.
V2K_Keyword::V2K_Keyword(int inCode) : mCode(inCode & 0x7FFFFFFF) {
    mMark = 1;
}

V2K_Id::V2K_Id(const char *inName) : mName(V2K_InternedString(inName).text()) {}

V2K_Id::V2K_Id(V2K_Binding *inBinding) : mBinding(inBinding) {
    if (inBinding != nullptr)
        mWord |= kBound;
    else
        mName = nullptr;
}

const char *V2K_Id::getName() const {
    return isBound() ? mBinding->name() : mName;
}

const char *V2K_Id::getGeneratedName() const {
    return isBound() ? mBinding->getGeneratedName() : mName;
}

void V2K_Id::setBinding(V2K_Binding *inBinding) {
    if (inBinding == nullptr) {
        forgetBinding();
        return;
    }
    mBinding = inBinding;
    mWord |= kBound;
}

void V2K_Id::forgetBinding() {
    if (!isBound())
        return;
    // Has to precede clearing the bit, and overwrites the binding pointer. Only the pointer to the
    // text is kept, so the text must outlive the binding.
    mName = mBinding->name();
    mWord &= ~kBound;
}

V2K_Select::V2K_Select(const char *inName, const V2K_PtrArray *inSelects)
    : V2K_GeneratedName(inName) {
    takeSelects(inSelects);
}

V2K_Select::V2K_Select(V2K_Binding *inBinding, const V2K_PtrArray *inSelects)
    : V2K_GeneratedName(inBinding) {
    takeSelects(inSelects);
}

V2K_Select::~V2K_Select() {
    for (size_t i = mSelectCount; i-- > 0;)
        release(getSelect(i));
    // With one select the union holds the node itself, not an array, so there is nothing to free.
    if (mSelectCount != 1)
        V2K_Free(mArray);
}

void V2K_Select::takeSelects(const V2K_PtrArray *inSelects) {
    mArray = nullptr;
    if (inSelects == nullptr)
        return;
    storeSelects(reinterpret_cast<V2K_Object *const *>(inSelects->elements()), inSelects->count());
    for (size_t i = 0; i < mSelectCount; i++)
        adopt(getSelect(i));
}

// Does not adopt the selects: takeSelects does that afterwards, and replaceSelect passes ones that
// are already adopted.
void V2K_Select::storeSelects(V2K_Object *const *inSelects, size_t inCount) {
    mSelectCount = static_cast<uint32_t>(inCount);
    if (inCount == 0) {
        mArray = nullptr;
    } else if (inCount == 1) {
        mSingle = inSelects[0];
    } else {
        mArray = static_cast<V2K_Object **>(V2K_Malloc(inCount * sizeof(V2K_Object *)));
        for (size_t i = 0; i < inCount; i++)
            mArray[i] = inSelects[i];
    }
}

void V2K_Select::copyLocation(const V2K_Object *inOther) {
    if (inOther != nullptr)
        mLine = inOther->line();
}

int V2K_Select::replaceSelect(V2K_Object *inOld, V2K_Object *inNew) {
    size_t position = mSelectCount;
    for (size_t i = 0; i < mSelectCount; i++)
        if (getSelect(i) == inOld) {
            position = i;
            break;
        }
    // Nothing has changed yet, and the new select is not adopted, so it stays with the caller.
    if (position == mSelectCount)
        return 0;
    release(inOld);
    if (mSelectCount == 1)
        mSingle = inNew;
    else
        mArray[position] = inNew;
    if (inNew != nullptr) {
        adopt(inNew);
        return 1;
    }
    // Compacts the selects that remain, in order.
    V2K_PtrArray remaining(mSelectCount);
    for (size_t i = 0; i < mSelectCount; i++)
        if (getSelect(i) != nullptr)
            remaining.append(getSelect(i));
    // Must come before storeSelects, which overwrites both the count tested here and the array
    // pointer. Removing b from a, b leaves a held directly, with the old array freed.
    if (mSelectCount != 1)
        V2K_Free(mArray);
    storeSelects(reinterpret_cast<V2K_Object *const *>(remaining.elements()), remaining.count());
    return 1;
}

V2K_Reference::V2K_Reference(V2K_Binding *inBinding, const V2K_PtrArray *inSelects)
    : V2K_Select(inBinding, inSelects) {
    if (inBinding != nullptr)
        inBinding->addReference(this);
}

V2K_Reference::~V2K_Reference() {
    // After the binding has called forgetBinding this is null, and the destructor leaves the
    // binding alone.
    if (V2K_Binding *binding = getBinding())
        binding->removeReference(this);
}

void V2K_Reference::setBinding(V2K_Binding *inBinding) {
    // Done while the old binding is still reachable; with a null argument the next step also reads
    // its name.
    if (V2K_Binding *old = getBinding())
        old->removeReference(this);
    V2K_Id::setBinding(inBinding);
    if (inBinding != nullptr)
        inBinding->addReference(this);
}

V2K_Value::~V2K_Value() {
    delete mValue;
}

void V2K_Value::replaceValue(V2K_ConstValue *inValue) {
    // Without this return, passing the value already held would delete it and keep a dangling
    // pointer.
    if (inValue == mValue)
        return;
    delete mValue;
    mValue = inValue;
}

V2K_Scope::~V2K_Scope() {
    delete mTable;
}

int V2K_KeywordCodeOf(const V2K_Object *inObject) {
    return inObject != nullptr && inObject->kind() == V2K_KEYWORD
               ? static_cast<const V2K_Keyword *>(inObject)->code()
               : V2K_KW_NONE;
}

V2K_Binding *V2K_BindingOf(const V2K_Object *inObject) {
    // The cast below relies on this test; a V2K_Reference passes too, since it reports one of
    // these two kinds.
    if (inObject == nullptr || (inObject->kind() != V2K_ID && inObject->kind() != V2K_SELECT))
        return nullptr;
    return static_cast<const V2K_Id *>(inObject)->getBinding();
}

const char *V2K_NameOf(const V2K_Object *inObject) {
    if (inObject == nullptr)
        return nullptr;
    switch (inObject->kind()) {
    case V2K_ID:
    case V2K_SELECT:
        return static_cast<const V2K_Id *>(inObject)->getName();
    case V2K_NAME:
        return static_cast<const V2K_Name *>(inObject)->text();
    default:
        return nullptr;
    }
}
