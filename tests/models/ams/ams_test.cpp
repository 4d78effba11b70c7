// The AMS plug-in: the default card (no VMAX) conducts, no drain-source voltage leaves the
// channel's conductance, Meyer's linear-region capacitances, the variable table, the listing and
// the dump.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/device_driver.h"
#include "models/mos_fixture.h"

namespace {

using driver::Params;

class Ams : public testing::Test {
protected:
    Ams() : mBench("M", "AMS") {}
    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    T_DeviceInstance *device(const Params &inCard) {
        Params line;
        line.named("W", 1e-5, "10U").named("L", 1e-6, "1U");
        return mBench.device(mBench.model(inCard, 1, "MN"), line, {1, 2, 3, 4}, 1.0, "M1");
    }

    double ids(T_DeviceInstance *inInstance, const std::vector<double> &inV,
               const TRANS_PARAM_BIM &inSettings = device::dcLoad()) {
        kernel_double::clearCells();
        mBench.load(inInstance, inSettings, mos_test::at(inV));
        return mBench.variable(inInstance, "IDS");
    }

    double variable(T_DeviceInstance *inInstance, const char *inName) {
        return mBench.variable(inInstance, inName);
    }

    driver::Report mReport;
    device::Bench mBench;
};

// Without VMAX there is no velocity saturation: the default card's transistor conducts and
// saturates near the long-channel saturation voltage.
TEST_F(Ams, DefaultCardConducts) {
    T_DeviceInstance *m = device(Params().named("VTO", 0.7, "0.7"));
    ASSERT_NE(m, nullptr);
    double saturated = ids(m, {3.0, 2.0, 0.0, 0.0});
    EXPECT_GT(saturated, 1e-6);
    double vdsat = variable(m, "VDSAT");
    EXPECT_GT(vdsat, 0.1);
    EXPECT_LT(vdsat, 1.3);
    // Beyond it only the channel shortens.
    double below = ids(m, {2.9, 2.0, 0.0, 0.0});
    EXPECT_LT(below, saturated);
    EXPECT_GT(below, 0.95 * saturated);
    // No drain-source voltage: no current, the conductance of the channel.
    EXPECT_EQ(ids(m, {0.0, 2.0, 0.0, 0.0}), 0.0);
    EXPECT_GT(variable(m, "GDS"), 0.0);
}

// Below saturation Cgs and Cgd are Meyer's: d = 2 Vdsat - vds, Cgd = 2/3 C (1 - Vdsat^2 / d^2),
// Cgs = 2/3 C (1 - (Vdsat - vds)^2 / d^2).
TEST_F(Ams, MeyerCapacitancesOfTheLinearRegion) {
    T_DeviceInstance *m = device(Params().named("VTO", 0.7, "0.7"));
    ASSERT_NE(m, nullptr);
    ids(m, {0.2, 2.5, 0.0, 0.0}, device::transientLoad(1e-9));
    double vdsat = variable(m, "VDSAT");
    double c = 2.0 / 3.0 * variable(m, "COX_WL");
    double d = 2.0 * vdsat - 0.2;
    ASSERT_GT(vdsat, 0.2);
    EXPECT_NEAR(variable(m, "CGD"), c * (1.0 - vdsat * vdsat / (d * d)), 1e-9 * c);
    EXPECT_NEAR(variable(m, "CGS"), c * (1.0 - (vdsat - 0.2) * (vdsat - 0.2) / (d * d)), 1e-9 * c);
}

TEST_F(Ams, VariablesListingAndDump) {
    T_DeviceInstance *m = device(Params().named("VTO", 0.7, "0.7").named("CGSO", 1e-10, "1E-10"));
    ASSERT_NE(m, nullptr);
    const T_DeviceModelOperations &ops = mBench.ops();
    EXPECT_EQ(ops.mGetInternalVariableIndex(m->mModel, "next_index"), 43);
    EXPECT_EQ(ops.mGetInternalVariableIndex(m->mModel, "CBDJ"), 39);
    EXPECT_EQ(ops.mGetInternalVariableIndex(m->mModel, "CGD"), 34);
    ids(m, {1.0, 2.0, 0.0, 0.0});
    EXPECT_EQ(variable(m, "VTH"), 0.0);
    mReport.clear();
    ops.mOutputOpInfo(m, mos_test::at({1.0, 2.0, 0.0, 0.0}).data(), 1);
    std::string listing = mReport.text();
    for (const char *line : {"M1 (MN, type NMOS, model AMS, region ",
                             "  Cgbo =  0.00000e+00,  Cgso =  1.00000e-15,  Cgdo =  1.00000e-15\n",
                             "  Cbd  =  0.00000e+00,  Cbs  =  0.00000e+00\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    mReport.clear();
    ops.mDumpModel(m->mModel);
    std::string dump = mReport.text();
    for (const char *line :
         {"Model: MN, AMS, Type: NMOS\n\n DC Parameters\n",
          "   PHI(T)  =          0.6,  VTO(T)  =          0.7,  UO(T)    =         0.06\n",
          "   UTRA    =         0.02,  NEFF    =            1,  VMAX     =            0\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

} // namespace
