// The library's natures and disciplines as classes of every unit built from it: a nature class
// binds a quantity of the nature to an unknown of the analog solver; a discipline class is the
// type of the nets that carry it.
#include <cstdio>
#include <cstring>
#include <memory>

#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/unit_frame.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The name hashed under the module instance's name, then bound to a solver unknown and to the
// nature's tolerance.
constexpr const char *kBindQuantity =
    "mQtyAbsTol = Z3AV_InstantiateTolerance(mNatName, mUnits, mAbsTol);\n"
    "mIndex = Z3AV_InstantiateAmsQuantity(theHashName, mNatName);\n"
    "return (mIndex != -1);\n};\n";

constexpr const char *kModuleInstanceName = "(inModule == NULL) ? NULL : inModule->mInstanceName";

void natures_WriteClassHead(FILE *ioHeader, const char *inClass) {
    fprintf(ioHeader,
            "class %s : public vdtNature\n{\npublic:\nstatic const char *mNatName;\n"
            "static const double mAbsTol;\nstatic const char *mAccess;\nstatic const char "
            "*mUnits;\npublic:\n",
            inClass);
}

// The quantity of an explicit name.
void natures_WriteNamedInstantiate(FILE *ioHeader) {
    fprintf(ioHeader,
            "bool mInstantiate(vprModule *inModule, const char *inName)\n{\n"
            "const char *theHashName = NULL;\n"
            "theHashName = Z3AV_HashNamedEntity(Z3AV_QUANTITY_DECL, %s, \"%%s\", inName);\n%s",
            kModuleInstanceName, kBindQuantity);
}

// One overload that names the quantity by the access function (or the prefix) and the format
// of its operands; the format is the kernel's, so that no name is cut or overflows.
void natures_WriteOperandInstantiate(FILE *ioHeader, const char *inParameters, const char *inFormat,
                                     const char *inArguments) {
    fprintf(ioHeader,
            "bool mInstantiate(vprModule *inModule, const char *inPrefix, %s)\n{\n"
            "const char *theHashName = NULL;\nif (inPrefix == NULL) {\n"
            "theHashName = Z3AV_HashNamedEntity(Z3AV_QUANTITY_DECL, %s, \"%s\", mAccess, %s);\n"
            "}\nelse {\n"
            "theHashName = Z3AV_HashNamedEntity(Z3AV_QUANTITY_DECL, %s, \"%s\", inPrefix, %s);\n"
            "}\n%s",
            inParameters, kModuleInstanceName, inFormat, inArguments, kModuleInstanceName, inFormat,
            inArguments, kBindQuantity);
}

void natures_WriteStatics(FILE *ioImplementation, const char *inClass, const char *inNatName,
                          double inAbsTol, const char *inAccess, const char *inUnits) {
    fprintf(ioImplementation,
            "const char *%s::mNatName = \"%s\";\nconst double %s::mAbsTol = %e;\n"
            "const char *%s::mAccess = \"%s\";\nconst char *%s::mUnits = \"%s\";\n",
            inClass, inNatName, inClass, inAbsTol, inClass, VERILOG_EscapeText(inAccess), inClass,
            VERILOG_EscapeText(inUnits));
}

// The built-in natures of the quantities of ddt and idt.
void natures_WriteBuiltin(VERILOG_GenerationContext &ioContext, const char *inName,
                          double inAbsTol) {
    natures_WriteClassHead(ioContext.mHppFile, inName);
    natures_WriteNamedInstantiate(ioContext.mHppFile);
    fprintf(ioContext.mHppFile, "const char *mGetNatName() const { return mNatName;}\n};\n");
    natures_WriteStatics(ioContext.mCppFile, inName, inName, inAbsTol, "F", "SI");
}

// The value of a constant expression as a real, else the default.
double natures_RealOf(V2K_Object *inValue, double inDefault) {
    if (inValue == nullptr)
        return inDefault;
    if (inValue->kind() == V2K_VALUE) {
        V2K_ConstValue *value = static_cast<V2K_Value *>(inValue)->value();
        return value != nullptr ? value->realValue() : inDefault;
    }
    int isSigned = 0;
    computeExprWidth(inValue, &isSigned, V2K_SIZE_FULL);
    std::unique_ptr<V2K_ConstValue> value(inValue->evaluateConstant(0));
    return value != nullptr ? value->realValue() : inDefault;
}

