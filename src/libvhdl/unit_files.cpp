// The files of one design unit: the check that the unit names only libraries its library may
// use, the collection of its dependencies, and the fixed skeleton of its header and source
// around the writer of its kind: include guard, export macro, release string, namespace of its
// library; and the catalogue entry GetModelCallbacks through which the kernel finds its entry
// points.
#include <cerrno>
#include <cstring>
#include <strings.h>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"
#include "platform/files.h"

namespace {

// Libraries every unit may name without a reference library of the pattern file.
const char *const kAlwaysReferenced[] = {"STD", "IEEE", "EASICS_PACKAGES", "KORVA", "WORK"};

// The failure of a unit's writer, named by its kind and the current base name.
void files_ReportKindFailure(int32_t inKind, const std::string &inBaseName) {
    // No case tests for va_package_body: it is what remains after the other four, so callers must
    // pass one of the five unit kinds, or the message names the wrong one.
    const char *kind = inKind == va_configuration_decl  ? "configuration"
                       : inKind == va_entity_decl       ? "entity"
                       : inKind == va_architecture_body ? "architecture"
                       : inKind == va_package_decl      ? "package"
                                                        : "package body";
    KORVA_Error("error during generation of %s %s\n", kind, inBaseName.c_str());
}

// The items of a node list, in order.
template <typename F> void files_ForEach(vifList inList, F inVisit) {
    // The next item is read after the visit, so a visitor must leave the current item in place. A
    // return inside the visitor ends that one visit and not the loop. An empty list yields item 0
    // and no visit.
    for (vifItem item = vifListFirst(inList); item != 0; item = vifItemNext(item))
        inVisit(vifItemNode(item));
}

} // namespace

// Both CollectUnitDependencies and GenerateUnit call this first and stop on false, so a unit
// naming an unreferenced library fails before any of its output is opened.
bool VHDL_Compiler::CheckReferencedLibraries(VHDL_Library *inLibrary, vifNode inRoot) {
    bool referenced = true;
    files_ForEach(vifGet_has_referenced_lib_s(inRoot), [&](vifNode inDesignLibrary) {
        // The fixed names are compared exactly and in upper case, while the unit's own library is
        // compared without regard to case.
        std::string name = vhdl_SimpleName(inDesignLibrary);
        for (const char *always : kAlwaysReferenced)
            if (name == always)
                return;
        // A unit may always name its own library.
        if (!referenced || strcasecmp(name.c_str(), inLibrary->mName.c_str()) == 0 ||
            inLibrary->FindReferenceLibrary(name.c_str()) != nullptr)
            return;
        KORVA_Error("for library '%s', library '%s' is not referenced in the .pat file\n",
                    inLibrary->mName.c_str(), name.c_str());
        KORVA_Message("add in the .pat file: .VHDL ADD LIBRARY=%s REFLIB=%s\n",
                      inLibrary->mName.c_str(), name.c_str());
        // Once this is false the condition above returns early for every later library, so only
        // the first missing one is reported. With A and B both missing, the messages name A alone.
        referenced = false;
    });
    return referenced;
}

// Follows the context clause only and writes no code. The result tells whether the library check
// passed; a failure while collecting is reported but does not turn it to false.
bool VHDL_Compiler::CollectUnitDependencies(VHDL_Library *inLibrary, VHDL_Unit *inUnit,
                                            vifUnitHandle *inHandle) {
    vifNode root = vifUnitRoot(inHandle);
    if (!CheckReferencedLibraries(inLibrary, root))
        return false;
    // Read before the try block so that the handler can still name the kind of the unit.
    int32_t kind = vifKind(vifGet_has_unit(root));
    switch (kind) {
    case va_configuration_decl:
    case va_entity_decl:
    case va_architecture_body:
    case va_package_decl:
    case va_package_body:
        // The five kinds share one path, because the imports hang on the root and not on the unit
        // node. An exception ends the loop, so imports after the failing one are not visited.
        try {
            files_ForEach(vifGet_has_import_s(root),
                          [&](vifNode inItem) { CollectUseDependencies(inUnit, inItem); });
        } catch (const VHDL_Exception &) {
            files_ReportKindFailure(kind, mBaseName);
        }
        break;
    default:
        KORVA_Error("bad node type (internal error in %s:%d - got %s)\n", VHDL_HERE,
                    vhdl_KindName(vifGet_has_unit(root)).c_str());
        break;
    }
    return true;
}

