// The HDL side as compiled VHDL code reaches it: quantities, terminals, ports and deferred
// constants, the values of its signals, and the A devices that couple its signals with analog
// nodes of the same name.
#include <string>

#include "harness.h"
#include "kernel/compiled/ams.h"
#include "kernel/core/params.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/itf.h"
#include "kernel/solver/solver.h"

namespace {

using namespace harness;

// Checks how names used by compiled HDL code are bound to the kernel's quantities, terminals,
// parameters, ports and signals, and how signals meet analog nodes. The fixture adds a parameter
// table and the ground node to the harness circuit. The device tests register a signal object and
// a node under one name, create the default model and then the default devices. In the Verilog
// case a voltage written to the solver vector becomes a scheduled event, and logic_UpdateSignals
// carries it to the signal object.
class HdlSide : public LogicCircuit {
protected:
    void SetUp() override {
        LogicCircuit::SetUp();
        ASSERT_EQ(param_CreateTable(&gCircuit.mParams), 1);
        gCircuit.mOptions.mHierChar = '.';
        // Ground has to be the first name registered so that it gets index 0, the number the
        // reference terminal is expected to report.
        ASSERT_EQ(nametable_Register(&gCircuit.mAnalogNodes, "0"), 0);
    }
    void TearDown() override {
        // Devices go before their models, and both before the base class frees the circuit tables.
        itf_FreeVhdlDevices();
        itf_FreeVhdlModels();
        LogicCircuit::TearDown();
    }

    static int32_t addNode(const char *inName) {
        int32_t node = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inName);
        // The count follows the highest node number and is not lowered when a smaller number comes
        // back.
        gCircuit.mNodeCount = node > gCircuit.mNodeCount ? node : gCircuit.mNodeCount;
        return node;
    }
};

TEST_F(HdlSide, AQuantityInstantiatedTwiceIsOneUnknownWithTwoRows) {
    int object = 0;
    int32_t first = KORVA_InstantiateAmsQuantity("Q", &object, 1.5, 0, "data", "DEFAULT_VOLTAGE");
    ASSERT_GT(first, 0);
    // The same name and object give back the same unknown, but the repeated call still adds a row
    // for it.
    EXPECT_EQ(KORVA_InstantiateAmsQuantity("Q", &object, 1.5, 0, "data", "DEFAULT_VOLTAGE"), first);
    EXPECT_EQ(KORVA_InstantiateAmsQuantity("R", &object, 0.0, 1, "", "DEFAULT_VOLTAGE"), first + 1);
    EXPECT_EQ(ams_GetQuantityCount(), 2);
    const int32_t *rows = ams_GetRowArray();
    ASSERT_NE(rows, nullptr);
    // Entry 1 holds the index of the last row: two rows for Q occupy entries 2 and 3, and -1
    // follows them. R adds no row.
    EXPECT_EQ(rows[1], 3); // the count starts at 1
    EXPECT_EQ(rows[2], first);
    EXPECT_EQ(rows[3], first);
    EXPECT_EQ(rows[4], -1);
    double solution[8] = {};
    ams_SetInitialValues(solution, 1);
    EXPECT_DOUBLE_EQ(solution[first], 1.5);
    // Once the pending state is cleared, a further call leaves the vector alone, so the 0.0
    // written below survives instead of going back to 1.5.
    ams_ClearPending();
    solution[first] = 0.0;
    ams_SetInitialValues(solution, 1);
    EXPECT_DOUBLE_EQ(solution[first], 0.0);
}

