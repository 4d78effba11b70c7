// The root classes: locations, marks, children, and the few tree edits (append, replace,
// insert).
#include "verilog_compiler/tree/object.h"

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/factory.h"
#include "verilog_compiler/tree/symbol_table.h"

namespace {

// Supplies the initial mark for both leaf and node constructors. Without a session, objects start
// unmarked, so a tree object can be built before a session exists.
bool object_DefaultMark() {
    V2K_Session *session = V2K_GetSession();
    return session != nullptr && session->defaultMark();
}

// Numbers passed to the message catalogue. Zero is a message number like the others here, not a
// sign for "no message".
enum { V2K_MSG_ILLEGAL_LHS = 9, V2K_MSG_UNDECLARED = 0, V2K_MSG_NOT_SCOPED = 301 };

} // namespace

// Without a catalogue the report is dropped silently, so callers must still handle the failure
// themselves.
void V2K_ReportInternal(const V2K_Object *inObject) {
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    if (messages == nullptr)
        return;
    if (inObject == nullptr)
        messages->report(V2K_SEVERITY_INFO, V2K_MSG_INTERNAL, V2K_NO_FILE_INFO, -1);
    else
        messages->report(V2K_SEVERITY_INFO, V2K_MSG_INTERNAL, inObject->fileName(),
                         inObject->line());
}

// Climbs the parent chain until a class with its own location answers, as V2K_Node does. The name
// and line therefore come from the nearest enclosing node.
const char *V2K_Object::fileName() const {
    return mParent != nullptr ? mParent->fileName() : "(null)";
}

int32_t V2K_Object::line() const {
    return mParent != nullptr ? mParent->line() : -1;
}

int32_t V2K_Object::fileIndex() const {
    return mParent != nullptr ? mParent->fileIndex() : -1;
}

// The default refuses every target; a kind that may be assigned to has to override it. The result
// is failure even when there is no catalogue to report to.
int V2K_Object::checkLValue(V2K_SymbolTable *, int, V2K_Object *, int, int, int) {
    if (V2K_MessageCatalogue *messages = V2K_GetMessages())
        messages->report(V2K_SEVERITY_ERROR, V2K_MSG_ILLEGAL_LHS, fileName(), line());
    return 0;
}

void V2K_Object::extractStatementDispatchers(VERILOG_GenerationContext &ioContext) {
    if (isDispatchingStatement())
        extractDispatchers(ioContext);
}

bool V2K_Object::isDispatchingStatement() const {
    switch (kind()) {
    case V2K_NBASSIGN:
    case V2K_ASSIGN:
    case V2K_PROC_ASSIGN:
    case V2K_FORCE:
    case V2K_FORK:
    case V2K_IF:
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
    case V2K_SEQ_BLOCK:
    case V2K_TASK_CALL:
    case V2K_FOR:
    case V2K_WHILE:
    case V2K_FOREVER:
    case V2K_REPEAT:
    case V2K_WAIT:
    case V2K_EVENT_CONTROL_STMT:
    case V2K_DELAY_CONTROL_STMT:
    case V2K_ANALOG_BLOCK:
        return true;
    default:
        return false;
    }
}

// The nearest deciding ancestor wins, starting with the object itself. A statement in a function
// gets false as soon as the climb meets the function, and a detached subtree with no deciding kind
// also gets false.
bool V2K_Object::isInTask() const {
    switch (kind()) {
    case V2K_TASK_DECL:
        return true;
    case V2K_LIB:
    case V2K_MODULE:
    case V2K_MACROMODULE:
    case V2K_PRIMITIVE_DECL:
    case V2K_FUNCTION_DECL:
        return false;
    default:
        return mParent != nullptr && mParent->isInTask();
    }
}

// Sets only the back pointer; storing the child in an entry is the caller's job. Take a child out
// of its old parent first, because that parent's entry is not cleared here.
void V2K_Object::adopt(V2K_Object *inChild) {
    if (inChild == nullptr)
        return;
    if (inChild->mParent != nullptr)
        V2K_ReportInternal(inChild);
    inChild->mParent = this;
}

void V2K_Object::release(V2K_Object *inChild) {
    if (inChild == nullptr)
        return;
    // The parent is cleared before the delete, so the child's destructor cannot climb into a
    // parent that may itself be half destroyed.
    inChild->mParent = nullptr;
    delete inChild;
}

void V2K_Object::replaceOwned(V2K_Object *&ioMember, V2K_Object *inNew) {
    // Storing the same object again must stop here, or release would delete the object the member
    // is about to keep.
    if (ioMember == inNew)
        return;
    release(ioMember);
    ioMember = inNew;
    adopt(inNew);
}

