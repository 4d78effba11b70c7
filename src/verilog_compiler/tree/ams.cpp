// Natures, disciplines and connect rules.
#include "verilog_compiler/tree/ams.h"

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/modules.h"
#include "verilog_compiler/tree/symbol_table.h"

namespace {

enum { V2K_MSG_ATTRIBUTE_REDECLARED = 291 };

constexpr int kNoDirection = V2K_DIR_NONE;

} // namespace

// The table owns its values but the map holds bare pointers, so each value is deleted by hand. The
// map has to go last, since valueAt walks it to find the next value.
V2K_AttributeTable::~V2K_AttributeTable() {
    for (size_t i = count(); i-- > 0;)
        delete valueAt(i);
    delete mTable;
}

// The map is created with the first attribute. A name already present gives false and keeps its
// old value; the refused one is not deleted here.
bool V2K_AttributeTable::add(const char *inName, V2K_Object *inValue) {
    if (mTable == nullptr)
        mTable = new V2K_NameValueMap(1);
    return mTable->insertUnique(V2K_InternedString(inName).text(), inValue) != 0;
}

// Takes over inValue and deletes the value it displaces. For a new name old stays null and the
// delete does nothing. Never pass the object already stored under that name: it would be deleted
// while the map still points to it.
void V2K_AttributeTable::replace(const char *inName, V2K_Object *inValue) {
    if (mTable == nullptr)
        mTable = new V2K_NameValueMap(1);
    void *old = nullptr;
    mTable->replace(V2K_InternedString(inName).text(), inValue, &old);
    delete static_cast<V2K_Object *>(old);
}

V2K_Object *V2K_AttributeTable::find(const char *inName) const {
    return mTable != nullptr ? static_cast<V2K_Object *>(mTable->lookup(inName)) : nullptr;
}

bool V2K_AttributeTable::entryAt(size_t inIndex, const void **outName, void **outValue) const {
    if (mTable == nullptr || inIndex >= mTable->count())
        return false;
    // The map has no access by position, so each call steps from the start: index 2 takes two
    // advances. Positions follow the map's iteration order and hold only while the table is
    // unchanged. Either output may be null when the caller does not want it.
    V2K_HashSetIterator iterator(*mTable);
    for (size_t i = 0; i < inIndex; i++)
        iterator.advance();
    return iterator.current(outName, outValue) != 0;
}

const char *V2K_AttributeTable::nameAt(size_t inIndex) const {
    const void *name = nullptr;
    return entryAt(inIndex, &name, nullptr) ? static_cast<const char *>(name) : nullptr;
}

V2K_Object *V2K_AttributeTable::valueAt(size_t inIndex) const {
    void *value = nullptr;
    return entryAt(inIndex, nullptr, &value) ? static_cast<V2K_Object *>(value) : nullptr;
}

// Returns 1 if the attribute was added, and also if the report of a duplicate comes back with a
// severity other than error; the first value stays in that case too. With no catalogue a duplicate
// counts as an error and gives 0.
int V2K_Nature::addAttribute(const char *inName, V2K_Object *inValue) {
    if (mAttributes.add(inName, inValue))
        return 1;
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    int severity = messages != nullptr
                       ? messages->report(V2K_SEVERITY_ERROR, V2K_MSG_ATTRIBUTE_REDECLARED,
                                          fileName(), line(), inName)
                       : V2K_SEVERITY_ERROR;
    return severity == V2K_SEVERITY_ERROR ? 0 : 1;
}

// The nearest definition wins: the nature's own attribute, then the parent nature and its
// ancestors, or else the nature a parent discipline uses for the named access.
V2K_Object *V2K_Nature::findAttribute(const char *inName) const {
    if (V2K_Object *own = findOwnAttribute(inName))
        return own;
    V2K_Binding *parent = V2K_BindingOf(child(1));
    V2K_Object *declaration = parent != nullptr ? parent->getDeclaration() : nullptr;
    // The comparison with this keeps a nature that names itself as parent from recursing forever.
    // Once a parent nature is found its answer is final, even null.
    if (declaration != nullptr && declaration->kind() == V2K_NATURE && declaration != this)
        return static_cast<V2K_Nature *>(declaration)->findAttribute(inName);
    // A discipline is returned only if the access is potential or flow, so the second branch can
    // only mean flow.
    if (V2K_Discipline *discipline = getParentDiscipline())
        return getParentAccess() == V2K_KW_POTENTIAL ? discipline->findPotentialAttribute(inName)
                                                     : discipline->findFlowAttribute(inName);
    return nullptr;
}

// Answers only for a parent written as discipline.potential or discipline.flow whose first part is
// bound to a discipline; a plain parent name gives null.
V2K_Discipline *V2K_Nature::getParentDiscipline() const {
    V2K_Binding *parent = V2K_BindingOf(child(1));
    if (parent == nullptr || !parent->isHierarchical() || getParentAccess() == V2K_KW_NONE)
        return nullptr;
    auto *path = static_cast<V2K_HierarchicalBinding *>(parent);
    V2K_Binding *first = V2K_BindingOf(path->part(0));
    V2K_Object *declaration = first != nullptr ? first->getDeclaration() : nullptr;
    return declaration != nullptr && declaration->kind() == V2K_DISCIPLINE
               ? static_cast<V2K_Discipline *>(declaration)
               : nullptr;
}

