// Interface models and devices: strength levels of driven values, voltages read as logic values,
// model cards and the defaults directives, and the transition windows of the output stages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../logic/values.h"
#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/itf.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "kernel/solver/settings.h"

namespace {

using harness::logValue;
using harness::strengthValue;

// Follows the interface layer from its settings to its output: logic values become strength
// levels, netlist lines become models, and driver changes become transition windows. The fixture
// needs circuit tables, reset settings and a top-level subcircuit, but neither event queue nor
// solver vectors. Directives change the circuit's interface defaults, which reach a model only
// when the default model is created afterwards, so the tests keep that order. The window tests set
// the logic time by hand, report a driver change and sample the device with itf_WindowValues.
class Interfaces : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(circuit_CreateTables(), 1);
        gCircuit.mTransient.mHstart = 1e-9;
        settings_Reset(1);
        ASSERT_NE(subckt_CreateTopLevel(), nullptr);
        gRunState = {};
        gLogicEngine = {};
    }

    void TearDown() override {
        gRunState = {};
        gLogicEngine = {};
        // Subcircuits are released while the circuit tables still exist, the reverse of the order
        // in SetUp.
        subckt_FreeAll();
        circuit_FreeTables();
    }

    // A pattern-file or netlist line through the grammar; the output of both channels.
    static std::string read(const char *inLine, int16_t inAccepted = 1) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int16_t accepted = netlist_ParseEntry(nullptr, nullptr, nullptr, inLine);
        // Both captures end before the check below, so a failed expectation is printed on the real
        // output instead of being swallowed.
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(accepted, inAccepted) << inLine << "\n" << err << out;
        return err + out;
    }

    static bool has(const std::string &inText, const std::string &inPart) {
        return inText.find(inPart) != std::string::npos;
    }
};

TEST_F(Interfaces, DrivenValuesMapToTheirStrengthLevels) {
    struct Case {
        s_Z3AVValue mValue;
        const char *mLevel;
    };
    // The end of the range with the larger magnitude picks the level: -7 to 5 and -5 to 7 both
    // give ST, 4 to 6 gives PU and -2 to 2 gives SM. The logic value supplies the last letter,
    // except that Z reads as HIZ. Plain logic values without a strength count as ST.
    const Case cases[] = {
        {strengthValue(Z3AV_LOGIC_X, -7, 5), "STX"},
        {strengthValue(Z3AV_LOGIC_X, -5, 7), "STX"},
        {strengthValue(Z3AV_LOGIC_0, -6, -6), "PU0"},
        {strengthValue(Z3AV_LOGIC_Z, -1, 1), "HIZ"},
        {strengthValue(Z3AV_LOGIC_1, 7, 7), "ST1"},
        {strengthValue(Z3AV_LOGIC_0, -8, -8), "SU0"},
        {strengthValue(Z3AV_LOGIC_X, -2, 2), "SMX"},
        {strengthValue(Z3AV_LOGIC_1, 4, 6), "PU1"},
        {strengthValue(Z3AV_LOGIC_0, -6, -4), "PU0"},
        {logValue(Z3AV_LOGIC_1), "ST1"},
        {logValue(Z3AV_LOGIC_0), "ST0"},
    };
    for (const Case &c : cases) {
        // Starting at -1 makes sure that the level compared below was written by the name lookup.
        int16_t expected = -1;
        ASSERT_EQ(itf_StrengthFromName(c.mLevel, &expected), 1);
        EXPECT_EQ(itf_GetDriverStrength(&c.mValue), expected)
            << c.mLevel << " " << c.mValue._Z3AV_STRENGTHMIN << " " << c.mValue._Z3AV_STRENGTHMAX;
    }
    s_Z3AVValue real{};
    real.mZ3AVType = Z3AV_REAL;
    // A real value carries no strength and maps to level 0.
    EXPECT_EQ(itf_GetDriverStrength(&real), 0);
    int16_t level = 0;
    // Level names are matched without regard to case. The level is also an index into the model's
    // resistance and capacitance tables, as the model card test shows with entries 5 and 13.
    EXPECT_EQ(itf_StrengthFromName("st1", &level), 1);
    EXPECT_EQ(level, 6);
    EXPECT_EQ(itf_StrengthFromName("STRONG", &level), 0);
}

