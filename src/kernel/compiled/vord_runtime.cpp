// VORD modules inside the analyses: entry calls, the four value slots, the matrix links, the
// residual and the finite-difference Jacobian of the behavioural devices, noise and break
// files.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/compiled/vord.h"
#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/unknowns.h"
#include "kernel/netlist/nodehistory.h"
#include "korva/devices.h"
#include "korva/settings.h"
#include "korva/shell.h"

namespace {

// Time constant of vordrunFilter, read from the preference vord_min_tau by vord_InitializeModules.
// At zero or below the filter is off and the stamps see the values just as Compute left them.
double sMinTau = 0.0;
double sKelvin = 300.15;

constexpr double kVordTiny = 1e-20;

// Slot copies over every quantity of a module: to <- from.
template <typename S, typename V>
void vordrunCopySlots(S *ioItems, int32_t inCount, V S::*inTo, V S::*inFrom) {
    for (int32_t i = 0; i < inCount; i++)
        ioItems[i].*inTo = ioItems[i].*inFrom;
}

// The target is cleared and then filled with at most VORD_STRING_SIZE - 1 characters, so it ends
// in a zero even when the source fills its whole buffer. The two slots must differ, because
// clearing a slot copied onto itself would lose its text.
void vordrunCopyString(VORD_STRING *ioItems, int32_t inCount, char (VORD_STRING::*inTo)[256],
                       char (VORD_STRING::*inFrom)[256]) {
    for (int32_t i = 0; i < inCount; i++) {
        char *to = ioItems[i].*inTo;
        memset(to, 0, VORD_STRING_SIZE);
        strncpy(to, ioItems[i].*inFrom, VORD_STRING_SIZE - 1);
    }
}

// Slot 0 working, 1 previous, 2 operating point, 3 nominal.
void vordrunMove(VORD_MODULE *ioModule, int inTo, int inFrom) {
    // Each table is indexed by the slot number, so they all must list their members in the same
    // order. vordrunMove(m, 0, 3) then copies nominal_value to value and nominal_current to
    // current. A new slot needs an entry in each table.
    static double VORD_DOUBLE::*const doubles[] = {&VORD_DOUBLE::value, &VORD_DOUBLE::valuem1,
                                                   &VORD_DOUBLE::op_value,
                                                   &VORD_DOUBLE::nominal_value};
    static int32_t VORD_LONG::*const longs[] = {&VORD_LONG::value, &VORD_LONG::valuem1,
                                                &VORD_LONG::op_value, &VORD_LONG::nominal_value};
    static FILE *VORD_FILE::*const files[] = {&VORD_FILE::value, &VORD_FILE::valuem1,
                                              &VORD_FILE::op_value, &VORD_FILE::nominal_value};
    static char(VORD_STRING::*const strings[])[256] = {&VORD_STRING::value, &VORD_STRING::valuem1,
                                                       &VORD_STRING::op_value,
                                                       &VORD_STRING::nominal_value};
    static double VORD_DEVICE::*const values[] = {&VORD_DEVICE::value, &VORD_DEVICE::valuem1,
                                                  &VORD_DEVICE::op_value,
                                                  &VORD_DEVICE::nominal_value};
    static double VORD_DEVICE::*const currents[] = {&VORD_DEVICE::current, &VORD_DEVICE::currentm1,
                                                    &VORD_DEVICE::op_current,
                                                    &VORD_DEVICE::nominal_current};
    // These quantities move together so that an evaluation restarts from one consistent set. If
    // one were left out, the result of a perturbed column would leak into the next evaluation. The
    // noise values of the devices have no slots and stay as they are.
    vordrunCopySlots(ioModule->mParams, ioModule->mParamCount, doubles[inTo], doubles[inFrom]);
    vordrunCopyString(ioModule->mStrParams, ioModule->mStrParamCount, strings[inTo],
                      strings[inFrom]);
    vordrunCopySlots(ioModule->gdouble, ioModule->mGlobalDoubleCount, doubles[inTo],
                     doubles[inFrom]);
    vordrunCopySlots(ioModule->glong, ioModule->mGlobalLongCount, longs[inTo], longs[inFrom]);
    vordrunCopySlots(ioModule->gfile, ioModule->mGlobalFileCount, files[inTo], files[inFrom]);
    vordrunCopySlots(ioModule->mStates, ioModule->mStateCount, doubles[inTo], doubles[inFrom]);
    vordrunCopySlots(ioModule->mDevices, ioModule->mDeviceCount, values[inTo], values[inFrom]);
    vordrunCopySlots(ioModule->mDevices, ioModule->mDeviceCount, currents[inTo], currents[inFrom]);
}

void vordrunMoveAll(int inTo, int inFrom) {
    for (int32_t i = 0; i < vord_GetModuleCount(); i++)
        vordrunMove(vord_GetModule(i), inTo, inFrom);
}

// The local system counts pins first, then internals, then states. vordrunDnode, vordrunUnknown
// and the cells of mLinks rely on this same order.
int32_t vordrunTotal(const VORD_MODULE *inModule) {
    return inModule->mIOCount + inModule->mInternalCount + inModule->mStateCount;
}

// The filter of the device values with the time constant, in the time domain.
void vordrunFilter(VORD_MODULE *ioModule, int16_t inTimeDomain, double inStep) {
    if (!inTimeDomain || sMinTau <= 0.0 || inStep <= 0.0)
        return;
    // This is the backward Euler step of tau * dv/dt + v = computed value, with valuem1 as the old
    // v. With tau 2e-9 and a step of 1e-9, a is 2, so a device that stood at 3 and computes 6 ends
    // at (2 * 3 + 6) / 3 = 4.
    double a = sMinTau / inStep;
    for (int32_t d = 0; d < ioModule->mDeviceCount; d++) {
        VORD_DEVICE &device = ioModule->mDevices[d];
        device.value = (a * device.valuem1 + device.value) / (a + 1.0);
    }
}

// A null cell stands for a matrix position without storage and is passed over. Only the real part
// at index 0 is touched; vord_LoadForAC writes the imaginary part at index 1 by itself.
void vordrunAdd(double *inCell, double inValue) {
    if (inCell != nullptr)
        inCell[0] += inValue;
}

// The conductance of a behavioural resistor, limited at 1e20 in magnitude.
double vordrunConductance(double inValue) {
    // The sign survives the limit: 1e-25 gives 1e20 and -1e-25 gives -1e20, while an exact zero
    // counts as positive.
    if (fabs(inValue) < kVordTiny)
        return inValue < 0.0 ? -1.0 / kVordTiny : 1.0 / kVordTiny;
    return 1.0 / inValue;
}

// The value the entries receive as h_prime. Under the trapezoidal rule they get the plain step
// h_current, while the device stamps keep using h_prime of the load record.
double vordrunHprime(const TRANS_PARAM_BIM *inBim) {
    return inBim->method == METHOD_TRAP ? inBim->h_current : inBim->h_prime;
}

// Residual and fixed stamps of every device at the present working values.
void vordrunStampDevices(VORD_MODULE *ioModule, TRANS_PARAM_BIM *ioBim) {
    // A current that flows from node1 through the device to node2 is added to the residual at
    // node1 and taken off at node2. The matrix cells filled here are derivatives with the device
    // value held fixed; vord_StampColumn adds the part that comes through a value depending on the
    // unknowns.
    double *r = ioBim->ires;
    const double *vt = ioBim->vt;
    const double *react = ioBim->vt_react;
    bool matrix = ioBim->mLoadMatrix != 0;
    bool time = ioBim->mTimeDomain != 0;
    bool trap = ioBim->method == METHOD_TRAP;
    double hp = ioBim->h_prime;
    for (int32_t d = 0; d < ioModule->mDeviceCount; d++) {
        VORD_DEVICE &dev = ioModule->mDevices[d];
        int32_t u = dev.node1;
        int32_t w = dev.node2;
        int32_t b = dev.branch;
        double g = 0.0;
        double i = 0.0;
        switch (dev.type) {
        case 'R':
        case 'C':
            if (dev.type == 'R') {
                g = vordrunConductance(dev.value);
                i = g * (vt[u] - vt[w]);
            } else {
                // Without a time step a capacitor is open. The break leaves the whole switch, so
                // no residual, matrix cell or new current is written for it.
                if (!time || hp == 0.0)
                    break;
                // With 1e-6 F, h_prime 1e-3 and a difference of 2 V against vt_react, g is 1e-3
                // and i is 2e-3 A. Under the trapezoidal rule a previous current of 5e-4 A is
                // taken off, which leaves 1.5e-3 A.
                g = dev.value / hp;
                i = g * ((vt[u] - vt[w]) - (react[u] - react[w]));
                if (trap)
                    i -= dev.currentm1;
            }
            r[u] += i;
            r[w] -= i;
            if (matrix) {
                vordrunAdd(dev.link11, g);
                vordrunAdd(dev.link12, -g);
                vordrunAdd(dev.link22, g);
                vordrunAdd(dev.link21, -g);
            }
            dev.current = i;
            break;
        case 'E':
        case 'V':
        case 'L': {
            // These devices have their current as an unknown of its own at index b. The two node
            // rows take that current, and the branch row holds the voltage equation, vt[u] - vt[w]
            // - value for E and V, which is zero at the solution.
            dev.current = vt[b];
            r[u] += vt[b];
            r[w] -= vt[b];
            double x = 0.0;
            if (dev.type == 'L') {
                // Outside the time domain g is zero, so the branch row demands equal node voltages
                // and the inductor is a short. In the time domain 1e-3 H, h_prime 1e-3 and a
                // current change of 0.5 A give an x of 0.5 V.
                g = time && hp != 0.0 ? dev.value / hp : 0.0;
                x = g * (vt[b] - react[b]);
                if (time && trap)
                    x -= ioBim->vtm1[u] - ioBim->vtm1[w];
                r[b] += vt[u] - vt[w] - x;
            } else {
                r[b] += vt[u] - vt[w] - dev.value;
            }
            if (matrix) {
                vordrunAdd(dev.link1B, 1.0);
                vordrunAdd(dev.link2B, -1.0);
                vordrunAdd(dev.linkB1, 1.0);
                vordrunAdd(dev.linkB2, -1.0);
                // The derivative of the branch row by the branch current. It is zero for E and V,
                // for which vord_LinkModules requests no linkBB cell.
                vordrunAdd(dev.linkBB, -g);
            }
            break;
        }
        case 'G':
        case 'I':
            // The value is the current itself, so there is no fixed matrix stamp; the derivatives
            // come from the finite-difference columns alone.
            r[u] += dev.value;
            r[w] -= dev.value;
            break;
        case 'S':
            r[u] += dev.value;
            r[0] -= dev.value;
            break;
        case 'A':
            if (!time || ioBim->h_prime == 0.0)
                break;
            // The value is a charge and its current is the change since the accepted point. From
            // 1e-12 to 3e-12 C with h_prime 1e-9 that is 2e-3 A, less the previous current under
            // the trapezoidal rule.
            dev.current = (dev.value - dev.valuem1) / hp;
            if (trap)
                dev.current -= dev.currentm1;
            r[u] += dev.current;
            break;
        default:
            break;
        }
        // The restore of the nominal values after the columns keeps the stamped current, which
        // the trapezoidal rule of the next point needs as its previous current.
        dev.nominal_current = dev.current;
    }
}

// The module's dnode of a column, and its Compute at that perturbation.
int32_t vordrunDnode(const VORD_MODULE *inModule, int32_t inColumn) {
    // Pins count up from 1 and the other unknowns count down from -1, which leaves 0 for the
    // unperturbed call. With three pins, columns 0 to 2 give 1 to 3, and columns 3 and 4 give -1
    // and -2. The node references in the generated C follow the same signs.
    if (inColumn < inModule->mIOCount)
        return inColumn + 1;
    return -(inColumn - inModule->mIOCount + 1);
}

bool vordrunLinkCell(double **outCell, int32_t inRow, int32_t inColumn) {
    return KORVA_MakeLinkEntry(outCell, inRow, inColumn) != 0;
}

// The unknown of a local row.
int32_t vordrunUnknown(const VORD_MODULE *inModule, int32_t inLocal) {
    // Each group is looked up after the sizes of the groups before it are taken off. With three
    // pins and two internals, local row 6 becomes 3 and then 1, the second state.
    if (inLocal < inModule->mIOCount)
        return inModule->mIONodes[inLocal];
    inLocal -= inModule->mIOCount;
    if (inLocal < inModule->mInternalCount)
        return inModule->mInternalNodes[inLocal];
    return inModule->mStateNodes[inLocal - inModule->mInternalCount];
}

// A column entry of a device terminal: into its local row when it has one, else straight into
// the matrix at its own node (nothing for ground).
void vordrunColumnAdd(VORD_MODULE *ioModule, int32_t inTotal, int32_t inColumn, int32_t inRow,
                      int32_t inNode, double inValue) {
    // mLinks is stored row by row: with a total of 5, row 2 and column 3 are cell 13.
    // vord_LinkModules must have filled it before a column is stamped.
    if (inRow >= 0) {
        vordrunAdd(ioModule->mLinks[inRow * inTotal + inColumn], inValue);
        return;
    }
    if (inNode <= 0)
        return;
    double *cell = nullptr;
    if (KORVA_MakeLinkEntry(&cell, inNode, vordrunUnknown(ioModule, inColumn)))
        vordrunAdd(cell, inValue);
}

// The unnamed namespace blocks of one file are the same namespace, so this declares the function
// defined further down, which vord_LoadForAC calls before its definition.
void vordrunLoadSmallSignalColumn(VORD_MODULE *ioModule, int32_t inTotal, int32_t inColumn);

} // namespace

