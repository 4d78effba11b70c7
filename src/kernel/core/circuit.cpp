// Creation and release of the circuit database. Creation stops at the first failure and leaves
// what it made for circuit_FreeTables, which accepts any partly created database.
#include "kernel/core/circuit.h"
#include "kernel/compiled/vord.h"
#include "kernel/core/matching.h"
#include "kernel/logic/udg.h"
#include "kernel/solver/montecarlo.h"

#include <cstdlib>

#include "kernel/compiled/ams.h"
#include "kernel/compiled/catalog.h"
#include "kernel/compiled/hdlunit.h"
#include "kernel/compiled/libcatalog.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/subckt.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/process.h"
#include "kernel/netlist/families.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/netlist/itf.h"
#include "kernel/netlist/macro.h"
#include "kernel/netlist/map.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/netlist/setvalue.h"
#include "kernel/results/erc.h"
#include "kernel/solver/breaks.h"
#include "kernel/solver/ic.h"
#include "kernel/solver/link.h"
#include "kernel/solver/relax.h"
#include "kernel/solver/solver.h"
#include "kernel/solver/tolerance.h"
#include "kernel/solver/transient.h"
#include "kernel/solver/transient_noise.h"
#include "kernel/viewer/model.h"
#include "korva/circuit.h"
#include "korva/measures.h"
#include "korva/transient_noise.h"

namespace {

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

constinit T_Circuit gCircuit = initialCircuit();

int32_t gCircuitFailingAllocation = 0;

namespace {

constexpr int32_t kDataNone = -1;
constexpr int16_t kNoData = 0;
constexpr double kKelvin = 273.15;
constexpr int16_t kWithData = 1;
constexpr int16_t kInsensitive = 0;
constexpr int16_t kSensitive = 1;
constexpr int32_t kModuleWorkSize = 100;

constexpr int16_t kSpectrumNoiseSize = sizeof(T_SpectrumNoise);
constexpr int16_t kWhiteNoiseSize = sizeof(T_WhiteNoise);
constexpr int16_t kLogicDriverSize = sizeof(T_LogicDriver);
constexpr int16_t kProcessSize = sizeof(T_LogicProcess);

int32_t sAllocationCount = 0;

bool allocationRefused() {
    return ++sAllocationCount == gCircuitFailingAllocation;
}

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

int16_t circuit_CreateTables() {
    T_Circuit &c = gCircuit;
    // Formulas parsed before the first load (values of ini files) leave their names behind.
    circuit_FreeTables();
    sAllocationCount = 0;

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
    if (!matching_CreateRegistry())
        return 0;

    if ((c.mPolynomPool = createPool(sizeof(double), 100)) == nullptr)
        return 0;

    if ((c.mModels.mKeyIndex = createTable(kInsensitive, 2048, kWithData, kDataNone)) == nullptr ||
        (c.mModels.mLibraries.mPathIndex =
             createTable(kInsensitive, 10240, kWithData, kDataNone)) == nullptr)
        return 0;

    device_InitFamilies();
    hdlunit_ResetTable();
    ams_ResetTables();

    if (!createCountedPool(c.mSpectrumNoisePool, c.mSpectrumNoiseCount, kSpectrumNoiseSize, 500) ||
        !createCountedPool(c.mWhiteNoisePool, c.mWhiteNoiseCount, kWhiteNoiseSize, 500) ||
        allocationRefused() || !logic_CreateSignalTable())
        return 0;
    gLogicCounters = {};
    if (!createCountedPool(c.mLogicDriverPool, gLogicCounters.mDrivers, kLogicDriverSize, 100) ||
        !createCountedPool(c.mProcessPool, gLogicCounters.mProcesses, kProcessSize, 100))
        return 0;

    if (allocationRefused() || !nametable_Init(&c.mAnalogNodes))
        return 0;

    if (!allocationRefused())
        c.mModuleWorkArray = static_cast<double *>(calloc(kModuleWorkSize, sizeof(double)));
    if (c.mModuleWorkArray == nullptr)
        return 0;

    subckt_FreeAll();
    c.mSubcktInstanceCount = 0;
    return 1;
}

void circuit_FreeTables() {
    T_Circuit &c = gCircuit;

    param_FreeTable(&c.mParams);
    free(c.mSweep.mListValues);
    c.mSweep.mListValues = nullptr;
    c.mSweep.mListCount = 0;
    mc_FreeParameters();
    solver_FreeMatrix();
    solver_FreeVectors();
    break_FreeAll();
    ic_FreeAll();
    ilv_FreeAll();
    map_FreeAll();
    transient_FreeRunData();
    logic_FreeSignalHistory();
    setvalue_FreeAll();
    tolerance_FreeAll();
    c.mTransient.mVoltageAccuracy = nullptr;
    c.mTransient.mCurrentAccuracy = nullptr;
    // The macros live as long as the names of the definitions.
    macro_FreeAll();
    subckt_FreeAll();
    nametable_Free(&c.mAnalogNodes);
    erc_FreeRules();
    KORVA_MeasureDeleteAll();
    device_FreeFamilies();
    matching_FreeRegistry();

    model_FreeAll(&c.mModels);

    udg_FreeInstances();
    vord_UnloadModules();
    zmodule_FreeAll();
    hdlside_FreeTables();
    itf_FreeVerilogDevices();
    itf_FreeVhdlDevices();
    itf_FreeVerilogModels();
    itf_FreeVhdlModels();
    catalog_FreeModelLibraries(CATALOG_CIRCUIT);
    ams_ResetTables();
    trannoise_Free();
    free(c.mModuleWorkArray);
    c.mModuleWorkArray = nullptr;
    viewer_FreeAllGraphs();
    relax_Free();
    // STANDIN: the saved logic items are freed here once they exist.

    hdlunit_ResetTable();
    // Clock and stimulus records hold drivers of the pool freed below.
    clock_FreeAll();
    // Signals release the values their drivers hold, so they go before the driver pool.
    logic_FreeSignalTable();
    freePool(c.mProcessPool, gLogicCounters.mProcesses);
    freePool(c.mLogicDriverPool, gLogicCounters.mDrivers);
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
    // The circuit's library records hold paths interned in this table.
    catalog_FreeCircuitLibraryList();
    freeTable(c.mCataloguePaths);
    freeTable(c.mNetlistWords);
    freeTable(c.mNetlistCaseWords);
}

double KORVA_GetFTemperature() {
    return gCircuit.mOptions.mTemperature.mValue + kKelvin;
}

void circuit_SetTemperature(double inKelvin) {
    model_InitAll(&gCircuit.mModels, 0, inKelvin);
    device_InitAllInstances(inKelvin);
}
