// Generated identifiers: the naming pass gives every declared object, process, block and
// instance of a unit a prefix and the unit's running counter, so that generated C++ names are
// short and unique; and the writers of class names, qualifiers and access paths built from them.
#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"

#include <cstring>

#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/front_end/tokens.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// A new identifier of the prefix and the counter, which it advances.
const char *names_New(VERILOG_GenerationContext &ioContext, const char *inPrefix) {
    // The buffer leaves room for a short literal prefix and the counter's digits. With prefix "Pr"
    // and the counter at 12 the result is "Pr12" and the counter becomes 13. The counter is shared
    // by the prefixes, so numbers have gaps within one prefix, and two names differ even when
    // their prefixes are the same.
    char text[64];
    snprintf(text, sizeof text, "%s%lu", inPrefix, ioContext.mNameCounter++);
    // The caller keeps the pointer in the tree, so it must point at the interned text and not at
    // the local buffer, which ends with this call.
    return V2K_InternedString(text).text();
}

// The cast is unchecked, so T must fit the node's kind. Unlike the naming of a binding, this does
// not look for an earlier name: visiting a node twice uses up a second number.
template <class T>
void names_Give(VERILOG_GenerationContext &ioContext, V2K_Object *inNode, const char *inPrefix) {
    static_cast<T *>(inNode)->setGeneratedName(names_New(ioContext, inPrefix));
}

// Names the binding with the prefix, when it has no name yet.
void names_Bind(VERILOG_GenerationContext &ioContext, V2K_Binding *inBinding,
                const char *inPrefix) {
    // An unnamed block has no binding. It is passed over without using a number, and the prefix in
    // the context stays as it was.
    if (inBinding == nullptr)
        return;
    // The binding takes its prefix from the context, not from an argument, so the prefix must be
    // stored first. It also stays there afterwards and applies to identifiers visited later, until
    // another prefix is stored.
    ioContext.mNamePrefix = inPrefix;
    inBinding->assignNames(ioContext);
}

// Optional parts of a statement may be null. Accepting them here lets callers pass child slots
// without testing them.
void names_Visit(VERILOG_GenerationContext &ioContext, V2K_Object *inPart) {
    if (inPart != nullptr)
        inPart->assignNames(ioContext);
}

// The children are visited in the order listed, which decides the numbers they get. Reordering the
// list changes the generated names.
void names_VisitChildren(VERILOG_GenerationContext &ioContext, const V2K_Node *inNode,
                         std::initializer_list<size_t> inChildren) {
    for (size_t index : inChildren)
        names_Visit(ioContext, inNode->childOrNull(index));
}

// The prefix of the names a declaration declares; null leaves it as it is.
const char *names_DeclarationPrefix(const V2K_Node *inDeclaration) {
    // The declaration's kind decides before its type does, so a parameter gets "C" and a port "S"
    // whatever type it has.
    switch (inDeclaration->kind()) {
    case V2K_PARAM_DECL:
    case V2K_LOCALPARAM_DECL:
    case V2K_SPECPARAM_DECL:
        return "C";
    case V2K_GENVAR_DECL:
        return "GV";
    case V2K_INPUT_DECL:
    case V2K_OUTPUT_DECL:
    case V2K_INOUT_DECL:
        return "S";
    case V2K_EVENT_DECL:
        return "E";
    case V2K_NET_DISCIPLINE_DECL:
        return "ND";
    default:
        break;
    }
    // The cast needs a real declaration node. The caller ensures this by asking for a prefix only
    // in its declaration cases.
    int type = static_cast<const V2K_Declaration *>(inDeclaration)->typeCode();
    if (type == V2K_TYPE_WREAL)
        return "Q";
    // Both ranges include their ends: type 15 gives "V" and type 14 gives "S". Wreal is tested
    // before them, so its "Q" wins whatever its code is.
    if (type >= 15 && type <= 19)
        return "V";
    if (type >= 2 && type <= 14)
        return "S";
    // A type outside the ranges, such as code 1, has no prefix of its own unless it is wreal. The
    // caller then keeps the one already in the context.
    return nullptr;
}

