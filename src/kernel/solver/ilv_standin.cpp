// STANDIN: the strength-check list belongs to the break-point and initial-condition code,
// which is not built yet; this keeps the entries the .ILV directive makes and nothing reads
// them.
#include "kernel/solver/ilv.h"

#include <cstdlib>

#include "kernel/viewer/dialogs.h"

namespace {

constexpr int32_t kGrowth = 16;

T_IlvEntry *sEntries;
int32_t sCount;
int32_t sCapacity;

} // namespace

T_IlvEntry *ilv_NewEntry() {
    if (sCount == sCapacity) {
        int32_t capacity = sCapacity + kGrowth;
        auto *entries = static_cast<T_IlvEntry *>(
            realloc(sEntries, static_cast<size_t>(capacity) * sizeof(T_IlvEntry)));
        if (entries == nullptr) {
            viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
            return nullptr;
        }
        sEntries = entries;
        sCapacity = capacity;
    }
    T_IlvEntry *entry = &sEntries[sCount++];
    *entry = {};
    return entry;
}

int32_t ilv_GetCount() {
    return sCount;
}

T_IlvEntry *ilv_GetEntry(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sCount ? &sEntries[inIndex] : nullptr;
}

void ilv_FreeAll() {
    free(sEntries);
    sEntries = nullptr;
    sCount = 0;
    sCapacity = 0;
}
