// The build driver: a library clears its source files' sections of the units index and builds
// its design units one after another; a module build runs the generator's passes in their fixed
// order into the unit's header and implementation, writes the unit library's entry points around
// them, and compiles and links the two files into "<library>_<module>.vlg" through the services
// library. The first failure ends the run.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "korva/plugin.h"
#include "korva/services.h"
#include "platform/paths.h"
#include "verilog_compiler/front_end/index_files.h"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/dispatchers.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/unit_frame.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// SERVICE_Compile and SERVICE_Link both take this table, so what the external tools say reaches
// the user through the same reporting functions as the compiler's own messages.
const ExecuteProcessCallbacks kReporters = {VERILOG_ReportMessage, VERILOG_ReportWarning,
                                            VERILOG_ReportError,   VERILOG_WriteOut,
                                            VERILOG_WriteErr,      nullptr};

const char kSupportContact[] = "the Korva maintainers";

// Unit names become file names, INI keys and compiler arguments: only letters, digits, '_' and
// '$' may appear in them.
bool build_IsPlainUnitName(const std::string &inName) {
    // The loop below would accept an empty name, so it is refused here.
    if (inName.empty())
        return false;
    // isalnum is undefined for negative values, and a plain char may be negative for bytes above
    // 127, hence the cast.
    for (char c : inName)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$')
            return false;
    return true;
}

// Library "work" and module "amp" give "work_amp". V2K_Lib::build uses this string as the index
// key, and the unit builds use it as the base name of the files and the prefix of the generated
// functions, so all of them must form it here to stay in step.
std::string build_UnitName(const char *inLibrary, const char *inUnit) {
    return std::string(inLibrary) + "_" + inUnit;
}

// Takes the joined name, not the module name alone: 1023 characters and the terminating zero just
// fill the kernel's 1024 bytes. The length is tested first, and that message leaves the name out.
void build_CheckUnitName(const V2K_Object *inUnit, const std::string &inName) {
    // The kernel takes the names into buffers of 1024 bytes.
    if (inName.size() > 1023) {
        VERILOG_ReportError("%s(%d): unit name refused: longer than 1023 characters\n",
                            inUnit->fileName(), inUnit->line());
        throw VERILOG_Semantic();
    }
    if (build_IsPlainUnitName(inName))
        return;
    VERILOG_ReportError("%s(%d): unit name '%s' refused: it may hold only letters, digits, '_' "
                        "and '$'\n",
                        inUnit->fileName(), inUnit->line(), VERILOG_EscapeText(inName.c_str()));
    throw VERILOG_Semantic();
}

// Without its index entry the kernel would never load the unit.
[[noreturn]] void build_IndexFailure(const char *inIndex) {
    VERILOG_ReportError("unable to write the units index '%s'\n", inIndex);
    throw VERILOG_InternalError();
}

// The units index section of a source file: its absolute path, as the kernel looks it up.
std::string build_SectionName(const char *inSource) {
    std::string absolute;
    // When the path cannot be made absolute, the name as given serves as the section name, so the
    // unit is still indexed.
    return platform_MakeAbsolute(inSource, absolute) ? absolute : std::string(inSource);
}

// The cast is unchecked and relies on a library's children being design units. A missing name
// reads as empty, so neither the string building nor the progress message is handed a null
// pointer.
const char *build_UnitText(const V2K_Object *inUnit) {
    const char *name = static_cast<const V2K_DesignUnit *>(inUnit)->getName();
    return name != nullptr ? name : "";
}

// The files of a unit build: a failure anywhere closes them and removes the temporary files;
// the header and implementation stay for the user to read.
class UnitFiles {
public:
    // Nothing is opened yet. The object works on the context's own file pointers, so the context
    // must outlive it.
    explicit UnitFiles(VERILOG_GenerationContext &ioContext) : mContext(ioContext) {}
    // Runs on normal exit and while an exception unwinds. After finish() both pointers are null,
    // so no file is closed twice, but the temporary files are still discarded and mOutput is still
    // reset.
    ~UnitFiles() { close(); }
    UnitFiles(const UnitFiles &) = delete;
    UnitFiles &operator=(const UnitFiles &) = delete;

