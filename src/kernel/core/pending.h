// STANDIN: services of the circuit database, the parameter table and the formula engine that
// are being built elsewhere. This header and its source go as soon as those services land.
#pragma once

#include <cstdint>

struct T_ParamTable;
struct T_NameTable;

// STANDIN: the parameter table of the circuit record.
extern T_ParamTable *gPendingParams;
int32_t param_GetIndex(T_ParamTable *inTable, const char *inScope, const char *inName,
                       int16_t inFallBack);
int16_t param_GetValue(T_ParamTable *inTable, int32_t inIndex, double *outValue);

// STANDIN: analog nodes and global nets.
int16_t globalnet_Contains(T_NameTable *inTable, const char *inName);

// STANDIN: the formula engine.
class Formula {
public:
    virtual ~Formula() = default;
    virtual uint8_t DependsOnTime() = 0;
};
Formula *formula_Parse(int32_t inAnalysis, const char *inScope, const char *inText,
                       const void *inBindings, char *outMessage, int32_t inSize);
int16_t formula_Evaluate(Formula *inFormula, int32_t inAnalysis, double inX, double *outValue,
                         char *outMessage, int32_t inSize);
void formula_Delete(Formula *ioFormula);

// STANDIN: the hierarchy separator of the settings (mOptions.mHierChar).
char pending_HierarchySeparator();
// STANDIN: whether a Monte Carlo run, imbalance location or sweep is running (RunMode != 0).
bool pending_MultiRunActive();

// STANDIN: the word splitter of the numbers work.
constexpr int kNetlistWordSize = 256;
using T_NetlistWord = char[kNetlistWordSize];
int16_t netlist_SplitLine(const char *inLine, int16_t inKeepCase, T_NetlistWord **ioWords,
                          int32_t *ioCapacity, int32_t *outCount);
void KORVA_str_add_space_around(char *outDestination, const char *inSource,
                                const char *inSeparators);
void KORVA_str_replace_with_space(char *ioText, const char *inCharacters);
void KORVA_str_replace_with_space_outside_remove_space_inside(char *ioText,
                                                              const char *inSeparators,
                                                              const char *inQuotes);
// STANDIN: the circuit's output directory ("<netlist without extension>-korva").
int16_t file_BuildOutputDirName(char *outPath);
