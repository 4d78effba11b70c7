// STANDIN: the writers of the design units' classes and entry points, of packages and of use
// clauses are not built yet. Until they are, an entity or architecture is an empty class whose
// Elaborate makes an instance and whose other entry points answer 1, a configuration elaborates
// its entity's class, a package's entry points answer 1, and use clauses add no include,
// dependency or call. A unit built so links, loads and is catalogued, but simulates nothing: an
// entity or architecture that declares or does anything is refused rather than run without it.
#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// The C++ name of a declaration: extended identifiers are encoded.
std::string standin_Name(vifNode inDeclaration) {
    // Messages and dependencies use the plain simple name. This encoded form is for text that must
    // be a C++ identifier, so the two can differ for an extended identifier.
    return vhdl_EncodeIdentifier(vhdl_SimpleName(inDeclaration));
}

// Refuses a unit whose declarations or statements would be left out of its class.
void standin_RefuseContent(vifNode inUnit, const char *inDescription) {
    // Both lists must be empty for the unit to pass; a single declaration or a single statement is
    // enough to refuse it.
    if (vifListLength(vifGet_has_decl_s(inUnit)) == 0 &&
        vifListLength(vifGet_has_stm_s(inUnit)) == 0)
        return;
    // The exception is thrown without a text, so the message has to be issued first for the user
    // to learn which unit was refused.
    KORVA_Error("%s: its declarations and statements cannot be simulated yet (VHDL behaviour is "
                "not generated yet)\n",
                inDescription);
    throw VHDL_Unsupported();
}

} // namespace

// The prefix names the exported functions and the class is what they create and delete. They are
// separate parameters because a configuration has no class of its own: for library LIB, entity E
// and configuration C the prefix is LIB_E_C and the class is E.
void VHDL_Compiler::WriteUnitEntryPoints(const std::string &inPrefix, const std::string &inClass) {
    const char *prefix = inPrefix.c_str();
    const char *base = mBaseName.c_str();
    // Each head serves twice, for the prototype in the header and for the definition in the
    // fragment, which keeps the two in step. The bodies below pick heads by position, so
    // reordering this table means changing the indices 0, 2 and {1, 3, 4, 5} as well.
    const char *heads[][2] = {
        {"Elaborate", "(T_Z3AVHandle *outInstance, const char *inHierName, int32_t inStamp)"},
        {"Initialize", "(T_Z3AVHandle inInstance, int32_t inStamp, double *ioVt)"},
        {"Finalize", "(T_Z3AVHandle inInstance)"},
        {"AmsLink", "(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioExpRow)"},
        {"AmsBim", "(T_Z3AVHandle inInstance, int32_t inStamp, TRANS_PARAM_BIM *inBim, int32_t "
                   "*ioExpRow)"},
        {"AmsConverge", "(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioExpRow, double "
                        "*ires, unsigned char *ioFv, int32_t inAnalysis)"},
    };
    for (const auto &head : heads)
        Print(mHeaderStream, "extern \"C\" %s_export short %s_%s%s;\n", base, prefix, head[0],
              head[1]);
    FILE *c = mFragments[0];
    Print(c, "short %s_Elaborate%s\n{\n", prefix, heads[0][1]);
    // The nothrow form turns a failed allocation into NULL instead of an exception leaving an
    // extern "C" function. The generated function then answers 0 with *outInstance NULL, and 1 on
    // success.
    Print(c, "*outInstance = new (std::nothrow) %s();\nreturn *outInstance != NULL;\n}\n",
          inClass.c_str());
    Print(c, "short %s_Finalize%s\n{\n", prefix, heads[2][1]);
    // The handle is cast back to the class that Elaborate created, since the handle itself does
    // not tell delete which destructor to run. A NULL handle answers 0 and deletes nothing.
    Print(c, "if (inInstance == NULL) {\nreturn 0;\n}\ndelete (%s *)inInstance;\nreturn 1;\n}\n",
          inClass.c_str());
    // These are Initialize, AmsLink, AmsBim and AmsConverge. Elaborate and Finalize got their own
    // bodies above and would be defined twice if listed here.
    for (int entry : {1, 3, 4, 5})
        Print(c, "short %s_%s%s\n{\nreturn 1;\n}\n", prefix, heads[entry][0], heads[entry][1]);
}

