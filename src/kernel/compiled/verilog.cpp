// The circuit's own Verilog. mixcomp runs from an argument vector (never a shell) only when a
// source or a file it depends on is newer than the oldest of the unit libraries that the index
// file lists for it; the top-level list holds the circuit's units newest first.
#include "kernel/compiled/verilog.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/compiled/catalog.h"
#include "kernel/core/arrays.h"
#include "kernel/core/file.h"
#include "kernel/core/session.h"
#include "kernel/core/ui.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/preferences.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/files.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "services/process.h"

namespace {

constexpr int32_t kIndexSize = 64 * 1024;
constexpr int32_t kDependenciesSize = 64 * 1024;

// One Verilog unit of the netlist itself. mCatalogIndex is a position in the circuit list, taken
// once in vlg_FindTopLevelUnits and used by each later pass, so that list must keep its order
// until vlg_FinalizeTopLevel. mInstance is filled by elaboration and handed back to the unit in
// the passes after it.
struct T_TopLevelUnit {
    int32_t mCatalogIndex;
    int16_t mInstantiated;
    T_Z3AVHandle mInstance;
};

// Shared by all the top-level passes. The order of calls is find, mark, elaborate, then link, bim
// and initialize, and finalize last, which empties it.
T_RecordArray<T_TopLevelUnit, 16> sTopLevel;

int vlg_Message(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vMessage(inFormat, args);
    va_end(args);
    return 0;
}

int vlg_Warning(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vWarning(inFormat, args);
    va_end(args);
    return 0;
}

int vlg_Error(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vError(inFormat, args);
    va_end(args);
    return 0;
}

// The unit names (before "=") of the index section of the source, in file order.
std::vector<std::string> vlg_IndexedUnits(const char *inIndex, const std::string &inSource) {
    std::vector<char> keys(kIndexSize);
    // A null key asks for the names of all keys in the section, written one after another, each
    // ended by a zero byte.
    int32_t length = KORVA_GetPrivateProfileString(inSource.c_str(), nullptr, "", keys.data(),
                                                   kIndexSize, inIndex);
    std::vector<std::string> units;
    // Steps over each name and its zero byte: for "u1", "u2" the names start at 0 and 3. An empty
    // name ends the list early, and an empty or missing section gives no units.
    for (int32_t at = 0; at < length && keys[static_cast<size_t>(at)] != '\0';) {
        units.emplace_back(keys.data() + at);
        at += static_cast<int32_t>(units.back().size()) + 1;
    }
    return units;
}

std::string vlg_UnitPath(const char *inOutputDirectory, const std::string &inUnit) {
    return std::string(inOutputDirectory) + "/" + inUnit + ".vlg";
}

// Compares against the oldest unit because one stale unit is enough to need a new run: with units
// written at 100 and 140, a source changed at 120 is newer than the first, so the answer is false.
// A source without indexed units is never up to date.
bool vlg_UpToDate(const char *inOutputDirectory, const std::string &inSource, const char *inIndex,
                  const char *inDependencies) {
    std::vector<std::string> units = vlg_IndexedUnits(inIndex, inSource);
    if (units.empty())
        return false;
    int32_t oldest = -1;
    for (const std::string &unit : units) {
        std::string path = vlg_UnitPath(inOutputDirectory, unit);
        // The release is checked before the time is read: a unit that is missing, cannot be loaded
        // or belongs to another release forces a compile, however new its file is.
        if (!vlg_CheckRelease(path.c_str()))
            return false;
        int32_t time = file_GetModificationTime(path.c_str());
        // A negative value means that no time has been taken yet, so the first unit sets it.
        if (oldest < 0 || time < oldest)
            oldest = time;
    }
    return dep_CheckUnchanged(inDependencies, inSource.c_str(), oldest) != 0;
}

// Text form of the arguments, with words that hold a blank or tab put in quotes: mixcomp, -v and
// "my amp.v" give mixcomp -v "my amp.v". The vector still carries the unquoted words to the
// process.
std::string vlg_JoinArguments(const std::vector<std::string> &inArguments) {
    std::string line;
    for (const std::string &word : inArguments) {
        if (!line.empty())
            line += ' ';
        line += word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
    }
    return line;
}

// The compiler installed beside the kernel, else the one on the PATH.
std::string vlg_CompilerProgram() {
    std::string installed = platform_JoinPath(KORVA_GetBinDir(), "mixcomp");
    return file_Exists(installed.c_str()) ? installed : "mixcomp";
}

bool vlg_RunCompiler(const char *inOutputDirectory, const char *inSource, const char *inCircuit) {
    std::vector<std::string> arguments = {vlg_CompilerProgram()};
    // Setting 0 passes "-O", 2 passes "-g", and every other value passes neither.
    switch (KORVA_GetKernelCompilerOptimize(0)) {
    case 0:
        arguments.emplace_back("-O");
        break;
    case 2:
        arguments.emplace_back("-g");
        break;
    default:
        break;
    }
    int16_t verbose = KORVA_GetKernelCompilerVerbose(0);
    if (verbose)
        arguments.emplace_back("-v");
    char timescale[10];
    KORVA_GetPrivateProfileString("Defaults", "timescale", "1ns/1fs", timescale, sizeof timescale,
                                  KORVA_GetPreferenceFile());
    char toolChain[64];
    KORVA_GetKernelCompiler(toolChain, sizeof toolChain, 0);
    // Each option is followed by its value as a word of its own, so a path with blanks needs no
    // quoting. The casts give the two char arrays the same type as the other words; without them
    // the braced list has no single element type and does not compile.
    for (const char *word :
         {"--no-logo", "--ams", "--compile", inSource, "--output-dir", inOutputDirectory,
          "--circuit", inCircuit, "--compiler", static_cast<const char *>(toolChain), "--timescale",
          static_cast<const char *>(timescale)})
        arguments.emplace_back(word);
    std::string line = vlg_JoinArguments(arguments);
    if (verbose)
        KORVA_Message("Execute: %s\n", line.c_str());
    ExecuteProcessCallbacks callbacks = {vlg_Message, vlg_Warning, vlg_Error,
                                         vlg_Message, vlg_Message, ui_PumpOneMessage};
    return service_RunArguments(&callbacks, arguments, line.c_str()) != 0;
}

// Walks from the last record to the first and stops at the first call that fails, leaving ioOk
// false. With units 0, 1 and 2, of which 1 is instantiated, it calls 2 and then 0. The callbacks
// are lambdas without captures, which alone convert to a function pointer, so their data travels
// through inData.
void vlg_ForEachTopLevel(bool (*inCall)(T_TopLevelUnit &, void *), void *inData, bool &ioOk) {
    for (int32_t i = sTopLevel.mCount - 1; i >= 0 && ioOk; i--)
        if (!sTopLevel.mItems[i].mInstantiated)
            ioOk = inCall(sTopLevel.mItems[i], inData);
}

const T_Z3AVModelCallbacks *vlg_Callbacks(const T_TopLevelUnit &inUnit) {
    const T_CatalogEntry *entry = catalog_GetEntry(inUnit.mCatalogIndex);
    return entry != nullptr ? &entry->mCallbacks : nullptr;
}

} // namespace