    // Opens the implementation, then the header; reports a file that cannot be opened.
    void open() {
        // With output directory "out" and unit "work_amp" the files are "out/work_amp.cpp" and
        // "out/work_amp.hpp".
        std::string base = std::string(mContext.mOutputDir) + "/" + mContext.mUnitName;
        mCppPath = base + ".cpp";
        mHppPath = base + ".hpp";
        // Each handle goes into the context as soon as it is open: if the header then fails to
        // open, the destructor finds the implementation there and closes it.
        mContext.mCppFile = openForWriting(mCppPath);
        mContext.mHppFile = openForWriting(mHppPath);
    }
    void close() {
        VERILOG_DiscardTempFiles(mContext);
        for (FILE **file : {&mContext.mCppFile, &mContext.mHppFile}) {
            if (*file != nullptr)
                fclose(*file);
            *file = nullptr;
        }
        // mOutput is an alias of one of the two files during a build, so it must not outlive them.
        mContext.mOutput = nullptr;
    }
    // Closes both files, reporting a write that failed.
    void finish() {
        bool written = true;
        for (FILE **file : {&mContext.mCppFile, &mContext.mHppFile}) {
            // The calls stand to the left of "&& written" so that they run even after an earlier
            // failure. The other way round, a failed write would skip fclose and lose the handle
            // when the pointer is cleared.
            written = ferror(*file) == 0 && written;
            written = fclose(*file) == 0 && written;
            *file = nullptr;
        }
        // Tested after the loop, so both files are closed and their pointers cleared before the
        // exception leaves.
        if (!written) {
            VERILOG_ReportError("unable to write the files of unit '%s'\n",
                                mContext.mUnitName.c_str());
            throw VERILOG_InternalError();
        }
    }
    const std::string &cppPath() const { return mCppPath; }
    const std::string &hppPath() const { return mHppPath; }

private:
    FILE *openForWriting(const std::string &inPath) {
        // Mode "w" empties a file left by an earlier build of the same unit.
        FILE *file = fopen(inPath.c_str(), "w");
        if (file == nullptr) {
            VERILOG_ReportError("unable to open file '%s' for writing\n", inPath.c_str());
            throw VERILOG_InternalError();
        }
        return file;
    }

    VERILOG_GenerationContext &mContext;
    std::string mCppPath;
    std::string mHppPath;
};

// The four comment lines that open both files.
void build_WriteBanner(FILE *ioFile, const std::string &inPath, const char *inDate,
                       const char *inSource) {
    fprintf(ioFile, "// File:    %s\n", VERILOG_EscapeText(inPath.c_str()));
    // The format has no line break because inDate brings its own; see build_LocalTime.
    fprintf(ioFile, "// Date:    %s", inDate);
    // __DATE__ is the day this source file was compiled, so it dates the compiler, while the line
    // above dates the unit.
    fprintf(ioFile, "// Release: %s %d.%d.%d%s (%s)\n", "KORVA", KORVA_RELEASE_MAJOR,
            KORVA_RELEASE_MINOR, KORVA_RELEASE_BUILD, "", __DATE__);
    fprintf(ioFile, "// Source:  %s\n", VERILOG_EscapeText(inSource));
    fprintf(ioFile, "//\n");
}

// Leaves the include guard and the library's namespace open. The unit's build() closes them with
// its last write to the header, so what is written to the header in between lies inside both.
void build_WriteHeaderHead(VERILOG_GenerationContext &ioContext, const UnitFiles &inFiles,
                           const char *inDate, const char *inSource) {
    FILE *h = ioContext.mHppFile;
    const char *unit = ioContext.mUnitName.c_str();
    build_WriteBanner(h, inFiles.hppPath(), inDate, inSource);
    fprintf(h, "#ifndef %s_INCLUDED\n#define %s_INCLUDED\n", unit, unit);
    fprintf(h, "#ifdef __GNUC__\n#  pragma interface \"%s.hpp\"\n#endif\n", unit);
    // The #ifndef lets the implementation win: it defines the macro as dllexport before including
    // this header, while another file that includes the header on Windows gets dllimport.
    fprintf(h,
            "#ifndef %s_export\n#  if defined(_WIN32) && !defined(unix)\n"
            "#    define %s_export __declspec(dllimport)\n#  else\n#    define %s_export\n"
            "#  endif\n#endif\n",
            unit, unit, unit);
    fprintf(h, "#include \"mixcomp.hpp\"\n");
    fprintf(h, "namespace %s\n{\n", ioContext.mLibraryName);
}

