// The unit loader. A unit's dependencies are loaded before its own body is relocated, so that
// the translation table finds every unit its references name; "WORK" in the dependencies of a
// unit of another library means that library while they load.
#include "vhdl_analyser/vif/loader.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/unit_file.h"

T_VifLoader gVifLoader;

namespace {

// Kinds from this number on are not VHDL design units and have no declarations to enter.
constexpr int kLoaderFirstForeignKind = 6;

std::string loader_MapLibrary(const std::string &inLibrary) {
    std::string library = lib_ResolveWorkName(inLibrary);
    std::string canonical;
    if (!gVifLoader.mInspection && gLibWorkAlias.empty() &&
        lib_FindSameLibraryName(library, canonical))
        library = canonical;
    return library;
}

uint32_t loader_UnitTime(int32_t inIndex) {
    vifRef time = vif_Word(gVifStore.mUnits[inIndex], VIF_UNIT_TIME);
    return time != 0 ? vif_Word(time, 0) : 0;
}

bool loader_IsBackupName(const std::string &inName) {
    return inName.compare(0, 2, "__") == 0;
}

// The obsolescence check, or the retry under the backup name while a new version of the user
// unit is compared with its previous one. True when the retry is to be made.
bool loader_CheckAgainstUser(const std::string &inUserLibrary, const std::string &inUserUnit,
                             const std::string &inLibrary, const std::string &inUnit,
                             uint32_t inUserTime, uint32_t inUnitTime) {
    if (gVifStore.mFrozen && loader_IsBackupName(inUserUnit) && !loader_IsBackupName(inUnit) &&
        vif_IsObsolete(inUserLibrary, inUserUnit, inLibrary, inUnit, inUserTime, inUnitTime))
        return true;
    vif_ReportObsolete(inUserLibrary, inUserUnit, inLibrary, inUnit, inUserTime, inUnitTime);
    return false;
}

// The declarations of the unit, handed to the symbol table once for top-level loads.
void loader_EnterDeclarations(int32_t inIndex, const std::string &inLibrary,
                              const std::string &inUnit, bool inTopLevel) {
    vifRef record = gVifStore.mUnits[inIndex];
    if (vif_Word(record, VIF_UNIT_BUCKETS_A) == 0)
        return;
    if (gVifLoader.mInspection && lib_UnitKindOf(inLibrary, inUnit) >= kLoaderFirstForeignKind)
        return;
    symtab_MergeLoadedUnit(vif_Word(record, VIF_UNIT_BUCKETS_A),
                           vif_Word(record, VIF_UNIT_BUCKETS_B), inLibrary,
                           vif_Word(record, VIF_UNIT_ROOT), inTopLevel, inUnit);
    if (inTopLevel)
        vif_Word(record, VIF_UNIT_BUCKETS_A) = 0;
}

// A loaded unit kept for the later design units of a command: its record, relocated against
// the records of its dependencies, is entered again instead of being read and relocated anew
// while its file and those records are the same. The analysis writes into a loaded unit only
// what entering its declarations rewrites each time (buckets, region and library entries, the
// ends of its chains).
struct T_LoaderKept {
    struct stat mFile = {};
    uint32_t mTime = 0;
    std::vector<std::pair<std::string, std::string>> mDependencies;
    std::vector<uint64_t> mDependencySerials;
    vifRef mRecord = 0;
    vifRef mBucketsA = 0;
};

std::unordered_map<std::string, T_LoaderKept> gLoaderKept; // by unit file path
std::unordered_map<vifRef, uint64_t> gLoaderSerials;       // kept record to its serial
uint64_t gLoaderNextSerial = 1;

bool loader_SameFile(const struct stat &inA, const struct stat &inB) {
    return inA.st_dev == inB.st_dev && inA.st_ino == inB.st_ino && inA.st_size == inB.st_size &&
           inA.st_mtim.tv_sec == inB.st_mtim.tv_sec && inA.st_mtim.tv_nsec == inB.st_mtim.tv_nsec;
}

bool loader_IsRegistered(vifRef inRecord) {
    for (vifRef record : gVifStore.mUnits)
        if (record == inRecord)
            return true;
    return false;
}

// The serials of the records the dependencies resolve to now, as the relocation resolves them;
// 0 for a record that is not kept.
std::vector<uint64_t>
loader_DependencySerials(const std::vector<std::pair<std::string, std::string>> &inDependencies) {
    std::vector<uint64_t> serials;
    for (const auto &[library, unit] : inDependencies) {
        std::string resolved = lib_ResolveWorkName(library);
        uint64_t serial = 0;
        for (size_t u = 1; u < gVifStore.mUnits.size(); u++)
            if (gVifStore.mUnitNames[u] == unit && gVifStore.mLibraryNames[u] == resolved) {
                auto found = gLoaderSerials.find(gVifStore.mUnits[u]);
                serial = found != gLoaderSerials.end() ? found->second : 0;
                break;
            }
        serials.push_back(serial);
    }
    return serials;
}

void loader_Discard(const std::string &inPath) {
    auto found = gLoaderKept.find(inPath);
    if (found == gLoaderKept.end())
        return;
    gLoaderSerials.erase(found->second.mRecord);
    vif_FreeKeptUnitRecord(found->second.mRecord);
    gLoaderKept.erase(found);
}

int loader_Open(const std::string &inPath) {
    return open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
}

// Units loaded for browsing, comparisons with a previous version and backups are not kept.
bool loader_MayKeep(const std::string &inUnit) {
    return !gVifLoader.mInspection && !gVifStore.mFrozen && !loader_IsBackupName(inUnit);
}

} // namespace

