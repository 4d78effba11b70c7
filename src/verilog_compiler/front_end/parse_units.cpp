// Design units, their ports and parameters, declarations, continuous assignments and
// instantiations as the grammar's actions build them, and the splitting of the grouping nodes
// into one module item per assignment, instance or parameter.
#include "verilog_compiler/front_end/parser.h"
#include "verilog_compiler/front_end/preprocessor.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// A deep copy of a part of the tree, or null.
V2K_Object *units_Copy(const V2K_Object *inPart) {
    if (inPart == nullptr)
        return nullptr;
    // A fresh map for each call, so two copies of the same part are made independently and neither
    // call sees what the other recorded.
    V2K_CopyMap map(V2K_IdentityEqual, V2K_IdentityHash, 1);
    return inPart->clone(&map);
}

// A copy of a member of a grouping node for one of the items made from it; the last item takes
// the member itself.
V2K_Object *units_Share(V2K_Node *ioGroup, size_t inIndex, bool inLast) {
    // With n items the member is copied n - 1 times and moved once. For three assignments sharing
    // one delay, items 0 and 1 get copies and item 2 gets the original. The move has to come last,
    // because the earlier items still copy from the group.
    if (inLast)
        return ioGroup->takeChild(inIndex);
    return units_Copy(ioGroup->childOrNull(inIndex));
}

// The elements of a grouping node's member: the children of a list of kind inListKind, or the
// member itself.
size_t units_ElementCount(const V2K_Object *inMember, int inListKind) {
    // A missing member counts as zero elements, so the splitting loops don't run and the group
    // yields no item.
    if (inMember == nullptr)
        return 0;
    // A lone element is kept without a list around it, hence the count of 1 for any other kind.
    return inMember->kind() == inListKind ? static_cast<const V2K_Node *>(inMember)->childCount()
                                          : 1;
}

// Takes one element out of the group. The member must not be null, which callers ensure by staying
// below units_ElementCount. The loops also rely on takeChild leaving the later children at their
// old indexes.
V2K_Object *units_Element(V2K_Node *ioGroup, size_t inMember, int inListKind, size_t inIndex) {
    V2K_Object *member = ioGroup->childOrNull(inMember);
    if (member->kind() == inListKind)
        return static_cast<V2K_Node *>(member)->takeChild(inIndex);
    // The index is ignored here: a bare member is its own single element. It can be taken once
    // only, which matches its count of 1.
    return ioGroup->takeChild(inMember);
}

// One branch declaration per item, at the declaration's location.
void units_SplitBranches(V2K_ArrayNode *ioList, V2K_BranchDeclInt *ioGroup) {
    V2K_NodeFactory &factory = V2K_Factory();
    for (size_t i = 0; i < ioGroup->getItemCount(); i++) {
        auto *item = static_cast<V2K_Node *>(ioGroup->getItem(i));
        // The three parts belong to this item alone, so they are moved out and nothing needs
        // copying, unlike the shared members in the splits below.
        V2K_Object *first = item->takeChild(0);
        V2K_Object *second = item->takeChild(1);
        V2K_Object *name = item->takeChild(2);
        V2K_BranchDecl *branch = factory.createBranchDecl(first, second, name);
        branch->copyLocation(ioGroup);
        ioList->append(branch);
    }
}

