// Module and gate instantiations: their bindings and their place in the session's registry and
// library search contexts; the grouping instantiations the parser splits.
#include "verilog_compiler/front_end/library_search.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/modules.h"

namespace {

// Ties instantiations to the bindings they use and keeps the two sides consistent when either goes
// away. A module instantiation starts with just a unit name and an entry in the session's
// registry, or directly on a unit's binding; becoming a black box takes it back to the first
// state. Gates carry a keyword code instead, which indexes the word table here. The parser's
// grouping form is read through accessors that accept a single instance or a list.
const char *const kGateWords[] = {
    "and",     "nand",    "or",       "nor",      "xor",    "xnor",   "buf",    "not",      "nmos",
    "pmos",    "rnmos",   "rpmos",    "bufif0",   "bufif1", "notif0", "notif1", "cmos",     "rcmos",
    "tranif0", "tranif1", "rtranif0", "rtranif1", "tran",   "rtran",  "pullup", "pulldown",
};

// Unbinds the name id (child 0) of every item of a named list.
void instantiations_UnbindNames(V2K_Object *inList, int inListKind) {
    if (inList == nullptr || inList->kind() != inListKind)
        return;
    auto *list = static_cast<V2K_Node *>(inList);
    for (size_t i = 0; i < list->childCount(); i++) {
        auto *item = static_cast<V2K_Node *>(list->child(i));
        V2K_Object *name = item != nullptr ? item->childOrNull(0) : nullptr;
        // A non-null binding proves the child is a V2K_ID or V2K_SELECT, which makes the cast
        // valid. Setting null keeps the old binding's name as text, so it can be looked up again.
        if (V2K_BindingOf(name) != nullptr)
            static_cast<V2K_Id *>(name)->setBinding(nullptr);
    }
}

} // namespace

const char *V2K_GateWord(int inCode) {
    // Codes count from 44, so 51 gives entry 7, "not", and 70, one past pulldown, gives null. The
    // table must keep the order of the keyword codes.
    return inCode >= V2K_KW_AND && inCode <= V2K_KW_PULLDOWN ? kGateWords[inCode - V2K_KW_AND]
                                                             : nullptr;
}

V2K_InstantiationBase::V2K_InstantiationBase(V2K_Binding *inInstanceBinding) {
    setInstanceBinding(inInstanceBinding);
}

V2K_InstantiationBase::~V2K_InstantiationBase() {
    if (mInstanceBinding == nullptr)
        return;
    // The binding may outlive this object, so it must keep no pointer here. Its declaration is
    // cleared only when it is this object, since another may hold that role.
    mInstanceBinding->removeReference(this);
    if (mInstanceBinding->getDeclaration() == this)
        mInstanceBinding->setDeclaration(nullptr);
}

void V2K_InstantiationBase::setInstanceBinding(V2K_Binding *inBinding) {
    V2K_Rebind(mInstanceBinding, inBinding, this);
}

const char *V2K_InstantiationBase::getInstanceName() const {
    return mInstanceBinding != nullptr ? mInstanceBinding->name() : nullptr;
}

void V2K_InstantiationBase::forgetBinding(V2K_Binding *inBinding) {
    if (mInstanceBinding == inBinding)
        mInstanceBinding = nullptr;
}

V2K_Instantiation::V2K_Instantiation(const char *inModuleName, V2K_Object *inParameters,
                                     V2K_Object *inDelayOrStrength, V2K_Object *inAttributes,
                                     V2K_Binding *inInstanceBinding, V2K_Object *inRange,
                                     V2K_Object *inConnections)
    : V2K_InstantiationBase(inInstanceBinding), mModuleName(inModuleName) {
    setMembers({inDelayOrStrength, inAttributes, inRange, inConnections, inParameters});
    if (V2K_Session *session = V2K_GetSession())
        session->registerInstantiation(this);
    enterContext();
}

V2K_Instantiation::V2K_Instantiation(V2K_Binding *inModule, V2K_Object *inParameters,
                                     V2K_Object *inDelayOrStrength, V2K_Object *inAttributes,
                                     V2K_Binding *inInstanceBinding, V2K_Object *inRange,
                                     V2K_Object *inConnections)
    : V2K_InstantiationBase(inInstanceBinding),
      mModuleName(inModule != nullptr ? inModule->name() : nullptr) {
    setMembers({inDelayOrStrength, inAttributes, inRange, inConnections, inParameters});
    setModuleBinding(inModule);
    enterContext();
}

