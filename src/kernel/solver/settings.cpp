#include "kernel/solver/settings.h"

#include "kernel/core/circuit.h"
#include "kernel/netlist/map.h"
#include "kernel/results/erc.h"
#include "kernel/results/export.h"
#include "kernel/results/output.h"
#include "kernel/shell/preferences.h"

namespace {

constexpr double kDefaultStep = 1e-9;

// The warning classes the preferences switch off are counted but never written.
void resetWarnings() {
    for (T_WarningCounter &counter : gCircuit.mWarnings)
        counter = {0, INT32_MAX};
    if (!KORVA_GetSpiceWarningDeviceShorted(0))
        gCircuit.mWarnings[WARNING_SHORT].mLimit = 0;
}

// The node table starts again with ground alone, node 0 and a global net.
void resetTables() {
    T_Circuit &c = gCircuit;
    param_FreeTable(&c.mParams);
    nametable_Free(&c.mAnalogNodes);
    c.mNodeCount = 0;
    if (param_CreateTable(&c.mParams) && nametable_Init(&c.mAnalogNodes) &&
        globalnet_Add(&c.mAnalogNodes, "0"))
        nametable_Register(&c.mAnalogNodes, "0");
}

} // namespace

// STANDIN: only the settings the circuit record holds yet are reset (the preferences at their
// built-in defaults); the others arrive with their directives and analyses.
void settings_Reset(int16_t inFull) {
    T_Circuit &c = gCircuit;
    if (inFull) {
        c.mOptions.mFlavor = FLAVOR_KORVA;
        c.mOptions.mHierChar = '.';
        c.mOptions.mDollar = 0;
        resetTables();
        map_Reset();
        resetWarnings();
        c.mOptions.mArchive = nullptr;
        c.mOptions.mArchiveOpen = 0;
        c.mOptions.mSeed = 0;
        c.mOptions.mVstart = 0.0;
        c.mOptions.mInitialTime = 0.0;
        c.mOptions.mPatternTimeScale = 1.0;
        c.mOptions.mCreateHisFile = 0;
        // The saved outputs and the export formats hold for the whole load.
        output_ResetTable(&gOutputTable);
        output_ResetExportSettings();
    }
    erc_SetOptions(1, -1.0, -1.0, -1);
    c.mOptions.mDigits = 3;
    c.mOptions.mTemperature = 27.0;
    c.mOptions.mGmindc = 1e-12;
    c.mOptions.mLprintAll = 0;
    c.mOptions.mVhdlPrintAll = 0;
    c.mOperatingPoint = {-100.0, 100.0, 0.0};
    c.mRelax.mEnabled = 0;
    T_TransientSettings &t = c.mTransient;
    t.mHGiven = 0;
    t.mDuration = 1e-7;
    t.mDisplayStart = 0.0;
    t.mDisplayStep = kDefaultStep;
    t.mHmin = 1e-15;
    t.mHstart = kDefaultStep;
    t.mHmax = 10.0 * t.mHstart;
    t.mMethod = 1;
}
