// The reader's libraries: its start and end, the working library opened through the analyser's
// library manager in status mode, and what the library's index and unit files say of its units.
#include <cstdio>
#include <cstdlib>

#include "libvhdl/reader_state.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/vif/store.h"

// Brings the reader up and down, opens the one working library and answers questions about its
// units. The order is vifInitialize, vifOpenWorkLibrary, the queries, vifCloseWorkLibrary,
// vifTerminate; of the queries, vifLibraryVersion alone works without an open working library. A
// query checks its arguments, brings names to the form the store uses, runs what may end early
// inside reader_Guarded and reports a final status. With the severities vifInitialize sets, an
// error throws from within the report, so the returns after a report matter once its severity was
// lowered below the stop level.
char vifVersionText[6] = "";

namespace {

// Unit kinds from this one on are not VHDL design units: they keep no source information.
constexpr int kReaderFirstForeignKind = 6;

// The accessors' faults are statuses of the same numbers.
void reader_AccessFault(T_VifAccessFault inFault, vifNode, int, const T_VifCallSite &inWhere) {
    // At the default severities this throws vifSessionStop through the accessor that called it.
    reader_Report(vifStatus, inFault, inWhere);
}

// The store afresh, with its unit 0 for the reader's own texts and lists.
void reader_ResetStore(const T_VifCallSite &inWhere) {
    // Units go first, while the store that holds them still exists. The tables are made anew last,
    // since the store has just been freed and later units need them. The global mappings stay,
    // unlike in vifTerminate, and so remain for the next working library.
    reader_ReleaseAllUnits();
    lib_CloseAllLibraries();
    gLibWorkAlias.clear();
    vif_FreeStore();
    reader_Guarded([] { vif_InitUnitTables(); }, vifStatus, inWhere);
}

// Whether the working library is open; status 6 otherwise.
bool reader_WorkIsOpen(int32_t &ioStatus, const T_VifCallSite &inWhere) {
    if (gReader.mWorkOpen)
        return true;
    reader_Report(ioStatus, VIF_LIBRARY_WORK_NOT_OPEN, inWhere);
    return false;
}

// The open library of the logical name, opened through the working library's mappings when it
// is not open yet; null after a status.
T_LibraryEntry *reader_Library(const std::string &inName, const T_VifCallSite &inWhere) {
    // The name must already have passed through reader_LibraryName, because the comparisons are
    // exact. Success reports nothing here; the final status is left to the caller.
    if (inName == "WORK")
        return lib_WorkLibrary();
    if (!reader_IsVisibleLibrary(inName)) {
        reader_Report(vifStatus, VIF_LOGICAL_LIBRARY_NOT_FOUND, inWhere);
        return nullptr;
    }
    T_LibraryEntry *library = lib_FindOpenLibrary(inName, nullptr);
    // A failed guard has already reported, so the chain stops there without a second status. When
    // the opening returns normally but yields null, the status the library manager noted is
    // preferred, and a missing directory is assumed only if it noted none.
    if (library == nullptr &&
        reader_Guarded([&] { library = lib_OpenLibraryByName(inName, nullptr); }, vifStatus,
                       inWhere) &&
        library == nullptr)
        reader_Report(vifStatus,
                      gLibReporting.mStatus != VIF_STATUS_OK ? gLibReporting.mStatus
                                                             : VIF_PHYSICAL_LIBRARY_NOT_FOUND,
                      inWhere);
    return library;
}

} // namespace

// Loading the settings can fail and throw vifSessionStop, so this call too belongs inside the
// caller's try block.
void vifInitialize() {
    snprintf(vifVersionText, sizeof vifVersionText, "%c.%c.%c", kSessionMajor, kSessionMinor,
             kSessionRevision);
    // The severities and levels must stand before the guarded calls below, whose failures are
    // judged by them. The default equals the stop level, so a status outside the four exceptions
    // that follow ends the reading.
    for (int32_t &severity : gReader.mSeverities)
        severity = VIF_ERROR;
    gReader.mSeverities[VIF_STATUS_OK] = VIF_OK;
    gReader.mSeverities[VIF_LIBRARY_ALREADY_OPEN] = VIF_NOTE;
    gReader.mSeverities[VIF_UNIT_ALREADY_OPEN] = VIF_NOTE;
    gReader.mSeverities[VIF_UNIT_NOT_SAVED] = VIF_WARNING;
    gReader.mPrintLevel = VIF_WARNING;
    gReader.mStopLevel = VIF_ERROR;
    gReader.mFullPath = true;
    gReader.mWorkOpen = false;
    gReader.mMessage.clear();
    gReader.mExpandedName.clear();
    vifStatus = VIF_STATUS_OK;
    vifLastStopStatus = VIF_STATUS_OK;
    gReader.mInitialized = true;
    // The assignment resets the whole reporting record, so status mode can be switched on only
    // after it.
    gLibReporting = T_LibReporting();
    gLibReporting.mStatusMode = true;
    vif_SetAccessFaultHandler(reader_AccessFault);
    T_VifCallSite here;
    // The name filled in here is dropped: the working library is the one given to
    // vifOpenWorkLibrary.
    std::string workLibrary;
    reader_Guarded([&] { lib_LoadSettings(workLibrary); }, vifStatus, here);
    reader_ResetStore(here);
}