// The implementation head with the informational entry points; the dependency literal is
// written by the module item list.
void build_WriteImplementationHead(VERILOG_GenerationContext &ioContext, const UnitFiles &inFiles,
                                   const char *inDate, const char *inSource,
                                   V2K_Object *inDependencies) {
    FILE *c = ioContext.mCppFile;
    const char *unit = ioContext.mUnitName.c_str();
    build_WriteBanner(c, inFiles.cppPath(), inDate, inSource);
    fprintf(c, "#ifdef __GNUC__\n#  pragma implementation \"%s.hpp\"\n#endif\n", unit);
    // Must be written before the #include of the unit's header, whose own definition of the macro
    // would otherwise come first and select dllimport.
    fprintf(c,
            "#if defined(_WIN32) && !defined(unix)\n#  define %s_export __declspec(dllexport)\n"
            "#else\n#  define %s_export\n#endif\n",
            unit, unit);
    // The generated GetReleaseString prints this macro at the front of its text.
    fprintf(c, "#define COMPILER \"%s\"\n", VERILOG_EscapeText(ioContext.mCompiler));
    fprintf(c, "#include \"korva_version.h\"\n#include \"%s.hpp\"\nnamespace %s\n{\n", unit,
            ioContext.mLibraryName);
    // The kernel hands a buffer of 1024 bytes for the release.
    fprintf(
        c,
        "extern \"C\" %s_export void GetReleaseString(char *outString);\n"
        "void GetReleaseString(char *outString)\n{\n"
        "snprintf(outString, 1024, \"%%s_%%d_%%d_%%d\", COMPILER, RELEASE_MAJOR, RELEASE_MINOR, "
        "TRANS_REVISION_MIXCOMP);\n}\n",
        unit);
    fprintf(c,
            "extern \"C\" %s_export short GetSourceFilePath(char *outString, int32_t inLength);\n"
            "short GetSourceFilePath(char *outString, int32_t inLength)\n{\n"
            "if (outString == NULL || inLength < 1) return 0;\n",
            unit);
    // strncpy adds no terminating zero when the text fills the buffer, so the generated code sets
    // the last byte itself: with a length of 4, "top.v" comes back as "top". The length test above
    // keeps inLength - 1 from going below zero.
    fprintf(c, "strncpy(outString, c%s::smFileName, inLength);\n", ioContext.mClassName);
    fprintf(c, "outString[inLength - 1] = '\\0';\nreturn 1;\n}\n");
    // Ends inside an open string literal. Whatever is written next becomes part of that literal
    // until the closing quote below, so nothing else may be written to the file in between.
    fprintf(c,
            "extern \"C\" %s_export short GetModelDependencies(char *outString, int32_t "
            "inLength);\n"
            "short GetModelDependencies(char *outString, int32_t inLength)\n{\n"
            "if (outString == NULL || inLength < 1) return 0;\n"
            "strncpy(outString, \"",
            unit);
    // A primitive passes null here, which leaves the literal empty.
    if (inDependencies != nullptr) {
        // writeDependencies is handed no file, just the context, so the output is pointed at the
        // implementation first.
        ioContext.mOutput = c;
        inDependencies->writeDependencies(ioContext);
    }
    fprintf(c, "\", inLength);\noutString[inLength - 1] = '\\0';\nreturn 1;\n}\n");
}

// A per-unit function: its head, the body inside a handler that keeps every exception from the
// kernel, and its end.
void build_WriteGuardedFunction(FILE *ioFile, const char *inUnit, const char *inEntry,
                                const char *inParameters, const std::string &inBody) {
    fprintf(ioFile, "short %s_%s(%s)\n{\ntry {\n%s} catch (...) {\n", inUnit, inEntry, inParameters,
            inBody.c_str());
    fprintf(ioFile, "return vbtReportException(\"%s\", \"%s\");\n}\n}\n", inUnit, inEntry);
}

