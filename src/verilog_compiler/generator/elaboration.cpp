// mElaborate's statements for a module's items: the module's own nets, variables, memories,
// events and genvars are registered with the kernel under their hierarchical names, net
// declaration assignments, continuous assignments and output regs get their kernel drivers, and
// then processes, instances and gates are elaborated, in two passes over the items so that every
// signal exists before anything drives or connects it.
#include <string>

#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Takes the caller's __LINE__, so the message names the check that failed and not this helper. It
// ends by throwing, so callers may use what they tested without a further branch.
[[noreturn]] void elaboration_BadNode(const V2K_Object *inNode, int inLine) {
    V2K_ReportInternal(inNode);
    VERILOG_ReportError("bad node type (internal error in %s:%d)\n", "verilog_elaboration", inLine);
    throw VERILOG_BadNodeType();
}

// Writes the C++ reference to a signal, as the port object when inPortObject is set and otherwise
// as the signal's own member. An output reg has both, so the flag decides which of the two is
// meant. The former setting is put back, so the call can stand in the middle of other output.
void elaboration_Member(VERILOG_GenerationContext &ioContext, V2K_Binding &inBinding,
                        bool inPortObject) {
    unsigned char ports = ioContext.mPortObjects;
    ioContext.mPortObjects = inPortObject ? 1 : 0;
    inBinding.writeReference(ioContext);
    ioContext.mPortObjects = ports;
}

// The name an object is registered under: its source name, or with --ip its generated name.
const char *elaboration_HierName(const VERILOG_GenerationContext &inContext,
                                 const V2K_Binding &inBinding) {
    return VERILOG_EscapeText(inContext.mIp ? inBinding.getGeneratedName() : inBinding.name(),
                              true);
}

// "<member>.mInstantiate(this, "<scope path><name>", Z3AV_Net, <ip>);"
void elaboration_Instantiate(VERILOG_GenerationContext &ioContext, V2K_Object *inItem,
                             V2K_Binding &inBinding) {
    // The variable form is used because the objects registered here belong to the module and are
    // not its ports. The scope path comes from the item's place in the tree, so a name declared in
    // an inner scope is registered below that scope; path and name are printed into one string
    // literal.
    elaboration_Member(ioContext, inBinding, false);
    PrintfContext(ioContext, ".mInstantiate(this, \"");
    inItem->writeScopePath(ioContext);
    PrintfContext(ioContext, "%s\", Z3AV_Net, %d);\n", elaboration_HierName(ioContext, inBinding),
                  ioContext.mIp);
}

void elaboration_DeclaredIdentifier(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl,
                                    V2K_Object *inItem) {
    V2K_Binding *binding = V2K_BindingOf(inItem);
    // Names declared first elsewhere (ports) are registered there.
    if (binding == nullptr || binding->getDeclaration() != &ioDecl)
        return;
    // No direction means an object of the module's own, which is registered under its plain name
    // and then given its declared delay, if any.
    if (binding->direction() == V2K_DIR_NONE) {
        elaboration_Instantiate(ioContext, inItem, *binding);
        // The kind is tested before the cast because just this kind of declaration has a delay to
        // ask for. The member is written a second time since the delay's text continues it as a
        // statement of its own.
        if (ioDecl.kind() == V2K_DECL)
            if (V2K_Object *delay = static_cast<V2K_Decl &>(ioDecl).getDeclDelay()) {
                elaboration_Member(ioContext, *binding, false);
                delay->emitElaborate(ioContext);
            }
        return;
    }
    // Of the ports, just an output reg goes on: it has a variable beside its port that needs
    // registering and a driver that carries the value across.
    if (binding->direction() != V2K_DIR_OUTPUT || binding->typeCode() != V2K_TYPE_REG)
        return;
    // The variable is registered with "(reg)" after its name, so q becomes "q(reg)" and stays
    // apart from the port q. After that the port object, written with the flag set, gets its
    // driver; for the generated name X that driver is mDr_mPoX.
    elaboration_Member(ioContext, *binding, false);
    PrintfContext(ioContext, ".mInstantiate(this, \"%s(reg)\", Z3AV_Net, %d);\n",
                  elaboration_HierName(ioContext, *binding), ioContext.mIp);
    elaboration_Member(ioContext, *binding, true);
    PrintfContext(ioContext, ".mInstantiateDriver(&mDr_mPo%s);\n", binding->getGeneratedName());
}

