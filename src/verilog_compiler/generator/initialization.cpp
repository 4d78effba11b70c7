// mInitialize's statements, run at the start of every analysis: unconnected ports take their
// defaults or the constants connected to them, signals and registers are reset and take their
// declaration values, the flags and counters of waiting processes are cleared, every process
// runs once from its start, and the instances below are initialised through their units.
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Writes the C++ statements that bring a module or primitive to its starting state.
// V2K_Module::emitInitialize passes control to its item list, which sends the items in three
// passes to initialization_Walk; that function picks a helper by node kind and recurses. Process
// bodies are walked not to write their statements but to find the flags, counters and local
// declarations in them that need a reset. mInConcurrentTask and mUseParentPath in the context
// change what is written inside a task. Generated calls that can fail are chained as "ok = ok &&
// ...", so after one failure the later ones in the chain are skipped.
void initialization_Walk(VERILOG_GenerationContext &ioContext, V2K_Object *inNode);

void initialization_Children(VERILOG_GenerationContext &ioContext, V2K_Object *inNode,
                             std::initializer_list<size_t> inChildren) {
    V2K_Node *node = V2K_AsNode(inNode);
    // The indexes are child positions fixed by the node's kind. A position without a child, such
    // as a missing else branch, writes nothing.
    for (size_t index : inChildren)
        if (node != nullptr)
            initialization_Walk(ioContext, node->childOrNull(index));
}

void initialization_Reference(VERILOG_GenerationContext &ioContext, V2K_Binding &inBinding) {
    inBinding.writeReference(ioContext);
}

// Unconnected ports take their defaults; an input port connected to a constant takes it.
void initialization_Ports(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioPorts) {
    V2K_Node *items = V2K_AsNode(ioPorts.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Binding *binding = V2K_BindingOf(items->child(i));
        if (binding == nullptr)
            continue;
        const char *name = binding->getGeneratedName();
        // A binding with a link is treated as analog: its default is set with inVt as argument,
        // and it gets no constant below.
        bool analog = binding->link() != nullptr;
        // Whether a port is connected differs between instances of the same class, so the test is
        // written into the generated code instead of being decided here. For a port named a it
        // reads "if (!(mPoF_a & PORT_FLAG_MAPPED))", followed by mPoa.mInitialize().
        PrintfContext(ioContext,
                      "if (!(mPoF_%s & PORT_FLAG_MAPPED))\n{\nmPo%s.mInitialize(%s);\n}\n", name,
                      name, analog ? "inVt" : "");
        if (ioPorts.kind() == V2K_INPUT_DECL && !analog)
            PrintfContext(
                ioContext,
                "if (mPoF_%s & PORT_FLAG_EXPRESSION) {\nmPo%s.mAssign(vdtInteger(mPoE_%s));\n"
                "}\n",
                name, name, name);
    }
}