// The statements a statement list names, in their order.
void names_StatementList(VERILOG_GenerationContext &ioContext, const V2K_Node *inList) {
    for (size_t i = 0; i < inList->childCount(); i++) {
        V2K_Object *statement = inList->child(i);
        if (statement == nullptr)
            continue;
        // Three groups are kept apart here: statements that are visited, statements that need no
        // names, and statements refused with an error. A new statement kind must be added to one
        // of them, or it is reported as unsupported.
        switch (statement->kind()) {
        case V2K_ASSIGN:
        case V2K_NBASSIGN:
        case V2K_PROC_ASSIGN:
        case V2K_FORCE:
        case V2K_FORK:
        case V2K_IF:
        case V2K_CASE:
        case V2K_CASEX:
        case V2K_CASEZ:
        case V2K_SEQ_BLOCK:
        case V2K_FOR:
        case V2K_WHILE:
        case V2K_FOREVER:
        case V2K_REPEAT:
        case V2K_WAIT:
        case V2K_EVENT_CONTROL_STMT:
        case V2K_DELAY_CONTROL_STMT:
        case V2K_BRANCH_CONTRIBUTION:
        case V2K_SYS_TASK_CALL:
            statement->assignNames(ioContext);
            break;
        case V2K_DEASSIGN:
        case V2K_RELEASE:
        case V2K_TASK_CALL:
        case V2K_EVENT_TRIGGER:
            break;
        case V2K_DISABLE:
            // There is no break after this call, so the code relies on it not returning; otherwise
            // control would run into the next case and give the wrong message.
            VERILOG_Fail<VERILOG_Unsupported>(statement, "'disable' statement not yet supported\n");
        case V2K_INDIRECT_ASSIGN:
            VERILOG_Fail<VERILOG_Unsupported>(
                statement, "indirect branch assignments are not yet supported statement\n");
        default:
            // The position reported is that of the list, while the statement itself is passed
            // along as the item.
            VERILOG_ReportUnsupportedItem(inList->fileName(), inList->line(), statement);
            break;
        }
    }
}

// A declared item of an identifier list or an assignment list.
void names_DeclaredItem(VERILOG_GenerationContext &ioContext, V2K_Object *inItem,
                        const char *inPrefix) {
    // An initialised item needs its target named, which is its first member. The general case for
    // assignments in V2K_Node visits the second member instead, so these items are taken apart
    // here.
    switch (inItem->kind()) {
    case V2K_ASSIGN:
        // The assignment and its target get separate numbers. With prefix "S" and the counter at
        // 7, the assignment becomes "Pr7" and a target not yet named becomes "S8".
        names_Give<V2K_Assign>(ioContext, inItem, "Pr");
        ioContext.mNamePrefix = inPrefix;
        names_Visit(ioContext, static_cast<V2K_Node *>(inItem)->firstMember());
        break;
    case V2K_PARAM_DECL_INIT:
        // The prefix is not stored again here. This works because the caller passes the prefix
        // that is already in the context.
        names_Visit(ioContext, static_cast<V2K_Node *>(inItem)->firstMember());
        break;
    case V2K_ARRAY_ID:
        // An array is named through its binding directly, without visiting the array node.
        names_Bind(ioContext, static_cast<V2K_ArrayId *>(inItem)->getBinding(), inPrefix);
        break;
    default:
        ioContext.mNamePrefix = inPrefix;
        inItem->assignNames(ioContext);
        break;
    }
}

// Connections that need members of their own: selects, concatenations and the connections
// holding them.
bool names_IsConnectionPart(const V2K_Object *inPart) {
    // An open port has no expression, so null is an ordinary case. Plain identifiers also give
    // false: a connection to one adds no name.
    if (inPart == nullptr)
        return false;
    switch (inPart->kind()) {
    case V2K_SELECT:
    case V2K_CONCAT:
    case V2K_MULT_CONCAT:
    case V2K_NAMED_PORT_CONN:
    case V2K_POS_PORT_CONN:
        return true;
    default:
        return false;
    }
}

void names_Connections(VERILOG_GenerationContext &ioContext,
                       const V2K_InstantiationBase *inInstance) {
    V2K_Node *connections = V2K_AsNode(inInstance->getConnections());
    // The filter keeps plain identifiers from being visited. A visit would name their binding with
    // whatever prefix was stored last, here the one of the instance.
    for (size_t i = 0; connections != nullptr && i < connections->childCount(); i++)
        if (names_IsConnectionPart(connections->child(i)))
            names_Visit(ioContext, connections->child(i));
}

