// The .PARAM table: records from a pool, an array that gives each parameter its index, a key
// index, and a character store for the value texts.
#include "kernel/core/params.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/sweep.h"
#include "korva/circuit.h"
#include "korva/messages.h"
#include "korva/preferences.h"

namespace {

constexpr int32_t kParamsGrowth = 256;
constexpr int16_t kRecordsPerBlock = 256;
constexpr int16_t kTextChunk = 10240;

// A local key joins scope, hierarchy character and name: with '.' as that character, scope X1 and
// name W give X1.W. Callers read -1 as not found.
int32_t lookUp(T_HashTable *inIndex, const char *inScope, const char *inName) {
    if (inScope != nullptr)
        return KORVA_HashGetData(inIndex, "%s%c%s", inScope, gCircuit.mOptions.mHierChar, inName);
    return KORVA_HashGetData(inIndex, "%s", inName);
}

// Appends a zeroed record; its index, or -1 when memory ran out.
int32_t paramsAppendRecord(T_ParamTable *ioTable) {
    // Growing moves only the array of pointers. The records stay where they are in their pool, so
    // a T_Param pointer handed out earlier remains good.
    if (ioTable->mCount >= ioTable->mCapacity &&
        !array_Grow(ioTable->mRecords, ioTable->mCapacity, kParamsGrowth))
        return -1;
    auto *record = static_cast<T_Param *>(KORVA_BlockAllocateElement(ioTable->mRecordPool));
    if (record == nullptr)
        return -1;
    ioTable->mRecords[ioTable->mCount] = record;
    return ioTable->mCount++;
}

// Keeps the text in the store, in single quotes unless it already begins with one.
char *storeText(T_ParamTable *ioTable, const char *inText) {
    // Room for two quotes and the terminator: 2*W has 3 characters and takes 6 bytes. Text that is
    // already quoted leaves two of them unused.
    size_t length = strlen(inText) + 3;
    // The pool takes its count as int16_t, so a text of more than 32764 characters is refused
    // before the cast could wrap. The caller reports this as out of memory.
    if (length > INT16_MAX)
        return nullptr;
    auto *stored = static_cast<char *>(
        KORVA_BlockAllocateElementArray(ioTable->mTextStore, static_cast<int16_t>(length)));
    if (stored == nullptr)
        return nullptr;
    snprintf(stored, length, inText[0] == '\'' ? "%s" : "'%s'", inText);
    return stored;
}

// The record's mKey points at the string returned here, not at a copy of its own. A failure is
// reported here, so callers just return on null.
const char *internKey(T_ParamTable *ioTable, const char *inScope, const char *inName) {
    if (inScope != nullptr) {
        const char *key = KORVA_HashString(ioTable->mKeyIndex, nullptr, "%s%c%s", inScope,
                                           gCircuit.mOptions.mHierChar, inName);
        if (key == nullptr)
            KORVA_Error("unable to create PARAM name '%s%c%s' (hash table error)\n", inScope,
                        gCircuit.mOptions.mHierChar, inName);
        return key;
    }
    const char *key = KORVA_HashString(ioTable->mKeyIndex, nullptr, "%s", inName);
    if (key == nullptr)
        KORVA_Error("unable to create PARAM name '%s' (hash table error)\n", inName);
    return key;
}

// Null until param_SetMonteCarloValue is called; until then Monte Carlo and imbalance runs keep
// the netlist's values.
double (*sMonteCarloValue)(int32_t) = nullptr;

// While a multi-run is active, its values take the place of the netlist's.
double multiRunValue(int32_t inIndex, double inValue) {
    switch (gRunMode) {
    case RUNMODE_MONTECARLO:
    case RUNMODE_IMBALANCE_ALL:
    case RUNMODE_IMBALANCE_ONLY:
    case RUNMODE_IMBALANCE_EXCEPT:
        return sMonteCarloValue != nullptr ? sMonteCarloValue(inIndex) : inValue;
    // A sweep replaces only the parameter whose index it holds; all others keep the value passed
    // in.
    case RUNMODE_SWEEP:
        return inIndex == gCircuit.mSweep.mParamIndex ? gCircuit.mSweep.mValue : inValue;
    default:
        return inValue;
    }
}

} // namespace

void param_SetMonteCarloValue(double (*inValue)(int32_t inIndex)) {
    sMonteCarloValue = inValue;
}

// Whatever the table holds is freed first, so it must be zeroed or come from an earlier call;
// stray pointers in it would be freed. If one of the three stores can't be allocated, the others
// are released and the table is left empty.
int16_t param_CreateTable(T_ParamTable *ioTable) {
    if (ioTable == nullptr)
        return 0;
    param_FreeTable(ioTable);
    ioTable->mRecordPool = KORVA_BlockAllocatePool(sizeof(T_Param), kRecordsPerBlock, 1);
    ioTable->mKeyIndex = KORVA_HashTableAlloc(0, 2048, 1, -1);
    ioTable->mTextStore = KORVA_BlockAllocatePool(1, kTextChunk, 0);
    if (ioTable->mRecordPool == nullptr || ioTable->mKeyIndex == nullptr ||
        ioTable->mTextStore == nullptr) {
        param_FreeTable(ioTable);
        return 0;
    }
    return 1;
}

