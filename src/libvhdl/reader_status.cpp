// Statuses of the reader: their names and severities, the print and stop levels, the report
// that prints a status and stops the reading, and the accessors' faults reported as statuses.
#include <cstdio>

#include "libvhdl/compiler.h"
#include "libvhdl/reader_state.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/session/text.h"

// Turns the outcome of each operation into a status and decides whether the reading goes on.
// Operations call reader_Report, which notes the call site and hands over to vifReportStatus; that
// stores the code, looks up its severity in gReader and compares it with the print and stop
// levels. A stop leaves as an exception, so code after a report runs only when the severity was
// below the stop level. The name helpers prepare the exact comparisons used in library lookups.
int32_t vifStatus = VIF_STATUS_OK;
// Written by reader_Report; a direct call of vifReportStatus prints the place recorded last.
T_VifCallSite vifCallSite("", 0);
// Later successful operations overwrite vifStatus but leave this one, so the cause of a stop can
// still be read after the catch.
int32_t vifLastStopStatus = VIF_STATUS_OK;
// Until vifInitialize fills the severities they are all 0, and a status is then stored but neither
// printed nor thrown.
T_ReaderState gReader;

namespace {

// Indexed by status code, so the order must follow the codes. A list that is too short would
// compile and leave null pointers at its end.
const char *const kReaderStatusNames[kVifLastStatus + 1] = {
    "VIF_STATUS_OK",
    "VIF_PHYSICAL_LIBRARY_NOT_FOUND",
    "VIF_LOGICAL_LIBRARY_NOT_FOUND",
    "VIF_INCORRECT_LIBRARY",
    "VIF_LOCKED_LIBRARY",
    "VIF_INCOMPATIBLE_LIBRARY_VERSION",
    "VIF_LIBRARY_WORK_NOT_OPEN",
    "VIF_LIBRARY_WORK_ALREADY_OPEN",
    "VIF_LIBRARY_ALREADY_OPEN",
    "VIF_UNIT_NOT_FOUND",
    "VIF_OBSOLETE_UNIT",
    "VIF_LPI_OBSOLETE_UNIT",
    "VIF_UNIT_READ_ONLY",
    "VIF_UNIT_ALREADY_OPEN",
    "VIF_UNIT_TRANSITIVELY_OPEN",
    "VIF_TWO_UNITS_MODIFIED",
    "VIF_UNIT_NOT_OPEN",
    "VIF_INVALID_ENUMERATION_TYPE",
    "VIF_INVALID_TYPE_CODE",
    "VIF_INVALID_ATTRIBUTE_CODE",
    "VIF_INVALID_NODE_TYPE",
    "VIF_INVALID_CLASS",
    "VIF_INVALID_NODE",
    "VIF_NODE_IS_NULL",
    "VIF_ATTRIBUTE_NODE_MISMATCH",
    "VIF_ATTRIBUTE_VALUE_MISMATCH",
    "VIF_VALUE_TYPE_MISMATCH",
    "VIF_INVALID_LIST_TYPE",
    "VIF_INVALID_LIST",
    "VIF_LIST_IS_NULL",
    "VIF_LIST_NODE_MISMATCH",
    "VIF_INVALID_LIST_ITEM",
    "VIF_LIST_ITEM_IS_NULL",
    "VIF_LIST_ITEM_NODE_MISMATCH",
    "VIF_LIST_IS_EMPTY",
    "VIF_INVALID_STATUS",
    "VIF_INVALID_SEVERITY",
    "VIF_ILLEGAL_VOLATILE_REFERENCE",
    "VIF_MEMORY_ALLOCATION_FAILURE",
    "VIF_PAGES_TABLE_OVERFLOW",
    "VIF_IO_ERROR",
    "VIF_INCOMPATIBLE_VHDL_KIND",
    "VIF_NOT_IMPLEMENTED",
    "VIF_INVALID_UNIT_KIND",
    "VIF_UNIT_ALREADY_EXISTS",
    "VIF_UNIT_NOT_SAVED",
    "VIF_ILLEGAL_OPEN_MODE",
    "VIF_ILLEGAL_LIBRARY_CHOICE",
    "VIF_LOGICAL_LIBRARY_MISMATCH",
    "VIF_LOCKED_UNIT",
    "VIF_STRING_IS_NULL",
};

const char *const kReaderSeverityNames[] = {"VIF_OK", "VIF_NOTE", "VIF_WARNING", "VIF_ERROR",
                                            "VIF_FAILURE"};

bool reader_IsSeverity(int32_t inSeverity) {
    return inSeverity >= VIF_OK && inSeverity <= VIF_FAILURE;
}

} // namespace

