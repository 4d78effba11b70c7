// Deep copy of syntax subtrees. Every kind is copied from copies of its members through the
// session's factory; a scope owner copies its scope first, so the bindings declared in it are in
// the copy map before the identifiers inside it are copied. A design unit copied without the
// table that holds its name gets a new name, "<name>_copy<N>", beside the old one.
#include "verilog_compiler/tree/deep_copy.h"

#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/factory.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/symbol_table.h"
#include "verilog_compiler/tree/values.h"

namespace {

// Null stands for an empty member and stays null, so callers can pass optional members unchecked.
// The same map goes down through the whole recursion; a null map here would make clone() start a
// separate deep copy with a map of its own.
V2K_Object *copy_Of(const V2K_Object *inObject, V2K_CopyMap *ioMap) {
    return inObject != nullptr ? inObject->clone(ioMap) : nullptr;
}

// The copy takes the source's location and mark.
V2K_Object *copy_Finish(V2K_Object *ioCopy, const V2K_Object *inSource) {
    // A null copy passes through unchanged, so a caller can wrap a creation or a failed copy
    // without testing it first.
    if (ioCopy != nullptr) {
        ioCopy->copyLocation(inSource);
        ioCopy->setMark(inSource->isMarked());
    }
    return ioCopy;
}

// The map is untyped: bindings and symbol tables share it, keyed by the address of the source
// object. T must be the type stored under that key, since the cast is not checked. Null means that
// the source object has not been copied with this map.
template <class T> T *copy_Mapped(V2K_CopyMap *ioMap, const void *inKey) {
    V2K_HashEntry *entry = ioMap->find(inKey);
    return entry != nullptr ? static_cast<T *>(entry->mValue) : nullptr;
}

// The parts of a dotted name that the map copied are bound to their copies.
void copy_RebindParts(V2K_Binding *inBinding, V2K_CopyMap *ioMap) {
    // Plain bindings have no parts. The check comes before the cast because the path is read as a
    // V2K_HierarchicalBinding from here on.
    if (inBinding == nullptr || !inBinding->isHierarchical())
        return;
    auto *path = static_cast<V2K_HierarchicalBinding *>(inBinding);
    for (size_t i = 0; i < path->partCount(); i++) {
        V2K_Object *part = path->part(i);
        // The part's present binding is the key. A part whose binding is not in the map, because
        // its declaration lies outside what was copied, keeps the binding it has.
        if (V2K_Binding *copy = copy_Mapped<V2K_Binding>(ioMap, V2K_BindingOf(part)))
            static_cast<V2K_Id *>(part)->setBinding(copy);
    }
}

// The binding a copy uses: the map's copy, else the binding itself.
V2K_Binding *copy_Binding(V2K_Binding *inBinding, V2K_CopyMap *ioMap) {
    // A null result tells the caller that the source is unbound, and the caller then creates the
    // copy from the name text instead.
    if (inBinding == nullptr)
        return nullptr;
    // Copying just the expression "a + b" finds neither binding in the map, so both new
    // identifiers share the source's bindings. Copying the module that declares a and b copies its
    // table first, so the lookup gives the new bindings and the copy refers to its own
    // declarations.
    V2K_Binding *copy = copy_Mapped<V2K_Binding>(ioMap, inBinding);
    V2K_Binding *used = copy != nullptr ? copy : inBinding;
    copy_RebindParts(used, ioMap);
    return used;
}

// The copies of a node's members, taken by the creation; those left are deleted.
class T_Members {
public:
    // The limit has to cover the largest fixed member index used below, and it must not be less
    // than V2K_PathDelay::kValues, because the path delay case hands over an array of this size.
    // Lists do not come through here and have no such limit.
    static constexpr size_t kMost = 12;

    // Copies the members in order, the one at inFirst (a scope) before the others; members
    // flagged in inSkip are not copied.
    T_Members(const V2K_Node *inNode, V2K_CopyMap *ioMap, int inFirst = -1, uint32_t inSkip = 0) {
        // Members past the limit are not copied. With fewer members the remaining slots stay null,
        // so taking an index the source does not have gives null.
        mCount = inNode->childCount() < kMost ? inNode->childCount() : kMost;
        // Copying the scope fills the map with the new bindings. Done after the others, it would
        // leave the identifiers in the body bound to the source's declarations.
        if (inFirst >= 0 && static_cast<size_t>(inFirst) < mCount)
            mItems[inFirst] = copy_Of(inNode->child(static_cast<size_t>(inFirst)), ioMap);
        // The member copied above is passed over so that it is not copied twice, which would lose
        // the first copy. Bit i of inSkip stands for member i: a mask of 10, binary 1010, leaves
        // members 1 and 3 null.
        for (size_t i = 0; i < mCount; i++)
            if (static_cast<int>(i) != inFirst && (inSkip & (1u << i)) == 0)
                mItems[i] = copy_Of(inNode->child(i), ioMap);
    }
    // Taken slots are null and deleting null does nothing, so this frees just the copies that no
    // creation took. That covers members a factory method has no parameter for as well as the
    // paths that give up without a copy.
    ~T_Members() {
        for (V2K_Object *item : mItems)
            delete item;
    }
    // A second holder of the same pointers would delete them twice.
    T_Members(const T_Members &) = delete;
    T_Members &operator=(const T_Members &) = delete;