// A gate without a name gets "gi_<counter>" in its module's scope before it is named.
// An unnamed gate or primitive instance is named in its scope by the running counter.
void names_NameUnnamed(VERILOG_GenerationContext &ioContext, V2K_InstantiationBase *inInstance) {
    // An instance that already has a binding uses no number here.
    if (inInstance->getInstanceBinding() != nullptr)
        return;
    const V2K_Object *scope = inInstance->getParent();
    // The climb stops at the nearest ancestor that has a scope. Only such a node may be cast to
    // V2K_ScopeNode below, so the test must come before the cast.
    while (scope != nullptr && scope->getScope() == nullptr)
        scope = scope->getParent();
    V2K_SymbolTable *table =
        scope != nullptr ? static_cast<const V2K_ScopeNode *>(scope)->getSymbolTable() : nullptr;
    // Without a table there is nowhere to enter the name. The call must not return, since the
    // table is used right after it.
    if (table == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(inInstance, "internal error during generation\n");
    char name[64];
    // This is the name in the symbol table, not the generated one. With the counter at 12 a gate
    // is entered as "gi_12", and its generated name then takes the next number, "Ig13".
    snprintf(name, sizeof name, "gi_%lu", ioContext.mNameCounter++);
    inInstance->setInstanceBinding(table->addBinding(BC_INSTANCE, name, 0));
}

void names_Gate(VERILOG_GenerationContext &ioContext, V2K_GateInstantiation *inGate) {
    // The binding must exist before the next step, because naming a null binding does nothing and
    // the gate would stay without a generated name.
    names_NameUnnamed(ioContext, inGate);
    names_Bind(ioContext, inGate->getInstanceBinding(), "Ig");
    names_Connections(ioContext, inGate);
}

void names_Concatenation(VERILOG_GenerationContext &ioContext, V2K_Node *inNode) {
    // A plain concatenation holds its elements itself; a replicated one holds them in the list at
    // child 1.
    const V2K_Node *elements =
        inNode->kind() == V2K_CONCAT ? inNode : V2K_AsNode(inNode->childOrNull(1));
    size_t count = elements != nullptr ? elements->childCount() : 0;
    if (count == 0)
        VERILOG_Fail<VERILOG_Semantic>(inNode, "concatenation without any element\n");
    // A single element needs no member of its own. This holds for a replication too, since the
    // count is of the elements and not of the repetitions: {3{a}} gets no name, while {a, b} gets
    // one such as "Cc5".
    if (count == 1)
        return;
    if (inNode->kind() == V2K_CONCAT)
        names_Give<V2K_Concat>(ioContext, inNode, "Cc");
    else
        names_Give<V2K_MultConcat>(ioContext, inNode, "Cc");
}

// ddt and idt get members of their own; the other analog operators do not.
bool names_IsDerivativeOrIntegral(int inFunctionCode) {
    // The comparison needs a name for the code: a null result would be undefined behaviour in
    // strcmp.
    const char *name = VERILOG_AnalogOperatorName(inFunctionCode);
    return strcmp(name, "ddt") == 0 || strcmp(name, "idt") == 0;
}

void names_AccessCalls(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    // The search stops at an access call and does not look for others inside its arguments.
    // Elsewhere it goes down through the children from first to last, so the calls are numbered in
    // that order.
    if (VERILOG_IsAccessCall(inNode)) {
        inNode->assignNames(ioContext);
        return;
    }
    if (V2K_Node *node = V2K_AsNode(inNode))
        for (size_t i = 0; i < node->childCount(); i++)
            names_AccessCalls(ioContext, node->child(i));
}

void names_Arguments(VERILOG_GenerationContext &ioContext, const V2K_AnalogCallBase *inCall) {
    V2K_Node *arguments = V2K_AsNode(inCall->getArguments());
    for (size_t i = 0; arguments != nullptr && i < arguments->childCount(); i++)
        names_Visit(ioContext, arguments->child(i));
}

void names_AnalogEvent(VERILOG_GenerationContext &ioContext, V2K_AnalogEventExpr *inEvent) {
    // A crossing event gets a name and its arguments are visited after it, so its number is lower
    // than theirs. An initial step needs no name, and other events are refused.
    switch (inEvent->getEventCode()) {
    case V2K_KW_CROSS: {
        inEvent->setGeneratedName(names_New(ioContext, "AEE"));
        V2K_Node *arguments = V2K_AsNode(inEvent->secondMember());
        for (size_t i = 0; arguments != nullptr && i < arguments->childCount(); i++)
            names_Visit(ioContext, arguments->child(i));
        break;
    }
    case V2K_KW_INITIAL_STEP:
        break;
    default:
        VERILOG_Fail<VERILOG_Unsupported>(inEvent, "not yet supported analog event expression\n");
    }
}

void names_SpecifyItems(VERILOG_GenerationContext &ioContext, const V2K_Node *inItems) {
    for (size_t i = 0; i < inItems->childCount(); i++) {
        V2K_Object *item = inItems->child(i);
        if (item == nullptr)
            continue;
        // Only specparams and timing checks lead to generated names. Pulse styles, cancelled
        // styles and path delays are skipped with a warning, so a design that has them still gets
        // through; an unexpected kind is an error.
        switch (item->kind()) {
        case V2K_SPECPARAM_DECL:
        case V2K_SYSTEM_TIMING_CHECK:
            item->assignNames(ioContext);
            break;
        case V2K_PULSESTYLE_DECL:
            VERILOG_ReportWarning("%s(%d): Pulse style declaration not supported (ignored)\n",
                                  item->fileName(), item->line());
            break;
        case V2K_SHOWCANCELLED_DECL:
            VERILOG_ReportWarning("%s(%d): Show cancelled style not supported (ignored)\n",
                                  item->fileName(), item->line());
            break;
        case V2K_PATH_DECL:
        case V2K_EDGE_SENSITIVE_PATH_DECL:
        case V2K_STATE_DEPEND_PATH_DECL:
            VERILOG_ReportWarning("%s(%d): Path delay are currently disabled (ignored)\n",
                                  item->fileName(), item->line());
            break;
        default:
            V2K_ReportInternal(item);
            VERILOG_Fail<VERILOG_BadNodeType>(item, "bad node type\n");
        }
    }
}

} // namespace