void vif_ForgetKeptUnits() {
    std::vector<std::string> paths;
    for (const auto &[path, kept] : gLoaderKept)
        if (!loader_IsRegistered(kept.mRecord))
            paths.push_back(path);
    for (const std::string &path : paths)
        loader_Discard(path);
}

int16_t vif_IsUnitLoaded(const std::string &inLibrary, const std::string &inUnit,
                         int32_t &outIndex) {
    std::string library = loader_MapLibrary(inLibrary);
    for (size_t u = 1; u < gVifStore.mUnits.size(); u++)
        if (gVifStore.mUnitNames[u] == inUnit && gVifStore.mLibraryNames[u] == library) {
            outIndex = static_cast<int32_t>(u);
            return 0;
        }
    return 1;
}

int16_t vif_IsUnitLoadedAndEntered(const std::string &inLibrary, const std::string &inUnit) {
    int32_t index = 0;
    return vif_IsUnitLoaded(inLibrary, inUnit, index) == 0 &&
           vif_Word(gVifStore.mUnits[index], VIF_UNIT_BUCKETS_A) == 0;
}

int16_t vif_IsObsolete(const std::string &, const std::string &inUserUnit, const std::string &,
                       const std::string &, uint32_t inUserTime, uint32_t inUnitTime) {
    return !inUserUnit.empty() && static_cast<int32_t>(inUserTime - inUnitTime) < 0;
}

void vif_ReportObsolete(const std::string &inUserLibrary, const std::string &inUserUnit,
                        const std::string &inLibrary, const std::string &inUnit,
                        uint32_t inUserTime, uint32_t inUnitTime) {
    if (vif_IsObsolete(inUserLibrary, inUserUnit, inLibrary, inUnit, inUserTime, inUnitTime))
        msg_Report(SEVERITY_FAILURE, 0, "%s.%s is obsolete (used %s.%s is more recent)",
                   inUserLibrary.c_str(), inUserUnit.c_str(), inLibrary.c_str(), inUnit.c_str());
}

