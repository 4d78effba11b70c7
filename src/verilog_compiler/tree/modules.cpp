// The root, libraries and design units.
#include "verilog_compiler/tree/modules.h"

#include <string>
#include <vector>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/declarations.h"
#include "verilog_compiler/tree/factory.h"
#include "verilog_compiler/tree/instance_binding.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/symbol_table.h"

namespace {

enum {
    V2K_MSG_PARAMETER_COUNT = 15,
    V2K_MSG_NO_SUCH_PARAMETER = 16,
    V2K_MSG_NO_SUCH_PORT = 18,
    V2K_MSG_TOO_MANY_TERMINALS = 42,
    V2K_MSG_PORT_CONNECTED_TWICE = 60,
    V2K_MSG_BAD_ARGUMENT = 302,
    V2K_MSG_ALREADY_DECLARED = 303,
};

// The name the format gives the text, in a new string: "%s" stands for the name and "%%" for a
// percent sign; any other character, other conversions included, is copied as it is, so that no
// format can read an argument that is not there.
char *modules_Format(const char *inFormat, const char *inName) {
    size_t nameLength = V2K_StrLen(inName);
    size_t length = 0;
    // The first pass only measures, and the second must make the same choice at every character,
    // or it would write a different length than was allocated. For the format "m_%s%%" and the
    // name "top" the count is 2 + 3 + 1 = 6.
    for (const char *c = inFormat; *c != '\0'; c++) {
        if (c[0] == '%' && (c[1] == 's' || c[1] == '%')) {
            length += c[1] == 's' ? nameLength : 1;
            c++;
        } else {
            // A percent sign at the very end also lands here: c[1] is then the terminating zero
            // and matches neither conversion.
            length++;
        }
    }
    char *text = V2K_AllocZeroed(length);
    char *out = text;
    for (const char *c = inFormat; *c != '\0'; c++) {
        if (c[0] == '%' && c[1] == 's') {
            // The end of the copied name is found by adding the length measured above, so the name
            // is not scanned again.
            out = V2K_StrCopy(out, inName) + nameLength;
            c++;
        } else if (c[0] == '%' && c[1] == '%') {
            *out++ = '%';
            c++;
        } else {
            *out++ = *c;
        }
    }
    return text;
}

// The identifier a declared port item stands for: the item itself or the left side of its
// assignment; null (after a report) for another kind.
V2K_Object *modules_PortItemId(V2K_Object *inItem) {
    if (inItem == nullptr)
        return nullptr;
    if (inItem->kind() == V2K_ID)
        return inItem;
    // The parameter form is accepted because modules_ParameterTable sends its items through here
    // as well as the port walks.
    if (inItem->kind() == V2K_ASSIGN || inItem->kind() == V2K_PARAM_DECL_INIT)
        return static_cast<V2K_Node *>(inItem)->child(0);
    V2K_ReportInternal(inItem);
    return nullptr;
}

// Calls inVisit with every declared item of every port declaration of the list, in order, until
// it answers true; an entry that is not a port declaration is reported and skipped. The header
// holds each declaration in a port.
template <class F> void modules_VisitPortItems(const V2K_Node *inDefinitions, F inVisit) {
    for (size_t i = 0; i < inDefinitions->childCount(); i++) {
        V2K_Object *declaration = inDefinitions->child(i);
        // A header list wraps each declaration in a port, so the wrapper is taken off before the
        // kind is tested. An empty port then gives a null declaration, which the test below turns
        // away.
        if (declaration != nullptr && declaration->kind() == V2K_PORT)
            declaration = static_cast<V2K_Port *>(declaration)->getExpression();
        if (!V2K_IsPortDeclaration(declaration)) {
            V2K_ReportInternal(declaration != nullptr ? declaration : inDefinitions);
            continue;
        }
        auto *items =
            static_cast<V2K_Node *>(static_cast<V2K_Declaration *>(declaration)->getItems());
        // A true answer ends the whole walk, not just this declaration; a declaration without
        // items adds nothing.
        for (size_t j = 0; items != nullptr && j < items->childCount(); j++)
            if (inVisit(items->child(j)))
                return;
    }
}

// The identifier of the first declared port item for which inTest answers true, or null.
template <class F> V2K_Object *modules_FindPortId(const V2K_Node *inDefinitions, F inTest) {
    V2K_Object *found = nullptr;
    modules_VisitPortItems(inDefinitions, [&](V2K_Object *inItem) {
        V2K_Object *id = modules_PortItemId(inItem);
        // Items without an identifier are passed over before inTest is called, so a test that
        // counts its calls counts identifiers, not raw items.
        if (id == nullptr || !inTest(id))
            return false;
        found = id;
        return true;
    });
    return found;
}

} // namespace

bool V2K_IsPortDeclaration(const V2K_Object *inObject) {
    // The -1 for null matches none of the three kinds, so callers may pass null.
    int kind = inObject != nullptr ? inObject->kind() : -1;
    return kind == V2K_INPUT_DECL || kind == V2K_OUTPUT_DECL || kind == V2K_INOUT_DECL;
}

bool V2K_IsDesignUnit(const V2K_Object *inObject) {
    if (inObject == nullptr)
        return false;
    switch (inObject->kind()) {
    case V2K_MODULE:
    case V2K_MACROMODULE:
    case V2K_CONNECT_MODULE:
    case V2K_PRIMITIVE_DECL:
        return true;
    default:
        return false;
    }
}

