// Symbol tables: where a search or a declaration of each class starts, the outward searches and
// the life of nested tables.
#include "verilog_compiler/tree/symbol_table.h"

#include <cstdio>

#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/kinds.h"

namespace {

// START_NONE makes startTable answer null, so the outward loops of the searches run zero times and
// declare hands back null.
enum T_Start { START_NONE, START_THIS, START_OUTERMOST, START_UNIT };

// Upper end of the accepted class numbers. The default case of table_SearchStart tests against it,
// so a negative class or one past BC_UNRESOLVED gets START_NONE and is not searched as if it were
// an ordinary name.
constexpr int kLastClass = BC_UNRESOLVED;

// nearestUnit stops its outward climb at a table of one of these kinds.
bool table_IsUnitKind(int inKind) {
    return inKind == SK_MODULE || inKind == SK_MACROMODULE || inKind == SK_PRIMITIVE ||
           inKind == SK_CONNECTMODULE;
}

bool table_IsLibraryLevel(int inKind) {
    return inKind == SK_BOUNDARY || inKind == SK_LIBRARY;
}

// The start table of lookup and lookupAny by class.
T_Start table_SearchStart(int inClass) {
    // A class that starts outermost skips the enclosing scopes completely: the outermost table has
    // no parent, so it is the one table searched, and a binding of the same name in a nearer scope
    // stays unseen.
    switch (inClass) {
    case 0:
    case 1:
    case BC_PRIMITIVE:
    case 6:
    case 7:
    case BC_NATURE:
    case BC_DISCIPLINE:
    case BC_CONNECTRULES:
    case BC_CONNECTMODULE:
        return START_OUTERMOST;
    case BC_NAMED_PORT:
        return START_UNIT;
    case BC_NOT_SOUGHT:
    case BC_ACCESS_FUNCTION:
        return START_NONE;
    default:
        return inClass >= 0 && inClass <= kLastClass ? START_THIS : START_NONE;
    }
}

// lookupInUnit never starts at the library level for the library-level classes.
T_Start table_UnitSearchStart(int inClass) {
    // lookupInUnit uses this answer purely as a filter: START_NONE refuses the class, and for the
    // other classes the walk itself begins at searchStart.
    switch (inClass) {
    case BC_NATURE:
    case BC_DISCIPLINE:
    case BC_CONNECTRULES:
    case BC_CONNECTMODULE:
    case BC_BRANCH:
    case BC_ANALOG_FUNCTION:
        return START_NONE;
    default:
        return table_SearchStart(inClass);
    }
}

T_Start table_DeclarationStart(int inClass) {
    // Tasks and functions are filed with the nearest design unit even when declared from a nested
    // scope. BC_NOT_SOUGHT and BC_ACCESS_FUNCTION can be declared in the current table although a
    // search for those classes has no start.
    switch (inClass) {
    case BC_TASK:
    case BC_FUNCTION:
        return START_UNIT;
    case BC_NOT_SOUGHT:
    case BC_ACCESS_FUNCTION:
        return START_THIS;
    default:
        return table_SearchStart(inClass);
    }
}

} // namespace

// Keys are compared by their characters, so a search may pass a name from a local buffer, as
// makeHierarchicalBinding does.
V2K_SymbolTable::V2K_SymbolTable(int inKind)
    : mKind(inKind), mBindings(V2K_StrEqual, V2K_HashString, 2) {}

