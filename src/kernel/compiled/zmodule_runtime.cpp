// Analog C modules inside the analyses: the shared work vectors, the matrix links, the
// time-domain and small-signal loads, and the module states across operating points, time
// points and break restarts.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/compiled/zmodule.h"
#include "kernel/core/analysis_settings.h"
#include "kernel/core/circuit.h"
#include "kernel/core/unknowns.h"
#include "kernel/netlist/nodehistory.h"
#include "korva/devices.h"

namespace {

// The work vectors of all instances: n = the largest connection count.
struct T_ZWork {
    int32_t mSize = 0;
    std::vector<double> mIn;
    std::vector<double> mOut;
    std::vector<double> mMagnitude;
    std::vector<double> mPhase;
    std::vector<double> mReal;      // n rows of n + 1
    std::vector<double> mImaginary; // n rows of n + 1
    // Row r points at element r * (n + 1) of mReal, which gives Compute the pointer-per-row table
    // it takes. The pointers die when mReal is reassigned, so zmodule_AllocateWorkVectors rebuilds
    // both together.
    std::vector<double *> mRealRows;
    std::vector<double *> mImaginaryRows;
};

// Each zrunCompute call overwrites these vectors, so a load must use up one instance's results
// before it computes the next.
T_ZWork sZWork;

// Matrix cells of one instance, linked once per analysis: per output or internal row j, the
// cells of its node's row over every column (inputs, then outputs and internals), its
// diagonal, and for an ideal voltage output the branch's row, (a, b) and (b, a).
struct T_ZCells {
    // Flat table, entry j * columns + c. It is filled only for rows that are not ideal voltage
    // outputs; an ideal row keeps null here and uses mBranchRow, which has the same layout.
    std::vector<double *> mRow;
    std::vector<double *> mBranchRow;
    std::vector<double *> mDiagonal;
    std::vector<double *> mNodeBranch;
    std::vector<double *> mBranchNode;
};

// Indexed like zmodule_GetInstance. The loads read it without a bounds check, so
// zmodule_LinkModules must run again after the set of instances or their connection counts change.
std::vector<T_ZCells> sZCells;

int32_t zrunColumns(const FUNCMODEL *inZ) {
    return inZ->nb_inputs + inZ->nb_outputs + inZ->nb_internals;
}

int32_t zrunRows(const FUNCMODEL *inZ) {
    return inZ->nb_outputs + inZ->nb_internals;
}

// Internals follow the outputs in mOutputs, so one subtraction serves both: with 2 inputs, 1
// output and 1 internal, column 3 gives mOutputs[1], the internal's node.
int32_t zrunColumnNode(const FUNCMODEL *inZ, int32_t inColumn) {
    return inColumn < inZ->nb_inputs ? inZ->mInputs[inColumn]
                                     : inZ->mOutputs[inColumn - inZ->nb_inputs];
}

// Only a true output can qualify, not an internal, and only with a resistance of exactly zero. The
// link and the loads both ask this function, so that they agree on which rows go through a branch
// equation.
bool zrunIdealVoltage(const FUNCMODEL *inZ, int32_t inRow) {
    return inRow < inZ->nb_outputs && !inZ->mCurrentKind[inRow] && inZ->zs_r[inRow] == 0.0;
}

// Row or column 0 has no matrix cell. The null returned for it lets the loads stamp without
// testing for ground, since zrunAdd and zrunAddImaginary skip null.
double *zrunCell(int32_t inRow, int32_t inColumn) {
    double *cell = nullptr;
    if (inRow > 0 && inColumn > 0)
        KORVA_MakeLinkEntry(&cell, inRow, inColumn);
    return cell;
}

void zrunAdd(double *ioCell, double inValue) {
    if (ioCell != nullptr)
        ioCell[0] += inValue;
}

// The imaginary part sits right after the real one, at index 1 of the same cell.
void zrunAddImaginary(double *ioCell, double inValue) {
    if (ioCell != nullptr)
        ioCell[1] += inValue;
}

// The derivative coefficient the modules receive.
double zrunHprime(const TRANS_PARAM_BIM *inBim) {
    // With no step to divide by, a large value stands in, so that a module dividing by it gets a
    // finite and very small term.
    if (inBim->h_prime == 0.0)
        return 1e8;
    return inBim->method == METHOD_TRAP ? inBim->h_current : inBim->h_prime;
}

// Steps 1 and 2 of a load: the inputs and start values gathered, the derivative rows
// cleared, Compute called.
void zrunCompute(FUNCMODEL *ioZ, const TRANS_PARAM_BIM *inBim, ANALYSISTYPE inMode,
                 const double *inVoltages) {
    int32_t columns = zrunColumns(ioZ);
    int32_t rows = zrunRows(ioZ);
    for (int32_t k = 0; k < ioZ->nb_inputs; k++)
        sZWork.mIn[k] = inVoltages[ioZ->mInputs[k]];
    for (int32_t j = 0; j < rows; j++) {
        // An output that Compute does not assign keeps its present solution value, not the
        // previous instance's result.
        sZWork.mOut[j] = inVoltages[ioZ->mOutputs[j]];
        // Entries that Compute does not write must read as zero, so what the previous instance or
        // iteration left has to go.
        memset(sZWork.mRealRows[j], 0, static_cast<size_t>(columns) * sizeof(double));
        // Outside the small-signal analysis the imaginary rows may hold old values;
        // zmodule_LoadModules does not read them.
        if (inMode == ANALYSIS_AC)
            memset(sZWork.mImaginaryRows[j], 0, static_cast<size_t>(columns) * sizeof(double));
    }
    if (inMode == ANALYSIS_AC)
        for (int32_t j = 0; j < rows; j++)
            sZWork.mMagnitude[j] = sZWork.mPhase[j] = 0.0;
    ioZ->mCompute(ioZ, inMode, gCircuit.mTransient.mTime, gCircuit.mTransient.mDisplayStep,
                  inBim->h_current, zrunHprime(inBim), inBim->omega, sZWork.mIn.data(),
                  sZWork.mOut.data(), inBim->vt, inBim->vtm1, inBim->vt_react,
                  gNodeHistory.mBuffers, gNodeHistory.mMarks, gNodeHistory.mTimes,
                  sZWork.mRealRows.data(), sZWork.mImaginaryRows.data(), sZWork.mMagnitude.data(),
                  sZWork.mPhase.data(), inBim->mTemperature);
    // Cleared only after the call, so the first Compute after zmodule_ResetStates still sees 1,
    // whichever analysis makes it.
    ioZ->firstcall = 0;
}

// A row's derivative entries, each times the factor, subtracted from its cells.
void zrunStampDerivatives(double *const *inCells, const double *inDerivatives, int32_t inColumns,
                          double inFactor) {
    // The minus comes from the residual, which holds the output as -x * factor. For x = 3 * vin
    // behind 2 ohms the factor is 0.5 and the input's cell receives -1.5.
    for (int32_t c = 0; c < inColumns; c++)
        zrunAdd(inCells[c], -inDerivatives[c] * inFactor);
}

void zrunStampDerivativesAc(double *const *inCells, const double *inReal, const double *inImaginary,
                            int32_t inColumns, double inFactor) {
    for (int32_t c = 0; c < inColumns; c++) {
        zrunAdd(inCells[c], -inReal[c] * inFactor);
        zrunAddImaginary(inCells[c], -inImaginary[c] * inFactor);
    }
}

template <typename T> void zrunCopy(T *outTo, const T *inFrom, int32_t inCount) {
    // An instance may have none of a kind; the test keeps memcpy away from pointers that may then
    // be null.
    if (inCount > 0)
        memcpy(outTo, inFrom, static_cast<size_t>(inCount) * sizeof(T));
}

} // namespace