void VHDL_Compiler::WriteEntityClass(vifNode inEntity) {
    // The refusal comes before the first Print, so a refused entity leaves no half-written class
    // in the header or the fragment.
    standin_RefuseContent(inEntity, ("entity " + vhdl_SimpleName(inEntity)).c_str());
    std::string name = standin_Name(inEntity);
    std::string prefix = mCurrentLibrary->mName + "_" + name;
    const char *base = mBaseName.c_str();
    // Architecture classes derive from this one. The virtual destructor lets an architecture's
    // object be deleted correctly through a pointer to the entity's class.
    Print(mHeaderStream, "class %s\n{\npublic:\n    virtual ~%s() {}\n};\n", name.c_str(),
          name.c_str());
    // GetPortName, SetGeneric and SetPort are written for entities alone; the entry points shared
    // with architectures and configurations come from WriteUnitEntryPoints. Each parameter list
    // appears once here and once in the definition below, and both must change together: in C++ a
    // differing list declares another overload instead of defining this function.
    Print(mHeaderStream, "extern \"C\" %s_export const char *%s_GetPortName(short inIndex);\n",
          base, prefix.c_str());
    Print(mHeaderStream,
          "extern \"C\" %s_export short %s_SetGeneric(const char *inHierName, const char *inName, "
          "const char *inType, int32_t inLong, double inDouble, void *inVoid);\n",
          base, prefix.c_str());
    Print(mHeaderStream,
          "extern \"C\" %s_export short %s_SetPort(short inLang, const char *inHierName, const "
          "char *inName, const char *inType, const char *inActualName, void *inValue, int32_t "
          "inLong, double inDouble, short inFlags, short inMode);\n",
          base, prefix.c_str());
    FILE *c = mFragments[0];
    // Every index answers NULL, so a caller asking for port names finds none.
    Print(c, "const char *%s_GetPortName(short inIndex)\n{\nreturn NULL;\n}\n", prefix.c_str());
    Print(c,
          "short %s_SetGeneric(const char *inHierName, const char *inName, const char *inType, "
          "int32_t inLong, double inDouble, void *inVoid)\n{\nreturn 1;\n}\n",
          prefix.c_str());
    Print(c,
          "short %s_SetPort(short inLang, const char *inHierName, const char *inName, const char "
          "*inType, const char *inActualName, void *inValue, int32_t inLong, double inDouble, "
          "short inFlags, short inMode)\n{\nreturn 1;\n}\n",
          prefix.c_str());
    WriteUnitEntryPoints(prefix, name);
    WriteEntityCatalogEntry(inEntity);
}

void VHDL_Compiler::WriteArchitectureClass(vifNode inArchitecture) {
    // The message names the entity too, because an architecture's name is unique only within its
    // entity.
    standin_RefuseContent(inArchitecture,
                          ("architecture " + vhdl_SimpleName(inArchitecture) + " of entity " +
                           vhdl_SimpleName(vifGet_has_entity_name(inArchitecture)))
                              .c_str());
    std::string entity = standin_Name(vifGet_has_entity_name(inArchitecture));
    // Architecture RTL of entity ADDER in library LIB gives the class ADDER_RTL and the entry
    // point prefix LIB_ADDER_RTL.
    std::string name = entity + "_" + standin_Name(inArchitecture);
    // A base class must be complete where it is derived from, so the entity's class definition has
    // to precede this text when the generated header is compiled.
    Print(mHeaderStream, "class %s : public %s\n{\n};\n", name.c_str(), entity.c_str());
    WriteUnitEntryPoints(mCurrentLibrary->mName + "_" + name, name);
    WriteArchitectureCatalogEntry(inArchitecture);
}

