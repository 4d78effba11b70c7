// What the library manager reads from stored unit files without loading them, and the
// directory listing of the working library.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A unit file read whole and checked: its 22 header words, and a body whose references and
// texts are only read within its size.
struct T_UnitFile {
    std::string mBytes;
    uint32_t mBodyWords = 0;
};

// The path of the unit's file in the library named logically ("WORK" or a mapped name); false
// when the library or the unit is not known.
bool lib_UnitFilePath(const std::string &inLibrary, const std::string &inUnit,
                      std::string &outPath);
bool lib_ReadUnitHeader(const std::string &inLibrary, const std::string &inUnit,
                        T_UnitFile &outFile);
uint32_t lib_UnitHeaderWord(const T_UnitFile &inFile, int inWord);
// The body word a header reference points at; false when it lies outside the body.
bool lib_UnitBodyWord(const T_UnitFile &inFile, uint32_t inReference, uint32_t &outWord);
// Start of the NUL-terminated text a reference points at, or null outside the body.
const char *lib_UnitBodyText(const T_UnitFile &inFile, uint32_t inReference);
// The unit's source offset, line and column (-1 when unknown) and, when asked for, the name
// of its source file; false only when the name was asked for and the file cannot be read.
bool lib_GetUnitInfo(bool inWantText, const std::string &inLibrary, const std::string &inUnit,
                     std::string *outSourceFile, int32_t &outOffset, int32_t &outLine,
                     int32_t &outColumn);
bool lib_GetUnitTimes(bool inWantSecond, const std::string &inLibrary, const std::string &inUnit,
                      uint32_t &outTime1, uint32_t &outTime2);
// The direct dependencies as (library, unit) pairs, "WORK" replaced by the unit's library.
bool lib_GetUnitDependencies(const std::string &inLibrary, const std::string &inUnit,
                             uint32_t &outTime,
                             std::vector<std::pair<std::string, std::string>> &outDependencies);
void lib_ListMappings();
void lib_ListUnits(size_t inIndex);
