// The model library catalogue. A file named by its extension is one record; a ".lib" file is
// preprocessed and then scanned for the start of each definition, so that a reader later takes
// one definition out of it by its offsets.
#include "kernel/compiled/libcatalog.h"
#include "kernel/compiled/catalog.h"
#include "kernel/compiled/verilog.h"
#include "kernel/compiled/vord.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/editors.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/session.h"
#include "korva/files.h"
#include "korva/libraries.h"
#include "korva/messages.h"
#include "korva/preferences.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/vprep.h"
#include "korva/z3av.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Keeps one global and one circuit list of model files and definitions, and answers
// KORVA_FindFileDirectory with the file and the place of a definition in it.
// catalog_CatalogDirectory walks a path and catalogFile picks the treatment by extension: a record
// for the whole file, an indexed library, or a unit passed on to the compiled catalogue. Libraries
// are preprocessed if needed by catalog_IndexLibraryFile and then scanned by indexTarget. Records
// point to paths interned in a table per list, so records and table have to go together. Lookups
// mark records as used, and catalog_AnyLibraryChanged examines only those.
constexpr int32_t kListGrowth = 50;
constexpr int32_t kKindSize = 8;
// The longest piece read at once, without the terminator. readDefinitionName refills the caller's
// buffer with this size, so that buffer must have kLineSize + 1 bytes.
constexpr int32_t kLineSize = 2048;
constexpr int32_t kWarningBox = 0x30;
constexpr int32_t kRegistryValueSize = KORVA_PATH_SIZE;

// One model file, or one definition inside a library file. The two paths belong to the intern
// table and are not freed with the record; they differ when a library was preprocessed into
// another file.
struct T_LibraryRecord {
    char mName[KORVA_LIBRARY_NAME_SIZE];
    char mKind[kKindSize];
    const char *mLibraryPath; // shown in descriptions
    const char *mFilePath;    // the file a reader opens
    // Byte offset in mFilePath where the definition begins, including the compiler directives
    // before a Verilog one. It is -1 for a whole file.
    int32_t mStart;
    // Offset of the first byte after the definition's text. It stays -1 for the last definition of
    // a file, which nothing follows.
    int32_t mEnd;
    int32_t mLine;
    // Tells whether the offsets and the line number mean anything; without it, lookups report all
    // three as -1.
    int16_t mIndexed;
    // Set by KORVA_FindFileDirectory, cleared by catalog_ClearUsedMarks and read by
    // catalog_AnyLibraryChanged.
    int16_t mUsed;
    int16_t mNetlist;
};

using T_LibraryList = T_RecordArray<T_LibraryRecord, kListGrowth>;

// Indexed by CATALOG_GLOBAL and CATALOG_CIRCUIT.
T_LibraryList sLists[2];
T_HashTable *sGlobalPaths; // the circuit list interns in the circuit's own table

// Keywords that open a definition at the start of a line of a library file.
struct T_DefinitionKeyword {
    const char *mStart;
    const char *mEnd; // null: the definition ends where the next one begins
    const char *mKind;
    bool mVerilog; // preceded by the compiler directives written just before it
};

constexpr T_DefinitionKeyword kSeparator = {">>>", nullptr, nullptr, false};
// The separator has to stay the first element, because indexTarget recognises it by its address.
constexpr T_DefinitionKeyword kKeywords[] = {
    kSeparator,
    {"define_macro", "end_macro", ".mac", false},
    {".model", nullptr, ".mdl", false},
    {".subckt", ".ends", ".ckt", false},
    {"module", "endmodule", ".v", true},
    {"primitive", "endprimitive", ".v", true},
};

// Extensions of the files that are one record each.
constexpr const char *kWholeFileExtensions[] = {".mac", ".ca",  ".cl",  ".ckt", ".tkc",
                                                ".ldm", ".mdl", ".amd", ".dmd"};

bool startsWith(const char *inLine, const char *inKeyword) {
    return strncasecmp(inLine, inKeyword, strlen(inKeyword)) == 0;
}

bool hasExtension(const std::string &inPath, const char *inExtension) {
    return file_HasExtension(inPath.c_str(), inExtension) >= 0;
}

