// The sub-circuit store and the names of the hierarchy.
#include "kernel/netlist/subckt.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "kernel/core/paramvalue.h"
#include "kernel/core/sweep.h"
#include "kernel/netlist/library.h"
#include "kernel/netlist/macro.h"
#include "kernel/netlist/map.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/netlist/setvalue.h"
#include "korva/messages.h"

// Keeps the sub-circuit definitions of a load in a growing array of pointers and finds them by
// position, name, mapped path or instance path. An entry's position is its index and does not
// change, so an entry freed in the middle leaves a null slot that the lookups pass over. Device
// lines go through two walks, creation and then elaboration, each dispatched by kind through a
// table filled at start-up. Net and device names are built from the instance path and interned, so
// that names can be compared by pointer. The top level has to be created before any other entry,
// as it must get position 0.
T_SubcktStore gSubckts = {nullptr, 0, 0};

namespace {

// The device lines of each definition, by its position, once the definitions are freed.
struct T_KeptLines {
    T_DeviceLine *mLines;
    int32_t mCount;
};
// Indexed by definition position, as the store was. Whenever this is null sKeptCount is 0, and the
// range test of subckt_GetKeptLine relies on that.
T_KeptLines *sKeptLines = nullptr;
int32_t sKeptCount = 0;

// Of the words only the array of pointers is freed, not the texts it points to. A null array with
// count 0 is accepted, which is how an entry looks once its lines have been moved away.
void freeDeviceLines(T_DeviceLine *ioLines, int32_t inCount) {
    for (int32_t i = 0; i < inCount; i++) {
        free(ioLines[i].mWords);
        paramarray_ClearInPlace(&ioLines[i].mParams);
    }
    free(ioLines);
}

void freeKeptLines() {
    for (int32_t i = 0; i < sKeptCount; i++)
        freeDeviceLines(sKeptLines[i].mLines, sKeptLines[i].mCount);
    free(sKeptLines);
    // Reset so that a repeated call finds nothing left to free.
    sKeptLines = nullptr;
    sKeptCount = 0;
}

void freeDefinitions() {
    // Works from the end, because subckt_FreeEntry lowers the count only for the last slot; null
    // slots are dropped here. With A, null, C the count goes 3, 2 (C freed), 1 (null dropped), 0
    // (A freed).
    while (gSubckts.mCount > 0) {
        T_SubcktDefinition *last = gSubckts.mEntries[gSubckts.mCount - 1];
        if (last != nullptr)
            subckt_FreeEntry(last);
        else
            gSubckts.mCount--;
    }
    free(gSubckts.mEntries);
    gSubckts = {nullptr, 0, 0};
}

constexpr int32_t kStoreGrowth = 100;
constexpr int32_t kTopLevelGrowth = 10;
// The limit covers instance path, separator and net together, without the terminating zero.
constexpr size_t kMaxNetName = 256;

struct T_DeviceSteps {
    T_DeviceStep mCreate;
    T_DeviceStep mElaborate;
};

// By device kind; the rooms that own the kinds fill it at start-up.
T_DeviceSteps gSteps[DEVICE_Z + 1];

const T_DeviceSteps *findSteps(int32_t inKind) {
    // A kind counts as registered once its create step is set. The elaborate step is not tested,
    // so both have to be registered as a pair.
    if (inKind < 0 || inKind > DEVICE_Z || gSteps[inKind].mCreate == nullptr)
        return nullptr;
    return &gSteps[inKind];
}

bool isTopLevel(const T_SubcktDefinition *inEntry) {
    return inEntry == nullptr || inEntry->mPosition == 0;
}

const char *instanceLabel(const T_SubcktDefinition *inEntry) {
    return inEntry->mInstancePath != nullptr ? inEntry->mInstancePath : "top-level";
}

void freeTexts(char **ioTexts, int32_t inCount) {
    if (ioTexts == nullptr)
        return;
    for (int32_t i = 0; i < inCount; i++)
        free(ioTexts[i]);
    free(ioTexts);
}

// Runs one step of every device line in order; the first failure stops the walk.
int16_t runSteps(T_SubcktDefinition *ioEntry, bool inCreate) {
    // The steps recognise the top level by a null context, although its lines are stored in entry
    // 0 like those of a definition.
    T_SubcktDefinition *context = isTopLevel(ioEntry) ? nullptr : ioEntry;
    for (int32_t i = 0; i < ioEntry->mDeviceLineCount; i++) {
        T_DeviceLine *line = &ioEntry->mDeviceLines[i];
        const T_DeviceSteps *steps = findSteps(line->mKind);
        if (steps == nullptr) {
            KORVA_Error(inCreate ? "%s: unhandled device type\n" : "%s: unhandled instance type\n",
                        instanceLabel(ioEntry));
            return 0;
        }
        if (!(inCreate ? steps->mCreate : steps->mElaborate)(context, line)) {
            KORVA_Error(inCreate ? "%s: unable to create device %s\n"
                                 : "%s: unable to elaborate instance %s\n",
                        instanceLabel(ioEntry), line->mName);
            if (line->mOriginLine > 0)
                KORVA_Message("       in file '%s' line %d\n", line->mOriginFile,
                              line->mOriginLine);
            return 0;
        }
    }
    return 1;
}

// Node names are interned in the node index without creating a node.
const char *internNode(const char *inFirst, const char *inSecond) {
    return KORVA_HashString(gCircuit.mAnalogNodes.mIndex, nullptr, "%s%s", inFirst, inSecond);
}

} // namespace