TEST_F(Interfaces, VoltagesReadAsLogicValuesByTheModelsThresholds) {
    ASSERT_EQ(itf_CreateDefaultVerilogModel(), 1);
    ASSERT_EQ(itf_CreateDefaultVhdlModel(), 1);
    struct Case {
        double mVoltage;
        int32_t mVerilog; // code of the strength value
        int16_t mVhdl;    // slot
    };
    // Reset defaults: no X zone around 2.5, and no input range in force.
    const Case defaults[] = {{2.6, Z3AV_LOGIC_1, ITF_SLOT_1},
                             {2.4, Z3AV_LOGIC_0, ITF_SLOT_0},
                             {2.5, Z3AV_LOGIC_X, ITF_SLOT_X},
                             {-1.5, Z3AV_LOGIC_0, ITF_SLOT_0},
                             {6.5, Z3AV_LOGIC_1, ITF_SLOT_1}};
    // Exactly 2.5 V is neither above nor below the single threshold, so it reads X even without a
    // zone. With no input range in force, -1.5 and 6.5 V are plain 0 and 1.
    for (const Case &c : defaults) {
        EXPECT_EQ(itf_ConvertVerilogInput(*itf_GetVerilogModel(0), c.mVoltage)._Z3AV_LOG,
                  c.mVerilog)
            << c.mVoltage;
        EXPECT_EQ(itf_ClassifyVhdlInput(*itf_GetVhdlModel(0), c.mVoltage), c.mVhdl) << c.mVoltage;
    }
    read(".UNKZONE 1 4");
    read(".VINRANGE -1 6");
    // Entry 0 has to be created again, because the directives just read change the defaults and
    // not a model that already exists.
    ASSERT_EQ(itf_CreateDefaultVerilogModel(), 1);
    ASSERT_EQ(itf_CreateDefaultVhdlModel(), 1);
    const Case zoned[] = {{2.5, Z3AV_LOGIC_X, ITF_SLOT_X}, {0.5, Z3AV_LOGIC_0, ITF_SLOT_0},
                          {4.5, Z3AV_LOGIC_1, ITF_SLOT_1}, {1.0, Z3AV_LOGIC_X, ITF_SLOT_X},
                          {4.0, Z3AV_LOGIC_X, ITF_SLOT_X}, {-1.5, Z3AV_LOGIC_X, ITF_SLOT_X},
                          {6.5, Z3AV_LOGIC_X, ITF_SLOT_X}};
    // Both zone limits belong to the zone, so 1.0 and 4.0 V read X. Outside the range of -1 to 6 V
    // the reading is X as well, although -1.5 V lies below the low threshold and 6.5 V above the
    // high one.
    for (const Case &c : zoned) {
        EXPECT_EQ(itf_ConvertVerilogInput(*itf_GetVerilogModel(0), c.mVoltage)._Z3AV_LOG,
                  c.mVerilog)
            << c.mVoltage;
        EXPECT_EQ(itf_ClassifyVhdlInput(*itf_GetVhdlModel(0), c.mVoltage), c.mVhdl) << c.mVoltage;
    }
}

TEST_F(Interfaces, DefaultsDirectivesSetTheDefaultModels) {
    read(".HIGHLEVEL 3.3");
    read(".LOWCAPA 2p");
    read(".LRISEDUAL 4n");
    ASSERT_EQ(itf_CreateDefaultVerilogModel(), 1);
    const T_VerilogItfModel &model = *itf_GetVerilogModel(0);
    EXPECT_STREQ(model.mName, "$$DEF_$$ITF_$$MODEL");
    EXPECT_DOUBLE_EQ(model.mTimings.mVoutHigh, 3.3);
    // The swing is a fifth of the high level: 3.3 * 0.2 = 0.66 V.
    EXPECT_DOUBLE_EQ(model.mTimings.mSwing, 3.3 * 0.2);
    // Entry 13 is the low-side value for ST0, the same index that RTOLOW_ST0 sets in the model
    // card test.
    EXPECT_DOUBLE_EQ(model.mCtoLow[13], 2e-12);
    EXPECT_DOUBLE_EQ(model.mTimings.mTpnz, 4e-9);
    // The malformed line is reported but still accepted by the parser, and the level set earlier
    // stays at 3.3.
    EXPECT_TRUE(has(read(".HIGHLEVEL 1 2"), "unexpected .HIGHLEVEL directive syntax"));
    EXPECT_DOUBLE_EQ(gCircuit.mInterface.mHighLevel, 3.3);
    EXPECT_TRUE(has(read(".UNKZONE 2.5 2.5"), "no 'X' zone defined by .UNKZONE directive (low "
                                              "and high values are equal)\n"));
}

