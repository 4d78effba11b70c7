// The unit loader. A unit's dependencies are loaded before its own body is relocated, so that
// the translation table finds every unit its references name; "WORK" in the dependencies of a
// unit of another library means that library while they load.
#include "vhdl_analyser/vif/loader.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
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
    // A file this command wrote is not looked at again: its bytes wait here for the first load.
    bool mWritten = false;
    std::string mBytes;
};

std::unordered_map<std::string, T_LoaderKept> gLoaderKept; // by unit file path
std::unordered_map<vifRef, uint64_t> gLoaderSerials;       // kept record to its serial
uint64_t gLoaderNextSerial = 1;

// Written bytes no unit has loaded yet, oldest first, within a budget: a long design file would
// otherwise hold every unit it writes (each new block is fresh memory the system must map). Bytes
// given up are read back from their file when a unit needs them.
constexpr size_t kLoaderWrittenBudget = size_t(1) << 20;
std::deque<std::string> gLoaderWrittenOrder;
size_t gLoaderWrittenBytes = 0;

// The written bytes of the entry leave the budget.
void loader_ReleaseWritten(const T_LoaderKept &inEntry) {
    if (inEntry.mWritten && inEntry.mRecord == 0)
        gLoaderWrittenBytes -= std::min(gLoaderWrittenBytes, inEntry.mBytes.size());
}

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

// Forgets the kept unit of the file; its record is freed, or with the other units when the unit
// table holds it.
void loader_Discard(const std::string &inPath) {
    auto found = gLoaderKept.find(inPath);
    if (found == gLoaderKept.end())
        return;
    vifRef record = found->second.mRecord;
    loader_ReleaseWritten(found->second);
    gLoaderSerials.erase(record);
    if (loader_IsRegistered(record))
        vif_ReleaseKeptUnitRecord(record);
    else
        vif_FreeKeptUnitRecord(record);
    gLoaderKept.erase(found);
}

// Units loaded for browsing, comparisons with a previous version and backups are not kept.
bool loader_MayKeep(const std::string &inUnit) {
    return !gVifLoader.mInspection && !gVifStore.mFrozen && !loader_IsBackupName(inUnit);
}

// What a load starts from: a kept unit to enter again, or the bytes of its file.
struct T_LoaderSource {
    bool mFound = false;
    bool mKeep = false;            // the unit loaded may be kept
    T_LoaderKept *mKept = nullptr; // a kept record, maybe to be entered again
    struct stat mFile = {};
    bool mWritten = false;
    std::string mBytes;
};

// Reads the file through one descriptor, its identity with it.
bool loader_Read(const std::string &inPath, T_LoaderSource &ioSource) {
    int opened = open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return false;
    bool read =
        fstat(opened, &ioSource.mFile) == 0 &&
        lib_ReadDescriptor(opened, static_cast<size_t>(ioSource.mFile.st_size), ioSource.mBytes);
    close(opened);
    return read;
}

// A kept unit of the file is used when its file is the same (a file this command wrote is not
// looked at again); otherwise the file is read.
T_LoaderSource loader_Probe(const std::string &inPath, const std::string &inUnit) {
    T_LoaderSource source;
    source.mKeep = loader_MayKeep(inUnit);
    auto kept = gLoaderKept.find(inPath);
    if (kept != gLoaderKept.end() && loader_IsRegistered(kept->second.mRecord)) {
        // Another name holds it in this unit's table: this load is not kept.
        source.mKeep = false;
    } else if (kept != gLoaderKept.end() && source.mKeep) {
        T_LoaderKept &entry = kept->second;
        bool same = entry.mWritten || (stat(inPath.c_str(), &source.mFile) == 0 &&
                                       loader_SameFile(entry.mFile, source.mFile));
        if (same && entry.mRecord == 0) {
            source.mFound = true;
            source.mWritten = entry.mWritten;
            source.mFile = entry.mFile;
            loader_ReleaseWritten(entry);
            source.mBytes = std::move(entry.mBytes);
            gLoaderKept.erase(kept);
            return source;
        }
        if (same) {
            source.mFound = true;
            source.mKept = &entry;
            source.mWritten = entry.mWritten;
            source.mFile = entry.mFile;
            return source;
        }
        loader_Discard(inPath);
    }
    source.mFound = loader_Read(inPath, source);
    return source;
}

} // namespace

void vif_KeepWrittenUnit(const std::string &inPath, const struct stat &inFile,
                         std::string &&ioBytes) {
    loader_Discard(inPath);
    T_LoaderKept &entry = gLoaderKept[inPath];
    entry.mFile = inFile;
    entry.mWritten = true;
    entry.mBytes = std::move(ioBytes);
    gLoaderWrittenBytes += entry.mBytes.size();
    gLoaderWrittenOrder.push_back(inPath);
    while (gLoaderWrittenBytes > kLoaderWrittenBudget && !gLoaderWrittenOrder.empty()) {
        std::string path = std::move(gLoaderWrittenOrder.front());
        gLoaderWrittenOrder.pop_front();
        auto oldest = gLoaderKept.find(path);
        if (oldest != gLoaderKept.end() && oldest->second.mWritten && oldest->second.mRecord == 0)
            loader_Discard(path);
    }
}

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
        std::string path;
        uint32_t time = 0;
        std::vector<std::pair<std::string, std::string>> dependencies;
        T_LoaderSource source;
        if (lib_UnitFilePath(library, inUnit, path))
            source = loader_Probe(path, inUnit);
        T_LoaderKept *kept = source.mKept;
        if (kept != nullptr) {
            time = kept->mTime;
            dependencies = kept->mDependencies;
        } else if (!source.mFound) {
            msg_Report(SEVERITY_FAILURE, 0, "Design unit %s not found in library %s",
                       inUnit.c_str(), library.c_str());
            return kVifNullNode;
        } else if (!vif_ReadImageDependencies(source.mBytes, time, dependencies)) {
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
        if (kept != nullptr && unchanged && serials == kept->mDependencySerials) {
            vifRef record = kept->mRecord;
            index = vif_ReviveUnit(record, library, inUnit);
            vif_Word(record, VIF_UNIT_BUCKETS_A) = kept->mBucketsA;
            if (vif_Word(record, VIF_UNIT_N1) > kVifCompactLimit)
                vif_Word(vif_CurrentUnit(), VIF_UNIT_PAGED) = 1;
        } else {
            // The kept record was relocated against other units: the file is read again.
            if (kept != nullptr) {
                loader_Discard(path);
                source = T_LoaderSource();
                source.mKeep = true;
                if (!loader_Read(path, source)) {
                    gLibWorkAlias = savedAlias;
                    msg_Report(SEVERITY_FAILURE, 0, "Design unit %s not found in library %s",
                               inUnit.c_str(), library.c_str());
                    return kVifNullNode;
                }
            }
            index = vif_LoadUnitImage(source.mBytes, library, inUnit);
            if (index >= 0 && source.mKeep && unchanged) {
                vifRef record = gVifStore.mUnits[index];
                vif_KeepUnitRecord(record);
                gLoaderSerials[record] = gLoaderNextSerial++;
                T_LoaderKept &entry = gLoaderKept[path];
                entry.mFile = source.mFile;
                entry.mTime = time;
                entry.mDependencies = dependencies;
                entry.mDependencySerials = serials;
                entry.mRecord = record;
                entry.mBucketsA = vif_Word(record, VIF_UNIT_BUCKETS_A);
                entry.mWritten = source.mWritten;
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
