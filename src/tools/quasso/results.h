// The results phase: the .RESULTS statements evaluated over the parameters, the extracted
// values and the earlier results, and the datasheet written from the .DATASHEET section with
// every expression in braces replaced by its value.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/quasso/expressions.h"
#include "tools/quasso/phase_files.h"
#include "tools/quasso/text.h"

// Result names are cut to one character less.
constexpr int kQuassoResultNameSize = 512;

extern std::vector<T_QuassoValue> gQuassoExtracted;
extern std::vector<T_QuassoValue> gQuassoResults;

bool QuassoResultsPhase(T_QuassoText &ioCommand);
// Reads the extraction file into gQuassoExtracted.
bool QuassoReadExtractedValues();
// A name of a results expression: a parameter written NAME_n (parameter NAME of simulation
// n), an extracted value, or a result computed before; reported when it is none.
T_QuassoNameLookup QuassoLookupName(const std::string &inName, const T_QuassoWhere &inWhere,
                                    double &outValue);
// One statement "name = right side": pass 0 checks its form and counts the results it makes,
// pass 1 evaluates and stores them.
bool QuassoResultStatement(const std::string &inStatement, int inPass, const T_QuassoWhere &inWhere,
                           long long &ioCount);
// Writes the line with each "{expression}" replaced by its value ("%.9g").
bool QuassoWriteDatasheetLine(const std::string &inLine, const T_QuassoWhere &inWhere,
                              FILE *ioOutput);
bool QuassoWriteDatasheet(T_QuassoText &ioCommand);
