/*
 * Keeps a growing array of unit instances and runs their initialisers in registration order.
 */
#include "kernel/logic/hdlunit.h"

#include <cstdlib>

namespace {

T_HdlUnitInstance *sInstances = nullptr;
int32_t sCount = 0;

} // namespace

int32_t hdlunit_Register(const T_HdlUnitInstance &inInstance) {
    auto *grown = static_cast<T_HdlUnitInstance *>(
        realloc(sInstances, static_cast<size_t>(sCount + 1) * sizeof(T_HdlUnitInstance)));
    // A failed realloc leaves the old block valid, so the earlier instances stay registered.
    if (grown == nullptr)
        return -1;
    sInstances = grown;
    sInstances[sCount] = inInstance;
    return sCount++;
}

void hdlunit_ResetTable() {
    free(sInstances);
    sInstances = nullptr;
    sCount = 0;
}

int16_t hdlunit_InitializeAll(double *inSolution, int32_t inStamp) {
    for (int32_t i = 0; i < sCount; i++) {
        // A null callback counts as success; the first 0 skips the instances after it.
        if (sInstances[i].mInitialize != nullptr &&
            !sInstances[i].mInitialize(sInstances[i].mHandle, inStamp, inSolution))
            return 0;
    }
    return 1;
}

int16_t vlg_InitializeTopLevel(double *, int32_t) {
    return 1;
}