void V2K_Binding::assignNames(VERILOG_GenerationContext &ioContext) {
    // Many identifiers can share one binding, so the first visit fixes the name and later ones
    // leave it and the counter alone. Without a prefix in the context the binding stays unnamed.
    if (ioContext.mNamePrefix != nullptr && mGeneratedName == nullptr)
        mGeneratedName = names_New(ioContext, ioContext.mNamePrefix);
}

void V2K_Binding::writeAffixedName(VERILOG_GenerationContext &ioContext, const char *inPrefix,
                                   const char *inSuffix) {
    // The text goes straight to the header file, not through PrintfContext. The naming pass must
    // have run before, because a null name must not reach the format.
    fprintf(ioContext.mHppFile, "%s%s%s", inPrefix, getGeneratedName(), inSuffix);
}

void V2K_Id::assignNames(VERILOG_GenerationContext &ioContext) {
    // The identifier holds no name of its own here: the name goes to the shared binding, with the
    // prefix that the visitor left in the context.
    if (V2K_Binding *binding = getBinding())
        binding->assignNames(ioContext);
    else
        V2K_ReportInternal(this);
}

void V2K_Id::writeAffixedName(VERILOG_GenerationContext &ioContext, const char *inPrefix,
                              const char *inSuffix) {
    // An identifier without a binding falls back on the generated name stored in the node itself.
    if (V2K_Binding *binding = getBinding())
        binding->writeAffixedName(ioContext, inPrefix, inSuffix);
    else
        fprintf(ioContext.mHppFile, "%s%s%s", inPrefix, getGeneratedName(), inSuffix);
}

void V2K_Id::writeReference(VERILOG_GenerationContext &ioContext) {
    V2K_Binding *binding = getBinding();
    if (binding == nullptr) {
        PrintfContext(ioContext, "m%s", getGeneratedName());
        return;
    }
    // The test is made here because the identifier knows the file and line of the use, which the
    // message needs. After the report the exception stops the writing of this reference.
    if (binding->getDeclaration() == nullptr) {
        VERILOG_ReportError("%s(%d): identifier '%s' not yet declared\n", fileName(), line(),
                            binding->name());
        throw VERILOG_Semantic();
    }
    binding->writeReference(ioContext);
}

void V2K_Module::assignNames(VERILOG_GenerationContext &ioContext) {
    // The module takes its number before its items. With the counter at 0 it becomes "M0" and its
    // items continue from 1.
    names_Bind(ioContext, getNameBinding(), "M");
    names_Visit(ioContext, getItems());
}

void V2K_ModuleItemList::assignNames(VERILOG_GenerationContext &ioContext) {
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *item = child(i);
        if (item == nullptr)
            continue;
        // Kinds not listed are passed over without a message, unlike in a statement list.
        switch (item->kind()) {
        case V2K_INPUT_DECL:
        case V2K_OUTPUT_DECL:
        case V2K_INOUT_DECL:
        case V2K_DECL:
        case V2K_SPECPARAM_DECL:
        case V2K_PARAM_DECL:
        case V2K_GENVAR_DECL:
        case V2K_TASK_DECL:
        case V2K_FUNCTION_DECL:
        case V2K_CONT_ASSIGN:
        case V2K_ALWAYS:
        case V2K_INITIAL:
        case V2K_SPECIFY_BLOCK:
        case V2K_EVENT_DECL:
        case V2K_INSTANTIATION:
        case V2K_GATE_INSTANTIATION:
        case V2K_ANALOG_BLOCK:
        case V2K_NET_DISCIPLINE_DECL:
        case V2K_BRANCH_DECL:
            item->assignNames(ioContext);
            break;
        default:
            break;
        }
    }
}

