// The unit loader. A unit's dependencies are loaded before its own body is relocated, so that
// the translation table finds every unit its references name; "WORK" in the dependencies of a
// unit of another library means that library while they load.
#include "vhdl_analyser/vif/loader.h"

#include <cstring>
#include <ctime>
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
    vif_RestoreBuckets(record);
    symtab_MergeLoadedUnit(gVifStore.mBucketsA, gVifStore.mBucketsB, inLibrary,
                           vif_Word(record, VIF_UNIT_ROOT), inTopLevel, inUnit);
    if (inTopLevel)
        vif_Word(record, VIF_UNIT_BUCKETS_A) = 0;
}

} // namespace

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

void vif_RestoreBuckets(vifRef inRecord) {
    vifRef arrays[2] = {gVifStore.mBucketsA, gVifStore.mBucketsB};
    const int fields[2] = {VIF_UNIT_BUCKETS_A, VIF_UNIT_BUCKETS_B};
    for (int t = 0; t < 2; t++) {
        memset(vif_Words(arrays[t]), 0, kVifBucketCount * 4);
        vifRef values = vif_Word(inRecord, fields[t]);
        vifRef numbers = values != 0 ? vif_Word(values, 0) : 0;
        if (numbers == 0)
            continue;
        uint32_t count = vif_Word(numbers, 0);
        for (uint32_t e = 1; e <= count; e++) {
            uint32_t bucket = vif_Word(numbers, static_cast<int>(e));
            if (bucket < kVifBucketCount)
                vif_Word(arrays[t], static_cast<int>(bucket)) =
                    vif_Word(values, static_cast<int>(e));
        }
    }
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
        if (!lib_UnitFilePath(library, inUnit, path) || !lib_ReadWholeFile(path, bytes)) {
            msg_Report(SEVERITY_FAILURE, 0, "Design unit %s not found in library %s",
                       inUnit.c_str(), library.c_str());
            return kVifNullNode;
        }
        if (!vif_ReadImageDependencies(bytes, time, dependencies)) {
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
        index = vif_LoadUnitImage(bytes, library, inUnit);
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