// The six per-unit entry points of a module.
void build_WriteModuleEntryPoints(VERILOG_GenerationContext &ioContext) {
    FILE *c = ioContext.mCppFile;
    const char *unit = ioContext.mUnitName.c_str();
    const char *cls = ioContext.mClassName;
    // The line that turns the kernel's handle back into the unit's class. The bodies that take a
    // handle put it after their null test.
    std::string cast =
        std::string("c") + cls + " *theInstance = static_cast<c" + cls + "*>(inInstance);\n";
    char text[4096];
    // The generated steps depend on their order: the unmapped ports are made before the instance
    // and attached to it afterwards, and the instance elaborates itself before the static generics
    // and ports are reset. The handle is stored before mElaborate runs, so the caller has it even
    // when that step returns 0. Here "%%s" turns into "%s", the format of the generated error
    // call.
    snprintf(text, sizeof text,
             "if (!vbtElaborate(inStamp)) return 0;\nc%s *theInstance;\n"
             "if (!%s_NewUnmappedPort()) return 0;\ntheInstance = new c%s(inHierName);\n"
             "if (!%s_InstantiateUnmappedPort(theInstance)) return false;\n"
             "*outInstance = theInstance;\nif (theInstance == NULL) {\n"
             "KORVA_VERILOG_Error(\"%%s\", \"unable to allocate an instance of '%s'\\n\");\n"
             "return 0;\n}\nif (!theInstance->mElaborate(inStamp)) return 0;\n"
             "if (!%s_InitStaticGenericPort(MODE_RESET)) return 0;\nreturn true;\n",
             cls, unit, cls, unit, VERILOG_EscapeText(ioContext.mModuleName), unit);
    build_WriteGuardedFunction(c, unit, "Elaborate",
                               "T_Z3AVHandle *outInstance, const char *inHierName, int32_t inStamp",
                               text);
    build_WriteGuardedFunction(c, unit, "Initialize",
                               "T_Z3AVHandle inInstance, int32_t inStamp, double *inVt",
                               "if (inInstance == NULL) return 0;\n"
                               "if (!vbtInitialize(inStamp)) return 0;\n" +
                                   cast + "return theInstance->mInitialize(inStamp, inVt);\n");
    // Ends the life of the object that Elaborate created. The result of mFinalize is kept in "ok"
    // because the instance is gone by the time the function returns, and the handle must not be
    // used afterwards.
    build_WriteGuardedFunction(c, unit, "Finalize", "T_Z3AVHandle inInstance",
                               "short ok = 1;\nif (inInstance == NULL) return 0;\n"
                               "if (!vbtFinalize()) return 0;\n" +
                                   cast +
                                   "if (theInstance != NULL) {\nok = theInstance->mFinalize();\n"
                                   "delete theInstance;\n}\nreturn ok;\n");
    build_WriteGuardedFunction(c, unit, "AmsLink",
                               "T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioExpRow",
                               "if (inInstance == NULL) return 0;\n" + cast +
                                   "return theInstance->mAmsLink(inStamp, ioExpRow);\n");
    build_WriteGuardedFunction(
        c, unit, "AmsBim",
        "T_Z3AVHandle inInstance, int32_t inStamp, TRANS_PARAM_BIM *inBim, int32_t *ioExpRow",
        "if (inInstance == NULL) return 0;\n" + cast +
            "return theInstance->mAmsBim(inStamp, inBim, ioExpRow);\n");
    // Written without the handler because its body calls nothing that could throw. It answers true
    // itself and does not go through the instance's mAmsConverge.
    fprintf(c,
            "short %s_AmsConverge(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioExpRow, "
            "double *ires, unsigned char *fv, int32_t inAnalysis)\n{\nreturn true;\n}\n",
            unit);
}