// Moves each assignment into an item of its own. "assign #5 a = b, c = d;" gives two items: "a =
// b" with a copy of the delay and "c = d" with the delay node itself.
void units_SplitContinuousAssign(V2K_ArrayNode *ioList, V2K_Node *ioGroup) {
    // Members: assignments, strength, delay, attributes.
    V2K_NodeFactory &factory = V2K_Factory();
    // Counted once, before the loop: taking elements empties the group, and a bare assignment
    // would no longer be there to count.
    size_t count = units_ElementCount(ioGroup->childOrNull(0), V2K_ASSIGN_LIST);
    for (size_t i = 0; i < count; i++) {
        bool last = i + 1 == count;
        auto *assignment = static_cast<V2K_Node *>(units_Element(ioGroup, 0, V2K_ASSIGN_LIST, i));
        V2K_Object *strength = units_Share(ioGroup, 1, last);
        V2K_Object *delay = units_Share(ioGroup, 2, last);
        V2K_Object *attributes = units_Share(ioGroup, 3, last);
        V2K_ContAssign *item = factory.createContAssign(strength, delay, assignment->takeChild(0),
                                                        assignment->takeChild(1));
        // The item is placed at its own assignment, not at the group, so items from one statement
        // spread over several lines keep different lines.
        item->copyLocation(assignment);
        // Only the shell goes: both sides were taken out above, and the location has been copied.
        delete assignment;
        // The factory call has no parameter for attributes, so they are attached once the item
        // exists.
        V2K_Parser::attach(item, attributes);
        ioList->append(item);
    }
}

// Makes one gate or module instantiation per instance. Both groupings use the same member
// positions, so one loop serves them, and the kind matters only for the module name and for the
// factory call.
void units_SplitInstantiation(V2K_ArrayNode *ioList, V2K_Node *ioGroup) {
    // Members: gate keyword, delay or parameters, attributes, instances, strength.
    V2K_NodeFactory &factory = V2K_Factory();
    auto *group = static_cast<V2K_InternalInstantiation *>(ioGroup);
    bool gate = ioGroup->kind() == V2K_GATE_INSTANTIATION_INT;
    int gateCode = group->getKeywordCode();
    // Only a module grouping has a module name, so the cast must stay behind the test of the kind.
    const char *module =
        gate ? nullptr : static_cast<V2K_InstantiationInt *>(ioGroup)->getModuleName();
    size_t count = units_ElementCount(ioGroup->childOrNull(3), V2K_INSTANCE_LIST_INT);
    for (size_t i = 0; i < count; i++) {
        bool last = i + 1 == count;
        auto *instance =
            static_cast<V2K_InstanceInt *>(units_Element(ioGroup, 3, V2K_INSTANCE_LIST_INT, i));
        // Member 1 is the delay of a gate but the parameters of a module. Either way it is shared
        // out among the instances.
        V2K_Object *timing = units_Share(ioGroup, 1, last);
        V2K_Object *attributes = units_Share(ioGroup, 2, last);
        V2K_Object *strength = units_Share(ioGroup, 4, last);
        // Instance members: connections, range.
        V2K_Object *connections = instance->takeChild(0);
        V2K_Object *range = instance->takeChild(1);
        V2K_InstantiationBase *item = nullptr;
        // The two factory calls order their arguments differently: attributes, strength, timing
        // for a gate, and timing, strength, attributes for a module. All three have the same
        // pointer type, so the compiler won't notice a swap.
        if (gate)
            item = factory.createGateInstantiation(gateCode, attributes, strength, timing,
                                                   instance->getBinding(), range, connections);
        else
            item = factory.createInstantiation(module, timing, strength, attributes,
                                               instance->getBinding(), range, connections);
        item->copyLocation(instance);
        delete instance;
        ioList->append(item);
    }
}