// Module names come from netlists and third-party libraries: a name that would leave the output
// directory (a path separator, "..", a leading dot) never becomes a file name.
bool vlg_CheckModuleName(const char *inName) {
    if (inName[0] == '.') {
        KORVA_Error("Verilog module name '%s' refused: a file name may not start with a dot\n",
                    inName);
        return false;
    }
    return file_CheckPlainName(inName, "Verilog module") != 0;
}

// Answers by loading the unit and asking it for its release, so the file must be a loadable
// library. The library is freed again before returning, and only a result of exactly 1 counts as a
// match.
int16_t vlg_CheckRelease(const char *inPath) {
    if (!file_Exists(inPath))
        return 0;
    void *library = platform_LoadLibrary(inPath);
    if (library == nullptr)
        return 0;
    char release[CATALOG_NAME_BUFFER];
    int16_t matches = catalog_UnitRelease(library, release);
    platform_FreeLibrary(library);
    return matches == 1 ? 1 : 0;
}

// Returns 1 without starting the compiler when the units are up to date, so success does not mean
// that anything was built in this call.
int16_t vlg_CompileSource(const char *inOutputDirectory, const char *inSource) {
    std::string source;
    // The index sections are looked up by absolute source path, so the path is made absolute
    // before the check.
    if (!platform_MakeAbsolute(inSource, source)) {
        KORVA_Error("invalid Verilog file path '%s'\n", inSource);
        return 0;
    }
    char index[KORVA_PATH_SIZE];
    char dependencies[KORVA_PATH_SIZE];
    if (file_BuildOutputFileName(index, ".units") != 0 ||
        file_BuildOutputFileName(dependencies, ".dep") != 0) {
        KORVA_Error("invalid Verilog file path '%s'\n", inSource);
        return 0;
    }
    if (vlg_UpToDate(inOutputDirectory, source, index, dependencies))
        return 1;
    // The compiler gets the circuit's path without an extension: "/work/amp.dep" becomes
    // "/work/amp".
    std::string circuit;
    platform_MakeAbsolute(dependencies, circuit);
    circuit.resize(circuit.size() - strlen(".dep"));
    return vlg_RunCompiler(inOutputDirectory, inSource, circuit.c_str()) ? 1 : 0;
}

