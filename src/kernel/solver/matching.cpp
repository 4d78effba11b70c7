/*
 * Numbers the device instances that register for matching and weighs each number 1 or 0 for the
 * current run. Registrations fill a growing array of pointers to entries taken from a block pool,
 * and a number stays usable until the registry is freed. The lookups turn a number back into
 * device kind, instance and name. The coefficient and the run queries depend on the global run
 * mode, and the two modes that single out a device need one run per registration.
 */
#include "kernel/solver/matching.h"

#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/sweep.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "korva/plugin.h"

T_MatchingRegistry *gMatchingRegistry = nullptr;

namespace {

constexpr int16_t kPerBlock = 256;

template <typename Count, typename Name>
const char *nameIn(int32_t inIndex, Count inCount, Name inName) {
    return inIndex >= 0 && inIndex < inCount() ? inName(inIndex) : nullptr;
}

} // namespace

int16_t matching_CreateRegistry() {
    // Zeroed memory matters: with a null array and capacity 0, the first registration's realloc
    // acts as a plain allocation.
    auto *registry = static_cast<T_MatchingRegistry *>(calloc(1, sizeof(T_MatchingRegistry)));
    gMatchingRegistry = registry;
    if (registry == nullptr)
        return 0;
    // The pool is not tested here; without one, registration answers -1.
    registry->mEntryPool = KORVA_BlockAllocatePool(sizeof(T_MatchingEntry), kPerBlock, 1);
    registry->mGrowBy = kPerBlock;
    return 1;
}

void matching_FreeRegistry() {
    T_MatchingRegistry *registry = gMatchingRegistry;
    if (registry == nullptr)
        return;
    // The entries belong to the pool, so only the pointer array is freed by itself.
    free(registry->mEntries);
    if (registry->mEntryPool != nullptr)
        KORVA_BlockFreePool(registry->mEntryPool);
    free(registry);
    gMatchingRegistry = nullptr;
}

int32_t KORVA_MatchingGetNextIndex(int16_t inDeviceKind, int32_t inInstanceIndex) {
    // While a trial is on, nothing is registered and the count stays as it was.
    if (device_InTrial())
        return -1;
    T_MatchingRegistry *registry = gMatchingRegistry;
    if (registry == nullptr)
        return -1;
    // The number is taken before any memory is obtained, so a failure below still uses it up; its
    // slot then stays null or lies past the capacity, and KORVA_MatchingGetDevice answers 0 for
    // it.
    int32_t index = registry->mCount++;
    if (index >= registry->mCapacity) {
        // Numbers 0 to 255 fit the first block; number 256 raises the capacity from 256 to 512.
        int32_t capacity = registry->mCapacity + registry->mGrowBy;
        auto *grown = static_cast<T_MatchingEntry **>(
            realloc(registry->mEntries, static_cast<size_t>(capacity) * sizeof(T_MatchingEntry *)));
        if (grown == nullptr)
            return -1;
        // realloc leaves the added part undefined, and the lookup relies on null to recognise an
        // unfilled slot.
        for (int32_t i = registry->mCapacity; i < capacity; i++)
            grown[i] = nullptr;
        registry->mEntries = grown;
        registry->mCapacity = capacity;
    }
    auto *entry = static_cast<T_MatchingEntry *>(
        registry->mEntryPool != nullptr ? KORVA_BlockAllocateElement(registry->mEntryPool)
                                        : nullptr);
    if (entry == nullptr)
        return -1;
    *entry = {inDeviceKind, inInstanceIndex};
    registry->mEntries[index] = entry;
    return index;
}

int32_t KORVA_MatchingGetCount(void) {
    return gMatchingRegistry != nullptr ? gMatchingRegistry->mCount : 0;
}

int16_t KORVA_MatchingGetDevice(int32_t inIndex, int16_t *outDeviceKind,
                                int32_t *outInstanceIndex) {
    const T_MatchingRegistry *registry = gMatchingRegistry;
    if (registry == nullptr || inIndex < 0 || inIndex >= registry->mCount ||
        inIndex >= registry->mCapacity || registry->mEntries[inIndex] == nullptr)
        return 0;
    if (outDeviceKind != nullptr)
        *outDeviceKind = registry->mEntries[inIndex]->mDeviceKind;
    if (outInstanceIndex != nullptr)
        *outInstanceIndex = registry->mEntries[inIndex]->mDeviceIndex;
    return 1;
}

const char *KORVA_MatchingGetDeviceName(int32_t inIndex) {
    int16_t kind = 0;
    int32_t device = 0;
    if (!KORVA_MatchingGetDevice(inIndex, &kind, &device))
        return nullptr;
    // Kinds E and H are looked up among the voltage sources, F and G among the current sources, so
    // the stored index must count within that shared table.
    switch (kind) {
    case DEVICE_C:
        return nameIn(device, capacitor_GetCount, capacitor_GetName);
    case DEVICE_D:
        return nameIn(device, diode_GetCount, diode_GetName);
    case DEVICE_E:
    case DEVICE_H:
    case DEVICE_V:
        return nameIn(device, vsource_GetCount, vsource_GetName);
    case DEVICE_F:
    case DEVICE_G:
    case DEVICE_I:
        return nameIn(device, isource_GetCount, isource_GetName);
    case DEVICE_J:
        return nameIn(device, jfet_GetCount, jfet_GetName);
    case DEVICE_K:
        return nameIn(device, coupling_GetCount, coupling_GetName);
    case DEVICE_L:
        return nameIn(device, inductor_GetCount, inductor_GetName);
    case DEVICE_M:
        return nameIn(device, mos_GetCount, mos_GetName);
    case DEVICE_Q:
        return nameIn(device, bjt_GetCount, bjt_GetName);
    case DEVICE_R:
        return nameIn(device, resistor_GetCount, resistor_GetName);
    default:
        return nullptr;
    }
}

double KORVA_MatchingGetCoefficient(int32_t inIndex) {
    // Run k singles out registration k - 1.
    bool singled = inIndex == gRunState.mRunIndex - 1;
    switch (gRunMode) {
    case RUNMODE_PLAIN:
    case RUNMODE_MONTECARLO:
    case RUNMODE_IMBALANCE_ALL:
    case RUNMODE_SWEEP:
        return 1.0;
    case RUNMODE_IMBALANCE_ONLY:
        return singled ? 1.0 : 0.0;
    case RUNMODE_IMBALANCE_EXCEPT:
        return singled ? 0.0 : 1.0;
    default:
        return 0.0;
    }
}

int32_t KORVA_RandomizedGetRunType(void) {
    return gRunMode;
}

int32_t KORVA_RandomizedGetRunCount(void) {
    switch (gRunMode) {
    case RUNMODE_MONTECARLO:
        return gCircuit.mMonteCarlo.mRuns;
    case RUNMODE_IMBALANCE_ALL:
        return 1;
    case RUNMODE_IMBALANCE_ONLY:
    case RUNMODE_IMBALANCE_EXCEPT:
        return KORVA_MatchingGetCount();
    default:
        return 0;
    }
}

// The modes without a run number give -1, which keeps them apart from run 0.
int32_t KORVA_RandomizedGetRunIndex(void) {
    switch (gRunMode) {
    case RUNMODE_MONTECARLO:
    case RUNMODE_IMBALANCE_ONLY:
    case RUNMODE_IMBALANCE_EXCEPT:
        return gRunState.mRunIndex;
    default:
        return -1;
    }
}