int16_t zmodule_AllocateWorkVectors() {
    zmodule_FreeWorkVectors();
    int32_t n = zmodule_GetMaxConnections();
    sZWork.mSize = n;
    sZWork.mIn.assign(n + 1, 0.0);
    sZWork.mOut.assign(n + 1, 0.0);
    sZWork.mMagnitude.assign(n + 1, 0.0);
    sZWork.mPhase.assign(n + 1, 0.0);
    // Widened before multiplying, since n * (n + 1) in 32 bits would overflow from n = 46341 on.
    sZWork.mReal.assign(static_cast<size_t>(n) * (n + 1), 0.0);
    sZWork.mImaginary.assign(static_cast<size_t>(n) * (n + 1), 0.0);
    sZWork.mRealRows.assign(n + 1, nullptr);
    sZWork.mImaginaryRows.assign(n + 1, nullptr);
    for (int32_t r = 0; r < n; r++) {
        // With n = 4 a row takes 5 elements, so row 2 starts at element 10.
        sZWork.mRealRows[r] = sZWork.mReal.data() + static_cast<size_t>(r) * (n + 1);
        sZWork.mImaginaryRows[r] = sZWork.mImaginary.data() + static_cast<size_t>(r) * (n + 1);
    }
    return 1;
}

void zmodule_FreeWorkVectors() {
    sZWork = T_ZWork();
}