// On success this object has been deleted, so the caller must not touch it again. A result of 0
// from the checks here leaves both objects as they were, and the caller still owns the
// replacement. A replacement that already has a parent is refused, since two owners would both
// delete it.
int V2K_Object::replaceWith(V2K_Object *inReplacement) {
    if (inReplacement != nullptr && inReplacement->mParent != nullptr)
        return 0;
    if (mParent == nullptr)
        return 0;
    // A select does its own replacement, so it is handled before the general search through the
    // child entries.
    if (mParent->kind() == V2K_SELECT)
        return static_cast<V2K_Select *>(mParent)->replaceSelect(this, inReplacement);
    if (!mParent->isNode())
        return 0;
    auto *parent = static_cast<V2K_Node *>(mParent);
    for (size_t i = 0; i < parent->childCount(); i++) {
        if (parent->child(i) != this)
            continue;
        // The entry is cleared first, so that the replacement is not reported as re-parented.
        parent->setChild(nullptr, i);
        mParent = nullptr;
        // With a null replacement the entry stays empty and the child count does not change, so
        // the siblings keep their indices.
        if (inReplacement != nullptr)
            parent->setChild(inReplacement, i);
        delete this;
        return 1;
    }
    // Reached only when the object is not among the library's ordinary child entries.
    if (parent->kind() == V2K_LIB)
        return static_cast<V2K_Lib *>(parent)->replaceInSideLists(this, inReplacement);
    return 0;
}

int V2K_Object::insertBefore(V2K_Object *inObject) {
    if (inObject == nullptr || inObject->mParent != nullptr || mParent == nullptr ||
        !mParent->isList())
        return 0;
    auto *list = static_cast<V2K_ArrayNode *>(mParent);
    size_t count = list->childCount();
    size_t position = count;
    for (size_t i = 0; i < count; i++)
        if (list->child(i) == this) {
            position = i;
            break;
        }
    // Opens a gap by growing the list one entry and shifting from the end, so no entry is
    // overwritten before it is copied. Inserting x before b in [a, b, c] gives [a, b, c, null],
    // then [a, b, c, c], then [a, b, b, c], and finally [a, x, b, c].
    list->mChildren.append(nullptr);
    for (size_t i = count; i > position; i--)
        list->mChildren.set(list->mChildren.at(i - 1), i);
    // Entries are written directly, not through setChild, because adopt would report the shifted
    // siblings as already having a parent. The new object's parent is therefore set by hand below.
    list->mChildren.set(inObject, position);
    inObject->mParent = list;
    return 1;
}

void V2K_Object::propagateLocation() {
    if (!isNode())
        return;
    auto *node = static_cast<V2K_Node *>(this);
    for (size_t i = 0; i < node->childCount(); i++) {
        V2K_Object *item = node->child(i);
        if (item == nullptr)
            continue;
        if (item->line() < 0)
            item->copyLocation(this);
        item->propagateLocation();
    }
}

V2K_Object *V2K_Object::findAncestor(int inKind) const {
    // The search starts at the parent, so an object never finds itself.
    for (V2K_Object *object = mParent; object != nullptr; object = object->mParent)
        if (object->kind() == inKind)
            return object;
    return nullptr;
}

V2K_Leaf::V2K_Leaf() : mMark(object_DefaultMark() ? 1 : 0) {}

bool V2K_Leaf::setMark(bool inMark) {
    bool old = mMark != 0;
    mMark = inMark ? 1 : 0;
    return old;
}

V2K_Node::V2K_Node() : mNodeFlags(object_DefaultMark() ? kMark : 0) {}

const char *V2K_Node::fileName() const {
    V2K_Session *session = V2K_GetSession();
    return session != nullptr ? session->fileNames()->name(mFileIndex) : nullptr;
}

// Without a session or a name the old file index stays, while the line is replaced in any case.
void V2K_Node::setFileAndLine(const char *inName, int32_t inLine) {
    V2K_Session *session = V2K_GetSession();
    if (session != nullptr && inName != nullptr)
        mFileIndex = session->fileNames()->add(inName);
    mLine = inLine;
}

// Pairs the line with the session's current file, so it suits nodes made while that file is being
// read. Without a session the index becomes 0.
void V2K_Node::setLine(int32_t inLine) {
    V2K_Session *session = V2K_GetSession();
    mFileIndex = session != nullptr ? session->currentFile() : 0;
    mLine = inLine;
}

void V2K_Node::copyLocation(const V2K_Object *inOther) {
    if (inOther == nullptr)
        return;
    // Goes through the virtual accessors, so copying from a leaf takes its parent's location; a
    // leaf without a parent gives -1 for both.
    mFileIndex = inOther->fileIndex();
    mLine = inOther->line();
}

bool V2K_Node::setMark(bool inMark) {
    bool old = isMarked();
    mNodeFlags = inMark ? mNodeFlags | kMark : mNodeFlags & ~kMark;
    return old;
}

void V2K_Node::setTimingControl(bool inFlag) {
    mNodeFlags = inFlag ? mNodeFlags | kTimingControl : mNodeFlags & ~kTimingControl;
}

// The new child is stored before the old one is deleted, so the entry never points to a deleted
// object. Passing the current child changes nothing.
void V2K_Node::replaceChild(V2K_Object *inChild, size_t inIndex) {
    V2K_Object *old = childOrNull(inIndex);
    if (old == inChild)
        return;
    setChild(inChild, inIndex);
    release(old);
}

