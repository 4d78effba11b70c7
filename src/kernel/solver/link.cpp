/*
 * Links the devices to cells of the sparse matrix, then rebuilds the right-hand side, and on
 * request the matrix, at each load. solver_LinkMatrix creates the matrix and the node companions
 * and runs the device links, which obtain cell addresses through KORVA_MakeLinkEntry.
 * solver_LoadDevices fills gLoadRecord from the options, the transient settings and the gSolver
 * vectors, and hands it to one device family after another. Linking has to precede a load that
 * stamps the matrix, and an accepted point has to be confirmed through
 * solver_AcceptNodeCapacitances. A separate lookup turns node names and V(...) texts into node
 * indexes.
 */
#include "kernel/solver/link.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "kernel/compiled/hdlunit.h"
#include "kernel/compiled/verilog.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/circuit.h"
#include "kernel/core/cputime.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/netlist/lookups.h"
#include "kernel/solver/converge.h"
#include "kernel/solver/ic.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/solver.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "korva/z3av.h"
#include "sparse/sparse.h"

namespace {

T_NodeCapacitance *sNodeCapacitances = nullptr; // by node, ground included
// Raised once per link pass and handed to the HDL links; sLoadStamp does the same for loads, so
// the two count independently.
int32_t sLinkStamp = 0;
int32_t sLoadStamp = 0;
int16_t sToggle = 1;

bool isSpiceNode(int32_t inNode) {
    return (nametable_GetRecord(&gCircuit.mAnalogNodes, inNode)->mConnection & NODE_SPICE) != 0;
}

// The minimum conductance of the MOS and junction settings when not given.
double minimumConductance(const T_ParamValue &inValue, int16_t inGiven, double inDefault) {
    return inGiven ? inValue.mValue : inDefault;
}

// Call it once per load: it inverts the toggle through solver_InvertToggle, so a second call in
// the same pass would put the toggle back to its previous value.
void fillLoadRecord(int16_t inMethod, int16_t inTimeDomain, int16_t inLoadMatrix,
                    int16_t inColdStart) {
    const T_Options &options = gCircuit.mOptions;
    const T_TransientSettings &transient = gCircuit.mTransient;
    TRANS_PARAM_BIM &r = gLoadRecord;
    int16_t method = inMethod;
    // The integration runs backward Euler steps after a start or a break.
    if ((method == METHOD_TRAP || method == METHOD_GEAR) && transient.mEulerSteps >= 1)
        method = METHOD_BACKWARD_EULER;
    r.method = method;
    r.mAnalysis = gRunState.mAnalysisKind;
    r.mConductanceOnly = 0;
    r.mLoadMatrix = inLoadMatrix;
    r.mTimeDomain = inTimeDomain;
    r.mColdStart = inColdStart;
    r.mSwift = options.mSwift;
    r.mGminUseMultiplicity = options.mGminUseMultiplicity;
    r.mGminInDeviceCurrent = options.mGminInDeviceCurrent;
    r.mToggle = solver_InvertToggle();
    // The option is in degrees Celsius and the record in kelvin: 27 becomes 300.15.
    r.mTemperature = options.mTemperature.mValue + 273.15;
    r.h_current = transient.mHstart;
    r.h_prime = transient.mHprime;
    r.mVoltageAccuracy = solver_VoltageAccuracy();
    r.mCurrentAccuracy = solver_CurrentAccuracy();
    r.mDvlin = options.mDvlin;
    r.mGmin = options.mGmin.mValue;
    r.mGmindc = options.mGmindc.mValue;
    // A setting that was not given falls back on gmin in time-domain loads and on gmindc in the
    // others.
    double minimum = inTimeDomain ? r.mGmin : r.mGmindc;
    r.mGdsmos = minimumConductance(options.mGdsmos, options.mGdsmosGiven, minimum);
    r.mGbdsmos = minimumConductance(options.mGbdsmos, options.mGbdsmosGiven, minimum);
    r.mGminjunc = minimumConductance(options.mGminjunc, options.mGminjuncGiven, minimum);
    r.mTime = gCircuit.mTransient.mTime;
    double rise = gCircuit.mPowerup.mRiseTime;
    r.mPowerupRise = rise;
    r.mPowerupRamp = 1.0;
    r.mPowerupDone = 0;
    if (r.mAnalysis == ANALYSIS_POWERUP) {
        if (r.mTime < rise) {
            // The ramp is ((1 - cos(pi t / rise)) / 2) squared: 0 at time 0, 0.25 at half the rise
            // time and 1 at its end, where it meets the default of 1.0. A rise time of 0 never
            // gets here at time 0 or later, which avoids the division.
            double rising = 1.0 - std::cos(std::numbers::pi * r.mTime / rise);
            r.mPowerupRamp = rising * rising / 4.0;
        }
        r.mPowerupDone = r.mTime >= gCircuit.mPowerup.mDuration ? 1 : 0;
    }
    // Copied again at every load, so the record follows the solver when its vectors change.
    r.ires = gSolver.ires;
    r.vt = gSolver.vt;
    r.vt_react = gSolver.vt_react;
    r.vtm1 = gSolver.vtm1;
}

// The V sources load here a second time, because solver_LoadDevices clears the right-hand side
// after their first pass.
void loadFamilies(TRANS_PARAM_BIM *ioBim) {
    for (int32_t kind : {DEVICE_V, DEVICE_I, DEVICE_E, DEVICE_F, DEVICE_G, DEVICE_H}) {
        if (kind == DEVICE_V || kind == DEVICE_E || kind == DEVICE_H)
            vsource_LoadKind(kind, ioBim);
        else
            isource_LoadKind(kind, ioBim);
    }
    capacitor_LoadAll(ioBim);
    diode_LoadAll(ioBim);
    jfet_LoadAll(ioBim);
    inductor_LoadAll(ioBim);
    coupling_LoadAll(ioBim);
    mos_LoadAll(ioBim);
    bjt_LoadAll(ioBim);
    resistor_LoadAll(ioBim);
    sdevice_LoadAll(ioBim);
}

int32_t linkNodeIndex(const std::string &inName) {
    // The name is passed as an argument of "%s", so a percent sign in it is not read as a format.
    return nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inName.c_str());
}

} // namespace

