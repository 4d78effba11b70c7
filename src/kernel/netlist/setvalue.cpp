#include "kernel/netlist/setvalue.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "korva/devices.h"

namespace {

constexpr int32_t kGrowth = 16;

struct T_SetValueTable {
    T_SetValueEntry *mEntries;
    int32_t mCount;
    int32_t mCapacity;
};

T_SetValueTable sTable;

bool grow() {
    int32_t capacity = sTable.mCapacity + kGrowth;
    auto *entries = static_cast<T_SetValueEntry *>(
        realloc(sTable.mEntries, static_cast<size_t>(capacity) * sizeof(T_SetValueEntry)));
    if (entries == nullptr)
        return false;
    memset(entries + sTable.mCapacity, 0, kGrowth * sizeof(T_SetValueEntry));
    sTable.mEntries = entries;
    sTable.mCapacity = capacity;
    return true;
}

} // namespace

int16_t setvalue_Store(const char *inName, const char *inText, double inValue) {
    int32_t index = KORVA_GetDotSetValueIndex(inName);
    if (index < 0 && sTable.mCount >= sTable.mCapacity && !grow())
        return 0;
    char *name = strdup(inName);
    char *text = strdup(inText != nullptr ? inText : "");
    if (name == nullptr || text == nullptr) {
        free(name);
        free(text);
        return 0;
    }
    if (index < 0)
        index = sTable.mCount++;
    T_SetValueEntry &entry = sTable.mEntries[index];
    free(entry.mName);
    free(entry.mText);
    entry = {name, text, inValue};
    return 1;
}

void setvalue_FreeAll() {
    for (int32_t i = 0; i < sTable.mCount; i++) {
        free(sTable.mEntries[i].mName);
        free(sTable.mEntries[i].mText);
    }
    free(sTable.mEntries);
    sTable = {};
}

int32_t KORVA_GetDotSetValueIndex(const char *inName) {
    if (inName == nullptr)
        return -1;
    for (int32_t i = 0; i < sTable.mCount; i++)
        if (strcasecmp(sTable.mEntries[i].mName, inName) == 0)
            return i;
    return -1;
}

double KORVA_GetDotSetValue(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sTable.mCount ? sTable.mEntries[inIndex].mValue : 0.0;
}
