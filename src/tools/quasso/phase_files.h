// The files through which the phases hand on their results, named after the command file: the
// information file (.inf) of the substitution, the user's option file (.opt) and the
// extraction file (.ext).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/quasso/declarations.h"

// The name without its extension: cut at the last "." of its file-name part (a leading "." of
// that part is no extension). Phase files and FROMREF names follow this one rule.
std::string QuassoCutExtension(const std::string &inName);
// The command file's phase file with that extension (".inf", ".opt", ".ext", ".dst").
std::string QuassoPhaseFileName(const char *inExtension);

// The first line of the information file.
void QuassoWriteInfoHeader(FILE *ioInfo);
// One SIMULATION block: number, simulation file and option, parameters.
void QuassoWriteInfoBlock(FILE *ioInfo, const T_QuassoModule &inModule);

// A simulation as the information file describes it.
struct T_QuassoInfo {
    int32_t mNumber = 0;
    std::string mFile;
    std::string mOption;
    std::vector<T_QuassoParameter> mParameters;
};

// The information table, read once per run.
extern std::vector<T_QuassoInfo> gQuassoInfo;
extern bool gQuassoInfoRead;

// Reads the information file into the table unless this run has read it already.
bool QuassoReadInfo();
// The first simulation of the table with that number, or null.
const T_QuassoInfo *QuassoFindInfo(int32_t inNumber);

// The typical range of an extracted value, from the option file.
struct T_QuassoOption {
    std::string mName;
    double mLow;
    double mTypical;
    double mHigh;
};

extern std::vector<T_QuassoOption> gQuassoOptions;

// Reads the option file when there is one (a missing one is only warned about).
bool QuassoReadOptions();

// A named value: an extracted value or a result.
struct T_QuassoValue {
    std::string mName;
    double mValue;
};

// Writes the extraction file with one line per value; false after the message.
bool QuassoWriteExtractionFile(const std::vector<T_QuassoValue> &inValues);