// Rows never exceed columns, as the columns add the inputs to them, so this one number sizes both
// directions. Without instances it is 0.
int32_t zmodule_GetMaxConnections() {
    int32_t n = 0;
    for (int32_t i = 0; i < zmodule_GetCount(); i++) {
        int32_t columns = zrunColumns(zmodule_GetInstance(i));
        if (columns > n)
            n = columns;
    }
    return n;
}

int16_t zmodule_LinkModules() {
    int32_t count = zmodule_GetCount();
    sZCells.assign(count, T_ZCells());
    for (int32_t i = 0; i < count; i++) {
        FUNCMODEL *z = zmodule_GetInstance(i);
        T_ZCells &cells = sZCells[i];
        int32_t rows = zrunRows(z);
        int32_t columns = zrunColumns(z);
        cells.mRow.assign(static_cast<size_t>(rows) * columns, nullptr);
        cells.mBranchRow.assign(static_cast<size_t>(rows) * columns, nullptr);
        cells.mDiagonal.assign(rows, nullptr);
        cells.mNodeBranch.assign(rows, nullptr);
        cells.mBranchNode.assign(rows, nullptr);
        for (int32_t j = 0; j < rows; j++) {
            int32_t a = z->mOutputs[j];
            cells.mDiagonal[j] = zrunCell(a, a);
            bool ideal = zrunIdealVoltage(z, j);
            // Branch 0 means none: zrunCell then returns null for its row and column, so an output
            // without a source object gets no branch cells.
            int32_t b = 0;
            if (ideal) {
                auto *source =
                    reinterpret_cast<T_VoltageSourceHead *>(zmodule_GetOutputSource(i, j));
                b = source != nullptr ? source->mBranch : 0;
                z->mSourceBranches[j] = b;
                cells.mNodeBranch[j] = zrunCell(a, b);
                cells.mBranchNode[j] = zrunCell(b, a);
            }
            for (int32_t c = 0; c < columns; c++) {
                int32_t column = zrunColumnNode(z, c);
                // An ideal output's derivatives belong to the branch equation v(a) - x = 0, those
                // of the other rows to the node's current equation. The choice is fixed here, so
                // zs_r must stay zero or stay nonzero until the next link.
                if (ideal)
                    cells.mBranchRow[static_cast<size_t>(j) * columns + c] = zrunCell(b, column);
                else
                    cells.mRow[static_cast<size_t>(j) * columns + c] = zrunCell(a, column);
            }
        }
    }
    return 1;
}