// Makes one declaration per assignment, repeating the type, sign and range. "parameter [7:0] A =
// 1, B = 2;" becomes two declarations, each with the range and a list of one assignment. With no
// assignments it appends nothing.
void units_SplitParameters(V2K_ArrayNode *ioList, V2K_Declaration *ioGroup) {
    V2K_NodeFactory &factory = V2K_Factory();
    auto *assignments = static_cast<V2K_Node *>(ioGroup->getItems());
    size_t count = assignments != nullptr ? assignments->childCount() : 0;
    for (size_t i = 0; i < count; i++) {
        bool last = i + 1 == count;
        // Each new declaration still holds a list, though of one element, so code reading its
        // items finds the same shape as before the split.
        V2K_AssignList *list = factory.createAssignList();
        list->copyLocation(assignments);
        list->append(assignments->takeChild(i));
        // Children of the declarations: range, items.
        V2K_Object *range = units_Share(ioGroup, 0, last);
        // Copied even for the last item, unlike the range: the attributes are read through an
        // accessor and never taken out of the group.
        V2K_Object *attributes = units_Copy(ioGroup->getAttributes());
        V2K_Declaration *item = nullptr;
        switch (ioGroup->kind()) {
        case V2K_PARAM_DECL:
            item = factory.createParamDecl(ioGroup->typeCode(), ioGroup->isSignedDeclaration(),
                                           range, list);
            break;
        case V2K_LOCALPARAM_DECL:
            item = factory.createLocalparamDecl(ioGroup->typeCode(), ioGroup->isSignedDeclaration(),
                                                range, list);
            break;
        // The caller passes only the three parameter kinds, so this is the specparam case. Its
        // factory call takes neither type nor sign.
        default:
            item = factory.createSpecparamDecl(range, list);
            break;
        }
        item->copyLocation(ioGroup);
        item->setAttributes(attributes);
        ioList->append(item);
    }
}

} // namespace

// Takes over inItem: either the node itself goes into the list, or its parts are moved into new
// items and the emptied node is deleted. The caller must not use the pointer afterwards.
void V2K_AppendModuleItem(V2K_ArrayNode *ioList, V2K_Object *inItem) {
    if (inItem == nullptr)
        return;
    switch (inItem->kind()) {
    case V2K_CONT_ASSIGN_INT:
        units_SplitContinuousAssign(ioList, static_cast<V2K_Node *>(inItem));
        break;
    case V2K_GATE_INSTANTIATION_INT:
    case V2K_INSTANTIATION_INT:
        units_SplitInstantiation(ioList, static_cast<V2K_Node *>(inItem));
        break;
    case V2K_BRANCH_DECL_INT:
        units_SplitBranches(ioList, static_cast<V2K_BranchDeclInt *>(inItem));
        break;
    case V2K_PARAM_DECL:
    case V2K_LOCALPARAM_DECL:
    case V2K_SPECPARAM_DECL: {
        auto *declaration = static_cast<V2K_Declaration *>(inItem);
        auto *assignments = static_cast<V2K_Node *>(declaration->getItems());
        size_t count = assignments != nullptr ? assignments->childCount() : 0;
        // A declaration with one assignment already has the final form and goes in as it is, with
        // no copying.
        if (count == 1) {
            ioList->append(inItem);
            return;
        }
        units_SplitParameters(ioList, declaration);
        break;
    }
    default:
        ioList->append(inItem);
        return;
    }
    // Reached only by the cases that split. Those that appended the node have returned, since
    // deleting it here would leave a dangling pointer in the list.
    delete inItem;
}

// Warns when the unit named by inBinding has a timescale while another module in the same table
// has none. The caller makes sure of the first half by calling only with a pending timescale.
void V2K_CheckTimescaleConsistency(V2K_Binding *inBinding) {
    V2K_SymbolTable *table = inBinding != nullptr ? inBinding->scopeTable() : nullptr;
    V2K_Session *session = V2K_GetSession();
    if (table == nullptr || session == nullptr)
        return;
    // The iterator wants a map it may change, hence the cast. This loop only reads the bindings.
    V2K_HashSetIterator iterator(const_cast<V2K_HashMap &>(table->bindings()));
    void *value = nullptr;
    for (; iterator.current(nullptr, &value); iterator.advance()) {
        auto *other = static_cast<V2K_Binding *>(value);
        if (other == inBinding || other->bindingClass() > 1)
            continue;
        V2K_Object *unit = other->getDeclaration();
        // A binding without a declaration gets -1, so it matches neither module kind.
        int kind = unit != nullptr ? unit->kind() : -1;
        if ((kind == V2K_MODULE || kind == V2K_MACROMODULE) &&
            static_cast<V2K_Module *>(unit)->timescale() == nullptr) {
            // The message names the new unit, not the one lacking a timescale, so the order in
            // which the table is walked doesn't alter the text. Without a current parser the line
            // is 0.
            session->reportAtCurrentFile(
                V2K_SEVERITY_WARNING, V2K_MSG_TIMESCALE_MISSING_BEFORE,
                V2K_Parser::current() != nullptr ? V2K_Parser::current()->currentLine() : 0,
                inBinding->name());
            // One warning per call is enough, however many modules lack a timescale.
            return;
        }
    }
}

