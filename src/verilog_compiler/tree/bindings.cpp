// Bindings: escaped names, written forms, name changes, the list of referring objects and what
// a binding's end does to them.
#include "verilog_compiler/tree/bindings.h"

#include "verilog_compiler/tree/writer.h"

#include "verilog_compiler/front_end/hash_tables.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/declarations.h"
#include "verilog_compiler/tree/expressions.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/modules.h"
#include "verilog_compiler/tree/symbol_table.h"

namespace {

// The characters after the first that make a name an escaped identifier.
const char kEscapedCharacters[] = "`~!@#%^&*()-+=[]{}:;'\"<,.>?/|\\";

bool binding_IsLetter(char inCharacter) {
    return (inCharacter >= 'A' && inCharacter <= 'Z') || (inCharacter >= 'a' && inCharacter <= 'z');
}

// The declaration item (an identifier, the identifier of an array or the left side of an
// assignment) that carries the binding.
V2K_Binding *binding_OfItem(const V2K_Object *inItem) {
    if (inItem == nullptr)
        return nullptr;
    switch (inItem->kind()) {
    case V2K_ARRAY_ID:
        return static_cast<const V2K_ArrayId *>(inItem)->getBinding();
    case V2K_ASSIGN:
    case V2K_PARAM_DECL_INIT:
        return V2K_BindingOf(static_cast<const V2K_Node *>(inItem)->childOrNull(0));
    default:
        return V2K_BindingOf(inItem);
    }
}

// The dimensions of an array item: child 1 of a V2K_ARRAY_ID.
V2K_Object *binding_DimensionsOf(const V2K_Object *inItem) {
    return inItem != nullptr && inItem->kind() == V2K_ARRAY_ID
               ? static_cast<const V2K_ArrayId *>(inItem)->child(1)
               : nullptr;
}

} // namespace

// A null or empty name never needs an escape. Otherwise "1a" and "$a" do, since the first
// character must be a letter or an underscore, and so does "a+b", through the table. "a$1" does
// not: the dollar sign is missing from the table because Verilog allows it after the first
// character.
bool V2K_NeedsEscape(const char *inName) {
    if (inName == nullptr || *inName == '\0')
        return false;
    // A keyword consists of legal characters only, so the tests below would let it pass; it has to
    // be looked up first. Without a session this lookup is skipped and only the characters decide.
    V2K_Session *session = V2K_GetSession();
    if (session != nullptr && session->findKeyword(inName, nullptr))
        return true;
    if (!binding_IsLetter(inName[0]) && inName[0] != '_')
        return true;
    for (const char *character = inName + 1; *character != '\0'; character++)
        if (V2K_StrChr(kEscapedCharacters, *character) != nullptr)
            return true;
    return false;
}

// For a hierarchical path the target is what its last part is bound to, not the path binding
// itself. An empty path or an unbound last part gives null. Only one level is followed.
V2K_Binding *V2K_TargetBinding(const V2K_Object *inId) {
    V2K_Binding *binding = V2K_BindingOf(inId);
    if (binding == nullptr || !binding->isHierarchical())
        return binding;
    auto *path = static_cast<V2K_HierarchicalBinding *>(binding);
    return path->partCount() > 0 ? V2K_BindingOf(path->part(path->partCount() - 1)) : nullptr;
}

// Keeps the holder's pointer and the two lists of referring objects in step. inUser must be the
// object that was registered with the old binding, or its entry there stays behind. Passing the
// binding already held is harmless: the entry is removed and added again.
void V2K_Rebind(V2K_Binding *&ioHeld, V2K_Binding *inNew, V2K_Object *inUser) {
    if (ioHeld != nullptr)
        ioHeld->removeReference(inUser);
    ioHeld = inNew;
    if (inNew != nullptr)
        inNew->addReference(inUser);
}