T_SubcktDefinition *subckt_AllocEntry() {
    // Grows by a fixed step when full: from 0 to 100 on the first call, then to 200. Only the
    // array of pointers can move, so pointers to the entries themselves stay valid.
    if (gSubckts.mCount == gSubckts.mCapacity) {
        int32_t capacity = gSubckts.mCapacity + kStoreGrowth;
        auto **entries = static_cast<T_SubcktDefinition **>(realloc(
            gSubckts.mEntries, static_cast<size_t>(capacity) * sizeof(T_SubcktDefinition *)));
        if (entries == nullptr)
            return nullptr;
        memset(entries + gSubckts.mCapacity, 0, kStoreGrowth * sizeof(T_SubcktDefinition *));
        gSubckts.mEntries = entries;
        gSubckts.mCapacity = capacity;
    }
    // Zeroed so that every pointer starts null and every count at 0; subckt_FreeEntry can then
    // release an entry whose reading stopped at any stage.
    auto *entry = static_cast<T_SubcktDefinition *>(calloc(1, sizeof(T_SubcktDefinition)));
    if (entry == nullptr)
        return nullptr;
    // Position and index have to agree: subckt_FreeEntry clears a slot only if the slot at that
    // position holds the entry.
    entry->mPosition = gSubckts.mCount;
    gSubckts.mEntries[gSubckts.mCount++] = entry;
    return entry;
}

void subckt_FreeEntry(T_SubcktDefinition *ioEntry) {
    if (ioEntry == nullptr)
        return;
    // Taken before the entry is freed, since the slot is cleared afterwards.
    int32_t position = ioEntry->mPosition;
    // Pin and parameter names are interned texts, so only the arrays pointing to them are freed.
    free(ioEntry->mPinNames);
    free(ioEntry->mActualNets);
    free(ioEntry->mParamNames);
    free(ioEntry->mParamDefaults);
    paramarray_ClearInPlace(&ioEntry->mBodyParams);
    freeDeviceLines(ioEntry->mDeviceLines, ioEntry->mDeviceLineCount);
    freeTexts(ioEntry->mModelLines, ioEntry->mModelLineCount);
    freeTexts(ioEntry->mOtherLines, ioEntry->mOtherLineCount);
    free(ioEntry->mModelLineNumbers);
    free(ioEntry->mOtherLineNumbers);
    free(ioEntry);
    if (position >= 0 && position < gSubckts.mCount && gSubckts.mEntries[position] == ioEntry) {
        gSubckts.mEntries[position] = nullptr;
        // Only the last slot shortens the store. Closing a gap in the middle would shift the
        // positions that callers hold, such as those KORVA_GetSubcktIndexFromHierName returns.
        if (position == gSubckts.mCount - 1)
            gSubckts.mCount--;
    }
}

void subckt_FreeAll() {
    freeKeptLines();
    freeDefinitions();
}