void V2K_Node::assignNames(VERILOG_GenerationContext &ioContext) {
    // Three patterns recur below: a node takes a name, passes the visit on to chosen children, or
    // does both. The child numbers are fixed positions in the node's layout, so a change of layout
    // in the tree must be followed here.
    switch (kind()) {
    case V2K_INPUT_DECL:
    case V2K_OUTPUT_DECL:
    case V2K_INOUT_DECL:
    case V2K_DECL:
    case V2K_PARAM_DECL:
    case V2K_LOCALPARAM_DECL:
    case V2K_SPECPARAM_DECL:
    case V2K_GENVAR_DECL:
    case V2K_EVENT_DECL:
    case V2K_NET_DISCIPLINE_DECL: {
        // A null prefix keeps the one from an earlier declaration or binding. With prefix "S" and
        // the counter at 3, two plain identifiers that have no names yet become "S3" and "S4".
        const char *prefix = names_DeclarationPrefix(this);
        if (prefix != nullptr)
            ioContext.mNamePrefix = prefix;
        auto *items = V2K_AsNode(static_cast<V2K_Declaration *>(this)->getItems());
        for (size_t i = 0; items != nullptr && i < items->childCount(); i++)
            if (V2K_Object *item = items->child(i))
                names_DeclaredItem(ioContext, item, ioContext.mNamePrefix);
        break;
    }
    case V2K_TASK_DECL:
        names_Bind(ioContext, static_cast<V2K_ScopeNode *>(this)->getNameBinding(), "TK");
        names_VisitChildren(ioContext, this, {4, 5});
        break;
    case V2K_FUNCTION_DECL:
    case V2K_ANALOG_FUNC_DECL:
        // Calls use the prefix "FCT" as well. The shared counter keeps them apart: a function may
        // be "FCT4" and a call to it "FCT9".
        names_Bind(ioContext, static_cast<V2K_ScopeNode *>(this)->getNameBinding(), "FCT");
        names_VisitChildren(ioContext, this, {7, 8});
        break;
    case V2K_ALWAYS:
        names_Give<V2K_Always>(ioContext, this, "Pr");
        names_VisitChildren(ioContext, this, {1});
        break;
    case V2K_INITIAL:
        names_Give<V2K_Initial>(ioContext, this, "Pr");
        names_VisitChildren(ioContext, this, {0});
        break;
    case V2K_CONT_ASSIGN:
    case V2K_PROC_ASSIGN:
    case V2K_FORCE:
        // Only the statement is named; its two sides are not visited.
        names_Give<V2K_Assign>(ioContext, this, "Pr");
        break;
    case V2K_SEQ_BLOCK:
        // An unnamed block has no binding and gets no name, but its children are visited all the
        // same.
        names_Bind(ioContext, static_cast<V2K_ScopeNode *>(this)->getNameBinding(), "Bs");
        names_VisitChildren(ioContext, this, {2, 3});
        break;
    case V2K_FORK: {
        // A fork ends up with a generated name in either case. When it has a binding, the node
        // takes over the binding's name, so that VERILOG_ScopeName, which asks the node first,
        // agrees with references made through the binding.
        V2K_Binding *name = static_cast<V2K_ScopeNode *>(this)->getNameBinding();
        if (name != nullptr) {
            names_Bind(ioContext, name, "Bp");
            static_cast<V2K_Fork *>(this)->setGeneratedName(name->getGeneratedName());
        } else {
            names_Give<V2K_Fork>(ioContext, this, "Bp");
        }
        names_VisitChildren(ioContext, this, {2, 3});
        break;
    }
    case V2K_STMT_LIST:
        names_StatementList(ioContext, this);
        break;
    case V2K_NBASSIGN:
        // Without a control inside the assignment, nothing is named or visited. A blocking
        // assignment differs: its second member is visited in both cases.
        if (VERILOG_HasIntraControl(this)) {
            names_Give<V2K_Nbassign>(ioContext, this, "Pr");
            names_Visit(ioContext, secondMember());
        }
        break;
    case V2K_BRANCH_CONTRIBUTION:
        names_VisitChildren(ioContext, this, {0, 1});
        break;
    case V2K_ASSIGN:
    case V2K_PARAM_DECL_INIT:
    case V2K_INDIRECT_ASSIGN:
        if (VERILOG_HasIntraControl(this))
            names_Give<V2K_Assign>(ioContext, this, "V");
        names_Visit(ioContext, secondMember());
        break;
    case V2K_IF:
        names_Give<V2K_If>(ioContext, this, "If");
        // A missing branch is a null child, which the visit skips.
        names_VisitChildren(ioContext, this, {0, 2, 4});
        break;
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        names_VisitChildren(ioContext, this, {0, 2});
        break;
    case V2K_CASE_ITEM:
        names_VisitChildren(ioContext, this, {0, 1});
        break;
    case V2K_FOR:
        names_VisitChildren(ioContext, this, {1, 3});
        break;
    case V2K_WHILE:
    case V2K_EVENT_CONTROL_STMT:
        names_VisitChildren(ioContext, this, {0, 1});
        break;
    case V2K_REPEAT:
        // The name is given between the two visits, so names in child 0 come first. If that child
        // takes one number and the counter is at 20, it gets 20, the loop becomes "RC21" and the
        // body starts at 22.
        names_VisitChildren(ioContext, this, {0});
        names_Give<V2K_Repeat>(ioContext, this, "RC");
        names_VisitChildren(ioContext, this, {1});
        break;
    case V2K_REPEAT_CONTROL:
        names_Give<V2K_RepeatControl>(ioContext, this, "RC");
        names_VisitChildren(ioContext, this, {1});
        break;
    case V2K_WAIT:
        names_Give<V2K_Wait>(ioContext, this, "W");
        names_VisitChildren(ioContext, this, {1});
        break;
    case V2K_EVENT_CONTROL:
        names_Give<V2K_EventControl>(ioContext, this, "EC");
        names_VisitChildren(ioContext, this, {0});
        break;
    case V2K_DELAY_CONTROL_STMT:
        names_VisitChildren(ioContext, this, {1});
        break;
    case V2K_EVENT_EXPR_LIST:
        // Only analog events can need a name here, so other entries of the list are skipped.
        for (size_t i = 0; i < childCount(); i++)
            if (V2K_Object *event = child(i); event && event->kind() == V2K_ANALOG_EVENT_EXPR)
                event->assignNames(ioContext);
        break;
    case V2K_EVENT_EXPR:
    case V2K_DELAY_CONTROL:
        // An edge or change of a signal, or a delay, names nothing.
        break;
    case V2K_ANALOG_EVENT_EXPR:
        names_AnalogEvent(ioContext, static_cast<V2K_AnalogEventExpr *>(this));
        break;
    case V2K_FOREVER:
    case V2K_REPEAT_CONTROL_EXPR:
    case V2K_EVENT_CONTROL_EXPR:
    case V2K_DELAY_CONTROL_EXPR:
        names_VisitChildren(ioContext, this, {0});
        break;
    case V2K_SYS_TASK_CALL:
        // Only $stop gets a name of its own, such as "stop14". It is given before the access calls
        // in its arguments are numbered.
        if (strcmp(static_cast<V2K_SysTaskCall *>(this)->getCalledName(), "$stop") == 0)
            names_Give<V2K_SysTaskCall>(ioContext, this, "stop");
        // The access calls a task reads have members of their own.
        names_AccessCalls(ioContext, childOrNull(2));
        break;
    case V2K_INSTANTIATION:
        // Only a primitive's instance may be unnamed: the checks refused any other.
        names_NameUnnamed(ioContext, static_cast<V2K_InstantiationBase *>(this));
        names_Bind(ioContext, static_cast<V2K_InstantiationBase *>(this)->getInstanceBinding(),
                   "Im");
        names_Connections(ioContext, static_cast<V2K_InstantiationBase *>(this));
        break;
    case V2K_GATE_INSTANTIATION:
        names_Gate(ioContext, static_cast<V2K_GateInstantiation *>(this));
        break;
    case V2K_NAMED_PORT_CONN:
        if (names_IsConnectionPart(static_cast<V2K_NamedPortConn *>(this)->getExpression()))
            names_Visit(ioContext, static_cast<V2K_NamedPortConn *>(this)->getExpression());
        break;
    case V2K_POS_PORT_CONN:
        if (names_IsConnectionPart(static_cast<V2K_PosPortConn *>(this)->getExpression()))
            names_Visit(ioContext, static_cast<V2K_PosPortConn *>(this)->getExpression());
        break;
    case V2K_CONCAT:
    case V2K_MULT_CONCAT:
        names_Concatenation(ioContext, this);
        break;
    case V2K_QUESTION_COLON:
        names_VisitChildren(ioContext, this, {0, 1, 2});
        break;
    case V2K_FUNCTION_CALL:
        names_Give<V2K_FunctionCall>(ioContext, this, "FCT");
        break;
    case V2K_SYS_FUNCTION_CALL:
        names_VisitChildren(ioContext, this, {0});
        break;
    case V2K_NATURE:
        names_Give<V2K_Nature>(ioContext, this, "Na");
        break;
    case V2K_DISCIPLINE:
        names_Give<V2K_Discipline>(ioContext, this, "Di");
        break;
    case V2K_BRANCH_DECL:
        names_Give<V2K_BranchDecl>(ioContext, this, "Bch");
        break;
    case V2K_ACCESS_FUNC_CALL:
        names_Give<V2K_AccessFuncCall>(ioContext, this, "AF");
        break;
    case V2K_ANALOG_OP:
        // An operator takes its number before its arguments do. Mathematical functions, in the
        // next case, get no name but have their arguments visited.
        if (names_IsDerivativeOrIntegral(static_cast<V2K_AnalogOp *>(this)->functionCode())) {
            names_Give<V2K_AnalogOp>(ioContext, this, "AOp");
            names_Arguments(ioContext, static_cast<V2K_AnalogOp *>(this));
        }
        break;
    case V2K_MATH_FUNC_CALL:
        names_Arguments(ioContext, static_cast<V2K_MathFuncCall *>(this));
        break;
    case V2K_ANALOG_BLOCK:
        names_VisitChildren(ioContext, this, {0});
        break;
    case V2K_SPECIFY_BLOCK:
        names_VisitChildren(ioContext, this, {0});
        break;
    case V2K_SPECIFY_ITEM_LIST:
        names_SpecifyItems(ioContext, this);
        break;
    case V2K_SYSTEM_TIMING_CHECK:
        names_Give<V2K_SystemTimingCheck>(ioContext, this, "It");
        break;
    case V2K_GENERATE_BLOCK:
        names_Bind(ioContext, static_cast<V2K_ScopeNode *>(this)->getNameBinding(), "Bg");
        names_VisitChildren(ioContext, this, {1});
        break;
    case V2K_GENERATE_IF:
        names_VisitChildren(ioContext, this, {2, 4});
        break;
    case V2K_GENERATE_CASE:
        names_VisitChildren(ioContext, this, {2});
        break;
    case V2K_GENERATE_FOR:
        names_VisitChildren(ioContext, this, {3});
        break;
    case V2K_GENERATE:
    case V2K_GENERATE_ITEM_LIST:
    case V2K_CASE_ITEM_LIST:
    case V2K_EXPR_LIST:
    case V2K_NAMED_PORT_CONN_LIST:
    case V2K_TASK_FUNCTION_DECL_LIST:
    case V2K_DECL_LIST:
        for (size_t i = 0; i < childCount(); i++)
            names_Visit(ioContext, child(i));
        break;
    default:
        // A unary operator has its operand at child 1, a binary one has its operands at 0 and 2.
        // Nodes that are neither go to the base class.
        if (isUnaryOperator())
            names_VisitChildren(ioContext, this, {1});
        else if (isBinaryOperator())
            names_VisitChildren(ioContext, this, {0, 2});
        else
            V2K_Object::assignNames(ioContext);
        break;
    }
}