// Ends the life of every record and stored text of the table. The reset also leaves mKeyIndex
// null, which makes param_Create return null and param_GetIndex return -1 until the table is
// created again.
void param_FreeTable(T_ParamTable *ioTable) {
    if (ioTable == nullptr)
        return;
    KORVA_BlockFreePool(ioTable->mRecordPool);
    free(ioTable->mRecords);
    KORVA_HashTableFree(ioTable->mKeyIndex);
    KORVA_BlockFreePool(ioTable->mTextStore);
    *ioTable = T_ParamTable{};
}

// Adds a parameter or rewrites one that may be overridden, and returns its record. Null means a
// failure or a refused override, each already reported, except for a missing table, which is
// silent.
T_Param *param_Create(T_ParamTable *ioTable, const char *inScope, const char *inName,
                      double inValue, const char *inText, int16_t inMayOverride) {
    if (ioTable == nullptr || ioTable->mKeyIndex == nullptr)
        return nullptr;
    // No fall-back here: a local W must not be taken for the global W, or defining it would
    // override the global one.
    int32_t index = param_GetIndex(ioTable, inScope, inName, 0);
    bool isNew = index == -1;
    if (isNew) {
        index = paramsAppendRecord(ioTable);
        if (index == -1) {
            KORVA_Error("unable to create PARAM %s='%s' (out of memory)\n", inName, inText);
            return nullptr;
        }
    }
    T_Param *record = param_GetEntry(ioTable, index);
    if (record == nullptr) {
        KORVA_Error("unable to create PARAM %s='%s' (internal error)\n", inName, inText);
        return nullptr;
    }
    // The text is stored before the override check because both override warnings print it in its
    // stored form.
    char *text = storeText(ioTable, inText);
    if (text == nullptr) {
        KORVA_Error("unable to create PARAM expression %s='%s' (out of memory)\n",
                    record->mKey != nullptr ? record->mKey : inName, inText);
        return nullptr;
    }
    if (!isNew) {
        // The flag comes from the earlier definition, so that definition decides whether it may be
        // replaced, not the inMayOverride of this call.
        if (!(record->mFlags & PARAM_OVERRIDABLE)) {
            KORVA_TypedWarning(WARNING_MISC,
                               "overriding parameter %s with value %s -> %.5lg is not allowed\n",
                               record->mKey, text, inValue);
            return nullptr;
        }
        KORVA_TypedWarning(WARNING_MISC,
                           "overriding parameter %s with value %s -> %.5lg (previous value %s -> "
                           "%.5lg)\n",
                           record->mKey, text, inValue, record->mText, record->mValue);
    } else {
        const char *key = internKey(ioTable, inScope, inName);
        if (key == nullptr)
            return nullptr;
        // The key already holds scope and separator, so it is used as it stands to attach the
        // index that lookUp returns later.
        if (!KORVA_HashSetData(ioTable->mKeyIndex, index, "%s", key)) {
            KORVA_Error("%s: unable to create parameter (hash data error)\n", key);
            return nullptr;
        }
        record->mKey = key;
    }
    record->mValue = inValue;
    record->mText = text;
    // Clears bits 0 to 10, PARAM_OVERRIDABLE and PARAM_LOCAL among them, and keeps the higher
    // ones. The lines below set both afresh from this call, so an override made without
    // inMayOverride blocks any further one.
    record->mFlags &= ~PARAM_REWRITE_CLEARED;
    if (inScope != nullptr)
        record->mFlags |= PARAM_LOCAL;
    if (inMayOverride)
        record->mFlags |= PARAM_OVERRIDABLE;
    // A rewrite has the same key and thus the same scope, so it was counted when it was new.
    if (isNew && inScope == nullptr)
        ioTable->mGlobalCount++;
    // Done last so that an active run wins over the netlist. The text still shows the definition,
    // so during a run mValue and mText may disagree.
    record->mValue = multiRunValue(index, record->mValue);
    return record;
}

// Closes the gap in the array, so every later parameter moves down by one and indices held
// elsewhere for them no longer fit. The record's memory stays in the pool until the table is
// freed.
int16_t param_Delete(T_ParamTable *ioTable, const char *inScope, const char *inName) {
    int32_t index = param_GetIndex(ioTable, inScope, inName, 0);
    if (index == -1)
        return 0;
    T_Param *record = ioTable->mRecords[index];
    if (!(record->mFlags & PARAM_LOCAL))
        ioTable->mGlobalCount--;
    // Storing -1 makes the key read as not found, so a later param_Create with this name starts a
    // new record.
    KORVA_HashSetData(ioTable->mKeyIndex, -1, "%s", record->mKey);
    ioTable->mCount--;
    // Each moved record needs its new index under its key, or lookups would find its neighbour.
    // Deleting entry 1 of 4 moves entries 2 and 3 to 1 and 2.
    for (int32_t i = index; i < ioTable->mCount; i++) {
        T_Param *moved = ioTable->mRecords[i + 1];
        ioTable->mRecords[i] = moved;
        if (!KORVA_HashSetData(ioTable->mKeyIndex, i, "%s", moved->mKey)) {
            KORVA_Error("%s: unable to update parameter index (hash data error)\n", moved->mKey);
            return 0;
        }
    }
    ioTable->mRecords[ioTable->mCount] = nullptr;
    return 1;
}

