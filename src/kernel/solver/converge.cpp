/*
 * Decides for the Newton loops whether the matrix can be factored and whether an iterate is good
 * enough. Both convergence tests ask the compiled units and the AMS equations first, and measure
 * the SPICE node residuals only when those pass; the transient test then adds the branch rows. The
 * residuals in gSolver.ires must belong to the iterate in gSolver.vt when a test is called. Two
 * global flags can refuse an iterate however small its residuals are.
 */
#include "kernel/solver/converge.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "kernel/compiled/ams.h"
#include "kernel/compiled/hdlunit.h"
#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/text.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/solver.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "sparse/sparse.h"

// Refuses one iterate: solver_CheckQuantityConvergence clears it as it refuses, so a further
// refusal needs it set again.
int16_t KORVA_NeedReduction = 0;
// While this is nonzero neither convergence test accepts the iterate. The tests read it without
// clearing it.
int16_t KORVA_IterateLimited = 0;

namespace {

// Number of the current round of unit tests: the same for both unit checks within a round, and a
// new one in the next.
int32_t sStamp = 0;

uint8_t connection(int32_t inNode) {
    return nametable_GetRecord(&gCircuit.mAnalogNodes, inNode)->mConnection;
}

// The compiled units' own tests, the VHDL generator's and the AMS equation residuals.
bool unitsConverge(uint8_t *ioFlags) {
    sStamp++;
    // Both unit checks get this counter by address, so the second starts from what the first left
    // in it and their order matters.
    int32_t row = 1;
    int32_t analysis = gRunState.mAnalysisKind;
    // The first failing check ends the chain. Those after it do not run, so they refresh no flags,
    // and a pending KORVA_NeedReduction waits until the AMS check is reached.
    return hdlunit_AmsConvergeAll(&row, gSolver.ires, ioFlags, analysis, sStamp) &&
           VHDL_AmsConverge(&row, gSolver.ires, ioFlags, analysis, sStamp) &&
           solver_CheckQuantityConvergence(gSolver.ires, ioFlags);
}

// After a failing unit test: the largest residual among the flagged nodes of those kinds.
int32_t worstFlagged(const uint8_t *inFlags, uint8_t inKinds) {
    int32_t worst = -1;
    // Starting below zero lets a flagged node with a residual of exactly 0 be chosen.
    double largest = -1.0;
    for (int32_t i = 1; i <= gCircuit.mNodeCount; i++) {
        if ((connection(i) & inKinds) == 0 || !inFlags[i])
            continue;
        double residual = std::fabs(gSolver.ires[i]);
        if (residual > largest) {
            largest = residual;
            worst = i;
        }
    }
    return worst;
}

// A residual is a sum of device currents, each rounded at its own size: what is left within
// a few ulps of the largest terms is rounding, not an error the next iterate could correct.
// (A large capacitor at a small step holding a DC voltage otherwise never converges.)
double roundedResidual(int32_t inUnknown) {
    // DBL_EPSILON is about 2.2e-16, so the allowance is about 7.1e-15 of the row size. In a row
    // with terms of 1000 A a residual of 5e-12 A becomes 0, while 1e-11 A is kept in full, not
    // reduced by the allowance.
    constexpr double kRoundingUlps = 32.0;
    double residual = std::fabs(gSolver.ires[inUnknown]);
    double rounding = kRoundingUlps * DBL_EPSILON * gSolver.mRowSize[inUnknown];
    return residual > rounding ? residual : 0.0;
}

// Flags and measures the SPICE node residuals: the largest and its node. The sizes of the
// rows' terms are taken from the matrix when it is loaded at the iterate; otherwise (between
// the factorizations of LUFREQ) those of its last load stand.
double testNodes(uint8_t *ioFlags, int32_t *ioWorst) {
    // Has to come before the loop, where roundedResidual reads mRowSize for each node.
    if (gSolver.mMatrix != nullptr)
        sparse_RowMagnitudes(gSolver.mMatrix, gSolver.vt, gSolver.mRowSize);
    double accuracy = solver_CurrentAccuracy();
    double largest = 0.0;
    for (int32_t i = 1; i <= gCircuit.mNodeCount; i++) {
        if ((connection(i) & NODE_SPICE) == 0)
            continue;
        double residual = roundedResidual(i);
        ioFlags[i] = residual >= accuracy;
        // The worst node is written only for a residual above 0; when all of them round to 0 the
        // caller's value stays.
        if (residual > largest) {
            largest = residual;
            *ioWorst = i;
        }
    }
    return largest;
}

// The relative part uses the mean of the two magnitudes, so the order of the arguments does not
// matter. With a relative accuracy of 0.001 and an absolute one of 1e-6, 5.000 and 5.004 agree
// (0.004 against about 0.005003), but 5.000 and 5.006 do not.
bool within(double inA, double inB, double inAbsolute) {
    double relative = gCircuit.mTransient.mRelativeAccuracy;
    return std::fabs(inA - inB) <= 0.5 * relative * (std::fabs(inA) + std::fabs(inB)) + inAbsolute;
}

} // namespace