// Writes the function through which the kernel gets the unit's entry points. inSetGeneric is the
// name of a function, written into the text as it stands: a module passes its own
// "<unit>_SetGeneric", a primitive the run time's UdpSetGeneric.
void build_WriteGetModelCallbacks(VERILOG_GenerationContext &ioContext, const char *inSetGeneric) {
    FILE *c = ioContext.mCppFile;
    const char *unit = ioContext.mUnitName.c_str();
    // extern "C" keeps the name plain although the function stands in the library's namespace, so
    // it can be looked up under the same name in each unit library. The functions it hands out
    // carry the unit's prefix instead.
    fprintf(c,
            "extern \"C\" %s_export short GetModelCallbacks(char *, char *, char *, "
            "T_Z3AVModelCallbacks *);\n"
            "short GetModelCallbacks(char *outLibrary, char *outModel, char *outBody, "
            "T_Z3AVModelCallbacks *outCallbacks)\n{\n"
            "if ((outLibrary == NULL) || (outModel == NULL) || (outBody == NULL) || "
            "(outCallbacks == NULL))\n{\nreturn 0;\n}\n",
            unit);
    // The generated strcpy calls have no length to check. They rely on the caller's buffers and on
    // build_CheckUnitName, which has limited library and module name together to 1023 characters
    // before the unit is built.
    fprintf(c, "strcpy(outLibrary, \"%s\");\n", VERILOG_EscapeText(ioContext.mLibraryName));
    fprintf(c, "strcpy(outModel, \"%s\");\n", VERILOG_EscapeText(ioContext.mModuleName));
    fprintf(c, "strcpy(outBody, \"\");\n");
    fprintf(c, "outCallbacks->mGetGenericName = %s_GetGenericName;\n", unit);
    fprintf(c, "outCallbacks->mGetPortName    = %s_GetPortName;\n", unit);
    fprintf(c, "outCallbacks->mSetGeneric     = %s;\n", inSetGeneric);
    fprintf(c, "outCallbacks->mSetPort        = %s_SetPort;\n", unit);
    fprintf(c, "outCallbacks->mElaborate   = %s_Elaborate;\n", unit);
    fprintf(c, "outCallbacks->mInitialize  = %s_Initialize;\n", unit);
    fprintf(c, "outCallbacks->mFinalize    = %s_Finalize;\n", unit);
    fprintf(c, "outCallbacks->mAmsLink     = %s_AmsLink;\n", unit);
    fprintf(c, "outCallbacks->mAmsBim      = %s_AmsBim;\n", unit);
    fprintf(c, "outCallbacks->mAmsConverge = %s_AmsConverge;\n", unit);
    fprintf(c, "return 1;\n}\n");
}

// The declarations of the per-unit functions in the header.
void build_DeclareUnitFunctions(VERILOG_GenerationContext &ioContext) {
    FILE *h = ioContext.mHppFile;
    const char *unit = ioContext.mUnitName.c_str();
    fprintf(h, "DLL_EXPORT const char *%s_GetGenericName(short);\n", unit);
    fprintf(h, "DLL_EXPORT const char *%s_GetPortName(short);\n", unit);
    fprintf(h,
            "DLL_EXPORT short %s_SetGeneric(const char *, const char *, const char *, int32_t, "
            "double, void *);\n",
            unit);
    fprintf(h,
            "DLL_EXPORT short %s_SetPort(short, const char *, const char *, const char *, const "
            "char *, void *, int32_t, double, short, short);\n",
            unit);
    fprintf(h, "DLL_EXPORT short %s_Elaborate(T_Z3AVHandle *, const char *, int32_t);\n", unit);
    fprintf(h, "DLL_EXPORT short %s_Initialize(T_Z3AVHandle, int32_t, double *);\n", unit);
    fprintf(h, "DLL_EXPORT short %s_Finalize(T_Z3AVHandle);\n", unit);
    fprintf(h, "DLL_EXPORT short %s_AmsLink(T_Z3AVHandle, int32_t, int32_t *);\n", unit);
    fprintf(h, "DLL_EXPORT short %s_AmsBim(T_Z3AVHandle, int32_t, TRANS_PARAM_BIM *, int32_t *);\n",
            unit);
    fprintf(h,
            "DLL_EXPORT short %s_AmsConverge(T_Z3AVHandle, int32_t, int32_t *, double *, "
            "unsigned char *, int32_t);\n",
            unit);
}

// The tool's own messages have gone out through kReporters by now; this adds which step and which
// module they belong to, then ends the run.
[[noreturn]] void build_ToolFailure(const VERILOG_GenerationContext &inContext,
                                    const char *inStep) {
    VERILOG_ReportError("%s of library %s module %s failed (please report this error to %s)\n",
                        inStep, inContext.mLibraryName, inContext.mModuleName, kSupportContact);
    throw VERILOG_InternalError();
}

