// Which unknowns are analog quantities: their rows get the absolute threshold as pivot where the
// ordering finds none. The circuit's test is registered from above at start-up.
#include "sparse/sparse.h"

namespace {

bool noQuantity(int32_t) {
    return false;
}

bool (*sCircuitTest)(int32_t) = noQuantity;
bool (*sQuantityTest)(int32_t) = nullptr;

} // namespace

bool sparse_IsQuantityUnknown(int32_t inExternalIndex) {
    return sQuantityTest != nullptr ? sQuantityTest(inExternalIndex)
                                    : sCircuitTest(inExternalIndex);
}

void sparse_SetQuantityTest(bool (*inTest)(int32_t inExternalIndex)) {
    sQuantityTest = inTest;
}

void sparse_SetCircuitQuantityTest(bool (*inTest)(int32_t inExternalIndex)) {
    sCircuitTest = inTest != nullptr ? inTest : noQuantity;
}