V2K_SymbolTable::~V2K_SymbolTable() {
    // The parent's slot is emptied first, so that no walk over its children meets a pointer to
    // this dying table.
    if (mParent != nullptr)
        mParent->removeChild(this);
    for (size_t i = 0; i < mChildren.count(); i++) {
        V2K_SymbolTable *child = childSlot(i);
        if (child == nullptr)
            continue;
        // Without a grandparent the child becomes an outermost table itself. Clearing the link
        // matters for that case, because outermost() and the searches would otherwise climb into
        // freed memory.
        child->mParent = nullptr;
        if (mParent != nullptr)
            child->setParent(mParent);
    }
    // The bindings go after the map is emptied: their ends unbind what refers to them.
    V2K_PtrArray bindings(mBindings.count() + 1);
    V2K_HashSetIterator iterator(mBindings);
    void *binding = nullptr;
    for (; iterator.current(nullptr, &binding); iterator.advance())
        bindings.append(binding);
    mBindings.clear();
    for (size_t i = 0; i < bindings.count(); i++) {
        auto *item = static_cast<V2K_Binding *>(bindings.at(i));
        // The link back to this table is cut before the delete, so the binding's destructor does
        // not find a table there that is being destroyed.
        item->setScopeTable(nullptr);
        delete item;
    }
}

// The parent does not own the new table: its destructor passes children on and never deletes them,
// so each table has to be deleted in its own right.
V2K_SymbolTable *V2K_SymbolTable::createChild(int inKind) {
    auto *child = new V2K_SymbolTable(inKind);
    child->setParent(this);
    return child;
}

void V2K_SymbolTable::setParent(V2K_SymbolTable *inParent) {
    // removeChild needs the old parent, so it must run before mParent is cleared.
    if (inParent == nullptr) {
        if (mParent != nullptr)
            mParent->removeChild(this);
        mParent = nullptr;
        return;
    }
    mParent = inParent;
    inParent->addChild(this);
}

void V2K_SymbolTable::removeChild(V2K_SymbolTable *inChild) {
    for (size_t i = 0; i < mChildren.count(); i++)
        if (mChildren.at(i) == inChild) {
            // The slot is emptied and not removed, which keeps the indices of the other children
            // unchanged. Walks with childSlot must therefore skip null.
            mChildren.set(nullptr, i);
            return;
        }
}

V2K_SymbolTable *V2K_SymbolTable::outermost() {
    V2K_SymbolTable *table = this;
    while (table->mParent != nullptr)
        table = table->mParent;
    return table;
}

// From a block inside a function inside a module the climb passes two tables and answers the
// module's. From a library table, which has no unit around it, the answer is the outermost table.
V2K_SymbolTable *V2K_SymbolTable::nearestUnit() {
    for (V2K_SymbolTable *table = this; table != nullptr; table = table->mParent)
        if (table_IsUnitKind(table->mKind))
            return table;
    return outermost();
}

V2K_SymbolTable *V2K_SymbolTable::startTable(int inStart) {
    switch (inStart) {
    case START_THIS:
        return this;
    case START_OUTERMOST:
        return outermost();
    case START_UNIT:
        return nearestUnit();
    default:
        return nullptr;
    }
}

V2K_SymbolTable *V2K_SymbolTable::searchStart(int inClass) {
    return startTable(table_SearchStart(inClass));
}

V2K_SymbolTable *V2K_SymbolTable::declarationTable(int inClass) {
    return startTable(table_DeclarationStart(inClass));
}

// The result may still be of class BC_UNRESOLVED; lookup does its own walk over the equal names
// because it must pass over those.
V2K_Binding *V2K_SymbolTable::findLocal(int, const char *inName) const {
    V2K_HashEntry *entry = mBindings.find(inName);
    return entry != nullptr ? static_cast<V2K_Binding *>(entry->mValue) : nullptr;
}

// Unclassified bindings are passed over twice: among the equal names of one table, and then by
// moving outward. A use of "x" left unresolved in a block thus does not hide a net "x" declared in
// the module around it.
V2K_Binding *V2K_SymbolTable::lookup(int inClass, const char *inName) {
    for (V2K_SymbolTable *table = searchStart(inClass); table != nullptr; table = table->mParent)
        for (V2K_HashEntry *entry = table->mBindings.find(inName); entry != nullptr;
             entry = table->mBindings.nextEqual(entry)) {
            auto *binding = static_cast<V2K_Binding *>(entry->mValue);
            if (binding->bindingClass() != BC_UNRESOLVED)
                return binding;
        }
    return nullptr;
}

