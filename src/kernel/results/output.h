// Output items: everything the kernel saves or shows as an analog waveform (node voltages,
// device currents, internal variables, VHDL signals, formulas, noise names), one item per
// distinct output of an analysis kind, kept with use counts in the result lists.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

class Formula;
struct ViewerGraph;
struct ViewerTrace;

// Item kinds. Kinds 6 to 14 are the terminal currents, in the order of their letters; 15 to 37
// are the device functions of the rule-check language.
enum T_OutputKind : int32_t {
    OUTPUT_NAMED = 0, // a name without a value of its own (noise names, the viewer's traces)
    OUTPUT_VOLTAGE = 1,
    OUTPUT_CURRENT = 2, // I(dev)
    OUTPUT_VHDL_SIGNAL = 3,
    OUTPUT_FORMULA = 4,
    OUTPUT_GENERIC = 5, // a signal of the generic waveform window
    OUTPUT_IA = 6,
    OUTPUT_IB = 7,
    OUTPUT_IC = 8,
    OUTPUT_ID = 9,
    OUTPUT_IE = 10,
    OUTPUT_IG = 11,
    OUTPUT_IK = 12,
    OUTPUT_IR = 13,
    OUTPUT_IS = 14,
    OUTPUT_INTERNAL = 38 // IN(dev.variable)
};

// I() and the terminal currents.
inline bool output_IsCurrentKind(int32_t inKind) {
    return inKind == OUTPUT_CURRENT || (inKind >= OUTPUT_IA && inKind <= OUTPUT_IS);
}

// Request flags of an item.
constexpr int16_t OUTPUT_REQUEST_SAVE = 0x1; // .PRINT and the save dialog
constexpr int16_t OUTPUT_REQUEST_SHOW = 0x2; // traces and formulas, without saving

// Flags of the table.
constexpr int32_t OUTPUT_PRINT_ALL = 0x1;
constexpr int32_t OUTPUT_STREAMS_IN_MEMORY = 0x2; // trace sample streams in memory, not files

struct T_OutputItem {
    T_OutputItem *mNext;
    int32_t mKind; // T_OutputKind
    int32_t mAnalysis;
    char *mText; // the name as shown and written into result files
    int16_t mUseCount;
    int16_t mRequest;
    int32_t mNodeA; // voltage: V(a, b); b is 0 (ground) for a single node
    int32_t mNodeB;
    int32_t mSignal;      // VHDL signal: the logic-signal index
    int16_t mDeviceKind;  // currents and internal variables: T_DeviceKind of the device
    int32_t mDeviceIndex; // the device's position in its family, -1 when it is gone
    int16_t mVariable;    // internal variable: its index in the device's plug-in
    char *mFormulaText;   // formula: the text and the parsed formula, owned by the item
    Formula *mFormula;
};

constexpr int32_t kOutputAnalysisKinds = 11;

// The result lists that the result writers share with the viewer, each per analysis kind.
struct T_ResultLists {
    T_OutputItem *mItems[kOutputAnalysisKinds]; // in the order of creation
    ViewerTrace *mTraces[kOutputAnalysisKinds];
    double mXStart[kOutputAnalysisKinds]; // the full x range of the kind
    double mXEnd[kOutputAnalysisKinds];
    int16_t mLogX[kOutputAnalysisKinds]; // x drawn on a logarithmic scale
    ViewerGraph *mGraphs[kOutputAnalysisKinds];
    int16_t mGraphCapacity[kOutputAnalysisKinds];
    int16_t mGraphCount[kOutputAnalysisKinds];
    int16_t mModified[kOutputAnalysisKinds]; // a trace or graph was added or removed
    int32_t mFlags;
};

// The kernel's result lists.
extern T_ResultLists gResultLists;

// Frees every trace, graph array and item and clears the flags.
void output_ResetTable(T_ResultLists *ioTable);
void output_SetPrintAll(T_ResultLists *ioTable, int16_t inOn);
int16_t output_GetPrintAll(const T_ResultLists *inTable);
// Grows a kind's graph array to max(50, 1.5 times its capacity), the new records zeroed;
// 0 when memory runs out.
int16_t results_GrowGraphArray(T_ResultLists *ioTable, int32_t inAnalysis);