V2K_Lib *V2K_Root::findLibrary(const char *inName) const {
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *item = child(i);
        if (item == nullptr || item->kind() != V2K_LIB) {
            // A child that is not a library is reported, but the search goes on, so one bad entry
            // does not hide the libraries after it.
            V2K_ReportInternal(item != nullptr ? item : this);
            continue;
        }
        auto *library = static_cast<V2K_Lib *>(item);
        // Names are compared without regard to case: "work" finds a library called "WORK".
        // createLibrary relies on this to turn away names that differ in case alone.
        if (library->getName() != nullptr && V2K_StrICmp(library->getName(), inName) == 0)
            return library;
    }
    return nullptr;
}

V2K_Lib *V2K_Root::createLibrary(const char *inName) {
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    // The null test has to come first, as the name is next handed to the search and to the
    // message.
    if (inName == nullptr) {
        if (messages != nullptr)
            messages->report(V2K_SEVERITY_INFO, V2K_MSG_BAD_ARGUMENT, fileName(), line(), "1");
        return nullptr;
    }
    // A name in use gives null and a message, not the library found; a caller that wants that one
    // must call findLibrary itself.
    if (findLibrary(inName) != nullptr) {
        if (messages != nullptr)
            messages->report(V2K_SEVERITY_INFO, V2K_MSG_ALREADY_DECLARED, fileName(), line(),
                             inName);
        return nullptr;
    }
    V2K_Lib *library = V2K_Factory().createLibrary(inName);
    // The new library becomes a child of the root here, so later searches by findLibrary see it;
    // the pointer returned is to that same child.
    append(library);
    return library;
}

V2K_SideList::~V2K_SideList() {
    // The list owns its items: they go first, from last to first, and then the array that held
    // them.
    for (size_t i = count(); i-- > 0;)
        delete at(i);
    delete mItems;
}

void V2K_SideList::add(V2K_Object *inItem, size_t inCapacity) {
    // The array is made with the first item, so an unused list costs no allocation. The capacity
    // matters on that first call only and is ignored afterwards.
    if (mItems == nullptr)
        mItems = new V2K_PtrArray(inCapacity);
    mItems->append(inItem);
}

// Swaps the pointer in the first matching slot and nothing more. Ownership is left to the caller:
// replaceInSideLists releases the old item and adopts the new one after a true answer.
bool V2K_SideList::replace(V2K_Object *inOld, V2K_Object *inNew) {
    for (size_t i = 0; i < count(); i++) {
        if (mItems->at(i) != inOld)
            continue;
        mItems->set(inNew, i);
        return true;
    }
    return false;
}

V2K_Lib::V2K_Lib(const char *inName)
    : V2K_Lib(inName, V2K_Factory().createScope(new V2K_SymbolTable(SK_LIBRARY))) {}

V2K_Lib::V2K_Lib(const char *inName, V2K_Scope *inScope)
    : mName(V2K_Factory().createName(inName)), mScope(inScope) {
    // Name and scope are members, not children, so they are adopted here by hand and released by
    // hand in the destructor.
    adopt(mName);
    adopt(mScope);
}

V2K_Lib::~V2K_Lib() {
    release(mName);
    release(mScope);
}

const char *V2K_Lib::getName() const {
    return V2K_NameOf(mName);
}

// Answers the declaration behind a module-class name in this library's table, or null when there
// is no scope, table, binding or declaration. takeOver uses it to see whether a name is in use.
V2K_Object *V2K_Lib::findInOwnScope(const char *inName) const {
    V2K_SymbolTable *table = mScope != nullptr ? mScope->getSymbolTable() : nullptr;
    V2K_Binding *binding = table != nullptr ? table->lookupAny(BC_MODULE, inName) : nullptr;
    return binding != nullptr ? binding->getDeclaration() : nullptr;
}

void V2K_Lib::addItem(V2K_Object *inItem) {
    // Null is given the kind -1 and so falls through to append like an ordinary child. Items sent
    // to a side list do not become children, so loops over childCount do not meet them.
    switch (inItem != nullptr ? inItem->kind() : -1) {
    case V2K_PROTECTED:
        mProtectedBlocks.add(inItem, 2);
        break;
    case V2K_NATURE:
        mNatures.add(inItem, 1);
        break;
    case V2K_DISCIPLINE:
        mDisciplines.add(inItem, 1);
        break;
    case V2K_CONNECT_SPEC:
        mConnectRules.add(inItem, 1);
        break;
    default:
        append(inItem);
        break;
    }
}

int V2K_Lib::replaceInSideLists(V2K_Object *inOld, V2K_Object *inNew) {
    // The lists are tried in turn and the first one that holds inOld ends the search. When none
    // does, 0 is answered and neither object is touched, so both still belong to the caller.
    if (!mDisciplines.replace(inOld, inNew) && !mNatures.replace(inOld, inNew) &&
        !mConnectRules.replace(inOld, inNew))
        return 0;
    // The slot already points at inNew by now, so the list does not refer to the released object.
    release(inOld);
    adopt(inNew);
    return 1;
}