// The text of a string value, or null.
const char *natures_TextOf(V2K_Object *inValue) {
    if (inValue == nullptr || inValue->kind() != V2K_VALUE)
        return nullptr;
    V2K_ConstValue *value = static_cast<V2K_Value *>(inValue)->value();
    return value != nullptr ? value->text() : nullptr;
}

} // namespace

void VERILOG_WriteLibraryNatures(VERILOG_GenerationContext &ioContext) {
    natures_WriteBuiltin(ioContext, "default_ddt", 1.0e-3);
    natures_WriteBuiltin(ioContext, "default_idt", 1.0e-6);
    const V2K_Lib *library = ioContext.mLibrary;
    if (library == nullptr)
        return;
    for (const V2K_SideList *list : {&library->natures(), &library->disciplines()})
        for (size_t i = 0; i < list->count(); i++) {
            list->at(i)->assignNames(ioContext);
            list->at(i)->declare(ioContext);
        }
}

void V2K_Nature::declare(VERILOG_GenerationContext &ioContext) {
    const char *cls = getGeneratedName();
    FILE *h = ioContext.mHppFile;
    natures_WriteClassHead(h, cls);
    natures_WriteOperandInstantiate(h, "vdtDiscipline* inLeftNet, vdtDiscipline *inRightNet",
                                    "%s_%s_to_%s", "inLeftNet->mGetName(), inRightNet->mGetName()");
    natures_WriteOperandInstantiate(h, "vdtDiscipline *inLeftNet", "%s_%s_to_REF",
                                    "inLeftNet->mGetName()");
    natures_WriteOperandInstantiate(h, "vdtBranch *inBranch", "%s_%s", "inBranch->mGetName()");
    natures_WriteNamedInstantiate(h);
    fprintf(h, "const char *mGetNatName() const { return mNatName;}\n};\n");

    for (size_t i = 0; i < getAttributeCount(); i++) {
        const char *attribute = getAttributeName(i);
        if (strcmp(attribute, "abstol") != 0 && strcmp(attribute, "access") != 0 &&
            strcmp(attribute, "units") != 0 && strcmp(attribute, "ddt_nature") != 0 &&
            strcmp(attribute, "idt_nature") != 0)
            VERILOG_Fail<VERILOG_Unsupported>(this, "not yet supported attribute\n");
    }
    // A derived nature has the attributes it does not set from the nature it derives from.
    double absTol = natures_RealOf(findAttribute("abstol"), 1.0e-6);
    const char *access = V2K_NameOf(findAttribute("access"));
    const char *units = natures_TextOf(findAttribute("units"));
    std::string natName = std::string("default_") + getName();
    natures_WriteStatics(ioContext.mCppFile, cls, natName.c_str(), absTol,
                         access != nullptr ? access : "F", units != nullptr ? units : "SI");
}

void V2K_Discipline::declare(VERILOG_GenerationContext &ioContext) {
    const char *cls = getGeneratedName();
    const char *potential = VERILOG_PotentialClass(this);
    const char *flow = VERILOG_FlowClass(this);
    FILE *h = ioContext.mHppFile;
    if (potential != nullptr && flow != nullptr)
        fprintf(h, "class %s : public vdtConservDisc<%s, %s >\n", cls, potential, flow);
    else if (potential != nullptr)
        fprintf(h, "class %s : public vdtSigFlowDisc<%s >\n", cls, potential);
    else
        fprintf(h, "class %s : public vdtDiscipline\n", cls);
    fprintf(h, "{\npublic:\nstatic const char *mDiscName;\nstatic bool mIsContinuousDomain;\n};\n");
    fprintf(ioContext.mCppFile, "const char *%s::mDiscName = \"%s\";\n", cls,
            VERILOG_EscapeText(getName()));
    fprintf(ioContext.mCppFile, "bool %s::mIsContinuousDomain = %s;\n", cls,
            getDomain() == V2K_KW_CONTINUOUS ? "true" : "false");
}