void subckt_FreeAllKeepingLines() {
    // One set of kept lines exists at a time, so those of an earlier call go first.
    freeKeptLines();
    int32_t count = gSubckts.mCount;
    sKeptLines =
        static_cast<T_KeptLines *>(calloc(static_cast<size_t>(count), sizeof(T_KeptLines)));
    // Without the table nothing is moved, and the lines are freed together with their definitions.
    for (int32_t i = 0; sKeptLines != nullptr && i < count; i++) {
        T_SubcktDefinition *entry = gSubckts.mEntries[i];
        if (entry == nullptr)
            continue;
        // The lines change owner: the entry is emptied so that freeDefinitions does not free what
        // is now kept. A null entry leaves a slot with count 0, so the positions after it still
        // match.
        sKeptLines[i] = {entry->mDeviceLines, entry->mDeviceLineCount};
        entry->mDeviceLines = nullptr;
        entry->mDeviceLineCount = 0;
    }
    sKeptCount = sKeptLines != nullptr ? count : 0;
    freeDefinitions();
}

const T_DeviceLine *subckt_GetKeptLine(int32_t inDefinition, int32_t inLine) {
    if (inDefinition < 0 || inDefinition >= sKeptCount || inLine < 0 ||
        inLine >= sKeptLines[inDefinition].mCount)
        return nullptr;
    return &sKeptLines[inDefinition].mLines[inLine];
}

int32_t subckt_GetCount() {
    return gSubckts.mCount;
}

T_SubcktDefinition *subckt_GetEntry(int32_t inPosition) {
    if (inPosition < 0 || inPosition >= gSubckts.mCount)
        return nullptr;
    return gSubckts.mEntries[inPosition];
}

T_SubcktDefinition *subckt_CreateTopLevel() {
    T_SubcktDefinition *entry = subckt_AllocEntry();
    if (entry == nullptr) {
        KORVA_Error("unable to create top-level sub-circuit instance (out of memory)\n");
        return nullptr;
    }
    // isTopLevel and subckt_GetTopLevel take position 0 for the top level, so no definition may
    // have been stored before this call.
    if (entry->mPosition != 0) {
        KORVA_Error("unable to create top-level sub-circuit instance (index should be 0)\n");
        return nullptr;
    }
    entry->mMultiplicity = 1.0;
    entry->mDefaultsGiven = 1;
    if (gRunMode == RUNMODE_PLAIN)
        KORVA_SetMessageInPromptBar("Processing top-level");
    return entry;
}

T_SubcktDefinition *subckt_GetTopLevel() {
    if (gSubckts.mCount == 0 || gSubckts.mEntries[0] == nullptr) {
        KORVA_Error("unable to get top-level sub-circuit instance (not yet created)\n");
        return nullptr;
    }
    return gSubckts.mEntries[0];
}

// The returned pointer holds only until the next line is added, because growing the top level may
// move the array.
T_DeviceLine *subckt_AddDeviceLine(T_SubcktDefinition *ioEntry, int32_t inWordCount) {
    if (ioEntry->mDeviceLineCount == ioEntry->mDeviceLineCapacity) {
        // A definition reserved its lines when it counted its body: running out means the two
        // readings of the body disagreed.
        if (ioEntry->mName != nullptr) {
            KORVA_Error("unable to read sub-circuit (internal error in line count)\n");
            KORVA_Message("This error is often due to Unix line terminated files loaded under "
                          "Windows.\n");
            return nullptr;
        }
        // Only the unnamed top level gets here; its lines are not counted beforehand, so room is
        // added ten lines at a time.
        int32_t capacity = ioEntry->mDeviceLineCapacity + kTopLevelGrowth;
        auto *lines = static_cast<T_DeviceLine *>(
            realloc(ioEntry->mDeviceLines, static_cast<size_t>(capacity) * sizeof(T_DeviceLine)));
        if (lines == nullptr)
            return nullptr;
        memset(lines + ioEntry->mDeviceLineCapacity, 0, kTopLevelGrowth * sizeof(T_DeviceLine));
        ioEntry->mDeviceLines = lines;
        ioEntry->mDeviceLineCapacity = capacity;
    }
    T_DeviceLine *line = &ioEntry->mDeviceLines[ioEntry->mDeviceLineCount];
    *line = T_DeviceLine{};
    if (inWordCount > 0) {
        line->mWords = static_cast<const char **>(calloc(inWordCount, sizeof(const char *)));
        if (line->mWords == nullptr)
            return nullptr;
        line->mWordCapacity = inWordCount;
        line->mWordCount = inWordCount;
    }
    // Counted last, so that a failed word allocation leaves the slot free for the next call.
    ioEntry->mDeviceLineCount++;
    return line;
}