void V2K_Parser::addTopProtected(V2K_PtrArray *inLines) {
    mLibrary->addItem(located(mFactory.createProtected(inLines)));
}

// Records the timescale and cell setting in force at the unit's keyword. The module is built only
// after its items, when directives further down may have changed both.
V2K_SemanticValue V2K_Parser::unitKeyword(int inKind, int32_t inLine) {
    const V2K_DirectiveState &directives = V2K_Directives();
    mPendingTimescale = directives.mTimeScale.text();
    mPendingCell = directives.mCellDefine != 0;
    return keywordAt(inLine, inKind);
}

void V2K_Parser::copyTimescaleSettings(V2K_Object *ioUnit, const V2K_SemanticValue &inKeyword,
                                       V2K_Binding *inName) const {
    auto *module = static_cast<V2K_Module *>(ioUnit);
    // Unlike the two pending values, these settings are read now, when the module is closed, so a
    // directive inside the body counts.
    const V2K_DirectiveState &directives = V2K_Directives();
    // A default net type set by directive wins over the session's.
    module->setUnitWord(directives.mDefaultNetType != V2K_NET_DEFAULT ? directives.mDefaultNetType
                                                                      : mSession.defaultNetType());
    // Without a timescale the module's stays null, which is what the check looks for when a later
    // module has one.
    if (mPendingTimescale != nullptr) {
        V2K_CheckTimescaleConsistency(inName);
        module->setTimescale(mPendingTimescale);
    }
    setLocation(module, inKeyword.file, inKeyword.line);
    module->setModuleFlag(V2K_Module::kCelldefine, mPendingCell);
    module->setDelayMode(directives.mDelayMode);
    module->setModuleFlag(V2K_Module::kRemoveNetNames, directives.mRemoveNetNames != 0);
    module->setModuleFlag(V2K_Module::kRemoveGateNames, directives.mRemoveGateNames != 0);
    module->setModuleFlag(V2K_Module::kNoAccelerate, directives.mNoAccelerate != 0);
}

void V2K_Parser::closeModule(const V2K_SemanticValue &inKeyword, const char *inName,
                             V2K_Object *inAttributes, V2K_Object *inParameters,
                             V2K_Object *inPorts, V2K_ArrayNode *inItems) {
    // The name lives in the scope around the module, so it must be looked up while mScope is still
    // the module's own, before closeScope.
    V2K_Binding *binding = unitBinding(BC_MODULE, inName);
    // Missing parameters or ports become empty lists, so the module is always built with a node in
    // both places.
    if (inParameters == nullptr)
        inParameters = located(mFactory.createParamDeclList());
    if (inPorts == nullptr)
        inPorts = located(mFactory.createPortList());
    V2K_Object *name = mFactory.createId(binding);
    V2K_Object *scope = mFactory.createScope(mScope);
    V2K_Module *module =
        inKeyword.code == V2K_MACROMODULE
            ? mFactory.createMacromodule(name, inParameters, inPorts, inAttributes, inItems, scope)
            : mFactory.createModule(name, inParameters, inPorts, inAttributes, inItems, scope);
    copyTimescaleSettings(module, inKeyword, binding);
    mPendingCell = false;
    // A second module of the same name is reported and still added to the library, but the binding
    // keeps pointing to the first one.
    claimName(binding, inName, inKeyword.line);
    if (binding->getDeclaration() == nullptr)
        binding->setDeclaration(module);
    closeScope();
    // Has to follow copyTimescaleSettings, which gives the module the location of its keyword.
    module->propagateLocation();
    mLibrary->addItem(module);
}