// Undoes vifInitialize without reporting a status. Handles, nodes and texts from the store are
// invalid afterwards; the severities keep their values until the next vifInitialize.
void vifTerminate() {
    reader_ReleaseAllUnits();
    lib_CloseAllLibraries();
    gLibWorkAlias.clear();
    vif_FreeStore();
    gGlobalMappings.clear();
    gReader.mWorkOpen = false;
    gReader.mInitialized = false;
    gLibReporting = T_LibReporting();
    vif_SetAccessFaultHandler(nullptr);
}

void vifOpenWorkLibrary(const char *inPath, int32_t &outStatus, T_VifCallSite inWhere) {
    if (inPath == nullptr) {
        reader_Report(outStatus, VIF_STRING_IS_NULL, inWhere);
        return;
    }
    // A second working library is refused rather than replacing the first; vifCloseWorkLibrary has
    // to come in between.
    if (gReader.mWorkOpen) {
        reader_Report(outStatus, VIF_LIBRARY_WORK_ALREADY_OPEN, inWhere);
        return;
    }
    std::string path = lib_MakeAbsolutePath(inPath);
    T_LibraryEntry *library = nullptr;
    if (!reader_Guarded([&] { library = lib_OpenWorkLibrary(path, nullptr); }, outStatus, inWhere))
        return;
    if (library == nullptr) {
        reader_Report(outStatus,
                      gLibReporting.mStatus != VIF_STATUS_OK ? gLibReporting.mStatus
                                                             : VIF_PHYSICAL_LIBRARY_NOT_FOUND,
                      inWhere);
        return;
    }
    // Set before the last report, because that report may throw for a doubled mapping. The library
    // is open by then, and the flag lets vifCloseWorkLibrary still close it.
    gReader.mWorkOpen = true;
    // A mapping of a logical name to two paths was noted while the library opened.
    reader_Report(outStatus, gLibReporting.mStatus, inWhere);
}

void vifCloseWorkLibrary(int32_t &outStatus, T_VifCallSite inWhere) {
    if (!reader_WorkIsOpen(outStatus, inWhere))
        return;
    gReader.mWorkOpen = false;
    // The reset covers all open libraries and loaded units, so handles and nodes obtained earlier
    // must not be used after the close.
    reader_ResetStore(inWhere);
    reader_Report(outStatus, VIF_STATUS_OK, inWhere);
}

std::string vifLibraryVersion(const char *inPath, T_VifCallSite inWhere) {
    if (inPath == nullptr) {
        reader_Report(vifStatus, VIF_STRING_IS_NULL, inWhere);
        return std::string();
    }
    T_IndexFile index;
    bool opened = false;
    bool read = false;
    if (!reader_Guarded([&] { read = lib_ReadIndex(inPath, index, opened); }, vifStatus, inWhere))
        return std::string();
    // The opened flag tells an index that could not be opened, status 1, from one that was opened
    // but could not be read as an index, status 3.
    if (!read) {
        reader_Report(vifStatus, opened ? VIF_INCORRECT_LIBRARY : VIF_PHYSICAL_LIBRARY_NOT_FOUND,
                      inWhere);
        return std::string();
    }
    // One of the three flags is enough; an index with none of them set is treated as no library.
    if ((index.mWords[0] & (kIndexValid | kIndexLocked | kIndexBusy)) == 0) {
        reader_Report(vifStatus, VIF_INCORRECT_LIBRARY, inWhere);
        return std::string();
    }
    // The stamp unpacks to four characters, of which the last three form the version: '2', '6' and
    // '0' give "2.6.0".
    char version[4];
    lib_UnpackStamp(index.mWords[1], version);
    char text[8];
    snprintf(text, sizeof text, "%c.%c.%c", version[1], version[2], version[3]);
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return text;
}

int32_t vifWorkUnitIndex(const char *inUnit, T_VifCallSite inWhere) {
    if (inUnit == nullptr) {
        reader_Report(vifStatus, VIF_STRING_IS_NULL, inWhere);
        return -1;
    }
    if (!reader_WorkIsOpen(vifStatus, inWhere))
        return -1;
    // An unknown unit is no error here: the result is -1 with status OK, whereas vifUnitTimeStamp
    // reports such a unit as not found.
    T_UnitEntry *entry = lib_FindUnitEntry(lib_WorkLibrary(), reader_UnitName(inUnit));
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return entry != nullptr ? static_cast<int32_t>(entry->mIndex) : -1;
}

int32_t vifWorkUnitCount(T_VifCallSite inWhere) {
    if (!reader_WorkIsOpen(vifStatus, inWhere))
        return 0;
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return static_cast<int32_t>(lib_WorkLibrary()->mUnitNames.size());
}