const char *vifStatusName(int32_t inCode) {
    return inCode >= 0 && inCode <= kVifLastStatus ? kReaderStatusNames[inCode] : "";
}

const char *vifSeverityName(int32_t inSeverity) {
    return reader_IsSeverity(inSeverity) ? kReaderSeverityNames[inSeverity] : "";
}

// Only the word passed in is written, and before any throw, so the catcher finds the code there.
// Both levels are inclusive: at the defaults a warning, 2, is printed and returned, and an error,
// 3, is printed and thrown.
int32_t vifReportStatus(int32_t &ioStatus, int32_t inCode) {
    // A code outside the table is replaced, not rejected: 99 is stored and judged as
    // VIF_INVALID_STATUS, 35.
    int32_t code = inCode >= 0 && inCode <= kVifLastStatus ? inCode : VIF_INVALID_STATUS;
    ioStatus = code;
    int32_t severity = gReader.mSeverities[code];
    bool stops = severity >= gReader.mStopLevel;
    // Printing and stopping are independent: with the print level at 4, an error of severity 3
    // stops the reading without a line of output.
    if (severity >= gReader.mPrintLevel) {
        printf("QELT> %s status %s with severity %s\n",
               stops ? "Session stopped on" : "Operation issued", vifStatusName(code),
               vifSeverityName(severity));
        printf("     at line %ld of file %s \n", static_cast<long>(vifCallSite.mLine),
               vhdl_SourceName(vifCallSite.mFile).c_str());
        fflush(stdout);
    }
    if (!stops)
        return severity;
    vifLastStopStatus = code;
    throw vifSessionStop{code};
}

int32_t reader_Report(int32_t &ioStatus, int32_t inCode, const T_VifCallSite &inWhere) {
    vifCallSite = inWhere;
    return vifReportStatus(ioStatus, inCode);
}

std::string reader_UnitName(const char *inName) {
    return text_UpcaseUnquoted(inName);
}

std::string reader_LibraryName(const char *inName) {
    // Upper-casing comes first, so that "work" is recognised as "WORK" when the name is resolved.
    return lib_ResolveWorkName(reader_UnitName(inName));
}

bool reader_IsVisibleLibrary(const std::string &inName) {
    if (inName == "WORK")
        return true;
    T_LibraryEntry *work = lib_WorkLibrary();
    // Without a working library only "WORK" itself is visible. Names are compared exactly, so
    // callers pass them upper-cased.
    if (work != nullptr)
        for (const T_Mapping &mapping : work->mMappings)
            if (mapping.first == inName)
                return true;
    return false;
}

void vifSetSeverity(int32_t inCode, int32_t inSeverity, int32_t &outStatus, T_VifCallSite inWhere) {
    if (inCode < 0 || inCode > kVifLastStatus) {
        reader_Report(outStatus, VIF_INVALID_STATUS, inWhere);
        return;
    }
    if (!reader_IsSeverity(inSeverity)) {
        reader_Report(outStatus, VIF_INVALID_SEVERITY, inWhere);
        return;
    }
    // Takes effect before the report below: giving status 0 the severity VIF_ERROR makes this very
    // call stop. vifInitialize restores the defaults.
    gReader.mSeverities[inCode] = inSeverity;
    reader_Report(outStatus, VIF_STATUS_OK, inWhere);
}

void vifSetPrintLevel(int32_t inSeverity, int32_t &outStatus, T_VifCallSite inWhere) {
    if (!reader_IsSeverity(inSeverity)) {
        reader_Report(outStatus, VIF_INVALID_SEVERITY, inWhere);
        return;
    }
    // At level VIF_OK successful operations are printed as well, beginning with this one.
    gReader.mPrintLevel = inSeverity;
    reader_Report(outStatus, VIF_STATUS_OK, inWhere);
}
