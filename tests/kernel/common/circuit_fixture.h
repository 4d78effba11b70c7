// A circuit database as a load leaves it before its netlist is read, with the top-level entry
// of the sub-circuit store that top-level device lines go to.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kernel/core/loaded_circuit.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "support/captured.h"

class CircuitTest : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        // As a load starts: no statement read yet to name in messages.
        netlist_SetLastStatement("", 0);
        ASSERT_NE(subckt_CreateTopLevel(), nullptr);
    }

    void TearDown() override {
        subckt_FreeAll();
        LoadedCircuit::TearDown();
    }

    static T_SubcktDefinition *topLevel() { return subckt_GetEntry(0); }

    // Parses one entry at the top level (or into a definition), expecting the result; the
    // output of both channels.
    static std::string parse(const char *inText, int16_t inAccepted = 1,
                             T_SubcktDefinition *ioDefinition = nullptr) {
        int16_t accepted = -1;
        auto [out, err] = captured(
            [&] { accepted = netlist_ParseEntry(nullptr, nullptr, ioDefinition, inText); });
        EXPECT_EQ(accepted, inAccepted) << inText << "\n" << err << out;
        return err + out;
    }
};