TEST_F(HdlSide, AReferenceTerminalIsGroundWhateverNetsExist) {
    addNode("GND");
    int32_t number = 0;
    // The start value is neither a node number nor 0, so the 0 expected below must have been
    // written by the call.
    int32_t spice = -2;
    int16_t *toggle = nullptr;
    // The last argument marks a reference terminal. The net GND created above has a number of its
    // own, yet the terminal is tied to node 0.
    ASSERT_EQ(KORVA_InstantiateAmsTerminal("GND", &number, &spice, &toggle, 0, 1), 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(spice, 0);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(*toggle, 1);
    EXPECT_EQ(KORVA_GetTerminalSpiceIndex(1), 0);
    EXPECT_STREQ(KORVA_GetTerminalName(1), "GND");
    int32_t node = addNode("T1");
    // Without the reference mark the terminal takes the number of the node with the same name,
    // while the terminal numbers simply go on from 1 to 2.
    ASSERT_EQ(KORVA_InstantiateAmsTerminal("T1", &number, &spice, &toggle, 0, 0), 1);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(spice, node);
}

TEST_F(HdlSide, DeferredConstantsComeFromTheNarrowestParameter) {
    ASSERT_NE(param_Create(&gCircuit.mParams, nullptr, "K", 2.5, "2.5", 1), nullptr);
    // No parameter exists in the scope WORK.PKG yet, so the one created without a scope answers.
    // Once the scoped K exists it wins with 4.0, and an unknown name gives 0.0.
    EXPECT_DOUBLE_EQ(KORVA_GetDeferredConstantValue("WORK", "PKG", "K"), 2.5);
    ASSERT_NE(param_Create(&gCircuit.mParams, "WORK.PKG", "K", 4.0, "4", 1), nullptr);
    EXPECT_DOUBLE_EQ(KORVA_GetDeferredConstantValue("WORK", "PKG", "K"), 4.0);
    EXPECT_DOUBLE_EQ(KORVA_GetDeferredConstantValue("WORK", "PKG", "NONE"), 0.0);
}

TEST_F(HdlSide, PortsAreRegisteredOnce) {
    ASSERT_EQ(KORVA_InstantiateVhdlPort("P", 0, 3, 0, 1, 1), 1);
    // The second call reports success but changes nothing: signal 3 and the flags of the first
    // call stay.
    ASSERT_EQ(KORVA_InstantiateVhdlPort("P", 0, 4, 0, 0, 0), 1);
    const T_VhdlPort *port = vhdl_FindPort("P");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->mSignal, 3);
    EXPECT_EQ(port->mFlags, 1 | VHDLPORT_HIDDEN);
    EXPECT_EQ(vhdl_FindPort("Q"), nullptr);
}

TEST_F(HdlSide, SignalValuesByType) {
    SignalObject logic(logValue(Z3AV_LOGIC_H));
    SignalObject number(intValue(7));
    s_Z3AVValue realValue{};
    realValue.mZ3AVType = Z3AV_REAL;
    realValue._Z3AV_REAL = 1.25;
    SignalObject real(realValue);
    int32_t l = logic.instantiate("L", LANG_VHDL, true);
    int32_t n = number.instantiate("N", LANG_VHDL);
    int32_t r = real.instantiate("R", LANG_VHDL);
    EXPECT_EQ(logic_GetSignalLogicValue(l), Z3AV_LOGIC_1);
    EXPECT_EQ(logic_GetSignalIntegerValue(n), 7);
    // A real signal has no integer reading and answers INT32_MIN, whereas an integer signal read
    // as real is converted, 7 to 7.0.
    EXPECT_EQ(logic_GetSignalIntegerValue(r), INT32_MIN);
    EXPECT_DOUBLE_EQ(logic_GetSignalRealValue(n), 7.0);
    EXPECT_DOUBLE_EQ(logic_GetSignalRealValue(r), 1.25);
    EXPECT_EQ(logic_FindHdlSignal("L"), l);
    EXPECT_EQ(logic_GetHdlSignalType(r), Z3AV_REAL);
    KORVA_SetVhdlAmsSourceQty(1);
    EXPECT_EQ(hdlside_GetSourceQuantityMode(), 1);
}

// A VHDL std_logic signal named like an analog node gets its default A device, whose own driver
// stays off the signal's driver list; a second device on the node fails the load.
TEST_F(HdlSide, AnalogNodesOfVhdlSignalsGetOneADeviceEach) {
    SignalObject object(logValue(Z3AV_LOGIC_0));
    int32_t index = object.instantiate("D", LANG_VHDL, true);
    T_Z3AVHandle feed = Z3AV_InstantiateDriver(index, LANG_VHDL);
    int32_t node = addNode("D");
    ASSERT_EQ(itf_CreateDefaultVhdlModel(), 1);
    ASSERT_EQ(itf_CreateDefaultVhdlDevices(), 1);
    ASSERT_EQ(itf_GetVhdlDeviceCount(), 1);
    const T_InterfaceDevice *device = itf_GetVhdlDevice(0);
    EXPECT_STREQ(device->mName, "$$DEF_$$VHDLITF_D");
    EXPECT_EQ(device->mMixedNode, node);
    EXPECT_EQ(device->mMode, ITF_MODE_LOGIC);
    EXPECT_EQ(device->mHasDrivers, 1);
    // The list holds the compiled driver alone, and that driver points to the device, which is how
    // a change of its value can reach the output stage.
    EXPECT_EQ(signal(index)->mDrivers, driver(feed));
    EXPECT_EQ(driver(feed)->mNext, nullptr);
    EXPECT_EQ(driver(feed)->mInterfaceDevice, device);

    // This entry claims the node that already has its default device, so the next creation pass
    // must return 0.
    T_InterfaceDevice *second = itf_AllocVhdlDevice();
    second->mMixedNode = node;
    second->mFirstNet = "D";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(itf_CreateDefaultVhdlDevices(), 0);
    std::string text =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("Interface node has more than one interface device connected..."),
              std::string::npos)
        << text;
}

