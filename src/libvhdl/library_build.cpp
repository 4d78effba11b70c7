// The build side of a library: whether a unit's compiled unit library is still up to date, the
// dependency order of the units, the compile and link of each generated unit into its ".vhl",
// and the removal of the generated sources afterwards.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "korva/files.h"
#include "korva/messages.h"
#include "korva/preferences.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "libvhdl/compiler.h"
#include "libvhdl/library.h"
#include "libvhdl/names.h"

namespace {

// These three numbers form the release text that a unit library must answer. Changing one makes
// IsUnitUpToDate reject the libraries built before the change.
constexpr int kReleaseMajor = 5;
constexpr int kReleaseMinor = 5;
constexpr int kReleaseRevision = 0;
constexpr const char *kUnitLibraryExtension = "vhl";

std::string build_Join(const std::string &inDirectory, const std::string &inName) {
    return inDirectory + "/" + inName;
}

bool build_ModificationTime(const std::string &inPath, time_t &outTime) {
    struct stat status;
    if (stat(inPath.c_str(), &status) != 0)
        return false;
    outTime = status.st_mtime;
    return true;
}

// Whether the unit library answers the release of the kernel's active tool chain: a library
// built by another chain or release must be built again.
bool build_HasCurrentRelease(const std::string &inPath) {
    // The library itself is asked, by loading it and calling its GetReleaseString. The answer goes
    // into a local buffer because the library is unloaded before the comparison.
    void *handle = KORVA_LoadLibrary(inPath.c_str());
    if (handle == nullptr)
        return false;
    char release[256] = "";
    auto getRelease =
        reinterpret_cast<void (*)(char *)>(KORVA_GetProcAddress(handle, "GetReleaseString"));
    if (getRelease != nullptr)
        getRelease(release);
    KORVA_FreeLibrary(handle);
    char compiler[20] = "";
    KORVA_GetKernelCompiler(compiler, sizeof compiler, 0);
    char expected[64];
    // A compiler name of "gcc" would give "gcc_5_5_0". The whole text has to match, and a library
    // without GetReleaseString fails too.
    snprintf(expected, sizeof expected, "%s_%d_%d_%d", compiler, kReleaseMajor, kReleaseMinor,
             kReleaseRevision);
    return getRelease != nullptr && strcmp(release, expected) == 0;
}

// The object file of a unit: the tool chain names the extension with or without its dot.
std::string build_ObjectName(const std::string &inBaseName, const char *inObjectExtension) {
    // Both "o" and ".o" turn "adder" into "adder.o".
    return inBaseName + (inObjectExtension[0] == '.' ? "" : ".") + inObjectExtension;
}

} // namespace

bool VHDL_Library::IsUnitUpToDate(VHDL_Unit *inUnit, const char *inBaseName,
                                  const char *inDependencyFile) {
    std::string unitLibrary =
        build_Join(mDirectory, std::string(inBaseName) + "." + kUnitLibraryExtension);
    time_t libraryTime = 0;
    // Even a unit without a source has to pass these two checks; it skips only the time
    // comparisons that follow.
    if (!build_ModificationTime(unitLibrary, libraryTime) || !build_HasCurrentRelease(unitLibrary))
        return false;
    const VHDL_SourceFile *source = inUnit->mSource;
    if (source == nullptr)
        return true;
    time_t now = time(nullptr);
    // A time in the future says nothing reliable about which file is newer, so it forces a
    // rebuild. Equal times pass: with a source at 100, a library at 100 goes on to the headers and
    // one at 99 is rejected.
    if (source->mAnalysedInThisRun || source->mModificationTime > now || libraryTime > now ||
        libraryTime < source->mModificationTime)
        return false;
    const char *includeDirectory = KORVA_GetIncludeDir();
    // The unit's section of the dependency file lists its headers as include0, include1 and so on.
    // The first absent or empty key ends the list with true, so the numbers must have no gap:
    // after include0 alone, an include2 would not be read.
    for (int index = 0;; index++) {
        char key[32];
        snprintf(key, sizeof key, "include%d", index);
        char header[1024] = "";
        KORVA_GetPrivateProfileString(inBaseName, key, "", header, sizeof header, inDependencyFile);
        if (header[0] == '\0')
            return true;
        time_t headerTime = 0;
        // The library's own directory is tried only when the include directory does not have the
        // header. A header found in neither forces a rebuild.
        if ((includeDirectory == nullptr ||
             !build_ModificationTime(build_Join(includeDirectory, header), headerTime)) &&
            !build_ModificationTime(build_Join(mDirectory, header), headerTime))
            return false;
        if (headerTime > libraryTime)
            return false;
    }
}