void vord_CallEntry(VORD_MODULE *ioModule, int16_t inKind, int32_t inDnode, char *inNoiseFileName) {
    // A module with status 3 has stopped the run. It is not entered again, not even for Final,
    // until its status changes; vord_InitializeModules sets it back to 0.
    if (ioModule->mStatus == 3) {
        gRunState.mRunning = 0;
        return;
    }
    // inKind is used directly as the index, so this order must agree with the values of the VORD_
    // kinds. A null entry simply means there is nothing to run.
    VORD_ENTRY entries[] = {ioModule->mCompute, ioModule->mInitial,   ioModule->mFinal,
                            ioModule->mDumpOP,  ioModule->mDumpNoise, ioModule->mPostConvergence};
    VORD_ENTRY entry = entries[inKind];
    if (entry == nullptr)
        return;
    const TRANS_PARAM_BIM &bim = gLoadRecord;
    const T_Solver &s = gSolver;
    // The arguments follow the list that vord_WriteEntryParameters puts into the generated C, and
    // the two must change together because the library is built separately. The difference of the
    // counts is the index of the first state device, as the translator writes the states last:
    // eight devices with two states give 6.
    entry(ioModule, static_cast<ANALYSISTYPE>(gRunState.mAnalysisKind), gCircuit.mTransient.mTime,
          gCircuit.mTransient.mDisplayStep, bim.h_current, vordrunHprime(&bim), bim.omega, s.vt,
          s.vtm1, s.vt_react, s.vtdc, gNodeHistory.mBuffers, gNodeHistory.mMarks,
          gNodeHistory.mTimes, sKelvin, inDnode,
          static_cast<short>(ioModule->mDeviceCount - ioModule->mStateCount), inNoiseFileName);
    // The status is tested again because the entry itself may have set it during the call.
    if (ioModule->mStatus == 3)
        gRunState.mRunning = 0;
}