// Several small fields share mFlags, each moved to its place by its shift. The class is also
// masked, so that a value too large cannot spill into neighbouring fields.
V2K_Binding::V2K_Binding(const char *inName, int inClass)
    : mName(inName), mFlags((static_cast<uint32_t>(V2K_DIR_NONE) << kDirectionShift) |
                            (static_cast<uint32_t>(REFS_NONE) << kReferenceModeShift) |
                            ((static_cast<uint32_t>(inClass) << kClassShift) & kClassMask) |
                            (2u << kAssignmentShift)) {
    if (V2K_NeedsEscape(inName))
        mFlags |= kEscaped;
}

V2K_Binding::~V2K_Binding() {
    // The referring objects are told first; their own removals find the list closed.
    V2K_PtrArray referring(1);
    // The loop below works on this separate list because the container itself is detached from the
    // binding before any object is told.
    collectReferences(referring);
    // Mode and pointer are saved here since the container is freed only after the loop, when
    // mReferences is already null.
    int mode = referenceMode();
    void *references = mReferences;
    mReferences = nullptr;
    setReferencesOff(true);
    for (size_t i = 0; i < referring.count(); i++) {
        auto *object = static_cast<V2K_Object *>(referring.at(i));
        switch (object->kind()) {
        case V2K_ID:
        case V2K_SELECT:
            static_cast<V2K_Id *>(object)->forgetBinding();
            break;
        case V2K_TASK_CALL:
        case V2K_FUNCTION_CALL:
            static_cast<V2K_RegisteredCall *>(object)->forgetBinding();
            break;
        case V2K_INSTANTIATION:
        case V2K_GATE_INSTANTIATION:
            static_cast<V2K_InstantiationBase *>(object)->forgetBinding(this);
            break;
        case V2K_INSTANCE_INT:
            static_cast<V2K_InstanceInt *>(object)->forgetBinding();
            break;
        // An object of another kind is reported but not told, so it keeps its pointer to this
        // binding. A new kind that registers itself here needs its own case.
        default:
            V2K_ReportInternal(object);
            break;
        }
    }
    // With a single reference the pointer is the referring object itself, which the binding does
    // not own, so only the array and the set are deleted.
    if (mode == REFS_ARRAY)
        delete static_cast<V2K_PtrArray *>(references);
    else if (mode == REFS_SET)
        delete static_cast<V2K_HashSet *>(references);
    delete mMap;
    if (bindingClass() == BC_NAMED_BLOCK && mDeclaration != nullptr)
        mDeclaration->detachNameBinding();
}

// Copies the flags in kCopied and leaves the copy's other flags as its constructor set them. The
// declaration, the scope table and the referring objects are not carried over. The link is set
// only when a map is given: to the mapped copy if the map has one, else to the same binding as
// here.
void V2K_Binding::copyInto(V2K_Binding &ioCopy, V2K_CopyMap *ioMap) const {
    constexpr uint32_t kCopied = kMarks | kSigned | kTypeMask | kDirectionMask | kClassMask;
    ioCopy.mFlags = (ioCopy.mFlags & ~kCopied) | (mFlags & kCopied);
    if (ioMap == nullptr || mLink == nullptr)
        return;
    V2K_HashEntry *entry = ioMap->find(mLink);
    ioCopy.mLink = entry != nullptr ? static_cast<V2K_Binding *>(entry->mValue) : mLink;
}

V2K_Binding *V2K_Binding::clone(V2K_CopyMap *ioMap) const {
    auto *copy = new V2K_Binding(mName.text(), bindingClass());
    copyInto(*copy, ioMap);
    return copy;
}

// An escaped identifier runs up to the next white space, so the blank is part of the form: "a+b"
// is written as "\a+b ". Without it the text that follows would join the name.
void V2K_Binding::write(V2K_TextSink &ioSink) const {
    ioSink.printf(needsEscape() ? "\\%s " : "%s", name());
}

V2K_Object *V2K_Binding::getRange() const {
    if (mDeclaration == nullptr)
        return nullptr;
    if (mDeclaration->isDeclaration())
        return static_cast<V2K_Declaration *>(mDeclaration)->getRange();
    if (mDeclaration->kind() == V2K_FUNCTION_DECL)
        return static_cast<V2K_FunctionDecl *>(mDeclaration)->getRange();
    return nullptr;
}