// Repeatedly takes the first unit with no dependency still waiting in mUnits. If A needs B, while
// B and C need nothing, the order A, B, C becomes B, A, C.
void VHDL_Library::OrderUnitsByDependency() {
    std::vector<std::unique_ptr<VHDL_Unit>> ordered;
    auto holdsBack = [this](const VHDL_Dependency &inDependency) {
        // A dependency with a secondary does not hold a unit back, nor does one on a unit that is
        // not in mUnits.
        if (inDependency.mHasSecondary)
            return false;
        for (const auto &unit : mUnits)
            if (unit != nullptr && inDependency.mLibrary == unit->mLibraryName &&
                inDependency.mUnit == unit->mUnitName)
                return true;
        return false;
    };
    while (!mUnits.empty()) {
        auto ready = mUnits.end();
        for (auto unit = mUnits.begin(); unit != mUnits.end() && ready == mUnits.end(); ++unit) {
            bool isReady = true;
            for (const VHDL_Dependency &dependency : (*unit)->mDependencies)
                if (holdsBack(dependency)) {
                    isReady = false;
                    break;
                }
            if (isReady)
                ready = unit;
        }
        if (ready == mUnits.end()) {
            KORVA_Warning("unable to fully compute unit dependencies (compilation may fail)\n");
            // In a cycle no unit becomes ready, so the rest follow in their present order and none
            // is lost. The break is needed because mUnits still holds the emptied pointers.
            for (auto &unit : mUnits)
                ordered.push_back(std::move(unit));
            break;
        }
        ordered.push_back(std::move(*ready));
        mUnits.erase(ready);
    }
    // Only the owning pointers move; the units keep their addresses, so mPartner stays valid.
    mUnits = std::move(ordered);
}

bool VHDL_Library::Build(const char *inObjectExtension, const char *, const char *) {
    bool built = true;
    long count = static_cast<long>(mUnits.size());
    long number = 0;
    for (auto &unit : mUnits) {
        number++;
        // A package body is compiled and linked together with its package, so it is passed over
        // here. The number has already gone up, so the progress shown may jump.
        if (!unit->mGenerated || unit->mIsPackageBody)
            continue;
        const VHDL_Unit *body =
            unit->mIsPackage && unit->mPartner != nullptr && unit->mPartner->mGenerated
                ? unit->mPartner
                : nullptr;
        if (body != nullptr)
            KORVA_SetMessageInPromptBar("Library %s building %ld / %ld (%s & %s)...", mName.c_str(),
                                        number, count, unit->mBaseName.c_str(),
                                        body->mBaseName.c_str());
        else
            KORVA_SetMessageInPromptBar("Library %s building %ld / %ld (%s)...", mName.c_str(),
                                        number, count, unit->mBaseName.c_str());
        std::string directory = vhdl_ExpandPath(mDirectory);
        bool compiled = true;
        // The cast gives both elements one type, which the braced list needs. A failure does not
        // end the loop, so errors in the package and in its body are both reported.
        for (const VHDL_Unit *part : {static_cast<const VHDL_Unit *>(unit.get()), body})
            if (part != nullptr &&
                !KORVA_Compile(directory.c_str(), part->mSourceFileName.c_str(), nullptr)) {
                KORVA_Error("unable to compile %s\n", part->mSourceFileName.c_str());
                compiled = false;
            }
        if (!compiled) {
            built = false;
            continue;
        }
        // Unit libraries are not C libraries: each dependency is linked by its file name.
        std::string libraries;
        for (const VHDL_Dependency &dependency : unit->mDependencies) {
            // Names are encoded before the whole text is put in lower case. WORK, ADDER and RTL
            // give "-l:work_adder_rtl.vhl " if the encoding leaves them unchanged.
            libraries +=
                "-l:" + dependency.mLibrary + "_" + vhdl_EncodeIdentifier(dependency.mUnit);
            if (dependency.mHasSecondary)
                libraries += "_" + vhdl_EncodeIdentifier(dependency.mSecondary);
            libraries += std::string(".") + kUnitLibraryExtension + " ";
        }
        libraries = vhdl_Lower(libraries);
        std::string objects = build_ObjectName(unit->mBaseName, inObjectExtension);
        if (body != nullptr)
            objects += " " + build_ObjectName(body->mBaseName, inObjectExtension);
        std::string builtInDirectory = build_Join(KORVA_GetLibDir(), "gcc");
        const char *libraryDirectories[] = {directory.c_str(), builtInDirectory.c_str(), nullptr};
        if (!KORVA_Link(directory.c_str(), unit->mBaseName.c_str(), kUnitLibraryExtension,
                        objects.c_str(), libraryDirectories, libraries.c_str())) {
            KORVA_Error("unable to link %s\n", unit->mBaseName.c_str());
            built = false;
        }
        // The objects are removed whether or not the link succeeded, and the loop then goes on to
        // the next unit.
        for (const VHDL_Unit *part : {static_cast<const VHDL_Unit *>(unit.get()), body})
            if (part != nullptr)
                unlink(build_Join(directory, build_ObjectName(part->mBaseName, inObjectExtension))
                           .c_str());
    }
    return built;
}

// Has to run after Build, which still needs the sources. Units with an empty generated path are
// passed over.
void VHDL_Library::RemoveGeneratedFiles() {
    if (vhdl_PreferenceIsYes("keepfiles", ""))
        return;
    for (const auto &unit : mUnits)
        if (!unit->mGeneratedSourcePath.empty())
            unlink(unit->mGeneratedSourcePath.c_str());
}
