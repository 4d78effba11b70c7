// A circuit with the word tables and the top-level entry that netlist entries are read into.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kernel/core/circuit.h"
#include "kernel/core/subckt.h"

class CircuitTest : public testing::Test {
protected:
    void SetUp() override {
        gCircuit.mNetlistWords = KORVA_HashTableAlloc(0, 10240, 0, 0);
        gCircuit.mNetlistCaseWords = KORVA_HashTableAlloc(1, 5120, 0, 0);
        gCircuit.mDefinitionNames = KORVA_HashTableAlloc(0, 2048, 1, -1);
        gCircuit.mInstancePaths = KORVA_HashTableAlloc(1, 10240, 1, -1);
        gCircuit.mDeviceNames = KORVA_HashTableAlloc(0, 10240, 1, -1);
        gCircuit.mNodeNames = KORVA_HashTableAlloc(0, 10240, 1, -1);
        gCircuit.mPolynomPool = KORVA_BlockAllocatePool(sizeof(double), 100, 1);
        ASSERT_NE(subckt_CreateTopLevel(), nullptr);
    }

    void TearDown() override {
        subckt_FreeAll();
        for (T_HashTable **table :
             {&gCircuit.mNetlistWords, &gCircuit.mNetlistCaseWords, &gCircuit.mDefinitionNames,
              &gCircuit.mInstancePaths, &gCircuit.mDeviceNames, &gCircuit.mNodeNames}) {
            KORVA_HashTableFree(*table);
            *table = nullptr;
        }
        KORVA_BlockFreePool(gCircuit.mPolynomPool);
        gCircuit.mPolynomPool = nullptr;
        gCircuit.mNetlistPath[0] = '\0';
    }

    static T_SubcktDefinition *topLevel() { return subckt_GetEntry(0); }

    // Runs an action with the error and message channels captured: {stdout, stderr}.
    template <typename F> static std::pair<std::string, std::string> captured(F inAction) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        inAction();
        std::string out = testing::internal::GetCapturedStdout();
        return {out, testing::internal::GetCapturedStderr()};
    }
};