int16_t solver_FactorMatrix(int16_t inReorder, const double *inRhs, const double *inImagRhs,
                            int32_t *outUnknown, char *outMessage, int32_t inSize) {
    if (outUnknown != nullptr)
        *outUnknown = -1;
    T_SparseMatrix *matrix = gSolver.mMatrix;
    // Reuses the pivot order found earlier. That is cheaper but can fail on values a fresh order
    // would handle, so a failure here is not yet worth a message.
    if (!inReorder)
        return sparse_Factor(matrix) == kSparseOk ? 1 : 0;
    sparse_PreorderMNA(matrix);
    double pivmin = gCircuit.mOptions.mPivmin;
    int32_t result = sparse_OrderAndFactor(matrix, inRhs, inImagRhs, 0.001, pivmin, 1);
    if (result == kSparseOk)
        return 1;
    int32_t row = 0;
    int32_t column = 0;
    // Only the zero-diagonal and singular cases use this position: the row names the unknown in
    // the message and is passed back in outUnknown.
    sparse_WhereSingular(matrix, &row, &column);
    switch (result) {
    case kSparseSmallPivot:
        text_Format(outMessage, inSize, "Unable to solve the network (pivot less than minimum %g)",
                    pivmin);
        break;
    case kSparseZeroDiagonal:
    case kSparseSingular:
        text_Format(outMessage, inSize,
                    "Unable to solve the network, %s seems to be totally high impedance (%s)...",
                    solver_GetUnknownName(row),
                    result == kSparseZeroDiagonal ? "zero diagonal" : "matrix is singular");
        if (outUnknown != nullptr)
            *outUnknown = row;
        break;
    case kSparseNoMemory:
        text_Format(outMessage, inSize, "Unable to solve the network (out of memory)");
        break;
    default:
        text_Format(outMessage, inSize, "Unable to solve the network (internal error)");
        break;
    }
    return 0;
}

// The settings hold a pointer to the accuracy, so it must be set before a test runs, and a changed
// tolerance takes effect at the next call.
double solver_VoltageAccuracy() {
    return *gCircuit.mTransient.mVoltageAccuracy;
}

double solver_CurrentAccuracy() {
    return *gCircuit.mTransient.mCurrentAccuracy;
}

int16_t solver_CheckQuantityConvergence(const double *inResidual, uint8_t *ioFlags) {
    if (KORVA_NeedReduction) {
        KORVA_NeedReduction = 0;
        return 0;
    }
    bool converged = true;
    // There is no early exit, so the flags of later equations are refreshed after one has failed.
    // A residual equal to its tolerance fails, which means a tolerance of 0 refuses even a
    // residual of 0.
    for (int32_t i = 0; i < ams_GetEquationCount(); i++) {
        T_AmsEntry equation = ams_GetEquation(i);
        ioFlags[equation.mUnknown] =
            std::fabs(inResidual[equation.mUnknown]) >= equation.mTolerance;
        if (ioFlags[equation.mUnknown])
            converged = false;
    }
    return converged ? 1 : 0;
}

// Leaves the branch rows out, unlike the transient test. When a unit check fails, the worst node
// is sought among the AMS quantities alone; with none flagged both outputs stay 0.
int16_t solver_CheckConvergenceOp(uint8_t *ioFlags, int32_t *outWorst, double *outResidual) {
    *outWorst = 0;
    *outResidual = 0.0;
    if (!unitsConverge(ioFlags)) {
        int32_t worst = worstFlagged(ioFlags, NODE_AMS_QUANTITY);
        if (worst >= 0) {
            *outWorst = worst;
            *outResidual = std::fabs(gSolver.ires[worst]);
        }
        return 1;
    }
    *outResidual = testNodes(ioFlags, outWorst);
    return *outResidual >= solver_CurrentAccuracy() || KORVA_IterateLimited ? 1 : 0;
}