void vord_RestoreFromPrevious(VORD_MODULE *ioModule) {
    vordrunMove(ioModule, 0, 1);
}

void vord_SaveNominal(VORD_MODULE *ioModule) {
    vordrunMove(ioModule, 3, 0);
}

void vord_RestoreNominal(VORD_MODULE *ioModule) {
    vordrunMove(ioModule, 0, 3);
}

// The working values become the previous ones, from which vord_LoadModules restarts and which the
// filter and the trapezoidal rule take as history. This belongs after a point is accepted; during
// the iterations it would turn an unfinished iterate into history.
void vord_AcceptModuleStates() {
    vordrunMoveAll(1, 0);
}

void vord_SaveOperatingPoint() {
    vordrunMoveAll(2, 0);
}

void vord_RestoreOperatingPoint() {
    vordrunMoveAll(0, 2);
}

void vord_InitializeModules(double inKelvin) {
    // Stored before the loop because vord_CallEntry passes it to Initial.
    sKelvin = inKelvin;
    for (int32_t i = 0; i < vord_GetModuleCount(); i++) {
        VORD_MODULE *module = vord_GetModule(i);
        module->mStatus = 0;
        vord_CallEntry(module, VORD_INITIAL, 0, nullptr);
        vord_SaveNominal(module);
    }
    // What Initial has set must also reach the previous slot, since vord_LoadModules begins by
    // copying that slot over the working one.
    vord_AcceptModuleStates();
    sMinTau = 0.0;
    // The filter acts on module devices only; without modules the preference file is not read
    // at every point of a sweep.
    if (vord_GetModuleCount() > 0)
        KORVA_GetPrivateProfileDouble("Transient", "vord_min_tau", 0.0, &sMinTau,
                                      KORVA_GetPreferenceFile());
}