void initialization_DeclaredItem(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl,
                                 V2K_Object *inItem) {
    V2K_Object *name = inItem;
    V2K_Object *value = nullptr;
    // Finds the name being declared and, where there is one, its value. For "reg r = 1" the item
    // is an assignment with r on its left and 1 on its right; for an array the name is the first
    // child.
    switch (inItem->kind()) {
    case V2K_ID:
        break;
    case V2K_ARRAY_ID:
        name = static_cast<V2K_ArrayId *>(inItem)->child(0);
        break;
    case V2K_ASSIGN: {
        auto *assignment = static_cast<V2K_Assign *>(inItem);
        name = assignment->getLeft();
        if (name == nullptr || name->kind() != V2K_ID)
            V2K_ReportInternal(inItem);
        int type = ioDecl.typeCode();
        // This relies on the variable types having consecutive codes from V2K_TYPE_REG to
        // V2K_TYPE_TIME. A net such as "wire w = a" falls outside them and keeps value null; its
        // assignment is a driver, started further down.
        if (type >= V2K_TYPE_REG && type <= V2K_TYPE_TIME)
            value = assignment->getRight();
        break;
    }
    default:
        V2K_ReportInternal(inItem);
        VERILOG_Fail<VERILOG_BadNodeType>(&ioDecl, "bad node type\n");
    }
    V2K_Binding *binding = V2K_BindingOf(name);
    // A name can appear in two declarations, as in "output q; reg q;", but has one binding.
    // Writing only for the declaration that the binding records keeps the reset from being written
    // twice.
    if (binding == nullptr || binding->getDeclaration() != &ioDecl)
        return;
    // Other ports get no reset in this function, because initialization_Ports writes theirs.
    bool outputReg = binding->direction() == V2K_DIR_OUTPUT && binding->typeCode() == V2K_TYPE_REG;
    // An output reg is reset as every other register, then copied to its port.
    if (binding->direction() == V2K_DIR_NONE || outputReg) {
        initialization_Reference(ioContext, *binding);
        PrintfContext(ioContext, ".mInitialize();\n");
    }
    // The value has to follow the reset, which would otherwise wipe it out.
    if (value != nullptr) {
        initialization_Reference(ioContext, *binding);
        PrintfContext(ioContext, ".mBlockingAssign(");
        value->emitExpression(ioContext);
        PrintfContext(ioContext, ");\n");
    }
    // Runs the net's driver once so that the net starts with its assigned value. The function is
    // named after the assignment node, not after the net's binding.
    if (inItem->kind() == V2K_ASSIGN && VERILOG_IsNetWithDriver(ioDecl.typeCode()))
        PrintfContext(ioContext, "ok = ok && m%s();\n", inItem->getGeneratedName());
    // Last on purpose: the copy to the port must see the declaration value. For an output reg with
    // a value the order is mInitialize, mBlockingAssign, mPrC_.
    if (outputReg)
        PrintfContext(ioContext, "ok = ok && mPrC_%s();\n", binding->getGeneratedName());
}

void initialization_Declaration(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl) {
    V2K_Node *items = V2K_AsNode(ioDecl.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        // Events carry no value and drive nothing, so a plain reset is enough and the item is
        // looked up directly as a name.
        if (ioDecl.kind() == V2K_EVENT_DECL) {
            if (V2K_Binding *binding = V2K_BindingOf(item)) {
                initialization_Reference(ioContext, *binding);
                PrintfContext(ioContext, ".mInitialize();\n");
            }
            continue;
        }
        initialization_DeclaredItem(ioContext, ioDecl, item);
    }
}

// The declarations and events of a task, function or named block.
void initialization_LocalDeclarations(VERILOG_GenerationContext &ioContext, V2K_Object *inList) {
    V2K_Node *list = V2K_AsNode(inList);
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++) {
        V2K_Object *declaration = list->child(i);
        // Other kinds in the list are passed over without a message.
        if (declaration != nullptr &&
            (declaration->kind() == V2K_DECL || declaration->kind() == V2K_EVENT_DECL))
            initialization_Declaration(ioContext, *static_cast<V2K_Declaration *>(declaration));
    }
}

void initialization_ContAssign(VERILOG_GenerationContext &ioContext, V2K_ContAssign &ioAssignment) {
    const char *name = ioAssignment.getGeneratedName();
    // With a delay, the temporary is loaded from the target before the assignment's function runs.
    // "assign #5 y = a" gives "mTmp_N.mAssign(...)" with the reference to y, then "ok = ok &&
    // mN();", where N is the generated name.
    if (ioAssignment.getDelay() != nullptr) {
        V2K_Object *target = ioAssignment.getLeft();
        PrintfContext(ioContext, "mTmp_%s.mAssign(", name);
        switch (target != nullptr ? target->kind() : -1) {
        case V2K_ID:
        case V2K_SELECT:
            // For a select, the reference of the binding is written without any index. If no
            // binding is found, control falls into the default case, which throws and so does not
            // run on into the concatenation case.
            if (V2K_Binding *binding = V2K_TargetBinding(target)) {
                initialization_Reference(ioContext, *binding);
                break;
            }
            [[fallthrough]];
        default:
            V2K_ReportInternal(target != nullptr ? target : &ioAssignment);
            VERILOG_Fail<VERILOG_BadNodeType>(&ioAssignment, "bad node type\n");
        case V2K_CONCAT:
            target->emitExpression(ioContext);
            break;
        }
        PrintfContext(ioContext, ");\n");
    }
    PrintfContext(ioContext, "ok = ok && m%s();\n", name);
}

