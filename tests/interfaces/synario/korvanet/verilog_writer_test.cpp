/*
 * Checks the text of single Verilog instances and supply declarations, written from a small
 * fixture tree. The form of a bus connection depends on gWriterState.mContext, which must be set
 * before the writer is called. Inside a Spice subcircuit the bits of a bus are separate nets with
 * escaped names, while in a Verilog module they join into a range.
 */
#include "verilog_writer.h"

#include <gtest/gtest.h>

#include "cell_languages.h"
#include "netlist_fixture.h"

namespace {

// U1 carries the library model "LIB" under KORVAMODEL (150 by the settings).
constexpr const char *kSubcircuitTree = R"(
block SUB
  net N[0]
  net N[1]
  net N[2]
  net N[3]
  net S
  inst U1 BUS4
    attr 150 LIB
    pin A[0] N[0]
    pin A[1] N[1]
    pin A[2] N[2]
    pin A[3] N[3]
    pin Y S
  inst U[0:1] BUS4
    pin A[0] N[2]
    pin A[1] S
    pin A[2]
block BUS4
  attr 70 bus4model
  port A[0]
  port A[1]
  port A[2]
  port A[3]
  port Y
)";

class VerilogInSpice : public NetlistTree {
protected:
    void use(const char *inOptions) {
        prepare(kSubcircuitTree, inOptions,
                std::string(kNetlistSettings) + "[SymAttrNames]\nKORVAMODEL=150\n");
    }
    std::string instanceText(const char *inInstance) {
        // The context is set inside the callback, so it is in force when the instance is written.
        return written([&] {
            gWriterState.mContext = CONTEXT_SPICE_SUBCIRCUIT;
            WriteVerilogInstance(child(inInstance));
        });
    }
};

TEST_F(VerilogInSpice, BusBitsAreEscapedIdentifiersOneByOne) {
    use("[Defaults]\nverilog=yes\nspice=yes\n");
    EXPECT_EQ(instanceText("U1"),
              "\tBUS4      \tU1 (.A({\\N[0] , \\N[1] , \\N[2] , \\N[3] }), .Y(S));\n");
    // Named ports leave out the unconnected A[2]. The model name is in capitals because the
    // default case is 'U'.
    EXPECT_EQ(instanceText("U[0:1]"), "\tBUS4MODEL \tU[0:1] (.A({\\N[2] , S}));\n");
}

TEST_F(VerilogInSpice, PositionalBitsAreEscapedToo) {
    use("[Defaults]\nverilog=yes\nspice=yes\n[Verilog]\nuse_named_port=no\ncase=A\n");
    // By position a port can't be skipped, so the unconnected A[2] gets the made-up net NC1. The
    // case "A" leaves the model name as the tree spells it. The blank after \N[2] ends the escaped
    // identifier and must stay.
    EXPECT_EQ(instanceText("U[0:1]"), "\tbus4model \tU[0:1] (\\N[2] , S, NC1);\n");
}

TEST_F(VerilogInSpice, OutsideASubcircuitBitsJoinIntoRanges) {
    use("[Defaults]\nverilog=yes\nspice=yes\n");
    std::string text = written([&] {
        gWriterState.mContext = CONTEXT_VERILOG_MODULE;
        WriteVerilogInstance(child("U1"));
    });
    EXPECT_EQ(text, "\tBUS4      \tU1 (.A(N[0:3]), .Y(S));\n");
}

TEST_F(VerilogInSpice, SuppliesOpenAVerilogSection) {
    use("[Defaults]\nverilog=yes\nspice=yes\n[Verilog]\nsupply1=vcc\nsupply0=gnd\n");
    std::string text = written([&] {
        // Starting in the Spice section makes the first supply switch to Verilog; the second finds
        // that section open and writes no new switch line. VDD is in neither list and writes
        // nothing.
        gNetlistText.mSection = SECTION_SPICE;
        DeclareSupply("VCC");
        DeclareSupply("gnd");
        DeclareSupply("VDD");
    });
    EXPECT_EQ(text, ">>> VERILOG\n\tsupply1 VCC;\n\tsupply0 GND;\n");
}

} // namespace