void vord_FinalizeModules() {
    for (int32_t i = 0; i < vord_GetModuleCount(); i++)
        vord_CallEntry(vord_GetModule(i), VORD_FINAL, 0, nullptr);
}

void vord_DumpOperatingPoints() {
    for (int32_t i = 0; i < vord_GetModuleCount(); i++)
        vord_CallEntry(vord_GetModule(i), VORD_DUMP_OP, 0, nullptr);
}

void vord_PostConvergence() {
    for (int32_t i = 0; i < vord_GetModuleCount(); i++)
        vord_CallEntry(vord_GetModule(i), VORD_POST_CONVERGENCE, 0, nullptr);
}

// The cells are requested once and their addresses kept, so that the loads can write through them.
// G, I, S and A devices need no cells of their own here, because their derivatives go through the
// block of the module. The first request that fails ends the linking with 0.
int16_t vord_LinkModules() {
    for (int32_t i = 0; i < vord_GetModuleCount(); i++) {
        VORD_MODULE *module = vord_GetModule(i);
        for (int32_t d = 0; d < module->mDeviceCount; d++) {
            VORD_DEVICE &dev = module->mDevices[d];
            int32_t u = dev.node1;
            int32_t w = dev.node2;
            int32_t b = dev.branch;
            bool linked = true;
            if (dev.type == 'R' || dev.type == 'C')
                linked = vordrunLinkCell(&dev.link11, u, u) && vordrunLinkCell(&dev.link12, u, w) &&
                         vordrunLinkCell(&dev.link21, w, u) && vordrunLinkCell(&dev.link22, w, w);
            else if (dev.type == 'E' || dev.type == 'V' || dev.type == 'L')
                linked = vordrunLinkCell(&dev.link1B, u, b) && vordrunLinkCell(&dev.link2B, w, b) &&
                         vordrunLinkCell(&dev.linkB1, b, u) && vordrunLinkCell(&dev.linkB2, b, w) &&
                         (dev.type != 'L' || vordrunLinkCell(&dev.linkBB, b, b));
            if (!linked)
                return 0;
        }
        // The full block of local rows and columns takes the finite differences; three pins, one
        // internal and one state make 25 cells.
        int32_t total = vordrunTotal(module);
        for (int32_t row = 0; row < total; row++)
            for (int32_t column = 0; column < total; column++)
                if (!vordrunLinkCell(&module->mLinks[row * total + column],
                                     vordrunUnknown(module, row), vordrunUnknown(module, column)))
                    return 0;
    }
    return 1;
}