V2K_Binding *V2K_Parser::findOfClass(const V2K_SymbolTable *inTable, int inClass,
                                     const char *inName) {
    const V2K_HashMap &bindings = inTable->bindings();
    // One name can have several bindings of different classes, so the walk goes on through the
    // equal entries until the class fits.
    for (V2K_HashEntry *entry = bindings.find(inName); entry != nullptr;
         entry = bindings.nextEqual(entry)) {
        auto *binding = static_cast<V2K_Binding *>(entry->mValue);
        if (binding->bindingClass() == inClass)
            return binding;
    }
    return nullptr;
}

V2K_Binding *V2K_Parser::unitBinding(int inClass, const char *inName) {
    V2K_SymbolTable *enclosing = mScope->getParent();
    V2K_Binding *binding = findOfClass(enclosing, inClass, inName);
    return binding != nullptr ? binding : enclosing->declare(inClass, inName, 0);
}

// Only tests and reports. When it returns true, the caller still has to set the declaration.
bool V2K_Parser::claimName(V2K_Binding *inBinding, const char *inName, int32_t inLine) {
    if (inBinding->getDeclaration() == nullptr)
        return true;
    reportSyntax(inName, inLine);
    return false;
}

V2K_Object *V2K_Parser::finishPortList(V2K_ArrayNode *ioPorts) const {
    // "()" is no port at all.
    V2K_Object *only = ioPorts->childCount() == 1 ? ioPorts->child(0) : nullptr;
    // A single port without an expression is how "()" arrives. Two empty ports, as in "(,)", are
    // real positions and stay.
    if (only == nullptr || only->kind() != V2K_PORT ||
        static_cast<V2K_Port *>(only)->getExpression() != nullptr)
        return ioPorts;
    V2K_PortList *empty = mFactory.createPortList();
    empty->copyLocation(ioPorts);
    delete ioPorts;
    return empty;
}

V2K_Object *V2K_Parser::namedPort(const char *inName, V2K_Object *inExpression) {
    V2K_SymbolTable *unit = mScope->nearestUnit();
    V2K_Binding *binding = findOfClass(unit, BC_NAMED_PORT, inName);
    if (binding == nullptr)
        binding = mScope->declare(BC_NAMED_PORT, inName, 0);
    V2K_Object *port = located(mFactory.createNamedPort(mFactory.createId(binding), inExpression));
    // For a repeated name the port is still returned for the list, but the first one remains the
    // declaration.
    if (claimName(binding, inName, currentLine()))
        binding->setDeclaration(port);
    return port;
}

V2K_ArrayNode *V2K_Parser::addPortDeclaration(V2K_ArrayNode *ioList, V2K_Object *inAttributes,
                                              V2K_Object *inDeclaration) const {
    if (ioList == nullptr)
        ioList = newList(V2K_PORT_DEF_LIST);
    // The declaration becomes the port's expression, where continuePortDeclaration later finds it.
    V2K_Object *port = mFactory.createPort(attach(inDeclaration, inAttributes));
    port->copyLocation(inDeclaration);
    return append(ioList, port);
}

// Adds a further name to the last port's declaration: after "input [3:0] a, b" there is one port
// whose declaration has two items. The list must not be empty, and its last port must hold a
// declaration.
void V2K_Parser::continuePortDeclaration(V2K_ArrayNode *ioList, const char *inName) {
    auto *port = static_cast<V2K_Port *>(ioList->child(ioList->childCount() - 1));
    auto *declaration = static_cast<V2K_Declaration *>(port->getExpression());
    static_cast<V2K_ArrayNode *>(declaration->getItems())->append(declaringIdentifier(inName));
    endDeclaration();
}

