#include "cell_scan.h"

#include <gtest/gtest.h>

#include <regex>

#include "cell_languages.h"
#include "netlist_fixture.h"

namespace {

// HALF is placed twice with a library model named in $H2$; R1 is a SPICE resistor, V1 a VHDL
// cell and DCELL a Verilog cell holding a SPICE resistor.
constexpr const char *kScanTree = R"(
block TOP
  net A
  net B
  inst H1 HALF
    attr 70 HALFLIB
    pin I A
  inst H2 HALF
    $H2$
    pin I B
  inst R1 RES
    pin P A
    pin N B
  inst V1 VCELL
  inst D1 DCELL
block HALF
  net I external
  port I
    attr 1 I
  inst G1 INV
    pin A I
block INV
  attr 70 not
  port A
    attr 1 I
  port Y
    attr 1 O
block RES
  attr 3 1k
  attr 8 R
  attr 112 A
  port P
  port N
block VCELL
  attr 112 V
  inst G2 INV
block DCELL
  attr 112 D
  net X
  inst R2 RES
    pin P X
    pin N X
)";

std::string scanTree(const char *inH2Attribute) {
    return std::regex_replace(kScanTree, std::regex("\\$H2\\$"), inH2Attribute);
}

std::vector<std::string> modules(const std::string &inText) {
    std::vector<std::string> names;
    std::regex module("^module (\\w+) \\(", std::regex::multiline);
    for (std::sregex_iterator it(inText.begin(), inText.end(), module), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

class CellScan : public NetlistTree {};

TEST_F(CellScan, LibraryModelsOfEveryInstanceKeepACellUndescribed) {
    prepare(scanTree("attr 70 HALFLIB"), "[Defaults]\nverilog=yes\n");
    std::string text = written(WriteNetlistBody);
    EXPECT_EQ(modules(text), (std::vector<std::string>{"VCELL", "DCELL", "TOP"}));
    // With Verilog alone, a SPICE resistor is a Verilog instance like any other.
    EXPECT_NE(text.find("\tRES       \tR1 (.P(A), .N(B));\n"), std::string::npos) << text;

    prepare(scanTree("attr 70 *"), "[Defaults]\nverilog=yes\n");
    EXPECT_EQ(modules(written(WriteNetlistBody)),
              (std::vector<std::string>{"HALF", "VCELL", "DCELL", "TOP"}));
}

TEST_F(CellScan, ModelsSwitchedOffAskForTheDescription) {
    prepare(scanTree("attr 111 No"), "[Defaults]\nverilog=yes\n");
    EXPECT_EQ(modules(written(WriteNetlistBody)),
              (std::vector<std::string>{"HALF", "VCELL", "DCELL", "TOP"}));
    prepare(scanTree("attr 9 Yes"), "[Defaults]\nverilog=yes\n");
    EXPECT_EQ(modules(written(WriteNetlistBody)),
              (std::vector<std::string>{"VCELL", "DCELL", "TOP"}));
}

TEST_F(CellScan, InstancesOfOtherLanguagesInVerilogText) {
    prepare(scanTree("attr 70 HALFLIB"), "[Defaults]\nspice=yes\nverilog=yes\nvhdl=yes\n");
    std::string text = written(WriteNetlistBody);
    // VCELL is left to the VHDL writer; the SPICE resistor in DCELL is a fault of the design.
    EXPECT_EQ(modules(text), (std::vector<std::string>{"DCELL", "TOP"}));
    EXPECT_EQ(gNetlistText.mErrorCount, 1);
    size_t dcell = text.find("module DCELL");
    size_t error = text.find("* ERROR: unable to netlist SPICE elements inside a Verilog-HDL "
                             "module definition...\n");
    ASSERT_NE(error, std::string::npos);
    EXPECT_LT(dcell, error);
    EXPECT_LT(error, text.find("endmodule", dcell));
    // The Verilog top level leaves the analog and VHDL instances to their own top levels.
    size_t topStart = text.find("module TOP");
    std::string top = text.substr(topStart, text.find("endmodule", topStart) - topStart);
    EXPECT_EQ(top.find("R1"), std::string::npos);
    EXPECT_EQ(top.find("V1"), std::string::npos);
    EXPECT_NE(top.find("\tHALFLIB   \tH1 (.I(A));\n"), std::string::npos);
}

TEST_F(CellScan, SectionsSwitchInsideASpiceSubcircuit) {
    prepare(scanTree("attr 70 *"), "[Defaults]\nspice=yes\nverilog=yes\nvhdl=yes\n");
    std::string text = written([&] {
        gWriterState.mContext = CONTEXT_SPICE_SUBCIRCUIT;
        gNetlistText.mSection = SECTION_SPICE;
        SetContinuation(kContinueSpice);
        WriteInstance(child("H1"));
        WriteInstance(child("R1"));
        WriteInstance(child("H2"));
        WriteInstance(child("V1"));
    });
    EXPECT_EQ(text, ">>> VERILOG\n\tHALFLIB   \tH1 (.I(A));\n>>> SPICE\nR1        A B 1k\n"
                    ">>> VERILOG\n\tHALF      \tH2 (.I(B));\n\n");
    EXPECT_TRUE(gWriterState.mDigitalInsideSpice);
    EXPECT_EQ(gNetlistText.mSection, SECTION_VERILOG);
}

} // namespace
