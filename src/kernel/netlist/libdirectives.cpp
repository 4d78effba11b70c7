// .LIB, .ENDL and .INC: the named file is read into the circuit one logical line at a time
// through the grammar, while its directory is the working directory so that the relative paths
// it names are its own. The parse contexts carry the full path of the file each line comes
// from and the library entry being read; a file may not be opened again (with the same entry,
// for .LIB) while it is being read.
#include "kernel/netlist/libdirectives.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/session.h"
#include "kernel/core/text.h"
#include "kernel/netlist/directives.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/reader_services.h"
#include "kernel/netlist/subckt.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/settings.h"
#include "platform/directories.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kLibdirectivesLineBufferSize = 1024;

// What library_Read hands the .LIB handler with the lines it parses.
struct T_EntryScan {
    char mEntry[kNetlistWordSize]; // the entry the last .LIB line opened
    bool mSkipping;                // the line lies outside the entries being read
};

// Files of these kinds are catalogued, not read, when no entry is asked for.
constexpr const char *kCataloguedExtensions[] = {".mac",  ".amd", ".dmd",  ".cba", ".ckt",
                                                 ".tkc",  ".ldm", ".mdl",  ".v",   ".va",
                                                 ".vams", ".vhd", ".vhdl", ".vhl", ".vlg"};

// The working directory while a file is read; the old one comes back on every exit.
class T_WorkingDir {
public:
    explicit T_WorkingDir(const std::string &inDir) {
        mSaved = platform_GetWorkingDir(mOld) && platform_SetWorkingDir(inDir);
    }
    ~T_WorkingDir() {
        if (mSaved)
            platform_SetWorkingDir(mOld);
    }
    T_WorkingDir(const T_WorkingDir &) = delete;
    T_WorkingDir &operator=(const T_WorkingDir &) = delete;

private:
    std::string mOld;
    bool mSaved;
};

bool libdirectivesBeginsWith(const char *inLine, const char *inPrefix) {
    return strncasecmp(inLine, inPrefix, strlen(inPrefix)) == 0;
}

// The path as the readers open it: variables expanded, absolute, and the name as the file
// system spells it when only its case differs.
std::string libdirectivesFullPath(const char *inPath) {
    char buffer[KORVA_PATH_SIZE];
    if (KORVA_GetFullPathName(inPath, sizeof buffer, buffer, nullptr) == 0)
        return inPath;
    std::string found;
    return platform_FindFileIgnoringCase(buffer, found) ? found : std::string(buffer);
}

bool exists(const std::string &inPath) {
    return platform_FileSize(inPath) >= 0;
}

bool isPlainItem(const T_ParamValue *inValue) {
    return inValue->mName == nullptr &&
           (inValue->mKind == PARAM_REAL || inValue->mKind == PARAM_NAME ||
            inValue->mKind == PARAM_PARAMETER);
}

bool isPathItem(const T_ParamValue *inValue) {
    return inValue->mName == nullptr &&
           (inValue->mKind == PARAM_TEXT || inValue->mKind == PARAM_FORMULA);
}

// 1 when a parse context reads the file, with that entry unless any entry counts (null).
bool isOpen(const std::string &inFile, const char *inEntry) {
    const char *file = nullptr;
    const char *label = nullptr;
    for (int32_t depth = 0; netlist_GetContextSource(depth, &file, &label); depth++) {
        if (file == nullptr || inFile != file)
            continue;
        if (inEntry == nullptr || strcasecmp(inEntry, label != nullptr ? label : "") == 0)
            return true;
    }
    return false;
}

// The file whose line names another one: the innermost file read, else the netlist.
std::string includingFile() {
    if (const char *file = netlist_GetFileName())
        return file;
    return libdirectivesFullPath(gSession.mNetlist);
}

void recordDependency(const std::string &inFile) {
    std::string including = includingFile();
    if (gSession.mDependency[0] == '\0' || including == inFile)
        return;
    KORVA_WritePrivateProfileString(including.c_str(), inFile.c_str(), "yes", gSession.mDependency);
}