int16_t vlg_CompileAndCatalog(const char *inOutputDirectory, const char *inSource) {
    if (!vlg_CompileSource(inOutputDirectory, inSource))
        return 0;
    std::string source;
    char index[KORVA_PATH_SIZE];
    if (!platform_MakeAbsolute(inSource, source) || file_BuildOutputFileName(index, ".units") != 0)
        return 0;
    // Read only after the compile step, since a new run can change which units the source yields.
    std::vector<std::string> units = vlg_IndexedUnits(index, source);
    if (units.empty()) {
        KORVA_Error("unable to catalog compiled Verilog file '%s' (no modules?)\n", inSource);
        return 0;
    }
    int16_t result = 1;
    // A unit that fails gives a message and a result of 0, but the loop goes on, so the remaining
    // units are still catalogued and each failure is reported.
    for (const std::string &unit : units) {
        std::string path = vlg_UnitPath(inOutputDirectory, unit);
        // The unit name comes out of the index file and is part of the path, so it must pass the
        // plain-name check before catalog_AddUnit is given that path.
        if (file_CheckPlainName(unit.c_str(), "Verilog unit") &&
            catalog_AddUnit(path.c_str(), CATALOG_VERILOG, CATALOG_CIRCUIT))
            continue;
        KORVA_Error("unable to catalog compiled Verilog module '%s/%s'\n", inOutputDirectory,
                    unit.c_str());
        result = 0;
    }
    return result;
}

// Copies one module out of a library into its own ".v" file in the output directory, then compiles
// that copy like any other source. A negative inStart copies from the beginning of the library, a
// negative inEnd up to its end.
int16_t vlg_CompileLibraryModule(const char *inModule, const char *inLibrary, int32_t inStart,
                                 int32_t inEnd) {
    char directory[KORVA_PATH_SIZE] = ".";
    file_BuildOutputDirName(directory);
    // Has to come before the target path is built, because the module name becomes the file name.
    if (!vlg_CheckModuleName(inModule))
        return 0;
    std::string target = std::string(directory) + "/" + inModule + ".v";
    int32_t targetTime = file_GetModificationTime(target.c_str());
    // Equal times count as stale: with the library at 500, a copy at 500 is written again and one
    // at 501 is kept. Keeping it also keeps its time, which lets the compile step find its units
    // up to date.
    if (targetTime < 0 || targetTime <= file_GetModificationTime(inLibrary)) {
        FILE *in = fopen(inLibrary, "rb");
        if (in == nullptr)
            return 0;
        // The copy replaces an older one only once it is complete.
        T_FileReplacement out;
        if (!platform_BeginReplacement(target.c_str(), out)) {
            fclose(in);
            return 0;
        }
        bool copied = inStart < 0 || fseek(in, inStart, SEEK_SET) == 0;
        char line[4096];
        // inEnd is an offset from the start of the file, not from inStart. It is tested before
        // each read, so a line that begins before it is copied whole: with inEnd 200, a short line
        // from 180 to 210 is still taken.
        while (copied && (inEnd < 0 || ftell(in) < inEnd) && fgets(line, sizeof line, in))
            copied = fputs(line, out.mFile) >= 0;
        fclose(in);
        if (!copied)
            platform_AbandonReplacement(out);
        // The order of the test matters: a replacement that was abandoned above must not be
        // committed as well.
        if (!copied || !platform_CommitReplacement(out)) {
            KORVA_Error("unable to write Verilog module file '%s'\n", target.c_str());
            return 0;
        }
    }
    return vlg_CompileAndCatalog(directory, target.c_str());
}

