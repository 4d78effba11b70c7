/*
 * Keeps named numbers in one growing array, searched from the start without regard to case. A
 * store looks the name up, then overwrites that entry or appends one; readers turn a name into an
 * index, then the index into a value. An index stays good until setvalue_FreeAll empties the
 * table.
 */
#include "kernel/netlist/setvalue.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "korva/devices.h"

namespace {

constexpr int32_t kSetvalueGrowth = 16;

struct T_SetValueTable {
    T_SetValueEntry *mEntries;
    int32_t mCount;
    int32_t mCapacity;
};

T_SetValueTable sSetvalueTable;

bool setvalueGrow() {
    int32_t capacity = sSetvalueTable.mCapacity + kSetvalueGrowth;
    // When realloc fails the old array is still valid, so the table is left as it was.
    auto *entries = static_cast<T_SetValueEntry *>(
        realloc(sSetvalueTable.mEntries, static_cast<size_t>(capacity) * sizeof(T_SetValueEntry)));
    if (entries == nullptr)
        return false;
    // setvalue_Store frees a slot's old pointers before filling it, so new slots must hold nulls.
    memset(entries + sSetvalueTable.mCapacity, 0, kSetvalueGrowth * sizeof(T_SetValueEntry));
    sSetvalueTable.mEntries = entries;
    sSetvalueTable.mCapacity = capacity;
    return true;
}

} // namespace

int16_t setvalue_Store(const char *inName, const char *inText, double inValue) {
    int32_t index = KORVA_GetDotSetValueIndex(inName);
    if (index < 0 && sSetvalueTable.mCount >= sSetvalueTable.mCapacity && !setvalueGrow())
        return 0;
    // Both copies exist before the entry changes: a failure leaves it intact, and the arguments
    // may point into it.
    char *name = strdup(inName);
    char *text = strdup(inText != nullptr ? inText : "");
    if (name == nullptr || text == nullptr) {
        free(name);
        free(text);
        return 0;
    }
    if (index < 0)
        index = sSetvalueTable.mCount++;
    T_SetValueEntry &entry = sSetvalueTable.mEntries[index];
    free(entry.mName);
    free(entry.mText);
    entry = {name, text, inValue};
    return 1;
}

void setvalue_FreeAll() {
    for (int32_t i = 0; i < sSetvalueTable.mCount; i++) {
        free(sSetvalueTable.mEntries[i].mName);
        free(sSetvalueTable.mEntries[i].mText);
    }
    free(sSetvalueTable.mEntries);
    sSetvalueTable = {};
}

int32_t KORVA_GetDotSetValueIndex(const char *inName) {
    if (inName == nullptr)
        return -1;
    for (int32_t i = 0; i < sSetvalueTable.mCount; i++)
        if (strcasecmp(sSetvalueTable.mEntries[i].mName, inName) == 0)
            return i;
    return -1;
}

// The -1 of a failed lookup reads as 0.0, like an index past the end.
double KORVA_GetDotSetValue(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sSetvalueTable.mCount ? sSetvalueTable.mEntries[inIndex].mValue
                                                           : 0.0;
}