void elaboration_NetAssignment(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl,
                               V2K_Assign *inAssignment) {
    V2K_Object *target = inAssignment->getLeft();
    if (target == nullptr || target->kind() != V2K_ID)
        V2K_ReportInternal(inAssignment);
    V2K_Binding *binding = V2K_BindingOf(target);
    if (binding == nullptr)
        elaboration_BadNode(inAssignment, __LINE__);
    // A target that is a port is not registered here. The driver below is attached in both cases,
    // provided the declared type is one that takes drivers.
    if (binding->direction() == V2K_DIR_NONE)
        elaboration_Instantiate(ioContext, target, *binding);
    // Types that fail this test are done once registered. For the others the registration has to
    // come first in the generated code, since the driver is attached to the object just
    // instantiated.
    if (!VERILOG_IsNetWithDriver(ioDecl.typeCode()))
        return;
    elaboration_Member(ioContext, *binding, false);
    PrintfContext(ioContext, ".mInstantiateDriver(&mDr_%s_m%s);\n",
                  inAssignment->getGeneratedName(), binding->getGeneratedName());
}

void elaboration_Declaration(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl) {
    V2K_Node *items = V2K_AsNode(ioDecl.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        // Events and genvars are told by the kind of the declaration, so they are handled before
        // the kind of the item is looked at. Their `continue` goes to the next item of the loop
        // and skips the second switch.
        switch (ioDecl.kind()) {
        case V2K_EVENT_DECL:
            if (V2K_Binding *binding = V2K_BindingOf(item))
                elaboration_Instantiate(ioContext, item, *binding);
            continue;
        case V2K_GENVAR_DECL:
            if (V2K_Binding *binding = V2K_BindingOf(item)) {
                elaboration_Member(ioContext, *binding, false);
                // Registered under the source name with "(genvar)" added, even with --ip, where
                // other objects take their generated name. A genvar i thus appears as "i(genvar)".
                PrintfContext(ioContext,
                              ".mInstantiate(this, \"%s(genvar)\", Z3AV_Net, true, -1);\n",
                              VERILOG_EscapeText(binding->name(), true));
            }
            continue;
        default:
            break;
        }
        switch (item->kind()) {
        case V2K_ID:
            elaboration_DeclaredIdentifier(ioContext, ioDecl, item);
            break;
        // A memory's name is the first child of the array node. It is registered once as a whole;
        // its dimensions play no part in this statement.
        case V2K_ARRAY_ID: {
            V2K_Object *name = static_cast<V2K_ArrayId *>(item)->child(0);
            if (V2K_Binding *binding = V2K_BindingOf(name))
                elaboration_Instantiate(ioContext, name, *binding);
            break;
        }
        case V2K_ASSIGN:
            elaboration_NetAssignment(ioContext, ioDecl, static_cast<V2K_Assign *>(item));
            break;
        default:
            elaboration_BadNode(item, __LINE__);
        }
    }
}

// The local declarations of a task or function (its nets, variables and events).
void elaboration_LocalDeclarations(VERILOG_GenerationContext &ioContext,
                                   V2K_SubprogramDecl &ioSubprogram) {
    V2K_Node *declarations = V2K_AsNode(ioSubprogram.getDeclarations());
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *declaration = declarations->child(i);
        // The kind test also guards the cast. Declarations of other kinds in the list, such as
        // parameters, are skipped without an error, unlike unknown items at module level.
        if (declaration != nullptr &&
            (declaration->kind() == V2K_DECL || declaration->kind() == V2K_EVENT_DECL))
            elaboration_Declaration(ioContext, *static_cast<V2K_Declaration *>(declaration));
    }
}

void elaboration_Subprogram(VERILOG_GenerationContext &ioContext,
                            V2K_SubprogramDecl &ioSubprogram) {
    // In Verilog a function's name is also the variable that holds its result, so it is registered
    // like one, before the function's local declarations.
    if (ioSubprogram.kind() == V2K_FUNCTION_DECL) {
        V2K_Binding *name = ioSubprogram.getNameBinding();
        if (name == nullptr)
            elaboration_BadNode(&ioSubprogram, __LINE__);
        PrintfContext(ioContext, "m%s.mInstantiate(this, \"%s\", Z3AV_Net, %d);\n",
                      name->getGeneratedName(), elaboration_HierName(ioContext, *name),
                      ioContext.mIp);
        elaboration_LocalDeclarations(ioContext, ioSubprogram);
        return;
    }
    // mElaborate runs in the module object: no path through the task's parent.
    ioContext.mInConcurrentTask = ioSubprogram.hasTimingControl() ? 1 : 0;
    ioContext.mUseParentPath = 0;
    elaboration_LocalDeclarations(ioContext, ioSubprogram);
    ioContext.mInConcurrentTask = 0;
    ioContext.mUseParentPath = 1;
}