// Answers the unit to append in place of inUnit: inUnit itself while its name is free, otherwise a
// renamed copy. In the second case inUnit and its binding are deleted, so the caller must go on
// with the returned pointer only.
V2K_Object *V2K_Lib::takeOver(V2K_Object *inUnit) {
    auto *unit = static_cast<V2K_DesignUnit *>(inUnit);
    const char *name = unit->getName();
    V2K_Object *root = getParent();
    bool known = false;
    // The name is looked up in the libraries under the root, this one included. Without a root as
    // parent, or without a name, the loop does not run and the unit counts as unknown.
    for (size_t i = 0; root != nullptr && root->kind() == V2K_ROOT && name != nullptr &&
                       i < static_cast<V2K_Root *>(root)->childCount();
         i++) {
        V2K_Object *library = static_cast<V2K_Root *>(root)->child(i);
        // Once known is true the short circuit spares the remaining lookups, though the loop still
        // runs to its end.
        known = known || (library != nullptr && library->kind() == V2K_LIB &&
                          static_cast<V2K_Lib *>(library)->findInOwnScope(name) != nullptr);
    }
    if (!known)
        return unit;
    // The name is taken: the unit moves as a copy named beside it, "<name>_copy<N>".
    auto *copy = static_cast<V2K_DesignUnit *>(unit->deepCopy());
    // The old binding is fetched while the unit still exists, as it is needed after the unit has
    // been deleted.
    V2K_Binding *own = unit->getNameBinding();
    if (copy == nullptr || own == nullptr)
        return unit;
    V2K_PtrArray users(2);
    // The references are gathered into an array first, because bindTo gives each instantiation a
    // new module binding and so changes who refers to this one while the loop runs.
    own->collectReferences(users);
    for (size_t i = 0; i < users.count(); i++) {
        auto *user = static_cast<V2K_Object *>(users.at(i));
        // Other kinds of reference are left as they are; instantiations move to the copy before
        // the old unit is deleted, so that none still points at it.
        if (user->kind() == V2K_INSTANTIATION)
            static_cast<V2K_Instantiation *>(user)->bindTo(copy, true);
    }
    // The unit's instantiations leave the library search contexts as the unit goes.
    delete unit;
    // The binding leaves its table before it is deleted, or the table would keep a pointer to
    // freed memory.
    if (V2K_SymbolTable *table = own->scopeTable())
        table->removeBinding(own);
    delete own;
    return copy;
}

// Moves the design units of the given libraries into this one and deletes the libraries, so the
// pointers in inLibraries must not be used afterwards. Null entries are skipped.
void V2K_Lib::absorbLibraries(const V2K_PtrArray &inLibraries) {
    V2K_SymbolTable *table = getSymbolTable();
    for (size_t i = 0; i < inLibraries.count(); i++) {
        auto *library = static_cast<V2K_Lib *>(inLibraries.at(i));
        if (library == nullptr)
            continue;
        V2K_SymbolTable *oldTable = library->getSymbolTable();
        for (size_t j = 0; j < library->childCount(); j++) {
            // Empty places and items of other kinds stay behind in the old library, which is
            // deleted below.
            if (!V2K_IsDesignUnit(library->child(j)))
                continue;
            // takeOver may answer a copy, so everything from here on, the binding included, is
            // read from its result and not from the child taken out.
            auto *unit = static_cast<V2K_DesignUnit *>(takeOver(library->takeChild(j)));
            V2K_Binding *binding = unit->getNameBinding();
            if (binding != nullptr) {
                // The binding must be out of the old table before it enters the new one, and
                // before the library is deleted, since the library releases its scope.
                if (oldTable != nullptr)
                    oldTable->removeBinding(binding);
                if (table != nullptr)
                    table->insertEntry(binding);
            }
            append(unit);
            if (V2K_SymbolTable *unitTable = unit->getSymbolTable()) {
                // The unit's table is cut loose from its former parent and then hung under this
                // library's table. Without this it would still name the table of a library about
                // to be deleted. If this library has no table, the unit's table ends up without a
                // parent.
                unitTable->setParent(nullptr);
                unitTable->setParent(table);
            }
        }
        delete library;
    }
}

const char *V2K_DesignUnit::getName() const {
    // The name is read from the binding each time and not stored in the unit, so a setName on the
    // binding shows here at once.
    V2K_Binding *binding = getNameBinding();
    return binding != nullptr ? binding->name() : nullptr;
}

// The two kinds of port list share one child place, so at most one of getPortDefList and
// getPortList answers non-null for a unit. Callers use this to tell the header styles apart.
V2K_Object *V2K_DesignUnit::portsOfKind(int inKind) const {
    V2K_Object *ports = childOrNull(portIndex());
    return ports != nullptr && ports->kind() == inKind ? ports : nullptr;
}

V2K_Object *V2K_DesignUnit::getPortDefList() const {
    return portsOfKind(V2K_PORT_DEF_LIST);
}

V2K_Object *V2K_DesignUnit::getPortList() const {
    return portsOfKind(V2K_PORT_LIST);
}