// Adds each module's share to the residual ires, where currents leaving a node count as positive,
// and its derivatives to the matrix when mLoadMatrix is set. Work vectors and links must exist
// first. A residual term changed here needs the same change in its matrix entry.
void zmodule_LoadModules(TRANS_PARAM_BIM *ioBim) {
    double *r = ioBim->ires;
    const double *vt = ioBim->vt;
    bool matrix = ioBim->mLoadMatrix != 0;
    for (int32_t i = 0; i < zmodule_GetCount(); i++) {
        FUNCMODEL *z = zmodule_GetInstance(i);
        if (z->mCompute == nullptr)
            continue;
        zrunCompute(z, ioBim, ANALYSIS_TRAN, vt);
        const T_ZCells &cells = sZCells[i];
        int32_t columns = zrunColumns(z);
        for (int32_t j = 0; j < zrunRows(z); j++) {
            int32_t a = z->mOutputs[j];
            double *const *row = cells.mRow.data() + static_cast<size_t>(j) * columns;
            const double *d = sZWork.mRealRows[j];
            double x = sZWork.mOut[j];
            double rs = z->zs_r[j];
            if (z->mCurrentKind[j]) {
                r[a] -= x;
                if (matrix)
                    zrunStampDerivatives(row, d, columns, 1.0);
            }
            // Serves both kinds: a resistance in parallel with a current output or in series with
            // a voltage one, whose -x / rs follows below. With 5 V at the node, x = 3 and rs = 2,
            // the terms are 2.5 and -1.5, so 1 A leaves the node.
            if (rs != 0.0) {
                r[a] += vt[a] / rs;
                if (matrix)
                    zrunAdd(cells.mDiagonal[j], 1.0 / rs);
            }
            if (!z->mCurrentKind[j] && rs != 0.0) {
                r[a] -= x / rs;
                if (matrix)
                    zrunStampDerivatives(row, d, columns, 1.0 / rs);
            } else if (zrunIdealVoltage(z, j)) {
                // The branch unknown is the current leaving the node; the branch residual v(a) - x
                // is zero once the node stands at the module's value.
                int32_t b = z->mSourceBranches[j];
                r[a] += vt[b];
                r[b] += vt[a] - x;
                if (matrix) {
                    zrunAdd(cells.mNodeBranch[j], 1.0);
                    zrunAdd(cells.mBranchNode[j], 1.0);
                    zrunStampDerivatives(cells.mBranchRow.data() + static_cast<size_t>(j) * columns,
                                         d, columns, 1.0);
                }
            }
            double c = z->zs_c[j];
            if (ioBim->mTimeDomain && c != 0.0 && ioBim->h_prime != 0.0) {
                // Computed afresh at each load from icap_m1, so iterations do not accumulate. With
                // c = 1e-6, a voltage change of 0.1 and h_prime = 1e-6 this is 0.1 A; if the
                // trapezoidal rule then subtracts an icap_m1 of 0.04, 0.06 A remains.
                z->icap[j] = c * (vt[a] - ioBim->vt_react[a]) / ioBim->h_prime;
                if (ioBim->method == METHOD_TRAP)
                    z->icap[j] -= z->icap_m1[j];
                r[a] += z->icap[j];
                // icap_m1 does not depend on the present voltage, so both methods share this
                // derivative.
                if (matrix)
                    zrunAdd(cells.mDiagonal[j], c / ioBim->h_prime);
            }
        }
    }
}

void zmodule_LoadModulesAc(const TRANS_PARAM_BIM *inBim) {
    // The copy still points at the caller's ires and jires, so the additions below reach the
    // caller's right side.
    TRANS_PARAM_BIM bim = *inBim;
    const double *operatingPoint = inBim->vtdc != nullptr ? inBim->vtdc : inBim->vt;
    for (int32_t i = 0; i < zmodule_GetCount(); i++) {
        FUNCMODEL *z = zmodule_GetInstance(i);
        if (z->mCompute == nullptr)
            continue;
        zrunCompute(z, &bim, ANALYSIS_AC, operatingPoint);
        const T_ZCells &cells = sZCells[i];
        int32_t columns = zrunColumns(z);
        for (int32_t j = 0; j < zrunRows(z); j++) {
            int32_t a = z->mOutputs[j];
            double *const *row = cells.mRow.data() + static_cast<size_t>(j) * columns;
            const double *re = sZWork.mRealRows[j];
            const double *im = sZWork.mImaginaryRows[j];
            double rs = z->zs_r[j];
            // 0 keeps a voltage row without resistance out of the node equation; an ideal output
            // goes through its branch row further down.
            double factor = z->mCurrentKind[j] ? 1.0 : (rs != 0.0 ? 1.0 / rs : 0.0);
            if (factor != 0.0 && a > 0) {
                // Magnitude and phase, in radians, become a complex source: 2 at pi / 2 with
                // factor 0.5 adds 0 to ires and 1 to jires.
                bim.ires[a] += factor * sZWork.mMagnitude[j] * cos(sZWork.mPhase[j]);
                bim.jires[a] += factor * sZWork.mMagnitude[j] * sin(sZWork.mPhase[j]);
                zrunStampDerivativesAc(row, re, im, columns, factor);
            }
            if (rs != 0.0)
                zrunAdd(cells.mDiagonal[j], 1.0 / rs);
            if (zrunIdealVoltage(z, j)) {
                zrunAdd(cells.mNodeBranch[j], 1.0);
                zrunAdd(cells.mBranchNode[j], 1.0);
                zrunStampDerivativesAc(cells.mBranchRow.data() + static_cast<size_t>(j) * columns,
                                       re, im, columns, 1.0);
            }
            if (z->zs_c[j] != 0.0)
                zrunAddImaginary(cells.mDiagonal[j], inBim->omega * z->zs_c[j]);
        }
    }
}

