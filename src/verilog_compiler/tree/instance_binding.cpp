// Binding module instantiations to the design units they name, and the legality of what is
// connected to output and inout ports.
#include "verilog_compiler/tree/instance_binding.h"

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/checks.h"
#include "verilog_compiler/tree/expressions.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/modules.h"
#include "verilog_compiler/tree/symbol_table.h"

namespace {

// Message numbers used by binding_CheckOutput: the first goes out as a warning and leaves the
// connection legal, the second is an error and fails it.
enum { V2K_MSG_REGISTER_ON_OUTPUT = 44, V2K_MSG_NOT_ASSIGNABLE_HERE = 45 };

// Type codes from this one on are variables (reg, integer, real, time, ...), not nets.
constexpr int kFirstVariableType = 15;

// The classes an instantiation can be bound to. A name found with another class is treated by the
// callers as if no unit had been found.
bool binding_IsUnitClass(int inClass) {
    return inClass == BC_MODULE || inClass == 1 || inClass == BC_PRIMITIVE ||
           inClass == BC_CONNECTMODULE;
}

// A missing library or one without a table gives null, the same as a name that is not there, so a
// search simply moves on to the next library.
V2K_Binding *binding_FindIn(V2K_Lib *inLibrary, const char *inName) {
    V2K_SymbolTable *table = inLibrary != nullptr ? inLibrary->getSymbolTable() : nullptr;
    return table != nullptr ? table->findLocal(BC_UNRESOLVED, inName) : nullptr;
}

// Looks for the unit in one starting place: the preferred library if given, else the listed
// libraries in order, else the current table. If that finds nothing, the libraries under the
// session's root follow. The first binding with the name ends the search, whatever its class. The
// result is 0 only when bindTo fails.
int binding_BindOne(V2K_Instantiation *inInstantiation, V2K_SymbolTable *inTable,
                    const V2K_PtrArray *inLibraries, V2K_Lib *inPreferred) {
    if (inTable == nullptr) {
        V2K_ReportInternal(inInstantiation);
        return 1;
    }
    // An instantiation that already has its unit keeps it, so binding the same tree again does not
    // change earlier choices.
    if (inInstantiation->getModuleBinding() != nullptr)
        return 1;
    const char *name = inInstantiation->getModuleNameText();
    if (name == nullptr)
        return 1;
    V2K_Binding *found = nullptr;
    if (inPreferred != nullptr) {
        found = binding_FindIn(inPreferred, name);
    } else if (inLibraries != nullptr) {
        for (size_t i = 0; found == nullptr && i < inLibraries->count(); i++)
            found = binding_FindIn(static_cast<V2K_Lib *>(inLibraries->at(i)), name);
    } else {
        found = inTable->findLocal(BC_UNRESOLVED, name);
    }
    V2K_Session *session = V2K_GetSession();
    V2K_Root *root = session != nullptr ? session->root() : nullptr;
    // The fallback runs only while nothing is found, and it passes over the preferred library
    // because that was searched above.
    for (size_t i = 0; found == nullptr && root != nullptr && i < root->childCount(); i++) {
        V2K_Object *library = root->child(i);
        if (library != nullptr && library->kind() == V2K_LIB && library != inPreferred)
            found = binding_FindIn(static_cast<V2K_Lib *>(library), name);
    }
    // A name that leads to no usable unit is not an error here: the instantiation stays unbound
    // and the caller goes on with the next one.
    if (found == nullptr || !binding_IsUnitClass(found->bindingClass()) ||
        found->getDeclaration() == nullptr)
        return 1;
    return inInstantiation->bindTo(found->getDeclaration(), true) ? 1 : 0;
}

// Accepts names, selects and concatenations of them, and an absent expression. For "{a, b + 1}"
// the name a passes, b + 1 reaches the default case and is reported, and the whole concatenation
// returns 0.
int binding_CheckOutput(V2K_Object *inExpression, bool inWarnRegister) {
    if (inExpression == nullptr)
        return 1;
    switch (inExpression->kind()) {
    case V2K_ID:
    case V2K_SELECT: {
        V2K_Binding *binding = V2K_BindingOf(inExpression);
        // The comparison relies on the order of the type codes, with nets below
        // kFirstVariableType. A variable gets only a warning, and the result stays 1.
        if (inWarnRegister && binding != nullptr && binding->typeCode() >= kFirstVariableType)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_MSG_REGISTER_ON_OUTPUT, inExpression,
                            binding->name());
        return 1;
    }
    case V2K_CONCAT: {
        auto *concat = static_cast<V2K_Node *>(inExpression);
        int result = 1;
        // The loop goes on after a bad element, so each one gets its own message.
        for (size_t i = 0; i < concat->childCount(); i++)
            if (!binding_CheckOutput(concat->child(i), inWarnRegister))
                result = 0;
        return result;
    }
    default:
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_MSG_NOT_ASSIGNABLE_HERE, inExpression);
        return 0;
    }
}

} // namespace