// The item of an output name in the analysis kind, nodes and devices resolved in the scope (a
// sub-circuit instance path, null at the top level); found or created, null when the name
// does not resolve. Save marks the request as one for saving.
T_OutputItem *output_ResolveName(T_ResultLists *ioTable, int32_t inAnalysis, const char *inScope,
                                 const char *inName, int16_t inSave);
// A new named item, never a found one.
T_OutputItem *output_CreateNamedItem(T_ResultLists *ioTable, int32_t inAnalysis, const char *inName,
                                     int16_t inSave);
// The formula item of a formula text (found without regard to case, or created); its formula
// is parsed by the caller and handed to the item.
T_OutputItem *output_CreateFormulaItem(T_ResultLists *ioTable, int32_t inAnalysis,
                                       const char *inName, const char *inFormulaText,
                                       int16_t inSave);
// The generic item of a name in the generic kind's list, requested without saving.
T_OutputItem *output_CreateGenericItem(T_ResultLists *ioTable, const char *inName);

// Releases one use of every item requested for saving.
void output_ReleaseSavedItems(T_ResultLists *ioTable);
// No item stays requested for saving, whatever its uses: an item only saved is freed, one that
// is also shown keeps its other request.
void output_RemoveExplicitItems(T_ResultLists *ioTable);
// Releases one use; the last frees the item.
void output_ReleaseItem(T_ResultLists *ioTable, T_OutputItem *ioItem);

// The item's value at the present solution, x the abscissa of formulas.
double output_GetRealValue(const T_OutputItem *inItem, double inX);
// The small-signal value; 0 when the item has none (both parts then 0).
int16_t output_GetComplexValue(const T_OutputItem *inItem, double inX, double *outReal,
                               double *outImag);

// Whether print-all already writes the item's value into the master file.
int16_t output_CoveredByPrintAll(const T_OutputItem *inItem);
// Whether the master file of a kind holds a node's voltage, or a device's current of a current
// kind (2 I, 6 to 14 the terminal currents).
int16_t output_IsNodeSaved(const T_ResultLists *inTable, int32_t inAnalysis, int32_t inNode);
int16_t output_IsDeviceCurrentSaved(const T_ResultLists *inTable, int32_t inAnalysis,
                                    int32_t inCurrentKind, int16_t inDeviceKind,
                                    int32_t inDeviceIndex);

// Whether an item kind (a row of the capability table: 2 I, 6 to 14 the terminal currents,
// 15 to 37 the rule-check device functions, 38 internal variables) exists for a device kind.
int16_t output_IsAllowed(int32_t inRow, int16_t inDeviceKind);
// The names of the noise analysis's own outputs, in the order of its master file: the output
// and input-referred noise (total, flicker, thermal, shot), then the same in decibels.
constexpr int32_t kOutputNoiseNames = 16;
const char *output_GetNoiseName(int32_t inIndex);
// "I" for I(), "IA" to "IS" for the terminal currents.
const char *output_GetCurrentName(int32_t inKind);
// The current of a kind (2 I, 6 to 14 the terminal currents) that the instance's plug-in left
// in the record at its last load, or at the last small-signal point its real and imaginary
// parts; 0 when the device has no such current. The outputs and the rule checks read every
// device current here. A terminal current flows from its node into the device (a diode's IK is
// its current negated); the fifth node of a MOS transistor takes none.
int16_t device_GetCurrent(const T_DeviceInstance *inInstance, int32_t inCurrentKind,
                          int16_t inComplex, double *outReal, double *outImag);
// Sets every current the plug-ins left in the records to 0: the currents of a state that no
// device has been loaded at yet.
void device_ClearCurrents();
// The solver unknown of a device's branch current (E, H and V sources, inductors), -1 for a
// device without one.
int32_t output_GetBranchUnknown(int16_t inDeviceKind, int32_t inDeviceIndex);
// A node's name in result files: "V(name)" for an electrical net, the bare name for other
// unknowns (quantities). Empty for an unknown node.
const char *output_GetNodeText(int32_t inNode, char *outText, int32_t inSize);

// Shifts the history of every formula trace of a result kind after an accepted point.
void trace_ShiftFormulaTraces(int32_t inResultKind);
// Parses the formula of every formula trace after a load; a trace whose formula does not parse
// is reported and removed.
void trace_ParseFormulas();
// Registers the result lists as what the formulas' electrical references read.
void output_RegisterFormulaReferences();
