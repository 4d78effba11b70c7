// A circuit database as a load leaves it before its netlist is read: tables created, ground
// registered as node 0 and as a global net, an empty parameter table, and the VHDL generator's
// object of a circuit without VHDL.
#pragma once

#include <gtest/gtest.h>

#include "kernel/core/circuit.h"
#include "kernel/results/output.h"
#include "kernel/solver/montecarlo.h"
#include "korva/vhdlgen.h"

class LoadedCircuit : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(circuit_CreateTables(), 1);
        gCircuit.mNodeCount = 0;
        ASSERT_EQ(globalnet_Add(&gCircuit.mAnalogNodes, "0"), 1);
        ASSERT_EQ(nametable_Register(&gCircuit.mAnalogNodes, "0"), 0);
        ASSERT_EQ(param_CreateTable(&gCircuit.mParams), 1);
        ASSERT_EQ(VHDL_InitializeCompiler("circuit", testing::TempDir().c_str()), 1);
    }

    void TearDown() override {
        VHDL_Finalize(0);
        output_ResetTable(&gResultLists);
        circuit_FreeTables();
        // An .OPTIONS NOWARN the test read must not silence the next test's warnings.
        for (T_WarningCounter &counter : gCircuit.mWarnings)
            counter = {0, INT32_MAX};
        gCircuit.mOptions = T_Options{};
        gCircuit.mOptions.mFlavor = FLAVOR_KORVA;
        gCircuit.mOptions.mHierChar = '.';
        gCircuit.mOptions.mDigits = 3;
        gCircuit.mSweep = {};
        gCircuit.mSweep.mParamIndex = -1;
        gRunMode = RUNMODE_PLAIN;
    }

    static int32_t addNode(const char *inName) {
        return nametable_Register(&gCircuit.mAnalogNodes, "%s", inName);
    }

    // Registers a device name as the device creation does: the data is its index in its family.
    static void addDevice(const char *inName, int32_t inIndex) {
        KORVA_HashString(gCircuit.mDeviceNames, nullptr, "%s", inName);
        KORVA_HashSetData(gCircuit.mDeviceNames, inIndex, "%s", inName);
    }
};