// Unlike lookup, an unresolved binding in an inner table ends the search here and hides a
// classified one further out.
V2K_Binding *V2K_SymbolTable::lookupAny(int inClass, const char *inName) {
    for (V2K_SymbolTable *table = searchStart(inClass); table != nullptr; table = table->mParent)
        if (V2K_Binding *binding = table->findLocal(inClass, inName))
            return binding;
    return nullptr;
}

V2K_Binding *V2K_SymbolTable::lookupInUnit(int inClass, const char *inName) {
    if (table_UnitSearchStart(inClass) == START_NONE)
        return nullptr;
    for (V2K_SymbolTable *table = searchStart(inClass); table != nullptr; table = table->mParent) {
        // The kind is tested before the table is searched, so reaching a library or boundary table
        // ends the walk without a look at its names. A class that starts at an outermost table of
        // such a kind therefore finds nothing.
        if (table_IsLibraryLevel(table->mKind))
            return nullptr;
        if (V2K_Binding *binding = table->findLocal(inClass, inName))
            return binding;
    }
    return nullptr;
}

// Answers null, with nothing created, for a class that has no declaration table.
V2K_Binding *V2K_SymbolTable::declare(int inClass, const char *inName, int inPortFlag) {
    V2K_SymbolTable *table = declarationTable(inClass);
    return table != nullptr ? table->addBinding(inClass, inName, inPortFlag) : nullptr;
}

V2K_Binding *V2K_SymbolTable::addBinding(int inClass, const char *inName, int inPortFlag) {
    V2K_Binding *binding = inPortFlag != 0 ? new V2K_IndexedBinding(inName, inClass)
                                           : new V2K_Binding(inName, inClass);
    insertEntry(binding);
    return binding;
}

// An earlier table is not told, so a binding filed elsewhere must first leave it through
// removeBinding; otherwise two maps hold it and both destructors would delete it.
void V2K_SymbolTable::insertEntry(V2K_Binding *inBinding) {
    mBindings.insertMulti(V2K_InternedString(inBinding->name()).text(), inBinding);
    inBinding->setScopeTable(this);
}

// Several bindings may share the name, so the entry is chosen by the identity of the binding. When
// it is not in this table nothing changes, its scope link included.
void V2K_SymbolTable::removeBinding(V2K_Binding *inBinding) {
    for (V2K_HashEntry *entry = mBindings.find(inBinding->name()); entry != nullptr;
         entry = mBindings.nextEqual(entry))
        if (entry->mValue == inBinding) {
            mBindings.remove(entry);
            inBinding->setScopeTable(nullptr);
            return;
        }
}

// A name given by the caller is used as it stands, even when it is already taken here. The search
// for a free name applies to a null name alone.
V2K_Binding *V2K_SymbolTable::copyEntry(const V2K_Binding *inSource, const char *inNewName) {
    V2K_InternedString name;
    if (inNewName != nullptr) {
        name = V2K_InternedString(inNewName);
    } else {
        char counter[16];
        // With "clk_copy1" already in the table, a copy of "clk" tries n = 1, finds it taken and
        // settles on "clk_copy2".
        for (int32_t n = 1;; n++) {
            snprintf(counter, sizeof counter, "%d", n);
            name = V2K_InternedString(inSource->name(), "_copy", counter);
            if (findLocal(inSource->bindingClass(), name.text()) == nullptr)
                break;
        }
    }
    auto *copy = new V2K_CopyBinding(*inSource, name.text());
    insertEntry(copy);
    return copy;
}

// The space in "hier 0" keeps the name apart from Verilog identifiers, which cannot contain one.
// The counter moves on only past names already filed, so a result has to be filed before the next
// call, or that call makes the same name again.
V2K_Binding *V2K_SymbolTable::makeHierarchicalBinding(const V2K_PtrArray *inParts) {
    char name[32];
    for (;; mHierarchicalCounter++) {
        snprintf(name, sizeof name, "hier %d", mHierarchicalCounter);
        if (findLocal(BC_UNRESOLVED, name) == nullptr)
            break;
    }
    return new V2K_HierarchicalBinding(name, inParts);
}