int16_t solver_CheckConvergence(uint8_t *ioFlags, int32_t *ioWorst, double *outResidual) {
    *outResidual = 0.0;
    if (!unitsConverge(ioFlags)) {
        // On this path the residual is reported as 0, and the worst node changes only if a flagged
        // quantity node is found.
        int32_t worst = worstFlagged(ioFlags, NODE_UNIT_QUANTITY | NODE_AMS_QUANTITY);
        if (worst >= 0)
            *ioWorst = worst;
        return 0;
    }
    double largest = testNodes(ioFlags, ioWorst);
    double voltageAccuracy = solver_VoltageAccuracy();
    double largestBranch = 0.0;
    // Branch rows are voltage equations, so their residuals are held against the voltage accuracy.
    // solver_IteratesAgree compares the unknowns themselves, which are currents here, and so uses
    // the current accuracy over the same range.
    for (int32_t u = gCircuit.mNodeCount + 1; u < gSolver.mUnknownCount; u++) {
        double residual = std::fabs(gSolver.ires[u]);
        ioFlags[u] = residual >= voltageAccuracy;
        largestBranch = std::fmax(largestBranch, residual);
    }
    *outResidual = largest;
    return largest < solver_CurrentAccuracy() && largestBranch < voltageAccuracy &&
                   !KORVA_IterateLimited
               ? 1
               : 0;
}

int16_t solver_IteratesAgree(const double *inA, const double *inB) {
    if (!ams_CheckQuantityConvergence(inA, inB))
        return 0;
    double voltageAccuracy = solver_VoltageAccuracy();
    for (int32_t i = 1; i <= gCircuit.mNodeCount; i++)
        if ((connection(i) & NODE_SPICE) != 0 && !within(inA[i], inB[i], voltageAccuracy))
            return 0;
    double currentAccuracy = solver_CurrentAccuracy();
    for (int32_t u = gCircuit.mNodeCount + 1; u < gSolver.mUnknownCount; u++)
        if (!within(inA[u], inB[u], currentAccuracy))
            return 0;
    return 1;
}

// Needs a solution in gSolver.vt, whose values scale the pivot floor. With mPivmin at 1e-12 and a
// value of 1e6 the limit is 1e-5: a tolerance of 1e-6 is listed, one of 1e-4 passes.
int16_t solver_CheckTolerances() {
    // At most one complaint per tolerance name: the quantity with the largest value.
    struct T_Complaint {
        T_AmsEntry mQuantity;
        double mValue;
    };
    int32_t count = ams_GetQuantityCount();
    if (count == 0)
        return 1;
    auto *complaints = new T_Complaint[count];
    int32_t listed = 0;
    double floor = 10.0 * gCircuit.mOptions.mPivmin;
    for (int32_t i = 0; i < count; i++) {
        T_AmsEntry quantity = ams_GetQuantity(i);
        double value = gSolver.vt[quantity.mUnknown];
        if (!(std::fabs(floor * value) > quantity.mTolerance))
            continue;
        int32_t same = 0;
        while (same < listed &&
               strcmp(complaints[same].mQuantity.mToleranceName, quantity.mToleranceName) != 0)
            same++;
        if (same < listed) {
            if (!(value > complaints[same].mValue))
                continue;
            // Closes the gap of the displaced entry so that the new one can be appended. With
            // three listed and same at 0, two entries move down, listed drops to 2 and the new
            // complaint goes into slot 2.
            memmove(&complaints[same], &complaints[same + 1],
                    sizeof(T_Complaint) * static_cast<size_t>(listed - same - 1));
            listed--;
        }
        complaints[listed++] = {quantity, value};
    }
    if (listed > 0) {
        KORVA_Error("the following tolerance values are too small:\n");
        for (int32_t i = 0; i < listed; i++)
            KORVA_Message("      %s should be an order of magnitude greater than %e (current value "
                          "is %e)\n",
                          complaints[i].mQuantity.mToleranceName,
                          std::fabs(floor * complaints[i].mValue),
                          complaints[i].mQuantity.mTolerance);
    }
    delete[] complaints;
    return listed == 0 ? 1 : 0;
}