    // Ownership passes to the caller and the slot is emptied, so taking the same index again gives
    // null. C++ leaves open the order in which the arguments of a call are evaluated, but each
    // index has its own slot, so several takes in one factory call do not disturb each other.
    V2K_Object *take(size_t inIndex) {
        V2K_Object *item = inIndex < kMost ? mItems[inIndex] : nullptr;
        if (inIndex < kMost)
            mItems[inIndex] = nullptr;
        return item;
    }
    V2K_Object *const *items() const { return mItems; }
    // Replaces a member's copy.
    void put(size_t inIndex, V2K_Object *inCopy) {
        // The earlier copy is deleted here, so no pointer to it from at() may be used afterwards.
        // The index is not checked and must be below kMost.
        delete mItems[inIndex];
        mItems[inIndex] = inCopy;
    }
    // The copy stays owned by this object; use take() to keep it.
    V2K_Object *at(size_t inIndex) const { return mItems[inIndex]; }

private:
    V2K_Object *mItems[kMost] = {};
    size_t mCount = 0;
};

// Copies an identifier, a select or a reference in three steps: the index expressions, then the
// binding, then the object itself, made from the binding when there is one and from the name text
// when there is none. The kind of the source decides which factory method is used.
V2K_Object *copy_Identifier(const V2K_Id *inId, V2K_CopyMap *ioMap) {
    V2K_NodeFactory &factory = V2K_Factory();
    // A reference is read through V2K_Select as well, so its index expressions are copied like
    // those of a select.
    bool withSelects = inId->kind() == V2K_SELECT || inId->isReference();
    V2K_PtrArray selects(1);
    if (withSelects) {
        auto *select = static_cast<const V2K_Select *>(inId);
        // The index expressions are full subtrees with identifiers of their own. For "mem[i]", i
        // goes through the same map as mem and ends up with the matching copied binding.
        for (size_t i = 0; i < select->getSelectCount(); i++)
            selects.append(copy_Of(select->getSelect(i), ioMap));
    }
    V2K_Binding *binding = copy_Binding(inId->getBinding(), ioMap);
    const char *name = inId->getName();
    V2K_Id *copy = nullptr;
    if (inId->isReference()) {
        V2K_Reference *reference = binding != nullptr ? factory.createReference(binding, &selects)
                                                      : factory.createReference(name, &selects);
        // The referenced object is not copied: the new reference points to the same object as the
        // source.
        reference->setReferencedObject(inId->getReferencedObject());
        copy = reference;
    } else if (inId->kind() == V2K_SELECT) {
        copy = binding != nullptr ? factory.createSelect(binding, &selects)
                                  : factory.createSelect(name, &selects);
    } else {
        copy = binding != nullptr ? factory.createId(binding) : factory.createId(name);
    }
    // copy_Finish is not used here because it would set the mark without exception, and the mark
    // has the condition below.
    copy->copyLocation(inId);
    // A new bound identifier keeps the mark the factory gave it.
    if (binding == nullptr || withSelects)
        copy->setMark(inId->isMarked());
    return copy;
}

// Copies a scope node together with its symbol table. The table's copy puts its bindings in the
// map, which is what makes copying a scope before its neighbours useful. A scope without a table
// gives a scope without a table.
V2K_Object *copy_Scope(const V2K_Scope *inScope, V2K_CopyMap *ioMap) {
    V2K_SymbolTable *table = inScope->getSymbolTable();
    V2K_SymbolTable *copy = nullptr;
    if (table != nullptr) {
        // When a library is copied, its tables are copied ahead of the nodes. Taking that copy
        // keeps the scope on the bindings that are already in the map; a second copy of the table
        // would have bindings of its own.
        copy = copy_Mapped<V2K_SymbolTable>(ioMap, table);
        if (copy == nullptr)
            copy = table->copy(ioMap);
    }
    return copy_Finish(V2K_Factory().createScope(copy), inScope);
}

// Copies the objects that are not nodes, picking the creation by kind. Identifiers and scopes need
// the map; the other kinds are rebuilt from their own contents. An unlisted kind is reported and
// gives null, which the caller stores as an empty member.
V2K_Object *copy_Leaf(const V2K_Object *inLeaf, V2K_CopyMap *ioMap) {
    V2K_NodeFactory &factory = V2K_Factory();
    switch (inLeaf->kind()) {
    case V2K_KEYWORD:
        return copy_Finish(factory.createKeyword(static_cast<const V2K_Keyword *>(inLeaf)->code()),
                           inLeaf);
    case V2K_NAME:
        return copy_Finish(factory.createName(static_cast<const V2K_Name *>(inLeaf)->text()),
                           inLeaf);
    case V2K_VALUE: {
        // The constant is cloned so that source and copy do not hold the same value object. A
        // value object without a constant is copied as one without a constant.
        V2K_ConstValue *value = static_cast<const V2K_Value *>(inLeaf)->value();
        return copy_Finish(factory.createValue(value != nullptr ? value->clone() : nullptr),
                           inLeaf);
    }
    case V2K_SCOPE:
        return copy_Scope(static_cast<const V2K_Scope *>(inLeaf), ioMap);
    case V2K_ID:
    case V2K_SELECT:
        return copy_Identifier(static_cast<const V2K_Id *>(inLeaf), ioMap);
    case V2K_TABLE_SYMBOL:
        return copy_Finish(
            factory.createTableSymbol(static_cast<const V2K_TableSymbol *>(inLeaf)->symbol()),
            inLeaf);
    case V2K_TABLE_EDGE: {
        auto *edge = static_cast<const V2K_TableEdge *>(inLeaf);
        return copy_Finish(factory.createTableEdge(edge->from(), edge->to()), inLeaf);
    }
    default:
        V2K_ReportInternal(inLeaf);
        return nullptr;
    }
}

// An empty list of the kind, or null after a report for a kind that is no list.
V2K_ArrayNode *copy_NewList(const V2K_Object *inList) {
    V2K_NodeFactory &factory = V2K_Factory();
    // A new list kind needs a case here; without one copy_List returns null and the whole list is
    // missing from the copy.
    switch (inList->kind()) {
    case V2K_ROOT:
        return factory.createRoot();
    case V2K_PORT_LIST:
        return factory.createPortList();
    case V2K_PORT_DEF_LIST:
        return factory.createPortDefList();
    case V2K_PATH_LIST:
        return factory.createPathList();
    case V2K_EDGE_PATH_LIST:
        return factory.createEdgePathList();
    case V2K_DECL_LIST:
        return factory.createDeclList();
    case V2K_ID_LIST:
        return factory.createIdList();
    case V2K_ASSIGN_LIST:
        return factory.createAssignList();
    case V2K_MODULE_ITEM_LIST:
        return factory.createModuleItemList();
    case V2K_EXPR_LIST:
        return factory.createExprList();
    case V2K_SYM_EDGE_LIST:
        return factory.createSymEdgeList();
    case V2K_PARAM_DECL_LIST:
        return factory.createParamDeclList();
    case V2K_TASK_FUNCTION_DECL_LIST:
        return factory.createTaskFunctionDeclList();
    case V2K_INDEX_RANGE_LIST:
        return factory.createIndexRangeList();
    case V2K_RANGE_LIST:
        return factory.createRangeList();
    // A concatenation is built like a list, so its operands are appended one by one; copy_Members
    // has no case for it.
    case V2K_CONCAT:
        return factory.createConcat();
    case V2K_CASE_ITEM_LIST:
        return factory.createCaseItemList();
    case V2K_STMT_LIST:
        return factory.createStmtList();
    case V2K_SPECIFY_ITEM_LIST:
        return factory.createSpecifyItemList();
    case V2K_GENERATE_ITEM_LIST:
        return factory.createGenerateItemList();
    case V2K_EVENT_EXPR_LIST:
        return factory.createEventExprList();
    case V2K_ATTR_SPEC_LIST:
        return factory.createAttrSpecList();
    case V2K_NAMED_PARAM_ASSIGN_LIST:
        return factory.createNamedParamAssignList();
    case V2K_POS_PARAM_ASSIGN_LIST:
        return factory.createPosParamAssignList();
    case V2K_NAMED_PORT_CONN_LIST:
        return factory.createNamedPortConnList();
    case V2K_POS_PORT_CONN_LIST:
        return factory.createPosPortConnList();
    case V2K_CONNECT_SPEC_ITEM_LIST:
        return factory.createConnectSpecItemList();
    default:
        V2K_ReportInternal(inList);
        return nullptr;
    }
}

// Makes an empty list of the same kind and appends the copies in the source's order. A null item
// is appended as null rather than dropped, which matters for lists whose items are matched by
// position.
V2K_Object *copy_List(const V2K_Node *inList, V2K_CopyMap *ioMap) {
    V2K_ArrayNode *copy = copy_NewList(inList);
    if (copy == nullptr)
        return nullptr;
    for (size_t i = 0; i < inList->childCount(); i++)
        copy->append(copy_Of(inList->child(i), ioMap));
    return copy_Finish(copy, inList);
}

// Copies a declaration and makes the names declared in it point to the copy. The members come from
// T_Members, while the attributes are copied separately and belong to this function until a
// creation or setAttributes takes them.
V2K_Object *copy_Declaration(const V2K_Declaration *inDeclaration, V2K_CopyMap *ioMap) {
    V2K_NodeFactory &factory = V2K_Factory();
    int type = inDeclaration->typeCode();
    int isSigned = inDeclaration->isSignedDeclaration() ? 1 : 0;
    T_Members members(inDeclaration, ioMap);
    // T_Members does not own this copy, so every way out has to hand it over or delete it.
    V2K_Object *attributes = copy_Of(inDeclaration->getAttributes(), ioMap);
    V2K_Declaration *copy = nullptr;
    switch (inDeclaration->kind()) {
    // The kinds whose creation takes the attributes clear the local pointer afterwards. A pointer
    // that is still set after the switch means that the attributes have yet to be attached.
    case V2K_INPUT_DECL:
        copy =
            factory.createInputDecl(type, isSigned, members.take(0), attributes, members.take(1));
        attributes = nullptr;
        break;
    case V2K_OUTPUT_DECL:
        copy =
            factory.createOutputDecl(type, isSigned, members.take(0), attributes, members.take(1));
        attributes = nullptr;
        break;
    case V2K_INOUT_DECL:
        copy =
            factory.createInoutDecl(type, isSigned, members.take(0), attributes, members.take(1));
        attributes = nullptr;
        break;
    case V2K_DECL:
        copy = factory.createDecl(type, members.take(0), members.take(1), isSigned, members.take(2),
                                  members.take(3), attributes, members.take(4));
        attributes = nullptr;
        break;
    case V2K_SPECPARAM_DECL:
        copy = factory.createSpecparamDecl(members.take(0), members.take(1));
        break;
    case V2K_PARAM_DECL:
    case V2K_LOCALPARAM_DECL: {
        // Member 0 holds the range whether it was declared or implied. An implied one is kept back
        // from the creation and set afterwards through setImpliedRange, so the copy receives it as
        // implied and not as a declared range.
        bool implied = inDeclaration->hasImpliedRange();
        V2K_Object *range = implied ? nullptr : members.take(0);
        copy = inDeclaration->kind() == V2K_PARAM_DECL
                   ? static_cast<V2K_Declaration *>(
                         factory.createParamDecl(type, isSigned, range, members.take(1)))
                   : factory.createLocalparamDecl(type, isSigned, range, members.take(1));
        // The slot is still full, because the range was not taken above when it is implied.
        if (implied)
            copy->setImpliedRange(members.take(0));
        break;
    }
    case V2K_GENVAR_DECL:
        copy = factory.createGenvarDecl(members.take(0));
        break;
    case V2K_EVENT_DECL:
        copy = factory.createEventDecl(members.take(0));
        break;
    case V2K_WREAL_DECL:
        copy = factory.createWrealDecl(members.take(0));
        break;
    case V2K_GROUND_DECL:
        copy = factory.createGroundDecl(members.take(0), members.take(1));
        break;
    case V2K_NET_DISCIPLINE_DECL:
        copy = factory.createNetDisciplineDecl(members.take(0), members.take(1), members.take(2));
        break;
    // The members' copies are freed by their holder, but the attributes must be deleted by hand.
    default:
        V2K_ReportInternal(inDeclaration);
        delete attributes;
        return nullptr;
    }
    // Reached with attributes by the kinds whose creation has no parameter for them, such as
    // parameter, genvar and event declarations.
    if (attributes != nullptr)
        copy->setAttributes(attributes);
    // The items of a net discipline declaration are handled by the loop below instead, because
    // their bindings also get a link to the discipline and dotted names have to be left out.
    if (copy->kind() != V2K_NET_DISCIPLINE_DECL) {
        V2K_PointItemsToDeclaration(copy);
        return copy_Finish(copy, inDeclaration);
    }
    // The nets of a discipline: declared here, objects of the copy's discipline.
    auto *items = V2K_AsNode(copy->getItems());
    // Member 0 of the declaration names the discipline. Its binding is read from the copy, so it
    // is the copied discipline's binding when that one is in the map.
    V2K_Binding *discipline = V2K_BindingOf(copy->child(0));
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        // A null item gets the kind -1, which matches nothing, so it takes the report path with
        // the list standing in for it.
        int kind = item != nullptr ? item->kind() : -1;
        if (kind != V2K_ID && kind != V2K_SELECT && kind != V2K_ARRAY_ID) {
            V2K_ReportInternal(item != nullptr ? item : items);
            continue;
        }
        // An array identifier is a node that wraps the name, so its binding is reached through its
        // own accessor and not through V2K_BindingOf.
        V2K_Binding *binding = kind == V2K_ARRAY_ID ? static_cast<V2K_ArrayId *>(item)->getBinding()
                                                    : V2K_BindingOf(item);
        // A dotted name refers to a net declared elsewhere, so neither its declaration nor its
        // link is changed. An unbound name has nothing to set.
        if (binding == nullptr || binding->isHierarchical())
            continue;
        binding->setDeclaration(copy);
        // Being listed here is enough to make a so far unresolved name an object. A class that is
        // already known, such as that of a net declared earlier, is kept.
        if (binding->bindingClass() == BC_UNRESOLVED)
            binding->setBindingClass(BC_OBJECT);
        binding->setLink(discipline);
    }
    return copy_Finish(copy, inDeclaration);
}

