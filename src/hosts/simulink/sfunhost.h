// sfunhost, a block host for the command line: it runs one block library as a model simulator
// runs a block, with parameters, port widths, data types and line names from its command line
// and input values from a table, and writes the time and the block's outputs as CSV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/simulink/sfun_host.h"

// One port as the command line gives it: the name of its line (empty: unnamed), its width and
// its data type.
struct T_HarnessPort {
    std::string mLine;
    int32_t mWidth = 1;
    int32_t mDataType = SFUN_DOUBLE;
};

// Input values from their time on: one value per input element, in port order.
struct T_HarnessRow {
    int32_t mLine = 0; // in the table file
    double mTime = 0.0;
    std::vector<double> mValues;
};

struct T_HarnessOptions {
    std::string mLibrary; // empty: the installation's sfun_korva.so
    std::string mBlockPath = "model/sfun_korva";
    std::vector<std::string> mParameterTexts;
    std::vector<T_SfunParameter> mParameters; // texts point into mParameterTexts
    std::vector<T_HarnessPort> mPorts[2];
    std::string mTable;
    std::string mCsv;
    double mStopTime = 10.0;
};

// Reads the command line (argv[1] on); false with the reason when it cannot be used.
bool harness_ParseCommandLine(int inCount, const char *const *inWords, T_HarnessOptions &outOptions,
                              std::string &outReason);
// One port's description "line=NAME,width=N,type=TYPE", each part optional.
bool harness_ParsePort(const std::string &inText, T_HarnessPort &outPort, std::string &outReason);
// A parameter word: 'text' in single quotes is a text, a number is a number, anything else a
// text as written.
void harness_ParseParameter(const std::string &inWord, std::string &outText, bool &outIsText,
                            double &outNumber);
// The input table: CSV rows "t,v1,v2,..." with inValueCount values each, times not
// decreasing; blank lines, "#" lines and a first line that is no row (a heading) are skipped.
// False with the reason, naming the file and line.
bool harness_ReadTable(const std::string &inPath, size_t inValueCount,
                       std::vector<T_HarnessRow> &outRows, std::string &outReason);
// The name of a data type ("double", "int8"...) or its number.
bool harness_DataTypeByName(const std::string &inName, int32_t &outType);