V2K_Object *V2K_Parser::portDeclaration(int inKind, const V2K_TypeSpec &inType,
                                        V2K_ArrayNode *inItems, int32_t inLine) {
    endDeclaration();
    V2K_Object *declaration = nullptr;
    if (inKind == V2K_INPUT_DECL)
        declaration = mFactory.createInputDecl(inType.mTypeCode, inType.mSigned, inType.mRange,
                                               nullptr, inItems);
    else if (inKind == V2K_INOUT_DECL)
        declaration = mFactory.createInoutDecl(inType.mTypeCode, inType.mSigned, inType.mRange,
                                               nullptr, inItems);
    else
        declaration = mFactory.createOutputDecl(inType.mTypeCode, inType.mSigned, inType.mRange,
                                                nullptr, inItems);
    return locatedAt(declaration, inLine);
}

V2K_Object *V2K_Parser::declaration(int32_t inLine, const V2K_TypeSpec &inType,
                                    V2K_Object *inStrength, V2K_Object *inVectorKeyword,
                                    V2K_Object *inDelay, V2K_ArrayNode *inItems) {
    endDeclaration();
    return locatedAt(mFactory.createDecl(inType.mTypeCode, inStrength, inVectorKeyword,
                                         inType.mSigned, inType.mRange, inDelay, nullptr, inItems),
                     inLine);
}

// Any kind other than a genvar is built as an event declaration.
V2K_Object *V2K_Parser::itemDeclaration(int inKind, int32_t inLine, V2K_ArrayNode *inItems) {
    endDeclaration();
    if (inKind == V2K_GENVAR_DECL)
        return locatedAt(mFactory.createGenvarDecl(inItems), inLine);
    return locatedAt(mFactory.createEventDecl(inItems), inLine);
}

V2K_Object *V2K_Parser::parameterDeclaration(int inKind, int32_t inLine, const V2K_TypeSpec &inType,
                                             V2K_ArrayNode *inAssignments) {
    endDeclaration();
    if (inKind == V2K_LOCALPARAM_DECL)
        return locatedAt(mFactory.createLocalparamDecl(inType.mTypeCode, inType.mSigned,
                                                       inType.mRange, inAssignments),
                         inLine);
    return locatedAt(
        mFactory.createParamDecl(inType.mTypeCode, inType.mSigned, inType.mRange, inAssignments),
        inLine);
}

V2K_Object *V2K_Parser::parameterAssignment(const char *inName, V2K_Object *inRange,
                                            V2K_Object *inValue) {
    V2K_Object *name = nullptr;
    if (inRange == nullptr) {
        name = declaredVariable(inName);
    } else {
        // arrayVariable takes a list of ranges, so the single range is wrapped in one.
        name = arrayVariable(inName, newList(V2K_RANGE_LIST, inRange));
        // A Verilog-AMS form: reported elsewhere, but built all the same.
        if (!mSession.isAmsMode())
            mSession.reportAtCurrentFile(V2K_SEVERITY_ERROR, V2K_MSG_ILLEGAL_SYNTAX, currentLine(),
                                         "Parameter array");
    }
    return located(mFactory.createAssign(name, inValue));
}

// Unlike a continued port, each further parameter gets a declaration of its own. In "parameter
// [7:0] A = 1, B = 2", B receives a copy of [7:0], because A's declaration keeps its range.
V2K_ArrayNode *V2K_Parser::continueParameterPorts(V2K_ArrayNode *ioList, V2K_Object *inAssignment) {
    // The type, signedness and range of the declaration before.
    auto *before = static_cast<V2K_Declaration *>(ioList->child(ioList->childCount() - 1));
    V2K_Object *range = units_Copy(before->getRange());
    V2K_TypeSpec type = {before->typeCode(), before->isSignedDeclaration() ? 1 : 0, range};
    return append(ioList, parameterDeclaration(V2K_PARAM_DECL, currentLine(), type,
                                               newList(V2K_ASSIGN_LIST, inAssignment)));
}

V2K_Object *V2K_Parser::delay(V2K_Object *inRise, V2K_Object *inFall, V2K_Object *inTurnOff) const {
    return located(mFactory.createDelay(inRise, inFall, inTurnOff));
}

