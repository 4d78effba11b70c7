// The unit loader: stored units brought into the unit table with their dependencies first,
// each read once per analysis, checked for being older than what they use.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "vhdl_analyser/vif/arena.h"

struct T_VifLoader {
    bool mInspection = false; // browser, reverse analysis and extraction loads
};

extern T_VifLoader gVifLoader;

// The root of the unit loaded on behalf of the user unit (empty names: a top-level request);
// the null node after a message when it cannot be loaded.
vifNode vif_LoadUnit(const std::string &inUserLibrary, const std::string &inUserUnit,
                     const std::string &inLibrary, const std::string &inUnit, bool inTopLevel,
                     uint32_t inUserTime);
// The unit file just written, for the later design units of the command: its bytes are loaded
// without reading the file again.
void vif_KeepWrittenUnit(const std::string &inPath, const struct stat &inFile,
                         std::string &&ioBytes);
// Frees the loaded units kept for later design units (none of them may be in the unit table).
void vif_ForgetKeptUnits();
vifNode vif_LoadUnitTimed(const std::string &inLibrary, const std::string &inUnit);
vifNode session_LoadUnitByName(const std::string &inLibrary, const std::string &inUnit);
// 0 and the unit's index when it is in the unit table, else 1.
int16_t vif_IsUnitLoaded(const std::string &inLibrary, const std::string &inUnit,
                         int32_t &outIndex);
int16_t vif_IsUnitLoadedAndEntered(const std::string &inLibrary, const std::string &inUnit);
int16_t vif_IsObsolete(const std::string &inUserLibrary, const std::string &inUserUnit,
                       const std::string &inLibrary, const std::string &inUnit, uint32_t inUserTime,
                       uint32_t inUnitTime);
void vif_ReportObsolete(const std::string &inUserLibrary, const std::string &inUserUnit,
                        const std::string &inLibrary, const std::string &inUnit,
                        uint32_t inUserTime, uint32_t inUnitTime);