// Only net discipline declarations in AMS mode are searched here. The binding has no position of
// its own to go by, so the items are compared one by one until an array item carries this binding.
V2K_Object *V2K_Binding::getDimensions() const {
    V2K_Session *session = V2K_GetSession();
    if (session == nullptr || !session->isAmsMode() || mDeclaration == nullptr ||
        mDeclaration->kind() != V2K_NET_DISCIPLINE_DECL)
        return nullptr;
    auto *items = static_cast<V2K_Node *>(static_cast<V2K_Declaration *>(mDeclaration)->getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item != nullptr && item->kind() == V2K_ARRAY_ID && binding_OfItem(item) == this)
            return binding_DimensionsOf(item);
    }
    return nullptr;
}

int V2K_Binding::setName(const char *inName) {
    return rename(mName, inName);
}

// ioName is the field that holds the name to change. The scope table finds entries by name, so the
// binding must leave it under the old name and enter again under the new one. If the table does
// not hold this binding, 0 is returned and nothing changes. No check is made here whether the new
// name is already taken.
int V2K_Binding::rename(V2K_InternedString &ioName, const char *inName) {
    V2K_SymbolTable *table = mScopeTable;
    if (table != nullptr) {
        const V2K_HashMap &map = table->bindings();
        V2K_HashEntry *entry = map.find(name());
        // Several bindings can be entered under one name, so equal entries are walked until the
        // one for this binding turns up.
        while (entry != nullptr && entry->mValue != this)
            entry = map.nextEqual(entry);
        if (entry == nullptr)
            return 0;
        table->removeBinding(this);
    }
    ioName = V2K_InternedString(inName);
    if (table != nullptr)
        table->insertEntry(this);
    return 1;
}

const char *V2K_Binding::getGeneratedName() const {
    return mGeneratedName != nullptr ? mGeneratedName : name();
}

// The store grows from one plain pointer to an array and then to a hash set, and does not shrink
// back on removal. The array can hold an object twice, and each removal then takes out one entry;
// the set holds it once.
void V2K_Binding::addReference(V2K_Object *inObject) {
    if ((mFlags & kReferencesOff) != 0 || inObject == nullptr)
        return;
    switch (referenceMode()) {
    case REFS_NONE:
        mReferences = inObject;
        setReferenceMode(REFS_ONE);
        return;
    case REFS_ONE: {
        // A removal empties the slot but leaves the mode at REFS_ONE, so the slot can be filled
        // again without an array.
        if (mReferences == nullptr) {
            mReferences = inObject;
            return;
        }
        auto *array = new V2K_PtrArray(1);
        array->append(mReferences);
        array->append(inObject);
        mReferences = array;
        setReferenceMode(REFS_ARRAY);
        return;
    }
    case REFS_ARRAY: {
        auto *array = static_cast<V2K_PtrArray *>(mReferences);
        // The count includes the empty front entries. For example, adding D to [null, null, C]
        // gives [null, D, C], so the front stays unbroken and the array does not grow.
        if (array->count() < kArrayLimit) {
            // Removals leave their empty entries at the front: the last of them is filled.
            size_t empty = 0;
            while (empty < array->count() && array->at(empty) == nullptr)
                empty++;
            if (empty > 0)
                array->set(inObject, empty - 1);
            else
                array->append(inObject);
            return;
        }
        // Empty entries are left out of the set, and the array can go only after its contents have
        // been moved.
        auto *set = new V2K_HashSet(V2K_IdentityEqual, V2K_IdentityHash, 1);
        for (size_t i = 0; i < array->count(); i++)
            if (array->at(i) != nullptr)
                set->insertUnique(array->at(i));
        set->insertUnique(inObject);
        delete array;
        mReferences = set;
        setReferenceMode(REFS_SET);
        return;
    }
    default:
        static_cast<V2K_HashSet *>(mReferences)->insertUnique(inObject);
        return;
    }
}