// Returns the extension with its dot. A dot in a directory name does not count: "/lib.d/nand2.ckt"
// gives ".ckt", while "/lib.d/nand2" gives "".
std::string extensionOf(const std::string &inPath) {
    size_t dot = inPath.find_last_of('.');
    if (dot == std::string::npos || dot < platform_FileNameStart(inPath))
        return "";
    return inPath.substr(dot);
}

// Expects a bare file name, since a dot in a directory part would be taken for the extension. Only
// the last one is removed: "nand2.v1.ckt" becomes "nand2.v1".
std::string withoutExtension(const std::string &inName) {
    size_t dot = inName.find_last_of('.');
    return dot == std::string::npos ? inName : inName.substr(0, dot);
}

// The global table is made on first use, and again after catalog_FreeLibraryList has freed it and
// set the pointer to null.
T_HashTable *pathTable(int16_t inList) {
    if (inList == CATALOG_CIRCUIT)
        return gCircuit.mCataloguePaths;
    if (sGlobalPaths == nullptr)
        sGlobalPaths = KORVA_HashTableAlloc(1, 2048, 0, 0);
    return sGlobalPaths;
}

const char *internPath(int16_t inList, const std::string &inPath) {
    T_HashTable *table = pathTable(inList);
    return table != nullptr ? KORVA_HashString(table, nullptr, "%s", inPath.c_str()) : nullptr;
}

// Fills a new record; null (and nothing appended) when memory is exhausted.
T_LibraryRecord *addRecord(int16_t inList, const std::string &inName, const char *inKind,
                           const std::string &inLibrary, const std::string &inFile) {
    // Both paths are interned before the record is appended, so a failure here leaves no
    // half-filled record in the list.
    const char *library = internPath(inList, inLibrary);
    const char *file = internPath(inList, inFile);
    if (library == nullptr || file == nullptr)
        return nullptr;
    T_LibraryRecord *record = sLists[inList].append();
    if (record == nullptr)
        return nullptr;
    snprintf(record->mName, sizeof record->mName, "%s", inName.c_str());
    snprintf(record->mKind, sizeof record->mKind, "%s", inKind);
    record->mLibraryPath = library;
    record->mFilePath = file;
    // -1 marks positions as unknown until indexTarget fills them in. The three flags are not set
    // here, so they rely on append handing out a zeroed record.
    record->mStart = -1;
    record->mEnd = -1;
    record->mLine = -1;
    return record;
}

// Returns the earliest match. Later duplicates are kept in the list but stay hidden behind it.
T_LibraryRecord *findRecord(int16_t inList, const char *inName, const char *inKind) {
    T_LibraryList &list = sLists[inList];
    for (int32_t i = 0; i < list.mCount; i++) {
        T_LibraryRecord &record = list.mItems[i];
        if (strcasecmp(record.mName, inName) == 0 && strcasecmp(record.mKind, inKind) == 0)
            return &record;
    }
    return nullptr;
}

void describe(int16_t inList, const T_LibraryRecord &inRecord, char *outText, size_t inSize) {
    snprintf(outText, inSize, inList == CATALOG_GLOBAL ? "%s - %s (global)" : "%s - %s",
             inRecord.mLibraryPath, inRecord.mName);
}

// One record for a whole file, named after the file.
void catalogWholeFile(const std::string &inPath, int16_t inList) {
    // "/models/nand2.ckt" becomes the name "nand2" and the kind ".ckt", with the full path both as
    // the library and as the file to open.
    size_t nameStart = platform_FileNameStart(inPath);
    std::string name = withoutExtension(inPath.substr(nameStart));
    if (addRecord(inList, name, extensionOf(inPath).c_str(), inPath, inPath) == nullptr)
        KORVA_Warning("cataloguing '%s' from '%s' (out of memory)\n",
                      inPath.substr(nameStart).c_str(), inPath.c_str());
}

