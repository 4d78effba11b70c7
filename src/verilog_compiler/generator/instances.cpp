// Module instances in a unit: the handle and callback table of the instantiated unit's object,
// its elaboration under the instance's hierarchical name through the unit's callbacks, and the
// forwarding of initialisation and of the analog link and load calls to it.
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

bool instance_HasEntries(V2K_Object *inList) {
    V2K_Node *list = V2K_AsNode(inList);
    return list != nullptr && list->childCount() > 0;
}

// The generated name of the instance.
const char *instance_Name(const V2K_Instantiation &inInstance) {
    V2K_Binding *binding = inInstance.getInstanceBinding();
    if (binding == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(&inInstance, "internal error during generation\n");
    return binding->getGeneratedName();
}

// The name the instance is hashed under in the hierarchy.
const char *instance_HierName(const VERILOG_GenerationContext &inContext,
                              const V2K_Instantiation &inInstance) {
    return inContext.mIp ? instance_Name(inInstance) : inInstance.getInstanceName();
}

} // namespace

// Parameter values, delays, strengths, port connections and instance arrays are bound by the
// instance generator; an instance that has one stops the build as not yet supported.
void V2K_Instantiation::declare(VERILOG_GenerationContext &ioContext) {
    for (V2K_Object *part :
         {childOrNull(0), getRange(), getConnections(), getParameterAssignments()})
        if (instance_HasEntries(part) || (part != nullptr && !part->isList()))
            VERILOG_NotSupported(part);
    const char *name = instance_Name(*this);
    PrintfContext(ioContext, "T_Z3AVHandle m%s;\nT_Z3AVModelCallbacks *m%s_cb;\n", name, name);
}

void V2K_Instantiation::emitConstructor(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    PrintfContext(ioContext, ",m%s(NULL),m%s_cb(NULL)\n", name, name);
}

void V2K_Instantiation::emitElaborate(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    const char *module = VERILOG_EscapeText(getTypeName(), true);
    PrintfContext(ioContext,
                  "theHashName = Z3AV_HashNamedEntity(Z3AV_MODULE_DECL, mInstanceName, \"%s\");\n",
                  VERILOG_EscapeText(instance_HierName(ioContext, *this), true));
    // The unit is catalogued under the library of the module that instantiates it.
    PrintfContext(ioContext,
                  "if (!Z3AV_GetModelCallbacks(Z3AV_FindModel(\"%s\", \"%s\", \"\"), &m%s_cb)) {\n"
                  "KORVA_VERILOG_Error(\"unable to find model '%s' of instance '%%s'\\n\", "
                  "theHashName);\nreturn false;\n}\n",
                  VERILOG_EscapeText(ioContext.mLibraryName), VERILOG_EscapeText(getTypeName()),
                  name, module);
    PrintfContext(ioContext,
                  "ok = ok && (m%s_cb->mElaborate != NULL) && (m%s_cb->mElaborate(&(m%s), "
                  "theHashName, inStamp));\n",
                  name, name, name);
}

void V2K_Instantiation::emitInitialize(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    PrintfContext(ioContext,
                  "if (m%s != NULL) {\nok = ok && (m%s_cb->mInitialize != NULL) && "
                  "(m%s_cb->mInitialize(m%s, inStamp, inVt));\n} else {\n"
                  "KORVA_VERILOG_Error(\"%%s\", \"unable to initialize component '%s'\\n\");\n"
                  "ok = 0;\n}\n",
                  name, name, name, name, VERILOG_EscapeText(getTypeName()));
}

// The kernel finalizes the top level only: each instance ends the instances it elaborated, which
// their units then delete.
void V2K_Instantiation::emitFinalize(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    PrintfContext(ioContext,
                  "if (m%s != NULL && m%s_cb != NULL && m%s_cb->mFinalize != NULL) {\n"
                  "ok = m%s_cb->mFinalize(m%s) && ok;\nm%s = NULL;\n}\n",
                  name, name, name, name, name, name);
}

void V2K_Instantiation::emitAmsLink(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    PrintfContext(ioContext,
                  "if (m%s != NULL) {\ntheOk = theOk && (m%s_cb->mAmsLink != NULL) && "
                  "(m%s_cb->mAmsLink(m%s, inStamp, ioExpRow));\n} else {\n"
                  "KORVA_VERILOG_Error(\"%%s\", \"unable to link AMS matrix for component "
                  "'%s'\\n\");\ntheOk = 0;\n}\n",
                  name, name, name, name, VERILOG_EscapeText(instance_HierName(ioContext, *this)));
}

void V2K_Instantiation::emitAmsBim(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    PrintfContext(ioContext,
                  "if (m%s != NULL) {\ntheOk = theOk && (m%s_cb->mAmsBim != NULL) && "
                  "(m%s_cb->mAmsBim(m%s, inStamp, inBim, ioExpRow));\n} else {\n"
                  "KORVA_VERILOG_Error(\"%%s\", \"unable to build AMS matrix for component "
                  "'%s'\\n\");\ntheOk = 0;\n}\n",
                  name, name, name, name, VERILOG_EscapeText(instance_HierName(ioContext, *this)));
}