TEST_F(Interfaces, ModelCardsSetOnlyTheNamedEntries) {
    // STRONG is no level name, so that one entry is dropped with a message while the rest of the
    // card takes effect. The lower-case pu1 is understood.
    std::string out = read(".MODEL M1 ITF RTOLOW_ST0=50 CTOHIGH_pu1=1p RTOLOW_STRONG=3 TPLH=2n");
    EXPECT_TRUE(has(out, "unsupported parameter 'RTOLOW_STRONG' in .MODEL M1 statement ignored"))
        << out;
    int32_t index = itf_FindVerilogModelScoped(nullptr, "M1");
    // Index 0 is where the other tests find the default model, so a named card has to land above
    // it.
    ASSERT_GT(index, 0);
    const T_VerilogItfModel &model = *itf_GetVerilogModel(index);
    EXPECT_DOUBLE_EQ(model.mRtoLow[13], 50.0);
    // The neighbouring level was not named on the card and keeps its default, as does the falling
    // delay below, which stays at 1 ns although TPLH was set to 2 ns.
    EXPECT_DOUBLE_EQ(model.mRtoLow[12], 100.0);
    EXPECT_DOUBLE_EQ(model.mCtoHigh[5], 1e-12);
    EXPECT_DOUBLE_EQ(model.mTimings.mTplh, 2e-9);
    EXPECT_DOUBLE_EQ(model.mTimings.mTphl, 1e-9);

    read(".MODEL A1 VHDLITF RTOLOW_X=50 ANALOG_DELAY=3n");
    const T_VhdlInterfaceModel &vhdl = *itf_GetVhdlModel(itf_FindVhdlModelScoped(nullptr, "A1"));
    EXPECT_DOUBLE_EQ(vhdl.mRtoLow[ITF_SLOT_X], 50.0);
    EXPECT_DOUBLE_EQ(vhdl.mRtoLow[ITF_SLOT_0], 10.0);
    EXPECT_DOUBLE_EQ(vhdl.mAnalogDelay, 3e-9);

    // A time-dependent value refuses the card and leaves no model behind.
    EXPECT_TRUE(has(read(".MODEL M2 ITF TPLH='2*TIME()'", 0), "unexpected dynamic formula value"));
    // A failed lookup gives -1, which shows that the refused card was not left half built under
    // its name.
    EXPECT_EQ(itf_FindVerilogModelScoped(nullptr, "M2"), -1);
    // M1 still exists from the start of this test, so even a card without parameters is refused.
    EXPECT_TRUE(has(read(".MODEL M1 ITF", 0), "duplicate model name 'M1'"));
}

// A 0 to 1 change with TPLH 10n: both resistances move exponentially, so that at half the
// window they meet at the geometric mean of 10 and 1e7.
TEST_F(Interfaces, DriverChangesMoveTheOutputStageOverTheDelay) {
    read(".LRISEDUAL 10n");
    ASSERT_EQ(itf_CreateDefaultVerilogModel(), 1);
    T_InterfaceDevice device{};
    T_LogicDriver driver{};
    driver.mInterfaceDevice = &device;
    // The driver still holds the old level while the new one is passed as an argument. The test
    // stores the new value in the driver itself before it reports the next change.
    driver.mValue = strengthValue(Z3AV_LOGIC_0, -7, -7);
    gRunState.mAnalysisKind = ANALYSIS_TRAN;
    gLogicEngine.mLogicTime = 20e-9;
    const s_Z3AVValue one = strengthValue(Z3AV_LOGIC_1, 7, 7);
    ASSERT_EQ(itf_VerilogDriverChanged(20e-9, &driver, &one), 1);
    struct Case {
        double mTime;
        double mRtoLow;
        double mRtoHigh;
    };
    // The window runs from 20 to 30 ns. At 25 ns each resistance has covered half of its six
    // decades, from 10 up or from 1e7 down to 1e4. Times before the window give the start values
    // and times after it the end values.
    const Case cases[] = {{10e-9, 10.0, 1e7},
                          {20e-9, 10.0, 1e7},
                          {25e-9, 1e4, 1e4},
                          {30e-9, 1e7, 10.0},
                          {40e-9, 1e7, 10.0}};
    for (const Case &c : cases) {
        double values[ITF_STAGE_VALUES];
        // The argument before the output array is 1 for these resistances, which move
        // exponentially; the real ramp further down passes 0 and moves linearly.
        itf_WindowValues(device, c.mTime, ITF_STAGE_VALUES, 1, values);
        // The tolerance is relative because the expected values lie between 10 and 1e7.
        EXPECT_NEAR(values[ITF_RTOLOW], c.mRtoLow, c.mRtoLow * 1e-9) << c.mTime;
        EXPECT_NEAR(values[ITF_RTOHIGH], c.mRtoHigh, c.mRtoHigh * 1e-9) << c.mTime;
    }
    // Back to 0 half-way: the new window starts from the half-way values.
    driver.mValue = one;
    // 25 ns is the middle of the first window, where both resistances stand at 1e4.
    gLogicEngine.mLogicTime = 25e-9;
    const s_Z3AVValue zero = strengthValue(Z3AV_LOGIC_0, -7, -7);
    ASSERT_EQ(itf_VerilogDriverChanged(25e-9, &driver, &zero), 1);
    EXPECT_NEAR(device.mFrom[ITF_RTOHIGH], 1e4, 1e-5);
    EXPECT_DOUBLE_EQ(device.mStartTime, 25e-9);
    // The new window gets the full delay again, 25 ns + 10 ns = 35 ns, not just the time already
    // spent moving.
    EXPECT_DOUBLE_EQ(device.mEndTime, 35e-9);
    EXPECT_DOUBLE_EQ(device.mTo[ITF_RTOHIGH], 1e7);
    // The same level again changes nothing.
    driver.mValue = zero;
    // Old and new level are equal here, and the result 0 tells the caller that no transition was
    // started.
    EXPECT_EQ(itf_VerilogDriverChanged(30e-9, &driver, &zero), 0);
}