// An object that is not listed is ignored, and so is every call once the list is closed.
void V2K_Binding::removeReference(V2K_Object *inObject) {
    if ((mFlags & kReferencesOff) != 0)
        return;
    switch (referenceMode()) {
    case REFS_ONE:
        if (mReferences == inObject)
            mReferences = nullptr;
        return;
    case REFS_ARRAY: {
        auto *array = static_cast<V2K_PtrArray *>(mReferences);
        size_t empty = 0;
        while (empty < array->count() && array->at(empty) == nullptr)
            empty++;
        // Taking C out of [null, A, B, C] moves A to the last place and empties its old one,
        // giving [null, null, B, A]. The order of the entries is therefore not kept, but
        // addReference can rely on all empty entries being at the front.
        for (size_t i = empty; i < array->count(); i++) {
            if (array->at(i) != inObject)
                continue;
            // The first entry behind the empty front takes the place, and the front grows.
            array->set(array->at(empty), i);
            array->set(nullptr, empty);
            return;
        }
        return;
    }
    case REFS_SET:
        static_cast<V2K_HashSet *>(mReferences)->removeKey(inObject, nullptr);
        return;
    default:
        return;
    }
}

// Appends to ioList without clearing it, and leaves out empty entries. The order need not be that
// of registration.
void V2K_Binding::collectReferences(V2K_PtrArray &ioList) const {
    switch (referenceMode()) {
    case REFS_ONE:
        if (mReferences != nullptr)
            ioList.append(mReferences);
        return;
    case REFS_ARRAY: {
        auto *array = static_cast<V2K_PtrArray *>(mReferences);
        for (size_t i = 0; i < array->count(); i++)
            if (array->at(i) != nullptr)
                ioList.append(array->at(i));
        return;
    }
    case REFS_SET: {
        V2K_HashSetIterator iterator(*static_cast<V2K_HashSet *>(mReferences));
        const void *object = nullptr;
        for (; iterator.current(&object); iterator.advance())
            ioList.append(const_cast<void *>(object));
        return;
    }
    default:
        return;
    }
}

// Returns a separate copy because the sink's text ends with this call. A sink that received
// nothing yields an empty string, not null.
char *V2K_Binding::toText() const {
    V2K_StringSink sink;
    write(sink);
    return V2K_StrDup(sink.text() != nullptr ? sink.text() : "");
}

// The binding owns the map: the previous one is deleted here and the last one in the destructor.
// Setting the same map again must not delete it, hence the test.
void V2K_Binding::setMap(V2K_HashMap *inMap) {
    if (inMap != mMap)
        delete mMap;
    mMap = inMap;
}

V2K_Binding *V2K_IndexedBinding::clone(V2K_CopyMap *ioMap) const {
    auto *copy = new V2K_IndexedBinding(mName.text(), bindingClass());
    copyInto(*copy, ioMap);
    copy->mIndex = mIndex;
    return copy;
}

// mIndex is the position in the declaration's item list, counted from 0, so no search is needed.
// In "reg a, b[0:3];" index 1 gives the dimensions of b, while index 0 gives null because a is not
// an array item. An index outside the list also gives null.
V2K_Object *V2K_IndexedBinding::getDimensions() const {
    if (mDeclaration == nullptr || !mDeclaration->isDeclaration())
        return nullptr;
    auto *items = static_cast<V2K_Declaration *>(mDeclaration)->getItems();
    if (items == nullptr || !items->isNode()) {
        V2K_ReportInternal(mDeclaration);
        return nullptr;
    }
    auto *list = static_cast<V2K_Node *>(items);
    if (mIndex < 0 || static_cast<size_t>(mIndex) >= list->childCount())
        return nullptr;
    return binding_DimensionsOf(list->child(static_cast<size_t>(mIndex)));
}

// The path takes over the parts and deletes them in its destructor, while the array passed in is
// only read. A null array gives an empty path.
V2K_HierarchicalBinding::V2K_HierarchicalBinding(const char *inName, const V2K_PtrArray *inParts)
    : V2K_Binding(inName, BC_UNRESOLVED) {
    for (size_t i = 0; inParts != nullptr && i < inParts->count(); i++)
        mParts.append(inParts->at(i));
}

V2K_HierarchicalBinding::~V2K_HierarchicalBinding() {
    for (size_t i = mParts.count(); i-- > 0;)
        delete part(i);
}