// A module is computed once for the residual and, when the matrix is loaded, once more for each
// local unknown, so five unknowns cost six Compute calls.
int32_t vord_LoadModules(TRANS_PARAM_BIM *ioBim) {
    int32_t count = vord_GetModuleCount();
    for (int32_t i = 0; i < count; i++) {
        VORD_MODULE *module = vord_GetModule(i);
        // Every evaluation starts from the accepted point. Static variables that Compute changes
        // therefore advance once per point, however many iterations and columns are run.
        vord_RestoreFromPrevious(module);
        vord_CallEntry(module, VORD_COMPUTE, 0, nullptr);
        vordrunFilter(module, ioBim->mTimeDomain, ioBim->h_current);
        // The nominal slot must be filled after the filter and before the columns, which subtract
        // it from their own filtered values.
        vord_SaveNominal(module);
        vordrunStampDevices(module, ioBim);
        if (ioBim->mLoadMatrix) {
            int32_t total = vordrunTotal(module);
            for (int32_t column = 0; column < total; column++) {
                vord_RestoreFromPrevious(module);
                vord_CallEntry(module, VORD_COMPUTE, vordrunDnode(module, column), nullptr);
                vord_StampColumn(module, total, column, ioBim->mTimeDomain);
            }
        }
        // The columns leave perturbed quantities in the working slot. This brings back the
        // unperturbed evaluation, which vord_AcceptModuleStates can then take over.
        vord_RestoreNominal(module);
    }
    return count;
}

