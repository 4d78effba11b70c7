// The reader's own state, shared by its files: one reader per process, in globals.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "libvhdl/reader.h"
#include "vhdl_analyser/session/session.h"

// A unit of the store that the reader loaded: how many users it has, the units it uses (held
// as long as it is) and its handle once it was opened.
struct T_ReaderUnit {
    int32_t mUseCount = 0;
    std::vector<int32_t> mDependencies;
    std::unique_ptr<vifUnitHandle> mHandle;
};

struct T_ReaderState {
    bool mInitialized = false;
    bool mWorkOpen = false;
    bool mFullPath = true;
    int32_t mPrintLevel = VIF_WARNING;
    int32_t mStopLevel = VIF_ERROR;
    int32_t mSeverities[kVifLastStatus + 1] = {};
    // By number in the store's unit table.
    std::map<int32_t, T_ReaderUnit> mUnits;
    // The formatter's and the expanded name's texts.
    std::string mMessage;
    std::string mExpandedName;
};

extern T_ReaderState gReader;

// Records the caller's place and reports the status; the operation's own entry.
int32_t reader_Report(int32_t &ioStatus, int32_t inCode, const T_VifCallSite &inWhere);
// Runs an operation of the library manager or the store. When it ends early, with a refusal it
// recorded as a status or for lack of memory (status 38, "QELT> ..." printed), the status is
// reported here and the result is false.
template <typename F>
bool reader_Guarded(F inOperation, int32_t &ioStatus, const T_VifCallSite &inWhere) {
    gLibReporting.mStatus = VIF_STATUS_OK;
    int32_t failure = VIF_STATUS_OK;
    try {
        inOperation();
        return true;
    } catch (const T_RunAbort &) {
        failure = gLibReporting.mStatus != VIF_STATUS_OK ? gLibReporting.mStatus : VIF_IO_ERROR;
    } catch (const std::bad_alloc &) {
        printf("QELT> Permanent memory allocation failure\n");
        fflush(stdout);
        failure = VIF_MEMORY_ALLOCATION_FAILURE;
    }
    reader_Report(ioStatus, failure, inWhere);
    return false;
}
// Upper-cased outside quoted parts, as libraries and units are named in the store.
std::string reader_UnitName(const char *inName);
// The library of a logical name as the store names it: "WORK" for the working library, and
// while the units a unit of another library uses are loaded, that library.
std::string reader_LibraryName(const char *inName);
// Whether the logical name is "WORK" or one the working library maps.
bool reader_IsVisibleLibrary(const std::string &inName);
// Frees every unit the reader loaded, and their handles.
void reader_ReleaseAllUnits();