vifNode vif_LoadUnit(const std::string &inUserLibrary, const std::string &inUserUnit,
                     const std::string &inLibrary, const std::string &inUnit, bool inTopLevel,
                     uint32_t inUserTime) {
    std::string library = loader_MapLibrary(inLibrary);
    int32_t index = 0;
    if (vif_IsUnitLoaded(library, inUnit, index) == 0) {
        if (gVifLoader.mInspection)
            return vif_Word(gVifStore.mUnits[index], VIF_UNIT_ROOT);
        if (loader_CheckAgainstUser(inUserLibrary, inUserUnit, library, inUnit, inUserTime,
                                    loader_UnitTime(index)))
            return vif_LoadUnit(inUserLibrary, inUserUnit, inLibrary, "__" + inUnit, inTopLevel,
                                inUserTime);
    } else {
        std::string path, bytes;
        uint32_t time = 0;
        std::vector<std::pair<std::string, std::string>> dependencies;
        // A kept unit's file is checked by name; any other is opened once, to be read.
        struct stat file = {};
        int opened = -1;
        bool named = lib_UnitFilePath(library, inUnit, path);
        auto kept = named ? gLoaderKept.find(path) : gLoaderKept.end();
        bool found = kept != gLoaderKept.end()
                         ? stat(path.c_str(), &file) == 0
                         : named && (opened = loader_Open(path)) >= 0 && fstat(opened, &file) == 0;
        bool keep = found && loader_MayKeep(inUnit) &&
                    (kept == gLoaderKept.end() || !loader_IsRegistered(kept->second.mRecord));
        if (kept != gLoaderKept.end() && keep && !loader_SameFile(kept->second.mFile, file)) {
            loader_Discard(path);
            kept = gLoaderKept.end();
        }
        bool reuse = keep && kept != gLoaderKept.end();
        if (found && !reuse && opened < 0)
            opened = loader_Open(path);
        bool read = !reuse && found && opened >= 0 &&
                    lib_ReadDescriptor(opened, static_cast<size_t>(file.st_size), bytes);
        if (opened >= 0)
            close(opened);
        if (reuse) {
            time = kept->second.mTime;
            dependencies = kept->second.mDependencies;
        } else if (!read) {
            msg_Report(SEVERITY_FAILURE, 0, "Design unit %s not found in library %s",
                       inUnit.c_str(), library.c_str());
            return kVifNullNode;
        } else if (!vif_ReadImageDependencies(bytes, time, dependencies)) {
            session_PrintError("Unit file of %s.%s is damaged", library.c_str(), inUnit.c_str());
            return kVifNullNode;
        }
        if (!gVifLoader.mInspection) {
            if (gVifStore.mFrozen && loader_CheckAgainstUser(inUserLibrary, inUserUnit, library,
                                                             inUnit, inUserTime, time))
                return vif_LoadUnit(inUserLibrary, inUserUnit, inLibrary, "__" + inUnit, inTopLevel,
                                    inUserTime);
            if (!gVifStore.mFrozen)
                vif_ReportObsolete(inUserLibrary, inUserUnit, library, inUnit, inUserTime, time);
        }
        if (gSession.mCommand.mVerbose) {
            auto seconds = static_cast<time_t>(time);
            std::string date = ctime(&seconds);
            if (!date.empty() && date.back() == '\n')
                date.pop_back();
            session_Print("Loading %s.%s (compiled by %s)", library.c_str(), inUnit.c_str(),
                          date.c_str());
        }
        std::string savedAlias = gLibWorkAlias;
        if (library != "WORK")
            gLibWorkAlias = library;
        for (const auto &[dependencyLibrary, dependencyUnit] : dependencies)
            vif_LoadUnit(library, inUnit, dependencyLibrary, dependencyUnit, false, time);
        std::vector<uint64_t> serials = loader_DependencySerials(dependencies);
        bool unchanged = std::find(serials.begin(), serials.end(), uint64_t(0)) == serials.end();
        if (reuse && unchanged && serials == kept->second.mDependencySerials) {
            vifRef record = kept->second.mRecord;
            index = vif_ReviveUnit(record, library, inUnit);
            vif_Word(record, VIF_UNIT_BUCKETS_A) = kept->second.mBucketsA;
            if (vif_Word(record, VIF_UNIT_N1) > kVifCompactLimit)
                vif_Word(vif_CurrentUnit(), VIF_UNIT_PAGED) = 1;
        } else {
            if (reuse) {
                loader_Discard(path);
                if (!lib_ReadWholeFile(path, bytes)) {
                    gLibWorkAlias = savedAlias;
                    msg_Report(SEVERITY_FAILURE, 0, "Design unit %s not found in library %s",
                               inUnit.c_str(), library.c_str());
                    return kVifNullNode;
                }
            }
            index = vif_LoadUnitImage(bytes, library, inUnit);
            if (index >= 0 && keep && unchanged) {
                vifRef record = gVifStore.mUnits[index];
                vif_KeepUnitRecord(record);
                gLoaderSerials[record] = gLoaderNextSerial++;
                gLoaderKept[path] = {file,    time,   dependencies,
                                     serials, record, vif_Word(record, VIF_UNIT_BUCKETS_A)};
            }
        }
        gLibWorkAlias = savedAlias;
        if (index < 0)
            return kVifNullNode;
    }
    if (inTopLevel && !gVifStore.mFrozen) {
        vif_Word(gVifStore.mUnits[index], VIF_UNIT_LOADED_DIRECTLY) = 1;
        gVifStore.mLoadedDirectly[index] = 1;
    }
    loader_EnterDeclarations(index, library, inUnit, inTopLevel);
    return vif_Word(gVifStore.mUnits[index], VIF_UNIT_ROOT);
}

vifNode vif_LoadUnitTimed(const std::string &inLibrary, const std::string &inUnit) {
    return vif_LoadUnit("", "", inLibrary, inUnit, true, static_cast<uint32_t>(time(nullptr)));
}

vifNode session_LoadUnitByName(const std::string &inLibrary, const std::string &inUnit) {
    // An error exit out of the load must not leave inspection mode on.
    struct T_InspectionMode {
        T_InspectionMode() { gVifLoader.mInspection = true; }
        ~T_InspectionMode() { gVifLoader.mInspection = false; }
    } mode;
    return vif_LoadUnitTimed(inLibrary, inUnit);
}
