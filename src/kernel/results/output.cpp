// The output table: resolution of output names into items, their use counts and lifetime, and
// what print-all covers.
#include "kernel/results/output.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/logic/hdlside.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/traces.h"

// Keeps one linked list of output items per analysis kind. A name becomes a key with its kind,
// nodes, signal or device, and that key is searched in the list of its analysis: a match gains a
// use, otherwise a copy is appended at the tail. Callers hand each use back, and the last release
// unlinks and frees the item. Traces point into the same lists, so graphs go before items on a
// reset. The formula module reaches the table through three callbacks, which must be registered
// before it resolves references.
T_ResultLists gResultLists;

namespace {

constexpr int32_t kFormulaTraceMessageSize = 1024;

// A net that a device formula names comes into being unless the name stands for an HDL
// signal that is not numeric or for a hidden VHDL port.
void createNet(const char *inScope, const char *inName) {
    const char *net = hier_BuildNetName(subckt_FindByInstance(inScope), inName);
    if (net == nullptr || nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", net) != -1)
        return;
    int32_t signal = logic_FindHdlSignal(net);
    if (signal != -1) {
        int16_t type = logic_GetHdlSignalType(signal);
        if (type != SIGNAL_TYPE_INTEGER && type != SIGNAL_TYPE_REAL)
            return;
    }
    T_VhdlPort *port = vhdl_FindPort(net);
    if (port != nullptr && (port->mFlags & VHDLPORT_HIDDEN))
        return;
    // The warning depends on the creation having succeeded; a failure passes silently here and
    // shows up later as a name that does not resolve.
    if (node_Create(&gCircuit.mAnalogNodes, 0, "%s", net) != -1)
        KORVA_TypedWarning(WARNING_DEVPARAM, "implicit creation of net '%s' for device formula\n",
                           net);
}

// Nets are created before the lookup, since output_ResolveName gives null for a voltage whose node
// is not in the table. The request is show, not save, and the returned item carries a use that its
// holder must release.
T_OutputItem *resolveFormulaReference(int32_t inAnalysis, const char *inScope, const char *inText,
                                      const char *inFirstNode, const char *inSecondNode,
                                      bool inVoltage) {
    if (gDeviceFormulaMode && inVoltage) {
        createNet(inScope, inFirstNode);
        if (inSecondNode != nullptr && inSecondNode[0] != '\0')
            createNet(inScope, inSecondNode);
    }
    return output_ResolveName(&gResultLists, inAnalysis, inScope, inText, 0);
}

// Appends the matrix unknowns an item depends on: up to two nodes for a voltage, the branch for
// I(). Other kinds add nothing and count as success; 0 means that an append failed.
int16_t collectFormulaIndexes(const T_OutputItem *inItem, int32_t **ioIndexes, int16_t *ioCount) {
    if (inItem->mKind == OUTPUT_VOLTAGE) {
        // Ground is no unknown.
        return (inItem->mNodeA <= 0 || formula_AppendIndex(ioIndexes, ioCount, inItem->mNodeA)) &&
               (inItem->mNodeB <= 0 || formula_AppendIndex(ioIndexes, ioCount, inItem->mNodeB));
    }
    if (inItem->mKind != OUTPUT_CURRENT)
        return 1;
    int32_t branch = output_GetBranchUnknown(inItem->mDeviceKind, inItem->mDeviceIndex);
    // A device without a branch unknown, such as a resistor, gives -1 here and adds no index,
    // which is no error.
    return branch < 0 || formula_AppendIndex(ioIndexes, ioCount, branch);
}

// Returns 0 just for an AC value that is not available, with both parts set to zero. The real
// analyses write outReal alone, so the imaginary part stays as the caller left it.
uint8_t evaluateFormulaReference(const T_OutputItem *inItem, int32_t inAnalysis, double inX,
                                 double *outReal, double *outImag) {
    switch (inAnalysis) {
    case ANALYSIS_AC:
        if (output_GetComplexValue(inItem, inX, outReal, outImag))
            return 1;
        *outReal = 0.0;
        *outImag = 0.0;
        return 0;
    case ANALYSIS_OP:
    case ANALYSIS_POWERUP:
    case ANALYSIS_DC:
    case ANALYSIS_TRAN:
    case ANALYSIS_NOISE:
        *outReal = output_GetRealValue(inItem, inX);
        return 1;
    default:
        return 1;
    }
}

constexpr int kNameSize = 256;
constexpr int kOutputTextSize = 2048;
// Generic items live in this slot of mItems. They also carry it as their mAnalysis, so that
// output_ReleaseItem finds the right list.
constexpr int32_t kGenericKind = 10;
constexpr int32_t kGraphArrayStart = 50;

// Device letters by T_DeviceKind, from kind 1.
constexpr char kDeviceLetters[] = "CDEFGHIJKLMQRV";

// For each item kind, the device kinds (by letter) for which it exists: rows 2 and 6 to 14
// name device currents, 15 to 37 the device functions of the rule-check language.
constexpr const char *kAllowed[] = {
    "CDEFGHIJKLMQRV", // 0 named
    "CDEFGHIJKLMQRV", // 1 voltage
    "CDEFGHILRV",     // 2 I
    "",               // 3 VHDL signal
    "CDEFGHIJKLMQRV", // 4 formula
    "CDEFGHIJKLMQRV", // 5 generic
    "D",              // 6 IA
    "MQ",             // 7 IB
    "Q",              // 8 IC
    "JM",             // 9 ID
    "MQ",             // 10 IE
    "JM",             // 11 IG
    "D",              // 12 IK
    "R",              // 13 IR
    "JMQ",            // 14 IS
    "D",              // 15 VA
    "D",              // 16 VAK
    "MQ",             // 17 VB
    "Q",              // 18 VBC
    "M",              // 19 VBD
    "Q",              // 20 VBE
    "M",              // 21 VBS
    "CQ",             // 22 VC
    "Q",              // 23 VCE
    "Q",              // 24 VCS
    "JM",             // 25 VD
    "JM",             // 26 VDS
    "Q",              // 27 VE
    "Q",              // 28 VES
    "JM",             // 29 VG
    "M",              // 30 VGB
    "JM",             // 31 VGD
    "JM",             // 32 VGS
    "CR",             // 33 VHIGH
    "R",              // 34 VR
    "D",              // 35 VK
    "CR",             // 36 VLOW
    "JMQ",            // 37 VS
    "CDEFGHIJKLMQRV", // 38 IN
};

// The position in this array is the index that output_GetNoiseName takes, so reordering it changes
// what callers get.
constexpr const char *kNoiseNames[kOutputNoiseNames] = {
    "ONOISE",   "INOISE",   "OFLN",       "IFLN",       "OTHN",     "ITHN",
    "OSHN",     "ISHN",     "DB(ONOISE)", "DB(INOISE)", "DB(OFLN)", "DB(IFLN)",
    "DB(OTHN)", "DB(ITHN)", "DB(OSHN)",   "DB(ISHN)"};

bool isNoiseName(const char *inName) {
    for (const char *name : kNoiseNames)
        if (strcasecmp(name, inName) == 0)
            return true;
    return false;
}

// The kind is the letter's position plus one: "m3" gives 'M' at position 10, hence kind 11. An
// empty name or a letter outside the list gives 0.
int16_t deviceKindOf(const char *inDevice) {
    char letter = static_cast<char>(toupper(static_cast<unsigned char>(inDevice[0])));
    // The test for '\0' is needed because strchr would find the string's own terminator and turn
    // an empty name into a kind past the last one.
    const char *found = letter != '\0' ? strchr(kDeviceLetters, letter) : nullptr;
    return found != nullptr ? static_cast<int16_t>(found - kDeviceLetters + 1) : int16_t{0};
}

int32_t nodeIndex(const char *inScope, const char *inName) {
    const char *net = hier_BuildNetName(subckt_FindByInstance(inScope), inName);
    return net != nullptr ? nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", net) : -1;
}

// A device's index in its family, the name looked up under the scope.
int32_t deviceIndex(const char *inScope, const char *inDevice) {
    if (gCircuit.mDeviceNames == nullptr)
        return -1;
    // Inside a scope the key is the device name, the hierarchy character, then the scope: with '.'
    // as that character, r1 in x2 is looked up as "r1.x2".
    return inScope != nullptr ? KORVA_HashGetData(gCircuit.mDeviceNames, "%s%c%s", inDevice,
                                                  gCircuit.mOptions.mHierChar, inScope)
                              : KORVA_HashGetData(gCircuit.mDeviceNames, "%s", inDevice);
}

// These bounds are the row numbers of kAllowed, 15 for VA to 37 for VS, and must move with the
// table.
bool isRuleFunction(int32_t inKind) {
    return inKind >= 15 && inKind <= 37;
}

// Compares just the fields that identify the key's kind. The analysis is not compared, because
// callers search within one analysis list. Node order counts: V(a,b) and V(b,a) are two items.
bool sameItem(const T_OutputItem &inItem, const T_OutputItem &inKey) {
    if (inItem.mKind != inKey.mKind)
        return false;
    if (inKey.mKind == OUTPUT_VOLTAGE || isRuleFunction(inKey.mKind))
        return inItem.mNodeA == inKey.mNodeA && inItem.mNodeB == inKey.mNodeB;
    if (inKey.mKind == OUTPUT_VHDL_SIGNAL)
        return inItem.mSignal == inKey.mSignal;
    if (output_IsCurrentKind(inKey.mKind) || inKey.mKind == OUTPUT_INTERNAL)
        return inItem.mDeviceKind == inKey.mDeviceKind &&
               inItem.mDeviceIndex == inKey.mDeviceIndex &&
               (inKey.mKind != OUTPUT_INTERNAL || inItem.mVariable == inKey.mVariable);
    // Named, formula and generic items never match here. The formula and generic creators compare
    // texts themselves, and named items are not shared.
    return false;
}

int16_t requestOf(int16_t inSave) {
    return inSave ? OUTPUT_REQUEST_SAVE : OUTPUT_REQUEST_SHOW;
}

// Request bits accumulate: an item first shown and then saved carries both, which
// output_RemoveExplicitItems relies on to tell it from one that is saved only.
T_OutputItem *use(T_OutputItem *ioItem, int16_t inRequest) {
    ioItem->mUseCount++;
    ioItem->mRequest |= inRequest;
    return ioItem;
}

// A copy of the key with its text, appended to its kind's list; null when memory runs out.
T_OutputItem *append(T_ResultLists *ioTable, const T_OutputItem &inKey, const char *inText,
                     int16_t inRequest) {
    auto *item = static_cast<T_OutputItem *>(malloc(sizeof(T_OutputItem)));
    char *text = strdup(inText);
    // Both allocations are checked together; free accepts null, so whichever one succeeded is
    // given back.
    if (item == nullptr || text == nullptr) {
        free(item);
        free(text);
        return nullptr;
    }
    *item = inKey;
    item->mNext = nullptr;
    item->mText = text;
    item->mUseCount = 1;
    item->mRequest = inRequest;
    // Walking to the tail keeps the items in order of creation, at a cost that grows with the
    // length of the list.
    T_OutputItem **link = &ioTable->mItems[inKey.mAnalysis];
    while (*link != nullptr)
        link = &(*link)->mNext;
    *link = item;
    return item;
}

// On a match the existing item keeps its first text; inText is used just for a new one. The result
// is null only when memory runs out.
T_OutputItem *findOrCreate(T_ResultLists *ioTable, const T_OutputItem &inKey, const char *inText,
                           int16_t inRequest) {
    for (T_OutputItem *item = ioTable->mItems[inKey.mAnalysis]; item != nullptr; item = item->mNext)
        if (sameItem(*item, inKey))
            return use(item, inRequest);
    return append(ioTable, inKey, inText, inRequest);
}

// Zeroed fields matter: mNodeB 0 means no second node, and null formula pointers let freeItem work
// on any item. Signal and device index start at -1 because 0 is a valid index.
T_OutputItem keyOf(int32_t inAnalysis, int32_t inKind) {
    T_OutputItem key = {};
    key.mAnalysis = inAnalysis;
    key.mKind = inKind;
    key.mSignal = -1;
    key.mDeviceIndex = -1;
    return key;
}

// V(a), V(a,b) or a bare name: a node voltage, else a real or integer VHDL signal.
T_OutputItem *resolveVoltage(T_ResultLists *ioTable, int32_t inAnalysis, const char *inScope,
                             const char *inName, int16_t inRequest) {
    char first[kNameSize] = "";
    char second[kNameSize] = "";
    if (strncasecmp(inName, "V(", 2) == 0)
        sscanf(inName + 2, "%255[^,)]%*c%255[^,)]", first, second);
    else
        snprintf(first, sizeof first, "%s", inName);
    T_OutputItem key = keyOf(inAnalysis, OUTPUT_VOLTAGE);
    key.mNodeA = nodeIndex(inScope, first);
    if (key.mNodeA >= 0) {
        // A known first node with an unknown second one ends the lookup; the VHDL signals are not
        // tried then.
        if (second[0] != '\0' && (key.mNodeB = nodeIndex(inScope, second)) < 0)
            return nullptr;
        char text[kOutputTextSize];
        // A single node gets its text from the node table, so "a" and "V(a)" lead to the same
        // label however they were typed. A difference keeps the caller's spelling.
        return findOrCreate(ioTable, key,
                            second[0] != '\0' ? inName
                                              : output_GetNodeText(key.mNodeA, text, sizeof text),
                            inRequest);
    }
    // Reached when the first name is no analog node. From here the second name plays no part.
    const char *net = hier_BuildNetName(subckt_FindByInstance(inScope), first);
    int32_t signal = net != nullptr ? logic_FindHdlSignal(net) : -1;
    if (signal < 0)
        return nullptr;
    int16_t type = logic_GetHdlSignalType(signal);
    if (type != SIGNAL_TYPE_REAL && type != SIGNAL_TYPE_INTEGER) {
        KORVA_Warning("VHDL signal '%s' must be real or integer to be displayed as analog\n",
                      first);
        return nullptr;
    }
    key = keyOf(inAnalysis, OUTPUT_VHDL_SIGNAL);
    key.mSignal = signal;
    return findOrCreate(ioTable, key, inName, inRequest);
}

// IN(dev.variable): an internal variable that the device's plug-in computes.
T_OutputItem *resolveInternal(T_ResultLists *ioTable, int32_t inAnalysis, const char *inScope,
                              const char *inName, int16_t inRequest) {
    char reference[kNameSize] = "";
    if (sscanf(inName, "IN(%255[^)])", reference) != 1)
        return nullptr;
    // The last dot separates the variable, so dots within the device name survive: "IN(m1.x2.gm)"
    // splits into m1.x2 and gm.
    char *dot = strrchr(reference, '.');
    if (dot == nullptr)
        return nullptr;
    *dot = '\0';
    T_OutputItem key = keyOf(inAnalysis, OUTPUT_INTERNAL);
    key.mDeviceKind = deviceKindOf(reference);
    key.mDeviceIndex = deviceIndex(inScope, reference);
    // The instance is needed at once, because the variable's index comes from the device itself;
    // the item then stores that index instead of the name.
    T_DeviceInstance *instance =
        key.mDeviceIndex >= 0 ? device_GetInstance(key.mDeviceKind, key.mDeviceIndex) : nullptr;
    if (instance == nullptr)
        return nullptr;
    key.mVariable = device_GetInternalVariableIndex(instance, dot + 1);
    if (key.mVariable < 0)
        return nullptr;
    return findOrCreate(ioTable, key, inName, inRequest);
}

// I(dev) and the terminal currents IA(dev) to IS(dev).
T_OutputItem *resolveCurrent(T_ResultLists *ioTable, int32_t inAnalysis, const char *inScope,
                             const char *inName, int16_t inRequest) {
    char device[kNameSize] = "";
    T_OutputItem key = keyOf(inAnalysis, OUTPUT_CURRENT);
    if (strncasecmp(inName, "I(", 2) == 0) {
        if (sscanf(inName + 2, "%255[^)]", device) != 1)
            return nullptr;
    } else {
        char letter = '\0';
        // The letter is read as typed and compared with the upper-case names, so "IB(q1)" gives
        // kind IB while "Ib(q1)" matches no kind and returns null.
        if (sscanf(inName, "I%c(%255[^)])", &letter, device) != 2)
            return nullptr;
        for (int32_t kind = OUTPUT_IA; kind <= OUTPUT_IS; kind++)
            if (output_GetCurrentName(kind)[1] == letter)
                key.mKind = kind;
        // The kind still being OUTPUT_CURRENT means that no terminal letter matched, as the loop
        // would have replaced it.
        if (key.mKind == OUTPUT_CURRENT)
            return nullptr;
    }
    key.mDeviceKind = deviceKindOf(device);
    key.mDeviceIndex = deviceIndex(inScope, device);
    if (key.mDeviceIndex < 0)
        return nullptr;
    // A device of an unknown letter has an I() without a value.
    bool unknownLetter = key.mKind == OUTPUT_CURRENT && key.mDeviceKind == DEVICE_UNKNOWN;
    // This rejects a terminal that the device lacks: IC(m1) resolves to an M device, whose letter
    // is not in the row for IC.
    if (!unknownLetter && !output_IsAllowed(key.mKind, key.mDeviceKind))
        return nullptr;
    return findOrCreate(ioTable, key, inName, inRequest);
}

// Does not touch the list, so the caller must unlink the item or drop the whole list. The master
// trace forgets the item first, before its memory goes.
void freeItem(T_OutputItem *ioItem) {
    master_ForgetItem(ioItem);
    formula_Delete(ioItem->mFormula);
    free(ioItem->mFormulaText);
    free(ioItem->mText);
    free(ioItem);
}

// A missing instance counts as internal, so print-all does not claim a current for a device that
// cannot be found.
bool createdInternally(int16_t inDeviceKind, int32_t inDeviceIndex) {
    const T_DeviceInstance *instance =
        inDeviceIndex >= 0 ? device_GetInstance(inDeviceKind, inDeviceIndex) : nullptr;
    return instance == nullptr || (instance->mFlags & INSTANCE_INTERNAL) != 0;
}

// The same four kinds for which output_GetBranchUnknown yields an unknown; the two lists have to
// agree.
bool isBranchDevice(int16_t inDeviceKind) {
    return inDeviceKind == DEVICE_E || inDeviceKind == DEVICE_H || inDeviceKind == DEVICE_L ||
           inDeviceKind == DEVICE_V;
}

bool validKind(int32_t inAnalysis) {
    return inAnalysis >= 0 && inAnalysis < kOutputAnalysisKinds;
}

} // namespace

// Empties the table for reuse: lists, graph arrays and the print-all flag. Items are freed
// whatever their use counts, so pointers to them are invalid afterwards.
void output_ResetTable(T_ResultLists *ioTable) {
    // The traces hold uses of the items.
    if (ioTable == &gResultLists)
        viewer_FreeAllGraphs();
    for (int32_t kind = 0; kind < kOutputAnalysisKinds; kind++) {
        T_OutputItem *item = ioTable->mItems[kind];
        while (item != nullptr) {
            T_OutputItem *next = item->mNext;
            freeItem(item);
            item = next;
        }
        ioTable->mItems[kind] = nullptr;
        free(ioTable->mGraphs[kind]);
        ioTable->mGraphs[kind] = nullptr;
        ioTable->mGraphCapacity[kind] = 0;
        ioTable->mGraphCount[kind] = 0;
    }
    ioTable->mFlags &= ~OUTPUT_PRINT_ALL;
}

void output_SetPrintAll(T_ResultLists *ioTable, int16_t inOn) {
    if (inOn)
        ioTable->mFlags |= OUTPUT_PRINT_ALL;
    else
        ioTable->mFlags &= ~OUTPUT_PRINT_ALL;
}

int16_t output_GetPrintAll(const T_ResultLists *inTable) {
    return (inTable->mFlags & OUTPUT_PRINT_ALL) != 0;
}

// Grows by half, from at least 50: 0, 50, 75, 112, and so on. Returns 0 for a bad kind, when
// memory runs out or when the limit is reached; the old array then stays valid. On success the
// array may have moved, so graph pointers taken earlier must be fetched again.
int16_t results_GrowGraphArray(T_ResultLists *ioTable, int32_t inAnalysis) {
    if (!validKind(inAnalysis))
        return 0;
    int32_t old = ioTable->mGraphCapacity[inAnalysis];
    int32_t capacity = static_cast<int32_t>(1.5 * old);
    if (capacity < kGraphArrayStart)
        capacity = kGraphArrayStart;
    // Capacities are stored as int16_t. Once the clamp no longer yields more than the old size,
    // growth is refused.
    if (capacity > INT16_MAX)
        capacity = INT16_MAX;
    if (capacity <= old)
        return 0;
    auto *graphs = static_cast<ViewerGraph *>(
        realloc(ioTable->mGraphs[inAnalysis], static_cast<size_t>(capacity) * sizeof(ViewerGraph)));
    if (graphs == nullptr)
        return 0;
    // The new slots are zeroed because realloc leaves them undefined; the old ones keep their
    // contents.
    memset(graphs + old, 0, static_cast<size_t>(capacity - old) * sizeof(ViewerGraph));
    ioTable->mGraphs[inAnalysis] = graphs;
    ioTable->mGraphCapacity[inAnalysis] = static_cast<int16_t>(capacity);
    return 1;
}

// Tries the forms in a fixed order and returns the item with one use added, or null when nothing
// matches. Items are searched and created in the list of inAnalysis alone, so one name in two
// analyses gives two items.
T_OutputItem *output_ResolveName(T_ResultLists *ioTable, int32_t inAnalysis, const char *inScope,
                                 const char *inName, int16_t inSave) {
    if (ioTable == nullptr || inName == nullptr || !validKind(inAnalysis))
        return nullptr;
    int16_t request = requestOf(inSave);
    // Must come first: "ONOISE" has no parenthesis and would be taken for a node, and "DB(ONOISE)"
    // would end up as a device current. Each request appends a new item, and a name under a scope
    // skips this step.
    if (inAnalysis == kAnalysisNoise && inScope == nullptr && isNoiseName(inName))
        return append(ioTable, keyOf(inAnalysis, OUTPUT_NAMED), inName, request);
    if (strncasecmp(inName, "V(", 2) == 0 || strchr(inName, '(') == nullptr)
        return resolveVoltage(ioTable, inAnalysis, inScope, inName, request);
    // Must precede the currents, whose pattern "I%c(" would also accept "IN(" and then fail, as no
    // terminal has the letter N.
    if (strncmp(inName, "IN(", 3) == 0)
        return resolveInternal(ioTable, inAnalysis, inScope, inName, request);
    return resolveCurrent(ioTable, inAnalysis, inScope, inName, request);
}

// Appends without a search, so two calls with one name give two items, each with its own use.
T_OutputItem *output_CreateNamedItem(T_ResultLists *ioTable, int32_t inAnalysis, const char *inName,
                                     int16_t inSave) {
    if (ioTable == nullptr || inName == nullptr || !validKind(inAnalysis))
        return nullptr;
    return append(ioTable, keyOf(inAnalysis, OUTPUT_NAMED), inName, requestOf(inSave));
}

T_OutputItem *output_CreateFormulaItem(T_ResultLists *ioTable, int32_t inAnalysis,
                                       const char *inName, const char *inFormulaText,
                                       int16_t inSave) {
    if (ioTable == nullptr || inName == nullptr || inFormulaText == nullptr ||
        !validKind(inAnalysis))
        return nullptr;
    int16_t request = requestOf(inSave);
    // Formulas are shared by their text, ignoring case. A second name for the same formula is
    // dropped and the first one kept.
    for (T_OutputItem *item = ioTable->mItems[inAnalysis]; item != nullptr; item = item->mNext)
        if (item->mKind == OUTPUT_FORMULA && strcasecmp(item->mFormulaText, inFormulaText) == 0)
            return use(item, request);
    // The formula text is copied before the item is appended, so a failed copy cannot leave a
    // formula item with a null text in the list, which the comparison above would then read.
    char *formulaText = strdup(inFormulaText);
    T_OutputItem *item = formulaText != nullptr
                             ? append(ioTable, keyOf(inAnalysis, OUTPUT_FORMULA), inName, request)
                             : nullptr;
    if (item == nullptr) {
        free(formulaText);
        return nullptr;
    }
    item->mFormulaText = formulaText;
    return item;
}

T_OutputItem *output_CreateGenericItem(T_ResultLists *ioTable, const char *inName) {
    if (ioTable == nullptr || inName == nullptr)
        return nullptr;
    for (T_OutputItem *item = ioTable->mItems[kGenericKind]; item != nullptr; item = item->mNext)
        if (item->mKind == OUTPUT_GENERIC && strcasecmp(item->mText, inName) == 0)
            return use(item, OUTPUT_REQUEST_SHOW);
    return append(ioTable, keyOf(kGenericKind, OUTPUT_GENERIC), inName, OUTPUT_REQUEST_SHOW);
}

// Gives back one use of each item with the save bit. Items that something else still uses stay in
// the list, with the bit unchanged.
void output_ReleaseSavedItems(T_ResultLists *ioTable) {
    for (T_OutputItem *&head : ioTable->mItems) {
        T_OutputItem *item = head;
        while (item != nullptr) {
            // The successor is read first, since the release may free the item.
            T_OutputItem *next = item->mNext;
            if ((item->mRequest & OUTPUT_REQUEST_SAVE) != 0)
                output_ReleaseItem(ioTable, item);
            item = next;
        }
    }
}

void output_RemoveExplicitItems(T_ResultLists *ioTable) {
    for (T_OutputItem *&head : ioTable->mItems) {
        for (T_OutputItem **link = &head; *link != nullptr;) {
            T_OutputItem *item = *link;
            // Equality, not a bit test: an item requested by save alone is unlinked and freed
            // regardless of its use count, while one that is also shown stays and merely loses the
            // save bit.
            if (item->mRequest == OUTPUT_REQUEST_SAVE) {
                *link = item->mNext;
                freeItem(item);
                // The link is not advanced here, as it already points at the successor of the
                // freed item.
                continue;
            }
            item->mRequest &= ~OUTPUT_REQUEST_SAVE;
            link = &item->mNext;
        }
    }
}

void output_ReleaseItem(T_ResultLists *ioTable, T_OutputItem *ioItem) {
    if (ioTable == nullptr || ioItem == nullptr || --ioItem->mUseCount > 0)
        return;
    // Reached when the last use is gone. The item is unlinked before it is freed, and its own
    // mAnalysis tells which list holds it.
    for (T_OutputItem **link = &ioTable->mItems[ioItem->mAnalysis]; *link != nullptr;
         link = &(*link)->mNext) {
        if (*link == ioItem) {
            *link = ioItem->mNext;
            break;
        }
    }
    freeItem(ioItem);
}

// Print-all covers single node voltages but no differences, the branch currents of E, H, L and V
// even for internal devices, and the listed other currents for devices that are not internal. IA,
// IK, IR, formulas and signals have to be requested by name.
int16_t output_CoveredByPrintAll(const T_OutputItem *inItem) {
    switch (inItem->mKind) {
    case OUTPUT_VOLTAGE:
        return inItem->mNodeB == 0;
    case OUTPUT_CURRENT:
        if (isBranchDevice(inItem->mDeviceKind))
            return 1;
        if (inItem->mDeviceKind == DEVICE_C || inItem->mDeviceKind == DEVICE_D ||
            inItem->mDeviceKind == DEVICE_R)
            return !createdInternally(inItem->mDeviceKind, inItem->mDeviceIndex);
        return 0;
    case OUTPUT_IB:
    case OUTPUT_IC:
    case OUTPUT_ID:
    case OUTPUT_IE:
    case OUTPUT_IG:
    case OUTPUT_IS:
        return !createdInternally(inItem->mDeviceKind, inItem->mDeviceIndex);
    default:
        return 0;
    }
}

// Ground and negative nodes are never saved. A difference such as V(a,b) does not count as saving
// node a.
int16_t output_IsNodeSaved(const T_ResultLists *inTable, int32_t inAnalysis, int32_t inNode) {
    if (inNode <= 0 || !validKind(inAnalysis))
        return 0;
    if (output_GetPrintAll(inTable))
        return 1;
    for (const T_OutputItem *item = inTable->mItems[inAnalysis]; item != nullptr;
         item = item->mNext)
        if (item->mKind == OUTPUT_VOLTAGE && item->mNodeA == inNode && item->mNodeB == 0)
            return 1;
    return 0;
}

// With print-all on, an internal device other than E, H, L or V still falls through to the search,
// so an explicit request for its current is honoured.
int16_t output_IsDeviceCurrentSaved(const T_ResultLists *inTable, int32_t inAnalysis,
                                    int32_t inCurrentKind, int16_t inDeviceKind,
                                    int32_t inDeviceIndex) {
    if (!validKind(inAnalysis))
        return 0;
    if (output_GetPrintAll(inTable) &&
        (isBranchDevice(inDeviceKind) || !createdInternally(inDeviceKind, inDeviceIndex)))
        return 1;
    for (const T_OutputItem *item = inTable->mItems[inAnalysis]; item != nullptr;
         item = item->mNext)
        if (item->mKind == inCurrentKind && item->mDeviceKind == inDeviceKind &&
            item->mDeviceIndex == inDeviceIndex)
            return 1;
    return 0;
}

int16_t output_IsAllowed(int32_t inRow, int16_t inDeviceKind) {
    constexpr int32_t kRows = sizeof kAllowed / sizeof kAllowed[0];
    if (inRow < 0 || inRow >= kRows || inDeviceKind < DEVICE_C || inDeviceKind > DEVICE_V)
        return 0;
    // Row 9 holds "JM", so kind 11, letter 'M' at position 10, is allowed. The empty row 3 allows
    // no device.
    return strchr(kAllowed[inRow], kDeviceLetters[inDeviceKind - 1]) != nullptr;
}

const char *output_GetNoiseName(int32_t inIndex) {
    return inIndex >= 0 && inIndex < kOutputNoiseNames ? kNoiseNames[inIndex] : nullptr;
}

const char *output_GetCurrentName(int32_t inKind) {
    // Listed in the order of the kinds from OUTPUT_IA to OUTPUT_IS, because the kind minus
    // OUTPUT_IA is the index.
    static const char *const kNames[] = {"IA", "IB", "IC", "ID", "IE", "IG", "IK", "IR", "IS"};
    return inKind >= OUTPUT_IA && inKind <= OUTPUT_IS ? kNames[inKind - OUTPUT_IA] : "I";
}

int32_t output_GetBranchUnknown(int16_t inDeviceKind, int32_t inDeviceIndex) {
    if (inDeviceIndex < 0)
        return -1;
    // Branch unknowns follow the nodes: the voltage-type sources first, then the inductors.
    int32_t first = gCircuit.mNodeCount + 1;
    switch (inDeviceKind) {
    case DEVICE_E:
    case DEVICE_H:
    case DEVICE_V:
        return first + inDeviceIndex;
    case DEVICE_L:
        return first + vsource_GetCount() + inDeviceIndex;
    default:
        return -1;
    }
}

// Returns the caller's buffer, empty for an unknown node, so the text lives only as long as that
// buffer. Longer names are cut to inSize.
const char *output_GetNodeText(int32_t inNode, char *outText, int32_t inSize) {
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inNode);
    if (node == nullptr)
        snprintf(outText, inSize, "%s", "");
    else if ((node->mConnection & NODE_SPICE) != 0)
        snprintf(outText, inSize, "V(%s)", node->mName);
    else
        snprintf(outText, inSize, "%s", node->mName);
    return outText;
}