int V2K_DesignUnit::renameUnit(const char *inFormat) {
    V2K_Binding *binding = getNameBinding();
    // A missing format or an unbound name gives 0.
    if (inFormat == nullptr || binding == nullptr)
        return 0;
    char *name = modules_Format(inFormat, binding->name());
    int result = 1;
    // An unchanged name counts as success without calling setName: the format "%s" gives back the
    // name itself and the result stays 1. Otherwise the answer is that of setName.
    if (name != nullptr && V2K_StrCmp(name, binding->name()) != 0)
        result = binding->setName(name);
    V2K_Free(name);
    return result;
}

int V2K_DesignUnit::renamePorts(const char *inFormat) {
    if (inFormat == nullptr)
        return 0;
    // The bindings are collected first and renamed afterwards. As the set goes by identity, a port
    // listed twice, as in (a, a), is renamed once; with the format "p_%s" a second turn would make
    // "p_p_a".
    V2K_HashSet ports(V2K_IdentityEqual, V2K_IdentityHash, 1);
    if (auto *definitions = static_cast<V2K_Node *>(getPortDefList())) {
        modules_VisitPortItems(definitions, [&ports](V2K_Object *inItem) {
            V2K_Binding *binding = nullptr;
            // An array port carries its binding itself, and a port with an initial value has it on
            // the left side of the assignment.
            if (inItem != nullptr && inItem->kind() == V2K_ARRAY_ID)
                binding = static_cast<V2K_ArrayId *>(inItem)->getBinding();
            else if (inItem != nullptr && inItem->kind() == V2K_ASSIGN)
                binding = V2K_BindingOf(static_cast<V2K_Node *>(inItem)->child(0));
            else
                binding = V2K_BindingOf(inItem);
            if (binding != nullptr)
                ports.insertUnique(binding);
            // False keeps the walk going, so every declared item is seen.
            return false;
        });
    } else if (auto *list = static_cast<V2K_Node *>(getPortList())) {
        for (size_t i = 0; i < list->childCount(); i++) {
            V2K_Object *port = list->child(i);
            V2K_Binding *binding = nullptr;
            // A plain port is renamed through the binding of its expression, a named port through
            // its outer name at child 0, not through the expression it stands for.
            if (port != nullptr && port->kind() == V2K_PORT)
                binding = V2K_BindingOf(static_cast<V2K_Port *>(port)->getExpression());
            else if (port != nullptr && port->kind() == V2K_NAMED_PORT)
                binding = V2K_BindingOf(static_cast<V2K_NamedPort *>(port)->child(0));
            if (binding != nullptr)
                ports.insertUnique(binding);
        }
    } else {
        // A unit with neither kind of list has nothing to rename, which counts as success.
        return 1;
    }
    V2K_HashSetIterator iterator(ports);
    const void *key = nullptr;
    for (; iterator.current(&key); iterator.advance()) {
        auto *binding = static_cast<V2K_Binding *>(const_cast<void *>(key));
        char *name = modules_Format(inFormat, binding->name());
        V2K_SymbolTable *table = binding->scopeTable();
        V2K_Binding *taken = table != nullptr && name != nullptr
                                 ? table->findLocal(binding->bindingClass(), name)
                                 : nullptr;
        // A clash counts only when the holder of the new name has no direction, that is, is not a
        // port. With the format "%s" the lookup can find the port's own binding, which has a
        // direction and passes. On a clash the walk stops with 0, and ports renamed before it keep
        // their new names.
        if (taken != nullptr && taken->direction() == V2K_DIR_NONE) {
            V2K_Free(name);
            return 0;
        }
        if (name != nullptr)
            binding->setName(name);
        V2K_Free(name);
    }
    return 1;
}

V2K_Module::V2K_Module(V2K_Object *inName, V2K_Object *inParameters, V2K_Object *inPorts,
                       V2K_Object *inAttributes, V2K_Object *inItems, V2K_Object *inScope)
    : V2K_DesignUnit(6) {
    // Null arguments are appended as well, because children are found by index: the ports must
    // stand at child 2 even when there are no parameters.
    for (V2K_Object *item : {inName, inParameters, inPorts, inAttributes, inItems, inScope})
        append(item);
}

V2K_Module::~V2K_Module() {
    V2K_Free(mTimescale);
}

// The argument is not used: a module records only that it is sized. The answer is the former state
// as 0 or 1, and this call can switch the flag on but not off.
uint32_t V2K_Module::setSize(uint32_t) {
    uint32_t old = hasSize() ? 1 : 0;
    mModuleFlags |= kSized;
    return old;
}

void V2K_Module::setModuleFlag(uint8_t inFlag, bool inOn) {
    // inFlag is a mask, not a bit number; the bits outside it keep their values, among them the
    // delay mode held in the same byte.
    mModuleFlags = inOn ? mModuleFlags | inFlag : mModuleFlags & ~inFlag;
}

int V2K_Module::delayMode() const {
    int pattern = (mModuleFlags >> kDelayShift) & 7;
    // The mode is a signed number in three bits: patterns 0 to 3 stand for themselves and 4 to 7
    // for -4 to -1, so pattern 7 reads as 7 - 8 = -1.
    return pattern >= 4 ? pattern - 8 : pattern;
}

