// Which unknowns are analog quantities: their rows get the absolute threshold as pivot where the
// ordering finds none.
#include "sparse/sparse.h"

namespace {

// STANDIN: the node table with its connection flags does not exist yet, so no unknown is a
// quantity. The circuit's test is: a node unknown (1..N, never a branch) whose connection flags
// have bit 1 or bit 4 set.
bool noQuantities(int32_t) {
    return false;
}

bool (*sQuantityTest)(int32_t) = noQuantities;

} // namespace

bool sparse_IsQuantityUnknown(int32_t inExternalIndex) {
    return sQuantityTest(inExternalIndex);
}

void sparse_SetQuantityTest(bool (*inTest)(int32_t inExternalIndex)) {
    sQuantityTest = inTest != nullptr ? inTest : noQuantities;
}
