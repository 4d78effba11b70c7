// Digital C modules placed by Z lines, as a host stepping a transient run reads their outputs:
// the example sine and multiplier from the installation's module directory.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <string>
#include <vector>

#include "korva/circuit.h"
#include "korva/files.h"
#include "korva/shell.h"
#include "korva/transient.h"
#include "support/scratch.h"
#include "zddllhdr"

namespace {

// The word the outputs hold, most significant bit first, read as a signed number of that many
// bits; a bit that is neither 0 nor 1 gives "X".
std::string hostModulesWord(const std::vector<std::string> &inBits) {
    int64_t word = 0;
    for (const std::string &bit : inBits) {
        int32_t code = KORVA_GetLogicSignalInteger(KORVA_GetLogicSignalIndex(bit.c_str()));
        if (code != 2 && code != 3)
            return "X";
        word = word * 2 + (code == 3 ? 1 : 0);
    }
    const int64_t range = int64_t{1} << inBits.size();
    return std::to_string(word >= range / 2 ? word - range : word);
}

// The bit names of a bus, most significant first: D15 ... D0, or P[16] ... P[0] with brackets.
std::vector<std::string> hostModulesBus(const char *inName, int inHigh, bool inBrackets) {
    std::vector<std::string> bits;
    for (int bit = inHigh; bit >= 0; bit--)
        bits.push_back(inBrackets ? inName + ("[" + std::to_string(bit) + "]")
                                  : inName + std::to_string(bit));
    return bits;
}

std::string hostModulesNets(const std::vector<std::string> &inBits) {
    std::string nets;
    for (const std::string &bit : inBits)
        nets += bit + " ";
    return nets;
}

// A netlist of the sine (PAR( 1 1K )) clocked every microsecond from 0.5 us onto the bits.
std::string hostModulesSine(const std::vector<std::string> &inBits) {
    std::string netlist = tempPath(".cir");
    writeFile(netlist, "* sampled sine\n.LIB \"$KORVA_ROOT/lib/cmodules\"\n"
                       ".CLK CK 0 0 500 1 .REP 1000\n"
                       "Z1 IN( CK ) OUT( " +
                           hostModulesNets(inBits) +
                           ") PAR( 1 1K ) DMOD_SINE\n"
                           "R1 A 0 1K\nV1 A 0 1\n.TRAN 10N 5U\n.END\n");
    return netlist;
}

class HostModules : public ::testing::Test {
protected:
    void SetUp() override { mContext = KORVA_InitPraxo(0); }
    void TearDown() override { KORVA_FinalizePraxo(mContext); }
    void *mContext = nullptr;
};

TEST_F(HostModules, TheSineGivesItsSampleAfterEachRisingClockEdge) {
    std::vector<std::string> d = hostModulesBus("D", 15, false);
    std::string netlist = hostModulesSine(d);
    ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    ASSERT_EQ(KORVA_SimulationTransientInit(), 1);
    for (int edge = 0; edge < 5; edge++) {
        const double t = (500.0 + 1000.0 * edge) * 1e-9;
        ASSERT_EQ(KORVA_SimulationTransientRun(t + 100e-9), 1);
        const double expected = std::round(32768.0 * std::sin(2.0 * M_PI * 1e3 * t));
        EXPECT_EQ(hostModulesWord(d), std::to_string(static_cast<int>(std::min(expected, 32767.0))))
            << "edge at " << t;
    }
    KORVA_SimulationTransientEnd();
}

TEST_F(HostModules, TheMultiplierGivesAByBPlusCAfterItsDelay) {
    std::vector<std::string> p = hostModulesBus("P", 16, true);
    std::string netlist = tempPath(".cir");
    writeFile(netlist,
              "* multiplier\n.LIB \"$KORVA_ROOT/lib/cmodules\"\n"
              ".WAVEFORM\n"
              "100 A[7:0] = DEC -2 ; B[7:0] = DEC 3 ; C[15:0] = DEC 1\n"
              "200 A[3] = X\n"
              "FINISH\n"
              "Z1 IN( A[7:0] B[7:0] C[15:0] ) OUT( P[16:0] ) PAR( 10N ) DMOD_MULTIPLIER88\n"
              "R1 N 0 1K\nV1 N 0 1\n.TRAN 10N 300N\n.END\n");
    ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    ASSERT_EQ(KORVA_SimulationTransientInit(), 1);
    const struct {
        double mTime;
        const char *mWord;
    } kSteps[] = {
        {105e-9, "X"},  // the delay has not passed
        {115e-9, "-5"}, // all ones but bit 2
        {215e-9, "1"},  // an unknown bit makes A read 0
    };
    for (const auto &step : kSteps) {
        ASSERT_EQ(KORVA_SimulationTransientRun(step.mTime), 1);
        EXPECT_EQ(hostModulesWord(p), step.mWord) << "at " << step.mTime;
    }
    KORVA_SimulationTransientEnd();
}

// Two instances of the sine, at full and at half amplitude, run on one loaded library; closing
// the circuit releases it completely although each instance loaded it.
TEST_F(HostModules, TwoInstancesShareTheirLibraryAndLoseItTogether) {
    std::vector<std::string> d = hostModulesBus("D", 15, false);
    std::vector<std::string> e = hostModulesBus("E", 15, false);
    std::string netlist = tempPath(".cir");
    writeFile(netlist, "* two sines\n.LIB \"$KORVA_ROOT/lib/cmodules\"\n"
                       ".CLK CK 0 0 500 1 .REP 1000\n"
                       "Z1 IN( CK ) OUT( " +
                           hostModulesNets(d) + ") PAR( 1 1K ) DMOD_SINE\nZ2 IN( CK ) OUT( " +
                           hostModulesNets(e) +
                           ") PAR( 0.5 1K ) DMOD_SINE\n"
                           "R1 A 0 1K\nV1 A 0 1\n.TRAN 10N 2U\n.END\n");
    const std::string library = std::string(KORVA_GetInstallDir()) + "/lib/cmodules/dmod_sine.dmd";
    auto resident = [&] {
        void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            dlclose(handle);
        return handle != nullptr;
    };
    ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    EXPECT_TRUE(resident()) << library;
    ASSERT_EQ(KORVA_SimulationTransientInit(), 1);
    ASSERT_EQ(KORVA_SimulationTransientRun(1.6e-6), 1);
    const double t = 1.5e-6;
    EXPECT_EQ(hostModulesWord(d),
              std::to_string(std::lround(32768.0 * std::sin(2.0 * M_PI * 1e3 * t))));
    EXPECT_EQ(hostModulesWord(e),
              std::to_string(std::lround(0.5 * 32768.0 * std::sin(2.0 * M_PI * 1e3 * t))));
    KORVA_SimulationTransientEnd();
    writeFile(netlist, "* no modules\nR1 A 0 1K\nV1 A 0 1\n.END\n");
    ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    EXPECT_FALSE(resident());
}

// Compiled code instantiating the sine beside a Z line's: refused beyond 256 pins or 16
// parameters, against the prototype and under a taken name; the one accepted shares the
// library.
TEST_F(HostModules, InstantiationFromCompiledCodeKeepsTheLimits) {
    std::vector<std::string> d = hostModulesBus("D", 15, false);
    std::string netlist = hostModulesSine(d);
    ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    std::vector<int32_t> pins(DMD_MAX_PINS + 1, KORVA_GetLogicSignalIndex("CK"));
    const double params[DMD_MAX_PARAMS + 1] = {1.0, 1e3};
    RKORVAUDG *instance = KORVA_InstantiateUdg("DMOD_SINE", "U1", pins.data(), 17, params, 2);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mPinCount, 17);
    EXPECT_EQ(instance->param[1], 1e3);
    const struct {
        const char *mInstance;
        int32_t mPins;
        int32_t mParams;
    } kRefused[] = {
        {"U2", DMD_MAX_PINS + 1, 2}, {"U3", 17, DMD_MAX_PARAMS + 1}, {"U4", 16, 2}, {"U1", 17, 2}};
    for (const auto &c : kRefused)
        EXPECT_EQ(
            KORVA_InstantiateUdg("DMOD_SINE", c.mInstance, pins.data(), c.mPins, params, c.mParams),
            nullptr)
            << c.mInstance;
    const std::string library = std::string(KORVA_GetInstallDir()) + "/lib/cmodules/dmod_sine.dmd";
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(instance->mLibrary, handle);
    if (handle != nullptr)
        dlclose(handle);
}

// The circuit flags a host reads before it runs: analog modules are behavioural, and an ideal
// voltage output (no /ZS=) has no output impedance.
TEST_F(HostModules, AnalogModulesSetTheBehaviouralAndImpedanceFlags) {
    struct {
        const char *mOutput;
        int16_t mAllHaveImpedance;
    } cases[] = {{"OUT", 0}, {"OUT/ZS=1K", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mOutput);
        std::string netlist = tempPath(".cir");
        writeFile(netlist, std::string("* follower\n.LIB \"$KORVA_ROOT/lib/cmodules\"\n"
                                       "V1 IN 0 1\nRL OUT 0 1K\nZ1 IN( IN ) OUT( ") +
                               c.mOutput + " ) PAR( 0 ) AMOD_FOLLOWER\n.END\n");
        ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
        int16_t behavioural = -1;
        int16_t impedance = -1;
        EXPECT_EQ(KORVA_GetCircuitContainsAnalogBehavioralFlag(&behavioural), 0);
        EXPECT_EQ(KORVA_GetCircuitAllZ_modulesHaveOutputImpedanceFlag(&impedance), 0);
        EXPECT_EQ(behavioural, 1);
        EXPECT_EQ(impedance, c.mAllHaveImpedance);
    }
}

} // namespace