// Prepares the files and the shared state, hands the root to the writer of its kind, then commits
// the header and merges the source fragments. The result is true only if the writer, the commit
// and the merge all succeeded.
bool VHDL_Compiler::GenerateUnit(VHDL_Library *inLibrary, VHDL_Unit *inUnit,
                                 vifUnitHandle *inHandle) {
    vifNode root = vifUnitRoot(inHandle);
    if (!CheckReferencedLibraries(inLibrary, root))
        return false;
    try {
        // These members outlive a unit, so they are reset here to keep counters and modes of the
        // previous unit out of this one.
        mUniqueIndex = 0;
        mExpressionDepth = 0;
        mPreviousValueMode = false;
        mStaticNameMode = false;
        inUnit->BeginGeneration(inLibrary->mDirectory.c_str(), "cpp", mDependencyFile.c_str(),
                                mIncludeCount, mFragmentCount);
        RotateFragmentFiles();
        std::string directory = vhdl_ExpandPath(inLibrary->mDirectory);
        std::string header = directory + "/" + inUnit->mBaseName + ".hpp";
        // The header replaces the older one only once it is complete.
        if (!platform_BeginReplacement(header.c_str(), mHeaderFile)) {
            KORVA_Error("unable to open the file '%s' for writing\n", header.c_str());
            AbandonUnitFiles();
            return false;
        }
        mHeaderStream = mHeaderFile.mFile;
        // The Generate methods and the writers below them read the library and unit from these
        // members, so both must be set before the switch. The early return above comes before this
        // point and has nothing to reset.
        mCurrentLibrary = inLibrary;
        mCurrentUnit = inUnit;
        bool generated = false;
        vifNode unitNode = vifGet_has_unit(root);
        switch (vifKind(unitNode)) {
        case va_entity_decl:
            generated = GenerateEntity(root);
            break;
        case va_architecture_body:
            generated = GenerateArchitecture(root);
            break;
        case va_configuration_decl:
            generated = GenerateConfiguration(root);
            break;
        case va_package_decl:
            generated = GeneratePackage(root);
            break;
        case va_package_body:
            generated = GeneratePackageBody(root);
            break;
        default:
            KORVA_Error("bad node type (internal error in %s:%d - got %s)\n", VHDL_HERE,
                        vhdl_KindName(unitNode).c_str());
            break;
        }
        mCurrentLibrary = nullptr;
        mCurrentUnit = nullptr;
        mHeaderStream = nullptr;
        // A failed commit fails the unit even if its writer succeeded. The message reads errno, so
        // no other call may come between the commit and the report.
        if (!platform_CommitReplacement(mHeaderFile)) {
            KORVA_Error("unable to write the file '%s' (%s)\n", header.c_str(), strerror(errno));
            generated = false;
        }
        // Merged into its own variable first: written directly behind the && below, the merge
        // would be skipped whenever the writer had failed.
        bool merged = MergeFragmentFiles(inLibrary->mDirectory.c_str(), inUnit->mBaseName.c_str());
        // Emptied once the unit is merged, so that the next unit does not find entries of this
        // one.
        mWrittenAggregates.clear();
        mTypeConversions.clear();
        return generated && merged;
    } catch (const VHDL_Exception &) {
        KORVA_Error("error during generation of design unit %s\n", inUnit->mBaseName.c_str());
    }
    // The Generate methods catch the VHDL_Exception of their writer and return false, so this path
    // serves an exception from the steps around them. The files are then abandoned instead of
    // committed and merged.
    mCurrentLibrary = nullptr;
    mCurrentUnit = nullptr;
    AbandonUnitFiles();
    return false;
}

// Must be written before the source includes its own header. For the base name work_counter it
// defines work_counter_export as dllexport on Windows; the header's #ifndef then leaves that
// definition alone, where a definition by the header would be dllimport.
void VHDL_Compiler::WriteSourceHead(const char *inPragmaHeader, bool inReleaseHeader) {
    FILE *c = mFragments[0];
    const char *base = mBaseName.c_str();
    Print(c, "#ifdef __GNUC__\n#  pragma implementation \"%s\"\n#endif\n", inPragmaHeader);
    Print(c, "#if defined(_WIN32) && !defined(unix)\n#  define %s_export __declspec(dllexport)\n",
          base);
    Print(c, "#else\n#  define %s_export\n#endif\n", base);
    if (inReleaseHeader)
        Print(c, "#include \"korva_version.h\"\n");
}

