// A loaded circuit as the solver sees it: nodes, the solver's vectors and the accuracies.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kernel/core/loaded_circuit.h"
#include "kernel/solver/solver.h"
#include "support/captured.h"

class SolverCircuit : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        gCircuit.mTransient.mVoltageAccuracy = &mVoltageAccuracy;
        gCircuit.mTransient.mCurrentAccuracy = &mCurrentAccuracy;
        gCircuit.mTransient.mRelativeAccuracy = 1e-3;
        gCircuit.mOptions.mPivmin = 1e-15;
    }

    void TearDown() override {
        solver_FreeVectors();
        gCircuit.mTransient = {};
        LoadedCircuit::TearDown();
    }

    static int32_t addSpiceNode(const char *inName, uint8_t inFlags = NODE_SPICE) {
        return node_Create(&gCircuit.mAnalogNodes, inFlags, "%s", inName);
    }

    // Vectors for the nodes and inExtra branch unknowns.
    static void allocateVectors(int32_t inExtra = 0) {
        ASSERT_EQ(solver_AllocateVectors(gCircuit.mNodeCount + 1 + inExtra), 1);
    }

    double mVoltageAccuracy = 1e-6;
    double mCurrentAccuracy = 1e-12;
};