void initialization_Statements(VERILOG_GenerationContext &ioContext, V2K_Node *inList) {
    for (size_t i = 0; inList != nullptr && i < inList->childCount(); i++) {
        V2K_Object *statement = inList->child(i);
        if (statement == nullptr)
            continue;
        // The first group can contain waiting points, flags or local declarations, so it is
        // walked. The second group writes nothing here. A disable statement ends the build, while
        // an unknown kind draws a warning and is skipped.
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
        case V2K_EVENT_CONTROL_STMT:
        case V2K_DELAY_CONTROL_STMT:
        case V2K_WAIT:
            initialization_Walk(ioContext, statement);
            break;
        case V2K_DEASSIGN:
        case V2K_RELEASE:
        case V2K_TASK_CALL:
        case V2K_SYS_TASK_CALL:
        case V2K_EVENT_TRIGGER:
            break;
        case V2K_DISABLE:
            VERILOG_Fail<VERILOG_Unsupported>(statement, "'disable' statement not yet supported\n");
        default:
            VERILOG_ReportUnsupportedItem(inList->fileName(), inList->line(), statement);
            break;
        }
    }
}

// A process runs once from its start.
void initialization_Process(VERILOG_GenerationContext &ioContext, V2K_Node *inProcess,
                            size_t inBody, bool inResets) {
    // The body's flags are cleared before the process is called, since the call may run as far as
    // a wait; clearing afterwards would undo what that wait had set up.
    initialization_Children(ioContext, inProcess, {inBody});
    const char *name = inProcess->getGeneratedName();
    // The state member records where a suspended process resumes; NULL makes it begin at the top.
    // It is written for every always, but for an initial only if that has timing control.
    if (inResets)
        PrintfContext(ioContext, "mState%s = NULL;\n", name);
    PrintfContext(ioContext, "ok = ok && m%s();\n", name);
}

void initialization_Subprogram(VERILOG_GenerationContext &ioContext,
                               V2K_SubprogramDecl &ioSubprogram) {
    if (ioSubprogram.kind() == V2K_FUNCTION_DECL) {
        // The function's name also stands for its result variable, which is reset like a local.
        if (V2K_Binding *name = ioSubprogram.getNameBinding())
            PrintfContext(ioContext, "m%s.mInitialize();\n", name->getGeneratedName());
        initialization_LocalDeclarations(ioContext, ioSubprogram.getDeclarations());
        initialization_Walk(ioContext, ioSubprogram.getBody());
        return;
    }
    // While these two are set, references to the task's locals print in the form the task needs,
    // and the walk leaves out the mPrF_ flags of waits and event controls if the task can suspend.
    ioContext.mInConcurrentTask = ioSubprogram.hasTimingControl() ? 1 : 0;
    ioContext.mUseParentPath = 0;
    initialization_LocalDeclarations(ioContext, ioSubprogram.getDeclarations());
    initialization_Walk(ioContext, ioSubprogram.getBody());
    // The context's defaults are put back, not the values found on entry, so this must not be
    // called while another task is being written.
    ioContext.mInConcurrentTask = 0;
    ioContext.mUseParentPath = 1;
}