// Picks the Verilog entries of the circuit list whose source is the loaded netlist, ignoring case.
// The list is cleared first, so a repeated call does not add a unit twice. Finding none is a
// success.
int16_t vlg_FindTopLevelUnits() {
    sTopLevel.clear();
    char source[KORVA_PATH_SIZE];
    for (int32_t i = 0; i < catalog_GetListCount(CATALOG_CIRCUIT); i++) {
        if (catalog_GetLanguage(i) != CATALOG_VERILOG ||
            !catalog_GetSourceFilePath(i, source, sizeof source) ||
            strcasecmp(source, gSession.mNetlist) != 0)
            continue;
        T_TopLevelUnit *unit = sTopLevel.append();
        if (unit == nullptr) {
            KORVA_Error("verilog_SearchForToplevelModels (out of memory)\n");
            return 0;
        }
        unit->mCatalogIndex = i;
    }
    return 1;
}

// Leaves unmarked only the units that nothing else uses, and these are the ones the later passes
// visit. A unit is marked when the catalogue has it in use or when another top-level unit names it
// as a dependency: if "top" depends on "adder", only "top" is elaborated here. It must run after
// the search and before elaboration.
void vlg_MarkInstantiated() {
    for (int32_t i = 0; i < sTopLevel.mCount; i++)
        if (catalog_IsInUse(sTopLevel.mItems[i].mCatalogIndex))
            sTopLevel.mItems[i].mInstantiated = 1;
    std::vector<char> text(kDependenciesSize);
    for (int32_t i = 0; i < sTopLevel.mCount; i++) {
        if (!catalog_GetModelDependencies(sTopLevel.mItems[i].mCatalogIndex, text.data(),
                                          kDependenciesSize))
            continue;
        // strtok cuts the buffer in place and keeps its position between calls, so nothing inside
        // this loop may call it for another text. The buffer is filled afresh for each unit.
        for (char *line = strtok(text.data(), "\r\n"); line != nullptr;
             line = strtok(nullptr, "\r\n"))
            for (int32_t j = 0; j < sTopLevel.mCount; j++)
                if (j != i &&
                    strcasecmp(line, catalog_GetModelName(sTopLevel.mItems[j].mCatalogIndex)) == 0)
                    sTopLevel.mItems[j].mInstantiated = 1;
    }
}

// Creates the instance of each unmarked unit and stops at the first failure. The link, bim,
// initialize and finalize passes hand this instance back to the unit, so they depend on this one
// having succeeded.
int16_t vlg_ElaborateTopLevel(int32_t inStamp) {
    bool ok = true;
    vlg_ForEachTopLevel(
        [](T_TopLevelUnit &ioUnit, void *inStampData) {
            T_Z3AVModelCallbacks *callbacks = nullptr;
            if (!KORVA_GetCatalogModelCallbacks(ioUnit.mCatalogIndex, &callbacks)) {
                KORVA_Error("KORVA_GetCatalogModelCallbacks failed (unable to retreive callbacks "
                            "from catalog)\n");
                return false;
            }
            if (callbacks->mElaborate == nullptr) {
                KORVA_Error("elaboration of Verilog at top level failed (no entry point in "
                            "catalog)\n");
                return false;
            }
            // Success takes both a nonzero result and an instance, since the later passes have
            // nothing to work on without one.
            if (!callbacks->mElaborate(&ioUnit.mInstance, nullptr,
                                       *static_cast<int32_t *>(inStampData)) ||
                ioUnit.mInstance == nullptr) {
                KORVA_Error("elaboration of Verilog at top level failed\n");
                return false;
            }
            return true;
        },
        &inStamp, ok);
    return ok ? 1 : 0;
}