void VHDL_Compiler::WriteConfiguration(vifNode inConfiguration) {
    vifNode entityName = vifGet_has_entity_name(inConfiguration);
    std::string entity = standin_Name(entityName);
    // File names are lower case while C++ names keep their spelling: LIB and ADDER give the file
    // lib_adder.hpp, but the namespace below stays LIB.
    std::string entityBase = vhdl_Lower(mCurrentLibrary->mName + "_" + entity);
    // The header of the configured entity, which declares the class and its exports.
    RecordInclude((entityBase + ".hpp").c_str());
    // The header text is inside the library's namespace at this point. The namespace is closed
    // around the include and reopened after it, as the included declarations would otherwise land
    // in a nested namespace.
    Print(mHeaderStream, "}\n#include \"%s.hpp\"\nnamespace %s\n{\n", entityBase.c_str(),
          mCurrentLibrary->mName.c_str());
    // The dependency is recorded under the simple name, not the encoded C++ name used for the
    // file.
    mCurrentUnit->AddDependency(mCurrentLibrary->mName.c_str(), vhdl_SimpleName(entityName).c_str(),
                                nullptr);
    WriteUnitEntryPoints(
        mCurrentLibrary->mName + "_" + entity + "_" + standin_Name(inConfiguration), entity);
    WriteConfigurationCatalogEntry(inConfiguration);
}

void VHDL_Compiler::WritePackageEntryPoints(vifNode inPackage) {
    std::string prefix = mCurrentLibrary->mName + "_" + standin_Name(inPackage);
    const char *base = mBaseName.c_str();
    // The kernel's types of the entry points' heads.
    Print(mHeaderStream, "}\n#include \"korva_enum.h\"\nnamespace %s\n{\n",
          mCurrentLibrary->mName.c_str());
    // The first column is the return type and also selects the body below: a type starting with
    // 's' (short) gets "return 1;", while void gets an empty body. A new return type has to fit
    // that test.
    const char *heads[][2] = {
        {"short", "Elaborate(int32_t inStamp)"},
        {"short", "AmsLink(int32_t inStamp, int32_t *ioExpRow)"},
        {"short", "AmsBim(int32_t inStamp, TRANS_PARAM_BIM *inBim, int32_t *ioExpRow)"},
        {"short", "AmsConverge(int32_t inStamp, int32_t *ioExpRow, double *ires, unsigned char "
                  "*ioFv, ANALYSISTYPE inAnalysis)"},
        {"void", "Initialize(int32_t inStamp)"},
        {"void", "Finalize()"},
    };
    for (const auto &head : heads) {
        Print(mHeaderStream, "extern \"C\" %s_export %s %s_%s;\n", base, head[0], prefix.c_str(),
              head[1]);
        Print(mFragments[0], "%s %s_%s\n{\n%s}\n", head[0], prefix.c_str(), head[1],
              head[0][0] == 's' ? "return 1;\n" : "");
    }
}

void VHDL_Compiler::WritePackageBodyEntryPoints(vifNode inPackageBody) {
    // The prefix comes from the name the body refers to, so it equals the package's own prefix.
    // The distinct names InitializeBody and FinalizeBody keep these functions from clashing with
    // the package's Initialize and Finalize.
    std::string prefix =
        mCurrentLibrary->mName + "_" + standin_Name(vifGet_has_name(inPackageBody));
    for (const char *head : {"InitializeBody(int32_t inStamp)", "FinalizeBody()"}) {
        Print(mHeaderStream, "extern \"C\" %s_export void %s_%s;\n", mBaseName.c_str(),
              prefix.c_str(), head);
        Print(mFragments[0], "void %s_%s\n{\n}\n", prefix.c_str(), head);
    }
}

// A configuration's dependency on its entity does not pass through here; WriteConfiguration
// records it directly.
void VHDL_Compiler::CollectUseDependencies(VHDL_Unit *, vifNode) {}

void VHDL_Compiler::WriteUseIncludes(vifNode) {}

void VHDL_Compiler::WriteUseClauses(EntryPhase, vifNode) {}