// Indexes run from 0 (ground) to the unknown count minus 1: with 5 unknowns, 4 is accepted and 5
// refused. On failure the cell is null. The address points into the matrix and must not be used
// after solver_FreeMatrix.
int16_t KORVA_MakeLinkEntry(double **outCell, int32_t inRow, int32_t inColumn) {
    *outCell = nullptr;
    int32_t count = gSolver.mUnknownCount;
    T_SparseMatrix *matrix = gSolver.mMatrix;
    if (matrix == nullptr || inRow < 0 || inColumn < 0 || inRow >= count || inColumn >= count)
        return 0;
    T_SparseElement *element = sparse_GetElement(matrix, inRow, inColumn);
    if (element == nullptr)
        return 0;
    // A device writes the real part then the imaginary part, the element's first two fields.
    *outCell = &element->mReal;
    return 1;
}

int16_t Z3AV_MakeLinkEntry(double **outCell, int32_t inRow, int32_t inColumn) {
    return KORVA_MakeLinkEntry(outCell, inRow, inColumn);
}

int16_t solver_LinkMatrix() {
    solver_FreeMatrix();
    int32_t count = gSolver.mUnknownCount;
    // Ground alone needs no matrix. This still counts as success, so the loads and solves test for
    // a null matrix.
    if (count <= 1)
        return 1;
    if (!gBatchMode)
        KORVA_SetMessageInPromptBar("Linking analog resolution matrix...");
    int32_t error = kSparseOk;
    // Ground is counted among the unknowns but not in the matrix size: 5 unknowns give a matrix of
    // size 4.
    gSolver.mMatrix = sparse_Create(count - 1, 1, &error);
    if (gSolver.mMatrix == nullptr) {
        if (error == kSparseNoMemory)
            KORVA_Error("unable to allocate sparse matrix (out of memory)\n");
        else
            KORVA_Error("unable to allocate sparse matrix (internal error)\n");
        return 0;
    }
    // Allocated before the devices are linked, since solver_LinkNodeCapacitances writes the cells
    // into it. The extra slot is ground, and the zeroing gives empty histories.
    sNodeCapacitances = static_cast<T_NodeCapacitance *>(
        calloc(gCircuit.mNodeCount + 1, sizeof(T_NodeCapacitance)));
    if (sNodeCapacitances == nullptr || !solver_LinkDevices()) {
        KORVA_Error("unable to link elements into sparse matrix\n");
        return 0;
    }
    return 1;
}