// Compiles the implementation and links it with the run time and the kernel into the unit
// library.
void build_CompileAndLink(VERILOG_GenerationContext &ioContext, const std::string &inSource) {
    if (!SERVICE_Compile(&kReporters, ioContext.mOutputDir, inSource.c_str(), nullptr))
        build_ToolFailure(ioContext, "compilation");
    // The 10 passed in the call below is the size of these three buffers, so they have to change
    // together. The options not needed here are passed as null.
    char libSearch[10] = "";
    char objectExtension[10] = "";
    char libSearchExtension[10] = "";
    SERVICE_CompileGetOptions(nullptr, nullptr, nullptr, nullptr, libSearch, nullptr,
                              objectExtension, nullptr, libSearchExtension, 10, nullptr, nullptr);
    // A search option names the library alone ("-lvlogrt"); a chain without one names the
    // library file, with its extension.
    auto library = [&](const char *inName) {
        return *libSearch != '\0' ? std::string(libSearch) + inName
                                  : std::string(inName) + "." + libSearchExtension;
    };
    // The dot is added here, so the extension is expected without one: "o" gives "work_amp.o".
    std::string objects = ioContext.mUnitName + "." + objectExtension;
    // With the search option "-l" this gives "-lvlogrt -lkorva"; without one and with the
    // extension "lib" it gives "vlogrt.lib korva.lib".
    std::string libraries = library("vlogrt") + " " + library("korva");
    // The run time and the kernel lie in the installation's library directory.
    const char *libraryDirectories[] = {SERVICE_GetLibDir(), nullptr};
    // The "vlg" extension makes the result "work_amp.vlg" for unit "work_amp".
    if (!SERVICE_Link(&kReporters, ioContext.mOutputDir, ioContext.mUnitName.c_str(), "vlg",
                      objects.c_str(), libraryDirectories, libraries.c_str()))
        build_ToolFailure(ioContext, "link");
}

// The text always ends in a line break, which build_WriteBanner relies on: asctime_r supplies one,
// and the fallback is a bare one, so the next banner line starts on its own. asctime_r needs at
// least 26 bytes.
std::string build_LocalTime() {
    time_t now = time(nullptr);
    struct tm local;
    char text[64];
    if (localtime_r(&now, &local) == nullptr || asctime_r(&local, text) == nullptr)
        return "\n";
    return text;
}

} // namespace

// Libraries are built in the order of the children and empty slots are skipped. An exception from
// one library passes straight through, so the later ones are not built.
void V2K_Root::build(VERILOG_GenerationContext &ioContext) {
    for (size_t i = 0; i < childCount(); i++)
        if (V2K_Object *library = child(i))
            library->build(ioContext);
}

void V2K_Lib::build(VERILOG_GenerationContext &ioContext) {
    // The unit builds below take the library and its name from the context, so both must be set
    // before the first child is built.
    ioContext.mLibrary = this;
    ioContext.mLibraryName = getName();
    const char *index = VERILOG_UnitsIndexPath();
    // Each section is emptied once, before the first key goes into it; the design file's
    // section at once, so that a file without units leaves none listed from before.
    std::vector<std::string> cleared;
    auto section = [&](const char *inSource) {
        std::string name = build_SectionName(inSource);
        // Two units from one file share a section. The second call finds the name in the list and
        // leaves the section alone; emptying it again would wipe the key of the first unit.
        if (std::find(cleared.begin(), cleared.end(), name) == cleared.end()) {
            if (!SERVICE_WritePrivateProfileSection(name.c_str(), "", index))
                build_IndexFailure(index);
            cleared.push_back(name);
        }
        return name;
    };
    if (sourceFile() != nullptr)
        section(sourceFile());
    size_t count = childCount();
    for (size_t i = 0; i < count; i++) {
        V2K_Object *unit = child(i);
        // Empty slots still count in the progress message: with three slots and the middle one
        // empty, the user sees (1/3) and then (3/3).
        if (unit == nullptr)
            continue;
        // Units of a library searched on demand are listed under the file they come from.
        std::string unitSection =
            section(sourceFile() != nullptr ? sourceFile() : unit->fileName());
        const char *name = build_UnitText(unit);
        std::string key = build_UnitName(ioContext.mLibraryName, name);
        // Has to come before the key is written and before build() makes file names and compiler
        // arguments from the same name.
        build_CheckUnitName(unit, key);
        if (count > 1)
            VERILOG_ReportMessage("Library %s building %s (%zu/%zu)...\n", ioContext.mLibraryName,
                                  name, i + 1, count);
        else
            VERILOG_ReportMessage("Library %s building %s...\n", ioContext.mLibraryName, name);
        // The key comes first, so that a unit whose build fails keeps it.
        if (!SERVICE_WritePrivateProfileString(unitSection.c_str(), key.c_str(), "yes", index))
            build_IndexFailure(index);
        // A failure leaves as an exception, so the units after this one are neither listed nor
        // built in this run.
        unit->build(ioContext);
    }
}

