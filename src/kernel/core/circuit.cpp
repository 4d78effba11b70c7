// Creation and release of the circuit database. Creation stops at the first failure and leaves
// what it made for circuit_FreeTables, which accepts any partly created database.
#include "kernel/core/circuit.h"

#include <cstdlib>

#include "korva/circuit.h"
#include "korva/transient_noise.h"

namespace {

// Being constexpr, it can run at compile time, as the constinit on gCircuit demands. Members not
// set here stay zero or null from the empty braces.
constexpr T_Circuit initialCircuit() {
    T_Circuit circuit{};
    // Until the first load resets them, no warning class is limited.
    for (T_WarningCounter &counter : circuit.mWarnings)
        counter = {0, INT32_MAX};
    circuit.mOptions.mFlavor = FLAVOR_KORVA;
    circuit.mOptions.mHierChar = '.';
    circuit.mOptions.mDigits = 3;
    // The first load's maximum step is derived from it.
    circuit.mTransient.mHstart = 1e-9;
    circuit.mSweep.mParamIndex = -1;
    return circuit;
}

} // namespace

// Set before any dynamic initialiser runs, so code called from static initialisers already finds
// these defaults.
constinit T_Circuit gCircuit = initialCircuit();

// Number of the creation step to refuse, counted from 1. The default 0 refuses none, because the
// counter is raised before it is compared. With 3, both word tables are made and mDefinitionNames
// is refused.
int32_t gCircuitFailingAllocation = 0;

bool gDeviceTrial = false;

namespace {

constexpr int32_t kDataNone = -1;
constexpr int16_t kNoData = 0;
constexpr double kKelvin = 273.15;
constexpr int16_t kWithData = 1;
constexpr int16_t kInsensitive = 0;
constexpr int16_t kSensitive = 1;
constexpr int32_t kModuleWorkSize = 100;

// createPool takes the element size as int16_t, so both noise records must stay below 32768 bytes.
constexpr int16_t kSpectrumNoiseSize = sizeof(T_SpectrumNoise);
constexpr int16_t kWhiteNoiseSize = sizeof(T_WhiteNoise);
constexpr int32_t kMaxRoomTables = 16;

// mCreate may be null for a room with nothing to create, but mFree is called unchecked and must be
// set.
struct T_RoomTables {
    T_CircuitTablesCreate mCreate;
    T_CircuitTablesFree mFree;
};

// Filled by static initialisers of the rooms above: constant-initialised, so that it is ready
// whichever registers first.
constinit T_RoomTables sRoomTables[kMaxRoomTables] = {};
constinit int32_t sRoomTableCount = 0;

int32_t sAllocationCount = 0;

// Call it exactly once per creation step, since each call uses up a number. The test is for
// equality, so one step is refused and later ones go through.
bool allocationRefused() {
    return ++sAllocationCount == gCircuitFailingAllocation;
}

// Null means either a refused step or a failed allocation; callers treat both alike.
T_HashTable *createTable(int16_t inCaseSensitive, int16_t inKeyChunk, int16_t inWithData,
                         int32_t inDefaultData) {
    if (allocationRefused())
        return nullptr;
    return KORVA_HashTableAlloc(inCaseSensitive, inKeyChunk, inWithData, inDefaultData);
}

T_BlockPool *createPool(int16_t inElementSize, int16_t inElementsPerBlock) {
    if (allocationRefused())
        return nullptr;
    return KORVA_BlockAllocatePool(inElementSize, inElementsPerBlock, 1);
}

// A pool whose records are counted as they are handed out.
bool createCountedPool(T_BlockPool *&outPool, int32_t &outCount, int16_t inElementSize,
                       int16_t inElementsPerBlock) {
    outCount = 0;
    outPool = createPool(inElementSize, inElementsPerBlock);
    return outPool != nullptr;
}

void freeTable(T_HashTable *&ioTable) {
    KORVA_HashTableFree(ioTable);
    ioTable = nullptr;
}

void freePool(T_BlockPool *&ioPool, int32_t &ioCount) {
    KORVA_BlockFreePool(ioPool);
    ioPool = nullptr;
    ioCount = 0;
}

} // namespace

// Registration order is creation order. Between source files the language leaves the order of
// static initialisers open, so a room cannot count on another being created first. A seventeenth
// registration aborts the process.
void circuit_RegisterTables(T_CircuitTablesCreate inCreate, T_CircuitTablesFree inFree) {
    if (sRoomTableCount == kMaxRoomTables)
        abort();
    sRoomTables[sRoomTableCount++] = {inCreate, inFree};
}