int16_t subckt_CreateDevices(T_SubcktDefinition *ioEntry) {
    return runSteps(ioEntry, true);
}

int16_t subckt_ElaborateDevices(T_SubcktDefinition *ioEntry) {
    return runSteps(ioEntry, false);
}

T_SubcktDefinition *subckt_FindDefinition(const char *inName) {
    // Definitions take their names from this same table, so after interning the search can compare
    // pointers.
    const char *name = KORVA_HashString(gCircuit.mDefinitionNames, nullptr, "%s", inName);
    for (int32_t i = 0; name != nullptr && i < gSubckts.mCount; i++) {
        T_SubcktDefinition *entry = gSubckts.mEntries[i];
        // Mapped definitions are passed over and may share a name with an unmapped one;
        // subckt_FindMappedDefinition finds those.
        if (entry != nullptr && !entry->mMapped && entry->mName == name)
            return entry;
    }
    return nullptr;
}

T_SubcktDefinition *subckt_FindMappedDefinition(const char *inMappedName) {
    for (int32_t i = 0; inMappedName != nullptr && i < gSubckts.mCount; i++) {
        T_SubcktDefinition *entry = gSubckts.mEntries[i];
        if (entry != nullptr && entry->mMapped && strcmp(entry->mSourcePath, inMappedName) == 0)
            return entry;
    }
    return nullptr;
}

T_SubcktDefinition *subckt_FindByInstance(const char *inPath) {
    if (inPath == nullptr)
        return nullptr;
    const char *path = KORVA_HashString(gCircuit.mInstancePaths, nullptr, "%s", inPath);
    for (int32_t i = 0; path != nullptr && i < gSubckts.mCount; i++) {
        T_SubcktDefinition *entry = gSubckts.mEntries[i];
        // A definition holds one instance path at a time, so an instance is found only while its
        // path is the one set.
        if (entry != nullptr && entry->mInstancePath == path)
            return entry;
    }
    return nullptr;
}

int32_t subckt_FindParam(const T_SubcktDefinition *inEntry, const char *inName) {
    // The first pass compares pointers, which settles interned names cheaply; the second compares
    // the text, case included, for a name that was not interned.
    for (int32_t i = 0; i < inEntry->mParamCount; i++)
        if (inEntry->mParamNames[i] == inName)
            return i;
    for (int32_t i = 0; i < inEntry->mParamCount; i++)
        if (strcmp(inEntry->mParamNames[i], inName) == 0)
            return i;
    return -1;
}

const char *hier_BuildNetName(const T_SubcktDefinition *inEntry, const char *inNet) {
    // Outside an instance the net is already a full name and is interned unchanged.
    if (inEntry == nullptr || inEntry->mInstancePath == nullptr)
        return internNode(inNet, "");
    // A net such as "A/x" starts with a pin name. With pin A tied to N1, length is 1, the pin
    // matches, and the rest "/x" is appended to give "N1/x".
    const char *slash = strchr(inNet, '/');
    // Pins are tried before global nets, so a pin named like a global net stands for the net it is
    // tied to.
    for (int32_t i = 0; i < inEntry->mPinCount; i++) {
        const char *pin = inEntry->mPinNames[i];
        const char *actual = inEntry->mActualNets[i];
        // A pin without an actual net is no match; its net is then treated as global or local
        // below.
        if (actual == nullptr)
            continue;
        if (slash != nullptr) {
            size_t length = static_cast<size_t>(slash - inNet);
            if (strlen(pin) == length && strncasecmp(pin, inNet, length) == 0)
                return internNode(actual, slash);
        } else if (strcasecmp(pin, inNet) == 0) {
            return internNode(actual, "");
        }
    }
    if (globalnet_Contains(&gCircuit.mAnalogNodes, inNet))
        return internNode(inNet, "");
    // What is left is local to the instance: with '.' as separator, net N5 in instance X1 becomes
    // "X1.N5".
    char separator = gCircuit.mOptions.mHierChar;
    if (strlen(inEntry->mInstancePath) + strlen(inNet) + 1 > kMaxNetName) {
        KORVA_Error("hierarchical net name '%s%c%s' too long\n", inEntry->mInstancePath, separator,
                    inNet);
        return nullptr;
    }
    return KORVA_HashString(gCircuit.mAnalogNodes.mIndex, nullptr, "%s%c%s", inEntry->mInstancePath,
                            separator, inNet);
}