// Index of the name member of the named units.
size_t copy_NameIndex(int inKind) {
    // The indexes must agree with the member order used by the creations in copy_NamedUnit. A
    // wrong one would make the renaming test there look at another member.
    switch (inKind) {
    case V2K_TASK_DECL:
        return 1;
    case V2K_FUNCTION_DECL:
        return 4;
    default:
        return 0;
    }
}

// A module, primitive, task, function, named block or generate block: scope first, then a new
// name when the copy would keep the unit's own, then the unit and what it carries.
V2K_Object *copy_NamedUnit(const V2K_Node *inUnit, V2K_CopyMap *ioMap) {
    V2K_NodeFactory &factory = V2K_Factory();
    int kind = inUnit->kind();
    auto *scopeNode = static_cast<const V2K_ScopeNode *>(inUnit);
    const V2K_Scope *scope = scopeNode->getScope();
    // The value -1 means that the unit has no scope among its members. The members are then copied
    // in plain order and the unit keeps its name.
    int scopeIndex = -1;
    // The scope's position differs between the kinds, so it is found by comparing pointers.
    for (size_t i = 0; scope != nullptr && i < inUnit->childCount(); i++)
        if (inUnit->child(i) == scope)
            scopeIndex = static_cast<int>(i);
    // Copying the scope first also settles the name: if the enclosing table is in the map, the
    // name member's copy is already bound to the new binding when the test below runs.
    T_Members members(inUnit, ioMap, scopeIndex);
    size_t nameIndex = copy_NameIndex(kind);
    V2K_Binding *own = V2K_BindingOf(inUnit->child(nameIndex));
    // The two bindings are equal just when the name's binding had no copy in the map. For a module
    // m copied alone, the name is held by the library's table, which was not copied, so the copy
    // would still be bound to m and needs a new entry. A task copied along with its module has its
    // binding in the map through the module's table, differs here and keeps its name.
    if (scopeIndex >= 0 && own != nullptr && V2K_BindingOf(members.at(nameIndex)) == own) {
        // The table that holds the name was not copied: the copy is named beside the unit.
        auto *newScope = static_cast<V2K_Scope *>(members.at(static_cast<size_t>(scopeIndex)));
        V2K_SymbolTable *table = newScope != nullptr ? newScope->getSymbolTable() : nullptr;
        // The enclosing table was not copied, so the new scope's table was created as a child of
        // the original one. Its parent is therefore the very table that holds the source's name.
        // Without a parent there is no place for a new entry, and the name stays as copied.
        V2K_SymbolTable *enclosing = table != nullptr ? table->getParent() : nullptr;
        if (enclosing != nullptr) {
            V2K_Binding *copyBinding = enclosing->copyEntry(own, nullptr);
            // Identifiers copied later with this map that refer to the unit now resolve to the
            // copy.
            ioMap->insertUnique(own, copyBinding);
            V2K_Object *name = factory.createId(copyBinding);
            // The new identifier is made by the factory and has no place in the source text yet,
            // so it takes that of the name it stands for.
            name->copyLocation(inUnit->child(nameIndex));
            // This deletes the name identifier copied with the members, which is still bound to
            // the source unit.
            members.put(nameIndex, name);
        }
    }
    V2K_Node *copy = nullptr;
    switch (kind) {
    case V2K_MODULE:
    case V2K_MACROMODULE:
    case V2K_CONNECT_MODULE: {
        V2K_Module *module = nullptr;
        if (kind == V2K_MODULE)
            module = factory.createModule(members.take(0), members.take(1), members.take(2),
                                          members.take(3), members.take(4), members.take(5));
        else if (kind == V2K_MACROMODULE)
            module = factory.createMacromodule(members.take(0), members.take(1), members.take(2),
                                               members.take(3), members.take(4), members.take(5));
        else
            module = factory.createConnectModule(members.take(0), members.take(1), members.take(2),
                                                 members.take(4), members.take(5));
        // The module carries its flags, delay mode, timescale and default net type.
        auto *source = static_cast<const V2K_Module *>(inUnit);
        // The flags are set one at a time, and just these four are carried over. A flag added to
        // the module class has to be added here too, or copies will lack it.
        for (uint8_t flag : {V2K_Module::kCelldefine, V2K_Module::kRemoveNetNames,
                             V2K_Module::kRemoveGateNames, V2K_Module::kNoAccelerate})
            module->setModuleFlag(flag, (source->moduleFlags() & flag) != 0);
        module->setDelayMode(source->delayMode());
        if (source->timescale() != nullptr)
            module->setTimescale(source->timescale());
        module->setUnitWord(source->getUnitWord());
        copy = module;
        break;
    }
    case V2K_PRIMITIVE_DECL: {
        V2K_PrimitiveDecl *primitive =
            factory.createPrimitiveDecl(members.take(0), members.take(1), members.take(2),
                                        members.take(3), members.take(4), members.take(5));
        primitive->setUnitWord(static_cast<const V2K_PrimitiveDecl *>(inUnit)->getUnitWord());
        copy = primitive;
        break;
    }
    // Member 0 is not taken: the creation builds that part from the automatic flag. The function
    // case below does the same for members 0 to 2, from the automatic flag, the type code and the
    // signed keyword.
    case V2K_TASK_DECL:
        copy = factory.createTaskDecl(static_cast<const V2K_TaskDecl *>(inUnit)->isAutomatic(),
                                      members.take(1), members.take(2), members.take(3),
                                      members.take(4), members.take(5), members.take(6));
        break;
    case V2K_FUNCTION_DECL: {
        auto *source = static_cast<const V2K_FunctionDecl *>(inUnit);
        copy = factory.createFunctionDecl(source->isAutomatic(), source->declaredTypeCode(),
                                          source->hasSignedKeyword(), members.take(3),
                                          members.take(4), members.take(5), members.take(6),
                                          members.take(7), members.take(8), members.take(9));
        break;
    }
    // A block arrives here when its member 0, the name, is present. Unnamed blocks have no name to
    // settle and go through copy_Members.
    case V2K_SEQ_BLOCK:
    case V2K_FORK:
        copy = kind == V2K_SEQ_BLOCK
                   ? static_cast<V2K_Node *>(
                         factory.createSeqBlock(members.take(0), members.take(1), members.take(2),
                                                members.take(3), members.take(4)))
                   : factory.createFork(members.take(0), members.take(1), members.take(2),
                                        members.take(3), members.take(4));
        break;
    case V2K_GENERATE_BLOCK:
        copy = factory.createGenerateBlock(members.take(0), members.take(1), members.take(2));
        break;
    default: {
        // The implicit block around generated items is made as it is, keeping no location.
        V2K_Object *name = members.take(0);
        V2K_Object *items = members.take(1);
        copy = new V2K_GenerateBlockInt(name, items, members.take(2));
        copy->setMark(inUnit->isMarked());
        return copy;
    }
    }
    // The name's new binding may not have a declaration yet, and the unit's copy becomes it. A
    // binding that already has one is left alone, so a name still shared with the source goes on
    // pointing to the source unit.
    V2K_Binding *name = V2K_BindingOf(copy->child(nameIndex));
    if (name != nullptr && name->getDeclaration() == nullptr)
        name->setDeclaration(copy);
    return copy_Finish(copy, inUnit);
}