void catalogFile(const std::string &inPath, int16_t inList) {
    for (const char *extension : kWholeFileExtensions) {
        if (hasExtension(inPath, extension)) {
            catalogWholeFile(inPath, inList);
            return;
        }
    }
    if (hasExtension(inPath, ".lib")) {
        // The definitions are read from a preprocessed copy with the extension ".vib", not from
        // the library itself.
        catalog_IndexLibraryFile(inPath.c_str(), inList, ".vib", 0);
        return;
    }
    if (hasExtension(inPath, ".vlg") || hasExtension(inPath, ".vhl")) {
        int16_t language = hasExtension(inPath, ".vlg") ? CATALOG_VERILOG : CATALOG_VHDL;
        KORVA_FindAndCatalogModel(inPath.c_str(), language, inList, 0);
        return;
    }
    // A VORD module library is catalogued only when it would load.
    if (hasExtension(inPath, ".cba")) {
        // vord_CheckModuleLibrary takes the directory and the file name separately, so the path is
        // split at the start of the name.
        size_t nameStart = platform_FileNameStart(inPath);
        if (vord_CheckModuleLibrary(platform_ParentDir(inPath).c_str(),
                                    inPath.substr(nameStart).c_str()))
            catalogWholeFile(inPath, inList);
        return;
    }
    // A Verilog source is compiled into the circuit's output directory and its units are
    // catalogued. Other extensions are never catalogued.
    if (hasExtension(inPath, ".v") || hasExtension(inPath, ".va") ||
        hasExtension(inPath, ".vams")) {
        char outputDir[KORVA_PATH_SIZE] = ".";
        file_BuildOutputDirName(outputDir);
        vlg_CompileAndCatalog(outputDir, inPath.c_str());
    }
}

// Directories reached through links are listed once, so a link back up the tree ends.
void catalogTree(const std::string &inPath, int16_t inList, std::set<std::string> &ioSeen) {
    if (!platform_IsDirectory(inPath)) {
        catalogFile(inPath, inList);
        return;
    }
    std::string identity;
    // The resolved path identifies a directory however it was reached. One that cannot be resolved
    // is skipped, just like one already seen.
    if (!platform_ResolvePath(inPath, identity) || !ioSeen.insert(identity).second)
        return;
    std::vector<std::string> names;
    platform_ListDirectory(inPath, names);
    for (const std::string &name : names)
        catalogTree(platform_JoinPath(inPath, name), inList, ioSeen);
}

// The file the library is preprocessed into.
std::string targetPath(const std::string &inLibrary, int16_t inList, const char *inExtension) {
    // The circuit's libraries go to the output directory and global ones to KORVA_USERLIB. With
    // that set to "/work/pp", "/models/cells.lib" and ".vib" give "/work/pp/cells.vib".
    std::string name = withoutExtension(inLibrary.substr(platform_FileNameStart(inLibrary)));
    std::string dir;
    if (inList == CATALOG_CIRCUIT) {
        char outputDir[KORVA_PATH_SIZE];
        if (file_BuildOutputDirName(outputDir) == 0)
            dir = outputDir;
    } else if (const char *userLibrary = getenv("KORVA_USERLIB")) {
        dir = userLibrary;
    }
    // Without a usable directory, which includes an empty KORVA_USERLIB, the copy is written
    // beside the library.
    if (dir.empty())
        dir = platform_ParentDir(inLibrary);
    return platform_JoinPath(dir, name + inExtension);
}

// The definition name after a keyword: one separator character, then blanks and continuation
// marks, over further lines when the name is not on this one. Empty when the file ended first
// (after the warning) or no name is written.
bool readDefinitionName(FILE *ioFile, char *ioLine, const char *inKeyword, int32_t &ioLineNumber,
                        const char *inTarget, std::string &outName) {
    // ioLine has to begin with the keyword. The check keeps the cursor on the terminator when
    // nothing follows the keyword.
    const char *cursor = ioLine + strlen(inKeyword);
    if (*cursor != '\0')
        cursor++;
    for (;;) {
        // Skipping "+" lets the name stand on a continuation line: ".subckt" followed by "+ nand2
        // a b" still yields "nand2". The line buffer is overwritten on the way and the line number
        // advanced.
        cursor += strspn(cursor, " \t\r+");
        if (*cursor != '\n' && *cursor != '\0')
            break;
        if (fgets(ioLine, kLineSize + 1, ioFile) == nullptr) {
            KORVA_Warning("cataloguing '%s' (unexpected end of file)\n", inTarget);
            return false;
        }
        ioLineNumber++;
        cursor = ioLine;
    }
    // The name ends at a blank, "(" or ";", so "module add(a" yields "add". If one of the last two
    // comes first the name is empty, yet the result is true and the caller has to test for it.
    outName.assign(cursor, strcspn(cursor, " \t\n\r(;"));
    return true;
}

