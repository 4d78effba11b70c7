// A loaded circuit with SPICE nodes and branch unknowns, the solver's vectors, and the steps of
// the last accepted points, for the tests of the time step and its error control.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/solver/lte.h"
#include "kernel/solver/solver.h"

class SolverVectors : public LoadedCircuit {
protected:
    // Nodes 1..inNodes, then inBranches branch unknowns.
    void build(int32_t inNodes, int32_t inBranches) {
        for (int32_t i = 1; i <= inNodes; i++)
            ASSERT_EQ(node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "N%d", i), i);
        gCircuit.mNodeCount = inNodes;
        mCount = inNodes + inBranches + 1;
        for (std::vector<double> *v : {&mVt, &mVtm1, &mVtm2, &mVtm3, &mReact, &mBase, &mIres})
            v->assign(static_cast<size_t>(mCount), 0.0);
        mFlags.assign(static_cast<size_t>(mCount), 0);
        gSolver = T_Solver{};
        gSolver.mUnknownCount = mCount;
        gSolver.vt = mVt.data();
        gSolver.vtm1 = mVtm1.data();
        gSolver.vtm2 = mVtm2.data();
        gSolver.vtm3 = mVtm3.data();
        gSolver.vt_react = mReact.data();
        gSolver.vt_base = mBase.data();
        gSolver.ires = mIres.data();
        gSolver.mNotConverged = mFlags.data();
        ASSERT_EQ(bdf_ResetHistory(mCount), 1);

        T_TransientSettings &t = gCircuit.mTransient;
        t = T_TransientSettings{};
        t.mHmin = 1e-15;
        t.mHmax = 1e-6;
        t.mRelativeAccuracy = 1e-3;
        t.mVoltageAccuracy = &mVoltageAccuracy;
        t.mCurrentAccuracy = &mCurrentAccuracy;
        t.mMethodFactor = 10.0;
        t.mVoltageScale = 1.0;
        t.mCurrentScale = 0.1;
        t.mBdfOrder = 1;
    }

    void TearDown() override {
        bdf_FreeHistory();
        gSolver = T_Solver{};
        gCircuit.mTransient = T_TransientSettings{};
        LoadedCircuit::TearDown();
    }

    // The accepted points t(n), t(n-1), ... as the step history records them, the newest
    // step given first; inStep is the step of the point being solved.
    static void setSteps(double inStep, const std::vector<double> &inSteps) {
        T_TransientSettings &t = gCircuit.mTransient;
        t.mHstart = inStep;
        t.mPreviousSteps[0] = inSteps[0];
        t.mPreviousSteps[1] = inSteps.size() > 1 ? inSteps[1] : inSteps[0];
        double sum = 0.0;
        for (size_t k = 0; k < 6; k++) {
            sum += inSteps[std::min(k, inSteps.size() - 1)];
            t.mStepSums[k] = sum;
        }
    }

    int32_t mCount = 0;
    std::vector<double> mVt, mVtm1, mVtm2, mVtm3, mReact, mBase, mIres;
    std::vector<uint8_t> mFlags;
    double mVoltageAccuracy = 1e-6;
    double mCurrentAccuracy = 1e-12;
};