void vord_StampColumn(VORD_MODULE *ioModule, int32_t inTotal, int32_t inColumn,
                      int16_t inTimeDomain) {
    // The perturbed value passes the same filter as the nominal one. The old value cancels in the
    // difference, and the derivative comes out divided by a + 1, as the filtered residual
    // requires.
    vordrunFilter(ioModule, inTimeDomain, gLoadRecord.h_current);
    const TRANS_PARAM_BIM &bim = gLoadRecord;
    const double *vt = bim.vt;
    const double *react = bim.vt_react;
    double hp = bim.h_prime;
    for (int32_t k = 0; k < ioModule->mDeviceCount; k++) {
        VORD_DEVICE &dev = ioModule->mDevices[k];
        // A forward difference over the module's step: a value that moves from 1e-3 to 1.002e-3
        // with a step of 1e-3 gives 2e-3.
        double d = (dev.value - dev.nominal_value) / ioModule->mDeltaV;
        int32_t u = dev.node1;
        int32_t w = dev.node2;
        auto both = [&](double inValue) {
            vordrunColumnAdd(ioModule, inTotal, inColumn, dev.row1, u, inValue);
            vordrunColumnAdd(ioModule, inTotal, inColumn, dev.row2, w, -inValue);
        };
        switch (dev.type) {
        case 'A':
            if (inTimeDomain && bim.h_prime != 0.0)
                vordrunColumnAdd(ioModule, inTotal, inColumn, dev.row1, u, d / hp);
            break;
        case 'S':
            vordrunColumnAdd(ioModule, inTotal, inColumn, dev.row1, u, d);
            break;
        case 'C':
            // The product rule: the stamp of the device covers the derivative by the voltage, and
            // this covers the derivative through the capacitance. The previous current is a
            // constant and drops out.
            if (inTimeDomain && hp != 0.0)
                both(d / hp * ((vt[u] - vt[w]) - (react[u] - react[w])));
            break;
        case 'G':
        case 'I':
            both(d);
            break;
        case 'E':
        case 'V':
            // The value stands in the branch row with a minus sign, and so does its derivative.
            // rowBranch is used as a local row directly, without the fallback of vordrunColumnAdd.
            vordrunAdd(ioModule->mLinks[dev.rowBranch * inTotal + inColumn], -d);
            break;
        case 'L':
            if (inTimeDomain && hp != 0.0)
                vordrunAdd(ioModule->mLinks[dev.rowBranch * inTotal + inColumn],
                           -d / hp * (vt[dev.branch] - react[dev.branch]));
            break;
        case 'R': {
            double rho = dev.nominal_value < kVordTiny ? kVordTiny : dev.nominal_value;
            // The derivative of v / R through R is -v * dR / (R * R). With 4 V across 2 ohms and a
            // d of 0.1 it is -0.1.
            both(-(vt[u] - vt[w]) * d / (rho * rho));
            break;
        }
        default:
            break;
        }
    }
}

// A terminal opposite ground counts double at its node. A V device between node 5 and ground with
// branch 9 adds 2 to node 5, 1 to node 0 and 2 to the branch. Capacitors and charges add nothing,
// and a state adds 2 to its single node.
void vord_CountNodeConnections(int32_t *ioCounts) {
    for (int32_t i = 0; i < vord_GetModuleCount(); i++) {
        const VORD_MODULE *module = vord_GetModule(i);
        for (int32_t d = 0; d < module->mDeviceCount; d++) {
            const VORD_DEVICE &dev = module->mDevices[d];
            switch (dev.type) {
            case 'E':
            case 'L':
            case 'V':
                ioCounts[dev.node1] += dev.node2 != 0 ? 1 : 2;
                ioCounts[dev.node2] += dev.node1 != 0 ? 1 : 2;
                ioCounts[dev.branch] += 2;
                break;
            case 'G':
            case 'I':
            case 'R':
                ioCounts[dev.node1]++;
                ioCounts[dev.node2]++;
                break;
            case 'S':
                ioCounts[dev.node1] += 2;
                break;
            default:
                break;
            }
        }
    }
}

void vord_AddNoise(double *ioTotal) {
    const double *p = gRunState.mSmallSignalReal;
    const double *q = gRunState.mSmallSignalImag;
    if (p == nullptr || q == nullptr)
        return;
    for (int32_t i = 0; i < vord_GetModuleCount(); i++) {
        VORD_MODULE *module = vord_GetModule(i);
        for (int32_t d = 0; d < module->mDeviceCount; d++) {
            VORD_DEVICE &dev = module->mDevices[d];
            // strchr also finds the terminating zero of its list, so an empty type has to be
            // excluded separately. Charges and states make no noise contribution.
            if (strchr("CEGILRV", dev.type) == nullptr || dev.type == '\0')
                continue;
            double re = p[dev.node1] - p[dev.node2];
            double im = q[dev.node1] - q[dev.node2];
            // The squared magnitude of the transfer between the two nodes weighs the noise value:
            // differences of 0.3 and 0.4 give a factor of 0.25. No root is taken before the sum.
            dev.noise_rms = (re * re + im * im) * dev.noise_value;
            *ioTotal += dev.noise_rms;
        }
    }
}