int16_t solver_LinkDevices() {
    sLinkStamp++;
    int32_t row = 1;
    // The chain stops at the first link that fails, and the later ones are not called. The row
    // counter starts at 1 and passes by address through the last three calls; solver_LoadHdlUnits
    // goes through the HDL groups in the same order.
    bool linked = vsource_LinkKind(DEVICE_V) && isource_LinkKind(DEVICE_I) &&
                  vsource_LinkKind(DEVICE_E) && isource_LinkKind(DEVICE_F) &&
                  isource_LinkKind(DEVICE_G) && vsource_LinkKind(DEVICE_H) && capacitor_LinkAll() &&
                  diode_LinkAll() && jfet_LinkAll() && inductor_LinkAll() && coupling_LinkAll() &&
                  mos_LinkAll() && bjt_LinkAll() && resistor_LinkAll() && itf_LinkDevices() &&
                  ic_LinkMatrix() && sdevice_LinkAll() && solver_LinkNodeCapacitances() &&
                  zmodule_LinkModules() && vord_LinkModules() &&
                  hdlunit_AmsLinkAll(&row, sLinkStamp) && VHDL_AmsLink(&row, sLinkStamp) &&
                  vlg_AmsLinkTopLevel(&row, sLinkStamp);
    return linked ? 1 : 0;
}

int16_t solver_LinkNodeCapacitances() {
    // Nodes without the SPICE flag keep a null cell, so solver_AddNodeCapacitances has to apply
    // the same filter before it stamps.
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++)
        if (isSpiceNode(node) && !KORVA_MakeLinkEntry(&sNodeCapacitances[node].mCell, node, node))
            return 0;
    return 1;
}

// Cell addresses that devices got at link time are stale after this, so they must be linked again
// before the next matrix load. The nulled pointers make a repeated call do nothing.
void solver_FreeMatrix() {
    if (gSolver.mMatrix != nullptr)
        sparse_Destroy(gSolver.mMatrix);
    gSolver.mMatrix = nullptr;
    free(sNodeCapacitances);
    sNodeCapacitances = nullptr;
}

void solver_LoadDevices(int16_t inMethod, int16_t inTimeDomain, int16_t inLoadMatrix,
                        int16_t inModules, int16_t inColdStart, int16_t inStrip) {
    cputime_Start(kActivityDevices);
    fillLoadRecord(inMethod, inTimeDomain, inLoadMatrix, inColdStart);
    TRANS_PARAM_BIM *bim = &gLoadRecord;
    KORVA_IterateLimited = 0;
    // Grounded sources write their voltage into the solution first, so that every later load
    // of this pass sees it; what this pass stamps is cleared below.
    vsource_LoadKind(DEVICE_V, bim);
    for (int32_t i = 0; i < gSolver.mUnknownCount; i++)
        gSolver.ires[i] = 0.0;
    T_SparseMatrix *matrix = gSolver.mMatrix;
    // Without inLoadMatrix the matrix keeps its earlier values and only the right-hand side is
    // rebuilt. The clearing has to come before ic_Load, the first to stamp, because every stamp
    // adds to its cell.
    if (inLoadMatrix && matrix != nullptr) {
        if (inStrip)
            sparse_StripFillins(matrix);
        sparse_Clear(matrix);
        sparse_SetReal(matrix);
    }
    ic_Load(bim);
    loadFamilies(bim);
    if (inModules) {
        vord_LoadModules(bim);
        zmodule_LoadModules(bim);
    }
    solver_AddNodeCapacitances(bim);
    itf_LoadVerilogDevices(bim);
    itf_LoadVhdlDevices(bim);
    solver_LoadHdlUnits(bim);
    cputime_Stop(kActivityDevices);
}

int16_t solver_InvertToggle() {
    // Alternates between 0 and 1; as it starts at 1, the first load gets 0.
    sToggle = static_cast<int16_t>(!sToggle);
    return sToggle;
}

