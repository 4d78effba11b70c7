// How the library manager and the unit loader report a refusal: through the analyser's messages,
// or, for the code generator's reader of analysed units, as a status code without a message.
// Texts that the reader's user must still see go to standard output as "QELT> <text>".
#pragma once

#include <cstdint>

// The reader's status codes; the manager sets those of the refusals it detects.
enum T_VifStatusCode : int32_t {
    VIF_STATUS_OK = 0,
    VIF_PHYSICAL_LIBRARY_NOT_FOUND = 1,
    VIF_LOGICAL_LIBRARY_NOT_FOUND = 2,
    VIF_INCORRECT_LIBRARY = 3,
    VIF_LOCKED_LIBRARY = 4,
    VIF_INCOMPATIBLE_LIBRARY_VERSION = 5,
    VIF_LIBRARY_WORK_NOT_OPEN = 6,
    VIF_LIBRARY_WORK_ALREADY_OPEN = 7,
    VIF_LIBRARY_ALREADY_OPEN = 8,
    VIF_UNIT_NOT_FOUND = 9,
    VIF_OBSOLETE_UNIT = 10,
    VIF_LPI_OBSOLETE_UNIT = 11,
    VIF_UNIT_READ_ONLY = 12,
    VIF_UNIT_ALREADY_OPEN = 13,
    VIF_UNIT_TRANSITIVELY_OPEN = 14,
    VIF_TWO_UNITS_MODIFIED = 15,
    VIF_UNIT_NOT_OPEN = 16,
    VIF_INVALID_ENUMERATION_TYPE = 17,
    VIF_INVALID_TYPE_CODE = 18,
    VIF_INVALID_ATTRIBUTE_CODE = 19,
    VIF_INVALID_NODE_TYPE = 20,
    VIF_INVALID_CLASS = 21,
    VIF_INVALID_NODE = 22,
    VIF_NODE_IS_NULL = 23,
    VIF_ATTRIBUTE_NODE_MISMATCH = 24,
    VIF_ATTRIBUTE_VALUE_MISMATCH = 25,
    VIF_VALUE_TYPE_MISMATCH = 26,
    VIF_INVALID_LIST_TYPE = 27,
    VIF_INVALID_LIST = 28,
    VIF_LIST_IS_NULL = 29,
    VIF_LIST_NODE_MISMATCH = 30,
    VIF_INVALID_LIST_ITEM = 31,
    VIF_LIST_ITEM_IS_NULL = 32,
    VIF_LIST_ITEM_NODE_MISMATCH = 33,
    VIF_LIST_IS_EMPTY = 34,
    VIF_INVALID_STATUS = 35,
    VIF_INVALID_SEVERITY = 36,
    VIF_ILLEGAL_VOLATILE_REFERENCE = 37,
    VIF_MEMORY_ALLOCATION_FAILURE = 38,
    VIF_PAGES_TABLE_OVERFLOW = 39,
    VIF_IO_ERROR = 40,
    VIF_INCOMPATIBLE_VHDL_KIND = 41,
    VIF_NOT_IMPLEMENTED = 42,
    VIF_INVALID_UNIT_KIND = 43,
    VIF_UNIT_ALREADY_EXISTS = 44,
    VIF_UNIT_NOT_SAVED = 45,
    VIF_ILLEGAL_OPEN_MODE = 46,
    VIF_ILLEGAL_LIBRARY_CHOICE = 47,
    VIF_LOGICAL_LIBRARY_MISMATCH = 48,
    VIF_LOCKED_UNIT = 49,
    VIF_STRING_IS_NULL = 50,
};
constexpr int32_t kVifLastStatus = VIF_STRING_IS_NULL;

struct T_LibReporting {
    bool mStatusMode = false;
    // The status of the last refusal in status mode.
    int32_t mStatus = VIF_STATUS_OK;
};

extern T_LibReporting gLibReporting;

// True in the analyser's mode: the caller gives its message. In status mode the status is
// recorded and nothing is said.
bool lib_ReportsMessage(int32_t inStatus);
// Ends the operation: in the analyser's mode with its failure message, in status mode with the
// status and the text as "QELT> <text>" (only the text when it is to be printed). Both leave by
// T_RunAbort.
[[noreturn]] void lib_RaiseFailure(int32_t inStatus, const char *inText, bool inPrintedAlways);