void elaboration_ContAssign(VERILOG_GenerationContext &ioContext, V2K_ContAssign &ioAssignment) {
    V2K_Object *target = ioAssignment.getLeft();
    switch (target != nullptr ? target->kind() : -1) {
    case V2K_ID:
    case V2K_SELECT: {
        // For a bit or part select the driver is attached to the whole signal: `assign y[3] = a;`
        // names the port object or member of y, and the index does not appear in this statement.
        // The driver's name joins the assignment and the signal.
        V2K_Binding *binding = V2K_TargetBinding(target);
        if (binding == nullptr)
            elaboration_BadNode(&ioAssignment, __LINE__);
        elaboration_Member(ioContext, *binding, true);
        PrintfContext(ioContext, ".mInstantiateDriver(&mDr_%s_%s);\n",
                      ioAssignment.getGeneratedName(), binding->getGeneratedName());
        return;
    }
    case V2K_CONCAT:
        // A concatenation has no single signal to name, so the target is written as a nested
        // expression and the driver carries the assignment's name alone.
        VERILOG_WriteElaborationTarget(ioContext, target);
        PrintfContext(ioContext, ".mInstantiateDriver(&mDr_%s);\n",
                      ioAssignment.getGeneratedName());
        return;
    default:
        elaboration_BadNode(&ioAssignment, __LINE__);
    }
}

} // namespace

// A driven target in elaboration position: a part select's own signal, a bit, or the parts of a
// concatenation nested pairwise to the right.
void VERILOG_WriteElaborationTarget(VERILOG_GenerationContext &ioContext, V2K_Object *inTarget) {
    // Prints an expression without a semicolon, so the caller can append a call to it or place it
    // among arguments. It calls itself for the elements of a concatenation.
    switch (inTarget != nullptr ? inTarget->kind() : -1) {
    case V2K_ID:
        if (V2K_Binding *binding = V2K_BindingOf(inTarget))
            elaboration_Member(ioContext, *binding, true);
        else
            PrintfContext(ioContext, "m%s", inTarget->getGeneratedName());
        return;
    case V2K_SELECT: {
        auto *select = static_cast<V2K_Select *>(inTarget);
        // Exactly one index or range is accepted, because the code below looks at the first select
        // alone and would otherwise drop the rest silently.
        if (select->getSelectCount() != 1) {
            VERILOG_ReportError("%s(%d): internal error in %s:%d\n", select->fileName(),
                                select->line(), "verilog_elaboration", __LINE__);
            throw VERILOG_InternalError();
        }
        V2K_Object *part = select->getSelect(0);
        switch (part != nullptr ? part->kind() : -1) {
        case V2K_RANGE:
            // A part select has a signal member of its own, named after the select node, so
            // neither the vector nor the bounds are written here. A single bit, in the default
            // case, is written as the vector's member with the index in brackets.
            PrintfContext(ioContext, "m%s", select->getGeneratedName());
            return;
        case V2K_ADDCOLON_RANGE:
        case V2K_SUBCOLON_RANGE:
            VERILOG_Fail<VERILOG_Unsupported>(select, "add and sub range are not yet supported\n");
        default:
            elaboration_Member(ioContext, *select->getBinding(), true);
            PrintfContext(ioContext, "[");
            ioContext.printScalar(part, 2);
            PrintfContext(ioContext, "]");
            return;
        }
    }
    case V2K_CONCAT: {
        auto *concat = static_cast<V2K_Node *>(inTarget);
        size_t count = concat->childCount();
        if (count == 0)
            VERILOG_Fail<VERILOG_Semantic>(inTarget, "concatenation without any element\n");
        // Each element but the last opens a pair whose second half is all that follows. With {a,
        // b, c} and V for the template name the text is V(a, V(b, c)): two openings, then two
        // closing parentheses from the loop below. A single element is written bare. The nested
        // form {a, {b, c}} gives the same text.
        for (size_t i = 0; i < count; i++) {
            V2K_Object *element = concat->child(i);
            int kind = element != nullptr ? element->kind() : -1;
            // Checked before recursing, so an element of another kind, or a null one, is reported
            // against the whole concatenation and does not reach the default case.
            if (kind != V2K_ID && kind != V2K_SELECT && kind != V2K_CONCAT)
                VERILOG_Fail<VERILOG_BadNodeType>(inTarget, "Internal error, bad node type\n");
            if (i + 1 < count)
                PrintfContext(ioContext, "vprSignalLogicVector<vdtLogic>(");
            VERILOG_WriteElaborationTarget(ioContext, element);
            if (i + 1 < count)
                PrintfContext(ioContext, ", ");
        }
        for (size_t i = 1; i < count; i++)
            PrintfContext(ioContext, ")");
        return;
    }
    default:
        inTarget->emitElaborate(ioContext);
        return;
    }
}