const char *KORVA_HashDeviceName(const char *inInstancePath, const char *inDevice) {
    if (inInstancePath == nullptr)
        return KORVA_HashString(gCircuit.mDeviceNames, nullptr, "%s", inDevice);
    // The device comes before the path, the reverse of net names: M1 in X1 gives "M1.X1" with '.'
    // as separator.
    return KORVA_HashString(gCircuit.mDeviceNames, nullptr, "%s%c%s", inDevice,
                            gCircuit.mOptions.mHierChar, inInstancePath);
}

const char *KORVA_GetHierarchicalNetName(const char *inInstancePath, const char *inNet) {
    if (inInstancePath == nullptr)
        return hier_BuildNetName(nullptr, inNet);
    T_SubcktDefinition *entry = subckt_FindByInstance(inInstancePath);
    // An unknown path gives null, not a top-level name.
    return entry != nullptr ? hier_BuildNetName(entry, inNet) : nullptr;
}

int32_t KORVA_GetSubcktIndexFromHierName(const char *inInstancePath, const char *inName,
                                         char *outMappedName) {
    // A mapping wins over the name in the netlist. If its definition is missing the call fails and
    // does not fall back on inName.
    int32_t mapping = map_Find(inInstancePath, inName);
    if (mapping >= 0) {
        const char *file = map_GetModelFile(mapping);
        T_SubcktDefinition *mapped = subckt_FindMappedDefinition(file);
        if (mapped == nullptr) {
            KORVA_Error("instance '%s' should use mapped model '%s' (instead of '%s') but the "
                        "definition of this model was not found.\n",
                        inInstancePath, file, inName);
            return -1;
        }
        // Written only when a mapping applies; otherwise the caller's buffer is left as it was.
        if (outMappedName != nullptr)
            snprintf(outMappedName, KORVA_NAME_SIZE, "%s", mapped->mName);
        map_MarkUsed(mapping);
        return mapped->mPosition;
    }
    // The library is asked only when no definition in the store has the name.
    T_SubcktDefinition *entry = subckt_FindDefinition(inName);
    if (entry == nullptr)
        entry = library_LoadSubckt(inName);
    return entry != nullptr ? entry->mPosition : -1;
}

int32_t KORVA_GetSubcktPortPosition(int32_t inPosition, const char *inPin) {
    T_SubcktDefinition *entry = subckt_GetEntry(inPosition);
    // A position outside the store gives a null entry and ends in -1, just as an unknown pin does.
    for (int32_t i = 0; entry != nullptr && i < entry->mPinCount; i++)
        if (strcasecmp(entry->mPinNames[i], inPin) == 0)
            return i;
    return -1;
}

void netlist_RegisterCircuitTables() {
    // The first callback empties the store and the instance count and returns 1; the second also
    // releases the maps, histories, set values and macros.
    circuit_RegisterTables(
        [] {
            subckt_FreeAll();
            gCircuit.mSubcktInstanceCount = 0;
            return static_cast<int16_t>(1);
        },
        [] {
            map_FreeAll();
            ilv_FreeAll();
            logic_FreeSignalHistory();
            setvalue_FreeAll();
            // The macros live as long as the names of the definitions.
            macro_FreeAll();
            subckt_FreeAll();
        });
}

void subckt_RegisterDeviceSteps(int32_t inKind, T_DeviceStep inCreate, T_DeviceStep inElaborate) {
    // A kind out of range is ignored without a message, and a later registration replaces an
    // earlier one.
    if (inKind > DEVICE_UNKNOWN && inKind <= DEVICE_Z)
        gSteps[inKind] = {inCreate, inElaborate};
}