// A file named by a relative path keeps its place relative to the circuit in the archive, ".."
// steps included; one named by an absolute path keeps that path.
void archiveFile(const char *inWritten, const std::string &inFile, const char *inDescription) {
    if (!gCircuit.mOptions.mArchiveOpen)
        return;
    std::string circuitDirectory = platform_ParentDir(libdirectivesFullPath(gSession.mNetlist));
    netlist_ReaderServices().mArchiveReadFile(inWritten, inFile.c_str(), circuitDirectory.c_str(),
                                              inDescription);
}

void libSyntaxError() {
    KORVA_Error("unexpected .LIB directive syntax\n");
    KORVA_Message("Valid syntaxes are:\n");
    KORVA_Message("    .LIB <file>|'<path>'|\"<path>\" [<entry>]\n");
}

bool isCataloguedKind(const std::string &inPath) {
    for (const char *extension : kCataloguedExtensions)
        if (file_HasExtension(inPath.c_str(), extension) >= 0)
            return true;
    return false;
}

// One line of a library or include file: a definition read with the lines that follow it,
// or an entry for the grammar.
bool readFileLine(FILE *ioFile, T_LineOrigin *ioLines, const std::string &inPath,
                  const char *inLabel, const char *inLine, const char *inOrigin) {
    if (libdirectivesBeginsWith(inLine, ".SUBCKT")) {
        char outputDir[KORVA_PATH_SIZE];
        bool haveOutputDir = file_BuildOutputDirName(outputDir) == 0;
        return subckt_ReadDefinitions(inLine, ioFile, ioLines, inPath.c_str(),
                                      haveOutputDir ? outputDir : nullptr, 0, inOrigin,
                                      gCircuit.mOptions.mDollarIdentifiers) != nullptr;
    }
    T_EntryScan scan = {};
    return netlist_ParseEntryWithData(inPath.c_str(), inLabel, nullptr, inLine, &scan);
}

// Reads the file's lines: all of them, or those of every entry of that name.
int16_t readLibraryLines(FILE *ioFile, const std::string &inPath, const char *inPathAsGiven,
                         const char *inEntry, char *&ioLine, int32_t &ioCapacity) {
    bool reading = inEntry == nullptr;
    bool found = false;
    int16_t read;
    T_LineOrigin lines;
    netlist_BeginOrigin(&lines, inPath.c_str());
    while ((read = netlist_ReadLine(ioFile, &ioLine, &ioCapacity, 1,
                                    gCircuit.mOptions.mDollarIdentifiers, -1, -1, &lines)) ==
           NETLIST_LINE_READ) {
        if (inEntry == nullptr) {
            if (!readFileLine(ioFile, &lines, inPath, nullptr, ioLine, ".lib"))
                return 0;
        } else if (!reading) {
            // Only the name of an entry is taken from a line outside the entries read.
            if (!libdirectivesBeginsWith(ioLine, ".LIB"))
                continue;
            T_EntryScan scan = {};
            scan.mSkipping = true;
            if (!netlist_ParseEntryWithData(inPath.c_str(), nullptr, nullptr, ioLine, &scan))
                return 0;
            reading = strcasecmp(scan.mEntry, inEntry) == 0;
            found = found || reading;
        } else if (libdirectivesBeginsWith(ioLine, ".ENDL")) {
            if (!netlist_ParseEntry(inPath.c_str(), inEntry, nullptr, ioLine))
                return 0;
            reading = false;
        } else if (!readFileLine(ioFile, &lines, inPath, inEntry, ioLine, ".lib")) {
            return 0;
        }
    }
    if (read == NETLIST_LINE_NO_MEMORY) {
        KORVA_Error("unable to allocate for parsing of library \"%s\" (out of memory)\n",
                    inPathAsGiven);
        return 0;
    }
    if (inEntry != nullptr && !found)
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unable to find entry '%s' in library file '%s' (ignoring .LIB "
                           "directive)\n",
                           inEntry, inPathAsGiven);
    return 1;
}

} // namespace