void V2K_Module::emitElaborate(VERILOG_GenerationContext &ioContext) {
    if (V2K_Object *items = getItems())
        items->emitElaborate(ioContext);
}

void V2K_ModuleItemList::emitElaborate(VERILOG_GenerationContext &ioContext) {
    // Declarations first, so that every signal exists before it is driven or connected.
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *item = child(i);
        if (item == nullptr)
            continue;
        // First pass. The kinds with nothing to register are listed by name so that an unknown
        // kind raises an error here; the second pass ignores kinds it does not know. A new item
        // kind therefore has to be added to this switch even if it needs no statement.
        switch (item->kind()) {
        case V2K_DECL:
        case V2K_EVENT_DECL:
        case V2K_GENVAR_DECL:
            elaboration_Declaration(ioContext, *static_cast<V2K_Declaration *>(item));
            break;
        case V2K_TASK_DECL:
        case V2K_FUNCTION_DECL:
            elaboration_Subprogram(ioContext, *static_cast<V2K_SubprogramDecl *>(item));
            break;
        case V2K_NET_DISCIPLINE_DECL:
        case V2K_BRANCH_DECL:
        case V2K_INPUT_DECL:
        case V2K_OUTPUT_DECL:
        case V2K_INOUT_DECL:
        case V2K_PARAM_DECL:
        case V2K_SPECPARAM_DECL:
        case V2K_LOCALPARAM_DECL:
        case V2K_CONT_ASSIGN:
        case V2K_ALWAYS:
        case V2K_INITIAL:
        case V2K_SPECIFY_BLOCK:
        case V2K_DEFPARAM:
        case V2K_INSTANTIATION:
        case V2K_GATE_INSTANTIATION:
        case V2K_ANALOG_BLOCK:
        case V2K_GROUND_DECL:
        case V2K_WREAL_DECL:
            break;
        default:
            elaboration_BadNode(item, __LINE__);
        }
    }
    // The nets of a discipline are bound before the instances below take them as ports.
    if (ioContext.mAms)
        VERILOG_AnalogNetItems(ioContext, this, ANALOG_ELABORATE);
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *item = child(i);
        if (item == nullptr)
            continue;
        // Second pass, in source order. Drivers and instances written here may refer to signals
        // declared further down in the module, because the first pass has already registered them.
        switch (item->kind()) {
        case V2K_CONT_ASSIGN:
            elaboration_ContAssign(ioContext, *static_cast<V2K_ContAssign *>(item));
            break;
        case V2K_SPECIFY_BLOCK:
        case V2K_INSTANTIATION:
        case V2K_GATE_INSTANTIATION:
            item->emitElaborate(ioContext);
            break;
        case V2K_ALWAYS:
        case V2K_INITIAL:
            // Counted, so that a design of processes alone still has a logic part to run.
            PrintfContext(ioContext, "if (!Z3AV_ProcessCount(LANG_VERILOG)) return false;\n");
            break;
        default:
            // Processes are bound through their dispatchers and their first call; analog
            // items below.
            break;
        }
    }
    // The analog blocks name the quantities of nets bound above.
    if (ioContext.mAms) {
        VERILOG_AnalogBlockItems(ioContext, this, ANALOG_ELABORATE);
        VERILOG_AnalogEvents(ioContext, ANALOG_ELABORATE);
    }
}