void V2K_Module::build(VERILOG_GenerationContext &ioContext) {
    // The context is shared by all units of a run, so the counters start again here and a unit's
    // generated names do not depend on what was built before it.
    ioContext.mNameCounter = 0;
    ioContext.mNamePrefix = nullptr;
    ioContext.mTempCount = 0;
    // Expressions are generated at the widths and signedness sizing stores in their nodes.
    int isSigned = 0;
    computeExprWidth(this, &isSigned, V2K_SIZE_FULL);
    assignNames(ioContext);
    V2K_Binding *name = getNameBinding();
    // Read after assignNames, which must have run for the binding to hold its generated name.
    // Without a binding the declared name serves for the class as well.
    ioContext.mClassName = name != nullptr ? name->getGeneratedName() : getName();
    ioContext.mModuleName = getName();
    ioContext.mUnitName = build_UnitName(ioContext.mLibraryName, getName());
    V2K_Object *items = getItems();
    computeTimingControl();
    // Both lists may still hold entries of the previous module. They are emptied before
    // extractDispatchers so that VERILOG_WriteDispatchers below does not write another module's
    // entries.
    ioContext.mDispatchers.clear();
    ioContext.mAnalogEvents.clear();
    extractDispatchers(ioContext);

    // Created after the analysis passes: if one of them throws, the files of an earlier build have
    // not been touched. From here on, the destructor cleans up whatever happens.
    UnitFiles files(ioContext);
    files.open();
    ioContext.mTempFile = VERILOG_OpenTempFile(ioContext);
    // Taken once, so that header and implementation carry the same time.
    std::string date = build_LocalTime();
    build_WriteHeaderHead(ioContext, files, date.c_str(), fileName());
    build_WriteImplementationHead(ioContext, files, date.c_str(), fileName(), items);
    VERILOG_WriteLibraryNatures(ioContext);

    // The passes write to mOutput, so it has to be switched before each group: declarations go to
    // the header, code to the implementation.
    ioContext.mOutput = ioContext.mHppFile;
    declare(ioContext);
    ioContext.mOutput = ioContext.mCppFile;
    emitProcess(ioContext);
    VERILOG_WriteDispatchers(ioContext);
    VERILOG_WriteModuleLifeCycle(ioContext, *this);
    emitConstructor(ioContext);
    emitDestructor(ioContext);

    fprintf(ioContext.mCppFile, "static T_Z3AVModelCallbacks *%scb = NULL;\n",
            ioContext.mClassName);
    build_DeclareUnitFunctions(ioContext);
    ioContext.mOutput = ioContext.mCppFile;
    emitNameSwitches(ioContext);
    build_WriteModuleEntryPoints(ioContext);
    // The temporary string lives until the end of this statement, which is long enough because the
    // callee just prints it.
    build_WriteGetModelCallbacks(ioContext, (ioContext.mUnitName + "_SetGeneric").c_str());

    // Closed before the merge so that buffered text is in the file when it is read back. The
    // pointer is then cleared, so that no later step uses a closed handle.
    VERILOG_CloseTempFile(ioContext.mTempFile);
    ioContext.mTempFile = nullptr;
    VERILOG_MergeTempFiles(ioContext);
    // The namespace is closed after the merge, which keeps the merged text inside it.
    fprintf(ioContext.mCppFile, "}\n");
    fprintf(ioContext.mHppFile, "}\n#endif /* %s_INCLUDED */\n", ioContext.mUnitName.c_str());
    std::string source = files.cppPath();
    // The order matters: finish() flushes and closes the files and throws if a write failed, so
    // the compiler is never started on an incomplete source.
    files.finish();
    build_CompileAndLink(ioContext, source);
}