V2K_Object *V2K_Parser::driveStrength(V2K_Object *inStrength0, V2K_Object *inStrength1) const {
    return located(mFactory.createDriveStrength(inStrength0, inStrength1));
}

V2K_Object *V2K_Parser::continuousAssign(int32_t inLine, V2K_Object *inStrength,
                                         V2K_Object *inDelay, V2K_Object *inAssignments) const {
    return locatedAt(mFactory.createContAssignInt(inStrength, inDelay, inAssignments), inLine);
}

V2K_Object *V2K_Parser::addAssignment(V2K_Object *ioAssignments, V2K_Object *inAssignment) const {
    if (ioAssignments->kind() == V2K_ASSIGN_LIST)
        return append(static_cast<V2K_ArrayNode *>(ioAssignments), inAssignment);
    // The list appears only with the second assignment. One alone stays bare, which is why the
    // splitting code accepts both forms.
    return append(newList(V2K_ASSIGN_LIST, ioAssignments), inAssignment);
}

V2K_Object *V2K_Parser::instance(const char *inName, V2K_Object *inRange,
                                 V2K_Object *inConnections) {
    // An instance may have no name. Its binding is then null and is passed on as such to the final
    // item.
    V2K_Binding *binding = inName != nullptr ? localBinding(inName) : nullptr;
    return located(mFactory.createInstanceInt(binding, inRange, inConnections));
}

V2K_Object *V2K_Parser::addInstance(V2K_Object *ioInstances, V2K_Object *inInstance) const {
    if (ioInstances->kind() == V2K_INSTANCE_LIST_INT)
        return append(static_cast<V2K_ArrayNode *>(ioInstances), inInstance);
    return append(newList(V2K_INSTANCE_LIST_INT, ioInstances), inInstance);
}

V2K_Object *V2K_Parser::gateInstantiation(V2K_Object *inGate, V2K_Object *inStrength,
                                          V2K_Object *inDelay, V2K_Object *inInstances) const {
    // The null is the place of the attributes, member 2 when the group is split.
    return located(
        mFactory.createGateInstantiationInt(inGate, nullptr, inDelay, inInstances, inStrength));
}

V2K_Object *V2K_Parser::moduleInstantiation(const char *inModule, V2K_Object *inStrength,
                                            V2K_Object *inParameters,
                                            V2K_Object *inInstances) const {
    return located(
        mFactory.createInstantiationInt(inModule, inParameters, nullptr, inInstances, inStrength));
}

V2K_Object *V2K_Parser::parameterByName(const char *inName) {
    // A bare name after "#" is treated as a positional list with one entry.
    return newList(V2K_POS_PARAM_ASSIGN_LIST, simpleName(inName, nullptr));
}

V2K_Object *V2K_Parser::finishConnections(V2K_ArrayNode *ioConnections) const {
    // "()" connects nothing.
    if (ioConnections->childCount() != 1 || ioConnections->child(0) != nullptr)
        return ioConnections;
    // The single null child comes from orderedConnection, given neither attributes nor expression.
    // An empty connection with attributes is a node, so its list is kept, as is "(,)" with its two
    // nulls.
    V2K_ArrayNode *empty = newList(V2K_POS_PORT_CONN_LIST);
    empty->copyLocation(ioConnections);
    delete ioConnections;
    return empty;
}

V2K_Object *V2K_Parser::orderedConnection(V2K_Object *inAttributes,
                                          V2K_Object *inExpression) const {
    // Without attributes the expression stands for itself, and a wrapper node is made only when
    // there is something to attach.
    if (inAttributes == nullptr)
        return inExpression;
    return located(mFactory.createPosPortConn(inExpression, inAttributes));
}

V2K_Object *V2K_Parser::namedConnection(V2K_Object *inAttributes, const char *inName,
                                        V2K_Object *inExpression) const {
    return located(
        mFactory.createNamedPortConn(mFactory.createId(inName), inExpression, inAttributes));
}