// The frequency is taken from omega of the load record, not from the argument. Cells are complex
// here, with the real part at index 0 and the imaginary part at index 1.
void vord_LoadForAC(double) {
    TRANS_PARAM_BIM &bim = gLoadRecord;
    for (int32_t i = 0; i < vord_GetModuleCount(); i++) {
        VORD_MODULE *module = vord_GetModule(i);
        vord_RestoreNominal(module);
        vord_CallEntry(module, VORD_COMPUTE, 0, nullptr);
        int32_t total = vordrunTotal(module);
        for (int32_t d = 0; d < module->mDeviceCount; d++) {
            VORD_DEVICE &dev = module->mDevices[d];
            if (dev.type == 'R') {
                double g = vordrunConductance(dev.value);
                vordrunAdd(dev.link11, g);
                vordrunAdd(dev.link12, -g);
                vordrunAdd(dev.link22, g);
                vordrunAdd(dev.link21, -g);
            } else if (dev.type == 'C') {
                // The admittance is purely imaginary: 1e-6 F at an omega of 1000 adds 1e-3 to the
                // imaginary part on the diagonal and takes it off beside it.
                double b = dev.value * bim.omega;
                for (double *cell : {dev.link11, dev.link22})
                    if (cell != nullptr)
                        cell[1] += b;
                for (double *cell : {dev.link12, dev.link21})
                    if (cell != nullptr)
                        cell[1] -= b;
            } else if (dev.type == 'E' || dev.type == 'V' || dev.type == 'L') {
                vordrunAdd(dev.link1B, 1.0);
                vordrunAdd(dev.link2B, -1.0);
                vordrunAdd(dev.linkB1, 1.0);
                vordrunAdd(dev.linkB2, -1.0);
                if (dev.type == 'L' && dev.linkBB != nullptr)
                    dev.linkBB[1] -= dev.value * bim.omega;
            }
        }
        // Each column starts from the nominal slot, unlike the time domain load, which starts from
        // the previous one. The differences are thus taken around the same nominal values, and no
        // perturbation carries over to the next column.
        for (int32_t column = 0; column < total; column++) {
            vord_RestoreNominal(module);
            vord_CallEntry(module, VORD_COMPUTE, vordrunDnode(module, column), nullptr);
            vordrunLoadSmallSignalColumn(module, total, column);
        }
        vord_RestoreNominal(module);
    }
}

namespace {

// The small-signal column: the controlled devices' derivatives (G, I, S, E, V).
void vordrunLoadSmallSignalColumn(VORD_MODULE *ioModule, int32_t inTotal, int32_t inColumn) {
    for (int32_t k = 0; k < ioModule->mDeviceCount; k++) {
        VORD_DEVICE &dev = ioModule->mDevices[k];
        double d = (dev.value - dev.nominal_value) / ioModule->mDeltaV;
        switch (dev.type) {
        case 'G':
        case 'I':
            vordrunColumnAdd(ioModule, inTotal, inColumn, dev.row1, dev.node1, d);
            vordrunColumnAdd(ioModule, inTotal, inColumn, dev.row2, dev.node2, -d);
            break;
        case 'S':
            vordrunColumnAdd(ioModule, inTotal, inColumn, dev.row1, dev.node1, d);
            break;
        case 'E':
        case 'V':
            vordrunAdd(ioModule->mLinks[dev.rowBranch * inTotal + inColumn], -d);
            break;
        default:
            break;
        }
    }
}

// The order must match kVordCountKeys index by index, because the writer and the reader of the
// break file pair the two arrays.
void vordrunCounts(const VORD_MODULE *inModule, int32_t *outCounts) {
    outCounts[0] = inModule->mParamCount;
    outCounts[1] = inModule->mStrParamCount;
    outCounts[2] = inModule->mGlobalDoubleCount;
    outCounts[3] = inModule->mGlobalLongCount;
    outCounts[4] = inModule->mDeviceCount;
}

constexpr const char *kVordCountKeys[] = {"parameters", "sparameters", "staticdoubles",
                                          "staticlongs", "bdevices"};

} // namespace