namespace {

// Carries the arguments of a pass through the untyped pointer of vlg_ForEachTopLevel. Each pass
// sets the fields its callback reads and leaves the other pointers null.
struct T_TopLevelPass {
    int32_t *mRow;
    int32_t mStamp;
    TRANS_PARAM_BIM *mBim;
    double *mSolution;
};

} // namespace

// All units get the same row pointer, so what one unit writes there is what the next one starts
// from. The order of the walk therefore matters.
int16_t vlg_AmsLinkTopLevel(int32_t *ioRow, int32_t inStamp) {
    T_TopLevelPass pass = {ioRow, inStamp, nullptr, nullptr};
    bool ok = true;
    vlg_ForEachTopLevel(
        [](T_TopLevelUnit &ioUnit, void *inPass) {
            auto *p = static_cast<T_TopLevelPass *>(inPass);
            const T_Z3AVModelCallbacks *callbacks = vlg_Callbacks(ioUnit);
            if (callbacks == nullptr || callbacks->mAmsLink == nullptr) {
                KORVA_Error("Link of Verilog at top level failed (no entry point in catalog)\n");
                return false;
            }
            return callbacks->mAmsLink(ioUnit.mInstance, p->mStamp, p->mRow) != 0;
        },
        &pass, ok);
    return ok ? 1 : 0;
}

// Walks the units in the same order as the link pass, again with one shared row pointer, and adds
// the caller's bim record.
int16_t catalog_AmsBimTopLevel(TRANS_PARAM_BIM *ioBim, int32_t *ioRow, int32_t inStamp) {
    T_TopLevelPass pass = {ioRow, inStamp, ioBim, nullptr};
    bool ok = true;
    vlg_ForEachTopLevel(
        [](T_TopLevelUnit &ioUnit, void *inPass) {
            auto *p = static_cast<T_TopLevelPass *>(inPass);
            const T_Z3AVModelCallbacks *callbacks = vlg_Callbacks(ioUnit);
            if (callbacks == nullptr || callbacks->mAmsBim == nullptr) {
                KORVA_Error("Bim of Verilog at top level failed (no entry point in catalog)\n");
                return false;
            }
            return callbacks->mAmsBim(ioUnit.mInstance, p->mStamp, p->mBim, p->mRow) != 0;
        },
        &pass, ok);
    return ok ? 1 : 0;
}

// Every visited unit receives the same solution array; no row is passed here, so a callback must
// not expect one.
int16_t vlg_InitializeTopLevel(double *inSolution, int32_t inStamp) {
    T_TopLevelPass pass = {nullptr, inStamp, nullptr, inSolution};
    bool ok = true;
    vlg_ForEachTopLevel(
        [](T_TopLevelUnit &ioUnit, void *inPass) {
            auto *p = static_cast<T_TopLevelPass *>(inPass);
            const T_Z3AVModelCallbacks *callbacks = vlg_Callbacks(ioUnit);
            if (callbacks == nullptr || callbacks->mInitialize == nullptr) {
                KORVA_Error("initialization of Verilog at top level failed (no entry point in "
                            "catalog)\n");
                return false;
            }
            return callbacks->mInitialize(ioUnit.mInstance, p->mStamp, p->mSolution) != 0;
        },
        &pass, ok);
    return ok ? 1 : 0;
}

int16_t vlg_FinalizeTopLevel() {
    bool ok = true;
    vlg_ForEachTopLevel(
        [](T_TopLevelUnit &ioUnit, void *) {
            const T_Z3AVModelCallbacks *callbacks = vlg_Callbacks(ioUnit);
            if (callbacks == nullptr || callbacks->mFinalize == nullptr ||
                !callbacks->mFinalize(ioUnit.mInstance)) {
                KORVA_Error("finalization at top level failed\n");
                return false;
            }
            return true;
        },
        nullptr, ok);
    // Emptied after a failure too, so the records and their instances cannot be used again, and a
    // further call finds no units and returns 1.
    sTopLevel.clear();
    return ok ? 1 : 0;
}