// A nature keeps its attributes in a list of its own beside its members, so they are added one by
// one after the creation. Names are passed on as they are and values are copied through the map.
V2K_Object *copy_Nature(const V2K_Nature *inNature, V2K_CopyMap *ioMap) {
    T_Members members(inNature, ioMap);
    V2K_Nature *copy = V2K_Factory().createNature(members.take(0), members.take(1));
    for (size_t i = 0; i < inNature->getAttributeCount(); i++)
        copy->addAttribute(inNature->getAttributeName(i),
                           copy_Of(inNature->getAttributeValue(i), ioMap));
    return copy_Finish(copy, inNature);
}

// The overrides of one access of a discipline, each value a copy of its own.
void copy_Overrides(const V2K_AttributeTable &inSource, V2K_AttributeTable &ioCopy) {
    for (size_t i = 0; i < inSource.count(); i++) {
        V2K_Object *value = inSource.valueAt(i);
        // Each value is copied with a fresh map, so an identifier in it that refers to something
        // outside the value keeps the source's binding. For the access functions, copyAccessTable
        // puts that right later.
        V2K_Object *copy = value != nullptr ? value->deepCopy() : nullptr;
        // A refused entry leaves the copied value with this function, which has to delete it.
        if (!ioCopy.add(inSource.nameAt(i), copy))
            delete copy;
    }
}

// Copies a discipline in three layers: the members, then the overrides of its potential and flow,
// then the table of its access functions. The last step replaces values that the second one put
// in, so the order matters.
V2K_Object *copy_Discipline(const V2K_Discipline *inDiscipline, V2K_CopyMap *ioMap) {
    T_Members members(inDiscipline, ioMap);
    V2K_Discipline *copy =
        V2K_Factory().createDiscipline(members.take(0), members.take(1), members.take(2),
                                       inDiscipline->getDeclaredDomain(), members.take(3));
    // The attribute tables are reached through accessors that are not const. The source is just
    // read here.
    auto *source = const_cast<V2K_Discipline *>(inDiscipline);
    // Overrides are copied for a discipline that has the matching member: member 1 for the
    // potential and member 2 for the flow.
    if (source->child(1) != nullptr)
        copy_Overrides(source->potentialAttributes(), copy->potentialAttributes());
    if (source->child(2) != nullptr)
        copy_Overrides(source->flowAttributes(), copy->flowAttributes());
    // This must come after the overrides, whose copied "access" values still name the source's
    // functions and are replaced in this call.
    copy->copyAccessTable(*inDiscipline, ioMap);
    return copy_Finish(copy, inDiscipline);
}

// Copies a module or gate instantiation. The instance binding is not a member, so it is looked up
// in the map separately, and afterwards it is pointed to the new instantiation.
V2K_Object *copy_Instantiation(const V2K_InstantiationBase *inInstantiation, V2K_CopyMap *ioMap) {
    V2K_NodeFactory &factory = V2K_Factory();
    T_Members members(inInstantiation, ioMap);
    V2K_Binding *instance = copy_Binding(inInstantiation->getInstanceBinding(), ioMap);
    V2K_InstantiationBase *copy = nullptr;
    if (inInstantiation->kind() == V2K_INSTANTIATION) {
        auto *source = static_cast<const V2K_Instantiation *>(inInstantiation);
        // A module declared outside the copied part is not in the map, so the copy instantiates
        // the same module as the source. An instantiation whose module is not bound yet is
        // recreated from the name text and stays unbound.
        V2K_Binding *module = copy_Binding(source->getModuleBinding(), ioMap);
        copy = module != nullptr
                   ? factory.createInstantiation(module, members.take(4), members.take(0),
                                                 members.take(1), instance, members.take(2),
                                                 members.take(3))
                   : factory.createInstantiation(source->getModuleNameText(), members.take(4),
                                                 members.take(0), members.take(1), instance,
                                                 members.take(2), members.take(3));
    } else {
        auto *source = static_cast<const V2K_GateInstantiation *>(inInstantiation);
        // A gate is identified by its code, so there is no module binding to look up. The members
        // are passed in another order than for a module instantiation.
        copy = factory.createGateInstantiation(source->gateCode(), members.take(1), members.take(4),
                                               members.take(0), instance, members.take(2),
                                               members.take(3));
    }
    // The binding used by the copy has to lead to the copy and not back to the source
    // instantiation.
    if (instance != nullptr)
        instance->setDeclaration(copy);
    return copy_Finish(copy, inInstantiation);
}

// A named item whose name member is a name or an identifier.
bool copy_IsNameMember(const V2K_Object *inMember) {
    // A missing member gets the kind -1 and so counts as no name.
    int kind = inMember != nullptr ? inMember->kind() : -1;
    return kind == V2K_NAME || kind == V2K_ID;
}