const T_DefinitionKeyword *matchKeyword(const char *inLine) {
    for (const T_DefinitionKeyword &keyword : kKeywords)
        if (startsWith(inLine, keyword.mStart))
            return &keyword;
    return nullptr;
}

// Scans the target for the definitions of the library.
void indexTarget(FILE *ioFile, const std::string &inLibrary, const std::string &inTarget,
                 int16_t inList, int16_t inNetlist) {
    char line[kLineSize + 1];
    int32_t lineNumber = 0;
    int64_t directiveStart = -1; // first compiler-directive line since the last definition
    const T_DefinitionKeyword *open = nullptr;
    std::string openName;
    int32_t previous = -1; // the record whose end is the next start
    for (;;) {
        // Taken before the line is read, because afterwards the position would be that of the next
        // line.
        int64_t offset = ftello(ioFile);
        if (fgets(line, sizeof line, ioFile) == nullptr) {
            if (ferror(ioFile))
                KORVA_Warning("cataloguing '%s' stopped (%s)\n", inTarget.c_str(), strerror(errno));
            break;
        }
        lineNumber++;
        if (line[0] == '`' && directiveStart < 0)
            directiveStart = offset;
        // Inside an open definition only its own end keyword counts, so nested start keywords make
        // no records. open is set only for keywords that have an mEnd, so the comparison never
        // gets null.
        if (open != nullptr) {
            if (startsWith(line, open->mEnd)) {
                // Directives met inside the definition must not be taken as the beginning of the
                // next one.
                directiveStart = -1;
                open = nullptr;
            }
            continue;
        }
        const T_DefinitionKeyword *keyword = matchKeyword(line);
        if (keyword == nullptr)
            continue;
        // With a directive line at offset 100 and "module" at 120, the definition starts at 100,
        // so a reader gets the directives too. A ".subckt" at 120 would start at 120.
        int64_t start = keyword->mVerilog && directiveStart >= 0 ? directiveStart : offset;
        T_LibraryList &list = sLists[inList];
        // Only an end that is still open is filled in. After a separator has closed a definition,
        // the next keyword leaves that end alone, and the text between them belongs to neither.
        if (previous >= 0 && list.mItems[previous].mEnd < 0)
            list.mItems[previous].mEnd = static_cast<int32_t>(start);
        // A separator ends the definition before it but does not open one, so it gets no record.
        if (keyword == &kKeywords[0])
            continue;
        // Saved now because readDefinitionName may move lineNumber on while it looks for the name.
        int32_t definitionLine = lineNumber;
        std::string name;
        if (!readDefinitionName(ioFile, line, keyword->mStart, lineNumber, inTarget.c_str(), name))
            return;
        if (name.empty()) {
            KORVA_Warning("cataloguing '%s(%d)' (missing name of model)\n", inTarget.c_str(),
                          lineNumber);
            continue;
        }
        // The duplicate is reported but still added; findRecord goes on returning the earlier one.
        // In the global list duplicates pass without a warning.
        if (inList == CATALOG_CIRCUIT) {
            if (const T_LibraryRecord *earlier = findRecord(inList, name.c_str(), keyword->mKind)) {
                char description[2 * KORVA_PATH_SIZE];
                describe(inList, *earlier, description, sizeof description);
                KORVA_Warning("Model '%s' of library '%s'\n  has already been catalogued from "
                              "another library:\n  '%s'\n",
                              name.c_str(), inLibrary.c_str(), description);
            }
        }
        // Definitions scanned straight from a netlist are shown under the session's netlist, while
        // the file to open is still inTarget.
        const std::string &library = inNetlist ? std::string(gSession.mNetlist) : inLibrary;
        T_LibraryRecord *record = addRecord(inList, name, keyword->mKind, library, inTarget);
        if (record == nullptr) {
            KORVA_Warning("cataloguing model '%s' from '%s' (out of memory)\n", name.c_str(),
                          inLibrary.c_str());
            continue;
        }
        record->mStart = static_cast<int32_t>(start);
        record->mLine = definitionLine;
        record->mIndexed = 1;
        record->mNetlist = inNetlist;
        // Kept as an index, because a pointer would go stale if a later append moved the list.
        previous = static_cast<int32_t>(record - sLists[inList].mItems);
        directiveStart = -1;
        if (keyword->mEnd != nullptr) {
            open = keyword;
            openName = name;
        }
    }
    // The file ended inside a definition. Its record stays in the list, with its end still at -1.
    if (open != nullptr)
        KORVA_Warning("cataloguing model '%s' from '%s' (missing end of model)\n", openName.c_str(),
                      inLibrary.c_str());
}

} // namespace