// The #ifndef lets one header serve both sides: the unit's own source has defined the macro
// already, while other sources that include the header get the import form.
void VHDL_Compiler::WriteHeaderExportMacro() {
    FILE *h = mHeaderStream;
    const char *base = mBaseName.c_str();
    Print(h, "#ifndef %s_export\n#  if defined(_WIN32) && !defined(unix)\n", base);
    Print(h, "#    define %s_export __declspec(dllimport)\n#  else\n#    define %s_export\n", base,
          base);
    Print(h, "#  endif\n#endif\n");
}

// Goes to fragment 0 after the namespace has been opened there. The C linkage keeps the exported
// symbol free of the namespace, so it has the same name in every unit that has one.
void VHDL_Compiler::WriteReleaseString() {
    FILE *c = mFragments[0];
    Print(c, "extern \"C\" %s_export void GetReleaseString(char *outString)\n{\n",
          mBaseName.c_str());
    // The doubled percent signs pass through Print and arrive in the generated source as
    // "%s_%d_%d_%d", the format for the generated sprintf.
    Print(c, "sprintf(outString, \"%%s_%%d_%%d_%%d\", COMPILER, RELEASE_MAJOR, RELEASE_MINOR, "
             "TRANS_REVISION_VHDL_AMS);\n}\n");
}

// Called before the header opens its namespace, since an #include written inside it would place
// the declarations of the other header in the wrong namespace.
void VHDL_Compiler::WriteContextIncludes(vifNode inRoot) {
    files_ForEach(vifGet_has_import_s(inRoot), [&](vifNode inItem) { WriteUseIncludes(inItem); });
    WriteUseClauses(PHASE_DECLARATION, vifGet_has_unit(inRoot));
}

// Closes what the callers opened: the namespace of the header, and that of the source, which is
// opened in fragment 0 and closed in fragment 2 so that fragment 1 falls inside it. inGuard must
// be the name used in the #ifndef at the top.
void VHDL_Compiler::WriteSkeletonTail(const char *inGuard) {
    Print(mHeaderStream, "}\n");
    Print(mFragments[2], "}\n");
    Print(mHeaderStream, "#endif /* %s_INCLUDED */\n", inGuard);
}

// The shared frame of entity, configuration and package, whose headers differ only in the writer
// passed as a member pointer and in one include. Needs mCurrentLibrary and the header stream set
// by GenerateUnit.
bool VHDL_Compiler::GeneratePrimaryUnit(vifNode inRoot, void (VHDL_Compiler::*inWriter)(vifNode)) {
    vifNode unit = vifGet_has_unit(inRoot);
    int32_t kind = vifKind(unit);
    try {
        const char *base = mBaseName.c_str();
        const char *library = mCurrentLibrary->mName.c_str();
        RecordInclude((mBaseName + ".hpp").c_str());
        std::string header = mBaseName + ".hpp";
        // The release header is asked for because WriteReleaseString follows and its generated
        // code uses macros that must be defined by then.
        WriteSourceHead(header.c_str(), true);
        Print(mFragments[0], "#include \"%s.hpp\"\nnamespace %s\n{\n", base, library);
        Print(mHeaderStream, "#ifndef %s_INCLUDED\n#define %s_INCLUDED\n", base, base);
        Print(mHeaderStream, "#ifdef __GNUC__\n#  pragma interface \"%s.hpp\"\n#endif\n", base);
        WriteHeaderExportMacro();
        WriteReleaseString();
        if (kind == va_entity_decl)
            Print(mHeaderStream, "#include \"korva_enum.h\"\n");
        WriteContextIncludes(inRoot);
        Print(mHeaderStream, "namespace %s\n{\n", library);
        (this->*inWriter)(unit);
        WriteSkeletonTail(base);
        return true;
    } catch (const VHDL_Exception &) {
        // Reported here with the kind, and turned into false, so that GenerateUnit still runs its
        // normal closing steps.
        files_ReportKindFailure(kind, mBaseName);
    }
    return false;
}