int16_t circuit_CreateTables() {
    T_Circuit &c = gCircuit;
    // Formulas parsed before the first load (values of ini files) leave their names behind.
    circuit_FreeTables();
    sAllocationCount = 0;

    // Both are made before either is checked, so refusing step 1 still creates the second table.
    c.mNetlistWords = createTable(kInsensitive, 10240, kNoData, 0);
    c.mNetlistCaseWords = createTable(kSensitive, 5120, kNoData, 0);
    if (c.mNetlistWords == nullptr || c.mNetlistCaseWords == nullptr)
        return 0;

    if ((c.mDefinitionNames = createTable(kInsensitive, 2048, kWithData, kDataNone)) == nullptr ||
        (c.mInstancePaths = createTable(kSensitive, 10240, kWithData, kDataNone)) == nullptr ||
        (c.mDeviceNames = createTable(kInsensitive, 10240, kWithData, kDataNone)) == nullptr ||
        (c.mVhdlPorts = createTable(kInsensitive, 10240, kWithData, 0)) == nullptr ||
        (c.mAmsTerminals = createTable(kInsensitive, 1024, kWithData, kDataNone)) == nullptr ||
        (c.mAmsQuantities = createTable(kInsensitive, 1024, kWithData, kDataNone)) == nullptr ||
        (c.mAmsEquations = createTable(kInsensitive, 1024, kWithData, kDataNone)) == nullptr ||
        (c.mToleranceNames = createTable(kInsensitive, 1024, kNoData, 0)) == nullptr ||
        (c.mFormulaNames = createTable(kInsensitive, 2048, kNoData, 0)) == nullptr ||
        (c.mCataloguePaths = createTable(kSensitive, 2048, kNoData, 0)) == nullptr)
        return 0;

    if ((c.mPolynomPool = createPool(sizeof(double), 100)) == nullptr)
        return 0;

    if ((c.mModels.mKeyIndex = createTable(kInsensitive, 2048, kWithData, kDataNone)) == nullptr ||
        (c.mModels.mLibraries.mPathIndex =
             createTable(kInsensitive, 10240, kWithData, kDataNone)) == nullptr)
        return 0;

    if (!createCountedPool(c.mSpectrumNoisePool, c.mSpectrumNoiseCount, kSpectrumNoiseSize, 500) ||
        !createCountedPool(c.mWhiteNoisePool, c.mWhiteNoiseCount, kWhiteNoiseSize, 500))
        return 0;

    if (allocationRefused() || !nametable_Init(&c.mAnalogNodes))
        return 0;

    // A refused step leaves the pointer as circuit_FreeTables set it, null, and the check below
    // then covers refusal and failed calloc alike.
    if (!allocationRefused())
        c.mModuleWorkArray = static_cast<double *>(calloc(kModuleWorkSize, sizeof(double)));
    if (c.mModuleWorkArray == nullptr)
        return 0;

    // Rooms come last, so their create functions find the tables above ready. A room without
    // mCreate is skipped before allocationRefused and takes no step number.
    for (int32_t i = 0; i < sRoomTableCount; i++)
        if (sRoomTables[i].mCreate != nullptr && (allocationRefused() || !sRoomTables[i].mCreate()))
            return 0;
    return 1;
}

void circuit_FreeTables() {
    T_Circuit &c = gCircuit;

    // Rooms are released in reverse order and before the tables they may build on. This also runs
    // ahead of the first creation and after a creation that stopped early, so each mFree must
    // accept a room that was never created.
    for (int32_t i = sRoomTableCount - 1; i >= 0; i--)
        sRoomTables[i].mFree();

    param_FreeTable(&c.mParams);
    free(c.mSweep.mListValues);
    c.mSweep.mListValues = nullptr;
    c.mSweep.mListCount = 0;
    nametable_Free(&c.mAnalogNodes);
    // The two index tables made under mModels have no freeTable call below; this is the one
    // release call here that is given them.
    model_FreeAll(&c.mModels);
    free(c.mModuleWorkArray);
    c.mModuleWorkArray = nullptr;
    freePool(c.mSpectrumNoisePool, c.mSpectrumNoiseCount);
    freePool(c.mWhiteNoisePool, c.mWhiteNoiseCount);
    c.mTransientNoiseIndexCount = 0;
    KORVA_BlockFreePool(c.mPolynomPool);
    c.mPolynomPool = nullptr;

    freeTable(c.mDefinitionNames);
    freeTable(c.mInstancePaths);
    freeTable(c.mDeviceNames);
    freeTable(c.mVhdlPorts);
    freeTable(c.mAmsTerminals);
    freeTable(c.mAmsQuantities);
    freeTable(c.mToleranceNames);
    freeTable(c.mAmsEquations);
    freeTable(c.mFormulaNames);
    freeTable(c.mCataloguePaths);
    freeTable(c.mNetlistWords);
    freeTable(c.mNetlistCaseWords);
}

// Converts the Celsius setting at each call, so a changed temperature shows at once: 27 gives
// 300.15.
double KORVA_GetFTemperature() {
    return gCircuit.mOptions.mTemperature.mValue + kKelvin;
}
