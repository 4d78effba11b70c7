// How the block ties its ports to the kernel's signals by the names of their lines, and what it
// makes of a port's data type on each kind of signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_host.h"

namespace {

using PortMapping = BlockHost;

// Element 0 is a vector's right-hand bound: each element's value reaches the source of its bit.
TEST_F(PortMapping, VectorElementsRunFromTheRightHandBound) {
    const struct {
        const char *mLine;
        const char *mElement0;
        const char *mElement3;
    } cases[] = {
        {"d[3:0]", "d[0]", "d[3]"}, {"d[0:3]", "d[3]", "d[0]"}, {"d[5:8]", "d[8]", "d[5]"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mLine);
        mKernel->mSignalCount = 0;
        for (int bit = 0; bit <= 8; bit++)
            addSignal("d[" + std::to_string(bit) + "]", FIXTURE_ANALOG);
        ASSERT_EQ(start({{c.mLine, 4}}, {}), "");
        for (int i = 0; i < 4; i++)
            buffer<double>(SFUN_INPUT, 0)[i] = 10.0 + i;
        ASSERT_EQ(step(0.0), "");
        EXPECT_EQ(signal(c.mElement0).mSentValue, 10.0);
        EXPECT_EQ(signal(c.mElement3).mSentValue, 13.0);
        EXPECT_EQ(signal(c.mElement0).mSentAs, 2);
        terminate();
        mBuffers[SFUN_INPUT].clear();
    }
}

// A scalar line "x" on block "dut" is the signal "dut.x", logic signals before analog nodes.
TEST_F(PortMapping, AScalarLineNamesItsSignalAfterTheBlock) {
    addSignal("dut.x", FIXTURE_ANALOG);
    addSignal("dut.x", 6);
    addSignal("x", 6);
    ASSERT_EQ(start({{"x"}}, {}), "");
    buffer<double>(SFUN_INPUT, 0)[0] = 0.25;
    ASSERT_EQ(step(0.5), "");
    EXPECT_EQ(mKernel->mSignals[0].mSentCount, 0);
    EXPECT_EQ(mKernel->mSignals[1].mSentValue, 0.25);
    EXPECT_EQ(mKernel->mSignals[1].mSentAs, 0);
    EXPECT_EQ(mKernel->mSignals[1].mSentTime, 0.5);
    EXPECT_EQ(mKernel->mSignals[2].mSentCount, 0);
}

TEST_F(PortMapping, NamesThatMapNothingFailTheStart) {
    addSignal("dut.x", FIXTURE_ANALOG, false);
    addSignal("dut.y", FIXTURE_ANALOG);
    addSignal("dut.r", 1, false);
    addSignal("dut.o", 2);
    addSignal("d[0]", FIXTURE_ANALOG);
    addSignal("d[1]", 3);
    const std::string longName(120, 'n');
    addSignal("dut." + longName.substr(0, 99), FIXTURE_ANALOG);
    const struct {
        T_TestPort mInput;
        T_TestPort mOutput;
        std::string mError;
    } cases[] = {
        {{"d[7:0]", 4},
         {"y"},
         "input port 0 mapping failed. Vector size 8 does not match with port width 4"},
        {{"d", 4}, {"y"}, "input port 0 mapping failed. A vector name is expected"},
        {{"d[3-0]", 4}, {"y"}, "input port 0 mapping failed. Check the name of the vector"},
        {{"d[3:0", 4}, {"y"}, "input port 0 mapping failed. Check the name of the vector"},
        {{"d[99999999999:0]", 4},
         {"y"},
         "input port 0 mapping failed. Check the name of the vector"},
        {{"[3:0]", 4}, {"y"}, "Unamed input port0. Mapping failed."},
        {{""}, {"y"}, "Unamed input port0. Mapping failed."},
        {{"y"}, {""}, "Unamed output port0. Mapping failed."},
        {{"y"},
         {"q[1:0]", 3},
         "output port 0 mapping failed. Vector size 2 does not match with port width 3"},
        {{"nope"}, {"y"}, "Signal dut.nope not found. Unable to intialize input port0"},
        {{"y"}, {"nope"}, "Signal dut.nope not found. Unable to intialize output port0"},
        {{"x"}, {"y"}, "Unable to intialize input port0. Voltage source Vdut.x not found"},
        {{"r"}, {"y"}, "Unable to intialize input port0. Check if the reg dut.r has been defined"},
        {{"o"},
         {"y"},
         "Unable to map model/dut input port0 on dut.o signal. This type of "
         "connection is not allowed"},
        {{"y"},
         {"o"},
         "Unable to map model/dut output port0 on dut.o signal. This type of "
         "connection is not allowed"},
        {{"d[1:0]", 2},
         {"y"},
         "input port 0 mapping failed. Signal d[1] is not of the kind of "
         "the port's other signals"},
        // Outputs need no source: a node without one is read.
        {{"y"}, {"x"}, ""},
        // Names are cut to 99 characters.
        {{longName}, {"y"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mInput.mLine + " / " + c.mOutput.mLine);
        EXPECT_EQ(start({c.mInput}, {c.mOutput}), c.mError);
        EXPECT_EQ(mBlock.mPointerSlot != nullptr, c.mError.empty());
        terminate();
        mBuffers[SFUN_INPUT].clear();
        mBuffers[SFUN_OUTPUT].clear();
    }
}

// Ports beyond ten in each direction: the tables are sized to the block.
TEST_F(PortMapping, ABlockMayHaveManyPorts) {
    std::vector<T_TestPort> inputs;
    std::vector<T_TestPort> outputs;
    for (int port = 0; port < 24; port++) {
        addSignal("dut.i" + std::to_string(port), FIXTURE_ANALOG);
        inputs.push_back({"i" + std::to_string(port)});
        outputs.push_back({"i" + std::to_string(port)});
    }
    ASSERT_EQ(start(inputs, outputs), "");
    buffer<double>(SFUN_INPUT, 23)[0] = 4.5;
    ASSERT_EQ(step(0.0), "");
    EXPECT_EQ(signal("dut.i23").mSentValue, 4.5);
}

// The kind of signal against the class of the port's data type: what is accepted, what with a
// warning shown at the end, what refused. The rows are the kinds (analog node, then the
// kernel's logic types), the columns double, int8, boolean and a type of the model's own.
TEST_F(PortMapping, EachKindTakesSomeTypesWithAWarningAndRefusesOthers) {
    const char *const kUserVerilog = "!User data types not supported by KORVA S-Function";
    const char *const kUser = "!User data types not supported for KORVA signal connection";
    const struct {
        int32_t mKind;
        const char *mTypes[4]; // "" accepted, "!" an error, else a warning
    } cases[] = {
        {FIXTURE_ANALOG, {"", "", "", kUser}},
        {1,
         {"Real input port0 is map on VERILOG. Only logic value (0.0 or 1.0) is allowed",
          "Integer input port0 is map on VERILOG type. Only logic value (0 or 1) is allowed", "",
          kUserVerilog}},
        {3,
         {"Real input port0 is map on STD_LOGIC type. Only logic value (0.0 or 1.0) is allowed",
          "Integer input port0 is map on STD_LOGIC type. Only logic value (0 or 1) is allowed", "",
          kUser}},
        {4,
         {"Real input port0 is map on VHDL enumerate type. Possible errors",
          "Integer input port0 is map on VHDL enumerate type. Possible errors",
          "Boolean input port0 is map on VHDL enumerate type. Possible errors", kUser}},
        {5,
         {"Real input port0 is map on VHDL integer type. Only integer value are allowed", "", "",
          kUser}},
        {6,
         {"", "Integer input port0 is map on VHDL real type",
          "Boolean input port0 is map on VHDL real type", kUser}},
    };
    const int32_t types[4] = {SFUN_DOUBLE, SFUN_INT8, SFUN_BOOLEAN, 20};
    for (const auto &c : cases)
        for (int column = 0; column < 4; column++) {
            SCOPED_TRACE(std::to_string(c.mKind) + " / " + std::to_string(types[column]));
            mKernel->mSignalCount = 0;
            addSignal("dut.s", c.mKind);
            mWarnings.clear();
            const std::string expected = c.mTypes[column];
            const bool refused = !expected.empty() && expected[0] == '!';
            EXPECT_EQ(start({{"s", 1, types[column]}}, {}), refused ? expected.substr(1) : "");
            terminate();
            mBuffers[SFUN_INPUT].clear();
            if (refused || expected.empty()) {
                EXPECT_TRUE(mWarnings.empty());
                continue;
            }
            EXPECT_EQ(mWarnings, std::vector<std::string>{"block 'model/dut': " + expected});
            EXPECT_EQ(mBoxes.back(), "KORVA S-Function: Transient simulation is finished "
                                     "correctly\n1 warnings, check the MATLAB command window\n");
        }
}

// Warnings of a failed start are shown with it; a block without a path shows the text alone.
TEST_F(PortMapping, WarningsOfAFailedStartAreShown) {
    addSignal("dut.s", 4);
    mBlock.mPath = "dut";
    EXPECT_EQ(start({{"s", 1, SFUN_BOOLEAN}}, {{"nope"}}),
              "Signal dut.nope not found. Unable to intialize output port0");
    EXPECT_EQ(mWarnings, std::vector<std::string>{
                             "block 'dut': Boolean input port0 is map on VHDL enumerate type. "
                             "Possible errors"});
    mBlock.mPath = "";
    mWarnings.clear();
    mKernel->mSignalCount = 0;
    addSignal(".s", 4);
    EXPECT_EQ(start({{"s", 1, SFUN_BOOLEAN}}, {{"nope"}}),
              "Signal .nope not found. Unable to intialize output port0");
    EXPECT_EQ(mWarnings, std::vector<std::string>{
                             "Boolean input port0 is map on VHDL enumerate type. Possible errors"});
}

} // namespace