bool VHDL_Compiler::GenerateEntity(vifNode inRoot) {
    return GeneratePrimaryUnit(inRoot, &VHDL_Compiler::WriteEntityClass);
}

bool VHDL_Compiler::GenerateConfiguration(vifNode inRoot) {
    return GeneratePrimaryUnit(inRoot, &VHDL_Compiler::WriteConfiguration);
}

bool VHDL_Compiler::GeneratePackage(vifNode inRoot) {
    return GeneratePrimaryUnit(inRoot, &VHDL_Compiler::WritePackageEntryPoints);
}

// Has its own frame because an architecture depends on its entity: the entity's header is included
// and its dependencies are taken over.
bool VHDL_Compiler::GenerateArchitecture(vifNode inRoot) {
    vifNode architecture = vifGet_has_unit(inRoot);
    try {
        const char *base = mBaseName.c_str();
        const char *library = mCurrentLibrary->mName.c_str();
        std::string entityName = vhdl_SimpleName(vifGet_has_entity_name(architecture));
        // Has to give the base name under which the entity's own header was written. Library WORK
        // and entity COUNTER, if the encoding leaves that name as it is, give work_counter and so
        // work_counter.hpp.
        std::string entityBase =
            vhdl_Lower(mCurrentLibrary->mName + "_" + vhdl_EncodeIdentifier(entityName));
        RecordInclude((entityBase + ".hpp").c_str());
        RecordInclude((mBaseName + ".hpp").c_str());
        WriteSourceHead((mBaseName + ".hpp").c_str(), true);
        Print(mFragments[0], "#include \"%s.hpp\"\nnamespace %s {\n", base, library);
        Print(mHeaderStream, "#ifndef %s_INCLUDED\n#define %s_INCLUDED\n", base, base);
        Print(mHeaderStream, "#include \"%s.hpp\"\n", entityBase.c_str());
        Print(mHeaderStream, "#ifdef __GNUC__\n#  pragma interface \"%s.hpp\"\n#endif\n", base);
        WriteHeaderExportMacro();
        WriteReleaseString();
        WriteContextIncludes(inRoot);
        // The architecture links against its entity and everything the entity uses.
        mCurrentUnit->AddDependency(library, entityName.c_str(), nullptr);
        // If the entity is not found in the library, only the direct dependency added above
        // remains.
        if (const VHDL_Unit *entity = mCurrentLibrary->FindUnit(entityName.c_str()))
            mCurrentUnit->AddDependencies(entity->mDependencies);
        Print(mHeaderStream, "namespace %s {\n", library);
        WriteArchitectureClass(architecture);
        WriteSkeletonTail(base);
        return true;
    } catch (const VHDL_Exception &) {
        files_ReportKindFailure(va_architecture_body, mBaseName);
    }
    return false;
}

bool VHDL_Compiler::GeneratePackageBody(vifNode inRoot) {
    vifNode body = vifGet_has_unit(inRoot);
    try {
        const char *base = mBaseName.c_str();
        const char *library = mCurrentLibrary->mName.c_str();
        std::string packageName = vhdl_SimpleName(vifGet_has_name(body));
        std::string packageBase =
            vhdl_Lower(mCurrentLibrary->mName + "_" + vhdl_EncodeIdentifier(packageName));
        RecordInclude((packageBase + ".hpp").c_str());
        RecordInclude((mBaseName + "_body.hpp").c_str());
        // The package's source carries the release string.
        WriteSourceHead((mBaseName + "_body.hpp").c_str(), false);
        Print(mFragments[0], "#include \"%s.hpp\"\n#include \"%s_body.hpp\"\nnamespace %s\n{\n",
              packageBase.c_str(), base, library);
        Print(mHeaderStream, "#ifndef %s_body_INCLUDED\n#define %s_body_INCLUDED\n", base, base);
        Print(mHeaderStream, "#ifdef __GNUC__\n#  pragma interface \"%s_body.hpp\"\n#endif\n",
              base);
        WriteHeaderExportMacro();
        WriteContextIncludes(inRoot);
        mCurrentUnit->AddDependency(library, packageName.c_str(), nullptr);
        Print(mHeaderStream, "namespace %s\n{\n", library);
        WritePackageBodyEntryPoints(body);
        // The guard comment has to carry the same "_body" suffix as the #ifndef printed above.
        WriteSkeletonTail((mBaseName + "_body").c_str());
        return true;
    } catch (const VHDL_Exception &) {
        files_ReportKindFailure(va_package_body, mBaseName);
    }
    return false;
}