// A primitive's unit: its class, then the members the module frame would write, shorter; the
// run time's UdpSetGeneric takes its strength and delays.
void V2K_PrimitiveDecl::build(VERILOG_GenerationContext &ioContext) {
    VERILOG_ReportMessage("Library %s building %s...\n", ioContext.mLibraryName, getName());
    ioContext.mNameCounter = 0;
    ioContext.mNamePrefix = nullptr;
    ioContext.mTempCount = 0;
    assignNames(ioContext);
    V2K_Binding *name = getNameBinding();
    ioContext.mClassName = name != nullptr ? name->getGeneratedName() : getName();
    ioContext.mModuleName = getName();
    ioContext.mUnitName = build_UnitName(ioContext.mLibraryName, getName());

    UnitFiles files(ioContext);
    files.open();
    std::string date = build_LocalTime();
    build_WriteHeaderHead(ioContext, files, date.c_str(), fileName());
    // Null stands for no dependencies: the generated GetModelDependencies then returns an empty
    // text.
    build_WriteImplementationHead(ioContext, files, date.c_str(), fileName(), nullptr);
    ioContext.mOutput = ioContext.mHppFile;
    declarePrimitive(ioContext);
    ioContext.mOutput = ioContext.mCppFile;
    emitConstructor(ioContext);
    emitDestructor(ioContext);
    const char *cls = ioContext.mClassName;
    // Opens the body of mElaborate; emitElaborate fills it and the next PrintfContext closes it.
    // The cast to void keeps the C++ compiler from warning when the filled-in code does not use
    // theHashName.
    PrintfContext(ioContext,
                  "short c%s::mElaborate(long inStamp)\n{\nshort ok = 1;\n"
                  "const char *theHashName = NULL;\n(void)theHashName;\n",
                  cls);
    emitElaborate(ioContext);
    PrintfContext(ioContext, "return ok;\n}\n");
    emitProcess(ioContext);
    PrintfContext(ioContext,
                  "short c%s::mInitialize(long inStamp, double *inVt)\n{\nshort ok = 1;\n", cls);
    emitInitialize(ioContext);
    // Closes mInitialize first, then adds the members that the entry points call but for which a
    // primitive has nothing to do. They report success without looking at their arguments.
    PrintfContext(ioContext,
                  "return ok;\n}\nshort c%s::mFinalize(void)\n{\nshort ok = 1;\nreturn ok;\n}\n"
                  "short c%s::mAmsLink(long inStamp, int32_t *ioExpRow)\n{\nreturn true;\n}\n"
                  "short c%s::mAmsBim(long inStamp, TRANS_PARAM_BIM *inBim, int32_t "
                  "*ioExpRow)\n{\nreturn true;\n}\n"
                  "short c%s::mAmsConverge(long inStamp, int32_t *ioExpRow, double *ires, "
                  "unsigned char *fv, ANALYSISTYPE inAnalysis)\n{\nreturn true;\n}\n",
                  cls, cls, cls, cls);

    fprintf(ioContext.mCppFile, "static T_Z3AVModelCallbacks *%scb = NULL;\n", cls);
    build_DeclareUnitFunctions(ioContext);
    emitNameSwitches(ioContext);
    build_WriteModuleEntryPoints(ioContext);
    build_WriteGetModelCallbacks(ioContext, "UdpSetGeneric");

    fprintf(ioContext.mCppFile, "}\n");
    fprintf(ioContext.mHppFile, "}\n#endif /* %s_INCLUDED */\n", ioContext.mUnitName.c_str());
    std::string source = files.cppPath();
    // No temporary file was opened for a primitive, so there is nothing to merge before the files
    // are closed and compiled.
    files.finish();
    build_CompileAndLink(ioContext, source);
}
