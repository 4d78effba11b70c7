// Output items: the node voltages and device currents that formulas, traces and .PRINT name,
// one item per distinct output of an analysis kind.
#pragma once

#include <cstdint>

enum T_OutputKind : int32_t { OUTPUT_NAMED = 0, OUTPUT_VOLTAGE = 1, OUTPUT_CURRENT = 2 };

struct T_OutputItem {
    T_OutputItem *mNext;
    T_OutputKind mKind;
    int32_t mAnalysis;
    int16_t mUseCount;
    int32_t mNodeA; // voltage: V(a, b), b 0 (ground) for a single node
    int32_t mNodeB;
    int16_t mDeviceKind; // current: T_DeviceKind of the device
    int32_t mDeviceIndex;
    int32_t mBranch; // current: branch number of the device, -1 when it has no branch unknown
};

constexpr int32_t kOutputAnalysisKinds = 11;

struct T_OutputTable {
    T_OutputItem *mItems[kOutputAnalysisKinds]; // per analysis kind
};

// The kernel's output table.
extern T_OutputTable gOutputTable;

// The item of an output name in the analysis kind and scope, found or created; null when the
// name does not resolve.
T_OutputItem *output_ResolveName(T_OutputTable *ioTable, int32_t inAnalysis, const char *inScope,
                                 const char *inName, int16_t inAdd);
double output_GetRealValue(T_OutputItem *inItem, double inX, int16_t inFlag);
int16_t output_GetComplexValue(T_OutputItem *inItem, double inX, double *outReal, double *outImag);
void output_ResetTable(T_OutputTable *ioTable);