// The layout is that of a profile file, one section per module, so that vord_ReadBreakStates can
// fetch single keys. Open files are not written, as a FILE pointer means nothing to another
// process.
void vord_WriteBreakStates(FILE *ioFile) {
    for (int32_t i = 0; i < vord_GetModuleCount(); i++) {
        const VORD_MODULE *m = vord_GetModule(i);
        fprintf(ioFile, "[%s_%s]\n", m->mInstanceName, m->mModelName);
        int32_t counts[5];
        vordrunCounts(m, counts);
        for (int32_t k = 0; k < 5; k++)
            fprintf(ioFile, "  %s = %d\n", kVordCountKeys[k], counts[k]);
        for (int32_t k = 0; k < m->mParamCount; k++)
            fprintf(ioFile, "  parameter_%ld = %le\n", static_cast<long>(k), m->mParams[k].value);
        for (int32_t k = 0; k < m->mStrParamCount; k++)
            fprintf(ioFile, "  sparameter_%ld = %s\n", static_cast<long>(k),
                    m->mStrParams[k].value);
        for (int32_t k = 0; k < m->mGlobalDoubleCount; k++)
            fprintf(ioFile, "  staticdouble_%ld = %le\n", static_cast<long>(k),
                    m->gdouble[k].value);
        for (int32_t k = 0; k < m->mGlobalLongCount; k++)
            fprintf(ioFile, "  staticlong_%ld = %ld\n", static_cast<long>(k),
                    static_cast<long>(m->glong[k].value));
        for (int32_t k = 0; k < m->mDeviceCount; k++) {
            const VORD_DEVICE &dev = m->mDevices[k];
            long n = k;
            fprintf(ioFile, "  bdevice_value_%ld = %le\n", n, dev.value);
            fprintf(ioFile, "  bdevice_valuem1_%ld = %le\n", n, dev.valuem1);
            fprintf(ioFile, "  bdevice_nominal_value_%ld = %le\n", n, dev.nominal_value);
            fprintf(ioFile, "  bdevice_current_%ld = %le\n", n, dev.current);
            fprintf(ioFile, "  bdevice_currentm1_%ld = %le\n", n, dev.currentm1);
            fprintf(ioFile, "  bdevice_nominal_current_%ld = %le\n", n, dev.nominal_current);
        }
    }
}

int16_t vord_ReadBreakStates(const char *inPath) {
    if (vord_GetModuleCount() == 0)
        return 0;
    // The open only tests that the file can be read; the profile calls below take the path.
    FILE *probe = fopen(inPath, "r");
    if (probe == nullptr)
        return 0;
    fclose(probe);
    // Two names of up to VORD_NAME_SIZE - 1 characters, the underscore and the terminating zero
    // fill this exactly.
    char section[2 * VORD_NAME_SIZE];
    char key[64];
    // The lambda sees section and key by reference, so both must be formatted before each call.
    auto readDouble = [&](double &outValue) {
        KORVA_GetPrivateProfileDouble(section, key, 0.0, &outValue, inPath);
    };
    for (int32_t i = 0; i < vord_GetModuleCount(); i++) {
        VORD_MODULE *m = vord_GetModule(i);
        snprintf(section, sizeof section, "%s_%s", m->mInstanceName, m->mModelName);
        int32_t counts[5];
        vordrunCounts(m, counts);
        for (int32_t k = 0; k < 5; k++) {
            // The default of -1 makes a missing key differ from any real count. The counts are
            // compared before a value of this module is read, so a different model leaves its
            // quantities untouched.
            int32_t given = -1;
            KORVA_GetPrivateProfileLong(section, kVordCountKeys[k], -1, &given, inPath);
            if (given != counts[k])
                return 1;
        }
        for (int32_t k = 0; k < m->mParamCount; k++) {
            snprintf(key, sizeof key, "parameter_%ld", static_cast<long>(k));
            readDouble(m->mParams[k].value);
        }
        for (int32_t k = 0; k < m->mStrParamCount; k++) {
            snprintf(key, sizeof key, "sparameter_%ld", static_cast<long>(k));
            KORVA_GetPrivateProfileString(section, key, "", m->mStrParams[k].value,
                                          VORD_STRING_SIZE, inPath);
        }
        for (int32_t k = 0; k < m->mGlobalDoubleCount; k++) {
            snprintf(key, sizeof key, "staticdouble_%ld", static_cast<long>(k));
            readDouble(m->gdouble[k].value);
        }
        for (int32_t k = 0; k < m->mGlobalLongCount; k++) {
            snprintf(key, sizeof key, "staticlong_%ld", static_cast<long>(k));
            KORVA_GetPrivateProfileLong(section, key, 0, &m->glong[k].value, inPath);
        }
        for (int32_t k = 0; k < m->mDeviceCount; k++) {
            VORD_DEVICE &dev = m->mDevices[k];
            // names and slots are paired by index, and the names must give the same keys that
            // vord_WriteBreakStates prints.
            const char *names[] = {"value",   "valuem1",   "nominal_value",
                                   "current", "currentm1", "nominal_current"};
            double *slots[] = {&dev.value,   &dev.valuem1,   &dev.nominal_value,
                               &dev.current, &dev.currentm1, &dev.nominal_current};
            for (int32_t n = 0; n < 6; n++) {
                snprintf(key, sizeof key, "bdevice_%s_%ld", names[n], static_cast<long>(k));
                readDouble(*slots[n]);
            }
        }
    }
    return 1;
}