void V2K_Module::setDelayMode(int inMode) {
    // The old three bits are cleared before the new ones are set, or the two patterns would mix. A
    // mode of -1 is stored as 7 and read back as -1. Modes outside -4 to 3 do not survive: 5 is
    // stored as 5 and read back as -3.
    mModuleFlags = static_cast<uint8_t>((mModuleFlags & ~(7u << kDelayShift)) |
                                        ((static_cast<uint32_t>(inMode) & 7u) << kDelayShift));
}

void V2K_Module::setTimescale(const char *inText) {
    // The old text is freed before the new one is copied, so inText must not point into the stored
    // timescale.
    V2K_Free(mTimescale);
    mTimescale = V2K_StrDup(inText);
}

V2K_PrimitiveDecl::V2K_PrimitiveDecl(V2K_Object *inName, V2K_Object *inPorts,
                                     V2K_Object *inAttributes, V2K_Object *inDeclarations,
                                     V2K_Object *inTable, V2K_Object *inScope)
    : V2K_DesignUnit(6) {
    // Ports stand at child 1 here but at child 2 in a module, so code for both kinds has to go
    // through portIndex().
    for (V2K_Object *item : {inName, inPorts, inAttributes, inDeclarations, inTable, inScope})
        append(item);
}

// The common guard of the accessors below: an index out of range, an empty entry and an entry that
// is not a node all give null, so callers need a single test.
V2K_Node *V2K_ConnectionList::item(size_t inIndex) const {
    V2K_Object *entry = inIndex < childCount() ? child(inIndex) : nullptr;
    return entry != nullptr && entry->isNode() ? static_cast<V2K_Node *>(entry) : nullptr;
}

V2K_Object *V2K_ConnectionList::getActual(size_t inIndex) const {
    V2K_Node *entry = item(inIndex);
    // In this general form an entry is a pair, the formal name at child 0 and the actual at child
    // 1. Positional lists override this, as their entries carry no name.
    return entry != nullptr ? entry->childOrNull(1) : nullptr;
}

// Stricter than getNameIdAt: the name must be a V2K_ID and already have a binding, otherwise null
// is answered.
V2K_Object *V2K_ConnectionList::getBoundNameId(size_t inIndex) const {
    V2K_Node *entry = item(inIndex);
    V2K_Object *name = entry != nullptr ? entry->childOrNull(0) : nullptr;
    return name != nullptr && name->kind() == V2K_ID && V2K_BindingOf(name) != nullptr ? name
                                                                                       : nullptr;
}

V2K_Object *V2K_ConnectionList::instantiatedModule() const {
    // The list does not store its module; it is found through the enclosing instantiation, so the
    // answer follows a rebinding and is null for a list outside any instantiation.
    V2K_Object *instantiation = findAncestor(V2K_INSTANTIATION);
    return instantiation != nullptr ? static_cast<V2K_Instantiation *>(instantiation)->getModule()
                                    : nullptr;
}

V2K_Object *V2K_PosPortConnList::getActual(size_t inIndex) const {
    V2K_Object *entry = inIndex < childCount() ? child(inIndex) : nullptr;
    // An entry may be wrapped in a connection node or be the bare expression; the bare one is
    // itself the actual, so the child 1 rule of the base class would pick a part of it.
    if (entry != nullptr && entry->kind() == V2K_POS_PORT_CONN)
        return static_cast<V2K_PosPortConn *>(entry)->getExpression();
    return entry;
}

V2K_Object *V2K_PosPortConnList::getAttributesAt(size_t inIndex) const {
    V2K_Node *entry = item(inIndex);
    return entry != nullptr ? entry->getAttributes() : nullptr;
}

V2K_Object *V2K_PosPortConnList::getFormalPort(size_t inIndex) const {
    if (inIndex >= childCount())
        return nullptr;
    V2K_Object *module = instantiatedModule();
    if (!V2K_IsDesignUnit(module))
        return nullptr;
    auto *unit = static_cast<V2K_DesignUnit *>(module);
    auto *definitions = static_cast<V2K_Node *>(unit->getPortDefList());
    if (definitions != nullptr && definitions->childCount() > 0) {
        // The position runs on across declarations, one step for each identifier: for "input a, b"
        // followed by "output c", index 2 answers c although it is the first item of the second
        // declaration.
        size_t position = 0;
        return modules_FindPortId(definitions, [&](V2K_Object *) { return position++ == inIndex; });
    }
    auto *ports = static_cast<V2K_Node *>(unit->getPortList());
    // In a plain port list one entry is one port, so the index applies directly. An index past the
    // end gives null.
    V2K_Object *port = ports != nullptr ? ports->childOrNull(inIndex) : nullptr;
    if (port != nullptr && port->kind() == V2K_PORT)
        return static_cast<V2K_Port *>(port)->getExpression();
    if (port != nullptr && port->kind() == V2K_NAMED_PORT)
        return static_cast<V2K_NamedPort *>(port)->getExpression();
    return nullptr;
}

const char *V2K_NamedPortConnList::getFormalName(size_t inIndex) const {
    V2K_Node *entry = item(inIndex);
    return entry != nullptr && entry->kind() == V2K_NAMED_PORT_CONN
               ? static_cast<V2K_NamedPortConn *>(entry)->getPortName()
               : nullptr;
}

V2K_Object *V2K_NamedPortConnList::getAttributesAt(size_t inIndex) const {
    V2K_Node *entry = item(inIndex);
    return entry != nullptr ? entry->getAttributes() : nullptr;
}