// The kinds copied from their members in order.
V2K_Object *copy_Members(const V2K_Node *inNode, V2K_CopyMap *ioMap) {
    V2K_NodeFactory &factory = V2K_Factory();
    int kind = inNode->kind();
    // Members a copy leaves empty: the if's fourth, the system function call's attributes,
    // and the members the parser leaves empty.
    uint32_t skip = 0;
    // The masks must match the null arguments of the creations further down. For a generate if,
    // members 1 and 3 are masked and the creation gets null in those two places; dropping a bit
    // would copy a member just to delete it again.
    if (kind == V2K_IF)
        skip = 1u << 3;
    else if (kind == V2K_SYS_FUNCTION_CALL)
        skip = 1u << 2;
    else if (kind == V2K_SYS_TASK_CALL || kind == V2K_GENERATE_CASE)
        skip = 1u << 1;
    else if (kind == V2K_GENERATE_IF)
        skip = (1u << 1) | (1u << 3);
    T_Members m(inNode, ioMap, -1, skip);
    V2K_Node *copy = nullptr;
    // The attribute instance of the kinds whose creation takes none, and its member index.
    int attributes = -1;
    // Each case passes the members in the order its creation expects, which is not everywhere the
    // order in which the node stores them. A kind that takes its attributes at creation passes
    // them as a member; the others set the index and have them attached after the switch.
    switch (kind) {
    case V2K_TABLE:
        copy = factory.createTable(m.take(0), m.take(1));
        break;
    case V2K_PORT:
        copy = factory.createPort(m.take(0));
        break;
    case V2K_NAMED_PORT:
        copy = factory.createNamedPort(m.take(0), m.take(1));
        break;
    case V2K_COMBINATIONAL_ENTRY:
        copy = factory.createCombinationalEntry(m.take(0), m.take(1));
        break;
    case V2K_SEQUENTIAL_ENTRY:
        copy = factory.createSequentialEntry(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_PULSESTYLE_DECL:
        copy = factory.createPulsestyleDecl(m.take(0), m.take(1));
        break;
    case V2K_SHOWCANCELLED_DECL:
        copy = factory.createShowcancelledDecl(m.take(0), m.take(1));
        break;
    case V2K_PATH_DECL:
        copy = factory.createPathDecl(m.take(0), m.take(1));
        break;
    case V2K_EDGE_SENSITIVE_PATH_DECL:
        copy = factory.createEdgeSensitivePathDecl(m.take(0), m.take(1));
        break;
    case V2K_STATE_DEPEND_PATH_DECL:
        copy = factory.createStateDependPathDecl(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_PATH_DESC:
        copy = factory.createPathDesc(m.take(0), m.take(1), m.take(2), m.take(3), m.take(4));
        break;
    case V2K_EDGE_PATH_DESC:
        copy = factory.createEdgePathDesc(m.take(0), m.take(1), m.take(2), m.take(3));
        break;
    // The delay values are handed over as an array. Slots the source does not fill are null, so
    // the creation gets kValues entries that are either a copy or null.
    case V2K_PATH_DELAY: {
        V2K_Object *values[T_Members::kMost];
        for (size_t i = 0; i < T_Members::kMost; i++)
            values[i] = m.take(i);
        copy = factory.createPathDelay(values, V2K_PathDelay::kValues);
        break;
    }
    case V2K_SPECIFY_TERM_DESC:
        copy = factory.createSpecifyTermDesc(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_ARRAY_ID:
        copy = factory.createArrayId(m.take(0), m.take(1));
        break;
    case V2K_RANGE:
        copy = factory.createRange(m.take(0), m.take(1));
        break;
    case V2K_FROM_RANGE:
    case V2K_EXCLUDE_RANGE: {
        // Both range kinds use the same flag bits, so the constants of V2K_FromRange serve for
        // both. For "from (0:10]" the low bound is excluded and the high one is not, which gives
        // lowOpen 1 and highOpen 0.
        uint32_t flags = kind == V2K_FROM_RANGE
                             ? static_cast<const V2K_FromRange *>(inNode)->rangeFlags()
                             : static_cast<const V2K_ExcludeRange *>(inNode)->rangeFlags();
        int lowOpen = (flags & V2K_FromRange::kLowExcluded) != 0 ? 1 : 0;
        int highOpen = (flags & V2K_FromRange::kHighExcluded) != 0 ? 1 : 0;
        copy = kind == V2K_FROM_RANGE
                   ? static_cast<V2K_Node *>(
                         factory.createFromRange(m.take(0), m.take(1), lowOpen, highOpen))
                   : factory.createExcludeRange(m.take(0), m.take(1), lowOpen, highOpen);
        break;
    }
    case V2K_ADDCOLON_RANGE:
        copy = factory.createAddcolonRange(m.take(0), m.take(1));
        break;
    case V2K_SUBCOLON_RANGE:
        copy = factory.createSubcolonRange(m.take(0), m.take(1));
        break;
    case V2K_MULT_CONCAT:
        copy = factory.createMultConcat(m.take(0), m.take(1));
        break;
    case V2K_MINTYPEMAX_EXPR:
        copy = factory.createMintypemaxExpr(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_QUESTION_COLON:
        copy = factory.createQuestionColon(m.take(0), m.take(1), m.take(2), m.take(3));
        break;
    case V2K_NBASSIGN:
        copy = factory.createNbassign(m.take(0), m.take(1));
        // The index is where this kind stores its attributes: after its two operands here, after
        // the single one for kinds such as deassign, and after four members for the for loop.
        attributes = 2;
        break;
    case V2K_ASSIGN:
        copy = factory.createAssign(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_CONT_ASSIGN:
        // The creation expects members 3 and 4 ahead of the two sides of the assignment, which are
        // members 0 and 1.
        copy = factory.createContAssign(m.take(3), m.take(4), m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_PROC_ASSIGN:
        copy = factory.createProcAssign(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_FORCE:
        copy = factory.createForce(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_BRANCH_CONTRIBUTION:
        copy = factory.createBranchContribution(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_INDIRECT_ASSIGN:
        copy = factory.createIndirectAssign(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_PARAM_DECL_INIT: {
        // The constraints are kept outside the member list, so T_Members does not see them and
        // they are copied here through the same map.
        auto *source = static_cast<const V2K_ParamDeclInit *>(inNode);
        copy = factory.createParamDeclInit(m.take(0), m.take(1),
                                           copy_Of(source->getConstraints(), ioMap));
        attributes = 2;
        break;
    }
    case V2K_DEASSIGN:
        copy = factory.createDeassign(m.take(0));
        attributes = 1;
        break;
    case V2K_RELEASE:
        copy = factory.createRelease(m.take(0));
        attributes = 1;
        break;
    case V2K_DISABLE:
        copy = factory.createDisable(m.take(0));
        attributes = 1;
        break;
    case V2K_EVENT_TRIGGER:
        copy = factory.createEventTrigger(m.take(0));
        attributes = 1;
        break;
    case V2K_DEFPARAM:
        copy = factory.createDefparam(m.take(0));
        attributes = 1;
        break;
    case V2K_ALWAYS:
        copy = factory.createAlways(m.take(0), m.take(1));
        break;
    case V2K_INITIAL:
        copy = factory.createInitial(m.take(0));
        attributes = 1;
        break;
    case V2K_SEQ_BLOCK:
    case V2K_FORK:
        // An unnamed block.
        copy = kind == V2K_SEQ_BLOCK
                   ? static_cast<V2K_Node *>(factory.createSeqBlock(m.take(0), m.take(1), m.take(2),
                                                                    m.take(3), m.take(4)))
                   : factory.createFork(m.take(0), m.take(1), m.take(2), m.take(3), m.take(4));
        break;
    case V2K_IF:
        copy = factory.createIf(m.take(0), m.take(1), m.take(2), nullptr, m.take(4));
        break;
    case V2K_GENERATE_IF:
        copy = factory.createGenerateIf(m.take(0), nullptr, m.take(2), nullptr, m.take(4));
        break;
    case V2K_CASE:
        copy = factory.createCase(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_CASEX:
        copy = factory.createCasex(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_CASEZ:
        copy = factory.createCasez(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_GENERATE_CASE:
        copy = factory.createGenerateCase(m.take(0), nullptr, m.take(2));
        break;
    case V2K_CASE_ITEM:
        copy = factory.createCaseItem(m.take(0), m.take(1));
        break;
    case V2K_SPECIFY_BLOCK:
        copy = factory.createSpecifyBlock(m.take(0));
        attributes = 1;
        break;
    case V2K_TASK_CALL:
        copy = factory.createTaskCall(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_FUNCTION_CALL:
        copy = factory.createFunctionCall(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_SYS_FUNCTION_CALL:
        copy = factory.createSysFunctionCall(m.take(0), m.take(1), nullptr);
        break;
    case V2K_SYS_TASK_CALL:
        copy = factory.createSysTaskCall(m.take(0), nullptr, m.take(2));
        // The creation has no parameter for the last member, so it is put in place afterwards. The
        // PLA task call below needs the same for its member 2.
        copy->replaceChild(m.take(3), 3);
        break;
    case V2K_PLA_SYS_TASK_CALL:
        copy = factory.createPlaSysTaskCall(m.take(0), m.take(1));
        copy->replaceChild(m.take(2), 2);
        break;
    case V2K_SYSTEM_TIMING_CHECK:
        copy = factory.createSystemTimingCheck(m.take(0), m.take(1));
        break;
    case V2K_TIMING_CHECK_EVENT:
        copy = factory.createTimingCheckEvent(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_TIMING_CHECK_COND:
        copy = factory.createTimingCheckCond(m.take(0));
        break;
    case V2K_EDGE_CONTROL_SPEC:
        copy = factory.createEdgeControlSpec(m.take(0));
        break;
    case V2K_GENERATE:
        copy = factory.createGenerate(m.take(0));
        // The attributes of a generate region are not reached through the member index used by the
        // other kinds, so they are copied from the node directly.
        copy->setAttributes(copy_Of(inNode->getAttributes(), ioMap));
        break;
    case V2K_GENERATE_FOR:
        copy = factory.createGenerateFor(m.take(0), m.take(1), m.take(2), m.take(3));
        break;
    case V2K_FOR:
        copy = factory.createFor(m.take(0), m.take(1), m.take(2), m.take(3));
        attributes = 4;
        break;
    case V2K_WHILE:
        copy = factory.createWhile(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_REPEAT:
        copy = factory.createRepeat(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_WAIT:
        copy = factory.createWait(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_FOREVER:
        copy = factory.createForever(m.take(0));
        attributes = 1;
        break;
    case V2K_REPEAT_CONTROL:
        copy = factory.createRepeatControl(m.take(0), m.take(1));
        break;
    case V2K_REPEAT_CONTROL_EXPR:
        copy = factory.createRepeatControlExpr(m.take(0), m.take(1));
        break;
    case V2K_EVENT_CONTROL:
        copy = factory.createEventControl(m.take(0));
        break;
    case V2K_EVENT_CONTROL_EXPR:
        copy = factory.createEventControlExpr(m.take(0), m.take(1));
        break;
    case V2K_EVENT_CONTROL_STMT:
        copy = factory.createEventControlStmt(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_EVENT_EXPR:
        copy = factory.createEventExpr(m.take(0), m.take(1));
        break;
    case V2K_DELAY:
        copy = factory.createDelay(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_DELAY_CONTROL:
        copy = factory.createDelayControl(m.take(0));
        break;
    case V2K_DELAY_CONTROL_EXPR:
        copy = factory.createDelayControlExpr(m.take(0), m.take(1));
        break;
    case V2K_DELAY_CONTROL_STMT:
        copy = factory.createDelayControlStmt(m.take(0), m.take(1));
        attributes = 2;
        break;
    case V2K_ATTR_INSTANCE:
        copy = factory.createAttrInstance(m.take(0));
        break;
    case V2K_ATTR_SPEC: {
        // A name, or an assignment of a value to the name.
        int member = m.at(0) != nullptr ? m.at(0)->kind() : -1;
        // With any other member, copy stays null. The node is then reported below, and the
        // member's copy is freed with m.
        if (member == V2K_ID || member == V2K_ASSIGN)
            copy = factory.createAttrSpec(m.take(0));
        break;
    }
    case V2K_CHARGE_STRENGHT:
        copy = factory.createChargeStrenght(m.take(0));
        break;
    case V2K_DRIVE_STRENGTH:
        copy = factory.createDriveStrength(m.take(0), m.take(1));
        break;
    case V2K_NAMED_PARAM_ASSIGN:
    case V2K_NAMED_PORT_CONN:
        // The name is checked before anything is taken. If it is missing or of another kind, copy
        // stays null and the connection or assignment is reported instead of being created without
        // a usable name.
        if (copy_IsNameMember(m.at(0)))
            copy = kind == V2K_NAMED_PARAM_ASSIGN
                       ? static_cast<V2K_Node *>(
                             factory.createNamedParamAssign(m.take(0), m.take(1), m.take(2)))
                       : factory.createNamedPortConn(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_POS_PARAM_ASSIGN:
        copy = factory.createPosParamAssign(m.take(0), m.take(1));
        break;
    case V2K_POS_PORT_CONN:
        copy = factory.createPosPortConn(m.take(0), m.take(1));
        break;
    case V2K_ANALOG_BLOCK:
        copy = factory.createAnalogBlock(m.take(0));
        break;
    case V2K_BRANCH_DECL:
        copy = factory.createBranchDecl(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_ACCESS_FUNC_CALL:
        copy = factory.createAccessFuncCall(m.take(0), m.take(1), m.take(2));
        break;
    case V2K_PORT_ACCESS_OP:
        // Just member 1 is taken; whatever was copied for the other slots is freed with m.
        copy = factory.createPortAccessOp(m.take(1));
        break;
    case V2K_ANALYSIS_FUNC_CALL:
    case V2K_ANALOG_OP:
    case V2K_DRIVER_ACCESS_FUNC:
    case V2K_MATH_FUNC_CALL: {
        // These four kinds share a base class that stores which function is called. The code is
        // passed on unchanged, along with the arguments in member 0.
        int code = static_cast<const V2K_AnalogCallBase *>(inNode)->functionCode();
        copy = kind == V2K_ANALYSIS_FUNC_CALL
                   ? static_cast<V2K_Node *>(factory.createAnalysisFuncCall(code, m.take(0)))
               : kind == V2K_ANALOG_OP ? factory.createAnalogOp(code, m.take(0))
               : kind == V2K_DRIVER_ACCESS_FUNC
                   ? static_cast<V2K_Node *>(factory.createDriverAccessFunc(code, m.take(0)))
                   : factory.createMathFuncCall(code, m.take(0));
        break;
    }
    case V2K_CONNECT_SPEC:
        copy = factory.createConnectSpec(m.take(0), m.take(1));
        break;
    case V2K_CONNECT_INSERTION: {
        auto *source = static_cast<const V2K_ConnectInsertion *>(inNode);
        // The two directions are plain values of the source, placed between the copied members as
        // the creation expects them.
        copy =
            factory.createConnectInsertion(m.take(0), m.take(1), m.take(2), source->getDirection(0),
                                           m.take(3), source->getDirection(1), m.take(4));
        break;
    }
    case V2K_CONNECT_RESOLUTION:
        copy = factory.createConnectResolution(m.take(0), m.take(1));
        break;
    case V2K_ANALOG_EVENT_EXPR:
        copy = factory.createAnalogEventExpr(m.take(0), m.take(1));
        break;
    default:
        if (inNode->isUnaryOperator()) {
            using Creator = V2K_UnaryOp *(V2K_NodeFactory::*)(V2K_Object *, V2K_Object *);
            // The table is indexed by the distance from V2K_UNARY_ADD, so its order must be that
            // of the kinds: V2K_UNARY_ADD gives 0 and createUnaryAdd, the next kind gives 1 and
            // createUnarySub. A unary kind added to the enumeration needs its entry at the same
            // place.
            static const Creator kUnary[] = {
                &V2K_NodeFactory::createUnaryAdd,     &V2K_NodeFactory::createUnarySub,
                &V2K_NodeFactory::createUnaryLognot,  &V2K_NodeFactory::createUnaryBitnot,
                &V2K_NodeFactory::createUnaryBitand,  &V2K_NodeFactory::createUnaryBitor,
                &V2K_NodeFactory::createUnaryBitnand, &V2K_NodeFactory::createUnaryBitnor,
                &V2K_NodeFactory::createUnaryBitxnor, &V2K_NodeFactory::createUnaryBitxor,
            };
            // Note the order: the creation gets member 1 first and member 0 second.
            copy = (factory.*kUnary[kind - V2K_UNARY_ADD])(m.take(1), m.take(0));
        } else if (inNode->isBinaryOperator()) {
            using Creator =
                V2K_BinaryOp *(V2K_NodeFactory::*)(V2K_Object *, V2K_Object *, V2K_Object *);
            // Same scheme, counted from V2K_ADD: a distance of 16 selects createLt. An entry out
            // of place would silently turn one operator into another.
            static const Creator kBinary[] = {
                &V2K_NodeFactory::createAdd,          &V2K_NodeFactory::createSub,
                &V2K_NodeFactory::createMul,          &V2K_NodeFactory::createDiv,
                &V2K_NodeFactory::createMod,          &V2K_NodeFactory::createExp,
                &V2K_NodeFactory::createLogequality,  &V2K_NodeFactory::createLoginequality,
                &V2K_NodeFactory::createCaseequality, &V2K_NodeFactory::createCaseinequality,
                &V2K_NodeFactory::createLogand,       &V2K_NodeFactory::createLogor,
                &V2K_NodeFactory::createBitxnor,      &V2K_NodeFactory::createBitxor,
                &V2K_NodeFactory::createBitand,       &V2K_NodeFactory::createBitor,
                &V2K_NodeFactory::createLt,           &V2K_NodeFactory::createGt,
                &V2K_NodeFactory::createLeq,          &V2K_NodeFactory::createGeq,
                &V2K_NodeFactory::createLshift,       &V2K_NodeFactory::createAlshift,
                &V2K_NodeFactory::createRshift,       &V2K_NodeFactory::createArshift,
            };
            // Member 2 is passed before member 1, as the creation's parameters are ordered
            // differently from the stored members.
            copy = (factory.*kBinary[kind - V2K_ADD])(m.take(0), m.take(2), m.take(1));
        }
        break;
    }
    // Reached by kinds without a case and by nodes that failed a check above. The caller gets
    // null, and the copies not taken are freed on return.
    if (copy == nullptr) {
        V2K_ReportInternal(inNode);
        return nullptr;
    }
    // The holder gives up the attributes here; a source without attributes sets null.
    if (attributes >= 0)
        copy->setAttributes(m.take(static_cast<size_t>(attributes)));
    return copy_Finish(copy, inNode);
}

V2K_Object *copy_Library(const V2K_Lib *inLibrary, V2K_CopyMap *ioMap) {
    // The library's own table first, then every table inside it, so that the units' tables hang
    // under the library's copy and no unit keeps its old name's binding.
    V2K_SymbolTable *table = inLibrary->getSymbolTable();
    // With this table in the map, the names of the units are already bound to copies when
    // copy_NamedUnit compares them. Module m therefore stays m in the copied library and gets no
    // "_copy" name.
    if (table != nullptr && copy_Mapped<V2K_SymbolTable>(ioMap, table) == nullptr)
        table->copy(ioMap);
    V2K_CopyScopeTables(inLibrary, ioMap);
    // The scope finds the table copied above in the map and uses it.
    auto *scope = static_cast<V2K_Scope *>(copy_Of(inLibrary->getScope(), ioMap));
    V2K_Lib *copy = V2K_Factory().createLibrary(inLibrary->getName(), scope);
    // Protected blocks, natures, disciplines and connect rules are kept in lists beside the units.
    // An item that copies to null is left out, and addItem receives the others.
    for (const V2K_SideList *side : {&inLibrary->protectedBlocks(), &inLibrary->natures(),
                                     &inLibrary->disciplines(), &inLibrary->connectRules()})
        for (size_t i = 0; i < side->count(); i++)
            if (V2K_Object *item = copy_Of(side->at(i), ioMap))
                copy->addItem(item);
    for (size_t i = 0; i < inLibrary->childCount(); i++)
        copy->append(copy_Of(inLibrary->child(i), ioMap));
    return copy_Finish(copy, inLibrary);
}

// Sends a node to the function for its family. Kinds with a scope, a binding or data outside their
// members are named first; the broad tests for declarations and lists come after them, and what is
// left is copied member by member.
V2K_Object *copy_Node(const V2K_Node *inNode, V2K_CopyMap *ioMap) {
    int kind = inNode->kind();
    switch (kind) {
    case V2K_LIB:
        return copy_Library(static_cast<const V2K_Lib *>(inNode), ioMap);
    case V2K_PROTECTED: {
        const V2K_PtrArray *lines = static_cast<const V2K_Protected *>(inNode)->lines();
        // The array is new, but its entries are the same pointers as in the source, so the lines
        // themselves are shared. The size asked for is at least 1, also when there are no lines.
        auto *copy = new V2K_PtrArray(lines != nullptr && lines->count() > 0 ? lines->count() : 1);
        for (size_t i = 0; lines != nullptr && i < lines->count(); i++)
            copy->append(lines->at(i));
        return copy_Finish(V2K_Factory().createProtected(copy), inNode);
    }
    case V2K_MODULE:
    case V2K_MACROMODULE:
    case V2K_CONNECT_MODULE:
    case V2K_PRIMITIVE_DECL:
    case V2K_TASK_DECL:
    case V2K_FUNCTION_DECL:
    case V2K_GENERATE_BLOCK:
    case V2K_GENERATE_BLOCK_INT:
        return copy_NamedUnit(inNode, ioMap);
    case V2K_SEQ_BLOCK:
    case V2K_FORK:
        // Member 0 is the block's name. A named block declares a name and needs the handling of a
        // unit; an unnamed one does not.
        return inNode->child(0) != nullptr ? copy_NamedUnit(inNode, ioMap)
                                           : copy_Members(inNode, ioMap);
    case V2K_ANALOG_FUNC_DECL: {
        // Member 9 is copied first so that the body's identifiers find the new bindings. The
        // creation takes members 4, 7, 8 and 9 and the type code; the remaining copies are freed.
        T_Members members(inNode, ioMap, 9);
        return copy_Finish(V2K_Factory().createAnalogFuncDecl(inNode->declaredTypeCode(),
                                                              members.take(4), members.take(7),
                                                              members.take(8), members.take(9)),
                           inNode);
    }
    case V2K_INSTANTIATION:
    case V2K_GATE_INSTANTIATION:
        return copy_Instantiation(static_cast<const V2K_InstantiationBase *>(inNode), ioMap);
    case V2K_INSTANCE_INT: {
        auto *source = static_cast<const V2K_InstanceInt *>(inNode);
        T_Members members(inNode, ioMap);
        // The instance's name is carried by its binding and not by a member, so it is looked up in
        // the map. The two members are passed in reverse order.
        V2K_Binding *binding = copy_Binding(source->getBinding(), ioMap);
        return copy_Finish(
            V2K_Factory().createInstanceInt(binding, members.take(1), members.take(0)), inNode);
    }
    case V2K_NATURE:
        return copy_Nature(static_cast<const V2K_Nature *>(inNode), ioMap);
    case V2K_DISCIPLINE:
        return copy_Discipline(static_cast<const V2K_Discipline *>(inNode), ioMap);
    case V2K_NATURE_BINDING_INT:
    case V2K_DOMAIN_BINDING_INT:
    case V2K_BRANCH_DECL_INT:
    case V2K_BRANCH_DECL_ITEM_INT:
        // Grouping kinds that exist only until the parser expands them copy to nothing.
        return nullptr;
    default:
        if (inNode->isDeclaration())
            return copy_Declaration(static_cast<const V2K_Declaration *>(inNode), ioMap);
        // The connect specification list is tested by its kind in addition to isList(), so that it
        // too reaches copy_List.
        if (inNode->isList() || kind == V2K_CONNECT_SPEC_ITEM_LIST)
            return copy_List(inNode, ioMap);
        return copy_Members(inNode, ioMap);
    }
}

} // namespace

// Entry point of the recursion. Without a map it turns into a complete deep copy, which calls back
// with a map of its own, so the two functions do not call each other endlessly. With a map, it
// copies this object into the copy operation already under way.
V2K_Object *V2K_Object::clone(V2K_CopyMap *ioMap) const {
    if (ioMap == nullptr)
        return deepCopy();
    return isNode() ? copy_Node(static_cast<const V2K_Node *>(this), ioMap)
                    : copy_Leaf(this, ioMap);
}

// Copies a subtree as an operation of its own: the map lives just for this call, so two deep
// copies of one object share no new bindings.
V2K_Object *V2K_Object::deepCopy() const {
    V2K_CopyMap map(V2K_IdentityEqual, V2K_IdentityHash, 1);
    V2K_Object *copy = clone(&map);
    // Sizing waits until the whole subtree exists. Callers that use clone() with their own map do
    // not get this step for the object they copy. The signedness found on the way is not needed
    // and is dropped.
    if (copy != nullptr) {
        int isSigned = 0;
        computeExprWidth(copy, &isSigned, V2K_SIZE_FULL);
    }
    return copy;
}

// Copies one table with its bindings and records both in the map. Tables nested in this one are
// not copied along; they come later, when their own scopes are copied, and find their new parent
// through the map.
V2K_SymbolTable *V2K_SymbolTable::copy(V2K_CopyMap *ioMap) const {
    V2K_SymbolTable *copy = nullptr;
    if (mParent != nullptr) {
        V2K_SymbolTable *parent = copy_Mapped<V2K_SymbolTable>(ioMap, mParent);
        // The parent is looked up at this moment, so it has to be copied before its children. If
        // it is not in the map, the copy becomes another child of the original parent, which is
        // what lets a single unit be copied within its surroundings.
        copy = (parent != nullptr ? parent : mParent)->createChild(mKind);
    } else {
        copy = new V2K_SymbolTable(mKind);
    }
    V2K_PtrArray hierarchical(1);
    // The iterator wants a map that is not const; the bindings are just read.
    V2K_HashSetIterator iterator(const_cast<V2K_HashMap &>(mBindings));
    void *value = nullptr;
    for (; iterator.current(nullptr, &value); iterator.advance()) {
        auto *binding = static_cast<V2K_Binding *>(value);
        V2K_Binding *duplicate = binding->clone(ioMap);
        copy->insertEntry(duplicate);
        // This is the entry copy_Binding looks for when an identifier in the copied body refers to
        // the source binding.
        ioMap->insertUnique(binding, duplicate);
        // The parts of a dotted name can refer to bindings of this table that the iteration has
        // not reached yet, so these bindings are collected and handled after the loop.
        if (duplicate->isHierarchical())
            hierarchical.append(duplicate);
    }
    // By now every binding of this table is in the map, whatever order the hash table gave them
    // in.
    for (size_t i = 0; i < hierarchical.count(); i++)
        copy_RebindParts(static_cast<V2K_Binding *>(hierarchical.at(i)), ioMap);
    // From here on, scopes that use this table and tables nested in it find the copy.
    ioMap->insertUnique(this, copy);
    return copy;
}

// Called on the new discipline with the source as argument. It gives the copy its own table of
// access functions, then makes the copied "access" overrides refer to the functions in that table.
// A source without a table leaves the copy unchanged.
void V2K_Discipline::copyAccessTable(const V2K_Discipline &inSource, V2K_CopyMap *ioMap) {
    V2K_SymbolTable *table = inSource.getSymbolTable();
    if (table == nullptr)
        return;
    V2K_SymbolTable *copy = copy_Mapped<V2K_SymbolTable>(ioMap, table);
    // A table that an earlier step already copied is used again, so the discipline and the map
    // agree on one copy.
    setSymbolTable(copy != nullptr ? copy : table->copy(ioMap));
    // The access values name the functions of the copied table.
    struct Access {
        V2K_Binding *mSource;
        V2K_AttributeTable &mAttributes;
    };
    for (const Access &access : {Access{inSource.getPotentialAccess(), potentialAttributes()},
                                 Access{inSource.getFlowAccess(), flowAttributes()}}) {
        // The function is looked up by name in the new table, since the binding at hand belongs to
        // the source. Without an access function, or without a match, the override stays as it was
        // copied.
        V2K_Binding *found =
            access.mSource != nullptr
                ? getSymbolTable()->findLocal(BC_ACCESS_FUNCTION, access.mSource->name())
                : nullptr;
        if (found != nullptr)
            access.mAttributes.replace("access", V2K_Factory().createId(found));
    }
}

// Walks the members depth first and appends the table of each scope it meets, in member order.
// Tables already in the array are kept, and objects that are not nodes end the walk, because they
// have no members.
void V2K_CollectScopeTables(const V2K_Object *inNode, V2K_PtrArray &ioTables) {
    if (inNode == nullptr || !inNode->isNode())
        return;
    auto *node = static_cast<const V2K_Node *>(inNode);
    for (size_t i = 0; i < node->childCount(); i++) {
        V2K_Object *item = node->child(i);
        if (item == nullptr)
            continue;
        // A scope is not walked into: its table is what is wanted. Other members can hold scopes
        // further down.
        if (item->kind() != V2K_SCOPE) {
            V2K_CollectScopeTables(item, ioTables);
            continue;
        }
        V2K_SymbolTable *table = static_cast<V2K_Scope *>(item)->getSymbolTable();
        // A scope without a table is reported, and the walk goes on with the next member.
        if (table == nullptr)
            V2K_ReportInternal(item);
        else
            ioTables.append(table);
    }
}

// Copies the tables found below a node before the nodes themselves are copied, so that the scopes
// met later take them from the map.
void V2K_CopyScopeTables(const V2K_Object *inNode, V2K_CopyMap *ioMap) {
    V2K_PtrArray tables(4);
    V2K_CollectScopeTables(inNode, tables);
    // The array is worked from its end. Where a unit stores its scope after its body, the tables
    // of inner blocks are collected first: block b inside module m gives b, m. Going backwards
    // copies m and then b, and b's copy finds its new parent in the map instead of hanging under
    // the source's table.
    for (size_t i = tables.count(); i-- > 0;) {
        auto *table = static_cast<V2K_SymbolTable *>(tables.at(i));
        // A table copied earlier with this map is left out, so there is one copy for each table.
        if (copy_Mapped<V2K_SymbolTable>(ioMap, table) == nullptr)
            table->copy(ioMap);
    }
}

// Makes the bindings of the names listed in a declaration point back to it. The argument must be a
// declaration and not null, since it is cast and used without a check. A declaration without items
// is left as it is.
void V2K_PointItemsToDeclaration(V2K_Object *inDeclaration) {
    auto *declaration = static_cast<V2K_Declaration *>(inDeclaration);
    auto *items = V2K_AsNode(declaration->getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        V2K_Object *named = item;
        // An item with an initial value wraps its name: in "parameter P = 4" the item is the
        // initialisation and P is its member 0. For "reg a" the item is the name itself.
        if (item != nullptr && (item->kind() == V2K_ASSIGN || item->kind() == V2K_PARAM_DECL_INIT))
            named = static_cast<V2K_Node *>(item)->childOrNull(0);
        int kind = named != nullptr ? named->kind() : -1;
        V2K_Binding *binding = nullptr;
        // For an item such as "b[0:3]" the array identifier gives the binding of b.
        if (kind == V2K_ARRAY_ID)
            binding = static_cast<V2K_ArrayId *>(named)->getBinding();
        else if (kind == V2K_ID || kind == V2K_SELECT)
            binding = V2K_BindingOf(named);
        // An item without a usable name or binding is reported, with the list standing in for a
        // null item, and the remaining items are still handled.
        if (binding == nullptr) {
            V2K_ReportInternal(item != nullptr ? item : items);
            continue;
        }
        binding->setDeclaration(inDeclaration);
    }
}