// Writes the function that fills in the callback table. Library WORK, entity COUNTER and body RTL
// give WORK_COUNTER_SetPort for the ports, but WORK_COUNTER_RTL_Elaborate for the phases.
void VHDL_Compiler::WriteCatalogEntry(vifNode inUnit, int32_t inKind, const std::string &inEntity,
                                      const std::string &inBody) {
    // Reported and then thrown, so the Generate method above ends the unit as failed.
    if (vifKind(inUnit) != inKind) {
        KORVA_Error("bad node type (internal error in %s:%d - got %s)\n", VHDL_HERE,
                    vhdl_KindName(inUnit).c_str());
        throw VHDL_BadNodeType();
    }
    FILE *c = mFragments[1];
    const std::string &library = mCurrentLibrary->mName;
    // Declared first with C linkage and the export macro; the definition printed next takes both
    // over from this declaration.
    Print(c,
          "extern \"C\" %s_export short GetModelCallbacks(char *, char *, char *, "
          "T_Z3AVModelCallbacks *);\n",
          mBaseName.c_str());
    Print(c, "short GetModelCallbacks(char *outLibrary, char *outModel, char *outBody, "
             "T_Z3AVModelCallbacks *outCallbacks)\n{\n");
    // The generated function checks all four pointers before it writes through any of them.
    Print(c, "if ((outLibrary == NULL) || (outModel == NULL) || (outBody == NULL) || "
             "(outCallbacks == NULL))\n{\nreturn false;\n}\n");
    // The names handed out are the plain VHDL names, escaped only to fit in a string literal; the
    // encoded forms are used for function names alone.
    Print(c, "strcpy(outLibrary, \"%s\");\n", vhdl_EscapeText(library).c_str());
    Print(c, "strcpy(outModel, \"%s\");\n", vhdl_EscapeText(inEntity).c_str());
    Print(c, "strcpy(outBody, \"%s\");\n", vhdl_EscapeText(inBody).c_str());
    // Exported names are made of identifiers: extended ones are encoded.
    std::string entity = library + "_" + vhdl_EncodeIdentifier(inEntity);
    // Without a body name the phase callbacks carry the entity's name alone, which are the
    // functions WriteEntityInitialize and WriteEntityFinalize produce for those two phases.
    std::string unit = inBody.empty() ? entity : entity + "_" + vhdl_EncodeIdentifier(inBody);
    Print(c, "outCallbacks->mGetGenericName = NULL;\n");
    // Generics and ports belong to the entity, so these callbacks never carry the body name.
    for (const char *member : {"GetPortName", "SetGeneric", "SetPort"})
        Print(c, "outCallbacks->m%s = %s_%s;\n", member, entity.c_str(), member);
    for (const char *member :
         {"Elaborate", "AmsLink", "AmsBim", "AmsConverge", "Initialize", "Finalize"})
        Print(c, "outCallbacks->m%s = %s_%s;\n", member, unit.c_str(), member);
    Print(c, "return true;\n}\n");
}

void VHDL_Compiler::WriteEntityCatalogEntry(vifNode inUnit) {
    WriteCatalogEntry(inUnit, va_entity_decl, vhdl_SimpleName(inUnit), "");
}

void VHDL_Compiler::WriteArchitectureCatalogEntry(vifNode inUnit) {
    WriteCatalogEntry(inUnit, va_architecture_body, vhdl_SimpleName(vifGet_has_entity_name(inUnit)),
                      vhdl_SimpleName(inUnit));
}

// A configuration takes the place of the body name, so its phase callbacks are the exports written
// by WriteConfigurationExport.
void VHDL_Compiler::WriteConfigurationCatalogEntry(vifNode inUnit) {
    WriteCatalogEntry(inUnit, va_configuration_decl,
                      vhdl_SimpleName(vifGet_has_entity_name(inUnit)), vhdl_SimpleName(inUnit));
}