// Binds the instantiations at or below the node, depth first, and stops at the first bindTo that
// fails. A library brings its own symbol table, which then serves at every depth below it; the
// tables of inner scopes are not used for the lookup.
int V2K_BindInstantiation(V2K_Object *inNode, V2K_SymbolTable *inTable,
                          const V2K_PtrArray *inLibraries, V2K_Lib *inPreferred) {
    if (inNode == nullptr)
        return 1;
    if (inNode->kind() == V2K_INSTANTIATION)
        return binding_BindOne(static_cast<V2K_Instantiation *>(inNode), inTable, inLibraries,
                               inPreferred);
    if (!inNode->isNode())
        return 1;
    V2K_SymbolTable *table = inTable;
    bool library = inNode->kind() == V2K_LIB;
    if (library) {
        table = static_cast<V2K_Lib *>(inNode)->getSymbolTable();
        // Without its table a library's units cannot be looked up, so this ends the whole walk
        // with 0.
        if (table == nullptr) {
            V2K_ReportInternal(inNode);
            return 0;
        }
    }
    auto *node = static_cast<V2K_Node *>(inNode);
    for (size_t i = 0; i < node->childCount(); i++) {
        // The cast relies on the children of a library being scope nodes. For other parents the
        // test of library comes first and keeps it from being reached.
        V2K_Object *child = node->child(i);
        // Units that passed their checks before are not bound again.
        if (library && child != nullptr && static_cast<V2K_ScopeNode *>(child)->isChecked())
            continue;
        if (!V2K_BindInstantiation(child, table, inLibraries, inPreferred))
            return 0;
    }
    return 1;
}

// For port connections: a variable on an output gives a warning as well as the test for an
// assignable form.
int V2K_CheckOutputConnection(V2K_Object *inExpression) {
    return binding_CheckOutput(inExpression, true);
}

// For output arguments: the form must be assignable too, but variables pass without a warning, as
// they are the usual target there.
int V2K_CheckOutputArgument(V2K_Object *inExpression) {
    return binding_CheckOutput(inExpression, false);
}

// Appends the bindings of the names that stand for the connected object itself. For "{a, b[i]}"
// these are a and b; i is only checked, and only when a table is given. Other kinds of expression
// append nothing and still return 1, so an empty array does not mean failure.
int V2K_CollectPortBindings(V2K_Object *inExpression, V2K_PtrArray &ioBindings,
                            V2K_SymbolTable *inTable, int inRegion) {
    if (inExpression == nullptr)
        return 1;
    int result = 1;
    switch (inExpression->kind()) {
    case V2K_SELECT:
        if (inTable != nullptr) {
            auto *select = static_cast<V2K_Select *>(inExpression);
            for (size_t i = 0; i < select->getSelectCount(); i++)
                if (V2K_Object *index = select->getSelect(i))
                    if (!index->check(inTable, inRegion, 0))
                        result = 0;
        }
        // A select goes on to the name case even when an index failed: its binding is still
        // collected and result carries the failure.
        [[fallthrough]];
    case V2K_ID:
        if (V2K_Binding *binding = V2K_BindingOf(inExpression))
            ioBindings.append(binding);
        return result;
    case V2K_CONCAT: {
        auto *concat = static_cast<V2K_Node *>(inExpression);
        for (size_t i = 0; i < concat->childCount(); i++)
            if (!V2K_CollectPortBindings(concat->child(i), ioBindings, inTable, inRegion))
                result = 0;
        return result;
    }
    default:
        return 1;
    }
}