V2K_Binding *V2K_HierarchicalBinding::clone(V2K_CopyMap *ioMap) const {
    auto *copy = new V2K_HierarchicalBinding(mName.text(), nullptr);
    copyInto(*copy, ioMap);
    // The copy is entered in the map before the parts are cloned, so that a lookup of this path
    // made while cloning them already finds the copy.
    if (ioMap != nullptr)
        ioMap->replace(this, copy, nullptr);
    // Null parts are kept as null, so every part has the same position in the copy.
    for (size_t i = 0; i < mParts.count(); i++)
        copy->mParts.append(part(i) != nullptr ? part(i)->clone(ioMap) : nullptr);
    copy->mUseFileIndex = mUseFileIndex;
    copy->mUseLine = mUseLine;
    return copy;
}

// The text is built from the parts, not from mName. A part's binding is preferred, as it gives the
// current name; an unbound part falls back on its own. The parts "top", "a+b" and "q" give
// "top.\a+b .q", where the blank ends the escaped name before the dot.
void V2K_HierarchicalBinding::write(V2K_TextSink &ioSink) const {
    for (size_t i = 0; i < mParts.count(); i++) {
        if (i > 0)
            ioSink.printf(".");
        V2K_Binding *binding = V2K_BindingOf(part(i));
        if (binding != nullptr)
            binding->write(ioSink);
        else if (const char *name = V2K_NameOf(part(i)))
            ioSink.printf(V2K_NeedsEscape(name) ? "\\%s " : "%s", name);
        if (part(i) != nullptr && part(i)->kind() == V2K_SELECT)
            V2K_WriteSelects(ioSink, static_cast<V2K_Select *>(part(i)));
    }
}

// A path holds no declaration of its own; getDeclaration asks the last part. A call here is
// therefore reported and its argument dropped.
void V2K_HierarchicalBinding::setDeclaration(V2K_Object *) {
    V2K_ReportInternal(nullptr);
}

V2K_Binding *V2K_HierarchicalBinding::lastBinding() const {
    return mParts.count() > 0 ? V2K_BindingOf(part(mParts.count() - 1)) : nullptr;
}

// Only the last part counts; earlier parts may still be unbound.
bool V2K_HierarchicalBinding::isPathBound() const {
    return lastBinding() != nullptr;
}

// This answer, like the range and the dimensions below, is fetched from the last part at each
// call, so it follows when that part is bound anew.
V2K_Object *V2K_HierarchicalBinding::getDeclaration() const {
    V2K_Binding *last = lastBinding();
    return last != nullptr ? last->getDeclaration() : nullptr;
}

V2K_Object *V2K_HierarchicalBinding::getRange() const {
    V2K_Binding *last = lastBinding();
    return last != nullptr ? last->getRange() : nullptr;
}

V2K_Object *V2K_HierarchicalBinding::getDimensions() const {
    V2K_Binding *last = lastBinding();
    return last != nullptr ? last->getDimensions() : nullptr;
}

// mName takes the name of the source and mOwnName the name of the copy, so both remain available
// for writing.
V2K_CopyBinding::V2K_CopyBinding(const V2K_Binding &inSource, const char *inName)
    : V2K_Binding(inSource.name(), inSource.bindingClass()), mOwnName(inName) {}

V2K_Binding *V2K_CopyBinding::clone(V2K_CopyMap *) const {
    auto *copy = new V2K_CopyBinding(*this, mOwnName.text());
    // The constructor has filled mName from name() of this object; it is overwritten so that the
    // clone has the same mName as this binding.
    copy->mName = mName;
    // The map is not used, so the link is not carried over to the clone.
    copyInto(*copy, nullptr);
    return copy;
}

void V2K_CopyBinding::write(V2K_TextSink &ioSink) const {
    ioSink.printf(V2K_NeedsEscape(name()) ? "\\%s /* ORIG_NAME %s */" : "%s /* ORIG_NAME %s */",
                  name(), sourceName());
}

// Only the copy's own name changes; mName keeps the name taken from the source.
int V2K_CopyBinding::setName(const char *inName) {
    return rename(mOwnName, inName);
}