V2K_Object *V2K_NamedPortConnList::getFormalPort(size_t inIndex) const {
    const char *name = getFormalName(inIndex);
    V2K_Object *module = instantiatedModule();
    if (name == nullptr || !V2K_IsDesignUnit(module))
        return nullptr;
    auto *unit = static_cast<V2K_DesignUnit *>(module);
    // When the header holds declarations their answer is final, null included, and the port list
    // below is not consulted.
    if (auto *definitions = static_cast<V2K_Node *>(unit->getPortDefList()))
        return modules_FindPortId(definitions, [name](V2K_Object *inId) {
            return V2K_StrCmp(V2K_NameOf(inId), name) == 0;
        });
    auto *ports = static_cast<V2K_Node *>(unit->getPortList());
    for (size_t i = 0; ports != nullptr && i < ports->childCount(); i++) {
        V2K_Object *port = ports->child(i);
        if (port == nullptr)
            continue;
        if (port->kind() == V2K_PORT) {
            V2K_Object *expression = static_cast<V2K_Port *>(port)->getExpression();
            int kind = expression != nullptr ? expression->kind() : -1;
            // A plain port is matched by the name in its own expression, so a port made of, say, a
            // concatenation cannot be found by name and is passed over.
            if ((kind == V2K_ID || kind == V2K_SELECT) &&
                V2K_StrCmp(V2K_NameOf(expression), name) == 0)
                return expression;
        } else if (port->kind() == V2K_NAMED_PORT) {
            auto *named = static_cast<V2K_NamedPort *>(port);
            // A named port is matched by its outer name and answers the inner expression: for
            // .p(x) the name "p" finds x.
            if (V2K_StrCmp(V2K_NameOf(named->child(0)), name) == 0)
                return named->getExpression();
        }
    }
    return nullptr;
}

// Answers child 0 whatever its kind, bound or not; bindTo tests the kind before it sets a binding
// on it.
V2K_Object *V2K_NamedPortConnList::getNameIdAt(size_t inIndex) const {
    V2K_Node *entry = item(inIndex);
    return entry != nullptr ? entry->childOrNull(0) : nullptr;
}

V2K_Object *V2K_PosParamAssignList::getActual(size_t inIndex) const {
    V2K_Object *entry = inIndex < childCount() ? child(inIndex) : nullptr;
    // As with positional ports, a bare value stands for itself and a wrapped one is unpacked.
    if (entry != nullptr && entry->kind() == V2K_POS_PARAM_ASSIGN)
        return static_cast<V2K_PosParamAssign *>(entry)->getValue();
    return entry;
}

const char *V2K_NamedParamAssignList::getFormalName(size_t inIndex) const {
    V2K_Node *entry = item(inIndex);
    return entry != nullptr ? V2K_NameOf(entry->childOrNull(0)) : nullptr;
}

V2K_Object *V2K_NamedParamAssignList::getNameIdAt(size_t inIndex) const {
    V2K_Node *entry = item(inIndex);
    return entry != nullptr ? entry->childOrNull(0) : nullptr;
}

namespace {

// One port or parameter position of a design unit: the name it is connected by (null for a port
// expression that is not a plain name), its binding, and the port expression.
struct modules_Formal {
    const char *name;
    V2K_Binding *binding;
    V2K_Object *expression;
};

void modules_AddNamed(std::vector<modules_Formal> &ioTable, V2K_Object *inId,
                      V2K_Object *inExpression) {
    // The binding's name is preferred because it follows renames; the text of the identifier
    // serves only when there is no binding.
    V2K_Binding *binding = V2K_BindingOf(inId);
    ioTable.push_back(
        {binding != nullptr ? binding->name() : V2K_NameOf(inId), binding, inExpression});
}

// The unit's ports in order: the header's port list when it has one, else its port
// declarations.
std::vector<modules_Formal> modules_PortTable(const V2K_DesignUnit &inUnit) {
    std::vector<modules_Formal> table;
    auto *ports = static_cast<V2K_Node *>(inUnit.getPortList());
    if (ports != nullptr && ports->childCount() > 0) {
        for (size_t i = 0; i < ports->childCount(); i++) {
            V2K_Object *port = ports->child(i);
            int kind = port != nullptr ? port->kind() : -1;
            if (kind == V2K_PORT) {
                V2K_Object *expression = static_cast<V2K_Port *>(port)->getExpression();
                // Other expressions, such as a select, get a row without a name: a positional
                // connection can still reach them, while modules_FindFormal does not match them.
                if (expression != nullptr && expression->kind() == V2K_ID)
                    modules_AddNamed(table, expression, expression);
                else
                    table.push_back({nullptr, nullptr, expression});
            } else if (kind == V2K_NAMED_PORT) {
                auto *named = static_cast<V2K_NamedPort *>(port);
                modules_AddNamed(table, named->child(0), named->getExpression());
            } else {
                V2K_ReportInternal(port != nullptr ? port : ports);
                // The empty row holds the place, since bindTo pairs row k with connection k;
                // leaving it out would shift all later ports by one.
                table.push_back({nullptr, nullptr, nullptr});
            }
        }
        return table;
    }
    if (auto *definitions = static_cast<V2K_Node *>(inUnit.getPortDefList()))
        modules_VisitPortItems(definitions, [&](V2K_Object *inItem) {
            // Items without an identifier add no row here, so positions count identifiers, just as
            // in V2K_PosPortConnList::getFormalPort.
            if (V2K_Object *id = modules_PortItemId(inItem))
                modules_AddNamed(table, id, id);
            return false;
        });
    return table;
}

// The names of the unit's overridable parameters: those of its parameter port list, else the
// parameter declarations among its top-level items.
std::vector<modules_Formal> modules_ParameterTable(const V2K_DesignUnit &inUnit) {
    std::vector<modules_Formal> table;
    auto *declarations = static_cast<V2K_Node *>(inUnit.getParameters());
    // An empty parameter port list is treated like a missing one, and the body's items are
    // searched instead.
    if (declarations == nullptr || declarations->childCount() == 0)
        declarations = static_cast<V2K_Node *>(inUnit.getItems());
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *declaration = declarations->child(i);
        // The items of a unit are mixed, so entries of other kinds are expected here and skipped
        // without a report.
        if (declaration == nullptr || declaration->kind() != V2K_PARAM_DECL)
            continue;
        auto *items =
            static_cast<V2K_Node *>(static_cast<V2K_Declaration *>(declaration)->getItems());
        for (size_t j = 0; items != nullptr && j < items->childCount(); j++)
            if (V2K_Object *id = modules_PortItemId(items->child(j)))
                modules_AddNamed(table, id, id);
    }
    return table;
}

