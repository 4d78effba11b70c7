// Units the reader loads into the store, each with a use count: a unit is loaded with the units
// it depends on, each found by its library and name (a dependency on "WORK" meaning the
// dependent's own library) and held as long as the unit is; a unit older than one it depends on
// is obsolete and refused. Opening a unit, and opening it again after closing it, raises the
// counts of the unit and of everything it depends on; closing lowers them, and a unit whose
// count falls to zero is unloaded, its pages freed.
#include <cstdlib>
#include <utility>

#include "libvhdl/reader_state.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/unit_file.h"

namespace {

uint32_t units_Time(int32_t inNumber) {
    vifRef time = vif_Word(gVifStore.mUnits[static_cast<size_t>(inNumber)], VIF_UNIT_TIME);
    return time != 0 ? vif_Word(time, 0) : 0;
}

// One more user of the unit and of everything it depends on.
void units_Acquire(int32_t inNumber) {
    T_ReaderUnit &unit = gReader.mUnits[inNumber];
    unit.mUseCount++;
    for (int32_t dependency : unit.mDependencies)
        units_Acquire(dependency);
}

// One user less; a unit without users goes with its handle.
void units_Release(int32_t inNumber) {
    auto found = gReader.mUnits.find(inNumber);
    if (found == gReader.mUnits.end())
        return;
    std::vector<int32_t> dependencies = found->second.mDependencies;
    if (--found->second.mUseCount <= 0) {
        gReader.mUnits.erase(found);
        vif_UnloadUnit(inNumber);
    }
    for (int32_t dependency : dependencies)
        units_Release(dependency);
}

// The unit of the names that the reader loaded, or -1.
int32_t units_Loaded(const std::string &inLibrary, const std::string &inUnit) {
    for (const auto &[number, unit] : gReader.mUnits)
        if (gVifStore.mUnitNames[static_cast<size_t>(number)] == inUnit &&
            gVifStore.mLibraryNames[static_cast<size_t>(number)] == inLibrary)
            return number;
    return -1;
}

// Loads the unit (or takes it again when it is loaded) with one more user; -1 with the status
// recorded when it is refused. The library is a name of the store ("WORK" for the working
// library).
int32_t units_Load(const std::string &inLibrary, const std::string &inUnit) {
    if (!reader_IsVisibleLibrary(inLibrary)) {
        gLibReporting.mStatus = VIF_LOGICAL_LIBRARY_NOT_FOUND;
        return -1;
    }
    int32_t number = units_Loaded(inLibrary, inUnit);
    if (number >= 0) {
        units_Acquire(number);
        return number;
    }
    std::string path, bytes;
    uint32_t time = 0;
    std::vector<std::pair<std::string, std::string>> dependencies;
    if (!lib_UnitFilePath(inLibrary, inUnit, path) || !lib_ReadWholeFile(path, bytes)) {
        gLibReporting.mStatus = VIF_UNIT_NOT_FOUND;
        return -1;
    }
    if (!vif_ReadImageDependencies(bytes, time, dependencies)) {
        gLibReporting.mStatus = VIF_IO_ERROR;
        return -1;
    }
    // While the units it uses load, "WORK" names the unit's own library.
    std::string savedAlias = gLibWorkAlias;
    gLibWorkAlias = inLibrary != "WORK" ? inLibrary : savedAlias;
    std::vector<int32_t> held;
    int32_t refusal = VIF_STATUS_OK;
    for (const auto &[library, unit] : dependencies) {
        int32_t dependency = units_Load(lib_ResolveWorkName(library), unit);
        if (dependency < 0) {
            refusal = gLibReporting.mStatus;
            break;
        }
        held.push_back(dependency);
        if (units_Time(dependency) > time) {
            refusal = VIF_OBSOLETE_UNIT;
            break;
        }
    }
    if (refusal == VIF_STATUS_OK) {
        number = vif_LoadUnitImage(bytes, inLibrary, inUnit);
        if (number < 0) {
            refusal = gLibReporting.mStatus != VIF_STATUS_OK ? gLibReporting.mStatus : VIF_IO_ERROR;
            // A unit that failed half-way, entered last, is not kept.
            size_t last = gVifStore.mUnits.size() - 1;
            if (last > 0 && gVifStore.mUnitNames[last] == inUnit &&
                gVifStore.mLibraryNames[last] == inLibrary)
                vif_UnloadUnit(static_cast<int32_t>(last));
        }
    }
    gLibWorkAlias = savedAlias;
    if (refusal != VIF_STATUS_OK) {
        for (int32_t dependency : held)
            units_Release(dependency);
        gLibReporting.mStatus = refusal;
        return -1;
    }
    T_ReaderUnit &unit = gReader.mUnits[number];
    unit.mUseCount = 1;
    unit.mDependencies = std::move(held);
    return number;
}

// The kind of the unit in its library's unit table, negative when it is obsolete.
int32_t units_Kind(const std::string &inLibrary, const std::string &inUnit) {
    T_LibraryEntry *library = lib_OpenLibraryQuiet(inLibrary);
    T_UnitEntry *entry = library != nullptr ? lib_FindUnitEntry(library, inUnit) : nullptr;
    return entry != nullptr ? library->mKinds[entry->mIndex] : 0;
}

} // namespace

void reader_ReleaseAllUnits() {
    gReader.mUnits.clear();
}