void initialization_Walk(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    if (inNode == nullptr)
        return;
    V2K_Node *node = V2K_AsNode(inNode);
    switch (inNode->kind()) {
    case V2K_INPUT_DECL:
    case V2K_OUTPUT_DECL:
    case V2K_INOUT_DECL:
        initialization_Ports(ioContext, *static_cast<V2K_Declaration *>(inNode));
        return;
    case V2K_DECL:
    case V2K_EVENT_DECL:
        initialization_Declaration(ioContext, *static_cast<V2K_Declaration *>(inNode));
        return;
    case V2K_TASK_DECL:
    case V2K_FUNCTION_DECL:
        initialization_Subprogram(ioContext, *static_cast<V2K_SubprogramDecl *>(inNode));
        return;
    case V2K_CONT_ASSIGN:
        initialization_ContAssign(ioContext, *static_cast<V2K_ContAssign *>(inNode));
        return;
    case V2K_INITIAL:
        // The body is child 0 of an initial but child 1 of an always.
        initialization_Process(ioContext, node, 0, inNode->hasTimingControl());
        return;
    case V2K_ALWAYS:
        initialization_Process(ioContext, node, 1, true);
        return;
    case V2K_SEQ_BLOCK:
    case V2K_FORK: {
        auto *block = static_cast<V2K_BlockBase *>(inNode);
        // An unnamed block has no declarations of its own to reset; its statements are walked
        // either way.
        if (block->getNameBinding() != nullptr)
            initialization_LocalDeclarations(ioContext, block->getDeclarations());
        initialization_Walk(ioContext, block->getStatements());
        return;
    }
    case V2K_STMT_LIST:
        initialization_Statements(ioContext, node);
        return;
    case V2K_ASSIGN:
    case V2K_NBASSIGN:
    case V2K_PARAM_DECL_INIT:
    case V2K_BRANCH_CONTRIBUTION:
    case V2K_INDIRECT_ASSIGN:
        // Only an intra-assignment control, as in "a = @(posedge clk) b", can hold a flag or
        // counter. A plain assignment writes nothing.
        if (VERILOG_HasIntraControl(node))
            initialization_Walk(ioContext, node->childOrNull(1));
        return;
    case V2K_PROC_ASSIGN:
    case V2K_FORCE:
        // Cleared inside a suspending task as well, unlike the flags of waits and event controls.
        PrintfContext(ioContext, "mPrF_%s = false;\n", inNode->getGeneratedName());
        return;
    case V2K_IF:
        initialization_Children(ioContext, inNode, {2, 4});
        return;
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        // Only the item list is walked; it leads through V2K_CASE_ITEM_LIST to the body of each
        // item.
        initialization_Children(ioContext, inNode, {2});
        return;
    case V2K_CASE_ITEM_LIST:
        for (size_t i = 0; i < node->childCount(); i++)
            initialization_Walk(ioContext, node->child(i));
        return;
    case V2K_WAIT:
        // A wait's flag, like an event control's, must not wake its process before it waits.
        if (!ioContext.mInConcurrentTask)
            PrintfContext(ioContext, "mPrF_%s = false;\n", inNode->getGeneratedName());
        initialization_Children(ioContext, inNode, {1});
        return;
    case V2K_CASE_ITEM:
    case V2K_REPEAT:
    case V2K_WHILE:
    case V2K_DELAY_CONTROL_STMT:
        initialization_Children(ioContext, inNode, {1});
        return;
    // A delay has no flag or counter. The empty case keeps it away from the default, which would
    // call the node's own emitInitialize.
    case V2K_DELAY_CONTROL_EXPR:
        return;
    case V2K_FOR:
        initialization_Children(ioContext, inNode, {3});
        return;
    case V2K_FOREVER:
    case V2K_REPEAT_CONTROL_EXPR:
    case V2K_EVENT_CONTROL_EXPR:
        initialization_Children(ioContext, inNode, {0});
        return;
    case V2K_EVENT_CONTROL_STMT:
        initialization_Children(ioContext, inNode, {0, 1});
        return;
    case V2K_REPEAT_CONTROL:
        // A counter is reset only when there is a repeat count. The object path goes out first and
        // the member name directly after it, so the two calls together form one reference.
        if (node->childOrNull(0) != nullptr) {
            inNode->writeObjectPath(ioContext);
            PrintfContext(ioContext, "m%s = 0;\n", inNode->getGeneratedName());
        }
        initialization_Children(ioContext, inNode, {1});
        return;
    case V2K_EVENT_CONTROL:
        if (!ioContext.mInConcurrentTask)
            PrintfContext(ioContext, "mPrF_%s = false;\n", inNode->getGeneratedName());
        return;
    case V2K_GATE_INSTANTIATION: {
        V2K_Binding *instance = static_cast<V2K_GateInstantiation *>(inNode)->getInstanceBinding();
        if (instance != nullptr)
            PrintfContext(ioContext, "m%s.mInitialize();\n", instance->getGeneratedName());
        return;
    }
    case V2K_NAME:
        PrintfContext(ioContext, " %s ", V2K_NameOf(inNode));
        return;
    default:
        // Kinds without a case here write their own text through emitInitialize. Module
        // instantiations from the third pass arrive this way.
        inNode->emitInitialize(ioContext);
        return;
    }
}

} // namespace