const char *vifWorkUnitName(int32_t inIndex, T_VifCallSite inWhere) {
    if (!reader_WorkIsOpen(vifStatus, inWhere))
        return nullptr;
    const std::vector<std::string> &names = lib_WorkLibrary()->mUnitNames;
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= names.size()) {
        reader_Report(vifStatus, VIF_UNIT_NOT_FOUND, inWhere);
        return nullptr;
    }
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    // The pointer leads into the library's own name list, so copy the text if it must outlive the
    // open library.
    return names[static_cast<size_t>(inIndex)].c_str();
}

uint32_t vifUnitTimeStamp(const char *inLibrary, const char *inUnit, T_VifCallSite inWhere) {
    if (inUnit == nullptr) {
        reader_Report(vifStatus, VIF_STRING_IS_NULL, inWhere);
        return 0;
    }
    if (!reader_WorkIsOpen(vifStatus, inWhere))
        return 0;
    // A null library stands for the working one here; vifLatestArchitecture and vifUnitSourceInfo
    // report it as a status instead.
    std::string library = reader_LibraryName(inLibrary != nullptr ? inLibrary : "WORK");
    if (!reader_IsVisibleLibrary(library)) {
        reader_Report(vifStatus, VIF_LOGICAL_LIBRARY_NOT_FOUND, inWhere);
        return 0;
    }
    uint32_t time = 0, second = 0;
    bool read = false;
    if (!reader_Guarded(
            [&] { read = lib_GetUnitTimes(false, library, reader_UnitName(inUnit), time, second); },
            vifStatus, inWhere))
        return 0;
    reader_Report(vifStatus, read ? VIF_STATUS_OK : VIF_UNIT_NOT_FOUND, inWhere);
    // 0 is also the result after a status, so vifStatus tells whether the time was read.
    return read ? time : 0;
}

// Finds the entity's entry first, so that an unknown entity gives a status while an entity without
// an architecture gives an empty text and status OK. From "RTL/COUNTER" the part before the slash,
// "RTL", is returned; an empty name passes through unchanged.
std::string vifLatestArchitecture(const char *inLibrary, const char *inEntity,
                                  T_VifCallSite inWhere) {
    if (inLibrary == nullptr || inEntity == nullptr) {
        reader_Report(vifStatus, VIF_STRING_IS_NULL, inWhere);
        return std::string();
    }
    if (!reader_WorkIsOpen(vifStatus, inWhere))
        return std::string();
    std::string libraryName = reader_LibraryName(inLibrary);
    std::string entity = reader_UnitName(inEntity);
    T_LibraryEntry *library = reader_Library(libraryName, inWhere);
    if (library == nullptr)
        return std::string();
    T_UnitEntry *entry = lib_FindUnitEntry(library, entity);
    // The entry's index also selects its kind; a unit of a kind other than 1 counts as not found.
    if (entry == nullptr || library->mKinds[entry->mIndex] != 1) {
        reader_Report(vifStatus, VIF_UNIT_NOT_FOUND, inWhere);
        return std::string();
    }
    std::string architecture;
    if (!reader_Guarded(
            [&] { architecture = lib_LastCompiledArchitecture(library->mLogicalName, entity); },
            vifStatus, inWhere))
        return std::string();
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    // Secondary units are named "<architecture>/<entity>".
    return architecture.substr(0, architecture.find('/'));
}

bool vifUnitSourceInfo(const char *inLibrary, const char *inUnit, vifSourceInfo &outInfo,
                       T_VifCallSite inWhere) {
    if (inLibrary == nullptr || inUnit == nullptr) {
        reader_Report(vifStatus, VIF_STRING_IS_NULL, inWhere);
        return false;
    }
    if (!reader_WorkIsOpen(vifStatus, inWhere))
        return false;
    std::string library = reader_LibraryName(inLibrary);
    std::string unit = reader_UnitName(inUnit);
    if (!reader_IsVisibleLibrary(library)) {
        reader_Report(vifStatus, VIF_LOGICAL_LIBRARY_NOT_FOUND, inWhere);
        return false;
    }
    int kind = 0;
    int32_t offset = 0, line = 0, column = 0;
    bool read = false;
    if (!reader_Guarded(
            [&] {
                // The kind is checked before anything is read. The early return leaves only the
                // lambda, and the test after the guard then reports the invalid kind instead of a
                // missing unit.
                kind = lib_UnitKindOf(library, unit);
                if (kind >= kReaderFirstForeignKind)
                    return;
                read = lib_GetUnitInfo(true, library, unit, &outInfo.mSourceFile, offset, line,
                                       column) &&
                       lib_GetUnitTimes(true, library, unit, outInfo.mTime, outInfo.mSecondTime);
            },
            vifStatus, inWhere))
        return false;
    if (kind >= kReaderFirstForeignKind) {
        reader_Report(vifStatus, VIF_INVALID_UNIT_KIND, inWhere);
        return false;
    }
    // The times are read only if the source information was, so outInfo may be partly filled when
    // the result is false.
    outInfo.mFirstLine = line;
    reader_Report(vifStatus, read ? VIF_STATUS_OK : VIF_UNIT_NOT_FOUND, inWhere);
    return read;
}
