// The .PARAM parameters of the circuit, global or local to a sub-circuit instance, each with
// its value and the text it came from.
#pragma once

#include <cstdint>

#include "korva/hash.h"
#include "korva/pools.h"

constexpr int32_t PARAM_OVERRIDABLE = 1 << 9; // a later definition of the key may replace it
constexpr int32_t PARAM_LOCAL = 1 << 10;      // local to a sub-circuit instance
constexpr int32_t PARAM_REWRITE_CLEARED = (1 << 11) - 1; // bits a rewrite sets afresh

struct T_Param {
    const char *mKey;  // the name, or instance path, separator and name for a local one
    const char *mText; // the value text, in single quotes when the table stored it
    double mValue;
    int32_t mFlags;
};

struct T_ParamTable {
    T_BlockPool *mRecordPool;
    T_Param **mRecords; // parameter i is entry i
    int32_t mCapacity;
    int32_t mCount;
    T_HashTable *mKeyIndex;
    T_BlockPool *mTextStore;
    int32_t mGlobalCount;
};

// The current Monte Carlo or imbalance run's value of a parameter, which takes the place of the
// netlist's during such runs; the solver's multi-run registers it at start-up.
void param_SetMonteCarloValue(double (*inValue)(int32_t inIndex));

int16_t param_CreateTable(T_ParamTable *ioTable);
void param_FreeTable(T_ParamTable *ioTable);
T_Param *param_Create(T_ParamTable *ioTable, const char *inScope, const char *inName,
                      double inValue, const char *inText, int16_t inMayOverride);
int16_t param_Delete(T_ParamTable *ioTable, const char *inScope, const char *inName);
// inGlobalOnly 0: every parameter; 1: the global ones.
int32_t param_GetCount(T_ParamTable *inTable, int16_t inGlobalOnly);
// With a scope the local key is looked up; the fall-back flag then also tries the bare name.
int32_t param_GetIndex(T_ParamTable *inTable, const char *inScope, const char *inName,
                       int16_t inFallBack);
T_Param *param_GetEntry(T_ParamTable *inTable, int32_t inIndex);
T_Param *param_GetEntryByName(T_ParamTable *inTable, const char *inScope, const char *inName,
                              int16_t inFallBack);
int16_t param_GetValue(T_ParamTable *inTable, int32_t inIndex, double *outValue);
T_Param *param_SetValue(T_ParamTable *ioTable, int32_t inIndex, double inValue, const char *inText);
T_Param *param_SetValueByName(T_ParamTable *ioTable, const char *inScope, const char *inName,
                              int16_t inFallBack, double inValue, const char *inText);
void param_List(T_ParamTable *inTable);