// The entry remains, empty, unlike with detach, so later indices hold. Clearing the parent lets
// another node adopt the child without a report; until then the caller owns it.
V2K_Object *V2K_Node::takeChild(size_t inIndex) {
    V2K_Object *item = childOrNull(inIndex);
    if (item == nullptr)
        return nullptr;
    setChild(nullptr, inIndex);
    item->mParent = nullptr;
    return item;
}

V2K_Object *V2K_Node::childOrNull(size_t inIndex) const {
    return inIndex < childCount() ? child(inIndex) : nullptr;
}

int V2K_Node::secondMemberCode() const {
    return V2K_KeywordCodeOf(childOrNull(1));
}

V2K_Binding *V2K_Node::getOperandBinding() const {
    return V2K_BindingOf(childOrNull(0));
}

// Only a missing child is reported here. A child that is present but unbound gives null without a
// message, which requireNameDeclaration then reports.
V2K_Binding *V2K_Node::requireNameBinding() const {
    if (childOrNull(0) == nullptr) {
        V2K_ReportInternal(this);
        return nullptr;
    }
    return getOperandBinding();
}

V2K_Object *V2K_Node::requireNameDeclaration() const {
    V2K_Binding *binding = requireNameBinding();
    if (binding == nullptr) {
        V2K_ReportInternal(this);
        return nullptr;
    }
    return binding->getDeclaration();
}

int V2K_Node::declaredTypeCode() const {
    V2K_Object *keyword = childOrNull(1);
    // The kind is tested first because secondMemberCode also accepts numbers, whose codes must not
    // be read as type keywords.
    return keyword != nullptr && keyword->kind() == V2K_KEYWORD
               ? V2K_KeywordToTypeCode(V2K_KeywordCodeOf(keyword))
               : 0;
}

// Delay and strength share child 0, so at most one of getDelay and getStrength answers non-null.
V2K_Object *V2K_Node::getDelay() const {
    V2K_Object *first = childOrNull(0);
    return first != nullptr && first->kind() == V2K_DELAY ? first : nullptr;
}

V2K_Object *V2K_Node::getStrength() const {
    V2K_Object *first = childOrNull(0);
    return first != nullptr && first->kind() != V2K_DELAY ? first : nullptr;
}

// There is no slot at this level, so the object is neither stored nor adopted and stays with the
// caller.
void V2K_FixedNode::setChild(V2K_Object *, size_t) {
    V2K_ReportInternal(this);
}

V2K_ArrayNode::~V2K_ArrayNode() {
    // The test comes before the decrement, so the unsigned index is safe at zero: three children
    // are visited as 2, 1, 0, and an empty array not at all.
    for (size_t i = mChildren.count(); i-- > 0;)
        release(child(i));
}

// A child already in the entry is overwritten, not deleted; use replaceChild to delete it as well.
void V2K_ArrayNode::setChild(V2K_Object *inChild, size_t inIndex) {
    mChildren.set(inChild, inIndex);
    adopt(inChild);
}

void V2K_ArrayNode::append(V2K_Object *inChild) {
    setChild(inChild, mChildren.count());
}

int V2K_ArrayNode::detach(V2K_Object *inChild) {
    for (size_t i = 0; i < mChildren.count(); i++) {
        if (child(i) != inChild)
            continue;
        // Closes the gap, so later children move down one index: detaching b from [a, b, c] leaves
        // c at index 1. The child is not deleted and passes to the caller.
        mChildren.remove(i, 1);
        inChild->mParent = nullptr;
        return 1;
    }
    return 0;
}

void V2K_ScopeNode::setChecked(bool inChecked) {
    mScopeFlags = inChecked ? mScopeFlags | kChecked : mScopeFlags & ~kChecked;
}

void V2K_ScopeNode::setNamesItsBinding(bool inNames) {
    mScopeFlags = inNames ? mScopeFlags | kNamesItsBinding : mScopeFlags & ~kNamesItsBinding;
}

V2K_Scope *V2K_ScopeNode::getScope() const {
    int index = scopeIndex();
    // A negative index means no scope leaf here and is caught before the cast, which would turn it
    // into a huge unsigned value. The kind test guards the downcast.
    V2K_Object *scope = index >= 0 ? childOrNull(static_cast<size_t>(index)) : nullptr;
    return scope != nullptr && scope->kind() == V2K_SCOPE ? static_cast<V2K_Scope *>(scope)
                                                          : nullptr;
}

V2K_SymbolTable *V2K_ScopeNode::getSymbolTable() const {
    V2K_Scope *scope = getScope();
    return scope != nullptr ? scope->getSymbolTable() : nullptr;
}

V2K_Object *V2K_ScopeNode::createReference(const char *inName) {
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    V2K_SymbolTable *table = getSymbolTable();
    if (table == nullptr) {
        if (messages != nullptr)
            messages->report(V2K_SEVERITY_INFO, V2K_MSG_NOT_SCOPED, fileName(), line());
        return nullptr;
    }
    V2K_Binding *binding = table->lookupAny(BC_UNRESOLVED, inName);
    if (binding == nullptr) {
        if (messages != nullptr)
            messages->report(V2K_SEVERITY_INFO, V2K_MSG_UNDECLARED, fileName(), line(), inName);
        return nullptr;
    }
    return V2K_Factory().createId(binding);
}
