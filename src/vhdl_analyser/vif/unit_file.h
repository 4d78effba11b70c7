// Unit files: the image of a unit's permanent pages with every address turned into a stored
// reference, behind a header of source words, time stamp, dependencies and roots.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "vhdl_analyser/vif/arena.h"

constexpr int kVifHeaderReferences = 12;
constexpr int kVifFileHeaderWords = 22; // item 1 to the third N word
constexpr uint32_t kVifCompactLimit = 0xffffff;
constexpr uint32_t kVifPagedTag = 0x80000000;

// Header references in their stored order.
enum {
    VIF_HEADER_ROOT,
    VIF_HEADER_ROOT_AGAIN,
    VIF_HEADER_SOURCE_NAME,
    VIF_HEADER_TIME,
    VIF_HEADER_SECOND_TIME,
    VIF_HEADER_BUCKETS_A,
    VIF_HEADER_BUCKETS_B,
    VIF_HEADER_ROOT_THIRD,
    VIF_HEADER_UNIT_NAMES,
    VIF_HEADER_LIBRARY_NAMES,
    VIF_HEADER_FLAGS,
    VIF_HEADER_SOURCE_TEXT,
};

// Gives the pages of the unit being analysed their stored bases; returns the body length N.
uint32_t vif_ComputeLayout();
// Fills the unit's header values: time words, the symbol table's heads and first-own arrays as
// stored bucket tables, dependency lists, flag bytes and the source-text block (the unit
// record's, else two NULs).
void vif_PrepareHeader(vifNode inRoot, uint32_t inTime, vifRef outHeader[kVifHeaderReferences]);
// Writes the unit being analysed; false after a message (a short write, a schema fault or an
// address outside every page).
// The bytes written are handed over when asked.
bool vif_WriteUnitFile(FILE *inFile, const int32_t inSource[3],
                       const vifRef inHeader[kVifHeaderReferences],
                       std::string *outBytes = nullptr);
// Stores the unit being analysed into the working library under its name and kind, its symbol
// table cut to the unit's own entries.
bool vif_SaveCurrentUnit(const std::string &inUnit, int inKind, vifNode inRoot);

// The analysis time and the stored dependencies (library, unit) of a unit file's bytes; false
// when the image is damaged.
bool vif_ReadImageDependencies(const std::string &inBytes, uint32_t &outTime,
                               std::vector<std::pair<std::string, std::string>> &outDependencies);
// Loads a unit file's bytes as unit of the unit table under the names; its dependencies must
// already be entries of the table. Returns the unit index, or -1 after a message.
int32_t vif_LoadUnitImage(const std::string &inBytes, const std::string &inLibrary,
                          const std::string &inUnit);

void vif_SchemaErrorCallback(vifRef inWord);