void vifOpenUnit(const char *inUnit, int32_t inMode, vifUnitHandle *&outHandle, int32_t &outStatus,
                 T_VifCallSite inWhere) {
    outHandle = nullptr;
    if (inUnit == nullptr) {
        reader_Report(outStatus, VIF_STRING_IS_NULL, inWhere);
        return;
    }
    if (!gReader.mWorkOpen) {
        reader_Report(outStatus, VIF_LIBRARY_WORK_NOT_OPEN, inWhere);
        return;
    }
    vifOpenLibraryUnit("WORK", inUnit, inMode, outHandle, outStatus, inWhere);
}

void vifOpenLibraryUnit(const char *inLibrary, const char *inUnit, int32_t inMode,
                        vifUnitHandle *&outHandle, int32_t &outStatus, T_VifCallSite inWhere) {
    outHandle = nullptr;
    if (inLibrary == nullptr || inUnit == nullptr) {
        reader_Report(outStatus, VIF_STRING_IS_NULL, inWhere);
        return;
    }
    if (!gReader.mWorkOpen) {
        reader_Report(outStatus, VIF_LIBRARY_WORK_NOT_OPEN, inWhere);
        return;
    }
    if (inMode != kVifReadMode) {
        reader_Report(outStatus, VIF_ILLEGAL_OPEN_MODE, inWhere);
        return;
    }
    std::string unit = reader_UnitName(inUnit);
    std::string library;
    int32_t number = -1;
    vifUnitHandle *openHandle = nullptr;
    bool ran = reader_Guarded(
        [&] {
            library = reader_LibraryName(inLibrary);
            // A library that is not open yet is opened by its logical name.
            if (!reader_IsVisibleLibrary(library)) {
                gLibReporting.mStatus = VIF_LOGICAL_LIBRARY_NOT_FOUND;
                return;
            }
            if (lib_OpenLibraryQuiet(library) == nullptr) {
                if (gLibReporting.mStatus == VIF_STATUS_OK)
                    gLibReporting.mStatus = VIF_PHYSICAL_LIBRARY_NOT_FOUND;
                return;
            }
            number = units_Loaded(library, unit);
            vifUnitHandle *handle = number >= 0 ? gReader.mUnits[number].mHandle.get() : nullptr;
            if (handle != nullptr && handle->mState == VIF_UNIT_OPEN)
                openHandle = handle;
            else
                number = units_Load(library, unit);
        },
        outStatus, inWhere);
    if (!ran)
        return;
    if (openHandle != nullptr) {
        outHandle = openHandle;
        reader_Report(outStatus, VIF_UNIT_ALREADY_OPEN, inWhere);
        return;
    }
    if (number < 0) {
        reader_Report(outStatus, gLibReporting.mStatus, inWhere);
        return;
    }
    std::unique_ptr<vifUnitHandle> &handle = gReader.mUnits[number].mHandle;
    if (handle == nullptr) {
        handle = std::make_unique<vifUnitHandle>();
        handle->mNumber = number;
        handle->mLibrary = library;
        handle->mUnit = unit;
        handle->mRoot = vif_Word(gVifStore.mUnits[static_cast<size_t>(number)], VIF_UNIT_ROOT);
        handle->mKind = units_Kind(library, unit);
    }
    handle->mState = VIF_UNIT_OPEN;
    outHandle = handle.get();
    reader_Report(outStatus, VIF_STATUS_OK, inWhere);
}

vifNode vifUnitRoot(vifUnitHandle *inHandle, T_VifCallSite inWhere) {
    if (inHandle == nullptr) {
        reader_Report(vifStatus, VIF_UNIT_NOT_FOUND, inWhere);
        return kVifNullNode;
    }
    if (inHandle->mState != VIF_UNIT_OPEN) {
        reader_Report(vifStatus, VIF_UNIT_NOT_OPEN, inWhere);
        return kVifNullNode;
    }
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return inHandle->mRoot;
}

void vifCloseUnit(vifUnitHandle *&ioHandle, int32_t &outStatus, T_VifCallSite inWhere) {
    if (ioHandle == nullptr) {
        reader_Report(outStatus, VIF_UNIT_NOT_FOUND, inWhere);
        return;
    }
    if (ioHandle->mState != VIF_UNIT_OPEN) {
        reader_Report(outStatus, VIF_UNIT_NOT_OPEN, inWhere);
        return;
    }
    ioHandle->mState = VIF_UNIT_CLOSED;
    int32_t number = ioHandle->mNumber;
    ioHandle = nullptr;
    units_Release(number);
    reader_Report(outStatus, VIF_STATUS_OK, inWhere);
}

vifNode vifFindLoadedUnit(const char *inLibrary, const char *inUnit, vifUnitHandle *&outHandle,
                          T_VifCallSite inWhere) {
    outHandle = nullptr;
    if (inLibrary == nullptr || inUnit == nullptr) {
        reader_Report(vifStatus, VIF_STRING_IS_NULL, inWhere);
        return kVifNullNode;
    }
    int32_t number = units_Loaded(reader_LibraryName(inLibrary), reader_UnitName(inUnit));
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    if (number < 0)
        return kVifNullNode;
    outHandle = gReader.mUnits[number].mHandle.get();
    return vif_Word(gVifStore.mUnits[static_cast<size_t>(number)], VIF_UNIT_ROOT);
}