void V2K_Select::assignNames(VERILOG_GenerationContext &ioContext) {
    // Without selects it is a plain identifier.
    if (getSelectCount() == 0) {
        V2K_Id::assignNames(ioContext);
        return;
    }
    // From here on there is exactly one select, which is why only index 0 is read.
    if (getSelectCount() != 1)
        VERILOG_Fail<VERILOG_Unsupported>(this,
                                          "multi-dimensional selects are not yet supported\n");
    // The value -1 stands for a missing select. It matches none of the kinds below, so such a node
    // returns without a name.
    int select = getSelect(0) != nullptr ? getSelect(0)->kind() : -1;
    // The parent decides who reports an indexed range: directly under a port connection this
    // returns quietly, anywhere else it fails just below.
    bool connection = getParent() != nullptr && (getParent()->kind() == V2K_NAMED_PORT_CONN ||
                                                 getParent()->kind() == V2K_POS_PORT_CONN);
    // The instance refuses its own connection with the message of instances.
    if ((select == V2K_ADDCOLON_RANGE || select == V2K_SUBCOLON_RANGE) && connection)
        return;
    if (select == V2K_ADDCOLON_RANGE || select == V2K_SUBCOLON_RANGE)
        VERILOG_Fail<VERILOG_Unsupported>(this, "add and sub range not yet supported\n");
    // Only a range needs a member: a[3:0] gets a name such as "Sl9", while a[3] gets none.
    if (select != V2K_RANGE)
        return;
    if (getBinding() == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(this, "internal error during generation\n");
    // The name belongs to this select and not to the signal, so two ranges of one signal get
    // different names.
    setGeneratedName(names_New(ioContext, "Sl"));
}

void V2K_Object::writeClassName(VERILOG_GenerationContext &ioContext) {
    // The walk starts at the parent, so a task asking for its class name gets the class around it.
    // Blocks and forks are passed over: a statement in a block of task "TK4" writes "cTK4". If no
    // suitable scope is found, nothing is written.
    for (const V2K_Object *node = getParent(); node != nullptr; node = node->getParent()) {
        if (node->getScope() == nullptr)
            continue;
        switch (node->kind()) {
        case V2K_MODULE:
        case V2K_PRIMITIVE_DECL:
        case V2K_TASK_DECL:
        case V2K_MACROMODULE:
        case V2K_FUNCTION_DECL:
            PrintfContext(ioContext, "c%s", VERILOG_ScopeName(node));
            return;
        case V2K_FORK:
        case V2K_SEQ_BLOCK:
        case V2K_GENERATE_BLOCK:
            continue;
        default:
            return;
        }
    }
}

namespace {

// Blocks and forks count as classes here, while writeClassName passes over them. A qualifier must
// name each nested class on the way.
bool names_IsClassScope(int inKind) {
    switch (inKind) {
    case V2K_MODULE:
    case V2K_MACROMODULE:
    case V2K_PRIMITIVE_DECL:
    case V2K_TASK_DECL:
    case V2K_FUNCTION_DECL:
    case V2K_FORK:
    case V2K_SEQ_BLOCK:
    case V2K_GENERATE_BLOCK:
        return true;
    default:
        return false;
    }
}

void names_WriteQualifier(VERILOG_GenerationContext &ioContext, const V2K_Object *inNode) {
    if (inNode == nullptr)
        return;
    // Recursing before printing puts the outermost class first. A task "TK4" in module "M0" gives
    // "cM0::cTK4::".
    names_WriteQualifier(ioContext, inNode->getParent());
    if (inNode->getScope() != nullptr && names_IsClassScope(inNode->kind()))
        PrintfContext(ioContext, "c%s::", VERILOG_ScopeName(inNode));
}

void names_WriteScopePath(VERILOG_GenerationContext &ioContext, const V2K_Object *inNode) {
    if (inNode == nullptr)
        return;
    // The outer scopes are written first here too. Modules add nothing, so block "Bs6" in task
    // "TK4" gives "TK4.Bs6.", with no letter before the names.
    names_WriteScopePath(ioContext, inNode->getParent());
    switch (inNode->kind()) {
    case V2K_TASK_DECL:
    case V2K_FUNCTION_DECL:
    case V2K_FORK:
    case V2K_SEQ_BLOCK:
    case V2K_GENERATE_BLOCK:
        PrintfContext(ioContext, "%s.", VERILOG_ScopeName(inNode));
        break;
    default:
        break;
    }
}

} // namespace

const char *VERILOG_ScopeName(const V2K_Object *inNode) {
    // The node's own name is preferred and the binding's comes second. An unnamed block yields an
    // empty text, so callers can print the result, provided that the names of bindings have been
    // assigned.
    if (const char *generated = inNode->getGeneratedName())
        return generated;
    if (inNode->getScope() != nullptr)
        if (V2K_Binding *name = static_cast<const V2K_ScopeNode *>(inNode)->getNameBinding())
            return name->getGeneratedName();
    return "";
}

void V2K_Object::writeClassQualifier(VERILOG_GenerationContext &ioContext) {
    // Starting at the parent leaves the node itself out of its own qualifier.
    names_WriteQualifier(ioContext, getParent());
}

void V2K_Object::writeObjectPath(VERILOG_GenerationContext &ioContext) {
    V2K_Object *parent = getParent();
    if (parent == nullptr)
        return;
    // The outermost part first.
    parent->writeObjectPath(ioContext);
    // Each level adds the step from its parent to the member. A variable of function "FCT5" gets
    // "bFCT5.", or "mParent->bFCT5." when both context flags for the module are set.
    switch (parent->kind()) {
    case V2K_TASK_DECL:
    case V2K_FUNCTION_DECL:
        PrintfContext(ioContext, "b%s.", VERILOG_ScopeName(parent));
        break;
    case V2K_FORK:
        // A fork's variables are members of its block object.
        PrintfContext(ioContext, "b%s.", VERILOG_ScopeName(parent));
        break;
    case V2K_SEQ_BLOCK:
        // What the statements of a sequential block need are members of the class around it.
        break;
    case V2K_GENERATE_BLOCK:
        // Generate blocks are reached through a pointer, hence the arrow where tasks, functions
        // and forks have a dot.
        PrintfContext(ioContext, "b%s->", VERILOG_ScopeName(parent));
        break;
    case V2K_MODULE:
        if (ioContext.mInConcurrentTask && ioContext.mUseParentPath)
            PrintfContext(ioContext, "mParent->");
        break;
    default:
        break;
    }
}

void V2K_Object::writeScopePath(VERILOG_GenerationContext &ioContext) {
    names_WriteScopePath(ioContext, getParent());
}

void V2K_Binding::writeReference(VERILOG_GenerationContext &ioContext) {
    V2K_Object *declaration = mDeclaration;
    VERILOG_CheckDeclarationUsable(declaration);
    // A binding without a scope table gets -1, which fails the comparisons with 6 and 7 below.
    int scopeKind = scopeTable() != nullptr ? scopeTable()->kind() : -1;
    bool port = bindingClass() == 10;
    bool subprogramScope = scopeKind == 6 || scopeKind == 7;
    // Static access names the member through its class instead of through an object. For a signal
    // "S12" in module "M0" the whole text is "*(cM0::smS12)"; the parenthesis opened here is
    // closed at the end.
    if (ioContext.mStaticAccess) {
        PrintfContext(ioContext, "*(");
        if (declaration != nullptr)
            declaration->writeClassQualifier(ioContext);
        PrintfContext(ioContext, "s");
    } else if (!ioContext.mNoObjectPath && declaration != nullptr) {
        // Some ports of scopes 6 and 7 are written without a path. Direction 3 keeps it. For other
        // directions scope 6 drops it, and scope 7 drops it only outside a concurrent task.
        bool subprogramPort = port && subprogramScope && direction() != 3 &&
                              (scopeKind == 6 || !ioContext.mInConcurrentTask);
        if (!subprogramPort)
            declaration->writeObjectPath(ioContext);
    }
    const char *name = getGeneratedName();
    // A binding that is no port gives "mS12". A port gives "mPoS12", or "mTPoS12" in scopes 6 and
    // 7. A port of type 15 is written like a plain member, such as "mV12", unless the context asks
    // for port objects.
    if (!port)
        PrintfContext(ioContext, "m%s", name);
    else if (typeCode() == 15 && !ioContext.mPortObjects)
        PrintfContext(ioContext, "m%s", name);
    else
        PrintfContext(ioContext, subprogramScope ? "mTPo%s" : "mPo%s", name);
    if (ioContext.mStaticAccess)
        PrintfContext(ioContext, ")");
}