// Takes a directory or a single file; only a directory shows progress in the prompt bar. Of the
// resolving only its success matters: the walk uses the absolute path, so records show that path
// and not the target of a link.
void catalog_CatalogDirectory(const char *inPath, int16_t inList) {
    std::string path;
    std::string resolved;
    if (!platform_MakeAbsolute(inPath, path) || !platform_ResolvePath(path, resolved)) {
        KORVA_Message("unable to find file or directory \"%s\"\n", inPath);
        return;
    }
    bool directory = platform_IsDirectory(path);
    if (directory)
        KORVA_SetMessageInPromptBar("Cataloguing '%s'...", inPath);
    std::set<std::string> seen;
    catalogTree(path, inList, seen);
    if (directory)
        KORVA_SetMessageInPromptBar("Cataloguing '%s' done.", inPath);
}

// Looks only at the netlist's own directory, without descending, and adds just ".amd" and ".dmd"
// files to the circuit list.
void catalog_CatalogModulesBeside(const char *inNetlist) {
    std::string folder = platform_ParentDir(inNetlist);
    std::vector<std::string> names;
    platform_ListDirectory(folder, names);
    for (const std::string &name : names) {
        std::string path = platform_JoinPath(folder, name);
        if ((hasExtension(path, ".amd") || hasExtension(path, ".dmd")) &&
            !platform_IsDirectory(path))
            catalogWholeFile(path, CATALOG_CIRCUIT);
    }
}

// With inNoPreprocess set, the library itself is scanned and its definitions are marked as
// belonging to the netlist. Otherwise the scan, and so each stored offset, refers to the
// preprocessed target.
void catalog_IndexLibraryFile(const char *inLibrary, int16_t inList, const char *inTargetExtension,
                              int16_t inNoPreprocess) {
    std::string library;
    if (!platform_MakeAbsolute(inLibrary, library))
        library = inLibrary;
    std::string target = inNoPreprocess ? library : targetPath(library, inList, inTargetExtension);
    int32_t libraryTime = file_GetModificationTime(library.c_str());
    if (libraryTime < 0) {
        viewer_ErrorDialog(library.c_str(), VIEWER_TEXT_FILE_OPEN);
        return;
    }
    // A target that does not exist has a negative time and so counts as older than the library.
    // Equal times keep the existing target.
    if (!inNoPreprocess && file_GetModificationTime(target.c_str()) < libraryTime) {
        // Included files are recorded in the circuit's dependency file, never in its netlist.
        const char *dependencies = inList == CATALOG_CIRCUIT ? gSession.mDependency : nullptr;
        int16_t vprep = strcasecmp(inTargetExtension, ".vprep") == 0;
        if (!VPREP_PreProcess(dependencies, library.c_str(), target.c_str(), 1, vprep)) {
            KORVA_TypedWarning(WARNING_MISC, "pre-processing of '%s' failed\n", library.c_str());
            return;
        }
    }
    // Opened in binary mode so that the offsets stored in the records are plain byte positions.
    FILE *file = fopen(target.c_str(), "rb");
    if (file == nullptr) {
        viewer_ErrorDialog(target.c_str(), VIEWER_TEXT_FILE_OPEN);
        return;
    }
    indexTarget(file, library, target, inList, inNoPreprocess);
    fclose(file);
}