// Answers the first row with this name. The pointer leads into inTable, so it holds only while
// that vector lives and is not changed.
const modules_Formal *modules_FindFormal(const std::vector<modules_Formal> &inTable,
                                         const char *inName) {
    for (const modules_Formal &formal : inTable)
        if (formal.name != nullptr && inName != nullptr && V2K_StrCmp(formal.name, inName) == 0)
            return &formal;
    return nullptr;
}

void modules_Report(bool inReport, int inSeverity, int inNumber, const V2K_Object *inAt,
                    const char *inFirst, const char *inSecond = nullptr) {
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    // With inReport false the caller learns of a problem from its own result alone. The location
    // comes from inAt, which must not be null when a message is sent.
    if (inReport && messages != nullptr)
        messages->report(inSeverity, inNumber, inAt->fileName(), inAt->line(), inFirst, inSecond);
}

void modules_TraceBlackBox() {
    if (V2K_MessageCatalogue *messages = V2K_GetMessages())
        messages->trace("Error while binding, changing instance to black-box\n");
}

} // namespace

// Points the instance at inUnit, then checks it in order: parameter assignments, hierarchical
// references through the instance, port connections. The module binding changes before these
// checks, so a false answer does not mean that the former binding is still in place. Too many
// assignments or connections turn the instance into a black box under its former type name.
bool V2K_Instantiation::bindTo(V2K_Object *inUnit, bool inReport) {
    // The former name is taken first, because getTypeName may answer differently once the module
    // binding is changed, and the name is still needed for the trace and for a black box.
    V2K_InternedString formerName(getTypeName());
    if (inUnit == nullptr || !V2K_IsDesignUnit(inUnit)) {
        makeBlackBox(formerName.text());
        return false;
    }
    // An instance already bound to the unit is left alone; nothing is checked again.
    if (getModule() == inUnit)
        return true;
    auto *unit = static_cast<V2K_DesignUnit *>(inUnit);
    const char *unitName = unit->getName();
    if (V2K_Session *session = V2K_GetSession())
        session->unregisterInstantiation(this);
    setModuleBinding(unit->getNameBinding());
    bool result = true;

    auto *parameters = static_cast<V2K_ConnectionList *>(getParameterAssignments());
    // The list type is relied on only after the kind has been tested, as the test admits just the
    // two kinds of parameter list.
    bool parameterList =
        parameters != nullptr && (parameters->kind() == V2K_NAMED_PARAM_ASSIGN_LIST ||
                                  parameters->kind() == V2K_POS_PARAM_ASSIGN_LIST);
    if (parameterList && parameters->childCount() > 0 && unit->kind() != V2K_PRIMITIVE_DECL) {
        std::vector<modules_Formal> table = modules_ParameterTable(*unit);
        // Holds for named and positional lists alike: three assignments against two parameters end
        // here. The answer is false even when inReport is false, unlike for surplus ports below.
        if (parameters->childCount() > table.size()) {
            modules_Report(inReport, V2K_SEVERITY_ERROR, V2K_MSG_PARAMETER_COUNT, this, unitName);
            modules_TraceBlackBox();
            makeBlackBox(formerName.text());
            return false;
        }
        for (size_t i = 0;
             parameters->kind() == V2K_NAMED_PARAM_ASSIGN_LIST && i < parameters->childCount();
             i++) {
            V2K_Object *nameId = parameters->getNameIdAt(i);
            const char *name = parameters->getFormalName(i);
            if (nameId == nullptr || name == nullptr)
                continue;
            // The text is kept apart from nameId, because nameId is replaced below while the name
            // is still used for the new identifier and the message.
            V2K_InternedString text(name);
            const modules_Formal *formal = modules_FindFormal(table, text.text());
            // An unknown parameter keeps its name as an unbound identifier and draws a warning;
            // the result stays true and the binding goes on.
            V2K_Id *replacement = formal != nullptr && formal->binding != nullptr
                                      ? new V2K_Id(formal->binding)
                                      : new V2K_Id(text.text());
            if (formal == nullptr)
                modules_Report(inReport, V2K_SEVERITY_WARNING, V2K_MSG_NO_SUCH_PARAMETER, this,
                               text.text(), unitName);
            // The location must be copied before replaceWith takes nameId out of the tree.
            replacement->copyLocation(nameId);
            nameId->replaceWith(replacement);
        }
    }

    std::vector<modules_Formal> ports = modules_PortTable(*unit);
    if (V2K_Binding *instance = getInstanceBinding()) {
        if (V2K_MessageCatalogue *messages = V2K_GetMessages()) {
            messages->trace("%s\n", std::string(61, '*').c_str());
            messages->trace("The master for the instance '%s' is changed from '%s' to '%s'\n",
                            instance->name(), formerName.text(), unitName);
        }
        // A failure here ends the call before the ports are looked at; the module binding has
        // already changed and no black box is made.
        if (!V2K_RebindHierarchicalReferences(instance, unit, inReport))
            return false;
    }
    auto *connections = static_cast<V2K_ConnectionList *>(getConnections());
    // An instance without a connection list has nothing left to check, and the result is still
    // true at this point.
    if (connections == nullptr)
        return result;
    bool named = connections->kind() == V2K_NAMED_PORT_CONN_LIST;
    size_t count = connections->childCount();
    if (count > ports.size()) {
        if (named) {
            // Each name is compared with those before it, so of a repeated name the first counts
            // as the connection and the later ones are reported. With ports a and b and
            // connections .a, .b, .a, the count 3 exceeds 2 and i = 2 finds its match at j = 0.
            for (size_t i = count; i-- > 0;) {
                const char *name = connections->getFormalName(i);
                bool again = false;
                for (size_t j = 0; j < i && !again; j++)
                    again = name != nullptr && connections->getFormalName(j) != nullptr &&
                            V2K_StrCmp(connections->getFormalName(j), name) == 0;
                if (again) {
                    // A repeated name is a warning and leaves the result as it was; an unknown
                    // name below is an error and makes it false, though only when reporting is on.
                    modules_Report(inReport, V2K_SEVERITY_WARNING, V2K_MSG_PORT_CONNECTED_TWICE,
                                   this, name, unitName);
                } else if (modules_FindFormal(ports, name) == nullptr) {
                    modules_Report(inReport, V2K_SEVERITY_ERROR, V2K_MSG_NO_SUCH_PORT, this, name,
                                   unitName);
                    result = result && !inReport;
                }
            }
        } else {
            modules_Report(inReport, V2K_SEVERITY_ERROR, V2K_MSG_TOO_MANY_TERMINALS, this,
                           unitName);
            result = result && !inReport;
        }
        modules_TraceBlackBox();
        // Surplus connections end in a black box whatever the result, so a true answer from here
        // does not mean that the instance is bound to the unit.
        makeBlackBox(formerName.text());
        return result;
    }
    if (named) {
        for (size_t i = 0; i < count; i++) {
            V2K_Object *nameId = connections->getNameIdAt(i);
            const char *name = connections->getFormalName(i);
            if (nameId == nullptr || name == nullptr)
                continue;
            const modules_Formal *formal = modules_FindFormal(ports, name);
            // Unlike a surplus, an unknown name within the allowed count makes no black box: the
            // instance stays bound and the remaining connections are still handled.
            if (formal == nullptr) {
                modules_Report(inReport, V2K_SEVERITY_ERROR, V2K_MSG_NO_SUCH_PORT, this, name,
                               unitName);
                result = result && !inReport;
            } else if (nameId->kind() != V2K_ID) {
                V2K_ReportInternal(nameId);
            } else if (formal->binding != nullptr) {
                // The connection's name now refers to the new unit's port instead of the former
                // unit's. A formal without a binding leaves the identifier as it was.
                static_cast<V2K_Id *>(nameId)->setBinding(formal->binding);
            }
        }
        return result;
    }
    // Only positional lists get this far, and count is at most the number of ports, so the loop
    // ends with the last connection; ports beyond it are not examined.
    for (size_t k = 0; k < ports.size() && k < count; k++) {
        V2K_Object *actual = connections->getActual(k);
        // An empty row from modules_PortTable and an omitted actual, as in (a, , c), have nothing
        // to compare.
        if (ports[k].expression == nullptr || actual == nullptr)
            continue;
        // A port expression may name several signals, so all of its bindings are gathered and each
        // direction is judged by itself.
        V2K_PtrArray bindings(2);
        V2K_CollectPortBindings(ports[k].expression, bindings);
        for (size_t b = 0; b < bindings.count(); b++) {
            int direction = static_cast<V2K_Binding *>(bindings.at(b))->direction();
            // An output or inout drives what it is connected to, so the actual must pass the check
            // for outputs. A failure makes the result false whatever inReport says, and the loop
            // goes on so that the later connections are checked too.
            if ((direction == V2K_DIR_OUTPUT || direction == V2K_DIR_INOUT) &&
                !V2K_CheckOutputConnection(actual))
                result = false;
        }
    }
    return result;
}