void solver_LoadHdlUnits(TRANS_PARAM_BIM *ioBim) {
    sLoadStamp++;
    int32_t row = 1;
    hdlunit_AmsBimAll(&row, sLoadStamp, ioBim);
    VHDL_AmsBim(ioBim, &row, sLoadStamp);
    catalog_AmsBimTopLevel(ioBim, &row, sLoadStamp);
}

// Loads only the right-hand side, with the modules and outside the time domain, and solves with
// the matrix as it stands. The solution overwrites ires; the strip argument has no effect without
// a matrix load.
void KORVA_BuildIresAndSolve() {
    solver_LoadDevices(METHOD_NONE, 0, 0, 1, 0, 1);
    if (gSolver.mMatrix != nullptr)
        sparse_Solve(gSolver.mMatrix, gSolver.ires, gSolver.ires, nullptr, nullptr);
}

void solver_AddNodeCapacitances(const TRANS_PARAM_BIM *inBim) {
    double capacitance = gCircuit.mOptions.mCapamin.mValue;
    if (!inBim->mTimeDomain || capacitance == 0.0 || sNodeCapacitances == nullptr)
        return;
    // The capacitance becomes a conductance for this step: 1e-15 F with h_prime 1e-12 s gives 1e-3
    // S. A difference of 0.5 V then gives 5e-4 A, and under TRAP a previous current of 2e-4 A
    // leaves 3e-4 A.
    double conductance = capacitance / inBim->h_prime;
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
        if (!isSpiceNode(node))
            continue;
        T_NodeCapacitance &companion = sNodeCapacitances[node];
        double current = conductance * (inBim->vt[node] - inBim->vt_react[node]);
        if (inBim->method == METHOD_TRAP)
            current -= companion.mPrevious;
        inBim->ires[node] += current;
        if (inBim->mLoadMatrix)
            *companion.mCell += conductance;
        // Overwritten by each load of the same point. Only solver_AcceptNodeCapacitances turns it
        // into history, so the loads of a rejected step leave mPrevious intact.
        companion.mCurrent = current;
    }
}

void solver_AcceptNodeCapacitances() {
    if (sNodeCapacitances == nullptr)
        return;
    for (int32_t node = 0; node <= gCircuit.mNodeCount; node++)
        sNodeCapacitances[node].mPrevious = sNodeCapacitances[node].mCurrent;
}

// Only the currents are zeroed; the linked cells stay valid for the next run.
void solver_ClearNodeCapacitances() {
    if (sNodeCapacitances == nullptr)
        return;
    for (int32_t node = 0; node <= gCircuit.mNodeCount; node++) {
        sNodeCapacitances[node].mCurrent = 0.0;
        sNodeCapacitances[node].mPrevious = 0.0;
    }
}

// Takes a node name, V(a) or V(a,b), and gives the index pair whose difference is meant; a single
// node is paired with ground, 0. Use the outputs only when the result is 1, as one of them may be
// set on failure: an unknown b still leaves a in the first.
int16_t output_FindNodeOrVoltage(const char *inText, int32_t *outFirst, int32_t *outSecond) {
    *outFirst = -1;
    *outSecond = -1;
    if (inText == nullptr)
        return 0;
    // The whole text is tried as a node name first, so a node that is itself named like V(x) wins
    // over the voltage form.
    int32_t node = linkNodeIndex(inText);
    if (node >= 0) {
        *outFirst = node;
        *outSecond = 0;
        return 1;
    }
    if (strncasecmp(inText, "V(", 2) != 0)
        return 0;
    std::string inside = inText + 2;
    size_t close = inside.find(')');
    if (close == std::string::npos)
        return 0;
    inside.resize(close);
    size_t comma = inside.find(',');
    if (comma == std::string::npos) {
        *outFirst = linkNodeIndex(inside);
        *outSecond = 0;
        return *outFirst >= 0 ? 1 : 0;
    }
    // Blanks after the comma are skipped: "V(out, in)" looks up "out" and "in". With nothing after
    // the comma the second index stays -1 and the call fails.
    size_t second = inside.find_first_not_of(" \t", comma + 1);
    *outFirst = linkNodeIndex(inside.substr(0, comma));
    *outSecond = second != std::string::npos ? linkNodeIndex(inside.substr(second)) : -1;
    return *outFirst >= 0 && *outSecond >= 0 ? 1 : 0;
}