// Returns 1 with the report open, 0 when the KORVA_USERLIB directory could not be made, and -1
// when no report file could be opened. outPath is filled in each case, so that the caller can name
// it in a message.
int16_t catalog_OpenUserLibraryReport(std::string &outPath) {
    const char *userLibrary = getenv("KORVA_USERLIB");
    if (userLibrary != nullptr) {
        std::string directory = platform_NormalizeSeparators(userLibrary);
        outPath = platform_JoinPath(directory, "KorvaLibPP.rpt");
        if (!platform_CreateDirectories(directory))
            return 0;
    } else if (!platform_CreateTempFile(platform_GetTempDir(), "KorvaLibPP_", ".rpt", outPath)) {
        // A guessable name in a shared directory is never used in place of a new file.
        outPath = platform_GetTempDir();
        return -1;
    }
    return KORVA_OpenReportFile(outPath.c_str(), 0) ? 1 : -1;
}

// The caller keeps ioWarned across its loop, so the box appears once and not for each library.
// Cataloguing goes on without KORVA_USERLIB, with the targets placed beside their libraries.
void catalog_AddUserLibrary(const char *inPath, bool &ioWarned) {
    if (getenv("KORVA_USERLIB") == nullptr && !ioWarned) {
        KORVA_MessageBox(kWarningBox, "Unable to use the environment variable KORVA_USERLIB to "
                                      "preprocess global model libraies.");
        ioWarned = true;
    }
    const char *expanded = KORVA_TclExpandPath(inPath);
    catalog_CatalogDirectory(expanded != nullptr ? expanded : inPath, CATALOG_GLOBAL);
}

// The report is closed before its size is read, so that text still buffered is counted. An empty
// report is deleted and any other is shown in the editor.
void catalog_CloseUserLibraryReport(const std::string &inPath) {
    KORVA_CloseReportFile();
    if (platform_FileSize(inPath) == 0)
        remove(inPath.c_str());
    else
        editors_OpenFile(1, inPath.c_str());
}

// The directory is named after the same tool chain name that begins the kernel's release string.
// Its subdirectories are not searched.
void catalog_CatalogBuiltInVhdlUnits() {
    char compiler[20] = "";
    KORVA_GetKernelCompiler(compiler, sizeof compiler, 0);
    std::string directory = platform_JoinPath(KORVA_GetLibDir(), compiler);
    const char *expanded = KORVA_TclExpandPath(directory.c_str());
    KORVA_FindAndCatalogModel(expanded != nullptr ? expanded : directory.c_str(), CATALOG_VHDL,
                              CATALOG_GLOBAL, 0);
}

// Rebuilds the global list from the beginning. The old list is released first, so it stays empty
// if the report cannot be opened. A result of 1 means that the run was completed, not that every
// library was accepted.
int16_t catalog_PreprocessUserLibraries() {
    catalog_FreeLibraryList();
    std::string report;
    int16_t opened = catalog_OpenUserLibraryReport(report);
    // This result arises only when KORVA_USERLIB is set, so getenv has a string for the message.
    if (opened == 0) {
        KORVA_MessageBox(kWarningBox,
                         "Unable to preprocess global model libraies (unable to create "
                         "preprocessing directory '%s').",
                         getenv("KORVA_USERLIB"));
        return 0;
    }
    if (opened < 0) {
        KORVA_MessageBox(kWarningBox,
                         "Unable to preprocess global model libraies (unable to open report "
                         "file '%s').",
                         report.c_str());
        return 0;
    }
    catalog_CatalogBuiltInVhdlUnits();
    bool warned = false;
    for (int32_t n = 0;; n++) {
        char name[32];
        char path[kRegistryValueSize];
        snprintf(name, sizeof name, "Entry%d", n);
        // Entries are read as Entry0, Entry1 and so on until one is absent. An empty value is
        // skipped without ending the loop, but a gap in the numbers hides the entries behind it.
        if (!KORVA_GetUserRegistryString("LibraryPaths", name, "", path, sizeof path))
            break;
        if (path[0] != '\0')
            catalog_AddUserLibrary(path, warned);
    }
    catalog_CloseUserLibraryReport(report);
    return 1;
}