void V2K_Module::emitInitialize(VERILOG_GenerationContext &ioContext) {
    if (V2K_Object *items = getItems())
        items->emitInitialize(ioContext);
    if (kind() == V2K_MACROMODULE)
        return;
    // These come after the items, so the signals that an event's first argument reads already have
    // their starting values. An event without arguments is skipped, and a macromodule does not get
    // this far.
    for (V2K_Object *event : ioContext.mAnalogEvents) {
        V2K_Node *arguments = V2K_AsNode(static_cast<V2K_Node *>(event)->childOrNull(1));
        V2K_Object *first = arguments != nullptr ? arguments->childOrNull(0) : nullptr;
        if (first == nullptr)
            continue;
        PrintfContext(ioContext, "ok = ok && m%s.mInitialize((", event->getGeneratedName());
        first->emitExpression(ioContext);
        PrintfContext(ioContext, ").mToDouble());\n");
    }
}

void V2K_ModuleItemList::emitInitialize(VERILOG_GenerationContext &ioContext) {
    // Signals first, then the processes that read them, then the instances below.
    const std::initializer_list<int> passes[] = {{V2K_INPUT_DECL, V2K_OUTPUT_DECL, V2K_INOUT_DECL,
                                                  V2K_DECL, V2K_TASK_DECL, V2K_FUNCTION_DECL,
                                                  V2K_EVENT_DECL},
                                                 {V2K_CONT_ASSIGN, V2K_ALWAYS, V2K_INITIAL},
                                                 {V2K_INSTANTIATION, V2K_GATE_INSTANTIATION}};
    // Within a pass the source order is kept; across passes it does not matter. An initial written
    // above the reg it uses is still written after that reg's reset. An item whose kind is in none
    // of the lists is skipped silently.
    for (const std::initializer_list<int> &kinds : passes)
        for (size_t i = 0; i < childCount(); i++) {
            V2K_Object *item = child(i);
            if (item == nullptr)
                continue;
            for (int kind : kinds)
                if (item->kind() == kind)
                    initialization_Walk(ioContext, item);
        }
}

// Ports as a module's; the state starts unknown, or at the initial statement's value, which
// reaches the output at once.
void V2K_PrimitiveDecl::emitInitialize(VERILOG_GenerationContext &ioContext) {
    V2K_Node *declarations = V2K_AsNode(getDeclarations());
    const char *output = nullptr;
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *declaration = declarations->child(i);
        if (declaration == nullptr ||
            (declaration->kind() != V2K_INPUT_DECL && declaration->kind() != V2K_OUTPUT_DECL))
            continue;
        initialization_Ports(ioContext, *static_cast<V2K_Declaration *>(declaration));
        V2K_Node *names = V2K_AsNode(static_cast<V2K_Declaration *>(declaration)->getItems());
        V2K_Binding *first = names != nullptr ? V2K_BindingOf(names->childOrNull(0)) : nullptr;
        // The first name of the first output declaration that has a binding is taken as the
        // primitive's output.
        if (declaration->kind() == V2K_OUTPUT_DECL && output == nullptr && first != nullptr)
            output = first->getGeneratedName();
    }
    // Written even when an initial statement follows, so a primitive without one still starts from
    // a defined unknown state.
    PrintfContext(ioContext, "mReg = vctLogicX;\n");
    auto *table = static_cast<V2K_Table *>(V2K_AsNode(getTable()));
    auto *initial = table != nullptr ? V2K_AsNode(table->getInitial()) : nullptr;
    if (initial == nullptr)
        return;
    // The output name is needed only to pass on an initial value, so a missing output goes
    // unreported here when the table has no initial statement.
    if (output == nullptr)
        VERILOG_Fail<VERILOG_Semantic>(this, "missing output declaration\n");
    auto *assignment = static_cast<V2K_Assign *>(V2K_AsNode(initial->childOrNull(0)));
    if (assignment == nullptr || assignment->kind() != V2K_ASSIGN)
        VERILOG_Fail<VERILOG_BadNodeType>(initial, "bad node type\n");
    PrintfContext(ioContext, "mReg.mAssign(");
    assignment->getRight()->emitExpression(ioContext);
    // The strength is applied to mReg before it is scheduled, so the output receives the finished
    // value. For "initial q = 1'b0" the text assigns the value to mReg, calls mDriveStrength, then
    // schedules mReg on mPoq with delay 0.0.
    PrintfContext(ioContext,
                  ");\nmDriveStrength(&mReg);\nmPo%s.mSchedule(0.0, mOutputDriver, mReg);\n",
                  output);
}