void zmodule_ResetStates(double) {
    // "Reset everything" clears the statics; otherwise the last converged point's come back.
    bool resetAll = gCircuit.mOperatingPoint.mResetState == 1;
    for (int32_t i = 0; i < zmodule_GetCount(); i++) {
        FUNCMODEL *z = zmodule_GetInstance(i);
        int32_t rows = zrunRows(z);
        z->firstcall = 1;
        // A module can write to its parameters through the instance while it runs, so a new run
        // starts from the initial copies again; the same holds for zs_r and zs_c.
        zrunCopy(z->param, z->param_init, z->nb_params);
        zrunCopy(z->strparam, z->strparam_init, z->nb_strparams);
        zrunCopy(z->zs_r, z->zs_r_init, rows);
        zrunCopy(z->zs_c, z->zs_c_init, rows);
        if (resetAll) {
            // Only the live values are cleared; the saved copies stay until the next
            // zmodule_SaveStates.
            memset(z->g_dbl, 0, static_cast<size_t>(z->nb_gdouble) * sizeof(double));
            memset(z->g_int, 0, static_cast<size_t>(z->nb_ginteger) * sizeof(int32_t));
            memset(z->g_boo, 0, static_cast<size_t>(z->nb_gboolean) * sizeof(int16_t));
        } else {
            zrunCopy(z->g_dbl, z->g_dbl_saved, z->nb_gdouble);
            zrunCopy(z->g_int, z->g_int_saved, z->nb_ginteger);
            zrunCopy(z->g_boo, z->g_boo_saved, z->nb_gboolean);
        }
    }
}

// Meant for a converged solution: zmodule_ResetStates brings these copies back unless everything
// is to be reset.
void zmodule_SaveStates() {
    for (int32_t i = 0; i < zmodule_GetCount(); i++) {
        FUNCMODEL *z = zmodule_GetInstance(i);
        zrunCopy(z->g_dbl_saved, z->g_dbl, z->nb_gdouble);
        zrunCopy(z->g_int_saved, z->g_int, z->nb_ginteger);
        zrunCopy(z->g_boo_saved, z->g_boo, z->nb_gboolean);
    }
}

// Call it once per accepted time point, not per iteration: the current of a rejected point in
// icap_m1 would enter the next trapezoidal step.
void zmodule_AcceptTimePoint() {
    for (int32_t i = 0; i < zmodule_GetCount(); i++) {
        FUNCMODEL *z = zmodule_GetInstance(i);
        zrunCopy(z->icap_m1, z->icap, zrunRows(z));
    }
}

void zmodule_RestoreBreak() {
    // The run's starting solution, which the families restored just before.
    TRANS_PARAM_BIM bim = gLoadRecord;
    // Only the local copy is aimed at the solver's vectors; gLoadRecord stays as it was.
    bim.vt = gSolver.vt;
    bim.vtm1 = gSolver.vtm1;
    bim.vt_react = gSolver.vt_react;
    if (bim.vt == nullptr)
        return;
    for (int32_t i = 0; i < zmodule_GetCount(); i++) {
        FUNCMODEL *z = zmodule_GetInstance(i);
        if (z->mCompute == nullptr)
            continue;
        // Run for its effect on the module's own state and on firstcall; the results left in the
        // work vectors are not loaded.
        zrunCompute(z, &bim, ANALYSIS_TRAN, bim.vt);
        // The run restarts with no capacitor current behind it, so the first trapezoidal step
        // subtracts nothing.
        memset(z->icap_m1, 0, static_cast<size_t>(zrunRows(z)) * sizeof(double));
    }
}