void trace_ShiftFormulaTraces(int32_t inResultKind) {
    if (inResultKind < 0 || inResultKind >= kTraceResultKinds)
        return;
    for (ViewerTrace *trace = gResultLists.mTraces[inResultKind]; trace != nullptr;
         trace = trace->mNext) {
        if (trace->mOutput != nullptr && trace->mOutput->mKind == OUTPUT_FORMULA)
            formula_ShiftParameters(trace->mOutput->mFormula);
    }
}

void trace_ParseFormulas() {
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++) {
        ViewerTrace *trace = gResultLists.mTraces[kind];
        while (trace != nullptr) {
            // Read before the parse, since a failed formula deletes the trace.
            ViewerTrace *next = trace->mNext;
            T_OutputItem *item = trace->mOutput;
            // Traces of one formula share its item, which is parsed once.
            if (item != nullptr && item->mKind == OUTPUT_FORMULA && item->mFormula == nullptr) {
                char message[kFormulaTraceMessageSize] = "";
                item->mFormula = formula_Parse(kind, nullptr, item->mFormulaText, nullptr, message,
                                               sizeof message);
                if (item->mFormula == nullptr) {
                    KORVA_TypedWarning(WARNING_MISC, "%s\n", message);
                    // Both warnings come before the deletion, which may drop the last use of the
                    // item and free its formula text.
                    KORVA_TypedWarning(WARNING_MISC,
                                       "ignoring formula '%s' in .TRACE directive...\n",
                                       item->mFormulaText);
                    viewer_DeleteTrace(kind, trace);
                }
            }
            trace = next;
        }
    }
}

void output_RegisterFormulaReferences() {
    // The order is resolve, collect, evaluate: names become items, items give the unknowns they
    // depend on, and their values are read at each evaluation.
    formula_SetReferences(
        {resolveFormulaReference, collectFormulaIndexes, evaluateFormulaReference});
}