// A definition already known is reported and still added, yet lookups keep finding the earlier
// one. The new record stands for the whole file, without offsets.
int16_t catalog_RegisterDefinition(const char *inPath, const char *inName, const char *inKind,
                                   const char *inOrigin) {
    if (const T_LibraryRecord *earlier = findRecord(CATALOG_CIRCUIT, inName, inKind)) {
        char description[2 * KORVA_PATH_SIZE];
        describe(CATALOG_CIRCUIT, *earlier, description, sizeof description);
        KORVA_Message("model '%s' in path '%s'\n has already been catalogued:\n'%s'\n", inName,
                      inPath, description);
    }
    T_LibraryRecord *record = addRecord(CATALOG_CIRCUIT, inName, inKind, inPath, inPath);
    if (record == nullptr) {
        KORVA_Error("cataloguing '%s' from '%s' (out of memory)\n", inName, inPath);
        return 0;
    }
    record->mNetlist = strcasecmp(inOrigin, ".nsx") == 0;
    return 1;
}

// Considers only records that a lookup has marked as used. The library path is tested and not the
// preprocessed file, because the library is what a user edits; unsaved changes in an open editor
// count too.
int16_t catalog_AnyLibraryChanged(time_t inTime) {
    for (const T_LibraryList &list : sLists) {
        for (int32_t i = 0; i < list.mCount; i++) {
            const T_LibraryRecord &record = list.mItems[i];
            if (record.mUsed && (file_GetModificationTime(record.mLibraryPath) > inTime ||
                                 editors_IsModified(editors_FindByPath(record.mLibraryPath))))
                return 1;
        }
    }
    return 0;
}

void catalog_ClearUsedMarks() {
    for (T_LibraryList &list : sLists)
        for (int32_t i = 0; i < list.mCount; i++)
            list.mItems[i].mUsed = 0;
}

// Also releases the global compiled units. The records are cleared before the table is freed
// because their paths point into it, and the null pointer makes pathTable allocate a new table
// next time.
void catalog_FreeLibraryList() {
    catalog_FreeModelLibraries(CATALOG_GLOBAL);
    sLists[CATALOG_GLOBAL].clear();
    KORVA_HashTableFree(sGlobalPaths);
    sGlobalPaths = nullptr;
}

// Clears the records alone: their paths are interned in gCircuit.mCataloguePaths, which belongs to
// the circuit.
void catalog_FreeCircuitLibraryList() {
    sLists[CATALOG_CIRCUIT].clear();
}

// The circuit list goes before the global one, the reverse of catalog_Search. Each output may be
// null; outBaseName needs KORVA_LIBRARY_NAME_SIZE bytes, and the file path and description need
// KORVA_PATH_SIZE. Nothing is written when no record matches.
int16_t KORVA_FindFileDirectory(const char *inName, const char *inKind, char *outBaseName,
                                char *outFilePath, char *outDescription, int32_t *outStart,
                                int32_t *outEnd, int32_t *outLine) {
    if (inName == nullptr || inKind == nullptr)
        return 0;
    int16_t list = CATALOG_CIRCUIT;
    T_LibraryRecord *record = findRecord(list, inName, inKind);
    if (record == nullptr) {
        list = CATALOG_GLOBAL;
        record = findRecord(list, inName, inKind);
    }
    if (record == nullptr)
        return 0;
    if (outBaseName != nullptr)
        snprintf(outBaseName, KORVA_LIBRARY_NAME_SIZE, "%s", record->mName);
    if (outFilePath != nullptr)
        snprintf(outFilePath, KORVA_PATH_SIZE, "%s", record->mFilePath);
    if (outDescription != nullptr)
        describe(list, *record, outDescription, KORVA_PATH_SIZE);
    if (outStart != nullptr)
        *outStart = record->mIndexed ? record->mStart : -1;
    if (outEnd != nullptr)
        *outEnd = record->mIndexed ? record->mEnd : -1;
    if (outLine != nullptr)
        *outLine = record->mIndexed ? record->mLine : -1;
    // A successful lookup counts as use even when the caller asks for no output, so from here on
    // catalog_AnyLibraryChanged watches this library.
    record->mUsed = 1;
    return 1;
}