V2K_Instantiation::~V2K_Instantiation() {
    setModuleBinding(nullptr);
    // Runs also for an instantiation built on a binding, because makeBlackBox may have registered
    // it since.
    if (V2K_Session *session = V2K_GetSession())
        session->unregisterInstantiation(this);
}

void V2K_Instantiation::enterContext() {
    V2K_Session *session = V2K_GetSession();
    // The context is the one current during construction, so it has to be set before the node is
    // created; without a session or context the node joins none.
    if (V2K_Library *context = session != nullptr ? session->currentLibraryContext() : nullptr)
        context->addReference(this);
}

const char *V2K_Instantiation::getTypeName() const {
    return mModuleBinding != nullptr ? mModuleBinding->name() : mModuleName.text();
}

V2K_Object *V2K_Instantiation::getModule() const {
    return mModuleBinding != nullptr ? mModuleBinding->getDeclaration() : nullptr;
}

void V2K_Instantiation::setModuleBinding(V2K_Binding *inBinding) {
    V2K_Rebind(mModuleBinding, inBinding, this);
}

void V2K_Instantiation::makeBlackBox(const char *inModuleName) {
    // The caller may pass the binding's own name, as forgetBinding does, so that text has to stay
    // readable after the binding is let go here.
    setModuleBinding(nullptr);
    mModuleName = V2K_InternedString(inModuleName);
    if (V2K_Session *session = V2K_GetSession())
        session->registerInstantiation(this);
    // Named parameters and ports may be bound to declarations of the unit just left; as plain
    // names they can be matched against another unit.
    instantiations_UnbindNames(getParameterAssignments(), V2K_NAMED_PARAM_ASSIGN_LIST);
    instantiations_UnbindNames(getConnections(), V2K_NAMED_PORT_CONN_LIST);
}

void V2K_Instantiation::forgetBinding(V2K_Binding *inBinding) {
    // Losing the unit makes this a black box under the same name, back in the registry; losing the
    // instance's binding, handled by the base, just clears a pointer.
    if (mModuleBinding == inBinding)
        makeBlackBox(inBinding->name());
    V2K_InstantiationBase::forgetBinding(inBinding);
}

V2K_GateInstantiation::V2K_GateInstantiation(int inGateCode, V2K_Object *inAttributes,
                                             V2K_Object *inStrength, V2K_Object *inDelay,
                                             V2K_Binding *inInstanceBinding, V2K_Object *inRange,
                                             V2K_Object *inConnections)
    : V2K_InstantiationBase(inInstanceBinding), mGateCode(inGateCode) {
    setMembers({inDelay, inAttributes, inRange, inConnections, inStrength});
}

const char *V2K_GateInstantiation::getTypeName() const {
    return V2K_GateWord(mGateCode);
}

size_t V2K_InternalInstantiation::getInstanceCount() const {
    V2K_Object *instances = child(3);
    if (instances == nullptr)
        return 0;
    if (instances->kind() == V2K_INSTANCE_LIST_INT)
        return static_cast<V2K_Node *>(instances)->childCount();
    return instances->kind() == V2K_INSTANCE_INT ? 1 : 0;
}

V2K_Object *V2K_InternalInstantiation::getInstance(size_t inIndex) const {
    V2K_Object *instances = child(3);
    if (instances == nullptr)
        return nullptr;
    if (instances->kind() == V2K_INSTANCE_LIST_INT)
        return static_cast<V2K_Node *>(instances)->childOrNull(inIndex);
    // A single instance ignores the index: 3 returns the same object as 0, so callers stay below
    // getInstanceCount.
    return instances->kind() == V2K_INSTANCE_INT ? instances : nullptr;
}

int V2K_InternalInstantiation::getKeywordCode() const {
    // A missing keyword gives 70, but a child of another kind gives 132; V2K_GateWord answers null
    // for both.
    return child(0) != nullptr ? V2K_KeywordCodeOf(child(0)) : V2K_KW_NO_GATE;
}

V2K_InstanceInt::V2K_InstanceInt(V2K_Binding *inBinding, V2K_Object *inRange,
                                 V2K_Object *inConnections) {
    setMembers({inConnections, inRange});
    V2K_Rebind(mBinding, inBinding, this);
}

V2K_InstanceInt::~V2K_InstanceInt() {
    if (mBinding != nullptr)
        mBinding->removeReference(this);
}