// Verilog inputs: the node voltage read against the thresholds becomes the signal's value
// through the device's own driver; with .UNKZONE 1 4, 2.5 V reads X.
TEST_F(HdlSide, VoltagesOfInterfaceNodesDriveTheirVerilogSignals) {
    SignalObject object(harness::strengthValue(Z3AV_LOGIC_X, -7, 7));
    int32_t index = object.instantiate("A", LANG_VERILOG);
    int32_t node = addNode("A");
    // One element more than the highest node number, because the vector is indexed by node and 0
    // is ground.
    ASSERT_EQ(solver_AllocateVectors(node + 1), 1);
    // Equal limits leave no X zone. They are set before the default model is created, since the
    // model takes its thresholds from them.
    gCircuit.mInterface.mUnknownLow = 2.5;
    gCircuit.mInterface.mUnknownHigh = 2.5;
    ASSERT_EQ(itf_CreateDefaultVerilogModel(), 1);
    ASSERT_EQ(itf_CreateDefaultVerilogDevices(), 1);
    ASSERT_EQ(itf_GetVerilogDeviceCount(), 1);
    EXPECT_STREQ(itf_GetVerilogDevice(0)->mName, "$$DEF_$$ITF_A");
    EXPECT_EQ(itf_GetVerilogDevice(0)->mHasDrivers, 0);
    EXPECT_EQ(signal(index)->mDrivers, nullptr);

    struct Case {
        double mVoltage;
        int32_t mCode;
    };
    // Each voltage differs in logic value from the state before it, X to 1 and then 1 to 0, so
    // both passes have a change to schedule.
    for (const Case &c : {Case{4.0, Z3AV_LOGIC_1}, Case{0.5, Z3AV_LOGIC_0}}) {
        gSolver.vt[node] = c.mVoltage;
        // The result is 0 when a change was scheduled and 1 when the reading matches the earlier
        // one.
        EXPECT_EQ(itf_ScheduleVerilogEvents(0.0, 0), 0);
        itf_SampleVerilogInputs();
        ASSERT_EQ(logic_UpdateSignals(kSameTimeTolerance, 0, 1, nullptr, nullptr), 0);
        EXPECT_EQ(object.mValue._Z3AV_STRENGTHLEVEL, c.mCode) << c.mVoltage;
        // Unchanged, the reading schedules nothing.
        EXPECT_EQ(itf_ScheduleVerilogEvents(0.0, 0), 1);
    }
    gCircuit.mInterface.mUnknownLow = 1.0;
    gCircuit.mInterface.mUnknownHigh = 4.0;
    // Only the model is created again; the existing device then reads 2.5 V, between 1 and 4, as
    // X, a change from the 0 left by the loop.
    ASSERT_EQ(itf_CreateDefaultVerilogModel(), 1);
    gSolver.vt[node] = 2.5;
    EXPECT_EQ(itf_ScheduleVerilogEvents(0.0, 0), 0);
    ASSERT_EQ(logic_UpdateSignals(kSameTimeTolerance, 0, 1, nullptr, nullptr), 0);
    EXPECT_EQ(object.mValue._Z3AV_STRENGTHLEVEL, Z3AV_LOGIC_X);
    // The fixture's TearDown frees the VHDL devices and models only, so the Verilog ones and the
    // solver vectors are released here.
    itf_FreeVerilogDevices();
    itf_FreeVerilogModels();
    solver_FreeVectors();
}

} // namespace