int16_t directive_Lib(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues,
                      void *ioCallerData) {
    if (ioDefinition != nullptr) {
        KORVA_Error("unexpected .LIB directive found in sub-circuit %s\n", ioDefinition->mName);
        return 0;
    }
    int32_t count = ioValues->mCount;
    for (int32_t i = 0; i < count; i++) {
        if (!isPlainItem(ioValues->mItems[i]) && !isPathItem(ioValues->mItems[i])) {
            libSyntaxError();
            return 0;
        }
    }
    const char *file = nullptr;
    const char *entry = nullptr;
    if (count == 1 && isPlainItem(ioValues->mItems[0]) && netlist_GetFileName() != nullptr)
        entry = ioValues->mItems[0]->mText;
    else if (count == 1)
        file = ioValues->mItems[0]->mText;
    else if (count == 2 && isPlainItem(ioValues->mItems[1])) {
        file = ioValues->mItems[0]->mText;
        entry = ioValues->mItems[1]->mText;
    }
    if (file == nullptr && entry == nullptr) {
        libSyntaxError();
        return 0;
    }
    auto *scan = static_cast<T_EntryScan *>(ioCallerData);
    if (file == nullptr) {
        // This line opens an entry of the library file being read.
        if (scan != nullptr)
            snprintf(scan->mEntry, sizeof scan->mEntry, "%s", entry);
        return 1;
    }
    // A library named inside an entry that is not read is not read either.
    if (scan != nullptr && scan->mSkipping)
        return 1;
    std::string path = libdirectivesFullPath(file);
    if (isOpen(path, entry != nullptr ? entry : "")) {
        KORVA_Error(".LIB endless recursive loop\n");
        return 0;
    }
    if (!isOpen(path, nullptr)) {
        archiveFile(file, path, "Library file");
        recordDependency(path);
    }
    return library_Read(file, entry != nullptr ? entry : "");
}

int16_t library_Read(const char *inPath, const char *inEntry) {
    std::string path = libdirectivesFullPath(inPath);
    if (!exists(path)) {
        KORVA_Error("unable to find file or directory \"%s\"\n", inPath);
        return 0;
    }
    const char *entry = inEntry != nullptr && inEntry[0] != '\0' ? inEntry : nullptr;
    if (platform_IsDirectory(path) || (entry == nullptr && isCataloguedKind(path))) {
        netlist_ReaderServices().mCatalogCircuitPath(path.c_str());
        return 1;
    }
    T_WorkingDir workingDir(platform_ParentDir(path));
    FILE *file = file_OpenText(path.c_str());
    if (file == nullptr) {
        KORVA_Error("unable to open library file '%s'\n", inPath);
        return 0;
    }
    int32_t capacity = kLibdirectivesLineBufferSize;
    char *line = static_cast<char *>(malloc(static_cast<size_t>(capacity)));
    int16_t read = NETLIST_LINE_NO_MEMORY;
    if (line != nullptr)
        read = netlist_ReadLine(file, &line, &capacity, 1, gCircuit.mOptions.mDollarIdentifiers, -1,
                                -1);
    int16_t result;
    if (read == NETLIST_LINE_NO_MEMORY) {
        KORVA_Error("unable to allocate for parsing of library \"%s\" (out of memory)\n", inPath);
        result = 0;
    } else if (read == NETLIST_LINE_READ && strncmp(line, ">>>", 3) == 0) {
        // A library of several languages is indexed, whatever its extension.
        netlist_ReaderServices().mIndexCircuitLibrary(path.c_str());
        result = 1;
    } else {
        rewind(file);
        result = readLibraryLines(file, path, inPath, entry, line, capacity);
    }
    free(line);
    fclose(file);
    return result;
}

