// Resolution of output names into items.
#include "kernel/results/output.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/subckt.h"
#include "korva/plugin.h"

T_OutputTable gOutputTable;

namespace {

constexpr int kNameSize = 256;

int32_t nodeIndex(const char *inScope, const char *inName) {
    const char *net = hier_BuildNetName(subckt_FindByInstance(inScope), inName);
    return net != nullptr ? nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", net) : -1;
}

T_DeviceKind deviceKind(char inLetter) {
    static const char kLetters[] = "CDEFGHIJKLMQRV";
    const char *found = strchr(kLetters, toupper(static_cast<unsigned char>(inLetter)));
    return found != nullptr && inLetter != '\0' ? static_cast<T_DeviceKind>(found - kLetters + 1)
                                                : DEVICE_UNKNOWN;
}

// Device kinds whose I() exists.
bool hasCurrent(T_DeviceKind inKind) {
    switch (inKind) {
    case DEVICE_C:
    case DEVICE_D:
    case DEVICE_E:
    case DEVICE_F:
    case DEVICE_G:
    case DEVICE_H:
    case DEVICE_I:
    case DEVICE_L:
    case DEVICE_R:
    case DEVICE_V:
    case DEVICE_UNKNOWN:
        return true;
    default:
        return false;
    }
}

bool hasBranch(T_DeviceKind inKind) {
    return inKind == DEVICE_E || inKind == DEVICE_H || inKind == DEVICE_V || inKind == DEVICE_L;
}

T_OutputItem *findOrCreate(T_OutputTable *ioTable, const T_OutputItem &inKey) {
    T_OutputItem **link = &ioTable->mItems[inKey.mAnalysis];
    for (; *link != nullptr; link = &(*link)->mNext) {
        T_OutputItem *item = *link;
        bool same = item->mKind == inKey.mKind &&
                    (inKey.mKind == OUTPUT_VOLTAGE
                         ? item->mNodeA == inKey.mNodeA && item->mNodeB == inKey.mNodeB
                         : item->mDeviceKind == inKey.mDeviceKind &&
                               item->mDeviceIndex == inKey.mDeviceIndex);
        if (same) {
            item->mUseCount++;
            return item;
        }
    }
    auto *item = static_cast<T_OutputItem *>(malloc(sizeof(T_OutputItem)));
    if (item == nullptr)
        return nullptr;
    *item = inKey;
    item->mNext = nullptr;
    item->mUseCount = 1;
    *link = item;
    return item;
}

} // namespace

// STANDIN: only node voltages (V(a), V(a,b), bare node names) and the I() branch currents
// resolve; HDL signals, internal variables, terminal currents, noise names, request flags and
// the texts of items arrive with the result writers.
T_OutputItem *output_ResolveName(T_OutputTable *ioTable, int32_t inAnalysis, const char *inScope,
                                 const char *inName, int16_t) {
    if (ioTable == nullptr || inName == nullptr || inAnalysis < 0 ||
        inAnalysis >= kOutputAnalysisKinds)
        return nullptr;
    T_OutputItem key = {};
    key.mAnalysis = inAnalysis;
    char first[kNameSize] = "";
    char second[kNameSize] = "";
    bool voltage = strncasecmp(inName, "V(", 2) == 0;
    if (voltage || strchr(inName, '(') == nullptr) {
        if (voltage)
            sscanf(inName + 2, "%255[^,)]%*c%255[^,)]", first, second);
        else
            snprintf(first, sizeof first, "%s", inName);
        key.mKind = OUTPUT_VOLTAGE;
        key.mNodeA = nodeIndex(inScope, first);
        key.mNodeB = second[0] != '\0' ? nodeIndex(inScope, second) : 0;
        if (key.mNodeA == -1 || key.mNodeB == -1)
            return nullptr;
        return findOrCreate(ioTable, key);
    }
    if (strncasecmp(inName, "I(", 2) != 0 || sscanf(inName + 2, "%255[^)]", first) != 1)
        return nullptr;
    int32_t device = inScope != nullptr ? KORVA_HashGetData(gCircuit.mDeviceNames, "%s%c%s", first,
                                                            gCircuit.mOptions.mHierChar, inScope)
                                        : KORVA_HashGetData(gCircuit.mDeviceNames, "%s", first);
    T_DeviceKind kind = deviceKind(first[0]);
    if (gCircuit.mDeviceNames == nullptr || device == -1 || !hasCurrent(kind))
        return nullptr;
    key.mKind = OUTPUT_CURRENT;
    key.mDeviceKind = static_cast<int16_t>(kind);
    key.mDeviceIndex = device;
    key.mBranch = hasBranch(kind) ? device : -1;
    return findOrCreate(ioTable, key);
}

// STANDIN: the solver's solution vectors do not exist yet, so every value reads 0.
double output_GetRealValue(T_OutputItem *, double, int16_t) {
    return 0.0;
}

// STANDIN: as output_GetRealValue, for the small-signal solution.
int16_t output_GetComplexValue(T_OutputItem *inItem, double, double *outReal, double *outImag) {
    *outReal = 0.0;
    *outImag = 0.0;
    return inItem != nullptr &&
           (inItem->mKind == OUTPUT_VOLTAGE || inItem->mKind == OUTPUT_CURRENT);
}

void output_ResetTable(T_OutputTable *ioTable) {
    for (T_OutputItem *&head : ioTable->mItems) {
        while (head != nullptr) {
            T_OutputItem *next = head->mNext;
            free(head);
            head = next;
        }
    }
}