// Unlike V2K_CollectPortBindings this takes the names inside indices too, and it goes down through
// other expressions. "b[i] + c" appends i, b and c, in that order.
void V2K_CollectConnectionNames(V2K_Object *inExpression, V2K_PtrArray &ioBindings) {
    if (inExpression == nullptr)
        return;
    switch (inExpression->kind()) {
    case V2K_SELECT: {
        auto *select = static_cast<V2K_Select *>(inExpression);
        for (size_t i = 0; i < select->getSelectCount(); i++)
            V2K_CollectConnectionNames(select->getSelect(i), ioBindings);
        [[fallthrough]];
    }
    case V2K_ID:
        if (V2K_Binding *binding = V2K_BindingOf(inExpression))
            ioBindings.append(binding);
        return;
    // Only the arguments are followed. The function's own name must stay out, since the caller may
    // declare the unresolved names it gets as implicit nets.
    case V2K_FUNCTION_CALL:
        V2K_CollectConnectionNames(static_cast<V2K_CallBase *>(inExpression)->getArguments(),
                                   ioBindings);
        return;
    default:
        break;
    }
    if (auto *node = V2K_AsNode(inExpression))
        for (size_t i = 0; i < node->childCount(); i++)
            V2K_CollectConnectionNames(node->child(i), ioBindings);
}

// Settles the instance name first, then checks the range, then gives implicit nets to the
// connections before checking each of them. Failures are gathered in result, so one bad connection
// does not hide the next.
int V2K_InstantiationBase::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    int netType = V2K_DefaultNetTypeOf(this);
    int result = 1;
    // A binding that already names this instance is left alone, so checking twice does not report
    // the instance against itself.
    if (V2K_Binding *name = mInstanceBinding; name != nullptr && name->getDeclaration() != this) {
        if (name->bindingClass() != BC_UNRESOLVED &&
            V2K_ReportRedeclaration(V2K_SEVERITY_ERROR, name, this))
            result = 0;
        if (name->isHierarchical()) {
            if (V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ILLEGAL_SYNTAX, this, name->name()))
                result = 0;
        } else {
            // The name becomes this instance also after a redeclaration was reported, so later
            // lookups find the instance.
            name->setBindingClass(BC_INSTANCE);
            name->setDeclaration(this);
        }
    }
    if (V2K_Object *range = getRange();
        range != nullptr && !range->check(inTable, inRegion, inAnalog))
        result = 0;
    auto *connections = V2K_AsNode(getConnections());
    if (connections == nullptr) {
        V2K_ReportInternal(this);
        return result;
    }
    // The two connection lists wrap their expressions and need getActual; in other nodes the
    // children are the expressions themselves.
    bool list = connections->kind() == V2K_POS_PORT_CONN_LIST ||
                connections->kind() == V2K_NAMED_PORT_CONN_LIST;
    for (size_t i = 0; i < connections->childCount(); i++) {
        V2K_Object *expression = list ? static_cast<V2K_ConnectionList *>(connections)->getActual(i)
                                      : connections->child(i);
        if (expression == nullptr)
            continue;
        V2K_PtrArray names(4);
        V2K_CollectConnectionNames(expression, names);
        for (size_t n = 0; n < names.count(); n++) {
            auto *binding = static_cast<V2K_Binding *>(names.at(n));
            // A dotted name belongs to another scope and never creates a net here.
            if (binding->isHierarchical())
                continue;
            if (binding->bindingClass() == BC_UNRESOLVED) {
                // With no default net type an undeclared name is an error, and it fails the check
                // whatever the report returns. The break leaves the other names of this expression
                // alone.
                if (netType == V2K_TYPE_NONE) {
                    V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UNDECLARED, expression,
                                    binding->name());
                    result = 0;
                    break;
                }
                // This has to come before the check of the expression below, which would otherwise
                // meet the name while it is still unresolved.
                V2K_DeclareImplicitNet(binding, netType, this, this);
            } else if (binding->typeCode() == V2K_TYPE_ABSENT &&
                       (binding->bindingClass() == BC_PORT ||
                        binding->bindingClass() == BC_OBJECT)) {
                V2K_TypeImplicitNet(binding, netType);
            }
        }
        // Runs for an expression with an undeclared name as well, so other errors in it are also
        // reported.
        if (!expression->check(inTable, inRegion, inAnalog))
            result = 0;
    }
    return result;
}