int16_t directive_EndLib(T_SubcktDefinition *ioDefinition, const char *inFileName,
                         const char *inEntry, T_ParamValueArray *ioValues) {
    if (ioDefinition != nullptr) {
        KORVA_Error("unexpected .ENDL directive found in sub-circuit %s\n", ioDefinition->mName);
        return 0;
    }
    if (ioValues->mCount > 1 || (ioValues->mCount == 1 && !isPlainItem(ioValues->mItems[0]))) {
        KORVA_Error("unexpected .ENDL directive syntax\n");
        KORVA_Message("Valid syntaxes are:\n");
        KORVA_Message("    .ENDL [<entry>]\n");
        return 0;
    }
    const char *name = ioValues->mCount == 1 ? ioValues->mItems[0]->mText : nullptr;
    bool inLibrary = inFileName != nullptr && inFileName[0] != '\0';
    if (inLibrary && inEntry != nullptr) {
        if (name != nullptr && strcasecmp(name, inEntry) != 0)
            KORVA_TypedWarning(WARNING_DIRECTIVE, ".ENDL %s does not match .LIB %s in file '%s'\n",
                               name, inEntry, inFileName);
    } else if (inLibrary) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .ENDL %s ignored (no matching .LIB entry specification in "
                           "file '%s')\n",
                           name != nullptr ? name : "", inFileName);
    } else if (name != nullptr) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .ENDL %s ignored (not in a library file)\n", name);
    }
    return 1;
}

int16_t directive_Include(T_SubcktDefinition *ioDefinition, const char *inKeyword,
                          T_ParamValueArray *ioValues) {
    if (ioDefinition != nullptr) {
        KORVA_Error("unexpected %s directive found in sub-circuit %s\n", inKeyword,
                    ioDefinition->mName);
        return 0;
    }
    if (ioValues->mCount != 1 ||
        (!isPlainItem(ioValues->mItems[0]) && !isPathItem(ioValues->mItems[0]))) {
        KORVA_Error("unexpected %s directive syntax\n", inKeyword);
        KORVA_Message("Valid syntaxes are:\n");
        KORVA_Message("    .INC{LUDE} <file>|'<path>'|\"<path>\"\n");
        return 0;
    }
    const char *file = ioValues->mItems[0]->mText;
    std::string path = libdirectivesFullPath(file);
    if (isOpen(path, nullptr)) {
        KORVA_Error("%s endless recursive loop\n", inKeyword);
        return 0;
    }
    archiveFile(file, path, "Include file");
    recordDependency(path);
    return include_Read(file);
}

int16_t include_Read(const char *inPath) {
    std::string path = libdirectivesFullPath(inPath);
    if (!exists(path) || platform_IsDirectory(path)) {
        KORVA_Error("unable to find file \"%s\"\n", inPath);
        return 0;
    }
    T_WorkingDir workingDir(platform_ParentDir(path));
    int32_t capacity = kLibdirectivesLineBufferSize;
    char *line = static_cast<char *>(malloc(static_cast<size_t>(capacity)));
    if (line == nullptr) {
        KORVA_Error("unable to allocate for parsing of include \"%s\" (out of memory)\n", inPath);
        return 0;
    }
    FILE *file = file_OpenText(path.c_str());
    if (file == nullptr) {
        free(line);
        KORVA_Error("unable to open include file '%s'\n", inPath);
        return 0;
    }
    int16_t read = NETLIST_LINE_END;
    bool done = true;
    T_LineOrigin lines;
    netlist_BeginOrigin(&lines, path.c_str());
    while (done &&
           (read = netlist_ReadLine(file, &line, &capacity, 1, gCircuit.mOptions.mDollarIdentifiers,
                                    -1, -1, &lines)) == NETLIST_LINE_READ)
        done = readFileLine(file, &lines, path, nullptr, line, ".inc");
    if (done && read == NETLIST_LINE_NO_MEMORY) {
        KORVA_Error("unable to allocate for parsing of include \"%s\" (out of memory)\n", inPath);
        done = false;
    }
    free(line);
    fclose(file);
    return done ? 1 : 0;
}