int32_t param_GetCount(T_ParamTable *inTable, int16_t inGlobalOnly) {
    if (inTable == nullptr)
        return 0;
    return inGlobalOnly ? inTable->mGlobalCount : inTable->mCount;
}

// Without a scope the bare name is looked up whatever the fall-back flag says. A null table or
// name gives -1, the same as an unknown parameter.
int32_t param_GetIndex(T_ParamTable *inTable, const char *inScope, const char *inName,
                       int16_t inFallBack) {
    if (inTable == nullptr || inTable->mKeyIndex == nullptr || inName == nullptr)
        return -1;
    if (inScope != nullptr) {
        int32_t index = lookUp(inTable->mKeyIndex, inScope, inName);
        if (index != -1 || !inFallBack)
            return index;
    }
    return lookUp(inTable->mKeyIndex, nullptr, inName);
}

// The range check also covers -1, so the result of a failed param_GetIndex can be passed straight
// in, as the functions by name do.
T_Param *param_GetEntry(T_ParamTable *inTable, int32_t inIndex) {
    if (inTable == nullptr || inIndex < 0 || inIndex >= inTable->mCount)
        return nullptr;
    return inTable->mRecords[inIndex];
}

T_Param *param_GetEntryByName(T_ParamTable *inTable, const char *inScope, const char *inName,
                              int16_t inFallBack) {
    return param_GetEntry(inTable, param_GetIndex(inTable, inScope, inName, inFallBack));
}

// An unknown index still writes 0.0, so outValue is set in both cases and only the result tells
// them apart.
int16_t param_GetValue(T_ParamTable *inTable, int32_t inIndex, double *outValue) {
    T_Param *record = param_GetEntry(inTable, inIndex);
    *outValue = record != nullptr ? record->mValue : 0.0;
    return record != nullptr;
}

// Keeps the pointer to the text without copying or quoting it, unlike param_Create, so inText must
// live as long as the record refers to it. Flags are left alone and no multi-run value is applied.
T_Param *param_SetValue(T_ParamTable *ioTable, int32_t inIndex, double inValue,
                        const char *inText) {
    T_Param *record = param_GetEntry(ioTable, inIndex);
    if (record != nullptr) {
        record->mValue = inValue;
        record->mText = inText;
    }
    return record;
}

T_Param *param_SetValueByName(T_ParamTable *ioTable, const char *inScope, const char *inName,
                              int16_t inFallBack, double inValue, const char *inText) {
    return param_SetValue(ioTable, param_GetIndex(ioTable, inScope, inName, inFallBack), inValue,
                          inText);
}

// Sorts an array of pointers, not the table itself, because the position of a record in the table
// is its index.
void param_List(T_ParamTable *inTable) {
    if (inTable == nullptr || inTable->mCount == 0 || !KORVA_GetSpiceReportParams(0))
        return;
    bool all = KORVA_GetSpiceReportHierarchicalParams(0) != 0;
    const T_Param **listed = static_cast<const T_Param **>(
        malloc(static_cast<size_t>(inTable->mCount) * sizeof(*listed)));
    if (listed == nullptr)
        return;
    size_t count = 0;
    int width = 0;
    for (int32_t i = 0; i < inTable->mCount; i++) {
        const T_Param *record = inTable->mRecords[i];
        // A record has no key if its creation stopped before the key was set; it is left out here,
        // since strlen and the sort need one.
        if (record->mKey != nullptr && (all || !(record->mFlags & PARAM_LOCAL))) {
            listed[count++] = record;
            width = std::max(width, static_cast<int>(strlen(record->mKey)));
        }
    }
    if (count > 0) {
        // The elements are themselves pointers, so each argument is a pointer to a record pointer.
        // The order ignores case.
        qsort(listed, count, sizeof(*listed), [](const void *inA, const void *inB) {
            return strcasecmp((*static_cast<const T_Param *const *>(inA))->mKey,
                              (*static_cast<const T_Param *const *>(inB))->mKey);
        });
        KORVA_Message("Parameters:\n");
        for (size_t i = 0; i < count; i++)
            KORVA_Message("    %-*s = %-15.5lg <- %s\n", width, listed[i]->mKey, listed[i]->mValue,
                          listed[i]->mText);
        KORVA_Message("\n");
    }
    free(listed);
}

// An index outside the table gives 0.0, which the caller can't tell from a parameter that is zero.
double KORVA_GetDotParamValue(int32_t inIndex) {
    double value = 0.0;
    param_GetValue(&gCircuit.mParams, inIndex, &value);
    return value;
}