TEST_F(Interfaces, AZeroDelayIsAnImmediateChange) {
    read(".LRISEDUAL 0");
    ASSERT_EQ(itf_CreateDefaultVerilogModel(), 1);
    T_InterfaceDevice device{};
    T_LogicDriver driver{};
    driver.mInterfaceDevice = &device;
    driver.mValue = strengthValue(Z3AV_LOGIC_0, -7, -7);
    gRunState.mAnalysisKind = ANALYSIS_TRAN;
    gLogicEngine.mLogicTime = 5e-9;
    const s_Z3AVValue one = strengthValue(Z3AV_LOGIC_1, 7, 7);
    ASSERT_EQ(itf_VerilogDriverChanged(5e-9, &driver, &one), 1);
    // Even the instant of the change already reads the end values, unlike a window with a delay,
    // whose first instant still reads the old ones.
    for (double time : {5e-9, 5.5e-9, 1e-6}) {
        double values[ITF_STAGE_VALUES];
        itf_WindowValues(device, time, ITF_STAGE_VALUES, 1, values);
        EXPECT_DOUBLE_EQ(values[ITF_RTOHIGH], 10.0) << time;
        EXPECT_DOUBLE_EQ(values[ITF_RTOLOW], 1e7) << time;
        // A window of zero length must not lead to a division by zero, so the stored slope has to
        // remain a finite number.
        EXPECT_TRUE(std::isfinite(device.mSlope[ITF_RTOHIGH]));
    }
}

// A VHDL real driver stepping from 0 to 5 ramps the target over ANALOG_DELAY.
TEST_F(Interfaces, RealDriversRampTheirTargetVoltage) {
    ASSERT_EQ(itf_CreateDefaultVhdlModel(), 1);
    T_InterfaceDevice device{};
    // In real mode the window carries a single value, the target voltage, instead of a set of
    // resistances and capacitances.
    device.mMode = ITF_MODE_REAL;
    T_LogicDriver driver{};
    driver.mInterfaceDevice = &device;
    // Only the type is set; the zero-initialised driver supplies the 0.0 from which the ramp
    // starts.
    driver.mValue.mZ3AVType = Z3AV_REAL;
    s_Z3AVValue five{};
    five.mZ3AVType = Z3AV_REAL;
    five._Z3AV_REAL = 5.0;
    gRunState.mAnalysisKind = ANALYSIS_TRAN;
    gLogicEngine.mLogicTime = 2e-9;
    ASSERT_EQ(itf_VhdlDriverChanged(2e-9, &driver, &five), 1);
    // The default delay is 1 ns, so the fraction is also the share of the step covered: at 2.25 ns
    // the target is 5 * 0.25 = 1.25.
    for (double fraction : {0.0, 0.25, 0.5, 1.0}) {
        double value = 0.0;
        itf_WindowValues(device, 2e-9 + fraction * 1e-9, 1, 0, &value);
        EXPECT_NEAR(value, 5.0 * fraction, 1e-12) << fraction;
    }
    // A logic device: 'H' counts as '1' and 'L' as '0' by slot.
    EXPECT_EQ(itf_VhdlSlotOfCode(Z3AV_LOGIC_H), ITF_SLOT_1);
    EXPECT_EQ(itf_VhdlSlotOfCode(Z3AV_LOGIC_L), ITF_SLOT_0);
    // U has no slot of its own and is treated as unknown.
    EXPECT_EQ(itf_VhdlSlotOfCode(Z3AV_LOGIC_U), ITF_SLOT_X);
    int16_t slot = -1;
    // Value characters are case-sensitive, unlike the strength level names: a lower-case x is
    // refused with 0, while Z is accepted.
    EXPECT_EQ(itf_VhdlValueFromChar("x", &slot), 0);
    EXPECT_EQ(itf_VhdlValueFromChar("Z", &slot), 1);
    EXPECT_EQ(slot, ITF_SLOT_Z);
}

} // namespace