// Looks the type name up in the outermost table, binds the instantiation if that has not happened
// yet, and then checks the connected expressions. An unknown unit returns 1 and leaves the
// connections unchecked.
int V2K_Instantiation::checkOperands(V2K_SymbolTable *inTable, int) {
    if (inTable == nullptr)
        return 1;
    V2K_Binding *found = inTable->outermost()->findLocal(BC_UNRESOLVED, getTypeName());
    V2K_Object *unit = found != nullptr && binding_IsUnitClass(found->bindingClass())
                           ? found->getDeclaration()
                           : nullptr;
    if (unit == nullptr) {
        // An internal message is due only when there is neither a bound module nor a name to find
        // one by.
        if (getModuleBinding() == nullptr && getModuleNameText() == nullptr)
            V2K_ReportInternal(this);
        return 1;
    }
    // Only primitives may be instantiated without a name. The test comes before bindTo, so an
    // instance that fails it is not bound.
    bool unnamed = mInstanceBinding == nullptr && unit->kind() != V2K_PRIMITIVE_DECL &&
                   V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UNNAMED_INSTANCE, this);
    if (getModuleBinding() == nullptr && !unnamed && !bindTo(unit, true))
        return 0;
    if (unnamed)
        return 0;
    V2K_Session *session = V2K_GetSession();
    // Information only: the message needs a named instance and the session option, and does not
    // touch the result.
    if (mInstanceBinding != nullptr && session != nullptr &&
        (session->optionFlags() & V2K_OPTION_OPTIMAL_MULTID) != 0)
        V2K_CheckReport(V2K_SEVERITY_INFO, V2K_CHK_BINDING_INSTANCE, unit, getInstanceName(),
                        getTypeName());
    int result = 1;
    auto *connections = static_cast<V2K_ConnectionList *>(getConnections());
    for (size_t i = 0; connections != nullptr && i < connections->childCount(); i++)
        if (V2K_Object *expression = connections->getActual(i))
            if (!expression->checkOperands(inTable, kRegionItems))
                result = 0;
    return result;
}

// Gives the table in which the next part of a dotted name is looked up, or null when the binding
// opens no scope.
V2K_SymbolTable *V2K_ScopeOfBinding(const V2K_Binding *inBinding) {
    V2K_Object *declaration = inBinding != nullptr ? inBinding->getDeclaration() : nullptr;
    switch (inBinding != nullptr ? inBinding->bindingClass() : -1) {
    case BC_INSTANCE: {
        if (declaration == nullptr || declaration->kind() != V2K_INSTANTIATION)
            return nullptr;
        // The scope of an instance is that of the module it is bound to, so an instance without a
        // module yields null.
        V2K_Object *unit = static_cast<V2K_Instantiation *>(declaration)->getModule();
        return unit != nullptr ? static_cast<V2K_ScopeNode *>(unit)->getSymbolTable() : nullptr;
    }
    case BC_MODULE:
    case 1:
    case BC_NAMED_BLOCK:
    case BC_TASK:
    case BC_FUNCTION: {
        V2K_Scope *scope = declaration != nullptr ? declaration->getScope() : nullptr;
        return scope != nullptr ? scope->getSymbolTable() : nullptr;
    }
    default:
        return nullptr;
    }
}

namespace {

// The hierarchical binding among the table's, and its inner tables', that holds the part.
V2K_HierarchicalBinding *binding_OwnerOfPart(V2K_SymbolTable *inTable, const V2K_Object *inPart) {
    if (inTable == nullptr)
        return nullptr;
    // The iterator takes a map that is not const, hence the cast; the loop itself only reads the
    // bindings.
    V2K_HashSetIterator iterator(const_cast<V2K_HashMap &>(inTable->bindings()));
    const void *key = nullptr;
    void *value = nullptr;
    for (; iterator.current(&key, &value); iterator.advance()) {
        auto *binding = static_cast<V2K_Binding *>(value);
        if (binding == nullptr || !binding->isHierarchical())
            continue;
        auto *path = static_cast<V2K_HierarchicalBinding *>(binding);
        // Parts are compared by address and not by name, as the same name can occur in several
        // dotted names.
        for (size_t i = 0; i < path->partCount(); i++)
            if (path->part(i) == inPart) {
                // The loop is left before the end of the map, so the iterator is detached first.
                iterator.detach();
                return path;
            }
    }
    // Inner tables are searched only after this one has no match, and the first match ends the
    // search.
    for (size_t i = 0; i < inTable->childSlotCount(); i++)
        if (V2K_HierarchicalBinding *path = binding_OwnerOfPart(inTable->childSlot(i), inPart))
            return path;
    return nullptr;
}

// Binds the part to the binding of its name in the table; false when the table has none.
bool binding_RebindPart(V2K_Object *inPart, V2K_SymbolTable *inTable, V2K_Binding **outFound) {
    const char *name = V2K_NameOf(inPart);
    V2K_Binding *found = name != nullptr ? inTable->findLocal(BC_UNRESOLVED, name) : nullptr;
    if (found == nullptr)
        return false;
    // The binding is set only where it differs. The cast requires the part to be a name or a
    // select. outFound is written only on success, so callers must look at the result first.
    if (V2K_BindingOf(inPart) != found)
        static_cast<V2K_Id *>(inPart)->setBinding(found);
    *outFound = found;
    return true;
}

} // namespace