int V2K_Nature::getParentAccess() const {
    V2K_Binding *parent = V2K_BindingOf(child(1));
    if (parent == nullptr || !parent->isHierarchical())
        return V2K_KW_NONE;
    auto *path = static_cast<V2K_HierarchicalBinding *>(parent);
    // Exactly two parts count: electrical.flow gives V2K_KW_FLOW, while a.electrical.flow or
    // electrical.other gives V2K_KW_NONE.
    if (path->partCount() != 2)
        return V2K_KW_NONE;
    const char *access = V2K_NameOf(path->part(1));
    if (V2K_StrCmp(access, "potential") == 0)
        return V2K_KW_POTENTIAL;
    return V2K_StrCmp(access, "flow") == 0 ? V2K_KW_FLOW : V2K_KW_NONE;
}

V2K_Discipline::V2K_Discipline(V2K_Object *inName, V2K_Object *inPotential, V2K_Object *inFlow,
                               int inDomain, V2K_Object *inOverrides)
    : mDomain(inDomain) {
    setMembers({inName, inPotential, inFlow, inOverrides});
}

V2K_Discipline::~V2K_Discipline() {
    delete mTable;
}

const char *V2K_Discipline::getPotentialName() const {
    V2K_Binding *nature = getPotentialNature();
    return nature != nullptr ? nature->name() : nullptr;
}

const char *V2K_Discipline::getFlowName() const {
    V2K_Binding *nature = getFlowNature();
    return nature != nullptr ? nature->name() : nullptr;
}

// A domain written in the source wins. Without one, a potential nature makes the discipline
// continuous; a discipline with neither has no domain.
int V2K_Discipline::getDomain() const {
    if (mDomain != V2K_KW_NONE)
        return mDomain;
    return getPotentialNature() != nullptr ? V2K_KW_CONTINUOUS : V2K_KW_NONE;
}

V2K_Binding *V2K_Discipline::getPotentialAccess() const {
    return V2K_BindingOf(findPotentialAttribute("access"));
}

V2K_Binding *V2K_Discipline::getFlowAccess() const {
    return V2K_BindingOf(findFlowAttribute("access"));
}

// The discipline owns its symbol table and deletes the old one here. The comparison protects a
// table that is set a second time; null just drops the current one.
void V2K_Discipline::setSymbolTable(V2K_SymbolTable *inTable) {
    if (inTable != mTable)
        delete mTable;
    mTable = inTable;
}

// The items are released one by one, last first, before the list that getItem reads them from is
// deleted.
V2K_BranchDeclInt::~V2K_BranchDeclInt() {
    for (size_t i = getItemCount(); i-- > 0;)
        release(getItem(i));
    delete mItems;
}

V2K_Object *V2K_BranchDeclInt::getItem(size_t inIndex) const {
    return inIndex < getItemCount() ? static_cast<V2K_Object *>(mItems->at(inIndex)) : nullptr;
}

V2K_ConnectInsertion::V2K_ConnectInsertion(V2K_Object *inModule, V2K_Object *inKeyword,
                                           V2K_Object *inParameters, int inFirstDirection,
                                           V2K_Object *inFirst, int inSecondDirection,
                                           V2K_Object *inSecond)
    : mDirections(static_cast<uint8_t>((inFirstDirection & 7) | ((inSecondDirection & 7) << 3))) {
    // The order fixes the child numbers used below: 0 module, 1 keyword, 3 and 4 the disciplines.
    // The directions are packed into one byte, three bits each: 2 and 3 become 2 + 24 = 26.
    setMembers({inModule, inKeyword, inParameters, inFirst, inSecond});
}

// A missing keyword means merged.
int V2K_ConnectInsertion::getSplitCode() const {
    return child(1) != nullptr ? V2K_KeywordCodeOf(child(1)) : V2K_KW_MERGED;
}

V2K_Object *V2K_ConnectInsertion::getDiscipline(int inIndex) const {
    return inIndex == 0 || inIndex == 1 ? child(3 + static_cast<size_t>(inIndex)) : nullptr;
}

int V2K_ConnectInsertion::getDirection(int inIndex) const {
    if (inIndex != 0 && inIndex != 1)
        return kNoDirection;
    // Undoes the packing of the constructor: for 26, index 0 gives 26 & 7 = 2 and index 1 gives 26
    // >> 3 = 3.
    return (mDirections >> (3 * inIndex)) & 7;
}

V2K_Binding *V2K_ConnectInsertion::getConnectModuleBinding() const {
    const char *name = V2K_NameOf(child(0));
    if (name == nullptr)
        return nullptr;
    // A rule set lives in its library's side list, without parent: the libraries of the root
    // are searched when there is no enclosing one.
    auto find = [name](const V2K_Lib *inLibrary) -> V2K_Binding * {
        for (size_t i = 0; i < inLibrary->childCount(); i++) {
            V2K_Object *unit = inLibrary->child(i);
            if (unit == nullptr || unit->kind() != V2K_CONNECT_MODULE)
                continue;
            auto *module = static_cast<V2K_ConnectModule *>(unit);
            if (V2K_StrCmp(module->getName(), name) == 0)
                return module->getNameBinding();
        }
        return nullptr;
    };
    // An enclosing library is the only one searched; a miss there gives null and does not go on to
    // the others.
    if (V2K_Object *library = findAncestor(V2K_LIB))
        return find(static_cast<V2K_Lib *>(library));
    V2K_Session *session = V2K_GetSession();
    V2K_Root *root = session != nullptr ? session->root() : nullptr;
    // The libraries are tried in the root's order and the first match wins, so of two connect
    // modules with one name the later is never reached.
    for (size_t i = 0; root != nullptr && i < root->childCount(); i++) {
        V2K_Object *library = root->child(i);
        if (library == nullptr || library->kind() != V2K_LIB)
            continue;
        if (V2K_Binding *binding = find(static_cast<V2K_Lib *>(library)))
            return binding;
    }
    return nullptr;
}