// Points dotted names that run through the instance at the objects of inUnit. For "u.blk.r" with u
// as the instance, blk is looked up in the unit's table and r in the table of blk. The first name
// that fails ends the work with false; parts rebound before that keep their new bindings.
bool V2K_RebindHierarchicalReferences(V2K_Binding *inInstance, V2K_Object *inUnit, bool inReport) {
    V2K_SymbolTable *unitTable = static_cast<V2K_ScopeNode *>(inUnit)->getSymbolTable();
    V2K_PtrArray users(4);
    inInstance->collectReferences(users);
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    for (size_t u = 0; u < users.count(); u++) {
        auto *user = static_cast<V2K_Object *>(users.at(u));
        int kind = user->kind();
        // The parts of a dotted name stand outside the tree.
        if ((kind != V2K_ID && kind != V2K_SELECT) || user->getParent() != nullptr)
            continue;
        // The search starts at the scope that holds the instance name and goes inwards. A name
        // that is part of no path there needs no rebinding.
        V2K_HierarchicalBinding *path = binding_OwnerOfPart(inInstance->scopeTable(), user);
        if (path == nullptr || unitTable == nullptr)
            continue;
        if (messages != nullptr) {
            V2K_StringSink text;
            path->write(text);
            messages->trace("Instance identifier '%s' is referenced in hierarchical identifier "
                            "'%s'.\n",
                            inInstance->name(), text.text());
            messages->trace("Processing hierarchical identifier '%s' to change the binding of "
                            "objects referenced by the identifier.\n",
                            text.text());
        }
        // The instance need not come first: in "top.u.r" it is at index 1, and rebinding starts at
        // index 2.
        size_t first = 0;
        while (first < path->partCount() && V2K_BindingOf(path->part(first)) != inInstance)
            first++;
        // True when the instance is the last part or is not in the path. With two parts and the
        // instance at index 1, 1 + 1 reaches the count and nothing follows to rebind.
        if (first + 1 >= path->partCount())
            continue;
        V2K_Binding *found = nullptr;
        bool resolved = binding_RebindPart(path->part(first + 1), unitTable, &found);
        V2K_SymbolTable *scope = resolved ? V2K_ScopeOfBinding(found) : nullptr;
        // Each part found supplies the table for the next. When a part opens no scope the loop
        // ends with resolved still true, and the parts after it keep their bindings.
        for (size_t i = first + 2; resolved && i < path->partCount() && scope != nullptr; i++) {
            V2K_Binding *current = V2K_BindingOf(path->part(i));
            // A part that is unbound, or is itself an instance, ends the walk without counting as
            // a failure.
            if (current == nullptr || current->bindingClass() == BC_INSTANCE)
                break;
            resolved = binding_RebindPart(path->part(i), scope, &found);
            scope = resolved ? V2K_ScopeOfBinding(found) : nullptr;
        }
        if (!resolved) {
            // The name does not exist in the new unit: say which one fails the binding.
            if (inReport) {
                // The message gives the whole dotted name and the place of its use, not the place
                // of the instance. With inReport false the caller learns of the failure from the
                // result alone.
                V2K_StringSink text;
                path->write(text);
                V2K_Session *session = V2K_GetSession();
                const char *file = session != nullptr
                                       ? session->fileNames()->name(path->useFileIndex())
                                       : V2K_NO_FILE_INFO;
                if (messages != nullptr)
                    messages->report(V2K_SEVERITY_ERROR, V2K_CHK_UNDECLARED, file, path->useLine(),
                                     text.text());
            }
            return false;
        }
    }
    return true;
}
